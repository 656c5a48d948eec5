// The actions behind the command keys on the capital ship, an interceptor, a shuttle and a
// vehicle of a bare region: throttle, digits, shields, drive, cloak, tractor, flight profiles,
// the short jump, the tow service, the waypoint step back and the answers to every question.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "held_keys.h"
#include "host/crt.h"
#include "ship/screennumbers.h"
#include "shell/commandkeys.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/game/shell/flight_keys_fixture.h"
#include "world/launchers.h"

namespace {

// Each test follows one pattern: set the craft's fields by hand, call an action, then compare the
// fields and the recorded posts. The record keeps growing until flush_posts empties it, so a test
// that expects silence, or an exact list, has to flush after its own preparations.
class KeyActions : public FlightKeys {
 protected:
  void SetUp() override {
    FlightKeys::SetUp();
    // The inherited set-up leaves main power to each test. Without it set_throttle would not
    // engage the drive and craft_cloak_on would add its no-power message, so most tests here start
    // with it on.
    ship_craft_->drive_available = 1;
  }
  // The texts alone, oldest first. Comparing the whole list checks the order of the messages and
  // that nothing extra was posted, which expect_last cannot show.
  static std::vector<std::string> posted() {
    std::vector<std::string> texts;
    for (const SeenPost& r : posts_seen()) texts.push_back(r.text);
    return texts;
  }
  // The message posted last, with each of its values.
  static void expect_last(int person, const char* text, const char* voice, int duration, int type) {
    // The guard has to come before back(), which is undefined on an empty vector. A failed ASSERT
    // returns from this helper only, so the calling test carries on with its next line.
    ASSERT_FALSE(posts_seen().empty()) << text;
    const SeenPost& r = posts_seen().back();
    EXPECT_EQ(r.person, person) << text;
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(r.voices[0], voice) << text;
    EXPECT_EQ(r.voices[1], "") << text;
    EXPECT_EQ(r.duration, duration) << text;
    EXPECT_EQ(r.colour, 15) << text;
    EXPECT_EQ(r.type, type) << text;
  }
  // A question waiting, fully open.
  static void ask(int question) { open_question(question); }
};

// ---- throttle and digits ----

struct ThrottleCase {
  // An index into the throttle table. 0 to 8 are rising speeds and 9 is the stop; -1 and 10 lie
  // just outside and must leave the throttle alone.
  int step;
  int32_t before;
  int32_t after;
  const char* report;  // the helm's, "" none
};

TEST_F(KeyActions, ThrottleStepsFollowTheTableAndTheHelmReportsStartsAndStops) {
  // The helm speaks only when the throttle crosses zero: 0 to 525 reports a start and 300 to 0 a
  // stop, while 300 to 525 and 0 to 0 pass in silence. The two steps outside the table keep 300
  // and say nothing either.
  const ThrottleCase cases[] = {
      {0, 0, 15, "DHV81AFO"},   {1, 0, 75, "DHV81AFO"},  {2, 0, 150, "DHV81AFO"},  {3, 0, 300, "DHV81AFO"},
      {4, 0, 525, "DHV81AFO"},  {5, 0, 750, "DHV81AFO"}, {6, 0, 1005, "DHV81AFO"}, {7, 0, 1125, "DHV81AFO"},
      {8, 0, 1500, "DHV81AFO"}, {9, 300, 0, "DHV81BFO"}, {9, 0, 0, ""},            {4, 300, 525, ""},
      {-1, 300, 300, ""},       {10, 300, 300, ""},
  };
  for (const ThrottleCase& c : cases) {
    SCOPED_TRACE(c.step);
    flush_posts();
    ship_craft_->throttle = c.before;
    // The drive starts in the state the earlier throttle implies. That lets the last check of the
    // loop tell a drive newly engaged from one that was running already and stays engaged after a
    // stop.
    ship_craft_->drive_engaged = c.before != 0;
    set_throttle(c.step);
    EXPECT_EQ(ship_craft_->throttle, c.after);
    if (*c.report) expect_last(kFlightOfficer, c.report, (std::string(c.report) + ".WAV").c_str(), 500, 4);
    else EXPECT_TRUE(posts_seen().empty());
    // A running throttle engages the drive; a stop leaves it engaged.
    EXPECT_EQ(ship_craft_->drive_engaged, c.after != 0 || c.before != 0);
  }
  // An interceptor runs on its drive energy and has no helm to report.
  g_current_craft = fighter_;
  // The set-up gives main power to the capital ship alone, so the interceptor needs its own,
  // together with drive energy, before the throttle can engage its drive.
  fighter_->drive_available = 1;
  fighter_->drive_energy = 1000;
  flush_posts();
  set_throttle(8);
  EXPECT_EQ(fighter_->throttle, 1500);
  EXPECT_EQ(fighter_->drive_engaged, 1);
  EXPECT_TRUE(posts_seen().empty());
}

// Two conditions are refused in turn: first no main power, then power with both fuel and drive
// energy at zero. Either source is enough for the second condition, as the single unit of drive
// energy shows further down.
TEST_F(KeyActions, TheDriveEngagesOnlyWhenAvailableAndFuelled) {
  ship_craft_->drive_available = 0;
  set_throttle(8);
  EXPECT_EQ(ship_craft_->drive_engaged, 0) << "not available";
  ship_craft_->drive_available = 1;
  ship_craft_->throttle = 0;
  ship_->item_counts[kItemFuel] = 0;
  ship_craft_->drive_energy = 0;
  set_throttle(8);
  EXPECT_EQ(ship_craft_->drive_engaged, 0) << "no fuel and no drive energy";
  ship_craft_->drive_energy = 1;
  craft_engines_on(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_engaged, 1);
  // Switching the engines off clears the throttle along with the drive. That differs from throttle
  // step 9, which brings the throttle to zero and leaves the drive engaged.
  craft_engines_off(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_engaged, 0);
  EXPECT_EQ(ship_craft_->throttle, 0);
}

// Mode 3 works on the seven bits of 0x7f0000 and the other modes on low bits. In mode 3 index 7
// sets all seven, so 0x10001 becomes 0x7f0001, and index 8 clears them, leaving 0x1: the low bit
// belongs to the other modes and survives both. Indexes 5 and 6 are not in bit order: 5 toggles
// 0x400000 and 6 toggles 0x200000. Index 9 changes nothing.
TEST_F(KeyActions, DigitsOnTheRadarFilterPageToggleTheirBitsByRadarMode) {
  struct Case {
    uint8_t mode;
    int n;
    uint32_t before, after;
  } cases[] = {
      {3, 0, 0, 0x10000},       {3, 1, 0x20000, 0},      {3, 2, 0, 0x40000},   {3, 3, 0, 0x80000},
      {3, 4, 0, 0x100000},      {3, 5, 0, 0x400000},     {3, 6, 0, 0x200000},  {3, 7, 0x10001, 0x7f0001},
      {3, 8, 0x7f0001, 0x1},    {3, 9, 0x10001, 0x10001},
      {2, 0, 0, 0x20},          {2, 1, 0, 0x100},        {2, 2, 0, 0x10},      {2, 3, 0x40, 0},
      {2, 4, 0, 0x4000},        {0, 5, 0, 0x2000},       {1, 6, 0, 0x200},     {2, 7, 0x8, 0x80},
      {2, 8, 0x1, 0},           {2, 9, 0x63f9, 0x63f9},
  };
  // The left page decides what a digit means. With page 8 up it goes to the radar filter and must
  // not reach the throttle as well.
  ship_craft_->left_page = 8;
  for (const Case& c : cases) {
    ship_craft_->radar_mode = c.mode;
    ship_craft_->radar_filter = c.before;
    ship_craft_->throttle = 0;
    radar_build_contacts(hud_region());
    g_radar_count = kRadarContacts - 1;  // current, and unlike any list the region gives
    digit_key(c.n);
    EXPECT_EQ(ship_craft_->radar_filter, c.after) << "mode " << int(c.mode) << " digit index " << c.n;
    EXPECT_NE(g_radar_count, kRadarContacts - 1) << "the radar list is rebuilt";
    EXPECT_EQ(ship_craft_->throttle, 0) << "not the throttle";
  }
}

TEST_F(KeyActions, DigitsOnTheWeaponsPageLoadAMountAndRestoreThePages) {
  // Puts the weapons page up as if it had been called from other pages. The saved pair (1 and 0)
  // differs from the current pair (3 and 2), so a restore by digit_key shows in both fields.
  auto weapons_page = [](CraftRecord* c) {
    c->saved_left_page = 1;
    c->saved_active_display = 0;
    c->left_page = 3;
    c->active_display = 2;
  };
  // The ship's one launch list entry is launcher slot 10; bays 1-8 hold slots 2-9 but for bay 4,
  // which holds a lock and no slot. Number 1 is the first loaded bay.
  for (int i = 0; i < kLauncherSlots; ++i) g_player_ship->SetLauncherSlot(static_cast<int16_t>(i), kNoItem);
  // Launchers and mine slots are both emptied first, so the item put into slot 10 below is the
  // only entry the ship's own stores add to the list.
  for (int i = 0; i < kMineSlots; ++i) g_player_ship->SetMineSlot(static_cast<int16_t>(i), kNoItem);
  g_player_ship->SetLauncherSlot(10, 269);
  ASSERT_EQ(capital_slot_selectable(10), 0);
  weapons_page(ship_craft_);
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  // Mount m gets slot m + 1. With bay 4 emptied, seven of bays 1 to 8 are loaded; together with
  // the one launcher entry at index 0 that makes the 8 entries set below, and index 1 falls on bay
  // 1.
  for (int m = 0; m < kCapitalShipMounts; ++m) ship_craft_->mounts[m].slot = static_cast<uint8_t>(m + 1);
  ship_craft_->mounts[4].slot = kMountEmpty;
  ship_craft_->mounts[4].locked_target = pod;
  // The chosen bay gets a lock too, so the test can see that unloading it drops the target
  // together with the slot.
  ship_craft_->mounts[1].locked_target = pod;
  ship_craft_->launch_entries = 8;
  digit_key(1);
  EXPECT_EQ(ship_craft_->mounts[1].slot, kMountEmpty) << "the bay holding the slot is emptied";
  EXPECT_EQ(ship_craft_->mounts[1].locked_target, nullptr);
  EXPECT_EQ(ship_craft_->mounts[0].slot, 1) << "and the choice ends there";
  EXPECT_EQ(ship_craft_->left_page, 1);
  EXPECT_EQ(ship_craft_->active_display, 0);

  weapons_page(ship_craft_);
  ship_craft_->mounts[0].lock_state = 1;
  digit_key(0);
  EXPECT_EQ(ship_craft_->mounts[0].slot, 10) << "mount 0 takes the entry's slot";
  EXPECT_EQ(ship_craft_->mounts[0].lock_state, 0) << "a new slot loses the lock";

  weapons_page(ship_craft_);
  // With two entries only indexes 0 and 1 can be chosen, so index 3 has to be turned away. Slot 7
  // is a marker that would be overwritten if it were not, and the zero throttle shows that a
  // refused digit does not fall through to the speed control.
  ship_craft_->launch_entries = 2;
  ship_craft_->mounts[0].slot = 7;
  ship_craft_->throttle = 0;
  digit_key(3);
  EXPECT_EQ(ship_craft_->mounts[0].slot, 7) << "beyond the launch list";
  EXPECT_EQ(ship_craft_->left_page, 1) << "the pages come back all the same";
  EXPECT_EQ(ship_craft_->throttle, 0);

  // An interceptor has its one mount; its list's entry is hardpoint 4.
  g_current_craft = fighter_;
  // The interceptor's stores live in the player ship's record, indexed from its first craft slot,
  // and not in the craft record. The mount then holds the hardpoint's number, 4, and not the item
  // found there.
  uint16_t* hardpoints = g_player_ship->interceptors[fighter_->craft_slot - kInterceptorFirst].hardpoints;
  for (int i = 0; i < kHardpoints; ++i) hardpoints[i] = kNoItem;
  hardpoints[4] = 269;
  weapons_page(fighter_);
  fighter_->mounts[0].slot = 3;
  fighter_->mounts[0].lock_state = 1;
  digit_key(0);
  EXPECT_EQ(fighter_->mounts[0].slot, 4);
  EXPECT_EQ(fighter_->mounts[0].lock_state, 0);
  EXPECT_EQ(fighter_->left_page, 1);
}

// ---- shields, arming, drive ----

struct ShieldCase {
  // Mode 1 steps up a quarter, 3 steps down a quarter, 2 goes to the maximum and 4 to zero. Only
  // mode 0 reads the percentage; mode 5 is unknown and changes nothing.
  int mode, percent;
  int16_t before, after;
  const char* report;  // "" none
};

TEST_F(KeyActions, ShieldsStepByQuartersWithinTheMaximumAndReportTheChange) {
  ship_craft_->shield_max = 1002;  // a quarter is 250
  // Steps stop at the ends: 900 + 250 would be 1150 and becomes 1002, and 100 - 250 becomes 0.
  // Percentages truncate, so 33 percent of 1002 is 330. The report depends on the change: FTO when
  // shields rise from zero, GTO when they reach zero, HTO for a change between other values or up
  // to the maximum, and none when the setting stays as it was.
  const ShieldCase cases[] = {
      {1, 0, 0, 250, "DHV87FTO"},    {1, 0, 900, 1002, "DHV87HTO"}, {1, 0, 1002, 1002, ""},
      {3, 0, 600, 350, "DHV87HTO"},  {3, 0, 100, 0, "DHV87GTO"},    {3, 0, 0, 0, ""},
      {2, 0, 10, 1002, "DHV87HTO"},  {4, 0, 10, 0, "DHV87GTO"},     {0, 50, 0, 501, "DHV87FTO"},
      {0, 33, 501, 330, "DHV87HTO"}, {5, 0, 501, 501, ""},
  };
  for (const ShieldCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " from " + std::to_string(c.before));
    flush_posts();
    ship_craft_->shield_setting = c.before;
    set_shield_level(c.mode, c.percent);
    EXPECT_EQ(ship_craft_->shield_setting, c.after);
    if (*c.report) expect_last(kTacticalOfficer, c.report, (std::string(c.report) + ".WAV").c_str(), 500, 4);
    else EXPECT_TRUE(posts_seen().empty());
  }
}

TEST_F(KeyActions, RaisingAnyShieldReleasesTheTractorBeamAndLoweringKeepsIt) {
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  ship_craft_->shield_max = 1000;
  ship_craft_->shield_setting = 500;
  ship_craft_->tow = pod;
  // The tow is a link with two ends, one in each object. Both are set by hand here because the
  // release has to clear both; otherwise the pod would still count as towed.
  pod->towed_by = ship_craft_;
  set_shield_level(4, 0);
  EXPECT_EQ(ship_craft_->tow, pod) << "shields off";
  set_shield_level(1, 0);
  EXPECT_EQ(ship_craft_->tow, nullptr);
  EXPECT_EQ(pod->towed_by, nullptr);
  // Nothing was flushed between the two calls, so the list shows the order: shields off, then the
  // beam let go, and only after that the shields reported up.
  EXPECT_EQ(posted(), (std::vector<std::string>{"DHV87GTO", "DHV88ITO", "DHV87FTO"}));
  // An interceptor's shields: no tractor, no reports.
  g_current_craft = fighter_;
  fighter_->shield_max = 400;
  flush_posts();
  set_shield_level(2, 0);
  EXPECT_EQ(fighter_->shield_setting, 400);
  EXPECT_TRUE(posts_seen().empty());
}

TEST_F(KeyActions, ShieldsDownDropsSettingAndChargeWithTheVoicesOnce) {
  ship_craft_->shield_setting = 300;
  // The setting is the level asked for and the energy is the charge held. Dropping the shields
  // clears both, where a lowered setting alone would leave a charge behind.
  ship_craft_->shield_energy = 20000;
  craft_shields_down(ship_craft_);
  EXPECT_EQ(ship_craft_->shield_setting, 0);
  EXPECT_EQ(ship_craft_->shield_energy, 0);
  EXPECT_EQ(take_voices(), (std::vector<std::string>{"DHV15.WAV", "DHV29.WAV"}));
  craft_shields_down(ship_craft_);
  EXPECT_TRUE(take_voices().empty()) << "nothing to drop";
}

TEST_F(KeyActions, ArmingReportsInTheCapitalShipOnly) {
  ship_craft_->armed = 0;
  craft_arm_pta(ship_craft_);
  EXPECT_EQ(ship_craft_->armed, 1);
  expect_last(kTacticalOfficer, "DHV87MTO", "DHV87MTO.WAV", 500, 4);
  flush_posts();
  // Two silent cases share one check: the ship is armed already, and the interceptor is really
  // armed by its call but has nobody to report it.
  craft_arm_pta(ship_craft_);
  fighter_->armed = 0;
  craft_arm_pta(fighter_);
  EXPECT_EQ(fighter_->armed, 1);
  EXPECT_TRUE(posts_seen().empty()) << "armed already, and no officer in an interceptor";
}

TEST_F(KeyActions, TheCapitalShipsPowerComesUpAndGoesDownWithEverythingItRuns) {
  // Power and reactor start at zero so that each refusal below can be seen to leave the drive
  // unavailable, and the one success to raise the reactor to 100.
  ship_craft_->drive_available = 0;
  ship_->reactor_rating = 0;
  ship_craft_->status = kCraftStatusAboard;
  drive_startup(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_available, 0) << "only when launched";
  // In flight now, so the status no longer stands in the way and the refusal that follows can only
  // come from the missing fuel and drive energy.
  ship_craft_->status = kCraftStatusInFlight;
  ship_->item_counts[kItemFuel] = 0;
  ship_craft_->drive_energy = 0;
  drive_startup(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_available, 0) << "neither fuel nor drive energy";
  ship_->item_counts[kItemFuel] = 10;
  drive_startup(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_available, 1);
  EXPECT_EQ(ship_->reactor_rating, 100);

  // Everything that runs on main power is switched on first, so that one shutdown has something to
  // undo in each of them: beam, cloak, shields, drive, throttle and the object flag.
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  ship_craft_->tow = pod;
  ship_craft_->cloak_level = 90;
  ship_craft_->shield_setting = 100;
  ship_craft_->drive_engaged = 1;
  ship_craft_->throttle = 750;
  ship_craft_->object_flags |= kObjectEmd;
  flush_posts();
  drive_shutdown(ship_craft_);
  EXPECT_EQ(ship_craft_->drive_available, 0);
  EXPECT_EQ(ship_->reactor_rating, 0);
  EXPECT_EQ(ship_craft_->object_flags & kObjectEmd, 0);
  EXPECT_EQ(ship_craft_->shield_setting, 0);
  EXPECT_EQ(ship_craft_->drive_engaged, 0);
  EXPECT_EQ(ship_craft_->throttle, 0);
  EXPECT_EQ(ship_craft_->tow, nullptr);
  EXPECT_EQ(ship_craft_->cloak_level, -90);
  // Only the beam and the cloak post a message, in that order. The shields and the engines go down
  // without one.
  EXPECT_EQ(posted(), (std::vector<std::string>{"DHV88ITO", "DHV87DTO"}));

  fighter_->drive_available = 1;
  fighter_->drive_energy = 1000;
  drive_shutdown(fighter_);
  drive_startup(fighter_);
  EXPECT_EQ(fighter_->drive_available, 1) << "the capital ship's alone";
}

// ---- cloak and tractor ----

TEST_F(KeyActions, ACloakSwitchedOffComesBackAtItsLevel) {
  // Units in stock keep the no-units message out of the lists compared below. Main power, the
  // other condition, is on from the set-up.
  ship_->item_counts[kItemCloakUnit] = 5;
  // The sign of the level is the switch and its size the strength: 40 runs, -40 is off and
  // remembers 40. 127 is the largest an int8_t holds, and its negative still fits.
  for (int8_t level : {int8_t{127}, int8_t{40}}) {
    ship_craft_->cloak_level = level;
    flush_posts();
    craft_cloak_off(ship_craft_);
    EXPECT_EQ(ship_craft_->cloak_level, -level);
    craft_cloak_on(ship_craft_);
    EXPECT_EQ(ship_craft_->cloak_level, level);
    EXPECT_EQ(posted(), (std::vector<std::string>{"DHV87DTO", "DHV87CTO"}));
  }
  // Zero has no sign to turn, so switching on has to supply a level of its own. Switching off at
  // zero stays at zero for the same reason.
  ship_craft_->cloak_level = 0;
  craft_cloak_on(ship_craft_);
  EXPECT_EQ(ship_craft_->cloak_level, 1) << "a cloak never engaged starts at 1";
  flush_posts();
  craft_cloak_on(ship_craft_);
  EXPECT_EQ(ship_craft_->cloak_level, 1) << "on stays on";
  expect_last(kTacticalOfficer, "DHV87CTO", "DHV87CTO.WAV", 500, 4);
  ship_craft_->cloak_level = 0;
  craft_cloak_off(ship_craft_);
  EXPECT_EQ(ship_craft_->cloak_level, 0);
}

// Without power or without cloak units the chief engineer says so; the cloak engages all the
// same, for the frame's consumables to switch it off again.
TEST_F(KeyActions, TheCloakRefusalsAreToldAndTheCloakEngagesAllTheSame) {
  struct Case {
    const char* what;
    bool power;
    int16_t units;
    int32_t timer;
    std::vector<std::string> posted;
  } cases[] = {
      {"no power", false, 5, 0, {"MAINLOOP_NO_CLOAK_POWER", "DHV87CTO"}},
      {"no units", true, 0, 0, {"DHV97CCE", "DHV87CTO"}},
      {"the unit in use still runs", true, 0, 3000, {"DHV87CTO"}},
      {"neither", false, 0, 0, {"MAINLOOP_NO_CLOAK_POWER", "DHV97CCE", "DHV87CTO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Off, with level 40 remembered. Each case has to end at 40 whatever was refused, since the
    // refusals only add messages ahead of the usual report.
    ship_craft_->cloak_level = -40;
    ship_craft_->drive_available = c.power ? 1 : 0;  // no power to give without main power
    ship_->item_counts[kItemCloakUnit] = c.units;
    // A running timer stands for a unit already in use. With 3000 left, an empty stock is no
    // reason to complain; at 0 it is.
    ship_craft_->cloak_timer = c.timer;
    flush_posts();
    craft_cloak_on(ship_craft_);
    EXPECT_EQ(ship_craft_->cloak_level, 40);
    EXPECT_EQ(posted(), c.posted);
  }
  // The refusals' own values, from the last case.
  const std::vector<SeenPost>& r = posts_seen();
  // The size has to be certain before the posts are indexed, so a wrong count ends the test here
  // instead of reading past the end of the list.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].person, kChiefEngineer);
  EXPECT_EQ(r[0].voices[0], "");
  EXPECT_EQ(r[0].duration, 500);
  EXPECT_EQ(r[0].type, 4);
  EXPECT_EQ(r[1].person, kChiefEngineer);
  EXPECT_EQ(r[1].voices[0], "DHV97CCE.WAV");
  EXPECT_EQ(r[1].duration, 1000);
  EXPECT_EQ(r[1].type, 4);
  EXPECT_EQ(r[2].person, kTacticalOfficer);

  g_current_craft = fighter_;
  fighter_->cloak_level = -5;
  craft_cloak_on(fighter_);
  EXPECT_EQ(fighter_->cloak_level, -5) << "the capital ship's alone";
}

// Below strength 20 the beam is reported damaged and holds its target all the same.
TEST_F(KeyActions, TheTractorBeamHoldsTheTargetAndReportsAWeakBeam) {
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  ship_craft_->hud_target = pod;
  // 19 and 20 lie on either side of the limit: 19 is reported damaged and 20 is not. Even 0 still
  // takes the target.
  struct Case {
    int condition;
    bool damaged;
  } cases[] = {{19, true}, {20, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    // The beam is let go directly and not through tractor_release, which would post its own
    // message. The shields are raised again so that each engagement has something to drop.
    ship_craft_->tow = nullptr;
    ship_craft_->shield_setting = 200;
    ship_->systems[29].SetCondition(c.condition);
    flush_posts();
    tractor_engage(ship_craft_);
    EXPECT_EQ(ship_craft_->tow, pod);
    EXPECT_EQ(ship_craft_->shield_setting, 0) << "shields and the beam exclude each other";
    if (c.damaged) expect_last(0, "MAINLOOP_TRACTOR_DAMAGED", "BEEP1.WAV", 1000, 4);
    else EXPECT_TRUE(posts_seen().empty());
  }

  flush_posts();
  tractor_release(ship_craft_);
  EXPECT_EQ(ship_craft_->tow, nullptr);
  expect_last(kTacticalOfficer, "DHV88ITO", "DHV88ITO.WAV", 500, 4);
  tractor_release(ship_craft_);
  EXPECT_EQ(posts_seen().size(), 1u) << "nothing held, nothing to say";

  // A shuttle's beam is its own tractor system; an interceptor has none.
  CraftRecord* shuttle = own_craft(kShuttleFirst + 1, "SHUTTLE1", Vec3{-5000, 0, 0});
  shuttle->hud_target = pod;
  // The two beams are set to opposite conditions, first shuttle weak and ship whole, then the
  // reverse. A shuttle that read the ship's system 29 would get both results wrong.
  ship_->shuttles[1].systems[10].SetCondition(10);
  ship_->systems[29].SetCondition(100);
  flush_posts();
  tractor_engage(shuttle);
  EXPECT_EQ(shuttle->tow, pod);
  expect_last(0, "MAINLOOP_TRACTOR_DAMAGED", "BEEP1.WAV", 1000, 4);
  shuttle->tow = nullptr;
  ship_->shuttles[1].systems[10].SetCondition(80);
  ship_->systems[29].SetCondition(0);
  flush_posts();
  tractor_engage(shuttle);
  EXPECT_EQ(shuttle->tow, pod);
  EXPECT_TRUE(posts_seen().empty());
  shuttle->tow = nullptr;
  fighter_->hud_target = pod;
  tractor_engage(fighter_);
  EXPECT_EQ(fighter_->tow, nullptr);
}

// ---- flight profiles and the short jump ----

TEST_F(KeyActions, FlightProfilesStepWithinZeroToSix) {
  // The profiles form a ring of seven: down from 0 gives 6 and up from 6 gives 0. Any starting
  // value outside the ring, such as 7 or -1, enters it at the same ends, 6 going down and 0 going
  // up.
  struct Case {
    int16_t before;
    int16_t down, up;
  } cases[] = {{0, 6, 1}, {1, 0, 2}, {5, 4, 6}, {6, 5, 0}, {7, 6, 0}, {kMissionUnassigned, 6, 0}, {-1, 6, 0}};
  for (const Case& c : cases) {
    ship_->interceptors[2].mission = c.before;
    prev_flight_profile(2);
    EXPECT_EQ(ship_->interceptors[2].mission, c.down) << c.before;
    // The step down has changed the field, so the starting value is put back before the step up is
    // tried.
    ship_->interceptors[2].mission = c.before;
    next_flight_profile(2);
    EXPECT_EQ(ship_->interceptors[2].mission, c.up) << c.before;
  }
  next_flight_profile(4);
  prev_flight_profile(-1);  // no such interceptor: nothing
}

TEST_F(KeyActions, TheShortJumpSaysWhyItDoesNotStart) {
  // No jump can open in this world yet: every start below is refused by the check.
  ship_craft_->hud_target = nullptr;
  jump_key(8);
  expect_last(kFlightOfficer, "DHV81IFO", "DHV81IFO.WAV", 250, 0);

  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  ship_craft_->hud_target = pod;
  flush_posts();
  jump_key(8);
  // The object target is taken over before the jump is checked, so it changes even though the
  // start is refused.
  EXPECT_EQ(ship_craft_->target, pod) << "the target becomes the object target";
  expect_last(kFlightOfficer, "DHV81IFO", "DHV81IFO.WAV", 250, 0);

  // A charging drive gives its own reason, and gives it alone: the general refusal DHV81IFO does
  // not follow.
  ship_craft_->jump_timer = 1200;
  flush_posts();
  jump_key(8);
  EXPECT_EQ(posted(), (std::vector<std::string>{"DHV81FFO"})) << "the drive still charges";
  expect_last(kFlightOfficer, "DHV81FFO", "DHV81FFO.WAV", 500, 0);

  int held = 0;
  // The address of a local integer serves as a pointer that is merely not null. Nothing may follow
  // it, so the jump key has to stop at the test for null, and the field is cleared again below
  // before anything else uses the craft.
  ship_craft_->anomaly = reinterpret_cast<HyperspaceAnomaly*>(&held);
  // Cleared while the pod is still the target on the display, so the test can see that a held
  // craft does not even take the target over.
  ship_craft_->target = nullptr;
  flush_posts();
  jump_key(8);
  EXPECT_TRUE(posts_seen().empty()) << "held by a jump in progress";
  EXPECT_EQ(ship_craft_->target, nullptr);
  ship_craft_->anomaly = nullptr;

  g_current_craft = fighter_;
  jump_key(8);
  EXPECT_TRUE(posts_seen().empty()) << "an interceptor's refusal is silent";
  CraftRecord* atv = own_craft(kAtvFirst, "ATV", Vec3{0, 5000, 0});
  g_current_craft = atv;
  jump_key(8);
  expect_last(0, "MAINLOOP_CANNOT_JUMP", "BEEP1.WAV", 500, 0);
}

// ---- the tow service ----

TEST_F(KeyActions, EachRefusedTowDoublesTheWaitSoTheThirdArrivesSevenMinutesLater) {
  // The draws decide whether a tug comes: even sends one, odd refuses. The seed is fixed so that
  // all three requests in the loop are granted.
  crt_srand(3);  // three even draws: the tows are dispatched
  g_game_minutes = 100;
  // The count of requests is also the wait in minutes. A request adds one and a No doubles the
  // count: 1, No 2, then 3, No 6, then 7.
  const int16_t expected_counts[] = {1, 3, 7};
  const int16_t counts_after_no[] = {2, 6};
  for (int tow = 0; tow < 3; ++tow) {
    SCOPED_TRACE(tow);
    flush_posts();
    tow_request();
    EXPECT_EQ(posted(), (std::vector<std::string>{"MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_DISPATCH"}));
    EXPECT_EQ(ship_->tow_requests, expected_counts[tow]);
    EXPECT_EQ(ship_->tow_arrival, g_game_minutes + expected_counts[tow]);
    EXPECT_EQ(ship_->tow_state, 1);
    flush_posts();
    // Asking again while the tug is on its way gets an answer but does not count. Otherwise the No
    // that follows would double 2 and not 1, and give 4.
    tow_request();
    EXPECT_EQ(posted(), (std::vector<std::string>{"MAINLOOP_TOW_IN_TRANSIT"}));
    expect_last(-1, "MAINLOOP_TOW_IN_TRANSIT", "", 1000, 4);
    g_game_minutes = ship_->tow_arrival;
    tow_arrival_check();
    EXPECT_EQ(ship_->tow_state, 1) << "due only after its arrival minute";
    // The arrival minute itself is too early, so the clock has to pass it by one before the state
    // falls back to 0 and the question is raised.
    ++g_game_minutes;
    tow_arrival_check();
    EXPECT_EQ(ship_->tow_state, 0);
    step_until_asked();
    ASSERT_EQ(g_pending_question, kQuestionTowArrived);
    // The third question is left open for the Yes after the loop. A Yes does not double the count,
    // which therefore stays at 7.
    if (tow == 2) break;
    answer_pending_question(kKeyNo);
    EXPECT_EQ(ship_->tow_requests, counts_after_no[tow]);
  }
  answer_pending_question(kKeyYes);
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(g_active_screen, kScreenShipFirst) << "towed home, to the ship screens";
  EXPECT_EQ(g_return_screen, kScreenFlight);
  EXPECT_STREQ(ship_->docked_station, "ASTCOMHQ");

  flush_posts();
  crt_srand(1);  // an odd draw: no tug this time, whatever the world drew meanwhile
  tow_request();
  EXPECT_EQ(posted(), (std::vector<std::string>{"MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_NONE1", "MAINLOOP_TOW_NONE2"}));
  // State 2 marks a refused request, as 1 marks a tug on its way. It blocks new requests until its
  // arrival minute has passed and then returns to 0 without a question.
  EXPECT_EQ(ship_->tow_state, 2);
  flush_posts();
  tow_request();
  EXPECT_EQ(posted(), (std::vector<std::string>{"MAINLOOP_TOW_BUSY1", "MAINLOOP_TOW_BUSY2", "MAINLOOP_TOW_BUSY3"}));
  // 7 from the loop plus the refused request makes 8. The request made during the refusal adds
  // nothing.
  EXPECT_EQ(ship_->tow_requests, 8);
  g_game_minutes = ship_->tow_arrival + 1;
  flush_posts();
  tow_arrival_check();
  EXPECT_EQ(ship_->tow_state, 0) << "the refusal ends without a tow";
  EXPECT_TRUE(posts_seen().empty());

  g_current_craft = fighter_;
  tow_request();
  EXPECT_EQ(ship_->tow_requests, 8) << "only the capital ship asks";
}

// ---- waypoints ----

TEST_F(KeyActions, TheWaypointStepBackMovesTheProgressOrSaysItCannot) {
  // The progress is the index of the waypoint last passed, with -1 for none, so the craft flies to
  // progress + 1. Stepping back from -1 goes to the last leg: with three waypoints set the
  // progress becomes 1, heading for index 2, and with eight it becomes 6. The result is 1 when the
  // progress moved and 0 when it stayed.
  struct Case {
    const char* what;
    uint8_t set;  // bit k: waypoint k is set
    int8_t before, after;
    int result;
  } cases[] = {
      {"one back", 0x07, 1, 0, 1},
      {"back to flying to the first", 0x07, 0, -1, 1},
      {"from the first round to the last", 0x07, -1, 1, 1},
      {"a full plan wraps to the eighth", 0xff, -1, 6, 1},
      {"an empty plan stays", 0x00, -1, -1, 0},
      {"back onto an empty first waypoint", 0x06, 0, 0, 0},
      {"from past the end", 0xff, 7, 6, 1},
      {"a progress beyond the plan", 0xff, 9, 9, 0},
      {"a progress below -1 wraps like -1", 0x03, -5, 0, 1},
  };
  for (const Case& c : cases) {
    WaypointPlan plan;
    for (int k = 0; k < kWaypoints; ++k) plan.kind[k] = (c.set >> k) & 1 ? kWaypointPosition : kWaypointNone;
    plan.progress = c.before;
    EXPECT_EQ(waypoint_back(&plan), c.result) << c.what;
    EXPECT_EQ(plan.progress, c.after) << c.what;
  }
  EXPECT_EQ(waypoint_back(nullptr), 0);
}

// ---- the answers ----

struct AnswerCase {
  // One row of the table: a question, the key given to it, and what must hold after a single call.
  const char* what;
  int question;
  int key;
  // 0 when the key was accepted; the question's own number when it goes on waiting.
  int pending_after;
  int display_after;  // -1: the message closes
  // A plain function pointer, which a lambda converts to only if it captures nothing. The checks
  // therefore see the two records passed in and the globals, and no local of the test.
  void (*check)(const CraftRecord& craft, const PlayerShip& p);
};

// For rows where the pending question, the display time and the target, checked for them in the
// loop, are all there is to check.
void nothing_else(const CraftRecord&, const PlayerShip&) {}

const AnswerCase kAnswerCases[] = {
    {"quit Y ends the game", 1, kKeyYes, 0, 0,
     [](const CraftRecord&, const PlayerShip&) { EXPECT_EQ(g_loop_exit, kLoopEndGame); }},
    {"quit N", 1, kKeyNo, 0, -1, [](const CraftRecord&, const PlayerShip&) { EXPECT_EQ(g_loop_exit, kLoopRuns); }},
    {"quit ignores other keys", 1, 16, 1, 0, nothing_else},
    {"quit ignores no key", 1, 0, 1, 0, nothing_else},
    {"tow N doubles the wait", 3, kKeyNo, 0, -1,
     [](const CraftRecord&, const PlayerShip& p) {
       // The loop sets 3 requests before each row, so a No has to give 6, while the Yes of the
       // next row leaves 3.
       EXPECT_EQ(p.tow_requests, 6);
       EXPECT_EQ(g_active_screen, kScreenFlight);
     }},
    {"tow Y goes home", 3, kKeyYes, 0, -1,
     [](const CraftRecord& c, const PlayerShip& p) {
       EXPECT_EQ(p.tow_requests, 3);
       EXPECT_EQ(g_active_screen, kScreenShipFirst);
       ASSERT_NE(c.region, nullptr);
       EXPECT_STREQ(c.region->locale_name, "EARTHZ") << "brought to headquarters";
     }},
    {"a notice goes on any call", 4, 0, 0, 0, nothing_else},
    {"new ship Y", 5, kKeyYes, 0, 0,
     [](const CraftRecord&, const PlayerShip& p) {
       EXPECT_EQ(g_loop_exit, kLoopEndGame);
       EXPECT_EQ(p.Violations(), 0) << "a new ship's record";
     }},
    {"new ship N", 5, kKeyNo, 0, 0,
     [](const CraftRecord&, const PlayerShip& p) {
       EXPECT_EQ(g_loop_exit, kLoopEndGame);
       // Both answers end the game. They differ only in the record: Yes replaces it, which clears
       // the 5 violations, and No keeps them.
       EXPECT_EQ(p.Violations(), 5);
     }},
    {"new ship waits for Y or N", 5, 30, 5, 0,
     [](const CraftRecord&, const PlayerShip&) { EXPECT_EQ(g_loop_exit, kLoopRuns); }},
    {"delivery Y", 6, kKeyYes, 0, -1, nothing_else},
    {"delivery N", 6, kKeyNo, 0, -1, nothing_else},
    {"cargo Y shows the general page", 7, kKeyYes, 0, -1,
     [](const CraftRecord& c, const PlayerShip&) { EXPECT_EQ(c.left_page, 1); }},
    {"cargo N", 7, kKeyNo, 0, -1, [](const CraftRecord& c, const PlayerShip&) { EXPECT_EQ(c.left_page, 3); }},
    {"evacuation A mans the craft", 8, kKeyAuto, 0, -1,
     [](const CraftRecord&, const PlayerShip& p) {
       EXPECT_EQ(g_manual_evacuation, 0);
       // Two minutes in milliseconds. A and M start the same countdown and the same alert, and
       // differ only in the manual flag.
       EXPECT_EQ(g_self_destruct_ms, 120000);
       EXPECT_EQ(p.alert_state, kAlertEvacuate);
     }},
    {"evacuation M", 8, kKeyManual, 0, -1,
     [](const CraftRecord&, const PlayerShip& p) {
       EXPECT_EQ(g_manual_evacuation, 1);
       EXPECT_EQ(g_self_destruct_ms, 120000);
       EXPECT_EQ(p.alert_state, kAlertEvacuate);
     }},
    {"evacuation waits for A or M", 8, kKeyYes, 8, 0,
     [](const CraftRecord&, const PlayerShip&) { EXPECT_EQ(g_self_destruct_ms, 0); }},
    {"recovery Y", 9, kKeyYes, 0, -1, nothing_else},
    {"recovery N", 9, kKeyNo, 0, -1, nothing_else},
    {"to the commlink on any call", 10, 0, 0, -1,
     [](const CraftRecord&, const PlayerShip&) {
       EXPECT_EQ(g_active_screen, kScreenCommlink);
       EXPECT_EQ(g_return_screen, kScreenFlight);
       EXPECT_STREQ(g_screen_argument, "");
     }},
    {"return to space Y", 11, kKeyYes, 0, -1, nothing_else},
    {"return to space N", 11, kKeyNo, 0, -1, nothing_else},
    {"return to space waits", 11, 0, 11, 0, nothing_else},
    {"capture Y", 12, kKeyYes, 0, -1, nothing_else},
    {"capture N", 12, kKeyNo, 0, -1, nothing_else},
};

TEST_F(KeyActions, EveryQuestionTakesItsAnswers) {
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.what);
    // Answers change the loop exit, the screens, the alert and the ship's counts, so all of it is
    // set again for each row. Otherwise a row could pass or fail on what the one before it left.
    g_loop_exit = kLoopRuns;
    g_active_screen = g_return_screen = kScreenFlight;
    std::snprintf(g_screen_argument, sizeof g_screen_argument, "%s", "EARTH");
    g_self_destruct_ms = 0;
    // Neither 0 nor 1, so a row that expects one of these proves that the answer wrote the flag.
    g_manual_evacuation = 7;
    ship_->tow_requests = 3;
    ship_->SetViolations(5);
    ship_->alert_state = kAlertGreen;
    // Set again in each round because the tow home takes the target away, and the cases after it
    // still need one.
    ship_craft_->hud_target = pod;
    ship_craft_->left_page = 3;
    ask(c.question);
    answer_pending_question(c.key);
    EXPECT_EQ(g_pending_question, c.pending_after);
    EXPECT_EQ(commlink_current_message()->display_ms, c.display_after);
    // Only the way home leaves the region, and the target with it.
    if (c.question != kQuestionTowArrived) {
      EXPECT_EQ(ship_craft_->hud_target, pod) << "the target stays";
    }
    c.check(*ship_craft_, *ship_);
  }
}

TEST_F(KeyActions, AQuestionAboutTheTargetIsWithdrawnOnceTheTargetIsGone) {
  DynamicObject* pod = spawn("CARGO", Vec3{50000, 0, 0});
  for (int question : {kQuestionDelivery, kQuestionCargo, kQuestionRecovery, kQuestionCapture}) {
    for (bool dead : {true, false}) {
      SCOPED_TRACE(std::to_string(question) + (dead ? " dead" : " none"));
      // The target can be gone in two ways: the object is still pointed at but no longer alive, or
      // there is no pointer at all. Both have to withdraw the question.
      pod->state = dead ? 5 : kObjectAlive;
      ship_craft_->hud_target = dead ? pod : nullptr;
      ask(question);
      commlink_current_message()->phase = 3;  // still opening: the withdrawal does not wait
      // No key is needed. The check of the target comes with the call itself, so a question that
      // has lost its subject goes even if the player never answers.
      answer_pending_question(0);
      EXPECT_EQ(g_pending_question, 0);
      const CommsMessage& m = *commlink_current_message();
      EXPECT_EQ(m.display_ms, 0);
      // A withdrawn question is told to close at once and keeps a display time of 0. An answered
      // one gets -1 and closes in the usual way.
      EXPECT_EQ(m.phase, kCommlinkCloseNow);
      EXPECT_EQ(m.question, 0);
      EXPECT_EQ(ship_craft_->hud_target, nullptr);
    }
  }
  pod->state = kObjectAlive;
  // The other questions do not care about the target.
  ship_craft_->hud_target = nullptr;
  ask(kQuestionTowArrived);
  answer_pending_question(0);
  EXPECT_EQ(g_pending_question, kQuestionTowArrived);
}

// An answer is taken while the question still opens; a message that runs its time (an answered
// question closing) takes none.
TEST_F(KeyActions, AnAnswerIsTakenWhileTheQuestionOpens) {
  ask(kQuestionTowArrived);
  commlink_current_message()->phase = 3;
  answer_pending_question(kKeyNo);
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(commlink_current_message()->display_ms, -1) << "it closes";
  // The pending number is put back by hand while the message is already closing. The display time
  // of -1 alone has to keep the Yes out, or the ship would be towed home by a question answered
  // No.
  g_pending_question = kQuestionTowArrived;
  answer_pending_question(kKeyYes);
  EXPECT_EQ(g_active_screen, kScreenFlight) << "no second answer";
  ask(kQuestionQuit);
  commlink_current_message()->phase = 4;
  answer_pending_question(kKeyYes);
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
}

// Ctrl+P: the pause holds the whole game inside the answer, the keys typed before it thrown
// away, until a key comes from the keyboard.
TEST_F(KeyActions, ThePauseHoldsUntilAKeyArrives) {
  // The keys travel through the window's event pump, so the window has to be open before the
  // typist pushes any.
  HeldKeys keys;
  constexpr int kCtrlP = 425, kH = 35;
  // The value the H key would change. It is set to a known 0 so that the last checks can show that
  // neither H had an effect.
  ship_craft_->hud_style_775 = 0;
  // The pause blocks the thread that runs the test, so the key that ends it has to come from
  // another one. Its 300 ms begin here, before the question has been raised.
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host_push_key_event(SDL_SCANCODE_SPACE, true, 0);
    host_push_key_event(SDL_SCANCODE_SPACE, false, 0);
  });
  // The first call only reads Ctrl+P and raises the question. The waiting happens in the second
  // call, once the question is on show.
  inject_key(kCtrlP);
  flight_command_keys();
  step_until_asked();  // the question shows, and waits
  const auto start = std::chrono::steady_clock::now();
  inject_key(kH);  // the first call of the pause
  inject_key(kH);  // thrown away
  flight_command_keys();
  const auto held = std::chrono::steady_clock::now() - start;
  // A thread still joinable when it is destroyed ends the program, so it is joined before the
  // checks and before the window goes.
  typist.join();
  // The typist's 300 ms began before the clock did, so the time measured is a little shorter. The
  // 50 ms of slack cover the steps that showed the question.
  EXPECT_GE(held, std::chrono::milliseconds(250));
  expect_last(0, "MAINLOOP_PAUSED", "", 0, kQuestionPause);
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(commlink_current_message()->display_ms, -1);
  EXPECT_EQ(ship_craft_->hud_style_775, 0) << "the keys before the pause did nothing";
  EXPECT_EQ(next_key(), 0) << "the key that ended the pause is used up";
}

}  // namespace
