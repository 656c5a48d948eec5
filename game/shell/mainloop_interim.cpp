// Interim game loop until the flight frame loop and the ship screens are in: one game is a
// stand-in screen, titled after the screen the game would show, that goes back to the main
// menu on any key. Nothing is saved. The stand-in greets the player with a crew voice and a
// console beep, and the stand-in flight puts the player aboard the capital ship's record with
// its drive engaged, so its engine loop is heard.
#include "mainloop.h"

#include "placeholder.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"
#include "world/craft.h"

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
    CraftRecord* const previous = g_current_craft;
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    ship.drive_engaged = 1;
    g_current_craft = &ship;
    placeholder_screen(title_of(g_active_screen), 1, keep_flight_sound_going);
    ship.drive_engaged = 0;
    g_current_craft = previous;
  } else {
    placeholder_screen(title_of(g_active_screen), 1, keep_sound_going);
  }
  sound_stop_all();
  return 0;
}

void restart_test_object() {}
void save_player_profile() {}
void flush_game() {}
