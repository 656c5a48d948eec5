// Routes over the starter region graph (EARTHZ - MARSZ - XC1Z - CENTAURIZ by gates and
// wormholes; flux fields do not count), the cache, the nearest base and the chart's course.
#include "world/routes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "space_fixture.h"
#include "world/alliance.h"
#include "world/craft.h"

namespace {

// Runs route searches over the starter graph and checks the hops found, the count left in
// g_route_hops, the cache's reference counts and the callers that build on a route: jump point,
// nearest base and charted course. SetUp looks up the four regions and sends commlink posts into a
// list that the course test reads. Routes, path marks and region links are global state, so a test
// can disturb the next search or the next test. TearDown therefore drops the routes, marks and
// linked objects before the base fixture goes.
class Routes : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    alliance_init();
    earth_ = region_find("EARTHZ");
    mars_ = region_find("MARSZ");
    xc1_ = region_find("XC1Z");
    centauri_ = region_find("CENTAURIZ");
    ASSERT_TRUE(earth_ && mars_ && xc1_ && centauri_);
    // The unary plus turns the lambda into a plain function pointer. It can capture nothing, which
    // is why posts() is static. Each post becomes person, text, first voice or "-", and duration.
    commlink_set_post_hook(+[](int person, const char* text, const char* const* voices, int duration, int, int) {
      posts().push_back(std::to_string(person) + " " + text + " " + (voices && voices[0] ? voices[0] : "-") + " " +
                        std::to_string(duration));
    });
    // The list is static and outlives each test, so it must start empty here.
    posts().clear();
  }
  void TearDown() override {
    route_cache_free();
    route_marks_clear();
    // A region given two bases is listed twice; the second visit finds its object list already
    // empty.
    for (RegionRecord* r : linked_) {
      while (DynamicObject* o = r->objects) {
        // Unlinking moves r->objects on to the next object, so it must come before the delete or
        // the loop would read a freed one.
        region_remove_object(r, o, 1);
        dynamic_free(o);
        delete o;
      }
    }
    std::memset(g_race_relations, 0, sizeof g_race_relations);
    StarterSpace::TearDown();
  }
  static std::vector<std::string>& posts() {
    static std::vector<std::string> list;
    return list;
  }
  static int hops(const Route* r) {
    // An item id of 0 ends the list, but a full route has no such end, so the bound must be tested
    // first.
    int n = 0;
    while (n < kRouteHopsMax && r->hops[n].item_id != 0) ++n;
    return n;
  }
  static const char* item_name(const RouteHop& hop) {
    const RegionRecord& r = g_regions[hop.region];
    // Item ids run on from the region's first_location_id, so the difference is the index into
    // nav_items.
    return r.nav_items[hop.item_id - r.first_location_id].name1;
  }
  DynamicObject* base_in(RegionRecord* r, const char* cls, int race) {
    DynamicObject* o = dynamic_init(new DynamicObject, r, type_of(cls), nullptr);
    region_add_object(r, o, nullptr);
    o->race = static_cast<uint8_t>(race);
    linked_.push_back(r);
    return o;
  }

  RegionRecord *earth_ = nullptr, *mars_ = nullptr, *xc1_ = nullptr, *centauri_ = nullptr;
  std::vector<RegionRecord*> linked_;
};

TEST_F(Routes, NeighboursTakeOneHopAndTheSamePairComesFromTheCache) {
  Route* r = route_find(earth_, mars_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(g_route_hops, 1);
  EXPECT_EQ(hops(r), 1);
  EXPECT_STREQ(item_name(r->hops[0]), "GATE-MARS");
  EXPECT_EQ(r->hops[0].leads_to, mars_->index);
  EXPECT_EQ(r->references, 1);
  EXPECT_EQ(route_find(earth_, mars_), r);
  // The count tells what the search did, not how long the route is: a cached route reports 0
  // although it has one hop.
  EXPECT_EQ(g_route_hops, 0);
  EXPECT_EQ(r->references, 2);
  route_release(r);
  EXPECT_EQ(g_routes, r);
  route_release(r);
  EXPECT_EQ(g_routes, nullptr) << "the last holder frees it";
}

TEST_F(Routes, ThreeHopsThroughGatesAndWormholesNeverAFluxField) {
  Route* r = route_find(earth_, centauri_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(g_route_hops, 3);
  ASSERT_EQ(hops(r), 3);
  EXPECT_STREQ(item_name(r->hops[0]), "GATE-MARS");
  EXPECT_STREQ(item_name(r->hops[1]), "PASSAGE-XC1");
  EXPECT_STREQ(item_name(r->hops[2]), "TUNNEL-CEN");
  EXPECT_EQ(r->from_region, earth_->index);
  EXPECT_EQ(r->to_region, centauri_->index);
  // Back the other way: the shortest, by the first item that leads on.
  Route* back = route_find(centauri_, earth_);
  ASSERT_NE(back, nullptr);
  // Links are directed, so the way back may differ in length: two hops here against three on the
  // way out.
  EXPECT_EQ(g_route_hops, 2);
  EXPECT_STREQ(item_name(back->hops[0]), "GATE-SOL");
  EXPECT_EQ(g_routes, back) << "newest first";
  // Nothing leads into NULSPACE; a region does not route to itself.
  EXPECT_EQ(route_find(earth_, &g_regions[g_null_region]), nullptr);
  EXPECT_EQ(g_route_hops, kRouteNone);
  EXPECT_EQ(route_find(mars_, mars_), nullptr);
}

TEST_F(Routes, MaxHopsLimitTheSearchAndOnlyTheCacheAnswersBelowTwo) {
  route_marks_clear();
  EXPECT_EQ(route_find_or_build(earth_, mars_, "", 1), nullptr) << "max hops 1 never searches";
  EXPECT_EQ(route_find_or_build(earth_, centauri_, "", 3), nullptr) << "depths below 3 only";
  // A search that fails can still leave marks, which would hide regions from the next one.
  route_marks_clear();
  // The limit is exclusive: a route of three hops needs a limit of 4.
  Route* r = route_find_or_build(earth_, centauri_, "", 4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(route_find_or_build(earth_, centauri_, "", 1), r) << "the cache answers";
  EXPECT_EQ(g_route_hops, 0);
}

TEST_F(Routes, ThirtyTwoHopsAreNeverFoundThirtyOneAre) {
  // A chain of 33 regions, each with one gate to the next.
  constexpr int kChain = 33;
  // All three vectors get their full size at once, because the regions and items keep pointers
  // into them.
  std::vector<RegionRecord> chain(kChain);
  std::vector<NavItem> items(kChain);
  std::vector<RegionRecord*> leads(kChain);
  for (int i = 0; i < kChain; ++i) {
    chain[i] = RegionRecord{};
    chain[i].index = static_cast<int16_t>(i);
    // Ids start at 100 so that none is 0, which would end a hop list.
    chain[i].first_location_id = static_cast<int16_t>(100 + i);
  }
  // The last region gets no item and is a dead end: 33 regions make 32 links.
  for (int i = 0; i + 1 < kChain; ++i) {
    items[i] = NavItem{};
    items[i].type = kNavJumpLast;
    leads[i] = &chain[i + 1];
    items[i].destinations = &leads[i];
    items[i].destination_count = 1;
    chain[i].nav_items = &items[i];
    chain[i].nav_count = 1;
  }
  // Region 31 is 31 hops away and region 32 is 32. With a limit of 99, the cut between them comes
  // from the search itself.
  Route* r = route_find_or_build(&chain[0], &chain[31], "", 99);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(g_route_hops, 31);
  EXPECT_EQ(r->hops[30].leads_to, 31);
  // Clears the first search's marks by hand, since these regions are local and not in g_regions.
  for (RegionRecord& c : chain) c.activity_flags = 0;
  EXPECT_EQ(route_find_or_build(&chain[0], &chain[32], "", 99), nullptr);
  EXPECT_EQ(g_route_hops, kRouteNone);
  route_cache_free();
}

TEST_F(Routes, TheJumpPointOfAnObjectIsItsFirstHopsStatic) {
  DynamicObject* o = spawn("STINGRAY");
  // The regions are not loaded: stand-ins for the statics of Earth's items.
  std::vector<SpaceObject> statics(static_cast<size_t>(earth_->nav_count));
  for (int i = 0; i < earth_->nav_count; ++i) earth_->nav_items[i].static_object = &statics[static_cast<size_t>(i)];
  const int gate = 11 - earth_->first_location_id;  // GATE-MARS
  EXPECT_EQ(object_route_jump_point(o, earth_, centauri_), &statics[gate]);
  EXPECT_EQ(o->route_hop, earth_->index);
  EXPECT_EQ(o->route_state, 0);
  EXPECT_EQ(g_routes, nullptr) << "released";
  EXPECT_EQ(object_route_jump_point(o, earth_, &g_regions[g_null_region]), nullptr);
  // The statics are local, so the items must let go of them before the vector dies.
  for (int i = 0; i < earth_->nav_count; ++i) earth_->nav_items[i].static_object = nullptr;
}

TEST_F(Routes, TheNearestBaseIsFoundAcrossRegionsAfterAnotherSearch) {
  DynamicObject* o = spawn("STINGRAY");
  o->race = 1;
  o->region = earth_;
  // A region list of its own: Centauri first (three hops), then XC1 (two).
  g_active_regions = centauri_;
  centauri_->next = xc1_;
  xc1_->next = nullptr;
  DynamicObject* far = base_in(centauri_, "BASE", 1);
  DynamicObject* enemy = base_in(xc1_, "BASE", 10);
  DynamicObject* near = base_in(xc1_, "BASE", 1);
  (void)enemy;
  // An unrelated search leaves its path marked.
  route_marks_clear();
  // Marks left by this search must not stop the base search from passing through the same regions.
  ASSERT_NE(route_find_or_build(mars_, xc1_, "", 32), nullptr);
  const int base_type = g_class_records[type_of("BASE")].type;
  EXPECT_EQ(object_nearest_base(o, base_type, -1, -1), near) << "the shorter route wins; the enemy base is passed";
  far->state = 0;
  near->derelict = 1;
  // A dead base and a derelict one are both passed over, and the one left belongs to race 10.
  EXPECT_EQ(object_nearest_base(o, base_type, -1, -1), nullptr);
  far->state = kObjectAlive;
  // The wanted type may stand in any of the three places; -1 leaves a place unused.
  EXPECT_EQ(object_nearest_base(o, -1, base_type, -1), far);
  o->region = centauri_;
  EXPECT_EQ(object_nearest_base(o, -1, -1, base_type), far) << "in its own region at once";
  centauri_->next = nullptr;
}

TEST_F(Routes, ARouteHeldForEverStopsCountingAtTheTop) {
  Route* r = route_find(earth_, mars_);
  // The first call takes the count to 32767 and the second leaves it there instead of wrapping.
  r->references = 32766;
  route_find(earth_, mars_);
  route_find(earth_, mars_);
  EXPECT_EQ(r->references, 32767);
}

TEST_F(Routes, TheChartsNameSetsTheCourse) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "STINGRAY");
  g_current_craft = ship;
  ship->region = earth_;
  ship->control_mode = 0x07;
  struct Row {
    const char* name;
    int found;
  };
  // Dashes go, a "Z" follows, case does not count; "POLARIS" names lose their sixth and seventh
  // characters.
  const Row table[] = {{"CEN-TAURI", 1}, {"centauri", 1}, {"MARS", 1}, {"CENTAURIZ", 0}, {"POLARXIS1", 0},
                       {"NOWHERE", 0},   {"EARTH", 0}};
  // CENTAURIZ fails because it gains a second Z. EARTH becomes EARTHZ, the region the ship is
  // already in, and no route leads there.
  for (const Row& row : table) {
    posts().clear();
    ship->order = 0;
    set_course_to_region(earth_, row.name);
    EXPECT_EQ(posts().size(), 1u) << row.name;
    // EXPECT_EQ does not end the test, so an empty list must be skipped before posts()[0] is read.
    if (posts().empty()) continue;
    if (row.found) {
      EXPECT_EQ(posts()[0], "4 DHV82ANO DHV82ANO.WAV 500") << row.name;
      EXPECT_EQ(ship->order, 13);
      EXPECT_EQ(ship->action, kActionCollide);
      EXPECT_EQ(ship->route_hop, earth_->index);
      // From 0x07 the two low bits are cleared and 0x04 stays.
      EXPECT_EQ(ship->control_mode, 0x04);
      EXPECT_EQ(ship->fly_to_target, 1);
      EXPECT_EQ(ship->nav_display_on, 1);
    } else {
      EXPECT_EQ(posts()[0], "4 DHV82BNO DHV82BNO.WAV 500") << row.name;
      EXPECT_EQ(ship->order, 0);
    }
  }
  set_course_to_region(earth_, "CEN-TAURI");
  EXPECT_EQ(ship->route_destination, centauri_->index);
  EXPECT_EQ(g_routes, nullptr) << "released";
  // A region named with POLARIS: its locale name is the shortened one.
  const char* saved = xc1_->locale_name;
  xc1_->locale_name = "POLARZ";
  posts().clear();
  set_course_to_region(earth_, "POLARIS");
  EXPECT_EQ(posts().at(0), "4 DHV82ANO DHV82ANO.WAV 500");
  EXPECT_EQ(ship->route_destination, xc1_->index);
  xc1_->locale_name = saved;
  // A name past any region name's length is cut, not overrun.
  set_course_to_region(earth_, std::string(4000, '-').c_str());
  g_current_craft = nullptr;
}

}  // namespace
