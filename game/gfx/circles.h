// Midpoint circles and discs in the frame buffer, clipped to the clip window: outlines, the
// half-height ellipse of the radar scopes, discs drawn as one span per row (fill, recolour,
// count, darken), and the ring darkener behind round displays.
#pragma once

constexpr int kSpanDither = 0x100;   // colour bit: dithered span
constexpr int kRingMaxRadius = 255;  // ring_shade radii stay below this

// One pixel, when it lies inside the clip window.
void plot_clipped(int x, int y, int colour);

void circle_draw(int x, int y, int r, int colour);
// Ellipse of horizontal radius 2r and vertical radius r.
void circle_draw_half(int x, int y, int r, int colour);

// Span x1..x2 (x1 <= x2) of row y clipped to the clip window; kSpanDither selects the dither.
void span_fill_clipped(int x1, int x2, int y, int colour);
void disc_fill(int x, int y, int r, int colour);

// Pixels of colour from become to.
void span_recolour(int x1, int x2, int y, int from, int to);
void disc_recolour(int x, int y, int r, int from, int to);

// Number of pixels of the colour.
int span_count_colour(int x1, int x2, int y, int colour);
int disc_count_colour(int x, int y, int r, int colour);

// Each pixel p becomes entry p of row level (0-63) of the brightness table.
void span_shade(int x1, int x2, int y, int level);
void disc_shade(int x, int y, int r, int level);

// Darkens the ring between radius r and r - thickness; nothing unless 0 < thickness < r < 255.
void ring_shade(int x, int y, int r, int thickness, int level);
