// The own craft's energy model, once a frame for each craft in flight: the sensors scan the
// current target, the drive (small craft) or the reactor (the capital ship) fills the energy
// pool, and the pool pays the weapons, the shields and the thrust.
#include "world/craftsystems.h"

#include <algorithm>
#include <cstdint>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "render/backdrop.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/rates.h"
#include "world/regions.h"

CarriedSlot carried_slot(const CraftRecord* craft) {
  if (!craft) return {};
  const int slot = craft->craft_slot;
  // The kind's slots, by the first kind the craft has.
  const struct {
    bool is;
    CarriedKind kind;
    int first, last;
  } kinds[] = {{craft->kind_interceptor != 0, CarriedKind::kInterceptor, kInterceptorFirst, kInterceptorLast},
               {craft->kind_shuttle != 0, CarriedKind::kShuttle, kShuttleFirst, kShuttleLast},
               {craft->kind_atv != 0, CarriedKind::kAtv, kAtvFirst, kAtvLast}};
  for (const auto& k : kinds) {
    if (!k.is) continue;
    if (slot < k.first || slot > k.last) return {};
    return {k.kind, slot - k.first};
  }
  return {};
}

namespace {

constexpr int32_t kPoolMax = 32767;
constexpr int32_t kShieldEnergyMax = 50000;
constexpr int32_t kWeaponEnergyMax = 30000;
constexpr int32_t kSystemsDriveEnergyPerCharge = 1000000;
constexpr int32_t kScaleOne = 256;
constexpr int32_t kScanSteps = 0x7fffff;
constexpr int32_t kScanDebugStart = 0x800000;
constexpr int kScanDoneAbove = 99;

constexpr int kCounterDrive = 0;
constexpr int kCounterWeapons = 1;
constexpr int kCounterShields = 2;

// The scanning systems of each kind of craft, and the capital ship's other systems.
constexpr int16_t kInterceptorScanSystems[3] = {3, 10, 14};
constexpr int16_t kShuttleScanSystems[3] = {1, 8, 7};
constexpr int16_t kShipScanSystems[3] = {12, 3, 13};
constexpr int16_t kShipReactorSystems[3] = {39, 38, 42};
constexpr int16_t kShipSunCollectors[2] = {44, 47};
constexpr int16_t kShipShieldSystem = 52;
constexpr int16_t kShipWeaponSystem = 24;
constexpr int16_t kConsumerShields = 8;
constexpr int16_t kConsumerWeapons = 9;

constexpr int kCrewLifeAbove = 30;
constexpr int kResearchSeesCloakedAbove = 75;
constexpr int kFriendlyScanDivisor = 8;
constexpr int32_t kProbeCoveragePerFactor = 25;

bool debug_log_open() { return gfx_debug_log(0) != nullptr; }

// The scan factor of the sensors before the crew: the systems' product, doubled or tripled by
// the target lock, times ten.
int64_t sensor_factor(const CraftRecord* c, int64_t systems) { return systems * (c->target_lock ? 3 : 2) * 10; }

// The craft's target while its scan is unfinished, else null.
DynamicObject* unscanned_target(const CraftRecord* c) {
  SpaceObject* t = c->hud_target;
  if (!t || !object_is_dynamic(t) || object_scan_percent(t) > kScanDoneAbove) return nullptr;
  return static_cast<DynamicObject*>(t);
}

// A crew member aboard whose life is above 30 multiplies the scan by their level.
int64_t crew_scan_factor(PlayerShip* p, int16_t pilot) {
  if (pilot == kNoPerson) return 1;
  const CrewMember* person = p->Person(static_cast<int16_t>(kFirstPilot + pilot));
  return person && person->Life() > kCrewLifeAbove ? person->Level() : 1;
}

void small_craft_scan(CraftRecord* c, PlayerShip* p) {
  DynamicObject* target = unscanned_target(c);
  if (!target || !p) return;
  // The sensors are the systems of the craft's own record: a slot of another kind has none.
  const CarriedSlot own = carried_slot(c);
  const ShipSystem* systems = nullptr;
  const int16_t* ids = nullptr;
  if (own.kind == CarriedKind::kShuttle) {
    systems = p->shuttles[own.index].systems;
    ids = kShuttleScanSystems;
  } else if (own.kind == CarriedKind::kInterceptor) {
    systems = p->interceptors[own.index].systems;
    ids = kInterceptorScanSystems;
  } else {
    return;
  }
  const int64_t product = int64_t{systems[ids[0]].Condition() + 30} * (systems[ids[1]].Condition() + 20) *
                          (systems[ids[2]].Condition() + 10) / 10000;
  int64_t b = sensor_factor(c, product);
  if (c->kind_shuttle) {
    b *= 2500;
    if (debug_log_open()) b *= 5;
    const int64_t coverage = region_probe_coverage(target->region) / kProbeCoveragePerFactor;
    if (coverage != 0) b *= coverage;
  } else {
    if (debug_log_open()) b *= 5;
    const auto n = static_cast<int16_t>(own.index);
    b *= crew_scan_factor(p, p->InterceptorPilot(n));
    b *= crew_scan_factor(p, p->InterceptorCopilot(n));
  }
  scan_advance(target, c, saturate32(b), 0);
}

// The reactor charge of a carried craft's own record, or null.
int16_t* reactor_charge_of(const CraftRecord* c, PlayerShip* p) {
  if (!p) return nullptr;
  const CarriedSlot own = carried_slot(c);
  switch (own.kind) {
    case CarriedKind::kInterceptor: return &p->interceptors[own.index].reactor_charge;
    case CarriedKind::kShuttle: return &p->shuttles[own.index].reactor_charge;
    case CarriedKind::kAtv: return &p->atvs[own.index].reactor_charge;
    case CarriedKind::kNone: break;
  }
  return nullptr;
}

// The drive charges the pool from the drive energy while it is engaged, for ms of time.
void drive_charge(CraftRecord* c, PlayerShip* p, int32_t ms) {
  const EnergyCounter& k = c->energy[kCounterDrive];
  int64_t d = 0;
  if (c->drive_engaged && k.scale != 0 && k.period != 0)
    d = (int64_t{kPoolMax - c->energy_pool} * kScaleOne / k.scale) * ms / k.period;
  d = std::clamp<int64_t>(d, 0, std::max(c->drive_energy, 0));
  c->drive_energy = saturate32(c->drive_energy - d);
  if (int16_t* charge = reactor_charge_of(c, p)) *charge = static_cast<int16_t>(c->drive_energy / kSystemsDriveEnergyPerCharge);
  c->energy_pool = saturate32(c->energy_pool + ((d * k.scale) >> 8));
}

// Pays the counters' demands from the pool: in full while it lasts, else every one the same
// fraction. A frame without demand pays nothing.
void distribute(CraftRecord* c) {
  int64_t sum = 0;
  for (const EnergyCounter& k : c->energy) sum += k.requested;
  if (sum == 0) {
    for (EnergyCounter& k : c->energy) k.delivered = 0;
    return;
  }
  if (sum <= c->energy_pool) {
    for (EnergyCounter& k : c->energy) {
      k.delivered = k.requested;
      k.requested = 0;
    }
    c->energy_pool = saturate32(c->energy_pool - sum);
    return;
  }
  const int64_t f = std::max<int64_t>((int64_t{std::max(c->energy_pool, 0)} << 16) / sum - 1, 0);
  for (EnergyCounter& k : c->energy) {
    k.delivered = saturate32((((f * k.requested) >> 16) * k.scale) >> 8);
    k.requested = 0;
  }
  c->energy_pool = 0;
}

// The shield energy the setting asks for.
int32_t shield_target(const CraftRecord* c) {
  return c->shield_max == 0 ? 0 : fixed_muldiv(c->shield_setting, kShieldEnergyMax, c->shield_max);
}

// Adds a demand to counter k, a rate scaled by ms when the counter has a period.
void add_usage(CraftRecord* c, int counter, int32_t amount, int32_t ms) {
  if (counter < 0 || counter >= kEnergyCounters || amount < 1) return;
  EnergyCounter& k = c->energy[counter];
  if (k.scale == 0) return;
  int64_t a = int64_t{amount} * kScaleOne / k.scale;
  if (k.period != 0) a = (ms * a + k.period - 1) / k.period;
  k.requested = saturate32(int64_t{k.requested} + a);
}

void hold_energies(CraftRecord* c) {
  c->shield_energy = std::clamp(c->shield_energy, 0, kShieldEnergyMax);
  c->weapon_energy = std::clamp(c->weapon_energy, 0, kWeaponEnergyMax);
}

// The whole demand a thrust counter's frames asked over the step, the part of a unit below a
// whole one kept for the next.
int32_t thrust_asked(CraftRecord* c, int k) {
  int64_t& asked = c->thrust_asked[k];
  const int64_t whole = asked / kRateStepMs;
  asked -= whole * kRateStepMs;
  return saturate32(whole);
}

// One step of a small craft's energy, as a frame of kRateStepMs has it: the thrust asks what its
// frames asked, the weapons and the shields a share of what they lack, the drive fills the pool,
// and the pool pays.
void small_craft_energy_step(CraftRecord* c, PlayerShip* p, bool armed) {
  add_usage(c, kCounterThrust, thrust_asked(c, 0), kRateStepMs);
  add_usage(c, kCounterRetro, thrust_asked(c, 1), kRateStepMs);
  if (armed) add_usage(c, kCounterWeapons, (kWeaponEnergyMax - c->weapon_energy + 3) / 4, kRateStepMs);
  c->shield_energy = std::max(c->shield_energy, 0);
  const int32_t target = shield_target(c);
  const bool raise = target > c->shield_energy;
  add_usage(c, kCounterShields, saturate32(raise ? int64_t{target} - c->shield_energy : int64_t{c->shield_energy} - target),
            kRateStepMs);
  drive_charge(c, p, kRateStepMs);
  distribute(c);
  c->energy_pool = std::min(c->energy_pool, kPoolMax);
  const int32_t shield_step = saturate32((int64_t{c->energy[kCounterShields].delivered} + 4) / 5);
  c->shield_energy = saturate32(raise ? int64_t{c->shield_energy} + shield_step : int64_t{c->shield_energy} - shield_step);
  if (armed) c->weapon_energy = saturate32(int64_t{c->weapon_energy} + c->energy[kCounterWeapons].delivered);
  hold_energies(c);
}

void small_craft_update(CraftRecord* c) {
  PlayerShip* p = g_player_ship;
  const bool armed = c->kind_atv || c->kind_interceptor;
  if (c->kind_shuttle || c->kind_interceptor) small_craft_scan(c, p);
  // The demands, the drive and the pool feed each other: stepped at one fixed time, they come
  // out the same however a second is cut into frames. The thrust's demand of a frame counts in
  // each step by the part of the step the frame takes.
  int32_t into = std::clamp(c->energy_step_ms, 0, kRateStepMs - 1);
  for (int32_t left = std::max(g_frame_ms, 0); left > 0;) {
    const int32_t span = std::min(left, kRateStepMs - into);
    for (int k = 0; k < 2; ++k) c->thrust_asked[k] += int64_t{c->thrust_usage[k]} * span;
    left -= span;
    into += span;
    if (into < kRateStepMs) break;
    into = 0;
    small_craft_energy_step(c, p, armed);
  }
  c->energy_step_ms = into;
}

int condition(PlayerShip* p, int16_t id) { return p->systems[id].Condition(); }

void capital_ship_scan(CraftRecord* c, PlayerShip* p) {
  DynamicObject* target = unscanned_target(c);
  if (!target) return;
  const int64_t product = int64_t{condition(p, kShipScanSystems[0]) + 20} * (condition(p, kShipScanSystems[1]) + 20) *
                          (condition(p, kShipScanSystems[2]) + 50) / 1000;
  int64_t b = sensor_factor(c, product);
  if (debug_log_open()) b *= 5;
  int see = 0;
  const CrewMember* research = p->Person(kResearchEngineer);
  if (research && research->Post() == kPostOnStation) {
    b *= research->Level() + 100;
    see = research->Level() > kResearchSeesCloakedAbove ? 1 : 0;
  }
  scan_advance(target, c, saturate32(b), see);
}

// One step of the capital ship's shield and weapon energy, as a frame of kRateStepMs has it:
// each closes a share of its gap, by its system's condition and its power allocation, and one
// unit more. Stepped at one fixed time, the shares and the units come out the same however a
// second is cut into frames. The rate scales the gap before it is divided.
void capital_ship_energy_step(CraftRecord* c, PlayerShip* p) {
  const int64_t shield_rate = int64_t{condition(p, kShipShieldSystem)} * p->PowerLevel(kConsumerShields) * kRateStepMs;
  if (c->shield_max != 0)
    c->shield_energy =
        saturate32(c->shield_energy + (int64_t{shield_target(c)} - c->shield_energy) * shield_rate / (5000 * 1000) + 1);
  const int64_t weapon_rate = int64_t{condition(p, kShipWeaponSystem)} * p->PowerLevel(kConsumerWeapons) * kRateStepMs;
  c->weapon_energy =
      saturate32(c->weapon_energy + (int64_t{kWeaponEnergyMax} - c->weapon_energy) * weapon_rate / (5000 * 150) + 1);
  hold_energies(c);
}

void capital_ship_update(CraftRecord* c) {
  PlayerShip* p = g_player_ship;
  if (!p) return;
  capital_ship_scan(c, p);
  c->energy_pool = condition(p, kShipReactorSystems[0]) * condition(p, kShipReactorSystems[1]) *
                   condition(p, kShipReactorSystems[2]) / 10000;

  // The sun collectors give power while the sun stands above the ship's horizon.
  int64_t above = 0;
  if (g_sun_direction) above = std::max<int64_t>((int64_t{100} * vec_unrotate(*g_sun_direction, c->placement).z) >> 30, 0);
  c->sun_power = saturate32(above * (condition(p, kShipSunCollectors[0]) / 2 + condition(p, kShipSunCollectors[1]) / 2) / 100);
  p->aux_rating = static_cast<uint16_t>(std::clamp(c->sun_power, 0, 0xffff));

  for (int n = rate_steps(g_frame_ms, &c->energy_step_ms); n > 0; --n) capital_ship_energy_step(c, p);
}

}  // namespace

int craft_is_launched(const CraftRecord* craft) {
  return craft->status == kCraftStatusInFlight || craft->status == kCraftStatusStolenFlying ? 1 : 0;
}

void craft_add_usage(CraftRecord* craft, int counter, int32_t amount) { add_usage(craft, counter, amount, g_frame_ms); }

void craft_thrust_usage(CraftRecord* craft, int counter, int32_t amount) {
  if (counter != kCounterThrust && counter != kCounterRetro) return;
  int32_t& usage = craft->thrust_usage[counter - kCounterThrust];
  usage = saturate32(int64_t{usage} + std::max(amount, 0));
}

void scan_advance(DynamicObject* target, const DynamicObject* scanner, int32_t amount, int see_cloaked) {
  if (target->scan_progress == kScanComplete) return;
  if (debug_log_open()) target->scan_progress = kScanDebugStart;
  if (!see_cloaked && target->cloak_level == 127) return;
  const int k = object_is_friendly(target, scanner) ? kFriendlyScanDivisor : 1;
  // amount x (pulse + 1) x ms / k x radius / 31 / (distance + 31), divided once with the rest
  // kept, so that a short frame's share of a far, small or friendly target's scan adds up. The
  // pulse counts as it stands ms by ms.
  const Vec3 d = vec_sub(target->position, scanner->position);
  const __int128 product = static_cast<__int128>(std::max(amount, 0)) * scan_pulse_weight(target, g_frame_ms) *
                           std::max(target->radius, 0);
  const int64_t step =
      rate_carry(product, int64_t{k} * 31 * (int64_t{vec_length(d.x, d.y, d.z)} + 31), &target->scan_rest);
  if (int64_t{target->scan_progress} + step > kScanSteps) {
    target->scan_progress = kScanComplete;
    g_radar_count = -1;
  } else {
    target->scan_progress = saturate32(target->scan_progress + step);
  }
}

void craft_systems_update(CraftRecord* craft) {
  if (!craft_is_launched(craft)) return;
  if (craft->kind_shuttle || craft->kind_atv || craft->kind_interceptor)
    small_craft_update(craft);
  else if (craft->kind_capital_ship)
    capital_ship_update(craft);
  craft->thrust_usage[0] = craft->thrust_usage[1] = 0;
  hold_energies(craft);
  craft->shield = static_cast<int16_t>(std::min<int64_t>(
      int64_t{craft->shield_energy} * (2 * int64_t{craft->shield_max} + 1) / 100000, craft->shield_max));
}
