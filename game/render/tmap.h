// The polygon filler of the scene: one clipped polygon (the list clip_polygon returns) drawn
// flat, Gouraud-shaded, fogged, perspective-textured, cloud-blended or glowing, every colour
// going through the palette unit's 64-level tables. tmap_polygon sets the polygon up from the
// plane of its first three unclipped vertices; tmap_scan (a division every 32 pixels, the
// normal path) or tmap_scan_exact (a division per pixel, a debug mode) fills it.
// The gradients and the scan state are globals rewritten by every polygon that reaches a
// pixel row (one that lies between two rows' sample points is not set up): not re-entrant.
#pragma once
#include <cstdint>

struct Bitmap;
struct ScreenVertex;

// Mode flags of a polygon.
constexpr int kTmapGouraud = 0x01;   // per-vertex shade levels
constexpr int kTmapFog = 0x02;       // per-vertex fog levels
constexpr int kTmapTextured = 0x04;
constexpr int kTmapOpaque = 0x08;    // texel 0 is drawn too (tmap_polygon sets it)
constexpr int kTmapGlow = 0x20;      // glow blend over what lies behind
constexpr int kTmapTableA = 0x40;    // colour table A instead of B

// Levels are 16.16 from 0 to 64.0; 32.0 leaves a colour as it is.
constexpr int32_t kTmapLevelNeutral = 0x200000;
// Texture coordinates are divided out again every this many pixels of a span.
constexpr int kTmapRunLength = 32;

// Per screen pixel, of the perspective-divided terms: w = zmax / z, uw, vw, shade_w, fog_w.
struct TmapGradients {
  int32_t w_dx, w_dy;
  int32_t uw_dx, uw_dy;
  int32_t vw_dx, vw_dy;
  int32_t shade_dx, shade_dy;
  int32_t fog_dx, fog_dy;
  int32_t w_run, uw_run, vw_run;  // a whole run's steps: kTmapRunLength x d/dx
};
extern TmapGradients g_tmap_gradients;

// 0 and 1: tmap_scan; 2: tmap_scan_exact. A debug key cycles it.
extern int g_perspective_mode;

// Draws one polygon. list and count: the result of clip_polygon and g_clip_count (the list
// must have room for entry count, which is set to entry 0); g_tmap_plane_vertices must come
// from the same call. rows: the destination's row pointers (g_screen_rows); spans outside
// the frame buffer's size are skipped. shade: the constant level in 16.16; colour: the palette
// index of untextured modes; glow: the intensity of kTmapGlow. A textured polygon without a
// texture draws nothing.
void tmap_polygon(ScreenVertex** list, int count, const Bitmap* texture, uint8_t* const* rows, int32_t shade,
                  int flags, int colour, int glow);

// The two scan converters. top and bottom: list indices of the first vertex of the smallest
// and of the first of the largest screen y; level: the constant level 0..63. They read the
// vertices' perspective terms and g_tmap_gradients as tmap_polygon leaves them: the terms of
// the vertices that start left edges only (from top forward through the list to the one
// before bottom), which are all that tmap_polygon writes.
// tmap_scan_exact always skips texel 0, always uses table A, and clamps u and v to 0..255
// in the plain textured mode.
void tmap_scan(ScreenVertex** list, int top, int bottom, int count, const Bitmap* texture, uint8_t* const* rows,
               int flags, int colour, int level);
void tmap_scan_exact(ScreenVertex** list, int top, int bottom, int count, const Bitmap* texture,
                     uint8_t* const* rows, int flags, int colour, int level);

// Floored division: quotient = floor(num / den), remainder = num - quotient x den, which lies in
// 0..den-1 for a positive den (den+1..0 for a negative one). A quotient that does not fit 32
// bits, or a zero den, saturates to 0x7FFFFFFF or 0x80000001 by the sign, with remainder 0.
void floor_divmod(int64_t num, int64_t den, int32_t* quotient, int64_t* remainder);

// Gradients cleared and the perspective mode back to 1 (a game's start, tests).
void tmap_reset();

// tmap_scan sets spans up eight at a time where the lanes are eight wide (raster/lanes.h:
// AVX-512 F, DQ, VL and BW), four at a time where they are four wide (AVX2, FMA and BMI2; its
// textured runs then form their texel addresses eight at a time in vector registers),
// otherwise one at a time; all give the same pictures. tmap_polygon likewise sets a polygon's
// terms and gradients up four at a time where the lanes are four wide or more, with the same
// values.
