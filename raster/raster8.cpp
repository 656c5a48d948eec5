// Line clipping, raw lines, scaled copies and remaps for 8-bit pictures.
#include "raster8.h"

#include <algorithm>
#include <cstring>
#include <vector>

RasterClip raster_clip_intersect(const RasterClip& a, const RasterClip& b) {
  return {std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
          std::min(a.ymax, b.ymax)};
}

namespace {

enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int outcode(const RasterClip& c, long long x, long long y) {
  int code = 0;
  if (x < c.xmin) code |= kLeft;
  else if (x > c.xmax) code |= kRight;
  if (y < c.ymin) code |= kTop;
  else if (y > c.ymax) code |= kBottom;
  return code;
}

}  // namespace

int raster_clip_line(const RasterClip& clip, int& x1, int& y1, int& x2, int& y2) {
  if (clip.xmin > clip.xmax || clip.ymin > clip.ymax) return 1;
  // 64-bit intermediates: the products of two screen-sized differences stay exact.
  long long ax = x1, ay = y1, bx = x2, by = y2;
  int ca = outcode(clip, ax, ay), cb = outcode(clip, bx, by);
  for (;;) {
    if ((ca | cb) == 0) break;
    if (ca & cb) return 1;
    int code = ca ? ca : cb;
    long long x = 0, y = 0;
    if (code & kTop) {
      y = clip.ymin;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if (code & kBottom) {
      y = clip.ymax;
      x = ax + (bx - ax) * (y - ay) / (by - ay);
    } else if (code & kLeft) {
      x = clip.xmin;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    } else {
      x = clip.xmax;
      y = ay + (by - ay) * (x - ax) / (bx - ax);
    }
    if (code == ca) {
      ax = x, ay = y;
      ca = outcode(clip, ax, ay);
    } else {
      bx = x, by = y;
      cb = outcode(clip, bx, by);
    }
  }
  x1 = int(ax), y1 = int(ay), x2 = int(bx), y2 = int(by);
  return 0;
}

void raster_line(uint8_t* const* rows, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (y1 == y2) {
    int lo = std::min(x1, x2), hi = std::max(x1, x2);
    std::memset(rows[y1] + lo, colour, size_t(hi - lo + 1));
    return;
  }
  if (x1 == x2) {
    int lo = std::min(y1, y2), hi = std::max(y1, y2);
    for (int y = lo; y <= hi; ++y) rows[y][x1] = colour;
    return;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  int dy = y2 - y1;
  int sx = x2 > x1 ? 1 : -1;
  int x = x1, y = y1;
  if (dy <= dx) {
    int err = 2 * dy - dx;
    rows[y][x] = colour;
    for (int i = 0; i < dx; ++i) {
      rows[y][x] = colour;
      x += sx;
      if (err >= 0) {
        ++y;
        err += 2 * dy - 2 * dx;
      } else {
        err += 2 * dy;
      }
    }
  } else {
    int err = 2 * dx - dy;
    rows[y][x] = colour;
    for (int i = 0; i < dy; ++i) {
      ++y;
      if (err >= 0) {
        x += sx;
        err += 2 * dx - 2 * dy;
      } else {
        err += 2 * dx;
      }
      rows[y][x] = colour;
    }
  }
}

int raster_ramp_value(int a, int b, int i, int steps) {
  if (steps <= 0) return a;
  return int(a + (long long)(b - a) * i / steps);
}

namespace {

// The source positions of n destination positions: an n-step ramp from a to b of which
// values 0..n-1 are used (for n below 3: a, then b).
void source_map(std::vector<int>& map, int a, int b, int n) {
  map.resize(size_t(n));
  for (int i = 0; i < n; ++i) map[size_t(i)] = n >= 3 ? raster_ramp_value(a, b, i, n) : (i == 0 ? a : b);
}

}  // namespace

void raster_scaled_blit(uint8_t* const* dst_rows, const RasterClip& dst_bounds, int dr0, int dr1,
                        int dc0, int dc1, const uint8_t* const* src_rows, int src_width,
                        int src_height, int sr0, int sr1, int sc0, int sc1) {
  int rows = dr1 - dr0 + 1, cols = dc1 - dc0 + 1;
  if (rows <= 0 || cols <= 0 || !src_rows) return;
  std::vector<int> row_map, col_map;
  source_map(row_map, sr0, sr1, rows);
  source_map(col_map, sc0, sc1, cols);
  for (int r = 0; r < rows; ++r) {
    int y = dr0 + r, sy = row_map[size_t(r)];
    if (y < dst_bounds.ymin || y > dst_bounds.ymax || sy < 0 || sy >= src_height) continue;
    const uint8_t* src = src_rows[sy];
    uint8_t* dst = dst_rows[y];
    for (int c = 0; c < cols; ++c) {
      int x = dc0 + c, sx = col_map[size_t(c)];
      if (x < dst_bounds.xmin || x > dst_bounds.xmax || sx < 0 || sx >= src_width) continue;
      if (uint8_t p = src[sx]) dst[x] = p;
    }
  }
}

void raster_remap_rect(uint8_t* const* rows, const RasterClip& rect, const uint8_t* table) {
  for (int y = rect.ymin; y <= rect.ymax; ++y) {
    uint8_t* row = rows[y];
    for (int x = rect.xmin; x <= rect.xmax; ++x) row[x] = table[row[x]];
  }
}
