#include "circles.h"

#include <algorithm>
#include <array>

#include "framebuffer.h"
#include "palette.h"

namespace {

// The clip window, kept inside the buffer; empty without a buffer.
ClipWindow active_clip() {
  if (!g_frame_buffer) return {0, -1, 0, -1};
  return {std::max(g_clip_window.xmin, 0), std::min(g_clip_window.xmax, g_screen_width - 1),
          std::max(g_clip_window.ymin, 0), std::min(g_clip_window.ymax, g_screen_height - 1)};
}

// Clips a span to the clip window; false when nothing is left.
bool clip_span(int& x1, int& x2, int y) {
  ClipWindow c = active_clip();
  if (y < c.ymin || y > c.ymax || x2 < c.xmin || x1 > c.xmax) return false;
  x1 = std::max(x1, c.xmin);
  x2 = std::min(x2, c.xmax);
  return x1 <= x2;
}

// The midpoint disc as spans (x1, x2, y), each row of the disc once.
template <typename Span>
void disc_walk(int x, int y, int r, Span span) {
  int d = 3 - 2 * r;
  for (int i = 0; i <= r; ++i) {
    span(x - r, x + r, y - i);
    if (i != 0) span(x - r, x + r, y + i);
    if (i == r) break;
    if (d < 0) {
      d += 4 * i + 6;
    } else {
      span(x - i, x + i, y + r);
      span(x - i, x + i, y - r);
      d += 4 * (i - r) + 10;
      --r;
    }
  }
}

// The midpoint circle's points (i, c) of one octant, i = 0 up to the diagonal.
template <typename Points>
void circle_walk(int r, Points points) {
  int d = 3 - 2 * r;
  for (int i = 0; i <= r; ++i) {
    points(i, r);
    if (i == r) break;
    if (d < 0) {
      d += 4 * i + 6;
    } else {
      d += 4 * (i - r) + 10;
      --r;
    }
  }
}

const uint8_t* shade_row(int level) { return g_brightness_table[std::clamp(level, 0, 63)]; }

}  // namespace

void plot_clipped(int x, int y, int colour) {
  ClipWindow c = active_clip();
  if (x < c.xmin || x > c.xmax || y < c.ymin || y > c.ymax) return;
  g_screen_rows[y][x] = uint8_t(colour);
}

void circle_draw(int x, int y, int r, int colour) {
  circle_walk(r, [&](int i, int c) {
    plot_clipped(x + i, y + c, colour);
    plot_clipped(x - i, y + c, colour);
    plot_clipped(x + i, y - c, colour);
    plot_clipped(x - i, y - c, colour);
    plot_clipped(x + c, y + i, colour);
    plot_clipped(x - c, y + i, colour);
    plot_clipped(x + c, y - i, colour);
    plot_clipped(x - c, y - i, colour);
  });
}

void circle_draw_half(int x, int y, int r, int colour) {
  // Rows halve the vertical offset v: lower points on (2y + v) >> 1, upper on (2y - v - 1) >> 1.
  auto lower = [&](int v) { return (2 * y + v) >> 1; };
  auto upper = [&](int v) { return (2 * y - v - 1) >> 1; };
  circle_walk(2 * r, [&](int i, int c) {
    plot_clipped(x + i, lower(c), colour);
    plot_clipped(x - i, lower(c), colour);
    plot_clipped(x + i, upper(c), colour);
    plot_clipped(x - i, upper(c), colour);
    plot_clipped(x + c, lower(i), colour);
    plot_clipped(x - c, lower(i), colour);
    plot_clipped(x + c, upper(i), colour);
    plot_clipped(x - c, upper(i), colour);
  });
}

void span_fill_clipped(int x1, int x2, int y, int colour) {
  if (!clip_span(x1, x2, y)) return;
  if (colour & kSpanDither)
    gl_dither_span(x1, x2, y, colour & 0xFF);
  else
    gl_span(x1, x2, y, colour & 0xFF);
}

void disc_fill(int x, int y, int r, int colour) {
  disc_walk(x, y, r, [&](int a, int b, int row) { span_fill_clipped(a, b, row, colour); });
}

void span_recolour(int x1, int x2, int y, int from, int to) {
  if (!clip_span(x1, x2, y)) return;
  uint8_t* row = g_screen_rows[y];
  for (int px = x1; px <= x2; ++px)
    if (row[px] == uint8_t(from)) row[px] = uint8_t(to);
}

void disc_recolour(int x, int y, int r, int from, int to) {
  disc_walk(x, y, r, [&](int a, int b, int row) { span_recolour(a, b, row, from, to); });
}

int span_count_colour(int x1, int x2, int y, int colour) {
  if (!clip_span(x1, x2, y)) return 0;
  const uint8_t* row = g_screen_rows[y];
  return int(std::count(row + x1, row + x2 + 1, uint8_t(colour)));
}

int disc_count_colour(int x, int y, int r, int colour) {
  int count = 0;
  disc_walk(x, y, r,
            [&](int a, int b, int row) { count += span_count_colour(a, b, row, colour); });
  return count;
}

void span_shade(int x1, int x2, int y, int level) {
  if (!clip_span(x1, x2, y)) return;
  const uint8_t* table = shade_row(level);
  uint8_t* row = g_screen_rows[y];
  for (int px = x1; px <= x2; ++px) row[px] = table[row[px]];
}

void disc_shade(int x, int y, int r, int level) {
  disc_walk(x, y, r, [&](int a, int b, int row) { span_shade(a, b, row, level); });
}

void ring_shade(int x, int y, int r, int thickness, int level) {
  if (!(thickness > 0 && thickness < r && r < kRingMaxRadius)) return;
  // Half-widths of the outer and inner discs per row offset (-1: the inner disc has no such
  // row). Darkening between them once per row gives the ring without a pixel darkened twice.
  std::array<int, kRingMaxRadius + 1> outer, inner;
  outer.fill(-1);
  inner.fill(-1);
  auto record = [&](std::array<int, kRingMaxRadius + 1>& ext) {
    return [&ext, y](int a, int b, int row) {
      int k = std::abs(row - y);
      ext[k] = std::max(ext[k], (b - a) / 2);
    };
  };
  disc_walk(0, y, r, record(outer));
  disc_walk(0, y, r - thickness, record(inner));
  for (int k = 0; k <= r; ++k) {
    int o = outer[k], e = inner[k];
    if (o < 0) continue;
    for (int row : {y - k, y + k}) {
      if (e > 0) {
        span_shade(x - o, x - e, row, level);
        span_shade(x + e, x + o, row, level);
      } else {
        span_shade(x - o, x + o, row, level);
      }
      if (k == 0) break;
    }
  }
}
