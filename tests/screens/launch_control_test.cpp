// Launch control: the assignment, arming, engineer and pilot rules on a new ship, and on the
// built starter pictures the page of an interceptor, a shuttle and a craft away, its buttons
// and the roster's portraits.
#include "screens/launch_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/screentext.h"
#include "screens/tactical.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "starter_fixture.h"
#include "tests/ship/crew_fixture.h"

namespace {

constexpr int16_t kOffDuty = kPostOffDuty;

// Runs the rules directly on the crew world's ship, with no pictures or page involved, so the
// tests set posts and craft states by hand and read them back.
class LaunchRules : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    // The global only borrows the ship the fixture holds. It is set after the base SetUp, and
    // TearDown clears it before the base class takes its world down, so it never points at a ship
    // that is gone.
    g_player_ship = ship.get();
    // Nobody in a seat or readying a craft; the first two engineers on station.
    for (int i = 0; i < kPilots; ++i) ship->SetPersonPost(static_cast<int16_t>(kFirstPilot + i), kOffDuty);
    // The two posts must differ within the group: the engineer tests rely on those on station
    // being picked before those off duty.
    for (int i = 0; i < kTradeGroupSize; ++i)
      ship->SetPersonPost(static_cast<int16_t>(kFirstFlightEngineer + i), i < 2 ? kPostOnStation : kOffDuty);
    for (InterceptorRecord& c : ship->interceptors) c.state = kCraftReady;
  }
  void TearDown() override {
    g_player_ship = nullptr;
    CrewWorld::TearDown();
  }
  // Takes a plain int so that tests can pass sums such as kFirstPilot + 5 without a cast each
  // time.
  int16_t Post(int slot) { return ship->PersonPost(static_cast<int16_t>(slot)); }
  void AllEngineers(int16_t post) {
    for (int i = 0; i < kTradeGroupSize; ++i) ship->SetPersonPost(static_cast<int16_t>(kFirstFlightEngineer + i), post);
  }
};

TEST_F(LaunchRules, EntriesRunThroughInterceptorsShuttlesAndVehicles) {
  // Each kind has four craft, so entry 7 is craft 3 of kind 2. Entries outside 0 to 11 wrap round:
  // 12 is entry 0 again, and -1 is the last one, craft 3 of kind 3.
  const struct {
    int e, kind, craft;
  } cases[] = {{0, 1, 0}, {3, 1, 3}, {4, 2, 0}, {7, 2, 3}, {8, 3, 0}, {11, 3, 3}, {12, 1, 0}, {-1, 3, 3}};
  for (const auto& c : cases) {
    const LaunchEntry e = launch_entry(c.e);
    EXPECT_EQ(e.kind, c.kind) << c.e;
    EXPECT_EQ(e.craft, c.craft) << c.e;
  }
}

TEST_F(LaunchRules, TheAssignmentStepsModuloItsKindsCount) {
  // The last value of each kind shows its count: interceptors wrap after 6, shuttles after 8 and
  // vehicles after 3. For the damaged order, -2 + 1 is -1, which modulo 4 must come out as 3 and
  // not stay negative. An unassigned interceptor steps to 1, just as one with mission 0 does.
  const struct {
    int kind;
    int16_t from, to;
  } cases[] = {
      {kLaunchKindInterceptor, kMissionUnassigned, 1}, {kLaunchKindInterceptor, 6, 0}, {kLaunchKindInterceptor, 0, 1},
      {kLaunchKindShuttle, 8, 0},  {kLaunchKindShuttle, 3, 4}, {kLaunchKindAtv, 3, 0},
      {kLaunchKindAtv, 1, 2},      {kLaunchKindAtv, -2, 3},  // a damaged order steps into the range
  };
  for (const auto& c : cases) {
    const LaunchEntry e{c.kind, 2};
    // An interceptor keeps its assignment in mission, the other two kinds in order, so both the
    // setup and the reading back choose the field by kind.
    if (c.kind == kLaunchKindInterceptor) ship->interceptors[2].mission = c.from;
    if (c.kind == kLaunchKindShuttle) ship->shuttles[2].order = c.from;
    if (c.kind == kLaunchKindAtv) ship->atvs[2].order = c.from;
    step_launch_assignment(*ship, e);
    const int16_t got = c.kind == kLaunchKindInterceptor ? ship->interceptors[2].mission
                        : c.kind == kLaunchKindShuttle   ? ship->shuttles[2].order
                                                         : ship->atvs[2].order;
    EXPECT_EQ(got, c.to) << "kind " << c.kind << " from " << c.from;
  }
  ship->interceptors[2].mission = kMissionUnassigned;
  EXPECT_STREQ(launch_assignment_text(*ship, {kLaunchKindInterceptor, 2}), "UNASSIGNED");
  // Stepping from unassigned gives mission 1, whose text is INTERCEPT.
  step_launch_assignment(*ship, {kLaunchKindInterceptor, 2});
  EXPECT_STREQ(launch_assignment_text(*ship, {kLaunchKindInterceptor, 2}), "INTERCEPT");
}

TEST_F(LaunchRules, AutoArmTurnsOnOnlyFromManual) {
  // Values other than kCraftManual, including the stray 0 and 200, must all lead to kCraftManual,
  // so a damaged mode needs one more step before it arms automatically.
  const struct {
    uint8_t from, to;
  } cases[] = {{kCraftManual, kCraftAuto}, {kCraftAuto, kCraftManual}, {0, kCraftManual}, {200, kCraftManual}};
  for (const auto& c : cases) EXPECT_EQ(next_arming_mode(c.from), c.to) << int(c.from);
}

TEST_F(LaunchRules, EngineersReadyAnOfflineCraftUpToTwo) {
  InterceptorRecord& c = ship->interceptors[1];
  c.state = kCraftOffline;
  // Starting from 0 proves that the 30 checked below was set by adding the engineer.
  c.readying_countdown = 0;
  // Engineers on station and off duty both count as available, so the whole group does here.
  EXPECT_EQ(launch_available_engineers(*ship), kTradeGroupSize);
  ASSERT_TRUE(launch_add_engineer(*ship, 1));
  // The post itself names the craft: the base value plus the interceptor's index, here 1.
  EXPECT_EQ(Post(kFirstFlightEngineer), kPostReadyingInterceptor + 1) << "on station goes first";
  EXPECT_EQ(c.state, kCraftReadying);
  EXPECT_EQ(c.readying_countdown, 30);
  // Any value other than 30 would do; it makes a restarted countdown visible when the second
  // engineer joins.
  c.readying_countdown = 12;
  ASSERT_TRUE(launch_add_engineer(*ship, 1));
  EXPECT_EQ(Post(kFirstFlightEngineer + 1), kPostReadyingInterceptor + 1);
  EXPECT_EQ(c.readying_countdown, 12) << "only an offline craft starts over";
  EXPECT_EQ(launch_readying_engineers(*ship, 1), 2);
  EXPECT_FALSE(launch_add_engineer(*ship, 1)) << "the limit of 2";
  // A refused call must leave the crew alone: the third engineer, next in line, keeps his post.
  EXPECT_EQ(Post(kFirstFlightEngineer + 2), kOffDuty);
  EXPECT_EQ(launch_available_engineers(*ship), kTradeGroupSize - 2);
  // Removing: one per click, back on station.
  EXPECT_TRUE(launch_remove_engineer(*ship, 1));
  // Removal also goes in slot order, so the first engineer leaves while the second goes on
  // readying the craft.
  EXPECT_EQ(Post(kFirstFlightEngineer), kPostOnStation);
  EXPECT_EQ(launch_readying_engineers(*ship, 1), 1);
  EXPECT_TRUE(launch_remove_engineer(*ship, 1));
  // With both engineers gone there is nobody left to remove, and the call reports it.
  EXPECT_FALSE(launch_remove_engineer(*ship, 1));
  EXPECT_EQ(c.state, kCraftReadying) << "removing stops no readying";
}

TEST_F(LaunchRules, AnEngineerOffDutyOrNoneAtAll) {
  // Nobody on station: the first active one off duty; a dead one is skipped.
  AllEngineers(kOffDuty);
  // Killing the first in slot order means a search that ignored death would pick him; the post
  // must go to the next slot instead.
  ship->KillPerson(kFirstFlightEngineer);
  ASSERT_TRUE(launch_add_engineer(*ship, 0));
  EXPECT_EQ(Post(kFirstFlightEngineer + 1), kPostReadyingInterceptor);
  EXPECT_EQ(ship->interceptors[0].state, kCraftReady) << "a ready craft stays ready";
  // Everyone busy elsewhere: nothing changes.
  AllEngineers(static_cast<int16_t>(kPostReadyingInterceptor + 3));
  // Offline is the state that adding an engineer would change to readying, so a refused call that
  // still touched the craft would show here.
  ship->interceptors[0].state = kCraftOffline;
  EXPECT_EQ(launch_available_engineers(*ship), 0);
  EXPECT_FALSE(launch_add_engineer(*ship, 0));
  EXPECT_EQ(ship->interceptors[0].state, kCraftOffline);
}

TEST_F(LaunchRules, APilotTakesThePilotSeatThenTheCopilotSeat) {
  constexpr int n = 2;
  EXPECT_STREQ(launch_seat_text(*ship, n, false), "<VACANT>");
  // The last argument is the pilot's index, not his crew slot: 5 stands for slot kFirstPilot + 5.
  EXPECT_EQ(launch_assign_pilot(*ship, n, 5), LaunchSeat::kPilot);
  EXPECT_EQ(Post(kFirstPilot + 5), kPostPilot + n);
  EXPECT_STREQ(launch_seat_text(*ship, n, false), "ROGUE");
  EXPECT_EQ(launch_assign_pilot(*ship, n, 5), LaunchSeat::kNone) << "seated, so not available";
  EXPECT_EQ(launch_assign_pilot(*ship, n, 1), LaunchSeat::kCopilot);
  EXPECT_EQ(Post(kFirstPilot + 1), kPostCopilot + n);
  EXPECT_STREQ(launch_seat_text(*ship, n, true), "NIGHTWING");
  EXPECT_EQ(launch_assign_pilot(*ship, n, 3), LaunchSeat::kNone) << "both seats held";
  EXPECT_EQ(Post(kFirstPilot + 3), kOffDuty);
  // Removing sends the seat's pilot off duty; an empty seat stays empty.
  EXPECT_TRUE(launch_remove_pilot(*ship, n, false));
  EXPECT_EQ(Post(kFirstPilot + 5), kOffDuty);
  EXPECT_FALSE(launch_remove_pilot(*ship, n, false));
  // The copilot seat is still held by pilot 1, so pilot 3, refused before, now takes the freed
  // pilot seat; the copilot does not move over.
  EXPECT_EQ(launch_assign_pilot(*ship, n, 3), LaunchSeat::kPilot);
}

TEST_F(LaunchRules, AnUnavailablePilotIsIgnored) {
  ship->SetPersonPost(kFirstPilot + 4, kPostPilot + 3);  // seated in interceptor 4
  ship->KillPerson(kFirstPilot + 6);
  EXPECT_EQ(launch_assign_pilot(*ship, 0, 4), LaunchSeat::kNone);
  EXPECT_EQ(launch_assign_pilot(*ship, 0, 6), LaunchSeat::kNone);
  EXPECT_EQ(ship->FindPilotOf(0), kNoPerson);
  // Indexes just past the end are refused too: pilots run from 0 to 7 and interceptors from 0 to
  // 3.
  EXPECT_EQ(launch_assign_pilot(*ship, 0, 8), LaunchSeat::kNone);
  EXPECT_EQ(launch_assign_pilot(*ship, 4, 0), LaunchSeat::kNone);
}

TEST_F(LaunchRules, DeadAndCloningPilotsAndDestroyedCraft) {
  ship->KillPerson(kFirstPilot + 2);
  ship->KillPerson(kFirstPilot + 3);
  // Both pilots are dead; the cloning flag alone changes the text for the second one.
  ship->SetPersonFlags(kFirstPilot + 3, kCrewCloning);
  EXPECT_STREQ(launch_pilot_condition(*ship, 2), "- - DEAD - -");
  EXPECT_STREQ(launch_pilot_condition(*ship, 3), "- - CLONING - -");
  // A null pointer means the pilot has no such condition, so callers must test it before using it
  // as text.
  EXPECT_EQ(launch_pilot_condition(*ship, 0), nullptr);
  // Ejected counts as destroyed for an interceptor but not for a shuttle, so the same state can
  // give different answers by kind.
  const struct {
    int kind;
    int16_t state;
    bool destroyed;
  } cases[] = {{kLaunchKindInterceptor, kCraftDestroyed, true}, {kLaunchKindInterceptor, kCraftEjected, true},
               {kLaunchKindInterceptor, kCraftDeployed, false}, {kLaunchKindShuttle, kCraftDestroyed, true},
               {kLaunchKindShuttle, kCraftEjected, false},      {kLaunchKindAtv, kCraftDestroyed, true},
               {kLaunchKindAtv, kCraftReady, false}};
  for (const auto& c : cases) {
    if (c.kind == kLaunchKindInterceptor) ship->interceptors[1].state = c.state;
    if (c.kind == kLaunchKindShuttle) ship->shuttles[1].state = c.state;
    if (c.kind == kLaunchKindAtv) ship->atvs[1].state = c.state;
    EXPECT_EQ(launch_craft_destroyed(*ship, {c.kind, 1}), c.destroyed) << c.kind << " " << c.state;
  }
}

TEST_F(LaunchRules, OnlyAnInterceptorShowsAReactorCharge) {
  // Every interceptor gets 77, including the one with index 1, so a lookup that ignored the kind
  // would show 77% for the shuttle or vehicle as well.
  for (InterceptorRecord& c : ship->interceptors) c.reactor_charge = 77;
  char text[16];
  launch_reactor_text(*ship, {kLaunchKindInterceptor, 1}, text, sizeof text);
  EXPECT_STREQ(text, "77%");
  launch_reactor_text(*ship, {kLaunchKindShuttle, 1}, text, sizeof text);
  EXPECT_STREQ(text, "N/A");
  launch_reactor_text(*ship, {kLaunchKindAtv, 1}, text, sizeof text);
  EXPECT_STREQ(text, "N/A");
}

// ---- The page on the starter pictures ------------------------------------------------------

class LaunchPage : public StarterScreensTest {
 protected:
  // The font, background and page images must be in place before a test calls show_launch_entry.
  // Pilots 0 and 1 are put off duty so that their rows can be clicked to seat them; the other
  // pilots keep the posts they start with.
  void SetUp() override {
    StarterScreensTest::SetUp();
    load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
    load_screen_background("tac-lau.pcx");
    launch_images_load();
    ship().SetPersonPost(kFirstPilot, kOffDuty);
    ship().SetPersonPost(kFirstPilot + 1, kOffDuty);
  }
  void TearDown() override {
    clear_hotspots(2, 1);
    launch_images_free();
    free_font(&g_tactical_font);
    StarterScreensTest::TearDown();
  }
  static PlayerShip& ship() { return *g_player_ship; }
  // Finds a clickable hotspot, skipping passive ones, and gives null if the layer has none with
  // that id. Layer 2 holds the strip and the craft's buttons, layer 3 the roster rows, whose ids
  // are the pilots' indexes.
  static Hotspot* with_id(int layer, int id) {
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next)
      if (h->id == id && !(h->flags & kHotspotPassive)) return h;
    return nullptr;
  }
  static std::vector<int> layer_ids(int layer) {
    std::vector<int> ids;
    // Inserting at the front turns the list round, so the ids come out from the list's tail to its
    // head, the order the tests expect.
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next) ids.insert(ids.begin(), h->id);
    return ids;
  }
  // Pixels of a rectangle that differ from the picture behind the screen.
  static int drawn(int top, int left, int bottom, int right) {
    // Both ends of the rectangle count. A result of 0 means the area looks exactly like the
    // background, whether it was never drawn on or was restored.
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += fg_getpixel(x, y) != pixel(g_screen_background, y, x);
    return n;
  }
  // A call as the loop makes it while the pointer only hovers (no button) or over nothing.
  static void hover(Hotspot* h, int over = 1) {
    ASSERT_NE(h, nullptr);
    g_screen_mouse_buttons = 0;
    // The callback gets a copy, so the hotspot in the list keeps its own over value and the
    // argument stays valid even if the callback rebuilds the layer.
    Hotspot copy = *h;
    copy.over = over;
    copy.callback(&copy);
  }
  static void click(Hotspot* h) {
    g_screen_mouse_buttons = 1;
    press(h);
    // The button is released again so that a later call does not see it as still held.
    g_screen_mouse_buttons = 0;
  }
  // Called with over at 0, this hotspot takes the portrait off the screen, as the pointer leaving
  // the rows would.
  static Hotspot* passive() {
    for (Hotspot* h = g_hotspot_layers[3]; h; h = h->next)
      if (h->flags & kHotspotPassive) return h;
    return nullptr;
  }
};

// Screen row of pilot 0's line in the roster. The lines are 17 apart, so pilot 2's is at 134 and
// pilot 3's at 151.
constexpr int kRowOf0 = 100;

// The starter pictures hold the strip's twelve entries and eight portraits that tell the
// pilots apart.
TEST_F(LaunchPage, TheStripAndPortraitsOfTheStarterPictures) {
  ScreenImage strip, sheet;
  load_image_pcx(g_frontend_library, "lamenu1.pcx", &strip, nullptr);
  load_image_pcx(g_frontend_library, "pilots.pcx", &sheet, nullptr);
  EXPECT_EQ(strip.height, 12 * 23);
  // Portraits are 70 x 74, four to a row, 72 columns and 84 rows apart, starting one pixel in. The
  // last one therefore ends at column 287 and row 159, the least size the sheet may have.
  ASSERT_GE(sheet.width, 72 * 3 + 1 + 70);
  ASSERT_GE(sheet.height, 84 + 1 + 74);
  std::vector<std::vector<int>> cells;
  for (int i = 0; i < kPilots; ++i) {
    std::vector<int> cell;
    // Pilot 5, for example, is in the second row and second column, so his cell starts at row 85,
    // column 73.
    for (int r = 0; r < 74; ++r)
      for (int c = 0; c < 70; ++c) cell.push_back(pixel(sheet, 84 * (i / 4) + 1 + r, 72 * (i % 4) + 1 + c));
    for (const std::vector<int>& other : cells) {
      int differ = 0;
      // Each portrait is compared with all earlier ones; more than 500 of its 5180 pixels must
      // differ.
      for (size_t k = 0; k < cell.size(); ++k) differ += cell[k] != other[k];
      EXPECT_GT(differ, 500) << "pilot " << i;
    }
    cells.push_back(cell);
  }
  free_image(&strip);
  free_image(&sheet);
}

TEST_F(LaunchPage, AnInterceptorAboardHasEveryButtonAndTheRoster) {
  ship().KillPerson(kFirstPilot + 2);
  show_launch_entry(0);
  EXPECT_EQ(layer_ids(2), (std::vector<int>{0, kLaunchAddEngineer, kLaunchRemoveEngineer, kLaunchStepAssignment,
                                            kLaunchToggleArm, kLaunchRemovePilot, kLaunchRemoveCopilot}));
  EXPECT_EQ(layer_ids(3), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
  // Every line of the panel is written: status, engineers, assignment, arming, both seats.
  for (int y : {50, 64, 78, 92, 106, 120}) EXPECT_GT(drawn(y, 25, y + 12, 240), 20) << y;
  // A dead pilot's row has its text in the middle and no ratings out to the CK column.
  const int dead_y = kRowOf0 + 17 * 2, alive_y = kRowOf0 + 17 * 3;
  EXPECT_GT(drawn(dead_y, 500, dead_y + 12, 570), 20);
  EXPECT_EQ(drawn(dead_y, 592, dead_y + 12, 610), 0);
  EXPECT_GT(drawn(alive_y, 592, alive_y + 12, 610), 0);
  // The mark of an available pilot (off duty) before the call sign; a seated one has none.
  EXPECT_GT(drawn(kRowOf0, 350, kRowOf0 + 12, 366), 20);
  EXPECT_EQ(drawn(alive_y, 350, alive_y + 12, 366), 0);
}

// Hovering over the strip unrolls it; a press on the sixth entry shows shuttle 2, whose
// highlighted entry then heads the panel.
TEST_F(LaunchPage, TheStripChoosesTheCraft) {
  show_launch_entry(0);
  Hotspot* strip = with_id(2, 0);
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->flags & kHotspotHover);
  // The strip starts at row 15 with entries 23 rows high, so entry 5 covers rows 130 to 152 and
  // this is 141.
  int y = 15 + 23 * 5 + 11;  // the sixth entry's middle row
  mouse_at(25, 60, 0);
  // Must be set before hover, which stays in the strip's callback until the pointer leaves. The
  // first 150 passes give the strip time to unroll; then come the move, the press, the release and
  // the exit.
  script_ = [y](int pass) {
    if (pass == 150) mouse_at(y, 60, 0);
    if (pass == 155) mouse_at(y, 60, 1);
    if (pass == 160) mouse_at(y, 60, 0);
    if (pass == 165) mouse_at(400, 600, 0);
  };
  hover(strip);
  EXPECT_EQ(launch_current_entry(), 5);
  EXPECT_TRUE(layer_ids(3).empty()) << "a shuttle has no roster";
  ScreenImage lit;
  load_image_pcx(g_frontend_library, "lamenu1.pcx", &lit, nullptr);
  // The panel's head must equal rows 115 to 137 of the strip picture, pixel for pixel.
  int same = 0;
  for (int r = 0; r < 23; ++r)
    for (int c = 0; c < lit.width; ++c) same += fg_getpixel(25 + c, 15 + r) == pixel(lit, 23 * 5 + r, c);
  EXPECT_EQ(same, 23 * lit.width);
  free_image(&lit);
}

TEST_F(LaunchPage, AShuttleShowsNoInterceptorLinesAndNoRoster) {
  show_launch_entry(4);
  EXPECT_EQ(launch_current_entry(), 4);
  EXPECT_EQ(layer_ids(2), (std::vector<int>{0, kLaunchStepAssignment}));
  EXPECT_TRUE(layer_ids(3).empty());
  EXPECT_EQ(drawn(64, 25, 76, 240), 0) << "no FLIGHT ENGINEERS";
  EXPECT_GT(drawn(92, 25, 104, 240), 20) << "TOTAL CREW";
  EXPECT_EQ(drawn(106, 25, 132, 240), 0) << "no PILOT or CO-PILOT";
  EXPECT_EQ(drawn(70, 350, 424, 610), 0) << "the roster area restored";
  // Entry 8 is the first vehicle. The lines are shared between kinds: row 106 holds the pilot for
  // an interceptor and the missiles here.
  show_launch_entry(8);
  EXPECT_GT(drawn(106, 25, 118, 240), 20) << "a vehicle's TOTAL MISSILES";
}

TEST_F(LaunchPage, ACraftAwayShowsItsValuesWithoutArrows) {
  ship().interceptors[0].state = kCraftDeployed;
  show_launch_entry(0);
  // Only the strip is left in the layer, so the craft's record cannot be changed from the page
  // while it is away.
  EXPECT_EQ(layer_ids(2), std::vector<int>{0});
  for (int y : {64, 78, 92, 106, 120}) EXPECT_GT(drawn(y, 25, y + 12, 240), 20) << y;
  EXPECT_EQ(drawn(64, 245, 130, 285), 0) << "no arrows";
  ship().shuttles[1].state = kCraftDeployed;
  show_launch_entry(5);
  EXPECT_EQ(layer_ids(2), std::vector<int>{0});
  ship().interceptors[3].state = kCraftDestroyed;
  show_launch_entry(3);
  EXPECT_EQ(layer_ids(2), std::vector<int>{0});
  EXPECT_GT(drawn(50, 25, 62, 240), 20);
  EXPECT_EQ(drawn(64, 25, 420, 345), 0) << "only the DESTROYED status";
}

// A system under repair shows when the repair ends; with nobody on it there is no such time,
// and the row shows the dashes the flight status shows for the craft's ready time.
TEST_F(LaunchPage, ARepairWithoutEngineersShowsNoTime) {
  InterceptorRecord& c = ship().interceptors[0];
  c.state = kCraftEngineering;
  c.systems[2].SetStatus(kSystemUnderRepair);
  // Guards the setup: the test means something only if the repair really has no completion time.
  ASSERT_EQ(ship().RepairCompletionTime(c.systems[2].id), 0);
  show_launch_entry(0);
  const int row = 145 + 14 * 2;
  // Without this check the comparison below could pass on two equally blank areas.
  EXPECT_GT(drawn(50, 250, 62, 345), 10) << "the ready time's dashes";
  EXPECT_EQ(screen_rows(row, 250, 14, 95), screen_rows(50, 250, 14, 95));
}

TEST_F(LaunchPage, TheButtonsChangeTheRecordAndRedrawTheirLines) {
  ship().interceptors[0].state = kCraftOffline;
  ship().interceptors[0].mission = kMissionUnassigned;
  ship().interceptors[0].arming_mode = kCraftManual;
  show_launch_entry(0);
  const std::vector<int> engineers = screen_rows(64, 120, 14, 120), status = screen_rows(50, 25, 14, 320);
  click(with_id(2, kLaunchAddEngineer));
  EXPECT_EQ(ship().interceptors[0].state, kCraftReadying);
  EXPECT_NE(screen_rows(64, 120, 14, 120), engineers);
  EXPECT_NE(screen_rows(50, 25, 14, 320), status);
  // The engineers line must return to its first look. The status line is not compared, because the
  // craft goes on readying after the removal.
  click(with_id(2, kLaunchRemoveEngineer));
  EXPECT_EQ(screen_rows(64, 120, 14, 120), engineers);
  const std::vector<int> mission = screen_rows(78, 120, 14, 120);
  click(with_id(2, kLaunchStepAssignment));
  EXPECT_EQ(ship().interceptors[0].mission, 1);
  EXPECT_NE(screen_rows(78, 120, 14, 120), mission);
  click(with_id(2, kLaunchToggleArm));
  EXPECT_EQ(ship().interceptors[0].arming_mode, kCraftAuto);
}

TEST_F(LaunchPage, ARowClickSeatsThePilotAndHoverShowsHisPortrait) {
  show_launch_entry(0);
  const std::vector<int> vacant = screen_rows(106, 100, 14, 140);
  hover(with_id(3, 1));
  EXPECT_EQ(launch_portrait_shown(), 1);
  EXPECT_EQ(ship().PersonPost(kFirstPilot + 1), kOffDuty) << "hovering assigns nobody";
  // The portrait, doubled: pilot 1's cell of pilots.pcx at x 73, y 1.
  ScreenImage sheet;
  load_image_pcx(g_frontend_library, "pilots.pcx", &sheet, nullptr);
  int same = 0;
  // Every third pixel of the doubled 140 x 148 portrait is sampled, which makes 50 rows of 47.
  // Halving r and c leads back to the source pixel: screen offset 3 comes from cell offset 1.
  for (int r = 0; r < 148; r += 3)
    for (int c = 0; c < 140; c += 3) same += fg_getpixel(421 + c, 240 + r) == pixel(sheet, 1 + r / 2, 73 + c / 2);
  EXPECT_EQ(same, 50 * 47);
  free_image(&sheet);
  hover(passive(), 0);
  EXPECT_EQ(launch_portrait_shown(), -1);
  // The area reaches down to row 429, past the portrait's last row, 387, so anything drawn below
  // it must be gone too.
  EXPECT_EQ(drawn(240, 421, 429, 564), 0);
  click(with_id(3, 1));
  EXPECT_EQ(ship().PersonPost(kFirstPilot + 1), kPostPilot);
  EXPECT_NE(screen_rows(106, 100, 14, 140), vacant);
  click(with_id(3, 0));
  EXPECT_EQ(ship().PersonPost(kFirstPilot), kPostCopilot);
  click(with_id(2, kLaunchRemovePilot));
  EXPECT_EQ(ship().PersonPost(kFirstPilot + 1), kOffDuty);
  // The 14 rows from 106 stop just above the copilot's line at 120, so pilot 0, still in that
  // seat, does not affect the comparison.
  EXPECT_EQ(screen_rows(106, 100, 14, 140), vacant);
}

}  // namespace
