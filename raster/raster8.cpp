// Line clipping, raw lines, scaled copies and remaps for 8-bit pictures.
#include "raster8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Outcode bits: 8 left of the window, 4 right of it, 2 above it, 1 below it.
enum : int { kBelow = 1, kAbove = 2, kRight = 4, kLeft = 8 };

int outcode(const RasterClip& c, int x, int y) {
  int code = 0;
  if (x < c.xmin) code |= kLeft;
  if (x > c.xmax) code |= kRight;
  if (y < c.ymin) code |= kAbove;
  if (y > c.ymax) code |= kBelow;
  return code;
}

// from + (edge - at) x (to - from) / (other - at), truncated: the coordinate of the moved
// end on the edge. The product is formed wide enough for any int coordinates; the result
// lies between from and to.
int along(int from, int to, int at, int other, int edge) {
  const __int128 num = __int128(edge - int64_t(at)) * (int64_t(to) - from);
  return int(from + int64_t(num / (int64_t(other) - at)));
}

}  // namespace

int raster_clip_line_cut(const RasterClip& clip, int& x1, int& y1, int& x2, int& y2) {
  // An empty window would send an end back and forth between its edges for ever.
  if (clip.xmin > clip.xmax || clip.ymin > clip.ymax) return 1;
  for (;;) {
    const int c1 = outcode(clip, x1, y1), c2 = outcode(clip, x2, y2);
    if (c1 & c2) return 1;
    if ((c1 | c2) == 0) return 0;
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      continue;
    }
    // Move the first end, by the first of its bits in the order below, above, right, left.
    if (c1 & kBelow) {
      x1 = along(x1, x2, y1, y2, clip.ymax);
      y1 = clip.ymax;
    } else if (c1 & kAbove) {
      x1 = along(x1, x2, y1, y2, clip.ymin);
      y1 = clip.ymin;
    } else if (c1 & kRight) {
      y1 = along(y1, y2, x1, x2, clip.xmax);
      x1 = clip.xmax;
    } else {
      y1 = along(y1, y2, x1, x2, clip.xmin);
      x1 = clip.xmin;
    }
  }
}

namespace {

template <class Plot>
void line_walk(int x1, int y1, int x2, int y2, Plot plot) {
  if (y1 == y2) {
    int lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (int x = lo; x <= hi; ++x) plot(x, y1);
    return;
  }
  if (x1 == x2) {
    int lo = std::min(y1, y2), hi = std::max(y1, y2);
    for (int y = lo; y <= hi; ++y) plot(x1, y);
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
    plot(x, y);
    for (int i = 0; i < dx; ++i) {
      plot(x, y);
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
    plot(x, y);
    for (int i = 0; i < dy; ++i) {
      ++y;
      if (err >= 0) {
        x += sx;
        err += 2 * dx - 2 * dy;
      } else {
        err += 2 * dx;
      }
      plot(x, y);
    }
  }
}

}  // namespace

void raster_line(uint8_t* const* rows, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (y1 == y2) {
    int lo = std::min(x1, x2), hi = std::max(x1, x2);
    std::memset(rows[y1] + lo, colour, size_t(hi - lo + 1));
    return;
  }
  line_walk(x1, y1, x2, y2, [&](int x, int y) { rows[y][x] = colour; });
}

void raster_line_max(uint8_t* const* rows, const RasterClip& clip, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (raster_clip_line(clip, x1, y1, x2, y2)) return;
  line_walk(x1, y1, x2, y2, [&](int x, int y) {
    uint8_t& p = rows[y][x];
    if (colour > p) p = colour;
  });
}

namespace {

// Offset from the nearer end of value j (0 <= 2j <= steps) of a ramp of `steps` steps over
// the value distance d, when d < 2 x steps. Up to d = steps it is the nearest integer to
// j d / steps (a half rounds toward the nearer end); above, the first value of step j of a
// walk along the value axis, ceil((j - 1/2) d / steps), whose first step is exactly 1.
int64_t near_end_offset(int64_t d, int64_t steps, int64_t j) {
  if (j == 0 || d == 0) return 0;
  const __int128 two_steps = 2 * __int128(steps);
  __int128 num = d <= steps ? 2 * __int128(j) * d - steps : (2 * __int128(j) - 1) * d;
  if (num <= 0) return 0;
  return int64_t((num + two_steps - 1) / two_steps);
}

// Value i of the ramp from a toward b with `steps` steps, walked from both ends: the first
// half (the middle included) from a, the rest mirrored from b.
int both_ends_value(int a, int b, int64_t steps, int64_t i) {
  const int64_t d = b >= a ? int64_t(b) - a : int64_t(a) - b;
  const int64_t s = b >= a ? 1 : -1;
  if (2 * i <= steps) return int(a + s * near_end_offset(d, steps, i));
  return int(b - s * near_end_offset(d, steps, steps - i));
}

// Sample k of n spread evenly over the d + 1 values a..b, stepping from a.
int sample_value(int a, int b, int64_t n, int64_t k) {
  const int64_t d = b >= a ? int64_t(b) - a : int64_t(a) - b;
  const int64_t s = b >= a ? 1 : -1;
  const int64_t q = (d + 1) / n, r = (d + 1) % n;
  const int64_t extra = k * r - n / 2;
  return int(a + s * (k * q + (extra > 0 ? extra / n : 0)));
}

int64_t distance(int a, int b) { return b >= a ? int64_t(b) - a : int64_t(a) - b; }

}  // namespace

int raster_ramp_int_count(int a, int b, int n) {
  if (n <= 1) return 1;
  if (n == 2) return 2;
  const int64_t d = distance(a, b);
  return d != 0 && d >= 2 * int64_t(n) ? n : n + 1;
}

int raster_ramp_byte_count(int /*a*/, int /*b*/, int n) { return n <= 1 ? 1 : n; }

int raster_ramp_int(int a, int b, int n, int i) {
  if (i <= 0 || n <= 1) return a;
  if (n == 2) return b;
  const int64_t d = distance(a, b);
  if (d >= 2 * int64_t(n)) return sample_value(a, b, n, i);
  return both_ends_value(a, b, n, i);
}

int raster_ramp_ints(int a, int b, int n, int* out) {
  const int count = raster_ramp_int_count(a, b, n);
  out[0] = a;
  if (count == 1) return count;
  if (n == 2) {
    out[1] = b;
    return count;
  }
  const int64_t d = distance(a, b);
  const int64_t s = b >= a ? 1 : -1;
  if (d >= 2 * int64_t(n)) {
    // Value k is a + s (k q + max(0, floor((k r - n / 2) / n))), with d + 1 = q n + r: the
    // floor is kept as f n + g, 0 <= g < n, and stepped by r.
    const int64_t q = (d + 1) / n, r = (d + 1) % n, half = n / 2;
    int64_t f = half ? -1 : 0, g = half ? n - half : 0, kq = 0;
    for (int k = 1; k < count; ++k) {
      kq += q;
      g += r;
      if (g >= n) {
        g -= n;
        ++f;
      }
      out[k] = int(a + s * (kq + (f > 0 ? f : 0)));
    }
    return count;
  }
  // Both ends take the same offsets: ceil(m_j / 2n) for step j, where m_j grows by 2d a step
  // from -n (d <= n) or -d, both above -2n, so step 0 is 0. m_j = c 2n - e, 0 <= e < 2n.
  const int64_t two_n = 2 * int64_t(n), qq = 2 * d / two_n, rr = 2 * d % two_n;
  int64_t c = 0, e = d <= n ? n : d;
  for (int j = 0; 2 * j <= n; ++j) {
    if (j > 0) {
      c += qq;
      e -= rr;
      if (e < 0) {
        e += two_n;
        ++c;
      }
    }
    out[j] = int(a + s * c);
    if (2 * j < n) out[n - j] = int(b - s * c);
  }
  return count;
}

int raster_ramp_byte(int a, int b, int n, int i) {
  if (i <= 0 || n <= 1) return a;
  if (n == 2) return b;
  const int64_t d = distance(a, b);
  if (d == n) return b >= a ? a + i : a - i;  // one step per value: b itself is not reached
  if (d >= 2 * int64_t(n)) return sample_value(a, b, n, i);
  return both_ends_value(a, b, n - 1, i);
}

void raster_scaled_blit(uint8_t* const* dst_rows, const RasterClip& dst_bounds, int dr0, int dr1,
                        int dc0, int dc1, const uint8_t* const* src_rows, int src_width,
                        int src_height, int sr0, int sr1, int sc0, int sc1) {
  const int64_t rows = int64_t(dr1) - dr0 + 1, cols = int64_t(dc1) - dc0 + 1;
  if (rows <= 0 || cols <= 0 || rows > INT32_MAX || cols > INT32_MAX || !src_rows) return;
  // Only the destination inside the bounds is mapped, and at most as much as the tables
  // hold: a huge request costs what it shows and never overruns them.
  RasterClip seen = raster_clip_intersect({dc0, dc1, dr0, dr1}, dst_bounds);
  if (seen.xmin > seen.xmax || seen.ymin > seen.ymax) return;
  seen.xmax = int(std::min<int64_t>(seen.xmax, int64_t(seen.xmin) + kScaledBlitTable - 1));
  seen.ymax = int(std::min<int64_t>(seen.ymax, int64_t(seen.ymin) + kScaledBlitTable - 1));
  // The source column and row of every destination column and row shown, from the ramp.
  int col_map[kScaledBlitTable], row_map[kScaledBlitTable];
  const int width = seen.xmax - seen.xmin + 1, height = seen.ymax - seen.ymin + 1;
  for (int i = 0; i < width; ++i) col_map[i] = raster_ramp_int(sc0, sc1, int(cols), seen.xmin - dc0 + i);
  for (int i = 0; i < height; ++i) row_map[i] = raster_ramp_int(sr0, sr1, int(rows), seen.ymin - dr0 + i);
  for (int i = 0; i < height; ++i) {
    const int sy = row_map[i];
    if (sy < 0 || sy >= src_height) continue;
    const uint8_t* src = src_rows[sy];
    uint8_t* dst = dst_rows[seen.ymin + i] + seen.xmin;
    for (int x = 0; x < width; ++x) {
      const int sx = col_map[x];
      if (sx < 0 || sx >= src_width) continue;
      if (uint8_t p = src[sx]) dst[x] = p;
    }
  }
}

void raster_remap_rect(uint8_t* const* rows, const RasterClip& rect, const uint8_t* table) {
  for (int y = rect.ymin; y <= rect.ymax; ++y) {
    uint8_t* p = rows[y] + rect.xmin;
    uint8_t* const end = rows[y] + rect.xmax + 1;
    // Eight pixels to a load and a store: the cockpit's shaded panels cover much of every frame.
    for (; end - p >= 8; p += 8) {
      uint64_t in, out = 0;
      std::memcpy(&in, p, 8);
      for (int k = 0; k < 64; k += 8) out |= uint64_t{table[in >> k & 255]} << k;
      std::memcpy(p, &out, 8);
    }
    for (; p < end; ++p) *p = table[*p];
  }
}
