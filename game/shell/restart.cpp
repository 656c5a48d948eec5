// The beginning of a game: restart empties the last one and loads the save game of the slot
// or builds a fresh world, restart_test_object builds the test model's world, the flush frees
// a game's state, and the launch from the station starts flight with its outside scene.
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "commandkeys.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "host/crt.h"
#include "i32/console.h"
#include "i32/input.h"
#include "keys.h"
#include "language.h"
#include "mainloop.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "ship/visitors.h"
#include "startup.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/events.h"
#include "world/groups.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/playercraft.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/world.h"

uint8_t g_player_side = 1;
Mesh* g_player_model = nullptr;

namespace {

// The test model's world: at the origin facing along x.
constexpr int32_t kTestObjectFacing = 1000;
constexpr uint8_t kControlAutopilot = 0x03;
constexpr int kTopView = 4;
// The message of a world that cannot be built.
constexpr int kBadSaveFont = 1;
constexpr int kBadSaveColour = 15;
constexpr uint32_t kKeyPollMs = 5;
constexpr int32_t kInterceptorLaunchEnergy = 100000000;

void log_at(int level, const char* text) {
  if (FILE* log = debug_log(level)) i_fprintf(log, "%s", text);
}

const char* location_name() { return g_player_ship ? g_player_ship->LocationName() : ""; }

bool arena() { return g_player_ship && g_player_ship->assignment == kAssignmentArena; }

void set_exit_bits(uint16_t bits, bool on) {
  const int16_t word = g_settings[kSettingExitBits];
  g_settings[kSettingExitBits] = static_cast<int16_t>(on ? word | bits : word & ~bits);
}

// The model group of the capital ship, "DHRUZ%s.3DC" with the career's model text.
std::string capital_ship_model_name() { return std::string("DHRUZ") + g_player_ship->model + ".3DC"; }

void view_globals_reset() {
  g_radar_count = -1;
  g_cockpit_art = -1;
  g_external_camera = 0;
  g_view_object = nullptr;
  g_selected_object = nullptr;
}

void every_craft_aboard() {
  for (CraftRecord& craft : g_craft) craft.status = kCraftStatusAboard;
}

void wait_for_a_key() {
  for (;;) {
    if (next_key()) return;
    if (kbhit()) {
      if (getch() == 0) getch();  // an extended key comes in two reads
      return;
    }
    host_sleep_ms(kKeyPollMs);
  }
}

// The world cannot be rebuilt without the save game: the player is told so and the game ends.
void cannot_build_world() {
  g_cockpit_art = -1;
  clip_reset();
  gl_clear(0);
  constexpr int kCentred = kDrawFontCentreX | kDrawFontCentreY;
  drawfont_text(translate("RESTART_BADSAVE1"), 320, 160, kCentred, kBadSaveFont, kBadSaveColour);
  drawfont_text(translate("RESTART_BADSAVE2"), 320, 180, kCentred, kBadSaveFont, kBadSaveColour);
  gl_present();
  palette_fade_in();
  wait_for_a_key();
  palette_fade_out();
  g_current_craft = nullptr;
  g_save_slot = -1;
}

void run_autogen_once() {
  const int autogen = g_autogen;
  g_autogen = 0;
  for (int i = 0; i < g_region_count; ++i)
    for (int k = 0; k < g_regions[i].zone_count; ++k) autogen_wing(&g_regions[i].zones[k]);
  g_autogen = autogen;
}

void build_fresh_world() {
  log_at(2, "Initialise waypoints\n");
  waypoint_plans_reset();
  every_craft_aboard();
  log_at(2, "Loading start region\n");
  PlayerShip* p = g_player_ship;
  g_current_craft = &g_craft[p->command_craft == kCommandCraftCapitalShip ? kCraftCapitalShip : kInterceptorFirst];
  if (arena()) p->career_points = 0;
  regions_of_space_load();
  RegionRecord* start = region_load(region_find(p->region), 1, 0);
  CraftRecord* craft = g_current_craft;
  craft->region = start;
  player_object_create(craft, start);
  object_set_target(craft, nullptr);
  craft->shield_energy = 0;
  craft->status = kCraftStatusInFlight;
  craft->control_mode |= kControlAutopilot;
  g_view_state = kViewExternal;
  CraftRecord* capital = &g_craft[kCraftCapitalShip];
  drive_startup(capital);
  craft_engines_on(capital);
  run_autogen_once();
  set_exit_bits(kExitLaunchFromStation, true);
}

// Steps 12 to 18 of every restart.
void restart_end(bool test_object) {
  CraftRecord* craft = g_current_craft;
  if (craft && craft->status == kCraftStatusAboard) craft->status = kCraftStatusInFlight;
  if (craft && g_test_object && !test_object)
    if (Mesh* model = group_find(g_test_object)) {
      craft->model = model;
      craft->radius = model->radius >> 5;
    }
  if (craft) g_player_ship->flown_craft_slot = static_cast<uint16_t>(craft_index_of(craft));
  log_at(2, "Reset planets\n");
  planet_textures_invalidate();
  log_at(2, "Initialise palette\n");
  const RegionRecord* region = craft ? craft->region : nullptr;
  if (region && region->palette_name && *region->palette_name)
    palette_load(region->palette_name, region->surface_kind != 0);
  palette_load(nullptr, 0);
  g_game_minutes = g_player_ship->Clock();
  if (FILE* log = debug_log(1)) i_fprintf(log, "Game starts at %s\n", date_time_text(static_cast<uint32_t>(g_game_minutes)));
  g_minute_ms = kMinuteMsAfterRestart;
  probe_slots_sync();
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot)
    if (g_craft[slot].status == kCraftStatusInFlight) craft_refresh_launchers(&g_craft[slot]);
  log_at(2, "Leaving restart()\n");
}

}  // namespace

void regions_of_space_load() {
  for (int i = 0; i < g_region_count; ++i)
    if (g_regions[i].surface_kind == 0) region_load(&g_regions[i], 1, 0);
  // Only then the scripts, which may name what another region holds.
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord* region = &g_regions[i];
    if (region->surface_kind != 0) continue;
    for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (object_has_script(o)) script_object_setup(region, o);
  }
}

namespace {

// The world a restart loaded has a craft to fly: the one flown when it was saved is out of its
// carrier, in a region. A world saved after its ship was lost has none.
bool flown_craft_flies() {
  const CraftRecord* craft = g_current_craft;
  return craft && craft->region && craft_status_listed(craft->status);
}

// The restart, from a save when it may load one.
void restart_world(bool may_load) {
  g_planet_strike_pending = 0;
  g_bases_captured = 0;
  g_tick_count = 0;
  g_ageing_ticks_done = 0;
  // The ship's minute cycle starts afresh with every game: the game before (the arena's, say)
  // leaves it part way, and the clock by which this game's scheduled events fall due would
  // reach its minutes at other times than in a game started without it.
  g_twelve_second_ms = 0;
  g_tick_phase = 0;
  clear_recent_lists();
  menu_order_context_clear();
  g_fps_display = 0;
  g_message_window_flag = 0;
  // No scene of the game before goes on into this one: the end of a loss's camera would take
  // the craft it finds flown back aboard.
  g_transit_phase = 0;
  g_transit_timer = 0;
  palette_fade_out();
  // A refusal from here on shows what this game's start reported, not what came before.
  i_ForgetReports();
  if (FILE* log = debug_log(1)) i_fprintf(log, "Entering restart() @ '%s'\n", location_name());
  log_at(2, "Freeing heap\n");
  flush_game();
  log_at(2, "alliance_init()\n");
  alliance_init();
  // No commander, no world: the loop then ends the game.
  if (!g_player_ship) {
    g_current_craft = nullptr;
    return;
  }
  g_player_side = 1;
  g_player_caste = 0;
  for (CraftRecord* craft : {&g_craft[kCraftCapitalShip], &g_craft[kInterceptorFirst]}) {
    craft->race = g_player_side;
    craft->caste = g_player_caste;
  }
  g_player_model = group_find(capital_ship_model_name().c_str());
  if (g_player_model) g_player_model->flags |= kGroupInUse;
  view_globals_reset();
  g_autogen = 1;
  acm_load();
  mission_zones_load();
  const bool loaded = may_load && load_game();
  if (loaded && !flown_craft_flies()) {
    load_game_keep_aside("holds no craft to fly: its ship was lost");
    restart_world(false);
    return;
  }
  if (!loaded) {
    g_hud_hidden = 0;
    log_at(1, "Invalid save game, resetting craft\n");
    if (g_player_ship->SomeoneAway()) {
      cannot_build_world();
      return;
    }
    build_fresh_world();
  } else {
    // The save ran a 12-second step and completed the ship's minute as it was written: the
    // continued game's next step comes a whole step later, so that a game goes on at the minute
    // its save holds and a continue moves the clock on no more than the time flown.
    g_twelve_second_ms = kTwelveSecondMs;
  }
  set_exit_bits(kExitCommanderChanged, false);
  restart_end(false);
}

}  // namespace

void restart() { restart_world(true); }

void restart_test_object() {
  palette_fade_out();
  if (FILE* log = debug_log(1)) i_fprintf(log, "Entering restart() @ '%s'\n", location_name());
  PlayerShip* p = g_player_ship;
  const std::string model_text = p->model;
  g_player_model = group_find(capital_ship_model_name().c_str());
  if (g_player_model) g_player_model->flags |= kGroupInUse;
  view_globals_reset();
  waypoint_plans_reset();
  every_craft_aboard();
  g_current_craft = &g_craft[p->command_craft == kCommandCraftCapitalShip ? kCraftCapitalShip : kInterceptorFirst];
  CraftRecord* craft = g_current_craft;
  RegionRecord* nulspace = region_load(region_find("nulspace"), 1, 1);
  craft->region = nulspace;
  craft->craft_slot = kCraftCapitalShip;
  dynamic_init(craft, nulspace, class_find_by_name(("DREADHULL" + model_text).c_str())->concrete_index, nullptr);
  craft->script_text[kScriptModelFile] = string_duplicate(capital_ship_model_name().c_str(), "restart", __LINE__);
  if (Mesh* model = group_find(g_test_object)) {
    craft->model = model;
    craft->radius = model->radius >> 5;
  }
  object_set_ids(craft, 0, kDynamicIdCapitalShip);
  craft->script_text[kScriptPortrait] = string_duplicate("FO.PCX", "restart", __LINE__);
  craft->script_text[kScriptDisplayName] = string_duplicate(translate("RESTART_SHIPNAME"), "restart", __LINE__);
  craft->scan_progress = kScanComplete;
  craft->race = g_player_side;
  craft->caste = g_player_caste;
  region_add_object(nulspace, craft, nullptr);
  craft->craft_slot = static_cast<int16_t>(craft_index_of(craft));
  craft->target_lock = 0;
  craft->tow = nullptr;
  craft->status = kCraftStatusInFlight;
  craft_radar_filter_place(craft, nulspace->surface_kind != 0);
  craft->radar_mode = nulspace->surface_kind ? 0 : kRadarModeSpace;
  craft->drive_engaged = craft->drive_available = 1;
  object_place_facing(craft, Vec3{}, Vec3{kTestObjectFacing, 0, 0});
  craft->velocity = Vec3{};
  object_set_target(craft, nullptr);
  craft->shield_energy = 0;
  craft->control_mode |= kControlAutopilot;
  if (craft->mounts)
    for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&craft->mounts[m]);
  g_view_state = kViewBridge;
  g_hud_hidden = 1;
  set_external_view(kTopView, kExternalLocked);
  drive_startup(craft);
  craft_engines_on(craft);
  set_exit_bits(kExitLaunchFromStation | kExitCommanderChanged, false);
  restart_end(true);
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
  acm_free();
  terrain_invalidate();
  clear_waypoint_marker();
  clear_recent_lists();
  mission_texts_free();
  script_flags_clear();
  for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot) {
    delete[] g_craft[slot].magazines;
    g_craft[slot].magazines = nullptr;
    g_craft[slot].magazine_count = 0;
  }
  g_view_region = nullptr;
  g_view_object = nullptr;
  g_dock_target = nullptr;
  g_external_view = kExternalLocked;
}

void launch_from_station() {
  if (FILE* log = debug_log(2)) i_fprintf(log, "Launch from station : '%s'\n", location_name());
  if (g_player_ship) g_player_ship->SetLocationName("");
  commlink_flush();
  g_transit_phase = 0;
  g_transit_timer = 0;
  CraftRecord* craft = g_current_craft;
  if (!craft) return;
  find_starting_object(craft, craft->region);
  craft->control_mode = 1;
  craft->landed = 0;
  g_view_state = object_is_capital_ship(craft) ? kViewBridge
                 : object_is_shuttle(craft)    ? kViewShuttle
                                               : kViewCockpit;
  craft->selected_turret = 0;
  craft->target_lock = 0;
  craft->hud_target = nullptr;
  object_set_target(craft, nullptr);
  craft->fly_to_target = 0;
  if (object_is_interceptor(craft)) craft->drive_energy = kInterceptorLaunchEnergy;
  // The scene from outside: beside the craft at random, the camera then staying put.
  set_external_view((crt_rand() & 2) ? 2 : 3, kExternalLocked);
  g_external_view = kExternalStatic;
  g_transit_phase = kTransitLaunch;
  g_transit_timer = kTransitLaunchMs;
  craft->anomaly = nullptr;
}
