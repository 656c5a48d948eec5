// Interim switching of the player's craft until it is in: the player goes into the capital ship
// or a craft already in flight (no launch, no new view or palette), and the loss of the
// capital ship only puts the player back into craft 0. The return to headquarters records the
// ship as docked there in its home region and opens the ship screens, without moving the ship
// there or removing its escape pod.
#include <cstdio>

#include "cockpit/cockpit.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "world/craft.h"
#include "world/playercraft.h"

namespace {
constexpr uint16_t kArenaScenario = 99;
}  // namespace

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

void return_to_astcomhq() {
  if (PlayerShip* p = g_player_ship) {
    std::snprintf(p->docked_station, sizeof p->docked_station, "%s", "ASTCOMHQ");
    std::snprintf(p->region, sizeof p->region, "%s", p->scenario == kArenaScenario ? "XC1Z" : "EARTHZ");
    if (g_current_craft) p->flown_craft_slot = static_cast<uint16_t>(craft_index_of(g_current_craft));
  }
  g_return_screen = kScreenFlight;
  g_active_screen = kScreenShipFirst;
}
