// Every rate the game scales by the frame time comes out the same over a second however the
// second is cut into frames: 10 ms (a fast machine), 16, 40 (a headless run) and 100 ms (the
// game's first frame, for which the formulas were written). Damaged systems and low power
// settings are among the rows, where a share of a short frame is smallest.
#include <map>

#include "shell/flightcontrols.h"
#include "tests/game/world/combat_fixture.h"
#include "world/craftsystems.h"
#include "world/rates.h"

namespace {

constexpr int kCuts[] = {10, 16, 40, 100};

// What the rates run on: the capital ship and interceptor 1 in flight, apart.
struct Rig {
  CraftRecord* ship = nullptr;
  CraftRecord* craft = nullptr;
  PlayerShip* p = nullptr;
};

struct RateRow {
  const char* name;
  int ms;             // the time run: a second, or two where the rate saturates
  int64_t rounding;   // what the cuts may differ by
  void (*start)(Rig&);
  void (*frame)(Rig&, int ms);
  int64_t (*read)(const Rig&);
};

// ---- the starts ----

void capital_weapons(Rig& r, int condition, uint16_t power) {
  r.ship->weapon_energy = 0;
  r.p->systems[24].SetCondition(static_cast<int16_t>(condition));
  r.p->power[9] = power;
}

void capital_shields(Rig& r, int condition, uint16_t power) {
  r.ship->shield_max = r.ship->shield_setting = 4000;
  r.ship->shield_energy = 0;
  r.p->systems[52].SetCondition(static_cast<int16_t>(condition));
  r.p->power[8] = power;
}

// The interceptor's energy fresh, its drive engaged and full, its shields at the setting.
void interceptor(Rig& r, int16_t shield_setting, int32_t weapon_energy) {
  CraftRecord* c = r.craft;
  craft_reset_state(c);
  c->drive_engaged = 1;
  c->drive_energy = 100 * 1000000;
  c->energy_pool = 0;
  c->shield_max = 100;
  c->shield_setting = shield_setting;
  c->shield_energy = 0;
  c->weapon_energy = weapon_energy;
  c->forward_thrust = 0;
  c->velocity = Vec3{};
  c->throttle = 0;
}

// ---- the frames ----

void ship_frame(Rig& r, int) { craft_systems_update(r.ship); }
void craft_frame(Rig& r, int) { craft_systems_update(r.craft); }
void thrust_frame(Rig& r, int ms) {
  r.craft->forward_thrust = 1;
  r.craft->velocity = Vec3{};  // the demand is the same in every frame
  craft_flight_model(r.craft, ms);
  craft_systems_update(r.craft);
}

const RateRow kRates[] = {
    // The capital ship's weapon energy: the three cases and a damaged, starved one.
    {"the capital ship's weapon energy, weapons at 50 %, power 5", 2000, 0, [](Rig& r) { capital_weapons(r, 50, 5); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }},
    {"the capital ship's weapon energy, healthy, power 2", 2000, 0, [](Rig& r) { capital_weapons(r, 100, 2); }, ship_frame,
     [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }},
    {"the capital ship's weapon energy, healthy, full power", 1000, 0, [](Rig& r) { capital_weapons(r, 100, 5); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }},
    {"the capital ship's weapon energy, weapons at 10 %, power 2", 1000, 0, [](Rig& r) { capital_weapons(r, 10, 2); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }},
    {"the capital ship's shield energy, generator at 30 %, power 8", 2000, 0, [](Rig& r) { capital_shields(r, 30, 8); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->shield_energy; }},
    {"the capital ship's shield energy, healthy, power 3", 1000, 0, [](Rig& r) { capital_shields(r, 100, 3); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->shield_energy; }},
    // The interceptor's pool feeds its weapons and shields in proportion to their demands.
    {"the interceptor's weapon energy, charged from nothing", 1000, 0, [](Rig& r) { interceptor(r, 0, 0); }, craft_frame,
     [](const Rig& r) -> int64_t { return r.craft->weapon_energy; }},
    {"the interceptor's shields at a low setting, beside its weapons", 1000, 0, [](Rig& r) { interceptor(r, 30, 0); },
     craft_frame, [](const Rig& r) -> int64_t { return r.craft->shield_energy; }},
    {"the interceptor's drive, filling its pool", 1000, 0, [](Rig& r) { interceptor(r, 100, 0); }, craft_frame,
     [](const Rig& r) -> int64_t { return r.craft->drive_energy; }},
    {"the interceptor's shields under thrust", 2000, 0, [](Rig& r) { interceptor(r, 100, 30000); }, thrust_frame,
     [](const Rig& r) -> int64_t { return r.craft->shield_energy; }},
};

class FrameRates : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    // Scans finish at once while the debug log is open.
    log_ = g_log_file;
    g_log_file = nullptr;
    rig_.p = g_player_ship;
    rig_.ship = own_craft(kCraftCapitalShip, "DREADHULL");
    rig_.craft = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{0, 0, 4000000});
  }
  void TearDown() override {
    g_log_file = log_;
    g_frame_ms = 100;
    Combat::TearDown();
  }
  // The quantity after the row's time cut into frames of ms (the last frame takes what is
  // left), from the row's start.
  int64_t run(const RateRow& row, int ms) {
    row.start(rig_);
    for (int t = 0; t < row.ms; t += ms) {
      g_frame_ms = std::min(ms, row.ms - t);
      row.frame(rig_, g_frame_ms);
    }
    g_frame_ms = 100;
    return row.read(rig_);
  }

  Rig rig_;
  FILE* log_ = nullptr;
};

TEST_F(FrameRates, EveryRateComesOutTheSameInEveryCutOfItsTime) {
  for (const RateRow& row : kRates) {
    row.start(rig_);
    const int64_t before = row.read(rig_);
    std::map<int, int64_t> after;
    for (int ms : kCuts) after[ms] = run(row, ms);
    std::string cuts;
    for (const auto& [ms, value] : after) cuts += " " + std::to_string(ms) + " ms: " + std::to_string(value) + ";";
    SCOPED_TRACE(testing::Message() << row.name << " from " << before << " after " << row.ms << " ms of" << cuts);
    EXPECT_NE(after[100], before) << "the rate runs";
    for (int ms : kCuts) EXPECT_LE(std::abs(after[ms] - after[100]), row.rounding) << ms << "-ms frames";
  }
}

// The helpers' own edges, which the table's rates do not reach.
TEST(RateCarry, AddsUpToTheWholeQuotientDownwardAndRestartsARestThatDoesNotFit) {
  for (int ms : kCuts) {
    int64_t rest = 0, sum = 0;
    for (int t = 0; t < 1000; t += ms) sum += rate_carry(int64_t{7} * std::min(ms, 1000 - t), 300, &rest);
    EXPECT_EQ(sum, 7000 / 300) << ms << "-ms frames";
  }
  int64_t rest = 0;
  EXPECT_EQ(rate_carry(-5, 3, &rest), -2) << "rounded down, not toward zero";
  EXPECT_EQ(rest, 1);
  EXPECT_EQ(rate_carry(2, 3, &rest), 1);
  rest = 250;
  EXPECT_EQ(rate_carry(50, 100, &rest), 0) << "a rest of another denominator";
  EXPECT_EQ(rest, 50);
  rest = 0;
  EXPECT_EQ(rate_carry(static_cast<__int128>(INT64_MAX) * 8, 2, &rest), INT64_MAX);
  EXPECT_EQ(rate_carry(7, 0, &rest), 0);
}

TEST(RateSteps, CountWholeStepsAndKeepTheTimeShortOfTheNext) {
  int32_t leftover = 0;
  int steps = 0;
  for (int t = 0; t < 1000; t += 16) steps += rate_steps(std::min(16, 1000 - t), &leftover);
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(leftover, 0);
  EXPECT_EQ(rate_steps(450, &leftover), 4);
  EXPECT_EQ(leftover, 50);
  leftover = -7;
  EXPECT_EQ(rate_steps(120, &leftover), 1) << "a leftover out of its range counts from 0";
  EXPECT_EQ(leftover, 20);
  EXPECT_EQ(rate_steps(-5, &leftover), 0);
}

}  // namespace
