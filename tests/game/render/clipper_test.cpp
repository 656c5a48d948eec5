#include "render/clipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/fixmath.h"
#include "world/mesh.h"

namespace {

// A face of its own with its index list.
struct TestFace {
  MeshFace face;
  std::vector<int16_t> indices;
  TestFace(std::vector<int16_t> list, uint32_t flags) : indices(std::move(list)) {
    face.flags = flags;
    face.count = static_cast<int16_t>(indices.size());
    face.indices = indices.data();
  }
};

struct ClipPoint {
  int32_t x, y, z;
  int32_t u = 0, v = 0, shade = 0;
  uint16_t shade2 = 0;
};

// The view of the tests: focal length 100, y_clip = 2y, centre (160, 120).
constexpr ViewWindow kClipView = {50, 100, 160, 120};

class Clipper : public ::testing::Test {
 protected:
  void SetUp() override {
    clipper_reset();
    g_view_window = kClipView;
  }
  void TearDown() override { clipper_reset(); }

  // Prepared camera-space vertices in a stretch of g_screen_vertices, with room behind.
  ScreenVertex* stretch(const std::vector<ClipPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      ScreenVertex& v = g_screen_vertices[i];
      v = ScreenVertex{};
      v.x = points[i].x;
      v.y = points[i].y;
      v.z = points[i].z;
      screen_vertex_prepare(&v);
      v.u = points[i].u;
      v.v = points[i].v;
      v.shade = points[i].shade;
      v.shade2 = points[i].shade2;
    }
    return g_screen_vertices;
  }
};

constexpr int kNew = -1;

// One vertex of a clipped list: an input vertex by number, or a new one with its fields.
struct Out {
  int from;
  int32_t x = 0, y = 0, y_clip = 0, z = 0, u = 0, v = 0, shade = 0;
  uint16_t shade2 = 0;
};

struct PolygonCase {
  const char* name;
  std::vector<ClipPoint> points;
  std::vector<int16_t> indices;
  uint32_t flags;
  std::vector<Out> expected;  // empty: null
};

TEST_F(Clipper, PolygonCases) {
  const int32_t one = 0x10000;
  const PolygonCase cases[] = {
      // The near pass turns the triangle into a quad; the two side passes, with nothing to
      // cut, each start the list one vertex later.
      {"one vertex behind the near plane",
       {{-4, 0, 100, 0, 0, 16 * one, 1000},
        {4, 0, 100, 64 * one, 0, 32 * one, 3000},
        {0, 0, -100, 0, 64 * one, 48 * one, 20000}},
       {0, 1, 2},
       kFaceShaded | kFaceTextured,
       // Both shades too: shade2 20000 + (1000 - 20000) x 108 / 200 = 9740, and 10820.
       {{kNew, -2, 0, 0, 8, 0, 1929380, 2013266, 9740},
        {0},
        {1},
        {kNew, 2, 0, 0, 8, 2264924, 1929380, 2579497, 10820}}},
      {"an edge from above the top to below the bottom, top crossing first",
       {{0, 100, 100, 16 * one}, {0, -100, 100, 80 * one}, {50, 0, 100, 48 * one}},
       {0, 1, 2},
       kFaceTextured,
       {{kNew, 0, 50, 100, 100, 32 * one},
        {kNew, 0, -50, -100, 100, 64 * one},
        {kNew, 25, -50, -100, 100, 64 * one},
        {2},
        {kNew, 25, 50, 100, 100, 32 * one}}},
      {"wholly right of the view", {{200, 0, 100}, {300, 5, 100}, {250, -5, 100}}, {0, 1, 2}, 0, {}},
      {"wholly behind the near plane, in no side plane", {{0, 0, 4}, {1, 0, 4}, {0, 1, 4}}, {0, 1, 2}, 0, {}},
      {"a vertex on the right plane is inside",
       {{100, 0, 100}, {0, 25, 100}, {-200, 0, 100}, {0, -25, 100}},
       {0, 1, 2, 3},
       0,
       {{1}, {kNew, -100, 12, 25, 100}, {kNew, -100, -12, -25, 100}, {3}, {0}}},
      {"a vertex on the left plane is inside",
       {{-100, 0, 100}, {0, 25, 100}, {200, 0, 100}, {0, -25, 100}},
       {0, 1, 2, 3},
       0,
       {{1}, {kNew, 100, 12, 25, 100}, {kNew, 100, -12, -25, 100}, {3}, {0}}},
      {"a vertex on the near plane keeps its place",
       {{0, 0, 8}, {4, 0, 100}, {0, 0, -50}, {-4, 0, 100}},
       {0, 1, 2, 3},
       0,
       {{kNew, -1, 0, 0, 8}, {3}, {0}, {1}, {kNew, 1, 0, 0, 8}}},
      {"reversed winding, closed list",
       {{-10, -10, 100}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}},
       {0, 1, 2, 3, 0},
       kFaceClosed | kFaceReversed,
       {{3}, {2}, {1}, {0}}},
      {"closed list in index order",
       {{-10, -10, 100}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}},
       {0, 1, 2, 3, 0},
       kFaceClosed,
       {{0}, {1}, {2}, {3}}},
  };
  for (const PolygonCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenVertex* v = stretch(c.points);
    const int first_free = static_cast<int>(c.points.size()) + 5;
    TestFace f(c.indices, c.flags);
    g_clip_count = 77;
    ScreenVertex** list = clip_polygon(f.face, v, first_free, 0);
    if (c.expected.empty()) {
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(g_clip_count, 77);
      continue;
    }
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(g_clip_count, static_cast<int32_t>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      const Out& e = c.expected[i];
      const ScreenVertex& got = *list[i];
      if (e.from != kNew) {
        EXPECT_EQ(list[i], &v[e.from]);
        continue;
      }
      EXPECT_GE(list[i], &v[first_free]);
      EXPECT_EQ(got.x, e.x);
      EXPECT_EQ(got.y, e.y);
      EXPECT_EQ(got.y_clip, e.y_clip);
      EXPECT_EQ(got.z, e.z);
      if (c.flags & kFaceTextured) {
        EXPECT_EQ(got.u, e.u);
        EXPECT_EQ(got.v, e.v);
      }
      if (c.flags & kFaceShaded) {
        EXPECT_EQ(got.shade, e.shade);
        EXPECT_EQ(got.shade2, e.shade2);
      }
      // Projected although the spare record held a vertex projected by an earlier case, and
      // clamped to the last column and row of the view.
      EXPECT_TRUE(got.state & kVertexProjected);
      EXPECT_EQ(got.sx, std::clamp(160 * 16 + e.x * 1600 / e.z, 0, 259 * 16));
      EXPECT_EQ(got.sy, std::clamp(120 * 16 - e.y * 1600 / e.z, 0, 169 * 16));
    }
  }
}

TEST_F(Clipper, ThePlaneCopiesAreTheFirstThreeVerticesInDrawingOrder) {
  const std::vector<ClipPoint> square = {{-10, -10, 100, 1}, {10, -10, 100, 2}, {10, 10, 100, 3}, {-10, 10, 100, 4}};
  for (const bool reversed : {false, true}) {
    ScreenVertex* v = stretch(square);
    TestFace f({0, 1, 2, 3}, kFaceTextured | (reversed ? kFaceReversed : 0));
    ASSERT_NE(clip_polygon(f.face, v, 9, 0), nullptr);
    const int32_t expected[2][3] = {{1, 2, 3}, {3, 2, 1}};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_tmap_plane_vertices[k].u, expected[reversed][k]) << reversed << k;
  }
  // A two-index face repeats its last vertex.
  ScreenVertex* v = stretch(square);
  TestFace line({0, 1}, 0);
  ASSERT_NE(clip_polygon(line.face, v, 9, 0), nullptr);
  EXPECT_EQ(g_tmap_plane_vertices[2].u, 2);
}

TEST_F(Clipper, AFrontPartWhollyOutsideASideGivesAnEmptyList) {
  // Behind and far left, then right of the view: no plane holds all three, but what lies
  // in front of the near plane is all right of the view.
  ScreenVertex* v = stretch({{-300, 0, -100}, {200, 0, 50}, {200, 5, 60}});
  TestFace f({0, 1, 2}, 0);
  ScreenVertex** list = clip_polygon(f.face, v, 8, 0);
  EXPECT_NE(list, nullptr);
  EXPECT_EQ(g_clip_count, 0);
}

TEST_F(Clipper, ProjectionIsOncePerFrameAndClampedToTheView) {
  // (160 + x x 100 / z) x 16 and (120 - y x 100 / z) x 16, the right edge at column 259.
  ScreenVertex* v = stretch({{-10, -10, 100}, {10, 5, 100}, {100, 10, 100}});
  TestFace f({0, 1, 2}, 0);
  ScreenVertex** list = clip_polygon(f.face, v, 8, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(v[0].sx, 2400);
  EXPECT_EQ(v[0].sy, 2080);
  EXPECT_EQ(v[1].sx, 2720);
  EXPECT_EQ(v[1].sy, 1840);
  EXPECT_EQ(v[2].sx, 259 * 16);  // x = z lands on the right edge
  // Already projected: moving the vertex does not move its screen point, but its fog is
  // written again.
  v[0].x = 50;
  g_fog_override = 0x80;
  ASSERT_NE(clip_polygon(f.face, v, 8, 0), nullptr);
  EXPECT_EQ(v[0].sx, 2400);
  EXPECT_EQ(v[0].fog, 0x3FFFFF);

  // A view whose centre lies nearer the frame's corner than its half extent: the left and
  // top planes land left of and above the frame, clamped to 0.
  g_fog_override = 0;
  g_view_window = {50, 100, 40, 20};
  v = stretch({{-100, 50, 100}, {10, 0, 100}, {0, -10, 100}});
  ASSERT_NE(clip_polygon(f.face, v, 8, 0), nullptr);
  EXPECT_EQ(v[0].sx, 0);
  EXPECT_EQ(v[0].sy, 0);
  EXPECT_EQ(v[1].sx, 40 * 16 + 160);
}

// Vertices inside the view at every scale, the products of x and y with the focal length in
// 16ths beyond 32 bits included: each screen coordinate is the centre plus the coordinate
// times the focal length over z, truncated as fixed_muldiv truncates.
TEST_F(Clipper, ProjectionTruncatesAsMulDiv) {
  std::mt19937 random(3);
  const int32_t focal = kClipView.half_width * 16;
  for (int i = 0; i < 20000; ++i) {
    const int32_t z = 8 + int32_t(random() >> (1 + random() % 31));
    auto inside = [&](int32_t limit) { return int32_t(int64_t(random() % (2 * uint64_t(limit) + 1)) - limit); };
    std::vector<ClipPoint> points;
    for (int k = 0; k < 3; ++k) points.push_back({inside(z), inside(z / 2), z});
    ScreenVertex* v = stretch(points);
    TestFace f({0, 1, 2}, 0);
    ASSERT_NE(clip_polygon(f.face, v, 8, 0), nullptr);
    for (int k = 0; k < 3; ++k) {
      const ClipPoint& p = points[size_t(k)];
      const int64_t sx = kClipView.centre_x * 16 + int64_t{fixed_muldiv(p.x, focal, z)};
      const int64_t sy = kClipView.centre_y * 16 - int64_t{fixed_muldiv(p.y, focal, z)};
      ASSERT_EQ(v[k].sx, std::clamp<int64_t>(sx, 0, 259 * 16)) << p.x << "," << p.y << "," << z;
      ASSERT_EQ(v[k].sy, std::clamp<int64_t>(sy, 0, 169 * 16)) << p.x << "," << p.y << "," << z;
    }
  }
}

TEST_F(Clipper, FogOfAVertex) {
  struct Case {
    int32_t override_level, start, end, x, y, z;
    int32_t fog;
  } cases[] = {
      {0x80, 0, 1, 0, 0, 100, 0x3FFFFF},
      {64, 0, 1, 0, 0, 100, 0x3FFFFF},
      {63, 0, 1, 0, 0, 100, 0x10000},
      {1, 0, 1, 0, 0, 100, 0x3F0000},
      {0, kFogStartInitial, kFogEndInitial, 0, 0, 1000000, 0},  // the initial distances never fog
      {0, 1000, 2000, 0, 0, 1000, 0},                           // at the start: none yet
      {0, 1000, 2000, 0, 0, 1001, 0x200000 + 2031},             // just past it: level 32
      {0, 1000, 2000, 300, 400, 1000, 0x200000 + 711065},       // 1000 + (300 + 400) / 2
      {0, 1000, 2000, -1500, 0, 100, 0x200000 + 1117388},       // |x| the largest: 1550
      {0, 1000, 2000, 0, 0, 1999, 0x200000 + 2029584},
      {0, 1000, 2000, 0, 0, 2000, 0x3FFFFF},
      {-5, 1000, 2000, 0, 0, 2000, 0x3FFFFF},  // a negative override is distance fog
  };
  for (const Case& c : cases) {
    g_fog_override = c.override_level;
    g_fog_start = c.start;
    g_fog_end = c.end;
    ScreenVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.z;
    vertex_fog(&v);
    EXPECT_EQ(v.fog, c.fog) << c.override_level << " " << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(Clipper, FogIsWrittenWhenWantedOrOverridden) {
  struct Case {
    int fog_wanted;
    int32_t enable, override_level;
    int32_t fog;  // of every output vertex and plane copy
  } cases[] = {
      {0, 1, 0, 0},
      {7, 1, 0, 0x200000 + 1015808},  // a surface region: distance fog at 1500 of 1000..2000
      {7, 0, 0, 0},                   // fog switched off
      {0, 0, 0x80, 0x3FFFFF},         // an override fogs whatever the region
      {0, 1, 63, 0x10000},
      {0, 1, -5, 0x200000 + 1015808},  // any override turns fog on; a negative one is distance fog
  };
  for (const Case& c : cases) {
    g_fog_start = 1000;
    g_fog_end = 2000;
    g_fog_enable = c.enable;
    g_fog_override = c.override_level;
    ScreenVertex* v = stretch({{-1, 0, 1500}, {1, 0, 1500}, {0, 1, 1500}});  // all at distance 1500
    for (int i = 0; i < 3; ++i) v[i].fog = 12345;
    TestFace f({0, 1, 2}, 0);
    ScreenVertex** list = clip_polygon(f.face, v, 8, c.fog_wanted);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < g_clip_count; ++i) EXPECT_EQ(list[i]->fog, c.fog) << c.fog_wanted << " " << c.override_level;
    for (const ScreenVertex& p : g_tmap_plane_vertices) EXPECT_EQ(p.fog, c.fog);
  }
}

TEST_F(Clipper, EdgesOfALineAndAFace) {
  // A line from behind the eye: its start moves to the near plane.
  ScreenVertex* v = stretch({{0, 0, -100}, {0, 0, 100}});
  TestFace line({0, 1}, 0);
  ScreenVertex** edges = clip_edges(line.face, v, 7);
  ASSERT_NE(edges, nullptr);
  ASSERT_EQ(g_clip_count, 1);
  EXPECT_GE(edges[0], &v[7]);
  EXPECT_EQ(edges[0]->z, 8);
  EXPECT_EQ(edges[0]->x, 0);
  EXPECT_EQ(edges[1], &v[1]);

  // On the side planes the edge clipper counts x = z as outside: the edge from it starts at
  // a new vertex in the same place.
  v = stretch({{100, 0, 100}, {0, 25, 100}, {-200, 0, 100}, {0, -25, 100}});
  TestFace quad({0, 1, 2, 3, 0}, kFaceClosed);
  edges = clip_edges(quad.face, v, 9);
  ASSERT_NE(edges, nullptr);
  ASSERT_EQ(g_clip_count, 4);
  EXPECT_GE(edges[0], &v[9]);
  EXPECT_EQ(edges[0]->x, 100);
  EXPECT_EQ(edges[0]->z, 100);
  EXPECT_EQ(edges[1], &v[1]);
  EXPECT_EQ(edges[3]->x, -100);  // (1, 2) ends where it leaves through the left plane
  EXPECT_EQ(edges[3]->y_clip, 25);
  EXPECT_EQ(edges[3]->z, 100);
  EXPECT_EQ(edges[7]->x, 100);   // (3, 0) ends at a copy of 0 too
  EXPECT_NE(edges[7], &v[0]);
  // Projected with the half height and y_clip: (120 - 50 x 50 / 100) x 16.
  EXPECT_EQ(v[1].sx, 160 * 16);
  EXPECT_EQ(v[1].sy, 120 * 16 - 50 * 800 / 100);
}

TEST_F(Clipper, LinesCutByOneSidePlane) {
  // Each line leaves the view through one plane; the edge clipper runs the pass of that
  // plane's pair alone and ends the line at the crossing. On a plane counts as outside.
  struct Case {
    const char* name;
    ClipPoint a, b;
    Out start, end;
  } cases[] = {
      {"right", {0, 0, 100}, {200, 0, 100}, {0}, {kNew, 100, 0, 0, 100}},
      {"left", {0, 0, 100}, {-200, 0, 100}, {0}, {kNew, -100, 0, 0, 100}},
      {"top", {0, 0, 100}, {0, 100, 100}, {0}, {kNew, 0, 0, 100, 100}},
      {"bottom", {0, 0, 100}, {0, -100, 100}, {0}, {kNew, 0, 0, -100, 100}},
      {"from the left plane to the right", {-100, 0, 100}, {200, 0, 100}, {kNew, -100, 0, 0, 100},
       {kNew, 100, 0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenVertex* v = stretch({c.a, c.b});
    TestFace line({0, 1}, 0);
    ScreenVertex** edges = clip_edges(line.face, v, 7);
    ASSERT_NE(edges, nullptr);
    ASSERT_EQ(g_clip_count, 1);
    const Out* ends[2] = {&c.start, &c.end};
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      if (ends[k]->from != kNew) {
        EXPECT_EQ(edges[k], &v[ends[k]->from]);
        continue;
      }
      EXPECT_GE(edges[k], &v[7]);
      EXPECT_EQ(edges[k]->x, ends[k]->x);
      EXPECT_EQ(edges[k]->y_clip, ends[k]->y_clip);
      EXPECT_EQ(edges[k]->z, ends[k]->z);
    }
  }
}

TEST_F(Clipper, EdgeProjectionIsClampedToTheFrame) {
  // A line across the view from its top left to its bottom right corner, in a view whose
  // corners lie outside the 640 x 480 frame: first above and left of it, then below and
  // right.
  struct Case {
    ViewWindow view;
    int16_t start_sx, start_sy, end_sx, end_sy;
  } cases[] = {
      {{50, 100, 40, 20}, 0, 0, 40 * 16 + 1600, 20 * 16 + 800},
      {{50, 100, 600, 440}, 600 * 16 - 1600, 440 * 16 - 800, 640 * 16 - 1, 480 * 16 - 1},
  };
  for (const Case& c : cases) {
    g_view_window = c.view;
    ScreenVertex* v = stretch({{-100, 50, 100}, {100, -50, 100}});
    TestFace line({0, 1}, 0);
    ScreenVertex** edges = clip_edges(line.face, v, 7);
    ASSERT_NE(edges, nullptr);
    ASSERT_EQ(g_clip_count, 1);
    EXPECT_EQ(edges[0]->sx, c.start_sx);
    EXPECT_EQ(edges[0]->sy, c.start_sy);
    EXPECT_EQ(edges[1]->sx, c.end_sx);
    EXPECT_EQ(edges[1]->sy, c.end_sy);
  }
}

TEST_F(Clipper, EdgesWhollyOutsideOrCutAwayGiveNull) {
  ScreenVertex* v = stretch({{200, 0, 100}, {300, 0, 100}});
  TestFace right({0, 1}, 0);
  g_clip_count = 77;
  EXPECT_EQ(clip_edges(right.face, v, 7), nullptr);
  EXPECT_EQ(g_clip_count, 77);
  // What lies in front of the near plane is right of the view.
  v = stretch({{-300, 0, -100}, {200, 0, 50}});
  TestFace cut({0, 1}, 0);
  EXPECT_EQ(clip_edges(cut.face, v, 7), nullptr);
  TestFace single({0}, 0);
  EXPECT_EQ(clip_edges(single.face, v, 7), nullptr);
  EXPECT_EQ(clip_polygon(single.face, v, 7, 0), nullptr);
}

TEST_F(Clipper, FacesTheListsCannotHoldOrThatNameSpareRecordsAreNotDrawn) {
  std::vector<ClipPoint> ring;
  for (int i = 0; i < 300; ++i) ring.push_back({(i % 20) - 10, (i / 20) - 7, 100});
  ScreenVertex* v = stretch(ring);
  std::vector<int16_t> all;
  for (int i = 0; i < 300; ++i) all.push_back(static_cast<int16_t>(i));
  TestFace big(all, 0);
  g_clip_count = 77;
  EXPECT_EQ(clip_polygon(big.face, v, 305, 0), nullptr);
  EXPECT_EQ(clip_edges(big.face, v, 305), nullptr);
  EXPECT_EQ(g_clip_count, 77);
  // The largest face the lists take.
  all.resize(kFaceIndicesMax);
  TestFace largest(all, 0);
  EXPECT_NE(clip_polygon(largest.face, v, 305, 0), nullptr);
  all.push_back(0);
  TestFace one_more(all, 0);
  EXPECT_EQ(clip_polygon(one_more.face, v, 305, 0), nullptr);

  TestFace past({0, 1, 305}, 0);  // an index at the first spare record
  EXPECT_EQ(clip_polygon(past.face, v, 305, 0), nullptr);
  EXPECT_EQ(clip_edges(past.face, v, 305), nullptr);
  TestFace negative({0, 1, -1}, 0);  // read as 65535
  EXPECT_EQ(clip_polygon(negative.face, v, 305, 0), nullptr);
}

// Every index is checked against the first spare record whatever the winding and closing
// flags: the first, a middle and the closing one; and with no spare record at all.
TEST_F(Clipper, AnIndexPastTheStretchDropsTheFaceInEveryWinding) {
  ScreenVertex* v = stretch({{-10, -10, 100}, {10, -10, 100}, {10, 10, 100}, {-10, 10, 100}});
  struct Case {
    std::vector<int16_t> indices;
    int first_free;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 0}, 9, true}, {{9, 1, 2, 3, 9}, 9, false}, {{0, 1, 9, 3, 0}, 9, false},
      {{0, 1, 2, 3, 9}, 9, false}, {{0, 1, 2, 3, -1}, 9, false}, {{0, 1, 2, 3, 0}, 0, false},
  };
  for (uint32_t flags : {0u, kFaceClosed, kFaceReversed, kFaceClosed | kFaceReversed})
    for (const Case& c : cases) {
      TestFace face(c.indices, flags);
      g_clip_count = 77;
      ScreenVertex** list = clip_polygon(face.face, v, c.first_free, 0);
      EXPECT_EQ(list != nullptr, c.drawn) << flags << " " << c.indices[0] << " " << c.indices[2] << " "
                                          << c.indices[4] << " " << c.first_free;
      if (!c.drawn) {
        EXPECT_EQ(g_clip_count, 77);
      }
    }
}

TEST_F(Clipper, NewVerticesStayInsideTheArray) {
  // Cutting the triangle makes two new vertices; the array holds one more record.
  auto put_triangle = [](ScreenVertex* at) {
    const ClipPoint behind[] = {{-4, 0, 100}, {4, 0, 100}, {0, 0, -100}};
    for (int i = 0; i < 3; ++i) {
      at[i] = ScreenVertex{};
      at[i].x = behind[i].x;
      at[i].z = behind[i].z;
      screen_vertex_prepare(&at[i]);
    }
  };
  std::vector<ScreenVertex> own(4);
  put_triangle(own.data());
  TestFace f({0, 1, 2, 0}, kFaceClosed);
  EXPECT_EQ(clip_polygon(f.face, own.data(), 3, 0, 4), nullptr);
  EXPECT_EQ(clip_edges(f.face, own.data(), 3, 4), nullptr);
  own.resize(5);
  EXPECT_NE(clip_polygon(f.face, own.data(), 3, 0, 5), nullptr);
  EXPECT_EQ(clip_polygon(f.face, own.data(), 6, 0, 5), nullptr);  // the spare records start past the end

  // The same at the end of the frame's buffer, which the clippers know by themselves.
  ScreenVertex* tail = g_screen_vertices + kScreenVertexCount - 4;
  put_triangle(tail);
  EXPECT_EQ(clip_polygon(f.face, tail, 3, 0), nullptr);
  EXPECT_EQ(clip_edges(f.face, tail, 3), nullptr);
  put_triangle(tail - 1);
  EXPECT_NE(clip_polygon(f.face, tail - 1, 3, 0), nullptr);
  put_triangle(tail - 1);
  EXPECT_NE(clip_edges(f.face, tail - 1, 3), nullptr);
  // An array outside the buffer has no room to name by default.
  EXPECT_EQ(clip_polygon(f.face, own.data(), 3, 0), nullptr);
}

TEST_F(Clipper, PreparedVerticesGetTheirOutcodes) {
  struct Case {
    int32_t x, y, z;
    uint8_t outcode;
  } cases[] = {
      {0, 0, 100, 0},
      {100, 50, 100, 0},  // on the right and top planes (y_clip = 100)
      {101, 0, 100, kOutRight},
      {-101, 0, 100, kOutLeft},
      {0, 51, 100, kOutTop},
      {0, -51, 100, kOutBottom},
      {0, 0, 8, 0},
      {0, 0, 7, kOutNear},
      {0, 0, 0, kOutNear},  // the eye itself is cut by the near plane
      {0, 0, -10, kOutNear | kOutLeft | kOutRight | kOutTop | kOutBottom},
  };
  for (const Case& c : cases) {
    ScreenVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.z;
    v.fog = 99;
    screen_vertex_prepare(&v);
    EXPECT_EQ(v.outcode, c.outcode) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(v.y_clip, 2 * c.y);
    EXPECT_EQ(v.state, kVertexUsed);
    EXPECT_EQ(v.shade, 0x200000);
    EXPECT_EQ(v.fog, 0);
  }
}

}  // namespace
