/*
 * Draws instrument read-outs into the frame buffer: a three-colour segmented bar, a seven-segment
 * digit and a stepped colour column. The first two go through the rectangle and line primitives
 * without the clip flag, so they are bounded by the buffer and not by the clip window. The column
 * writes pixels itself and does its own clipping to both.
 */
#include "gauges.h"

#include <algorithm>
#include <cstdint>

#include "framebuffer.h"
#include "raster/fixmath.h"

namespace {

// Segment bit per digit: bit 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left,
// 5 upper left, 6 middle.
constexpr uint8_t kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                        0x6D, 0x7D, 0x07, 0x7F, 0x67};

}  // namespace

// The array holds a count, a width and a height, then an x, y pair per segment in 640x480
// coordinates. Positions scale with the screen; the sizes do not.
void gl_segment_bar(const int* segments, int percent1, int percent2) {
  if (!segments) return;
  const int n = segments[0], sw = segments[1], sh = segments[2];
  if (n <= 0) return;
  const int* pos = segments + 3;
  auto draw = [&](int first, int end, int colour) {
    // Clamping to 0..n keeps percentages outside 0-100 from reading past the pairs.
    for (int k = std::max(first, 0); k < std::min(end, n); ++k) {
      int x = fixed_muldiv(pos[2 * k], g_screen_width, 640);
      int y = fixed_muldiv(pos[2 * k + 1], g_screen_height, 480);
      gl_fill_rect(x, y, x + sw, y + sh, colour, 0);
    }
  };
  // Both percentages count from the first segment: with n 10, 30 and 70 give segments 0-2, 3-6 and
  // 7-9.
  int i = fixed_muldiv(n, percent1, 100);
  int j = fixed_muldiv(n, percent2, 100);
  draw(0, i, kGaugeHigh);
  draw(i, j, kGaugeMiddle);
  draw(j, n, kGaugeLow);
}

void gl_seven_segment(int x, int y, int w, int h, int digit) {
  const int left = x - w / 2, right = x + w / 2, top = y - h / 2, bottom = y + h / 2;
  // A digit outside 0-9 shows every segment unlit.
  const int bits = (digit >= 0 && digit <= 9) ? kDigitSegments[digit] : 0;
  // Each segment: a 3-pixel-wide outline with a line along its middle, inside the box.
  auto across = [&](int row, int colour) {  // row: the segment's middle row
    gl_rect(left, row - 1, right, row + 1, colour, 0);
    gl_line(left, row, right, row, colour, 0);
  };
  auto down = [&](int column, int y1, int y2, int colour) {  // column: its middle column
    gl_rect(column - 1, y1, column + 1, y2, colour, 0);
    gl_line(column, y1, column, y2, colour, 0);
  };
  // The unlit segments first, so that where two meet a lit one shows.
  for (int pass = 0; pass < 14; ++pass) {
    const int s = pass % 7;
    const bool lit = (bits >> s) & 1;
    // Passes 0-6 draw only unlit segments and 7-13 only lit ones.
    if (lit != (pass >= 7)) continue;
    const int colour = lit ? kSegmentLit : kSegmentUnlit;
    switch (s) {
      case 0: across(top + 1, colour); break;
      case 1: down(right - 1, top, y, colour); break;
      case 2: down(right - 1, y, bottom, colour); break;
      case 3: across(bottom - 1, colour); break;
      case 4: down(left + 1, y, bottom, colour); break;
      case 5: down(left + 1, top, y, colour); break;
      case 6: across(y, colour); break;
    }
  }
}

// Draws a column four pixels wide from row y upwards.
void gl_ramp_line(int x, int y, int rows, int colour) {
  if (!g_frame_buffer) return;
  const int xmin = std::max(g_clip_window.xmin, 0);
  const int xmax = std::min(g_clip_window.xmax, g_screen_width - 1);
  const int ymin = std::max(g_clip_window.ymin, 0);
  const int ymax = std::min(g_clip_window.ymax, g_screen_height - 1);
  for (int k = 0; k < rows; ++k) {
    int row = y - k;
    if (row >= ymin && row <= ymax)
      for (int px = std::max(x, xmin); px <= std::min(x + 3, xmax); ++px)
        g_screen_rows[row][px] = uint8_t(colour);
    // Steps are aligned to the top end: with 10 rows the first colour covers two rows and the next
    // two cover four each. Clipped rows count as well, so clipping does not shift the colours.
    if ((rows - 1 - k) % 4 == 0) ++colour;
  }
}
