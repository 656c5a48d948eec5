// Interim game loop until the flight frame loop and the ship screens are in: one game is a
// stand-in screen that goes back to the main menu on any key. Nothing is saved.
#include "mainloop.h"

#include "placeholder.h"
#include "screennumbers.h"

int main_loop() {
  placeholder_screen(g_active_screen == 11 ? "New commander (the game is not built yet)"
                                           : "Flight (the game is not built yet)",
                     1);
  return 0;
}

void restart_test_object() {}
void save_player_profile() {}
void flush_game() {}
