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
RasterClip raster_clip_intersect(const RasterClip& a, const RasterClip& b);

// Cohen-Sutherland: returns 1 when the line lies wholly outside the rectangle, else 0 with
// the end points moved onto the rectangle (in place).
int raster_clip_line(const RasterClip& clip, int& x1, int& y1, int& x2, int& y2);

// The raw line: a row or column fill when flat, otherwise a Bresenham walk from the upper end
// point. Shallow lines leave out their lower end point, steep ones draw both.
// Every pixel must lie in the picture; callers clip first.
void raster_line(uint8_t* const* rows, int x1, int y1, int x2, int y2, uint8_t colour);

// Fills n values with an evenly stepped ramp from a to b (truncating), table[0] = a,
// table[n - 1] = b. Shared by the byte and int ramps of the game.
int raster_ramp_value(int a, int b, int i, int steps);

// Scaled nearest-neighbour copy of source rows sr0..sr1, columns sc0..sc1 into destination
// rows dr0..dr1, columns dc0..dc1 (all inclusive). Source pixels of colour 0 leave the
// destination alone. Destination pixels outside dst_bounds and source positions outside the
// source picture (src_width x src_height) are skipped.
void raster_scaled_blit(uint8_t* const* dst_rows, const RasterClip& dst_bounds, int dr0, int dr1,
                        int dc0, int dc1, const uint8_t* const* src_rows, int src_width,
                        int src_height, int sr0, int sr1, int sc0, int sc1);

// Every pixel of the rectangle (inclusive) becomes table[pixel].
void raster_remap_rect(uint8_t* const* rows, const RasterClip& rect, const uint8_t* table);
