// What horizon points carry in the starter world: a location's encounters by their chances,
// asteroids otherwise, the old object marked when a point is placed anew and forgotten when
// the region purges it, and the faults of bad ranges and class picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/backdrop.h"
#include "terrain/terrain.h"
#include "tests/game/world/space_fixture.h"
#include "world/classdb.h"
#include "world/dynamic.h"
#include "world/objects.h"

namespace {

class HorizonObjects : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    horizon_slots_clear();
    g_asteroid_class = -1;
    location_.type = kNavDebris;
    location_.further_word = 100;
  }
  void TearDown() override {
    horizon_slots_clear();
    g_asteroid_class = -1;
    StarterSpace::TearDown();
  }
  void encounter(int chance, const char* cls = "STINGRAY") {
    encounter_ = NavEncounter{0, 0, 22, static_cast<int16_t>(class_find_by_name(cls) - g_class_defs),
                              static_cast<uint16_t>(chance)};
    location_.encounters = &encounter_;
    location_.encounter_count = 1;
  }
  // How many of n placements of slot 0 spawned the encounter's class.
  int encounters_of(int n) {
    int spawned = 0;
    for (int i = 0; i < n; ++i) {
      horizon_object_place(&region_, Vec3{}, 0, &location_);
      const SpaceObject* o = g_horizon_objects[0];
      if (o && object_is_dynamic(o)) ++spawned;
    }
    return spawned;
  }
  static bool is_asteroid(const SpaceObject* o) {
    return o && !object_is_dynamic(o) && o->object_type >= g_asteroid_class && o->object_type < g_asteroid_class + 12;
  }

  NavItem location_{};
  NavEncounter encounter_{};
};

TEST_F(HorizonObjects, AnEncounterSpawnsByItsChanceAndAsteroidsFillTheRest) {
  encounter(32768);
  EXPECT_EQ(encounters_of(40), 40);
  const auto* o = static_cast<const DynamicObject*>(g_horizon_objects[0]);
  EXPECT_EQ(o->object_type, type_of("STINGRAY"));
  EXPECT_EQ(o->speed, 0);
  EXPECT_EQ(o->order, kOrderHold);
  encounter(0);
  EXPECT_EQ(encounters_of(40), 0);
  EXPECT_TRUE(is_asteroid(g_horizon_objects[0]));
  encounter(16384);
  const int half = encounters_of(200);
  EXPECT_GT(half, 70);
  EXPECT_LT(half, 130);
  // No location: nothing is carried.
  horizon_object_place(&region_, Vec3{}, 0, nullptr);
  EXPECT_EQ(g_horizon_objects[0], nullptr);
}

TEST_F(HorizonObjects, PlacingASlotAnewMarksItsOldObjectAndThePurgeForgetsIt) {
  ASSERT_GT(class_find_by_name("AST1A")->concrete_index, 0);
  horizon_object_place(&region_, Vec3{}, 3, &location_);
  SpaceObject* first = g_horizon_objects[3];
  ASSERT_TRUE(is_asteroid(first));
  EXPECT_EQ(g_asteroid_class, type_of("AST1A"));
  const auto* rock = static_cast<const Projectile*>(first);
  EXPECT_EQ(rock->life_ms, 0) << "kept until its point moves on";
  // The point lies B..2B away with B = 983040 / 3 for a range of 100 percent.
  const Vec3 p = g_horizon_points[3];
  const double d = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  EXPECT_GE(d, 327680 - 4);
  EXPECT_LT(d, 655360 + 4);
  EXPECT_EQ(first->position.x, p.x);

  horizon_object_place(&region_, Vec3{}, 3, &location_);
  EXPECT_EQ(first->state, kObjectVanished);
  EXPECT_EQ(rock->life_ms, -1);
  SpaceObject* second = g_horizon_objects[3];
  ASSERT_NE(second, first);
  region_update_objects(100, &region_);
  for (const Projectile* q : projectiles()) EXPECT_NE(static_cast<const SpaceObject*>(q), first);

  // An object of a slot that goes by another way leaves no slot naming it.
  auto* gone = static_cast<Projectile*>(second);
  gone->state = kObjectVanished;
  gone->life_ms = -1;
  region_update_objects(100, &region_);
  for (SpaceObject* o : g_horizon_objects) EXPECT_NE(o, second);

  // Nor does a region's teardown leave one behind.
  encounter(32768);
  horizon_object_place(&region_, Vec3{}, 4, &location_);
  horizon_object_place(&region_, Vec3{}, 5, nullptr);
  location_.encounter_count = 0;
  horizon_object_place(&region_, Vec3{}, 5, &location_);
  ASSERT_NE(g_horizon_objects[4], nullptr);
  ASSERT_NE(g_horizon_objects[5], nullptr);
  region_unload(&region_);
  EXPECT_EQ(g_horizon_objects[4], nullptr);
  EXPECT_EQ(g_horizon_objects[5], nullptr);
}

// On a planet surface a point stands a ground object (a concrete class under database position
// 22) on the ground once terrain is loaded, and takes its place; the slot keeps no object.
TEST_F(HorizonObjects, ASurfaceScattersGroundObjectsOnceTerrainIsLoaded) {
  region_.surface_kind = 1;
  const int loaded = g_terrain_loaded;
  g_terrain_loaded = 0;
  horizon_object_place(&region_, Vec3{}, 6, nullptr);
  EXPECT_TRUE(projectiles().empty());
  g_terrain_loaded = 1;
  for (int i = 0; i < 8; ++i) horizon_object_place(&region_, Vec3{100, 200, 50000}, 6, &location_);
  g_terrain_loaded = loaded;
  region_.surface_kind = 0;
  EXPECT_EQ(g_horizon_objects[6], nullptr);
  ASSERT_EQ(projectiles().size(), 8u);
  int rocks = 0, huts = 0;
  for (const Projectile* p : projectiles()) {
    rocks += p->object_type == type_of("ROCK");
    huts += p->object_type == type_of("HUT");
    EXPECT_EQ(p->position.z, 0) << "on the ground";
    EXPECT_EQ(p->speed, 0);
  }
  EXPECT_EQ(rocks + huts, 8);
  // The newest (at the head of the list) stands at the slot's point; a surface range is a
  // twentieth: B = 983040 / 20 / 3 for the location's 100 percent.
  const Projectile* last = projectiles().front();
  EXPECT_EQ(last->position.x, g_horizon_points[6].x);
  EXPECT_EQ(last->position.y, g_horizon_points[6].y);
  EXPECT_EQ(g_horizon_points[6].z, 0);
  const double d = std::hypot(double(last->position.x - 100), double(last->position.y - 200));
  EXPECT_LT(d, 2 * 983040 / 60 + 4);
}

TEST_F(HorizonObjects, BadRangesAndClassPicksSpawnNothingAndNeverDivideByZero) {
  // A range of 0 takes the ranges of open space; the encounters still apply.
  location_.further_word = 0;
  encounter(32768);
  for (int i = 0; i < 20; ++i) {
    horizon_object_place(&region_, Vec3{}, 1, &location_);
    const Vec3 p = g_horizon_points[1];
    const double d = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    EXPECT_GE(d, 983040 - 4);
    EXPECT_LT(d, 1966080 + 4);
    EXPECT_TRUE(g_horizon_objects[1] && object_is_dynamic(g_horizon_objects[1]));
  }
  // An encounter of a group with no concrete class spawns nothing, and the point carries an
  // asteroid instead.
  encounter(32768, "DERELICTS");
  horizon_object_place(&region_, Vec3{}, 1, &location_);
  EXPECT_TRUE(is_asteroid(g_horizon_objects[1]));
  // A class whose only pick is named "random" gives up after its draws.
  encounter(32768, "LACE");
  char* name = g_class_names[type_of("LACE")].display_name;
  char random_name[] = "random";
  g_class_names[type_of("LACE")].display_name = random_name;
  horizon_object_place(&region_, Vec3{}, 1, &location_);
  g_class_names[type_of("LACE")].display_name = name;
  EXPECT_TRUE(is_asteroid(g_horizon_objects[1]));
  // Asteroid classes past the class count are never made.
  location_.encounter_count = 0;
  const int first = type_of("AST1A");
  for (int i = 0; i < 60; ++i) {
    g_asteroid_class = g_class_record_count - 4;
    horizon_object_place(&region_, Vec3{}, 2, &location_);
    const SpaceObject* o = g_horizon_objects[2];
    if (o) {
      EXPECT_LT(o->object_type, g_class_record_count);
    }
  }
  g_asteroid_class = first;
  // Without an asteroid class nothing at all is spawned.
  g_asteroid_class = -1;
  char* model = g_class_names[first].model_file;
  char other[] = "ROCKX.3DC";
  g_class_names[first].model_file = other;
  encounter(32768);
  horizon_object_place(&region_, Vec3{}, 2, &location_);
  g_class_names[first].model_file = model;
  EXPECT_EQ(g_horizon_objects[2], nullptr);
}

}  // namespace
