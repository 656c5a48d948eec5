// The meshes made at start-up and on first use: the planet sphere (its counts, a closed
// surface wound inward, its texture coordinates), its ring placed, moved and moved back, the
// ring texture's bands, the shield flash mesh on its first frame's size and the nebula band.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "host/crt.h"
#include "render/meshdraw.h"
#include "gfx/framebuffer.h"
#include "i32/mfs.h"
#include "render/animate.h"
#include "tests/debug_log.h"
#include "tests/game/render/scene_fixture.h"
#include "tests/game/render/planet_fixture.h"
#include "world/mesh.h"

namespace {

constexpr int kSpherePoints = 349, kRingFirst = 349, kRingPoints = 48, kTriangles = 648;

std::vector<MeshFace*> faces_of(const Mesh* m) {
  std::vector<MeshFace*> out;
  for (RenderItem* i = m->elements; i; i = i->next) out.push_back(static_cast<MeshFace*>(i));
  return out;
}

Vec3 point(const Mesh* m, int i) {
  const MeshPoint& p = m->points[i];
  return Vec3{p.x * (1 << m->vertex_shift), p.y * (1 << m->vertex_shift), p.z * (1 << m->vertex_shift)};
}

using PlanetMesh = PlanetFiles;

TEST_F(PlanetMesh, TheSphereHas349PointsAnd648TrianglesAndTheRing48Quads) {
  open_log();
  planet_init(kPlanetRadius);
  ASSERT_NE(g_planet_mesh, nullptr);
  const std::string log = debug_log_text();
  EXPECT_NE(log.find("Planet points 349"), std::string::npos) << log;
  EXPECT_NE(log.find("Planet triangles 648\n"), std::string::npos) << log;
  EXPECT_EQ(g_planet_mesh->point_count, kSpherePoints + 2 * kRingPoints);
  EXPECT_EQ(g_planet_mesh->vertex_shift, 13) << "2^27 packs at 13";
  EXPECT_EQ(g_planet_mesh->radius, kPlanetRadius);
  ASSERT_EQ(g_planet_mesh->texture_count, 3);
  EXPECT_EQ(g_planet_mesh->texture_bitmaps[0], nullptr);
  EXPECT_EQ(g_planet_mesh->texture_bitmaps[1], g_ring_texture);
  EXPECT_EQ(g_planet_mesh->texture_bitmaps[2], g_planet_texture);
  int triangles = 0, quads = 0;
  for (const MeshFace* f : faces_of(g_planet_mesh)) {
    if (f->count == 4) {
      ++triangles;
      EXPECT_EQ(f->flags, 0x486u);
      EXPECT_EQ(f->texture, 3);
      EXPECT_EQ(f->colour, 40);
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(f->uv[k].u, 1);
        EXPECT_LE(f->uv[k].u, 1022);
        EXPECT_GE(f->uv[k].v, 1);
        EXPECT_LE(f->uv[k].v, 510);
      }
    } else {
      ++quads;
      EXPECT_EQ(f->count, 5);
      EXPECT_EQ(f->flags, 0x48Eu);
      EXPECT_EQ(f->texture, 2);
      EXPECT_EQ(f->colour, 41);
    }
    EXPECT_EQ(f->indices[0], f->indices[f->count - 1]);
  }
  EXPECT_EQ(triangles, kTriangles);
  EXPECT_EQ(quads, kRingPoints);
  EXPECT_EQ(g_planet_texture->width, 1024);
  EXPECT_EQ(g_planet_texture->height, 512);
  EXPECT_EQ(g_planet_picture->width, 256);
  EXPECT_EQ(g_planet_picture->flags, kBitmapPlanet);
  EXPECT_EQ(g_shade_region, -1);
}

// Seen from outside, every triangle's normal points into the sphere (the renderer draws a
// face whose normal points away from the eye), and the triangles close the surface: with the
// seam's two columns and each pole's four points taken as one, every edge is crossed once in
// each direction.
TEST_F(PlanetMesh, TheTrianglesCloseTheSphereWoundInward) {
  planet_init(kPlanetRadius);
  auto same = [](int i) {
    if (i < 4) return 0;
    if (i >= 345 && i < 349) return 345;
    // The last point of each latitude ring is its first.
    int first = 4;
    for (int j = 1; j <= 17; ++j) {
      const int n = j <= 9 ? 1 + 4 * j : 1 + 4 * (18 - j);
      if (i == first + n - 1) return first;
      first += n;
    }
    return i;
  };
  std::map<std::pair<int, int>, int> edges;
  for (const MeshFace* f : faces_of(g_planet_mesh)) {
    if (f->count != 4) continue;
    const Vec3 n{f->normal[0], f->normal[1], f->normal[2]};
    const double dot = double(n.x) * f->position.x + double(n.y) * f->position.y + double(n.z) * f->position.z;
    EXPECT_LT(dot, 0) << "face at " << f->position.x << "," << f->position.y << "," << f->position.z;
    for (int k = 0; k < 3; ++k) {
      const int a = same(f->indices[k]), b = same(f->indices[k + 1]);
      if (a != b) ++edges[{a, b}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second << " has no twin";
  }
}

TEST_F(PlanetMesh, TheRingMovesToNewRadiiAndBackAndItsTextureRampsInBandsOfEightRows) {
  crt_srand(99);
  planet_init(kPlanetRadius);
  // 100 and 130 percent of 2^27 at angle 0: (2^27, 0) and (1.3 x 2^27, 0), to the packing's
  // step.
  constexpr int kStep = 1 << 13;
  EXPECT_NEAR(point(g_planet_mesh, kRingFirst).x, 1 << 27, kStep);
  EXPECT_NEAR(point(g_planet_mesh, kRingFirst + kRingPoints).x, 174483046, kStep);
  EXPECT_EQ(g_ring_inner, 100);
  EXPECT_EQ(g_ring_outer, 130);
  std::vector<Vec3> placed;
  for (int i = 0; i < g_planet_mesh->point_count; ++i) placed.push_back(point(g_planet_mesh, i));
  planet_ring_update(120, 160);
  EXPECT_NEAR(point(g_planet_mesh, kRingFirst).x, 161061273, kStep);
  EXPECT_NEAR(point(g_planet_mesh, kRingFirst + kRingPoints + 12).y, 214748364, kStep) << "a quarter turn on";
  EXPECT_EQ(point(g_planet_mesh, 100).z, placed[100].z) << "the sphere stays";
  planet_ring_update(100, 130);
  for (int i = 0; i < g_planet_mesh->point_count; ++i) {
    EXPECT_EQ(point(g_planet_mesh, i).x, placed[size_t(i)].x) << i;
    EXPECT_EQ(point(g_planet_mesh, i).y, placed[size_t(i)].y) << i;
  }
  // The ring's quads have their centres where the ring is.
  const MeshFace* quad = faces_of(g_planet_mesh)[kTriangles];
  EXPECT_GT(quad->position.x, (1 << 27) * 1.05);

  // The texture: row r of each band of eight ramps half way from s toward t.
  crt_srand(99);
  int s = 0, t = crt_rand() % 32;
  for (int r = 0; r < 128; ++r) {
    const int want = 16 + s + (r % 8) * (t - s) / 16;
    ASSERT_EQ(g_ring_texture->rows[r][0], want) << r;
    ASSERT_EQ(g_ring_texture->rows[r][127], want) << r;
    if (r % 8 == 7) s = t, t = crt_rand() % 32;
  }
  EXPECT_EQ(crt_rand_state(), [] {
    crt_srand(99);
    for (int i = 0; i < 17; ++i) crt_rand();
    return crt_rand_state();
  }()) << "one draw, then one after every eighth row";
}

// The shield mesh's texture pairs fit the first shockwave frame found, or 64 x 64 without one.
TEST_F(PlanetMesh, TheShieldMeshTakesTheFirstFramesSize) {
  struct Case {
    std::vector<std::pair<int, int>> frames;  // frame number and size (w = 2h)
    int w, h;
  } cases[] = {
      {{}, 64, 64},
      {{{1, 16}, {2, 32}}, 32, 16},
      {{{3, 8}}, 16, 8},
  };
  for (const Case& c : cases) {
    for (auto [number, h] : c.frames) {
      Bitmap* b = bitmap_create(2 * h, h, ("GFX\\shock" + std::to_string(number) + ".g8").c_str(), 0);
      b->next = g_bitmap_list;
      g_bitmap_list = b;
    }
    shockwave_init(1 << 26, 1 << 27);
    ASSERT_NE(g_shield_mesh, nullptr);
    EXPECT_EQ(g_shield_mesh->point_count, 32);
    EXPECT_EQ(g_shield_mesh->radius, 1 << 28);
    EXPECT_EQ(g_shield_mesh->vertex_shift, 13);
    const std::vector<MeshFace*> f = faces_of(g_shield_mesh);
    ASSERT_EQ(f.size(), 32u);
    EXPECT_EQ(f[0]->indices[1], 17);  // sector 0: (0, 17, 16) and (0, 1, 17)
    EXPECT_EQ(f[0]->indices[2], 16);
    EXPECT_EQ(f[31]->indices[1], 0);  // sector 15 wraps: (15, 0, 16)
    EXPECT_EQ(f[31]->indices[2], 16);
    EXPECT_EQ(f[0]->uv[0].v, c.h - 1);
    EXPECT_EQ(f[0]->uv[1].u, c.w - 1);
    EXPECT_EQ(f[1]->uv[2].v, 1);
    for (auto [number, h] : c.frames) EXPECT_NE(g_shockwave_frames[number - 1], nullptr);
    planet_reset();
    while (g_bitmap_list) bitmap_free(g_bitmap_list);
  }
}

TEST_F(PlanetMesh, TheNebulaBandHasEightColumnsToEachOfItsEightTextures) {
  Mesh* m = nebula_mesh_build(4194303, 1048576, -1048576);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(nebula_mesh_build(1, 2, 3), m) << "the first call fixes it";
  EXPECT_EQ(m->point_count, 128);
  EXPECT_EQ(m->radius, 4194303);
  ASSERT_EQ(m->texture_count, 8);
  EXPECT_STREQ(m->texture_bitmaps[7]->name, "NEBULA07");
  const std::vector<MeshFace*> f = faces_of(m);
  ASSERT_EQ(f.size(), 128u);
  for (int c = 0; c < 64; ++c) {
    SCOPED_TRACE(c);
    const MeshFace& a = *f[size_t(2 * c)];
    EXPECT_EQ(a.texture, 1 + c / 8);
    EXPECT_EQ(a.uv[0].u, 1 + 16 * (c % 8));
    EXPECT_EQ(a.uv[2].u, std::min(17 + 16 * (c % 8), 127));
    EXPECT_EQ(a.uv[1].v, 63);
    EXPECT_EQ(a.indices[2], c == 63 ? 0 : 2 * c + 2);
  }
  // Vertex 2c at the first height, 2c + 1 at the second.
  EXPECT_GT(point(m, 0).z, 0);
  EXPECT_LT(point(m, 1).z, 0);
  EXPECT_NEAR(point(m, 32).y, 4194303, 4096) << "column 16: a quarter turn";
}

// The band's panorama loads from library 3 once per nebula name (compared as text), cut into
// the eight textures; a missing one draws nothing, one of another size draws nothing and is
// logged once.
TEST_F(PlanetMesh, TheNebulaLoadsItsPanoramaOncePerNameAndDrawsTheBand) {
  auto panorama = [](int width) {
    PcxPicture p;
    p.width = width;
    p.height = 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < width; ++x) p.pixels.push_back(uint8_t((x + 3 * y) % 150 + 1));
    return pcx_encode(p);
  };
  std::vector<uint8_t> image;
  open_test_library({{"STE\\N.n8", panorama(1024)}, {"STE\\W.n8", panorama(512)}}, &image);
  gl_open();
  clipper_reset();
  g_view_window = tmap_reference::kView;
  identity_colour_tables();
  open_log();
  const Matrix34 view = view_along_x();
  // Earlier tests may leave named textures cached: only what the draws add counts.
  Bitmap* const cached = g_bitmap_list;
  auto band_pixels = [&](const char* name) {
    RegionRecord r{};
    r.nebula_name = name;
    std::memset(g_frame_buffer, 0, size_t(kScreenWidth) * kScreenHeight);
    nebula_draw(&r, view, 4194303, 1048576, -1048576);
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) n += g_screen_rows[y][x] != 0;
    return n;
  };
  char same_text[] = "N";
  const std::vector<std::pair<const char*, bool>> draws = {
      {"N", true}, {same_text, true}, {"M", false}, {"W", false}, {"N", true}, {"W", false}};
  for (const auto& [name, shown] : draws) {
    SCOPED_TRACE(name);
    const int n = band_pixels(name);
    if (shown) {
      EXPECT_GT(n, 640 * 100) << "a band across the horizon";
    } else {
      EXPECT_EQ(n, 0);
    }
  }
  for (int k : {0, 3, 7})
    for (int r : {0, 63}) EXPECT_EQ(g_nebula_textures[k]->rows[r][5], (128 * k + 5 + 3 * r) % 150 + 1) << k << "," << r;
  const std::string log = debug_log_text();
  auto count = [&log](const std::string& what) {
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Found Nebula:N\n"), 2) << "loaded again only after another name: " << log;
  EXPECT_EQ(count("not 1024 x 64"), 1) << log;
  EXPECT_EQ(g_bitmap_list, cached) << "the panoramas are freed once cut";
  animate_free_all();
  MfsCloseAll();
  clipper_reset();
  gl_close();
}

}  // namespace
