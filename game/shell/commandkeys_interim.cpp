// Interim command keys until they are in: Enter and Space ask for gun and missile fire, W arms
// and disarms the weapons (without the officer's report and the launch list), Alt+Q ends
// the game at once (there is no quit question yet), and with the debug log open Ctrl+F4 and
// Alt+Ctrl+F4 spawn and remove the debug cargo field. Any other key ends the frame's keys, as a
// key without an action does; keys still queued wait for the next frame.
#include "commandkeys.h"

#include "keys.h"
#include "mainloop.h"
#include "startup.h"
#include "world/collision.h"
#include "world/craft.h"

namespace {

// Shuttles carry no weapons to arm; disarming empties every mount.
void toggle_armed(CraftRecord* craft) {
  if (!craft || object_is_shuttle(craft)) return;
  craft->armed = craft->armed ? 0 : 1;
  if (craft->armed || !craft->mounts) return;
  const int mounts = object_is_capital_ship(craft) ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) weapon_mount_reset(&craft->mounts[m]);
}

}  // namespace

void flight_command_keys() {
  for (;;) {
    switch (next_key()) {
      case kKeyFireGuns:
        g_fire_requests |= kFireGuns;
        break;
      case kKeyFireMissile:
        g_fire_requests |= kFireMissile;
        break;
      case kKeyArm:
        toggle_armed(g_current_craft);
        break;
      case kKeyCargoField:
        if (debug_log(0)) cargo_field_spawn();
        break;
      case kKeyCargoFieldRemove:
        if (debug_log(0)) cargo_field_remove();
        break;
      case kKeyQuit:
        g_loop_exit = kLoopEndGame;
        break;
      default:
        return;
    }
  }
}
