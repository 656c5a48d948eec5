// The hand-built polygons of the renderer: 3D lines, textured quads, weapon beams (square
// tubes of flat quads), tow beams (eight-sided tubes whose texture crawls), and the planet,
// drawn into its own picture and shown as a square facing the camera, or straight into the
// frame. Each puts its corners into the scratch records at the mesh's vertex count of the
// stretch and clips them from 5 records further on.
#include <algorithm>
#include <cstring>
#include <optional>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/planet.h"
#include "render/region_draw.h"
#include "render/scene.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/mainloop.h"
#include "ship/setupcfg.h"
#include "world/dynamic.h"
#include "world/mesh.h"

namespace {

constexpr int kScratch = 5;
constexpr Vec3 kAxisX{kFixedOne30, 0, 0};
constexpr Vec3 kAxisY{0, kFixedOne30, 0};
constexpr Vec3 kAxisZ{0, 0, kFixedOne30};

// Face flags of the scratch faces.
constexpr uint32_t kLineFlags = kFaceVisible | kFaceDoubleSided | kFaceLine;                           // 0x109
constexpr uint32_t kQuadFlags = kFaceVisible | kFaceTextured | kFaceDoubleSided | kFaceClosed;         // 0x40d
constexpr uint32_t kBoxFlags = kFaceVisible | kFaceDoubleSided;                                        // 0x09
constexpr uint32_t kTowFlags = kFaceVisible | kFaceTextured | kFaceDoubleSided;                        // 0x0d
constexpr int kQuadColour = 2, kTowColour = 1;
// A line's camera-space corners are taken at 1/16.
constexpr int kLineScaleShift = 4;
// The tow beam: eight sides, the texture crawling 16 texels per tick, drawn as a cloud at
// glow 127.
constexpr int kTowSides = 8;
constexpr int32_t kTowSideAngle = kAngleFullTurn / kTowSides;
constexpr int kTowCrawlShift = 4;
constexpr int kTowMode = kTmapTextured | kTmapGlow;
constexpr int kTowFillColour = 9, kTowGlow = 127;
// The planet picture's square is this much larger than the planet (36/32), at glow 64.
constexpr int kImpostorScale = 36, kImpostorScaleDiv = 32;
constexpr int kImpostorColour = 16, kImpostorGlow = 64;
// The planet's ring faces are drawn translucent at this glow.
constexpr int kRingGlow = 128;
constexpr int kModeNeutral = 0x80;
// The clamps of the planet's texture coordinates (16.16): half a texel in from the edges.
constexpr int32_t kPlanetUMin = 0x8000, kPlanetUMax = 0x3ff0000;
constexpr int32_t kPlanetVMin = 0x8000, kPlanetVMax = 0x1ff0000;

// A face built on the stack whose indices are n, n + 1, ... (the last may repeat the first).
struct ScratchFace {
  int16_t indices[kScratch];
  MeshFace face;
  ScratchFace(int n, int count, uint32_t flags, int colour, bool closed = false) {
    face_construct(&face);
    for (int k = 0; k < kScratch; ++k) indices[k] = static_cast<int16_t>(n + k);
    if (closed) indices[count - 1] = static_cast<int16_t>(n);
    face.count = static_cast<int16_t>(count);
    face.flags = flags;
    face.colour = static_cast<int16_t>(colour);
    face.indices = indices;
  }
};

// The first scratch record of a stretch: the mesh's vertex count, when the stretch has room
// for the scratch records and the clipper's first new vertex behind them; else -1.
int scratch_start(const ScreenVertex* vertices, const Mesh* mesh) {
  const int n = mesh ? static_cast<uint16_t>(mesh->point_count) : 0;
  return vertices && n + 2 * kScratch <= screen_vertices_from(vertices) ? n : -1;
}

Vec3 beam_camera(const Vec3& p, const Matrix34& view) { return vec_rotate(vec_sub(p, g_view_offset), view); }

void put(ScreenVertex* v, const Vec3& c) {
  v->x = c.x;
  v->y = c.y;
  v->z = c.z;
  screen_vertex_prepare(v);
}

void put_uv(ScreenVertex* v, int u, int w) {
  v->u = static_cast<int32_t>(static_cast<uint32_t>(u) << 16);
  v->v = static_cast<int32_t>(static_cast<uint32_t>(w) << 16);
}

// unit(d x axis), or unit(d x (1, 0, 0)) for a d along the axis.
Vec3 side(const Vec3& d, const Vec3& axis) {
  Vec3 c = vec_cross(d, axis);
  if (c.x == 0 && c.y == 0 && c.z == 0) c = vec_cross(d, kAxisX);
  return vec_normalize(c);
}

}  // namespace

int line_3d_screen_ends(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& a, const Vec3& b,
                        ScreenLine* lines, int max) {
  const int n = scratch_start(vertices, mesh);
  if (n < 0) return 0;
  ScratchFace f(n, 2, kLineFlags, 0);
  int k = 0;
  for (const Vec3& end : {a, b}) {
    const Vec3 c = beam_camera(end, view);
    put(&vertices[n + k++], Vec3{c.x >> kLineScaleShift, c.y >> kLineScaleShift, c.z >> kLineScaleShift});
  }
  return face_edges_ends(f.face, vertices, n + kScratch, lines, max);
}

LineView line_view(const Matrix34& view) {
  LineView v;
  std::memset(static_cast<void*>(&v), 0, sizeof v);
  v.camera = view;
  v.offset = g_view_offset;
  v.window = g_view_window;
  v.screen_width = g_screen_width, v.screen_height = g_screen_height;
  return v;
}

void draw_line_3d(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& a, const Vec3& b,
                  int colour) {
  ScreenLine lines[kScreenLinesMax];
  const int count = line_3d_screen_ends(vertices, mesh, view, a, b, lines, kScreenLinesMax);
  gl_draw_lines(lines, count, colour & 0xff);
}

void draw_textured_quad(const Mesh* mesh, const Matrix34& view, const Bitmap* bitmap, const Vec3 corners[4]) {
  const int n = scratch_start(g_screen_vertices, mesh);
  if (n < 0 || !bitmap) return;
  ScratchFace f(n, kScratch, kQuadFlags, kQuadColour, true);
  const int w = bitmap->width, h = bitmap->height;
  const int uv[4][2] = {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    ScreenVertex* v = &g_screen_vertices[n + k];
    put(v, vec_add(vec_rotate(corners[k], view), matrix_column(view, 3)));
    put_uv(v, uv[k][0], uv[k][1]);
  }
  ScreenVertex** list = clip_polygon(f.face, g_screen_vertices, n + kScratch, 0);
  if (list) tmap_polygon(list, g_clip_count, bitmap, g_screen_rows, kTmapLevelNeutral, kTmapTextured, 16, g_fog_override);
}

void draw_beam_box(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int half_width, int colour) {
  const int n = scratch_start(vertices, mesh);
  if (n < 0) return;
  ScratchFace f(n, kScratch, kBoxFlags, colour);
  const Vec3 d = vec_normalize(vec_sub(to, from));
  const Vec3 a = vec_scale_fixed(side(d, kAxisZ), half_width);
  const Vec3 b = vec_scale_fixed(side(d, kAxisY), half_width);
  const Vec3 A = from, B = to;
  const Vec3 quads[4][4] = {
      {vec_add(A, a), vec_add(A, b), vec_add(B, b), vec_add(B, a)},
      {vec_add(A, a), vec_add(B, a), vec_sub(B, b), vec_sub(A, b)},
      {vec_sub(A, a), vec_sub(B, a), vec_add(B, b), vec_add(A, b)},
      {vec_sub(A, a), vec_sub(A, b), vec_sub(B, b), vec_sub(B, a)},
  };
  for (const auto& quad : quads) {
    for (int k = 0; k < kScratch; ++k) put(&vertices[n + k], beam_camera(quad[k % 4], view));
    ScreenVertex** list = clip_polygon(f.face, vertices, n + kScratch, 0);
    if (list) flat_polygon_fill(list, g_clip_count, colour);
  }
}

void draw_tow_beam(ScreenVertex* vertices, const Mesh* mesh, const Matrix34& view, const Vec3& from, const Vec3& to,
                   int radius_from, int radius_to, int flat, const Bitmap* bitmap) {
  const int n = scratch_start(vertices, mesh);
  // Textured with a bitmap that is not there, nothing would show.
  if (n < 0 || (!flat && !bitmap)) return;
  const int count = flat ? 4 : kScratch;
  ScratchFace f(n, count, kTowFlags, kTowColour);
  const Vec3 d = vec_normalize(vec_sub(to, from));
  const Vec3 p = side(d, kAxisZ);
  const Vec3 q = vec_normalize(vec_cross(p, d));
  Vec3 ring[kTowSides];
  for (int k = 0; k < kTowSides; ++k) {
    int32_t c, s;
    fixed_cos_sin(&c, &s, k * kTowSideAngle, 30);
    ring[k] = vec_add(vec_scale_fixed(p, c), vec_scale_fixed(q, s));
  }
  int u[kScratch] = {}, v[kScratch] = {};
  if (!flat) {
    const uint32_t w = static_cast<uint32_t>(bitmap->width), h = static_cast<uint32_t>(bitmap->height);
    const uint32_t crawl = (static_cast<uint32_t>(g_tick_count) << kTowCrawlShift) % h;
    const uint32_t us[kScratch] = {1, w - 1, w - 1, 1, 1}, vs[kScratch] = {h - 1, h - 1, 1, 1, h - 1};
    for (int k = 0; k < kScratch; ++k) {
      u[k] = static_cast<int>(us[k]);
      v[k] = static_cast<int>(vs[k] + crawl);
    }
  }
  for (int k = 0; k < kTowSides; ++k) {
    const Vec3& r0 = ring[k];
    const Vec3& r1 = ring[(k + 1) % kTowSides];
    const Vec3 corners[kScratch] = {vec_add(from, vec_scale_fixed(r0, radius_from)),
                                    vec_add(to, vec_scale_fixed(r0, radius_to)),
                                    vec_add(to, vec_scale_fixed(r1, radius_to)),
                                    vec_add(from, vec_scale_fixed(r1, radius_from)),
                                    vec_add(from, vec_scale_fixed(r0, radius_from))};
    for (int i = 0; i < count; ++i) {
      ScreenVertex* sv = &vertices[n + i];
      put(sv, beam_camera(corners[i], view));
      put_uv(sv, u[i], v[i]);
    }
    g_current_texture = bitmap;
    ScreenVertex** list = clip_polygon(f.face, vertices, n + kScratch, 0);
    if (list)
      tmap_polygon(list, g_clip_count, bitmap, g_screen_rows, kTmapLevelNeutral, kTowMode, kTowFillColour, kTowGlow);
  }
}

// ---- the planet ----

namespace {

// The frame's row table pointed at the picture's rows while the planet is drawn into it, so
// that every filler (face_fill has no destination of its own) draws there.
class RowsOfPicture {
 public:
  explicit RowsOfPicture(const Bitmap* picture) : count_(std::min(picture->height, kPlanetPictureSize)) {
    for (int y = 0; y < count_; ++y) {
      saved_[y] = g_screen_rows[y];
      g_screen_rows[y] = picture->rows[y];
    }
  }
  ~RowsOfPicture() {
    for (int y = 0; y < count_; ++y) g_screen_rows[y] = saved_[y];
  }
  RowsOfPicture(const RowsOfPicture&) = delete;
  RowsOfPicture& operator=(const RowsOfPicture&) = delete;

 private:
  int count_;
  uint8_t* saved_[kPlanetPictureSize];
};

// The texture coordinates of a face into the records of its indices, within the clamps.
void planet_face_coordinates(const MeshFace& face, ScreenVertex* vertices, int points) {
  if (!face.uv || !face.indices) return;
  for (int k = 0; k + 1 < face.count; ++k) {
    const int i = static_cast<uint16_t>(face.indices[k]);
    if (i >= points) continue;
    vertices[i].u = std::clamp(int32_t{face.uv[k].u} * 65536, kPlanetUMin, kPlanetUMax);
    vertices[i].v = std::clamp(int32_t{face.uv[k].v} * 65536, kPlanetVMin, kPlanetVMax);
  }
}

// The view that draws the planet mesh straight into the frame: the region's, moved to the
// planet's centre.
Matrix34 planet_direct_view(const Matrix34& view, const SpaceObject* planet) {
  const Vec3 at = vec_add(vec_rotate(matrix_column(planet->placement, 3), view), matrix_column(view, 3));
  Matrix34 v = view;
  matrix_set_column(&v, 3, at.x, at.y, at.z);
  return v;
}

// Transforms the mesh's faces for the view, each marked visible that `shown` takes, and
// lists the visible ones from `first` on, back to front; the end of the list.
template <class Shown>
int planet_faces_listed(Mesh* mesh, int first, const Matrix34& v, ScreenVertex* vertices, const Matrix34& view,
                        Shown shown) {
  for (RenderItem* f = mesh->elements; f; f = f->next) {
    f->flags = (f->flags | kFaceVisible) & ~(kFaceReversed | kFaceShieldGrid);
    if (!shown(static_cast<const MeshFace&>(*f))) f->flags &= ~kFaceVisible;
  }
  RenderItem* lists[] = {mesh->elements, nullptr};
  transform_faces(lists, *mesh, vertices, v, v, g_view_window.half_width, g_view_window.half_height, 5,
                  mesh->vertex_shift - 3, vec_unrotate(g_light_vector, view));
  int n = first;
  for (RenderItem* f = mesh->elements; f; f = f->next) {
    if (!(f->flags & kFaceVisible)) continue;
    if (n >= kDrawListEntries) {
      region_draw_note_full("draw list");
      break;
    }
    g_draw_list[n++] = f;
  }
  if (n - first > 1) sort_draw_list(g_draw_list + first, n - first);
  return n;
}

// Draws the listed faces into the frame's rows (the picture's while they point there): with
// planet textures each textured face, else every face; a ring face translucent.
void planet_faces_drawn(Mesh* mesh, int first, int n, int flags, ScreenVertex* vertices) {
  const bool textures = g_settings[kSettingPlanetTextures] != 0;
  if (textures) flags = kTmapTextured;
  const int points = static_cast<uint16_t>(mesh->point_count);
  for (int i = first; i < n; ++i) {
    MeshFace* face = static_cast<MeshFace*>(g_draw_list[i]);
    if (textures) {
      if (!(face->flags & kFaceTextured)) continue;
      g_current_texture = mesh_texture(mesh, face->texture - 1);
      planet_face_coordinates(*face, vertices, points);
    }
    ScreenVertex** list = clip_polygon(*face, vertices, points + kScratch, 0);
    if (list) {
      flags &= ~kTmapGlow;
      if (face->flags & kFaceDoubleSided) {
        g_fog_override = kRingGlow;
        flags |= kTmapGlow;
      }
      if (textures)
        tmap_polygon(list, g_clip_count, g_current_texture, g_screen_rows, kTmapLevelNeutral, flags | kModeNeutral,
                     face->colour, g_fog_override);
      else
        face_fill(list, g_clip_count, face->shade, face, flags);
    }
    g_fog_override = 0;
  }
}

bool ring_face(const MeshFace& f) { return (f.flags & kFaceDoubleSided) != 0; }

}  // namespace

void planet_sphere_draw(Mesh* mesh, int first, const Matrix34& view, int flags, ScreenVertex* vertices,
                        const SpaceObject* planet, int ring_shown) {
  if (!mesh || !planet || !vertices || first < 0) return;
  const bool direct = g_planet_direct != 0;
  Bitmap* picture = g_planet_picture;
  if (!direct && !picture) return;
  const Vec3 d = vec_normalize(vec_sub(planet->position, g_view_offset));
  // The signed cosine: the direction from the far side has the same magnitude.
  const Vec3& kept = g_planet_picture_direction;
  if (!direct && vec_dot_fixed(d.x, d.y, d.z, kept.x, kept.y, kept.z) >= kPlanetPictureKeep) return;

  const ViewWindow window = g_view_window;
  Matrix34 v;
  if (direct) {
    v = planet_direct_view(view, planet);
  } else {
    const int32_t half_w = picture->width >> 1, half_h = picture->height >> 1;
    g_view_window = ViewWindow{half_h, half_w, half_w, half_h};
    g_planet_picture_direction = d;
    for (int y = 0; y < picture->height; ++y) std::fill(picture->rows[y], picture->rows[y] + picture->width, 0);
    // The picture's camera looks along d from kPlanetPictureDepth before the planet: x and y
    // along the direction matrix's axes 1 and 2.
    Matrix34 axes;
    matrix_from_direction(&axes, d);
    for (int r = 0; r < 3; ++r) {
      const Vec3 axis = matrix_column(axes, (r + 1) % 3);
      v.m[r][0] = axis.x;
      v.m[r][1] = axis.y;
      v.m[r][2] = axis.z;
      v.m[r][3] = r == 2 ? kPlanetPictureDepth : 0;
    }
  }
  // The ring reaches beyond the picture's square, and its faces blend with what lies behind
  // them: the picture holds the sphere alone, and the ring goes into the frame round the
  // square (planet_ring_draw).
  const bool ring = ring_shown && direct;
  const int n =
      planet_faces_listed(mesh, first, v, vertices, view, [ring](const MeshFace& f) { return ring || !ring_face(f); });
  {
    std::optional<RowsOfPicture> into_picture;
    if (!direct) into_picture.emplace(picture);
    planet_faces_drawn(mesh, first, n, flags, vertices);
  }
  g_view_window = window;
}

void planet_ring_draw(Mesh* mesh, int first, const Matrix34& view, int flags, ScreenVertex* vertices,
                      const SpaceObject* planet, int near_half) {
  if (!mesh || !planet || !vertices || first < 0) return;
  // A face is on the near half when its centre lies toward the eye from the planet's centre
  // (the mesh is drawn in the world's axes).
  const Vec3 toward_eye = vec_sub(g_view_offset, planet->position);
  auto on_half = [&](const MeshFace& f) {
    const int64_t along = int64_t{f.position.x} * (toward_eye.x >> 8) + int64_t{f.position.y} * (toward_eye.y >> 8) +
                          int64_t{f.position.z} * (toward_eye.z >> 8);
    return ring_face(f) && (along > 0) == (near_half != 0);
  };
  const int n = planet_faces_listed(mesh, first, planet_direct_view(view, planet), vertices, view, on_half);
  planet_faces_drawn(mesh, first, n, flags, vertices);
}

void impostor_corners(ScreenVertex* vertices, const MeshFace& face, const Matrix34& view) {
  const auto s = static_cast<int32_t>(int64_t{face.radius} * kImpostorScale / kImpostorScaleDiv);
  // The square's axes are those of the picture's camera.
  Matrix34 axes;
  matrix_from_direction(&axes, vec_sub(face.position, g_view_offset));
  const Vec3 r = vec_scale_fixed(matrix_column(axes, 1), s);
  const Vec3 u = vec_scale_fixed(matrix_column(axes, 2), s);
  const Vec3& c = face.position;
  const Vec3 corners[4] = {vec_sub(vec_sub(c, r), u), vec_sub(vec_add(c, r), u), vec_add(vec_add(c, r), u),
                           vec_add(vec_sub(c, r), u)};
  for (int k = 0; k < kScratch; ++k) {
    Vec3 p = vec_add(vec_rotate(corners[k % 4], view), matrix_column(view, 3));
    p.z = face.view_position.z;
    put(&vertices[static_cast<uint16_t>(face.indices[k])], p);
  }
}

void planet_impostor_draw(const SpaceObject* planet, const Mesh* mesh, ScreenVertex* vertices, const Matrix34& view,
                          const Bitmap* picture) {
  const int n = scratch_start(vertices, mesh);
  if (n < 0 || !planet || !picture || !g_planet_mesh) return;
  ScratchFace f(n, kScratch, kQuadFlags, kQuadColour, true);
  MeshFace& face = f.face;
  face.next = planet->next;
  face.position = planet->position;
  face.view_position = planet->view_position;
  face.radius = g_planet_mesh->radius >> 5;
  face.texture = 1;
  impostor_corners(vertices, face, view);
  const int w = picture->width, h = picture->height;
  const int uv[4][2] = {{0, h - 1}, {w - 1, h - 1}, {w - 1, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) put_uv(&vertices[n + k], uv[k][0], uv[k][1]);
  ScreenVertex** list = clip_polygon(face, vertices, n + kScratch, 0);
  if (list)
    tmap_polygon(list, g_clip_count, picture, g_screen_rows, kTmapLevelNeutral, kTmapTextured, kImpostorColour,
                 kImpostorGlow);
}
