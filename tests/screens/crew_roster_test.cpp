// The crew roster: the row texts of the crew pages on a new ship's crew, the career record's
// statistics, and on the built starter pictures the guests page's paging and the tab strip.
#include "screens/crew_roster.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define VORK_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORK_LEAK_CHECK 1
#endif
#endif
#ifdef VORK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screens.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "starter_fixture.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "tests/ship/crew_fixture.h"
#include "text_rows.h"
#include "tools/screens_manifest.h"

namespace {

// A pilot whose ratings and counts the test sets.
struct RatedPilot : Open<ScorpionPilot> {
  using Pilot::bombing;
  using Pilot::dogfighting;
  using Pilot::kills;
  using Pilot::sorties;
};

// The cells as the page shows them.
std::vector<std::string> shown_cells(const RosterRowTexts& row, int crew_page) {
  std::vector<std::string> cells;
  const RosterPage& p = g_roster_pages[crew_page];
  for (int c = 0; c < kRosterColumns && p.columns[c] >= 0; ++c) {
    char text[kRosterCellChars + 2];
    roster_cell_text(p.columns[c], row.text[c], text, sizeof text);
    cells.emplace_back(text);
  }
  return cells;
}

using Cells = std::vector<std::string>;

class RosterRows : public CrewWorld {
 protected:
  Cells Row(int crew_page, int row) {
    RosterRowTexts t;
    g_roster_fillers[crew_page](*ship, row, &t);
    colours_.assign(t.colour, t.colour + kRosterColumns);
    return shown_cells(t, crew_page);
  }
  // Takes the person out of a roster place, as a damaged crew file may leave it.
  void Remove(int slot) {
    CrewMember*& place = ship->roster[slot];
    if (place->Location()) place->Location()->RemovePerson(place);
    delete place;
    place = nullptr;
  }
  std::vector<int> colours_;
};

TEST_F(RosterRows, EachPageFillsItsColumns) {
  std::memcpy(ship->name, "CMDR HALLORAN", 14);
  ship->roster[3]->Die();
  ship->roster[6]->Die();
  ship->roster[6]->SetFlags(kCrewCloning);
  Remove(5);
  auto* ace = ReplacePerson<RatedPilot>(kFirstPilot + 2, kCargoBay, kPostOffDuty, 7, 88);
  ace->dogfighting = 71;
  ace->bombing = 64;
  ace->sorties = 12;
  ace->kills = 9;
  ace->level = 55;
  ship->roster[kFirstPilot + 4]->Die();
  ASSERT_NE(ship->AddGuest("ENVOY TALLIS", kCargoBay), kNoPerson);
  ship->roster[kFirstMarine + 39]->Die();
  const int rank_colour = 8;
  const struct {
    int page, row;
    Cells cells;
    int first_colour, second_colour;
  } cases[] = {
      // The commander: rank and name, no fatigue or intelligence.
      {0, 0, {"COMMANDER", "CMDR HALLORAN", "100%", "N/A", "N/A", "ACTIVE"}, rank_colour, 10},
      {0, 3, {"COMMS OFFICER", "CORIN ASHDALE", "N/A", "N/A", "N/A", "DEAD"}, rank_colour, 8},
      {0, 6, {"MEDICAL OFFICER", "SAIDA RUNKEL", "N/A", "N/A", "N/A", "CLONING"}, rank_colour, 5},
      {0, 5, {"COMBAT OFFICER", "", "N/A", "N/A", "N/A", "VACANT"}, rank_colour, 7},
      {1, 2, {"SCORPION", "88%", "7%", "55%", "71%", "64%", "12", "9", "ACTIVE"}, rank_colour, 10},
      {1, 4, {"LACE", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "DEAD"}, rank_colour, 8},
      {5, 39, {"40.", "N/A", "N/A", "N/A", "DEAD"}, rank_colour, 8},
      {6, 1, {"- - -", "N/A", "N/A", "N/A", "VACANT"}, 7, -1},
      {7, 0, {"1.", "N/A", "N/A", "N/A", "VACANT"}, rank_colour, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Row(c.page, c.row), c.cells) << "page " << c.page << " row " << c.row;
    EXPECT_EQ(colours_[0], c.first_colour) << "page " << c.page << " row " << c.row;
    EXPECT_EQ(colours_[1], c.second_colour) << "page " << c.page << " row " << c.row;
    for (size_t i = 2; i < colours_.size(); ++i) EXPECT_EQ(colours_[i], -1) << i;
  }
  // An engineer's values are his own numbers, with "%" only on the rates.
  const CrewMember* engineer = ship->roster[kFirstSystemEngineer + 4];
  EXPECT_EQ(Row(2, 4), (Cells{"5.", std::to_string(engineer->Life()) + "%",
                              std::to_string(engineer->FatigueFactor()) + "%",
                              std::to_string(engineer->Level()) + "%", "ACTIVE"}));
  const Cells guest = Row(6, 0);
  EXPECT_EQ(guest[0], "ENVOY TALLIS");
  EXPECT_EQ(guest[4], "ACTIVE");
  EXPECT_EQ(colours_[0], 10) << "a guest's name is in the status colour";
}

TEST_F(RosterRows, NamesThatFillTheirFieldAreCutAtTwenty) {
  std::memset(ship->name, 'A', sizeof ship->name);
  ship->status = 0x4242;  // what follows the name in memory
  EXPECT_EQ(Row(0, 0)[1], std::string(20, 'A'));
  RecordRow rows[kRecordRowsMax];
  ASSERT_EQ(record_rows(*ship, kRecordStatistics, 1, rows), 17);
  EXPECT_STREQ(rows[0].label, "NAME");
  EXPECT_EQ(std::string(rows[0].value), std::string(20, 'A'));
  // Rows past a page's end are vacant places, not reads past the roster.
  EXPECT_EQ(Row(0, 9), (Cells{"", "", "N/A", "N/A", "N/A", "VACANT"}));
  EXPECT_EQ(Row(6, 40)[4], "VACANT");
}

TEST(RosterCells, PercentOnlyOnTheRatesAndNotAvailableForDashes) {
  const struct {
    int column;
    const char* text;
    const char* shown;
  } cases[] = {
      {kColTitle, "55", "55"},       {kColName, "--", "N/A"},      {kColLife, "55", "55%"},
      {kColFatigue, "0", "0%"},      {kColIntelligence, "--", "N/A"}, {kColDogfighting, "9", "9%"},
      {kColBombing, "100", "100%"}, {kColMissions, "12", "12"},   {kColKills, "3", "3"},
      {kColStatus, "DEAD", "DEAD"}, {kColNumber, "7.", "7."},
  };
  for (const auto& c : cases) {
    char out[kRosterCellChars + 2];
    roster_cell_text(c.column, c.text, out, sizeof out);
    EXPECT_STREQ(out, c.shown) << c.column << " " << c.text;
  }
}

// ---- The career record ---------------------------------------------------------------------

class Record : public CrewWorld {
 protected:
  std::string Value(const char* label, int section = kRecordStatistics) {
    RecordRow rows[kRecordRowsMax];
    const int n = record_rows(*ship, section, 0, rows);
    for (int i = 0; i < n; ++i)
      if (std::strcmp(rows[i].label, label) == 0) return rows[i].value;
    return "(no row " + std::string(label) + ")";
  }
};

TEST_F(Record, FlightStatusByCareerStatusAndPlace) {
  const struct {
    uint16_t status;
    const char* docked;
    const char* location;
    const char* shown;
  } cases[] = {
      {2, "ASTCOMHQ", "SOL", "- - - - -"},     {3, "ASTCOMHQ", "SOL", "- - - - -"},
      {4, "ASTCOMHQ", "SOL", "UNKNOWN"},       {5, "", "", "- - - - -"},
      {0, "ASTCOMHQ", "SOL", "DOCKED AT ASTCOMHQ"}, {1, "", "SOL", "IN SOL REGION"},
      {0, "", "", ""},
  };
  for (const auto& c : cases) {
    ship->status = c.status;
    std::snprintf(ship->docked_station, sizeof ship->docked_station, "%s", c.docked);
    std::snprintf(ship->location, sizeof ship->location, "%s", c.location);
    EXPECT_EQ(Value("FLIGHT STATUS"), c.shown) << c.status << " " << c.docked << " " << c.location;
  }
  // A station name that fills its field ends there.
  ship->status = 0;
  std::memset(ship->docked_station, 'Q', sizeof ship->docked_station);
  EXPECT_EQ(Value("FLIGHT STATUS"), "DOCKED AT QQQQQQQQQQ");
}

TEST_F(Record, StatisticsOfACareerAndOfTheArena) {
  std::snprintf(ship->ship_name, sizeof ship->ship_name, "%s", "RESOLUTE");
  ship->commander_id = 61234;
  ship->violations = 3;
  ship->money = 75000;
  ship->career_points = 420;
  ship->clock = kNewCareerClock + 1440 + 65;
  EXPECT_EQ(Value("CRAFT NAME"), "RESOLUTE");
  EXPECT_EQ(Value("ASSIGNMENT"), "FREE FLIGHT");
  EXPECT_EQ(Value("STATUS"), "ACTIVE");
  EXPECT_EQ(Value("COMMAND CRAFT"), "DREADHULL");
  EXPECT_EQ(Value("SPECIES"), "TERRAN");
  EXPECT_EQ(Value("ASTCOM ID"), "61234");
  EXPECT_EQ(Value("VIOLATIONS"), "3");
  EXPECT_EQ(Value("FINANCES"), "75000");
  EXPECT_EQ(Value("EXPERIENCE POINTS"), "420");
  EXPECT_EQ(Value("INVENTORY WORTH"), std::to_string(ship->InventoryValue()));
  EXPECT_NE(Value("INVENTORY WORTH"), "0");
  EXPECT_EQ(Value("COMMISSION DATE"), "04/05/3000 17:00");
  EXPECT_EQ(Value("CURRENT DATE"), "04/06/3000 18:05");
  ship->assignment = kAssignmentArena;
  EXPECT_EQ(Value("CRAFT NAME"), "GHOST RIDER");
  EXPECT_EQ(Value("INVENTORY WORTH"), "0");
  EXPECT_EQ(Value("ASSIGNMENT"), "XTREME CARNAGE");
  ship->assignment = 1;
  EXPECT_EQ(Value("ASSIGNMENT"), "ADVANCED CAMPAIGN MODE");
  RecordRow rows[kRecordRowsMax];
  EXPECT_EQ(record_rows(*ship, kRecordStatistics, 0, rows), 16) << "no NAME row under the title";
  EXPECT_STREQ(rows[0].label, "AGE");
  EXPECT_STREQ(rows[15].label, "CURRENT DATE");
}

TEST_F(Record, CodesOutsideTheirTablesShowUnknown) {
  const struct {
    const char* label;
    std::function<void(PlayerShip&)> set;
  } cases[] = {
      {"STATUS", [](PlayerShip& s) { s.status = 6; }},
      {"COMMAND CRAFT", [](PlayerShip& s) { s.command_craft = 3; }},
      {"ASSIGNMENT", [](PlayerShip& s) { s.assignment = 2; }},
      {"RANK", [](PlayerShip& s) { s.rank = 5; }},
      {"SPECIES", [](PlayerShip& s) { s.species = 1; }},
  };
  for (const auto& c : cases) {
    c.set(*ship);
    EXPECT_EQ(Value(c.label), "UNKNOWN") << c.label;
  }
  // The last entry of each table still shows.
  ship->status = 1;
  ship->command_craft = 2;
  ship->assignment = 1;
  ship->rank = 4;
  ship->species = 0;
  for (const auto& c : cases) EXPECT_NE(Value(c.label), "UNKNOWN") << c.label;
  EXPECT_EQ(Value("STATUS"), "COURT MARSHALLED");
  EXPECT_EQ(Value("COMMAND CRAFT"), "OTHER");
}

TEST_F(Record, MedalsAndTheCrewCounts) {
  ship->medals[3] = 2;
  ship->medals[7] = 1;
  EXPECT_EQ(Value("COMMANDER'S SHIELD", kRecordMedals), "2");
  EXPECT_EQ(Value("AWARD FOR GALLANTRY", kRecordMedals), "1");
  EXPECT_EQ(Value("ORDER OF THE UNIVERSE", kRecordMedals), "0");
  ship->roster[kFirstMedic]->Die();
  ASSERT_NE(ship->AddGuest("ENVOY TALLIS", kCargoBay), kNoPerson);
  RecordRow rows[kRecordRowsMax];
  ASSERT_EQ(record_rows(*ship, kRecordCrew, 0, rows), 9);
  const Cells labels = {"COMMAND PERSONNEL", "PILOTS", "SYSTEM ENGINEERS", "FLIGHT ENGINEERS", "MEDICS",
                        "MARINES",           "GUESTS", "PRISONERS",        "TOTAL ON BOARD"};
  const Cells values = {"9", "8", "20", "20", "19", "40", "1", "0", "117"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(rows[i].label, labels[size_t(i)]);
    EXPECT_EQ(rows[i].value, values[size_t(i)]) << labels[size_t(i)];
  }
  EXPECT_EQ(record_rows(*ship, kRecordCrew, 3, rows), 0) << "the compact lists are not built";
}

// ---- The screen ----------------------------------------------------------------------------

// The roster's pictures from the built starter library, the screens' shared resources and a
// new commander, with the pointer scripted pass by pass through the idle routine.
class RosterScreen : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    g_active_screen = kScreenNewCommander;
    uint8_t palette[kScreenPaletteBytes] = {};
    g_background_palette = palette;
    load_screen_background("ros-on.pcx");
    g_background_palette = nullptr;
    load_roster_tabs(1);
  }
  void TearDown() override {
    load_roster_tabs(0);
    g_roster_page = 0;
    g_roster_first_row = 0;
    StarterScreensTest::TearDown();
  }
  // Hovers over the tab button, waits for the strip to unroll, then presses on entry `entry`.
  static void choose_tab_entry(int entry) {
    const int y = 26 + 21 * entry + 10;
    passes_ = 0;
    mouse_at(35, 250, 0);
    script_ = [y](int pass) {
      if (pass == 110) mouse_at(y, 250, 0);
      if (pass == 115) mouse_at(y, 250, 1);
      if (pass == 120) mouse_at(y, 250, 0);
      if (pass == 125) mouse_at(300, 400, 0);
    };
    Hotspot* tab = g_hotspot_layers[2];
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->flags & kHotspotHover);
    Hotspot copy = *tab;
    copy.over = 1;
    roster_tab_list(&copy);
  }
};

constexpr int kGuestsTab = 7;
constexpr int kGood = 252;   // an active person's status colour on the screen
constexpr int kVacant = 7;   // a vacant place's

TEST_F(RosterScreen, TheGuestsPagePagesWithItsArrows) {
  // Guests in the places of rows 21-40 only: the first rows are vacant, the others active.
  for (int i = 0; i < 40; ++i) ASSERT_NE(g_player_ship->AddGuest("VISITOR", kCargoBay), kNoPerson);
  for (int i = 0; i < 20; ++i) g_player_ship->ReleaseGuest(static_cast<int16_t>(kFirstGuest + i));
  roster_show_page(kGuestsTab);
  // The down arrow hangs 14 rows under the up arrow, over its last rows.
  constexpr int kRowsTop = 69 + 42, kRowsBottom = kRowsTop + 20 * 15;
  EXPECT_TRUE(shows(g_arrow_images[0][0], 69, 80, 14)) << "the up arrow greyed";
  EXPECT_TRUE(shows(g_arrow_images[1][1], 83, 80)) << "the down arrow active";
  EXPECT_GT(count(kVacant, kRowsTop, 100, kRowsBottom, 520), 1000);
  EXPECT_EQ(count(kGood, kRowsTop, 100, kRowsBottom, 520), 0);
  Hotspot* down = g_hotspot_layers[3];
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->id, 20);
  EXPECT_EQ(down->next, nullptr) << "one arrow takes presses";
  press(down);
  EXPECT_EQ(g_roster_first_row, 20);
  EXPECT_TRUE(shows(g_arrow_images[0][1], 69, 80, 14)) << "the up arrow active";
  EXPECT_TRUE(shows(g_arrow_images[1][0], 83, 80)) << "the down arrow greyed";
  EXPECT_EQ(count(kVacant, kRowsTop, 100, kRowsBottom, 520), 0);
  EXPECT_GT(count(kGood, kRowsTop, 100, kRowsBottom, 520), 1000);
  ASSERT_NE(g_hotspot_layers[3], nullptr);
  EXPECT_EQ(g_hotspot_layers[3]->id, 0);
  EXPECT_EQ(g_hotspot_layers[3]->top, 69);
  press(g_hotspot_layers[3]);
  EXPECT_EQ(g_roster_first_row, 0);
  EXPECT_GT(count(kVacant, kRowsTop, 100, kRowsBottom, 520), 1000);
  EXPECT_EQ(count(kGood, kRowsTop, 100, kRowsBottom, 520), 0);
  // Pages that show all their rows have no arrows.
  roster_show_page(kGuestsTab - 1);
  EXPECT_EQ(g_hotspot_layers[3], nullptr);
}

TEST_F(RosterScreen, ChoosingTheTabShownChangesNothing) {
  for (int i = 0; i < 40; ++i) ASSERT_NE(g_player_ship->AddGuest("VISITOR", kCargoBay), kNoPerson);
  roster_show_page(kGuestsTab);
  press(g_hotspot_layers[3]);
  ASSERT_EQ(g_roster_first_row, 20);
  const Hotspot* tab = g_hotspot_layers[2];
  const std::vector<int> before = screen_rows(0, 0, 480, 640);
  choose_tab_entry(kGuestsTab);
  EXPECT_GE(passes_, 120) << "the strip was open until the press";
  EXPECT_EQ(g_roster_page, kGuestsTab);
  EXPECT_EQ(g_roster_first_row, 20) << "the page was not shown again";
  EXPECT_EQ(g_hotspot_layers[2], tab);
  EXPECT_EQ(screen_rows(0, 0, 480, 640), before);
  // Another entry shows its page with its highlighted tab as the button.
  choose_tab_entry(1);
  EXPECT_EQ(g_roster_page, 1);
  EXPECT_EQ(g_roster_first_row, 0);
  EXPECT_TRUE(shows(g_roster_tabs[1][1], 26, 183));
  EXPECT_NE(screen_rows(0, 0, 480, 640), before);
}

TEST_F(RosterScreen, TheTacticalScreensStripStartsAtTheOfficers) {
  // The same place in the strip: the eighth entry is the guests here and the prisoners there.
  const struct {
    int screen, tab;
  } cases[] = {{kScreenNewCommander, 7}, {kScreenTacticalOps, 8}};
  for (const auto& c : cases) {
    g_active_screen = static_cast<int16_t>(c.screen);
    roster_show_page(1);
    choose_tab_entry(7);
    EXPECT_EQ(g_roster_page, c.tab) << c.screen;
  }
  // Eight entries: the pointer below the eighth is outside the strip's area.
  g_active_screen = kScreenTacticalOps;
  roster_show_page(1);
  choose_tab_entry(8);
  EXPECT_EQ(g_roster_page, 8) << "clamped to the last entry within the area";
  roster_show_page(1);
  constexpr int below = 26 + 21 * 8 + 36 + 2;
  passes_ = 0;
  mouse_at(35, 250, 0);
  script_ = [](int pass) {
    if (pass == 110) mouse_at(below, 250, 0);
    if (pass == 111) mouse_at(below, 250, 1);
    if (pass == 115) mouse_at(below, 250, 0);
  };
  Hotspot copy = *g_hotspot_layers[2];
  roster_tab_list(&copy);
  EXPECT_EQ(g_roster_page, 1) << "nothing chosen";
}

TEST_F(RosterScreen, TheStatisticsPageShowsTheRecordInItsColumns) {
  roster_show_page(0);
  EXPECT_TRUE(shows(g_roster_tabs[0][1], 26, 183));
  // Record and medals in the text colour, the titles and rules in 7 (the pen stops short of a
  // rule's end).
  EXPECT_GT(count(250, 117, 26, 400, 320), 500);
  EXPECT_GT(count(250, 117, 344, 250, 610), 300);
  EXPECT_GT(count(250, 307, 344, 450, 610), 300);
  EXPECT_EQ(count(7, 99, 26, 99, 320), 294);
  EXPECT_EQ(count(7, 101, 344, 101, 610), 266);
  EXPECT_EQ(count(7, 289, 344, 289, 610), 266);
  EXPECT_EQ(g_hotspot_layers[3], nullptr);
}

}  // namespace

namespace {

// At headquarters, whose title is the longest: the tab leaves every pixel of the place's title
// in sight, and every text of the statistics page, "TOTAL ON BOARD" at the foot included,
// lies on the content area's plain fill, none on the frame or a button bar.
TEST_F(RosterScreen, TheTabLeavesTheTitleAndTheTextsLieOnTheContentArea) {
  constexpr int kTitleColour = 108;  // headquarters' title in the starter art
  g_location_index = 1;
  load_screen_background("ros-on.pcx");
  roster_show_page(0);
  int title = 0, title_shown = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 530; ++x) {
      title += pixel(g_screen_background, y, x) == kTitleColour;
      title_shown += fg_getpixel(x, y) == kTitleColour;
    }
  EXPECT_GT(title, 200);
  EXPECT_EQ(title_shown, title);
  const int fill = pixel(g_screen_background, 70, 30);
  int on_fill = 0, off_fill = 0;
  for (int y = 60; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int shown = fg_getpixel(x, y), under = pixel(g_screen_background, y, x);
      if (shown == under || (shown != 250 && shown != 7)) continue;
      ++(under == fill ? on_fill : off_fill);
    }
  EXPECT_GT(on_fill, 2000);
  EXPECT_EQ(off_fill, 0);
  EXPECT_GT(count(250, 435, 344, 449, 610), 50) << "TOTAL ON BOARD";
  EXPECT_EQ(text_outside_rows("ros-on.pcx"), "") << "each text where the builder checks it reads";
  g_location_index = 0;
}

TEST_F(RosterScreen, TheMarinesPageSplitsIntoTwoHalves) {
  g_player_ship->roster[kFirstMarine + 39]->Die();
  roster_show_page(6);
  EXPECT_EQ(g_hotspot_layers[3], nullptr) << "all forty rows at once";
  // Rows 1-20 on the left from x 30, 21-40 on the right from x 335, 15 rows apart from y 111.
  constexpr int kTop = 111, kLastRow = 111 + 19 * 15;
  EXPECT_GT(count(kGood, kTop, 30, kLastRow + 14, 300), 1000);
  EXPECT_GT(count(kGood, kTop, 335, kLastRow + 14, 600), 1000);
  EXPECT_GT(count(kGood, kLastRow, 30, kLastRow + 14, 300), 50) << "marine 20 is active";
  EXPECT_EQ(count(kGood, kLastRow, 335, kLastRow + 14, 600), 0) << "marine 40 is dead";
  EXPECT_GT(count(8, kLastRow, 380, kLastRow + 14, 600), 50) << "marine 40 is dead";
}

}  // namespace

namespace {

// The screen opens on the statistics page with its own colour cycle and leaves through the
// corner menu, freeing its tabs.
TEST_F(RosterScreen, OpensOnTheStatisticsAndLeavesByTheCornerMenu) {
  load_roster_tabs(0);
  roster_show_page(3);
  static bool opened_on_statistics = false;
  static bool cycling = false;
  opened_on_statistics = cycling = false;
  script_ = [](int pass) {
    if (pass == 10) {
      opened_on_statistics = g_roster_page == 0 && shows(g_roster_tabs[0][1], 26, 183);
      cycling = g_screen_cycle != nullptr;
      mouse_at(20, 600, 0);
    }
    if (pass == 120) mouse_at(50 + 11 + 5, 600, 0);
    if (pass == 125) mouse_at(50 + 11 + 5, 600, 1);
    if (pass == 130) mouse_at(50 + 11 + 5, 600, 0);
  };
  EXPECT_EQ(crew_roster_screen(), kScreenFlight);
  EXPECT_TRUE(opened_on_statistics);
  EXPECT_TRUE(cycling);
  EXPECT_EQ(g_screen_cycle, nullptr);
  EXPECT_EQ(g_return_screen, kScreenNewCommander);
  for (const auto& tab : g_roster_tabs) EXPECT_EQ(tab[0].pixels, nullptr);
}

// A play of the game may end inside the screen: unwound from a pass while the corner menu
// unrolls, the screen lets go of its tabs and font and the menu of the pictures it took.
TEST_F(RosterScreen, UnwoundWhileItsMenuUnrollsItHoldsNothing) {
  struct PlayOver {};
  load_roster_tabs(0);
  script_ = [](int pass) {
    if (pass == 10) mouse_at(20, 600, 0);  // the menu unrolls from the next pass on
    if (pass == 30) throw PlayOver{};
  };
  EXPECT_THROW(crew_roster_screen(), PlayOver);
  for (const auto& tab : g_roster_tabs) {
    EXPECT_EQ(tab[0].pixels, nullptr);
    EXPECT_EQ(tab[1].pixels, nullptr);
  }
#ifdef VORK_LEAK_CHECK
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak is reported above";
#endif
  screens_release();  // as the play's end does
}

}  // namespace
