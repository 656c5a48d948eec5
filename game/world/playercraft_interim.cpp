// Interim switching of the player's craft until it is in: the player goes into the capital ship
// or a craft already in flight (no launch, no new view or palette), and the loss of the
// capital ship only puts the player back into craft 0.
#include "cockpit/cockpit.h"
#include "world/craft.h"
#include "world/playercraft.h"

void player_switch_craft(int n) {
  if (n < 0 || n >= kCraftSlots || !g_current_craft) return;
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  if (capital.status != kCraftStatusInFlight) return;
  CraftRecord& craft = g_craft[n];
  if (n != kCraftCapitalShip && craft.status != kCraftStatusInFlight) return;
  g_current_craft = &craft;
  g_view_state = n == kCraftCapitalShip        ? kViewBridge
                 : object_is_shuttle(&craft) ? kViewShuttle
                 : object_is_atv(&craft)     ? kViewAtv
                                             : kViewCockpit;
  g_radar_count = -1;
}

void capital_ship_restart() { g_current_craft = &g_craft[kCraftCapitalShip]; }
