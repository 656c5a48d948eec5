// The 3D library's maths: fixed-point arithmetic and its saturation, the estimates, the
// trigonometric tables and rotations, orthonormalisation and the transforms.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "k3d/k3dmath.h"
#include "tests/k3d/k3d_fixture.h"

namespace {

using K3dMath = K3dTest;

// Values are 16.16 fixed point, so 0x10000 is 1.0. Multiplying rounds down, and -1 x 1 stays -1,
// while dividing truncates toward zero: 65536 / 3 gives 0x5555 and its negative -0x5555. A
// quotient that does not fit becomes plus or minus 0x7FFFFFFF. INT32_MIN appears only as a true
// result, as in -0x8000 / 1.
TEST_F(K3dMath, FixedMulAndDivRoundAndSaturate) {
  struct Row {
    const char* what;
    int32_t got, want;
  };
  const Row rows[] = {
      {"mul shifts arithmetically", k3dFixedMul(-1, 1), -1},
      {"mul 1.5 x -2.0", k3dFixedMul(fx(1.5), fx(-2.0)), fx(-3.0)},
      {"div truncates toward zero", k3dFixedDiv(-1, 0x20000), 0},
      {"div one third", k3dFixedDiv(0x10000, 0x30000), 0x5555},
      {"div negative third", k3dFixedDiv(-0x10000, 0x30000), -0x5555},
      {"div by 0, positive", k3dFixedDiv(1, 0), 0x7FFFFFFF},
      {"div by 0, negative", k3dFixedDiv(-1, 0), -0x7FFFFFFF},
      {"div 0 by 0", k3dFixedDiv(0, 0), 0x7FFFFFFF},
      {"quotient above int32", k3dFixedDiv(0x7FFFFFFF, 1), 0x7FFFFFFF},
      {"quotient below int32", k3dFixedDiv(INT32_MIN, 1), -0x7FFFFFFF},
      {"INT32_MIN by -1", k3dFixedDiv(INT32_MIN, -1), 0x7FFFFFFF},
      {"largest quotient that fits", k3dFixedDiv(0x7FFF, 1), 0x7FFF0000},
      {"smallest quotient that fits", k3dFixedDiv(-0x8000, 1), INT32_MIN},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

TEST_F(K3dMath, EstimatesAndNormalisation) {
  // The estimate is the largest absolute component plus half of the others: 1 + 0.5 + 0.5 = 2.0,
  // and 1 + 0.25 + 0.25 = 1.5. It needs no square root.
  EXPECT_EQ(k3dLengthEstimateFixed({0x10000, 0x10000, 0x10000, 0}), 0x20000);
  EXPECT_EQ(k3dLengthEstimateFixed({-0x10000, 0x8000, -0x8000, 0}), 0x18000);
  EXPECT_EQ(k3dLengthEstimate({1, 1, 1, 0}), 2.0f);
  EXPECT_EQ(k3dLengthEstimate({-1, 0.5f, -0.5f, 0}), 1.5f);
  // The largest components do not wrap.
  EXPECT_EQ(k3dLengthEstimateFixed({INT32_MIN, INT32_MIN, 0, 0}), INT32_MAX);

  // An estimate of 5 leaves the vector; 6 is normalised.
  K3dFixedPoint v{3, 4, 0, 0};
  k3dNormalizeFixed(v);
  EXPECT_TRUE(k3dVectorsEqual(v, {3, 4, 0, 0}));
  v = {6, 0, 0, 0};
  k3dNormalizeFixed(v);
  EXPECT_EQ(v.x, 0xFFFF);

  // A 3-4-5 triangle gives exact ratios of 0.6 and 0.8. The fourth component is no part of the
  // vector and must come through unchanged, and a zero vector stays zero instead of being divided
  // by its length.
  v = {fx(3), fx(4), 0, 7};
  k3dNormalizeFixedExact(v);
  EXPECT_EQ(v.x, fx(0.6));
  EXPECT_EQ(v.y, fx(0.8));
  EXPECT_EQ(v.w, 7);
  v = {0, 0, 0, 0};
  k3dNormalizeFixedExact(v);
  EXPECT_TRUE(k3dVectorsEqual(v, {0, 0, 0, 0}));

  // Renormalisation keeps a unit vector and pulls 1.125 back to about 1.
  v = {kK3dOne, 0, 0, 0};
  k3dRenormalizeFixed(v);
  EXPECT_EQ(v.x, kK3dOne);
  // 0x12000 is 1.125. The result, 65083 / 65536, is about 0.993, so this form suits vectors that
  // have drifted a little and does not replace the exact one.
  v = {0x12000, 0, 0, 0};
  k3dRenormalizeFixed(v);
  EXPECT_EQ(v.x, 65083);

  K3dPoint f{2, 0, 0, 0};
  k3dNormalizeEstimate(f);
  EXPECT_EQ(f.x, 1.0f);
  // Both float forms must leave a zero vector alone. A division by zero would give NaN, which
  // compares unequal to 0.
  f = {0, 0, 0, 0};
  k3dNormalize(f);
  k3dNormalizeEstimate(f);
  EXPECT_EQ(f.x, 0.0f);
}

TEST_F(K3dMath, CrossAndPolygonNormals) {
  K3dFixedPoint c;
  // The plain product of 2x and 3y is 6z. The expected result is 1.0, so the fixed-point cross
  // product also normalises, and callers cannot read an area from it.
  k3dCrossFixed({fx(2), 0, 0, 0}, {0, fx(3), 0, 0}, c);
  EXPECT_TRUE(k3dVectorsEqual(c, {0, 0, kK3dOne, 0}));
  // 1 x 4 + 2 x 0.5 - 3 x 1 = 2.
  EXPECT_EQ(k3dDotFixed({fx(1), fx(2), fx(-3), 0}, {fx(4), fx(0.5), fx(1), 0}), fx(2));

  // The list starts at point 2, the origin, so the normal has to be taken through the polygon's
  // indices and not straight from the point array.
  int32_t idx[3] = {2, 0, 1};
  K3dPolygon poly;
  poly.vertex_count = 3;
  poly.index = idx;
  const K3dFixedPoint fp[3] = {{fx(1), 0, 0, 0}, {0, fx(1), 0, 0}, {0, 0, 0, 0}};
  k3dPolygonNormalFixed(poly, fp, c);  // (x - o) x (y - o)
  EXPECT_TRUE(k3dVectorsEqual(c, {0, 0, kK3dOne, 0}));
  const K3dPoint p[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
  K3dPoint n;
  k3dPolygonNormal(poly, p, n);
  EXPECT_EQ(n.z, 1.0f);
  // Two vertices span no plane. The normal still holds 1 from the call before, so the 0 proves
  // that it is written and not just left alone.
  poly.vertex_count = 2;
  k3dPolygonNormal(poly, p, n);
  EXPECT_EQ(n.z, 0.0f);
}

// Depends on the fixture handing over unbuilt tables: a rotation in an earlier test would
// otherwise have built them already. Sine entry 900 is the one for 90 degrees, so a 0 there means
// that nothing is filled in yet.
TEST_F(K3dMath, TrigTablesAreBuiltAtFirstRotation) {
  EXPECT_FALSE(g_k3d_trig_built);
  EXPECT_EQ(g_k3d_sin[900], 0);
  K3dFixedPoint v{kK3dOne, 0, 0, 0};
  k3dRotateFixed({0, 0, kK3dOne, 0}, v, fx(90));
  EXPECT_TRUE(g_k3d_trig_built);
  EXPECT_NEAR(v.y, kK3dOne, 1);

  // Sine and cosine have one entry per tenth of a degree, so 300 is 30 degrees and 3599 the last.
  // Entries are truncated: the cosine of 359.9 degrees gives 65535, not 65536. The arc cosine is
  // indexed in thousandths, so entry 500 is the angle whose cosine is 0.5.
  EXPECT_EQ(g_k3d_cos[0], 65536);
  EXPECT_EQ(g_k3d_sin[0], 0);
  EXPECT_EQ(g_k3d_sin[300], 32768);
  EXPECT_EQ(g_k3d_sin[10], 1143);  // 1143.7, truncated
  EXPECT_EQ(g_k3d_cos[3599], 65535);
  EXPECT_NEAR(g_k3d_cos[900], 0, 1);
  EXPECT_EQ(g_k3d_acos[0], 102943);  // pi / 2
  EXPECT_EQ(g_k3d_acos[500], 68629);  // pi / 3
}

// Which table entry a rotation reads: a marker in the sine entry comes out as the y of the
// x axis turned about z.
TEST_F(K3dMath, RotationAnglesPickTheirTableEntry) {
  struct Row {
    double degrees;
    int index;
  };
  // Angles are brought into 0 to 360 and cut to tenths: -450 + 720 = 270 gives 2700, and 0.25
  // gives 2. 359.95 stays at 3599, since rounding up would reach 3600, past the last entry.
  const Row rows[] = {
      {-90, 2700}, {90, 900}, {0.25, 2}, {359.95, 3599}, {360, 0}, {450, 900}, {-450, 2700},
      {-720, 0},
  };
  // Built before the markers go in. Otherwise the first rotation would build the tables and write
  // over them.
  k3dBuildTrigTables();
  for (const Row& r : rows) {
    const int32_t saved_cos = g_k3d_cos[r.index], saved_sin = g_k3d_sin[r.index];
    g_k3d_cos[r.index] = 0;
    g_k3d_sin[r.index] = 12345;
    K3dFixedPoint v{kK3dOne, 0, 0, 0};
    k3dRotateFixed({0, 0, kK3dOne, 0}, v, fx(r.degrees));
    EXPECT_EQ(v.y, 12345) << r.degrees;
    // The tables are global and some rows share an entry, so each marker is taken out before the
    // next row runs.
    g_k3d_cos[r.index] = saved_cos;
    g_k3d_sin[r.index] = saved_sin;
  }
}

// Each unit axis turned 90 degrees about another lands on their cross product.
TEST_F(K3dMath, QuarterTurnsFollowTheRightHandRule) {
  const K3dFixedPoint e[3] = {{kK3dOne, 0, 0, 0}, {0, kK3dOne, 0, 0}, {0, 0, kK3dOne, 0}};
  const K3dPoint ef[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      if (a == b) continue;
      // The three axis numbers add up to 3, so this is the remaining axis. For a = 2 and b = 0 it
      // is 1 with a positive sign: x turned about z gives y.
      const int c = 3 - a - b;
      const int sign = (b == (a + 1) % 3) ? 1 : -1;  // x about z gives y; y about z gives -x
      K3dFixedPoint v = e[b];
      k3dRotateFixed(e[a], v, fx(90));
      const int32_t* got = &v.x;
      K3dPoint w = ef[b];
      k3dRotate(ef[a], w, 90.0f);
      const float* gotf = &w.x;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], k == c ? sign * kK3dOne : 0, 1) << a << " " << b << " " << k;
        EXPECT_NEAR(gotf[k], k == c ? sign : 0, 1e-6) << a << " " << b << " " << k;
      }
    }
  }
  K3dPoint w{1, 0, 0, 0};
  k3dRotate({0, 0, 1, 0}, w, -90.0f);
  EXPECT_NEAR(w.y, -1.0f, 1e-6);
}

// The triple product of the axes: near +1 for a right-handed frame and near -1 for a left-handed
// one.
int32_t triple(const K3dFrame& f) {
  K3dFixedPoint c;
  k3dCrossFixed(f.right, f.up, c);
  return k3dDotFixed(c, f.forward);
}

TEST_F(K3dMath, OrthonormalisationIsRightHandedAndTheLeftFormMirrorsIt) {
  // Right and up are neither unit length nor at right angles. Forward is zero because both forms
  // compute it from the other two.
  K3dFrame skew;
  skew.right = {fx(1.0), fx(0.1), fx(-0.05), 0};
  skew.up = {fx(0.2), fx(0.9), fx(0.1), 0};
  skew.forward = {0, 0, 0, 0};
  K3dFrame r = skew, l = skew;
  k3dOrthonormalizeFrame(r);
  k3dOrthonormalizeFrameLeft(l);
  for (const K3dFrame* f : {&r, &l}) {
    // Unit lengths and right angles alone do not tell the two forms apart, so both pass these
    // checks. The slack of 4 steps covers fixed-point rounding.
    EXPECT_NEAR(k3dDotFixed(f->right, f->right), kK3dOne, 4);
    EXPECT_NEAR(k3dDotFixed(f->up, f->up), kK3dOne, 4);
    EXPECT_NEAR(k3dDotFixed(f->forward, f->forward), kK3dOne, 4);
    EXPECT_NEAR(k3dDotFixed(f->right, f->forward), 0, 4);
    EXPECT_NEAR(k3dDotFixed(f->up, f->forward), 0, 4);
    EXPECT_NEAR(k3dDotFixed(f->right, f->up), 0, 4);
  }
  EXPECT_NEAR(triple(r), kK3dOne, 4);
  EXPECT_NEAR(triple(l), -kK3dOne, 4);
  // Up is only normalised, so the two forms share it and their forwards point apart.
  EXPECT_TRUE(k3dVectorsEqual(r.up, l.up));
  EXPECT_NEAR(r.forward.x, -l.forward.x, 2);
  EXPECT_NEAR(r.forward.y, -l.forward.y, 2);
  EXPECT_NEAR(r.forward.z, -l.forward.z, 2);
}

TEST_F(K3dMath, TransformsIntoWorldAndViewInBothFamilies) {
  const K3dFrame f = quarter_turn_frame(fx(10), fx(20), fx(30));
  const K3dPoint p[2] = {{1, 2, 3, 9}, {-4, 0.5f, 0, 0}};
  const K3dFixedPoint q[2] = {{fx(1), fx(2), fx(3), 9}, {fx(-4), fx(0.5), 0, 0}};
  // R p: x = -p.y, y = p.x, z = p.z.
  const K3dPoint want[2] = {{8, 21, 33, 9}, {9.5f, 16, 30, 0}};

  K3dPoint w[2];
  k3dTransformToWorld(p, w, 2, f);
  K3dFixedPoint wq[2];
  k3dTransformToWorldFixed(q, wq, 2, f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(w[i].x, want[i].x);
    EXPECT_FLOAT_EQ(w[i].y, want[i].y);
    EXPECT_FLOAT_EQ(w[i].z, want[i].z);
    EXPECT_EQ(w[i].w, want[i].w);
    EXPECT_EQ(wq[i].x, fx(want[i].x));
    EXPECT_EQ(wq[i].y, fx(want[i].y));
    EXPECT_EQ(wq[i].z, fx(want[i].z));
  }
  K3dPoint r[2];
  // The rotate forms leave the position out, as directions need: the same point gives (-2, 1)
  // instead of (8, 21).
  k3dRotateToWorld(p, r, 2, f);
  EXPECT_FLOAT_EQ(r[0].x, -2);
  EXPECT_FLOAT_EQ(r[0].y, 1);
  K3dFixedPoint rq[2];
  k3dRotateToWorldFixed(q, rq, 2, f);
  EXPECT_EQ(rq[1].x, fx(-0.5));
  EXPECT_EQ(rq[1].y, fx(-4));

  // A sub-instance 2 units along its parent's x is placed along the parent's turned axes.
  K3dFrame own;
  k3dInitializeFrame3D(own, fx(12), fx(20), fx(30));
  k3dTransformSubToWorld(p, w, 1, own, f);
  EXPECT_FLOAT_EQ(w[0].x, 8);
  EXPECT_FLOAT_EQ(w[0].y, 23);
  k3dTransformSubToWorldFixed(q, wq, 1, own, f);
  EXPECT_EQ(wq[0].x, fx(8));
  EXPECT_EQ(wq[0].y, fx(23));

  // A viewer whose view axes are its axes takes world points back to the model's.
  K3dFrame viewer = f;
  viewer.view_forward = f.forward;
  viewer.right_copy = f.right;
  viewer.view_up = f.up;
  K3dPoint v[2];
  k3dTransformToWorld(p, w, 2, f);
  k3dTransformPointsToView(w, v, 2, viewer);
  k3dTransformToWorldFixed(q, wq, 2, f);
  K3dFixedPoint vq[2];
  k3dTransformToViewFixed(wq, vq, 2, viewer);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, p[i].x);
    EXPECT_FLOAT_EQ(v[i].y, p[i].y);
    EXPECT_FLOAT_EQ(v[i].z, p[i].z);
    EXPECT_TRUE(k3dVectorsEqual(vq[i], q[i]));
  }
  // The same round trip for directions, where neither step may bring in the position.
  k3dRotateToWorld(p, w, 2, f);
  k3dRotateToView(w, v, 2, viewer);
  EXPECT_FLOAT_EQ(v[1].x, -4);
  k3dRotateToWorldFixed(q, wq, 2, f);
  k3dRotateToViewFixed(wq, vq, 2, viewer);
  EXPECT_EQ(vq[0].y, fx(2));

  K3dPoint ff;
  // A raw 1 is the smallest step, 1 / 65536, and a float holds it exactly, so the comparison needs
  // no tolerance.
  k3dFixedToFloat({fx(-1.5), fx(0.25), 1, 0}, ff);
  EXPECT_EQ(ff.x, -1.5f);
  EXPECT_EQ(ff.y, 0.25f);
  EXPECT_EQ(ff.z, 1.0f / 65536);
  // 4 + 10 + 18 = 32. If the fourth components were counted, they would add 10000.
  EXPECT_EQ(k3dDot({1, 2, 3, 100}, {4, 5, 6, 100}), 32.0f);
}

}  // namespace
