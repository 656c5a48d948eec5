// The software rasteriser of the 3D library: a clipped, projected polygon is scan-converted
// into per-row span tables, which the span fillers write into the back buffer as 8-bit
// palette indices through the platform layer's surface lock. The fillers write only inside
// the locked surface, at its pitch.
#pragma once
#include <cstdint>

#include "k3d/k3dclip.h"

// Render flags: per-point (smooth) light, texture mapping, specular term.
constexpr int32_t kK3dRenderSmooth = 0x02;
constexpr int32_t kK3dRenderTextures = 0x04;
constexpr int32_t kK3dRenderSpecular = 0x10;
extern int32_t g_k3d_render_flags;
// Non-zero: polygons are scan-converted but not drawn.
extern int32_t g_k3d_no_draw;

constexpr int kK3dSpanRows = 1024;

// One side of the span tables, per screen row.
struct K3dSpanSide {
  int32_t x[kK3dSpanRows];
  int32_t u[kK3dSpanRows];      // texels
  int32_t v[kK3dSpanRows];
  int32_t u_over_z[kK3dSpanRows];  // 16.16
  int32_t v_over_z[kK3dSpanRows];
  int32_t inv_z[kK3dSpanRows];
  int32_t fog[kK3dSpanRows];    // 16.16
  int32_t light[kK3dSpanRows];  // 16.16, shifted left by 4 (textured) or 5
};
struct K3dSpanTables {
  int32_t first_row = 0;
  int32_t row_count = 0;
  K3dSpanSide side[2];  // left, right
};
extern K3dSpanTables g_k3d_spans;

// One vertex as the scan conversion takes it: screen point and the values edges carry.
struct K3dScanVertex {
  int32_t x = 0, y = 0;
  int32_t u = 0, v = 0;
  int32_t u_over_z = 0, v_over_z = 0, inv_z = 0;
  int32_t fog = 0;
  int32_t light = 0;
};
// Which values the edges carry besides x.
constexpr unsigned kK3dScanTexture = 1;  // u, v and the perspective terms
constexpr unsigned kK3dScanFog = 2;
constexpr unsigned kK3dScanLight = 4;

// ceil(a + k (b - a) / n) for k = 0 .. n - 1 into dest, leaving out k = 0 with skip_first.
void k3dEdgeStep(int32_t a, int32_t b, int32_t n, int skip_first, int32_t* dest);

// Scan-converts the polygon into the span tables. True when rows are left to draw.
bool k3dScanConvert(const K3dScanVertex* vertices, int count, unsigned values);

// Draws the working polygon (its owner's screen points, texture coordinates, fog and light):
// scan conversion, then the filler its render flags, texture and fog call for. Returns 1.
int k3dPolyScan(K3dWorkPolygon& work, int fogged);
// Its two halves: the scan conversion into the span tables with the filler it calls for (false
// when no row is left), and that filler over the span tables as they stand.
struct K3dFill {
  enum Kind { kFlat, kSmooth, kTextured, kTexturedFogged, kTexturedSmooth } kind = kFlat;
  int32_t colour = 0;
  const uint8_t* pixels = nullptr;
  int32_t width_shift = 0, mask = 0;
  int fogged = 0;
};
bool k3dPolyScanSpans(const K3dWorkPolygon& work, int fogged, K3dFill* fill);
void k3dPolyFill(const K3dFill& fill);

// The fillers over the span tables.
void k3dFillFlat(int32_t colour);
// Affine, fogged; a surface that cannot be locked ends the program.
void DrawSegsTexturedFH(const uint8_t* pixels, int32_t level, int32_t width_shift, int32_t mask);
// Perspective-correct, unfogged; spans of one pixel are left out.
void k3dFillTextured(const uint8_t* pixels, int32_t level, int32_t width_shift, int32_t mask);
// The same with u and v stepped linearly across each span.
void k3dFillTexturedAffine(const uint8_t* pixels, int32_t level, int32_t width_shift, int32_t mask);
// Smooth light: over the shade band of the colour by the per-row light; textured, the light
// is the level of each pixel (and the fog applies when fogged).
void k3dFillSmooth(int32_t colour);
void k3dFillTexturedSmooth(const uint8_t* pixels, int32_t width_shift, int32_t mask, int fogged);

// Span lists: a count, then records of x offset, length and that many bytes, copied to row y
// of an 8-bit surface, or of a 16-bit one through the RGB565 table. Records are cut to the
// row's width (pixels); the list holds list_bytes bytes.
void k3dBlitSpans(const uint8_t* list, int list_bytes, uint8_t* dest, int y, int stride, int width);
void k3dBlitSpans16(const uint8_t* list, int list_bytes, uint8_t* dest, int y, int stride, int width);

// Back to the start (tests).
void k3dResetRaster();
