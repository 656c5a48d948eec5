// Interim game loop until the flight frame loop and the ship screens are in: one game is a
// stand-in screen, titled after the screen the game would show, that goes back to the main
// menu on any key. Nothing is saved. The stand-in greets the player with a crew voice and a
// console beep, and the stand-in flight loads every region of space as a new game does, puts
// the player aboard the capital ship's record with its drive engaged, so its engine loop is
// heard, and flushes the world again when it ends.
#include "mainloop.h"

#include "ai/ai.h"
#include "placeholder.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/craft.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/regions.h"

int32_t g_frame_ms = 100;
int32_t g_tick_count = 0;
int32_t g_hold = 0;

namespace {

// The listener at the origin, looking down the z axis (2.30 identity).
constexpr int32_t kListener[3][4] = {
    {0x3fffffff, 0, 0, 0}, {0, 0x3fffffff, 0, 0}, {0, 0, 0x3fffffff, 0}};

void keep_sound_going() { sound_mixer_update(kListener); }

void keep_flight_sound_going() {
  engine_sounds_update(g_current_craft);
  sound_mixer_update(kListener);
}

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

const char* title_of(int screen) {
  switch (screen) {
    case kScreenNewCommander: return "NEW COMMANDER (NOT BUILT YET)";
    case kScreenFlight: return "FLIGHT (NOT BUILT YET)";
    case kScreenLoad: return "LOAD GAME (NOT BUILT YET)";
    case kScreenSave: return "SAVE GAME (NOT BUILT YET)";
    default: return "SHIP SCREENS (NOT BUILT YET)";
  }
}

}  // namespace

int main_loop() {
  play_sound("BEEP1.WAV", nullptr, nullptr, kVolumeFull);
  queue_voice("DHV15.WAV", 0);
  if (g_active_screen == kScreenFlight) {
    load_regions_of_space();
    CraftRecord* const previous = g_current_craft;
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    ship.drive_engaged = 1;
    g_current_craft = &ship;
    placeholder_screen(title_of(g_active_screen), 1, keep_flight_sound_going);
    ship.drive_engaged = 0;
    g_current_craft = previous;
    flush_game();
  } else {
    placeholder_screen(title_of(g_active_screen), 1, keep_sound_going);
  }
  sound_stop_all();
  return 0;
}

void restart_test_object() {}
void save_player_profile() {}

// The regions and the group cache, as a restart flushes them.
void flush_game() {
  regions_free_all();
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
}
