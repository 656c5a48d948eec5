// One system of the capital ship or of a carried craft: condition, status and repair state.
// The record lives inside the player record and is saved as part of its image (51 bytes);
// the node and power-level pointers are run-time links, re-made after a load.
#pragma once
#include <cstdint>

#include "i32/bytes.h"

class ShipNode;

// Global system ids: 0-52 the capital ship, then the carried craft's systems.
constexpr int kShipSystems = 53;
constexpr int kInterceptorSystems = 16;
constexpr int kShuttleSystems = 12;
constexpr int kAtvSystems = 14;
constexpr int kFirstInterceptorSystemId = 53;   // + 16n + i
constexpr int kFirstShuttleSystemId = 117;      // + 12n + i
constexpr int kFirstAtvSystemId = 165;          // + 14n + i
constexpr int kAllSystems = 221;
// SYSTEMS.IDX rows of the carried craft's system i.
constexpr int kFirstInterceptorSystemRow = 53;
constexpr int kFirstShuttleSystemRow = 69;
constexpr int kFirstAtvSystemRow = 81;

// Below this condition a system is destroyed; below kDamagedBelow it is damaged.
constexpr int kDestroyedBelow = 15;
constexpr int kDamagedBelow = 90;

constexpr int kShipSystemImageSize = 51;
constexpr int kPartDamageEntries = 21;

class ShipSystem {
 public:
  int32_t repair_start = 0;     // +0  game minute engineers were last assigned
  int16_t status = 0;           // +4  0 not scheduled, 1 operational ... 5 suspended
  int8_t condition = 0;         // +6  percent
  int8_t repair_from = 0;       // +7
  int8_t repair_target = 0;     // +8
  int8_t repair_base = 0;       // +9
  int16_t steps_left = 0;       // +10
  int16_t steps_total = 0;      // +12
  int16_t repair_kind = 0;      // +14
  int16_t id = 0;               // +16 global system id
  int16_t type = 0;             // +18 SYSTEMS.IDX row
  ShipNode* node = nullptr;     // +20 compartment holding it (4-byte reference on disk)
  int16_t node_id = -1;         // +24
  uint16_t* power_level = nullptr;  // +26 power allocation scaling the output (reference on disk)
  uint8_t part_damage[kPartDamageEntries] = {};  // +30

  void Init(int16_t id, int16_t type);
  int Condition() const { return condition; }
  void SetCondition(int c);
  int Status() const { return status; }
  void SetStatus(int s) { status = static_cast<int16_t>(s); }
  int TypeIndex() const { return type; }
  bool IsDestroyed() const { return condition < kDestroyedBelow; }
  bool IsDamaged() const { return condition < kDamagedBelow; }
  bool IsOperational() const { return condition >= kDamagedBelow; }
  void SetNode(ShipNode* n);
  void ClearNode();
  void SetPowerLevel(uint16_t* level);
  // 0 when destroyed, else the condition, times the power level when there is one.
  int Output() const;
  // One engineer-minute of repair: 1 when the repair is finished (or there was none).
  int RepairStep();
  // Lowers the condition by n (not below 0).
  void Damage(int n);
};

// The 51-byte image, field by field.
void write_ship_system(ByteWriter& w, const ShipSystem& s);
void read_ship_system(ByteReader& r, ShipSystem& s);
