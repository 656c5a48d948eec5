// Interim game loop until the flight frame loop and the ship screens are in: one game is a
// stand-in screen that goes back to the main menu on any key. Nothing is saved. The stand-in
// greets the player with a crew voice and a console beep, so sound is heard.
#include "mainloop.h"

#include "placeholder.h"
#include "ship/screennumbers.h"
#include "sound/dhsound.h"

namespace {

// The listener at the origin, looking down the z axis (2.30 identity).
constexpr int32_t kListener[3][4] = {
    {0x3fffffff, 0, 0, 0}, {0, 0x3fffffff, 0, 0}, {0, 0, 0x3fffffff, 0}};

void keep_sound_going() { sound_mixer_update(kListener); }

}  // namespace

int main_loop() {
  play_sound("BEEP1.WAV", nullptr, nullptr, kVolumeFull);
  queue_voice("DHV15.WAV", 0);
  placeholder_screen(g_active_screen == 11 ? "NEW COMMANDER (NOT BUILT YET)" : "FLIGHT (NOT BUILT YET)",
                     1, keep_sound_going);
  sound_stop_all();
  return 0;
}

void restart_test_object() {}
void save_player_profile() {}
void flush_game() {}
