// Vector and matrix maths of the 3D object library, in two twin families: signed 16.16 fixed
// point (frames, extents, depth, light) and float (model points, normals, view space). Angles
// are degrees: 16.16 in the fixed family, float in the other. No routine traps or overflows.
#pragma once
#include <cstdint>

#include "k3d/k3drecords.h"

// Trigonometric tables: cosine and sine in tenths of a degree, and the arc cosine of 0.000 to
// 0.999 in thousandths, all in 16.16. Zero until built; a rotation builds them at first use.
constexpr int kK3dTrigEntries = 3600;
constexpr int kK3dAcosEntries = 1000;
extern int32_t g_k3d_cos[kK3dTrigEntries];
extern int32_t g_k3d_sin[kK3dTrigEntries];
extern int32_t g_k3d_acos[kK3dAcosEntries];
extern bool g_k3d_trig_built;
void k3dBuildTrigTables();
void k3dClearTrigTables();

// ---- fixed point ----
// v held to the int32 range.
inline int32_t k3dSaturate32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
// The 16.16 word of v, truncated and held to the int32 range; not a number gives 0.
inline int32_t k3dFixedOfFloat(double v) {
  const double d = v * 65536.0;
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}
// a x b >> 16 (arithmetic: rounds toward minus infinity).
int32_t k3dFixedMul(int32_t a, int32_t b);
// a x 65536 / b truncated toward zero. b = 0 gives 0x7FFFFFFF, or -0x7FFFFFFF for negative a;
// a quotient beyond 32 bits saturates to +-0x7FFFFFFF.
int32_t k3dFixedDiv(int32_t a, int32_t b);
int32_t k3dDotFixed(const K3dFixedPoint& a, const K3dFixedPoint& b);
// The largest absolute component plus half the sum of the other two: never below the length.
int32_t k3dLengthEstimateFixed(const K3dFixedPoint& v);
// By the estimate; an estimate within -5..5 leaves the vector as it is.
void k3dNormalizeFixed(K3dFixedPoint& v);
// By the exact length; a zero length leaves the vector as it is.
void k3dNormalizeFixedExact(K3dFixedPoint& v);
// Brings a vector already near unit length back to it: multiplies by 1 / ((s + 1) / 2).
void k3dRenormalizeFixed(K3dFixedPoint& v);
// a x b, normalised exactly. result may be a or b.
void k3dCrossFixed(const K3dFixedPoint& a, const K3dFixedPoint& b, K3dFixedPoint& result);
// (q - p) x (r - p) over the polygon's first three vertices, normalised exactly; a polygon of
// fewer vertices gives a zero normal.
void k3dPolygonNormalFixed(const K3dPolygon& poly, const K3dFixedPoint* points,
                           K3dFixedPoint& result);
int k3dVectorsEqual(const K3dFixedPoint& a, const K3dFixedPoint& b);
// Turns v about the unit axis by the angle (16.16 degrees) by the right-hand rule.
void k3dRotateFixed(const K3dFixedPoint& axis, K3dFixedPoint& v, int32_t angle);

// ---- float ----
float k3dDot(const K3dPoint& a, const K3dPoint& b);
void k3dFixedToFloat(const K3dFixedPoint& in, K3dPoint& out);
float k3dLengthEstimate(const K3dPoint& v);
void k3dNormalizeEstimate(K3dPoint& v);
void k3dNormalize(K3dPoint& v);
void k3dCross(const K3dPoint& a, const K3dPoint& b, K3dPoint& result);
void k3dPolygonNormal(const K3dPolygon& poly, const K3dPoint* points, K3dPoint& result);
void k3dRotate(const K3dPoint& axis, K3dPoint& v, float angle);

// ---- frames and transforms (n point records each; out may be in) ----
// world = R p + position, R's rows being (right.c, up.c, forward.c).
void k3dTransformToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& f);
void k3dTransformToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                              const K3dFrame& f);
// A sub-instance's points: p + (own position - parent position), then the parent's frame.
void k3dTransformSubToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& own,
                            const K3dFrame& parent);
void k3dTransformSubToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                                 const K3dFrame& own, const K3dFrame& parent);
// R p without translation (normals).
void k3dRotateToWorld(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& f);
void k3dRotateToWorldFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                           const K3dFrame& f);
// Into the viewer's space: (p - position) against right copy, view up and view forward.
void k3dTransformPointsToView(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& viewer);
void k3dTransformToViewFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                             const K3dFrame& viewer);
void k3dRotateToView(const K3dPoint* in, K3dPoint* out, int n, const K3dFrame& viewer);
void k3dRotateToViewFixed(const K3dFixedPoint* in, K3dFixedPoint* out, int n,
                          const K3dFrame& viewer);
// Right and up normalised, forward = right x up, right = up x forward (right-handed).
void k3dOrthonormalizeFrame(K3dFrame& f);
// The mirrored frame: forward = up x right, right = forward x up.
void k3dOrthonormalizeFrameLeft(K3dFrame& f);
