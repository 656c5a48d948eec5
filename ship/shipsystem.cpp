// A ship system's state, repairs and damage, and its record image.
#include "shipsystem.h"

#include <cstring>

#include "databases.h"
#include "shipdraw.h"
#include "shipnode.h"

// Tracks a ship system's condition through damage and repair, and copies its state to and from a
// byte record. PlanRepair and ExtendRepair lay a straight line from the present condition to a
// target, RepairStep moves along it, and Damage shifts it down while a repair is scheduled or
// suspended. Repair times and part lists come from the type table, whose lookup gives null for a
// missing table or a type out of range.
const SystemInfo* system_type_info(int type) {
  if (!g_systems_idx || type < 0 || type >= kSystemRows) return nullptr;
  return &g_systems_idx[type];
}

void ShipSystem::Init(int16_t system_id, int16_t system_type) {
  repair_start = 0;
  status = kSystemOperational;
  condition = 100;
  repair_from = repair_target = repair_base = 0;
  steps_left = steps_total = repair_kind = 0;
  id = system_id;
  type = system_type;
  std::memset(part_damage, 0, sizeof part_damage);
  node = nullptr;
  node_id = -1;
  power_level = nullptr;
}

// Keeps the id, type, node and power level, so an installed system can be restored in place; Init
// drops the node and power links.
void ShipSystem::Reset() {
  status = kSystemOperational;
  condition = 100;
  repair_start = 0;
  repair_from = repair_target = repair_base = 0;
  steps_left = steps_total = repair_kind = 0;
  std::memset(part_damage, 0, sizeof part_damage);
}

void ShipSystem::SetCondition(int c) { condition = static_cast<int8_t>(c); }

void ShipSystem::SetNode(ShipNode* n) {
  node = n;
  node_id = n ? n->Id() : -1;
}

void ShipSystem::ClearNode() {
  node = nullptr;
  node_id = -1;
}

void ShipSystem::SetPowerLevel(uint16_t* level) { power_level = level; }

int ShipSystem::Output() const {
  if (IsDestroyed()) return 0;
  // Condition 50 at power level 3 gives 150. Level 0 gives 0, and a compartment that has this
  // system as life support is then no longer operational.
  return power_level ? condition * *power_level : condition;
}

// This would overwrite the under-repair and suspended states too, which is why Damage skips it
// during a repair.
void ShipSystem::UpdateStatus() {
  status = condition < kDestroyedBelow  ? kSystemDestroyed
           : condition >= kDamagedBelow ? kSystemOperational
                                        : kSystemDamaged;
}

const char* ShipSystem::StatusText() const {
  switch (status) {
    case kSystemOperational: return "OPERATIONAL";
    case kSystemDamaged: return "DAMAGED";
    case kSystemDestroyed: return "DESTROYED";
    case kSystemUnderRepair: return "UNDER REPAIR";
    case kSystemSuspended: return "SUSPENDED";
    default: return "UNKNOWN";
  }
}

const char* ShipSystem::RepairStateText() const {
  switch (status) {
    case kSystemUnderRepair: return "SCHEDULED";
    case kSystemSuspended: return "SUSPENDED";
    default: return "NOT SCHEDULED";
  }
}

int ShipSystem::StatusColour() const {
  if (status == kSystemUnderRepair) return 14;
  if (status == kSystemSuspended || status == kSystemNotScheduled) return 5;
  return condition < kDestroyedBelow ? 10 : condition >= kDamagedBelow ? 12 : 11;
}

int ShipSystem::RepairPercent() const {
  if (status != kSystemUnderRepair) return 0;
  // From 40 to target 90, condition 65 gives 25 * 100 / 50 = 50. The test above also keeps the
  // divisor above 0.
  if (repair_from < repair_target)
    return (condition - repair_from) * 100 / (repair_target - repair_from);
  return 100;
}

void ShipSystem::ParseCondition(const char* text) {
  int c = 0;
  for (int i = 0; text && i < 3 && text[i] >= '0' && text[i] <= '9'; ++i) c = c * 10 + (text[i] - '0');
  condition = static_cast<int8_t>(c);
  std::memset(part_damage, 0, sizeof part_damage);
}

// ---- Repairs ----

int ShipSystem::RepairStep() {
  if (steps_left == 0) return 1;
  --steps_left;
  // A stretch of no steps (only a damaged image holds one) ends at the target at once.
  if (steps_left > 0 && repair_target > 0 && steps_total != 0) {
    // From base 40 to target 90 in 10 steps, the first step gives 40 + 50 * 1 / 10 = 45. The last
    // step takes the target itself, so rounding leaves no gap.
    condition = static_cast<int8_t>(repair_base + (repair_target - repair_base) *
                                                      (steps_total - steps_left) / steps_total);
    return 0;
  }
  condition = repair_target;
  UpdateStatus();
  repair_from = repair_target = repair_base = 0;
  steps_left = steps_total = repair_kind = 0;
  return 1;
}

// Moving the base to the present condition avoids a jump: at 65 with target 90 and 5 steps left, 5
// more make the next value 65 + 25 * 1 / 10 = 67.
void ShipSystem::ExtendRepair(int n) {
  steps_left = static_cast<int16_t>(steps_left + n);
  steps_total = steps_left;
  repair_base = condition;
}

// repair_kind must be set before the call, as it decides whether the steps are halved. Only points
// above the earlier target cost new steps, which are added to those still left.
void ShipSystem::PlanRepair(int used, int missing) {
  if (used == 0) return;
  const SystemInfo* info = system_type_info(type);
  const int minutes = (info ? info->RepairTime() : 0) * 60;
  if (repair_target < condition) repair_target = condition;
  int steps;
  if (missing > 0) {
    // Target 60 with 2 parts used and 2 missing gains 40 * 2 / 4 = 20 and ends at 80.
    const int gain = (100 - repair_target) * used / (used + missing);
    repair_target = static_cast<int8_t>(repair_target + gain);
    steps = gain * minutes / 100;
  } else {
    steps = (100 - repair_target) * minutes / 100;
    repair_target = 100;
  }
  steps_left = static_cast<int16_t>(steps_left + (repair_kind == kRepairSpareParts ? steps : steps / 2));
  steps_total = steps_left;
  repair_from = repair_base = condition;
}

// ---- Damage ----

namespace {

// How many lottery tickets a part of this item code holds: the delicate parts break first.
int part_weight(uint16_t code) {
  if (code >= 86 && code <= 96) return 5;
  switch (code) {
    case 128: case 139: case 181: case 186: case 248: return 3;
    default: return 1;
  }
}

int8_t lowered(int8_t v, int n) { return static_cast<int8_t>(v > n ? v - n : 0); }

}  // namespace

void ShipSystem::Damage(int n) {
  if (n <= 0) return;
  condition = lowered(condition, n);
  if (status == kSystemUnderRepair || status == kSystemSuspended) {
    // The whole repair line drops with the condition; otherwise the next RepairStep would give
    // back what the damage took.
    repair_target = lowered(repair_target, n);
    repair_from = lowered(repair_from, n);
    repair_base = lowered(repair_base, n);
  } else {
    UpdateStatus();
  }

  const SystemInfo* info = system_type_info(type);
  if (!info) return;
  // Every part but the unit holds (weight - damaged units) tickets, in part order.
  int part_of_ticket[kSystemPartsMax * 5];
  // The factor 5 is the largest result of part_weight; a heavier weight there needs larger arrays
  // here.
  bool used[kSystemPartsMax * 5] = {};
  int tickets = 0, weights = 0;
  for (int i = 1; i < info->PartCount() && i < kPartDamageEntries; ++i) {
    const int weight = part_weight(info->PartItem(i));
    weights += weight;
    for (int t = part_damage[i]; t < weight; ++t) part_of_ticket[tickets++] = i;
  }
  if (tickets <= 0) return;
  // Damage 30 with 10 tickets breaks 440 / 150 = 2 units. A product of damage and tickets below 10
  // gives 0.
  int k = (n * tickets + 140) / 150;
  if (k < 1 && tickets == weights) k = 1;  // the first damage always breaks a part
  // Each draw needs an unused ticket, so a k above the ticket count would keep the draw loop
  // running forever.
  if (k > tickets) k = tickets;
  for (int drawn = 0; drawn < k; ++drawn) {
    int t;
    do t = ship_draw(tickets);
    while (used[t]);
    used[t] = true;
    ++part_damage[part_of_ticket[t]];
  }
  if (info->PartCount() > 0 && info->PartItem(0) != kNoReplacementUnit) part_damage[0] = 1;
}

// ---- Image ----

namespace {
// A set pointer is written as a small stable token, a null one as 0.
uint32_t node_ref(const ShipSystem& s) {
  // Adding 1 keeps compartment 0 apart from null. The 16-bit cast matters for id -1, which becomes
  // 65536; sign-extended, it would wrap to 0.
  return s.node ? static_cast<uint32_t>(static_cast<uint16_t>(s.node_id)) + 1 : 0;
}
uint32_t power_ref(const ShipSystem& s) { return s.power_level ? 1 : 0; }
}  // namespace

void write_ship_system(ByteWriter& w, const ShipSystem& s) {
  w.i32(s.repair_start);
  w.i16(s.status);
  w.i8(s.condition);
  w.i8(s.repair_from);
  w.i8(s.repair_target);
  w.i8(s.repair_base);
  w.i16(s.steps_left);
  w.i16(s.steps_total);
  w.i16(s.repair_kind);
  w.i16(s.id);
  w.i16(s.type);
  w.u32(node_ref(s));
  w.i16(s.node_id);
  w.u32(power_ref(s));
  w.bytes(s.part_damage, sizeof s.part_damage);
}

// The order and widths must match write_ship_system. The two pointer tokens are skipped, and until
// SetPowerLevel is called again Output() ignores power.
void read_ship_system(ByteReader& r, ShipSystem& s) {
  s.repair_start = r.i32();
  s.status = r.i16();
  s.condition = r.i8();
  s.repair_from = r.i8();
  s.repair_target = r.i8();
  s.repair_base = r.i8();
  s.steps_left = r.i16();
  s.steps_total = r.i16();
  s.repair_kind = r.i16();
  s.id = r.i16();
  s.type = r.i16();
  s.node = nullptr;  // re-linked by the loader from node_id
  r.skip(4);
  s.node_id = r.i16();
  s.power_level = nullptr;
  r.skip(4);
  r.bytes(s.part_damage, sizeof s.part_damage);
}
