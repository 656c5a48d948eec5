// Shared by the world tests: resource libraries to load from, the starter data set's or
// a few records of a test's own in library 4, and the world's exits turned into exceptions.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/crt.h"
#include "i32/mfs.h"
#include "tools/library_writer.h"
#include "render/backdrop.h"
#include "render/transform.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/world.h"

// Opens the six libraries of the built starter data set, so that library 4 has id 4.
inline void open_starter_libraries() {
  MfsCloseAll();
  MfsSetLimits(256, 0);
  const std::string dir = std::string(VORK_BINARY_DIR) + "/data/";
  int id = 1;
  for (const char* name : {"DH3LIB1A.RES", "DH3LIB2.RES", "DH3LIB3.RES", "DH3LIB4.RES", "DH3LIB5A.RES", "DH3LIB6.RES"})
    ASSERT_EQ(MfsOpenLibrary(0, (dir + name).c_str()), id++) << name;
}

// Opens four libraries over one image of the records (the last is library 4). The image
// must outlive the libraries.
inline void open_test_library(const std::vector<LibraryRecord>& records, std::vector<uint8_t>* image) {
  MfsCloseAll();
  MfsSetLimits(256, 0);
  std::string error;
  *image = library_image(records, LibraryFormat::kNew, &error);
  ASSERT_FALSE(image->empty()) << error;
  for (int id = 1; id <= 4; ++id) {
    FILE* f = fmemopen(image->data(), image->size(), "rb");
    ASSERT_EQ(MfsOpenLibraryStream(0, f, "test.res"), id);
  }
}

// A world exit seen by a test: its code and message.
struct WorldExit {
  int code;
  std::string message;
};
[[noreturn]] inline void throw_world_exit(int code, const char* message) { throw WorldExit{code, message}; }
// The start-up loaders' data error (file and fault), as a world exit with code 1.
[[noreturn]] inline void data_error_as_exit(const char* file, const char* message) {
  throw WorldExit{1, std::string(file ? file : "") + ": " + message};
}

// Runs f; the exit it ended in, or code 0 and "" when it returned.
template <class F>
WorldExit world_exit_of(F f) {
  try {
    f();
  } catch (const WorldExit& e) {
    return e;
  }
  return {0, ""};
}

// The starter data set's world as start-up loads it: the libraries, the class database, the
// object classes, the region graph, the random direction table and the prepared craft records.
inline void starter_world_load() {
  route_cache_free();  // no route of an earlier world, which a save would write
  open_starter_libraries();
  class_list_load("objclass.dat");
  objects_load("objects.dat");
  connect_load("connect.dat");
  crt_srand(4);  // the same table in every test, whatever ran before
  iam_init();
  craft_records_prepare();
}

// The light the renderer starts with, before a world points it at its sun.
inline const Vec3* const kStartLight = g_light_direction;

// The sky as the program starts: the light from the viewer and no stars but the sun. A world's
// start-up or a jump draws new stars and turns the light to the sun, which later tests' shading
// and pixel counts would see.
inline void reset_sky() {
  g_light_direction = kStartLight;
  std::fill(g_stars + 1, g_stars + kStarCount, Vec3{});
  std::fill(g_star_colours + 1, g_star_colours + kStarCount, uint8_t{0});
  g_twinkle = 16;  // the stars' colours step with every frame drawn
  g_twinkle_step = 1;
  std::fill(std::begin(g_horizon_points), std::end(g_horizon_points), Vec3{});  // dust left by the last view
  std::fill(std::begin(g_horizon_colours), std::end(g_horizon_colours), uint8_t{0});
}

// Empties the 29 craft records as the program starts with them.
inline void reset_craft_records() {
  craft_records_free();
  for (CraftRecord& c : g_craft) c = CraftRecord();
}

// Frees every region, group and craft of the starter world and the world's data.
inline void starter_world_free() {
  route_cache_free();
  regions_free_all();
  for (Mesh* g = g_groups; g; g = g->next) g->flags &= static_cast<uint16_t>(~(kGroupInUse | kGroupKept));
  while (group_flush_one()) {
  }
  reset_craft_records();
  connect_free();
  objects_free();
  class_list_free();
  MfsCloseAll();
}
