// Shared helpers of the 3D library's tests: a fixture that puts the library's globals back
// around each test, and objects built in memory as a loader would leave them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmath.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dobject.h"
#include "tools/library_writer.h"

class K3dTest : public ::testing::Test {
 protected:
  void SetUp() override { k3dResetGlobals(); }
  void TearDown() override { k3dResetGlobals(); }
};

// The same with resource libraries opened from memory; the library layer starts afresh.
class K3dFilesTest : public K3dTest {
 protected:
  void SetUp() override {
    K3dTest::SetUp();
    MfsCloseAll();
    MfsSetLimits(256, 0);
    g_k3d_log = std::tmpfile();
  }
  void TearDown() override {
    K3dTest::TearDown();
    MfsCloseAll();
  }
  // Everything back to the start, with a new log: for tables that load one file per row.
  void restart() {
    K3dFilesTest::TearDown();
    K3dFilesTest::SetUp();
  }
  // A library of the records; its id (not yet handed to the 3D library).
  int open_library(const std::vector<LibraryRecord>& records) {
    std::string error;
    images_.push_back(library_image(records, LibraryFormat::kNew, &error));
    EXPECT_TRUE(error.empty()) << error;
    std::vector<uint8_t>& image = images_.back();
    const int id = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "test.res");
    EXPECT_NE(id, 0);
    return id;
  }
  // A library of the records, handed to the 3D library.
  int use_library(const std::vector<LibraryRecord>& records) {
    const int id = open_library(records);
    k3dSetMfsHandles(id, 0);
    return id;
  }
  // The library log as written so far.
  std::string log_text() {
    std::string s;
    if (!g_k3d_log) return s;
    std::fflush(g_k3d_log);
    std::rewind(g_k3d_log);
    for (int c; (c = std::fgetc(g_k3d_log)) != EOF;) s += static_cast<char>(c);
    std::fseek(g_k3d_log, 0, SEEK_END);
    return s;
  }

 private:
  std::deque<std::vector<uint8_t>> images_;  // what the library streams read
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
