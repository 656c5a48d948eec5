// One system of the capital ship or of a carried craft: condition, status, repair plan and
// damaged parts. The record lives inside the player record and is saved as part of its image
// (51 bytes); the node and power-level pointers are run-time links, re-made after a load.
// The ship systems screen reads the texts and colours; the engineers' repair steps, the
// damage of hits and sabotage, and the player record's repair orders change the record.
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

// Status codes.
constexpr int16_t kSystemNotScheduled = 0;  // a repair ordered, waiting for engineers
constexpr int16_t kSystemOperational = 1;
constexpr int16_t kSystemDamaged = 2;
constexpr int16_t kSystemDestroyed = 3;
constexpr int16_t kSystemUnderRepair = 4;
constexpr int16_t kSystemSuspended = 5;

// Repair kinds, chosen on the ship systems screen.
constexpr int16_t kRepairSpareParts = 1;
constexpr int16_t kRepairReplacementUnit = 2;
constexpr int16_t kRepairComponentSwap = 3;

// Part 0 of a system type is its replacement unit: an item code, 999 for none, or 990-993
// for the component fitted in component slot 0-3.
constexpr uint16_t kNoReplacementUnit = 999;
constexpr uint16_t kFirstComponentCode = 990;
constexpr uint16_t kLastComponentCode = 993;

constexpr int kShipSystemImageSize = 51;
constexpr int kPartDamageEntries = 21;

class ShipSystem {
 public:
  int32_t repair_start = 0;     // +0  game minute engineers were last assigned
  int16_t status = 0;           // +4  0 not scheduled, 1 operational ... 5 suspended
  int8_t condition = 0;         // +6  percent
  int8_t repair_from = 0;       // +7  condition when the repair was planned
  int8_t repair_target = 0;     // +8  condition at the end of the repair
  int8_t repair_base = 0;       // +9  condition at the start of the current stretch
  int16_t steps_left = 0;       // +10 engineer-minutes still to do
  int16_t steps_total = 0;      // +12 steps of the current stretch
  int16_t repair_kind = 0;      // +14
  int16_t id = 0;               // +16 global system id
  int16_t type = 0;             // +18 SYSTEMS.IDX row
  ShipNode* node = nullptr;     // +20 compartment holding it (4-byte reference on disk)
  int16_t node_id = -1;         // +24
  uint16_t* power_level = nullptr;  // +26 power allocation scaling the output (reference on disk)
  // Entry 0 is 1 while parts are damaged; entry i counts damaged units of part i of the type.
  uint8_t part_damage[kPartDamageEntries] = {};  // +30

  void Init(int16_t id, int16_t type);
  // Whole again, with no repair; node, id and power level kept.
  void Reset();

  int Condition() const { return condition; }
  void SetCondition(int c);
  int Status() const { return status; }
  void SetStatus(int s) { status = static_cast<int16_t>(s); }
  int TypeIndex() const { return type; }
  int32_t RepairStart() const { return repair_start; }
  void SetRepairStart(int32_t t) { repair_start = t; }
  void SetRepairKind(int k) { repair_kind = static_cast<int16_t>(k); }
  int RepairKind() const { return repair_kind; }
  int StepsLeft() const { return steps_left; }
  bool IsDestroyed() const { return condition < kDestroyedBelow; }
  bool IsDamaged() const { return condition < kDamagedBelow; }
  bool IsOperational() const { return condition >= kDamagedBelow; }
  void SetNode(ShipNode* n);
  void ClearNode();
  void SetPowerLevel(uint16_t* level);

  // 0 when destroyed, else the condition, times the power level when there is one.
  int Output() const;
  // Destroyed, damaged or operational by the condition.
  void UpdateStatus();
  const char* StatusText() const;
  const char* RepairStateText() const;
  // Palette index of the status on the screens.
  int StatusColour() const;
  // How far a repair under way has come, in percent.
  int RepairPercent() const;
  // The condition from up to three leading digits of the text; the damaged parts forgotten.
  void ParseCondition(const char* text);

  // One engineer-minute of repair: 1 when the repair is finished (or there was none).
  int RepairStep();
  // n more steps, the current stretch starting from here.
  void ExtendRepair(int n);
  // Plans the repair with `used` parts at hand and `missing` parts lacking; nothing without
  // parts. A replacement unit or a swap is half the work of spare parts.
  void PlanRepair(int used, int missing);
  // Lowers the condition by n (not below 0) and damages parts by a lottery of the type's
  // parts; every draw is one step of the game's random sequence. n of 0 or less does nothing.
  void Damage(int n);
};

// The SYSTEMS.IDX row of a system type; null for a type outside the table or before the
// databases are loaded.
struct SystemInfo;
const SystemInfo* system_type_info(int type);

// The 51-byte image, field by field.
void write_ship_system(ByteWriter& w, const ShipSystem& s);
void read_ship_system(ByteReader& r, ShipSystem& s);
