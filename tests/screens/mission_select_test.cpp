// The scenario descriptions in both encodings, the list the mission selection builds from the
// working directory's SCRIPTS folder and library 1, and what choosing a scenario gives the
// career.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "i32/console.h"
#include "i32/mfs.h"
#include "screens/mission_select.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/setupcfg.h"
#include "shell/mainloop.h"
#include "tests/scratch_dir.h"
#include "world/savegame.h"
#include "tools/library_writer.h"
#include "tools/scrambled_lines.h"
#include "starter_fixture.h"
#include "text_rows.h"
#include "screens/frontend.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> plain(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  for (const std::string& l : lines) {
    out.insert(out.end(), l.begin(), l.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

std::vector<uint8_t> scrambled(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(write_scrambled_lines(lines, &out, &error)) << error;
  return out;
}

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string title_of(const std::vector<uint8_t>& data) { return scenario_title(data.data(), data.size()); }

const std::string kNoTitle = "Can't find [scenario]";

TEST(ScenarioTitle, BothEncodingsBlankLinesAndEveryWayToHaveNone) {
  // The scrambled file with its title record's check broken: one text byte changed.
  std::vector<uint8_t> bad_check = scrambled({"[scenario]", "Convoy"});
  bad_check[1 + 16 + 4 + 1] ^= 0x20;
  const struct {
    const char* what;
    std::vector<uint8_t> data;
    std::string title;
  } cases[] = {
      {"plain, blank lines before the title", plain({"[scenario]", "", "", "Deep Patrol", "[description]", "x"}),
       "Deep Patrol"},
      {"scrambled, sections in any order", scrambled({"[description]", "text", "[scenario]", "", "Convoy"}), "Convoy"},
      {"the header found by its prefix", plain({"[scenario] (mission 0)", "Raid"}), "Raid"},
      {"a blank title line is not a title", plain({"[scenario]", " ", "Later"}), " "},
      {"a title cut at 79 characters", plain({"[scenario]", std::string(100, 'T')}), std::string(79, 'T')},
      {"no [scenario] section", plain({"[description]", "Only a page"}), kNoTitle},
      {"[scenario] running into the next header", plain({"[scenario]", "", "[description]", "x"}), kNoTitle},
      {"[scenario] as the last line", plain({"[description]", "x", "[scenario]"}), kNoTitle},
      {"a plain line ended by LF alone ends the reading", bytes("[scenario]\r\n\r\nTitle\n"), kNoTitle},
      {"a plain line of 256 characters ends the reading", plain({std::string(256, 'x'), "[scenario]", "T"}), kNoTitle},
      {"a bad check ends the reading", bad_check, kNoTitle},
      {"a scrambled record shorter than its check is refused",
       joined({3, 'a', 'b', 'c'}, scrambled({"[scenario]", "T"})), kNoTitle},
      {"no data", {}, kNoTitle},
  };
  for (const auto& c : cases) EXPECT_EQ(title_of(c.data), c.title) << c.what;
}

TEST(ScenarioSection, RunsToTheNextHeaderOrTheLimitAndStopsAtABadLine) {
  std::vector<std::string> lines;
  const std::vector<uint8_t> page = plain({"[scenario]", "T", "[description]", "one", "", "three", "[QA]", "note"});
  ASSERT_TRUE(scenario_section(page.data(), page.size(), "[description]", &lines, 50));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three"}));
  ASSERT_TRUE(scenario_section(page.data(), page.size(), "[description]", &lines, 2));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", ""}));
  ASSERT_TRUE(scenario_section(page.data(), page.size(), "[QA]", &lines, 18));
  EXPECT_EQ(lines, (std::vector<std::string>{"note"}));
  EXPECT_FALSE(scenario_section(page.data(), page.size(), "[MISSING]", &lines, 18));

  // The third line's record fails its check: the section ends before it, the plain reader
  // is not asked, since the scrambled one found the header.
  std::vector<uint8_t> scr = scrambled({"[description]", "first", "second", "third"});
  const size_t third = scr.size() - (1 + 8 + 4);
  scr[third + 1] ^= 1;
  ASSERT_TRUE(scenario_section(scr.data(), scr.size(), "[description]", &lines, 50));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

// Descriptions in a library of their own as library 1, the working directory a scratch folder.
class ScenarioListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("vork_scenarios_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    std::string error;
    image_ = library_image({{"VORK0300.DES", plain({"[scenario]", "Three"})},
                            {"VORK0700.DES", scrambled({"[scenario]", "", "Seven", "[description]", "Page"})}},
                           LibraryFormat::kNew, &error);
    ASSERT_FALSE(image_.empty()) << error;
    MfsCloseAll();
    MfsSetLimits(256, 0);
    library_before_ = g_frontend_library;
    g_frontend_library = MfsOpenLibraryStream(0, fmemopen(image_.data(), image_.size(), "rb"), "scenarios.res");
    ASSERT_GT(g_frontend_library, 0);
    g_scenario_list = ScenarioList{};
  }
  void TearDown() override {
    MfsCloseAll();
    g_frontend_library = library_before_;
    g_scenario_list = ScenarioList{};
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  void local_file(const std::string& name, const std::vector<uint8_t>& data) {
    fs::create_directories(dir_ / "scripts");
    std::ofstream(dir_ / "scripts" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const ScenarioEntry& e : g_scenario_list.entries) v.push_back(e.text);
    return v;
  }
  fs::path home_, dir_;
  std::vector<uint8_t> image_;
  int library_before_ = 0;
};

TEST_F(ScenarioListTest, EntriesCountByPositionAndShowTheirNumbersWhileTheLogIsOpen) {
  build_scenario_list(&g_scenario_list, 7, true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"03 Three", "07 Seven"}));
  EXPECT_EQ(g_scenario_list.entries[1].name, "VORK0700.DES");
  EXPECT_EQ(g_scenario_list.marked, 1);
  EXPECT_EQ(scenario_position_of(g_scenario_list, 7), 1);
  EXPECT_EQ(scenario_position_of(g_scenario_list, 1), -1);
  build_scenario_list(&g_scenario_list, kScenarioUnchosen, false);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Three", "Seven"}));
  // No entry matches: the marked one stays.
  EXPECT_EQ(g_scenario_list.marked, 1);
}

TEST_F(ScenarioListTest, ALocalFileOverridesTheLibraryRecordAndKeepsItsPath) {
  local_file("vork0700.des", plain({"[scenario]", "Seven, edited"}));
  local_file("VORK4200.DES", scrambled({"[description]", "no title"}));
  build_scenario_list(&g_scenario_list, 42, true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"03 Three", "07 Seven, edited", "42 Can't find [scenario]"}));
  EXPECT_EQ(g_scenario_list.entries[0].name, "VORK0300.DES");
  EXPECT_EQ(g_scenario_list.entries[1].name, "SCRIPTS\\VORK0700.DES");
  EXPECT_EQ(scenario_number_of(g_scenario_list.entries[1].name), 7);
  EXPECT_EQ(g_scenario_list.marked, 2);
  std::vector<uint8_t> data;
  ASSERT_TRUE(scenario_file_bytes(g_scenario_list.entries[1].name, false, &data));
  EXPECT_EQ(title_of(data), "Seven, edited");
  // The record is read from the library only when asked to.
  EXPECT_FALSE(scenario_file_bytes("VORK0300.DES", false, &data));
  ASSERT_TRUE(scenario_file_bytes("VORK0300.DES", true, &data));
  EXPECT_EQ(title_of(data), "Three");
}

TEST_F(ScenarioListTest, TwentyEntriesOpenOnTheLastFullPageThatShowsTheMarkedOne) {
  for (int n = 10; n < 28; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "VORK%02d00.DES", n);
    local_file(name, plain({"[scenario]", "Number " + std::to_string(n)}));
  }
  build_scenario_list(&g_scenario_list, 19, false);  // entries 3, 7, 10-27: 19 is position 11
  ASSERT_EQ(g_scenario_list.entries.size(), 20u);
  EXPECT_EQ(g_scenario_list.marked, 11);
  EXPECT_EQ(g_scenario_list.first_shown, 5);
  build_scenario_list(&g_scenario_list, 3, false);
  EXPECT_EQ(g_scenario_list.first_shown, 0);
}

TEST(ScenarioFirstShown, TheMarkedEntryOrTheLastFullPage) {
  const struct {
    int marked, count, first;
  } cases[] = {{12, 20, 5}, {3, 20, 3}, {19, 20, 5}, {14, 15, 0}, {10, 14, 0}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(scenario_first_shown(c.marked, c.count), c.first) << c.marked << " of " << c.count;
}

TEST(ScenarioNumber, TheTwoDigitsAfterVork) {
  EXPECT_EQ(scenario_number_of("VORK0700.DES"), 7);
  EXPECT_EQ(scenario_number_of("SCRIPTS\\VORK4200.DES"), 42);
  EXPECT_EQ(scenario_number_of("SCRIPTS\\VORKX700.DES"), -1);
  EXPECT_EQ(scenario_number_of("OTHER.DES"), -1);
  EXPECT_EQ(scenario_number_of("VORK"), -1);
}

}  // namespace

// The screen on the built starter data: the new career's record, the pointer scripted.
class MissionScreen : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    g_scenario_list = ScenarioList{};
    log_before_ = g_log_file;
    g_log_file = nullptr;
    g_menu_bar_lock = 0;
  }
  void TearDown() override {
    g_log_file = log_before_;
    g_scenario_list = ScenarioList{};
    g_menu_bar_lock = 0;
    StarterScreensTest::TearDown();
  }
  // Text pixels of the screens' blue in the content area.
  static int text_pixels() { return count(250, 80, 40, 400, 600); }
  // Presses the corner menu's first entry, FLIGHT, from the pass on: the menu unrolled before.
  static void press_corner_flight(int pass, int at) {
    if (pass == at) mouse_at(50 + 11 + 5, 600, 0);
    if (pass == at + 5) mouse_at(50 + 11 + 5, 600, 1);
    if (pass == at + 10) mouse_at(50 + 11 + 5, 600, 0);
  }
  FILE* log_before_ = nullptr;
};

namespace {

// Commander slot 0 with his first scenario complete and the ship docked at headquarters, in a
// scratch folder that is his home: his world in memory, and its save on disk.
class CompleteScenario {
 public:
  static constexpr const char* kWorld = "save/player0.sav";
  CompleteScenario() {
    if (work_.path().empty()) return;
    g_home_dir = strdup(".");
    fs::create_directory("save");
    std::ofstream(kWorld, std::ios::binary) << "the first scenario's world";
    g_settings[kSettingProfileSlot] = 0;
    g_save_slot = 0;
    PlayerShip* p = g_player_ship;
    p->SetLocationName("EARTH");
    p->TakeUpScenario(0);
    p->SetScenarioMark(kScenarioComplete);
  }
  ~CompleteScenario() {
    if (!ready()) return;
    free(g_home_dir);
    g_home_dir = home_;
    g_save_slot = -1;
    g_settings[kSettingProfileSlot] = g_setup_defaults[kSettingProfileSlot];
  }
  bool ready() const { return !work_.path().empty(); }

 private:
  ScratchWorkDir work_{"vork_missions"};
  char* const home_ = g_home_dir;
};

// Choosing moves the career on whatever the rank: game mode, mission, the rank's salary as
// the money. Scenario 0 is free flight (mode 0); any other a campaign (mode 1).
TEST_F(MissionScreen, ChoosingSetsGameModeMissionSalaryAndMoney) {
  PlayerShip* p = g_player_ship;
  const struct {
    int scenario;
    int32_t points;
    uint16_t mode, rank;
    uint32_t money;
  } cases[] = {{0, 0, 0, 0, 75000}, {3, 0, 1, 0, 90000}, {0, 30000, 0, 1, 125000}, {12, 30000, 1, 1, 150000}};
  for (const auto& c : cases) {
    p->scenario = kScenarioUnchosen;
    p->mission = 4;
    p->money = 1;
    p->career_points = c.points;
    choose_scenario(p, c.scenario);
    EXPECT_EQ(p->scenario, c.scenario);
    EXPECT_EQ(p->mission, 0);
    EXPECT_EQ(p->assignment, c.mode) << c.scenario;
    EXPECT_EQ(p->rank, c.rank);
    EXPECT_EQ(p->money, c.money) << c.scenario << " " << c.points;
  }
}

// A new commander (scenario 999) sees the list, presses the first entry, reads its description
// over the CONTINUE and BACK buttons, goes BACK to the list and chooses again, then CONTINUEs:
// scenario 0 chosen, headquarters the place, the crew roster next and the lock as it was.
TEST_F(MissionScreen, ANewCommanderChoosesReadsTheDescriptionAndContinues) {
  ASSERT_EQ(g_player_ship->scenario, kScenarioUnchosen);
  menu_bar_lock(1);
  static int list_text, list_locked, described, back_to_list, again;
  static bool continue_there;
  static std::string stray_list, stray_orders;  // texts outside the builder's rows for the page
  stray_list = stray_orders = "(not shown)";
  list_text = list_locked = described = back_to_list = again = 0;
  continue_there = false;
  script_ = [](int pass) {
    if (pass == 10) {
      list_text = count(254, 80, 45, 95, 600);  // the first entry, marked
      list_locked = g_menu_bar_lock;
      mouse_at(86, 60, 1);
    }
    if (pass == 12) mouse_at(86, 60, 0);
    if (pass == 10) stray_list = text_outside_rows("mis-back.pcx");
    if (pass == 20) {
      stray_orders = text_outside_rows("mis-on.pcx");
      described = text_pixels();
      continue_there = hotspot_at(450, 80, g_hotspot_layers, kHotspotLayerCount, 0) != nullptr;
      mouse_at(450, 150, 1);  // BACK
    }
    if (pass == 22) mouse_at(450, 150, 0);
    if (pass == 30) {
      back_to_list = count(254, 80, 45, 95, 600);  // the marked entry in the highlight
      mouse_at(86, 60, 1);
    }
    if (pass == 32) mouse_at(86, 60, 0);
    if (pass == 40) {
      again = text_pixels();
      mouse_at(450, 80, 1);  // CONTINUE
    }
    if (pass == 42) mouse_at(450, 80, 0);
  };
  EXPECT_EQ(mission_select_screen(), kScreenNewCommander);
  EXPECT_GT(list_text, 0);
  EXPECT_EQ(list_locked, 1);
  EXPECT_GT(described, 2000);
  EXPECT_EQ(stray_list, "") << "the list";
  EXPECT_EQ(stray_orders, "") << "the orders";
  EXPECT_TRUE(continue_there);
  EXPECT_GT(back_to_list, 0);
  EXPECT_EQ(again, described);
  const PlayerShip* p = g_player_ship;
  EXPECT_EQ(p->scenario, 0);
  EXPECT_EQ(p->assignment, 0);
  EXPECT_EQ(p->money, 75000u);
  EXPECT_STREQ(p->LocationName(), "ASTCOMHQ");
  EXPECT_EQ(g_menu_bar_lock, 1);
  EXPECT_EQ(g_screen_cycle, nullptr);
  EXPECT_EQ(g_screen_highlight_cycle, nullptr);
  EXPECT_EQ(g_scenario_list.entries.size(), 2u);
}

// Under way (any other scenario number) the screen shows the description without buttons and
// leaves by the corner menu; the career is not touched.
TEST_F(MissionScreen, UnderWayTheDescriptionShowsAndTheCornerMenuLeaves) {
  g_player_ship->scenario = 0;
  g_player_ship->money = 1234;
  static int described;
  static bool continue_there;
  described = 0;
  continue_there = true;
  script_ = [](int pass) {
    if (pass == 10) {
      described = text_pixels();
      continue_there = hotspot_at(450, 80, g_hotspot_layers, kHotspotLayerCount, 0) != nullptr;
      mouse_at(20, 600, 0);
    }
    press_corner_flight(pass, 120);
  };
  const int next = mission_select_screen();
  EXPECT_NE(next, kScreenNewCommander);
  EXPECT_GT(next, 0);
  EXPECT_GT(described, 2000);
  EXPECT_FALSE(continue_there);
  EXPECT_EQ(g_player_ship->money, 1234u);
  EXPECT_EQ(g_menu_bar_lock, 0);
}

// A commander whose scenario is complete, docked at headquarters with nothing away, finds the
// list again under its heading, the corner menu free and the next scenario marked. Pressing it
// and CONTINUE takes it up: the money and the first scenario's mark kept, the next under way,
// the record saved as one set without the first scenario's world, and the crew roster next.
TEST_F(MissionScreen, ACompleteScenarioOffersTheNextAndContinueTakesItUp) {
  const CompleteScenario complete;
  ASSERT_TRUE(complete.ready());
  const std::string world = CompleteScenario::kWorld;
  PlayerShip* p = g_player_ship;
  p->money = 12345;
  ASSERT_STREQ(p->docked_station, "ASTCOMHQ");
  static int heading, first_row, second_row, locked;
  heading = first_row = second_row = 0;
  locked = 1;
  script_ = [](int pass) {
    if (pass == 10) {
      heading = count(254, 55, 100, 75, 540);
      first_row = count(254, 80, 45, 95, 600);
      second_row = count(254, 97, 45, 112, 600);
      locked = g_menu_bar_lock;
      mouse_at(103, 60, 1);
    }
    if (pass == 12) mouse_at(103, 60, 0);
    if (pass == 20) mouse_at(450, 80, 1);  // CONTINUE
    if (pass == 22) mouse_at(450, 80, 0);
    // Without the list the screen would wait for ever: out by the corner menu.
    if (pass == 30) {
      menu_bar_lock(0);
      mouse_at(20, 600, 0);
    }
    press_corner_flight(pass, 140);
  };
  EXPECT_EQ(mission_select_screen(), kScreenNewCommander);
  EXPECT_GT(heading, 0);
  EXPECT_EQ(first_row, 0);
  EXPECT_GT(second_row, 0) << "the next scenario marked";
  EXPECT_EQ(locked, 0);
  ASSERT_EQ(g_scenario_list.entries.size(), 2u);
  EXPECT_EQ(g_scenario_list.entries[1].text, "Border Watch: The Mars Gate");
  EXPECT_EQ(p->scenario, 1);
  EXPECT_EQ(p->mission, 0);
  EXPECT_EQ(p->assignment, 1);
  EXPECT_EQ(p->money, 12345u);
  EXPECT_EQ(p->mission_results[0][0], kScenarioComplete);
  EXPECT_EQ(p->ScenarioMark(), 0);
  EXPECT_STREQ(p->LocationName(), "ASTCOMHQ");
  EXPECT_EQ(g_save_slot, -1) << "the next flight builds the new scenario's world";
  EXPECT_FALSE(fs::exists(world));
  PlayerShip saved;
  ASSERT_EQ(saved.LoadCurrent(), 0);
  EXPECT_EQ(saved.scenario, 1);
  EXPECT_EQ(saved.money, 12345u);
  EXPECT_EQ(saved.mission_results[0][0], kScenarioComplete);
}

// The take-up's set fails as a full disk fails it: the window says so, and the record is put
// back, so that record and world stay of the complete scenario, in memory (the world goes on) and
// on disk (the old set); the list is offered again. A set that waits to be put in place is the
// save: the take-up stands, and the world goes once the set is in place.
TEST_F(MissionScreen, ATakeUpWhoseSetIsNotSavedLeavesTheCompleteScenarioAsItWas) {
  struct Row {
    const char* what;
    SaveStepKind kind;
    bool taken;
  };
  for (const Row& row : {Row{"the set not written", SaveStepKind::kWrite, false},
                         Row{"the list not put in place", SaveStepKind::kPlaceList, false},
                         Row{"a file not put in place", SaveStepKind::kPlace, true}}) {
    SCOPED_TRACE(row.what);
    const CompleteScenario docked;
    ASSERT_TRUE(docked.ready());
    const std::string world = CompleteScenario::kWorld;
    PlayerShip* p = g_player_ship;
    p->career_points = 0;
    p->UpdateRank();
    const PlayerShip::ScenarioPart complete = p->KeptScenarioPart();
    static int told;
    told = 0;
    i_SetReportWait([] { ++told; });
    save_step_hook([kind = row.kind](const SaveStep& s) {
      return s.kind == kind && s.path.rfind("SETUP.CFG", 0) != 0 ? SaveStepAction::kFail : SaveStepAction::kGo;
    });
    passes_ = 0;
    script_ = [](int pass) {
      if (pass == 10) mouse_at(103, 60, 1);  // the next scenario
      if (pass == 12) mouse_at(103, 60, 0);
      if (pass == 20) mouse_at(450, 80, 1);  // CONTINUE
      if (pass == 22) mouse_at(450, 80, 0);
      press_corner_flight(pass, 140);
    };
    testing::internal::CaptureStderr();
    const int next = mission_select_screen();
    const std::string said = testing::internal::GetCapturedStderr();
    save_step_hook(nullptr);
    i_SetReportWait(nullptr);
    EXPECT_EQ(told, 1) << said;
    if (row.taken) {
      EXPECT_NE(said.find("THE GAME IS SAVED, BUT"), std::string::npos) << said;
      EXPECT_EQ(next, kScreenNewCommander);
      EXPECT_EQ(p->scenario, 1);
      EXPECT_EQ(g_save_slot, -1) << "the next flight builds the new scenario's world";
      PlayerShip saved;
      ASSERT_EQ(saved.LoadCurrent(), 0) << "the load puts the set in place";
      EXPECT_EQ(saved.scenario, 1);
      EXPECT_FALSE(fs::exists(world));
    } else {
      EXPECT_NE(said.find("THE GAME WAS NOT SAVED"), std::string::npos) << said;
      EXPECT_EQ(next, kScreenMissions) << "the list again";
      EXPECT_EQ(p->scenario, 0);
      EXPECT_EQ(p->ScenarioMark(), kScenarioComplete);
      EXPECT_TRUE(p->KeptScenarioPart() == complete) << "the record as it was";
      EXPECT_EQ(g_save_slot, 0) << "the complete scenario's world goes on";
      std::ifstream in(world, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the first scenario's world");
      EXPECT_FALSE(fs::exists("save/PLAYER0.CMD")) << "no record of the new scenario";
    }
  }
}

// What follows is offered only where the record says it may be taken up (here: not with a shuttle
// away); otherwise the complete scenario's description shows as under way. Offered, a press on an
// entry and the corner menu leave the career and its world as they were: only CONTINUE takes an
// entry up.
TEST_F(MissionScreen, TheNextIsOfferedOnlyWhereItMayBeTakenUpAndTakenUpOnlyByContinue) {
  struct Case {
    const char* what;
    const char* docked;
    bool away;
    bool listed;
  };
  const Case cases[] = {{"a shuttle away", "ASTCOMHQ", true, false}, {"offered", "ASTCOMHQ", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerShip* p = g_player_ship;
    p->TakeUpScenario(0);
    p->SetScenarioMark(kScenarioComplete);
    p->money = 12345;
    std::snprintf(p->docked_station, sizeof p->docked_station, "%s", c.docked);
    const int16_t shuttle = p->shuttles[1].state;
    if (c.away) p->shuttles[1].state = kCraftDeployed;
    g_menu_bar_lock = 0;
    passes_ = 0;
    static int described, heading, locked;
    static bool continue_there;
    described = heading = 0;
    locked = 1;
    continue_there = true;
    script_ = [](int pass) {
      if (pass == 10) {
        heading = count(254, 55, 100, 75, 540);
        mouse_at(103, 60, 1);  // the second row, where a list shows it
      }
      if (pass == 12) mouse_at(103, 60, 0);
      if (pass == 20) {
        described = text_pixels();
        continue_there = hotspot_at(450, 80, g_hotspot_layers, kHotspotLayerCount, 0) != nullptr;
        locked = g_menu_bar_lock;
        mouse_at(20, 600, 0);  // the corner menu unrolls
      }
      press_corner_flight(pass, 120);
      // A locked menu would keep the screen for ever: out all the same.
      if (pass == 140) {
        menu_bar_lock(0);
        mouse_at(20, 600, 0);
      }
      press_corner_flight(pass, 250);
    };
    const int next = mission_select_screen();
    EXPECT_NE(next, kScreenNewCommander);
    EXPECT_GT(next, 0);
    EXPECT_EQ(heading > 0, c.listed);
    EXPECT_GT(described, 2000);
    EXPECT_EQ(continue_there, c.listed) << "the description of a pressed entry, or none";
    EXPECT_EQ(p->scenario, 0);
    EXPECT_EQ(p->ScenarioMark(), kScenarioComplete);
    EXPECT_EQ(p->money, 12345u);
    EXPECT_EQ(locked, 0) << "the corner menu free";
    EXPECT_EQ(g_menu_bar_lock, 0);
    p->shuttles[1].state = shuttle;
  }
  std::snprintf(g_player_ship->docked_station, sizeof g_player_ship->docked_station, "ASTCOMHQ");
}

// With the debug log open the list shows the numbers, and the notes button shows the notes of
// a local description only: the starter one lies in the library.
TEST_F(MissionScreen, TheNotesReadOnlyALocalFile) {
  g_log_file = std::tmpfile();
  g_player_ship->scenario = 0;
  static int notes;
  notes = -1;
  script_ = [](int pass) {
    if (pass == 10) mouse_at(415, 110, 1);  // [QA]
    if (pass == 12) mouse_at(415, 110, 0);
    if (pass == 20) {
      notes = text_pixels();
      mouse_at(20, 600, 0);
    }
    press_corner_flight(pass, 120);
  };
  mission_select_screen();
  std::fclose(g_log_file);
  g_log_file = nullptr;
  EXPECT_EQ(g_scenario_list.entries[0].text.substr(0, 3), "00 ");
  // "Error opening VORK0000.DES" alone: one line of text.
  EXPECT_GT(notes, 0);
  EXPECT_EQ(count(250, 124, 40, 400, 600), 0);
}

// A local description numbered 05 after the library's 00 and 01: its notes show behind [QA] with
// the debug log open, and [MISSION] there goes back to the description of scenario 5 (the third
// entry, not the sixth, which does not exist); CONTINUE then leaves with it.
TEST_F(MissionScreen, TheNotesOfALocalFileAndMissionBackToItsDescription) {
  const fs::path home = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vork_mission_notes_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "SCRIPTS");
  const std::vector<uint8_t> file = plain({"[scenario]", "Five", "[description]", "Page of five", "[QA]", "note 1",
                                           "note 2", "note 3"});
  std::ofstream(dir / "SCRIPTS" / "VORK0500.DES", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  fs::current_path(dir);
  g_log_file = std::tmpfile();
  static int notes_rows, described_again;
  static int marked_after;
  notes_rows = described_again = marked_after = -1;
  script_ = [](int pass) {
    if (pass == 10) mouse_at(80 + 2 * 17 + 6, 60, 1);  // the third row: 05 Five
    if (pass == 12) mouse_at(80 + 2 * 17 + 6, 60, 0);
    if (pass == 20) mouse_at(415, 110, 1);  // [QA]
    if (pass == 22) mouse_at(415, 110, 0);
    if (pass == 30) {
      notes_rows = 0;
      for (int row = 0; row < 4; ++row) notes_rows += count(250, 80 + 14 * row, 40, 80 + 14 * row + 10, 300) > 0;
      mouse_at(415, 120, 1);  // [MISSION]
    }
    if (pass == 32) mouse_at(415, 120, 0);
    if (pass == 40) {
      described_again = hotspot_at(450, 80, g_hotspot_layers, kHotspotLayerCount, 0) != nullptr;
      marked_after = g_scenario_list.marked;
      mouse_at(450, 80, 1);  // CONTINUE
    }
    if (pass == 42) mouse_at(450, 80, 0);
    // Without the description the screen would wait for ever: out by the corner menu.
    if (pass == 50) {
      menu_bar_lock(0);
      mouse_at(20, 600, 0);
    }
    press_corner_flight(pass, 160);
  };
  const int next = mission_select_screen();
  std::fclose(g_log_file);
  g_log_file = nullptr;
  fs::current_path(home);
  fs::remove_all(dir);
  EXPECT_EQ(next, kScreenNewCommander);
  EXPECT_EQ(notes_rows, 3);
  EXPECT_EQ(described_again, 1);
  EXPECT_EQ(marked_after, 2);
  EXPECT_EQ(g_player_ship->scenario, 5);
  EXPECT_EQ(g_player_ship->assignment, 1);
}

// Seventeen descriptions: the first page shows 15 rows and "<More Scenarios>" below them; it
// pages forward to the last two with the way back above, and back again, where the third row
// chooses scenario 2.
TEST_F(MissionScreen, MoreScenariosPagesByFifteen) {
  const fs::path home = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vork_mission_pages_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "SCRIPTS");
  for (int n = 1; n <= 16; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "VORK%02d00.DES", n);
    const std::vector<uint8_t> file = plain({"[scenario]", "Scenario " + std::to_string(n), "[description]", "x"});
    std::ofstream(dir / "SCRIPTS" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  fs::current_path(dir);
  static int first_after_forward, top_row_id, first_after_back;
  static bool back_there, no_forward_then;
  first_after_forward = top_row_id = first_after_back = -1;
  back_there = no_forward_then = false;
  script_ = [](int pass) {
    const int below = 80 + 17 * 15 + 5;
    if (pass == 10) mouse_at(below, 320, 1);
    if (pass == 12) mouse_at(below, 320, 0);
    if (pass == 20) {
      first_after_forward = g_scenario_list.first_shown;
      const Hotspot* top = hotspot_at(86, 60, g_hotspot_layers, kHotspotLayerCount, 0);
      top_row_id = top ? top->id : -1;
      back_there = hotspot_at(68, 320, g_hotspot_layers, kHotspotLayerCount, 0) != nullptr;
      no_forward_then = hotspot_at(80 + 17 * 2 + 5, 320, g_hotspot_layers, kHotspotLayerCount, 0) == nullptr;
      mouse_at(68, 320, 1);
    }
    if (pass == 22) mouse_at(68, 320, 0);
    if (pass == 30) {
      first_after_back = g_scenario_list.first_shown;
      mouse_at(80 + 34 + 6, 60, 1);
    }
    if (pass == 32) mouse_at(80 + 34 + 6, 60, 0);
    if (pass == 40) mouse_at(450, 80, 1);
    if (pass == 42) mouse_at(450, 80, 0);
  };
  const int next = mission_select_screen();
  fs::current_path(home);
  fs::remove_all(dir);
  EXPECT_EQ(next, kScreenNewCommander);
  EXPECT_EQ(g_scenario_list.entries.size(), 17u);
  EXPECT_EQ(first_after_forward, 15);
  EXPECT_EQ(top_row_id, 15);
  EXPECT_TRUE(back_there);
  EXPECT_TRUE(no_forward_then);
  EXPECT_EQ(first_after_back, 0);
  EXPECT_EQ(g_player_ship->scenario, 2);
}

// No description anywhere: the message, the empty list, and then the corner menu unlocked so
// the commander can leave; nothing is chosen.
TEST_F(MissionScreen, WithoutScenariosTheCornerMenuIsTheWayOut) {
  std::vector<LibraryRecord> records =
      read_library((fs::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).string());
  std::erase_if(records, [](const LibraryRecord& r) { return r.name.find(".DES") != std::string::npos; });
  std::string error;
  static std::vector<uint8_t> image;
  image = library_image(records, LibraryFormat::kNew, &error);
  ASSERT_FALSE(image.empty()) << error;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  g_frontend_library = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "nodes.res");
  ASSERT_GT(g_frontend_library, 0);
  static bool stuck;
  stuck = false;
  script_ = [](int pass) {
    if (pass == 2) mouse_at(20, 600, 0);
    press_corner_flight(pass, 120);
    // Still here with the menu locked: unlocked by force so that the test ends.
    if (pass == 300) {
      stuck = true;
      menu_bar_lock(0);
      mouse_at(20, 600, 0);
    }
    press_corner_flight(pass, 420);
  };
  const int next = mission_select_screen();
  EXPECT_FALSE(stuck);
  EXPECT_NE(next, kScreenNewCommander);
  EXPECT_GT(next, 0);
  EXPECT_EQ(g_player_ship->scenario, kScenarioUnchosen);
  EXPECT_EQ(g_menu_bar_lock, 0);
}

}  // namespace
