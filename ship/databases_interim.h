// Interim read-only databases of the player ship (systems, power consumers, items,
// locations): only the records and fields that a new ship's set-up reads. The tables are
// zero-filled until the database loader exists; tests fill in what they need.
#pragma once
#include <cstdint>

constexpr int kSystemRows = 95;
constexpr int kPowerConsumers = 19;
constexpr int kItemRows = 358;
constexpr int kLocations = 81;

struct SystemInfo {
  char name[62];
  uint16_t part_count;
  uint16_t parts[20];
  uint16_t repair_time;
};

struct PowerInfo {
  char name[25];
  uint16_t maximum;
  uint16_t minimum;
  uint16_t Maximum() const { return maximum; }
  uint16_t Minimum() const { return minimum; }
};

struct ItemInfo {
  char name[31];
  int32_t base_price;
  uint8_t storage_location;  // 0-3 the four bays, 4 persons, 5 bulk
  uint16_t weight;
  uint16_t restock;
  uint16_t stock_base;
  uint8_t StorageLocation() const { return storage_location; }
  uint16_t Weight() const { return weight; }
  uint16_t Restock() const { return restock; }
};

struct PlanetInfo {
  char name[10];
  uint8_t inflation_factor;  // price index = 100 + 10 x factor
};

extern SystemInfo* g_systems_idx;
extern PowerInfo* g_power_idx;
extern ItemInfo* g_items_idx;
extern PlanetInfo* g_planet_idx;
extern int g_idx_library;

// Frees the interim tables (shutdown and tests).
void free_interim_databases();
