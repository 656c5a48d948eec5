// The starter databases, built once from data/idx and served in place of the library, for the
// benchmarks that need a commander's ship.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/idx_data.h"

inline bool starter_record_source(int, const char* name, std::vector<uint8_t>* out) {
  static const std::map<std::string, std::vector<uint8_t>> records = [] {
    std::vector<IdxRecordImage> images;
    std::string error;
    idx_build_records(std::string(VORK_SOURCE_DIR) + "/data/idx", &images, &error);
    std::map<std::string, std::vector<uint8_t>> m;
    for (IdxRecordImage& i : images) m[i.name] = std::move(i.bytes);
    return m;
  }();
  auto it = records.find(name);
  if (it == records.end()) return false;
  *out = it->second;
  return true;
}


#include <memory>

#include "host/crt.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/shipnode.h"

// A new career's ship from the starter databases; it becomes g_player_ship.
inline std::unique_ptr<PlayerShip> starter_career_ship() {
  set_idx_record_source(starter_record_source);
  auto ship = std::make_unique<PlayerShip>();
  crt_srand(4);
  ship->NewCareer(0);
  g_player_ship = ship.get();
  return ship;
}

// The same with every guest, prisoner and intruder place taken.
inline std::unique_ptr<PlayerShip> starter_full_roster_ship() {
  std::unique_ptr<PlayerShip> ship = starter_career_ship();
  for (int i = 0; i < kVisitorGroupSize; ++i) {
    ship->AddGuest("GUEST", kCompartmentLibrary);
    ship->AddPrisoner(kCompartmentDetentionHold);
    ship->AddIntruder(kCompartmentCargoBay1);
  }
  return ship;
}
