// The object and mesh renderer: one object's model with the faces its state shows, its damage
// and shield grids, its hit marks and its sub-models (turning dishes among them); the fill of
// one clipped face by its kind (animated, glowing, shaded, textured or flat); camera-facing
// billboards and timed effect faces; and draw_polygon_2d, the flat screen polygon that the
// HUD, the displays, the comms window, the horizon and the tactical map fill their shapes with.
// Nothing here is re-entrant: the draw list, the vertex buffer and the fillers' edge tables are
// shared module state.
#pragma once
#include <cstdint>

#include "gfx/framebuffer.h"

struct Bitmap;
struct DynamicObject;
struct Matrix34;
struct Mesh;
struct MeshFace;
struct RegionRecord;
struct RenderItem;
struct ScreenVertex;

// The shield grid: the shockwave set-up's mesh (null: no grid is drawn), textured with the
// object's shockwave frame; its faces glow at g_shield_level, the level of the last object
// drawn with a grid.
extern Mesh* g_shield_mesh;
extern int g_shield_level;

// Draws the model of an object (d: the dynamic object, or null for static models and
// sub-models) with m (model to camera) and l (the lighting orientation): marks the faces the
// drawing state shows (g_draw_object_state), transforms them into the vertex buffer from
// `vertices` (which must lie in g_screen_vertices), adds the hit marks and the shield grid,
// sorts the visible faces into the draw list from `first` and fills each by its kind,
// drawing sub-models behind them. flags: the fill's mode flags (render/tmap.h; 0x10 passed on);
// texture: replaces every face's texture when not null. What does not fit the draw list or
// the vertex buffer is not drawn. A sub-model is drawn without a glow level
// (g_fog_override), and the faces after it lose the caller's too: 0 is left after one.
void draw_object(RegionRecord* region, DynamicObject* d, Mesh* model, int first, const Matrix34& m,
                 const Matrix34& l, int flags, ScreenVertex* vertices, const Bitmap* texture);

// Fills one clipped face (the list clip_polygon returned, with room for its closing entry) at
// the face's shade 0..63, by the face's kind and the mode flags.
void face_fill(ScreenVertex** list, int count, int shade, MeshFace* face, int flags);
// One colour over a clipped polygon: the rows between its two chains of edges, filled with
// flat_spans. The list needs room for its closing entry.
void flat_polygon_fill(ScreenVertex** list, int count, int colour);

// Writes the camera-facing corners of an animated face at its indices, prepared for the
// clippers: a streak along g_view_velocity for colour 4, else a square. level 0 (region
// items) takes the radius in 1/32 world units. False, with nothing written, when the face has
// fewer than four indices or one at or past vertex_end (by default the end of
// g_screen_vertices).
bool billboard_corners(ScreenVertex* vertices, MeshFace* face, int level, int vertex_end = -1);
// Draws an effect face (a hit mark) of animation `kind` over its lifetime: a quad of its two
// half-axes (turned by m) about its camera-space centre, built at first_free, textured with
// the frame its time left gives, in the fill mode `mode`.
void effect_face_draw(const Matrix34& m, RegionRecord* region, ScreenVertex* vertices, int first_free, MeshFace* face,
                      int kind, int mode);

// A corner of a screen polygon, in pixels.
struct PolygonCorner {
  int y;
  int x;
};
constexpr int kPolygon2dCornersMax = 6;
// Fills the polygon of `count` corners (the callers keep them inside the screen) in a palette
// colour, glow-blended while g_fog_override holds a level between 0 and 255. More than six
// corners draw nothing.
void draw_polygon_2d(int count, int colour, const PolygonCorner* corners);

// A face far away as a dot: its camera-space centre projected with a focal length of half
// the screen width, radius 150 x radius / depth; nothing within that depth.
void distant_dot_draw(const RenderItem& item, int colour);
// The edges of a line item, clipped, in its colour.
void face_edges_draw(const MeshFace& face, ScreenVertex* vertices, int first_free);
// The same edges' screen ends, as face_edges_draw hands them to gl_draw_line, up to max of
// them into lines; returns how many there are.
int face_edges_ends(const MeshFace& face, ScreenVertex* vertices, int first_free, ScreenLine* lines, int max);

// The damage grid loaded again on next use; no shield level (tests).
void meshdraw_reset();
