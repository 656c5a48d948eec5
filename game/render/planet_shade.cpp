// The day-and-night light levels of the planet texture: 524,288 products with the sun's
// direction, taken in the widest lanes the processor has (the loop is the same for each; the
// compiler gives it each width's instructions).
#include <algorithm>
#include <cstddef>

#include "raster/lanes.h"
#include "render/planet.h"

namespace {

// Each row and column is this far (16-bit angle) from the last: half a turn of latitude over
// 512 rows, a whole turn of longitude over 1024 columns.
constexpr int32_t kShadeAngleStep = 64;

// One row: texel l faces c x across[l] along the sun, less up_scaled / 2^30. That is
// d = floor(c x across / 2^30) - up, non-negative exactly when q = c x across - up x 2^30 is,
// and d >> 23 is q >> 53: the high word of q gives both in 32 bits.
[[gnu::always_inline]] inline void shade_row(const int32_t* __restrict across, int32_t c, int64_t up_scaled,
                                             uint8_t* __restrict row) {
  for (int l = 0; l < kPlanetTextureWidth; ++l) {
    const int64_t q = int64_t{c} * across[l] - up_scaled;
    const auto high = static_cast<int32_t>(q >> 32);
    const int32_t level = std::max((high >> 21) + kLightFull, int32_t{kLightDarkest});
    row[l] = static_cast<uint8_t>(high >= 0 ? kLightFull : level);
  }
}

struct Rows {
  const int32_t* across;
  int32_t cos[kPlanetTextureHeight];
  int64_t up[kPlanetTextureHeight];
};

void shade_rows(const Rows& r, uint8_t* out) {
  for (int m = 0; m < kPlanetTextureHeight; ++m) shade_row(r.across, r.cos[m], r.up[m], out + size_t(m) * kPlanetTextureWidth);
}
#if defined(__x86_64__)
VORK_TARGET_AVX2 void shade_rows4(const Rows& r, uint8_t* out) {
  for (int m = 0; m < kPlanetTextureHeight; ++m) shade_row(r.across, r.cos[m], r.up[m], out + size_t(m) * kPlanetTextureWidth);
}
VORK_TARGET_AVX512 void shade_rows8(const Rows& r, uint8_t* out) {
  for (int m = 0; m < kPlanetTextureHeight; ++m) shade_row(r.across, r.cos[m], r.up[m], out + size_t(m) * kPlanetTextureWidth);
}
#endif

}  // namespace

void planet_shade_compute(const Vec3& sun, uint8_t* out) {
  // Per column the sun's part across the equator (within 32 bits for a unit sun).
  int32_t across[kPlanetTextureWidth];
  for (int l = 0; l < kPlanetTextureWidth; ++l) {
    int32_t c, s;
    fixed_cos_sin(&c, &s, kShadeAngleStep * l, 30);
    const int64_t a = ((int64_t{c} * sun.x) >> 30) - ((int64_t{s} * sun.y) >> 30);
    across[l] = saturate32(a);
  }
  Rows rows;
  rows.across = across;
  for (int m = 0; m < kPlanetTextureHeight; ++m) {
    int32_t c, s;
    fixed_cos_sin(&c, &s, -kAngleQuarter + kShadeAngleStep * m, 30);
    rows.cos[m] = c;
    rows.up[m] = ((int64_t{s} * sun.z) >> 30) * (int64_t{1} << 30);
  }
#if defined(__x86_64__)
  if (lane_width() == 8) return shade_rows8(rows, out);
  if (lane_width() == 4) return shade_rows4(rows, out);
#endif
  shade_rows(rows, out);
}
