// The layout of a busy region that the collision and region-frame benchmarks share: ships of
// radius 500 on a grid ten wide, 20,000 units apart, and shots half-way between grid points,
// ten layers of them 3,000 units apart, nothing touching.
#pragma once
#include "raster/fixmath.h"

constexpr int32_t kBusySpacing = 20000;
constexpr int32_t kBusyShipRadius = 500;
constexpr int32_t kBusyShotRadius = 20;

inline Vec3 busy_ship_point(int i) { return Vec3{(i % 10) * kBusySpacing, (i / 10) * kBusySpacing, 0}; }

inline Vec3 busy_shot_point(int i) {
  return Vec3{(i % 10) * kBusySpacing + kBusySpacing / 2, ((i / 10) % 10) * kBusySpacing + kBusySpacing / 2,
              (i / 100) * 3000};
}
