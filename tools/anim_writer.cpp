/*
 * Checks a movie and lays it out as one byte stream, a header and then each frame's length, flag
 * byte, optional palette and .CAF record, where a failure at any frame discards the whole result.
 */
#include "anim_writer.h"

#include <algorithm>
#include <cstring>

#include "caf_writer.h"
#include "i32/bytes.h"
#include "screens/anim.h"

std::vector<uint8_t> anim_encode(const AnimMovie& movie) {
  const int w = movie.width, h = movie.height;
  if (w < 1 || w > kAnimMaxWidth || h < 1 || h > kAnimMaxHeight || movie.frames.empty() ||
      movie.frames.size() > 0xFFFF)
    return {};
  ByteWriter out;
  write_anim_header(out, AnimHeader{kAnimMagic, kAnimVersion, uint16_t(w), uint16_t(h),
                                    uint16_t(movie.frames.size())});
  const size_t row = size_t(w);
  for (const AnimFrameSource& frame : movie.frames) {
    // The row copies below read h rows of w bytes unchecked and rely on this test.
    if (frame.pixels.size() != row * size_t(h)) return {};
    if (frame.has_palette && std::any_of(frame.palette.begin(), frame.palette.end(), [](uint8_t c) { return c > 63; }))
      return {};
    CafFrame caf{w, h, std::vector<uint8_t>(frame.pixels.size())};
    for (int r = 0; r < h; ++r)
      std::memcpy(caf.pixels.data() + size_t(h - 1 - r) * row, frame.pixels.data() + size_t(r) * row, row);
    const std::vector<uint8_t> record = caf_encode(caf);
    if (record.empty()) return {};
    // The length leaves out its own four bytes: a 100-byte record with a palette gives 1 + 768 +
    // 100 = 869.
    out.u32(uint32_t(1 + (frame.has_palette ? 768 : 0) + record.size()));
    out.u8(frame.has_palette ? kAnimFramePalette : 0);
    if (frame.has_palette) out.bytes(frame.palette.data(), frame.palette.size());
    out.bytes(record.data(), record.size());
  }
  return out.data();
}
