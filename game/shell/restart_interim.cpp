// Interim restart and front-end switch until the save games, the mission files and the
// player's craft are in. A restart always builds a fresh world: a commander from a new career
// when the screens made none, every region of space loaded, and the capital ship made from its
// class in craft slot 0 beside the start region's first navigation static, in flight with the
// player aboard and the launch from the station asked for (no carried craft away check, no
// waypoints, no automatic generation). The launch places the ship beside that static again.
// The save slot is taken from the settings as the save loader will set it.
// The front-end switch runs the screens as it will, without the course to the navigation
// screen's destination, the tactical map's refresh and the probe slots. The flush runs the steps
// whose services exist, and the profile save everything but the record files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "frontend.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/console.h"
#include "keys.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "out_of_memory.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/visitors.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/events.h"
#include "world/groups.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/world.h"

int16_t g_prev_screen = -1;
int g_frontend_entered = 0;
uint8_t g_nav_screen_visited = 0;
uint8_t g_player_side = 1;

namespace {

constexpr const char* kCapitalShipClass = "DREADHULL";
constexpr int32_t kCapitalShipCruise = 125000;
constexpr int32_t kNotScanned = 2147483647;
// The capital ship starts this far out from the static it starts beside (along the static's
// direction from the region's origin, and as far across it).
constexpr int32_t kStartOffset = 1000000;
constexpr int32_t kTestObjectFacing = 1000;
constexpr int kArenaAssignment = 21;
constexpr int32_t kInterceptorLaunchEnergy = 100000000;

void log_at(int level, const char* text) {
  if (FILE* log = debug_log(level)) i_fprintf(log, "%s", text);
}

const char* location_name() { return g_player_ship ? g_player_ship->LocationName() : ""; }

// Every region that is not a planet surface, with its mission objects and their scripts.
void load_regions_of_space() {
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord* region = &g_regions[i];
    if (region->surface_kind != 0) continue;
    region_load(region, 1, 0);
    for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (object_has_script(o)) script_object_setup(region, o);
  }
}

// The capital ship's object in the region, in flight with its drive running, unplaced.
CraftRecord* create_capital_ship(RegionRecord* region) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  dynamic_init(ship, region, class_find_by_name(kCapitalShipClass)->concrete_index, nullptr);
  ship->speed = kCapitalShipCruise;
  object_set_ids(ship, 0, kDynamicIdCapitalShip);
  ship->scan_progress = kNotScanned;
  ship->race = g_player_side;
  ship->caste = g_player_caste;
  region_add_object(region, ship, nullptr);
  ship->craft_slot = kCraftCapitalShip;
  ship->hud_target = nullptr;
  ship->tow = nullptr;
  for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&ship->mounts[m]);
  ship->status = kCraftStatusInFlight;
  craft_radar_filter_place(ship, region->surface_kind != 0);
  ship->radar_mode = region->surface_kind ? 0 : kRadarModeSpace;
  ship->target_lock = 0;
  ship->drive_engaged = ship->drive_available = 1;
  ship->control_mode = 0x03;
  object_set_target(ship, nullptr);
  ship->velocity = Vec3{};
  return ship;
}

// Beside a static: as far out from it as across it, facing on outward.
void place_beside(CraftRecord* ship, const SpaceObject* beside) {
  const Vec3 at = object_world_position(beside);
  Vec3 d = vec_normalize(at);
  if (d.x == 0 && d.y == 0 && d.z == 0) d = Vec3{0x3fffffff, 0, 0};
  const Vec3 across = vec_cross(Vec3{0, 0, 0x3fffffff}, d);
  auto scaled = [](const Vec3& v, int32_t k) {
    return Vec3{fixed_mul30(v.x, k), fixed_mul30(v.y, k), fixed_mul30(v.z, k)};
  };
  const Vec3 offset = vec_add(scaled(d, kStartOffset), scaled(across, kStartOffset));
  object_place_facing(ship, vec_add(at, offset), vec_add(at, vec_add(offset, offset)));
}

// Where a craft starts in its region: beside the region's first navigation static.
void place_at_start(CraftRecord* craft) {
  const RegionRecord* region = craft->region;
  const SpaceObject* beside = region && region->nav_count > 0 ? region->nav_items[0].static_object : nullptr;
  if (beside) place_beside(craft, beside);
  else object_place_facing(craft, Vec3{}, Vec3{kTestObjectFacing, 0, 0});
}

// What every restart does after its world is built.
void restart_end(RegionRecord* region) {
  g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitCommanderChanged);
  if (g_current_craft && g_current_craft->status == kCraftStatusAboard) g_current_craft->status = kCraftStatusInFlight;
  if (g_current_craft) g_player_ship->flown_craft_slot = static_cast<uint16_t>(g_current_craft->craft_slot);
  log_at(2, "Reset planets\n");
  planet_textures_invalidate();
  log_at(2, "Initialise palette\n");
  if (region->palette_name && *region->palette_name) palette_load(region->palette_name, region->surface_kind != 0);
  palette_load(nullptr, 0);
  g_palette_region = region;  // the first frame finds its palette loaded
  g_game_minutes = g_player_ship->Clock();
  g_minute_ms = kMinuteMsAfterRestart;
  g_save_slot = g_settings[kSettingProfileSlot];
  log_at(2, "Leaving restart()\n");
}

void restart_begin() {
  palette_fade_out();
  if (FILE* log = debug_log(1)) i_fprintf(log, "Entering restart() @ '%s'\n", location_name());
  g_radar_count = -1;
  g_cockpit_art = -1;
  g_external_camera = 0;
  g_view_object = nullptr;
}

void ensure_commander() {
  if (g_player_ship) return;
  g_player_ship = allocate_or_exit("restart", __LINE__, [] { return new PlayerShip; });
  g_player_ship->NewCareer(static_cast<uint16_t>(g_settings[kSettingProfileSlot]));
}

void every_craft_aboard() {
  for (CraftRecord& craft : g_craft) craft.status = kCraftStatusAboard;
}

bool is_first_row_screen(int screen) {
  switch (screen) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 13: case 17:
    case 18: case 19: case 25: case 26:
      return true;
    default:
      return false;
  }
}

bool mutes_on_entry(int screen) {
  if (screen == 1 || screen == 2 || screen == 5 || screen == 6) return true;
  return screen == kScreenCommlink && g_debrief_code[0] != '\0' && g_debrief_code[0] != 'M';
}

void run_screens() {
  g_nav_screen_visited = 0;
  keyboard_close();
  sound_shutdown();
  run_frontend(g_active_screen);
  sound_init();
  keyboard_open();
}

void flight_resumes() {
  if (FILE* log = debug_log(1)) {
    i_fprintf(log, "Exit_option is %d\n", g_settings[kSettingExitBits]);
    i_fprintf(log, "Active Screen is %d\n", g_active_screen);
    i_fprintf(log, "Return Screen is %d\n", g_return_screen);
  }
  g_frontend_entered = 0;
  gl_clear(0);
  gl_present();
  gl_save_screen();
  g_prev_screen = kScreenFlight;
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot)
    if (g_craft[slot].status == kCraftStatusInFlight) craft_refresh_launchers(&g_craft[slot]);
}

}  // namespace

void restart() {
  g_tick_count = 0;
  g_ageing_ticks_done = 0;
  restart_begin();
  log_at(2, "Freeing heap\n");
  flush_game();
  log_at(2, "alliance_init()\n");
  alliance_init();
  g_player_side = 1;
  g_player_caste = 0;
  ensure_commander();
  log_at(2, "Initialise waypoints\n");
  every_craft_aboard();
  log_at(2, "Loading start region\n");
  load_regions_of_space();
  RegionRecord* start = region_load(region_find(g_player_ship->region), 1, 0);
  CraftRecord* ship = create_capital_ship(start);
  place_at_start(ship);
  g_current_craft = ship;
  g_view_state = kViewExternal;
  g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] | kExitLaunchFromStation);
  restart_end(start);
}

void restart_test_object() {
  restart_begin();
  ensure_commander();
  every_craft_aboard();
  RegionRecord* nulspace = region_load(g_null_region >= 0 ? &g_regions[g_null_region] : nullptr, 1, 1);
  CraftRecord* ship = create_capital_ship(nulspace);
  if (g_test_object)
    if (Mesh* model = group_find(g_test_object)) {
      ship->model = model;
      ship->radius = model->radius >> 5;
    }
  object_place_facing(ship, Vec3{}, Vec3{kTestObjectFacing, 0, 0});
  g_current_craft = ship;
  g_view_state = kViewBridge;
  set_external_view(4, 1);
  g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitLaunchFromStation);
  restart_end(nulspace);
}

void flush_game() {
  log_at(2, "Initialise message queue\n");
  commlink_flush();
  for (CraftRecord& craft : g_craft) craft_reset(&craft);
  event_queue_free(&g_event_queue);
  log_at(2, "Flushing regions\n");
  regions_free_all();
  log_at(2, "Freeing visitor list\n");
  visitor_free_all();
  log_at(2, "Flushing groups\n");
  for (Mesh* g = g_groups; g; g = g->next) g->flags &= static_cast<uint16_t>(~(kGroupInUse | kGroupKept));
  while (group_flush_one()) {
  }
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord& region = g_regions[i];
    region.loaded = 0;
    region.group = nullptr;
    region.zone_count = 0;
    region.object_count = 0;
    region.objects = nullptr;
  }
  clear_recent_lists();
  mission_texts_free();
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot) {
    delete[] g_craft[slot].magazines;
    g_craft[slot].magazines = nullptr;
    g_craft[slot].magazine_count = 0;
  }
  g_view_object = nullptr;
  g_external_view = 1;
}

void launch_from_station() {
  CraftRecord* craft = g_current_craft;
  if (FILE* log = debug_log(2)) i_fprintf(log, "Launch from station : '%s'\n", location_name());
  if (g_player_ship) g_player_ship->SetLocationName("");
  commlink_flush();
  g_transit_phase = 0;
  g_transit_timer = 0;
  if (!craft) return;
  place_at_start(craft);
  craft->control_mode = 1;
  g_view_state = object_is_capital_ship(craft) ? kViewBridge : object_is_shuttle(craft) ? kViewShuttle : kViewCockpit;
  craft->selected_turret = 0;
  craft->target_lock = 0;
  craft->hud_target = nullptr;
  object_set_target(craft, nullptr);
  if (object_is_interceptor(craft)) craft->drive_energy = kInterceptorLaunchEnergy;
  // The scene from outside: beside the craft at random, the camera then staying put.
  set_external_view((crt_rand() & 2) ? 2 : 3, kExternalLocked);
  g_external_view = kExternalStatic;
  g_transit_phase = kTransitLaunch;
  g_transit_timer = kTransitLaunchMs;
  craft->anomaly = nullptr;
}

int frontend_switch() {
  if (g_test_object) {
    g_prev_screen = g_active_screen = kScreenFlight;
    return kLoopRuns;
  }
  store_player_location();
  if (g_active_screen != g_prev_screen) {
    if (FILE* log = debug_log(1)) i_fprintf(log, "Initiailising frontend with %d\n", g_active_screen);
    if (mutes_on_entry(g_active_screen)) sound_mute_all();
    g_prev_screen = g_active_screen;
    g_frontend_entered = 1;
  }
  const int16_t screen = g_active_screen;
  if (is_first_row_screen(screen)) {
    run_screens();
  } else if (screen == kScreenOptions) {
    options_and_reinit();
  } else if (screen == kScreenNewCommanderAgain) {
    g_active_screen = kScreenNewCommander;
  } else if (screen == kScreenQuit) {
    g_active_screen = kScreenNewCommander;
    options_and_reinit();
  } else if (screen != kScreenFlight) {
    g_active_screen = kScreenQuit;
  }
  if (g_settings[kSettingExitBits] & kExitCommanderChanged) {
    g_settings[kSettingExitBits] = static_cast<int16_t>(g_settings[kSettingExitBits] & ~kExitCommanderChanged);
    if (FILE* log = debug_log(1)) i_fprintf(log, "PLAYER CHANGED TO %d\n", g_settings[kSettingProfileSlot]);
    write_setup_cfg();
    save_game();
    g_save_slot = -1;
  }
  g_cockpit_art = -1;
  if (g_active_screen == kScreenFlight && g_frontend_entered) flight_resumes();
  if (g_active_screen == kScreenQuit || g_active_screen == kScreenEndGame) {
    const int result = g_active_screen == kScreenQuit ? kLoopQuit : kLoopEndGame;
    g_active_screen = g_prev_screen;
    return result;
  }
  return g_loop_exit;
}

void store_player_location() {
  const CraftRecord* craft = g_current_craft;
  if (!g_player_ship || !craft || !craft->region) return;
  const char* name = region_name(craft->region);
  if (!name || !*name) return;
  std::string text = name;
  // A region of space ends its name with a one-letter zone mark.
  if (craft->region->surface_kind == 0) text.pop_back();
  g_player_ship->SetLocationName(text.c_str());
}

void save_player_profile() {
  PlayerShip* p = g_player_ship;
  if (g_test_object || !p || p->commander_id == 0 || p->assignment == kArenaAssignment) return;
  if (g_save_slot >= 0 && g_save_slot <= 9) store_player_location();
  twelve_second_step();
  g_return_screen = g_active_screen;
  if (FILE* log = debug_log(1)) i_fprintf(log, "Writing setup.cfg with index %d\n", g_settings[kSettingProfileSlot]);
  write_setup_cfg();
}
