// The navigation chart on the built starter pictures with a new commander: the hit tests, the
// clicks that set and clear the destination, the navigation computer's states, the ways out
// (each freeing the chart's font), place texts and the bad chart names and locations.
#include "screens/navchart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/crt.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipsystem.h"
#include "starter_fixture.h"
#include "tests/screens/text_fixture.h"
#include "tools/nav_chart_art.h"

namespace {

constexpr int kChartWarning = 251;
// Where the starter marks are on the screen.
struct At {
  int x, y;
};
constexpr At kSol{43, 38};
constexpr At kProcyon{183, 130};  // under the region chart while one is shown
constexpr At kEarth{34 + 160, 58 + 120};
constexpr At kMars{90 + 160, 47 + 120};
constexpr At kXylan{48 + 160, 53 + 120};  // PROCYON's first planet
constexpr At kNowhere{600, 300};

class NavChart : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    while (c_GetScanCode()) {
    }
    chart_reset();
    g_active_screen = kScreenNavigation;
    g_return_screen = kScreenFlight;
    std::snprintf(g_chart_location, sizeof g_chart_location, "%s", "EARTH");
    g_player_ship->SetLocationName("EARTH");
    g_player_ship->ClearDestination();
    std::memset(g_player_ship->jump_destination, 0, sizeof g_player_ship->jump_destination);
    g_player_ship->item_counts[kSubspaceDevice] = 0;
    computer()->SetCondition(100);
    saved_stars_.assign(g_star_idx, g_star_idx + kStarRows);
    saved_planets_.assign(g_planet_idx, g_planet_idx + kLocations);
  }
  void TearDown() override {
    std::copy(saved_stars_.begin(), saved_stars_.end(), g_star_idx);
    std::copy(saved_planets_.begin(), saved_planets_.end(), g_planet_idx);
    chart_reset();
    while (c_GetScanCode()) {
    }
    g_return_screen = 0;
    StarterScreensTest::TearDown();
  }

  static ShipSystem* computer() { return g_player_ship->System(kNavigationComputer); }
  static std::string destination() { return g_player_ship->Destination(); }

  // Runs the chart: a left click at each point in turn (the look after each sees the chart),
  // then the key, which leaves unless the test says otherwise.
  int RunChart(const std::vector<At>& clicks, const std::function<void(size_t)>& look = nullptr,
               int key = kChartLeaveKey) {
    passes_ = 0;
    script_ = [clicks, look, key, start = 0](int pass) mutable {
      // The opening's fades and wipes run passes too: the steps count from the chart's input.
      if (!start) start = loop_started() ? pass : 0;
      if (!start) return;
      const size_t step = size_t(pass - start) / 10 + 1, phase = size_t(pass - start) % 10;
      if (step <= clicks.size()) {
        const At at = clicks[step - 1];
        if (phase == 0) mouse_at(at.y, at.x, 1);
        if (phase == 3) mouse_at(at.y, at.x, 0);
        if (phase == 8 && look) look(step - 1);
      } else if (step == clicks.size() + 1 && phase == 0) {
        queue(key);
      } else if (step > clicks.size() + 20) {
        ADD_FAILURE() << "the chart did not leave";
        queue(kChartLeaveKey);
      }
    };
    return navigation_chart();
  }
  static void queue(int key) { rb_put(g_keycode_queue, key); }
  // The chart's input steps have begun: the info lines are drawn last at its opening.
  static bool loop_started() { return g_chart.info_drawn || g_chart.nav_state == kChartDestroyed; }
  // A font defined now gets this handle: the chart's slot is free again when it matches the one
  // before the chart.
  static int next_font_handle() {
    ScreenFont f;
    load_font("COGNAC10.FGF", g_frontend_library, &f);
    const int handle = f.handle;
    free_font(&f);
    return handle;
  }
  // Whether the region chart of that picture shows in the middle of the screen.
  static bool region_shows(const char* picture) {
    ScreenImage image;
    load_image_pcx(g_frontend_library, picture, &image, nullptr);
    const bool shown = shows(image, 121, 160, 200);
    free_image(&image);
    return shown;
  }

  std::vector<StarInfo> saved_stars_;
  std::vector<PlanetInfo> saved_planets_;
};

// ---- Hit tests -----------------------------------------------------------------------------

TEST_F(NavChart, StarsAreHitWithinTenPixelsTheLowestIndexWinningAndNotUnderTheRegionChart) {
  // Star 1 moved so that its box overlaps star 0's from the right.
  g_star_idx[1].chart_x = 55;
  g_star_idx[1].chart_y = 38;
  const struct {
    int x, y, region_shown, star;
  } cases[] = {
      {43, 38, 0, 0},  {52, 47, 0, 0},   {53, 38, 0, 1},  {34, 29, 0, 0},  {33, 38, 0, -1}, {43, 48, 0, -1},
      {50, 38, 0, 0},  {64, 38, 0, 1},   {65, 38, 0, -1}, {183, 130, 0, 6}, {183, 130, 1, -1},
      // The region chart blocks only its inside.
      {43, 38, 1, 0},  {175, 121, 1, -1}, {175, 120, 1, -1}, {427, 288, 1, -1}, {427, 288, 0, 18},
  };
  for (const auto& c : cases) {
    g_chart.region_shown = c.region_shown;
    EXPECT_EQ(chart_star_at(c.x, c.y), c.star) << c.x << "," << c.y << " shown " << c.region_shown;
  }
  // At the region chart's edge a star still counts: x 160 is outside (160 < x < 480).
  g_star_idx[2].chart_x = 155;
  g_star_idx[2].chart_y = 200;
  g_chart.region_shown = 1;
  EXPECT_EQ(chart_star_at(160, 200), 2);
  EXPECT_EQ(chart_star_at(161, 200), -1);
}

TEST_F(NavChart, APlanetIsHitInItsBoxOnlyOnTheSelectedSystemsChart) {
  const struct {
    int selected, x, y;
    const char* planet;  // null: none
  } cases[] = {
      {0, kMars.x, kMars.y, "MARS"},         {0, kMars.x + 9, kMars.y - 9, "MARS"}, {0, kMars.x + 10, kMars.y, nullptr},
      {0, kMars.x, kMars.y - 10, nullptr},   {0, kEarth.x, kEarth.y, "EARTH"},    {6, 166 + 160, 33 + 120, nullptr},
      {6, kXylan.x, kXylan.y, "XYLAN"},      {0, kXylan.x, kXylan.y, nullptr},
  };
  for (const auto& c : cases) {
    g_chart.selected = c.selected;
    const PlanetInfo* p = chart_planet_at(c.x, c.y);
    EXPECT_STREQ(p ? p->name : nullptr, c.planet) << c.selected << " " << c.x << "," << c.y;
  }
}

// A row without its name is unused: no star or location is there to click, wherever its chart
// position lies.
TEST_F(NavChart, UnusedRowsAreNotOnTheChart) {
  g_chart.selected = 0;
  const PlanetInfo* earth = chart_planet_at(kEarth.x, kEarth.y);
  ASSERT_NE(earth, nullptr);
  g_planet_idx[earth - g_planet_idx].name[0] = 0;
  EXPECT_EQ(chart_planet_at(kEarth.x, kEarth.y), nullptr);
  const PlanetInfo* mars = chart_planet_at(kMars.x, kMars.y);
  EXPECT_STREQ(mars ? mars->name : nullptr, "MARS");
  g_chart.region_shown = 0;
  ASSERT_EQ(chart_star_at(kSol.x, kSol.y), 0);
  g_star_idx[0].name[0] = 0;
  EXPECT_EQ(chart_star_at(kSol.x, kSol.y), -1);
}

// ---- Opening, clicks and the info lines ----------------------------------------------------

TEST_F(NavChart, OpensOnTheLocationsSystemAndAPlanetClickSetsThenClearsTheDestination) {
  const int font = next_font_handle();
  bool region_at_open = false;
  std::vector<std::string> after;
  std::vector<int> info_after;
  const int result = RunChart({kMars, kMars, kEarth, kSol, kMars}, [&](size_t i) {
    if (i == 0) region_at_open = region_shows("SYS00.PCX");
    after.push_back(destination());
    info_after.push_back(count(252, 448, 430, 467, 609));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_active_screen, kScreenFlight) << "the key leaves to the screen it came from";
  EXPECT_TRUE(region_at_open);
  EXPECT_EQ(g_chart.selected, 0);
  // MARS, MARS again clears it, EARTH is where the ship is, SOL only shows its chart again, MARS.
  EXPECT_EQ(after, (std::vector<std::string>{"MARS", "", "", "", "MARS"}));
  EXPECT_STREQ(g_player_ship->LocationName(), "EARTH");
  EXPECT_EQ(g_player_ship->JumpDestination()[0], '\0') << "without the subspace device";
  EXPECT_GT(info_after[0], info_after[1]) << "MARS/SOL in place of the dashes";
  EXPECT_EQ(next_font_handle(), font) << "the font was released";
}

TEST_F(NavChart, WithTheSubspaceDeviceAPlanetClickAlsoSetsTheJumpDestination) {
  g_player_ship->item_counts[kSubspaceDevice] = 1;
  std::snprintf(g_player_ship->destination, sizeof g_player_ship->destination, "%s", "CENTRIS");
  RunChart({kMars});
  EXPECT_EQ(destination(), "MARS");
  EXPECT_STREQ(g_player_ship->JumpDestination(), "MARS");
  EXPECT_STREQ(g_chart.previous_destination, "CENTRIS");
}

// Quick clicks each count, wherever they fall between the chart's steps: MARS set, cleared,
// set again; a click that comes with a key counts after it.
TEST_F(NavChart, EveryQuickClickCounts) {
  static const struct {
    const char* what;
    std::vector<std::string> passes;  // the events before each step (play_clicks; K a key)
    const char* destination;
  } kCases[] = {
      {"three clicks on MARS in one step", {"PRPRPR"}, "MARS"},
      {"the second pressed in the step the first is let go", {"P", "RP", "R"}, ""},
      {"MARS, nowhere and MARS in one step", {"PRQRPR"}, ""},
      {"a click with a key in one step, then one more", {"KPR", "PR"}, ""},
  };
  constexpr int kPlainKey = (30 << 8) | 'a';  // the chart does nothing with it
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    static const std::vector<std::string>* events;
    events = &c.passes;
    g_player_ship->ClearDestination();
    passes_ = 0;
    script_ = [](int pass) {
      static int start;
      if (pass == 1) start = 0;
      if (!start) start = loop_started() ? pass : 0;
      if (!start) return;
      const size_t i = size_t(pass - start);
      if (i < events->size()) {
        if ((*events)[i].find('K') != std::string::npos) queue(kPlainKey);
        play_clicks((*events)[i], {kMars.y, kMars.x}, {kNowhere.y, kNowhere.x});
      }
      if (i == events->size() + 5) queue(kChartLeaveKey);
    };
    EXPECT_EQ(navigation_chart(), 0);
    EXPECT_EQ(destination(), c.destination);
    release_left();
  }
}

TEST_F(NavChart, TheFirstClickOnAnotherSystemOnlyShowsItsChartAndSpaceClosesIt) {
  // XYLAN's mark moved under PROCYON's star, so that the press that shows the chart is also
  // on the planet.
  g_planet_idx[9].chart_x = kProcyon.x - 160;
  g_planet_idx[9].chart_y = kProcyon.y - 120;
  std::vector<std::string> after;
  std::vector<bool> procyon;
  RunChart({kNowhere, kProcyon, kProcyon}, [&](size_t i) {
    after.push_back(destination());
    procyon.push_back(region_shows("SYS06.PCX"));
    if (i == 0) queue(kKeySpace);
  });
  // Space closed SOL's chart, PROCYON's came, then the press on the chart chose XYLAN.
  EXPECT_EQ(after, (std::vector<std::string>{"", "", "XYLAN"}));
  EXPECT_EQ(procyon, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(g_chart.selected, 6);
}

TEST_F(NavChart, SpaceRestoresTheChartUnderTheRegionAndEscapeDoesNothing) {
  int shown_after = -1, differ = -1;
  const int result = RunChart({kSol, kNowhere}, [&](size_t i) {
    if (i == 0) {
      queue(kKeyEsc);
      queue(kKeySpace);
    }
    if (i == 1) {
      shown_after = g_chart.region_shown;
      differ = 0;
      for (int y = 121; y <= 360; ++y)
        for (int x = 161; x <= 479; ++x) differ += fg_getpixel(x, y) != pixel(g_screen_background, y, x);
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown_after, 0);
  EXPECT_EQ(differ, 0) << "the galaxy chart under the region chart is back";
}

// ---- The navigation computer ---------------------------------------------------------------

TEST_F(NavChart, GarblingFollowsTheComputersConditionOverManyOpenings) {
  const struct {
    int condition;
    double low, high;  // share of garbled systems
  } cases[] = {{100, 0.0, 0.0}, {89, 0.08, 0.14}, {15, 0.80, 0.88}};
  for (const auto& c : cases) {
    crt_srand(77);
    int garbled = 0, openings = 0;
    for (; openings < 400; ++openings) {
      chart_garble(c.condition);
      for (uint8_t g : g_chart.garbled) garbled += g;
    }
    const double share = garbled / (25.0 * openings);
    EXPECT_GE(share, c.low) << c.condition;
    EXPECT_LE(share, c.high) << c.condition;
  }
  // One draw per system, in order, r = rand() x 100 / 32768; garbled only above the condition,
  // which is set to the first system's r.
  crt_srand(5);
  std::vector<int> r;
  for (int i = 0; i < kStarRows; ++i) r.push_back(crt_rand() * 100 / 32768);
  std::vector<int> expected;
  for (int v : r) expected.push_back(v > r[0]);
  crt_srand(5);
  chart_garble(r[0]);
  EXPECT_EQ(g_chart.garbled[0], 0) << "r equal to the condition";
  EXPECT_EQ(std::vector<int>(g_chart.garbled, g_chart.garbled + kStarRows), expected);
}

TEST_F(NavChart, ADamagedComputerWarnsAndAGarbledSystemShowsCorruptionAndTakesNoPlanet) {
  computer()->SetCondition(50);
  int warning = 0, corruption = 0;
  RunChart({kNowhere, kSol, kMars}, [&](size_t i) {
    if (i == 0) {
      warning = count(kChartWarning, 430, 15, 470, 260);
      // SOL garbled, as a bad draw makes it.
      g_chart.garbled[0] = 1;
    }
    if (i == 1) corruption = count(kChartWarning, 121, 160, 360, 479);
  });
  EXPECT_EQ(g_chart.nav_state, kChartDamaged);
  EXPECT_GT(warning, 100) << "WARNING: THIS SYSTEM MAY MALFUNCTION";
  EXPECT_GT(corruption, 50) << "** NAVITRON DATA CORRUPTION ** on SOL's chart";
  EXPECT_EQ(destination(), "") << "no planet of a garbled system";
}

TEST_F(NavChart, ADestroyedComputerShowsRedAndAnyKeyLeaves) {
  computer()->SetCondition(14);
  g_player_ship->SetLocationName("");
  const int font = next_font_handle();
  bool red = false;
  int destroyed_text = 0;
  bool region = true;
  passes_ = 0;
  script_ = [&](int pass) {
    if (pass == 5) {
      red = g_palette_filter == palette_filter_red;
      destroyed_text = count(kChartWarning, 415, 280, 455, 560);
      region = g_chart.region_shown;
      queue(kKeySpace);
    }
    if (pass > 200) queue(kChartLeaveKey);
  };
  const int result = navigation_chart();
  EXPECT_LT(passes_, 10) << "the first key left";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_TRUE(red);
  EXPECT_FALSE(region) << "no region chart";
  EXPECT_GT(destroyed_text, 100);
  EXPECT_EQ(destination(), "");
  EXPECT_EQ(g_palette_filter, nullptr) << "the filter goes with the chart";
  EXPECT_EQ(next_font_handle(), font);
}

// ---- The ways out --------------------------------------------------------------------------

TEST_F(NavChart, TheExitSystemAndTheCornerMenuLeaveAndFreeTheFont) {
  const int font = next_font_handle();
  std::memcpy(g_star_idx[5].chart_name, "EXIT\0\0\0\0", 9);
  const At tau_ranis{35, 126};
  EXPECT_EQ(RunChart({tau_ranis}, nullptr, 0), 0);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_EQ(next_font_handle(), font);

  // The corner: the menu unrolls and its first entry, FLIGHT, is pressed.
  mouse_at(300, 100, 0);  // the exit's click left with the button down
  g_active_screen = kScreenNavigation;
  passes_ = 0;
  script_ = [start = 0](int pass) mutable {
    if (!start) start = loop_started() ? pass : 0;
    if (!start) return;
    const int p = pass - start;
    if (p == 5) mouse_at(20, 600, 0);
    if (p == 90) mouse_at(50 + 11 + 5, 600, 0);
    if (p == 100) mouse_at(50 + 11 + 5, 600, 1);
    if (p == 110) mouse_at(50 + 11 + 5, 600, 0);
    if (p == 400) {
      ADD_FAILURE() << "the menu chose nothing";
      queue(kChartLeaveKey);
    }
  };
  EXPECT_EQ(navigation_chart(), kScreenFlight);
  EXPECT_EQ(g_active_screen, kScreenNavigation) << "the dispatcher goes on from the chosen screen";
  EXPECT_EQ(next_font_handle(), font);
}

// ---- Places and bad input ------------------------------------------------------------------

TEST_F(NavChart, PlaceTextNamesThePlanetAndItsSystemOrTheNameItself) {
  const struct {
    const char* name;
    const char* text;
    const char* upper;
  } cases[] = {
      {"mars", "MARS/SOL", "MARS"},   {"Xylan", "XYLAN/PROCYON", "XYLAN"},
      {"astcomhq", "ASTCOMHQ", "ASTCOMHQ"},  // a station: no stale text
      {"", "", ""},
  };
  for (const auto& c : cases) {
    char name[16];
    std::snprintf(name, sizeof name, "%s", c.name);
    EXPECT_STREQ(place_text(name), c.text) << c.name;
    EXPECT_STREQ(name, c.upper);
  }
}

TEST_F(NavChart, AnEmptyLocationOpensOnEarthWithoutWritingIt) {
  g_player_ship->SetLocationName("");
  bool sol = false;
  RunChart({}, nullptr);
  sol = g_chart.region_shown && g_chart.selected == 0;
  EXPECT_TRUE(sol);
  EXPECT_STREQ(g_player_ship->LocationName(), "");
  // A location of another case is written as the chart has it.
  g_player_ship->SetLocationName("mars");
  std::snprintf(g_chart_location, sizeof g_chart_location, "%s", "mars");
  RunChart({});
  EXPECT_STREQ(g_player_ship->LocationName(), "MARS");
}

TEST_F(NavChart, AChartNameWithoutItsEndTakesNineBytesAndAMissingChartIsFatal) {
  std::memcpy(g_star_idx[0].chart_name, "SYS00ABCD", 9);
  EXPECT_EXIT(RunChart({}), ::testing::ExitedWithCode(1), "Could not find SYS00ABCD\\.PCX !");
  std::memcpy(g_star_idx[0].chart_name, "SYS99\0\0\0\0", 9);
  EXPECT_EXIT(RunChart({}), ::testing::ExitedWithCode(1), "Could not find SYS99\\.PCX !");
}

}  // namespace

namespace {

// ---- The pictures follow the tables --------------------------------------------------------

TEST_F(NavChart, EveryMarkStandsWhereTheChartLooksForIt) {
  ScreenImage galaxy;
  load_image_pcx(g_frontend_library, "NAVCHART.PCX", &galaxy, nullptr);
  for (int i = 0; i < kStarRows; ++i) {
    const StarInfo& s = g_star_idx[i];
    const int c = pixel(galaxy, s.chart_y, s.chart_x);
    EXPECT_TRUE(c >= 160 && c <= 191) << s.name << " has no star at its chart position";
    ScreenImage region;
    const std::string picture = std::string(s.chart_name, strnlen(s.chart_name, sizeof s.chart_name)) + ".PCX";
    load_image_pcx(g_frontend_library, picture.c_str(), &region, nullptr);
    EXPECT_EQ(region.width, 320);
    EXPECT_EQ(region.height, 240);
    for (int p = 0; p < kLocations; ++p) {
      const PlanetInfo& planet = g_planet_idx[p];
      if (std::strncmp(planet.system_name, s.name, sizeof s.name) != 0) continue;
      const int m = pixel(region, planet.chart_y, planet.chart_x);
      EXPECT_TRUE(m >= 112 && m <= 126) << planet.name << " has no mark on " << picture;
    }
    free_image(&region);
  }
  free_image(&galaxy);
}

TEST(NavChartArt, TheExitIsMarkedButHasNoRegionChart) {
  StarInfo stars[2] = {};
  std::snprintf(stars[0].name, sizeof stars[0].name, "%s", "SOL");
  std::memcpy(stars[0].chart_name, "SYS00", 5);
  std::snprintf(stars[1].name, sizeof stars[1].name, "%s", "GATE");
  std::memcpy(stars[1].chart_name, "EXIT\0\0\0\0", 9);
  stars[1].chart_x = 100;
  stars[1].chart_y = 100;
  PlanetInfo planet{};
  std::snprintf(planet.name, sizeof planet.name, "%s", "EARTH");
  std::snprintf(planet.system_name, sizeof planet.system_name, "%s", "SOL");
  const std::string text = nav_chart_art_text(stars, std::span<const PlanetInfo>(&planet, 1));
  EXPECT_NE(text.find("picture SYS00.PCX 320 240"), std::string::npos);
  EXPECT_EQ(text.find("picture EXIT"), std::string::npos);
  EXPECT_NE(text.find("disc 100 100 5 128 159"), std::string::npos) << "the exit in red";
  EXPECT_NE(text.find("small11 EARTH"), std::string::npos);
}

}  // namespace
