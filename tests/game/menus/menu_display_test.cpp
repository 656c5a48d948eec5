// The cockpit displays' menus over the starter world: the display bytes each NID, tactical scan
// and CVD line writes, the navigation target chooser's lines and preset, the probe selector, the
// missile lists and the camera a picked missile gets, and the tactical map's filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kDisplayTexts[] =
    "MENU_NID NID|-|OFF|RADAR|ROUTE|PROBE@|LOCATION|TARGET@|NAV CHART\n"
    "MENU_NAV_TARGETS %s 100% %d TARGETS|-|PLANETS@|MOONS@|NAVIGATION@|HAZARDS@\n"
    "MENU_PROBE_SELECT PROBES|-|P1|P2|P3|P4|P5|P6|P7|P8|P9|P10\n"
    "MENU_TACSCAN TACSCAN|-|OFF|TARGET@\n"
    "MENU_CVD CVD|-|OFF|STATUS|TARGET|LAUNCH|CREW@|CRAFT@|CRAFT LIST|MISSION|FILTER\n"
    "MENU_CVD_SHIP CRAFT|-|1|2|3|4|5|6|7|8|9|10|11|12\n"
    "MENU_CVD_PERSON_CLASS CREW|-|OFFICERS@|PILOTS@\n"
    "MENU_OFFICER OFFICERS|-|1|2|3|4|5|6|7|8|9\n"
    "MENU_PILOT PILOTS|-|1|2|3|4|5|6|7|8\n";

// c_ is the player's ship, whose display bytes the tests read after a pick. flags_ and filter_
// keep the two map words as they were before the test, because the filter test overwrites both
// completely.
class DisplayMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    language_clear();
    // The stream's length is the array's size less one, so the loader never reads the terminating
    // zero as part of the last menu's text. The const_cast is only there for fmemopen's signature;
    // the mode "rb" does not write.
    FILE* f = fmemopen(const_cast<char*>(kDisplayTexts), sizeof kDisplayTexts - 1, "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    clear_recent_lists();
    menu_order_context_clear();
    g_current_craft = ship_craft_;
    c_ = ship_craft_;
    c_->nav_page = c_->nav_row = c_->nav_display_on = 0;
    c_->left_page = c_->left_column = c_->left_row = c_->left_display_on = 0;
    c_->radar_display_on = 0;
    c_->active_display = 0;
    flags_ = g_tacops_flags;
    filter_ = g_tacops_contact_filter;
    g_view_region = nullptr;
    g_view_object = nullptr;
    g_radar_count = 0;
  }
  // Menus close while the world they were built from still exists, and the recent lists are
  // emptied because tests put objects of this world on them. MenuWorld::TearDown therefore comes
  // last. The radar count is left at -1, the value that asks for a new contact list.
  void TearDown() override {
    close_all_menus();
    g_tacops_flags = flags_;
    g_tacops_contact_filter = filter_;
    tacops_reset();
    scene_reset();
    g_view_region = nullptr;
    g_view_object = nullptr;
    g_radar_count = -1;
    clear_recent_lists();
    menu_order_context_clear();
    language_clear();
    MenuWorld::TearDown();
  }
  // Keeps only lines that can be picked, so the title and separators drop out and entry 0 is the
  // first pickable line. A null menu gives an empty list.
  static Lines lines(const PopupMenu* m) {
    Lines list;
    for (int i = 0; m && i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].kind == kMenuItemSelectable) list.push_back(m->items[static_cast<size_t>(i)].text);
    return list;
  }
  // A pick as the engine delivers it: remembered, then handed to the menu's procedure.
  static PopupMenu* choose(PopupMenu* m, int n) {
    // result points to where a menu remembers its last choice and is null for a menu that keeps
    // none. A test that calls the procedure without choose skips this store.
    if (m->result) *m->result = n;
    return m->proc(m, n);
  }
  // current_item is an index into items, title included, while the tests compare pick numbers, so
  // the index is turned into the line's number. A menu with no current line, or no menu, gives 0.
  static int current_line(const PopupMenu* m) {
    return m && m->current_item >= 0 ? m->items[static_cast<size_t>(m->current_item)].number : 0;
  }
  // The pointer leads into the menu's own items, so it holds only while that menu is open. A
  // number that no line has gives null.
  static const MenuItem* line(const PopupMenu* m, int number) {
    for (int i = 0; i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].number == number) return &m->items[static_cast<size_t>(i)];
    return nullptr;
  }
  // A guided missile in the region, from the owner at the target.
  DynamicObject* missile(RegionRecord* r, const Vec3& at, DynamicObject* owner, SpaceObject* target) {
    // The owner and the target decide which missile list shows it: the player's ship as owner puts
    // it under launched, as target under incoming. The target may be null.
    DynamicObject* m = flying(r, "TORP1", at);
    m->owner = owner;
    m->target = target;
    return m;
  }
  CraftRecord* c_ = nullptr;
  uint32_t flags_ = 0, filter_ = 0;
};

// ---- NID, tactical scan, CVD ----

TEST_F(DisplayMenus, NidLinesSetTheModeAndOpenTheirChoosers) {
  struct Case {
    int item;
    int mode;       // the NID mode after, -1 unchanged
    int on;         // the NID on byte after
    MenuProc child; // the chooser opened, null: the chain closed
  };
  const MenuProc closed = nullptr;
  const Case cases[] = {
      {1, -1, 0, closed}, {2, 0, 1, closed}, {3, 1, 1, closed}, {4, 2, 1, menu_probe_select},
      {5, 3, 1, closed},  {6, -1, 1, menu_nav_targets}, {7, -1, 1, closed},
  };
  for (const Case& c : cases) {
    close_all_menus();
    drain_keys();
    // 9 is none of the modes the lines write, so a mode left unchanged can be told from one
    // written as 0. The on byte and the active display likewise start at values that opening the
    // menu must change.
    c_->nav_page = 9;
    c_->nav_display_on = 0;
    c_->active_display = 2;
    PopupMenu* nid = menu_nid(nullptr, 0);
    ASSERT_EQ(g_menu_chain, nid);
    EXPECT_EQ(c_->nav_display_on, 1) << c.item;
    EXPECT_EQ(c_->active_display, 1) << c.item;
    menu_nid(nid, c.item);
    EXPECT_EQ(c_->nav_page, c.mode < 0 ? 9 : c.mode) << c.item;
    EXPECT_EQ(c_->nav_display_on, c.on) << c.item;
    if (c.child) {
      ASSERT_EQ(g_menu_chain, nid) << c.item;
      ASSERT_NE(nid->child, nullptr) << c.item;
      EXPECT_EQ(nid->child->proc, c.child) << c.item;
    } else {
      EXPECT_EQ(g_menu_chain, nullptr) << c.item;
    }
    EXPECT_EQ(next_key(), c.item == 7 ? 249 : 0) << c.item;
  }
  close_all_menus();
  PopupMenu* nid = menu_nid(nullptr, 0);
  // The menu has seven lines. A number past them changes nothing: the procedure hands back the
  // same menu and the chain stays open.
  EXPECT_EQ(menu_nid(nid, 8), nid);
  EXPECT_EQ(g_menu_chain, nid);
}

TEST_F(DisplayMenus, NavTargetsFromTheNidOfferNoNothingAndFillOnlyTheRegionName) {
  PopupMenu* nid = menu_nid(nullptr, 0);
  menu_nid(nid, 6);
  EXPECT_EQ(pending_order, kPendingSelectTarget);
  EXPECT_EQ(order_region, earth_);
  PopupMenu* nav = nid->child;
  ASSERT_NE(nav, nullptr);
  // Only the %s is replaced. The rest of the loaded title, "100% %d TARGETS", stays as literal
  // text, so this string must not be run through a printf-style format again.
  EXPECT_EQ(nav->items[0].text, "EARTH 100% %d TARGETS");
  EXPECT_EQ(lines(nav), (Lines{"PLANETS", "MOONS", "NAVIGATION", "HAZARDS", "Recently Observed", "Priority Items"}));
  EXPECT_EQ(line(nav, 5)->submenu_mark, 1);
  close_all_menus();
  // An order that can go without a target offers Nothing.
  for (int order : {kPendingAttack, kPendingDeliverTo}) {
    pending_order = order;
    PopupMenu* m = menu_nav_targets(nullptr, 0);
    EXPECT_EQ(lines(m).back(), "Nothing (disable)") << order;
    close_all_menus();
  }
  pending_order = kPendingCollect;
  EXPECT_EQ(lines(menu_nav_targets(nullptr, 0)).size(), 6u);
}

// A region name from the world's data with the menu's line marks in it: the title stays one
// line, so every pick still lands on the line it names.
TEST_F(DisplayMenus, NavTargetsTitleKeepsARegionNameWithLineMarksOnOneLine) {
  // The underscore and the | each become a blank, and 0xDD with the Z after it leaves one blank in
  // all. That blank and the one in the menu text make the two before 100%. The hex escape ends at
  // Z because Z is no hex digit.
  const char* const own_name = std::exchange(earth_->locale_name, "NEW_TERRA|EAST\xDDZ");
  pending_order = kPendingSelectTarget;
  order_region = earth_;
  PopupMenu* nav = menu_nav_targets(nullptr, 0);
  // The region belongs to the shared world, so its name goes back as soon as the menu is built,
  // before a failed ASSERT could leave the test early.
  earth_->locale_name = own_name;
  EXPECT_EQ(nav->items[0].text, "NEW TERRA EAST  100% %d TARGETS");
  EXPECT_EQ(lines(nav), (Lines{"PLANETS", "MOONS", "NAVIGATION", "HAZARDS", "Recently Observed", "Priority Items"}));
  ASSERT_NE(line(nav, 5), nullptr);
  EXPECT_EQ(line(nav, 5)->text, "Recently Observed") << "a pick of line 5 opens what it shows";
  close_all_menus();
}

TEST_F(DisplayMenus, NavTargetsPresetRecentlyObservedOnlyForAnObjectThatIsNotDynamic) {
  pending_order = kPendingSelectTarget;
  order_region = earth_;
  DynamicObject* ship = flying(earth_, "RAIDER", Vec3{500000, 0, 0});
  object_list_push_front(kListRecentObserved, ship);
  EXPECT_NE(current_line(menu_nav_targets(nullptr, 0)), 5) << "a dynamic object alone";
  close_all_menus();
  // Static, because the recent list still refers to it if the test ends early, until TearDown
  // clears the lists.
  static SpaceObject beacon;  // no dynamic flag
  object_list_push_front(kListRecentObserved, &beacon);
  PopupMenu* nav = menu_nav_targets(nullptr, 0);
  // The ship is still on the list behind the beacon, so a dynamic object there does not prevent
  // the preset.
  EXPECT_EQ(current_line(nav), 5);
  // The categories open the category chooser, the lists their own; as the pointer back on the
  // menu does, each pick first closes the chooser the last one opened.
  auto pick = [&](int item) {
    // Deleting a null child does nothing, which covers the first pick. Later picks rely on a
    // deleted menu clearing the link in its parent; otherwise the next call would delete the same
    // child twice.
    delete nav->child;
    return menu_nav_targets(nav, item);
  };
  pick(3);
  EXPECT_EQ(target_category, 2);
  pick(5);
  EXPECT_EQ(recent_filter, 1);
  recent_filter = 0;
  pick(6);
  EXPECT_EQ(recent_filter, 1);
  EXPECT_EQ(priority_mode, 4);
  EXPECT_EQ(g_menu_chain, nav);
  EXPECT_EQ(pick(8), nav);
  order_target = ship;
  pick(7);
  EXPECT_EQ(order_target, nullptr);
  EXPECT_EQ(g_menu_chain, nullptr);
  clear_recent_lists();
}

TEST_F(DisplayMenus, TheProbeSelectorFollowsTheNidProbeOnlyInProbeMode) {
  c_->nav_page = 2;
  c_->nav_row = 6;
  PopupMenu* probes = menu_probe_select(nullptr, 0);
  EXPECT_EQ(current_line(probes), 7);
  choose(probes, 3);
  EXPECT_EQ(c_->nav_row, 2);
  EXPECT_EQ(probe_index, 2);
  EXPECT_EQ(menu_probe_select(probes, 11), probes);
  EXPECT_EQ(probe_index, 2);
  close_all_menus();
  c_->nav_page = 0;
  c_->nav_row = 6;
  probes = menu_probe_select(nullptr, 0);
  EXPECT_EQ(current_line(probes), 3) << "the last choice";
  menu_probe_select(probes, 10);
  EXPECT_EQ(c_->nav_row, 6);
  EXPECT_EQ(probe_index, 9);
}

TEST_F(DisplayMenus, TheTacticalScanComesOnAndChoosesATarget) {
  c_->active_display = 2;
  PopupMenu* scan = menu_tacscan(nullptr, 0);
  EXPECT_EQ(c_->radar_display_on, 1);
  EXPECT_EQ(c_->active_display, 0);
  EXPECT_EQ(menu_tacscan(scan, 3), scan);
  menu_tacscan(scan, 2);
  EXPECT_EQ(pending_order, kPendingSelectTarget);
  EXPECT_EQ(order_region, earth_);
  EXPECT_EQ(g_menu_chain, scan);
  menu_tacscan(scan, 1);
  EXPECT_EQ(c_->radar_display_on, 0);
  EXPECT_EQ(g_menu_chain, nullptr);
}

TEST_F(DisplayMenus, CvdLinesSetThePageAndTheSubjectMenusTheirBytes) {
  const int pages[] = {-1, 0, 1, 3, 4, 5, 6, 7, 8};
  for (int item = 1; item <= 9; ++item) {
    close_all_menus();
    c_->left_page = 99;
    c_->left_display_on = 0;
    c_->active_display = 0;
    PopupMenu* cvd = menu_cvd(nullptr, 0);
    EXPECT_EQ(c_->left_display_on, 1);
    // active_display names the display opened last: 0 for the tactical scan, 1 for the NID and 2
    // for the CVD.
    EXPECT_EQ(c_->active_display, 2);
    menu_cvd(cvd, item);
    EXPECT_EQ(c_->left_page, pages[item - 1] < 0 ? 99 : pages[item - 1]) << item;
    EXPECT_EQ(c_->left_display_on, item == 1 ? 0 : 1) << item;
    const bool submenu = item == 5 || item == 6;
    EXPECT_EQ(g_menu_chain != nullptr, submenu) << item;
    if (submenu) {
      EXPECT_EQ(cvd->child->proc, item == 5 ? menu_cvd_person_class : menu_cvd_ship);
    }
  }
  close_all_menus();
  struct Subject {
    MenuProc proc;
    int lines;
  };
  for (const Subject& s : {Subject{menu_cvd_ship, 12}, Subject{menu_cvd_officer, 9}, Subject{menu_cvd_pilot, 8}}) {
    PopupMenu* m = s.proc(nullptr, 0);
    EXPECT_EQ(s.proc(m, s.lines + 1), m);
    EXPECT_EQ(g_menu_chain, m);
    s.proc(m, s.lines);
    EXPECT_EQ(c_->left_row, s.lines - 1);
    EXPECT_EQ(g_menu_chain, nullptr);
  }
  PopupMenu* crew = menu_cvd_person_class(nullptr, 0);
  menu_cvd_person_class(crew, 2);
  EXPECT_EQ(c_->left_column, 1);
  EXPECT_EQ(crew->child->proc, menu_cvd_pilot);
  delete crew->child;  // as a press back on the class menu closes it
  menu_cvd_person_class(crew, 1);
  EXPECT_EQ(c_->left_column, 0);
  EXPECT_EQ(crew->child->proc, menu_cvd_officer);
  EXPECT_EQ(menu_cvd_person_class(crew, 3), crew);
}

// ---- missiles ----

TEST_F(DisplayMenus, TheMissileListsHoldTheOwnAndIncomingMissilesOfTheUpdatedRegions) {
  earth_->activity_flags |= kRegionUpdated;
  mars_->activity_flags |= kRegionUpdated;
  DynamicObject* raider = flying(earth_, "RAIDER", Vec3{400000, 0, 0});
  DynamicObject* far_raider = flying(mars_, "RAIDER", Vec3{0, 0, 0});
  // Ours at a raider 30000 units off; a raider's at us; ours at a raider of another region;
  // ours without a target; a raider's at a raider (neither list).
  DynamicObject* ours = missile(earth_, Vec3{370000, 0, 0}, ship_craft_, raider);
  DynamicObject* theirs = missile(earth_, Vec3{100000, 250000, 0}, raider, ship_craft_);
  DynamicObject* across = missile(mars_, Vec3{1000, 0, 0}, ship_craft_, raider);
  DynamicObject* blind = missile(mars_, Vec3{2000, 0, 0}, ship_craft_, nullptr);
  missile(earth_, Vec3{0, 5000, 0}, raider, far_raider);
  const DynamicObject* const listed[] = {ours, theirs, across, blind};
  std::string name_of[4];
  for (int i = 0; i < 4; ++i) name_of[i] = object_name(listed[i]);
  const std::string ship = object_name(ship_craft_), target = object_name(raider), attacker = object_name(raider);
  // The expected range is the gap along x between the raider at 400000 and the missile at 370000.
  char range[kDistanceText];
  format_distance(range, nullptr, 30000);
  char close_range[kDistanceText];
  const Vec3 d = vec_sub(ship_craft_->position, theirs->position);
  format_distance(close_range, nullptr, static_cast<int32_t>(vec_length(d.x, d.y, d.z)));
  PopupMenu* launched = menu_track_launched(nullptr, 0);
  EXPECT_EQ(launched->items[0].text, "Track Launched Missile");
  // Tabs part the six columns: region, missile, owner, arrow, target, range. A range appears only
  // when missile and target share a region, but the last tab stays so that the columns still
  // match. A missile without a target shows UNKNOWN.
  EXPECT_EQ(lines(launched), (Lines{"EARTH\t" + name_of[0] + "\t" + ship + "\t - > \t" + target + " \tRANGE: " + range,
                                    "MARS\t" + name_of[2] + "\t" + ship + "\t - > \t" + target + " \t",
                                    "MARS\t" + name_of[3] + "\t" + ship + "\t - > \tUNKNOWN \t"}));
  EXPECT_EQ(launched->column_count, 6);
  close_all_menus();
  EXPECT_EQ(lines(menu_track_incoming(nullptr, 0)),
            (Lines{"EARTH\t" + name_of[1] + "\t" + attacker + "\t - > \t" + ship + " \tRANGE: " + close_range}));
  close_all_menus();
  // A region the world did not update this run is not looked at; the lists can be empty.
  mars_->activity_flags &= static_cast<int16_t>(~kRegionUpdated);
  // With MARS out, only the missile in EARTH is left of the three launched ones.
  EXPECT_EQ(lines(menu_track_launched(nullptr, 0)).size(), 1u);
  close_all_menus();
  earth_->activity_flags &= static_cast<int16_t>(~kRegionUpdated);
  PopupMenu* none = menu_track_incoming(nullptr, 0);
  EXPECT_EQ(lines(none), Lines{});
  EXPECT_EQ(none->items[0].text, "Track Incoming Missile");
}

TEST_F(DisplayMenus, APickedMissileGetsTheCameraInItsRegion) {
  earth_->activity_flags |= kRegionUpdated;
  mars_->activity_flags |= kRegionUpdated;
  DynamicObject* raider = flying(mars_, "RAIDER", Vec3{0, 0, 0});
  DynamicObject* here = missile(earth_, Vec3{200000, 0, 0}, ship_craft_, nullptr);
  DynamicObject* there = missile(mars_, Vec3{1000, 0, 0}, ship_craft_, raider);
  // Status: Incoming first in its colour, then Launched.
  PopupMenu* status = menu_missile_status(nullptr, 0);
  EXPECT_EQ(lines(status), (Lines{"Incoming ", "Launched "}));
  EXPECT_EQ(line(status, 1)->colour, 79);
  EXPECT_EQ(line(status, 2)->colour, 10);
  menu_missile_status(status, 2);
  PopupMenu* launched = status->child;
  ASSERT_NE(launched, nullptr);
  EXPECT_EQ(launched->proc, menu_track_launched);
  EXPECT_EQ(menu_track_launched(launched, 0), launched);
  // Any value but -1 serves here; it shows whether the pick entered the map afresh, which sets the
  // count to -1.
  g_radar_count = 5;
  menu_track_launched(launched, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_view_region, mars_);
  EXPECT_EQ(g_radar_count, -1) << "the map entered afresh";
  EXPECT_EQ(g_view_object, there);
  EXPECT_EQ(g_external_camera, 1);
  EXPECT_EQ(g_external_view, 5);
  // One in the region already viewed: the camera moves, the map is not entered again.
  g_view_state = kViewBridge;
  g_view_region = earth_;
  g_radar_count = 5;  // entering the map would ask for a new contact list
  menu_track_launched(menu_track_launched(nullptr, 0), 1);
  EXPECT_EQ(g_view_object, here);
  EXPECT_EQ(g_view_region, earth_);
  EXPECT_EQ(g_view_state, kViewExternal);
  EXPECT_EQ(g_radar_count, 5);
  // Past the last line, or a missile gone while the menu was open: nothing is followed.
  g_view_object = nullptr;
  menu_track_launched(menu_track_launched(nullptr, 0), 3);
  EXPECT_EQ(g_view_object, nullptr);
  EXPECT_EQ(g_menu_chain, nullptr);
  PopupMenu* again = menu_track_launched(nullptr, 0);
  // State 0 makes the missile gone after its line was built. The line can still be picked, so the
  // procedure has to check the object at the pick, not only when it builds the list.
  there->state = 0;
  menu_track_launched(again, 2);
  EXPECT_EQ(g_view_object, nullptr);
  EXPECT_EQ(g_view_region, earth_);
}

// ---- the map's filter ----

TEST_F(DisplayMenus, EveryFilterLineFlipsItsBitAndTheContactListIsRebuilt) {
  struct Row {
    int item;
    const char* text;
    uint32_t* word;
    uint32_t bit;
    bool ticked_when_clear;
  };
  uint32_t* const f = &g_tacops_contact_filter;
  uint32_t* const t = &g_tacops_flags;
  const Row rows[] = {
      {2, "SPACE OBJECTS ", f, 1u << 12, false},  {3, "AIR OBJECTS ", f, 1u << 11, false},
      {4, "GROUND OBJECTS ", f, 1u << 10, false}, {5, "HOSTILES ", f, 1u << 13, false},
      {6, "FRIENDLIES ", f, 1u << 14, false},     {7, "THREATS ", f, 1u << 9, false},
      {8, "RADAR ", f, 1u << 8, false},           {9, "CELESTIAL ", f, 1u << 7, false},
      {10, "NAVIGATION ", f, 1u << 3, false},     {11, "STRATEGIC  ", f, 1u << 6, false},
      {12, "TACTICAL   ", f, 1u << 4, false},     {13, "CRAFT      ", f, 1u << 5, false},
      {14, "MISCELLANEOUS ", f, 1u << 0, false},  {15, "COMMAND CRAFT ", f, 1u << 16, false},
      {16, "IC 1-4        ", f, 1u << 17, false}, {17, "SC 1-4        ", f, 1u << 18, false},
      {18, "ATV 1-4       ", f, 1u << 19, false}, {19, "PRB 1-10      ", f, 1u << 20, false},
      {20, "DRN 1-4       ", f, 1u << 21, false}, {21, "PERSONNEL     ", f, 1u << 22, false},
      {22, "HIDE TTDS     ", t, 1u << 0, true},   {23, "HIDE OBJECTS  ", t, 1u << 1, true},
      {24, "TRAILS        ", t, 1u << 3, false},  {25, "CLOUDS        ", t, 1u << 8, false},
      {26, "GRIDLINES     ", t, 1u << 4, false},  {27, "WAYPOINTS     ", t, 1u << 5, false},
      {28, "RADAR SCANS   ", t, 1u << 6, false},  {29, "TARGET CAMERA ", t, 1u << 7, false},
      {30, "PLANET MAP    ", t, 1u << 2, false},
  };
  for (const Row& r : rows) {
    // Starting from all clear and from all set shows that a pick flips its own bit both ways and
    // leaves the other 31 as they were.
    for (const uint32_t start : {0u, 0xffffffffu}) {
      close_all_menus();
      g_tacops_contact_filter = g_tacops_flags = start;
      g_radar_count = 7;
      PopupMenu* m = menu_tacops_filter(nullptr, 0);
      const MenuItem* item = line(m, r.item);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text, r.text);
      EXPECT_EQ(item->box_mark, 1) << r.text;
      const bool set = start != 0;
      EXPECT_EQ(item->tick_mark, set != r.ticked_when_clear ? 1 : 0) << r.text << start;
      // The procedure is called by hand here, so the test itself makes the picked line current,
      // turning the item's pointer back into an index.
      m->current_item = static_cast<int>(item - m->items.data());
      EXPECT_EQ(menu_tacops_filter(m, r.item), m);
      EXPECT_EQ(*r.word, start ^ r.bit) << r.text;
      EXPECT_EQ((r.word == f ? g_tacops_flags : g_tacops_contact_filter), start) << "the other word stays";
      EXPECT_EQ(g_radar_count, -1) << r.text;
      // Read through the pointer taken before the pick: the tick changes in the open menu, which
      // is not built again.
      EXPECT_EQ(item->tick_mark, set != r.ticked_when_clear ? 0 : 1) << r.text;
      EXPECT_EQ(g_menu_chain, m);
    }
  }
  close_all_menus();
  // The palette line, 29 lines that flip a bit, and DONE.
  EXPECT_EQ(lines(menu_tacops_filter(nullptr, 0)).size(), 31u);
  close_all_menus();
}

TEST_F(DisplayMenus, TheFilterOpensThePaletteAndDoneLeavesTheContactsAlone) {
  g_radar_count = 7;
  const uint32_t before = g_tacops_flags;
  PopupMenu* m = menu_tacops_filter(nullptr, 0);
  EXPECT_EQ(line(m, 31)->text, "DONE");
  menu_tacops_filter(m, 31);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_radar_count, 7);
  EXPECT_EQ(g_tacops_flags, before);
  menu_tacops_filter(menu_tacops_filter(nullptr, 0), 1);
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_radar_count, -1);
  EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
  m = menu_tacops_filter(nullptr, 0);
  EXPECT_EQ(menu_tacops_filter(m, 32), m);
  // With a menu given, 0 does not build a new one; like 32, which is past the last line, it
  // changes nothing and returns the same menu.
  EXPECT_EQ(menu_tacops_filter(m, 0), m);
}

}  // namespace
