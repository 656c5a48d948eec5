/*
 * Maps light levels to palette entries, reads ramp and size cells, and makes repeatable noise. The
 * noise is layered: fractal_noise3 sums value_noise3, which blends hash_unit3 at the corners of a
 * cell, which in turn rests on hash_unit. Nothing is stored between calls, so equal arguments give
 * equal results.
 */
#include "procedural.h"

#include <algorithm>
#include <cmath>

#include "tsv_table.h"

uint8_t ColourRamp::at(double level) const {
  // Written as a negated test so that NaN gives 0 too, before it can reach the rounding in solid.
  if (!(level > 0)) return 0;
  return solid(level);
}

uint8_t ColourRamp::solid(double level) const {
  const double l = std::clamp(level, 0.0, 1.0);
  // For a ramp 10-20, level 0.26 gives 10 + lround(2.6) = 13.
  return uint8_t(first + std::lround(l * (last - first)));
}

bool parse_colour_ramp(const std::string& text, ColourRamp* out) {
  const size_t dash = text.find('-');
  int64_t first, last;
  if (dash == std::string::npos || !tsv_number(text.substr(0, dash), 1, 159, &first) ||
      !tsv_number(text.substr(dash + 1), 1, 159, &last) || first > last)
    return false;
  *out = ColourRamp{int(first), int(last)};
  return true;
}

bool parse_size(const std::string& text, int max, int* width, int* height) {
  const size_t x = text.find('x');
  int64_t w, h;
  if (x == std::string::npos || !tsv_number(text.substr(0, x), 1, max, &w) ||
      !tsv_number(text.substr(x + 1), 1, max, &h))
    return false;
  *width = int(w);
  *height = int(h);
  return true;
}

double hash_unit(int x, int y, uint32_t seed) {
  // The conversion to unsigned makes negative coordinates wrap in a defined way.
  uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double hash_unit3(int x, int y, int z, uint32_t seed) {
  return hash_unit(x, y ^ int(uint32_t(z) * 0x27D4EB2Du), seed ^ uint32_t(z) * 0x165667B1u);
}

double value_noise3(double x, double y, double z, uint32_t seed) {
  // floor rather than a plain cast, so -0.3 falls in cell -1 at 0.7 and not in cell 0.
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int ix = int(fx), iy = int(fy), iz = int(fz);
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
  auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  double plane[2];
  for (int k = 0; k < 2; ++k) {
    const double a = lerp(hash_unit3(ix, iy, iz + k, seed), hash_unit3(ix + 1, iy, iz + k, seed), tx);
    const double b = lerp(hash_unit3(ix, iy + 1, iz + k, seed), hash_unit3(ix + 1, iy + 1, iz + k, seed), tx);
    plane[k] = lerp(a, b, ty);
  }
  return lerp(plane[0], plane[1], tz);
}

double fractal_noise3(double x, double y, double z, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0, scale = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * value_noise3(x * scale, y * scale, z * scale, seed + uint32_t(i));
    total += weight;
    weight /= 2;
    scale *= 2;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; none at all gives 0.
  return total > 0 ? sum / total : 0;
}
