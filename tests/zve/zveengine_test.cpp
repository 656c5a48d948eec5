// The engine's own path over the starter planet: the terrain object around the camera, its
// textures and culling, the placed objects of the base's tile as 3D-library instances made
// once and killed out of range, and a scene pass drawing it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "k3d/k3dscene.h"
#include "tests/k3d/k3d_draw.h"
#include "tests/zve/zve_map_fixture.h"
#include "zve/zveengine.h"
#include "zve/zveplanet.h"

namespace {

using namespace zvetest;

class ZveEnginePath : public StarterDataTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    open_data();
    k3dSetMfsHandles(g_zve_engine_library, 0);
    capture_log();
    g_k3d_far = 100;
    g_k3d_view_tilt = 0;
    // The base's tile of the starter planet, the camera over the window's centre.
    const ZvePhysicalPlanet* p = zveFindPhysicalPlanet("earthp");
    ASSERT_NE(p, nullptr);
    const int64_t half = int64_t(p->size) * kZveTileUnits / 2, offset = 36000 * 32 / 100;
    view_.fine_position = {int32_t(half + offset), int32_t(half - offset), 18000 * 32 / 100};
    ASSERT_EQ(fatal_message([&] { zveEnterPhysicalPlanet("earthp", &view_); }), "");
    terrain_ = k3dAllocObject("terrain", kK3dWorldSupplied);
  }
  void TearDown() override {
    // The terrain is the host's: out of the instance table before the library frees its own.
    if (terrain_ && terrain_->id >= 0 && g_k3d_instances[terrain_->id] == terrain_) g_k3d_instances[terrain_->id] = nullptr;
    k3dFreeObject(terrain_);
    terrain_ = nullptr;
    ZveTest::TearDown();
  }
  // Looking along +y from above the ground, level: the library's view y grows down the screen,
  // so its up axis points at the ground.
  void aim(int32_t x, int32_t y, int32_t height) {
    view_.position = {x, y, height};
    view_.right = {kK3dOne, 0, 0, 0};
    view_.up = {0, 0, -kK3dOne, 0};
    view_.roll = view_.pitch = view_.yaw = 0;
    view_.speed = 0;
    k3dUpdateFrame3D(view_);
  }
  static int made_instances() {
    int n = 0;
    for (K3dInstance* inst : g_k3d_instances) n += inst && inst->source && !(inst->flags & kK3dSubInstanceFlag);
    return n;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  TerrainView view_{};
  K3dObject* terrain_ = nullptr;
};

TEST_F(ZveEnginePath, BuildsTheTerrainObjectAroundTheCamera) {
  aim(kZveViewCentre, kZveViewCentre, 40 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  // Forced: radius 12, 25 x 25 points and 8 x 144 triangles, logged.
  EXPECT_EQ(terrain_->point_count, 625);
  EXPECT_EQ(terrain_->polygon_count, 1152);
  EXPECT_STREQ(terrain_->name, "terrain");
  EXPECT_EQ(count(zve_log_text(), "$M2P$  reallocating terrain"), 1);
  const int cx = kZveViewCentre >> kZveCellShift;
  // Point (0, 0) is cell (cx - 12, cy - 12), its height a window value over 8.
  EXPECT_EQ(terrain_->points[0].x, (cx - 12) * 8.0f);
  EXPECT_EQ(terrain_->points[0].z, zveHeightValue(g_zve_window.height.at(cx - 12, cx - 12)) / 8.0f);
  // The triangles' corners and texture corners.
  const K3dPolygon& a = *terrain_->polygons[0];
  const K3dPolygon& b = *terrain_->polygons[1];
  EXPECT_EQ(a.index[1], 25);
  EXPECT_EQ(a.index[2], 26);
  EXPECT_EQ(b.index[2], 1);
  EXPECT_EQ(terrain_->texture_coords[b.texture_index[2]].u, 62);
  EXPECT_EQ(terrain_->texture_coords[b.texture_index[2]].v, 1);
  // Behind the camera (-y) nothing is drawn, ahead some is.
  int ahead = 0, behind = 0;
  for (int i = 0; i < terrain_->polygon_count; ++i) {
    const K3dPolygon& p = *terrain_->polygons[i];
    const float y = terrain_->world_points[p.index[0]].y;
    if (p.flags & kK3dPolySkipped) continue;
    (y < (cx - 1) * 8.0f ? behind : ahead)++;
  }
  EXPECT_GT(ahead, 100);
  EXPECT_EQ(behind, 0);
  // Not forced: the visibility sizes it within the same arrays; the same cell only re-culls.
  g_zve_visibility = 60;
  aim(kZveViewCentre + (8 << 19), kZveViewCentre, 40 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  EXPECT_EQ(count(zve_log_text(), "$M2P$"), 1);
  int used = 0;
  for (int i = 0; i < terrain_->polygon_count; ++i) used += !(terrain_->polygons[i]->flags & kK3dPolySkipped);
  EXPECT_LE(used, 8 * 8 * 8);
  // A visibility past the forced radius gets arrays of its size.
  g_zve_visibility = 200;
  aim(kZveViewCentre, kZveViewCentre, 40 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  EXPECT_EQ(count(zve_log_text(), "$M2P$"), 2);
  EXPECT_EQ(terrain_->polygon_count, 8 * 26 * 26);
}

// The placed objects within 12 cells become instances once; far off they are killed; a scene
// pass draws the ground in the lower part of the frame.
TEST_F(ZveEnginePath, PlacesObjectsAsInstancesAndDrawsTheScene) {
  // Find the base tile's nearest object and stand a few cells from it.
  int ox = -1, oy = -1;
  for (int i = 0; i < kZveMapCells && ox < 0; ++i)
    if (g_zve_object_grid[i]) {
      ox = i % kZveGridSide, oy = i / kZveGridSide;
    }
  ASSERT_GE(ox, 0);
  aim((ox << 19) + (1 << 18), ((oy - 6) << 19), 20 << 16);
  // The terrain is the scene's viewer instance: the engine transforms and culls it itself.
  k3dRegisterInstance(terrain_);
  g_k3d_viewer_instance = terrain_;
  zveUpdateFrame(&view_, terrain_, 0);
  const int made = made_instances();
  EXPECT_GT(made, 0);
  EXPECT_EQ(count(zve_log_text(), "$CLO$  calling k3dCreateObject("), made);
  // Moving a cell does not instance again; five cells do, keeping them without making them anew.
  aim((ox << 19) + (1 << 18), ((oy - 7) << 19), 20 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  aim(((ox - 5) << 19) + (1 << 18), ((oy - 7) << 19), 20 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  EXPECT_EQ(g_zve_instance_cell_x, ox - 5);
  EXPECT_EQ(made_instances(), made);
  EXPECT_EQ(count(zve_log_text(), "$CLO$  calling"), made);
  aim((ox << 19) + (1 << 18), ((oy - 6) << 19), 20 << 16);

  set_video_mode(6);
  k3dBuildFogTable();
  k3dBuildShadeBands();
  clear_back(0);
  g_k3d_far = 100;
  g_k3d_projection_shift = 8;
  g_k3d_render_flags = kK3dRenderTextures;
  PolyScan(view_, kScreen640);
  const Frame f = read_back();
  save_frame(f, "zve_engine_scene.pcx");
  int ground_low = 0, ground_high = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) (y >= 300 ? ground_low : ground_high) += f.at(x, y) != 0;
  EXPECT_GT(ground_low, 640 * 150);  // the lower part is ground
  EXPECT_LT(ground_high, ground_low);

  // Far off in a corner of the window: the base's instances go.
  aim(3 << 19, 3 << 19, 30 << 16);
  zveUpdateFrame(&view_, terrain_, 0);
  EXPECT_LT(made_instances(), made);
  EXPECT_EQ(g_k3d_instances[terrain_->id], terrain_);  // the host's own is left alone
}

}  // namespace
