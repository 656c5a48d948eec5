// A system's repair case for the repair order tests: its SYSTEMS.IDX row's parts (the first
// the unit) and repair time, and the system's condition, status and need per part.
#pragma once
#include <algorithm>
#include <initializer_list>

#include "ship/databases.h"
#include "ship/playership.h"

inline void set_repair_case(PlayerShip& ship, int16_t id, std::initializer_list<uint16_t> parts, int condition,
                            int status, std::initializer_list<int> need, uint16_t rt) {
  ShipSystem& s = *ship.System(id);
  SystemInfo& row = g_systems_idx[s.TypeIndex()];
  row.part_count = static_cast<uint16_t>(parts.size());
  std::copy(parts.begin(), parts.end(), row.parts);
  row.repair_time = rt;
  s.SetCondition(condition);
  s.SetStatus(status);
  std::fill(std::begin(s.part_damage), std::end(s.part_damage), 0);
  int i = 0;
  for (int n : need) s.part_damage[i++] = static_cast<uint8_t>(n);
}
