// Every rate the game scales by the frame time comes out the same over a second however the
// second is cut into frames: 10 ms (a fast machine), 16, 40 (a headless run) and 100 ms (the
// game's first frame, for which the formulas were written). Damaged systems and low power
// settings are among the rows, where a share of a short frame is smallest.
#include <map>

#include "ai/ai.h"
#include "shell/flightcontrols.h"
#include "shell/mainloop.h"
#include "tests/game/world/combat_fixture.h"
#include "world/craftsystems.h"
#include "world/rates.h"
#include "world/weapons.h"

namespace {

constexpr int kCuts[] = {10, 16, 40, 100};

// What the rates run on: the capital ship and interceptor 1 in flight, someone else's ship, two
// bases whose shields mend by the 50-ms and the 75-ms tick gate, and what the ship scans and
// beams. Apart, so that nothing stands in another's way.
struct Rig {
  CraftRecord* ship = nullptr;
  CraftRecord* craft = nullptr;
  DynamicObject* other = nullptr;
  DynamicObject* gate50 = nullptr;
  DynamicObject* gate75 = nullptr;
  DynamicObject* target = nullptr;
  PlayerShip* p = nullptr;
  RegionRecord* region = nullptr;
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

// The capital ship's consumables with nothing in store, its drive on at normal efficiency
// (as a reset leaves it) with energy for long.
void consumables(Rig& r) {
  CraftRecord* s = r.ship;
  craft_reset_state(s);
  for (int16_t code : {58, 67, 71, 332}) r.p->item_counts[code] = 0;
  s->cloak_level = 0;
  s->shield_setting = 0;
  s->shield_energy = 0;
  s->shield_reserve = 0;
  s->radiation = 0;
  s->drive_available = 1;
  s->drive_energy = 1000000;
  s->tow = nullptr;
}

void reserve(Rig& r, int32_t shield_energy) {
  consumables(r);
  r.ship->shield_setting = 20;
  r.ship->shield_energy = shield_energy;
  r.ship->shield_reserve = 9000;
}

// Someone else's ship, its timers long, its systems at the condition, no decision to take.
void other(Rig& r, int8_t condition) {
  DynamicObject* o = r.other;
  o->integrity_drive = o->integrity_530 = o->integrity_531 = o->integrity_532 = condition;
  o->hull = condition;
  o->think_ms = 1000000;
  o->gun_timer = 100000;
  o->jump_timer = 100000;
  o->recharge_rest = o->jump_rest = 0;
  o->spin_rate = 0;
  o->velocity = Vec3{};
  o->target = nullptr;
  object_place_facing(o, o->position, vec_add(o->position, Vec3{1000, 0, 0}));
}

void base(DynamicObject* o) {
  o->shield = 1;
  o->shield_max = 30000;
  o->think_ms = 1000000;
  std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
}

// The ship's target far away, its scan not begun.
void scan(Rig& r, uint8_t pulse) {
  DynamicObject* t = r.target;
  t->scan_progress = 0;
  t->scan_rest = 0;
  t->radar_display = pulse;
  t->pulse_ms = 0;
  t->think_ms = 1000000;
  r.ship->hud_target = t;
  r.ship->target_lock = 0;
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
void consumables_frame(Rig&, int) { capital_ship_consumables(); }
// As the frame loop runs the world: the gates take the frame, the object is updated, and the
// gates give up the periods they held.
void update(DynamicObject* o, int ms) {
  tick_gates_advance();
  dynamic_update(o, ms);
  tick_gates_reduce();
}
void other_frame(Rig& r, int ms) { update(r.other, ms); }
void brake_frame(Rig& r, int ms) { object_velocity_damp(r.other, ms); }
// Over the ground only while it lands.
void landing_frame(Rig& r, int ms) {
  r.region->surface_kind = 7;
  action_land(r.other, ms);
  r.region->surface_kind = 0;
}
void gate50_frame(Rig& r, int ms) { update(r.gate50, ms); }
void gate75_frame(Rig& r, int ms) { update(r.gate75, ms); }
void beam_frame(Rig& r, int) {
  Matrix34 aim;
  matrix_identity(&aim);
  r.target->frame_start_position = r.target->position;
  random_weapon_fire(r.ship, aim);
}
// As the frame loop runs them: the own craft's systems, then the world.
void scan_frame(Rig& r, int ms) {
  craft_systems_update(r.ship);
  update(r.target, ms);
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
    // The capital ship's consumables.
    {"the capital ship's radiation, falling, cloak at 40 %",
     1000, 1,
     [](Rig& r) {
       consumables(r);
       r.ship->radiation = 100000;
       r.p->systems[20].condition = 40;
     },
     consumables_frame, [](const Rig& r) -> int64_t { return r.ship->radiation; }},
    {"the shield reserve at full shield energy", 1000, 1, [](Rig& r) { reserve(r, 50000); }, consumables_frame,
     [](const Rig& r) -> int64_t { return r.ship->shield_reserve; }},
    {"the shield reserve at low shield energy", 1000, 1, [](Rig& r) { reserve(r, 2000); }, consumables_frame,
     [](const Rig& r) -> int64_t { return r.ship->shield_reserve; }},
    {"the drive energy at the best efficiencies",
     1000, 1,
     [](Rig& r) {
       consumables(r);
       r.ship->drive_efficiency_1 = r.ship->drive_efficiency_2 = 500;
     },
     consumables_frame, [](const Rig& r) -> int64_t { return r.ship->drive_energy; }},
    // Someone else's ship: recharge and jump charge by damaged systems, mending by the gates.
    {"another ship's gun recharge, weapons at 55 %", 1000, 1, [](Rig& r) { other(r, 55); }, other_frame,
     [](const Rig& r) -> int64_t { return r.other->gun_timer; }},
    {"another ship's jump charge, drive at 55 %", 1000, 1, [](Rig& r) { other(r, 55); }, other_frame,
     [](const Rig& r) -> int64_t { return r.other->jump_timer; }},
    {"a base's shields mending by the 50-ms gate", 1000, 1, [](Rig& r) { base(r.gate50); }, gate50_frame,
     [](const Rig& r) -> int64_t { return r.gate50->shield; }},
    {"a base's shields mending by the 75-ms gate", 1000, 1, [](Rig& r) { base(r.gate75); }, gate75_frame,
     [](const Rig& r) -> int64_t { return r.gate75->shield; }},
    {"a tumbling ship's spin",
     1000, 5,
     [](Rig& r) {
       other(r, 100);
       r.other->spin_axis = Vec3{0, 0, kFixedOne30};
       r.other->spin_rate = 0x4000;
     },
     other_frame, [](const Rig& r) -> int64_t { return r.other->spin_rate; }},
    {"the brake of a ship moving backward",
     1000, 10,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{-75000, 0, 0};
     },
     brake_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; }},
    {"the brake of a ship coming in to land",
     1000, 10,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{400000, 0, 0};
     },
     landing_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; }},
    // The capital ship at its target.
    {"the beam's damage",
     1000, 1,
     [](Rig& r) {
       r.target->shield = r.target->shield_max = 30000;
       g_beam_cooldown = 0;
       g_beam_damage_rest = 0;
     },
     beam_frame, [](const Rig& r) -> int64_t { return r.target->shield; }},
    {"the scan of a far friend", 1000, 1, [](Rig& r) { scan(r, 0); }, scan_frame,
     [](const Rig& r) -> int64_t { return r.target->scan_progress; }},
    {"the scan of a far friend through its scan pulse", 2000, 1, [](Rig& r) { scan(r, 1); }, scan_frame,
     [](const Rig& r) -> int64_t { return r.target->scan_progress; }},
};

class FrameRates : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    // Scans finish at once while the debug log is open.
    log_ = g_log_file;
    g_log_file = nullptr;
    rig_.p = g_player_ship;
    rig_.region = &region_;
    rig_.ship = own_craft(kCraftCapitalShip, "DREADHULL");
    rig_.ship->object_class->eye = Vec3{};
    rig_.craft = own_craft(kInterceptorFirst, "INTERCEPTOR", Vec3{0, 0, 4000000});
    rig_.other = theirs("SCORPION", Vec3{0, 4000000, 0});
    rig_.gate50 = theirs("BASE", Vec3{0, -4000000, 0});
    retype(rig_.gate50, 26);
    rig_.gate75 = theirs("BASE", Vec3{0, 0, -4000000});
    retype(rig_.gate75, 24);
    rig_.target = ours("ZERATHA", Vec3{3000000, 0, 0});
    std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
  }
  void TearDown() override {
    g_log_file = log_;
    g_frame_ms = 100;
    g_beam_cooldown = 0;
    g_beam_damage_rest = 0;
    std::fill(std::begin(g_tick_gates), std::end(g_tick_gates), 0);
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
