// The own craft's energy model: demands and their distribution, the drive, the shields, the
// scans of small craft and of the capital ship, and the capital ship's reactor, sun and
// regeneration.
#include "world/craftsystems.h"

#include <gtest/gtest.h>

#include <vector>

#include "cockpit/cockpit.h"
#include "render/backdrop.h"
#include "transit_fixture.h"

namespace {

class CraftSystems : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    // Scans are faster and finish at once while the debug log is open; these tests keep it shut.
    log_ = g_log_file;
    g_log_file = nullptr;
    sun_ = g_sun_direction;
    g_frame_ms = 100;
  }
  void TearDown() override {
    g_sun_direction = sun_;
    g_log_file = log_;
    StarterRegions::TearDown();
  }
  // Interceptor 1 in flight in EARTHZ, its drive off and its energy state fresh.
  CraftRecord* interceptor() {
    CraftRecord* c = &g_craft[kInterceptorFirst];
    if (!c->region) {
      dynamic_init(c, earth_, type_of("INTERCEPTOR"), nullptr);
      region_add_object(earth_, c, nullptr);
    }
    c->craft_slot = kInterceptorFirst;
    c->status = kCraftStatusInFlight;
    c->race = 1;
    object_place_facing(c, Vec3{300000, 0, 0}, Vec3{400000, 0, 0});
    craft_reset_state(c);
    c->energy_pool = 0;
    c->drive_engaged = 0;
    c->shield_max = 100;
    c->shield_setting = 0;
    c->shield_energy = 0;
    c->weapon_energy = 30000;
    return c;
  }
  // A target of race 10 (hostile to the own race 1) at the distance ahead of the craft.
  DynamicObject* target_for(CraftRecord* c, int32_t distance) {
    DynamicObject* t = dynamic_init(new DynamicObject, earth_, type_of("STINGRAY"), nullptr);
    region_add_object(earth_, t, nullptr);
    const Vec3 at = vec_add(c->position, Vec3{distance, 0, 0});
    object_place_facing(t, at, vec_add(at, Vec3{1000, 0, 0}));
    t->race = 10;
    t->radar_display = 3;
    t->scan_progress = 0;
    c->hud_target = t;
    return t;
  }

  FILE* log_ = nullptr;
  const Vec3* sun_ = nullptr;
};

TEST_F(CraftSystems, AUsageIsScaledByItsCounterAndItsPeriod) {
  CraftRecord* c = interceptor();
  c->energy[3].scale = 512;
  craft_add_usage(c, 3, 1001);
  EXPECT_EQ(c->energy[3].requested, 500) << "1001 x 256 / 512";
  // A rate per 200 ms over a frame of 100 ms, rounded up: (100 x 7 + 199) / 200.
  craft_add_usage(c, 2, 7);
  EXPECT_EQ(c->energy[2].requested, 4);
  craft_add_usage(c, 2, 0);
  craft_add_usage(c, 2, -50);
  EXPECT_EQ(c->energy[2].requested, 4) << "nothing below 1";
  c->energy[4].scale = 0;
  craft_add_usage(c, 4, 1000);
  EXPECT_EQ(c->energy[4].requested, 0) << "a damaged counter takes nothing";
  craft_add_usage(c, 5, 1000);
  craft_add_usage(c, -1, 1000);
}

TEST_F(CraftSystems, OnlyACraftInFlightIsTouched) {
  for (const uint8_t status : {kCraftStatusAboard, kCraftStatusBailedOut, kCraftStatusDestroyed,
                               kCraftStatusStolenLeaving, kCraftStatusInFlight, kCraftStatusStolenFlying}) {
    SCOPED_TRACE(testing::Message() << "status " << int{status});
    CraftRecord* c = interceptor();
    DynamicObject* t = target_for(c, 20000);
    c->status = status;
    c->drive_engaged = 1;
    c->shield_setting = 100;
    c->weapon_energy = 100;
    const int32_t drive = c->drive_energy;
    craft_systems_update(c);
    const bool flies = status == kCraftStatusInFlight || status == kCraftStatusStolenFlying;
    EXPECT_EQ(craft_is_launched(c), flies ? 1 : 0);
    EXPECT_EQ(c->drive_energy != drive, flies);
    EXPECT_EQ(c->weapon_energy != 100, flies);
    EXPECT_EQ(c->shield_energy != 0, flies);
    EXPECT_EQ(t->scan_progress != 0, flies);
    EXPECT_EQ(c->energy[1].requested, 0) << "demands are paid or never placed";
  }
}

TEST_F(CraftSystems, ADemandAboveThePoolPaysEveryoneTheSameFraction) {
  CraftRecord* c = interceptor();
  c->energy_pool = 1000;
  craft_add_usage(c, 3, 3000);
  craft_add_usage(c, 4, 1000);
  craft_systems_update(c);
  // f = (1000 << 16) / 4000 - 1 = 16383 of 65536.
  EXPECT_EQ(c->energy[3].delivered, 16383 * 3000 >> 16);
  EXPECT_EQ(c->energy[4].delivered, 16383 * 1000 >> 16);
  EXPECT_EQ(c->energy_pool, 0);
  for (const EnergyCounter& k : c->energy) EXPECT_EQ(k.requested, 0);
  // Within the pool every demand is paid in full.
  c->energy_pool = 1000;
  craft_add_usage(c, 3, 600);
  craft_systems_update(c);
  EXPECT_EQ(c->energy[3].delivered, 600);
  EXPECT_EQ(c->energy[4].delivered, 0);
  EXPECT_EQ(c->energy_pool, 400);
  // Large demands do not overflow the fraction's product.
  c->energy_pool = 32767;
  craft_add_usage(c, 3, 40000);
  craft_add_usage(c, 4, 40000);
  craft_systems_update(c);
  EXPECT_EQ(c->energy[3].delivered, ((32767LL << 16) / 80000 - 1) * 40000 >> 16);
  // An empty pool pays nothing.
  craft_add_usage(c, 3, 500);
  craft_systems_update(c);
  EXPECT_EQ(c->energy[3].delivered, 0);
}

// The thrust's demand is charged for the part of each 100-ms step that its frames take: a burst
// of 30 ms asks 30 % of the demand a frame of 100 ms asks, the frame that ends the step only its
// own share, and a frame of 100 ms the whole, as the rule has it.
TEST_F(CraftSystems, AThrustBurstIsChargedForThePartOfTheStepItTakes) {
  struct Burst {
    const char* what;
    int ms;
    std::vector<bool> thrust;  // frame by frame, a step's time in all
    int32_t charged;
  };
  const Burst bursts[] = {
      {"a frame of 100 ms", 100, {true}, 1000},
      {"30 ms of thrust, then 70 without", 10, {true, true, true, false, false, false, false, false, false, false}, 300},
      {"thrust in the step's last 10 ms", 10, {false, false, false, false, false, false, false, false, false, true}, 100},
      {"frames of 40 ms, the first and the third with thrust", 40, {true, false, true}, 600},
  };
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.what);
    CraftRecord* c = interceptor();
    c->energy_pool = 32767;  // pays every demand in full
    for (bool thrust : b.thrust) {
      g_frame_ms = b.ms;
      if (thrust) craft_thrust_usage(c, kCounterThrust, 1000);
      craft_systems_update(c);
    }
    EXPECT_EQ(c->energy[kCounterThrust].delivered, b.charged);
  }
  g_frame_ms = 100;
}

TEST_F(CraftSystems, TheDriveChargesThePoolFromItsEnergyWhileEngaged) {
  CraftRecord* c = interceptor();
  c->drive_energy = 50 * 1000000;
  craft_systems_update(c);
  EXPECT_EQ(c->energy_pool, 0) << "drive off";
  EXPECT_EQ(c->drive_energy, 50 * 1000000);
  c->drive_engaged = 1;
  craft_systems_update(c);
  // (32767 x 256 / 256) x 100 ms / 1000 ms.
  EXPECT_EQ(c->energy_pool, 3276);
  EXPECT_EQ(c->drive_energy, 50 * 1000000 - 3276);
  EXPECT_EQ(g_player_ship->interceptors[0].reactor_charge, 49);
  // An exhausted drive gives what it has left.
  c->energy_pool = 0;
  c->drive_energy = 1000;
  craft_systems_update(c);
  EXPECT_EQ(c->energy_pool, 1000);
  EXPECT_EQ(c->drive_energy, 0);
  EXPECT_EQ(g_player_ship->interceptors[0].reactor_charge, 0);
  // A damaged period divides nothing.
  c->energy[0].period = 0;
  c->drive_energy = 1000;
  craft_systems_update(c);
  EXPECT_EQ(c->drive_energy, 1000);
}

TEST_F(CraftSystems, ShieldsSettleAtTheSettingAndStayAtTheirTarget) {
  CraftRecord* c = interceptor();
  c->drive_engaged = 1;
  c->drive_energy = 100 * 1000000;
  c->shield_setting = c->shield_max;
  for (int frame = 0; frame < 3000 && c->shield_energy < 50000; ++frame) craft_systems_update(c);
  EXPECT_EQ(c->shield_energy, 50000);
  EXPECT_EQ(c->shield, c->shield_max);
  // Set to 0 the shield drains toward nothing.
  c->shield_setting = 0;
  for (int frame = 0; frame < 3000 && c->shield_energy > 0; ++frame) craft_systems_update(c);
  EXPECT_EQ(c->shield_energy, 0);
  EXPECT_EQ(c->shield, 0);
  // At its target, with the last frame's payment still on the counter, it stays there.
  c->shield_setting = 50;
  c->shield_energy = 25000;
  c->energy[2].delivered = 500;
  for (int frame = 0; frame < 5; ++frame) craft_systems_update(c);
  EXPECT_EQ(c->shield_energy, 25000);
  EXPECT_EQ(c->shield, 25000 * 201 / 100000);
}

TEST_F(CraftSystems, AScanStepsByDistanceSizeAndFriendship) {
  CraftRecord* c = interceptor();
  DynamicObject* t = target_for(c, 40000);
  const int32_t r = t->radius;
  // (radar byte 3 + 1) x 100 ms / k, x radius / 31, x amount / (distance + 31).
  auto step = [&](int k) { return 5000LL * (r * (400LL / k) / 31) / (40000 + 31); };
  scan_advance(t, c, 5000, 0);
  EXPECT_EQ(t->scan_progress, step(1));
  t->scan_progress = 0;
  t->race = 1;  // a friend of the scanner's race
  scan_advance(t, c, 5000, 0);
  EXPECT_EQ(t->scan_progress, step(8));
  EXPECT_GT(step(1), 7 * step(8));
  // Fully cloaked it is not scanned unless the scanner sees cloaked objects.
  t->race = 10;
  t->scan_progress = 0;
  t->cloak_level = 127;
  scan_advance(t, c, 5000, 0);
  EXPECT_EQ(t->scan_progress, 0);
  scan_advance(t, c, 5000, 1);
  EXPECT_EQ(t->scan_progress, step(1));
  // Past 0x7fffff the scan is complete and the radar list is rebuilt; a complete one stays.
  t->scan_progress = 0x7fffff - 1;
  g_radar_count = 5;
  scan_advance(t, c, 5000, 1);
  EXPECT_EQ(t->scan_progress, kScanComplete);
  EXPECT_EQ(g_radar_count, -1);
  scan_advance(t, c, 5000, 1);
  EXPECT_EQ(t->scan_progress, kScanComplete);
  // With the debug log open one step finishes it.
  t->cloak_level = 0;
  t->scan_progress = 0;
  g_log_file = log_;
  scan_advance(t, c, 5000, 0);
  g_log_file = nullptr;
  EXPECT_EQ(t->scan_progress, kScanComplete);
}

TEST_F(CraftSystems, SmallCraftScanByTheirSystemsAndCrew) {
  CraftRecord* c = interceptor();
  DynamicObject* t = target_for(c, 40000);
  ShipSystem* s = g_player_ship->interceptors[0].systems;
  s[3].SetCondition(70);
  s[10].SetCondition(80);
  s[14].SetCondition(90);
  // (100 x 100 x 100 / 10000) x 2 x 10, times the levels of the pilot and the copilot aboard
  // while their lives are above 30.
  PlayerShip& ship = *g_player_ship;
  const int16_t pilot = ship.InterceptorPilot(0), copilot = ship.InterceptorCopilot(0);
  ASSERT_NE(pilot, kNoPerson);
  ASSERT_NE(copilot, kNoPerson);
  CrewMember* pilot_person = ship.Person(static_cast<int16_t>(kFirstPilot + pilot));
  const int64_t levels = int64_t{pilot_person->Level()} * ship.Person(static_cast<int16_t>(kFirstPilot + copilot))->Level();
  ASSERT_GT(levels, 1);
  struct Row {
    uint8_t lock;
    int pilot_life;
    int64_t amount;
  };
  const int copilot_level = ship.Person(static_cast<int16_t>(kFirstPilot + copilot))->Level();
  for (const Row& row : {Row{0, 90, 2000 * levels}, Row{1, 90, 3000 * levels}, Row{0, 30, 2000LL * copilot_level}}) {
    SCOPED_TRACE(testing::Message() << "lock " << int{row.lock} << ", pilot's life " << row.pilot_life);
    c->target_lock = row.lock;
    pilot_person->SetLife(row.pilot_life);
    t->scan_progress = 0;
    craft_systems_update(c);
    const int32_t got = t->scan_progress;
    t->scan_progress = 0;
    scan_advance(t, c, static_cast<int32_t>(row.amount), 0);
    EXPECT_EQ(got, t->scan_progress);
    EXPECT_GT(got, 0);
  }
  // A target scanned to 100 % is left alone.
  t->scan_progress = 0x7fffff;
  craft_systems_update(c);
  EXPECT_EQ(t->scan_progress, kScanComplete) << "marked complete, not stepped";
}

// The sensors are read from the record of the craft's own slot: a shuttle or interceptor in a
// slot of another kind has no record there and scans nothing.
TEST_F(CraftSystems, ASmallCraftOutsideItsKindsSlotsScansNothing) {
  CraftRecord* c = interceptor();
  DynamicObject* t = target_for(c, 40000);
  const struct {
    bool shuttle;
    int16_t slot;
  } rows[] = {{false, kInterceptorLast + 1}, {false, kCraftCapitalShip}, {true, kInterceptorFirst}, {true, kShuttleLast + 1}};
  for (const auto& row : rows) {
    c->kind_interceptor = row.shuttle ? 0 : 1;
    c->kind_shuttle = row.shuttle ? 1 : 0;
    c->craft_slot = row.slot;
    t->scan_progress = 0;
    craft_systems_update(c);
    EXPECT_EQ(t->scan_progress, 0) << (row.shuttle ? "shuttle" : "interceptor") << " in slot " << row.slot;
  }
  c->kind_interceptor = 1;
  c->kind_shuttle = 0;
  c->craft_slot = kInterceptorFirst;
  craft_systems_update(c);
  EXPECT_GT(t->scan_progress, 0) << "its own slot";
}

// A carried craft's record is found by its kind's slots alone: each slot of the kind gives its
// place among them, every slot around them (and a craft of no carried kind) nothing.
TEST(CarriedSlot, AnswersOnlyInsideTheKindsSlots) {
  using K = CarriedKind;
  const struct {
    int interceptor, shuttle, atv;
    int slot;
    CarriedKind kind;
    int index;
  } rows[] = {
      {1, 0, 0, kInterceptorFirst, K::kInterceptor, 0}, {1, 0, 0, kInterceptorLast, K::kInterceptor, 3},
      {1, 0, 0, kInterceptorFirst - 1, K::kNone, -1},   {1, 0, 0, kInterceptorLast + 1, K::kNone, -1},
      {1, 0, 0, kAtvLast, K::kNone, -1},                {1, 0, 0, -1, K::kNone, -1},
      {0, 1, 0, kShuttleFirst, K::kShuttle, 0},         {0, 1, 0, kShuttleFirst + 2, K::kShuttle, 2},
      {0, 1, 0, kShuttleFirst - 1, K::kNone, -1},       {0, 1, 0, kShuttleLast + 1, K::kNone, -1},
      {0, 0, 1, kAtvFirst, K::kAtv, 0},                 {0, 0, 1, kAtvLast, K::kAtv, 3},
      {0, 0, 1, kAtvFirst - 1, K::kNone, -1},           {0, 0, 1, kAtvLast + 1, K::kNone, -1},
      {0, 0, 0, kInterceptorFirst, K::kNone, -1},       {0, 0, 0, kCraftCapitalShip, K::kNone, -1},
  };
  for (const auto& row : rows) {
    CraftRecord c;
    c.kind_interceptor = static_cast<uint8_t>(row.interceptor);
    c.kind_shuttle = static_cast<uint8_t>(row.shuttle);
    c.kind_atv = static_cast<uint8_t>(row.atv);
    c.craft_slot = static_cast<int16_t>(row.slot);
    const CarriedSlot got = carried_slot(&c);
    EXPECT_EQ(got.kind, row.kind) << row.interceptor << row.shuttle << row.atv << " in slot " << row.slot;
    EXPECT_EQ(got.index, row.index) << row.interceptor << row.shuttle << row.atv << " in slot " << row.slot;
  }
  EXPECT_EQ(carried_slot(nullptr).kind, K::kNone);
}

TEST_F(CraftSystems, TheCapitalShipRunsOnItsReactorSunAndAllocations) {
  CraftRecord* c = ship_craft_;
  PlayerShip& p = *g_player_ship;
  c->shield_max = 200;
  c->shield_setting = 200;
  c->shield_energy = 10000;
  c->weapon_energy = 0;
  p.systems[39].SetCondition(90);
  p.systems[38].SetCondition(80);
  p.systems[42].SetCondition(50);
  p.systems[44].SetCondition(61);
  p.systems[47].SetCondition(41);
  p.systems[52].SetCondition(100);
  p.systems[24].SetCondition(50);
  p.power[8] = 10;
  p.power[9] = 6;
  // The sun straight above the ship's z axis.
  const Vec3 up = matrix_column(c->placement, 2);
  g_sun_direction = &up;
  craft_systems_update(c);
  EXPECT_EQ(c->energy_pool, 90 * 80 * 50 / 10000);
  EXPECT_EQ(c->sun_power, 99 * (30 + 20) / 100) << "100 x v.z >> 30 is 99 for a 2.30 unit";
  EXPECT_EQ(p.aux_rating, c->sun_power);
  // r = 100 x 10 x 100 / 5000 = 20: E += (50000 - 10000) x 20 / 1000 + 1.
  EXPECT_EQ(c->shield_energy, 10000 + 800 + 1);
  // r = 50 x 6 x 100 / 5000 = 6: W += 30000 x 6 / 150 + 1.
  EXPECT_EQ(c->weapon_energy, 1201);
  EXPECT_EQ(c->shield, 10801 * 401 / 100000);
  // Below its horizon the sun gives nothing.
  const Vec3 down{-up.x, -up.y, -up.z};
  g_sun_direction = &down;
  craft_systems_update(c);
  EXPECT_EQ(c->sun_power, 0);
  EXPECT_EQ(p.aux_rating, 0);
}

// The capital ship's shields charge alike in the short frames of a fast machine and the long
// ones of a slow one: twenty seconds from nothing toward full bring them as far either way.
TEST_F(CraftSystems, TheCapitalShipsShieldsChargeAlikeWhateverTheFrameTime) {
  CraftRecord* c = ship_craft_;
  PlayerShip& p = *g_player_ship;
  p.systems[52].SetCondition(30);
  p.power[8] = 8;
  auto charged = [&](int ms) {
    c->shield_max = 4000;
    c->shield_setting = 4000;
    c->shield_energy = 0;
    g_frame_ms = ms;
    for (int t = 0; t < 20000; t += ms) craft_systems_update(c);
    g_frame_ms = 100;
    return c->shield_energy;
  };
  const int slow = charged(100), fast = charged(16);
  EXPECT_GT(slow, 20000);
  EXPECT_NEAR(fast, slow, slow / 10) << "16-ms frames against 100-ms frames";
}

TEST_F(CraftSystems, TheResearchEngineerOnStationSpeedsTheScanAndSeesCloaked) {
  CraftRecord* c = ship_craft_;
  DynamicObject* t = target_for(c, 60000);
  t->cloak_level = 127;
  auto* engineer = replace_person<OpenResearchEngineer>(kResearchEngineer, kPostOnStation);
  for (int s : {12, 3, 13}) g_player_ship->systems[s].SetCondition(80);
  const int64_t b = 100LL * 100 * 130 / 1000 * 2 * 10;
  struct Row {
    int level;
    int16_t post;
    bool scans;
    int64_t amount;
  };
  for (const Row& row : {Row{76, kPostOnStation, true, b * 176}, Row{75, kPostOnStation, false, 0},
                         Row{90, static_cast<int16_t>(kPostOnStation + 1), false, 0}}) {
    SCOPED_TRACE(testing::Message() << "level " << row.level << ", post " << row.post);
    engineer->level = static_cast<uint8_t>(row.level);
    engineer->SetPost(row.post);
    t->scan_progress = 0;
    craft_systems_update(c);
    if (!row.scans) {
      EXPECT_EQ(t->scan_progress, 0);
      continue;
    }
    const int32_t got = t->scan_progress;
    t->scan_progress = 0;
    scan_advance(t, c, static_cast<int32_t>(row.amount), 1);
    EXPECT_EQ(got, t->scan_progress);
  }
}

}  // namespace
