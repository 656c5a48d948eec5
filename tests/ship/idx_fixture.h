// The starter databases for tests: the readable tables of data/idx encoded by the data
// builder's encoders, served to the loader in place of the resource library.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ship/databases.h"
#include "tools/idx_data.h"

inline const std::map<std::string, std::vector<uint8_t>>& starter_records() {
  static const std::map<std::string, std::vector<uint8_t>> records = [] {
    std::vector<IdxRecordImage> images;
    std::string error;
    EXPECT_TRUE(idx_build_records(std::string(VORK_SOURCE_DIR) + "/data/idx", &images, &error))
        << error;
    std::map<std::string, std::vector<uint8_t>> m;
    for (IdxRecordImage& i : images) m[i.name] = std::move(i.bytes);
    return m;
  }();
  return records;
}

inline bool starter_record_source(int, const char* name, std::vector<uint8_t>* out) {
  auto it = starter_records().find(name);
  if (it == starter_records().end()) return false;
  *out = it->second;
  return true;
}

// From now on the databases load from the starter tables.
inline void use_starter_databases() { set_idx_record_source(starter_record_source); }
