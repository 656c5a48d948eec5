// Shared by the save game's fuzz target and the seed writer: the starter world of a built data
// set (its six libraries, the class database, the object classes, the region graph and the own
// craft records) and a game in it worth saving.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "i32/mfs.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "ship/visitors.h"
#include "shell/mainloop.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/savegame.h"
#include "world/world.h"

// Opens the data set's libraries and loads the world's skeleton; false when a library is
// missing.
inline bool save_world_open(const std::string& data_dir) {
  MfsCloseAll();
  MfsSetLimits(256, 0);
  int id = 1;
  for (const char* name : {"DH3LIB1A.RES", "DH3LIB2.RES", "DH3LIB3.RES", "DH3LIB4.RES", "DH3LIB5A.RES", "DH3LIB6.RES"})
    if (MfsOpenLibrary(0, (data_dir + "/" + name).c_str()) != id++) return false;
  class_list_load("objclass.dat");
  objects_load("objects.dat");
  connect_load("connect.dat");
  crt_srand(4);
  iam_init();
  craft_records_prepare();
  return true;
}

// Frees the game: regions, groups, lists and the plans that name its objects.
inline void save_world_flush() {
  flush_game();
  for (int n = 0; n < kWaypointPlans; ++n) waypoint_plan_reset(n);
  g_current_craft = nullptr;
}

// A game of the starter world: every region of space loaded, the capital ship and an
// interceptor in flight in Earth, a raider in Mars with the ship as its target, a station
// destroyed, a message in the history and a visitor of each kind; its save game image. The game is freed again.
inline std::vector<uint8_t> save_world_seed() {
  for (int i = 0; i < g_region_count; ++i)
    if (g_regions[i].surface_kind == 0) region_load(&g_regions[i], 1, 0);
  RegionRecord* earth = region_find("EARTHZ");
  RegionRecord* mars = region_find("MARSZ");
  if (!earth || !mars) return {};
  auto own = [&](int slot, const char* cls, const Vec3& at) {
    CraftRecord* c = &g_craft[slot];
    dynamic_init(c, earth, class_find_by_name(cls)->concrete_index, nullptr);
    region_add_object(earth, c, nullptr);
    c->craft_slot = static_cast<int16_t>(slot);
    c->status = kCraftStatusInFlight;
    object_place_facing(c, at, vec_add(at, Vec3{1000, 0, 0}));
    return c;
  };
  CraftRecord* ship = own(kCraftCapitalShip, "DREADHULL", Vec3{3000000, 1000000, 0});
  CraftRecord* ic = own(kInterceptorFirst, "INTERCEPTOR", Vec3{3040000, 1000000, 0});
  DynamicObject* raider = dynamic_init(new DynamicObject, mars, class_find_by_name("ZERATHA")->concrete_index, nullptr);
  region_add_object(mars, raider, nullptr);
  object_set_target(raider, ship);
  object_mark_hostile(ic, raider);
  ship->hud_target = raider;
  if (earth->nav_count > 2) object_destroy(earth->nav_items[2].static_object, nullptr, 0);
  g_current_craft = ship;
  g_message_history[0] = new char[6]{'H', 'E', 'L', 'L', 'O', 0};
  // A guest away, a prisoner in the hold and an intruder aboard, on a commander of the
  // first library's databases.
  g_idx_library = 1;
  PlayerShip commander;
  commander.NewCareer(0);
  g_player_ship = &commander;
  visitor_add(kGuestVisitors, 1, kAwayLocationFirst, "ENVOY");
  visitor_add(kPrisonerVisitors, 2, kCompartmentDetentionHold, nullptr);
  visitor_add(kIntruderVisitors, 3, kCompartmentGalley, nullptr);
  std::vector<uint8_t> image = save_game_image();
  save_world_flush();
  g_player_ship = nullptr;
  return image;
}
