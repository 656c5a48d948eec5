// Run-length decoding and flat spans.
#include "render/span2d.h"

#include <algorithm>
#include <cstring>

#include "gfx/framebuffer.h"

namespace {

constexpr uint8_t kFillRun = 0x80;

// Runs of animation frames are mostly a few bytes long, where a call of memset or memcpy costs
// more than the bytes: short ones go in words, bits of the count from the largest down.
inline void fill_bytes(uint8_t* d, uint8_t v, size_t n) {
  if (n >= 32) {
    std::memset(d, v, n);
    return;
  }
  const uint64_t w = 0x0101010101010101ull * v;
  if (n & 16) {
    std::memcpy(d, &w, 8);
    std::memcpy(d + 8, &w, 8);
    d += 16;
  }
  if (n & 8) {
    std::memcpy(d, &w, 8);
    d += 8;
  }
  if (n & 4) {
    std::memcpy(d, &w, 4);
    d += 4;
  }
  if (n & 2) {
    std::memcpy(d, &w, 2);
    d += 2;
  }
  if (n & 1) *d = v;
}

inline void copy_bytes(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= 32) {
    std::memcpy(d, s, n);
    return;
  }
  if (n & 16) {
    std::memcpy(d, s, 16);
    d += 16;
    s += 16;
  }
  if (n & 8) {
    std::memcpy(d, s, 8);
    d += 8;
    s += 8;
  }
  if (n & 4) {
    std::memcpy(d, s, 4);
    d += 4;
    s += 4;
  }
  if (n & 2) {
    std::memcpy(d, s, 2);
    d += 2;
    s += 2;
  }
  if (n & 1) *d = *s;
}

// One decoder for both: Transparent leaves the destination where the value is 0.
template <bool Transparent>
void decode(uint8_t* dst, uint8_t* dst_end, const uint8_t* src, const uint8_t* src_end) {
  if (!dst || !src) return;
  while (dst < dst_end && src < src_end) {
    const uint8_t c = *src++;
    const size_t room = size_t(dst_end - dst);
    if (c & kFillRun) {
      if (src_end - src < 2) return;
      size_t count = size_t(c & 0x7F) * 256 + src[0];
      const uint8_t value = src[1];
      src += 2;
      count = std::min(count, room);
      if (!Transparent || value != 0) fill_bytes(dst, value, count);
      dst += count;
    } else {
      const size_t count = std::min({size_t(c), room, size_t(src_end - src)});
      if (Transparent) {
        for (size_t i = 0; i < count; ++i)
          if (src[i]) dst[i] = src[i];
      } else {
        copy_bytes(dst, src, count);
      }
      dst += count;
      src += count;
    }
  }
}

}  // namespace

void rle_decode(uint8_t* dst, uint8_t* dst_end, const uint8_t* src, const uint8_t* src_end) {
  decode<false>(dst, dst_end, src, src_end);
}

void rle_decode_transparent(uint8_t* dst, uint8_t* dst_end, const uint8_t* src, const uint8_t* src_end) {
  decode<true>(dst, dst_end, src, src_end);
}

void flat_spans(int first, int last, int colour, const int* a, const int* b, uint8_t* const* rows) {
  if (unsigned(first) > unsigned(last) || !a || !b || !rows) return;
  const int y_end = std::min(last, g_screen_height - 1);
  for (int y = std::max(first, 0); y <= y_end; ++y) {
    const int x0 = std::max(std::min(a[y], b[y]), 0);
    const int x1 = std::min(std::max(a[y], b[y]), g_screen_width - 1);
    if (x0 <= x1) std::memset(rows[y] + x0, colour, size_t(x1 - x0) + 1);
  }
}
