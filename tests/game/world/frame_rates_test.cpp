// Every rate the game scales by the frame time comes out over a second as its rule gives it for
// frames of 100 ms (the game's first frame, for which the formulas were written), however the
// second is cut into frames: 10 ms (a fast machine), 16, 40 (a headless run) and 100 ms. Each
// row's expected value is the rule's own at 100-ms frames, stepped here from its text, with the
// parts of a unit the rule cuts off each frame and without them: a rate that carries its cuts
// lands between the two. Damaged systems and low power settings are among the rows, where a
// share of a short frame is smallest.
#include <cmath>
#include <map>

#include "ai/ai.h"
#include "shell/flightcontrols.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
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

// The rule's value after n frames of 100 ms: with its cuts, and with every part of a unit kept.
struct Expect {
  int64_t cut;
  double whole;
};

struct RateRow {
  const char* name;
  int ms;             // the time run: a second, or two where the rate saturates
  int64_t rounding;   // what a cut may lie outside the rule's two values
  void (*start)(Rig&);
  void (*frame)(Rig&, int ms);
  int64_t (*read)(const Rig&);
  Expect (*rule)(const Rig&, int n);  // from the start the row made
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
// Backing while it comes in to land, above the landing speed: both brakes, each with its own
// rest.
void both_brakes_frame(Rig& r, int ms) {
  landing_frame(r, ms);
  brake_frame(r, ms);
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

// ---- the rules at 100-ms frames ----

constexpr int kStepMs = 100;

// The capital ship's weapon energy: r := condition of system 24 x power of consumer 9 x frame
// / 5000; energy += (30000 - energy) x r / 150 + 1, held to 0..30000.
Expect capital_weapons_rule(const Rig& r, int n) {
  const int64_t cp = int64_t{r.p->systems[24].Condition()} * r.p->PowerLevel(9) * kStepMs;
  int64_t cut = r.ship->weapon_energy;
  double whole = static_cast<double>(cut);
  for (int i = 0; i < n; ++i) {
    cut = std::clamp<int64_t>(cut + (30000 - cut) * (cp / 5000) / 150 + 1, 0, 30000);
    whole = std::min(whole + (30000 - whole) * (cp / 5000.0) / 150 + 1, 30000.0);
  }
  return {cut, whole};
}

// The capital ship's shield energy E: r := condition of system 52 x power of consumer 8 x
// frame / 5000; E += (T - E) x r / 1000 + 1 with T = setting x 50000 / maximum, held to 0..50000.
Expect capital_shields_rule(const Rig& r, int n) {
  const int64_t cp = int64_t{r.p->systems[52].Condition()} * r.p->PowerLevel(8) * kStepMs;
  const int64_t target = int64_t{r.ship->shield_setting} * 50000 / r.ship->shield_max;
  int64_t cut = r.ship->shield_energy;
  double whole = static_cast<double>(cut);
  for (int i = 0; i < n; ++i) {
    cut = std::clamp<int64_t>(cut + (target - cut) * (cp / 5000) / 1000 + 1, 0, 50000);
    whole = std::min(whole + (target - whole) * (cp / 5000.0) / 1000 + 1, 50000.0);
  }
  return {cut, whole};
}

// A small craft's energy model, one 100-ms frame at a time, every counter at scale 256: the
// thrust asks `thrust` a frame (the speed model's u), the weapons (30000 - W + 3) / 4, the shields
// |T - E| (a rate of 200 ms, rounded up); the drive fills the pool by (32767 - pool) x frame /
// 1000 from its energy; the pool pays the demands, in full or each the same fraction
// (pool x 65536 / sum - 1); the shields move by (paid + 4) / 5 toward T, the weapons gain theirs.
struct SmallCraft {
  int64_t pool, drive, shields, weapons;
};
SmallCraft small_craft_rule(const CraftRecord* c, int n, int64_t thrust) {
  SmallCraft s{c->energy_pool, c->drive_energy, c->shield_energy, c->weapon_energy};
  const int64_t target = c->shield_max ? int64_t{c->shield_setting} * 50000 / c->shield_max : 0;
  for (int i = 0; i < n; ++i) {
    const int64_t weapons = std::max<int64_t>((30000 - s.weapons + 3) / 4, 0);
    s.shields = std::max<int64_t>(s.shields, 0);
    const int64_t gap = std::abs(target - s.shields);
    const int64_t shields = gap >= 1 ? (kStepMs * gap + 199) / 200 : 0;
    const int64_t d = std::min((32767 - s.pool) * kStepMs / 1000, s.drive);
    s.drive -= d;
    s.pool += d;
    const int64_t asked[3] = {weapons, shields, std::max<int64_t>(thrust, 0)};
    const int64_t sum = asked[0] + asked[1] + asked[2];
    int64_t paid[3] = {asked[0], asked[1], asked[2]};
    if (sum > s.pool) {
      const int64_t f = (s.pool << 16) / sum - 1;
      for (int k = 0; k < 3; ++k) paid[k] = (f * asked[k]) >> 16;
      s.pool = 0;
    } else {
      s.pool -= sum;
    }
    s.pool = std::min<int64_t>(s.pool, 32767);
    s.shields += (target > s.shields ? 1 : -1) * ((paid[1] + 4) / 5);
    s.weapons += paid[0];
    s.shields = std::clamp<int64_t>(s.shields, 0, 50000);
    s.weapons = std::clamp<int64_t>(s.weapons, 0, 30000);
  }
  return s;
}
Expect exact(int64_t v) { return {v, static_cast<double>(v)}; }
// The thrust's demand u of the speed model at rest: acceleration x 8 x (vmax - 1) / vmax, with
// vmax 1500000 x 1.5 in space.
int64_t thrust_at_rest(const CraftRecord* c) {
  constexpr int64_t kVmax = 1500000 + 1500000 / 2;
  return int64_t{c->object_class->acceleration} * 8 * (kVmax - 1) / kVmax;
}

// A quantity falling by per_ms x frame + 1 a frame, not below 0.
Expect falling_rule(int64_t from, double per_ms, int n) {
  int64_t cut = from;
  double whole = static_cast<double>(from);
  for (int i = 0; i < n; ++i) {
    cut = std::max<int64_t>(cut - static_cast<int64_t>(per_ms * kStepMs) - 1, 0);
    whole = std::max(whole - per_ms * kStepMs - 1, 0.0);
  }
  return {cut, whole};
}

// A quantity losing keep_lost / keep_of of itself each frame (cut toward zero), and 0 once it
// lies inside +-stops.
Expect decay_rule(int64_t from, int lost, int of, int n, int64_t stops = 0) {
  int64_t cut = from;
  for (int i = 0; i < n; ++i) {
    cut -= cut * lost / of;
    if (std::abs(cut) < stops) cut = 0;
  }
  double whole = from * std::pow(1.0 - double(lost) / of, n);
  if (std::abs(whole) < stops) whole = 0;
  return {cut, whole};
}

// Both brakes a step: coming in to land it keeps 19 / 20, backing 13 / 15.
Expect both_brakes_rule(const Rig& r, int n) {
  int64_t cut = r.other->velocity.x;
  for (int i = 0; i < n; ++i) {
    cut -= cut / 20;
    cut -= cut * 2 / 15;
  }
  return {cut, r.other->velocity.x * std::pow(19.0 / 20 * 13 / 15, n)};
}

// The scan of the ship's target: amount B := (c12 + 20) x (c3 + 20) x (c13 + 50) / 1000 x 2
// (no lock) x 10, x (level + 100) with the research engineer on station; each frame
// q := (pulse + 1) x frame / k (k 8 when the target treats the ship as a friend, else 1),
// q := radius x q / 31, progress += B x q / (distance + 31); the pulse rises by one a frame and
// is 0 after 32.
Expect scan_rule(const Rig& r, int n) {
  const PlayerShip* p = r.p;
  int64_t b = int64_t{p->systems[12].Condition() + 20} * (p->systems[3].Condition() + 20) *
              (p->systems[13].Condition() + 50) / 1000 * 2 * 10;
  const CrewMember* research = p->Person(7);
  if (research && research->Post() == 301) b *= research->Level() + 100;
  const Vec3 d = vec_sub(r.target->position, r.ship->position);
  const int64_t distance = vec_length(d.x, d.y, d.z) + 31;
  const int64_t radius = r.target->radius;
  const int k = object_is_friendly(r.target, r.ship) ? 8 : 1;
  int pulse = r.target->radar_display;
  int64_t cut = r.target->scan_progress;
  double whole = static_cast<double>(cut);
  for (int i = 0; i < n; ++i) {
    const int64_t q = radius * ((pulse + 1) * kStepMs / k) / 31;
    cut += b * q / distance;
    whole += double(b) * radius * (pulse + 1) * kStepMs / k / 31 / distance;
    if (pulse != 0) pulse = pulse >= 32 ? 0 : pulse + 1;
  }
  return {cut, whole};
}

const RateRow kRates[] = {
    // The capital ship's weapon energy: the three cases and a damaged, starved one.
    {"the capital ship's weapon energy, weapons at 50 %, power 5", 2000, 1, [](Rig& r) { capital_weapons(r, 50, 5); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }, capital_weapons_rule},
    {"the capital ship's weapon energy, healthy, power 2", 2000, 1, [](Rig& r) { capital_weapons(r, 100, 2); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }, capital_weapons_rule},
    {"the capital ship's weapon energy, healthy, full power", 1000, 1, [](Rig& r) { capital_weapons(r, 100, 5); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }, capital_weapons_rule},
    {"the capital ship's weapon energy, weapons at 10 %, power 2", 1000, 1, [](Rig& r) { capital_weapons(r, 10, 2); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->weapon_energy; }, capital_weapons_rule},
    {"the capital ship's shield energy, generator at 30 %, power 8", 2000, 1, [](Rig& r) { capital_shields(r, 30, 8); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->shield_energy; }, capital_shields_rule},
    {"the capital ship's shield energy, healthy, power 3", 1000, 1, [](Rig& r) { capital_shields(r, 100, 3); },
     ship_frame, [](const Rig& r) -> int64_t { return r.ship->shield_energy; }, capital_shields_rule},
    // The interceptor's pool feeds its weapons and shields in proportion to their demands.
    {"the interceptor's weapon energy, charged from nothing", 1000, 0, [](Rig& r) { interceptor(r, 0, 0); }, craft_frame,
     [](const Rig& r) -> int64_t { return r.craft->weapon_energy; },
     [](const Rig& r, int n) { return exact(small_craft_rule(r.craft, n, 0).weapons); }},
    {"the interceptor's shields at a low setting, beside its weapons", 1000, 0, [](Rig& r) { interceptor(r, 30, 0); },
     craft_frame, [](const Rig& r) -> int64_t { return r.craft->shield_energy; },
     [](const Rig& r, int n) { return exact(small_craft_rule(r.craft, n, 0).shields); }},
    {"the interceptor's drive, filling its pool", 1000, 0, [](Rig& r) { interceptor(r, 100, 0); }, craft_frame,
     [](const Rig& r) -> int64_t { return r.craft->drive_energy; },
     [](const Rig& r, int n) { return exact(small_craft_rule(r.craft, n, 0).drive); }},
    {"the interceptor's shields under thrust", 2000, 0, [](Rig& r) { interceptor(r, 100, 30000); }, thrust_frame,
     [](const Rig& r) -> int64_t { return r.craft->shield_energy; },
     [](const Rig& r, int n) { return exact(small_craft_rule(r.craft, n, thrust_at_rest(r.craft)).shields); }},
    // The capital ship's consumables: the radiation falls by 2 x frame x condition of system 20
    // / 300 + 1, the shield reserve by shield energy x frame / 1000000 + 1, the drive energy by
    // 10 x frame / each efficiency.
    {"the capital ship's radiation, falling, cloak at 40 %", 1000, 0,
     [](Rig& r) {
       consumables(r);
       r.ship->radiation = 100000;
       r.p->systems[20].condition = 40;
     },
     consumables_frame, [](const Rig& r) -> int64_t { return r.ship->radiation; },
     [](const Rig& r, int n) { return falling_rule(r.ship->radiation, 2.0 * r.p->systems[20].condition / 300, n); }},
    {"the shield reserve at full shield energy", 1000, 0, [](Rig& r) { reserve(r, 50000); }, consumables_frame,
     [](const Rig& r) -> int64_t { return r.ship->shield_reserve; },
     [](const Rig& r, int n) { return falling_rule(r.ship->shield_reserve, r.ship->shield_energy / 1e6, n); }},
    {"the shield reserve at low shield energy", 1000, 0, [](Rig& r) { reserve(r, 2000); }, consumables_frame,
     [](const Rig& r) -> int64_t { return r.ship->shield_reserve; },
     [](const Rig& r, int n) { return falling_rule(r.ship->shield_reserve, r.ship->shield_energy / 1e6, n); }},
    {"the drive energy at the best efficiencies", 1000, 0,
     [](Rig& r) {
       consumables(r);
       r.ship->drive_efficiency_1 = r.ship->drive_efficiency_2 = 500;
     },
     consumables_frame, [](const Rig& r) -> int64_t { return r.ship->drive_energy; },
     [](const Rig& r, int n) {
       const int64_t e1 = r.ship->drive_efficiency_1, e2 = r.ship->drive_efficiency_2;
       return Expect{r.ship->drive_energy - n * (10 * kStepMs / e1 + 10 * kStepMs / e2),
                     r.ship->drive_energy - n * (10.0 * kStepMs / e1 + 10.0 * kStepMs / e2)};
     }},
    // Someone else's ship: the gun recharge and the jump charge fall by frame x the weapons' or
    // the drive's condition / 100.
    {"another ship's gun recharge, weapons at 55 %", 1000, 0, [](Rig& r) { other(r, 55); }, other_frame,
     [](const Rig& r) -> int64_t { return r.other->gun_timer; },
     [](const Rig& r, int n) { return exact(r.other->gun_timer - n * kStepMs * r.other->integrity_530 / 100); }},
    {"another ship's jump charge, drive at 55 %", 1000, 0, [](Rig& r) { other(r, 55); }, other_frame,
     [](const Rig& r) -> int64_t { return r.other->jump_timer; },
     [](const Rig& r, int n) { return exact(r.other->jump_timer - n * kStepMs * r.other->integrity_drive / 100); }},
    // A point for each period of the gate: a frame longer than the period holds more than one
    // (at 100-ms frames the rule mended one a frame, and the gate's count grew without end).
    {"a base's shields mending by the 50-ms gate", 1000, 1, [](Rig& r) { base(r.gate50); }, gate50_frame,
     [](const Rig& r) -> int64_t { return r.gate50->shield; },
     [](const Rig& r, int n) { return exact(r.gate50->shield + n * kStepMs / 50); }},
    {"a base's shields mending by the 75-ms gate", 1000, 1, [](Rig& r) { base(r.gate75); }, gate75_frame,
     [](const Rig& r) -> int64_t { return r.gate75->shield; },
     [](const Rig& r, int n) { return exact(r.gate75->shield + n * kStepMs / 75); }},
    // A tumble loses rate x frame / 1000 a frame and stops inside +-16; the brakes take
    // velocity x frame / 750 (moving backward) and / 2000 (coming in to land).
    {"a tumbling ship's spin",
     1000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->spin_axis = Vec3{0, 0, kFixedOne30};
       r.other->spin_rate = 0x4000;
     },
     other_frame, [](const Rig& r) -> int64_t { return r.other->spin_rate; },
     [](const Rig& r, int n) { return decay_rule(r.other->spin_rate, 1, 10, n, 16); }},
    {"a slow tumble, to its stop",
     1000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->spin_axis = Vec3{0, 0, kFixedOne30};
       r.other->spin_rate = 40;
     },
     other_frame, [](const Rig& r) -> int64_t { return r.other->spin_rate; },
     [](const Rig& r, int n) { return decay_rule(r.other->spin_rate, 1, 10, n, 16); }},
    {"the brake of a ship moving backward",
     1000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{-75000, 0, 0};
     },
     brake_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; },
     [](const Rig& r, int n) { return decay_rule(r.other->velocity.x, 2, 15, n); }},
    {"the brake of a ship backing slowly, near its stop",
     3000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{-100, 0, 0};
     },
     brake_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; },
     [](const Rig& r, int n) { return decay_rule(r.other->velocity.x, 2, 15, n); }},
    {"the brake of a ship coming in to land",
     1000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{400000, 0, 0};
     },
     landing_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; },
     [](const Rig& r, int n) { return decay_rule(r.other->velocity.x, 1, 20, n); }},
    {"the brakes of a ship backing while it comes in to land",
     1000, 0,
     [](Rig& r) {
       other(r, 100);
       r.other->velocity = Vec3{-1000000, 0, 0};
     },
     both_brakes_frame, [](const Rig& r) -> int64_t { return r.other->velocity.x; }, both_brakes_rule},
    // The capital ship at its target: the beam hits for frame / 2 + 1 a frame.
    {"the beam's damage",
     1000, 0,
     [](Rig& r) {
       r.target->shield = r.target->shield_max = 30000;
       g_beam_cooldown = 0;
       g_beam_damage_rest = 0;
     },
     beam_frame, [](const Rig& r) -> int64_t { return r.target->shield; },
     [](const Rig& r, int n) { return exact(r.target->shield - n * (kStepMs / 2 + 1)); }},
    {"the scan of a far ship of ours", 1000, 1, [](Rig& r) { scan(r, 0); }, scan_frame,
     [](const Rig& r) -> int64_t { return r.target->scan_progress; }, scan_rule},
    {"the scan of a far ship of ours through its scan pulse", 2000, 1, [](Rig& r) { scan(r, 1); }, scan_frame,
     [](const Rig& r) -> int64_t { return r.target->scan_progress; }, scan_rule},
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
    rig_.other = theirs("STINGRAY", Vec3{0, 4000000, 0});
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

TEST_F(FrameRates, EveryRateComesOutAsItsRuleGivesItInEveryCutOfItsTime) {
  for (const RateRow& row : kRates) {
    row.start(rig_);
    const int64_t before = row.read(rig_);
    const Expect rule = row.rule(rig_, row.ms / kStepMs);
    std::map<int, int64_t> after;
    for (int ms : kCuts) after[ms] = run(row, ms);
    std::string cuts;
    for (const auto& [ms, value] : after) cuts += " " + std::to_string(ms) + " ms: " + std::to_string(value) + ";";
    SCOPED_TRACE(testing::Message() << row.name << " from " << before << " after " << row.ms << " ms of" << cuts
                                    << " the rule: " << rule.cut << " cut, " << rule.whole << " whole");
    EXPECT_NE(rule.cut, before) << "the rate runs";
    const double low = std::min<double>(rule.cut, rule.whole) - row.rounding;
    const double high = std::max<double>(rule.cut, rule.whole) + row.rounding;
    for (int ms : kCuts) {
      EXPECT_GE(after[ms], std::floor(low)) << ms << "-ms frames";
      EXPECT_LE(after[ms], std::ceil(high)) << ms << "-ms frames";
    }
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

TEST(RateDecayLoss, CutsTowardZeroAndCarriesWhatItCuts) {
  int64_t rest = 0;
  EXPECT_EQ(rate_decay_loss(-17, 9, 10, 100, &rest), -1) << "a step's tenth, cut toward zero";
  EXPECT_EQ(rate_decay_loss(-17, 9, 10, 100, &rest), -2) << "with the 0.7 the first step cut";
  // A value whose share of a 10-ms frame is a third of a unit still decays, by what a second of
  // 100-ms frames takes: 30 x (1 - 0.9^10) is 19.5.
  rest = 0;
  int32_t v = 30;
  for (int frame = 0; frame < 100; ++frame) v -= rate_decay_loss(v, 9, 10, 10, &rest);
  EXPECT_NEAR(v, 30 - 19.5, 1);
  // What is carried is of its value's sign: a value that changed its sign since starts from none.
  rest = 0;
  EXPECT_EQ(rate_decay_loss(-17, 9, 10, 100, &rest), -1);
  EXPECT_EQ(rate_decay_loss(13, 9, 10, 100, &rest), 1) << "1.3, not with the 0.7 cut from -17";
  EXPECT_EQ(rate_decay_loss(-17, 9, 10, 100, &rest), -1) << "1.7, not with the 0.3 cut from 13";
  for (int32_t ms : {0, -10}) EXPECT_EQ(rate_decay_loss(1000, 9, 10, ms, &rest), 0);
  EXPECT_EQ(rate_decay_loss(1000, 10, 10, 100, &rest), 0) << "nothing kept is no decay";
  EXPECT_EQ(rate_decay_loss(0, 9, 10, 100, &rest), 0);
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
