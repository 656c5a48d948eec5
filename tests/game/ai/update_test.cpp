// The per-object update: arrival, life and the other timers, spin and tumble, the cloak and
// condition machine, shield regeneration and self-repair, and towing.
#include <climits>
#include <cmath>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menus.h"
#include "shell/mainloop.h"
#include "tests/game/world/combat_fixture.h"
#include "world/events.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/orders.h"

namespace {

// The shared fixture: a test sets fields on an object, runs dynamic_update by hand with a frame
// time and reads the fields back. The tick gates and the posts are global state, so both are
// cleared on the way in and on the way out.
class AiUpdate : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    // With the gates at zero none is due, so nothing that runs on a gate interferes unless a test
    // calls gate_due first.
    std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
    flush_posts();
  }
  void TearDown() override {
    std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
    // The current craft is a bare global pointer that several tests aim at a craft of theirs, so
    // it is dropped before the base fixture tears down.
    g_current_craft = nullptr;
    flush_posts();
    Combat::TearDown();
  }
  // Puts an object of our own race into play. The think timer of 1000000 ms outlasts the few short
  // frames a test runs; a test that wants a decision sets think_ms itself.
  DynamicObject* ai(const char* cls, const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn(cls, at);
    o->race = kOurRace;
    o->think_ms = 1000000;  // no decision in these tests
    return o;
  }
  // Only gate k due.
  static void gate_due(int k) {
    std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
    // One past the period makes this gate due on the next update, while the others stay at zero.
    g_tick_gates[k] = kTickGatePeriods[k] + 1;
  }

};

// An arrival is driven by out_of_play_ms: INT32_MIN never counts down, a positive value is the
// wait left, and 0 means in play. The test follows one object through a dormant spell, its first
// arrival and two later ones.
TEST_F(AiUpdate, ArrivalWaitsDormantEntersPlayOnceAndRearmsOnTheNextArrival) {
  DynamicObject* o = ai("NIGHTWING");
  ASSERT_NE(o->tubes, nullptr);
  ASSERT_GT(o->magazine_count, 0);
  give_probe(o, 2100);
  o->state = kObjectDocked;
  o->out_of_play_ms = INT32_MIN;
  // 50 ms of life would be gone in the first of the three 100 ms frames if any timer ran while
  // dormant.
  o->life_ms = 50;
  o->gun_timer = 400;
  for (int n = 0; n < 3; ++n) dynamic_update(o, 100);
  EXPECT_EQ(o->out_of_play_ms, INT32_MIN) << "dormant for ever";
  EXPECT_EQ(o->life_ms, 50) << "no timer runs";
  EXPECT_EQ(o->gun_timer, 400);
  EXPECT_EQ(o->state, kObjectDocked);

  // A life of 0 is unlimited, so the object can't expire during the waits that follow.
  o->life_ms = 0;
  o->out_of_play_ms = 150;
  dynamic_update(o, 100);
  EXPECT_EQ(o->state, kObjectDocked) << "50 ms still to wait";
  EXPECT_FALSE(probe_seen(o, kProbeEntry | kProbeArrival | kFlagPresent));
  // An emptied shield and magazine tell the two effects apart: the first arrival must fill the
  // shield but leave the magazine empty.
  o->shield = 0;
  o->magazines[0].missiles_left = 0;
  // 50 ms are left and the frame is 100, so the wait overshoots; out_of_play_ms must still end at
  // exactly 0, not at -50.
  dynamic_update(o, 100);
  EXPECT_EQ(o->state, kObjectAlive);
  EXPECT_EQ(o->out_of_play_ms, 0);
  EXPECT_EQ(g_radar_count, -1);
  EXPECT_EQ(o->shield, o->shield_max) << "fully repaired";
  EXPECT_TRUE(o->object_flags & kObjectArrived);
  EXPECT_EQ(o->magazines[0].missiles_left, 0) << "the first arrival does not rearm";
  EXPECT_TRUE(probe_seen(o, kProbeEntry)) << "its entry handler ran";
  EXPECT_TRUE(probe_seen(o, kProbeArrival)) << "and its arrival-seen handler";
  EXPECT_TRUE(script_object_present(o));

  // Only the two handler marks are cleared. kFlagPresent stays set, and that is what keeps the
  // handlers from running on the next arrival.
  script_flag_clear(kProbeEntry | kProbeArrival, 2100);
  o->out_of_play_ms = 100;
  dynamic_update(o, 100);
  EXPECT_FALSE(probe_seen(o, kProbeEntry | kProbeArrival)) << "present already: no handler";

  // With the present flag gone the object counts as arriving again, but kObjectArrived is still
  // set from the first time. That selects the rearming path and leaves the entry handler out.
  script_flag_clear(kFlagPresent, 2100);
  o->out_of_play_ms = 100;
  o->tubes[0].reload_ms = 700;
  dynamic_update(o, 100);
  EXPECT_EQ(o->magazines[0].missiles_left, 3) << "a second arrival rearms instead of arriving again";
  EXPECT_EQ(o->tubes[0].reload_ms, 0);
  EXPECT_FALSE(probe_seen(o, kProbeEntry)) << "the entry is the first arrival's alone";
  EXPECT_TRUE(probe_seen(o, kProbeArrival));
}

// A life is spent when the countdown reaches 0 or passes it: 100 - 100 = 0 destroys, 101 - 100 = 1
// does not. A life that is 0 before the update is unlimited and isn't counted at all.
TEST_F(AiUpdate, TimersOfOneUpdate) {
  struct Row {
    const char* what;
    int32_t life, frame;
    bool destroyed;
    int32_t life_after;  // when not destroyed
  };
  const Row rows[] = {
      {"life 1 at 10 ms", 1, 10, true, 0},
      {"a life landing on 0", 100, 100, true, 0},
      {"life left", 101, 100, false, 1},
      {"unlimited", 0, 100, false, 0},
      {"a 0 ms frame", 5, 0, false, 5},
  };
  for (const Row& r : rows) {
    DynamicObject* o = ai("STINGRAY");
    o->life_ms = r.life;
    dynamic_update(o, r.frame);
    EXPECT_EQ(o->state != kObjectAlive, r.destroyed) << r.what;
    // Destruction leaves the class's full lifetime in life_ms rather than the 0 or negative
    // remainder, so the field can't be used to recognise an expired object.
    EXPECT_EQ(o->life_ms, r.destroyed ? o->object_class->lifetime_ms : r.life_after) << r.what;
  }
}

// The bound is inclusive: a coordinate of 0x30000000 in size survives and one more unit kills.
// Each object tries another axis, and two of them the negative side.
TEST_F(AiUpdate, OnlyAiObjectsBeyondTheWorldsBoundDie) {
  DynamicObject* far = ai("STINGRAY", Vec3{0x30000001, 0, 0});
  DynamicObject* edge = ai("STINGRAY", Vec3{0, -0x30000000, 0});
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{0, 0, -0x30000001});
  for (DynamicObject* o : {far, edge, static_cast<DynamicObject*>(ship)}) dynamic_update(o, 100);
  EXPECT_NE(far->state, kObjectAlive);
  EXPECT_EQ(edge->state, kObjectAlive);
  EXPECT_EQ(ship->state, kObjectAlive) << "own craft never die of it";
}

TEST_F(AiUpdate, AGuidedWeaponThatMissedSaysSoOnce) {
  CraftRecord* interceptor = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{0, 50000, 0});
  interceptor->think_ms = 1000000;
  DynamicObject* missile = dynamic_init(new DynamicObject, &region_, type_of("TORP1"), interceptor);
  region_add_object(&region_, missile, nullptr);
  // The first 100 ms frame uses up the 10 ms of life. The other two updates run on a missile that
  // is already dead and must not make the radio call again.
  missile->life_ms = 10;
  for (int n = 0; n < 3; ++n) dynamic_update(missile, 100);
  EXPECT_NE(missile->state, kObjectAlive);
  EXPECT_EQ(radio_calls(1, "PILOT_MISSED"), 1);
}

// The gun timer loses the frame time scaled by integrity_530 as a percentage: at 50 a frame of 100
// ms takes off 50, so 1000 becomes 950. A disabled object doesn't recharge at all.
TEST_F(AiUpdate, RechargeFollowsTheWeaponCondition) {
  DynamicObject* o = ai("STINGRAY");
  o->object_class->turret_count = 0;  // the gun timer alone
  struct Row {
    int integrity;
    bool disabled;
    int32_t after;
  };
  for (const Row& r : {Row{100, false, 900}, Row{50, false, 950}, Row{10, false, 990}, Row{100, true, 1000}}) {
    o->integrity_530 = static_cast<int8_t>(r.integrity);
    o->disabled = r.disabled ? kObjectDisabled : 0;
    // Set again for each row so that the hull stays well clear of the level below 15 at which an
    // object is crippled.
    o->hull = 80;
    o->gun_timer = 1000;
    dynamic_update(o, 100);
    EXPECT_EQ(o->gun_timer, r.after) << r.integrity << (r.disabled ? " disabled" : "");
  }
}

TEST_F(AiUpdate, TheGunMountsAreTheTubesWalkedByTheirOwnCount) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  g_current_craft = ship;
  DynamicObject* o = ai("NIGHTWING", Vec3{100000, 0, 0});
  ASSERT_EQ(o->object_class->tube_count, 1);
  o->target = ship;
  // Starting at 5 instead of 0 shows that the frame time is added to the counter, 5 + 100 = 105,
  // and not stored over it.
  o->tubes[0].lock_counter = 5;
  ship->warn_aimed = 0;
  dynamic_update(o, 100);
  EXPECT_EQ(o->tubes[0].lock_counter, 105);
  EXPECT_EQ(ship->warn_aimed, 1);
  // The reload has only 50 ms to go, yet the whole frame belongs to it: the timer stops at 0 and
  // the lock counter gains nothing from the remaining 50 ms.
  o->tubes[0].reload_ms = 50;
  dynamic_update(o, 100);
  EXPECT_EQ(o->tubes[0].reload_ms, 0);
  EXPECT_EQ(o->tubes[0].lock_counter, 105);
}

// Each 100 ms takes off a tenth of the rate, truncated. From 17 that is 1, giving 16, which is
// kept; from 16 it is 1 again, giving 15, which lies inside the limit and becomes 0. Both signs
// must behave alike.
TEST_F(AiUpdate, TumbleSlowsAndStopsInsideSixteen) {
  DynamicObject* o = ai("STINGRAY");
  o->spin_axis = Vec3{0, 0, kFixedOne30};
  for (int sign : {1, -1}) {
    o->spin_rate = 17 * sign;
    dynamic_update(o, 100);
    EXPECT_EQ(o->spin_rate, 16 * sign) << "16 is not inside";
    dynamic_update(o, 100);
    EXPECT_EQ(o->spin_rate, 0);
  }
  // A tenth of the rate each 100 ms, and the turn is what it loses: one frame of 500 ms as five
  // of 100 (16384 x 0.9^5 is 9675, and 6709 of 65536 a turn is 36.9 degrees).
  o->spin_rate = 0x4000;
  dynamic_update(o, 500);
  EXPECT_NEAR(o->spin_rate, 9675, 1);
  // The spin axis is z, so the nose turns in the x-y plane and atan2 gives the angle directly. The
  // absolute value leaves the sense of rotation open, and the small turns of the loop above cancel
  // out between the two signs.
  const Vec3 nose = matrix_column(o->placement, 0);
  EXPECT_NEAR(std::abs(std::atan2(double(nose.y), double(nose.x))) * 180 / 3.14159265, 36.85, 0.2);
}

// The spin is a fixed step per update and not per millisecond, so a 10 ms and a 500 ms frame must
// turn the pod equally far.
TEST_F(AiUpdate, PodsSpinOncePerUpdateSlowerWithCargo) {
  DynamicObject* pod = ai("CARGO");
  pod->life_ms = 0;
  ASSERT_NE(pod->object_class->turn_step[0], 0);
  const Vec3 before = matrix_column(pod->placement, 1);
  dynamic_update(pod, 10);
  const Vec3 once = matrix_column(pod->placement, 1);
  EXPECT_NE(once.z, before.z);
  dynamic_update(pod, 500);
  const int32_t first = once.z - before.z;
  const int32_t second = matrix_column(pod->placement, 1).z - once.z;
  // The z component follows the sine of the angle, so two equal turns change it by slightly
  // different amounts; hence the margin of a twentieth.
  EXPECT_NEAR(second, first, std::abs(first) / 20) << "per update, whatever the frame";
  DynamicObject* loaded = ai("CARGO");
  loaded->life_ms = 0;
  loaded->cargo_count = 1;  // its load halves the spin
  dynamic_update(loaded, 10);
  // This compares with the first pod's starting axis, which works because both pods are spawned
  // with the same orientation.
  EXPECT_NEAR(matrix_column(loaded->placement, 1).z - before.z, first / 2, std::abs(first) / 20);
  // The count was raised without any cargo being added, so it goes back to 0 before the object is
  // torn down.
  loaded->cargo_count = 0;
}

// The level climbs by 1 per update up to 127 while the cloak is on, and a running gun timer holds
// it. A negative level marks a failed cloak, which climbs back toward 0 by 1 per update.
TEST_F(AiUpdate, CloakLevels) {
  DynamicObject* o = ai("STINGRAY");
  DynamicObject* far = ai("ROAMER", Vec3{0, 900000, 0});
  o->object_class->turret_count = 0;
  o->hull = 80;
  o->cloak_flags = kCloakDevice | kCloakOn;
  o->cloak_level = 5;
  o->gun_timer = 1000;
  dynamic_update(o, 100);
  EXPECT_EQ(o->cloak_level, 5) << "charging holds";
  o->gun_timer = 0;
  dynamic_update(o, 100);
  EXPECT_EQ(o->cloak_level, 6);

  o->tow = far;  // no lock: far out of reach
  // One step below the cap, so the first update reaches 125 and the next two show that it goes no
  // further while tow is set, even though no lock exists.
  o->cloak_level = 124;
  for (int n = 0; n < 3; ++n) {
    dynamic_update(o, 100);
    EXPECT_EQ(o->cloak_level, 125) << "a towing object never cloaks fully";
  }
  o->tow = nullptr;
  o->cloak_level = 125;
  dynamic_update(o, 100);
  dynamic_update(o, 100);
  EXPECT_EQ(o->cloak_level, 127);

  o->cloak_command = 1;  // off
  // Switching off ignores the sign of a failed cloak: -10 is taken as 10 and steps down to 9. The
  // descent stops at 1, as the next case shows.
  o->cloak_level = -10;
  dynamic_update(o, 100);
  EXPECT_EQ(o->cloak_level, 9);
  o->cloak_level = 1;
  dynamic_update(o, 100);
  EXPECT_EQ(o->cloak_level, 1);

  o->cloak_command = 0;
  for (int level : {127, 30}) {
    // The update first takes its normal step up and then flips the sign: 126 rises to 127 and
    // becomes -127, 29 rises to 30 and becomes -30.
    o->cloak_level = static_cast<int8_t>(level - 1);
    o->hull = 44;
    dynamic_update(o, 100);
    EXPECT_EQ(o->cloak_level, -level) << "a hull below 45 makes the cloak fail";
    dynamic_update(o, 100);
    EXPECT_EQ(o->cloak_level, -level + 1) << "and it runs back toward 0";
  }
}

// A hull below 15 cripples; the disabled flags are the hit code's and the repairs' alone.
TEST_F(AiUpdate, AHullBelowFifteenCripples) {
  DynamicObject* o = ai("STINGRAY");
  o->hull = 15;
  dynamic_update(o, 100);
  EXPECT_EQ(o->derelict, 0);
  o->hull = 14;
  dynamic_update(o, 100);
  EXPECT_EQ(o->derelict, 1);
  EXPECT_EQ(o->disabled, 0);
  o->disabled = kObjectDisabled;
  // Any state but alive will do here. The update of such an object clears its disabled flag and
  // its radar display.
  o->state = 3;
  o->radar_display = 9;
  dynamic_update(o, 100);
  EXPECT_EQ(o->disabled, 0) << "a dead object";
  EXPECT_EQ(o->radar_display, 0);
}

// Each class type regains shield on one gate of its own. Every gate in the loop is tried alone, so
// a type that also answered to a second gate would show up.
TEST_F(AiUpdate, ShieldsRegainByTheGateOfTheClassType) {
  struct Row {
    int type, gate;
  };
  const Row rows[] = {{20, 5}, {21, 4}, {22, 3}, {23, 2}, {24, 1}, {26, 0}, {25, 6}, {15, 6}};
  for (const Row& r : rows) {
    DynamicObject* o = ai("STINGRAY");
    retype(o, r.type);
    o->hull = 100;
    // The last gate is left out because self-repair runs on it, as the next test shows.
    for (int k = 0; k < kTickGates - 1; ++k) {
      // The shield is put back each time, so a point gained on one gate doesn't carry into the
      // next, and a maximum of 20 keeps the cap out of the way.
      o->shield = 10;
      o->shield_max = 20;
      gate_due(k);
      dynamic_update(o, 100);
      EXPECT_EQ(o->shield, k == r.gate ? 11 : 10) << "type " << r.type << ", gate " << k;
    }
    o->shield = 0;
    gate_due(r.gate);
    dynamic_update(o, 100);
    EXPECT_EQ(o->shield, 0) << "a shield at 0 stays down";
  }
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->shield = 10;
  ship->shield_max = 20;
  // All gates are due at once, the last one included, so whichever gate the ship's type might use,
  // a gain would be seen.
  for (int k = 0; k < kTickGates; ++k) g_tick_gates[k] = kTickGatePeriods[k] + 1;
  dynamic_update(ship, 100);
  EXPECT_EQ(ship->shield, 10) << "own craft regain nothing here";
}

// Past 14 the crippled mark goes; the disabled flag waits for 30 on a base.
TEST_F(AiUpdate, SelfRepairClearsTheCrippledMarkAndRestartsAFailedCloak) {
  DynamicObject* base = ai("BASE");
  ASSERT_EQ(object_class_type(base), kClassTypeBase);
  // A shield above 0 keeps the random restart out of the two passes below; it is tested by itself
  // at the end.
  base->shield = 5;
  // Integrities summing to 59: any one raised gives a hull of 15; 179 gives 45.
  for (int sum : {59, 179}) {
    // Three integrities get the rounded-up quarter and the last one less: 15 + 15 + 15 + 14 = 59,
    // and 45 + 45 + 45 + 44 = 179. The hull is their sum divided by 4 and truncated, so it starts
    // at 14 or 44, and a single repaired point carries it over the limit.
    base->integrity_drive = base->integrity_530 = base->integrity_531 = static_cast<int8_t>((sum + 1) / 4);
    base->integrity_532 = static_cast<int8_t>((sum + 1) / 4 - 1);
    // The hull is derived from the integrities, so it has to be recomputed here; otherwise the
    // update would start from the hull of the previous pass.
    object_update_condition(base);
    base->disabled = kObjectDisabled;
    base->derelict = 1;
    base->cloak_flags = kCloakDevice | kCloakOn;
    base->cloak_level = -50;
    base->gun_timer = 0;
    gate_due(kTickGates - 1);
    dynamic_update(base, 100);
    EXPECT_EQ(base->hull, (sum + 1) / 4);
    EXPECT_EQ(base->derelict, 0) << "above 14";
    EXPECT_EQ(base->disabled, sum == 179 ? 0 : kObjectDisabled) << "a base's flag at 30";
    // At a hull of 15 the cloak is still failed and only runs back one step, from -50 to -49. At
    // 45 it starts afresh at level 1.
    EXPECT_EQ(base->cloak_level, sum == 179 ? 1 : -49) << "restarted only when the hull rose past 44";
  }
  base->shield = 0;
  crt_srand(2);
  int restarted = 0;
  // Whether a shield restarts is drawn at random, so the gate is made due up to 40 times until it
  // happens. The fixed seed makes the number of tries the same on each run.
  for (int n = 0; n < 40 && !restarted; ++n) {
    gate_due(kTickGates - 1);
    dynamic_update(base, 100);
    restarted = base->shield;
  }
  EXPECT_EQ(restarted, 1) << "a shield at 0 restarts at 1 point now and then";
}

// object_start_jink ignores a null object, a class that doesn't jink, the global switch being off
// and a jink already running. Otherwise it draws a timer of 500 to 1499 ms and 1 to 10 steps.
TEST_F(AiUpdate, JinksOnlyForJinkingFightersWhileEnabled) {
  DynamicObject* fighter = ai("STINGRAY");
  DynamicObject* freighter = ai("ROAMER");
  object_start_jink(nullptr);
  object_start_jink(freighter);
  EXPECT_EQ(freighter->jink_timer, 0);
  g_jinking = 0;
  object_start_jink(fighter);
  EXPECT_EQ(fighter->jink_timer, 0);
  g_jinking = 1;
  object_start_jink(fighter);
  EXPECT_GE(fighter->jink_timer, 500);
  EXPECT_LT(fighter->jink_timer, 1500);
  EXPECT_GE(fighter->jink_steps, 1);
  EXPECT_LE(fighter->jink_steps, 10);
  const int32_t timer = fighter->jink_timer;
  object_start_jink(fighter);
  EXPECT_EQ(fighter->jink_timer, timer) << "not while one runs";
  // Three frames of 500 ms make 1500, just past the longest timer that can be drawn, so the jink
  // is over whatever the draw was.
  dynamic_update(fighter, 500);
  dynamic_update(fighter, 500);
  dynamic_update(fighter, 500);
  EXPECT_EQ(fighter->jink_timer, 0);
  EXPECT_EQ(fighter->jink_steps, 0);
}

// ---- the think timer ----

// The think timer counts down by the frame; once run out, the order level decides and the timer
// is reloaded with rand() % 6000 + 4000, drawn before the decision. A new target is logged
// whenever the debug log is open.
TEST_F(AiUpdate, TheThinkTimerRunsTheOrderLevelAndReloads) {
  g_log_level = 1;
  DynamicObject* o = ai("STINGRAY");
  o->order = kOrderSad;
  o->action = kActionTargetSearch;
  DynamicObject* enemy = ai("STINGRAY", Vec3{0, 900000, 0});
  enemy->race = 10;
  // 150 ms takes three updates to give a decision: the first leaves 50, the second uses that up
  // without deciding, and the third finds the timer run out and decides.
  o->think_ms = 150;
  dynamic_update(o, 100);
  EXPECT_EQ(o->think_ms, 50);
  dynamic_update(o, 100);
  EXPECT_EQ(o->target, nullptr) << "no decision while the timer ran";
  crt_srand(3);
  // The expected reload is drawn ahead from the same seed, and the generator is then seeded again
  // so that the update draws the same number.
  const int reload = crt_rand() % 6000 + 4000;
  crt_srand(3);
  dynamic_update(o, 100);
  // The fresh timer isn't shortened by the frame that loaded it; the countdown starts with the
  // next update.
  EXPECT_EQ(o->think_ms, reload);
  EXPECT_EQ(o->target, enemy);
  const std::string who = object_name(o);
  EXPECT_EQ(log_lines(who + " targetting " + object_name(enemy)), 1);
  dynamic_update(o, 100);
  EXPECT_EQ(o->think_ms, reload - 100);

  // The reload comes before the decision's own draws: a pausing ground team's turn draws second.
  DynamicObject* walker = ai("STINGRAY", Vec3{0, -900000, 0});
  walker->order = kOrderHold;
  walker->action = kActionWalkPause;
  // Already run out, so this single update makes the decision.
  walker->think_ms = 0;
  crt_srand(5);
  const int first = crt_rand() % 6000 + 4000;
  // Bit 3 of the second draw picks the side. If the decision drew before the reload, both the
  // timer and the side would be expected from the wrong numbers.
  const bool left = crt_rand() & 8;
  crt_srand(5);
  dynamic_update(walker, 100);
  EXPECT_EQ(walker->think_ms, first);
  EXPECT_EQ(walker->action, left ? kActionWalkTurnLeft : kActionWalkTurnRight);
}

// ---- trails ----

class AiTrails : public AiUpdate {
 protected:
  void SetUp() override {
    AiUpdate::SetUp();
    g_settings[2] = 3;
  }
  void TearDown() override {
    g_transit_phase = 0;
    g_tacops_flags = 0;
    AiUpdate::TearDown();
  }
  // A fighter that the external camera watches, flying faster than 4 radii per second.
  DynamicObject* seen(const Vec3& at = Vec3{}) {
    DynamicObject* o = ai("STINGRAY", at);
    o->radar_contact = 0;
    // One more than 4 radii is the slowest speed that still lays a point; the table below uses
    // exactly 4 radii as its failing case.
    o->velocity = Vec3{4 * o->radius + 1, 0, 0};
    g_view_state = kViewExternal;
    g_view_object = o;
    return o;
  }
  int trails() const { return region_.trail_count; }
  // The object is the HUD target of the capital ship, seen from one of its cockpit views.
  static void hud_target(DynamicObject* o, int view, uint8_t trail_shown) {
    g_view_state = view;
    g_current_craft = &g_craft[kCraftCapitalShip];
    g_current_craft->region = o->region;
    g_current_craft->hud_target = o;
    g_current_craft->trail_visible = trail_shown;
  }
};

// A point a radius behind the object, its quad a radius long and a radius wide, living 1000 ms
// per step of the setting.
TEST_F(AiTrails, APointIsLaidARadiusBehind) {
  DynamicObject* o = seen(Vec3{10000, 20000, 30000});
  // Taken before the update, since the point is measured from where the object stands at that
  // moment.
  const Vec3 at = o->position;
  const Vec3 nose = matrix_column(o->placement, 0), side = matrix_column(o->placement, 1);
  const int32_t r = o->radius;
  dynamic_update(o, 100);
  ASSERT_EQ(trails(), 1);
  const TrailPoint* t = region_.trails;
  EXPECT_EQ(o->last_trail, t);
  EXPECT_EQ(t->flags, kTrailPointFlags);
  EXPECT_EQ(t->radius, r);
  EXPECT_EQ(t->countdown_ms, 3000);
  // Scales an axis by a length: 1 << 30 stands for 1.0, so the 64-bit product is shifted back by
  // 30. The corners are compared exactly, so the rounding has to match the laid point's to the
  // unit.
  auto along = [](const Vec3& axis, int32_t k) {  // a 2.30 product
    return Vec3{int32_t((int64_t{axis.x} * k) >> 30), int32_t((int64_t{axis.y} * k) >> 30),
                int32_t((int64_t{axis.z} * k) >> 30)};
  };
  auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  const Vec3 b = vec_sub(at, along(nose, r));
  EXPECT_TRUE(same(t->position, b));
  // Going back a radius and forward again lands on the object's own position, so this corner
  // touches the object. The other two lie half a radius to either side of the point.
  EXPECT_TRUE(same(t->corners[0], vec_add(b, along(nose, r))));
  EXPECT_TRUE(same(t->corners[1], vec_add(b, along(side, r / 2))));
  EXPECT_TRUE(same(t->corners[2], vec_sub(b, along(side, r / 2))));
}

// One point per radius of travel: a point is laid only farther than a radius from the last.
TEST_F(AiTrails, OnePointPerRadiusOfTravel) {
  DynamicObject* o = seen();
  // At 0.6 radii per frame the first step falls short of a radius and the second, at 1.2, exceeds
  // it. So frames 0, 2, 4, 6 and 8 each lay a point.
  const int32_t step = o->radius * 6 / 10;
  for (int f = 0; f < 10; ++f) {
    // The travel comes from the position set here; the velocity only has to keep the object above
    // the speed limit. Ten frames of 10 ms are far too short for a point to expire.
    object_set_position(o, f * step, 0, 0);
    o->velocity = Vec3{4 * o->radius + 1, 0, 0};
    dynamic_update(o, 10);
  }
  EXPECT_EQ(trails(), 5) << "at 0, 1.2, 2.4, 3.6 and 4.8 radii";
}

// Who is seen leaving a trail, by view, and what keeps a seen object from laying one.
TEST_F(AiTrails, OnlyAVisibleFastObjectLaysOne) {
  struct Row {
    const char* what;
    void (*set)(DynamicObject*);
    int laid;
  };
  const Row rows[] = {
      {"the external camera's object", [](DynamicObject*) {}, 1},
      {"another than the camera's", [](DynamicObject*) { g_view_object = nullptr; }, 0},
      {"no radar contact", [](DynamicObject* o) { o->radar_contact = -1; }, 0},
      {"in fixed orbit", [](DynamicObject* o) { o->maneuver = kManeuverFixedOrbit; }, 0},
      {"towed", [](DynamicObject* o) { o->towed_by = o; }, 0},
      {"4 radii per second", [](DynamicObject* o) { o->velocity.x = 4 * o->radius; }, 0},
      {"cloaked at 126", [](DynamicObject* o) { o->cloak_level = 126; }, 1},
      {"cloaked at 127", [](DynamicObject* o) { o->cloak_level = 127; }, 0},
      {"trails off", [](DynamicObject*) { g_settings[2] = 0; }, 0},
      {"during a jump", [](DynamicObject*) { g_transit_phase = 1; }, 0},
      {"the tactical map with trails", [](DynamicObject* o) {
         g_view_state = kViewTacticalMap;
         g_tacops_flags = 8;
         g_view_region = o->region;
       }, 1},
      {"the tactical map without", [](DynamicObject* o) {
         g_view_state = kViewTacticalMap;
         g_view_region = o->region;
       }, 0},
      {"the HUD target with its trail shown", [](DynamicObject* o) { hud_target(o, kViewBridge, 1); }, 1},
      {"the HUD target without", [](DynamicObject* o) { hud_target(o, kViewCockpit, 0); }, 0},
      {"another view", [](DynamicObject*) { g_view_state = 7; }, 0},
      {"over a planet, the log open", [](DynamicObject* o) { o->region->surface_kind = 7; }, 1},
      {"over a planet, the log closed", [](DynamicObject* o) {
         o->region->surface_kind = 7;
         g_log_level = 0;
       }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* o = seen();
    r.set(o);
    const int before = trails();
    dynamic_update(o, 10);
    EXPECT_EQ(trails() - before, r.laid);
    // The row for a towed object makes it its own tower, so that link is cut before the object is
    // removed.
    o->towed_by = nullptr;
    object_vanish(o);
    region_purge(&region_, 1);
    // The rows share these globals, so each is put back to what the next row expects. The planet
    // row with the log open, for instance, relies on g_log_level being 2. A new row that changes
    // another global needs its reset here too.
    g_settings[2] = 3;
    g_transit_phase = 0;
    g_tacops_flags = 0;
    region_.surface_kind = 0;
    g_log_level = 2;
    g_current_craft = nullptr;
    CraftRecord& ship = g_craft[kCraftCapitalShip];
    ship.region = nullptr;
    ship.hud_target = nullptr;
    ship.trail_visible = 0;
    reset_view();
  }
}

// ---- guided weapons ----

// A guided weapon loses its lock on a fully cloaked target, and on a target running its EMD in
// each frame whose draw rand() % 100 beats the jamming threshold: 100 - the EMD's condition x
// 85 / 100 for an own craft, 100 - hull x 65 / 100 for others. No EMD, no draw.
TEST_F(AiUpdate, AGuidedWeaponsLockIsJammedByTheDraw) {
  CraftRecord* interceptor = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{0, 90000, 0});
  interceptor->think_ms = 1000000;
  DynamicObject* fighter = ai("STINGRAY", Vec3{0, -90000, 0});
  DynamicObject* missile = dynamic_init(new DynamicObject, &region_, type_of("TORP1"), interceptor);
  region_add_object(&region_, missile, nullptr);
  // The first draw after seeding with 1 and with 2.
  crt_srand(1);
  const int first = crt_rand() % 100;
  crt_srand(2);
  const int second = crt_rand() % 100;
  ASSERT_NE(first, second);
  const int low = std::min(first, second), high = std::max(first, second);
  // Pairs each draw with the seed that produces it, so the loops below can ask for a low or a high
  // draw without knowing the generator's numbers.
  const uint32_t low_seed = low == first ? 1 : 2, high_seed = low == first ? 2 : 1;

  object_set_target(missile, fighter);
  fighter->hull = 100;
  // A level of 126 already breaks the lock, one step earlier than the 127 at which an object stops
  // leaving a trail.
  fighter->cloak_level = 126;
  EXPECT_TRUE(guided_lock_jammed(missile));
  fighter->cloak_level = 0;
  crt_srand(1);
  EXPECT_FALSE(guided_lock_jammed(missile));
  // The next number is still the first after seeding, which proves that the call above took none.
  EXPECT_EQ(crt_rand() % 100, first) << "no draw without the EMD";

  // An AI target: hull h gives the threshold 100 - h x 65 / 100; the draw must exceed it.
  fighter->object_flags |= kObjectEmd;
  // The threshold falls from 100 at hull 0, which no draw of 0 to 99 can exceed, through 68 at
  // hull 50 to 35 at hull 100. A sounder target therefore jams more often, and a draw equal to the
  // threshold keeps the lock.
  for (int hull = 0; hull <= 100; ++hull) {
    fighter->hull = static_cast<int16_t>(hull);
    const int threshold = 100 - hull * 65 / 100;
    for (const uint32_t seed : {low_seed, high_seed}) {
      crt_srand(seed);
      const int draw = seed == low_seed ? low : high;
      EXPECT_EQ(guided_lock_jammed(missile), draw > threshold) << "hull " << hull << " draw " << draw;
    }
  }
  // An own craft: its EMD's condition in place of the hull.
  object_set_target(missile, interceptor);
  interceptor->object_flags |= kObjectEmd;
  interceptor->hull = 100;
  const int condition = craft_emd_condition(interceptor);
  // A condition of 100 gives a threshold of 15, against 35 for another object with a full hull.
  const int threshold = 100 - condition * 85 / 100;
  for (const uint32_t seed : {low_seed, high_seed}) {
    crt_srand(seed);
    const int draw = seed == low_seed ? low : high;
    EXPECT_EQ(guided_lock_jammed(missile), draw > threshold) << "condition " << condition << " draw " << draw;
  }
  // A target in another region keeps the lock.
  RegionRecord elsewhere{};
  fighter->region = &elsewhere;
  object_set_target(missile, fighter);
  EXPECT_FALSE(guided_lock_jammed(missile));
  // The other region is a local variable, so the fighter must be back in the fixture's region
  // before that goes out of scope.
  fighter->region = &region_;
}

// ---- towing ----

class AiTow : public AiUpdate {
 protected:
  // The towed object placed `d` units from the tower's tow position.
  void place_at_reach(DynamicObject* tower, DynamicObject* towed, int32_t d) {
    tower->tow = towed;
    // The tow position depends on the placement. Were the axes tidied only during the update,
    // rounding could shift that position and spoil the cases that differ by a single unit.
    matrix_orthonormalize(&tower->placement);  // as the tower's update commits it
    const Vec3 p = object_tow_position(tower);
    object_place_facing(towed, vec_add(p, Vec3{d, 0, 0}), vec_add(p, Vec3{d + 1000, 0, 0}));
  }
};

// The reach depends on what is towed, and each pair of rows sits on either side of its limit. Out
// of reach the tower keeps its tow pointer and merely has no lock; after a crush the pointer is
// cleared.
TEST_F(AiTow, ALockTakesHoldWithinReach) {
  struct Row {
    const char* cls;
    int32_t d;
    bool locked, crushed;
  };
  const Row rows[] = {
      {"ROAMER", 31249, true, false},
      {"ROAMER", 31250, false, false},
      {"PROBE", 1561, false, true},  // type 5: crushed
      {"PROBE", 1562, false, false},
  };
  g_class_records[type_of("PROBE")].type = 5;  // a small craft of the types 5-9
  for (const Row& r : rows) {
    DynamicObject* tug = ai("HELLRAISER", Vec3{0, 0, 0});
    DynamicObject* towed = ai(r.cls);
    place_at_reach(tug, towed, r.d);
    dynamic_update(tug, 100);
    EXPECT_EQ(towed->towed_by == tug, r.locked) << r.cls << " at " << r.d;
    EXPECT_EQ(towed->state != kObjectAlive, r.crushed) << r.cls << " at " << r.d;
    EXPECT_EQ(tug->tow == nullptr, r.crushed);
    object_vanish(tug);
    object_vanish(towed);
    region_purge(&region_, 1);
  }
}

TEST_F(AiTow, TwoObjectsTowingEachOtherNeverLock) {
  DynamicObject* a = ai("HELLRAISER");
  DynamicObject* b = ai("HELLRAISER", Vec3{0, 0, 400000});
  place_at_reach(a, b, 0);
  dynamic_update(a, 100);
  ASSERT_EQ(b->towed_by, a);
  // Closes the circle by hand. Since b is already towed by a, its own tow must never take hold, or
  // each would be pulled along by the other.
  b->tow = a;
  for (int n = 0; n < 3; ++n) region_update_objects(100, &region_);
  EXPECT_EQ(a->towed_by, nullptr);
}

TEST_F(AiTow, TheTowedObjectMovesRightAfterItsTower) {
  DynamicObject* tug = ai("HELLRAISER");
  DynamicObject* towed = ai("ROAMER");
  place_at_reach(tug, towed, 1000);
  // The lock is set directly, so the update goes straight to the towing movement.
  towed->towed_by = tug;
  tug->velocity = Vec3{32000, 0, 0};  // 100 units in 100 ms
  const Vec3 start = towed->position;
  region_update_objects(100, &region_);
  // Read after the update, so it is the tow position of the tug that has already moved. The towed
  // object starts 1000 units ahead of the old one; with the tug 100 further on and its heading
  // kept, 900 remain and it moves back 450.
  const Vec3 p = object_tow_position(tug);
  EXPECT_EQ(tug->position.x, 100);
  EXPECT_EQ(towed->position.x, start.x + static_cast<int32_t>((int64_t{p.x} - start.x) >> 1))
      << "half-way to its place behind the tug";
}

TEST_F(AiTow, CrushingDamagesTheTowerOnlyWhenTheTractorDestroys) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->race = kOurRace;
  ship->think_ms = 1000000;
  // The sum of the ship's system conditions serves both halves: the first crush must leave it
  // unchanged and the second must lower it.
  const int before = condition_sum(ship_->systems, kShipSystems);
  g_class_records[type_of("PROBE")].type = 5;  // a small craft of the types 5-9
  DynamicObject* probe = ai("PROBE");
  place_at_reach(ship, probe, 0);
  dynamic_update(ship, 100);
  EXPECT_NE(probe->state, kObjectAlive);
  EXPECT_EQ(condition_sum(ship_->systems, kShipSystems), before) << "a type 5-9 crush hurts nobody";

  g_log_level = 1;  // the tractor spares stolen craft while the log is at 2
  CraftRecord* stolen = own_craft(kInterceptorFirst, "INTERCEPTOR");
  stolen->status = kCraftStatusStolenFlying;
  stolen->hull = 90;
  crt_srand(7);
  place_at_reach(ship, stolen, 0);
  dynamic_update(ship, 100);
  EXPECT_EQ(ship->tow, nullptr) << "crushed, not locked";
  EXPECT_EQ(stolen->towed_by, nullptr);
  EXPECT_LT(condition_sum(ship_->systems, kShipSystems), before) << "the tractor's system takes the strain";
}

TEST_F(AiTow, TheCapitalShipReportsItsLockAndAsksToRecover) {
  g_log_level = 1;  // the lock is logged whenever the log is open
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ship->think_ms = 1000000;
  g_current_craft = ship;
  CraftRecord* interceptor = own_craft(kInterceptorFirst, "INTERCEPTOR");
  interceptor->think_ms = 1000000;
  place_at_reach(ship, interceptor, 0);
  dynamic_update(ship, 100);
  ASSERT_EQ(interceptor->towed_by, ship);
  // The posts were flushed in SetUp, so these two come from this one update, the report of the
  // lock first and the question second.
  const std::vector<SeenPost>& posted = posts_seen();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].person, 8);
  EXPECT_EQ(posted[0].text, "DHV88HTO");
  EXPECT_EQ(posted[0].voices[0], "DHV88HTO.WAV");
  EXPECT_EQ(posted[0].duration, 500);
  EXPECT_EQ(posted[0].type, 4);
  EXPECT_EQ(posted[1].text, "DYNAMIC_RECOVER?");
  EXPECT_EQ(posted[1].voices[0], "BEEP1.WAV");
  EXPECT_EQ(posted[1].voices[1], "BEEP2.WAV");
  EXPECT_EQ(posted[1].colour, 0x10f);
  EXPECT_EQ(posted[1].type, 9);
  std::string line = object_name(ship);
  line += " tractor lock on ";
  line += object_name(interceptor);
  EXPECT_EQ(log_lines(line), 1);
}

TEST_F(AiTow, AShuttleAsksToTransferAPodsCargoAndATugTakesItsGoal) {
  // The starter classes as they are: the pods a wreck leaves, and something else in tow.
  const struct {
    const char* cls;
    bool asks;
  } rows[] = {{"CARGO", true}, {"CARGO2", true}, {"CARGO13", true}, {"ESCAPEPOD", false}};
  // Each row takes the next shuttle slot, so the table can't have more rows than there are shuttle
  // slots.
  int slot = kShuttleFirst;
  for (const auto& r : rows) {
    CraftRecord* shuttle = own_craft(slot++, "SHUTTLE1");  // one shuttle each
    shuttle->think_ms = 1000000;
    g_current_craft = shuttle;
    DynamicObject* towed = ai(r.cls);
    towed->life_ms = 0;
    place_at_reach(shuttle, towed, 0);
    // Drops whatever was posted during the setup, so the counts below cover the update alone.
    flush_posts();
    dynamic_update(shuttle, 100);
    ASSERT_EQ(towed->towed_by, shuttle) << r.cls;
    if (r.asks) {
      // The capital ship posts a report and a question for its lock; a shuttle posts the question
      // alone.
      ASSERT_EQ(posts_seen().size(), 1u) << r.cls << ": no officer's report from a shuttle";
      EXPECT_EQ(posts_seen()[0].text, "DYNAMIC_TRANSFER_CARGO?") << r.cls;
      EXPECT_EQ(posts_seen()[0].type, 7) << r.cls;
      EXPECT_EQ(shuttle->active_display, 1) << r.cls;
      EXPECT_EQ(shuttle->radar_mode, 2) << r.cls;
      EXPECT_EQ(shuttle->nav_display_on, 2) << r.cls;
    } else {
      EXPECT_TRUE(posts_seen().empty()) << r.cls;
    }
    object_vanish(shuttle);
    object_vanish(towed);
    region_purge(&region_, 1);
  }
  g_current_craft = nullptr;

  DynamicObject* tug = ai("HELLRAISER", Vec3{0, 500000, 0});
  DynamicObject* wreck = ai("ROAMER");
  DynamicObject* yard = ai("BASE", Vec3{0, -900000, 0});
  // tow_next holds where the tug is to go once it has its load. The lock turns it into both target
  // and goal and starts the approach.
  tug->tow_next = yard;
  place_at_reach(tug, wreck, 0);
  dynamic_update(tug, 100);
  ASSERT_EQ(wreck->towed_by, tug);
  EXPECT_EQ(tug->target, yard);
  EXPECT_EQ(tug->goal, yard);
  EXPECT_EQ(tug->action, kActionCollide);
}

}  // namespace
