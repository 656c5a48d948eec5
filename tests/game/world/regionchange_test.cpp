// Moving objects between regions on the starter region graph: jumps through gates, wormholes and
// flux fields, the arrival point and its messages, the towed craft carried along, null space,
// probes, routes, what a region change resets in an own craft, and the hyperspace jump command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/palette.h"
#include "transit_fixture.h"
#include "world/names.h"
#include "world/orders.h"

namespace {

class Transit : public StarterRegions {
 protected:
  // What the background flash of a kind leaves: its step and a colour of its ramp that tells
  // the kinds apart.
  static std::pair<int, int> flash_of(int kind) {
    const int step = g_flash_step;
    uint8_t ramp[8];
    std::memcpy(ramp, g_flash_ramp, sizeof ramp);
    screen_flash(kind);
    const std::pair<int, int> mark{g_flash_step, g_flash_ramp[2]};
    g_flash_step = step;
    std::memcpy(g_flash_ramp, ramp, sizeof ramp);
    return mark;
  }
  static std::pair<int, int> flash_now() { return {g_flash_step, g_flash_ramp[2]}; }

  // The object lies beyond the item's static, 500000 to 1000000 past both rims along the
  // static's axis 0 and up to half that to the sides, facing away from it.
  static ::testing::AssertionResult beyond(const DynamicObject* o, const NavItem* at) {
    const SpaceObject* gate = at->static_object;
    const Vec3 off = vec_sub(o->position, gate->position);
    const Vec3 local = vec_unrotate(off, gate->placement);
    const int32_t rim = gate->radius + o->radius + 500000;
    constexpr int32_t kRounding = 2;  // a 2.30 rotation and its inverse may lose a unit
    if (local.x < rim - kRounding || local.x >= rim + 500000 + kRounding)
      return ::testing::AssertionFailure() << "out by " << local.x << " along, rim " << rim;
    for (int32_t side : {local.y, local.z})
      if (side < -kRounding || side > local.x / 2 + kRounding)
        return ::testing::AssertionFailure() << "out by " << side << " to the side";
    const Vec3 away = vec_normalize(off);
    const Vec3 axis = matrix_column(o->placement, 0);
    if (vec_dot_fixed(away.x, away.y, away.z, axis.x, axis.y, axis.z) < 0x3ff00000)
      return ::testing::AssertionFailure() << "not facing away from " << at->name1;
    return ::testing::AssertionSuccess();
  }
  static bool beyond_any(const DynamicObject* o, const RegionRecord* r) {
    for (int i = 0; i < r->nav_count; ++i)
      if (beyond(o, &r->nav_items[i])) return true;
    return false;
  }
  static uint32_t speed(const DynamicObject* o) { return vec_length(o->velocity.x, o->velocity.y, o->velocity.z); }

  RegionRecord* region(const char* name) { return region_find(name); }
};

// The Part's scenario: through the EARTHZ gate the capital ship comes out beyond the paired
// MARSZ gate, facing away, at its old speed, with the gate's flash, the arrival voice and the
// three arrival messages (all queued before them flushed).
TEST_F(Transit, TheCapitalShipComesOutBeyondThePairedGateFacingAwayAtItsSpeed) {
  const uint32_t before = speed(ship_craft_);
  transit_message(0, "an old message", nullptr, 1000);
  crt_srand(7);
  ASSERT_EQ(region_transit(ship_craft_, item(earth_, "GATE-MARS"), nullptr), 1);

  EXPECT_EQ(ship_craft_->region, mars_);
  EXPECT_TRUE(linked(mars_, ship_craft_));
  EXPECT_FALSE(linked(earth_, ship_craft_));
  EXPECT_TRUE(beyond(ship_craft_, item(mars_, "GATE-EARTH")));
  EXPECT_NEAR(speed(ship_craft_), before, 2);
  const Vec3 heading = vec_normalize(ship_craft_->velocity);
  const Vec3 axis = matrix_column(ship_craft_->placement, 0);
  EXPECT_GT(vec_dot_fixed(heading.x, heading.y, heading.z, axis.x, axis.y, axis.z), 0x3ff00000) << "flies ahead";
  EXPECT_EQ(ship_craft_->jump_timer, ship_craft_->object_class->jump_time_ms + 1500);

  EXPECT_EQ(flash_now(), flash_of(1));
  EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV8.WAV"});
  const std::vector<Said> expected = {{0, "an old message", "", 1000},
                                      {0, "DHV82CNO", "", 1000},
                                      {0, "SOL/MARS...", "", 1000},
                                      {0, "TRANSIT_QUAD_PREFIX ALPHA TRANSIT_QUAD_POSTFIX", "", 1000}};
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(general_channel(), (std::vector<std::string>{"DHV82CNO", "SOL/MARS...",
                                                         "TRANSIT_QUAD_PREFIX ALPHA TRANSIT_QUAD_POSTFIX"}))
      << "the window was flushed on the way";
  const std::string name = object_name(ship_craft_);
  EXPECT_EQ(log_lines(name + " has left EARTH"), 1);
  EXPECT_EQ(log_lines(name + " has entered MARS"), 1);
}

// The arrival point's three draws, in order: the distance R beyond both rims, then the two
// sides, each half of a draw modulo R; the offset (R, y, z) is turned by the gate's matrix. Of
// the generator's draws after the seed, exactly one run of three gives the point.
TEST_F(Transit, TheArrivalPointDrawsItsDistanceThenItsSides) {
  crt_srand(7);
  std::vector<int32_t> draws(400);
  for (int32_t& d : draws) d = crt_rand();
  crt_srand(7);
  ASSERT_EQ(region_transit(ship_craft_, item(earth_, "GATE-MARS"), nullptr), 1);
  const SpaceObject* gate = item(mars_, "GATE-EARTH")->static_object;
  int runs = 0;
  for (size_t i = 0; i + 2 < draws.size(); ++i) {
    const int32_t r = gate->radius + ship_craft_->radius + 500000 + draws[i] % 500000;
    const int32_t y = (draws[i + 1] % r) / 2, z = (draws[i + 2] % r) / 2;
    const Vec3 at = vec_add(gate->position, vec_rotate(Vec3{r, y, z}, gate->placement));
    runs += at.x == ship_craft_->position.x && at.y == ship_craft_->position.y && at.z == ship_craft_->position.z;
  }
  EXPECT_EQ(runs, 1);
}

// What the capital ship tows comes along to its tow position, facing the same point, linked
// both ways, and an own craft in tow takes over the tower's planet item and points.
TEST_F(Transit, ATowedCraftComesAlongToTheTowPositionLinkedBothWays) {
  DynamicObject* towed = flying(earth_, "INTERCEPTOR", Vec3{90000, 200000, 0}, kInterceptorFirst);
  ship_craft_->tow = towed;
  towed->towed_by = ship_craft_;
  ship_craft_->planet_nav_item = item(earth_, "EARTH");
  ship_craft_->destination_point = Vec3{1, 2, 3};
  ship_craft_->approach_point = Vec3{4, 5, 6};
  const NavItem* gate = item(mars_, "GATE-EARTH");

  ASSERT_EQ(region_transit(ship_craft_, item(earth_, "GATE-MARS"), nullptr), 1);
  EXPECT_EQ(towed->region, mars_);
  EXPECT_TRUE(linked(mars_, towed));
  EXPECT_FALSE(linked(earth_, towed));
  const Vec3 at = object_tow_position(ship_craft_);
  EXPECT_EQ(towed->position.x, at.x);
  EXPECT_EQ(towed->position.y, at.y);
  EXPECT_EQ(towed->position.z, at.z);
  // The ship faces the point as far beyond it as it lies beyond the gate; so does its tow.
  const Vec3 facing = vec_sub(vec_add(ship_craft_->position, ship_craft_->position), gate->static_object->position);
  const Vec3 toward = vec_normalize(vec_sub(facing, towed->position));
  const Vec3 axis = matrix_column(towed->placement, 0);
  EXPECT_GT(vec_dot_fixed(toward.x, toward.y, toward.z, axis.x, axis.y, axis.z), 0x3ff00000);
  EXPECT_EQ(ship_craft_->tow, towed);
  EXPECT_EQ(towed->towed_by, ship_craft_);
  const CraftRecord& craft = g_craft[kInterceptorFirst];
  EXPECT_EQ(craft.planet_nav_item, item(earth_, "EARTH"));
  EXPECT_EQ(craft.destination_point.z, 3);
  EXPECT_EQ(craft.approach_point.x, 4);
}

// Where each kind of jump item leads and where the craft comes out: by the link id the two ends
// share, else beyond a random item of the destination (logged).
TEST_F(Transit, JumpItemsLeadByTypeAndComeOutAtTheItemWithTheSameLinkId) {
  struct Row {
    const char* what;
    const char* from;
    const char* item;
    const char* home;       // the craft's home region, or null for where it starts
    const char* to;
    const char* ingress;    // null: a random item
    int flash;
    const char* logged;     // a line the debug log gets, or null
  };
  const Row rows[] = {
      {"a gate", "MARSZ", "GATE-EARTH", nullptr, "EARTHZ", "GATE-MARS", 1, nullptr},
      {"a wormhole", "XC1Z", "TUNNEL-CEN", nullptr, "CENTAURIZ", "TUNNEL-XC1", 3, nullptr},
      {"a flux field of one destination leads home", "EARTHZ", "EDDY", "MARSZ", "MARSZ", nullptr, 2,
       "could not find ingress point MARSZ:5"},
      {"a gate whose partner is missing", "CENTAURIZ", "GATE-SOL", nullptr, "MARSZ", nullptr, 1,
       "could not find ingress point MARSZ:3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RegionRecord* from = region_load(region(row.from), 1, 1);
    move_ship_to(from);
    if (row.home) ship_craft_->home_region = region(row.home);
    g_flash_step = 0;
    ASSERT_EQ(region_transit(ship_craft_, item(from, row.item), nullptr), 1);
    RegionRecord* to = region(row.to);
    EXPECT_EQ(ship_craft_->region, to);
    EXPECT_TRUE(linked(to, ship_craft_));
    if (row.ingress)
      EXPECT_TRUE(beyond(ship_craft_, item(to, row.ingress)));
    else
      EXPECT_TRUE(beyond_any(ship_craft_, to));
    EXPECT_EQ(flash_now(), flash_of(row.flash));
    if (row.logged) {
      EXPECT_EQ(log_lines(row.logged), 1);
    }
  }

  // A flux field of two destinations leads to either.
  std::set<std::string> reached;
  for (int seed = 1; seed <= 8; ++seed) {
    move_ship_to(mars_);
    crt_srand(seed);
    ASSERT_EQ(region_transit(ship_craft_, item(mars_, "RIFT"), nullptr), 1);
    reached.insert(ship_craft_->region->locale_name);
  }
  EXPECT_EQ(reached, (std::set<std::string>{"XC1Z", "CENTAURIZ"}));
}

// No name and no item: null space, which has no items, so the craft stands at its origin; the
// flight officer reports it with the warning voice.
TEST_F(Transit, NoNameAndNoItemLandsInNullSpaceWithBothMessages) {
  quiet();
  ASSERT_EQ(region_transit(ship_craft_, nullptr, nullptr), 1);
  RegionRecord* null_space = &g_regions[g_null_region];
  EXPECT_EQ(ship_craft_->region, null_space);
  EXPECT_TRUE(linked(null_space, ship_craft_));
  EXPECT_EQ(ship_craft_->position.x, 0);
  EXPECT_EQ(ship_craft_->position.y, 0);
  EXPECT_GT(matrix_column(ship_craft_->placement, 0).x, 0x3ff00000) << "facing along x";
  const std::vector<Said> expected = {{2, "TRANSIT_IN_NULLSPACE1", "DHV81TFO.WAV", 750},
                                      {2, "TRANSIT_IN_NULLSPACE2", "", 750}};
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV15.WAV"});
  EXPECT_EQ(log_lines("could not find ingress point NULSPACE:NULL sd"), 1);
  EXPECT_EQ(g_flash_step, 0) << "no item, no flash";
}

// A jump that ends where it began only says so; the craft is still placed anew.
TEST_F(Transit, AJumpIntoTheSameRegionReportsStillInOldRegion) {
  struct Row {
    const char* what;
    const char* item;
    const char* name;
  };
  for (const Row& row : {Row{"by name", nullptr, "EARTHZ"}, Row{"through a flux field home", "EDDY", nullptr}}) {
    SCOPED_TRACE(row.what);
    move_ship_to(earth_);
    const Vec3 was = ship_craft_->position;
    ASSERT_EQ(region_transit(ship_craft_, row.item ? item(earth_, row.item) : nullptr, row.name), 1);
    EXPECT_EQ(ship_craft_->region, earth_);
    EXPECT_TRUE(linked(earth_, ship_craft_));
    EXPECT_TRUE(beyond_any(ship_craft_, earth_));
    EXPECT_NE(ship_craft_->position.x, was.x);
    EXPECT_EQ(said(), std::vector<Said>{(Said{0, "TRANSIT_STILL_IN_OLD_REGION", "ALARM.WAV", 1000})});
    EXPECT_TRUE(queued_voices().empty());
  }
}

// An item that leads nowhere does nothing at all, and a name no region bears is logged and
// refused (the game does not end).
TEST_F(Transit, NothingHappensForAnItemThatLeadsNowhereOrANameNoRegionBears) {
  const Vec3 was = ship_craft_->position;
  quiet();
  EXPECT_EQ(region_transit(ship_craft_, item(earth_, "ASTCOMHQ"), nullptr), 0);
  EXPECT_EQ(region_transit(ship_craft_, nullptr, "PLUTOZ"), 0);
  EXPECT_EQ(ship_craft_->region, earth_);
  EXPECT_TRUE(linked(earth_, ship_craft_));
  EXPECT_EQ(ship_craft_->position.x, was.x);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(log_lines("no region PLUTOZ to jump to"), 1);
}

// A probe of the capital ship counts its jumps up to the range of its item and is derelict
// there; it halts after every jump and the navigator reports it.
TEST_F(Transit, AProbeCountsItsJumpsAndAtItsCapIsDerelictAndHalts) {
  struct Row {
    uint16_t item;
    int jumps_before, jumps_after;
    uint8_t derelict;
  };
  const Row rows[] = {{198, 2, 3, 0}, {198, 3, 4, 1}, {198, 4, 4, 1}, {197, 5, 6, 1}, {196, 6, 7, 0}, {196, 7, 8, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "item " << row.item << ", " << row.jumps_before << " jumps");
    DynamicObject* probe = flying(earth_, "PROBE", Vec3{50000, 0, 0});
    ProbeSlot& slot = ship_craft_->probes[3];
    slot.object = probe;
    slot.item = row.item;
    slot.jumps = row.jumps_before;
    quiet();
    ASSERT_EQ(region_transit(probe, item(earth_, "GATE-MARS"), nullptr), 1);
    EXPECT_EQ(probe->region, mars_);
    EXPECT_EQ(slot.jumps, row.jumps_after);
    EXPECT_EQ(probe->derelict, row.derelict);
    EXPECT_EQ(probe->action, kActionHalt);
    EXPECT_EQ(said(), std::vector<Said>{(Said{4, "DHV82KNO", "DHV82KNO.WAV", 500})});
    EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV17.WAV"});
    EXPECT_EQ(ship_craft_->region, earth_) << "the player's ship stays";
  }
}

// The capital ship on a route moves on to the next hop's jump point, which it targets and flies
// at; arriving, or finding no way on, ends the route.
TEST_F(Transit, TheCapitalShipOnARouteAdvancesItsHopAndTarget) {
  RegionRecord* centauri = region("CENTAURIZ");
  ship_craft_->route_destination = centauri->index;
  ship_craft_->nav_page = 1;
  ship_craft_->fly_to_target = 1;  // as a course set on the navigation chart leaves it, without a target
  ASSERT_EQ(region_transit(ship_craft_, item(earth_, "GATE-MARS"), nullptr), 1);
  EXPECT_EQ(ship_craft_->fly_to_target, 1) << "no target went with the jump";
  // Routes take gates and wormholes, not flux fields: on through XC1Z.
  SpaceObject* passage = item(mars_, "PASSAGE-XC1")->static_object;
  EXPECT_EQ(ship_craft_->nav_row, 1) << "the hop counted on the waypoint page";
  EXPECT_EQ(ship_craft_->route_state, 0);
  EXPECT_EQ(ship_craft_->route_hop, mars_->index);
  EXPECT_EQ(ship_craft_->nav_object, passage);
  EXPECT_EQ(ship_craft_->hud_target, passage);
  EXPECT_EQ(ship_craft_->active_display, 1);
  EXPECT_EQ(ship_craft_->action, kActionCollide);
  EXPECT_EQ(ship_craft_->route_destination, centauri->index);

  ASSERT_EQ(region_transit(ship_craft_, nullptr, "CENTAURIZ"), 1);
  EXPECT_EQ(ship_craft_->route_destination, -1) << "arrived";

  move_ship_to(earth_);
  ship_craft_->route_destination = static_cast<int16_t>(g_null_region);
  ASSERT_EQ(region_transit(ship_craft_, item(earth_, "GATE-MARS"), nullptr), 1);
  EXPECT_EQ(ship_craft_->route_destination, -1) << "no jump point of MARSZ leads on";
}

// What a region change does to the object and an own craft: statics of the old region are
// forgotten (the flight to target stays on: only F ends it), dynamic objects not, the displays,
// radar filter and mounts start afresh, the counters reset, the location is stored, the event
// runs and the map follows the player.
TEST_F(Transit, ARegionChangeResetsTheOwnCraftAndTheMapFollowsThePlayer) {
  DynamicObject* other = flying(earth_, "INTERCEPTOR", Vec3{500000, 0, 0});
  SpaceObject* gate = item(earth_, "GATE-MARS")->static_object;
  CraftRecord& s = *ship_craft_;
  object_set_target(&s, gate);
  s.fly_to_target = 1;
  s.goal = other;
  s.former_leader = other;
  s.ai_reference = other;
  s.nav_object = gate;
  s.hud_target = other;
  s.patrol_route = new SpaceObject*[3]{gate, gate, gate};
  s.patrol_route_count = 3;
  s.patrol_route_index = 1;
  s.hostile_hits = 5;
  s.radar_filter = kRadarFilterSurface | 0x2;
  s.radar_mode = 0;
  s.hud_style_775 = 0;
  for (int m = 0; m < kCapitalShipMounts; ++m) s.mounts[m].slot = 3;
  earth_->coverage_cache = mars_->coverage_cache = 9;
  g_player_ship->SetLocationName("");
  g_view_state = kViewTacticalMap;
  g_view_region = earth_;
  script_flags_clear();
  give_probe(&s, 2100, ProbeKeys{.region = mars_->index});

  object_change_region(&s, Vec3{7, 8, 9}, Vec3{7, 8, 1000}, earth_, mars_);
  EXPECT_EQ(s.target, nullptr) << "a static of the old region";
  EXPECT_EQ(s.fly_to_target, 1) << "the autopilot's engage flag stays";
  EXPECT_EQ(s.goal, other) << "a dynamic object is no static";
  EXPECT_EQ(s.former_leader, nullptr) << "not in the new region";
  EXPECT_EQ(s.ai_reference, nullptr);
  EXPECT_EQ(s.nav_object, nullptr);
  EXPECT_EQ(s.hud_target, nullptr);
  EXPECT_EQ(s.patrol_route, nullptr);
  EXPECT_EQ(s.patrol_route_count, 0);
  EXPECT_EQ(s.patrol_route_index, 0);
  EXPECT_EQ(s.hostile_hits, 0);
  EXPECT_EQ(s.radar_filter, kRadarFilterSpace | kRadarFilterOwn | 0x2);
  EXPECT_EQ(s.radar_mode, kRadarModeSpace);
  EXPECT_EQ(s.hud_style_775, 3);
  for (int m = 0; m < kCapitalShipMounts; ++m) EXPECT_EQ(s.mounts[m].slot, kMountEmpty) << m;
  EXPECT_EQ(earth_->coverage_cache, 0);
  EXPECT_EQ(mars_->coverage_cache, 0);
  EXPECT_STREQ(g_player_ship->LocationName(), "EARTH");
  EXPECT_EQ(s.position.z, 9);
  EXPECT_EQ(g_daylight_level, -1);
  EXPECT_EQ(g_radar_region, mars_) << "the radar list is rebuilt for the map's region";
  EXPECT_EQ(g_view_region, mars_);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
  EXPECT_TRUE(probe_seen(&s, kProbeRegion)) << "its handler for the region entered ran";
  object_set_ids(&s, 0, s.dynamic_id);
  script_flags_clear();
}

// A shuttle's mount is no weapon mount: it is not reset. An interceptor that climbs from a
// planet's surface into space radios that it is spacebound; going down it says nothing and its
// radar shows the surface.
TEST_F(Transit, ShuttleMountsStayAndAnInterceptorLeavingTheSurfaceRadiosIt) {
  CraftRecord* shuttle = static_cast<CraftRecord*>(flying(earth_, "SHUTTLE1", Vec3{}, kShuttleFirst));
  shuttle->mounts[0].slot = 3;
  object_change_region(shuttle, Vec3{}, Vec3{1000, 0, 0}, earth_, mars_);
  EXPECT_EQ(shuttle->mounts[0].slot, 3);

  RegionRecord* surface = region_load(region("EARTHP"), 1, 1);
  CraftRecord* interceptor = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{}, kInterceptorFirst));
  object_change_region(interceptor, Vec3{}, Vec3{1000, 0, 0}, earth_, surface);
  EXPECT_EQ(interceptor->radar_mode, 0);
  EXPECT_EQ(interceptor->radar_filter & kRadarFilterPlace, kRadarFilterSurface);
  EXPECT_EQ(radio_calls(1, "PILOT_SPACEBOUND"), 0);
  object_change_region(interceptor, Vec3{}, Vec3{1000, 0, 0}, surface, earth_);
  EXPECT_EQ(interceptor->radar_filter & kRadarFilterPlace, kRadarFilterSpace);
  EXPECT_EQ(radio_calls(1, "PILOT_SPACEBOUND"), 1);
}

// The developer's jump: with the debug log open, through the targeted jump point at once.
TEST_F(Transit, TheDebugJumpGoesThroughATargetedJumpPointOnly) {
  ship_craft_->hud_target = item(earth_, "ASTCOMHQ")->static_object;
  jump_via_target_debug();
  EXPECT_EQ(ship_craft_->region, earth_) << "a station is no jump point";

  ship_craft_->hud_target = item(earth_, "GATE-MARS")->static_object;
  FILE* log = g_log_file;
  g_log_file = nullptr;
  jump_via_target_debug();
  g_log_file = log;
  EXPECT_EQ(ship_craft_->region, earth_) << "not without the debug log";

  jump_via_target_debug();
  EXPECT_EQ(ship_craft_->region, mars_);
}

// The hyperspace jump command reports the first check that fails: the navigator and the
// research engineer at their stations, the drive aboard and the player in the capital ship,
// the engineer's level; then the engineer's report opens the jump, which needs a destination.
TEST_F(Transit, TheHyperspaceJumpReportsItsChecksInOrder) {
  struct Row {
    const char* what;
    bool in_interceptor, navigator_away, engineer_away, drive;
    int level;
    std::vector<Said> expected;
  };
  const Said missing{0, "TRANSIT_MISSING_HSD", "", 500};
  const std::vector<Row> rows = {
      {"both officers away", false, true, true, true, 90, {{0, "TRANSIT_NO_OFFSTATION", "", 500}}},
      {"the engineer away", false, false, true, true, 90, {{0, "TRANSIT_RE_OFFSTATION", "", 500}}},
      {"no drive aboard", false, false, false, false, 90, {missing}},
      {"in an interceptor, officers away and the drive aboard", true, true, true, true, 90, {missing}},
      {"the engineer at 74", false, false, false, true, 74, {{7, "DHV98XRE", "DHV98XRE.WAV", 500}}},
      {"the engineer at 75, no destination", false, false, false, true, 75,
       {{7, "DHV98YRE", "DHV98YRE.WAV", 500}, {4, "TRANSIT_HSD_NOT_SET", "ALARM.WAV", 1100}}},
  };
  CraftRecord* interceptor = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{}, kInterceptorFirst));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_player_ship->SetPersonPost(kNavigationOfficer, row.navigator_away ? kPostOffDuty : kPostOnStation);
    replace_person<OpenResearchEngineer>(kResearchEngineer, row.engineer_away ? kPostOffDuty : kPostOnStation)->level =
        static_cast<uint8_t>(row.level);
    g_player_ship->item_counts[331] = row.drive ? 1 : 0;
    g_current_craft = row.in_interceptor ? interceptor : ship_craft_;
    quiet();
    hsd_jump();
    EXPECT_EQ(said(), row.expected);
    EXPECT_EQ(ship_craft_->region, earth_);
  }
}

// An object whose tow links name itself changes region once, linked as it was.
TEST_F(Transit, AnObjectInTowOfItselfChangesRegionOnce) {
  DynamicObject* o = flying(earth_, "STINGRAY", Vec3{500000, 0, 0});
  o->tow = o;
  o->towed_by = o;
  object_change_region(o, Vec3{}, Vec3{1000, 0, 0}, earth_, mars_);
  EXPECT_EQ(o->region, mars_);
  EXPECT_TRUE(linked(mars_, o));
  EXPECT_FALSE(linked(earth_, o));
  EXPECT_EQ(o->tow, o);
}

// The objects each update met; the object that passes a gate into MARSZ during its own update,
// and the one taken out of the region meanwhile (as a craft taken aboard is).
std::vector<const DynamicObject*> g_updated;
DynamicObject* g_jumper = nullptr;
DynamicObject* g_taken = nullptr;
RegionRecord* g_jump_to = nullptr;
void jump_during_update(DynamicObject* o, int) {
  g_updated.push_back(o);
  if (o != g_jumper || o->region == g_jump_to) return;
  region_remove_object(o->region, g_taken, 1);
  object_change_region(o, Vec3{}, Vec3{1000, 0, 0}, o->region, g_jump_to);
}

// An object that changes region during its own update takes what it tows along, and the
// object after it leaves the region meanwhile. The rest of the old region still has its frame,
// the object taken out has none, and the region the others went to, updated later in the
// frame, runs neither again; the next frame runs them there once.
TEST_F(Transit, AnObjectLeavingInItsOwnUpdateIsUpdatedOnceAndItsOldRegionGoesOn) {
  DynamicObject* jumper = flying(earth_, "STINGRAY", Vec3{500000, 0, 0});
  DynamicObject* taken = flying(earth_, "STINGRAY", Vec3{510000, 0, 0});
  DynamicObject* towed = flying(earth_, "LACE", Vec3{520000, 0, 0});
  DynamicObject* last = flying(earth_, "NIGHTWING", Vec3{540000, 0, 0});
  jumper->tow = towed;
  towed->towed_by = jumper;
  ASSERT_LT(earth_->index, mars_->index);
  for (RegionRecord* r : {earth_, mars_}) r->activity_flags |= kRegionUpdated;
  std::vector<const DynamicObject*> before;  // every object of both regions, each once
  for (RegionRecord* r : {earth_, mars_})
    for (DynamicObject* o = r->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o != taken) before.push_back(o);
  const auto frame = [] {
    g_updated.clear();
    for (RegionRecord* r = g_active_regions; r; r = r->next)
      if (r->activity_flags & kRegionUpdated) region_update_objects(100, r);
  };
  g_jumper = jumper;
  g_taken = taken;
  g_jump_to = mars_;
  dynamic_update_set_hook(jump_during_update);
  frame();
  EXPECT_EQ(jumper->region, mars_);
  EXPECT_EQ(towed->region, mars_);
  EXPECT_EQ(towed->towed_by, jumper);
  for (const DynamicObject* o : before)
    EXPECT_EQ(std::count(g_updated.begin(), g_updated.end(), o), 1) << object_name(o);
  EXPECT_EQ(std::count(g_updated.begin(), g_updated.end(), last), 1);
  EXPECT_EQ(std::count(g_updated.begin(), g_updated.end(), taken), 0);
  frame();
  EXPECT_EQ(std::count(g_updated.begin(), g_updated.end(), jumper), 1) << "in MARSZ now";
  EXPECT_EQ(std::count(g_updated.begin(), g_updated.end(), towed), 1) << "by its tower";
  EXPECT_EQ(g_updated.size(), before.size());
  dynamic_update_set_hook(nullptr);
  g_jumper = g_taken = nullptr;
  dynamic_free(taken);
  delete taken;
}

// With a destination the ship jumps there by name, drops its cloak and shields, and the
// destination is used up. A stored name no region bears (twelve letters, no end mark) is
// refused and kept.
TEST_F(Transit, TheHyperspaceJumpTakesTheShipToItsDestination) {
  replace_person<OpenResearchEngineer>(kResearchEngineer, kPostOnStation)->level = 80;
  g_player_ship->SetPersonPost(kNavigationOfficer, kPostOnStation);
  g_player_ship->item_counts[331] = 1;
  std::memcpy(g_player_ship->jump_destination, "ABCDEFGHIJKL", 12);
  quiet();
  hsd_jump();
  EXPECT_EQ(ship_craft_->region, earth_);
  EXPECT_EQ(std::string(g_player_ship->jump_destination, 12), "ABCDEFGHIJKL");
  EXPECT_EQ(log_lines("no region ABCDEFGHIJKLZ to jump to"), 1);

  g_player_ship->ToggleJumpDestination("MARS");
  ship_craft_->shield_setting = 300;
  ship_craft_->shield_energy = 4000;
  ship_craft_->cloak_level = 127;
  quiet();
  hsd_jump();
  EXPECT_EQ(ship_craft_->region, mars_);
  EXPECT_STREQ(g_player_ship->JumpDestination(), "");
  EXPECT_EQ(ship_craft_->shield_setting, 0);
  EXPECT_EQ(ship_craft_->shield_energy, 0);
  EXPECT_LT(ship_craft_->cloak_level, 0) << "decloaking";
  const std::vector<Said> expected = {{7, "DHV98YRE", "DHV98YRE.WAV", 500},
                                      {8, "DHV87DTO", "DHV87DTO.WAV", 500},
                                      {0, "DHV82CNO", "", 1000},
                                      {0, "SOL/MARS...", "", 1000},
                                      {0, "TRANSIT_QUAD_PREFIX ALPHA TRANSIT_QUAD_POSTFIX", "", 1000},
                                      {4, "DHV82PNO", "DHV82PNO.WAV", 2000}};
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(general_channel(), (std::vector<std::string>{"DHV82CNO", "SOL/MARS...",
                                                         "TRANSIT_QUAD_PREFIX ALPHA TRANSIT_QUAD_POSTFIX"}));
  for (int officer : {7, 8}) EXPECT_EQ(g_comms_queue[officer], nullptr) << "flushed on the way";
}

}  // namespace
