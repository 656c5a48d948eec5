// Interim game loop until the flight frame loop and the ship screens are in: one game is a
// stand-in screen, titled after the screen the game would show, that goes back to the main
// menu on any key. Nothing is saved. The stand-in greets the player with a crew voice and a
// console beep, and the stand-in flight stands on the capital ship's bridge with its engine
// loop running, so sound is heard.
#include "mainloop.h"

#include "placeholder.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"
#include "startup.h"

namespace {

// The listener at the origin, looking down the z axis (2.30 identity).
constexpr int32_t kListener[3][4] = {
    {0x3fffffff, 0, 0, 0}, {0, 0x3fffffff, 0, 0}, {0, 0, 0x3fffffff, 0}};

// The stand-in capital ship: at the listener, drive engaged, seen from the bridge. Sound only
// hands its record and object back to the world's answers below, never reads them.
SoundCraftState g_standin_ship;
const CraftRecord* standin_craft() { return reinterpret_cast<const CraftRecord*>(&g_standin_ship); }
int standin_craft_state(const CraftRecord* craft, SoundCraftState* out) {
  if (craft != standin_craft()) return 0;
  *out = g_standin_ship;
  return 1;
}
SoundWorld g_standin_world;

void keep_sound_going() { sound_mixer_update(kListener); }

void keep_flight_sound_going() {
  engine_sounds_update(standin_craft());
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
    g_standin_ship = SoundCraftState{};
    g_standin_ship.object = reinterpret_cast<SpaceObject*>(&g_standin_ship);
    g_standin_ship.slot = 0;
    g_standin_ship.drive_engaged = 1;
    g_standin_world = g_sound_world_default;
    g_standin_world.craft_state = standin_craft_state;
    g_standin_world.current_craft = standin_craft;
    sound_set_world(&g_standin_world);
    placeholder_screen(title_of(g_active_screen), 1, keep_flight_sound_going);
    sound_set_world(nullptr);
  } else {
    placeholder_screen(title_of(g_active_screen), 1, keep_sound_going);
  }
  sound_stop_all();
  return 0;
}

void restart_test_object() {}
void save_player_profile() {}
void flush_game() {}
