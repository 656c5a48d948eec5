// The ground obstacle search of the collision sweep: on a surface, a unit steers around the
// nearest marked obstacle straight ahead of it.
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai.h"
#include "ship/setupcfg.h"
#include "space_fixture.h"
#include "terrain/terrain.h"
#include "world/collision.h"

namespace {

constexpr int kShipCollisions = 32;
constexpr int32_t kRadius = 1000;  // both: R = 2000, contact within 2R, search within 4R

class GroundObstacles : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    saved_setting_ = g_settings[kShipCollisions];
    g_settings[kShipCollisions] = 1;
    region_.surface_kind = 7;
  }
  void TearDown() override {
    g_settings[kShipCollisions] = saved_setting_;
    StarterSpace::TearDown();
  }

  // A standing object; `marked` gives it a surface record with the obstacle flag.
  DynamicObject* place(const Vec3& at, bool marked) {
    DynamicObject* o = spawn("CARGO", at);
    o->radius = kRadius;
    still(o);
    PlacedInstance& record = records_.emplace_back();
    record.flags = marked ? 0x20 : 0;
    record.object = o;
    o->surface_object = &record;
    return o;
  }
  DynamicObject* unit(const Vec3& at = Vec3{}) {
    DynamicObject* o = spawn("INTERCEPTOR", at);  // axis 0 along +x
    o->radius = kRadius;
    o->maneuver = kManeuverAvoidCollision;  // left from the frame before
    still(o);
    return o;
  }
  static void still(DynamicObject* o) {
    o->frame_start_position = o->position;
    o->previous_position = o->position;
  }
  void sweep() { collision_sweep(&region_, region_.objects, region_.projectiles); }

  int saved_setting_ = 0;
  std::vector<PlacedInstance> records_ = std::vector<PlacedInstance>();
};

struct ObstacleCase {
  const char* what;
  Vec3 obstacle;
  bool marked;
  int surface_kind;
  bool avoids;
};

TEST_F(GroundObstacles, OnlyAMarkedObstacleAheadOnTheGroundWithinReachIsAvoided) {
  records_.reserve(4);
  const ObstacleCase cases[] = {
      {"straight ahead", {6000, 0, 0}, true, 7, true},
      {"ahead and a little aside", {6000, 300, 0}, true, 7, true},
      // Found, but the unit already heads farther from it than from the point beside it.
      {"ahead and well aside", {6000, 1500, 0}, true, 7, false},
      {"far aside", {1000, 6000, 0}, true, 7, false},
      {"abeam", {0, 6000, 0}, true, 7, false},
      {"behind", {-6000, 0, 0}, true, 7, false},
      {"not marked", {6000, 0, 0}, false, 7, false},
      {"in space", {6000, 0, 0}, true, 0, false},
      {"beyond four radii", {8500, 0, 0}, true, 7, false},
      {"the unit above it by more than R", {5000, 0, -2500}, true, 7, false},
      {"the unit below it", {5000, 0, 2500}, true, 7, true},
  };
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(c.what);
    region_.surface_kind = static_cast<uint8_t>(c.surface_kind);
    DynamicObject* a = unit();
    DynamicObject* b = place(c.obstacle, c.marked);
    sweep();
    EXPECT_EQ(a->maneuver, c.avoids ? kManeuverAvoidCollision : kManeuverFollow);
    EXPECT_NE(b->maneuver, kManeuverAvoidCollision) << "the obstacle itself never steers";
    b->surface_object = nullptr;
    region_remove_object(&region_, a, 1);
    region_remove_object(&region_, b, 1);
    dynamic_free(a);
    dynamic_free(b);
    delete a;
    delete b;
  }
}

TEST_F(GroundObstacles, TheNearestObstacleAheadGivesTheAvoidancePointBesideIt) {
  records_.reserve(2);
  DynamicObject* a = unit(Vec3{0, 0, 300});
  place(Vec3{5000, 0, 0}, true);
  place(Vec3{7500, 0, 0}, true);  // met later, farther: not taken
  sweep();
  ASSERT_EQ(a->maneuver, kManeuverAvoidCollision);
  // Beside the nearer one by its radius, to the unit's right, at the unit's own height.
  EXPECT_NEAR(a->maneuver_point.x, 5000, 2);
  EXPECT_NEAR(a->maneuver_point.y, -kRadius, 2);
  EXPECT_EQ(a->maneuver_point.z, 300);
}

}  // namespace
