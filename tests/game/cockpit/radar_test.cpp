/*
 * Builds radar contact lists for a bare region and checks which objects are admitted, in what
 * order and in what colour, then checks some head-up display texts and region choices. The radar
 * cases share the globals g_radar_contacts, g_radar_count and g_radar_region: a case places
 * objects in region_, sets the current craft's filter and mode, calls radar_build_contacts and
 * reads the entries below the count. A count of -1 marks the list stale, so a case that changes
 * its setup within the same region sets it before building again. Class flags and race relations
 * are global tables too, which is why the fixture saves them before a case and restores them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "menus/menus.h"
#include "shell/startup.h"
#include "tests/game/world/space_fixture.h"
#include "tests/ship/idx_fixture.h"
#include "world/alliance.h"
#include "world/names.h"
#include "world/world.h"

namespace {

// A bare region with the player in an interceptor; the class of every offered object gets the
// type flags a case asks for, and races and castes are neutral unless a case makes them else.
class Radar : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    // With -1 the first build of each case makes a new list, whatever an earlier case left behind;
    // 0 would instead stand for a list already built and empty.
    g_radar_count = -1;
    g_radar_region = nullptr;
    g_view_region = nullptr;
    g_view_state = 0;
    craft_ = own_craft(kInterceptorFirst, "INTERCEPTOR");
    g_current_craft = craft_;
    craft_->radar_filter = kRadarFilterTypes | kRadarFilterSpace;
    craft_->radar_mode = kRadarModeSpace;
    type_ = type_of("CARGO");
    // The class table outlives the case and object() overwrites this entry, so the old flags are
    // kept for TearDown.
    saved_flags_ = g_class_names[type_].type_flags;
    // The craft's own class stays off its radar, so that the lists hold the test's objects.
    craft_type_ = type_of("INTERCEPTOR");
    saved_craft_flags_ = std::exchange(g_class_names[craft_type_].type_flags, uint16_t{0});
    // make_friendly() and the colour cases write into this table; the whole of it is copied so
    // that TearDown need not know which entries changed.
    std::memcpy(relations_, g_race_relations, sizeof relations_);
  }
  void TearDown() override {
    std::memcpy(g_race_relations, relations_, sizeof relations_);
    g_class_names[type_].type_flags = saved_flags_;
    g_class_names[craft_type_].type_flags = saved_craft_flags_;
    g_view_state = 0;
    if (g_log_file) std::fclose(g_log_file);
    // The pointer is cleared after closing so that log_at() in a later case opens a new file
    // instead of writing to a closed one.
    g_log_file = nullptr;
    g_log_level = 0;
    StarterSpace::TearDown();
  }
  // An object of the test class with the type flags, scanned, of no interest to the craft.
  DynamicObject* object(uint16_t flags, const Vec3& at = Vec3{5000, 0, 0}) {
    // The flags belong to the class, not to the object: a later call with other flags also changes
    // what the objects spawned earlier in the same case show.
    g_class_names[type_].type_flags = flags;
    DynamicObject* o = spawn("CARGO", at);
    o->race = o->caste = 0;
    // An unscanned object takes colour 9 before the side is looked at, so the scan is completed
    // here to let the other rules show.
    o->scan_progress = kScanComplete;
    return o;
  }
  std::vector<SpaceObject*> listed() const {
    std::vector<SpaceObject*> list;
    // A stale count of -1 gives an empty list, as the loop does not run.
    for (int i = 0; i < g_radar_count; ++i) list.push_back(g_radar_contacts[i].object);
    return list;
  }
  void log_at(int level) {
    if (!g_log_file) g_log_file = std::tmpfile();
    g_log_level = level;
  }
  // Friendly one way from the craft: allied races, both of caste 11.
  void make_friendly(DynamicObject* o) {
    craft_->race = 3, o->race = 7;
    craft_->caste = o->caste = 11;
    // Only the entry from race 3 to race 7 is raised. The colour case sets the same entry to 120
    // and finds the object neither friendly nor hostile.
    g_race_relations[3][7] = 180;
    ASSERT_EQ(object_is_friendly(craft_, o), 1);
  }

  CraftRecord* craft_ = nullptr;
  int type_ = 0, craft_type_ = 0;
  uint16_t saved_flags_ = 0, saved_craft_flags_ = 0;
  uint8_t relations_[sizeof g_race_relations] = {};
};

// The admission filter refuses at its first failing rule; each row names what it shows.
TEST_F(Radar, TheFilterRefusesInItsOrder) {
  struct Row {
    const char* what;
    uint16_t flags;
    uint32_t filter;
    void (*prepare)(DynamicObject*);
    bool listed;
  };
  // The bits under 0x7000 are the domain and must meet first; then a type bit must meet. Flags
  // 0x1020 with filter 0x7010 share 0x1000 but no type bit, so the object is refused. Flags 0x1100
  // with filter 0x7100 also share 0x0100 and pass, yet 0x1300 with that filter is refused, because
  // with 0x0200 set the shared 0x0100 no longer counts; filter 0x7200 admits it.
  const Row rows[] = {
      {"craft in space", 0x1020, kRadarFilterTypes | kRadarFilterSpace, nullptr, true},
      {"no type flags", 0, 0xffffffff, nullptr, false},
      {"no shared domain", 0x0820, kRadarFilterTypes | kRadarFilterSpace, nullptr, false},
      {"no shared type bit", 0x1020, 0x7000 | 0x0010, nullptr, false},
      {"emissions alone admit", 0x1100, 0x7000 | 0x0100, nullptr, true},
      {"a missile's emissions do not", 0x1300, 0x7000 | 0x0100, nullptr, false},
      {"a missile matches as a missile", 0x1300, 0x7000 | 0x0200, nullptr, true},
      {"stage 29 shows", 0x1020, kRadarFilterTypes | kRadarFilterSpace, [](DynamicObject* o) { o->state = 29; }, true},
      {"stage 30 hides", 0x1020, kRadarFilterTypes | kRadarFilterSpace, [](DynamicObject* o) { o->state = 30; }, false},
      {"vanishing shows", 0x1020, kRadarFilterTypes | kRadarFilterSpace,
       [](DynamicObject* o) { o->state = kObjectVanished; }, true},
      {"cloaked hides", 0x1020, kRadarFilterTypes | kRadarFilterSpace, [](DynamicObject* o) { o->cloak_level = 127; }, false},
      {"cloak 126 shows", 0x1020, kRadarFilterTypes | kRadarFilterSpace, [](DynamicObject* o) { o->cloak_level = 126; }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DynamicObject* o = object(row.flags);
    if (row.prepare) row.prepare(o);
    craft_->radar_filter = row.filter;
    g_radar_count = -1;
    EXPECT_EQ(radar_build_contacts(&region_), 1);
    const std::vector<SpaceObject*> list = listed();
    EXPECT_EQ(std::find(list.begin(), list.end(), o) != list.end(), row.listed);
    // The object's own index has to agree with the list: it is negative while the object is not on
    // the radar.
    EXPECT_EQ(o->radar_contact >= 0, row.listed);
    // Each row's object leaves the region before it is freed, so the region's list holds no dead
    // pointer and the next row starts without it.
    region_remove_object(&region_, o, 1);
    dynamic_free(o);
    delete o;
  }
}

TEST_F(Radar, SidesNeedTheirFilterBits) {
  DynamicObject* friend_ = object(0x1020);
  make_friendly(friend_);
  DynamicObject* enemy = object(0x1020);
  object_mark_hostile(craft_, enemy);
  ASSERT_EQ(object_is_hostile(craft_, enemy), 1);
  craft_->radar_filter = kRadarFilterCraft | kRadarFilterSpace;
  radar_build_contacts(&region_);
  EXPECT_TRUE(listed().empty()) << "neither side bit";
  craft_->radar_filter |= kRadarFilterFriendly;
  // The region is unchanged, so without this the next call could keep the list built under the old
  // filter.
  g_radar_count = -1;
  radar_build_contacts(&region_);
  EXPECT_EQ(listed(), std::vector<SpaceObject*>{friend_});
  craft_->radar_filter |= kRadarFilterEnemy;
  g_radar_count = -1;
  radar_build_contacts(&region_);
  EXPECT_EQ(listed(), (std::vector<SpaceObject*>{friend_, enemy}));
}

// Destruction stages and cloaks show through the debug log: the stage from level 2, the
// cloak when the cloak detection works (the capital ship with the device, log level 2).
TEST_F(Radar, TheLogAndTheCloakDetectionShowHiddenObjects) {
  DynamicObject* burning = object(0x1020);
  burning->state = 30;
  log_at(1);
  radar_build_contacts(&region_);
  EXPECT_TRUE(listed().empty()) << "level 1";
  log_at(2);
  g_radar_count = -1;
  radar_build_contacts(&region_);
  EXPECT_EQ(listed(), std::vector<SpaceObject*>{burning}) << "level 2";

  burning->state = kObjectAlive;
  burning->cloak_level = 127;
  use_starter_databases();
  auto ship_holder = std::make_unique<PlayerShip>();
  PlayerShip& ship = *ship_holder;
  g_player_ship = &ship;
  CraftRecord* capital = own_craft(kCraftCapitalShip, "INTERCEPTOR");
  capital->radar_filter = craft_->radar_filter;
  g_current_craft = capital;
  g_radar_count = -1;
  radar_build_contacts(&region_);
  std::vector<SpaceObject*> list = listed();
  EXPECT_EQ(std::count(list.begin(), list.end(), burning), 0) << "no detection device";
  // Item 333 is the detection device; having one aboard, with the log level still 2, is what
  // brings the cloaked object onto the list.
  ship.item_counts[333] = 1;
  g_radar_count = -1;
  radar_build_contacts(&region_);
  list = listed();
  EXPECT_EQ(std::count(list.begin(), list.end(), burning), 1) << "detection works";
  // The global pointer is cleared before the ship is destroyed, so that it does not outlive its
  // target.
  g_player_ship = nullptr;
  ship_holder.reset();
  PlayerShip::FreeDatabases();
  set_idx_record_source(nullptr);
}

TEST_F(Radar, ColoursFollowTheirRulesInOrder) {
  DynamicObject* o = object(0x1020);
  CraftRecord* capital = &g_craft[kCraftCapitalShip];
  WeaponMount mounts[kCapitalShipMounts];
  struct Row {
    const char* what;
    uint16_t colour;
  };
  // Passes the object's real class flags. The later calls with 0x1220 hand the missile bit 0x0200
  // in directly, which leaves the class table alone.
  auto colour = [&] { return radar_contact_colour(o, object_type_flags(o)); };
  craft_->race = 3, o->race = 7;
  craft_->caste = o->caste = 11;
  g_race_relations[3][7] = 120;
  ASSERT_EQ(object_is_friendly(craft_, o) + object_is_hostile(craft_, o), 0);
  EXPECT_EQ(colour(), 9) << "neutral";
  make_friendly(o);
  o->craft_slot = 13;  // an own craft takes orders
  EXPECT_EQ(colour(), 10);
  o->craft_slot = -1;
  EXPECT_EQ(colour(), 101) << "friendly without orders";
  o->scan_progress = 0;
  // The object is still friendly here and would be 101; 9 shows that the missing scan decides
  // before the side does.
  EXPECT_EQ(colour(), 9) << "unscanned comes first";
  o->scan_progress = kScanComplete;
  // Takes the friendly relation away again, so that the hostile mark alone decides the next
  // colour.
  g_race_relations[3][7] = 120;
  object_mark_hostile(craft_, o);
  EXPECT_EQ(colour(), 4);
  EXPECT_EQ(radar_contact_colour(o, 0x1220), 15) << "missile or mine";
  o->derelict = 1;
  EXPECT_EQ(radar_contact_colour(o, 0x1220), 7) << "crippled";
  o->derelict = 0;
  o->disabled = kObjectDisabled;
  EXPECT_EQ(radar_contact_colour(o, 0x1220), 8) << "disabled";
  // Both states are set now, and 8 rather than 7 shows that the later rule overrides the earlier
  // one.
  o->derelict = 1;
  EXPECT_EQ(radar_contact_colour(o, 0x1220), 8) << "disabled comes after crippled";
  craft_->tow = o;
  EXPECT_EQ(colour(), 11) << "the tow comes last";
  craft_->tow = nullptr;
  // A capital-ship mount 1-8 locked on it; mount 0 does not count.
  WeaponMount* const own_mounts = std::exchange(capital->mounts, mounts);
  capital->craft_slot = kCraftCapitalShip;
  g_current_craft = capital;
  mounts[0].locked_target = o;
  EXPECT_NE(colour(), 14);
  mounts[8].locked_target = o;
  EXPECT_EQ(colour(), 14);
  capital->tow = o;
  EXPECT_EQ(colour(), 11);
  capital->tow = nullptr;
  // The mounts array is local to this case, so the ship gets its own mounts back before the array
  // goes.
  capital->mounts = own_mounts;
  g_current_craft = craft_;
}

TEST_F(Radar, RecolouringAndMovingFollowTheObject) {
  DynamicObject* o = object(0x1020);
  radar_build_contacts(&region_);
  ASSERT_EQ(o->radar_contact, 0);
  EXPECT_NE(radar_contact_colour_at(0), 8);
  o->disabled = kObjectDisabled;
  // Updates the one contact in place; the list is not built again.
  radar_recolour_contact(o);
  EXPECT_EQ(radar_contact_colour_at(0), 8);
  // Moving the object also writes the new position into its contact, so the radar follows without
  // a rebuild.
  object_set_position(o, 1, 2, 3);
  EXPECT_EQ(g_radar_contacts[0].position.x, 1);
  EXPECT_EQ(g_radar_contacts[0].position.z, 3);
  EXPECT_EQ(radar_contact_colour_at(1), 0) << "past the count";
  EXPECT_EQ(radar_contact_colour_at(-1), 0);
}

TEST_F(Radar, AFullListStopsAt250InRegionOrder) {
  std::vector<DynamicObject*> all;
  for (int i = 0; i < 300; ++i) all.push_back(object(0x1020, Vec3{1000 * i, 0, 0}));
  // A build that runs into the limit returns 0, the same as a call that finds the list current;
  // the count of 250 shows that it did build.
  EXPECT_EQ(radar_build_contacts(&region_), 0);
  ASSERT_EQ(g_radar_count, kRadarContacts);
  const std::vector<SpaceObject*> list = listed();
  std::vector<SpaceObject*> in_order;
  // Walks the region's own list up to the same limit, leaving out the player's craft, whose class
  // flags are zero.
  for (RenderItem* i = region_.objects; i && in_order.size() < kRadarContacts; i = i->next)
    if (i != craft_) in_order.push_back(static_cast<SpaceObject*>(i));
  EXPECT_EQ(list, in_order);
  int beyond = 0;
  for (DynamicObject* o : all) beyond += o->radar_contact < 0;
  // 300 objects less the 250 listed leaves 50, each with a negative contact index.
  EXPECT_EQ(beyond, 50);
  EXPECT_EQ(radar_build_contacts(&region_), 0) << "current now";
}

TEST_F(Radar, AnEmptyRegionStaysBuiltAndANewRegionDropsTheOldTarget) {
  craft_->radar_filter = 0;  // nothing admitted
  EXPECT_EQ(radar_build_contacts(&region_), 1);
  EXPECT_EQ(g_radar_count, 0);
  EXPECT_EQ(g_radar_region, &region_);
  // A count of 0 for the same region is a finished list, so nothing is built again.
  EXPECT_EQ(radar_build_contacts(&region_), 0);

  DynamicObject* target = object(0x1020);
  craft_->hud_target = target;
  RegionRecord other{};
  region_record_clear(&other);
  EXPECT_EQ(radar_build_contacts(&other), 1);
  EXPECT_EQ(craft_->hud_target, nullptr);
  craft_->hud_target = target;
  EXPECT_EQ(radar_build_contacts(&region_), 1);
  EXPECT_EQ(craft_->hud_target, target) << "the target lies in the new region";
  // A stale list of the same region keeps a target elsewhere: only a new region drops it.
  target->region = &other;
  g_radar_count = -1;
  EXPECT_EQ(radar_build_contacts(&region_), 1);
  EXPECT_EQ(craft_->hud_target, target);
  // Put back before the case ends, since other is a local and the target outlives it.
  target->region = &region_;
  // The tactical map's region takes the place of the one asked for.
  g_view_region = &other;
  EXPECT_EQ(radar_build_contacts(&region_), 1);
  EXPECT_EQ(g_radar_region, &other);
  g_view_region = nullptr;
}

// SUL lists own assets in fixed colours, each under its filter bit, whatever their type flags.
TEST_F(Radar, OwnForcesModeListsTheAssets) {
  CraftRecord* capital = own_craft(kCraftCapitalShip, "INTERCEPTOR");
  CraftRecord* wing = own_craft(kInterceptorFirst + 1, "INTERCEPTOR");
  CraftRecord* shuttle = own_craft(kShuttleFirst, "INTERCEPTOR");
  CraftRecord* parked = own_craft(kShuttleFirst + 1, "INTERCEPTOR");
  // A craft with this status is left off even when the shuttle bit is set.
  parked->status = kCraftStatusAboard;
  DynamicObject* probe = object(0);
  capital->probes[4].object = probe;
  DynamicObject* drone = object(0);
  capital->drones[2] = drone;
  DynamicObject* team = object(0);
  team->roster_slot = 12;
  object(0x1020);  // no own asset
  craft_->radar_mode = kRadarModeOwnForces;
  // With the shuttle bit taken out the shuttle is missing from the expected list; once the bit is
  // back it stands at index 2, between the wing craft and the probe.
  craft_->radar_filter = kRadarFilterOwn & ~kRadarFilterOwnShuttles;
  EXPECT_EQ(radar_build_contacts(&region_), 1);
  std::vector<std::pair<SpaceObject*, int>> seen;
  for (int i = 0; i < g_radar_count; ++i) seen.push_back({g_radar_contacts[i].object, g_radar_contacts[i].colour});
  const std::vector<std::pair<SpaceObject*, int>> expected = {
      {capital, 9}, {wing, 11}, {probe, 15}, {drone, 7}, {team, 79}};
  EXPECT_EQ(seen, expected);
  craft_->radar_filter = kRadarFilterOwn;
  g_radar_count = -1;
  radar_build_contacts(&region_);
  EXPECT_EQ(g_radar_contacts[2].object, shuttle);
  EXPECT_EQ(g_radar_contacts[2].colour, 14);
}

TEST(HudTexts, FormatDistance) {
  struct Row {
    const char* prefix;
    int32_t units;
    const char* text;
  };
  // 31 units make one thousandth. Below 10000 thousandths three decimals are shown, from there on
  // one, cut and not rounded: 31 * 12345 gives 12345 and so 12.3, and 2147483647 / 31 gives
  // 69273666 and so 69273.6. A null prefix counts as empty.
  const Row rows[] = {{"", 0, "0.000"},
                      {"R:", 31000, "R:1.000"},
                      {nullptr, 31 * 9999, "9.999"},
                      {"", 310000, "10.0"},
                      {"", 31 * 12345, "12.3"},
                      {"R:", 2147483647, "R:69273.6"}};
  for (const Row& r : rows) {
    char out[kDistanceText];
    format_distance(out, r.prefix, r.units);
    EXPECT_STREQ(out, r.text) << r.units;
  }
}

// One trailing Z of either case is dropped, so BUZZ keeps its first. The cut to 31 characters
// comes before the look at the last one: of 39 A's and a Z, 31 A's remain.
TEST(HudTexts, NameWithoutZ) {
  EXPECT_STREQ(name_without_z("EARTHZ"), "EARTH");
  EXPECT_STREQ(name_without_z("Z"), "");
  EXPECT_STREQ(name_without_z("BUZZ"), "BUZ");
  EXPECT_STREQ(name_without_z("marsz"), "mars");
  EXPECT_STREQ(name_without_z(nullptr), "");
  const std::string forty(39, 'A');
  EXPECT_EQ(std::string(name_without_z((forty + "Z").c_str())), std::string(31, 'A')) << "cut at 31, then no Z to drop";
}

TEST_F(Radar, HudColourAndRegion) {
  craft_->hud_style_775 = 1;
  EXPECT_EQ(hud_colour(), 96);
  craft_->hud_style_775 = 7;
  EXPECT_EQ(hud_colour(), 15);
  EXPECT_EQ(hud_region(), &region_);
  RegionRecord remote{};
  g_view_region = &remote;
  EXPECT_EQ(hud_region(), &region_) << "only in the tactical map";
  g_view_state = kViewTacticalMap;
  EXPECT_EQ(hud_region(), &remote);
  g_view_region = nullptr;
  g_view_state = 0;
  // The capital ship's probe page wraps the probe slot.
  CraftRecord* capital = own_craft(kCraftCapitalShip, "INTERCEPTOR");
  g_current_craft = capital;
  capital->nav_page = 2;
  // The slots run from 0 to 9. The row is an unsigned byte, so a step back from 0 arrives as 255
  // and wraps to 9, while 10 wraps to 0 and 5 stays.
  for (auto [from, to] : {std::pair{255, 9}, std::pair{10, 0}, std::pair{5, 5}}) {
    capital->nav_row = static_cast<uint8_t>(from);
    // Called for its side effect: working out the region also writes the wrapped row back to the
    // craft.
    hud_region();
    EXPECT_EQ(capital->nav_row, to) << from;
  }
  // On another page the row is left as it is, even at 12, past the last probe slot.
  capital->nav_page = 1;
  capital->nav_row = 12;
  hud_region();
  EXPECT_EQ(capital->nav_row, 12);
}

}  // namespace
