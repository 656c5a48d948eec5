// The records of the craft that the capital ship carries: four interceptors, shuttles,
// all-terrain vehicles and mining drones, each part of the player record's image. Holds
// their layouts, serializers and the small operations of the records themselves.
#pragma once
#include <cstdint>

#include "i32/bytes.h"
#include "shipsystem.h"

// Craft and probe state codes (indices of g_status_texts).
constexpr int16_t kCraftDestroyed = 3;
constexpr int16_t kCraftUnderRepair = 4;
constexpr int16_t kCraftReady = 6;
constexpr int16_t kCraftReadying = 7;
constexpr int16_t kCraftEngineering = 8;
constexpr int16_t kCraftOffline = 9;
constexpr int16_t kCraftDeployed = 10;
constexpr int16_t kCraftAuto = 11;
constexpr int16_t kCraftManual = 12;
constexpr int16_t kCraftEjected = 13;
constexpr int16_t kCraftLeftBehind = 14;  // launched when the capital ship was lost
constexpr int16_t kCraftRefit = 15;       // returned to be refitted
constexpr int16_t kCraftStolen = 16;
constexpr int kStatusTexts = 17;
extern const char* const g_status_texts[kStatusTexts];

constexpr uint16_t kNoItem = 9999;
constexpr int16_t kMissionUnassigned = 32767;
constexpr int kMissionTypes = 10;
constexpr int kHardpoints = 10;
constexpr int kCargoCodes = 341;      // item codes 0-340
constexpr uint8_t kNoCarriedCraft = 99;
constexpr int kDroneSlots = 5;
constexpr int kDroneHold = 1000;      // amounts are tenths of a percent of the hold
constexpr uint16_t kFirstMineral = 42;
constexpr int kMinerals = 52;         // 42-93

constexpr int kInterceptorImageSize = 854;
constexpr int kShuttleImageSize = 1307;
constexpr int kAtvImageSize = 1427;
constexpr int kDroneImageSize = 25;

// Weapons of each hardpoint by mission type.
extern const uint16_t kHardpointPresets[kMissionTypes][kHardpoints];

struct InterceptorRecord {
  uint8_t reserved0[4] = {};                 // +0   never written by the game
  int16_t index = 0;                         // +4
  ShipSystem systems[kInterceptorSystems];   // +6
  uint16_t hardpoints[kHardpoints] = {};     // +822 item codes, 9999 empty
  int16_t state = 0;                         // +842
  int16_t reactor_charge = 0;                // +844
  int16_t readying_countdown = 0;            // +846 engineer-minutes
  uint8_t reserved848 = 0;                   // +848 11 at initialisation
  uint8_t arming_mode = 0;                   // +849 11 AUTO, 12 MANUAL
  int16_t mission = 0;                       // +850 0-9, 32767 unassigned
  int16_t reserved852 = 0;                   // +852

  void Init(int n);
  void SetMission(int type);
  void FillEmptyHardpoints();
  const char* MissionText() const;
  void StartReadying(int countdown);
  int IsAboard() const;
  int IsIntact() const;
  void ResetSystems(int n);
  void PatchUp();
};

struct ShuttleRecord {
  int16_t index = 0;                         // +0
  ShipSystem systems[kShuttleSystems];       // +2
  int16_t state = 0;                         // +614
  uint8_t reserved616 = 0;                   // +616 100 at initialisation
  int16_t order = 0;                         // +617 0 NONE ... 8 EXTRACT ATV
  int16_t cargo[kCargoCodes] = {};           // +619 count by item code
  int16_t reactor_charge = 0;                // +1301
  uint8_t drone = 0;                         // +1303 carried drone 0-3, 99 none
  uint8_t atv = 0;                           // +1304 carried ATV 0-3, 99 none
  uint8_t reserved1305[2] = {};              // +1305 never written by the game

  void Init(int n);
  int IsUsable() const;
  int IsAvailable() const;
  const char* StatusText() const;
  void PatchUp();
};

struct AtvRecord {
  int16_t index = 0;                         // +0
  ShipSystem systems[kAtvSystems];           // +2
  int16_t state = 0;                         // +716
  uint8_t reserved718 = 0;                   // +718 100 at initialisation
  int16_t order = 0;                         // +719 0 NONE, 1 STRIKE, 2 PATROL, 3 S.A.D.
  int16_t cargo[kCargoCodes] = {};           // +721
  int16_t reactor_charge = 0;                // +1403
  uint16_t weapon_slots[kHardpoints] = {};   // +1405 item codes
  int16_t location = 0;                      // +1425 location id where deployed, 0 none

  void Init(int n);
  int IsUsable() const;
  int IsAvailable() const;
  const char* StatusText() const;
  void PatchUp();
};

struct DroneRecord {
  int16_t state = 0;                         // +0
  uint8_t condition = 0;                     // +2 percent
  uint16_t minerals[kDroneSlots] = {};       // +3 item code 42-93, 9999 empty
  int16_t amounts[kDroneSlots] = {};         // +13 tenths of a percent of the hold
  int16_t location = 0;                      // +23 location id where deployed, 0 none

  void Init();
  int IsUsable() const;
  int IsAvailable() const;
  const char* StatusText() const;
  const char* FillText() const;
  void Mine();
};

void write_interceptor_record(ByteWriter& w, const InterceptorRecord& c);
void read_interceptor_record(ByteReader& r, InterceptorRecord& c);
void write_shuttle_record(ByteWriter& w, const ShuttleRecord& c);
void read_shuttle_record(ByteReader& r, ShuttleRecord& c);
void write_atv_record(ByteWriter& w, const AtvRecord& c);
void read_atv_record(ByteReader& r, AtvRecord& c);
void write_drone_record(ByteWriter& w, const DroneRecord& c);
void read_drone_record(ByteReader& r, DroneRecord& c);
