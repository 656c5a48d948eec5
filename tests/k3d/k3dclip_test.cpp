// Clipping and projection: the near plane, the projection's perspective terms and the
// viewport clip, through the steps a scene pass takes for one polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/k3d/k3d_draw.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// What a view-space point at the screen position of the polygon's plane carries: u and v by
// a ray from the eye through (x, y) to the plane of the first three corners.
struct Reference {
  double u, v;
};
Reference reference_uv(const std::vector<ViewVertex>& c, double x, double y, const K3dViewport& vp, int shift) {
  const double s = std::ldexp(1.0, shift);
  const double d[3] = {(x - vp.centre_x) / s, (y - vp.centre_y) / s, 1.0};
  auto sub = [](const ViewVertex& a, const ViewVertex& b) {
    return std::vector<double>{a.x - double(b.x), a.y - double(b.y), a.z - double(b.z)};
  };
  const std::vector<double> e1 = sub(c[1], c[0]), e2 = sub(c[2], c[0]);
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double t = (n[0] * c[0].x + n[1] * c[0].y + n[2] * c[0].z) / (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]);
  const double p[3] = {d[0] * t - c[0].x, d[1] * t - c[0].y, d[2] * t - c[0].z};
  // p = a e1 + b e2, solved on the two axes the plane leans least along.
  const double det01 = e1[0] * e2[1] - e1[1] * e2[0], det02 = e1[0] * e2[2] - e1[2] * e2[0],
               det12 = e1[1] * e2[2] - e1[2] * e2[1];
  double a, b;
  if (std::fabs(det01) >= std::fabs(det02) && std::fabs(det01) >= std::fabs(det12)) {
    a = (p[0] * e2[1] - p[1] * e2[0]) / det01;
    b = (e1[0] * p[1] - e1[1] * p[0]) / det01;
  } else if (std::fabs(det02) >= std::fabs(det12)) {
    a = (p[0] * e2[2] - p[2] * e2[0]) / det02;
    b = (e1[0] * p[2] - e1[2] * p[0]) / det02;
  } else {
    a = (p[1] * e2[2] - p[2] * e2[1]) / det12;
    b = (e1[1] * p[2] - e1[2] * p[1]) / det12;
  }
  return {c[0].u + a * (c[1].u - c[0].u) + b * (c[2].u - c[0].u), c[0].v + a * (c[1].v - c[0].v) + b * (c[2].v - c[0].v)};
}

class K3dClip : public K3dFilesTest {
 protected:
  // The result's screen points in order.
  static Points screen_of(const K3dWorkPolygon& w) {
    Points out;
    for (int i = 0; i < w.poly.vertex_count; ++i) {
      const K3dScreenPoint& s = w.poly.owner->screen_points[w.index[i]];
      out.emplace_back(s.x, s.y);
    }
    return out;
  }
};

// Screen x of a view point at depth 2 for the 640 x 480 viewport at shift 8: x = X / 2 x 256
// + 320, so X = (x - 320) / 128 (and y likewise about 240).
float at_x(int x) { return float(x - 320) / 128.0f; }
float at_y(int y) { return float(y - 240) / 128.0f; }

TEST_F(K3dClip, OneTableThroughNearPlaneProjectionAndViewport) {
  constexpr int kShift = 8;
  struct Row {
    const char* what;
    std::vector<ViewVertex> corners;
    bool textured;
    Points screen;  // the result's screen points, in order
    int rejected;   // the rejected counter's growth
    std::function<void(const K3dObject&, const K3dWorkPolygon&, const K3dWorkPolygon&)> check;
  };
  std::vector<Row> rows = {
      {"every corner in front: the lists as they are",
       {{0, 0, 2, 0, 0}, {1, 0, 2, 64, 0}, {0, 1, 2, 0, 64}},
       true,
       {{320, 240}, {448, 240}, {320, 368}},
       0,
       [](const K3dObject& o, const K3dWorkPolygon& near, const K3dWorkPolygon&) {
         EXPECT_EQ(o.polygons[0]->flags & kK3dPolyNearClipped, 0);
         EXPECT_EQ(near.poly.vertex_count, 3);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(near.texture_index[i], i);
         // 1/z, u/z and v/z at z 2: 0.5, 32 and 0 in 16.16.
         EXPECT_EQ(o.texture_coords[1].inv_z, 0x8000);
         EXPECT_EQ(o.texture_coords[1].u_over_z, 32 << 16);
         EXPECT_EQ(o.texture_coords[1].v_over_z, 0);
       }},
      {"one corner at z 0.5: a quadrilateral with two new corners at z 0.8",
       {{0, 0, 0.5f, 0, 0, 0x10000}, {1, 0, 2, 64, 0, 0}, {0, 1, 2, 0, 64, 0x8000}},
       true,
       {{320, 303}, {384, 240}, {448, 240}, {320, 368}},  // y 0.19999 / 0.8 x 256, truncated
       0,
       [](const K3dObject& o, const K3dWorkPolygon& near, const K3dWorkPolygon&) {
         EXPECT_NE(o.polygons[0]->flags & kK3dPolyNearClipped, 0);
         ASSERT_EQ(near.poly.vertex_count, 4);
         // Left through the edge from corner 2 to 0 (t 0.8), entered through 0 to 1 (t 0.2).
         EXPECT_EQ(near.index[0], 3);
         EXPECT_EQ(near.index[1], 4);
         EXPECT_EQ(near.index[2], 1);
         EXPECT_EQ(near.index[3], 2);
         for (int p : {3, 4}) EXPECT_FLOAT_EQ(o.view_points[p].z, 0.8f);
         EXPECT_FLOAT_EQ(o.view_points[3].y, 0.2f);
         EXPECT_FLOAT_EQ(o.view_points[4].x, 0.2f);
         // u, v and light by k3dFixedMul with t x 65536: 64 + (-64 x 52428 >> 16) = 12 where
         // the exact value is 12.8; the light 0.5 + 0.8 x 0.5 = 0.9 and 1.0 - 0.2 = 0.8.
         EXPECT_EQ(near.texture_index[0], o.texture_coord_count);
         EXPECT_EQ(near.texture_index[1], o.texture_coord_count + 1);
         const K3dTexCoord& a = o.texture_coords[near.texture_index[0]];
         const K3dTexCoord& b = o.texture_coords[near.texture_index[1]];
         EXPECT_EQ(a.u, 0);
         EXPECT_EQ(a.v, 12);
         EXPECT_EQ(b.u, 12);
         EXPECT_EQ(b.v, 0);
         EXPECT_EQ(o.light[3], 58982);
         EXPECT_EQ(o.light[4], 52429);
       }},
      {"every corner behind the plane: nothing", {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.7f}}, false, {}, 0, nullptr},
      {"wholly right of the viewport (every code 5): rejected",
       {{at_x(700), at_y(10), 2}, {at_x(900), at_y(20), 2}, {at_x(800), at_y(400), 2}},
       false,
       {},
       1,
       nullptr},
      {"left and above in different ways (codes 3, 9, 11): clipped, and empty",
       {{at_x(-50), at_y(20), 2}, {at_x(20), at_y(-50), 2}, {at_x(-50), at_y(-50), 2}},
       false,
       {},
       0,
       nullptr},
      {"corners on the bounds are inside",
       {{at_x(0), at_y(0), 2}, {at_x(639), at_y(0), 2}, {at_x(639), at_y(479), 2}, {at_x(0), at_y(479), 2}},
       false,
       {{0, 0}, {639, 0}, {639, 479}, {0, 479}},
       0,
       nullptr},
      {"every corner on the right bound: inside, not rejected",
       {{at_x(639), at_y(10), 2}, {at_x(639), at_y(200), 2}, {at_x(639), at_y(400), 2}},
       false,
       {{639, 10}, {639, 200}, {639, 400}},
       0,
       nullptr},
      {"every corner on the bottom bound: inside, not rejected",
       {{at_x(10), at_y(479), 2}, {at_x(300), at_y(479), 2}, {at_x(600), at_y(479), 2}},
       false,
       {{10, 479}, {300, 479}, {600, 479}},
       0,
       nullptr},
      {"a corner on the right bound of a polygon cut there stays, and the cut adds its point again",
       {{at_x(600), at_y(100), 2}, {at_x(639), at_y(200), 2}, {at_x(700), at_y(300), 2}},
       false,
       {{639, 177}, {600, 100}, {639, 200}, {639, 200}},  // 100 + 200 x 0.39, truncated
       0,
       nullptr},
      {"across the top left corner: cut at the top, then at the left (the other order rounds to (6, 0))",
       {{at_x(-60), at_y(-30), 2}, {at_x(200), at_y(91), 2}, {at_x(100), at_y(200), 2}},
       false,
       {{0, 57}, {0, 0}, {4, 0}, {200, 91}, {100, 200}},
       0,
       nullptr},
      {"across the right and bottom edges: u and v within a texel of the exact ones",
       {{0, 0, 1, 0, 0}, {4, 0, 3, 64, 0}, {0, 2, 2, 0, 64}},
       true,
       {{320, 479}, {320, 240}, {639, 240}, {639, 256}, {342, 479}},
       0,
       nullptr},
      {"coordinates past 16 bits are clipped in 64 bits",
       {{-200, 0, 0.8f}, {200, 0, 0.8f}, {0, 1, 0.8f}},
       false,
       {{0, 479}, {0, 240}, {639, 240}, {639, 479}},
       0,
       nullptr},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    restart();
    K3dObject* o = view_object(r.corners);
    K3dPolygon* p = o->polygons[0];
    std::vector<uint8_t> pixels(64 * 64);
    const K3dTexture t = texture_of(pixels, 64, 64);
    if (r.textured) apply_texture(p, t);
    p->flags |= kK3dPolyNearClipped;  // a clip clears what the last one left
    const int32_t rejected = g_k3d_clip_rejected;
    K3dWorkPolygon& near = g_k3d_work[0];
    K3dWorkPolygon& out = g_k3d_work[1];
    k3dClipNear(*p, near);
    k3dProject(near, kScreen640, kShift);
    k3dClipScreen(near, out, kScreen640);
    EXPECT_EQ(screen_of(out), r.screen);
    EXPECT_EQ(g_k3d_clip_rejected - rejected, r.rejected);
    if (r.check) r.check(*o, near, out);
    if (!r.textured) continue;
    // New corners on an edge of the viewport carry u and v worked out again from the
    // perspective terms: within a texel of the plane's exact values there.
    for (int i = 0; i < out.poly.vertex_count; ++i) {
      const K3dScreenPoint& s = o->screen_points[out.index[i]];
      const K3dTexCoord& tc = o->texture_coords[out.texture_index[i]];
      const Reference ref = reference_uv(r.corners, s.x, s.y, kScreen640, kShift);
      EXPECT_NEAR(tc.u, ref.u, 1.0) << s.x << "," << s.y;
      EXPECT_NEAR(tc.v, ref.v, 1.0) << s.x << "," << s.y;
    }
  }
}

// More corners than a working polygon holds, or more new corners than the slack after the
// owner's points holds: not drawn, and said once.
TEST_F(K3dClip, PolygonsTooLargeToClipAreDroppedAndLoggedOnce) {
  std::vector<ViewVertex> many, zigzag;
  for (int i = 0; i < kK3dWorkVertices + 1; ++i) {
    const double a = 2 * M_PI * i / (kK3dWorkVertices + 1);
    many.push_back({float(std::cos(a)), float(std::sin(a)), 2});
  }
  for (int i = 0; i < 2 * kK3dClipSlack; ++i) {
    const double a = 2 * M_PI * i / (2 * kK3dClipSlack);
    zigzag.push_back({float(0.5 * std::cos(a)), float(0.5 * std::sin(a)), i % 2 ? 2.0f : 0.5f});
  }
  for (const auto& corners : {many, zigzag}) {
    restart();
    K3dObject* o = view_object(corners, 5);
    const std::string line = "k3dClip: a polygon outgrows the clipping space and is not drawn\n";
    EXPECT_EQ(draw_polygon(*o->polygons[0], kScreen640, 8), 0);
    EXPECT_EQ(draw_polygon(*o->polygons[0], kScreen640, 8), 0);
    const std::string log = log_text();
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line));
  }
  // Within both bounds the same shapes are drawn: 128 corners, and a zigzag of 48.
  restart();
  many.pop_back();
  EXPECT_EQ(draw_polygon(*view_object(many)->polygons[0], kScreen640, 8), kK3dWorkVertices);
  restart();
  zigzag.resize(48);
  EXPECT_GT(draw_polygon(*view_object(zigzag)->polygons[0], kScreen640, 8), 0);
  EXPECT_EQ(log_text().find("outgrows"), std::string::npos);
}

TEST_F(K3dClip, ACornerBehindTheViewerAtProjectionEndsTheProgram) {
  K3dObject* o = view_object({{0, 0, 2}, {1, 0, -1}, {0, 1, 2}});
  K3dWorkPolygon& w = g_k3d_work[0];
  w.poly.owner = o;
  w.poly.flags = kK3dPolyFace;
  w.poly.vertex_count = 3;
  for (int i = 0; i < 3; ++i) w.index[i] = i;
  EXPECT_EXIT(k3dProject(w, kScreen640, 8), ::testing::ExitedWithCode(1), fatal_pattern("z out of bounds: -1.000"));
}

}  // namespace
