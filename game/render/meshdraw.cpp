// The object renderer: face marking, transform, shield grid, sort and the fill of each face.
#include "render/meshdraw.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <strings.h>

#include "ai/ai.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/raster8.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/ramps.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/span2d.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "terrain/terrain.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"

int g_shield_level = 0;

namespace {

// Hand-built polygons (lines, quads) of a model take the five records after its vertices.
constexpr int kScratchVertices = 5;
constexpr int kShadeRows = 64;
constexpr int kShadeNeutral = 32;
constexpr int kGlowSolid = 255;
constexpr int kDaylightFull = 63;
constexpr int kColourOpaqueFirst = 240;  // colours from here on are never shaded
constexpr int kDishTurnShift = 5;        // g_frame_ms << 5: a turn every 2048 ms
constexpr int kStreakAnimation = 4;
constexpr int kRegionRadiusScale = 32;
constexpr int32_t kMsPerMinute = 60000;
constexpr int kEffectLifeMs = 1500;
constexpr int kEffectFog = 64;
constexpr int kEffectColour = 41;
constexpr int kShieldGrowth = 150;       // the grid's scale: size x (150 - level)
constexpr int kDotRadius = 150;
constexpr int kNightLights[3] = {15, 4, 14};  // colours 189-191 at night
constexpr int kLightFirst = 189;

// Edge tables of the flat filler, indexed by row + kEdgeRowOffset: a 12.4 position in int16
// reaches rows -2048..2047.
constexpr int kEdgeRowOffset = 2048;
constexpr int kEdgeRows = 4096;
int g_edge_a[kEdgeRows];
int g_edge_b[kEdgeRows];

int g_grid_tried = 0;

Vec3 add_saturated(const Vec3& a, const Vec3& b, int sign) {
  return {saturate32(int64_t{a.x} + sign * int64_t{b.x}), saturate32(int64_t{a.y} + sign * int64_t{b.y}),
          saturate32(int64_t{a.z} + sign * int64_t{b.z})};
}

void load_grid() {
  if (g_grid_tried) return;
  g_grid_tried = 1;
  g_grid_bitmap = texture_load("GRIDWORK.PCX", 0);
  // Its colour-0 pixels stay see-through.
  if (g_grid_bitmap) g_grid_bitmap->flags &= ~kBitmapOpaque;
}

// Whether a face (or sub-object) goes on at drawing state s; rebuilt: the rebuild look G.
bool shown_in_state(uint32_t flags, int s, bool rebuilt) {
  if (s == kObjectAlive) return !(flags & kFaceDestroyedStates);
  if (flags & kFaceAnimated) return (flags & kFaceDestroyedStates) || s <= 0;
  if (s < 0) return !(flags & kFaceDestroyedStates);
  return (flags & kFaceDestroyedStates) || rebuilt;
}

void mark_faces(Mesh* model, bool rebuilt) {
  const int s = g_draw_object_state;
  for (RenderItem* item = model->elements; item; item = item->next) {
    item->flags &= ~(kFaceVisible | kFaceDamageGrid | kFaceReversed | kFaceShieldGrid);
    if (!shown_in_state(item->flags, s, rebuilt)) continue;
    if (!(item->flags & kFaceSubObject) && (item->flags & kFaceGroup)) {
      const uint32_t groups = static_cast<uint16_t>(static_cast<MeshFace*>(item)->colour) >> 8;
      if (!(groups & g_group_mask)) continue;
    }
    item->flags |= kFaceVisible;
  }
}

// The first n - 1 faces get the damage grid: n is the face count, in proportion to the time
// left while the rebuild timer runs.
void mark_damage_grid(Mesh* model, int32_t timer, int32_t minutes) {
  int n = model->element_count;
  if (timer != 0) n = fixed_muldiv(n, timer, saturate32(int64_t{minutes} * kMsPerMinute));
  int marked = 0;
  for (RenderItem* item = model->elements; item && marked < n - 1; item = item->next) {
    if (item->flags & kFaceSubObject) continue;
    item->flags |= kFaceDamageGrid;
    ++marked;
  }
}

// Appends the visible items of a list to the draw list from *n; false once it is full.
bool add_visible(RenderItem* list, int* n) {
  for (RenderItem* item = list; item; item = item->next) {
    if (!(item->flags & kFaceVisible)) continue;
    if (*n >= kDrawListEntries) {
      region_draw_note_full("draw list");
      return false;
    }
    g_draw_list[(*n)++] = item;
  }
  return true;
}

// One stretch of the vertex buffer: the records from `vertices`, new ones from first_free,
// vertex_end records in all; owner: the mesh whose textures its faces name.
struct Stretch {
  ScreenVertex* vertices;
  int first_free;
  int vertex_end;
  Mesh* owner;
};

// Step 8: the shield mesh transformed behind the object's scratch records, its visible faces
// added to the list. The stretch of its faces, or one without vertices when none is drawn.
Stretch add_shield_grid(const DynamicObject* d, const Stretch& object, const Matrix34& m, const Matrix34& l, int* n) {
  Mesh* shield = g_shield_mesh;
  const int points = static_cast<uint16_t>(shield->point_count);
  const int base = object.first_free;
  if (base + points + kScratchVertices > object.vertex_end) {
    region_draw_note_full("vertex buffer");
    return {nullptr, 0, 0, nullptr};
  }
  if (shield->texture_count > 0 && shield->texture_bitmaps)
    shield->texture_bitmaps[0] = d->blast_kind < kShockwaveFrames ? g_shockwave_frames[d->blast_kind] : nullptr;
  for (RenderItem* f = shield->elements; f; f = f->next)
    f->flags = (f->flags | kFaceShieldGrid | kFaceVisible) & ~kFaceReversed;
  const int32_t scale = saturate32(int64_t{d->blast_size} * (kShieldGrowth - d->blast_timer));
  Matrix34 turned, diagonal, grid;
  matrix_concat(&turned, g_camera_matrix, d->blast_matrix);
  for (int k = 0; k < 3; ++k) diagonal.m[k][k] = scale;
  matrix_concat(&grid, diagonal, turned);
  for (int r = 0; r < 3; ++r) grid.m[r][3] = m.m[r][3];
  const Matrix34 light = l;
  RenderItem* lists[] = {shield->elements, nullptr};
  Stretch s{object.vertices + base, points + kScratchVertices, object.vertex_end - base, shield};
  transform_faces(lists, *shield, s.vertices, grid, light, g_view_window.half_width, g_view_window.half_height, 5,
                  shield->vertex_shift - 3, vec_unrotate(g_light_vector, light), s.vertex_end);
  add_visible(shield->elements, n);
  g_shield_level = d->blast_timer;
  return s;
}

bool is_dish(const Mesh* model) { return model->name && strcasecmp(model->name, "DISH") == 0; }

// A sub-object of the list: its model drawn with the parent's matrices and no object, behind
// the parent's vertices and list.
void draw_sub_object(RegionRecord* region, SpaceObject* o, const Matrix34& m, const Matrix34& l, int flags,
                     const Stretch& s, int list_end) {
  g_fog_override = 0;
  if (o->model) {
    const int state = g_draw_object_state;
    g_draw_object_state = o->state;
    if (is_dish(o->model)) {
      o->flags &= ~kItemLocation;
      const Vec3 at = matrix_column(o->placement, 3);
      matrix_rotate_z(&o->placement, g_frame_ms << kDishTurnShift);
      matrix_set_column(&o->placement, 3, at.x, at.y, at.z);
    }
    Matrix34 t, l2;
    if (!(o->flags & kItemLocation)) {
      Matrix34 p = o->placement;
      for (auto& row : p.m) row[3] >>= 5;
      matrix_concat(&t, m, p);
      l2 = t;
      if (o->flags & kItemScaledAxes)
        for (int j = 0; j < 3; ++j) {
          const Vec3 axis = vec_normalize(matrix_column(t, j));
          matrix_set_column(&l2, j, axis.x, axis.y, axis.z);
        }
    } else {
      t = m;
      const Vec3 at = matrix_column(o->placement, 3);
      const Vec3 moved = vec_add(vec_rotate(Vec3{at.x >> 5, at.y >> 5, at.z >> 5}, m), matrix_column(m, 3));
      matrix_set_column(&t, 3, moved.x, moved.y, moved.z);
      l2 = l;
    }
    // Without the parent object: its hit marks and shield grid are the parent's alone.
    if (s.first_free < s.vertex_end)
      draw_object(region, nullptr, o->model, list_end, t, l2, flags, s.vertices + s.first_free, nullptr);
    else
      region_draw_note_full("vertex buffer");
    g_draw_object_state = state;
  }
  // The parent's faces drawn after it lose their glow level too: a cloaking ship shows them
  // solid.
  g_fog_override = 0;
}

// A textured face's coordinates into the records its indices name (those of the stretch).
void write_texture_coordinates(const MeshFace& face, const Stretch& s) {
  if (!face.uv || !face.indices) return;
  for (int k = 0; k + 1 < face.count; ++k) {
    const int index = static_cast<uint16_t>(face.indices[k]);
    if (index >= s.first_free) continue;
    s.vertices[index].u = int32_t{face.uv[k].u} * 65536;
    s.vertices[index].v = int32_t{face.uv[k].v} * 65536;
  }
}

void draw_face(RegionRecord* region, MeshFace* face, const Stretch& s, const Matrix34& m, int flags,
               const Bitmap* override_texture) {
  if (face->flags & kFaceTextured) {
    write_texture_coordinates(*face, s);
    if (!(face->flags & (kFaceEffect | kFaceAnimated))) {
      if (face->flags & kFaceDamageGrid)
        g_current_texture = g_grid_bitmap;
      else
        g_current_texture = override_texture ? override_texture : mesh_texture(s.owner, face->texture - 1);
    }
  }
  if (face->flags & kFaceEffect) {
    if (face->colour == kAnimShield) effect_face_draw(m, region, s.vertices, s.first_free, face, kAnimShield, kTmapTextured | kTmapGlow);
    if (face->colour == kAnimHit) effect_face_draw(m, region, s.vertices, s.first_free, face, kAnimHit, kTmapTextured);
    return;
  }
  if (face->flags & kFaceAnimated) {
    face->shade = face->colour;
    if (!billboard_corners(s.vertices, face, 1, s.first_free)) return;
    g_current_texture = &g_anim_frame;
  }
  ScreenVertex** list = clip_polygon(*face, s.vertices, s.first_free, region ? region->surface_kind : 0, s.vertex_end);
  if (list) face_fill(list, g_clip_count, face->shade, face, flags);
}

// The colour of an untextured, unshaded face at a shade: the running lights 189-191 (dark by
// day), colours from 240 as they are, others through row `shade` of table B.
int mapped_colour(int colour, int shade) {
  if (colour >= kLightFirst && colour < kLightFirst + 3) {
    if (g_daylight != kDaylightFull) return kNightLights[colour - kLightFirst];
    colour = 0;
  }
  if (colour >= kColourOpaqueFirst) return colour;
  return g_shade_table_b[std::clamp(shade, 0, kShadeRows - 1)][colour];
}

// One chain of edges from vertex `from` to vertex `to`, stepping by `step` through the list,
// into an edge table: every row from the first vertex's to the last one's gets its x.
void walk_chain(int* table, ScreenVertex** list, int count, int from, int to, int step) {
  int last_row = (list[from]->sy >> 4) - 1;
  for (int i = from; i != to;) {
    const int j = (i + step + count) % count;
    const int y0 = list[i]->sy >> 4, y1 = list[j]->sy >> 4;
    const int x0 = list[i]->sx >> 4, x1 = list[j]->sx >> 4;
    if (y1 >= y0) {
      interpolate_ints(table + kEdgeRowOffset + y0, x0, x1, y1 - y0);
      last_row = std::max(last_row, y0 + raster_ramp_int_count(x0, x1, y1 - y0) - 1);
    }
    i = j;
  }
  // A ramp may stop short of its end, which the next edge starts on; the last has none.
  const int bottom = list[to]->sy >> 4;
  if (last_row < bottom) table[kEdgeRowOffset + bottom] = list[to]->sx >> 4;
}

}  // namespace

void draw_object(RegionRecord* region, DynamicObject* d, Mesh* model, int first, const Matrix34& m, const Matrix34& l,
                 int flags, ScreenVertex* vertices, const Bitmap* texture) {
  if (!model) return;
  // The walks below follow the element list from face to face; the faces' memory is asked
  // for at once instead of one miss after another.
  mesh_prefetch(model);
  const int room = screen_vertices_from(vertices);
  const int points = static_cast<uint16_t>(model->point_count);
  Stretch object{vertices, points + kScratchVertices, room, model};
  if (object.first_free > room || first < 0 || first >= kDrawListEntries) {
    region_draw_note_full(first >= kDrawListEntries ? "draw list" : "vertex buffer");
    return;
  }
  load_grid();
  const int32_t rebuild_minutes = d && d->object_class ? d->object_class->rebuild_minutes : 0;
  bool rebuilt = false;
  if (d) {
    if (d->surface_object) realise_record_refresh(d->surface_object);
    rebuilt = rebuild_minutes != 0 && g_draw_object_state != kObjectDocked;
  }
  mark_faces(model, rebuilt);
  bool shield = false;
  if (d) {
    shield = d->state < kObjectVanished && d->blast_timer > 0;
    for (RenderItem* h = d->hit_faces; h; h = h->next) h->flags = (h->flags | kFaceVisible) & ~kFaceReversed;
    const int s = g_draw_object_state;
    if (s > 0 && s != kObjectDocked && rebuild_minutes != 0) mark_damage_grid(model, d->out_of_play_ms, rebuild_minutes);
  }
  RenderItem* hits = d ? d->hit_faces : nullptr;
  RenderItem* lists[3] = {};
  int k = 0;
  if (model->elements) lists[k++] = model->elements;
  if (hits) lists[k++] = hits;
  transform_faces(lists, *model, vertices, m, l, g_view_window.half_width, g_view_window.half_height, 5,
                  model->vertex_shift - 3, vec_unrotate(g_light_vector, l), room);
  g_current_mesh = model;

  int n = first;
  if (add_visible(model->elements, &n)) add_visible(hits, &n);
  Stretch grid{nullptr, 0, 0, nullptr};
  if (shield && g_shield_mesh) {
    grid = add_shield_grid(d, object, m, l, &n);
    if (grid.vertices) object.first_free += grid.first_free;
  }
  if (n - first > 1) sort_draw_list(g_draw_list + first, n - first);

  for (int i = first; i < n; ++i) {
    RenderItem* item = g_draw_list[i];
    const Stretch& s = (item->flags & kFaceShieldGrid) && grid.vertices ? grid : object;
    if (item->flags & kFaceSubObject) {
      draw_sub_object(region, static_cast<SpaceObject*>(item), m, l, flags, object, n);
      continue;
    }
    MeshFace* face = static_cast<MeshFace*>(item);
    if (face->flags & kFaceLine)
      face_edges_draw(*face, s.vertices, s.first_free);
    else if (face->flags & kFaceGroup)
      distant_dot_draw(*face, face->colour & 0xff);
    else
      draw_face(region, face, s, m, flags, texture);
  }
}

void face_fill(ScreenVertex** list, int count, int shade, MeshFace* face, int flags) {
  if (!list || count <= 0 || !face) return;
  const int glow = (face->flags & kFaceShieldGrid) ? g_shield_level : g_fog_override;
  const int colour = face->colour & 0xff;
  if (face->flags & kFaceAnimated) {
    if (!animate_face_frame(face)) return;
    const int intensity = animate_face_intensity(face);
    const int mode = kTmapTextured | (intensity > 0 && intensity < kGlowSolid ? kTmapGlow : 0);
    tmap_polygon(list, count, &g_anim_frame, g_screen_rows, kTmapLevelNeutral, mode, colour, intensity);
    return;
  }
  int b = flags;
  if (!(face->flags & kFaceShaded)) b &= ~kTmapGouraud;
  const bool textured = (face->flags & kFaceTextured) && g_current_texture;
  if (!textured) b &= ~kTmapTextured;
  b &= ~kTmapGlow;
  if ((face->flags & kFaceTextured) && (face->flags & kFaceNeutral)) {
    b &= ~kTmapGouraud;
    shade = kShadeNeutral;
  }
  if (glow > 0 && glow < kGlowSolid) b |= kTmapGlow | kTmapFog;
  if (b & (kTmapTextured | kTmapGouraud)) {
    tmap_polygon(list, count, g_current_texture, g_screen_rows, shade << 16, b, colour, glow);
    return;
  }
  const int mapped = mapped_colour(colour, shade);
  if (b & ~kTmapOpaque)
    tmap_polygon(list, count, g_current_texture, g_screen_rows, shade << 16, b, mapped, glow);
  else
    flat_polygon_fill(list, count, mapped);
}

void flat_polygon_fill(ScreenVertex** list, int count, int colour) {
  if (!list || count <= 0) return;
  list[count] = list[0];
  int top = 0, bottom = 0;
  for (int i = 1; i < count; ++i) {
    if (list[i]->sy < list[top]->sy) top = i;
    if (list[i]->sy > list[bottom]->sy) bottom = i;
  }
  walk_chain(g_edge_a, list, count, top, bottom, -1);
  walk_chain(g_edge_b, list, count, top, bottom, 1);
  // Rows above the buffer are not filled (flat_spans takes a negative first row as none).
  const int first_row = std::max(list[top]->sy >> 4, 0);
  flat_spans(first_row, list[bottom]->sy >> 4, colour, g_edge_a + kEdgeRowOffset, g_edge_b + kEdgeRowOffset,
             g_screen_rows);
}

bool billboard_corners(ScreenVertex* vertices, MeshFace* face, int level, int vertex_end) {
  if (!vertices || !face || !face->indices) return false;
  const int end = vertex_end >= 0 ? vertex_end : screen_vertices_from(vertices);
  const int corners = std::min<int>(face->count, 5);
  if (corners < 4) return false;
  for (int i = 0; i < corners; ++i)
    if (static_cast<uint16_t>(face->indices[i]) >= end) return false;
  const int32_t r = level == 0 ? saturate32(int64_t{face->radius} * kRegionRadiusScale) : face->radius;
  const Vec3 c = face->view_position;
  Vec3 p[5];
  if (face->colour == kStreakAnimation) {
    const Vec3 a = vec_scale_fixed(vec_normalize(g_view_velocity), r);
    const Vec3 b = vec_scale_fixed(vec_normalize(vec_cross(vec_normalize(c), vec_normalize(g_view_velocity))), r);
    const Vec3 front = add_saturated(c, a, 1), back = add_saturated(c, a, -1);
    p[0] = add_saturated(front, b, 1);
    p[1] = add_saturated(back, b, 1);
    p[2] = add_saturated(back, b, -1);
    p[3] = add_saturated(front, b, -1);
  } else {
    const int32_t x0 = saturate32(int64_t{c.x} - r), x1 = saturate32(int64_t{c.x} + r);
    const int32_t y0 = saturate32(int64_t{c.y} - r), y1 = saturate32(int64_t{c.y} + r);
    p[0] = {x1, y1, c.z};
    p[1] = {x0, y1, c.z};
    p[2] = {x0, y0, c.z};
    p[3] = {x1, y0, c.z};
  }
  p[4] = p[0];
  for (int i = 0; i < corners; ++i) {
    ScreenVertex& v = vertices[static_cast<uint16_t>(face->indices[i])];
    v.x = p[i].x;
    v.y = p[i].y;
    v.z = p[i].z;
    screen_vertex_prepare(&v);
  }
  return true;
}

void effect_face_draw(const Matrix34& m, RegionRecord* region, ScreenVertex* vertices, int first_free, MeshFace* face,
                      int kind, int mode) {
  constexpr int kCorners = 4;
  const int end = screen_vertices_from(vertices);
  if (!face || kind < 0 || kind >= kAnimationCount || first_free < 0 || first_free + kCorners > end) return;
  // The quad is built in spare records, so the model's own vertices stay as the transform left
  // them for the faces after it.
  const Vec3 a = vec_rotate(face->axis_u, m), b = vec_rotate(face->axis_v, m);
  const Vec3& c = face->view_position;
  const Vec3 corner[kCorners] = {add_saturated(c, a, 1), add_saturated(c, b, 1), add_saturated(c, a, -1),
                                 add_saturated(c, b, -1)};
  int16_t indices[kCorners + 1];
  for (int k = 0; k < kCorners; ++k) {
    ScreenVertex& v = vertices[first_free + k];
    v = ScreenVertex{};
    v.x = corner[k].x;
    v.y = corner[k].y;
    v.z = corner[k].z;
    screen_vertex_prepare(&v);
    if (face->uv && k + 1 < face->count) {
      v.u = int32_t{face->uv[k].u} * 65536;
      v.v = int32_t{face->uv[k].v} * 65536;
    }
    indices[k] = static_cast<int16_t>(first_free + k);
  }
  indices[kCorners] = indices[0];
  MeshFace quad;
  face_construct(&quad);
  quad.flags = kFaceTextured | kFaceClosed;
  quad.count = kCorners + 1;
  quad.indices = indices;

  const int fog = g_fog_override;
  g_fog_override = kEffectFog;
  ScreenVertex** list = clip_polygon(quad, vertices, first_free + kCorners, region ? region->surface_kind : 0, end);
  if (list) {
    AnimationDesc* animation = &g_anim_table[kind];
    const int frames = animation->last_frame + 1 - animation->first_frame;
    // At 0 ms left the rule names one frame past the last: the last it is.
    const int frame = std::clamp(animation->first_frame + fixed_muldiv(frames, kEffectLifeMs - face->lifetime_ms, kEffectLifeMs),
                                 int{animation->first_frame}, int{animation->last_frame});
    if (animate_frame_load(animation, frame)) {
      g_current_texture = &g_anim_frame;
      tmap_polygon(list, g_clip_count, &g_anim_frame, g_screen_rows, kTmapLevelNeutral, mode, kEffectColour,
                   g_fog_override);
    }
  }
  g_fog_override = fog;
}

void draw_polygon_2d(int count, int colour, const PolygonCorner* corners) {
  assert(count <= kPolygon2dCornersMax);
  if (count < 1 || count > kPolygon2dCornersMax || !corners) return;
  MeshFace face;
  face_construct(&face);
  face.count = static_cast<int16_t>(count);
  face.colour = static_cast<int16_t>(colour);
  face.shade = kShadeNeutral;
  ScreenVertex v[kPolygon2dCornersMax + 1];
  ScreenVertex* list[kPolygon2dCornersMax + 2];
  const ViewWindow& w = g_view_window;
  const int32_t focal = w.half_width * 16;
  for (int i = 0; i < count; ++i) {
    const int32_t y = corners[i].y * 16, x = corners[i].x * 16;
    v[i].sy = static_cast<int16_t>(y);
    v[i].sx = static_cast<int16_t>(x);
    v[i].z = 0x10000;
    v[i].x = fixed_muldiv(x - w.centre_x * 16, 0x10000, focal);
    v[i].y = fixed_muldiv(y - w.centre_y * 16, 0x10000, focal);
    list[i] = &v[i];
  }
  // The texture mapper's plane, for the glow path.
  for (int k = 0; k < 3; ++k) g_tmap_plane_vertices[k] = v[std::min(k, count - 1)];
  face_fill(list, count, kShadeNeutral, &face, kTmapOpaque);
}

void distant_dot_draw(const RenderItem& item, int colour) {
  const Vec3& c = item.view_position;
  const int half = g_screen_width / 2;
  if (!(c.z > half || c.z < -half)) return;
  const int x = half + fixed_muldiv(c.x, half, c.z);
  const int y = g_screen_height / 2 - fixed_muldiv(c.y, half, c.z);
  disc_fill(x, y, fixed_muldiv(kDotRadius, item.radius, c.z), colour);
}

void face_edges_draw(const MeshFace& face, ScreenVertex* vertices, int first_free) {
  ScreenVertex** edges = clip_edges(face, vertices, first_free);
  if (!edges) return;
  for (int k = 0; k < g_clip_count; ++k) {
    const ScreenVertex* a = edges[2 * k];
    const ScreenVertex* b = edges[2 * k + 1];
    gl_draw_line(a->sx >> 4, a->sy >> 4, b->sx >> 4, b->sy >> 4, face.colour & 0xff, 0);
  }
}

int face_edges_ends(const MeshFace& face, ScreenVertex* vertices, int first_free, ScreenLine* lines, int max) {
  ScreenVertex** edges = clip_edges(face, vertices, first_free);
  if (!edges) return 0;
  for (int k = 0; k < g_clip_count && k < max; ++k) {
    const ScreenVertex* a = edges[2 * k];
    const ScreenVertex* b = edges[2 * k + 1];
    lines[k] = ScreenLine{a->sx >> 4, a->sy >> 4, b->sx >> 4, b->sy >> 4};
  }
  return g_clip_count;
}

void meshdraw_reset() {
  g_grid_tried = 0;
  g_shield_level = 0;
}
