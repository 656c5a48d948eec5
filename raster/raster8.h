// Drawing into 8-bit pictures given by their row pointers: line clipping, raw lines,
// scaled copies with a transparent colour, and remapping a rectangle through a colour table.
// The game's frame buffer calls these with its own row table and clip window.
#pragma once
#include <cstdint>

// An inclusive rectangle of pixels: columns xmin..xmax, rows ymin..ymax.
struct RasterClip {
  int xmin, xmax, ymin, ymax;
};

// The part of two rectangles that both cover (may be empty: xmin > xmax or ymin > ymax).
inline RasterClip raster_clip_intersect(const RasterClip& a, const RasterClip& b) {
  return {a.xmin > b.xmin ? a.xmin : b.xmin, a.xmax < b.xmax ? a.xmax : b.xmax, a.ymin > b.ymin ? a.ymin : b.ymin,
          a.ymax < b.ymax ? a.ymax : b.ymax};
}

// Cohen-Sutherland, as the game's line clipper does it: the end that lies outside moves along
// the line to the window's edge by a step computed from that end (64-bit products, divisions
// truncating toward zero). Returns 1 when no part of the line is inside, else 0 with the end
// points clipped in place; the two ends may come back swapped. An empty rectangle holds no
// line.
int raster_clip_line_cut(const RasterClip& clip, int& x1, int& y1, int& x2, int& y2);
// The same, with a line whose ends both lie inside answered without a call.
inline int raster_clip_line(const RasterClip& clip, int& x1, int& y1, int& x2, int& y2) {
  if (x1 >= clip.xmin && x1 <= clip.xmax && x2 >= clip.xmin && x2 <= clip.xmax && y1 >= clip.ymin &&
      y1 <= clip.ymax && y2 >= clip.ymin && y2 <= clip.ymax)
    return 0;
  return raster_clip_line_cut(clip, x1, y1, x2, y2);
}

// The raw line: a row or column fill when flat, otherwise a Bresenham walk from the upper end
// point. Shallow lines leave out their lower end point, steep ones draw both.
// Every pixel must lie in the picture; callers clip first.
void raster_line(uint8_t* const* rows, int x1, int y1, int x2, int y2, uint8_t colour);
// The same line clipped to the rectangle first (nothing when none of it is inside), setting a
// pixel only where the colour is greater than the one already there: lines drawn over each
// other keep the brightest.
void raster_line_max(uint8_t* const* rows, const RasterClip& clip, int x1, int y1, int x2, int y2, uint8_t colour);

// The game's integer ramps from a toward b over n (d = |b - a|, s its sign):
//   n <= 1: a;  n = 2: a, b;  d = 0: copies of a;
//   d <= n: the nearest-integer line (d = n: a, a + s, ...);
//   n < d < 2n: a walk along the values from both ends, first and last step exactly 1;
//   d >= 2n: n samples spread evenly over the inclusive range a..b, b itself not written.
// The int ramp has n + 1 values a..b (n samples when d >= 2n); the byte ramp has n values
// a..b (d = n: a .. b - s). Each value is computed from the nearer end, so a ramp is the
// same read from either end. raster_ramp_int_count says how many ints a ramp writes.
int raster_ramp_int(int a, int b, int n, int i);
int raster_ramp_byte(int a, int b, int n, int i);
// The whole int ramp into out (raster_ramp_int_count entries, at least one), stepped rather
// than worked out value by value; returns the count.
int raster_ramp_ints(int a, int b, int n, int* out);
int raster_ramp_int_count(int a, int b, int n);
int raster_ramp_byte_count(int a, int b, int n);

// Scaled copy of source rows sr0..sr1, columns sc0..sc1 into destination rows dr0..dr1,
// columns dc0..dc1 (all inclusive): destination column c takes source column
// raster_ramp_int(sc0, sc1, columns, c), and rows likewise. Source pixels of colour 0 leave
// the destination alone. Destination pixels outside dst_bounds and source positions outside
// the source picture (src_width x src_height) are skipped; only the part inside dst_bounds,
// and of that at most kScaledBlitTable rows and columns from its top left, is worked out,
// however large the request. Nothing is allocated.
constexpr int kScaledBlitTable = 1024;
void raster_scaled_blit(uint8_t* const* dst_rows, const RasterClip& dst_bounds, int dr0, int dr1,
                        int dc0, int dc1, const uint8_t* const* src_rows, int src_width,
                        int src_height, int sr0, int sr1, int sc0, int sc1);

// Every pixel of the rectangle (inclusive) becomes table[pixel].
void raster_remap_rect(uint8_t* const* rows, const RasterClip& rect, const uint8_t* table);
