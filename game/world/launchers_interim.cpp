// Interim launcher slots, readiness checks and energy questions until they are in: power goes
// to a consumer as the rule will give it (a small craft's engaged drive or its energy pool, the
// capital ship's allocation topped up from its balance), and a gun salvo costs what its setting
// asks while the weapon energy holds it and the guns are ready. Otherwise they offer nothing: no mount holds
// anything, no item makes an object, every launcher counts as empty, the EMD systems count as
// broken, no special device is ready, and the crew and fleet tables have nothing to count.
// A craft's systems health is the mean of its systems' conditions.
#include "world/launchers.h"

#include "ship/craftrecords.h"
#include "ship/playership.h"
#include "world/craft.h"

namespace {
constexpr int kWeaponsConsumer = 7;
constexpr int kWeaponsUnits = 5;
constexpr int32_t kSalvoEnergyFull = 30000;  // the energy of a salvo at setting 10
constexpr int32_t kSalvoSettingFull = 10;
constexpr int32_t kPoolPerUnit = 5000;
}  // namespace

int craft_power_request(CraftRecord* c, int consumer, int units) {
  if (!object_is_capital_ship(c)) return c->drive_engaged || consumer * units < c->energy_pool / kPoolPerUnit ? 1 : 0;
  PlayerShip* p = g_player_ship;
  if (!c->drive_available || !p) return 0;
  const int have = p->PowerLevel(static_cast<int16_t>(consumer));
  if (have >= units) return 1;
  const int missing = units - have;
  if (missing > p->PowerBalance()) return 0;
  p->AdjustPower(static_cast<int16_t>(consumer), missing);
  return 1;
}

int32_t craft_gun_salvo_cost(CraftRecord* c) {
  if (!craft_power_request(c, kWeaponsConsumer, kWeaponsUnits) || c->gun_selection == 0) return 0;
  const int32_t cost = c->gun_selection * kSalvoEnergyFull / kSalvoSettingFull;
  if (cost > c->weapon_energy || c->gun_timer > 0) return 0;
  return cost;
}
int craft_mount_kind(const CraftRecord*, int) { return kMountFiresNothing; }
int craft_mount_item(const CraftRecord*, int) { return kNoItem; }
void craft_mount_reload(CraftRecord*, int) {}
int craft_launchers_empty(const CraftRecord*, int, int) { return 1; }
int item_class_index(int) { return 0; }
void craft_refresh_launchers(CraftRecord*) {}
int craft_emd_condition(const CraftRecord*) { return 0; }

int tmcd_ready(const CraftRecord*) { return 0; }
int enm_ready(const CraftRecord*) { return 0; }
int random_weapon_ready(const CraftRecord*) { return 0; }

void craft_crews_count() {}
void fleet_command_update() {}

namespace {
int mean_condition(const ShipSystem* systems, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += systems[i].Condition();
  return sum / n;
}
}  // namespace

int craft_systems_health(int slot) {
  const PlayerShip* p = g_player_ship;
  if (!p) return 0;
  if (slot == kCraftCapitalShip) return mean_condition(p->systems, kShipSystems);
  if (slot >= kInterceptorFirst && slot <= kInterceptorLast)
    return mean_condition(p->interceptors[slot - kInterceptorFirst].systems, kInterceptorSystems);
  if (slot >= kShuttleFirst && slot <= kShuttleLast)
    return mean_condition(p->shuttles[slot - kShuttleFirst].systems, kShuttleSystems);
  if (slot >= kAtvFirst && slot <= kAtvLast) return mean_condition(p->atvs[slot - kAtvFirst].systems, kAtvSystems);
  return 0;
}
