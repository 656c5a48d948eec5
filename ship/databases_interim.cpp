// Interim databases: zero-filled tables made on first load, kept until freed.
#include "databases_interim.h"

#include "playership.h"

SystemInfo* g_systems_idx = nullptr;
PowerInfo* g_power_idx = nullptr;
ItemInfo* g_items_idx = nullptr;
PlanetInfo* g_planet_idx = nullptr;
int g_idx_library = 0;

int16_t PlayerShip::LoadDatabases(int) {
  // A table is made only while its pointer is null, so a repeated call keeps rows already filled
  // in; the trailing () zeroes the new rows.
  if (!g_systems_idx) g_systems_idx = new SystemInfo[kSystemRows]();
  if (!g_power_idx) g_power_idx = new PowerInfo[kPowerConsumers]();
  if (!g_items_idx) g_items_idx = new ItemInfo[kItemRows]();
  if (!g_planet_idx) g_planet_idx = new PlanetInfo[kLocations]();
  return 0;
}

void free_interim_databases() {
  delete[] g_systems_idx;
  delete[] g_power_idx;
  delete[] g_items_idx;
  delete[] g_planet_idx;
  // Null pointers make the next LoadDatabases build new tables, and a repeated call here then
  // deletes nothing.
  g_systems_idx = nullptr;
  g_power_idx = nullptr;
  g_items_idx = nullptr;
  g_planet_idx = nullptr;
}
