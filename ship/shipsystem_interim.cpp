// Interim: the ship-system operations that the player record and the craft records use,
// until the systems and engineering code is built.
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
