// Shared by the tests of the command keys and their actions: the capital ship and interceptor 1
// in flight in a bare region, the player in the capital ship, the key queues and the message
// window empty, and the globals the keys change back as a game starts them.
#pragma once
#include "cockpit/cockpit.h"
#include "ship/screennumbers.h"
#include "shell/commandkeys.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/game/world/combat_fixture.h"

class FlightKeys : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    ship_craft_ = own_craft(kCraftCapitalShip, "DREADHULL");
    fighter_ = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{5000, 0, 0});
    g_current_craft = ship_craft_;
    reset_key_globals();
    g_active_screen = g_return_screen = kScreenFlight;
  }
  void TearDown() override {
    reset_key_globals();
    g_active_screen = g_return_screen = 0;
    g_current_craft = nullptr;
    Combat::TearDown();
  }
  static void reset_key_globals() {
    while (next_key()) {
    }
    flush_posts();
    g_loop_exit = kLoopRuns;
    g_self_destruct_ms = 0;
    g_manual_evacuation = 0;
    g_time_compression = 0;
    g_game_minutes = 0;
  }

  CraftRecord* ship_craft_ = nullptr;
  CraftRecord* fighter_ = nullptr;
};
