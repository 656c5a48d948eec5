// The sine table the maths tests run with, computed from its definition.
#pragma once
#include <cmath>
#include <cstdint>

#include "raster/fixmath.h"

inline void fill_sine_table() {
  for (int i = 0; i < kSineTableEntries; ++i) {
    double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
    g_sine_table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
  }
}
