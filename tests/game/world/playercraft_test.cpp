// The player's craft on the starter world: which switches are refused, launching an aboard
// craft instead of entering it, the view each craft gives, the player's object of a game
// started in an interceptor, and the loss of the capital ship with the way home.
#include <gtest/gtest.h>

#include "cockpit/cockpit.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "ship/screennumbers.h"
#include "shell/startup.h"
#include "transit_fixture.h"
#include "world/playercraft.h"
#include "world_test_util.h"

namespace {

class PlayerCraft : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    world_set_exit_hook(throw_world_exit);
    g_player_model = ship_craft_->model;
  }
  void TearDown() override {
    world_set_exit_hook(nullptr);
    g_player_model = nullptr;
    g_view_region = nullptr;
    g_view_object = nullptr;
    g_cockpit_art = -1;
    StarterRegions::TearDown();
  }
  CraftRecord* craft(int slot) { return &g_craft[slot]; }
};

// Every switch that is refused leaves the player where he is.
TEST_F(PlayerCraft, RefusedSwitchesLeaveThePlayerInHisCraft) {
  struct Row {
    const char* why;
    int slot;
    uint8_t status;
    uint8_t capital_status;
  };
  const Row rows[] = {
      {"an escape pod", 1, kCraftStatusBailedOut, kCraftStatusInFlight},
      {"a stolen craft", 2, kCraftStatusStolenFlying, kCraftStatusInFlight},
      {"a vehicle in space", kAtvFirst, kCraftStatusInFlight, kCraftStatusInFlight},
      {"the capital ship lost", 3, kCraftStatusInFlight, kCraftStatusDestroyed},
      {"the capital ship aboard", 3, kCraftStatusInFlight, kCraftStatusAboard},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    auto* c = static_cast<CraftRecord*>(flying(mars_, r.slot >= kAtvFirst ? "ATV" : "INTERCEPTOR", Vec3{}, r.slot));
    c->status = r.status;
    ship_craft_->status = r.capital_status;
    g_view_region = mars_;
    player_switch_craft(r.slot);
    EXPECT_EQ(g_current_craft, ship_craft_);
    EXPECT_EQ(g_view_region, nullptr) << "the remote view closes whatever happens";
    region_remove_object(mars_, c, 1);
    c->status = kCraftStatusAboard;
  }
  ship_craft_->status = kCraftStatusInFlight;
  for (int n : {-1, kCraftSlots}) {
    player_switch_craft(n);
    EXPECT_EQ(g_current_craft, ship_craft_);
  }
}

// In the arena no capital ship flies: the player stays in his interceptor (Esc changes nothing),
// and leaving the tactical map brings its cockpit back.
TEST_F(PlayerCraft, WithoutTheCapitalShipTheMapLeadsBackToTheInterceptorsCockpit) {
  auto* ic = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{1000, 0, 0}, 1));
  ship_craft_->status = kCraftStatusAboard;
  g_current_craft = ic;
  g_view_state = kViewCockpit;
  player_switch_craft(kCraftCapitalShip);
  EXPECT_EQ(g_current_craft, ic);
  EXPECT_EQ(g_view_state, kViewCockpit);
  g_view_region = earth_;
  g_view_state = kViewTacticalMap;
  tacops_leave();
  EXPECT_EQ(g_current_craft, ic);
  EXPECT_EQ(g_view_region, nullptr);
  EXPECT_EQ(g_view_state, kViewCockpit);
  region_remove_object(earth_, ic, 1);
  ic->status = kCraftStatusAboard;
  ship_craft_->status = kCraftStatusInFlight;
  g_current_craft = ship_craft_;
}

// A craft in flight is entered and gives its cockpit; the capital ship takes its own model back
// and its bridge, its turret view left.
TEST_F(PlayerCraft, TheCraftInFlightIsEnteredWithItsViewAndBackOnTheBridge) {
  struct Row {
    int slot;
    const char* cls;
    int view;
  };
  const Row rows[] = {{1, "INTERCEPTOR", kViewCockpit}, {kShuttleFirst, "SHUTTLE1", kViewShuttle}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.slot);
    auto* c = static_cast<CraftRecord*>(flying(mars_, r.cls, Vec3{1000, 0, 0}, r.slot));
    c->hud_target = ship_craft_;
    c->target_lock = 1;  // kept though the radar does not list it
    g_cockpit_art = r.view;
    g_daylight_level = 30;
    g_external_camera = 1;
    player_switch_craft(r.slot);
    EXPECT_EQ(g_current_craft, c);
    EXPECT_EQ(g_view_state, r.view);
    EXPECT_EQ(g_external_camera, 0);
    EXPECT_EQ(g_view_object, ship_craft_) << "the craft's HUD target";
    EXPECT_EQ(g_cockpit_art, -1) << "another craft reloads its art";
    EXPECT_EQ(g_daylight_level, -1);

    ship_craft_->model = nullptr;
    ship_craft_->selected_turret = 2;
    player_switch_craft(kCraftCapitalShip);
    EXPECT_EQ(g_current_craft, ship_craft_);
    EXPECT_EQ(ship_craft_->model, g_player_model);
    EXPECT_EQ(g_view_state, kViewBridge);
    EXPECT_EQ(ship_craft_->selected_turret, 0);
    region_remove_object(mars_, c, 1);
    c->status = kCraftStatusAboard;
  }
  // The same craft with its art already up changes only the view globals.
  g_cockpit_art = kViewBridge;
  g_daylight_level = 30;
  player_switch_craft(kCraftCapitalShip);
  EXPECT_EQ(g_cockpit_art, kViewBridge);
  EXPECT_EQ(g_daylight_level, 30);
}

// A vehicle driving on a planet can be taken over.
TEST_F(PlayerCraft, AVehicleOnASurfaceIsEntered) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  auto* atv = static_cast<CraftRecord*>(flying(surface, "ATV", Vec3{0, 0, 20000}, kAtvFirst));
  player_switch_craft(kAtvFirst);
  EXPECT_EQ(g_current_craft, atv);
  EXPECT_EQ(g_view_state, kViewAtv);
  region_remove_object(surface, atv, 1);
  atv->status = kCraftStatusAboard;
}

// Selecting an interceptor aboard launches it; the player stays on the bridge. From another
// craft an aboard one is not launched.
TEST_F(PlayerCraft, AnAboardInterceptorIsLaunchedAndThePlayerStays) {
  CraftRecord* ic = craft(1);
  ic->status = kCraftStatusAboard;
  player_switch_craft(1);
  EXPECT_EQ(ic->status, kCraftStatusInFlight);
  EXPECT_TRUE(linked(earth_, ic));
  EXPECT_EQ(g_current_craft, ship_craft_);
  EXPECT_EQ(g_view_state, kViewBridge);

  player_switch_craft(1);
  EXPECT_EQ(g_current_craft, ic) << "in flight now: entered";
  CraftRecord* other = craft(2);
  other->status = kCraftStatusAboard;
  player_switch_craft(2);
  EXPECT_EQ(other->status, kCraftStatusAboard);
  EXPECT_EQ(g_current_craft, ic);
}

// A game started in an interceptor builds it from the class INTERCEPTOR with its record's
// reactor charge and full shields, beside the starting object.
TEST_F(PlayerCraft, AGameStartedInAnInterceptorBuildsTheInterceptor) {
  region_remove_object(earth_, ship_craft_, 1);
  CraftRecord* ic = craft(1);
  g_player_ship->interceptors[0].reactor_charge = 37;
  g_current_craft = ic;
  player_object_create(ic, earth_);
  EXPECT_STREQ(ic->class_def->name, "INTERCEPTOR");
  EXPECT_EQ(ic->drive_energy, 37000000);
  EXPECT_EQ(ic->shield_setting, ic->shield_max);
  EXPECT_EQ(ic->dynamic_id, kDynamicIdStartInterceptor);
  EXPECT_STREQ(ic->script_text[kScriptModelFile], "IC.3DC");
  EXPECT_STREQ(ic->script_text[kScriptDisplayName], "IC");
  EXPECT_EQ(ic->craft_slot, 1);
  EXPECT_EQ(ic->status, kCraftStatusInFlight);
  EXPECT_EQ(ic->radar_mode, kRadarModeSpace);
  EXPECT_EQ(ic->speed, 100000);
  EXPECT_TRUE(linked(earth_, ic));
  region_remove_object(earth_, ic, 1);
  ic->status = kCraftStatusAboard;
}

// The loss of the capital ship: its craft leave and are written off for the refit, the ship
// record is lost, and the player is back in craft 0 at headquarters in the home region, with
// one of the ship's escape pods gone from space.
TEST_F(PlayerCraft, AfterTheLossThePlayerIsInCraftZeroAtHeadquarters) {
  move_ship_to(mars_);
  DynamicObject* pod_mars = flying(mars_, "ESCAPEPOD", Vec3{5000, 0, 0});
  DynamicObject* pod_earth = flying(earth_, "ESCAPEPOD", Vec3{5000, 0, 0});
  CraftRecord* ic = craft(1);
  ic->status = kCraftStatusInFlight;
  g_current_craft = ic;
  ship_craft_->status = kCraftStatusDestroyed;
  ship_craft_->state = 40;
  g_player_ship->interceptors[1].state = kCraftLeftBehind;
  capital_ship_restart();
  EXPECT_EQ(g_current_craft, ship_craft_);
  EXPECT_EQ(ship_craft_->status, kCraftStatusInFlight);
  EXPECT_EQ(ship_craft_->state, kObjectAlive);
  EXPECT_EQ(ship_craft_->region, earth_);
  EXPECT_EQ(ship_craft_->position.x, 100);
  EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");
  EXPECT_STREQ(g_player_ship->region, "EARTHZ");
  EXPECT_EQ(g_player_ship->ship_condition, kShipConditionLost);
  for (int n = 0; n < kCarriedCraft; ++n) {
    EXPECT_NE(g_player_ship->interceptors[n].state, kCraftLeftBehind) << n;
    EXPECT_NE(g_player_ship->shuttles[n].state, kCraftLeftBehind) << n;
  }
  EXPECT_EQ(g_player_ship->interceptors[1].state, kCraftRefit);
  const int gone = (pod_mars->state == kObjectVanished) + (pod_earth->state == kObjectVanished);
  EXPECT_EQ(gone, 1) << "only one pod is removed";
  EXPECT_NE(new_log().find("Escape pod found in "), std::string::npos) << new_log();
}

// The way home from a tow: in the arena the home region is XC1Z; the ship screens open.
TEST_F(PlayerCraft, ReturningToHeadquartersGoesToTheHomeRegionAndOpensTheScreens) {
  const uint16_t scenario = g_player_ship->scenario;
  g_player_ship->scenario = 99;
  RegionRecord* xc1 = region_find("XC1Z");
  return_to_astcomhq();
  EXPECT_EQ(ship_craft_->region, xc1);
  EXPECT_STREQ(g_player_ship->region, "XC1Z");
  EXPECT_STREQ(g_player_ship->docked_station, "ASTCOMHQ");
  EXPECT_EQ(g_player_ship->flown_craft_slot, 0);
  EXPECT_EQ(g_active_screen, kScreenShipFirst);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  g_player_ship->scenario = scenario;
}

// Without its home region the game cannot go on: it ends with a message.
TEST_F(PlayerCraft, AMissingHomeRegionEndsTheProgram) {
  RegionRecord* earth = region_find("EARTHZ");
  const char* name = earth->locale_name;
  earth->locale_name = "ELSEWHERE";
  const WorldExit e = world_exit_of([] { relocate_to_station("ASTCOMHQ"); });
  earth->locale_name = name;
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.message.find("EARTHZ"), std::string::npos) << e.message;
}

}  // namespace
