// Interim command keys until they are in: Enter and Space ask for gun and missile fire, and
// Alt+Q ends the game at once (there is no quit question yet). Any other key ends the frame's
// keys, as a key without an action does; keys still queued wait for the next frame.
#include "commandkeys.h"

#include "keys.h"
#include "mainloop.h"

void flight_command_keys() {
  for (;;) {
    switch (next_key()) {
      case kKeyFireGuns:
        g_fire_requests |= kFireGuns;
        break;
      case kKeyFireMissile:
        g_fire_requests |= kFireMissile;
        break;
      case kKeyQuit:
        g_loop_exit = kLoopEndGame;
        break;
      default:
        return;
    }
  }
}
