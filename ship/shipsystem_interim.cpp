// Interim: the ship-system operations that the player record, the craft records and the
// crew use (the output, one repair step, and damage without the parts), until the systems
// and engineering code is built.
#include <cstring>

#include "shipnode_interim.h"
#include "shipsystem.h"

void ShipSystem::Init(int16_t system_id, int16_t system_type) {
  repair_start = 0;
  status = 1;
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
  return power_level ? condition * *power_level : condition;
}

namespace {
// Status from the condition: destroyed, operational or damaged.
int16_t status_of(int condition) {
  return condition < kDestroyedBelow ? 3 : condition >= kDamagedBelow ? 1 : 2;
}
}  // namespace

int ShipSystem::RepairStep() {
  if (steps_left == 0) return 1;
  --steps_left;
  if (steps_left > 0 && repair_target > 0) {
    condition = static_cast<int8_t>(repair_base + (repair_target - repair_base) *
                                                      (steps_total - steps_left) / steps_total);
    return 0;
  }
  condition = repair_target;
  status = status_of(condition);
  repair_from = repair_target = repair_base = 0;
  steps_left = steps_total = repair_kind = 0;
  return 1;
}

void ShipSystem::Damage(int n) {
  if (n <= 0) return;
  condition = static_cast<int8_t>(condition > n ? condition - n : 0);
  if (status == 4 || status == 5) {
    auto lower = [n](int8_t& v) { v = static_cast<int8_t>(v > n ? v - n : 0); };
    lower(repair_target);
    lower(repair_from);
    lower(repair_base);
  } else {
    status = status_of(condition);
  }
}
