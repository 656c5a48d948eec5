// Interim switching of the player's craft until it is in: the player goes into the capital ship
// or a craft already in flight (no launch, no new view or palette), and the loss of the
// capital ship only puts the player back into craft 0. The return to headquarters records the
// ship as docked there in its home region and opens the ship screens, without moving the ship
// there or removing its escape pod. A game's player object is the capital ship of the
// career's model, built and placed beside the starting object as it will be (an interceptor
// start builds the capital ship too).
#include <cstdio>
#include <cstring>
#include <string>

#include "cockpit/cockpit.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/regions.h"

namespace {

constexpr uint16_t kArenaScenario = 99;
constexpr int32_t kCapitalShipSpeed = 125000;
constexpr int32_t kCraftSpeed = 100000;
// The craft starts this far out from its starting object and as far across.
constexpr int32_t kStartOffset = 1000000;
constexpr int32_t kUnitZ = 0x3fffffff;

char* text_copy(const std::string& text) { return string_duplicate(text.c_str(), "playercraft", __LINE__); }

bool is_starting_object(const DynamicObject* o) {
  return o->class_record &&
         (o->class_record->type == kClassTypeBase || o->class_record->type == kClassTypeStartingObject);
}

}  // namespace

void player_switch_craft(int n) {
  if (n < 0 || n >= kCraftSlots || !g_current_craft) return;
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  if (capital.status != kCraftStatusInFlight) return;
  CraftRecord& craft = g_craft[n];
  if (n != kCraftCapitalShip && craft.status != kCraftStatusInFlight) return;
  g_current_craft = &craft;
  g_view_state = n == kCraftCapitalShip        ? kViewBridge
                 : object_is_shuttle(&craft) ? kViewShuttle
                 : object_is_atv(&craft)     ? kViewAtv
                                             : kViewCockpit;
  g_radar_count = -1;
}

void capital_ship_restart() { g_current_craft = &g_craft[kCraftCapitalShip]; }

void return_to_astcomhq() {
  if (PlayerShip* p = g_player_ship) {
    std::snprintf(p->docked_station, sizeof p->docked_station, "%s", "ASTCOMHQ");
    std::snprintf(p->region, sizeof p->region, "%s", p->scenario == kArenaScenario ? "XC1Z" : "EARTHZ");
    if (g_current_craft) p->flown_craft_slot = static_cast<uint16_t>(craft_index_of(g_current_craft));
  }
  g_return_screen = kScreenFlight;
  g_active_screen = kScreenShipFirst;
}

CraftRecord* player_object_create(CraftRecord* craft, RegionRecord* region) {
  const std::string model_text = g_player_ship ? g_player_ship->model : "";
  craft->speed = kCapitalShipSpeed;
  craft->craft_slot = kCraftCapitalShip;
  dynamic_init(craft, region, class_find_by_name(("DREADHULL" + model_text).c_str())->concrete_index, nullptr);
  if (g_test_object)
    if (Mesh* model = group_find(g_test_object)) {
      craft->model = model;
      craft->radius = model->radius >> 5;
    }
  craft->script_text[kScriptModelFile] = text_copy("DHRUZ" + model_text + ".3DC");
  object_set_ids(craft, 0, kDynamicIdCapitalShip);
  craft->script_text[kScriptPortrait] = text_copy("FO.PCX");
  craft->script_text[kScriptDisplayName] = text_copy("COMMAND CRAFT");
  craft->scan_progress = kScanComplete;
  craft->race = g_player_side;
  craft->caste = g_player_caste;
  region_add_object(region, craft, nullptr);
  craft->craft_slot = static_cast<int16_t>(craft_index_of(craft));
  craft->hud_target = nullptr;
  craft->tow = nullptr;
  if (craft->mounts) {
    const int mounts = craft->craft_slot == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
    for (int m = 0; m < mounts; ++m) weapon_mount_reset(&craft->mounts[m]);
  }
  craft->status = kCraftStatusInFlight;
  craft_radar_filter_place(craft, region->surface_kind != 0);
  craft->radar_mode = region->surface_kind ? 0 : kRadarModeSpace;
  craft->target_lock = 0;
  craft->drive_engaged = craft->drive_available = 1;
  find_starting_object(craft, region);
  return craft;
}

void find_starting_object(DynamicObject* object, RegionRecord* region) {
  DynamicObject* start = region->objects;
  while (start && !is_starting_object(start)) start = static_cast<DynamicObject*>(start->next);
  if (!start) {
    char name[sizeof g_player_ship->region] = {};
    if (g_player_ship) std::memcpy(name, g_player_ship->region, sizeof name - 1);
    world_fatalf(1, "Error finding starting object in %s\n", name);
  }
  start->scan_progress = kScanComplete;
  const Vec3 at = object_world_position(start);
  Vec3 d = start->ai_reference ? vec_sub(at, object_world_position(start->ai_reference)) : at;
  d = vec_normalize(d);
  const Vec3 a = vec_scale_fixed(d, kStartOffset);
  const Vec3 b = vec_scale_fixed(vec_cross(Vec3{0, 0, kUnitZ}, d), kStartOffset);
  const Vec3 offset = vec_add(a, b);
  object_place_facing(object, vec_add(at, offset), vec_add(at, vec_add(offset, offset)));
  object->speed = object == &g_craft[kCraftCapitalShip] ? kCapitalShipSpeed : kCraftSpeed;
  object->velocity = Vec3{};
}

char* string_duplicate(const char* text, const char* source, int line) {
  const size_t n = std::strlen(text) + 1;
  char* copy = allocate_or_exit(source, line, [n] { return new char[n]; });
  std::memcpy(copy, text, n);
  return copy;
}
