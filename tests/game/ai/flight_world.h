// A region of space of its own for flying AI craft: its own classes (a fighter, a freighter, a
// base and the capital ship), so that tuning the starter data moves nothing, and the objects
// made by hand as the factory would make them. The golden flight scenario and the AI benchmark
// share it.
#pragma once
#include <cstdint>

#include "ai/ai.h"
#include "raster/fixmath.h"
#include "shell/mainloop.h"
#include "tools/sintab_data.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"

struct FlightWorld {
  static constexpr uint8_t kOwnRace = 1;
  static constexpr uint8_t kHostileRace = 10;  // at war with race 1
  // The first decision of the order level comes as late as for an object the factory made.
  static constexpr int32_t kFirstThinkMs = 5000;

  RegionRecord region{};
  Mesh* group = nullptr;
  ClassRecord fighter{};
  ClassRecord freighter{};
  ClassRecord base{};
  ClassRecord capital{};

  FlightWorld() {
    sintab_compute(g_sine_table);
    region_record_clear(&region);
    region.locale_name = "FLIGHTSPACE";
    group = mesh_new();
    region.group = group;
    g_active_regions = &region;
    g_current_craft = nullptr;
    g_transit_phase = 0;
    // A jinking fighter: it banks, pitches and yaws, and is driven by thrust.
    fighter.type = kClassTypeJinkingFighter;
    fighter.flags = kClassFlagSpins | kClassFlagAiFlight;
    fighter.acceleration = 70000;
    fighter.max_speed = 7000;
    fighter.ai_engage_distance = 40000;  // arrival radius
    fighter.launch_speed = 300000;       // cruise speed
    fighter.weapon_range = 140000;
    fighter.turn_limit[0] = 320;
    fighter.turn_limit[1] = 320;
    fighter.turn_limit[2] = 420;
    fighter.shield = 400;
    fighter.armour = 500;
    // A freighter: a ship that only yaws.
    freighter = fighter;
    freighter.type = 15;
    freighter.flags = kClassFlagAiFlight;
    freighter.acceleration = 30000;
    freighter.max_speed = 6000;
    freighter.turn_limit[0] = 150;
    freighter.turn_limit[1] = 150;
    freighter.turn_limit[2] = 200;
    base.type = kClassTypeBase;
    base.flags = kClassFlagRadar;
    capital = freighter;
    capital.type = kClassTypeStartingObject;
  }
  ~FlightWorld() {
    g_active_regions = nullptr;
    for (DynamicObject* o = region.objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->craft_slot >= 0) region_remove_object(&region, o, 0);
    region_unload(&region);
    mesh_free(group);
    for (CraftRecord& c : g_craft) {
      dynamic_free(&c);
      c = CraftRecord();
    }
  }

  // An AI object of the class at the position, facing the point, alive and at rest.
  DynamicObject* add(ClassRecord* cls, const Vec3& at, const Vec3& facing, uint8_t race, int radius,
                     DynamicObject* record = nullptr) {
    DynamicObject* o = record ? record : new DynamicObject;
    o->flags = kObjectFlagBase | kObjectFlagDynamic;
    o->state = kObjectAlive;
    o->race = race;
    o->radius = radius;
    o->class_record = o->object_class = cls;
    o->shield = o->shield_max = cls->shield;
    o->armour = o->armour_max = cls->armour;
    o->hull = o->lowest_condition = 100;
    o->integrity_drive = o->integrity_530 = o->integrity_531 = o->integrity_532 = 100;
    o->think_ms = kFirstThinkMs;
    o->proximity_length = kProximityBase;
    o->proximity = new DynamicObject*[kProximityBase]();
    o->scan_progress = kScanComplete;
    o->region = &region;
    region_add_object(&region, o, nullptr);
    object_place_facing(o, at, facing);
    o->frame_start_position = o->previous_position = o->position;
    return o;
  }
  // Own craft slot n as an AI object.
  CraftRecord* own(int slot, ClassRecord* cls, const Vec3& at, const Vec3& facing, int radius) {
    CraftRecord* c = &g_craft[slot];
    add(cls, at, facing, kOwnRace, radius, c);
    c->craft_slot = static_cast<int16_t>(slot);
    c->status = kCraftStatusInFlight;
    c->drive_engaged = 1;
    return c;
  }

  void frame(int ms) {
    g_frame_ms = ms;
    region_update_objects(ms, &region);
  }
};
