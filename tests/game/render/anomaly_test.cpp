// Hyperspace anomalies in the starter world's classes: whether a jump may start and what the
// capital ship pays, the glows on the region's effect list, and the state machine that opens,
// flickers, closes and removes an anomaly.
#include "render/anomaly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/crt.h"
#include "render/animate.h"
#include "tests/debug_log.h"
#include "tests/game/world/combat_fixture.h"
#include "world/launchers.h"
#include "world/mesh.h"

namespace {

constexpr int kEnmItem = 337;

class Anomalies : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    for (ShipSystem& s : g_player_ship->systems) s.SetCondition(100);
    g_player_ship->item_counts[kEnmItem] = 0;
  }
  // A ship at the origin steering for a station d units along x.
  DynamicObject* ship_and_station(int32_t d, int32_t station_radius, DynamicObject* ship = nullptr) {
    if (!ship) ship = spawn("DREADHULL");
    station_ = spawn("STATION", Vec3{d, 0, 0});
    station_->radius = station_radius;
    object_set_target(ship, station_);
    return ship;
  }
  // The frame the anomaly's glows show (16 and above: hidden).
  static int frame(const HyperspaceAnomaly* a) { return kGlowStateBase - a->entry_glow->start_state; }
  std::vector<const RenderItem*> effects() const {
    std::vector<const RenderItem*> list;
    for (const RenderItem* i = group_->elements; i; i = i->next) list.push_back(i);
    return list;
  }
  uint16_t& fuel() { return g_player_ship->item_counts[kItemFuel]; }

  DynamicObject* station_ = nullptr;
};

// ---- the jump check ----

TEST_F(Anomalies, AJumpStartsFarEnoughBeyondTheExitPointAndTheCapitalShipPaysForIt) {
  struct Row {
    const char* what;
    bool capital;
    int32_t beyond_exit;  // how far the ship lies beyond the exit point
    int enm;              // the ENM aboard (ready: the debug log is open)
    int fuel_before, fuel_after;
    bool surface;
    int allowed;
  } rows[] = {
      {"700,000 beyond: too near", false, 700000, 0, 300, 300, false, 0},
      {"900,000 beyond", false, 900000, 0, 300, 300, false, 1},
      {"on a planet surface", false, 900000, 0, 300, 300, true, 0},
      {"the capital ship, 9 units with the ENM", true, 900000, 1, 9, 9, false, 0},
      {"the capital ship, 10 units with the ENM", true, 900000, 1, 10, 0, false, 1},
      {"the capital ship pays the drive's cost", true, 900000, 0, 300, 245, false, 1},
      {"the capital ship, 54 units for 55", true, 900000, 0, 54, 54, false, 0},
      {"the capital ship, too near: nothing paid", true, 700000, 1, 300, 300, false, 0},
  };
  constexpr int32_t kRadius = 100000;  // the exit point 1,000,000 short of the station
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DynamicObject* ship = r.capital ? own_craft(kCraftCapitalShip, "DREADHULL") : spawn("DREADHULL");
    ship_and_station(10 * kRadius + r.beyond_exit, kRadius, ship);
    g_player_ship->item_counts[kEnmItem] = static_cast<uint16_t>(r.enm);
    fuel() = static_cast<uint16_t>(r.fuel_before);
    region_.surface_kind = r.surface ? 7 : 0;
    EXPECT_EQ(hyperjump_check(ship), r.allowed);
    EXPECT_EQ(fuel(), r.fuel_after);
    region_.surface_kind = 0;
    // The capital ship's record joins the region again next row; the others stay till the end.
    if (r.capital) region_remove_object(&region_, ship, 1);
  }
}

TEST_F(Anomalies, NoCostOrNoNavigationObjectRefusesTheJump) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  fuel() = 300;
  EXPECT_EQ(hyperjump_check(ship), 0) << "steering for itself";
  ship_and_station(5000000, 1000, ship);
  g_player_ship->systems[39].SetCondition(19);  // the drive too damaged: cost 0
  ASSERT_EQ(jump_fuel_cost(), 0);
  EXPECT_EQ(hyperjump_check(ship), 0);
  EXPECT_EQ(fuel(), 300);
  g_player_ship->systems[39].SetCondition(100);
  EXPECT_EQ(hyperjump_check(ship), 1);
  EXPECT_EQ(fuel(), 245);
}

// ---- the glows ----

TEST_F(Anomalies, TheGlowsLieAheadOfTheShipAndShortOfTheExitCappedAtSixteenMillion) {
  DynamicObject* ship = ship_and_station(40000000, 2000000);
  HyperspaceAnomaly* a = anomaly_new(ship, 15000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(region_.anomalies, a);
  EXPECT_EQ(a->state, kAnomalyCreated);
  EXPECT_EQ(a->entry_glow, nullptr);
  const int elements = group_->element_count;
  anomaly_build_glows(a, ship);
  ASSERT_EQ(a->state, kAnomalyGlowsBuilt);
  EXPECT_EQ(a->radius, ship->radius);
  EXPECT_NEAR(a->entry_glow->position.x, 5 * ship->radius, 2);
  EXPECT_NEAR(a->exit_glow->position.x, 40000000 - 16000000, 2);
  EXPECT_EQ(a->exit_glow->position.y, 0);
  // Both on the region's effect list, drawn as animated billboards of the hyper frames.
  EXPECT_EQ(group_->element_count, elements + 2);
  const std::vector<const RenderItem*> list = effects();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0], a->exit_glow);
  EXPECT_EQ(list[1], a->entry_glow);
  const GlowNode& g = *a->entry_glow;
  EXPECT_EQ(g.flags, 0x4Cu);
  EXPECT_EQ(g.colour, kAnimHyper);
  EXPECT_EQ(g.radius, ship->radius >> 5);
  EXPECT_EQ(g.count, 5);
  EXPECT_EQ(g.start_state, -128);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g.indices[k], group_->point_count + k % 4);
  EXPECT_EQ(g.uv[2].u, 127);
  EXPECT_EQ(g.uv[2].v, 127);
  // A second build changes nothing.
  const Vec3 exit = a->exit_glow->position;
  anomaly_build_glows(a, ship);
  EXPECT_EQ(group_->element_count, elements + 2);
  EXPECT_EQ(a->exit_glow->position.x, exit.x);
}

// ---- the state machine ----

TEST_F(Anomalies, AnAnomalyOpensFlickersForItsDurationClosesAndIsGone) {
  DynamicObject* ship = ship_and_station(40000000, 100000);
  ClassRecord cls = class_named("DREADHULL");
  cls.projectile_speed = 4321;
  ship->object_class = ship->class_record = &cls;
  HyperspaceAnomaly* a = anomaly_new(ship, 1000);
  ship->anomaly = a;
  anomaly_build_glows(a, ship);
  ship->speed = 0;
  std::vector<int> frames;
  anomaly_update(&region_, 100);
  frames.push_back(frame(a));
  a->state = kAnomalyOpening;  // the ship faces the entry glow
  crt_srand(77);
  const int ms = 100;
  int updates = 0;
  while (region_.anomalies && updates < 100) {
    const bool open = a->state == kAnomalyOpen;
    anomaly_update(&region_, ms);
    ++updates;
    if (region_.anomalies) frames.push_back(frame(a));
    if (open) {
      EXPECT_LE(a->elapsed_ms, 1000);
    }
  }
  ASSERT_EQ(region_.anomalies, nullptr);
  // 16 while the ship turns, 15 down to 2, held at 2 as the anomaly opens, ten updates of
  // flicker (1, 0, then draws of the game's generator), then up to 18.
  std::vector<int> expected{16};
  for (int f = 15; f >= 2; --f) expected.push_back(f);
  expected.push_back(2);
  crt_srand(77);
  int f = 2;
  for (int k = 0; k < 10; ++k) {
    f = f == 0 ? crt_rand() % 3 : f - 1;
    expected.push_back(f);
  }
  for (++f; f <= 18; ++f) expected.push_back(f);
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(ship->anomaly, nullptr);
  EXPECT_EQ(ship->speed, 4321) << "restored from the class";
  EXPECT_NE(debug_log_text().find(" leaving hyperspace\n"), std::string::npos);
  for (const RenderItem* i : effects()) EXPECT_TRUE(i->flags & kObjectFlagBase) << "no glow left";
}

TEST_F(Anomalies, ADurationOfZeroClosesAfterTheFirstOpenUpdate) {
  DynamicObject* ship = ship_and_station(40000000, 100000);
  HyperspaceAnomaly* a = anomaly_new(ship, 0);
  anomaly_build_glows(a, ship);
  a->state = kAnomalyOpen;
  anomaly_update(&region_, 16);
  EXPECT_EQ(a->state, kAnomalyClosing);
  EXPECT_EQ(a->elapsed_ms, 0);
}

TEST_F(Anomalies, TwoAnomaliesRunApartAndRemovingOneKeepsTheOther) {
  DynamicObject* first_ship = ship_and_station(40000000, 100000);
  DynamicObject* second_ship = spawn("DREADHULL", Vec3{0, 100000, 0});
  object_set_target(second_ship, station_);
  HyperspaceAnomaly* first = anomaly_new(first_ship, 0);
  HyperspaceAnomaly* second = anomaly_new(second_ship, 100000);
  first_ship->anomaly = first;
  second_ship->anomaly = second;
  anomaly_build_glows(first, first_ship);
  anomaly_build_glows(second, second_ship);
  ASSERT_EQ(region_.anomalies, second);
  ASSERT_EQ(second->next, first);
  first->state = kAnomalyClosing;
  second->state = kAnomalyOpen;
  for (int k = 0; k < 40 && region_.anomalies->next; ++k) anomaly_update(&region_, 100);
  EXPECT_EQ(region_.anomalies, second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(second->state, kAnomalyOpen);
  EXPECT_EQ(second_ship->anomaly, second);
  EXPECT_EQ(first_ship->anomaly, nullptr);
  // Now the head goes.
  second->state = kAnomalyFinished;
  anomaly_update(&region_, 100);
  EXPECT_EQ(region_.anomalies, nullptr);
  EXPECT_EQ(second_ship->anomaly, nullptr);
}

// Everything that travels in a finished anomaly is let go, wherever it flies; a speed value is
// restored from the class only where it is 0.
TEST_F(Anomalies, TheTravellersAreLetGoInEveryActiveRegion) {
  RegionRecord other{};
  region_record_clear(&other);
  other.locale_name = "OTHERSPACE";
  Mesh* other_group = mesh_new();
  other.group = other_group;
  region_.next = &other;
  ClassRecord cls = class_named("DREADHULL");
  cls.projectile_speed = 4321;
  DynamicObject* ship = ship_and_station(40000000, 100000);
  DynamicObject* moving = spawn("DREADHULL", Vec3{0, 50000, 0});
  DynamicObject* elsewhere = dynamic_init(new DynamicObject, &other, type_of("DREADHULL"), nullptr);
  region_add_object(&other, elsewhere, nullptr);
  HyperspaceAnomaly* a = anomaly_new(ship, 0);
  anomaly_build_glows(a, ship);
  for (DynamicObject* o : {ship, moving, elsewhere}) {
    o->anomaly = a;
    o->object_class = o->class_record = &cls;
  }
  ship->speed = 0;
  moving->speed = 99;
  elsewhere->speed = 0;
  a->state = kAnomalyFinished;
  anomaly_update(&region_, 100);
  EXPECT_EQ(ship->anomaly, nullptr);
  EXPECT_EQ(moving->anomaly, nullptr);
  EXPECT_EQ(elsewhere->anomaly, nullptr);
  EXPECT_EQ(ship->speed, 4321);
  EXPECT_EQ(moving->speed, 99);
  EXPECT_EQ(elsewhere->speed, 4321);
  region_.next = nullptr;
  region_unload(&other);
  mesh_free(other_group);
}

TEST_F(Anomalies, TheTeardownFreesAnomaliesWithTheirGlowsAndLinks) {
  DynamicObject* ship = ship_and_station(40000000, 100000);
  HyperspaceAnomaly* a = anomaly_new(ship, 1000);
  ship->anomaly = a;
  anomaly_build_glows(a, ship);
  CraftRecord& capital = g_craft[kCraftCapitalShip];
  capital.anomaly = a;  // aboard nowhere, yet linked
  anomalies_free(&region_);
  EXPECT_EQ(region_.anomalies, nullptr);
  EXPECT_EQ(ship->anomaly, nullptr);
  EXPECT_EQ(capital.anomaly, nullptr);
  for (const RenderItem* i : effects()) EXPECT_TRUE(i->flags & kObjectFlagBase) << "no glow left";
}

}  // namespace
