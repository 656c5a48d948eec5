// Hits and damage: the split between shields, armour and one system integrity under a fixed
// seed, what finishes an object by its class, the events and the report of the first hostile
// hit, the disabling rules, the own craft's four damage routines with their voices, and the
// capital ship's deployed drones.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "combat_fixture.h"
#include "ship/crew.h"
#include "world/launchers.h"

namespace {

using Hits = Combat;

// Seeds 1-6 draw first 41, 45, 48, 51, 54, 58 (the system share) and then draws whose low two
// bits are 3, 0, 0, 1, 1, 1 (the integrity: 0 the byte at 530, 1 at 532, 2 at 529, 3 at 531).
TEST_F(Hits, AHitSplitsBetweenShieldArmourAndOneIntegrityUnderAFixedSeed) {
  struct Case {
    const char* what;
    const char* cls;
    uint32_t seed;
    int16_t shield, armour;
    int8_t integrity_532;
    int damage;
    int no_shield;
    uint8_t invulnerable;
    // after the hit
    int16_t shield_after, armour_after;
    int8_t i530, i532, i529, i531;
    int16_t hull;
    bool finished;
  } cases[] = {
      {"the shield holds the hit", "STINGRAY", 2, 400, 500, 100, 100, 0, 0, 300, 500, 100, 100, 100, 100, 100, false},
      // 41 % 100 x 200 / 500 = 16 to 531, which a STINGRAY does not have: its hull stays.
      {"the no-shield flag bypasses it", "STINGRAY", 1, 400, 500, 100, 100, 1, 0, 400, 416, 100, 100, 100, 84, 100, false},
      {"armour 200: the random share whole", "STINGRAY", 3, 0, 200, 100, 100, 0, 0, 0, 148, 52, 100, 100, 100, 84, false},
      {"armour 1000: a fifth of it", "STINGRAY", 3, 0, 1000, 100, 100, 0, 0, 0, 909, 91, 100, 100, 100, 97, false},
      // 51 to the systems, 49 to an armour of 30: 30, and the 70 left to 532.
      {"armour 0 alone does not finish a class with 532", "STINGRAY", 4, 0, 30, 100, 100, 0, 0, 0, 0, 100, 30, 100,
       100, 76, false},
      {"532 at 0 finishes it", "STINGRAY", 4, 0, 30, 60, 100, 0, 0, 0, 0, 100, 0, 100, 100, 66, true},
      // A class without system integrities dies of its armour.
      {"armour 0 finishes a class without systems", "CARGO", 5, 0, 300, 100, 400, 1, 0, 0, 0, 100, 0, 100, 100, 0,
       true},
      {"invulnerable: the shield only", "STINGRAY", 6, 400, 500, 100, 1000, 0, 1, 0, 500, 100, 100, 100, 100, 100, false},
      {"no damage", "STINGRAY", 1, 400, 500, 100, 0, 0, 0, 400, 500, 100, 100, 100, 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DynamicObject* o = spawn(c.cls, Vec3{0, 0, 100000});
    o->shield = c.shield;
    o->armour = c.armour;
    o->integrity_532 = c.integrity_532;
    o->invulnerable = c.invulnerable;
    object_update_condition(o);
    crt_srand(c.seed);
    object_hit(o, c.damage, nullptr, "test", c.no_shield);
    EXPECT_EQ(o->shield, c.shield_after);
    EXPECT_EQ(o->armour, c.armour_after);
    EXPECT_EQ(o->integrity_530, c.i530);
    EXPECT_EQ(o->integrity_532, c.i532);
    EXPECT_EQ(o->integrity_drive, c.i529);
    EXPECT_EQ(o->integrity_531, c.i531);
    EXPECT_EQ(o->hull, c.hull);
    EXPECT_EQ(o->state != kObjectAlive, c.finished);
    object_vanish(o);
  }
}

// The log names the attacker, or the source when there is none; a dead attacker counts as none
// and a dead victim takes no hit at all.
TEST_F(Hits, TheLogNamesTheAttackerOrTheSourceAndTheDeadAreLeftAlone) {
  DynamicObject* victim = spawn("STINGRAY");
  DynamicObject* attacker = spawn("HELLRAISER", Vec3{100000, 0, 0});
  object_hit(victim, 7, attacker, "ship/ship", 0);
  object_hit(victim, 8, nullptr, "fragment", 0);
  attacker->state = 3;
  object_hit(victim, 9, attacker, "weapon", 0);
  victim->state = 5;
  object_hit(victim, 10, nullptr, "fragment", 0);
  EXPECT_EQ(log_lines("7 unit hit on MUL/MIL STINGRAY by MUL/MIL HELLRAISER"), 1);
  EXPECT_EQ(log_lines("8 unit hit on MUL/MIL STINGRAY by fragment"), 1);
  EXPECT_EQ(log_lines("9 unit hit on MUL/MIL STINGRAY by weapon"), 1);
  EXPECT_EQ(log_lines("10 unit hit on MUL/MIL STINGRAY by fragment"), 0);
  EXPECT_EQ(victim->shield, 400 - 7 - 8 - 9);
}

// A hostile attacker's first hit raises the under-attack event and reports it; later hits only
// count. Own-side attackers, probes and escape pods count for nothing.
TEST_F(Hits, TheFirstHostileHitRaisesTheEventAndTheReportOnce) {
  DynamicObject* victim = spawn("STINGRAY");
  victim->race = 2;
  DynamicObject* friendly = spawn("NIGHTWING", Vec3{100000, 0, 0});
  friendly->race = 2;
  DynamicObject* pod = spawn("ESCAPEPOD", Vec3{200000, 0, 0});
  pod->race = 3;
  DynamicObject* enemy = spawn("HELLRAISER", Vec3{300000, 0, 0});
  enemy->race = 3;
  watch_region();
  give_probe(victim, 2100);
  victim->script_events = 0x40;
  victim->sleep = 1;
  object_hit(victim, 1, friendly, "", 0);
  object_hit(victim, 1, pod, "", 0);
  EXPECT_EQ(victim->hostile_hits, 0);
  EXPECT_FALSE(probe_seen(victim, kProbeHit));
  object_hit(victim, 1, enemy, "", 0);
  EXPECT_TRUE(probe_seen(victim, kProbeHit)) << "its under-attack handler ran";
  EXPECT_EQ(victim->sleep, 0) << "the hit wakes it";
  probe_clear(victim);
  object_hit(victim, 1, enemy, "", 0);
  EXPECT_EQ(victim->hostile_hits, 2);
  EXPECT_FALSE(probe_seen(victim, kProbeHit)) << "only the first hit";
  EXPECT_EQ(victim->script_events, 0) << "the event clears the script's events byte";
  EXPECT_EQ(system_posts("EMP/MIL STINGRAY DYNAMIC_UNDER_ATTACK BY VES/MIL HELLRAISER"), 1)
      << "relayed by the watching probe";
}

// A shot's hits count for its owner when its class says so; other shots count for nobody.
TEST_F(Hits, AShotOfAnOwnersWeaponCountsForTheOwner) {
  DynamicObject* victim = spawn("STINGRAY");
  victim->race = 2;
  DynamicObject* owner = spawn("HELLRAISER", Vec3{100000, 0, 0});
  owner->race = 3;
  auto* laser = new Projectile;
  projectile_init(laser, &region_, type_of("LASER6"), owner);
  auto* fragment = new Projectile;
  projectile_init(fragment, &region_, type_of("FRAG0"), owner);
  for (Projectile* p : {fragment, laser}) ASSERT_TRUE(region_add_projectile(&region_, p));
  object_hit(victim, 1, fragment, "", 0);
  EXPECT_EQ(victim->hostile_hits, 0) << "a fragment's class credits nobody";
  object_hit(victim, 1, laser, "", 0);
  EXPECT_EQ(victim->hostile_hits, 1);
}

// The fall of the lowest condition: the condition-drop event, the fall to 15 or below (derelict,
// the disabled event, disabled), and below 35 the break-off with smoke below 25.
TEST_F(Hits, AFallingLowestConditionRaisesItsEventsAndDisablesTheObject) {
  DynamicObject* o = spawn("STINGRAY");
  o->shield = 0;
  o->armour = 200;
  o->integrity_530 = o->integrity_drive = o->integrity_532 = 20;
  object_update_condition(o);
  o->lowest_condition = 20;
  give_probe(o, 2100, ProbeKeys{.hull = 15});
  crt_srand(3);  // 48 of 100 to the integrity at 530
  object_hit(o, 100, nullptr, "test", 0);
  EXPECT_EQ(o->integrity_530, 0);
  EXPECT_EQ(o->hull, 13);
  EXPECT_EQ(o->lowest_condition, 13);
  EXPECT_EQ(o->derelict, 1);
  EXPECT_EQ(o->disabled, kObjectDisabled);
  EXPECT_TRUE(o->flags & kObjectFlagContrail) << "it trails smoke";
  EXPECT_TRUE(probe_seen(o, kProbeHull)) << "the drop from 20 to 13 passes its threshold 15";
  EXPECT_TRUE(probe_seen(o, kFlagDisabled));
}

// Disabled at 25 for a base and at 15 for others, never for stations or cargo pods and never
// while the condition freeze runs or the object is not to be disabled by hits.
TEST_F(Hits, TheDisableRuleByClassFreezeAndFlag) {
  struct Case {
    const char* cls;
    int16_t lowest;
    int32_t freeze_ms;
    uint8_t disabled_before, disabled_after;
  } cases[] = {
      {"BASE", 25, 0, 0, kObjectDisabled},    {"BASE", 26, 0, 0, 0},
      {"STINGRAY", 15, 0, 0, kObjectDisabled}, {"STINGRAY", 16, 0, 0, 0},
      {"STINGRAY", 10, 500, 0, 0},             {"STATION", 5, 0, 0, 0},
      {"CARGO", 5, 0, 0, 0},
      {"STINGRAY", 10, 0, kObjectNotDisabledByHits, kObjectNotDisabledByHits},
  };
  for (const Case& c : cases) {
    DynamicObject* o = spawn(c.cls, Vec3{0, 0, 100000});
    o->lowest_condition = c.lowest;
    o->condition_freeze_ms = c.freeze_ms;
    o->disabled = c.disabled_before;
    object_hit(o, 0, nullptr, "test", 0);
    EXPECT_EQ(o->disabled, c.disabled_after) << c.cls << " at " << c.lowest << ", freeze " << c.freeze_ms;
    object_vanish(o);
  }
}

// A shielded victim keeps the pending hit mark as a hit face of its own and glows by its shield.
TEST_F(Hits, AShieldKeepsThePendingHitMarkAndGlows) {
  DynamicObject* o = spawn("STINGRAY");
  o->shield = 200;  // of 400
  g_hit_mark = HitFace{};
  g_hit_mark.count = kHitMarkIndices;
  for (int i = 0; i < kHitMarkIndices; ++i) g_hit_mark.own_indices[i] = static_cast<int16_t>(i % 4);
  g_hit_mark.own_indices[kHitMarkIndices] = -1;
  g_hit_mark.indices = g_hit_mark.own_indices;
  g_hit_mark.uv = g_hit_mark.own_uv;
  g_hit_mark.lifetime_ms = 1500;
  g_pending_hit_mark = &g_hit_mark;
  object_hit(o, 10, nullptr, "test", 0);
  EXPECT_EQ(g_pending_hit_mark, nullptr);
  EXPECT_EQ(o->shield_glow, 8);
  ASSERT_NE(o->hit_faces, nullptr);
  const HitFace& kept = *o->hit_faces;
  EXPECT_EQ(kept.indices, kept.own_indices) << "a list of its own, not the mark's";
  EXPECT_EQ(kept.uv, kept.own_uv);
  EXPECT_EQ(kept.indices[3], 3);
  EXPECT_EQ(kept.lifetime_ms, 1500);
  g_hit_mark.own_indices[3] = 99;
  EXPECT_EQ(kept.indices[3], 3);
  // The next mark joins the end of the list.
  g_pending_hit_mark = &g_hit_mark;
  object_hit(o, 10, nullptr, "test", 0);
  ASSERT_NE(o->hit_faces->next, nullptr);
  EXPECT_EQ(static_cast<HitFace*>(o->hit_faces->next)->indices[3], 99);
}

// The own craft's routines, one hit of 100 units past the shields each: the armour takes the
// kind's share, the hull system follows the armour percentage down, one random system takes the
// rest (at most 100), and the hull condition is the mean of the craft's systems.
TEST_F(Hits, OwnCraftPassTheirHitsToTheirSystemsByTheirShares) {
  struct Case {
    int slot;
    const char* cls;
    int armour_share;
    ShipSystem* systems;
    int count;
    int hull_system;
  } cases[] = {
      {1, "INTERCEPTOR", 25, ship_->interceptors[0].systems, kInterceptorSystems, 15},
      {5, "SHUTTLE1", 25, ship_->shuttles[0].systems, kShuttleSystems, 11},
      {9, "ATV", 10, ship_->atvs[0].systems, kAtvSystems, 13},
      {0, "DREADHULL", 30, ship_->systems, kShipSystems, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    CraftRecord* craft = own_craft(c.slot, c.cls, Vec3{c.slot * 100000, 0, 0});
    const int sum_before = condition_sum(c.systems, c.count);
    const int16_t armour = craft->armour;
    object_hit(craft, 100, nullptr, "test", 1);
    EXPECT_EQ(craft->armour, armour - c.armour_share);
    const int hull_target = craft->armour * 100 / craft->armour_max;
    const int drop = sum_before - condition_sum(c.systems, c.count);
    EXPECT_EQ(drop, (100 - hull_target) + (100 - c.armour_share));
    if (c.systems[c.hull_system].Condition() != hull_target) {  // unless it was the random one too
      EXPECT_EQ(c.systems[c.hull_system].Condition(), hull_target - (100 - c.armour_share));
    }
    EXPECT_EQ(craft->hull, craft_systems_health(c.slot));
    EXPECT_EQ(craft->lowest_condition, craft->hull);
    EXPECT_EQ(craft->state, kObjectAlive);
  }
}

// What finishes an own craft: its hull system or its vital system at 0, or its record destroyed
// (a shuttle's or vehicle's status then goes back to aboard); the capital ship only by its hull
// at exactly 0, which a large hit reaches.
TEST_F(Hits, OwnCraftAreFinishedByTheirHullTheirVitalSystemOrTheirRecord) {
  struct Case {
    const char* what;
    int slot;
    const char* cls;
    int system;  // set to `condition` before the hit, -1 none
    int condition;
    bool record_destroyed;
    bool finished;
  } cases[] = {
      {"intact interceptor", 1, "INTERCEPTOR", -1, 0, false, false},
      {"interceptor hull", 1, "INTERCEPTOR", 15, 0, false, true},
      {"interceptor reactor", 1, "INTERCEPTOR", 6, 0, false, true},
      {"interceptor record", 1, "INTERCEPTOR", -1, 0, true, true},
      {"shuttle hull", 5, "SHUTTLE1", 11, 0, false, true},
      {"shuttle reactor", 5, "SHUTTLE1", 3, 0, false, true},
      {"shuttle record", 5, "SHUTTLE1", -1, 0, true, true},
      {"vehicle power", 9, "ATV", 5, 0, false, true},
      {"vehicle record", 9, "ATV", -1, 0, true, true},
      {"capital ship hull at 50", 0, "DREADHULL", 51, 50, false, false},
      {"capital ship hull at 1 and no armour", 0, "DREADHULL", 51, 1, false, true},
      {"capital ship hull at 60, its armour gone in one hit", 0, "DREADHULL", 51, 60, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ship_->NewCareer(0);
    CraftRecord* craft = own_craft(c.slot, c.cls);
    PlayerShip& p = *ship_;
    ShipSystem* systems = c.slot == 0 ? p.systems
                          : c.slot < 5 ? p.interceptors[c.slot - 1].systems
                          : c.slot < 9 ? p.shuttles[c.slot - 5].systems
                                       : p.atvs[c.slot - 9].systems;
    int16_t& state = c.slot < 5 ? p.interceptors[0].state : c.slot < 9 ? p.shuttles[0].state : p.atvs[0].state;
    if (c.system >= 0) systems[c.system].SetCondition(c.condition);
    if (c.record_destroyed) state = kCraftDestroyed;
    if (c.slot == 0 && c.condition == 1) craft->armour = 0;
    object_hit(craft, c.condition == 60 ? 30000 : 1, nullptr, "test", 1);
    EXPECT_EQ(craft->state != kObjectAlive, c.finished);
    if (c.record_destroyed && c.slot >= 5) {
      EXPECT_EQ(craft->status, kCraftStatusAboard);
    }
    region_remove_object(&region_, craft, 1);
    craft->state = kObjectAlive;
  }
}

// The player's own craft flashes the screen and hears its voices: hull critical, damage and
// shields down; the shield energy follows the shield. Another own craft hears nothing.
TEST_F(Hits, ThePlayersCraftHearsItsVoicesAndEveryCraftKeepsItsShieldEnergy) {
  CraftRecord* interceptor = own_craft(1, "INTERCEPTOR");
  CraftRecord* shuttle = own_craft(5, "SHUTTLE1", Vec3{100000, 0, 0});
  g_current_craft = interceptor;
  ship_->interceptors[0].systems[15].SetCondition(30);
  interceptor->hull = interceptor->lowest_condition = static_cast<int16_t>(craft_systems_health(1));
  object_hit(interceptor, 300, nullptr, "test", 0);
  EXPECT_EQ(interceptor->shield_energy, 300 * 50000 / 600);
  EXPECT_GT(g_flash_step, 0) << "the screen flashes";
  EXPECT_TRUE(queued_voices().empty()) << "the shield held it";
  object_hit(interceptor, 4000, nullptr, "test", 0);
  EXPECT_EQ(queued_voices(), (std::vector<std::string>{"DHV18.WAV", "DHV20.WAV", "DHV4.WAV"}));
  EXPECT_EQ(interceptor->shield_energy, 0);
  object_hit(shuttle, 400, nullptr, "test", 0);
  EXPECT_TRUE(queued_voices().empty());
  EXPECT_EQ(shuttle->shield_energy, 0);
}

// An interceptor whose lowest condition falls below 35 has its pilot call it; craft of slots
// 13-28 take no damage at all.
TEST_F(Hits, AnInterceptorsPilotCallsCriticalSystemsAndOtherOwnCraftTakeNoDamage) {
  CraftRecord* interceptor = own_craft(1, "INTERCEPTOR");
  // One system at 0 takes the mean of sixteen at 37 below 35.
  for (ShipSystem& s : ship_->interceptors[0].systems) s.SetCondition(37);
  interceptor->hull = interceptor->lowest_condition = 37;
  object_hit(interceptor, 1000, nullptr, "test", 1);
  EXPECT_LT(interceptor->lowest_condition, 35);
  EXPECT_EQ(radio_calls(1, "PILOT_CRITICAL_SYSTEMS"), 1);

  CraftRecord* other = own_craft(13, "STINGRAY", Vec3{100000, 0, 0});
  object_hit(other, 1000, nullptr, "test", 1);
  EXPECT_EQ(other->armour, other->armour_max);
  EXPECT_EQ(other->state, kObjectAlive);
}

// A deployed drone takes its hits in its record until the record is destroyed; then the object
// is destroyed and its slot emptied, and later hits change nothing.
TEST_F(Hits, ADeployedDroneTakesItsHitsInItsRecord) {
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  DynamicObject* drone = spawn("DRONE");
  capital.drones[1] = drone;
  DroneRecord& record = ship_->drones[1];
  record.state = kCraftReady;
  record.condition = 100;
  object_hit(drone, 50, nullptr, "test", 0);
  EXPECT_EQ(record.condition, 50);
  EXPECT_EQ(drone->armour, drone->armour_max) << "nothing else happens to a drone";
  object_hit(drone, 36, nullptr, "test", 0);  // 14 left: destroyed
  EXPECT_EQ(record.state, kCraftDestroyed);
  EXPECT_NE(drone->state, kObjectAlive);
  EXPECT_EQ(capital.drones[1], nullptr);
  capital.drones[1] = drone;
  drone->state = kObjectAlive;
  object_hit(drone, 50, nullptr, "test", 0);
  EXPECT_EQ(drone->state, kObjectAlive) << "a destroyed drone's record takes no more";
  capital.drones[1] = nullptr;
}

// A person's life follows the hull condition of the object that stands for it.
TEST_F(Hits, APersonsLifeFollowsTheHullCondition) {
  DynamicObject* walker = spawn("STINGRAY");
  walker->roster_slot = kFirstMarine;
  walker->shield = 0;
  walker->armour = 200;
  crt_srand(3);
  object_hit(walker, 100, nullptr, "test", 0);
  EXPECT_EQ(ship_->Person(kFirstMarine)->Life(), walker->hull);
  EXPECT_LT(walker->hull, 100);
}

}  // namespace
