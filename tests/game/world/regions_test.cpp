/*
 * Exercises region records: linking and unlinking of objects, projectiles, effects and trail
 * points, the walk over a region's lists, purging, ageing by tick, teardown and loading. One
 * fixture builds three small regions by hand and the other loads the starter world. Objects pass
 * to a region when they are linked and are freed by its purge or unload, while craft from the
 * g_craft array are merely unlinked. The code under test works through globals such as
 * g_active_regions, g_tick_count and g_craft, so both fixtures reset them before and after a test.
 * Detaching reaches holders through the active list, which is why many tests call activate first.
 */
#include "world/regions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/debug_log.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/dynamic.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/update.h"
#include "world/world.h"
#include "tests/ship/idx_fixture.h"
#include "world_test_util.h"

namespace {

// Made on the heap, because the region that it is linked into deletes it on purge or unload. An
// object that is never linked has to be deleted by the test itself.
DynamicObject* new_dynamic() {
  auto* o = new DynamicObject;
  o->flags = kObjectFlagBase | kObjectFlagDynamic;
  o->state = kObjectAlive;
  return o;
}

Projectile* new_projectile() {
  auto* p = new Projectile;
  p->flags = kObjectFlagBase | kObjectFlagProjectile;
  p->state = kObjectAlive;
  return p;
}

// The frame, view and holder globals that the regions read or clear, as a new game has them.
void reset_world_globals() {
  g_active_regions = nullptr;
  // The mark and the tick count both start at 0, so no tick is outstanding until a test raises
  // g_tick_count.
  g_ageing_ticks_done = 0;
  // The trail test counts on this length: a countdown of 200 needs two frames of 100 to reach 0.
  g_frame_ms = 100;
  g_tick_count = 0;
  g_hold = 0;
  g_flash_step = 0;
  g_radar_count = 0;
  g_test_object = nullptr;
  g_current_craft = nullptr;
  g_player_caste = 0;
  g_view_object = nullptr;
  g_scene_second_object = nullptr;
  g_external_camera = 0;
  g_tracked_object = nullptr;
  g_script_special = nullptr;
  g_dock_target = nullptr;
  for (SpaceObject*& o : g_category_objects) o = nullptr;
}

// The debug log at a level, read back as text.
class LogCapture {
 public:
  // Captures must not be nested: the constructor overwrites g_log_file without keeping the former
  // value, and the destructor leaves it null with level 0.
  explicit LogCapture(int level) {
    g_log_file = std::tmpfile();
    g_log_level = level;
  }
  ~LogCapture() {
    std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = 0;
  }
  // Has to be called while the capture lives, since the destructor closes the file.
  std::string text() const { return debug_log_text(); }
};

// Moves the region's own cursor, so a call in the middle of another iteration over the same region
// would disturb that one.
std::vector<const RenderItem*> walk(RegionRecord* r) {
  std::vector<const RenderItem*> items;
  for (RenderItem* i = region_first_object(r); i; i = region_next_object(r)) items.push_back(i);
  return items;
}

// Follows the raw links from the head of the object list instead of the cursor, so it can look at
// a region without changing an iteration. The cast holds because this list takes dynamic objects
// and craft records, never placed objects or projectiles.
std::vector<const DynamicObject*> dynamics(const RegionRecord* r) {
  std::vector<const DynamicObject*> list;
  for (const RenderItem* i = r->objects; i; i = i->next) list.push_back(static_cast<const DynamicObject*>(i));
  return list;
}

// Three hand-made regions: two of space with groups of placed objects, and one without a
// group. Everything linked into them is freed by their teardown.
class Regions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world_globals();
    // Fatal exits go through this hook, so that world_exit_of can hand back their code and message
    // and the test program keeps running.
    world_set_exit_hook(throw_world_exit);
    const char* names[] = {"ALPHA", "BETA", "GAMMA"};
    for (int i = 0; i < 3; ++i) {
      region_record_clear(&regions_[i]);
      regions_[i].index = static_cast<int16_t>(i);
      regions_[i].locale_name = names[i];
    }
    for (int i = 0; i < 2; ++i) {
      groups_[i] = mesh_new();
      // With two placed objects a group starts at an element count of 2. Later expectations build
      // on that: one projectile makes it 3, four linked objects make it 6.
      for (int k = 0; k < 2; ++k) {
        SpaceObject* o = mesh_add_object(groups_[i]);
        o->flags = kObjectFlagBase;
        o->state = kObjectAlive;
        o->region = &regions_[i];
      }
      regions_[i].group = groups_[i];
    }
    // Lookup by name goes through these globals. They point into the fixture itself and must be
    // null again before it is destroyed.
    g_regions = regions_;
    g_region_count = 3;
  }

  void TearDown() override {
    // Regions go first, while their groups still exist, because linked objects are counted in the
    // group. Unloading keeps the group, so the fixture frees the two it made.
    for (RegionRecord& r : regions_) region_unload(&r);
    for (Mesh* g : groups_) mesh_free(g);
    g_regions = nullptr;
    g_region_count = 0;
    // Comes after the unloading, since an own craft may still be linked into a region until then.
    reset_craft_records();
    reset_world_globals();
    world_set_exit_hook(nullptr);
  }

  RegionRecord* alpha() { return &regions_[0]; }
  RegionRecord* beta() { return &regions_[1]; }
  RegionRecord* gamma() { return &regions_[2]; }
  // Makes the regions active, in this order.
  void activate(std::initializer_list<RegionRecord*> list) {
    // Tail points at the link to be filled, first the global head and then the next field of the
    // region just placed. That way the first region needs no special case, and an empty list
    // leaves the head null.
    RegionRecord** tail = &g_active_regions;
    for (RegionRecord* r : list) {
      *tail = r;
      tail = &r->next;
    }
    *tail = nullptr;
  }
  // The region owns the new object from here on. A null after puts it at the tail.
  DynamicObject* add(RegionRecord* r, DynamicObject* after = nullptr) {
    DynamicObject* o = new_dynamic();
    region_add_object(r, o, after);
    return o;
  }
  // Works for alpha and beta only: gamma has no group, and a projectile is refused there.
  Projectile* add_projectile(RegionRecord* r) {
    Projectile* p = new_projectile();
    EXPECT_TRUE(region_add_projectile(r, p));
    return p;
  }

  RegionRecord regions_[3];
  Mesh* groups_[2] = {};
};

// ---- iteration ----

TEST_F(Regions, IterationWalksGroupDynamicsProjectilesThenTrails) {
  DynamicObject* d1 = add(alpha());
  DynamicObject* d2 = add(alpha());
  Projectile* p1 = add_projectile(alpha());
  Projectile* p2 = add_projectile(alpha());  // pushed in front of p1
  TrailPoint* t1 = trail_point_alloc(alpha());
  MeshFace glow;
  region_add_effect(alpha(), &glow);  // in front of the placed objects
  // The glow has just become the first element, so the two placed objects are now the second and
  // the third.
  const RenderItem* g1 = groups_[0]->elements->next;
  const RenderItem* g2 = g1->next;
  EXPECT_EQ(walk(alpha()), (std::vector<const RenderItem*>{&glow, g1, g2, d1, d2, p2, p1, t1}));
  // The glow lives on the stack and must leave the group before this test returns, as the teardown
  // still walks and frees what the group holds.
  region_remove_effect(alpha(), &glow);

  // Without a group the walk starts with the dynamic objects; empty lists are passed over.
  DynamicObject* d3 = add(gamma());
  TrailPoint* t3 = trail_point_alloc(gamma());
  EXPECT_EQ(walk(gamma()), (std::vector<const RenderItem*>{d3, t3}));
  trail_points_free(gamma());
  EXPECT_EQ(walk(gamma()), (std::vector<const RenderItem*>{d3}));
  EXPECT_EQ(region_next_object(gamma()), nullptr) << "the end stays the end";

  // One cursor per region: a nested iteration restarts the outer one.
  EXPECT_EQ(region_first_object(alpha()), g1);
  EXPECT_EQ(region_next_object(alpha()), g2);
  // Starting again rewinds the shared cursor. An outer loop that stood at g2 is given g2 a second
  // time by its next call, and reaches d1 one step later than it should.
  EXPECT_EQ(region_first_object(alpha()), g1);
  EXPECT_EQ(region_next_object(alpha()), g2);
  EXPECT_EQ(region_next_object(alpha()), d1);
}

// ---- linking ----

TEST_F(Regions, AddObjectLinksBehindTheGivenObjectOrAtTheTail) {
  DynamicObject* a = add(alpha());
  DynamicObject* b = add(alpha());
  DynamicObject* c = add(alpha(), a);  // behind a
  DynamicObject stranger;              // not in the list: c goes to the tail
  DynamicObject* d = add(alpha(), &stranger);
  // c was put directly behind a, and d landed behind b because the stranger was not found, which
  // gives a, c, b, d.
  EXPECT_EQ(dynamics(alpha()), (std::vector<const DynamicObject*>{a, c, b, d}));
  EXPECT_EQ(alpha()->object_count, 4);
  EXPECT_EQ(groups_[0]->element_count, 2 + 4) << "the group counts the linked objects as well";

  // The fields every link sets, and the home region of open space only.
  struct Row {
    const char* what;
    const char* locale;
    uint8_t surface;
    bool home;
  } rows[] = {
      {"space", "DELTA", 0, true},
      {"the null region, any case", "NulSpace", 0, false},
      {"a planet surface", "EARTHP", 7, false},
  };
  // These rows use a region without a group, so linking a dynamic object has to work without one,
  // unlike linking a projectile.
  for (const Row& row : rows) {
    RegionRecord r{};
    r.locale_name = row.locale;
    r.surface_kind = row.surface;
    // The values set here and below differ from what linking writes, so a field that was left
    // alone would show: the cache goes from 99 to 0, the radar count from 5 to -1 and the radar
    // contact from 3 to -1.
    r.coverage_cache = 99;
    g_radar_count = 5;
    // May live on the stack, because r is never unloaded and so nothing tries to free it.
    DynamicObject o;
    o.radar_contact = 3;
    // A home of its own lets the test tell a field that was kept from one that was cleared.
    RegionRecord previous_home{};
    o.home_region = &previous_home;
    region_add_object(&r, &o, nullptr);
    EXPECT_EQ(r.objects, &o) << row.what;
    EXPECT_EQ(r.coverage_cache, 0) << row.what;
    EXPECT_EQ(g_radar_count, -1) << row.what;
    EXPECT_EQ(o.region, &r) << row.what;
    EXPECT_EQ(o.radar_contact, -1) << row.what;
    EXPECT_EQ(o.home_region, row.home ? &r : &previous_home) << row.what;
  }
}

TEST_F(Regions, RemoveObjectUnlinksAndDetachesOnlyAMember) {
  // The detach goes through the active regions to find holders. Were alpha not in the list, a
  // could keep its pointer to b.
  activate({alpha(), beta()});
  DynamicObject* a = add(alpha());
  DynamicObject* b = add(alpha());
  DynamicObject* c = add(alpha());
  a->target = b;
  DynamicObject stranger;
  // Values other than 0 and -1 here make it visible if one of the three idle calls below touches
  // the cache or the radar count.
  alpha()->coverage_cache = 7;
  g_radar_count = 0;
  region_remove_object(alpha(), &stranger, 1);
  region_remove_object(alpha(), nullptr, 1);
  region_remove_object(gamma(), a, 1);  // an empty list
  EXPECT_EQ(alpha()->object_count, 3);
  EXPECT_EQ(alpha()->coverage_cache, 7) << "nothing happens";
  EXPECT_EQ(g_radar_count, 0);

  // The last argument 1 asks for the full detach of an object that goes for good; 0 would be a
  // mere change of region. Removal does not free the object, so b can be linked again below.
  region_remove_object(alpha(), b, 1);
  EXPECT_EQ(dynamics(alpha()), (std::vector<const DynamicObject*>{a, c}));
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(alpha()->object_count, 2);
  // Two placed objects plus three linked ones, less the one removed.
  EXPECT_EQ(groups_[0]->element_count, 4);
  EXPECT_EQ(alpha()->coverage_cache, 0);
  EXPECT_EQ(g_radar_count, -1);
  EXPECT_EQ(a->target, nullptr) << "detached";
  region_add_object(beta(), b, nullptr);  // comes back with a null link
  EXPECT_EQ(dynamics(beta()), (std::vector<const DynamicObject*>{b}));
}

// An object that only changes region keeps the references by identity; one that goes for
// good loses them all.
TEST_F(Regions, ARegionChangeKeepsTheReferencesByIdentity) {
  craft_records_prepare();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  struct Row {
    const char* what;
    SpaceObject* held;
    bool kept_on_region_change;
  };
  // Pass 0 is a change of region and pass 1 a removal for good. Each pass builds its own objects,
  // as the unloading at its end frees them.
  for (int full = 0; full <= 1; ++full) {
    activate({alpha(), beta()});  // the teardown below takes them out
    DynamicObject* mover = add(alpha());
    DynamicObject* other = add(beta());
    // The trailing parentheses set the entries to null. The array belongs to the object, and
    // proximity_length must match its size because the detach goes by that length.
    other->proximity = new DynamicObject*[3]();
    other->proximity_length = 3;
    other->proximity[2] = mover;
    other->target = mover;
    other->nav_object = mover;
    other->goal = mover;
    other->leader = mover;
    other->owner = mover;
    other->tow = mover;
    other->home_base = mover;
    ship.hud_target = mover;
    ship.mounts[0].locked_target = mover;
    ship.probes[4].object = mover;  // a probe on its way: alive
    g_view_object = mover;
    g_tracked_object = mover;
    g_category_objects[3] = mover;
    region_remove_object(alpha(), mover, full);
    // The table copies the pointers as they stand after the removal, so it has to be built behind
    // that call.
    const Row rows[] = {
        {"proximity entry", other->proximity[2], false},
        {"target", other->target, false},
        {"next navigation object, by the target setter", other->nav_object, false},
        {"goal", other->goal, false},
        {"leader", other->leader, true},
        {"owner", other->owner, true},
        {"tow", other->tow, true},
        {"home base", other->home_base, true},
        {"own craft's current target", ship.hud_target, true},
        {"mount lock", ship.mounts[0].locked_target, false},
        {"view object", g_view_object, true},
        {"tracked object", g_tracked_object, false},
        {"category list", g_category_objects[3], false},
    };
    // The leader, for example, is expected to be the mover in pass 0 and null in pass 1, while the
    // target is null in both.
    for (const Row& row : rows)
      EXPECT_EQ(row.held, full == 0 && row.kept_on_region_change ? mover : nullptr) << row.what << ", full " << full;
    EXPECT_EQ(ship.probes[4].object, mover) << "a live probe keeps its slot, full " << full;
    // A live probe is not released by the detach, so the slot has to be emptied by hand before the
    // mover is freed.
    ship.probes[4].object = nullptr;
    // Linked again so that unloading beta frees it together with the other object.
    region_add_object(beta(), mover, nullptr);
    region_unload(beta());
    region_unload(alpha());
  }
}

TEST_F(Regions, ProjectilesAndEffectsNeedAGroup) {
  // A refused projectile is not linked anywhere, so this one can stay on the stack.
  Projectile p;
  // Given some other region beforehand, to show that a refusal does not write the field.
  p.region = beta();
  EXPECT_FALSE(region_add_projectile(gamma(), &p));
  EXPECT_EQ(gamma()->projectiles, nullptr);
  EXPECT_EQ(p.region, beta()) << "keeps its old region";

  Projectile* q = add_projectile(alpha());
  EXPECT_EQ(q->region, alpha());
  EXPECT_EQ(groups_[0]->element_count, 3);

  MeshFace glow, other;
  g_radar_count = 0;
  region_add_effect(gamma(), &glow);
  EXPECT_EQ(g_radar_count, -1) << "the radar list is rebuilt all the same";
  region_add_effect(alpha(), &glow);
  EXPECT_EQ(groups_[0]->elements, &glow);
  EXPECT_EQ(groups_[0]->element_count, 4);
  // The other face was never added: taking out a non-member must leave the count alone.
  region_remove_effect(alpha(), &other);
  EXPECT_EQ(groups_[0]->element_count, 4);
  region_remove_effect(alpha(), &glow);
  EXPECT_EQ(groups_[0]->element_count, 3);
  // Two placed objects and the projectile remain, now that the glow is gone.
  EXPECT_EQ(walk(alpha()).size(), 3u);
}

TEST_F(Regions, OnlyARealCycleEndsTheProgramWhileLogging) {
  // The check for a cycle runs while logging is on, so the level has to be set before the objects
  // are linked.
  LogCapture log(1);
  // Far past the 1,024 objects at which a counting check would give up.
  for (int i = 0; i < 1100; ++i) add(alpha());
  EXPECT_EQ(alpha()->object_count, 1100);
  // The second object is already in the list. Linking it at the tail makes the last object point
  // back to it, which closes a ring of all objects but the first.
  DynamicObject* again = static_cast<DynamicObject*>(alpha()->objects->next);
  const WorldExit e = world_exit_of([&] { region_add_object(alpha(), again, nullptr); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.message, "Cyclic List suspected\n");
  EXPECT_EQ(log.text(), "Cyclic List suspected\n");
  // Mend the list before the teardown walks it.
  DynamicObject* tail = again;
  while (tail->next != again) tail = static_cast<DynamicObject*>(tail->next);
  // The loop has stopped at the object whose link leads back to the second one, which is the
  // former last object. With that link cut the list ends again and the unloading can free each
  // object once.
  tail->next = nullptr;
}

// ---- queries and placement ----

TEST_F(Regions, FindAndNameIgnoreCase) {
  EXPECT_EQ(region_find("beta"), beta());
  EXPECT_EQ(region_find("Gamma"), gamma());
  EXPECT_EQ(region_find("DELTA"), nullptr);
  EXPECT_STREQ(region_name(beta()), "BETA");
  beta()->closed = 1;
  DynamicObject o;
  // An object without a region counts as not open and must not make the query read through a null
  // pointer.
  EXPECT_FALSE(object_region_open(&o)) << "in no region";
  o.region = alpha();
  EXPECT_TRUE(object_region_open(&o));
  o.region = beta();
  EXPECT_FALSE(object_region_open(&o));
}

TEST_F(Regions, LocationContainingAPoint) {
  // A model of radius 6400 model units gives a base radius of 100.
  Mesh model;
  // The shells are percentages of the base radius. With a radius of 100 a shell of 50 lies at
  // distance 50, so the distances in the rows can be read directly as shell values.
  model.radius = 6400;
  SpaceObject statue, planet;
  statue.model = &model;
  statue.position = Vec3{1000, 0, 0};
  planet.model = &model;
  planet.position = Vec3{0, 0, 0};
  NavItem items[2] = {};
  items[0].static_object = &statue;
  items[0].type = 8;
  items[1].static_object = &planet;
  items[1].type = kNavPlanetFirst;  // base 0x400000
  RegionRecord* r = gamma();
  r->nav_items = items;
  r->nav_count = 2;

  // For planetary types the base is 0x400000, or 4194304, whatever the model. 110 percent of it is
  // 4613734, which is 0x400000 + 0x66666, so that row lies just on the shell. One percent is 41943
  // and takes in a distance of 41000; for type 4 one percent of 100 is a distance of 1, and the
  // same point is outside.
  struct Row {
    const char* what;
    int16_t inner, outer;
    Vec3 point;
    const NavItem* found;
    int16_t type = 8;
  } rows[] = {
      {"inner 0 takes distance 0", 0, 50, {1000, 0, 0}, &items[0]},
      {"on the outer shell: inside", 0, 50, {1050, 0, 0}, &items[0]},
      {"one beyond it", 0, 50, {1051, 0, 0}, nullptr},
      {"on the inner shell: inside", 20, 50, {1000, 20, 0}, &items[0]},
      {"within the inner shell", 20, 50, {1000, 19, 0}, nullptr},
      {"outer not above inner: skipped, even on the shell", 50, 50, {1050, 0, 0}, nullptr},
      {"a planet measures from 0x400000", 0, 110, {0x400000 + 0x66666, 0, 0}, &items[1]},
      {"type 3 is planetary too", 0, 1, {1000 + 41000, 0, 0}, &items[0], kNavPlanetLast},
      {"type 4 is not", 0, 1, {1000 + 41000, 0, 0}, nullptr, kNavPlanetLast + 1},
  };
  for (const Row& row : rows) {
    items[0].type = row.type;
    items[0].inner_shell = row.inner;
    items[0].outer_shell = row.outer;
    items[1].inner_shell = 0;
    // The planet's shell is opened in its own row alone. At 110 it would reach more than four
    // million units around the origin, take in the points near the statue and spoil the rows that
    // expect nothing.
    items[1].outer_shell = row.found == &items[1] ? 110 : 0;
    EXPECT_EQ(region_location_containing(r, row.point), row.found) << row.what;
  }
  items[0].inner_shell = 0;
  items[0].outer_shell = 50;
  items[0].static_object = nullptr;
  items[1].outer_shell = 0;
  EXPECT_EQ(region_location_containing(r, Vec3{1000, 0, 0}), nullptr) << "no static object: skipped";
  // The items are a local array, so the region must let go of them before the teardown unloads it.
  r->nav_items = nullptr;
  r->nav_count = 0;
}

TEST_F(Regions, PlaceFacingAPoint) {
  // The third row is the degenerate one: forward runs along z, so a side vector taken square to
  // both forward and z would have no length. The axes must come out at unit length there too.
  struct Row {
    const char* what;
    Vec3 position, target;
  } rows[] = {
      {"along x", {10, 20, 30}, {1010, 20, 30}},
      {"slanting", {0, 0, 0}, {300, -400, 1200}},
      {"straight above: the second side", {5, 5, 5}, {5, 5, 100005}},
  };
  for (const Row& row : rows) {
    DynamicObject o;
    // The flags tell the function what kind of object it places. The earlier positions are then
    // set for dynamic objects and projectiles.
    o.flags = kObjectFlagBase | kObjectFlagDynamic;
    object_place_facing(&o, row.position, row.target);
    const Vec3 forward = matrix_column(o.placement, 0);
    const Vec3 side = matrix_column(o.placement, 1);
    const Vec3 up = matrix_column(o.placement, 2);
    const Vec3 d = vec_sub(row.target, row.position);
    // Tests the sign only: a positive product means that forward points towards the target and not
    // away from it. It does not prove the exact direction.
    EXPECT_GT(vec_dot(forward.x, forward.y, forward.z, d.x, d.y, d.z), 0) << row.what;
    // Unit length as the game's square root gives it (within 2 %).
    for (const Vec3& axis : {forward, side, up})
      EXPECT_NEAR(static_cast<double>(vec_length(axis.x, axis.y, axis.z)), kFixedOne30, kFixedOne30 / 50.0) << row.what;
    // A small remainder is allowed in place of 0, because the axes are rounded fixed-point values.
    EXPECT_LT(std::abs(vec_dot_fixed(forward.x, forward.y, forward.z, side.x, side.y, side.z)), 64) << row.what;
    EXPECT_LT(std::abs(vec_dot_fixed(forward.x, forward.y, forward.z, up.x, up.y, up.z)), 64) << row.what;
    EXPECT_EQ(matrix_column(o.placement, 3).x, row.position.x);
    EXPECT_EQ(o.position.z, row.position.z);
    // Motion is read from the difference between old and new positions, so both older positions
    // must jump along with the object. Otherwise being placed would look like a very fast flight.
    EXPECT_EQ(o.frame_start_position.y, row.position.y) << "no motion seen from the old place";
    EXPECT_EQ(o.previous_position.x, row.position.x);
  }
  SpaceObject statue;
  statue.flags = kObjectFlagBase;
  object_place_facing(&statue, Vec3{1, 2, 3}, Vec3{1, 2, 1000});
  EXPECT_EQ(statue.position.z, 3);
  Projectile shot;
  shot.flags = kObjectFlagBase | kObjectFlagProjectile;
  object_place_facing(&shot, Vec3{1, 2, 3}, Vec3{1, 2, 1000});
  EXPECT_EQ(shot.previous_position.z, 3) << "a projectile is seen not to move either";
}

TEST_F(Regions, WorldPositionByKindOfObject) {
  DynamicObject d;
  d.flags = kObjectFlagBase | kObjectFlagDynamic;
  d.position = Vec3{1, 2, 3};
  // The translation of the placement gets another x than the position, 9 against 1, so the result
  // shows which of the two was read.
  d.placement.m[0][3] = 9;
  EXPECT_EQ(object_world_position(&d).x, 1);
  SpaceObject s;
  s.flags = kObjectFlagBase;
  s.position = Vec3{1, 2, 3};
  s.placement.m[0][3] = 9;
  EXPECT_EQ(object_world_position(&s).x, 9) << "a static object: its placement";
  PlacedInstance instance;  // at 0, 0, 0
  // Once this pointer is set it wins over the placement, which still holds 9.
  s.surface_object = &instance;
  EXPECT_EQ(object_world_position(&s).x, 0) << "a surface object: its record's position";
}

TEST_F(Regions, OwnForcesTakeThePlayersCaste) {
  activate({alpha()});
  craft_records_prepare();
  // These two are in no region. They can be found only through the probe and drone slots of the
  // capital ship.
  DynamicObject probe, drone;
  g_craft[kCraftCapitalShip].probes[3].object = &probe;
  g_craft[kCraftCapitalShip].drones[2] = &drone;
  DynamicObject* person = add(alpha());
  // Slot 0 is already a valid roster slot, so a test for a value above 0 would miss this person.
  // The stranger keeps its default slot and therefore its caste.
  person->roster_slot = 0;
  DynamicObject* stranger = add(alpha());
  stranger->caste = 9;
  g_player_caste = 6;
  own_forces_set_caste();
  for (const CraftRecord& c : g_craft) EXPECT_EQ(c.caste, 6);
  EXPECT_EQ(probe.caste, 6);
  EXPECT_EQ(drone.caste, 6);
  EXPECT_EQ(person->caste, 6);
  EXPECT_EQ(stranger->caste, 9);
}

// ---- trail points ----

TEST_F(Regions, TrailPointsStopAt512AndExpire) {
  activate({alpha(), beta()});
  // Stops at the first failure, since the countdown and the search for the oldest point below rely
  // on a full list.
  for (int i = 0; i < kTrailPointsMax; ++i) ASSERT_NE(trail_point_alloc(alpha()), nullptr) << i;
  EXPECT_EQ(trail_point_alloc(alpha()), nullptr) << "the 513th";
  EXPECT_EQ(alpha()->trail_count, kTrailPointsMax);

  // Far more than two frames of 100, so that just the one point shortened below runs out.
  for (RenderItem* t = alpha()->trails; t; t = t->next) static_cast<TrailPoint*>(t)->countdown_ms = 5000;
  // New points go in front, which makes the last one in the list the oldest.
  TrailPoint* oldest = static_cast<TrailPoint*>(alpha()->trails);
  while (oldest->next) oldest = static_cast<TrailPoint*>(oldest->next);
  oldest->countdown_ms = 200;  // reaches 0 exactly on the second frame
  DynamicObject* here = add(alpha());
  DynamicObject* moved_on = add(beta());  // laid its point in alpha, then left
  here->last_trail = oldest;
  moved_on->last_trail = oldest;
  g_frame_ms = 100;
  // Leaves 100 of the 200, so the point and both references to it must survive this frame.
  trail_points_age(alpha());
  EXPECT_EQ(alpha()->trail_count, kTrailPointsMax);
  EXPECT_EQ(here->last_trail, oldest);
  trail_points_age(alpha());
  EXPECT_EQ(alpha()->trail_count, kTrailPointsMax - 1) << "0 or less frees it";
  EXPECT_EQ(here->last_trail, nullptr);
  // A point may be remembered by an object that has gone to another region, so freeing it has to
  // clear references in the active regions and not just in its own.
  EXPECT_EQ(moved_on->last_trail, nullptr);
  // Freeing one point makes room under the limit again, so this allocation succeeds where the
  // 513th failed.
  TrailPoint* fresh = trail_point_alloc(alpha());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->countdown_ms, 0);
  EXPECT_EQ(fresh->flags, 0u) << "the layer fills it";

  here->last_trail = fresh;
  moved_on->last_trail = fresh;
  trail_points_free(alpha());
  EXPECT_EQ(alpha()->trail_count, 0);
  EXPECT_EQ(alpha()->trails, nullptr);
  EXPECT_EQ(here->last_trail, nullptr);
  EXPECT_EQ(moved_on->last_trail, nullptr);
}

// ---- the purge ----

TEST_F(Regions, PurgeOfDynamicObjects) {
  ClassRecord plain{}, respawning{};
  respawning.respawn_minutes = 3;
  PlacedInstance unsaved;
  unsaved.flags = kPlacedNotSaved;
  // An object goes when its life is below 0 or it has vanished, unless it is out of play already
  // or may respawn. A respawn sets the time out of play from the class: 3 minutes times 60000
  // gives 180000. It needs the caller's permission and is denied to a surface object that is not
  // saved.
  struct Row {
    const char* what;
    int32_t life;
    int8_t state;
    int32_t out_of_play;
    bool respawns, unsaved_surface, allow;
    bool kept;
    int32_t out_of_play_after;
  } rows[] = {
      {"alive", 0, kObjectAlive, 0, false, false, true, true, 0},
      {"life below 0", -1, kObjectAlive, 0, false, false, true, false, 0},
      {"vanished", 0, kObjectVanished, 0, false, false, true, false, 0},
      {"vanished, out of play", 0, kObjectVanished, 4000, false, false, true, true, 4000},
      {"at stage 125", 0, 125, 0, false, false, true, true, 0},
      {"respawns", 0, kObjectVanished, 0, true, false, true, true, 180000},
      {"respawn not allowed", 0, kObjectVanished, 0, true, false, false, false, 0},
      {"an unsaved surface object does not respawn", -1, kObjectAlive, 0, true, true, true, false, 0},
  };
  for (const Row& row : rows) {
    // Neighbours on both sides show that taking out the middle object joins the rest of the list
    // correctly.
    DynamicObject* before = add(alpha());
    DynamicObject* o = add(alpha());
    DynamicObject* after = add(alpha());
    o->life_ms = row.life;
    o->state = row.state;
    o->out_of_play_ms = row.out_of_play;
    o->object_class = row.respawns ? &respawning : &plain;
    if (row.unsaved_surface) o->surface_object = &unsaved;
    region_purge(alpha(), row.allow ? 1 : 0);
    EXPECT_EQ(dynamics(alpha()), row.kept ? (std::vector<const DynamicObject*>{before, o, after})
                                          : (std::vector<const DynamicObject*>{before, after}))
        << row.what;
    // Only a kept object may be read here, because the purge has freed the others.
    if (row.kept) {
      EXPECT_EQ(o->out_of_play_ms, row.out_of_play_after) << row.what;
    }
    region_unload(alpha());
  }
}

TEST_F(Regions, PurgeGoesOnFromTheObjectBeforeAndSparesTheOwnCraft) {
  craft_records_prepare();
  DynamicObject* a = add(alpha());
  DynamicObject* b = add(alpha());
  DynamicObject* c = add(alpha());
  // The craft is an element of the g_craft array and not a heap object, so the purge has to unlink
  // it without deleting it.
  CraftRecord& interceptor = g_craft[kInterceptorFirst];
  interceptor.proximity = new DynamicObject*[4]();
  interceptor.proximity_length = 4;
  region_add_object(alpha(), &interceptor, nullptr);
  DynamicObject* d = add(alpha());
  // The expired objects come in pairs, a and b at the head, the craft and d behind c. A purge that
  // skipped one object after each removal would leave b or d behind.
  for (DynamicObject* o : {a, b, static_cast<DynamicObject*>(&interceptor), d}) o->life_ms = -1;
  g_current_craft = &interceptor;  // flown, but not in the test-object mode
  region_purge(alpha(), 1);
  ASSERT_EQ(dynamics(alpha()), (std::vector<const DynamicObject*>{c}));
  EXPECT_EQ(interceptor.next, nullptr);
  EXPECT_NE(interceptor.proximity, nullptr) << "an own craft keeps what it owns";

  // In the test-object mode the player's craft is revived instead.
  g_test_object = "TEST.3DC";
  g_current_craft = &interceptor;
  // A vanished craft would be taken out by the same purge outside the test-object mode. Here its
  // state goes back to alive and it stays linked.
  interceptor.life_ms = 0;
  interceptor.state = kObjectVanished;
  region_add_object(alpha(), &interceptor, nullptr);
  region_purge(alpha(), 1);
  EXPECT_EQ(dynamics(alpha()), (std::vector<const DynamicObject*>{c, &interceptor}));
  EXPECT_EQ(interceptor.state, kObjectAlive);
}

TEST_F(Regions, PurgeOfProjectiles) {
  // A life of -2 marks a projectile that hit the ground and is kept until it has vanished, whereas
  // -1 is removed at once. So the test cannot simply be for a life below 0, as it is for dynamic
  // objects.
  struct Row {
    const char* what;
    int32_t life;
    int8_t state;
    bool kept;
  } rows[] = {
      {"flying", 100, kObjectAlive, true},
      {"life 0", 0, kObjectAlive, true},
      {"expired", -1, kObjectAlive, false},
      {"hit the ground: kept for the impact", -2, kObjectAlive, true},
      {"hit the ground, then vanished", -2, kObjectVanished, false},
      {"vanished", 50, kObjectVanished, false},
  };
  activate({alpha()});
  DynamicObject* launcher = add(alpha());
  for (const Row& row : rows) {
    Projectile* p = add_projectile(alpha());
    p->life_ms = row.life;
    p->state = row.state;
    // Added second and therefore in front of p, so whether p is still linked can be read from the
    // keeper's next pointer without touching p, which may be freed.
    Projectile* keeper = add_projectile(alpha());
    keeper->owner = launcher;
    launcher->goal = p;
    region_purge(alpha(), 1);
    EXPECT_EQ(alpha()->projectiles, keeper) << row.what;
    EXPECT_EQ(keeper->next == p, row.kept) << row.what;
    EXPECT_EQ(launcher->goal == p, row.kept) << row.what << ": detached once freed";
    region_unload(alpha());
    // The unloading has freed the launcher as well, so the next row needs a new one.
    launcher = add(alpha());
  }
}

// Spent projectiles of one purge are detached together: each holder of any of them lets go,
// holders of the projectile that flies on keep it.
TEST_F(Regions, APurgeForgetsEverySpentProjectileAndKeepsTheFlyingOne) {
  craft_records_prepare();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  activate({alpha(), beta()});
  // The class says how many turrets and tubes its objects have. The arrays allocated below must be
  // as long as these counts, since they bound the detach.
  ClassRecord armed{};
  armed.turret_count = 2;
  armed.tube_count = 1;
  DynamicObject* gunner = add(alpha());
  DynamicObject* far = add(beta());
  for (DynamicObject* d : {gunner, far}) {
    d->object_class = &armed;
    d->turrets = new TurretEntry[2]();
    d->tubes = new TubeEntry[1]();
  }
  Projectile* spent[3];
  for (Projectile*& p : spent) {
    p = add_projectile(alpha());
    p->life_ms = -1;
  }
  // Added last, so it heads the list and the three spent ones follow it in a row. The purge has to
  // take out all three behind an object that stays.
  Projectile* flying = add_projectile(alpha());
  flying->life_ms = 100;
  gunner->goal = spent[0];
  gunner->touched = spent[1];
  gunner->turrets[0].target = spent[2];
  gunner->turrets[1].target = flying;
  gunner->tubes[0].locked_target = spent[1];
  gunner->target = spent[2];
  // Nothing spent is tracked here. The tracked object is cleared because it is the gunner, whose
  // own target goes.
  g_tracked_object = gunner;
  far->ai_reference = spent[0];
  far->tow = flying;
  far->tubes[0].locked_target = spent[2];
  ship.hud_target = spent[1];
  ship.mounts[0].locked_target = spent[0];
  g_category_objects[2] = spent[2];
  g_category_objects[3] = flying;
  g_scene_second_object = spent[1];
  region_purge(alpha(), 1);
  EXPECT_EQ(alpha()->projectiles, flying);
  // A null link shows that the whole run behind the flying projectile was cut off.
  EXPECT_EQ(flying->next, nullptr);
  const SpaceObject* cleared[] = {gunner->goal,           gunner->touched,          gunner->turrets[0].target,
                                  gunner->tubes[0].locked_target, gunner->target,   far->ai_reference,
                                  far->tubes[0].locked_target,    ship.hud_target,  ship.mounts[0].locked_target,
                                  g_category_objects[2],  g_scene_second_object,    g_tracked_object};
  for (size_t i = 0; i < std::size(cleared); ++i) EXPECT_EQ(cleared[i], nullptr) << "holder " << i;
  EXPECT_EQ(gunner->turrets[1].target, flying);
  EXPECT_EQ(far->tow, flying);
  EXPECT_EQ(g_category_objects[3], flying);
  // The flying projectile is freed in the teardown, so the global lets go of it first.
  g_category_objects[3] = nullptr;
}

// A chain of objects detached together: every holder of each, in every active region and
// outside them, lets go as a detach of each one would make it; a bystander stays held.
TEST_F(Regions, AChainIsDetachedFromEveryHolderOfEachOfItsObjects) {
  craft_records_prepare();
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  activate({alpha(), beta()});
  DynamicObject* stay = add(alpha());
  DynamicObject* keeper = add(alpha());
  DynamicObject* other = add(beta());
  DynamicObject* gone[3];
  // These are linked into no region, just chained to each other by next. No teardown frees them,
  // and the test deletes them at its end.
  for (DynamicObject*& g : gone) g = new_dynamic();
  gone[0]->next = gone[1];
  gone[1]->next = gone[2];
  ClassRecord armed{};
  armed.turret_count = 2;
  armed.tube_count = 2;
  for (DynamicObject* d : {keeper, other}) {
    d->object_class = &armed;
    d->turrets = new TurretEntry[2]();
    d->tubes = new TubeEntry[2]();
    d->fighters = new FighterEntry[2]();
    d->fighter_total = 2;
    d->proximity = new DynamicObject*[3]();
    d->proximity_length = 3;
  }
  keeper->proximity[0] = gone[0];
  // Stay sits between two objects that go, here and among the attackers below. A detach that
  // cleared whole arrays or lists, or stopped at the first match, would be caught.
  keeper->proximity[1] = stay;
  keeper->proximity[2] = gone[1];
  keeper->target = gone[2];
  // Holds an object that is not in the chain and is cleared all the same, because letting go of
  // the target runs through the setter, which resets this field too.
  keeper->nav_object = stay;  // cleared by the target setter
  g_tracked_object = keeper;
  keeper->goal = gone[1];
  keeper->touched = gone[2];
  keeper->leader = gone[0];
  keeper->owner = gone[1];
  keeper->former_leader = gone[2];
  keeper->ai_reference = gone[0];
  keeper->speed_match = gone[1];
  keeper->lock_target = gone[2];
  keeper->tow = gone[0];
  keeper->towed_by = gone[1];
  keeper->tow_next = gone[2];
  keeper->home_base = stay;
  keeper->fighters[0].launched = gone[0];
  keeper->fighters[1].launched = stay;
  keeper->turrets[0].target = gone[1];
  keeper->turrets[1].target = stay;
  keeper->tubes[0].locked_target = gone[2];
  keeper->tubes[1].locked_target = gone[0];
  // Three attacker nodes are made, and those of the first and the last object must go while the
  // one for stay survives.
  object_mark_hostile(keeper, gone[0]);
  object_mark_hostile(keeper, stay);
  object_mark_hostile(keeper, gone[2]);
  other->proximity[2] = gone[2];
  other->target = stay;
  other->goal = gone[0];
  other->home_base = gone[1];
  Projectile* shot = add_projectile(beta());
  shot->owner = gone[1];
  Projectile* kept_shot = add_projectile(beta());
  kept_shot->owner = stay;
  ship.hud_target = gone[0];
  ship.mounts[0].locked_target = gone[1];
  g_category_objects[0] = gone[2];
  g_category_objects[1] = stay;
  g_dock_target = gone[0];
  g_scene_second_object = gone[1];
  g_script_special = gone[2];
  g_player_missile = gone[1];

  // Starts at the given object and follows next to the end of the chain. The 1 asks for the full
  // detach, so leader, owner, tow and home base are cleared too.
  objects_detach(gone[0], 1);

  const struct {
    const char* what;
    // Untyped pointers let one table take holders of different classes.
    const void* held;
    const void* want;
  } rows[] = {
      {"proximity 0", keeper->proximity[0], nullptr},
      {"proximity 1", keeper->proximity[1], stay},
      {"proximity 2", keeper->proximity[2], nullptr},
      {"target", keeper->target, nullptr},
      {"next navigation object, by the target setter", keeper->nav_object, nullptr},
      {"tracked object whose target went", g_tracked_object, nullptr},
      {"goal", keeper->goal, nullptr},
      {"touched", keeper->touched, nullptr},
      {"leader", keeper->leader, nullptr},
      {"owner", keeper->owner, nullptr},
      {"former leader", keeper->former_leader, nullptr},
      {"ai reference", keeper->ai_reference, nullptr},
      {"speed match", keeper->speed_match, nullptr},
      {"lock target", keeper->lock_target, nullptr},
      {"tow", keeper->tow, nullptr},
      {"towed by", keeper->towed_by, nullptr},
      {"tow next", keeper->tow_next, nullptr},
      {"home base", keeper->home_base, stay},
      {"fighter 0", keeper->fighters[0].launched, nullptr},
      {"fighter 1", keeper->fighters[1].launched, stay},
      {"turret 0", keeper->turrets[0].target, nullptr},
      {"turret 1", keeper->turrets[1].target, stay},
      {"tube 0", keeper->tubes[0].locked_target, nullptr},
      {"tube 1", keeper->tubes[1].locked_target, nullptr},
      {"only attacker left", keeper->attackers ? keeper->attackers->object : nullptr, stay},
      {"another region's proximity", other->proximity[2], nullptr},
      {"another region's target", other->target, stay},
      {"another region's goal", other->goal, nullptr},
      {"another region's home base", other->home_base, nullptr},
      {"projectile owner", shot->owner, nullptr},
      {"other projectile owner", kept_shot->owner, stay},
      {"own craft's target", ship.hud_target, nullptr},
      {"mount lock", ship.mounts[0].locked_target, nullptr},
      {"category 0", g_category_objects[0], nullptr},
      {"category 1", g_category_objects[1], stay},
      {"dock target", g_dock_target, nullptr},
      {"scene's second object", g_scene_second_object, nullptr},
      {"detected object", g_script_special, nullptr},
      {"player's missile", g_player_missile, nullptr},
  };
  for (const auto& row : rows) EXPECT_EQ(row.held, row.want) << row.what;
  EXPECT_EQ(keeper->attackers && keeper->attackers->next, false) << "one attacker node left";
  g_category_objects[1] = nullptr;
  for (DynamicObject* g : gone) {
    while (AttackerNode* n = g->attackers) {  // the keeper, marked hostile both ways
      g->attackers = n->next;
      delete n;
    }
    delete g;
  }
}

// ---- ageing ----

TEST_F(Regions, AStageOf30DetachesOnceAnd126IsPurged) {
  activate({alpha()});
  DynamicObject* wreck = add(alpha());
  DynamicObject* hunter = add(alpha());
  wreck->state = 28;
  hunter->target = wreck;
  // Adds one outstanding tick and spends it at once, so one call moves the wreck by exactly one
  // stage.
  auto tick = [&] {
    ++g_tick_count;
    region_age_objects(alpha());
  };
  tick();
  EXPECT_EQ(wreck->state, 29);
  EXPECT_EQ(hunter->target, wreck);
  g_radar_count = 0;
  tick();
  EXPECT_EQ(wreck->state, kObjectDetachStage);
  EXPECT_EQ(hunter->target, nullptr);
  EXPECT_EQ(g_radar_count, -1);
  // Pointing at the wreck again shows that the detach belongs to the step onto stage 30 and is not
  // repeated at later stages.
  hunter->target = wreck;
  tick();
  EXPECT_EQ(wreck->state, 31);
  EXPECT_EQ(hunter->target, wreck) << "no second detach";
  // Released by hand, as ageing will not detach the wreck again before it is freed.
  hunter->target = nullptr;
  region_purge(alpha(), 1);
  EXPECT_EQ(dynamics(alpha()).size(), 2u) << "a wreck stays until it has vanished";
  // 95 ticks, from stage 31 up to 126.
  for (int i = 31; i < kObjectVanished; ++i) tick();
  EXPECT_EQ(wreck->state, kObjectVanished);
  tick();
  EXPECT_EQ(wreck->state, kObjectVanished) << "126 is never counted";
  region_purge(alpha(), 1);
  EXPECT_EQ(dynamics(alpha()), (std::vector<const DynamicObject*>{hunter}));
}

TEST_F(Regions, OnlyLiveStagesCount) {
  // The stage is signed and counts up from negative values as well, so -5 becomes -4. Alive,
  // vanished and docked are fixed states, and 125 is the last stage that steps, to 126.
  struct Row {
    int8_t state, after;
    uint32_t flags;
  } rows[] = {
      {kObjectAlive, kObjectAlive, kObjectFlagBase},
      {kObjectVanished, kObjectVanished, kObjectFlagBase},
      {kObjectDocked, kObjectDocked, kObjectFlagBase},
      {0, 1, kObjectFlagBase},
      {-5, -4, kObjectFlagBase},
      {125, kObjectVanished, kObjectFlagBase},
      {3, 3, 0},  // not an object
  };
  for (const Row& row : rows) {
    SpaceObject o;
    o.flags = row.flags;
    o.state = row.state;
    object_advance_explosion(&o);
    EXPECT_EQ(o.state, row.after) << int{row.state};
    // The second call must leave the stage where the first one put it, which shows that a hold
    // stops the count.
    g_hold = 1;
    object_advance_explosion(&o);
    EXPECT_EQ(o.state, row.after) << "on hold";
    g_hold = 0;
  }
}

TEST_F(Regions, OneAgeingPerTickForTheWholeWorld) {
  DynamicObject* a = add(alpha());
  DynamicObject* b = add(beta());
  a->state = 0;
  b->state = 0;
  g_flash_step = 5;
  // The mark stands at 0, so two ticks are outstanding. The first call spends both: a goes from 0
  // to 2 and the flash from 5 to 3.
  g_tick_count = 2;
  region_age_objects(alpha());
  region_age_objects(beta());
  EXPECT_EQ(a->state, 2) << "both ticks outstanding";
  EXPECT_EQ(b->state, 0) << "the first call took the ticks";
  EXPECT_EQ(g_flash_step, 3);

  g_hold = 1;
  ++g_tick_count;
  region_age_objects(beta());
  EXPECT_EQ(b->state, 0);
  EXPECT_EQ(g_flash_step, 2) << "on hold only the flash steps down";
  g_hold = 0;
  // No new tick was counted here. The one from the hold was still outstanding, and now b takes it.
  region_age_objects(beta());
  EXPECT_EQ(b->state, 1);

  // A restart counts the ticks from 0 again: the mark follows them down.
  g_tick_count = 1;
  g_flash_step = 0;
  // The count of 1 is below the mark. This call ages nothing and only lowers the mark to 1;
  // without that, ageing would stand still until the count had caught up with the old mark.
  region_age_objects(alpha());
  EXPECT_EQ(a->state, 2);
  EXPECT_EQ(g_ageing_ticks_done, 1);
  ++g_tick_count;
  region_age_objects(alpha());
  EXPECT_EQ(a->state, 3);
  EXPECT_EQ(g_flash_step, 0) << "never below 0";
}

// ---- teardown ----

TEST_F(Regions, UnloadFreesTheListsAndKeepsTheOwnCraft) {
  activate({alpha(), beta()});
  craft_records_prepare();
  add(alpha());
  add_projectile(alpha());
  trail_point_alloc(alpha());
  region_add_placed_instance(alpha(), new PlacedInstance);
  region_add_placed_instance(alpha(), new PlacedInstance);
  // Linked between two ordinary objects, so the unloading has to free its neighbours while it
  // leaves this element of g_craft in place.
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  ship.proximity = new DynamicObject*[2]();
  region_add_object(alpha(), &ship, nullptr);
  add(alpha());
  alpha()->activity_flags = kRegionUpdated;
  // Unloads the active regions and empties the active list. The teardown unloads the same records
  // once more, so unloading must also cope with a region that is already empty.
  regions_free_all();
  EXPECT_EQ(g_active_regions, nullptr);
  EXPECT_EQ(alpha()->objects, nullptr);
  EXPECT_EQ(alpha()->object_count, 0);
  EXPECT_EQ(alpha()->projectiles, nullptr);
  EXPECT_EQ(alpha()->trails, nullptr);
  EXPECT_EQ(alpha()->placed_instances, nullptr);
  EXPECT_EQ(alpha()->next, nullptr);
  EXPECT_EQ(alpha()->activity_flags, 0);
  EXPECT_EQ(alpha()->group, groups_[0]) << "the group stays for the restart";
  EXPECT_EQ(ship.next, nullptr);
  // This differs from a purge, which takes an own craft out of the list but leaves its proximity
  // array alone.
  EXPECT_EQ(ship.proximity, nullptr) << "its buffers are released";
}

// ---- loading ----

TEST_F(Regions, LoadFailuresWaitForAKeyAndExitWithOne) {
  // Passed by address to the library, so it is declared here to last until the library is closed.
  std::vector<uint8_t> image;
  open_test_library({{"BAD.3DC", {0, 0, 0, 0}}, {"NULL.3DC", {1, 2, 3, 4}}}, &image);
  EXPECT_EQ(world_exit_of([] { region_load(nullptr, 0, 0); }).message, "NULL region in region_load\n");
  // Both rows name the region BAD, yet the second fails on NULL.3DC: a region with a surface loads
  // that file whatever its own name is.
  struct Row {
    uint8_t surface;
    const char* message;
  } rows[] = {{0, "Error Loading BAD.3DC\n"}, {7, "Error Loading NULL.3DC\n"}};
  for (const Row& row : rows) {
    RegionRecord r{};
    r.locale_name = "BAD";
    r.surface_kind = row.surface;
    const WorldExit e = world_exit_of([&] { region_load(&r, 0, 0); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.message, row.message);
    // The record is local to this pass and must not stay reachable through the active list when
    // the pass ends.
    g_active_regions = nullptr;
  }
  MfsCloseAll();
}

// ---- the starter world ----

class StarterWorldRegions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world_globals();
    language_clear();
    world_set_exit_hook(throw_world_exit);
    starter_world_load();
  }
  void TearDown() override {
    starter_world_free();
    reset_world_globals();
    world_set_exit_hook(nullptr);
  }
  // The class has to exist in the loaded database, as the result of the search is used without a
  // check.
  static int type_of(const char* name) { return class_find_by_name(name)->concrete_index; }
  static int active_count() {
    int n = 0;
    for (RegionRecord* r = g_active_regions; r; r = r->next) ++n;
    return n;
  }
  // Initialised from the class first and linked afterwards; from then on the region owns the
  // object.
  DynamicObject* spawn(RegionRecord* r, const char* cls) {
    DynamicObject* o = dynamic_init(new DynamicObject, r, type_of(cls), nullptr);
    region_add_object(r, o, nullptr);
    return o;
  }
};

TEST_F(StarterWorldRegions, EveryRegionLoadsWithItsNavigationStatics) {
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord* r = &g_regions[i];
    // Regions at odd indices load with their mission and those at even ones without, so one pass
    // covers both cases.
    const int mission = i % 2;
    // With both flags set, loading with the mission must clear the pending flag alone, and loading
    // without it must change neither.
    r->activity_flags = kRegionMissionPending | kRegionAutogen;
    EXPECT_EQ(region_load(r, mission, mission), r);
    ASSERT_NE(r->group, nullptr) << r->locale_name;
    EXPECT_EQ(r->loaded, 1);
    EXPECT_EQ(r->activity_flags, mission ? kRegionAutogen : kRegionMissionPending | kRegionAutogen)
        << "the mission objects are read with the mission flag only";
    EXPECT_TRUE(r->group->flags & kGroupInUse);
    EXPECT_STREQ(r->group->name, r->surface_kind ? "NULL.3DC" : (std::string(r->locale_name) + ".3DC").c_str());
    for (int k = 0; k < r->nav_count; ++k) {
      const SpaceObject* s = r->nav_items[k].static_object;
      ASSERT_NE(s, nullptr) << r->locale_name << " item " << k;
      EXPECT_EQ(s->region, r);
      EXPECT_EQ(s->object_type, r->first_location_id + k);
    }
  }
  EXPECT_EQ(active_count(), g_region_count);
  Mesh* const first = g_regions[1].group;
  // A second load returns the same record, builds no new group and adds no second entry to the
  // active list.
  EXPECT_EQ(region_load(&g_regions[1], 1, 1), &g_regions[1]);
  EXPECT_EQ(g_regions[1].group, first) << "loaded once";
  EXPECT_EQ(active_count(), g_region_count) << "appended once";
  RegionRecord* r = g_active_regions;
  for (int i = 0; i < g_region_count; ++i, r = r->next) EXPECT_EQ(r, &g_regions[i]) << "in the order of loading";
}

TEST_F(StarterWorldRegions, TheRespawnDelayOfTheStarterFighter) {
  RegionRecord* earth = region_load(region_find("EARTHZ"), 0, 0);
  DynamicObject* fighter = spawn(earth, "STINGRAY");
  DynamicObject* warship = spawn(earth, "HELLRAISER");
  fighter->state = kObjectVanished;
  warship->state = kObjectVanished;
  region_purge(earth, 1);
  // Both have vanished, but only the fighter's class has a respawn time. It stays in the list and
  // waits 5 minutes, which is 300000 ms, while the warship is freed.
  EXPECT_EQ(dynamics(earth), (std::vector<const DynamicObject*>{fighter}));
  EXPECT_EQ(fighter->out_of_play_ms, 5 * 60000);
}

// Everything that can hold an object holds the victim; it is destroyed, aged to 30, aged on
// to 126 and purged. Under the address sanitizer any holder left behind is a read of freed
// memory.
TEST_F(StarterWorldRegions, ADestroyedObjectIsForgottenByEveryHolder) {
  RegionRecord* earth = region_load(region_find("EARTHZ"), 0, 0);
  // Mars becomes active too, so that holders in a region other than the victim's are covered.
  RegionRecord* mars = region_load(region_find("MARSZ"), 0, 0);
  use_starter_databases();
  auto player = std::make_unique<PlayerShip>();
  PlayerShip* const saved_ship = g_player_ship;
  g_player_ship = player.get();
  // Slots 0 and 2 are set alike, but just slot 2 will have the victim in flight. Slot 0 shows that
  // nothing else is touched.
  player->probe_slots[2] = 196;
  player->probe_states[2] = 10;
  player->probe_slots[0] = 196;
  player->probe_states[0] = 10;
  g_sound_manager = new SoundManager;
  g_sound_on = 1;

  DynamicObject* victim = spawn(earth, "HELLRAISER");
  DynamicObject* station = spawn(earth, "STATION");    // turrets and fighters
  DynamicObject* warship = spawn(mars, "HELLRAISER");  // turret and tubes, in another region
  DynamicObject* wingman = spawn(earth, "STINGRAY");
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  // The first and the last craft of both ranges, so a loop that stops one short would leave a lock
  // behind.
  const int one_mount_craft[] = {kInterceptorFirst, kInterceptorLast, kAtvFirst, kAtvLast};
  dynamic_init(&ship, earth, type_of("DREADHULL"), nullptr);
  region_add_object(earth, &ship, nullptr);

  Projectile* shot = new_projectile();
  region_add_projectile(earth, shot);
  shot->owner = victim;
  station->proximity[0] = victim;
  // The last entry of the array, to catch a search that ends too early.
  warship->proximity[warship->proximity_length - 1] = victim;
  station->turrets[1].target = victim;
  station->fighters[1].launched = victim;
  warship->tubes[0].locked_target = victim;
  warship->turrets[0].target = victim;
  object_mark_hostile(wingman, victim);
  object_mark_hostile(warship, victim);
  wingman->target = victim;
  wingman->nav_object = victim;
  g_tracked_object = wingman;
  wingman->leader = victim;
  wingman->former_leader = victim;
  wingman->owner = victim;
  wingman->goal = victim;
  wingman->touched = victim;
  wingman->ai_reference = victim;
  wingman->speed_match = victim;
  wingman->tow = victim;
  wingman->tow_next = victim;
  warship->towed_by = victim;
  warship->home_base = victim;
  ship.hud_target = victim;
  ship.mounts[0].locked_target = victim;
  ship.mounts[0].lock_state = 2;
  ship.mounts[0].slot = 3;
  ship.mounts[4].locked_target = victim;
  ship.mounts[4].slot = 7;
  for (int slot : one_mount_craft) g_craft[slot].mounts[0].locked_target = victim;
  ship.probes[2].object = victim;
  ship.probes[2].state = 3;
  ship.drones[1] = victim;
  g_sound_manager->channels[5].source = victim;
  g_view_object = victim;
  g_external_camera = 1;
  g_scene_second_object = victim;
  g_dock_target = victim;
  g_script_special = victim;
  g_category_objects[7] = victim;
  g_player_missile = victim;

  // The level must be high enough for the messages about the detached probe and the freed object
  // that are looked for below.
  LogCapture log(3);
  victim->state = 0;  // destroyed
  // Raising the count by one per call ages the victim one stage at a time, from 0 to 30, where the
  // detach happens.
  for (int t = 1; t <= kObjectDetachStage; ++t) {
    g_tick_count = t;
    region_age_objects(earth);
  }
  EXPECT_EQ(victim->state, kObjectDetachStage);
  EXPECT_EQ(shot->owner, nullptr);
  EXPECT_EQ(station->proximity[0], nullptr);
  EXPECT_EQ(warship->proximity[warship->proximity_length - 1], nullptr) << "every active region";
  EXPECT_EQ(station->turrets[1].target, nullptr);
  EXPECT_EQ(station->fighters[1].launched, nullptr);
  EXPECT_EQ(warship->tubes[0].locked_target, nullptr);
  EXPECT_EQ(warship->turrets[0].target, nullptr);
  EXPECT_EQ(wingman->attackers, nullptr);
  EXPECT_EQ(warship->attackers, nullptr);
  EXPECT_EQ(wingman->target, nullptr);
  EXPECT_EQ(wingman->nav_object, nullptr);
  EXPECT_EQ(g_tracked_object, nullptr) << "it tracked the object whose target went";
  for (SpaceObject* held : {static_cast<SpaceObject*>(wingman->leader), static_cast<SpaceObject*>(wingman->former_leader),
                            static_cast<SpaceObject*>(wingman->owner), wingman->goal, wingman->touched,
                            wingman->ai_reference, static_cast<SpaceObject*>(wingman->speed_match), wingman->tow,
                            wingman->tow_next, static_cast<SpaceObject*>(warship->towed_by), warship->home_base})
    EXPECT_EQ(held, nullptr);
  EXPECT_EQ(ship.hud_target, nullptr);
  EXPECT_EQ(ship.mounts[0].locked_target, nullptr);
  EXPECT_EQ(ship.mounts[0].lock_state, 0);
  EXPECT_EQ(ship.mounts[0].slot, 3) << "mount 0 keeps its slot";
  EXPECT_EQ(ship.mounts[4].locked_target, nullptr);
  EXPECT_EQ(ship.mounts[4].slot, kMountEmpty) << "other mounts are reset";
  for (int slot : one_mount_craft) EXPECT_EQ(g_craft[slot].mounts[0].locked_target, nullptr) << slot;
  // The victim is no longer alive at stage 30, so its slot is released, unlike that of a live
  // probe that only leaves its region.
  EXPECT_EQ(ship.probes[2].object, nullptr);
  EXPECT_EQ(ship.probes[2].item, kNoItem);
  EXPECT_EQ(ship.probes[2].state, 0) << "set up empty again";
  EXPECT_NE(log.text().find("Probe in slot 2 detached\n"), std::string::npos);
  EXPECT_EQ(log.text().find("Probe in slot 0"), std::string::npos);
  EXPECT_EQ(player->probe_states[2], 9) << "no research engineer on station: not refilled";
  EXPECT_EQ(player->probe_slots[2], kNoItem);
  EXPECT_EQ(player->probe_states[0], 10) << "only the slot that held it";
  EXPECT_EQ(ship.drones[1], nullptr);
  EXPECT_EQ(g_sound_manager->channels[5].source, nullptr);
  EXPECT_EQ(g_view_object, nullptr);
  EXPECT_EQ(g_external_camera, 0) << "back to the cockpit";
  for (SpaceObject* held : {g_scene_second_object, static_cast<SpaceObject*>(g_dock_target), g_script_special,
                            g_category_objects[7], static_cast<SpaceObject*>(g_player_missile)})
    EXPECT_EQ(held, nullptr);

  // The remaining 96 stages, from 31 to 126, after which the purge can take the victim out.
  for (int t = kObjectDetachStage + 1; t <= kObjectVanished; ++t) {
    g_tick_count = t;
    region_age_objects(earth);
  }
  region_purge(earth, 1);
  region_purge(mars, 1);
  // The victim is freed by now. Its pointer is compared as a value and never followed.
  for (const DynamicObject* o : dynamics(earth)) EXPECT_NE(o, victim);
  // A further frame of every kind reads only live objects.
  ++g_tick_count;
  region_age_objects(earth);
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    for (RenderItem* i = region_first_object(r); i; i = region_next_object(r)) EXPECT_NE(i, victim);
  EXPECT_TRUE(warship->model && warship->model->name);
  // The text is built before the unloading, which frees the warship whose model name is read here.
  const std::string freeing = std::string("freeing ") + (warship->model ? warship->model->name : "") + "\n";
  region_unload(mars);
  EXPECT_NE(log.text().find(freeing), std::string::npos) << freeing;

  delete g_sound_manager;
  g_sound_manager = nullptr;
  // The player ship made for this test is destroyed when the test returns, so the global must
  // point back to the former one by then.
  g_player_ship = saved_ship;
  // The record source is global as well and has to be set back, or later tests would read from the
  // starter databases.
  set_idx_record_source(idx_fetch_record);
}

}  // namespace
