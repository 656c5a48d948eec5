// Shared by the tests of the manoeuvre level and the motion step: a bare region of space (or
// of a planet surface), class records of the test's own for a flier and a ship, and objects
// built on them. The starter data plays no part, so tuning it moves nothing here.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/startup.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "tests/raster/sine_fixture.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "ship/playership.h"

constexpr uint16_t kTestFlier = 0x0008 | 0x0020;
constexpr uint16_t kTestShip = 0x0020;

// The globals the manoeuvre level and the motion step read or write.
inline void reset_maneuver_globals() {
  g_ai_position = Vec3{};
  g_ai_steer_point = Vec3{};
  g_ai_zero_speed = 0;
  g_current_craft = nullptr;
  g_view_object = nullptr;
  g_player_ship = nullptr;
  g_transit_phase = 0;
  g_clunk_timer = 0;
  g_ai_steer_angle = 0;
  g_terrain_loaded = 0;
  g_ground_warning = 0;
  g_auto_pullup = 0;
}

class ManeuverWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_maneuver_globals();
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    fill_sine_table();
    region_record_clear(&region_);
    region_.locale_name = "TESTSPACE";
    crt_srand(1);
    flier_class_ = make_class(kTestFlier, 3, 3, 3);
    ship_class_ = make_class(kTestShip, 2, 2, 2);
  }
  void TearDown() override {
    for (auto& o : objects_) dynamic_free(o.get());
    objects_.clear();
    for (auto& c : crafts_) dynamic_free(c.get());
    crafts_.clear();
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    reset_maneuver_globals();
  }

  static ClassRecord make_class(uint16_t flags, int16_t yaw, int16_t roll, int16_t pitch) {
    ClassRecord c{};
    c.flags = flags;
    c.type = 15;
    c.turn_limit[0] = yaw;
    c.turn_limit[1] = roll;
    c.turn_limit[2] = pitch;
    c.jump_time_ms = 8000;
    return c;
  }

  // An alive object of the class at the position with its nose along x and its up along z,
  // its drive whole.
  DynamicObject* make(ClassRecord* cls, const Vec3& at = Vec3{}) {
    objects_.push_back(std::make_unique<DynamicObject>());
    return set_up(objects_.back().get(), cls, at);
  }
  // The same as an own craft: a whole craft record, since the player's craft is read as one.
  CraftRecord* make_craft(ClassRecord* cls, const Vec3& at = Vec3{}) {
    crafts_.push_back(std::make_unique<CraftRecord>());
    set_up(crafts_.back().get(), cls, at);
    return crafts_.back().get();
  }
  DynamicObject* set_up(DynamicObject* o, ClassRecord* cls, const Vec3& at) {
    o->flags = kObjectFlagBase | kObjectFlagDynamic;
    o->object_class = o->class_record = cls;
    o->region = &region_;
    o->state = kObjectAlive;
    o->integrity_drive = 100;
    o->radius = 300;
    o->maneuver = kManeuverFollow;
    matrix_identity(&o->placement);
    object_set_position(o, at.x, at.y, at.z);
    return o;
  }
  DynamicObject* flier(const Vec3& at = Vec3{}) { return make(&flier_class_, at); }
  DynamicObject* ship(const Vec3& at = Vec3{}) { return make(&ship_class_, at); }

  // One slice of the manoeuvre level toward the point, from where the object is.
  static void slice_toward(DynamicObject* o, const Vec3& point, int slice_ms) {
    g_ai_position = o->position;
    g_ai_steer_point = point;
    ai_maneuver_step(o, slice_ms);
  }

  static Vec3 nose(const DynamicObject* o) { return matrix_column(o->placement, 0); }

  RegionRecord region_{};
  ClassRecord flier_class_{};
  ClassRecord ship_class_{};
  std::vector<std::unique_ptr<DynamicObject>> objects_;
  std::vector<std::unique_ptr<CraftRecord>> crafts_;
  int32_t sines_[kSineTableEntries] = {};
};
