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

