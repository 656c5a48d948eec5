// Palette lookup table and 8-to-32-bit conversion.
#include "palconv.h"

#include <cstring>

void pal_build_lut_6bit(const uint8_t* rgb6, int first, int count, uint32_t lut[256]) {
  for (int i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    // Bytes above 63 are kept to six bits so that one channel never spills into the next.
    uint32_t r = (rgb6[3 * i] & 63u) * 4, g = (rgb6[3 * i + 1] & 63u) * 4, b = (rgb6[3 * i + 2] & 63u) * 4;
    lut[first + i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
}

void pal8_to_argb32(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                    int height, const uint32_t lut[256]) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + (long long)y * src_pitch;
    uint32_t* d = dst + (long long)y * dst_pitch;
    int x = 0;
    // Eight pixels per step: one 64-bit load feeds eight independent lookups.
    for (; x + 8 <= width; x += 8) {
      uint64_t v;
      std::memcpy(&v, s + x, 8);
      d[x + 0] = lut[v & 0xFF];
      d[x + 1] = lut[(v >> 8) & 0xFF];
      d[x + 2] = lut[(v >> 16) & 0xFF];
      d[x + 3] = lut[(v >> 24) & 0xFF];
      d[x + 4] = lut[(v >> 32) & 0xFF];
      d[x + 5] = lut[(v >> 40) & 0xFF];
      d[x + 6] = lut[(v >> 48) & 0xFF];
      d[x + 7] = lut[v >> 56];
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}
