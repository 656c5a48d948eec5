/*
 * Distorts a rectangle of the frame buffer in place, writing through the row table after one
 * shared bounds check. The noise reads its bits from a table that must be filled beforehand. The
 * interference builds its picture in the shared animation buffer, overwriting what was there, then
 * copies it back. A rejected rectangle leaves the caller's counters untouched.
 */
#include "effects.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framebuffer.h"
#include "host/crt.h"
#include "host/hostfile.h"
#include "render/animate.h"
#include "render/ramps.h"

int16_t g_noise_table[kNoiseTableWords];

namespace {

// Also rejects reversed corners, so widths and heights are at least 1 and the modulos by them
// below are valid.
bool inside_buffer(int x1, int y1, int x2, int y2) {
  return g_frame_buffer && x1 >= 0 && y1 >= 0 && x1 <= x2 && y1 <= y2 && x2 < g_screen_width &&
         y2 < g_screen_height;
}

// Stores the lowest byte first, as BMP fields need, whatever the host's byte order.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

void gl_static_noise(int x1, int y1, int x2, int y2) {
  if (!inside_buffer(x1, y1, x2, y2)) return;
  int word = crt_rand() % kNoiseTableWords;
  unsigned mask = 1;
  const bool dense = crt_rand() % 6 == 0;
  const int w = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y) {
    int start = 0, length = w;
    if (!dense) {
      if (crt_rand() % 10 != 0) continue;
      start = crt_rand() % w;
      // Gives 1 to w - start pixels, so a streak never passes x2: with w 100 and start 30, 1 to
      // 70.
      length = (w - start) - crt_rand() % (w - start);
    }
    uint8_t* row = g_screen_rows[y] + x1 + start;
    for (int i = 0; i < length; ++i) {
      if (uint16_t(g_noise_table[word]) & mask) row[i] = kNoiseColour;
      mask <<= 1;
      // After 16 bits the next word follows, wrapping at the table's end; rows continue the
      // pattern instead of restarting it.
      if (mask > 0x8000) {
        mask = 1;
        word = (word + 1) % kNoiseTableWords;
      }
    }
  }
}

void gl_interference(int x1, int y1, int x2, int y2, uint8_t* roll, uint8_t* squeeze) {
  if (!roll || !squeeze || !inside_buffer(x1, y1, x2, y2) || !g_anim_pixels) return;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // The work area needs room for the band's extra rows too.
  if (size_t(h + kRollBandRows) * size_t(w) > kAnimPixelBytes) return;
  uint8_t* work = g_anim_pixels;
  auto rect_row = [&](int r) { return g_screen_rows[y1 + r] + x1; };
  auto work_row = [&](int r) { return work + size_t(r) * w; };

  // Roll: the last d rows, a band, then the first h - d rows.
  bool rolled = false;
  if (*roll) {
    int old = (*roll)--;
    // With h 100 and a counter of 5, d is 10: rows 90-99, the band, then rows 0-89. That makes 104
    // rows, and the copy back drops the last four.
    int d = (2 * old) % h;
    int out = 0;
    for (int r = h - d; r < h; ++r) std::memcpy(work_row(out++), rect_row(r), w);
    for (int b = 0; b < kRollBandRows; ++b) std::memset(work_row(out++), kRollBandColour, w);
    for (int r = 0; r < h - d; ++r) std::memcpy(work_row(out++), rect_row(r), w);
    rolled = true;
  }

  // Squeeze: the picture shrinks to 2m + 1 rows around the middle, the rest goes black.
  int value = *squeeze;
  // About one call in ten shows the picture unsqueezed and leaves this counter as it was.
  if (crt_rand() % 10 == 0) value = 0;
  if (value) {
    --*squeeze;
    // After a roll the work area already holds the rolled picture, so the squeeze applies on top
    // of it.
    if (!rolled)
      for (int r = 0; r < h; ++r) std::memcpy(work_row(r), rect_row(r), w);
    // With h 120 and a value of 30, m is 20 and rows 40 to 80 keep the picture.
    int m = std::min(value, h / 6);
    std::vector<int> ramp(2 * m + 2, 0);
    interpolate_ints(ramp.data(), 0, h, 2 * m + 1);
    const int first = h / 2 - m, last = h / 2 + m;
    for (int r = 0; r < h; ++r) {
      if (r < first || r > last)
        std::memset(rect_row(r), 0, w);
      else
        std::memcpy(rect_row(r), work_row(std::clamp(ramp[r - first], 0, h - 1)), w);
    }
  } else if (rolled) {
    for (int r = 0; r < h; ++r) std::memcpy(rect_row(r), work_row(r), w);
  }
}

void gl_screenshot() {
  std::error_code ec;
  if (!std::filesystem::is_directory(host_resolve_path(".\\PICS"), ec)) return;
  // The header is prepared for a file that is not written.
  uint8_t header[54] = {'B', 'M'};
  const uint32_t data_bytes = uint32_t(g_screen_width) * uint32_t(g_screen_height) * 3;
  put32(header + 2, 54 + data_bytes);
  put32(header + 10, 54);
  put32(header + 14, 40);
  put32(header + 18, uint32_t(g_screen_width));
  put32(header + 22, uint32_t(g_screen_height));
  header[26] = 1;
  header[28] = 24;
  put32(header + 34, data_bytes);
  (void)header;
}
