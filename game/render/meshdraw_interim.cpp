// Interim object renderer until the real one is in: every face of a model is filled flat in
// its own colour and shade, back to front; no textures, sub-objects, grids or billboards.
#include <algorithm>

#include "gfx/framebuffer.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "world/mesh.h"

namespace {
constexpr int kGlowSolid = 255;
}  // namespace

void draw_object(RegionRecord*, DynamicObject*, Mesh* model, int first, const Matrix34& m, const Matrix34& l,
                 int flags, ScreenVertex* vertices, const Bitmap*) {
  const int room = screen_vertices_from(vertices);
  if (!model || room < model->point_count + 5 || first >= kDrawListEntries) {
    if (model) region_draw_note_full(first >= kDrawListEntries ? "draw list" : "vertex buffer");
    return;
  }
  for (RenderItem* item = model->elements; item; item = item->next) {
    if (item->flags & kObjectFlagBase)
      item->flags &= ~kFaceVisible;
    else
      item->flags = (item->flags | kFaceVisible) & ~kFaceReversed;
  }
  RenderItem* lists[] = {model->elements, nullptr};
  transform_faces(lists, *model, vertices, m, l, g_view_window.half_width, g_view_window.half_height, 5,
                  model->vertex_shift - 3, vec_unrotate(g_light_vector, l), room);
  int n = first;
  for (RenderItem* item = model->elements; item; item = item->next) {
    if (!(item->flags & kFaceVisible) || (item->flags & kObjectFlagBase)) continue;
    if (n >= kDrawListEntries) {
      region_draw_note_full("draw list");
      break;
    }
    g_draw_list[n++] = item;
  }
  if (n - first > 1) sort_draw_list(g_draw_list + first, n - first);
  for (int i = first; i < n; ++i) {
    MeshFace* face = static_cast<MeshFace*>(g_draw_list[i]);
    ScreenVertex** list = clip_polygon(*face, vertices, model->point_count + 5, 0, room);
    if (list) face_fill(list, g_clip_count, face->shade, face, flags);
  }
}

void face_fill(ScreenVertex** list, int count, int shade, const MeshFace* face, int flags) {
  // Only faces with shaded vertices take the Gouraud path; the others fill at their flat shade.
  int mode = flags & kTmapFog;
  if ((flags & kTmapGouraud) && (face->flags & kFaceShaded)) mode |= kTmapGouraud;
  int glow = 0;
  // A cloaking object's faces glow at its level; 255 (and the alive state's -1) is solid.
  if (g_fog_override > 0 && g_fog_override < kGlowSolid) {
    mode = kTmapGlow;
    glow = g_fog_override;
  }
  tmap_polygon(list, count, nullptr, g_screen_rows, std::clamp(shade, 0, 63) << 16, mode, face->colour & 0xff, glow);
}

bool billboard_corners(ScreenVertex*, MeshFace*, int) { return false; }

const Bitmap* projectile_texture(const Projectile*) { return nullptr; }
