// Shared helpers of the 3D library's tests: a fixture that puts the library's globals back
// around each test, and objects built in memory as a loader would leave them.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "k3d/k3dmath.h"
#include "k3d/k3dobject.h"

class K3dTest : public ::testing::Test {
 protected:
  void SetUp() override { k3dResetGlobals(); }
  void TearDown() override { k3dResetGlobals(); }
};

constexpr int32_t fx(double v) { return static_cast<int32_t>(v * 65536.0); }

// A registered object with the points and polygons given (vertex index lists).
inline K3dObject* make_object(const char* name, std::initializer_list<K3dPoint> points,
                              std::initializer_list<std::vector<int32_t>> polygons,
                              int32_t flags = kK3dPlaceOnce) {
  K3dObject* obj = k3dAllocObject(name, flags);
  obj->point_count = static_cast<int32_t>(points.size());
  obj->polygon_count = static_cast<int32_t>(polygons.size());
  k3dInitializeObject3D(obj);
  int i = 0;
  for (const K3dPoint& p : points) obj->points[i++] = p;
  i = 0;
  for (const std::vector<int32_t>& ix : polygons) {
    K3dPolygon* poly = obj->polygons[i++];
    poly->vertex_count = static_cast<int32_t>(ix.size());
    k3dInitializePoly3D(poly);
    for (size_t v = 0; v < ix.size(); ++v) poly->index[v] = ix[v];
  }
  k3dRegisterObjects(obj);
  return obj;
}

// A frame at the position whose axes are turned 90 degrees about z: right (0, 1, 0),
// up (-1, 0, 0), forward (0, 0, 1).
inline K3dFrame quarter_turn_frame(int32_t x, int32_t y, int32_t z) {
  K3dFrame f;
  k3dInitializeFrame3D(f, x, y, z);
  f.right = {0, kK3dOne, 0, 0};
  f.up = {-kK3dOne, 0, 0, 0};
  f.forward = {0, 0, kK3dOne, 0};
  return f;
}

inline int live_instances() {
  int n = 0;
  for (K3dInstance* inst : g_k3d_instances) n += inst != nullptr;
  return n;
}

// A message as a death test's pattern: the regular expression's brackets escaped.
inline std::string fatal_pattern(const std::string& message) {
  std::string out = "FATAL ERROR, ZVE: ";
  for (char c : message) {
    if (c == '(' || c == ')' || c == '[' || c == ']' || c == '.' || c == '*') out += '\\';
    out += c;
  }
  return out;
}
