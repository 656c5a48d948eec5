/*
 * Run-length codes a frame in one greedy pass: caf_encode measures the run of equal pixels at each
 * position, writes long runs as fills and lets short ones gather as literals, which the helper
 * flushes before the next fill and at the end.
 */
#include "caf_writer.h"

#include "i32/bytes.h"
#include "render/animate.h"

namespace {

void literals(const uint8_t* from, size_t count, std::vector<uint8_t>& out) {
  while (count > 0) {
    // 300 bytes go out as runs of 127, 127 and 46; a count of 0 writes nothing.
    const size_t n = count < size_t(kCafMaxLiteral) ? count : size_t(kCafMaxLiteral);
    out.push_back(uint8_t(n));
    out.insert(out.end(), from, from + n);
    from += n;
    count -= n;
  }
}

}  // namespace

std::vector<uint8_t> caf_encode(const CafFrame& frame) {
  const int w = frame.width, h = frame.height;
  if (w < 1 || h < 1 || h > kAnimMaxRows || size_t(w) * size_t(h) > kAnimPixelBytes ||
      frame.pixels.size() != size_t(w) * size_t(h))
    return {};
  ByteWriter head;
  write_caf_header(head, CafHeader{int16_t(w), int16_t(h)});
  std::vector<uint8_t> out = head.data();
  // Runs may cross rows: the decoder sees one stream of width x height pixels.
  const uint8_t* p = frame.pixels.data();
  const size_t total = frame.pixels.size();
  size_t i = 0, pending = 0;  // literals wait until a fill run or the end
  while (i < total) {
    size_t run = 1;
    while (i + run < total && run < size_t(kCafMaxFill) && p[i + run] == p[i]) ++run;
    if (run < size_t(kCafMinFill)) {
      pending += run;
      i += run;
      continue;
    }
    literals(p + i - pending, pending, out);
    pending = 0;
    // A run of 300 (0x12C) gives 0x81, 0x2C, then the colour.
    out.push_back(uint8_t(0x80 | (run >> 8)));
    out.push_back(uint8_t(run & 0xFF));
    out.push_back(p[i]);
    i += run;
  }
  literals(p + i - pending, pending, out);
  return out;
}
