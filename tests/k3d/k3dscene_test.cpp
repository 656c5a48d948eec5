// The scene pass: whole-instance culling, the polygon culls and facing test, the draw list's
// cap and order, fog by distance, animated instances, the render-mode switch, the log, 3D
// lines, and a golden frame of two textured instances.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/hostdisplay.h"
#include "k3d/k3dscene.h"
#include "tests/k3d/k3d_draw.h"
#include "tools/k3d_writer.h"
#include "tools/pcx_writer.h"

namespace {

class K3dScene : public K3dFilesTest {
 protected:
  void SetUp() override {
    K3dFilesTest::SetUp();
    set_video_mode(6);
    scene_settings(1000);
    clear_back(kBackground);
  }
  // The tables the fillers read, a level viewer at the origin and the far distance.
  void scene_settings(float far) {
    k3dBuildFogTable();
    k3dBuildShadeBands();
    g_k3d_view_tilt = 0;
    k3dInitializeFrame3D(viewer_, 0, 0, 0);
    g_k3d_far = far;
    g_k3d_projection_shift = 8;
  }
  // The library back at its start for the next row of a table.
  void fresh(float far) {
    restart();
    scene_settings(far);
  }
  static constexpr uint8_t kBackground = 1;
  K3dFrame viewer_;

  // A triangle about (0, 0, z) of object space; facing the viewer at the origin unless turned.
  static K3dObject* triangle(const char* name, float z, bool facing = true, int32_t colour = 40) {
    K3dObject* o = facing ? make_object(name, {{-1, -1, z, 0}, {1, -1, z, 0}, {0, 1, z, 0}}, {{0, 1, 2}})
                          : make_object(name, {{-1, -1, z, 0}, {0, 1, z, 0}, {1, -1, z, 0}}, {{0, 1, 2}});
    o->polygons[0]->colour = colour;
    return o;
  }
  static K3dInstance* place(K3dObject* o, double x = 0, double y = 0, double z = 0) {
    K3dFrame f;
    k3dInitializeFrame3D(f, fx(x), fx(y), fx(z));
    return k3dInstanceObject3D(o, f);
  }
  void pass() { PolyScan(viewer_, kScreen640); }
};

// Instances out of range are skipped whole, before their points go to view space.
TEST_F(K3dScene, WholeInstanceCulls) {
  struct Row {
    const char* what;
    double z;
    float far;
    bool drawn;
  } rows[] = {
      {"ahead", 10, 1000, true},
      {"wholly behind", -50, 1000, false},
      {"beyond the far distance", 500, 100, false},
      {"far 0", 10, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fresh(row.far);
    K3dObject* o = triangle("TRI", 0);
    for (int e : {kExtXMax, kExtYMax, kExtZMax}) o->extent[e] = fx(1);
    K3dInstance* inst = place(o, 0, 0, row.z);
    for (int i = 0; i < 3; ++i) inst->view_points[i] = {7, 7, 7, 7};
    pass();
    EXPECT_EQ(g_k3d_draw_count, row.drawn ? 1 : 0);
    const bool untouched = inst->view_points[0].x == 7 && inst->view_points[0].w == 7;
    if (row.z < 0 || row.far < 500) {
      EXPECT_EQ(untouched, !row.drawn);
    }
  }
}

// The polygon culls: no vertex in front of z 0.8, past the far distance, facing away unless
// double-sided; the viewer instance keeps its own view points and skips the distance cull.
TEST_F(K3dScene, PolygonCullsAndFacing) {
  struct Row {
    const char* what;
    float z;
    bool facing;
    bool double_sided;
    float far;
    int drawn;
  } rows[] = {
      {"in front, facing", 10, true, false, 1000, 1},
      {"every vertex below z 0.8", 0.7f, true, false, 1000, 0},
      {"facing away", 10, false, false, 1000, 0},
      {"facing away, double-sided", 10, false, true, 1000, 1},
      {"facing, double-sided", 10, true, true, 1000, 1},
      {"past the far distance", 10, true, false, 9.5f, 0},
      {"far 0", 10, true, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fresh(row.far);
    K3dObject* o = triangle("TRI", row.z, row.facing);
    if (row.double_sided) o->polygons[0]->flags |= kK3dPolyDoubleSided;
    place(o);
    pass();
    EXPECT_EQ(g_k3d_draw_count, row.drawn);
  }

  // The viewer instance: far 0 does not cull it, and its view points are its own.
  fresh(0);
  K3dInstance* cockpit = place(triangle("COCKPIT", 5));
  k3dTransformPointsToView(cockpit->world_points, cockpit->view_points, 3, viewer_);
  cockpit->view_points[2].x = 0.5f;  // only the host's own view points can hold this
  g_k3d_viewer_instance = cockpit;
  pass();
  EXPECT_EQ(g_k3d_draw_count, 1);
  EXPECT_EQ(cockpit->view_points[2].x, 0.5f);
}

// The 40,001st kept polygon of a pass is dropped, logged once.
TEST_F(K3dScene, TheDrawListHoldsFortyThousand) {
  K3dObject* o = k3dAllocObject("MANY", kK3dPlaceOnce);
  o->point_count = 3;
  o->polygon_count = kK3dDrawListSize + 1;
  k3dInitializeObject3D(o);
  o->points[0] = {-1, -1, 10, 0};
  o->points[1] = {1, -1, 10, 0};
  o->points[2] = {0, 1, 10, 0};
  for (int i = 0; i < o->polygon_count; ++i) {
    K3dPolygon* p = o->polygons[i];
    p->vertex_count = 3;
    k3dInitializePoly3D(p);
    for (int v = 0; v < 3; ++v) p->index[v] = v;
  }
  k3dRegisterObjects(o);
  K3dInstance* inst = place(o);
  g_k3d_no_draw = 1;
  pass();
  EXPECT_EQ(g_k3d_draw_count, kK3dDrawListSize);
  const std::string log = log_text();
  const std::string line = "PolyScan(): draw list full, polygons dropped\n";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line), log.rfind(line));
  (void)inst;
}

// Far polygons are drawn first, so the near one covers them whatever order they were made in.
TEST_F(K3dScene, DrawsFarFirst) {
  g_k3d_light_direction = {0, 0, 1, 0};
  K3dInstance* near = place(triangle("NEAR", 5, true, 200));
  K3dInstance* far = place(triangle("FAR", 10, true, 40));
  pass();
  ASSERT_EQ(g_k3d_draw_count, 2);
  const Frame both = read_back();
  const uint8_t centre = both.at(320, 240);
  EXPECT_NE(centre, kBackground);

  k3dKillInstance(far, 1);
  clear_back(kBackground);
  pass();
  EXPECT_EQ(read_back().at(320, 240), centre);  // the near one alone

  k3dKillInstance(near, 1);
  place(triangle("FAR", 10, true, 40));
  clear_back(kBackground);
  pass();
  const uint8_t far_alone = read_back().at(320, 240);
  EXPECT_NE(far_alone, centre);
}

// Fog by distance: past the fog start a point's level is 31 x (distance - start) / (range - 2);
// a range of 2.0 or less fogs every point past the start fully.
TEST_F(K3dScene, FogLevelsByDistance) {
  struct Row {
    const char* what;
    float z;
    int32_t range;
    int32_t fog0;  // of the first vertex, whose estimate is z
  } rows[] = {
      {"before the start", 50, fx(10), -1},
      {"5 past the start", 95, fx(10), k3dFixedMul(31 * kK3dOne, k3dFixedDiv(fx(5), fx(8)))},
      {"range 2.0", 99.5f, fx(2), 31 * kK3dOne},
      {"range 1.0", 99.5f, fx(1), 31 * kK3dOne},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fresh(100);
    g_k3d_fog_range = row.range;
    K3dObject* o = make_object("TRI", {{0, 0, row.z, 0}, {2, 0, row.z, 0}, {0, 2, row.z, 0}}, {{0, 1, 2}});
    K3dInstance* inst = place(o);
    inst->fog[0] = -1;
    pass();
    ASSERT_EQ(g_k3d_draw_count, 1);
    EXPECT_EQ(inst->fog[0], row.fog0);
  }
}

// An animated instance has its frame rebuilt and its points and normals put into place at
// every pass; a placed one keeps its points.
TEST_F(K3dScene, AnimatedInstancesTurnEachPass) {
  K3dObject* spinning = triangle("SPIN", 0);
  spinning->flags = kK3dAnimated;
  K3dInstance* inst = place(spinning, 0, 0, 10);
  inst->frame.roll = fx(10);
  K3dInstance* still = place(triangle("STILL", 0), 3, 0, 10);
  pass();
  const K3dPoint first = inst->world_points[2];
  const K3dPoint still_first = still->world_points[2];
  pass();
  EXPECT_NE(inst->world_points[2].x, first.x);
  EXPECT_NEAR(inst->world_points[2].z, 10.0f, 1e-3f);
  EXPECT_EQ(still->world_points[2].x, still_first.x);
  EXPECT_EQ(g_k3d_draw_count, 2);
}

// Per-point light and the specular term only for animated instances under render flag 2.
TEST_F(K3dScene, PerPointLightAndSpecular) {
  // The vertex normals are the face's, (0, 0, 1); off to the side the half vector tilts
  // towards them.
  g_k3d_light_direction = {0, 0, 1, 0};
  K3dObject* o = triangle("TRI", 0);
  o->flags = kK3dAnimated;
  K3dInstance* inst = place(o, 10, 0, 10);
  inst->specular[0] = 5;
  g_k3d_render_flags = kK3dRenderSmooth | kK3dRenderSpecular;
  g_k3d_no_draw = 1;
  pass();
  EXPECT_EQ(inst->light[0], kK3dOne);
  EXPECT_GT(inst->specular[0], 0.3f);
  EXPECT_LT(inst->specular[0], 0.45f);
  g_k3d_render_flags = kK3dRenderSmooth;
  pass();
  EXPECT_EQ(inst->specular[0], 0.0f);
}

// The render mode: 2 needs the device, other values change nothing; the fog range follows
// the far distance in software mode only.
TEST_F(K3dScene, RenderModeAndFogRange) {
  EXPECT_EQ(k3dSetRenderMode(kK3dModeDirect3D), 0);  // a windowed mode has no device
  EXPECT_EQ(g_k3d_render_mode, kK3dModeSoftware);
  EXPECT_EQ(k3dSetRenderMode(7), 1);
  EXPECT_EQ(g_k3d_render_mode, kK3dModeSoftware);
  g_k3d_far = 100;
  k3dSetFogRange(0.25f);
  EXPECT_EQ(g_k3d_fog_range, fx(25));

  set_video_mode(20);
  ASSERT_EQ(k3dSetRenderMode(kK3dModeDirect3D), 1);
  EXPECT_EQ(g_k3d_render_mode, kK3dModeDirect3D);
  EXPECT_STREQ(g_k3d_device_name, "RGB");
  k3dSetFogRange(0.5f);
  EXPECT_EQ(g_k3d_fog_range, fx(25));
  place(triangle("TRI", 10));
  clear_back(kBackground);
  pass();
  EXPECT_FALSE(g_k3d_d3d_device->in_scene);
  EXPECT_NE(read_back().at(320, 240), kBackground);
  EXPECT_EQ(k3dSetRenderMode(kK3dModeSoftware), 1);
  EXPECT_EQ(g_k3d_render_mode, kK3dModeSoftware);
  EXPECT_NE(g_k3d_d3d_device, nullptr);  // left as it was
}

// The log opens when forced or when the environment names it in any case; the stop closes it
// once.
TEST_F(K3dScene, StartAndStopTheLog) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("k3dscene." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::fclose(g_k3d_log);
  g_k3d_log = nullptr;
  auto read_log = [] {
    std::ifstream in("k3dlog.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };

  unsetenv("K3DLOG");
  k3dStart(0);
  EXPECT_EQ(g_k3d_log, nullptr);
  EXPECT_TRUE(g_k3d_trig_built);
  EXPECT_FALSE(std::filesystem::exists("k3dlog.log"));

  setenv("K3dLog", "1", 1);
  k3dStart(0);
  ASSERT_NE(g_k3d_log, nullptr);
  EXPECT_EQ(read_log(), "Kivra3D v3.5\n\n");
  unsetenv("K3dLog");
  k3dStop();
  EXPECT_EQ(g_k3d_log, nullptr);
  k3dStop();
  k3dStart(1);  // stopped: no line is written afterwards
  EXPECT_EQ(g_k3d_log, nullptr);

  k3dResetScene();
  std::filesystem::remove("k3dlog.log");
  k3dStart(1);
  ASSERT_NE(g_k3d_log, nullptr);
  k3dStop();
  EXPECT_EQ(read_log(), "Kivra3D v3.5\n\n");

  std::filesystem::current_path(back);
  std::filesystem::remove_all(dir);
}

// A 3D line is projected and drawn; an end behind the viewer is cut at the near plane, and
// nothing is drawn when both lie behind.
TEST_F(K3dScene, LinesAreCutAtTheNearPlane) {
  auto display = [] { return host_display_pixels(); };
  const int w = host_display_width();
  auto clear_display = [&] { std::memset(display(), 0, size_t(w) * size_t(host_display_height())); };
  auto lit = [&] {
    int n = 0;
    for (int i = 0; i < w * host_display_height(); ++i) n += display()[i] == 9;
    return n;
  };
  clear_display();
  k3dDrawLine3D(viewer_, kScreen640, {-1, 0, 10, 0}, {1, 0, 10, 0}, 9);
  // x = +-1 / 10 x 256 + 320: 294 .. 345, the end point left out.
  EXPECT_EQ(display()[240 * w + 294], 9);
  EXPECT_EQ(display()[240 * w + 344], 9);
  EXPECT_EQ(display()[240 * w + 345], 0);
  EXPECT_EQ(lit(), 51);

  clear_display();
  k3dDrawLine3D(viewer_, kScreen640, {0, 0, -5, 0}, {0, 0, -1, 0}, 9);
  EXPECT_EQ(lit(), 0);

  clear_display();
  k3dDrawLine3D(viewer_, kScreen640, {0, 1, -5, 0}, {0, 1, 10, 0}, 9);
  const int n = lit();
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 240);  // cut at the screen's bottom edge, not walked to the far-off end
}

// Two textured instances drawn by a scene pass in mode 6 equal their golden frame; the frame
// is left in the build tree as k3d_scene.pcx for a person to look at.
TEST_F(K3dScene, TwoTexturedInstancesEqualTheirGoldenFrame) {
  use_library(squares_quad_records());
  K3dFrame a;
  k3dInitializeFrame3D(a, fx(-0.6), fx(0.1), fx(3.0));
  a.yaw = fx(30);
  k3dUpdateFrame3D(a);
  K3dFrame b;
  k3dInitializeFrame3D(b, fx(0.7), fx(-0.2), fx(4.0));
  b.pitch = fx(-20);
  b.yaw = fx(-15);
  k3dUpdateFrame3D(b);
  ASSERT_NE(k3dCreateObject("QUAD", a, kK3dPlaceOnce), nullptr);
  ASSERT_NE(k3dCreateObject("QUAD", b, kK3dPlaceOnce), nullptr);
  g_k3d_render_flags = kK3dRenderTextures;
  clear_back(0);
  pass();
  EXPECT_EQ(g_k3d_draw_count, 2);
  const Frame f = read_back();
  save_frame(f, "k3d_scene.pcx");
  constexpr uint64_t kGolden = 0x911d4ef4af8e3623;
  EXPECT_EQ(frame_hash(f), kGolden) << std::hex << frame_hash(f);
}

}  // namespace
