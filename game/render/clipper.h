// The polygon pipeline's screen vertices and its two clippers. The mesh transforms fill
// stretches of g_screen_vertices with camera-space vertices and their outcodes; the renderers
// then hand one face at a time to clip_polygon (faces that are filled) or clip_edges (flat
// faces and lines), which clip against the view pyramid and project to the screen. The
// lists they return live in two shared buffers and stay valid until the next clipper call;
// nothing here is re-entrant.
#pragma once
#include <cstdint>

#include "world/mesh.h"

// One transformed vertex. The transforms write x, y, z, y_clip, shade, shade2, state and
// outcode; the projection writes fog, sx and sy; the texture mapper the perspective terms.
// Aligned to a cache line: the 60 bytes of a record never straddle two.
struct alignas(64) ScreenVertex {
  int32_t x = 0;       // camera space: right
  int32_t y = 0;       // up
  int32_t z = 0;       // depth; the near plane is z = 8
  int32_t y_clip = 0;  // y x half width / half height: top and bottom planes at y_clip = +-z
  int32_t shade = 0;   // 16.16, 0..64.0
  int32_t fog = 0;     // 16.16, 0..64.0
  int32_t u = 0, v = 0;  // 16.16 texels
  int32_t w = 0, uw = 0, vw = 0, shade_w = 0, fog_w = 0;
  int16_t sx = 0, sy = 0;  // 12.4 pixels, absolute frame-buffer position
  uint16_t shade2 = 0;     // specular term
  uint8_t state = 0;       // kVertex* bits
  uint8_t outcode = 0;     // kOut* bits
};
static_assert(sizeof(ScreenVertex) == 64);

// State bits.
constexpr uint8_t kVertexProjected = 0x01;  // sx, sy valid this frame
constexpr uint8_t kVertexUsed = 0x02;       // used by a visible face
constexpr uint8_t kVertexShaded = 0x04;     // needs its vertex shade

// Outcode bits.
constexpr uint8_t kOutLeft = 0x01;    // x < -z
constexpr uint8_t kOutRight = 0x02;   // x > z
constexpr uint8_t kOutBottom = 0x04;  // y_clip < -z
constexpr uint8_t kOutTop = 0x08;     // y_clip > z
constexpr uint8_t kOutNear = 0x10;    // z < 8
constexpr int32_t kNearPlane = 8;

// The frame's one vertex buffer; each caller fills its own stretch.
constexpr int kScreenVertexCount = 4096;
extern ScreenVertex g_screen_vertices[kScreenVertexCount];

// The 3D view in pixels, set by whoever sets up a view. half_width is the focal length of
// both axes; half_height scales y into y_clip.
struct ViewWindow {
  int32_t half_height;
  int32_t half_width;
  int32_t centre_x;
  int32_t centre_y;
};
extern ViewWindow g_view_window;

// The largest index list (closing index included) the clippers and the transforms take: a
// face with more is not drawn. The clip lists hold the worst growth of such a face through
// three passes (each pass can at most double a list) and the closing entry.
constexpr int kFaceIndicesMax = 64;
constexpr int kClipListEntries = 8 * kFaceIndicesMax + 8;
// Each pass reads one list and writes the other; the pointers never change.
extern ScreenVertex** const g_clip_list_a;
extern ScreenVertex** const g_clip_list_b;
// Entries of the last result: vertices of clip_polygon, edges of clip_edges.
extern int32_t g_clip_count;
// Copies of the face's first three vertices in drawing order, taken before clipping, for
// the texture mapper's gradients.
extern ScreenVertex g_tmap_plane_vertices[3];

// Fog: distance fog between the two distances (the terrain's mesh set-up writes them), or a
// fixed level while the override is set.
extern int32_t g_fog_enable;    // 1; the scene frame and the tactical map set it
extern int32_t g_fog_override;  // 0 distance fog; else a level (0x80 and above: full fog)
extern int32_t g_fog_start;     // 0x3FFF0000
extern int32_t g_fog_end;       // 0x3FFFFFFF
constexpr int32_t kFogStartInitial = 0x3FFF0000;
constexpr int32_t kFogEndInitial = 0x3FFFFFFF;

// Clips a face against the near plane and the four sides of the view, carrying texture
// coordinates (textured faces) and both shades (shaded faces) through the cuts, computes
// the fog of each vertex when fog is wanted or overridden, and projects every vertex not yet
// projected this frame. Returns the list of g_clip_count vertex pointers in drawing order
// (not closed: the fillers write entry count themselves), or null when the face is wholly
// outside one plane, has fewer than two vertices, has more than kFaceIndicesMax indices or
// an index at or past first_free, or when its new vertices would not fit the array.
// vertices: the mesh's stretch; first_free: where new vertices go (mesh vertices + 5);
// vertex_end: the records the array holds from `vertices` (by default up to the end of
// g_screen_vertices, which `vertices` must then lie in).
ScreenVertex** clip_polygon(const MeshFace& face, ScreenVertex* vertices, int first_free, int fog_wanted);
ScreenVertex** clip_polygon(const MeshFace& face, ScreenVertex* vertices, int first_free, int fog_wanted,
                            int vertex_end);

// The geometry-only clipper of flat faces and lines: returns 2 x g_clip_count vertex
// pointers, one (start, end) pair per visible edge, or null. The same limits apply.
ScreenVertex** clip_edges(const MeshFace& face, ScreenVertex* vertices, int first_free);
ScreenVertex** clip_edges(const MeshFace& face, ScreenVertex* vertices, int first_free, int vertex_end);

// Writes the fog level of one vertex.
void vertex_fog(ScreenVertex* v);

// Readies a hand-built camera-space vertex (x, y, z set) for the clippers: y_clip, outcode,
// state "used", shade 32.0 and no fog.
void screen_vertex_prepare(ScreenVertex* v);

// The records of g_screen_vertices from `vertices` to its end; 0 when `vertices` is not in it.
int screen_vertices_from(const ScreenVertex* vertices);

// The outcode of a camera-space point.
uint8_t screen_outcode(int32_t x, int32_t y_clip, int32_t z);

// Back to the initial fog values and view window, with the clip results cleared (tests).
void clipper_reset();
