// The meshes of the backdrop made at start-up (the planet sphere with its ring and the shield
// flash) or on first use (the nebula band), and the bitmaps they are drawn with.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "render/bitmap.h"
#include "render/mesh_utils.h"
#include "render/meshdraw.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "world/mesh.h"

Bitmap* g_planet_texture = nullptr;
int g_planet_texture_serial = 0;
Bitmap* g_planet_picture = nullptr;
Vec3 g_planet_picture_direction;
Bitmap* g_ring_texture = nullptr;
Mesh* g_planet_mesh = nullptr;
Mesh* g_nebula_mesh = nullptr;
Mesh* g_shield_mesh = nullptr;
Bitmap* g_nebula_textures[kNebulaTextures] = {};
int g_shade_region = -1;
int g_planet_shaded = 0;
int g_ring_inner = 0;
int g_ring_outer = 0;
int g_ring_radius = 0;

namespace {

WideMesh g_planet_wide;
WideMesh g_shield_wide;
WideMesh g_nebula_wide;

// Faces beyond this camera distance are culled; every generated mesh is seen at any distance.
constexpr int32_t kGeneratedFarLimit = 0x40000000;

// ---- the planet ----

// The sphere: two caps of four points each (the poles), 17 latitude rings between them whose
// first and last points coincide (the texture seam), then the ring's 48 inner and 48 outer
// points.
constexpr int kCapPoints = 4;
constexpr int kLatitudeRings = 17;
constexpr int kBands = kLatitudeRings + 1;
constexpr int kSpherePoints = 349;
constexpr int kSouthCap = kSpherePoints - kCapPoints;
constexpr int kRingPoints = 48;
constexpr int kRingInnerFirst = kSpherePoints;
constexpr int kRingOuterFirst = kSpherePoints + kRingPoints;
constexpr int kPlanetPoints = kSpherePoints + 2 * kRingPoints;
// The first ring lies this far (16-bit angle) below the north pole, each next one as much
// further south: about 10 degrees.
constexpr int32_t kLatitudeStep = 1820;
constexpr int kDefaultRingInner = 100, kDefaultRingOuter = 130;
constexpr int16_t kSphereColour = 40, kRingColour = 41;
constexpr uint32_t kSphereFlags = 0x86;  // shaded, textured, neutral
constexpr uint32_t kRingFlags = 0x8E;    // and double-sided
constexpr int16_t kRingTextureNumber = 2, kPlanetTextureNumber = 3;
constexpr int kTexelMaxU = kPlanetTextureWidth - 1, kTexelMaxV = kPlanetTextureHeight - 1;

// Points of latitude ring j (1..17): 5, 9, .. 37 to the equator, then 33 .. 5.
int ring_points(int j) { return j <= 9 ? 1 + 4 * j : 1 + 4 * (kBands - j); }

// One edge of a band: a pole's cap (quarter q is its point q) or a latitude ring (quarter q
// spans points qk .. qk + k).
struct BandEdge {
  int first;  // its first vertex
  int quarter;  // segments per quarter, 0 for a cap
  int v;      // texture row
};

BandEdge band_edge(int e) {
  const int v = std::min(kTexelMaxV, kPlanetTextureHeight * e / kBands);
  if (e == 0) return {0, 0, v};
  if (e == kBands) return {kSouthCap, 0, v};
  int first = kCapPoints;
  for (int j = 1; j < e; ++j) first += ring_points(j);
  return {first, (ring_points(e) - 1) / 4, v};
}

void set_xy(WideVertex* v, int32_t radius, int32_t angle) {
  int32_t c, s;
  fixed_cos_sin(&c, &s, angle, 30);
  v->x = fixed_mul30(radius, c);
  v->y = fixed_mul30(radius, s);
}

MeshFace* add_face(Mesh* mesh, std::initializer_list<int> indices, int16_t colour, uint32_t flags,
                   int16_t texture) {
  const int count = static_cast<int>(indices.size());
  MeshFace* f = mesh_add_face(mesh, count, true, 0);
  int k = 0;
  for (int i : indices) f->indices[k++] = static_cast<int16_t>(i);
  f->colour = colour;
  f->flags = flags;
  f->texture = texture;
  return f;
}

void set_uv(MeshFace* f, std::initializer_list<std::pair<int, int>> uv) {
  int k = 0;
  for (auto [u, v] : uv) f->uv[k++] = TexCoord{static_cast<int16_t>(u), static_cast<int16_t>(v)};
}

// Builds the sphere's points and triangles; returns the points it reached.
int build_sphere(WideMesh& m, int32_t a) {
  std::vector<int> u(kSpherePoints, 0);
  for (int i = 0; i < kCapPoints; ++i) {
    m.wide[i] = WideVertex{0, 0, a};
    m.wide[kSouthCap + i] = WideVertex{0, 0, -a};
    u[i] = u[kSouthCap + i] = kPlanetTextureWidth * i / kCapPoints;
  }
  int at = kCapPoints;
  for (int j = 1; j <= kLatitudeRings; ++j) {
    int32_t c, s;
    fixed_cos_sin(&c, &s, kAngleQuarter + kLatitudeStep * j, 30);
    const int32_t r = fixed_mul30(a, c), z = fixed_mul30(a, s);
    const int n = ring_points(j);
    const int32_t step = kAngleFullTurn / (n - 1);
    for (int i = 0; i < n; ++i, ++at) {
      set_xy(&m.wide[at], r, 0x8000 - i * step);
      m.wide[at].z = z;
      u[at] = std::min(kTexelMaxU, kPlanetTextureWidth * i / (n - 1));
    }
  }
  // Each band is cut into quarters; in each the triangles alternate between the band's upper
  // and lower edge, starting on the edge with more points. Wound so that the normal points
  // into the sphere, as the renderer takes a face seen from the front.
  for (int band = 0; band < kBands; ++band) {
    const BandEdge up = band_edge(band), low = band_edge(band + 1);
    for (int q = 0; q < 4; ++q) {
      int iu = up.first + q * up.quarter, il = low.first + q * low.quarter;
      const int end_u = iu + up.quarter, end_l = il + low.quarter;
      bool on_lower = low.quarter > up.quarter;
      while (iu < end_u || il < end_l) {
        MeshFace* f;
        if (on_lower) {
          f = add_face(m.mesh, {il, il + 1, iu, il}, kSphereColour, kSphereFlags, kPlanetTextureNumber);
          set_uv(f, {{u[il], low.v}, {u[il + 1], low.v}, {u[iu], up.v}});
          ++il;
        } else {
          f = add_face(m.mesh, {iu, il, iu + 1, iu}, kSphereColour, kSphereFlags, kPlanetTextureNumber);
          set_uv(f, {{u[iu], up.v}, {u[il], low.v}, {u[iu + 1], up.v}});
          ++iu;
        }
        on_lower = !on_lower;
      }
    }
  }
  at += kCapPoints;
  // Every sphere coordinate one texel in, off the texture's edges.
  for (RenderItem* item = m.mesh->elements; item; item = item->next) {
    MeshFace& f = *static_cast<MeshFace*>(item);
    for (int k = 0; k + 1 < f.count; ++k) {
      f.uv[k].u = static_cast<int16_t>(std::clamp(f.uv[k].u + 1, 1, kTexelMaxU - 1));
      f.uv[k].v = static_cast<int16_t>(std::clamp(f.uv[k].v + 1, 1, kTexelMaxV - 1));
    }
  }
  return at;
}

void build_ring_faces(Mesh* mesh) {
  const int w = kRingTextureSize, h = kRingTextureSize;
  const int f = (w - w * kDefaultRingInner / kDefaultRingOuter) / 2;
  for (int i = 0; i < kRingPoints; ++i) {
    const int next = (i + 1) % kRingPoints;
    MeshFace* face = add_face(mesh, {kRingInnerFirst + i, kRingInnerFirst + next, kRingOuterFirst + next,
                                     kRingOuterFirst + i, kRingInnerFirst + i},
                              kRingColour, kRingFlags, kRingTextureNumber);
    set_uv(face, {{f, h - 1}, {w - f, h - 1}, {w - 1, 0}, {0, 0}});
  }
}

// Bands of 8 rows, each ramping half way from one random grey level toward the next.
void fill_ring_texture(Bitmap* b) {
  int s = 0, t = crt_rand() % 32;
  for (int r = 0; r < b->height; ++r) {
    std::fill(b->rows[r], b->rows[r] + b->width, static_cast<uint8_t>(16 + s + (r % 8) * (t - s) / 16));
    if (r % 8 == 7) {
      s = t;
      t = crt_rand() % 32;
    }
  }
}

// A texture table: slot k holds bitmaps[k] under its name (an empty name for none, which the
// texture cache never finds).
void set_textures(Mesh* mesh, std::initializer_list<Bitmap*> bitmaps) {
  for (Bitmap* b : bitmaps) mesh_add_texture(mesh, b && b->name ? b->name : "");
  int k = 0;
  for (Bitmap* b : bitmaps) mesh->texture_bitmaps[k++] = b;
}

// Centres, normals and packing, as every generated mesh gets them.
void finish(WideMesh& m, int32_t radius) {
  m.mesh->radius = radius;
  m.mesh->distance_limit = kGeneratedFarLimit;
  mesh_face_centres(m);
  mesh_face_normals(m);
  mesh_vertex_normals(m);
  mesh_pack(m);
}

// ---- the shield flash ----

constexpr int kShieldSectors = 16;
constexpr int32_t kShieldSectorAngle = kAngleFullTurn / kShieldSectors;
constexpr int kShockFrameSizeDefault = 64;

// ---- the nebula band ----

constexpr int kNebulaColumns = 64;
constexpr int32_t kNebulaColumnAngle = kAngleFullTurn / kNebulaColumns;
constexpr int kNebulaColumnTexels = 16;

}  // namespace

void planet_ring_place(int32_t radius, int inner, int outer) {
  g_ring_inner = inner;
  g_ring_outer = outer;
  g_ring_radius = radius;
  if (g_planet_wide.wide.size() < static_cast<size_t>(kPlanetPoints)) return;
  // Kept within the range where every coordinate and difference fits 32 bits.
  const int64_t in = std::clamp(inner, 0, kRingPercentMax), out = std::clamp(outer, 0, kRingPercentMax);
  const auto r_in = static_cast<int32_t>(radius * in / 100), r_out = static_cast<int32_t>(radius * out / 100);
  for (int i = 0; i < kRingPoints; ++i) {
    const int32_t angle = i * (kAngleFullTurn / kRingPoints);
    WideVertex& a = g_planet_wide.wide[kRingInnerFirst + i];
    WideVertex& b = g_planet_wide.wide[kRingOuterFirst + i];
    set_xy(&a, r_in, angle);
    set_xy(&b, r_out, angle);
    a.z = b.z = 0;
  }
}

void planet_init(int radius) {
  if (!g_planet_texture) {
    g_planet_texture = bitmap_create(kPlanetTextureWidth, kPlanetTextureHeight, "GBM0", kBitmapOpaque);
    host_remove(kShadeCacheFile);
    g_shade_region = -1;
  }
  if (!g_planet_picture) g_planet_picture = bitmap_create(kPlanetPictureSize, kPlanetPictureSize, "Planet", kBitmapPlanet);
  if (!g_ring_texture) {
    g_ring_texture = bitmap_create(kRingTextureSize, kRingTextureSize, "RING", kBitmapOpaque);
    fill_ring_texture(g_ring_texture);
  }
  if (g_planet_mesh) return;
  g_planet_wide = wide_mesh_new(kPlanetPoints);
  const int reached = build_sphere(g_planet_wide, radius);
  if (FILE* log = gfx_debug_log(0)) {
    i_fprintf(log, "Planet points %d:(%d)\n", reached, kSpherePoints);
    i_fprintf(log, "Planet triangles %d\n", g_planet_wide.mesh->element_count);
  }
  planet_ring_place(radius, kDefaultRingInner, kDefaultRingOuter);
  build_ring_faces(g_planet_wide.mesh);
  set_textures(g_planet_wide.mesh, {nullptr, g_ring_texture, g_planet_texture});
  finish(g_planet_wide, radius);
  g_planet_mesh = g_planet_wide.mesh;
}

void shockwave_init(int inner, int outer) {
  int w = 0, h = 0;
  char name[32];
  for (int k = 0; k < kShockwaveFrames; ++k) {
    std::snprintf(name, sizeof name, "GFX\\shock%d.g8", k + 1);
    g_shockwave_frames[k] = texture_load(name, 0);
    if (g_shockwave_frames[k] && w == 0) {
      w = g_shockwave_frames[k]->width;
      h = g_shockwave_frames[k]->height;
    }
  }
  if (g_shield_mesh) return;
  // The coordinates fit the first frame; without one, the size the frames are drawn at.
  if (w == 0) w = h = kShockFrameSizeDefault;
  WideMesh& m = g_shield_wide;
  m = wide_mesh_new(2 * kShieldSectors);
  for (int i = 0; i < kShieldSectors; ++i) {
    set_xy(&m.wide[i], inner, i * kShieldSectorAngle);
    set_xy(&m.wide[kShieldSectors + i], outer, i * kShieldSectorAngle);
  }
  for (int i = 0; i < kShieldSectors; ++i) {
    const int next = (i + 1) % kShieldSectors;
    MeshFace* f = add_face(m.mesh, {i, next + kShieldSectors, i + kShieldSectors, i}, kRingColour, kRingFlags, 1);
    set_uv(f, {{1, h - 1}, {w - 1, 1}, {1, 1}});
    f = add_face(m.mesh, {i, next, next + kShieldSectors, i}, kRingColour, kRingFlags, 1);
    set_uv(f, {{1, h - 1}, {w - 1, h - 1}, {w - 1, 1}});
  }
  set_textures(m.mesh, {nullptr});
  finish(m, static_cast<int32_t>(std::min<int64_t>(2 * int64_t{outer}, INT32_MAX)));
  g_shield_mesh = m.mesh;
}

// The band: 64 columns around the z axis, each two triangles between the two heights;
// every eight columns take the next of the eight textures.
Mesh* nebula_mesh_build(int32_t radius, int32_t height_a, int32_t height_b) {
  if (g_nebula_mesh) return g_nebula_mesh;
  char name[16];
  for (int k = 0; k < kNebulaTextures; ++k) {
    std::snprintf(name, sizeof name, "NEBULA%02d", k);
    if (!g_nebula_textures[k]) g_nebula_textures[k] = bitmap_create(kNebulaTextureWidth, kNebulaHeight, name, kBitmapOpaque);
  }
  WideMesh& m = g_nebula_wide;
  m = wide_mesh_new(2 * kNebulaColumns);
  for (int c = 0; c < kNebulaColumns; ++c) {
    set_xy(&m.wide[2 * c], radius, c * kNebulaColumnAngle);
    m.wide[2 * c + 1] = m.wide[2 * c];
    m.wide[2 * c].z = height_a;
    m.wide[2 * c + 1].z = height_b;
  }
  constexpr int kTop = 1, kBottom = kNebulaHeight - 1, kLast = kNebulaTextureWidth - 1;
  int u = 1, texture = 1;
  for (int c = 0; c < kNebulaColumns; ++c) {
    const int next = c + 1 < kNebulaColumns ? 2 * c + 2 : 0;
    const int u2 = std::min(u + kNebulaColumnTexels, kLast);
    const auto number = static_cast<int16_t>(texture);
    MeshFace* f = add_face(m.mesh, {2 * c, 2 * c + 1, next, 2 * c}, kRingColour, kRingFlags, number);
    set_uv(f, {{u, kTop}, {u, kBottom}, {u2, kTop}});
    f = add_face(m.mesh, {next, 2 * c + 1, next + 1, next}, kRingColour, kRingFlags, number);
    set_uv(f, {{u2, kTop}, {u, kBottom}, {u2, kBottom}});
    u += kNebulaColumnTexels;
    if (u > kLast) {
      u = 1;
      ++texture;
    }
  }
  set_textures(m.mesh, {g_nebula_textures[0], g_nebula_textures[1], g_nebula_textures[2], g_nebula_textures[3],
                        g_nebula_textures[4], g_nebula_textures[5], g_nebula_textures[6], g_nebula_textures[7]});
  finish(m, radius);
  g_nebula_mesh = m.mesh;
  return g_nebula_mesh;
}

// Moves the ring when a planet's radii differ from those it was last placed for.
void planet_ring_update(int inner, int outer) {
  if (!g_planet_mesh || (inner == g_ring_inner && outer == g_ring_outer)) return;
  mesh_unpack(g_planet_wide);
  planet_ring_place(kPlanetRadius, inner, outer);
  mesh_face_centres(g_planet_wide);
  mesh_pack(g_planet_wide);
  planet_picture_forget();
}

void planet_free() {
  bitmap_free(g_planet_picture);
  bitmap_free(g_ring_texture);
  bitmap_free(g_planet_texture);
  g_planet_picture = g_ring_texture = g_planet_texture = nullptr;
  for (Bitmap*& b : g_nebula_textures) {
    bitmap_free(b);
    b = nullptr;
  }
  for (WideMesh* m : {&g_nebula_wide, &g_shield_wide, &g_planet_wide}) wide_mesh_free(m);
  g_nebula_mesh = g_shield_mesh = g_planet_mesh = nullptr;
  g_loaded_nebula_name = nullptr;
  g_nebula_loaded = 0;
  g_ring_inner = g_ring_outer = g_ring_radius = 0;
}
