// Interim object queries until the world's names and scans are in: the scan is read from the
// progress counter (names are in names_interim.cpp).
#include "world/object_info.h"

#include <algorithm>
#include <cstdint>

#include "world/dynamic.h"
#include "world/objects.h"

SpaceObject* g_selected_object = nullptr;

namespace {
constexpr int64_t kScanFull = 0x7fffff;
}  // namespace

int object_scan_percent(const SpaceObject* o) {
  if (!object_is_dynamic(o)) return 100;
  const int32_t p = static_cast<const DynamicObject*>(o)->scan_progress;
  if (p == kScanComplete) return 100;
  return p <= 0 ? 0 : static_cast<int>(std::min<int64_t>(p, kScanFull) * 99 / kScanFull);
}

bool location_type_is_planetary(int type) { return type >= kNavPlanetFirst && type <= kNavPlanetLast; }
