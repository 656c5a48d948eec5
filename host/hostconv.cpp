/*
 * Each row is looked up on its own, eight pixels at a time and the rest singly: a width of 13
 * takes one wide step and five single ones.
 */
#include "hostconv.h"

#include <cstring>

void host_convert_8to32(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                        int height, const uint32_t lut[256]) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + (long long)y * src_pitch;
    uint32_t* d = dst + (long long)y * dst_pitch;
    int x = 0;
    // Eight pixels per step: one 64-bit load feeds eight independent lookups.
    for (; x + 8 <= width; x += 8) {
      uint64_t v;
      // Copied rather than cast, as s + x may be unaligned; little-endian order puts s[x] in the
      // low byte.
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
