#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "render/scene.h"
#include "tests/game/world/space_fixture.h"
#include "world/alliance.h"
#include "world/names.h"
#include "world/routes.h"

namespace {

// The player in an interceptor at the origin facing +x, with a contact list the test lays out
// itself (current for the craft's region, so the selectors do not rebuild it).
class Targeting : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    g_view_region = nullptr;
    g_view_state = 0;
    g_view_object = nullptr;
    craft_ = own_craft(kInterceptorFirst, "INTERCEPTOR");
    g_current_craft = craft_;
    craft_->active_display = 2;
    cargo_type_ = type_of("CARGO");
    saved_cargo_flags_ = g_class_names[cargo_type_].type_flags;
  }
  void TearDown() override {
    g_class_names[cargo_type_].type_flags = saved_cargo_flags_;
    g_view_object = nullptr;
    StarterSpace::TearDown();
  }
  void list(std::initializer_list<SpaceObject*> objects) {
    g_radar_count = 0;
    for (SpaceObject* o : objects) g_radar_contacts[g_radar_count++] = RadarContact{o, nullptr, 0, o->position};
    g_radar_region = &region_;
  }
  SpaceObject* target() const { return craft_->hud_target; }
  void aim(SpaceObject* o) { craft_->hud_target = o; }

  CraftRecord* craft_ = nullptr;
  int cargo_type_ = 0;
  uint16_t saved_cargo_flags_ = 0;
};

// A and B of one class, C of another, the target B; then the wraps at both ends.
TEST_F(Targeting, CyclesThroughTheListByModeAndClass) {
  DynamicObject* a = spawn("STINGRAY", Vec3{5000, 0, 0});
  DynamicObject* b = spawn("STINGRAY", Vec3{6000, 0, 0});
  DynamicObject* c = spawn("CARGO", Vec3{7000, 0, 0});
  list({a, b, c});
  struct Case {
    SpaceObject* from;
    int mode;
    SpaceObject* to;
  };
  const Case cases[] = {
      {b, 2, c}, {b, 1, a}, {b, 4, c}, {b, 3, a}, {b, 0, b},
      {c, 2, a}, {a, 1, c}, {a, 3, c}, {c, 4, a}, {a, 4, c},
      {nullptr, 2, a}, {nullptr, 1, c}, {nullptr, 3, c}, {nullptr, 4, a}, {nullptr, 0, nullptr},
      {b, 5, nullptr}, {b, -1, nullptr},
  };
  for (const Case& k : cases) {
    aim(k.from);
    g_view_object = craft_;
    cycle_target(k.mode);
    EXPECT_EQ(target(), k.to) << "mode " << k.mode;
    if (k.mode != 0 || !k.from) {
      EXPECT_EQ(g_view_object, k.to) << "mode " << k.mode;
    }
  }
}

TEST_F(Targeting, SingleTargetTrackKeepsATargetNoSelectionReplaced) {
  DynamicObject* a = spawn("STINGRAY", Vec3{5000, 0, 0});
  DynamicObject* gone = spawn("STINGRAY", Vec3{9000, 0, 0});
  list({a});
  aim(gone);
  cycle_target(0);
  EXPECT_EQ(target(), nullptr);
  EXPECT_EQ(g_view_object, nullptr);

  craft_->target_lock = 1;
  aim(gone);
  cycle_target(0);
  EXPECT_EQ(target(), gone);
  cycle_target(9);
  EXPECT_EQ(target(), gone);
  cycle_target(2);  // a selection still replaces it
  EXPECT_EQ(target(), a);

  list({});
  craft_->target_lock = 0;
  cycle_target(2);
  EXPECT_EQ(target(), nullptr);
}

TEST_F(Targeting, TheFocusByteLimitsTheContactsCycled) {
  g_class_names[cargo_type_].type_flags = static_cast<uint16_t>(saved_cargo_flags_ | 0x2);
  DynamicObject* ship = spawn("STINGRAY", Vec3{5000, 0, 0});
  DynamicObject* beacon1 = spawn("CARGO", Vec3{6000, 0, 0});
  DynamicObject* ship2 = spawn("STINGRAY", Vec3{7000, 0, 0});
  DynamicObject* beacon2 = spawn("CARGO", Vec3{8000, 0, 0});
  list({ship, beacon1, ship2, beacon2});
  craft_->active_display = 1;
  std::vector<SpaceObject*> seen;
  for (int i = 0; i < 3; ++i) {
    cycle_target(2);
    seen.push_back(target());
  }
  EXPECT_EQ(seen, (std::vector<SpaceObject*>{beacon1, beacon2, beacon1}));
  craft_->active_display = 0;
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    cycle_target(1);
    seen.push_back(target());
  }
  EXPECT_EQ(seen, (std::vector<SpaceObject*>{ship2, ship, ship2}));
}

TEST_F(Targeting, InViewTakesTheContactNearestTheNoseNeverBehindTheBeam) {
  DynamicObject* behind = spawn("STINGRAY", Vec3{-5000, 0, 0});
  DynamicObject* beam = spawn("STINGRAY", Vec3{0, 5000, 0});
  DynamicObject* wide = spawn("STINGRAY", Vec3{5000, 4000, 0});
  DynamicObject* near_nose = spawn("STINGRAY", Vec3{5000, 1000, 0});
  DynamicObject* same_line = spawn("STINGRAY", Vec3{5000, -1000, 0});
  list({behind, beam});
  aim(nullptr);
  target_in_view();
  EXPECT_EQ(target(), nullptr);

  list({behind, beam, wide, near_nose, same_line});
  target_in_view();
  EXPECT_EQ(target(), near_nose);  // its mirror image is as near the nose and comes later
  EXPECT_EQ(g_view_object, near_nose);

  craft_->active_display = 1;  // none of them is a navigation contact
  aim(wide);
  target_in_view();
  EXPECT_EQ(target(), wide);
}

TEST_F(Targeting, InViewPutsAVehiclesMountOnTrack) {
  CraftRecord* atv = own_craft(kAtvFirst, "INTERCEPTOR");
  g_current_craft = atv;
  atv->active_display = 2;
  WeaponMount mount;
  WeaponMount* const own_mounts = std::exchange(atv->mounts, &mount);
  DynamicObject* o = spawn("STINGRAY", Vec3{5000, 0, 0});
  list({o});
  target_in_view();
  EXPECT_EQ(atv->hud_target, o);
  EXPECT_EQ(mount.lock_state, 1);
  EXPECT_EQ(mount.locked_target, o);
  atv->mounts = own_mounts;
  atv->hud_target = nullptr;
}

TEST_F(Targeting, NearestHostileByReferenceAndTheirTarget) {
  DynamicObject* far_foe = spawn("STINGRAY", Vec3{9000, 0, 0});
  DynamicObject* near_foe = spawn("STINGRAY", Vec3{3000, 0, 0});
  DynamicObject* tie = spawn("STINGRAY", Vec3{-3000, 0, 0});
  DynamicObject* neutral = spawn("STINGRAY", Vec3{1000, 0, 0});
  DynamicObject* crippled = spawn("STINGRAY", Vec3{2000, 0, 0});
  // The neutral one is of the craft's own race and caste; the others are foes by their attacks.
  uint8_t relations[sizeof g_race_relations];
  std::memcpy(relations, g_race_relations, sizeof relations);
  g_race_relations[3][3] = 180;
  for (DynamicObject* o : {static_cast<DynamicObject*>(craft_), far_foe, near_foe, tie, neutral, crippled})
    o->race = 3, o->caste = 11;
  ASSERT_EQ(object_is_hostile(craft_, neutral), 0);
  for (DynamicObject* o : {far_foe, near_foe, tie, crippled}) object_mark_hostile(o, craft_);
  crippled->derelict = 1;
  list({far_foe, near_foe, tie, neutral, crippled});

  target_nearest_hostile(0);
  EXPECT_EQ(target(), near_foe);  // the tie behind comes later and is not strictly nearer
  EXPECT_EQ(g_view_object, near_foe);

  // Measured from the target: the foe nearest it, which is itself when it is listed.
  target_nearest_hostile(1);
  EXPECT_EQ(target(), near_foe);

  // Bit 1: only foes whose own target is the reference.
  far_foe->target = craft_;
  target_nearest_hostile(2);
  EXPECT_EQ(target(), far_foe);

  // Both bits: foes targeting the current target; the target itself only when it targets
  // itself.
  aim(near_foe);
  tie->target = near_foe;
  target_nearest_hostile(3);
  EXPECT_EQ(target(), tie);
  aim(near_foe);
  tie->target = nullptr;
  target_nearest_hostile(3);
  EXPECT_EQ(target(), near_foe);  // nothing qualified: unchanged
  near_foe->target = near_foe;
  target_nearest_hostile(3);
  EXPECT_EQ(target(), near_foe);

  near_foe->state = 0;
  far_foe->target = nullptr;
  aim(nullptr);
  target_nearest_hostile(1);  // bit 0 without a target does nothing
  EXPECT_EQ(target(), nullptr);
  target_nearest_hostile(0);
  EXPECT_EQ(target(), tie);  // the dead one is passed over; the tie is as near as it was

  // Disabled but not crippled, it is taken: the nearest of all.
  crippled->derelict = 0;
  crippled->disabled = kObjectDisabled;
  target_nearest_hostile(0);
  EXPECT_EQ(target(), crippled);
  crippled->disabled = 0;
  std::memcpy(g_race_relations, relations, sizeof relations);
}

TEST_F(Targeting, NoCraftNoSelection) {
  g_current_craft = nullptr;
  cycle_target(2);
  target_in_view();
  target_nearest_hostile(0);
  EXPECT_EQ(g_view_object, nullptr);
}

TEST_F(Targeting, ClearingTheWaypointMarkerReleasesTheCachedRoute) {
  auto* route = new Route;
  route->references = 1;
  route->next = g_routes;
  g_routes = route;
  g_jump_route = JumpRouteCache{route, craft_, 3, 4};
  clear_waypoint_marker();
  EXPECT_EQ(g_jump_route.route, nullptr);
  EXPECT_EQ(g_jump_route.craft, nullptr);
  EXPECT_EQ(g_jump_route.from_region, -1);
  EXPECT_EQ(g_jump_route.to_region, -1);
  EXPECT_EQ(g_routes, nullptr);  // the last holder let go
  clear_waypoint_marker();       // nothing cached: nothing to release
  EXPECT_EQ(g_jump_route.route, nullptr);
}

TEST_F(Targeting, TheGroundWarningIsKeptForTheLadder) {
  hud_set_ground_warning(1020);
  EXPECT_EQ(g_ground_warning, 1020);
  instruments_reset();
  EXPECT_EQ(g_ground_warning, 0);
}

}  // namespace
