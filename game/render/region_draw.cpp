// The region renderer: marking, transform, one sorted draw list, each item by its kind.
#include "render/region_draw.h"

#include <cstdio>
#include <cstdlib>

#include "cockpit/cockpit.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/clouds.h"
#include "render/meshdraw.h"
#include "render/planet.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "shell/startup.h"
#include "terrain/terrain.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

// Draws one region for the frame's camera in painter's order. draw_region marks the items that may
// show, transforms the mesh and, on a surface, the terrain into one shared vertex buffer, then
// draw_side gathers the visible items into a stretch of the draw list, sorts it and draws it. A
// model is handed the next free list index and the vertices after this pass's, so the stretch
// still being walked stays intact. A cloud layer splits the work into two sides, the far one drawn
// first and the layer put between them. Marking comes before gathering, and the vertex count must
// be final before anything is drawn.
RenderItem* g_draw_list[kDrawListEntries];
Vec3 g_light_vector;
Vec3 g_view_velocity;
const Mesh* g_current_mesh = nullptr;
int g_sort_dump = 0;
int g_planet_drawn = 0;
int g_planet_direct = 0;
uint32_t g_group_mask = 0xffffff;
const Bitmap* g_current_texture = nullptr;

namespace {

constexpr int32_t kSpaceDistanceLimit = 0x1fffffff;
constexpr uint32_t kPlanetNear = 160000000;
constexpr int kCloudShadeRange = 4500;
// The records after the stretch's vertices where a billboard's corners go.
constexpr int kScratchRecords = 5;
// Stands in when g_sun_direction is null, so the light vector can still be worked out.
const Vec3 kNoSun = {0, 0, kFixedOne30};

int g_full_logged = 0;

// The flag tells a SpaceObject from a mesh face or trail point; the casts in this file depend on
// it.
bool is_object(const RenderItem* item) { return (item->flags & kObjectFlagBase) != 0; }

// The marking rule of one item by the drawing state g.
bool passes_state(uint32_t flags, int g) {
  // The alive state is tested before the animated flag, so a destroyed-state face stays hidden on
  // a live object even when it is animated. In the other states an animated face passes whatever
  // its destroyed flags.
  if (g == kObjectAlive) return !(flags & kFaceDestroyedStates);
  if (flags & kFaceAnimated) return true;
  if (g < 0) return !(flags & kFaceDestroyedStates);
  return (flags & kFaceDestroyedStates) != 0;
}

void mark(RegionRecord* region) {
  const int g = g_draw_object_state;
  for (RenderItem* item = region_first_object(region); item; item = region_next_object(region)) {
    // Visibility is cleared first and set again only at the end, so each early continue leaves the
    // item hidden from fill_list.
    item->flags &= ~kFaceVisible;
    if (!is_object(item)) item->flags &= ~kItemMarksCleared;
    if (!passes_state(item->flags, g)) continue;
    // The cast holds only while the iteration is in the dynamic list, so iter_list is tested
    // first. The tactical map leaves out dynamic objects whose scan is not complete.
    if (region->iter_list == kListDynamic && g_view_state == kViewTacticalMap &&
        static_cast<DynamicObject*>(item)->scan_progress != kScanComplete)
      continue;
    if (!is_object(item) && (item->flags & kFaceGroup)) {
      // A group item packs two values in its colour: 0x0423 is group bits 0x04 and dot colour
      // 0x23, which draw_item takes. Group bits of 0 match no mask, so such an item is never
      // shown.
      const uint32_t group = (static_cast<uint16_t>(static_cast<MeshFace*>(item)->colour) >> 8);
      if (!(group & g_group_mask)) continue;
    }
    item->flags |= kFaceVisible;
  }
}


struct Pass {
  RegionRecord* region;
  Mesh* mesh;
  const Matrix34* view;
  const Matrix34* light;
  int flags;
  int terrain_flags;
  int vertex_count;  // of the region's stretch (mesh and terrain)
  int first;
  int end;           // the list end after this pass's stretch
};

void draw_pass_face(const Pass& p, MeshFace* face) {
  ScreenVertex* vertices = g_screen_vertices;
  if (face->flags & kFaceTextured) {
    // One coordinate fewer than indices: a closed face's last index repeats its first.
    for (int k = 0; k < face->count - 1 && face->uv; ++k) {
      // Vertex records are shared, so a face writes its own texture coordinates just before it is
      // clipped. The bound lets an index reach the scratch records, where a billboard's corners
      // are; others are skipped.
      const int idx = face->indices[k];
      if (idx < 0 || idx >= p.vertex_count + kScratchRecords) continue;
      // Coordinates become 16.16 fixed point: 3 is stored as 196608. The widening to 32 bits comes
      // before the multiplication.
      vertices[idx].u = int32_t{face->uv[k].u} * 65536;
      vertices[idx].v = int32_t{face->uv[k].v} * 65536;
    }
    if (face->flags & kFaceTerrain) terrain_texture_frame(face->texture);
  }
  if (face->flags & kFaceAnimated) {
    face->shade = face->colour;
    // The corners must be in the scratch records before clip_polygon reads them through the face's
    // indices; when none can be made, the face is dropped.
    if (!billboard_corners(vertices, face, 0)) return;
  }
  ScreenVertex** list = clip_polygon(*face, vertices, p.vertex_count + kScratchRecords, p.region->surface_kind);
  if (!list) return;
  face_fill(list, g_clip_count, face->shade, face, (face->flags & kFaceTerrain) ? p.terrain_flags : p.flags);
}


// The stretch the hand-built polygons (lines, beams, the planet's square) are given: their
// scratch records, at the mesh's vertex count from it, come after the terrain's vertices too.
ScreenVertex* scratch_stretch(const Pass& p) {
  // With 100 mesh points and 400 terrain vertices, vertex_count is 500 and this returns record
  // 400; adding the mesh's 100 lands on record 500, the first one free.
  return g_screen_vertices + (p.vertex_count - static_cast<uint16_t>(p.mesh->point_count));
}

// A flight-path trail point is the region's beam item: its three corners drawn as a chevron
// from the tip, darkening through its last second.
void draw_beam(const Pass& p, const TrailPoint* beam) {
  if (beam->countdown_ms <= 0) return;
  int colour = beam->colour & 0xff;
  // The row falls with the time left: 999 ms gives row 31, 500 ms row 16 and 1 ms row 0. From 1000
  // ms up the colour is used as it is.
  if (beam->countdown_ms < 1000) colour = g_brightness_table[beam->countdown_ms * 64 / 2000][colour];
  const Vec3& tip = beam->corners[0];
  draw_line_3d(scratch_stretch(p), p.mesh, *p.view, tip, beam->corners[1], colour);
  draw_line_3d(scratch_stretch(p), p.mesh, *p.view, beam->corners[2], tip, colour);
}

void draw_model(const Pass& p, SpaceObject* o, DynamicObject* d, const Bitmap* override_texture, const Matrix34& m,
                const Matrix34& l) {
  // p.end is the first free list index, which draw_side sets before it draws any item. d is null
  // for an object that is not dynamic.
  draw_object(p.region, d, o->model, p.end, m, l, p.flags, g_screen_vertices + p.vertex_count, override_texture);
}

void draw_location(const Pass& p, SpaceObject* o, DynamicObject* d, const Bitmap* override_texture) {
  RegionRecord* region = p.region;
  const int index = o->object_type - region->first_location_id;
  // Only a space region looks its locations up as nav items. On a surface, or with an index
  // outside the table, the object is drawn as an ordinary model below.
  if (!region->surface_kind && index >= 0 && index < region->nav_count && region->nav_items) {
    const NavItem& nav = region->nav_items[index];
    if (!location_type_is_planetary(nav.type)) {
      if (nav.type == kNavDebris && !g_log_file && g_view_state != kViewTacticalMap) return;
    } else {
      const Vec3& c = o->view_position;
      // One near planet at most is drawn in full until draw_region clears g_planet_drawn; a
      // further or second one becomes a dot.
      if (!g_planet_drawn && vec_length(c.x, c.y, c.z) < kPlanetNear) {
        planet_draw_in_frame(*p.view, o, g_screen_vertices + p.vertex_count, p.end, p.mesh, scratch_stretch(p));
        g_planet_drawn = 1;
      } else {
        distant_dot_draw(*o, nav.type == 2 ? 0x20 : 0x69);
      }
      return;
    }
  }
  // Only the location's position is taken from its placement. The rotation stays that of the view,
  // so a turn stored in the placement has no effect here.
  Matrix34 m = *p.view;
  const Vec3 t = vec_add(vec_rotate(matrix_column(o->placement, 3), *p.view), matrix_column(*p.view, 3));
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  draw_model(p, o, d, override_texture, m, *p.light);
}

void draw_object_item(const Pass& p, SpaceObject* o) {
  g_fog_override = 0;
  const Bitmap* override_texture = nullptr;
  if (o->flags & kObjectFlagProjectile) {
    const Projectile* shot = static_cast<Projectile*>(o);
    override_texture = shot->fragment_texture;
    // A velocity is a direction, so it is rotated into camera space without the view's
    // translation.
    g_view_velocity = vec_rotate(shot->velocity, *p.view);
  }
  DynamicObject* d = (o->flags & kObjectFlagDynamic) ? static_cast<DynamicObject*>(o) : nullptr;
  if (d) {
    if (d->object_flags & kObjectBeamShown) {
      const bool hits = (d->object_flags & kObjectBeamHits) != 0;
      int colour = hits ? 0x40 : 0x90;
      // The boxes go from widest to narrowest so that each smaller one paints over the last. The
      // size runs from 160 to 8, or 320 to 16 in the external view, and the colour reaches its cap
      // at i = 5, which the five innermost boxes share.
      for (int i = 20; i >= 1; --i) {
        draw_beam_box(scratch_stretch(p), p.mesh, *p.view, d->beam_start, d->beam_end,
                      i * (g_view_state == kViewExternal ? 16 : 8), colour);
        colour = hits ? std::min(colour + 2, 0x5e) : std::min(colour + 1, 0x9f);
      }
      // The flag lasts for one drawing; it must be set again for the beam to show in a later one.
      d->object_flags &= ~kObjectBeamShown;
    }
    // The player's own craft is not drawn from inside it. Its beam is drawn above this return and
    // so still shows, while its tow beam and model do not.
    if (g_current_craft && !g_external_camera && !g_view_region && !g_current_craft->selected_turret &&
        g_view_state != kViewTacticalMap && d == g_current_craft)
      return;
    if (object_is_towing(d))
      draw_tow_beam(scratch_stretch(p), p.mesh, *p.view, d->position, d->tow->position, d->radius >> 6,
                    d->tow->radius >> 1, 0, g_cloud_bitmap);
    // Level 0 sets no override and 127 hides the object entirely. Otherwise the magnitude counts:
    // 100 gives 55, -20 gives 215, and 1 is taken as 0 and gives 255.
    int c = d->cloak_level;
    if (c != 0) {
      if (c == 1) c = 0;
      if (c == 127) return;
      if (c < 0) c = -c;
      g_fog_override = 255 - 2 * c;
    }
  }
  if (o->model) {
    // mark reads this global when a region is drawn, so the object's own state is put in for its
    // model and the caller's is restored afterwards.
    const int saved = g_draw_object_state;
    g_draw_object_state = o->state;
    if (o->flags & kItemLocation) {
      draw_location(p, o, d, override_texture);
    } else {
      Matrix34 m;
      matrix_concat(&m, *p.view, o->placement);
      Matrix34 l = m;
      // The lighting matrix gets unit-length axes, so that an object's scale does not alter its
      // shading; the drawing matrix keeps the scale.
      if (o->flags & kItemScaledAxes)
        for (int j = 0; j < 3; ++j) {
          const Vec3 col = vec_normalize(matrix_column(m, j));
          matrix_set_column(&l, j, col.x, col.y, col.z);
        }
      draw_model(p, o, d, override_texture, m, l);
    }
    g_draw_object_state = saved;
  }
  g_fog_override = 0;
}

void draw_item(const Pass& p, RenderItem* item) {
  if (is_object(item)) return draw_object_item(p, static_cast<SpaceObject*>(item));
  // The line test comes before the group test, and the beam flag decides the cast: a beam item is
  // a TrailPoint, any other line a MeshFace.
  if (item->flags & kFaceLine) {
    if (item->flags & kFaceBeam) return draw_beam(p, static_cast<TrailPoint*>(item));
    return face_edges_draw(*static_cast<MeshFace*>(item), g_screen_vertices, p.vertex_count + kScratchRecords);
  }
  if (item->flags & kFaceGroup) return distant_dot_draw(*item, static_cast<MeshFace*>(item)->colour & 0xff);
  draw_pass_face(p, static_cast<MeshFace*>(item));
}

// Takes the item unless the cloud layer splits the pass and it lies on the other side.
bool on_side(const RenderItem* item, bool clouds, bool camera_below, bool terrain) {
  if (!clouds) return true;
  // Terrain heights carry five more fraction bits than the cloud height. With the layer at 1000
  // and camera_below true, an item at 1500 is taken and one at 500 left for the other side; one
  // exactly at 1000 counts as above.
  const int32_t z = terrain ? item->position.z >> 5 : item->position.z;
  return (z < g_cloud_height) != camera_below;
}

int fill_list(const Pass& p, bool clouds, bool camera_below) {
  int n = p.first;
  bool full = false;
  auto add = [&](RenderItem* item) {
    if (n >= kDrawListEntries) {
      full = true;
      return;
    }
    g_draw_list[n++] = item;
  };
  for (RenderItem* item = region_first_object(p.region); item; item = region_next_object(p.region)) {
    if ((item->flags & kFaceVisible) && on_side(item, clouds, camera_below, false)) add(item);
  }
  // A terrain_flags of -1 means the pass has no terrain, so triangles left in the shared terrain
  // mesh are not added.
  if (p.region->surface_kind && p.terrain_flags >= 0) {
    int triangles = 0;
    for (RenderItem* t = g_terrain_mesh.faces; t; t = t->next)
      if ((t->flags & kFaceVisible) && on_side(t, clouds, camera_below, true)) {
        add(t);
        ++triangles;
      }
    if (g_sort_dump && g_log_file) i_fprintf(g_log_file, "terrain triangles %d\n", triangles);
  }
  if (full) region_draw_note_full("draw list");
  return n;
}

void dump_view(const Matrix34& view, int vertex_shift, RegionRecord* region) {
  FILE* log = g_log_file;
  if (!log) return;
  i_fprintf(log, "TM:\n");
  for (const auto& row : view.m)
    i_fprintf(log, "%08x %08x %08x %08x\n", unsigned(row[0]), unsigned(row[1]), unsigned(row[2]), unsigned(row[3]));
  uint32_t len[3];
  for (int j = 0; j < 3; ++j) {
    const Vec3 c = matrix_column(view, j);
    len[j] = vec_length(c.x, c.y, c.z);
  }
  i_fprintf(log, "%08x %08x %08x\n", len[0], len[1], len[2]);
  i_fprintf(log, "shift %d\n", vertex_shift);
  for (DynamicObject* d = region->objects; d; d = static_cast<DynamicObject*>(d->next)) {
    if (!(d->flags & kFaceVisible)) continue;
    // The position is worked out afresh through the view and printed before the view_position that
    // the item holds, so the two can be compared.
    const Vec3 c = vec_add(vec_rotate(d->position, view), matrix_column(view, 3));
    i_fprintf(log, "%08x %08x %08x :: %08x %08x %08x %s\n", unsigned(c.x), unsigned(c.y), unsigned(c.z),
              unsigned(d->view_position.x), unsigned(d->view_position.y), unsigned(d->view_position.z),
              object_name(d));
  }
}

void dump_order(int first, int n) {
  FILE* log = g_log_file;
  if (!log) return;
  i_fprintf(log, "----------------- POST SORT ORDER -----------------\n");
  i_fprintf(log, "   flags     SIZE       OX       OY       OZ       TX       TY       TZ\n");
  for (int i = first; i < n; ++i) {
    const RenderItem* t = g_draw_list[i];
    i_fprintf(log, "%08x %08x %08x %08x %08x %08x %08x %08x ", t->flags, unsigned(t->radius), unsigned(t->position.x),
              unsigned(t->position.y), unsigned(t->position.z), unsigned(t->view_position.x),
              unsigned(t->view_position.y), unsigned(t->view_position.z));
    if (is_object(t)) i_fprintf(log, " %s", object_name(static_cast<const SpaceObject*>(t)));
    i_fprintf(log, "\n");
  }
  i_fprintf(log, "%d items -----------------\n", n - first);
}

// Steps 8-10 of one side: gather, sort, draw.
void draw_side(Pass& p, bool clouds, bool camera_below) {
  const int n = fill_list(p, clouds, camera_below);
  // Set before the drawing loop, because draw_model passes it on as the start of the model's own
  // stretch.
  p.end = n;
  if (n - p.first > 1) sort_draw_list(g_draw_list + p.first, n - p.first);
  if (g_sort_dump) dump_order(p.first, n);
  for (int i = p.first; i < n; ++i) draw_item(p, g_draw_list[i]);
}

}  // namespace

int detail_flags(int word) {
  switch (word) {
    case 1: return 0x01;
    case 2: return 0x04;
    case 3: return 0x05;
    case 4: return 0x15;
    default: return 0;
  }
}

void draw_region(RegionRecord* region, Mesh* mesh, int first, const Matrix34& view, const Matrix34& light, int flags,
                 int clouds) {
  const Vec3& sun = g_sun_direction ? *g_sun_direction : kNoSun;
  // The sum of the sun's direction and the view axis, normalized, points halfway between the two,
  // which is what a specular term needs.
  g_light_vector = vec_normalize(vec_add(vec_rotate(sun, light), Vec3{0, 0, kFixedOne30}));
  const bool surface = region->surface_kind != 0;
  bool cloud_layer = clouds && (region->surface_kind & 2);
  // With clouds switched off the horizon goes down first and the items follow in a single unsplit
  // pass.
  if (cloud_layer && g_settings[kSettingClouds] == 0) {
    horizon_draw(228, 240, view, 0, 1);
    cloud_layer = false;
  }
  bool camera_below = cloud_layer && g_eye_point.z <= g_cloud_height;
  // The caller's fog bit is dropped here and set again only for a surface, so space is drawn
  // without fog.
  Pass p{region, mesh, &view, &light, flags & ~kTmapFog, -1, 0, first, first};
  if (surface) {
    p.flags |= kTmapFog;
    p.terrain_flags = detail_flags(g_settings[kSettingTerrainDetail]) | kTmapFog | kTmapTableA;
  }
  mark(region);
  g_current_mesh = mesh;
  mesh->distance_limit = surface ? g_terrain_mesh.distance_limit : kSpaceDistanceLimit;
  // Room for four list heads and the closing null; empty lists are left out so that no null comes
  // early.
  RenderItem* lists[5];
  int k = 0;
  if (mesh->elements) lists[k++] = mesh->elements;
  if (region->objects) lists[k++] = region->objects;
  if (region->projectiles) lists[k++] = region->projectiles;
  if (region->trails) lists[k++] = region->trails;
  lists[k] = nullptr;
  const int vertex_shift = mesh->vertex_shift + 2;
  if (mesh->point_count > kScreenVertexCount - 5) region_draw_note_full("vertex buffer");
  transform_faces(lists, *mesh, g_screen_vertices, view, light, g_view_window.half_width, g_view_window.half_height, 0,
                  vertex_shift, vec_unrotate(g_light_vector, light));
  // Only the call for the region's own mesh clears this; drawing another mesh in the same region
  // keeps the planet's mark.
  if (mesh == region->group) g_planet_drawn = 0;
  p.vertex_count = mesh->point_count;
  if (g_sort_dump) dump_view(view, vertex_shift, region);
  if (surface && terrain_update_view(region, view, 0)) {
    Matrix34 tv = view, tl = light;
    // View and light get the same turn, so the terrain's shading agrees with its position. The
    // translation is then replaced by the terrain origin seen through the unturned view.
    matrix_rotate_z(&tv, 0xc000);
    matrix_rotate_z(&tl, 0xc000);
    const Vec3 t = vec_add(vec_rotate(g_terrain_mesh.origin, view), matrix_column(view, 3));
    tv.m[0][3] = t.x;
    tv.m[1][3] = t.y;
    tv.m[2][3] = t.z;
    // Terrain faces are not in the lists that mark walks, so their flags are prepared here.
    for (RenderItem* f = g_terrain_mesh.faces; f; f = f->next) f->flags = (f->flags | kFaceVisible) & ~kItemMarksCleared;
    const int room = kScreenVertexCount - p.vertex_count;
    transform_terrain(g_terrain_mesh, g_screen_vertices + p.vertex_count, tv, tl, g_view_window.half_width,
                      g_view_window.half_height, room);
    // The terrain's vertices follow the mesh's, and the count grows only when they all fit, which
    // moves the scratch records behind them.
    if (g_terrain_mesh.vertex_count <= room) p.vertex_count += g_terrain_mesh.vertex_count;
    terrain_prepare_draw();
  } else {
    p.terrain_flags = -1;
  }
  draw_side(p, cloud_layer, camera_below);
  if (cloud_layer) {
    region_cloud_layer_draw(region, view);
    horizon_draw(228, 240, view, 0, 1);
    // The second call fills the same stretch again from p.first, now with the items on the
    // camera's side of the layer.
    camera_below = !camera_below;
    draw_side(p, cloud_layer, camera_below);
  }
  g_sort_dump = 0;
  if (cloud_layer) {
    // The window is shaded while the eye is within 4500 of the layer: level 63 right at it,
    // falling towards 32 at either edge.
    const int d = g_cloud_height - g_eye_point.z;
    if (d > -kCloudShadeRange && d < 0)
      gl_shade_window(fixed_muldiv(31, d + kCloudShadeRange, kCloudShadeRange) + 32);
    else if (d >= 0 && d < kCloudShadeRange)
      gl_shade_window(fixed_muldiv(31, kCloudShadeRange - d, kCloudShadeRange) + 32);
  }
}

void region_cloud_layer_draw(RegionRecord* region, const Matrix34& view) {
  if (!(region->surface_kind & 2)) return;
  // The name is remembered so that the texture and the palette are loaded only when the region's
  // cloud texture changes.
  if (region->cloud_texture != g_loaded_cloud_name) {
    g_loaded_cloud_name = region->cloud_texture;
    if (g_cloud_bitmap && g_settings[kSettingClouds]) clouds_load(region->cloud_texture);
    palette_load(region->palette_name, region->surface_kind);
  }
  g_current_texture = g_cloud_bitmap;
  if (g_cloud_bitmap && g_settings[kSettingClouds]) cloud_plane_draw(view);
}

void region_draw_frame_start() { g_full_logged = 0; }

void region_draw_note_full(const char* what) {
  // The draw list and the vertex buffer share this flag, so the first to fill up silences the
  // other until region_draw_frame_start.
  if (g_full_logged) return;
  g_full_logged = 1;
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s full (%d entries): not all drawn\n", what, kDrawListEntries);
}

void region_draw_reset() {
  for (RenderItem*& item : g_draw_list) item = nullptr;
  g_light_vector = Vec3{};
  g_view_velocity = Vec3{};
  g_current_mesh = nullptr;
  g_sort_dump = g_planet_drawn = g_planet_direct = 0;
  g_group_mask = 0xffffff;
  g_draw_object_state = kObjectAlive;
  g_current_texture = nullptr;
  g_full_logged = 0;
  // Forgetting the name makes the next cloud layer load its palette again, and its texture if
  // clouds are on.
  g_loaded_cloud_name = nullptr;
}
