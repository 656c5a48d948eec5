// The real program, headless, in a fresh working directory on the starter data set, driven by
// scripted input through the window's own message path.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "i32/pcx.h"
#include "screens/tactical.h"
#include "ship/crew.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "tools/cockpit_art.h"
#include "tools/library_writer.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_scratch_dir("vork_e2e");
    ASSERT_FALSE(dir_.empty());
    data_ = fs::path(VORK_BINARY_DIR) / "data";
    std::string error;
    ASSERT_TRUE(setup_run_dir(dir_, data_, &error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    // VORK_E2E_KEEP=<folder> keeps each run's folder (its log, shots and saves) there.
    if (const char* keep = std::getenv("VORK_E2E_KEEP")) {
      const fs::path to = fs::path(keep) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
      fs::create_directories(to, ec);
      fs::copy(dir_, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    fs::remove_all(dir_, ec);
  }

  // Runs vorkwin with the arguments and, when given, a script of input events; a run that
  // takes longer than the limit is ended.
  RunResult run(const std::string& args, const std::string& script = "", int limit_seconds = 120) {
    std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORK_CONSOLE_ECHO=1 ";
    if (!script.empty()) {
      std::ofstream(dir_ / "input.txt") << script;
      env += "VORK_SCRIPTED_KEYS=input.txt ";
    }
    const std::string program = (fs::path(VORK_BINARY_DIR) / "game" / "vorkwin").string();
    const std::string command =
        "cd '" + dir_.string() + "' && " + env + "timeout " + std::to_string(limit_seconds) + " '" + program + "' " +
        args + " 2>&1";
    RunResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  std::string file_text(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // A copy of the data set of this run's own, which a test may break; the working directory
  // is pointed at it once the test calls use_data.
  fs::path own_data() {
    const fs::path data = dir_ / "data";
    fs::copy(data_, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return data;
  }
  void use_data(const fs::path& data) {
    std::string error;
    ASSERT_TRUE(setup_run_dir(dir_, data, &error)) << error;
  }
  // A SETUP.CFG of these words in the working directory, as the game writes it.
  void write_setup_cfg_words(const std::vector<int16_t>& words) {
    std::ofstream f(dir_ / "SETUP.CFG", std::ios::binary | std::ios::trunc);
    for (int16_t w : words) f.put(char(w & 0xff)).put(char((w >> 8) & 0xff));
  }

  // The commander's record files of the slot in this run's folder, read (and written back
  // when the edit says so) by the game's own record code; false when they do not load.
  bool with_commander(int slot, const std::function<bool(PlayerShip&)>& edit) {
    struct Restore {
      char* home;
      int phase;
      int16_t screen;
      ~Restore() {
        PlayerShip::FreeDatabases();
        set_idx_record_source(nullptr);
        free(g_home_dir);
        g_home_dir = home;
        g_tick_phase = phase;
        g_return_screen = screen;
      }
    } restore{g_home_dir, g_tick_phase, g_return_screen};
    g_home_dir = strdup(dir_.c_str());
    // The databases the record refers to, as the builder made them for the run.
    use_starter_databases();
    // No minute of the ship's cycle is left to run: the record is saved as it was edited.
    g_tick_phase = 0;
    PlayerShip commander;
    if (commander.Load(slot) != 0) return false;
    return !edit(commander) || commander.Save(slot) == 1;
  }

  fs::path dir_;
  fs::path data_;
};

// Record names are compared as the library compares them, without regard to case.
bool same_name(const LibraryRecord& r, const char* name) {
  return strcasecmp(r.name.c_str(), name) == 0;
}

// Spaces for the first six seconds: one of them ends the logo, the others reach the menu,
// which ignores them.
const std::string kSpacesPastTheLogo = [] {
  std::string s = "300 key Space\n";
  for (int i = 0; i < 11; ++i) s += "500 key Space\n";
  return s;
}();

// Q every 300 ms: the first after start-up ends the logo, the next quits at the menu. A run
// that ends before the menu leaves the rest unread.
const std::string kQuitAtTheMenu = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "300 key Q\n";
  return s;
}();

// A limit on the size of the files a run writes: a commander's record and a starter-world save
// fit, a save with the cargo field of Ctrl+F4 beside it does not.
constexpr size_t kFileSizeLimit = 24 * 1024 + 512;

// Alt+Q in flight asks whether to end the game; Y ends it and the main menu comes back. The
// question takes its answer once the message window has shown it, a few frames after Alt+Q
// or after the mission's messages still on show (a second each, and early in a game several
// stand in line).
const std::string kAltQ = "down Left Alt\n100 key Q\n100 up Left Alt\n6000 key Y\n";

// A new game opens with the launch from the station, an outside view of 5.5 s that takes no
// command keys: the first key in flight waits this long.
const std::string kPastTheLaunch = "7000 ";

// The ship screens into flight: the pointer into the top-right corner unrolls the screen menu,
// a press on its first entry (FLIGHT) goes on to the departure, and a press on the hangar bay's
// left half launches.
const std::string kWalkToLaunch = "2500 press 100 240\n100 release 100 240\n";
const std::string kScreensToFlight =
    "2000 move 600 20\n300 move 600 70\n1500 press 600 70\n100 release 600 70\n" + kWalkToLaunch;
// Keys typing the text in capitals (letters and blanks), Shift held.
std::string typed_in_capitals(const std::string& text) {
  std::string keys = "50 down Left Shift\n";
  for (char c : text) keys += c == ' ' ? "50 key Space\n" : std::string("50 key ") + c + "\n";
  return keys + "50 up Left Shift\n";
}
// The commander roster after N: a press on a free commander slot (0-9, 30 rows apart from
// y 80 at x 25-305) opens the naming dialog; Enter leaves the commander's name to its default,
// the ship is named as the game calls a ship without a name, and Enter commissions the
// commander. The mission selection follows: a press on the first scenario of the list shows its
// description, and CONTINUE under it leads on to the crew roster.
const std::string kChooseTheFirstScenario = "2500 press 100 86\n100 release 100 86\n";
const std::string kContinueToTheCrew = "1500 press 84 452\n100 release 84 452\n";
std::string commission_only(int slot) {
  const std::string at = "165 " + std::to_string(92 + 30 * slot) + "\n";
  return "2500 press " + at + "100 release " + at + "1000 key Return\n" + typed_in_capitals("COMMAND SHIP") +
         "300 key Return\n";
}
std::string commission_slot(int slot) { return commission_only(slot) + kChooseTheFirstScenario + kContinueToTheCrew; }
// Past the logo, N starts a new commander in the slot, who goes through the screens into flight.
std::string new_game_to_flight(int slot) { return "1000 key N\n" + commission_slot(slot) + kScreensToFlight; }
const std::string kNewGameToFlight = new_game_to_flight(0);

// Past the logo, N starts a game: a shot of the first screen, of the screen menu unrolled in the
// corner with its first entry under the pointer, and of the hangar bay with the pointer over its
// left half; the press there launches, Alt+Q ends the game and Q quits at the menu.
const std::string kNewGameAndQuit = kSpacesPastTheLogo + "1000 key N\n" + commission_slot(0) +
                                    "2500 shot roster.pcx\n" +
                                    "100 move 600 20\n300 move 600 70\n1500 shot strip.pcx\n" +
                                    "100 press 600 70\n100 release 600 70\n2500 move 100 240\n1000 shot walk.pcx\n" +
                                    "100 press 100 240\n100 release 100 240\n" + kPastTheLaunch + kAltQ +
                                    "1500 key Q\n";

// A shot of the run as the program wrote it.
struct Shot {
  v_Pcx pcx{};
  int width = 0, height = 0;
  int at(int x, int y) const { return pcx.image[size_t(y) * pcx.header.bytes_per_line + size_t(x)]; }
  ~Shot() { v_PcxFree(&pcx); }
};

// The corner where the logo turns: x 530-639, y 0-50.
bool in_logo_corner(int x, int y) { return x >= 530 && y <= 50; }

// The crew roster's frame around its pages, the tab button by the title, and the colour of
// its texts.
bool in_roster_frame(int x, int y) { return x >= 17 && x <= 622 && y >= 57 && y <= 462; }
bool in_roster_tab(int x, int y) { return x >= 183 && x < 333 && y >= 26 && y < 46; }
constexpr int kRosterTextColour = 250;

// A picture of the screens' library.
bool load_picture(const fs::path& data, const char* name, Shot* shot) {
  std::vector<LibraryRecord> pictures = read_library((data / "DH3LIB1A.RES").string());
  auto it = std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return same_name(p, name); });
  return it != pictures.end() && v_PcxLoadFromMemory(it->data.data(), it->data.size(), &shot->pcx) == 1;
}

TEST_F(ProgramRun, LogoMenuNewGameBackToMenuAndQuit) {
  const RunResult r = run("-D2", kNewGameAndQuit);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot roster, strip, walk, headquarters, menu, lit, plate;
  ASSERT_EQ(v_PcxLoad((dir_ / "roster.pcx").c_str(), &roster.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "strip.pcx").c_str(), &strip.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "walk.pcx").c_str(), &walk.pcx, 1), 1) << r.output;
  ASSERT_EQ(pcx_rows(roster.pcx.header), 480);
  ASSERT_TRUE(load_picture(data_, "locbak1.pcx", &headquarters));
  ASSERT_TRUE(load_picture(data_, "imenu2.pcx", &menu));
  ASSERT_TRUE(load_picture(data_, "imenu3.pcx", &lit));
  ASSERT_TRUE(load_picture(data_, "dock00.pcx", &plate));
  // After the mission selection, the crew roster: the background of headquarters, where the
  // chosen scenario starts, faded in, the career record in the text colour inside the roster's
  // frame, its tab by the title, the logo turning.
  EXPECT_TRUE(std::equal(roster.pcx.palette + 3, roster.pcx.palette + 765, headquarters.pcx.palette + 3));
  int text = 0, gold = 0, elsewhere = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int v = roster.at(x, y);
      if (in_logo_corner(x, y)) gold += v >= 192 && v <= 223;
      else if (in_roster_frame(x, y)) text += v == kRosterTextColour;
      else if (!in_roster_tab(x, y)) elsewhere += v != headquarters.at(x, y);
    }
  EXPECT_GT(text, 1000);
  EXPECT_GT(gold, 300);
  EXPECT_EQ(elsewhere, 0);
  // The strip of a commander at a place hangs below the corner, its first entry highlighted;
  // its top row is the logo's lowest, which the turning logo draws over.
  const int strip_height = pcx_rows(menu.pcx.header);
  int plain = 0, highlighted = 0, other = 0;
  for (int y = 1; y < strip_height; ++y)
    for (int x = 0; x < 110; ++x) {
      const bool first = y >= 11 && y < 30;
      const int want = first ? lit.at(x, y) : menu.at(x, y);
      if (!want) continue;
      const bool same = strip.at(530 + x, 50 + y) == want;
      (first ? highlighted : plain) += same;
      other += !same;
    }
  EXPECT_GT(plain, 5000);
  EXPECT_GT(highlighted, 1000);
  EXPECT_EQ(other, 0);
  // The hangar bay at headquarters' station shows where its left half leads: the launch plate.
  int on_plate = 0;
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 184; ++x) on_plate += walk.at(68 + x, 74 + y) == plate.at(x, y);
  EXPECT_EQ(on_plate, 56 * 184);
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Launch from station : 'EARTH'"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir_ / "SETUP.CFG"));
  EXPECT_EQ(fs::file_size(dir_ / "SETUP.CFG"), 66u);
  // With the log open, the race relations as start-up drew them, a row per race by its name.
  const std::string alliance = file_text("alliance.txt");
  EXPECT_NE(alliance.find("\n         Terran:"), std::string::npos) << alliance;
  EXPECT_NE(alliance.find("\n               :100 "), std::string::npos) << alliance;
  EXPECT_EQ(std::count(alliance.begin(), alliance.end(), '\n'), 16);

  // The start-up lines of the debug log, in order; the pictures were freed when they were
  // shown, and the textures of flight (the damage grid among them) are freed at shutdown.
  const std::vector<std::string> lines = {
      "MfsSetLimits(256,0)", "Resource files loaded ok", "Creating Setup File",
      "Detected Setup File OK", "Loading anim entries...", "done loading.", "randomising",
      "gl_open()", "Misc allocations", "init_gmap()", "Loading trigtable", "iam_init()",
      "alloc mtds", "new PLAYER", "alliance_init()", "palette_load()", "Initialise Commlink",
      "Initialise zve", "sound_init()", "keyboard_open()", "Initialise clouds",
      "Initialise debris", "Initialise stars", "Initialise planet", "Initialise shockwave",
      "set graphics mode", "control_open()", "init() completed",
      "Opaque texture: zqlogo.pcx (640,480)loaded", "Opaque texture: mmenu.pcx (640,480)loaded",
      "-- Game shutting down --", "Total bitmaps loaded: ", "Freeing texture GRIDWORK.PCX"};
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line.back() == ' ' ? line : line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

// A new commander chooses the scenario: the list shows the starter scenario, a press on it
// shows its description over CONTINUE and BACK, and CONTINUE leads to the crew roster and on
// to the departure. In flight Alt+M shows the scenario under way, without the buttons; FLIGHT
// in the corner menu goes back.
TEST_F(ProgramRun, ANewCommanderReadsTheScenarioAndContinuesToTheCrew) {
  const std::string alt_m = "down Left Alt\n100 key M\n100 up Left Alt\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + "1000 key N\n" + commission_only(0) + "2500 shot list.pcx\n" +
                                     "100 press 100 86\n100 release 100 86\n1500 shot description.pcx\n" +
                                     kContinueToTheCrew + "2500 shot crew.pcx\n" + kScreensToFlight +
                                     kPastTheLaunch + alt_m + "3000 shot underway.pcx\n" + to_flight + "3000 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot list, description, crew, underway, buttons;
  ASSERT_EQ(v_PcxLoad((dir_ / "list.pcx").c_str(), &list.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "underway.pcx").c_str(), &underway.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "description.pcx").c_str(), &description.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "crew.pcx").c_str(), &crew.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "mis-on.pcx", &buttons));
  auto pixels = [](const Shot& shot, int colour, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += shot.at(x, y) == colour;
    return n;
  };
  // One entry, marked: its number and title in the highlight on the first row, nothing below.
  EXPECT_GT(pixels(list, 254, 80, 20, 95, 600), 100);
  EXPECT_EQ(pixels(list, 254, 96, 20, 400, 600) + pixels(list, 250, 96, 20, 400, 600), 0);
  // The description: lines of text down the page, and the CONTINUE and BACK buttons.
  EXPECT_GT(pixels(description, 250, 80, 40, 300, 600), 3000);
  int same = 0, differ = 0;
  for (int y = 436; y <= 468; ++y)
    for (int x = 49; x <= 189; ++x) (description.at(x, y) == buttons.at(x, y) ? same : differ)++;
  EXPECT_EQ(differ, 0);
  EXPECT_GT(same, 0);
  // Under way: the same page of text, the button bar without its buttons.
  EXPECT_EQ(pixels(underway, 250, 80, 40, 300, 600), pixels(description, 250, 80, 40, 300, 600));
  int buttons_shown = 0;
  for (int y = 436; y <= 468; ++y)
    for (int x = 49; x <= 189; ++x) buttons_shown += underway.at(x, y) == buttons.at(x, y);
  EXPECT_LT(buttons_shown, same / 2);
  // CONTINUE: the crew roster's record.
  EXPECT_GT(pixels(crew, kRosterTextColour, 57, 17, 462, 622), 1000);
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line : {"Commissioned a commander in slot 0", "Scenario 00 chosen from VORK0000.DES",
                                 "Launch from station : 'EARTH'"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

// A new commander's first screen is the crew roster on its statistics page; hovering over its
// tab unrolls the strip of pages, and a press on OFFICERS shows the officers with their tab as
// the button. Then the screens go on into flight.
TEST_F(ProgramRun, TheCrewRosterShowsTheRecordThenTheOfficers) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + "1000 key N\n" + commission_slot(0) +
                                     "2500 shot statistics.pcx\n100 move 250 35\n" +
                                     "2500 move 250 57\n300 press 250 57\n100 release 250 57\n300 move 400 300\n" +
                                     "1500 shot officers.pcx\n" + kScreensToFlight + kPastTheLaunch + kAltQ +
                                     "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot statistics, officers, statistics_tab, officers_tab;
  ASSERT_EQ(v_PcxLoad((dir_ / "statistics.pcx").c_str(), &statistics.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "officers.pcx").c_str(), &officers.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "ros01.pcx", &statistics_tab));
  ASSERT_TRUE(load_picture(data_, "ros11.pcx", &officers_tab));
  int differ = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool same = statistics.at(x, y) == officers.at(x, y);
      if (in_roster_frame(x, y)) differ += !same;
      else if (!in_roster_tab(x, y) && !in_logo_corner(x, y)) outside += !same;
    }
  EXPECT_GT(differ, 2000) << "the pages differ in the content area";
  EXPECT_EQ(outside, 0);
  int statistics_lit = 0, officers_lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 150; ++x) {
      statistics_lit += statistics.at(183 + x, 26 + y) == statistics_tab.at(x, y);
      officers_lit += officers.at(183 + x, 26 + y) == officers_tab.at(x, y);
    }
  EXPECT_EQ(statistics_lit, 150 * 20);
  EXPECT_EQ(officers_lit, 150 * 20);
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Launch from station : 'EARTH'"), std::string::npos) << "the screens went on\n" << log;
}

// A new commander's ship, in space when the next run continues the game: Alt+E opens SHIP
// SYSTEMS on the hub (docked at headquarters, where the scenario starts, it would open on
// engineering), POWER its power page. Every unit is in use, so a click on ENGINES' decrease area
// frees one, and a click on HYPERSPACE DEVICE's increase area (5 of 15) raises its slider.
TEST_F(ProgramRun, ThePowerPageRaisesASliderWithFreedPower) {
  const std::string alt_e = "down Left Alt\n100 key E\n100 up Left Alt\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult first = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const RunResult r =
      run("-D2 -I", kSpacesPastTheLogo + "1000 key C\n3000 " + alt_e +
                        "3000 press 160 450\n100 release 160 450\n3000 shot before.pcx\n" +
                        "100 press 500 78\n100 release 500 78\n300 press 570 129\n100 release 570 129\n" +
                        "500 shot after.pcx\n" + to_flight + "3000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after, fill;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "slider02.pcx", &fill));
  const int width = fill.pcx.header.xmax - fill.pcx.header.xmin + 1;
  // The fill's columns shown in row 3's slider (at x 505, y 73 + 17 x 3, the fill at (14, 3)).
  auto filled = [&](const Shot& shot) {
    int n = 0;
    for (int c = 0; c < width; ++c) n += shot.at(505 + 14 + c, 73 + 51 + 3 + 4) == fill.at(c, 4);
    return n;
  };
  EXPECT_EQ(filled(before), 4 + 5 * 100 / 15 * (width - 4) / 100);
  EXPECT_EQ(filled(after), 4 + 6 * 100 / 15 * (width - 4) / 100);
}

// Two runs in one folder: the second New Game commissions slot 1 and builds its world afresh
// instead of taking up the first commander's save.
TEST_F(ProgramRun, TheSecondNewCommanderTakesTheNextSlot) {
  const std::string new_game = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n";
  const RunResult first = run("-D2", new_game);
  EXPECT_EQ(first.exit_code, 0) << first.output;
  ASSERT_TRUE(fs::exists(dir_ / "save" / "player0.sav"));
  const std::string first_save = file_text("save/player0.sav");
  const RunResult second =
      run("-D2", kSpacesPastTheLogo + new_game_to_flight(1) + kPastTheLaunch + kAltQ + "1500 key Q\n");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line :
       {"Commissioned a commander in slot 1", "PLAYER CHANGED TO 1", "Attempting to load save\\player1.sav",
        "Invalid save game, resetting craft", "Launch from station : 'EARTH'", "Player profile 1 saved"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("Loaded save\\player0.sav"), std::string::npos) << log;
  EXPECT_EQ(file_text("save/player0.sav"), first_save) << "the first commander's game stays";
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.CMD"));
}

// Commanders and their saved games across two runs. Run 1 names its commander "zed" in slot 0.
// Run 2: N shows zed in slot 0 and the free slots below it; Esc gives up slot 1's dialog, the
// next press commissions it and flies a new world; S saves the game as "one", R loads it back,
// and DELETE on slot 0 takes zed's files.
TEST_F(ProgramRun, CommandersAndSavedGamesAcrossRuns) {
  const std::string slot0 = "165 92\n", slot1 = "165 122\n", game0 = "470 92\n";
  const std::string load = "104 452\n", remove = "38 452\n", exit = "172 452\n";
  auto press = [](const std::string& at) { return "press " + at + "100 release " + at; };
  const RunResult first = run("-D2", kSpacesPastTheLogo + "1000 key N\n2500 " + press(slot0) +
                                         "1000 key Z\n100 key E\n100 key D\n100 key Return\n300 key Return\n" +
                                         kChooseTheFirstScenario + kContinueToTheCrew + kScreensToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  EXPECT_EQ(first.exit_code, 0) << first.output;
  ASSERT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD"));
  ASSERT_TRUE(fs::exists(dir_ / "save" / "player0.sav"));

  const std::string second_script =
      kSpacesPastTheLogo + "1000 key N\n2500 shot commanders.pcx\n100 " + press(slot1) + "1000 key Escape\n1000 " +
      press(slot1) + "1000 key Return\n300 key Return\n" + kChooseTheFirstScenario + kContinueToTheCrew + kScreensToFlight + kPastTheLaunch + kAltQ +
      "1500 key S\n3000 " + press(game0) + "1000 key O\n100 key N\n100 key E\n100 key Return\n" +
      "4000 key R\n3000 " + press(slot1) + "1000 " + press(game0) + "1000 " + press(load) + kPastTheLaunch + kAltQ +
      "4000 key N\n4000 " + press(slot0) + "1500 " + press(remove) + "2000 " + press(exit) + "4000 key Q\n";
  const RunResult second = run("-D2", second_script, 200);
  EXPECT_EQ(second.exit_code, 0) << second.output;
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line :
       {"Commissioned a commander in slot 1", "Attempting to load save\\player1.sav",
        "Invalid save game, resetting craft", "Launch from station", "Saved game 0 of commander 1",
        "PLAYER CHANGED TO 1", "Attempting to load save\\player1.sav", "Loaded save\\player1.sav"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("Loaded save\\player0.sav"), std::string::npos) << log;
  EXPECT_NE(file_text("save/PLAYER1.pro").find("one"), std::string::npos) << "typed without Shift";
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.sg0"));
  for (const char* gone : {"PLAYER0.CMD", "PLAYER0.CML", "PLAYER0.LOG", "player0.sav"})
    EXPECT_FALSE(fs::exists(dir_ / "save" / gone)) << gone;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.CMD"));

  // The roster of run 2: zed's name in slot 0 is not the "<AVAILABLE>" of the free slots.
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "commanders.pcx").c_str(), &roster.pcx, 1), 1) << second.output;
  auto text_in_slot = [&](int slot) {
    int n = 0;
    for (int y = 80 + 30 * slot; y < 106 + 30 * slot; ++y)
      for (int x = 27; x < 303; ++x) n += roster.at(x, y) == 127;
    return n;
  };
  EXPECT_GT(text_in_slot(1), 0);
  EXPECT_EQ(text_in_slot(1), text_in_slot(2));
  EXPECT_NE(text_in_slot(0), text_in_slot(1));
}

TEST_F(ProgramRun, MenuBandClickQuits) {
  // After the logo times out, a press and release on the Q band (y 425..450, x > 430).
  const RunResult r = run("", "7000 press 500 440\n300 release 500 440\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The outer loop takes each menu choice to its screen and back to the menu: R the load screen
// (whose EXIT ends the game), X the arena commander straight into flight, N a new
// commander and flight; then Q quits. The debug log on the standard output marks each flight's
// restart.
TEST_F(ProgramRun, EachMenuChoiceReachesItsScreen) {
  const RunResult r = run("-D-1", "7000 key R\n2500 press 172 452\n100 release 172 452\n1500 key X\n" + kPastTheLaunch + kAltQ +
                                      kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const size_t load = r.output.find("Initiailising frontend with 26");
  const size_t arena = r.output.find("Entering restart()");
  const size_t fresh = r.output.find("Commissioned a commander in slot 0");
  ASSERT_NE(load, std::string::npos) << r.output;
  ASSERT_NE(arena, std::string::npos) << r.output;
  ASSERT_NE(fresh, std::string::npos) << r.output;
  EXPECT_LT(load, arena);
  EXPECT_LT(arena, fresh);
  EXPECT_NE(r.output.find("Entering restart()", fresh), std::string::npos) << r.output;
}

// A new game flies the starter world: the restart flushes the last world, finds no save game
// and builds a fresh one (every region of space loads its group), the ship launches from the
// station where the commander's record left it, the 12-second step runs as the ship's time
// passes (once at the first frame, again 12 s later, and once more when the profile is saved
// at the end), Alt+Q goes back to the menu and Q quits.
TEST_F(ProgramRun, ANewGameFliesTheStarterWorldUntilAltQ) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + "20000 " + kAltQ +
                                     "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line :
       {"Initiailising frontend with 11", "Entering restart() @ 'EARTH'", "Freeing heap",
        "Initialise message queue", "Flushing regions", "Freeing visitor list", "Flushing groups",
        "alliance_init()", "Attempting to load save\\player0.sav", "Invalid save game, resetting craft",
        "Initialise waypoints", "Loading start region", "Loading group NULSPACE.3DC", "Loading group EARTHZ.3DC",
        "Loading group MARSZ.3DC", "Loading group XC1Z.3DC", "Loading group CENTAURIZ.3DC", "Reset planets",
        "Initialise palette", "probe 0 status is 6", "probe 0 itm is 196", "Leaving restart()",
        "Launch from station : 'EARTH'",
        "after elapse_time, gamer->status is 0", "after elapse_time, gamer->status is 0",
        "saving save\\player0.sav", "after elapse_time, gamer->status is 0", "Player profile 0 saved status(0) ",
        "Writing setup.cfg with index 0", "-- Game shutting down --"}) {
    const size_t found = log.find(line.back() == ' ' ? line : line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  // The mission's two hostile fighters (race 10, caste 0) take their first decision 5 s into
  // the game: each targets the nearest enemy, the capital ship (by the name of a new career's
  // ship), a fighter of the region's traffic or one headquarters launched at them, as the
  // game's random draws (start-up's and the sky's among them) time their decisions.
  std::vector<std::string> targetting;
  for (size_t line = 0, end; line < log.size(); line = end + 1) {
    end = std::min(log.find('\n', line), log.size());
    const std::string text = log.substr(line, end - line);
    if (text.rfind("ZER/MIL RAIDER targetting ", 0) == 0) targetting.push_back(text);
  }
  ASSERT_GE(targetting.size(), 2u) << log;
  for (size_t n = 0; n < 2; ++n)
    EXPECT_TRUE(targetting[n] == "ZER/MIL RAIDER targetting COMMAND SHIP" ||
                targetting[n].rfind("ZER/MIL RAIDER targetting TER/MIL NIGHTWING", 0) == 0 ||
                targetting[n].rfind("ZER/MIL RAIDER targetting TER/MIL SCORPION", 0) == 0)
        << targetting[n];
  const std::string save = file_text("save/player0.sav");
  EXPECT_EQ(save.rfind("VORK Save Game, Saved using 2.09.\n\x1a\x02", 0), 0u) << save.substr(0, 40);
  // The terrain engine started with the game (-D2 asks for its log) and found its library on
  // the data path, the INI's cdrom= line.
  const std::string zve = file_text("zve.log");
  at = 0;
  for (const std::string line :
       {"---- ZVE LOGGING SYSTEM INITIALIZED ----", "$CFG$  Primary ZVE Path: .:\\\n",
        "$CFG$  Alternate ZVE Path: ", "$MFS$ library: \"ZVE.RES (", ")\" opened on alternate path: \"",
        ":\\\"\n", "$MFS$  .cfg files will be read from MFS\n"}) {
    const size_t found = zve.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << zve;
    at = found + line.size();
  }
  EXPECT_FALSE(fs::exists(dir_ / "save" / "player0.sav.tmp"));
}

// With the debug log open, Shift+Alt+Ctrl+6 puts the ten devices aboard and Shift+T moves life
// aboard on by a game minute, in which the officers report each device once; Shift+Ctrl+T held
// for a second passes the 420 minutes to the career log's first day.
TEST_F(ProgramRun, TheDeveloperKeysMoveLifeAboardOn) {
  const std::string devices =
      "down Left Shift\n100 down Left Ctrl\n100 down Left Alt\n100 key 6\n100 up Left Alt\n100 up Left Ctrl\n"
      "100 up Left Shift\n";
  const std::string minute = "500 down Left Shift\n100 key T\n100 up Left Shift\n";
  const std::string days =
      "2000 down Left Shift\n100 down Left Ctrl\n100 down T\n1000 up T\n100 up Left Ctrl\n100 up Left Shift\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + devices +
                                     minute + days + "1000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  for (const char* device :
       {"HYPERION SUBSPACE DEVICE", "TACYON ANAGRAM SHIELD", "TRANS-MATRIX CLOAKING DEVICE", "R.A.N.D.O.M. WEAPON",
        "KARANIAN MACH IV REACTOR", "ENHANCED NAVIGATION MODULE", "CELESTIAL ORB", "J.A.C."}) {
    const std::string line = std::string("msg:7:WE HAVE THE ") + device + " ABOARD:";
    const size_t found = log.find(line);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(line, found + 1), std::string::npos) << line;
  }
  EXPECT_NE(log.find("msg:7:THE PHASED ARRAY IOD IS ABOARD AND ACTIVE:"), std::string::npos) << log;
  const std::string career = file_text("save/PLAYER0.LOG");
  ASSERT_GE(career.size(), 15u);
  EXPECT_EQ(career[0], '[');
  EXPECT_EQ(career.substr(11, 4), std::string("]\0 \0", 4)) << career;
}

// Alt+Q, Y ends the game with its save; C at the menu goes on with the same commander, and the
// restart loads the saved world instead of building a fresh one: no second launch from the
// station.
TEST_F(ProgramRun, CContinuesTheGameThatEndedWithItsSave) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ +
                                     "1500 key C\n2000 " + kAltQ + "1500 key Q\n",
                          90);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "player0.sav"));
  const std::string log = file_text("vorklog.log");
  size_t at = 0;
  for (const std::string line :
       {"Invalid save game, resetting craft", "Launch from station : 'EARTH'", "saving save\\player0.sav",
        "Player profile 0 saved status(0) ", "Entering restart() @ ''", "Attempting to load save\\player0.sav",
        "Loaded save\\player0.sav", "Leaving restart()", "saving save\\player0.sav"}) {
    const size_t found = log.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Launch from station"), 1) << log;
  EXPECT_EQ(count("Invalid save game"), 1) << log;
}

// The commander's files keep a career across runs: the first run ends a game with its save, the
// second goes on with C from the loaded commander and world. With the record image damaged the
// next run refuses it on the console and starts a new commander.
TEST_F(ProgramRun, TheCommandersFilesKeepTheCareerAcrossRuns) {
  const std::string new_game = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ;
  const RunResult first = run("-D2", new_game + "1500 key Q\n");
  EXPECT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(fs::file_size(dir_ / "save" / "PLAYER0.CMD"), 24324u);
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CML"));

  const RunResult second = run("-D2", kSpacesPastTheLogo + "1000 key C\n2000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Loaded save\\player0.sav\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Launch from station"), std::string::npos) << log;
  EXPECT_EQ(log.find("Loaded player 0"), std::string::npos) << log;

  std::string damaged = file_text("save/PLAYER0.CMD");
  damaged[1000] = static_cast<char>(damaged[1000] ^ 0x55);
  std::ofstream(dir_ / "save" / "PLAYER0.CMD", std::ios::binary | std::ios::trunc) << damaged;
  // C finds no commander to go on with: the roster offers slot 0 afresh.
  const RunResult third = run("-D2", kSpacesPastTheLogo + "1000 key C\n" + commission_slot(0) + kScreensToFlight +
                                         kPastTheLaunch + kAltQ + "1500 key Q\n",
                              90);
  EXPECT_EQ(third.exit_code, 0) << third.output;
  EXPECT_NE(third.output.find("PLAYER0.CMD cannot be loaded: its checksum does not match"), std::string::npos)
      << third.output;
  log = file_text("vorklog.log");
  EXPECT_NE(log.find("Loaded player 0, status is"), std::string::npos) << log;
  EXPECT_NE(log.find("Launch from station"), std::string::npos) << "a new commander's game\n" << log;
  EXPECT_NE(file_text("save/PLAYER0.CMD"), damaged) << "the new commander saved over it";
}

// The least time a script takes to deliver all its events: the sum of its delays.
int script_ms(const std::string& script) {
  int ms = 0;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) ms += std::atoi(line.c_str());
  return ms;
}

// The times of the "Game ended at" lines, in order.
std::vector<std::string> game_end_times(const std::string& log) {
  const std::string mark = "Game ended at ";
  std::vector<std::string> times;
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    times.push_back(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
  return times;
}

// Saves across two runs. The first ends a game with its save. The second run's New Game takes
// slot 1 and starts the starter world afresh instead of loading that save; Alt+Q, Y and
// C go on at the clock the game ended at; under a file-size limit that the first save fits and
// the second (a cargo field bigger) does not, the second fails and the first stays while the
// program goes on. Then the arena, whose prepared file is the first run's save with stray
// bytes in its records: the format error is shown on the console and the standard error stream
// as well as the log, until a key; the program ends with exit code 1 and nothing allocated,
// and both files stay as they were.
TEST_F(ProgramRun, SavesAcrossRunsADamagedOneAndOnePastTheFileSizeLimit) {
  const RunResult first = run("", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ +
                                      "1500 key Q\n");
  EXPECT_EQ(first.exit_code, 0) << first.output;
  const std::string first_save = file_text("save/player0.sav");
  // The first region's records, after its two counts of 0, end at once; 17 stray bytes there
  // are one too many.
  const std::string contents = std::string("\n==== CONTENTS ====") + '\0';
  const size_t records = first_save.find(contents) + contents.size() + 4;
  ASSERT_LT(records, first_save.size()) << "no contents";
  ASSERT_EQ(first_save[records], '$');
  const std::string damaged = first_save.substr(0, records) + std::string(17, '\x77') + first_save.substr(records);
  std::ofstream(dir_ / "save" / "playerxc.sav", std::ios::binary) << damaged;

  const std::string second_script = kSpacesPastTheLogo + new_game_to_flight(1) + "40000 " + kAltQ +
                                    "1500 key C\n3000 down Left Ctrl\n100 key F4\n100 up Left Ctrl\n1000 " + kAltQ +
                                    "1500 key X\n10000 key Space\n";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = kFileSizeLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto start = std::chrono::steady_clock::now();
  // -I keeps the capital ship whole through the traffic, so that C has a ship to go on with.
  const RunResult second = run("-D-2 -I", second_script, 180);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_EQ(second.output.find("LeakSanitizer"), std::string::npos) << second.output;
  EXPECT_GE(seconds * 1000, script_ms(second_script)) << "the program waits for the last key";
  const std::string& log = second.output;
  size_t at = 0;
  for (const std::string line :
       {"Attempting to load save\\player1.sav", "Invalid save game, resetting craft",
        "Launch from station : 'EARTH'", "saving save\\player1.sav", "Player profile 1 saved status(0) ",
        "Attempting to load save\\player1.sav", "Loaded save\\player1.sav", "Loading group CARGO.3DC",
        "saving save\\player1.sav", "Save game not written, the old one kept: cannot write ",
        "Player profile 1 saved status(0) ", "Writing setup.cfg with index 1", "Attempting to load save\\playerxc.sav",
        ".SAV file Format Error\n 77 24 00 00", "-- Game shutting down --", ".SAV file Format Error\n"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("Loaded save\\player0.sav"), std::string::npos) << log;
  const std::vector<std::string> ends = game_end_times(log);
  ASSERT_EQ(ends.size(), 2u) << log;
  EXPECT_GT(ends[0], "04/05/3000 17:00") << "the first game flew past a minute";
  EXPECT_GE(ends[1], ends[0]) << "the clock goes on from where the game ended";
  const std::string kept = file_text("save/player1.sav");
  EXPECT_EQ(kept.rfind("VORK Save Game", 0), 0u);
  EXPECT_LE(kept.size(), kFileSizeLimit);
  EXPECT_EQ(kept.find("CARGO.3DC"), std::string::npos) << "the save of the first game, without the cargo field";
  EXPECT_EQ(file_text("save/player0.sav"), first_save) << "the first run's commander keeps its save";
  EXPECT_FALSE(fs::exists(dir_ / "save" / "player1.sav.tmp"));
  EXPECT_EQ(file_text("save/playerxc.sav"), damaged);
}

// In flight W arms the capital ship's weapons and Enter fires its four guns; the shots fly
// until their life runs out. At log level 2 the debug log has a line for each, naming the ship
// as a new career's ship without a name of its own.
TEST_F(ProgramRun, WArmsAndEnterFiresTheCapitalShipsGuns) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "key W\n300 key Return\n4000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\nCOMMAND SHIP gunfire\n"), 4) << log;
  EXPECT_EQ(count("\nCOMMAND SHIP missed target\n"), 4) << log;
  EXPECT_LT(log.find("\nCOMMAND SHIP gunfire\n"), log.find("\nCOMMAND SHIP missed target\n"));
}

// Alt+T in flight opens tactical operations; its CREW button lists the officers, and the tab
// strip's MARINES entry the marines. Three presses on the first marine's left arrow step him
// back through the posts open to him. Back to flight from the screen menu and Alt+T again: the
// crew list shows the same posts.
TEST_F(ProgramRun, TacticalOperationsStepsAMarinesPostAndKeepsIt) {
  const std::string alt_t = "down Left Alt\n100 key T\n100 up Left Alt\n";
  const std::string marines =
      "2500 press 40 450\n100 release 40 450\n1000 move 250 35\n2500 move 250 141\n300 press 250 141\n" +
      std::string("100 release 250 141\n300 move 630 470\n");
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  std::string step;
  for (int i = 0; i < 3; ++i) step += "600 press 540 118\n100 release 540 118\n";
  const RunResult r = run("-D2",
                          kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_t + marines +
                              "1500 shot before.pcx\n" + step + "300 move 630 470\n1000 shot after.pcx\n" + to_flight +
                              "3000 " + alt_t + marines + "1500 shot again.pcx\n" + to_flight + "3000 " + kAltQ +
                              "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after, again;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "again.pcx").c_str(), &again.pcx, 1), 1) << r.output;
  auto differ = [](const Shot& a, const Shot& b, int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = 20; x < 620; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
  };
  // The first marine's row is y 111-125; its 16-row arrows reach one row into the next.
  EXPECT_GT(differ(before, after, 111, 125), 50) << "his post changed";
  EXPECT_EQ(differ(before, after, 127, 410), 0) << "the other marines kept theirs";
  EXPECT_EQ(differ(after, again, 111, 125) + differ(after, again, 127, 410), 0) << "the same posts after coming back";
}

// Alt+T, LOADING, DREADHULL and WEAPONS show the launchers; a press on launcher slot 3 (x 130,
// y 151) unloads it. Back to flight and the same way in again: the slot shows <AVAILABLE>, and
// so it does after Alt+Q, Y and C go on from the record the game saved.
TEST_F(ProgramRun, TheLoadingBayUnloadsALauncherSlotAndItStaysEmpty) {
  const std::string alt_t = "down Left Alt\n100 key T\n100 up Left Alt\n";
  const std::string launchers = "2500 press 130 450\n100 release 130 450\n1500 press 180 35\n100 release 180 35\n" +
                                std::string("1500 press 200 35\n100 release 200 35\n1000 move 630 470\n");
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult r =
      run("-D2",
          kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_t + launchers + "1000 shot before.pcx\n" +
              "300 press 185 170\n100 release 185 170\n300 move 630 470\n" + to_flight + "3000 " + alt_t + launchers +
              "1500 shot again.pcx\n" + to_flight + "3000 " + kAltQ + "1500 key C\n8000 " + alt_t + launchers +
              "1500 shot resumed.pcx\n" + to_flight + "3000 " + kAltQ + "1500 key Q\n",
          150);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, again, resumed;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "again.pcx").c_str(), &again.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "resumed.pcx").c_str(), &resumed.pcx, 1), 1) << r.output;
  // <AVAILABLE> in colour 252 on the slot's middle line.
  auto available = [](const Shot& shot) {
    int n = 0;
    for (int y = 168; y <= 180; ++y)
      for (int x = 130; x < 241; ++x) n += shot.at(x, y) == 252;
    return n;
  };
  EXPECT_EQ(available(before), 0) << "slot 3 loaded";
  EXPECT_GT(available(again), 20) << "slot 3 empty after coming back";
  EXPECT_GT(available(resumed), 20) << "slot 3 still empty after the game's save and C";
}

// Alt+T and LAUNCH show interceptor 1 with the starter seats: SCORPION the pilot, NIGHTWING the
// copilot. The arrows beside both lines send them off duty and a press on NIGHTWING's row of
// the roster seats him as the pilot: the PILOT line then shows his name as the CO-PILOT line
// showed it before.
TEST_F(ProgramRun, LaunchControlSeatsAPilotOnInterceptorOne) {
  const std::string alt_t = "down Left Alt\n100 key T\n100 up Left Alt\n";
  const std::string launch = "2500 press 85 450\n100 release 85 450\n1000 move 630 470\n";
  auto click = [](int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "600 press " + at + "100 release " + at;
  };
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult r = run("-D2",
                          kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_t + launch +
                              "1000 shot before.pcx\n" + click(252, 113) + click(252, 127) + click(450, 122) +
                              "300 move 630 470\n1000 shot after.pcx\n" + to_flight + "3000 " + kAltQ +
                              "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, after;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << r.output;
  // The values' area of a line (x 100-240, 14 rows from y), and the pixels of it that differ.
  auto differ = [](const Shot& a, int ya, const Shot& b, int yb) {
    int n = 0;
    for (int r = 0; r < 14; ++r)
      for (int x = 100; x <= 240; ++x) n += a.at(x, ya + r) != b.at(x, yb + r);
    return n;
  };
  EXPECT_GT(differ(before, 106, before, 120), 20) << "two names before";
  EXPECT_EQ(differ(after, 106, before, 120), 0) << "NIGHTWING on the pilot line";
  EXPECT_GT(differ(after, 120, before, 120), 20) << "the copilot seat emptied";
}

// A career whose record puts a wounded engineer into the medibay (life 40, the medical officer
// on station) goes on with C: Alt+T and MEDICAL list him, a press on his row and HEAL heal him
// by 25 with one MEDICAL SUPPLIES, and the record the game saves at its end keeps both. The
// record has lost its medics, whose own care would add to his life at random; in the one game
// minute (a minute long) that the run flies he may still gain or lose a point by himself.
TEST_F(ProgramRun, TheMedicalBayHealsAWoundedEngineerFromTheRecordAndTheRecordKeepsIt) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  constexpr int16_t kPatient = kFirstSystemEngineer + 3;
  int supplies = 0, row = -1;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    for (int16_t medic = kFirstMedic; medic < kFirstMedic + kTradeGroupSize; ++medic) p.KillPerson(medic);
    p.SetPersonPost(kMedicalOfficer, kPostOnStation);
    p.SetPersonPost(kPatient, kPostPatient);
    p.PlacePerson(kPatient, kCompartmentMedibay);
    p.Person(kPatient)->SetLife(40);
    supplies = p.ItemCount(25);
    MedicalList list;
    medical_list_build(p, &list);
    for (int i = 0; i < list.count; ++i)
      if (list.slots[i] == kPatient) row = i;
    return true;
  }));
  ASSERT_GT(supplies, 0);
  ASSERT_GE(row, 0) << "the record puts him in the medibay";
  ASSERT_LT(row, kMedicalRows);

  const std::string alt_t = "down Left Alt\n100 key T\n100 up Left Alt\n";
  const std::string at_row = "100 " + std::to_string(105 + 16 * row) + "\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  // -I: no hit on the ship damages its compartments, whose occupants it would injure.
  const RunResult second =
      run("-D2 -I", kSpacesPastTheLogo + "1000 key C\n3000 " + alt_t + "2500 press 178 450\n100 release 178 450\n" +
                     "2000 shot listed.pcx\n300 press " + at_row + "100 release " + at_row +
                     "300 move 630 470\n800 shot selected.pcx\n300 press 550 160\n100 release 550 160\n300 move 630 470\n1000 shot healed.pcx\n" + to_flight +
                     "3000 " + kAltQ + "1500 key Q\n",
          90);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot listed, selected, healed;
  ASSERT_EQ(v_PcxLoad((dir_ / "listed.pcx").c_str(), &listed.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "selected.pcx").c_str(), &selected.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "healed.pcx").c_str(), &healed.pcx, 1), 1) << second.output;
  // His row: listed, then selected; the heal changes its life figure and nothing else.
  const int top = 98 + 16 * row;
  int named = 0, life_changed = 0, elsewhere_changed = 0;
  for (int y = top; y <= top + 16; ++y)
    for (int x = 50; x <= 460; ++x) {
      named += listed.at(x, y) != listed.at(x, 90);
      if (x >= 170 && x <= 210) life_changed += selected.at(x, y) != healed.at(x, y);
      else elsewhere_changed += listed.at(x, y) != healed.at(x, y);
    }
  for (int y = 100; y <= 420; ++y)
    for (int x = 50; x <= 460; ++x)
      if (y < top || y > top + 16) elsewhere_changed += listed.at(x, y) != healed.at(x, y);
  EXPECT_GT(named, 100) << "his row is listed";
  EXPECT_GT(life_changed, 10) << "the life column shows the heal";
  EXPECT_EQ(elsewhere_changed, 0) << "the other rows stay";

  int life = 0, items = 0, post = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    life = p.Person(kPatient)->Life();
    items = p.ItemCount(25);
    post = p.PersonPost(kPatient);
    return false;
  }));
  EXPECT_NEAR(life, 65, 1) << "25 from the heal";
  EXPECT_EQ(items, supplies - 1);
  EXPECT_EQ(post, kPostPatient) << "healed, not released";
}

// Alt+E in flight opens the ship systems; on the CARGO page a press on the first supply opens
// the jettison dialog, "+" makes the quantity 2 and JETTISON throws them out. The game saved at
// its end holds two fewer.
TEST_F(ProgramRun, TheCargoPageJettisonsTwoUnitsAndTheSavedRecordHoldsTwoFewer) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  int before = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    before = p.ItemCount(0);
    return false;
  }));
  ASSERT_GE(before, 2) << "the new ship carries the first supply";

  const std::string alt_e = "down Left Alt\n100 key E\n100 up Left Alt\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult second =
      run("-D2 -I", kSpacesPastTheLogo + "1000 key C\n3000 " + alt_e + "3000 press 108 450\n100 release 108 450\n" +
                        "1500 press 60 80\n100 release 60 80\n500 press 577 305\n100 release 577 305\n" +
                        "300 move 630 470\n800 shot dialog.pcx\n300 press 380 345\n100 release 380 345\n" +
                        "300 move 630 470\n800 shot after.pcx\n" + to_flight + "3000 " + kAltQ + "1500 key Q\n",
          90);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot dialog, after;
  ASSERT_EQ(v_PcxLoad((dir_ / "dialog.pcx").c_str(), &dialog.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "after.pcx").c_str(), &after.pcx, 1), 1) << second.output;
  // The dialog's item line in the highlight colour, gone once it closed.
  auto highlighted = [](const Shot& shot) {
    int n = 0;
    for (int y = 275; y < 290; ++y)
      for (int x = 340; x < 600; ++x) n += shot.at(x, y) == 253;
    return n;
  };
  EXPECT_GT(highlighted(dialog), 50);
  EXPECT_EQ(highlighted(after), 0);
  int left = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    left = p.ItemCount(0);
    return false;
  }));
  EXPECT_EQ(left, before - 2);
}

// A career whose record has the bridge consoles damaged (condition 40, two units of their first
// spare part needed and in stores) goes on with C: Alt+E opens the ship systems, ENGINEERING,
// the capital ship and deck 1 list them first; a press on their row offers the repair orders,
// REPAIR WITH SPARE PARTS starts the repair with the parts from stores and shows its status
// panel, and its up arrow puts an engineer on the work. The record saved at the game's end keeps
// the repair, its engineer and the stores less the two parts.
TEST_F(ProgramRun, ARepairWithSparePartsFromTheEngineeringPageGetsAnEngineer) {
  // -I: the raiders' hits leave the new career's systems, stores and crew as they were.
  const RunResult first = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  constexpr int16_t kConsoles = 0;  // deck 1's first system
  constexpr int16_t kPart = 239;    // its first spare part
  int parts = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    ShipSystem& s = *p.System(kConsoles);
    s.SetCondition(40);
    s.UpdateStatus();
    s.part_damage[0] = 1;
    s.part_damage[1] = 2;
    p.AddItems(kPart, static_cast<int16_t>(2 - std::min<int>(p.ItemCount(kPart), 2)));
    parts = p.ItemCount(kPart);
    return true;
  }));
  ASSERT_GE(parts, 2);

  auto click = [](int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "press " + at + "100 release " + at;
  };
  const std::string alt_e = "down Left Alt\n100 key E\n100 up Left Alt\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult second =
      run("-D2 -I", kSpacesPastTheLogo + "1000 key C\n3000 " + alt_e + "2500 " + click(48, 450) + "1500 " +
                        click(100, 215) + "1500 " + click(100, 215) + "1500 " + click(400, 80) + "800 " +
                        "move 630 470\n300 shot options.pcx\n200 " + click(170, 295) + "300 move 630 470\n500 " +
                        click(310, 335) + "300 move 630 470\n800 shot status.pcx\n" + to_flight + "3000 " + kAltQ +
                        "1500 key Q\n",
          90);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Shot options, status, header;
  ASSERT_EQ(v_PcxLoad((dir_ / "options.pcx").c_str(), &options.pcx, 1), 1) << second.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "status.pcx").c_str(), &status.pcx, 1), 1) << second.output;
  ASSERT_TRUE(load_picture(data_, "lxcbut40.pcx", &header));
  // The options show the enabled repair button's brighter face, the status panel its header.
  auto header_shown = [&](const Shot& shot) {
    int same = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 250; ++x) same += shot.at(45 + x, 250 + y) == header.at(x, y);
    return same;
  };
  EXPECT_LT(header_shown(options), 250 * 20 / 2) << "the repair options first";
  EXPECT_EQ(header_shown(status), 250 * 20) << "then the status panel";

  int kind = 0, engineers = 0, left = 0, status_code = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    kind = p.System(kConsoles)->RepairKind();
    engineers = p.CountEngineersAt(kConsoles);
    left = p.ItemCount(kPart);
    status_code = p.System(kConsoles)->Status();
    return false;
  }));
  EXPECT_EQ(kind, kRepairSpareParts);
  EXPECT_EQ(engineers, 1);
  EXPECT_EQ(status_code, kSystemUnderRepair);
  EXPECT_EQ(left, parts - 2);
}

// Alt+F1 in the capital ship launches interceptor 1 beside it: at log level 2 the debug log
// shows it entering the ship's region as IC-1, and the tactical officer (roster slot 8) reports
// the launch; the player stays in the capital ship, whose guns W and Enter then fire.
// A press on empty bridge space opens MAIN with its first line under the pointer; its lines
// sit 12 pixels apart, SYSTEMS opens the same way, and its first line injects Alt+S, whose map
// Esc twice leaves (the palette first). MAIN's last line ends the flight, which saves the career.
TEST_F(ProgramRun, MainMenuSystemsKeyAndEndOfFlight) {
  const std::string main_menu = "press 320 60\n100 release 320 60\n500 ";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + main_menu +
                                     "press 290 82\n100 release 290 82\n500 press 270 80\n100 release 270 80\n1000 key Escape\n300 key Escape\n1000 " +
                                     main_menu + "press 290 130\n100 release 290 130\n6000 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Tactical display on."), std::string::npos) << log;
  const size_t saving = log.find("saving save\\player0.sav");
  EXPECT_NE(saving, std::string::npos) << log;
  EXPECT_NE(log.find("Player profile 0 saved", saving), std::string::npos) << log;
}

// Alt+S from the bridge opens the tactical map after the officer's report; held arrows turn
// it, Home and Page Down zoom it, Esc opens its palette and Esc again returns to the bridge,
// and the game still ends cleanly.
TEST_F(ProgramRun, AltSOpensTheTacticalMapAndEscLeavesIt) {
  const std::string map = "down Left Alt\n100 key S\n100 up Left Alt\n1000 down Left\n500 up Left\n100 down Home\n"
                          "300 up Home\n100 down PageDown\n300 up PageDown\n500 key Escape\n300 key Escape\n1000 ";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + map + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Tactical display on."), std::string::npos) << log;
}

// On the map Esc opens the palette, whose TAC button (pressed and released) opens the tactical
// screen; FLIGHT in its corner menu returns to the map with the palette still open, where Esc
// leaves the map and Alt+Q ends the game.
TEST_F(ProgramRun, ThePalettesTacButtonOpensTheTacticalScreenAndFlightReturnsToTheMap) {
  const std::string to_flight = "move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const std::string map = "down Left Alt\n100 key S\n100 up Left Alt\n1500 key Escape\n500 move 67 20\n"
                          "200 press 67 20\n200 release 67 20\n2500 " + to_flight + "2000 move 400 300\n"
                          "500 shot back.pcx\n300 key Escape\n1000 ";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + map + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const size_t tac = log.find("Initiailising frontend with 19\n");
  EXPECT_NE(tac, std::string::npos) << log;
  EXPECT_EQ(log.find("Initiailising frontend with 19\n", tac + 1), std::string::npos) << "once";
  // Back on the map: the palette's white frame from (3, 13) to (215, 99).
  Shot back;
  ASSERT_EQ(v_PcxLoad((dir_ / "back.pcx").c_str(), &back.pcx, 1), 1) << r.output;
  int frame = 0;
  for (int y = 14; y < 99; ++y) frame += (back.at(3, y) == 15) + (back.at(215, y) == 15);
  for (int x = 4; x < 215; ++x) frame += (back.at(x, 13) == 15) + (back.at(x, 99) == 15);
  EXPECT_EQ(frame, 2 * 85 + 2 * 211);
}

TEST_F(ProgramRun, AltF1LaunchesInterceptorOne) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "down Left Alt\n100 key F1\n100 up Left Alt\n1000 key W\n300 key Return\n1000 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\nINTERCEPTOR has entered"), std::string::npos) << "the own craft go by their labels";
  const size_t reported = log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:");
  EXPECT_NE(reported, std::string::npos) << log;
  EXPECT_EQ(log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:", reported + 1), std::string::npos) << "reported once";
  EXPECT_NE(log.find("\nCOMMAND SHIP gunfire\n"), std::string::npos) << log;
  // The run folder holds each planet's object file; the scripts' terrain action, run by
  // headquarters' greeting, grows it by one record for each object zve.log reports, and it is
  // left closed.
  const std::string zve_log = file_text("zve.log");
  size_t inserted = 0;
  for (size_t at = zve_log.find("\nInserting POF object "); at != std::string::npos;
       at = zve_log.find("\nInserting POF object ", at + 1))
    ++inserted;
  EXPECT_GE(inserted, 1u) << "the greeting's handler stands a freighter on EARTH\n" << zve_log;
  for (const char* planet : {"earthp", "marsp", "proximap"}) {
    const std::string pof = file_text(std::string("pof/") + planet + ".pof");
    ASSERT_GE(pof.size(), 396u) << planet;
    EXPECT_EQ(pof.size(), 396u + (std::string(planet) == "earthp" ? 24 * inserted : 0)) << planet << zve_log;
    EXPECT_EQ(pof.substr(8, 4), std::string("\1\0\0\0", 4)) << planet << ": closed";
  }
}

// The bridge's setting buttons in the real program: the shield button's 50 % line (the third,
// two rows below the first, which opens under the pointer) raises the shields with the
// officer's report; PTA opens on its starting level's line, the sixth, whose pick arms the
// point defence with one report; the commlink strip opens its menu of messages at the top.
// Alt+Q, Y still saves and ends the game.
TEST_F(ProgramRun, ShieldPtaAndCommlinkButtonsOnTheBridge) {
  const std::string clicks = "press 30 151\n100 release 30 151\n500 press 60 173\n100 release 60 173\n1000 "
                             "press 30 181\n100 release 30 181\n500 press 60 180\n100 release 60 180\n1000 "
                             "press 320 3\n100 release 320 3\n500 shot comms.pcx\n300 key F12\n1000 ";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + clicks + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_TRUE(log.find("[DHV87FTO.WAV -]") != std::string::npos || log.find("[DHV87HTO.WAV -]") != std::string::npos)
      << "the shields changed\n" << log;
  const std::string report = "commlink 8: Point defence active. [DHV87PTO.WAV -] 500 ms, colour 15, type 4\n";
  const size_t armed = log.find(report);
  EXPECT_NE(armed, std::string::npos) << log;
  EXPECT_EQ(log.find(report, armed + 1), std::string::npos) << "reported once";
  const size_t saving = log.find("saving save\\player0.sav");
  EXPECT_NE(saving, std::string::npos) << log;
  // The commlink menu's bevelled box below the strip: a light top edge over a long stretch.
  Shot comms;
  ASSERT_EQ(v_PcxLoad((dir_ / "comms.pcx").c_str(), &comms.pcx, 1), 1) << r.output;
  int light = 0;
  for (int y = 8; y < 120; ++y)
    for (int x = 200; x < 440; ++x) light += comms.at(x, y) == 48 && comms.at(x, y + 1) == 8;
  EXPECT_GT(light, 40);
}

// On the map (Alt+S) the side bar's PRB 1 (under the readout's three lines) opens the probe
// menu with LAUNCH under the pointer, the menu kept on the screen left of the bar; LAUNCH sends
// the probe of slot 1 out, and the navigator reports it. Alt+S again returns to the bridge.
TEST_F(ProgramRun, OnTheMapPrbOneLaunchesTheFirstProbe) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "down Left Alt\n100 key S\n100 up Left Alt\n1500 move 605 317\n500 press 605 317\n"
                                     "100 release 605 317\n500 press 585 317\n100 release 585 317\n2000 "
                                     "down Left Alt\n100 key S\n100 up Left Alt\n1000 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find(" ITEM196 launched from "), std::string::npos) << log;
  EXPECT_NE(log.find("\ncommlink 4: Probe away."), std::string::npos) << log;
}

// The bridge's IC-1 button opens the interceptor's menu with LAUNCH under the pointer, and
// LAUNCH the flight profiles left of it: STRIKE launches interceptor 1 as Alt+F1 does.
TEST_F(ProgramRun, IcOneLaunchAndStrikeLaunchInterceptorOne) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "press 631 147\n100 release 631 147\n500 press 615 147\n100 release 615 147\n"
                                     "500 press 600 147\n100 release 600 147\n3000 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nmsg:8:INTERCEPTOR 1 HAS LAUNCHED:"), std::string::npos) << log;
}

// The bridge's SC-1 button: LAUNCH sends shuttle 1 out, and a second press puts the player in it
// with SWITCH TO (the menu opens with the line picked last under the pointer); Escape brings the
// player back to the bridge.
TEST_F(ProgramRun, ShuttleOneLaunchesAndTakesThePlayerIn) {
  const std::string sc1 = "press 630 199\n100 release 630 199\n500 press 615 199\n100 release 615 199\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + sc1 + "3000 " + sc1 +
                                     "2000 shot shuttle.pcx\n300 key Escape\n2000 shot bridge.pcx\n300 " + kAltQ +
                                     "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nSC-1 has entered EARTH\n"), std::string::npos) << log;
  // The bridge's name plate (its letters in colour 88) shows after Escape, not in the shuttle.
  auto lettering = [&](const char* name) {
    Shot shot;
    if (v_PcxLoad((dir_ / name).c_str(), &shot.pcx, 1) != 1) return -1;
    int n = 0;
    for (int y = 30; y < 52; ++y)
      for (int x = 285; x < 355; ++x) n += shot.at(x, y) == 88;
    return n;
  };
  EXPECT_EQ(lettering("shuttle.pcx"), 0) << r.output;
  EXPECT_GT(lettering("bridge.pcx"), 100) << r.output;
}

// The bridge's HSD button opens the destination chooser at the pointer, each menu opening with
// its first line under the pointer: ALPHA is the second quadrant, SOL the only system there and
// MARS the second locale. The pick jumps the ship.
TEST_F(ProgramRun, TheHsdButtonChoosesAJumpToMars) {
  const std::string click_at = "press 20 256\n100 release 20 256\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + click_at +
                                     "500 shot quadrants.pcx\n300 press 60 266\n100 release 60 266\n"
                                     "500 press 100 264\n100 release 100 264\n"
                                     "500 press 140 274\n100 release 140 274\n15000 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("has entered MARS"), std::string::npos) << log;
  Shot quadrants;
  ASSERT_EQ(v_PcxLoad((dir_ / "quadrants.pcx").c_str(), &quadrants.pcx, 1), 1) << r.output;
  // The chooser's bevelled box right of the pointer: its light top edge and dark bottom edge.
  int light = 0, dark = 0;
  for (int x = 30; x < 80; ++x) {
    for (int y = 200; y < 300; ++y) light += quadrants.at(x, y) == 48 && quadrants.at(x, y + 1) == 8;
    for (int y = 200; y < 300; ++y) dark += quadrants.at(x, y) == 24 && quadrants.at(x, y - 1) == 8;
  }
  EXPECT_GT(light, 40);
  EXPECT_GT(dark, 40);
}

// A long run through the raid into the patrol: the first raiders, broken off, flee and are gone
// (down into EARTH, or through a gate), and the raid's wingmen turn for the Mars gate once
// headquarters downs their leader; headquarters' tug locks on the crippled raider and docks at headquarters with
// it in tow; and with the patrol KESTREL's shuttle makes planetfall on EARTH. Interceptor 1 flies
// beside the ship and its shields are up, so that the ship lives to see it; Alt+Ctrl+A skips the
// raid should it still run.
TEST_F(ProgramRun, TheRaidersLeaveTheTugBringsAWreckInAndTheShuttleGoesDown) {
  std::string keys = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                     "key ]\n100 key ]\n100 key ]\n100 key ]\n100 down Left Alt\n100 key F1\n100 up Left Alt\n";
  for (int i = 0; i < 8; ++i) keys += "15000 down Left Alt\n50 down Left Ctrl\n50 key A\n50 up Left Ctrl\n50 up Left Alt\n";
  const RunResult r = run("-D2", keys + "120000 " + kAltQ + "1500 key Q\n", 420);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const bool gone = log.find("\nZER/MIL RAIDER vanished\n") != std::string::npos ||
                    log.find(" has entered MARS\n") != std::string::npos;
  EXPECT_TRUE(gone) << log;
  // The wingmen turn for home once their leader is down. Headquarters' fighters may have shot
  // one down before that: its remains keep its script but fly nowhere.
  int homeward = 0;
  for (const std::string wing : {"ZER/MIL RAIDER WING 1", "ZER/MIL RAIDER WING 2"}) {
    const size_t turned = log.find("\nScript action for " + wing + ":hyperjump\n");
    ASSERT_NE(turned, std::string::npos) << wing << "\n" << log;
    if (log.find("\n" + wing + " destroyed") < turned) continue;
    EXPECT_NE(log.find("\n" + wing + " Searching for route from EARTHZ to MARSZ\n", turned), std::string::npos)
        << wing << "\n" << log;
    ++homeward;
  }
  EXPECT_GE(homeward, 1) << "both wingmen were down before their leader\n" << log;
  const size_t lock = log.find("\nTER/MIL HQ TUG tractor lock on ZER/MIL CRIPPLED RAIDER\n");
  ASSERT_NE(lock, std::string::npos) << log;
  EXPECT_NE(log.find("\nTER/MIL HQ TUG attempting dock with TER/MIL ASTCOMHQ", lock), std::string::npos) << log;
  EXPECT_NE(log.find("\nTER/MIL KESTREL SHUTTLE entered planet at:"), std::string::npos) << log;
}

// The new career's mission plays: headquarters greets the commander with its voice, and the
// freighter KESTREL comes in beside headquarters and docks with it, all within the first
// minute of flight; the raiders' torpedoes and guns meet the ship's shields, raised with "]".
TEST_F(ProgramRun, TheNewCareersMissionGreetsAndTheFreighterDocks) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "key ]\n100 key ]\n100 key ]\n100 key ]\n63000 " + kAltQ + "1500 key Q\n",
                          150);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nbroadcast -20,Welcome to the fleet, commander. Report to headquarters.,MV000001\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("KESTREL attempting dock with TER/MIL ASTCOMHQ\n"), std::string::npos) << log;
}

// A new career's mission runs as scenario steps: the first starts within the first game
// minute of flight, announced with the new orders' voice, and its entry, headed by
// headquarters and followed by the step's two texts, is written to the commander's career log.
TEST_F(ProgramRun, TheFirstScenarioStepIsAnnouncedAndLogged) {
  const RunResult r =
      run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + "key ]\n70000 " + kAltQ + "1500 key Q\n",
          150);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\ncommlink 0: New orders from headquarters. [DHV24.WAV -] 1000 ms, colour 15, type 4\n"),
            std::string::npos)
      << log;
  const std::string career = file_text("save/PLAYER0.LOG");
  using namespace std::string_literals;
  const std::string entry = " - ASTCOM HQ\0"s + "    Convoy: the freighter KESTREL comes in to headquarters under escort.\0"s +
                            "    Keep raiders off her until she has docked.\0 \0"s;
  EXPECT_NE(career.find(entry), std::string::npos) << career;
}

// Alt+D docks at headquarters: J gives the navigation display the focus, "." steps the HUD
// target on through its contacts, and Alt+D after each step docks once it is ASTCOMHQ (the
// debug log lets the distance and the hostile fighters pass); the docking is announced and the
// front end opens on the departure, whose walk launches from the hangar bay.
TEST_F(ProgramRun, AltDDocksAtHeadquarters) {
  std::string keys = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + "key J\n300 ";
  for (int i = 0; i < 8; ++i) keys += "key .\n300 down Left Alt\n100 key D\n100 up Left Alt\n400 ";
  const RunResult r = run("-D2", keys + "move 300 240\n" + kWalkToLaunch + kPastTheLaunch + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const size_t docked = log.find("\ncommlink -1: Docking clamps engaged.");
  ASSERT_NE(docked, std::string::npos) << log;
  EXPECT_NE(log.find("\nInitiailising frontend with 1\n", docked), std::string::npos) << log;
}

// Headquarters sees the mission's hostile fighters near it and launches its fighters at its
// first decision, 5 s into the game; interceptor 1, launched with Alt+F1 searching and without
// a target, calls its first contact by radio at its first decision.
TEST_F(ProgramRun, HeadquartersLaunchesItsFightersAndInterceptorOneCallsItsFirstContact) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "down Left Alt\n100 key F1\n100 up Left Alt\n9000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("\nTER/MIL ASTCOMHQ fighter 0 launched\n"), std::string::npos) << log;
  const size_t radio = log.find("\nradio IC-1: ");
  ASSERT_NE(radio, std::string::npos) << log;
  const std::string call = log.substr(radio + 13, log.find('\n', radio + 1) - radio - 13);
  EXPECT_TRUE(call == "One bandit, engaging." || call == "Contact, single hostile." ||
              call == "Multiple bandits, engaging." || call == "Several hostiles on scope.")
      << call;
}

// The message window on the bridge: C has the comms officer answer from his station, his
// portrait in the box (448, 27)-(494, 81) and his words left of it; later Alt+Q asks its
// question on the top rows (0-8), blinking.
TEST_F(ProgramRun, TheCommsOfficerAnswersAtHisStationAndTheQuitQuestionBlinksOnTop) {
  // The question waits behind the mission's messages still on show: shots over four seconds.
  constexpr int kAskShots = 26;
  std::string ask_shots = "500 shot ask-1.pcx\n";
  for (int i = 2; i <= kAskShots; ++i) ask_shots += "150 shot ask-" + std::to_string(i) + ".pcx\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "key C\n400 shot comms.pcx\n3000 shot before.pcx\n"
                                     "100 down Left Alt\n100 key Q\n100 up Left Alt\n" + ask_shots + "100 key Y\n"
                                     "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot comms, before;
  ASSERT_EQ(v_PcxLoad((dir_ / "comms.pcx").c_str(), &comms.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "before.pcx").c_str(), &before.pcx, 1), 1) << r.output;
  // The portrait: skin, hair and uniform of the game palette's ramps (1-159), black around.
  int face = 0, black = 0, words = 0;
  for (int y = 27; y <= 81; ++y)
    for (int x = 448; x <= 494; ++x) {
      const int v = comms.at(x, y);
      face += v >= 16 && v <= 159;
      black += v == 0;
    }
  for (int y = 27; y <= 33; ++y)
    for (int x = 300; x < 448; ++x) words += comms.at(x, y) == 15;
  EXPECT_GT(face, 47 * 55 / 3);
  EXPECT_GT(black, 100);
  EXPECT_GT(words, 20);
  // The top rows, left of the clock: white words of the question in some of the shots while
  // it blinks, where they were not before it (a mission message may stand there then).
  auto new_white = [&](const Shot& s) {
    int n = 0;
    for (int y = 0; y <= 8; ++y)
      for (int x = 0; x < 500; ++x) n += s.at(x, y) == 15 && before.at(x, y) != 15;
    return n;
  };
  int shown = 0;
  for (int i = 1; i <= kAskShots; ++i) {
    const std::string name = "ask-" + std::to_string(i) + ".pcx";
    Shot ask;
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &ask.pcx, 1), 1) << name;
    shown += new_white(ask) > 20;
  }
  EXPECT_GE(shown, 1);
}

// A new game starts far from every planet: in twenty seconds of flight nothing announces one
// and no approach begins, while Alt+F1 twice launches IC-1 and takes the player into it and
// Esc brings him back to the bridge. The switch -I (with the log open) keeps the player's craft
// from taking damage: the starter hostiles' torpedoes reach the capital ship within these
// twenty seconds, and a hit that strikes the hull ends the game.
TEST_F(ProgramRun, NoPlanetIsNearWhereANewGameStarts) {
  const std::string alt_f1 = "down Left Alt\n100 key F1\n100 up Left Alt\n";
  const RunResult r = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_f1 +
                                     "1000 " + alt_f1 + "1000 key Escape\n17000 " + kAltQ + "1500 key Q\n",
                          120);
  const std::string log = file_text("vorklog.log");
  EXPECT_EQ(r.exit_code, 0) << r.output << log;
  EXPECT_NE(log.find("\nIC-1 has entered EARTH\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Approaching the planet"), std::string::npos) << log;
  EXPECT_EQ(log.find("close to the planet"), std::string::npos) << log;
  EXPECT_EQ(log.find("EARTHP"), std::string::npos) << log;
  EXPECT_EQ(log.find("COMMAND SHIP destroyed"), std::string::npos) << log;
}

// With the debug log open, Shift+Alt+G brings one to three craft of the random classes (SCORPION
// to MINER) of the player's race in formation near the player, and within seconds the log has
// their targetting lines: a wingman's of its leader, or a leader's of a class no starter craft
// of that race has. Three wings make a run without either unlikely. Shift+Alt+H then adds a
// cloaked hostile as the target.
TEST_F(ProgramRun, ShiftAltGBringsWingsNearThePlayer) {
  const std::string wing = "down Left Shift\n100 down Left Alt\n100 key G\n100 up Left Alt\n100 up Left Shift\n";
  const std::string cloaked = "down Left Shift\n100 down Left Alt\n100 key H\n100 up Left Alt\n100 up Left Shift\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + wing + "500 " +
                                     wing + "500 " + wing + "5000 " + cloaked + "3000 " + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const char* const classes[] = {"SCORPION", "NIGHTWING", "HELLRAISER", "ZERATHA", "ROAMER", "LACE", "MINER"};
  int lines = 0;
  for (const char* c : classes) {
    const std::string name = std::string("TER/MIL ") + c;
    const bool own_class = std::strcmp(c, "NIGHTWING") != 0 && std::strcmp(c, "LACE") != 0;
    for (const std::string& line : {"\n" + name + " targetting " + name + "\n", "\n" + name + " targetting "})
      if ((own_class || line.back() == '\n') && log.find(line) != std::string::npos) ++lines;
  }
  EXPECT_GT(lines, 0) << log;
}

// With the debug log open, Ctrl+F4 spawns the cargo field around the capital ship, its pods in
// random directions and first in the region's list. "," takes a contact as the target and F
// flies to it; whether a salvo strikes a pod within seconds is left to the in-process flights
// (the pursuit bringing a pod ahead, the guns striking a pod ahead). Here Shift+W arms the guns
// (W toggles, and the tactical officer may have armed them already on the raiders' approach),
// each Enter fires a salvo, and Alt+Ctrl+F4 takes every pod of the field away again.
TEST_F(ProgramRun, GunfireAtATargetedPodOfTheCargoFieldAndTheFieldsRemoval) {
  std::string script = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch;
  script += "down Left Ctrl\n100 key F4\n100 up Left Ctrl\n300 key ,\n300 key F\n";
  script += "3000 down Left Shift\n100 key W\n100 up Left Shift\n";
  for (int salvo = 0; salvo < 6; ++salvo) script += "1700 key Return\n";
  script += "3000 down Left Ctrl\n100 down Left Alt\n100 key F4\n100 up Left Alt\n100 up Left Ctrl\n";
  script += "1000 " + kAltQ + "1500 key Q\n";
  const RunResult r = run("-D2", script, 150);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
      ++n;
    return n;
  };
  EXPECT_GE(count("COMMAND SHIP gunfire"), 6) << log;
  // Every pod (the player's race and caste) goes, struck or not: a destroyed one as its wreck.
  EXPECT_EQ(count("TER/MIL CARGO vanished"), 14 - count("TER/MIL CARGO destroyed")) << log;
  EXPECT_GE(count("TER/MIL CARGO vanished"), 13) << log;
}

// On the bridge, Ctrl+E and M (the manual answer, once the question shows after the mission's
// messages) start the self-destruct count: its boxes (in
// the count colours 64-83) and digits stand about the boresight until Ctrl+E cancels it. ","
// takes a target, whose mark then shows on the heading tape's mark row. The count comes first
// and is over some seconds before the raiders' first torpedo can strike, whose jolt and damage
// would change the view. A target beyond the tape's ends has its mark pinned at the end and
// blinking (dark 150 ms of every 750), so three shots 100 ms apart.
TEST_F(ProgramRun, SelfDestructCountdownAndTheTargetsHeadingMark) {
  const std::string ctrl_e = "down Left Ctrl\n100 key E\n100 up Left Ctrl\n";
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + ctrl_e +
                                     "3000 key M\n1000 shot count.pcx\n200 " + ctrl_e + "1000 shot after.pcx\n" +
                                     "200 shot before.pcx\n300 key ,\n500 shot target-1.pcx\n100 shot target-2.pcx\n"
                                     "100 shot target-3.pcx\n500 " + kAltQ + "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot before, targets[3], count, after;
  for (auto [shot, name] : {std::pair{&before, "before.pcx"}, std::pair{&targets[0], "target-1.pcx"},
                            std::pair{&targets[1], "target-2.pcx"}, std::pair{&targets[2], "target-3.pcx"},
                            std::pair{&count, "count.pcx"}, std::pair{&after, "after.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name;
  auto countdown_pixels = [](const Shot& s) {
    int n = 0;
    for (int y = 118; y <= 319; ++y)
      for (int x = 200; x <= 440; ++x) n += s.at(x, y) >= 64 && s.at(x, y) <= 83;
    return n;
  };
  EXPECT_GT(countdown_pixels(count), countdown_pixels(after) + 400);
  int changed = 0;
  for (const Shot& target : targets)
    for (int x = 220; x <= 420; ++x) changed += before.at(x, 134) != target.at(x, 134);
  EXPECT_GT(changed, 0);
}

// The bridge's scope shows the grid and the two hostile fighters that wait beyond the start
// point; after "," the target's name tops the scope, and the view has its designator or the
// edge pointer towards it.
TEST_F(ProgramRun, TheScopeShowsTheContactsAndTheTargetGetsADesignator) {
  // "," takes the last contact, a friendly behind the ship whose mirror image falls inside the
  // view: no pointer for it. M takes the nearest hostile: its designator, or for one behind the
  // ship an edge pointer that blinks 200 ms on and 200 ms off, so six shots over half a second.
  // The raiders torpedo the ship as its launch ends: a torpedo leaves right over its raider and
  // is drawn over it in the missile colour, and it can be the nearest hostile that M takes.
  constexpr int kTargetShots = 6;
  std::string keys = kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                     "shot scope.pcx\n300 key ,\n400 shot named.pcx\n100 key M\n400 shot target-1.pcx\n";
  for (int i = 2; i <= kTargetShots; ++i) keys += "90 shot target-" + std::to_string(i) + ".pcx\n";
  const RunResult r = run("-D1", keys + "500 " + kAltQ + "1500 key Q\n", 120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot scope, named, targets[kTargetShots];
  ASSERT_EQ(v_PcxLoad((dir_ / "scope.pcx").c_str(), &scope.pcx, 1), 1);
  ASSERT_EQ(v_PcxLoad((dir_ / "named.pcx").c_str(), &named.pcx, 1), 1);
  for (int i = 0; i < kTargetShots; ++i)
    ASSERT_EQ(v_PcxLoad((dir_ / ("target-" + std::to_string(i + 1) + ".pcx")).c_str(), &targets[i].pcx, 1), 1);
  auto count = [](const Shot& s, std::initializer_list<int> colours, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  // In the starter world's combat state the grid is drawn in 1.
  constexpr int kHostile = 4, kMissile = 15, kGrid = 1, kName = 111;
  EXPECT_GT(count(scope, {kGrid}, 220, 326, 419, 477), 300) << "the grid";
  // Nothing else on the scope is drawn in either colour: a dot is 13 pixels.
  EXPECT_GE(count(scope, {kHostile, kMissile}, 224, 328, 415, 475), 2 * 13) << "two hostile dots";
  EXPECT_GT(count(scope, {kHostile}, 224, 328, 415, 475), 0) << "a raider in the hostile colour";
  EXPECT_EQ(count(scope, {kName}, 270, 328, 370, 335), 0) << "no target yet";
  EXPECT_GT(count(named, {kName}, 270, 328, 370, 335), 0) << "the target's name";
  EXPECT_GT(count(targets[0], {kName}, 270, 328, 370, 335), 0) << "the hostile's name";
  // The designator or pointer is drawn in the target's contact colour.
  int marked = 0;
  for (const Shot& t : targets)
    for (int colour : {kHostile, kMissile})
      marked = std::max(marked, count(t, {colour}, 0, 118, 639, 319) - count(named, {colour}, 0, 118, 639, 319));
  EXPECT_GE(marked, 20) << "a designator or an edge pointer";
}

// The bridge's lower right screen is the left display: L gives it the focus on its status page,
// the lamp grid (boxed labels in the colours of their systems' condition); "," takes a target
// and V turns the display to it: the scan bar, or once scanned the target's picture.
TEST_F(ProgramRun, TheLeftDisplayShowsTheLampsAndTheTarget) {
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "key L\n300 shot lamps.pcx\n300 key ,\n300 key V\n500 shot target.pcx\n500 " +
                                     kAltQ + "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot lamps, target;
  ASSERT_EQ(v_PcxLoad((dir_ / "lamps.pcx").c_str(), &lamps.pcx, 1), 1);
  ASSERT_EQ(v_PcxLoad((dir_ / "target.pcx").c_str(), &target.pcx, 1), 1);
  auto count = [](const Shot& s, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = 326; y <= 477; ++y)
      for (int x = 442; x <= 637; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  // A lamp is 34 x 18 pixels with its box and letters: 24 of them.
  const std::initializer_list<int> kLampColours = {1, 64, 79, 95};
  EXPECT_GT(count(lamps, kLampColours), 24 * 150) << "the lamp grid";
  const int bar = count(target, {105}) + count(target, {111});
  const int picture = count(lamps, kLampColours) - count(target, kLampColours);
  EXPECT_TRUE(bar > 20 || picture > 1000) << "the scan bar or the picture: " << bar << " " << picture;
}

// A band is armed by the press and fires on the release: pressed on New Game and released
// over Quit, it starts a new game.
TEST_F(ProgramRun, TheBandUnderThePressFiresOnTheRelease) {
  const RunResult r = run("", "7000 press 500 300\n300 move 500 440\n300 release 500 440\n" + commission_slot(0) +
                              kScreensToFlight + kPastTheLaunch + kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD")) << "a new commander\n" << r.output;
}

TEST_F(ProgramRun, LogLevelThreeListsTheAbstractClasses) {
  const RunResult r = run("-D3", "7000 press 500 440\n300 release 500 440\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("abstract class OBJECT (0) has "), std::string::npos) << log;
  EXPECT_NE(log.find(" has no concrete subclasses\n"), std::string::npos) << log;
}

TEST_F(ProgramRun, LanguageListExitsWithTen) {
  const RunResult r = run("-L?");
  EXPECT_EQ(r.exit_code, 10) << r.output;
  EXPECT_NE(r.output.find("1: English\n2: Deutsch\n3: Francais\n4: Espanol\n5: Italiano\n"
                          "Language files here: 1 (ENGLISH.LNG)\n"),
            std::string::npos)
      << r.output;
}

TEST_F(ProgramRun, MissingLibraryNamesItAndExitsWithOne) {
  // A data folder of its own without DH3LIB3.RES.
  const fs::path data = own_data();
  fs::remove(data / "DH3LIB3.RES");
  use_data(data);
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Cannot open the resource library"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("DH3LIB3.RES"), std::string::npos) << r.output;
}

TEST_F(ProgramRun, CorruptLibraryEndsThroughTheLibraryExit) {
  const fs::path data = own_data();
  std::ofstream(data / "DH3LIB2.RES", std::ios::binary | std::ios::trunc) << "xy";
  use_data(data);
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 10) << r.output;
  EXPECT_NE(r.output.find("DH3LIB2.RES"), std::string::npos) << r.output;
}

TEST_F(ProgramRun, MissingSineTableEndsWithErrorLoading) {
  const fs::path data = own_data();
  // Library 4 with the class table and the region graph but no sine table.
  std::vector<LibraryRecord> records = read_library((data / "DH3LIB4.RES").string());
  ASSERT_EQ(std::erase_if(records, [](const LibraryRecord& r) { return same_name(r, "sintab"); }),
            1u);
  std::string error;
  ASSERT_TRUE(write_library((data / "DH3LIB4.RES").string(), records, LibraryFormat::kNew, &error));
  use_data(data);
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Error loading sintab\n"), std::string::npos) << r.output;
}

// Two starts: -L4 without a Spanish file must not leave a choice behind that stops the next.
TEST_F(ProgramRun, ALanguageWithoutItsFileDoesNotLockLaterStartsOut) {
  const RunResult first = run("-L4");
  EXPECT_EQ(first.exit_code, 255) << first.output;
  EXPECT_NE(first.output.find("Cannot load SPANISH.LNG\n"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("SPANISH.LNG: No such file or directory (looked for "),
            std::string::npos)
      << first.output;
  const RunResult second = run("", kQuitAtTheMenu);
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_NE(second.output.find("System files loaded ok"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Cannot load"), std::string::npos) << second.output;
}

// A SETUP.CFG that names a language without a file starts in English.
TEST_F(ProgramRun, ASavedLanguageWithoutItsFileStartsInEnglish) {
  std::vector<int16_t> words(g_setup_defaults, g_setup_defaults + kSettingsWords);
  words[0] = 3;
  write_setup_cfg_words(words);
  const RunResult r = run("", kQuitAtTheMenu);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("SETUP.CFG names language 4 (SPANISH.LNG), which cannot be loaded: the "
                          "game goes on in English"),
            std::string::npos)
      << r.output;
}

TEST_F(ProgramRun, APressOnNewGameDraggedToQuitInOnePollStartsANewGame) {
  // After the logo, a press on the New Game band (y 290..315) and a drag into the Quit band that
  // arrive together; the release comes later. Then back to the menu and quit by key.
  std::string script = kSpacesPastTheLogo;
  script += "1000 press 500 300\n0 move 500 440\n300 release 500 440\n" + commission_slot(0) + kScreensToFlight + kPastTheLaunch + kAltQ +
            "1500 key Q\n";
  const RunResult r = run("", script);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD")) << "a new commander\n" << r.output;
}

// ---- Start-up files, each broken one way --------------------------------------------------

enum class Fault { kMissing, kEmpty, kCut, kRandom };

// Where a start-up file lives.
enum class Place {
  kWorkDir,  // the working directory (KESTRAVO.INI, the language file, SETUP.CFG)
  kData,     // the data set (a library, the palette in ste/)
  kRecord,   // a record of a library (library 1 unless the case names another)
};

struct StartupFileCase {
  const char* test_name;
  Place place;
  const char* file;
  Fault fault;
  int exit_code;
  std::vector<std::string> said;  // each must be in the output
  const char* cut_before = "";    // kCut: the file is cut where this text begins ("": in half)
  const char* library = "DH3LIB1A.RES";  // kRecord: the library that holds it
};

// The bytes of a file after the fault; nullopt for a missing one.
std::optional<std::vector<uint8_t>> broken(std::vector<uint8_t> bytes, const StartupFileCase& c) {
  switch (c.fault) {
    case Fault::kMissing:
      return std::nullopt;
    case Fault::kEmpty:
      return std::vector<uint8_t>{};
    case Fault::kCut: {
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      const size_t at = *c.cut_before ? text.find(c.cut_before) : bytes.size() / 2;
      bytes.resize(std::min(at, bytes.size()));
      return bytes;
    }
    case Fault::kRandom: {
      std::mt19937 random(12345);
      for (uint8_t& b : bytes) b = uint8_t(random());
      return bytes;
    }
  }
  return std::nullopt;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Test output names a case by its name, not its bytes.
void PrintTo(const StartupFileCase& c, std::ostream* out) { *out << c.test_name; }

class StartupFiles : public ProgramRun, public ::testing::WithParamInterface<StartupFileCase> {
 protected:
  // Breaks the case's file in this run's copy of the start-up files.
  void break_file(const fs::path& data) {
    const StartupFileCase& c = GetParam();
    if (c.place == Place::kRecord) {
      const fs::path library = data / c.library;
      std::vector<LibraryRecord> records = read_library(library.string());
      auto it = std::find_if(records.begin(), records.end(),
                             [&](const LibraryRecord& r) { return same_name(r, c.file); });
      ASSERT_NE(it, records.end()) << c.file;
      if (auto bytes = broken(it->data, c)) it->data = *bytes;
      else records.erase(it);
      std::string error;
      ASSERT_TRUE(write_library(library.string(), records, LibraryFormat::kNew, &error)) << error;
      return;
    }
    const fs::path path = (c.place == Place::kData ? data : dir_) / c.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::optional<std::vector<uint8_t>> bytes = broken(file_bytes(path), c);
    fs::remove(path);
    if (bytes)
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  }
};

TEST_P(StartupFiles, SayWhatIsWrongAndEndWithTheExpectedExitCode) {
  const StartupFileCase& c = GetParam();
  const fs::path data = own_data();
  use_data(data);
  write_setup_cfg_words({g_setup_defaults, g_setup_defaults + kSettingsWords});
  break_file(data);
  const RunResult r = run("", kQuitAtTheMenu);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
  for (const std::string& line : c.said)
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

const StartupFileCase kStartupFileCases[] = {
    {"IniMissing", Place::kWorkDir, "KESTRAVO.INI", Fault::kMissing, 255,
     {"Could not open kestravo.ini\n", "kestravo.ini: No such file or directory (looked for /"}},
    {"IniEmpty", Place::kWorkDir, "KESTRAVO.INI", Fault::kEmpty, 1,
     {"KESTRAVO: KESTRAVO.INI missing [KESTRAVO]\n", "Internal Error logged in KESTRAVO.LOG"}},
    // Cut after the home line, before the data path.
    {"IniCut", Place::kWorkDir, "KESTRAVO.INI", Fault::kCut, 1,
     {"KESTRAVO: Invalid cdrom= entry in KESTRAVO.INI\n"}, "cdrom="},
    {"IniRandom", Place::kWorkDir, "KESTRAVO.INI", Fault::kRandom, 1,
     {"KESTRAVO: KESTRAVO.INI missing [KESTRAVO]\n"}},
    {"LanguageMissing", Place::kWorkDir, "ENGLISH.LNG", Fault::kMissing, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: No such file or directory (looked for /"}},
    {"LanguageEmpty", Place::kWorkDir, "ENGLISH.LNG", Fault::kEmpty, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: not a language file: it defines none of the"}},
    {"LanguageCut", Place::kWorkDir, "ENGLISH.LNG", Fault::kCut, 0,
     {"ENGLISH.LNG lacks ", "texts the program uses ("}},
    {"LanguageRandom", Place::kWorkDir, "ENGLISH.LNG", Fault::kRandom, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: not a language file"}},
    {"SetupMissing", Place::kWorkDir, "SETUP.CFG", Fault::kMissing, 0, {"Creating Setup File\n"}},
    {"SetupEmpty", Place::kWorkDir, "SETUP.CFG", Fault::kEmpty, 0,
     {"SETUP.CFG has 0 bytes, 66 expected: words 0 to 32 take their defaults\n"}},
    {"SetupCut", Place::kWorkDir, "SETUP.CFG", Fault::kCut, 0,
     {"SETUP.CFG has 33 bytes, 66 expected: words 16 to 32 take their defaults\n"}},
    {"SetupRandom", Place::kWorkDir, "SETUP.CFG", Fault::kRandom, 0, {"SETUP.CFG word "}},
    {"PaletteMissing", Place::kData, "ste/DEFAULT.PAL", Fault::kMissing, 0,
     {"DEFAULT.PAL cannot be opened (No such file or directory; looked for /"}},
    {"PaletteEmpty", Place::kData, "ste/DEFAULT.PAL", Fault::kEmpty, 0,
     {"DEFAULT.PAL has 0 bytes, 768 needed: not loaded\n"}},
    {"PaletteCut", Place::kData, "ste/DEFAULT.PAL", Fault::kCut, 0,
     {"DEFAULT.PAL has 384 bytes, 768 needed: not loaded\n"}},
    {"PaletteRandom", Place::kData, "ste/DEFAULT.PAL", Fault::kRandom, 0,
     {"DEFAULT.PAL has components above 63"}},
    {"LibraryMissing", Place::kData, "DH3LIB1A.RES", Fault::kMissing, 1,
     {"Cannot open the resource library ", "DH3LIB1A.RES: No such file or directory (looked for /",
      "the data path comes from the CDROM line of KESTRAVO.INI"}},
    {"LibraryEmpty", Place::kData, "DH3LIB1A.RES", Fault::kEmpty, 10,
     {"Error reading header for library ", "DH3LIB1A.RES"}},
    {"LibraryCut", Place::kData, "DH3LIB1A.RES", Fault::kCut, 10,
     {"Error reading header records from library ", "DH3LIB1A.RES"}},
    {"LibraryRandom", Place::kData, "DH3LIB1A.RES", Fault::kRandom, 10,
     {"Error reading header", "DH3LIB1A.RES"}},
    {"LogoMissing", Place::kRecord, "zqlogo.pcx", Fault::kMissing, 0,
     {"Cannot show the picture zqlogo.pcx: ", "has no record of that name"}},
    {"LogoEmpty", Place::kRecord, "zqlogo.pcx", Fault::kEmpty, 0,
     {"PCX: zqlogo.pcx: shorter than its header\n", "Cannot show the picture zqlogo.pcx: the 0 bytes found in "}},
    {"LogoCut", Place::kRecord, "zqlogo.pcx", Fault::kCut, 0,
     {"PCX: ", "Cannot show the picture zqlogo.pcx: the "}},
    {"LogoRandom", Place::kRecord, "zqlogo.pcx", Fault::kRandom, 0,
     {"PCX: ", "Cannot show the picture zqlogo.pcx: the "}},
    {"MenuMissing", Place::kRecord, "mmenu.pcx", Fault::kMissing, 0,
     {"Cannot show the picture mmenu.pcx: ", "has no record of that name"}},
    {"MenuEmpty", Place::kRecord, "mmenu.pcx", Fault::kEmpty, 0,
     {"PCX: mmenu.pcx: shorter than its header\n", "Cannot show the picture mmenu.pcx: the 0 bytes found in "}},
    {"MenuCut", Place::kRecord, "mmenu.pcx", Fault::kCut, 0,
     {"PCX: ", "Cannot show the picture mmenu.pcx: the "}},
    {"MenuRandom", Place::kRecord, "mmenu.pcx", Fault::kRandom, 0,
     {"PCX: ", "Cannot show the picture mmenu.pcx: the "}},
    {"DatabaseMissing", Place::kRecord, "systems.idx", Fault::kMissing, 1,
     {"systems.idx is not a record of ", "KESTRAVO: unable to access SYSTEMS.IDX\n"}},
    {"DatabaseEmpty", Place::kRecord, "systems.idx", Fault::kEmpty, 1,
     {"SYSTEMS.IDX: record of 0 bytes", "KESTRAVO: unable to access SYSTEMS.IDX\n"}},
    {"DatabaseCut", Place::kRecord, "systems.idx", Fault::kCut, 1,
     {"SYSTEMS.IDX: record of ", "KESTRAVO: unable to access SYSTEMS.IDX\n"}},
    // A sample that sound loads at start-up.
    {"SoundMissing", Place::kRecord, "HIT1.WAV", Fault::kMissing, 0,
     {"Sound sample HIT1.WAV is missing: no record of that name in "}, "", "DH3LIB5A.RES"},
    {"SoundEmpty", Place::kRecord, "HIT1.WAV", Fault::kEmpty, 0,
     {"Sound sample HIT1.WAV refused: "}, "", "DH3LIB5A.RES"},
    {"SoundCut", Place::kRecord, "HIT1.WAV", Fault::kCut, 0,
     {"Sound sample HIT1.WAV: the record ends before the data its header announces"}, "", "DH3LIB5A.RES"},
    {"SoundRandom", Place::kRecord, "HIT1.WAV", Fault::kRandom, 0,
     {"Sound sample HIT1.WAV: no WAV header: played as raw"}, "", "DH3LIB5A.RES"},
    // The terrain engine's library, on neither the home nor the data path.
    {"ZveLibraryMissing", Place::kData, "ZVE.RES", Fault::kMissing, 1,
     {"FATAL ERROR, ZVE: MFSfopen(): cannot open MFS library: ZVE.RES"}},
};

// A picture of the data set's library as the game reads it.
bool load_library_picture(const fs::path& library, const char* name, Shot* shot) {
  const std::vector<LibraryRecord> records = read_library(library.string());
  const auto it = std::find_if(records.begin(), records.end(), [&](auto& r) { return same_name(r, name); });
  return it != records.end() && v_PcxLoadFromMemory(it->data.data(), it->data.size(), &shot->pcx) == 1;
}

// The pixels of the shot that differ from the art where the art is not a window (colour 0),
// from row first_row down to last_row.
int differ_outside_windows(const Shot& shot, const Shot& art, int first_row, int last_row = 479) {
  int n = 0;
  for (int y = first_row; y <= last_row; ++y)
    for (int x = 0; x < 640; ++x) n += art.at(x, y) != 0 && shot.at(x, y) != art.at(x, y);
  return n;
}

// The cockpit art of the views: the bridge's picture frames the viewscreen, the left view's
// caption sits on the top rows, and in the interceptor its cockpit covers all but its windows.
TEST_F(ProgramRun, EachViewShowsItsCockpitArt) {
  const std::string alt_f1 = "down Left Alt\n100 key F1\n100 up Left Alt\n";
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "shot bridge.pcx\n100 key F2\n500 shot left.pcx\n100 key F1\n500 " + alt_f1 +
                                     "1000 " + alt_f1 + "1500 shot interceptor.pcx\n100 key Escape\n500 " + kAltQ +
                                     "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot bridge, left, interceptor, bridge_art, interceptor_art;
  ASSERT_EQ(v_PcxLoad((dir_ / "bridge.pcx").c_str(), &bridge.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "left.pcx").c_str(), &left.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "interceptor.pcx").c_str(), &interceptor.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "DHBRIDGE.PCX", &bridge_art));
  ASSERT_TRUE(load_library_picture(data_ / "DH3LIB3.RES", "intfwdn.pcx", &interceptor_art));
  // Above row 90 the officers answer over the art; from row 326 down its three screens show
  // the displays.
  EXPECT_EQ(differ_outside_windows(bridge, bridge_art, 90, 325), 0);
  int caption = 0;
  for (int y = 0; y <= 7; ++y)
    for (int x = 0; x < 320; ++x) caption += left.at(x, y) == 15;
  EXPECT_GT(caption, 30);
  EXPECT_EQ(differ_outside_windows(interceptor, interceptor_art, 0), 0);
  // The art changed under the bridge's picture: the shot is not the bridge's.
  EXPECT_GT(differ_outside_windows(interceptor, bridge_art, 90), 10000);
}

// An interceptor launched and boarded (Alt+F1 twice) shows its forward cockpit: its picture
// everywhere but its windows, the lamps each in one lamp colour, the gauges' segments in the
// gauge colours, and the scope and both displays drawn. F1 gives the full view: no picture,
// the scope and the left display in the lower corners.
TEST_F(ProgramRun, AnInterceptorsForwardCockpitShowsItsPanelAndItsFullView) {
  const std::string alt_f1 = "down Left Alt\n100 key F1\n100 up Left Alt\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_f1 + "1500 " + alt_f1 +
                                     "3000 shot forward.pcx\n100 key F1\n1500 shot full.pcx\n100 key F1\n500 " +
                                     kAltQ + "1500 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot forward, full, art;
  ASSERT_EQ(v_PcxLoad((dir_ / "forward.pcx").c_str(), &forward.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "full.pcx").c_str(), &full.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_library_picture(data_ / kCockpitArtLibrary, "intfwdn.pcx", &art));
  EXPECT_EQ(differ_outside_windows(forward, art, 0), 0) << "the picture outside its windows";
  int art_pixels = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) art_pixels += art.at(x, y) != 0;
  EXPECT_GT(differ_outside_windows(full, art, 0), art_pixels * 3 / 4) << "the full view hides the picture";
  auto all_in = [](const Shot& s, const LayoutRect& b, std::initializer_list<int> colours) {
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        if (std::find(colours.begin(), colours.end(), s.at(x, y)) == colours.end()) return false;
    return true;
  };
  auto drawn = [](const Shot& s, const LayoutRect& b) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) n += s.at(x, y) != 0;
    return n;
  };
  for (const LayoutLamp& lamp : kInterceptorLamps) {
    const int colour = forward.at(lamp.box.x0, lamp.box.y0);
    EXPECT_TRUE(all_in(forward, lamp.box, {colour})) << lamp.box.x0 << "," << lamp.box.y0;
    EXPECT_TRUE(colour == 71 || colour == 79 || colour == 10 || colour == 95 || colour == 4) << colour;
  }
  for (const SegmentGauge& g : kInterceptorGauges)
    for (const LayoutPoint& o : g.origins)
      EXPECT_TRUE(all_in(forward, {o.x, o.y, o.x + g.width, o.y + g.height}, {10, 95, 64})) << o.x << "," << o.y;
  for (const LayoutRect& screen : {kInterceptorRadar, kInterceptorLeftDisplay, kInterceptorThreatScope})
    EXPECT_GT(drawn(forward, screen), 100) << screen.x0 << "," << screen.y0;
  for (const LayoutRect& corner : {kInterceptorFullRadar, kInterceptorFullLeftDisplay})
    EXPECT_GT(drawn(full, corner), 100) << corner.x0 << "," << corner.y0;
}

// The commlink's page area, and the colour of its text.
bool in_log_page(int x, int y) { return x >= 45 && x <= 594 && y >= 80 && y <= 439; }

// Alt+C in flight opens the commlink on the career log, its commissioning entry on the page;
// STATS shows the record, CLEAR and YES leave a log of one new day header; FLIGHT goes back.
TEST_F(ProgramRun, AltCShowsTheCareerLogItsStatisticsAndClearsIt) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch +
                                     "down Left Alt\n100 key C\n100 up Left Alt\n3000 shot log.pcx\n" +
                                     "300 move 105 450\n300 press 105 450\n100 release 105 450\n2500 shot stats.pcx\n" +
                                     "300 move 170 450\n300 press 170 450\n100 release 170 450\n2500 " +
                                     "move 400 196\n300 press 400 196\n100 release 400 196\n2500 shot cleared.pcx\n" +
                                     kScreensToFlight.substr(0, kScreensToFlight.size() - kWalkToLaunch.size()) +
                                     "3000 " + kAltQ + "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot log, stats, cleared, frame;
  ASSERT_EQ(v_PcxLoad((dir_ / "log.pcx").c_str(), &log.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "stats.pcx").c_str(), &stats.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "cleared.pcx").c_str(), &cleared.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-log.pcx", &frame));
  auto text_in = [](const Shot& s, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += s.at(x, y) == kRosterTextColour;
    return n;
  };
  // The log: several entries down the page, the tab bar of its picture.
  EXPECT_GT(text_in(log, 80, 45, 439, 594), 800);
  EXPECT_GT(text_in(log, 150, 45, 439, 594), 200) << "more than the day header";
  int tabs = 0;
  for (int y = 437; y <= 468; ++y)
    for (int x = 16; x <= 202; ++x) tabs += log.at(x, y) == frame.at(x, y);
  EXPECT_EQ(tabs, 32 * 187);
  // The statistics fill both columns.
  EXPECT_GT(text_in(stats, 85, 26, 430, 320), 1000);
  EXPECT_GT(text_in(stats, 85, 344, 430, 610), 500);
  // After the clear only the new day header is shown, and the file holds only it.
  EXPECT_GT(text_in(cleared, 80, 45, 95, 300), 20);
  EXPECT_EQ(text_in(cleared, 96, 45, 439, 594), 0);
  // The flight after it logs on behind the new header.
  const std::string file = file_text("save/PLAYER0.LOG");
  ASSERT_GE(file.size(), 15u) << file;
  EXPECT_EQ(file[0], '[');
  EXPECT_EQ(file.substr(11, 4), std::string("]\0 \0", 4));
  EXPECT_EQ(file.find("DREADHULL COMMISSIONED"), std::string::npos) << file;
}

// A fleet-command message: the form's leave button and the lines of its header and text.
void expect_message_form(const Shot& message, const Shot& form) {
  int button = 0, text = 0;
  for (int y = 437; y <= 468; ++y)
    for (int x = 16; x <= 202; ++x) button += message.at(x, y) == form.at(x, y);
  for (int y = 80; y <= 230; ++y)
    for (int x = 100; x <= 600; ++x) text += message.at(x, y) == kRosterTextColour;
  EXPECT_EQ(button, 32 * 187) << "the message form's leave button";
  EXPECT_GT(text, 1500);
}

// Time four times faster and Ctrl+E start the self-destruct; the answer to the evacuation
// question decides whether the commander leaves the ship before it goes.
const std::string kFastSelfDestruct = "down Left Ctrl\n100 key A\n100 key A\n100 key E\n100 up Left Ctrl\n";

// The self-destruct with A, the automatic evacuation, which the commander survives, loses the
// ship: the commlink shows fleet command's replacement ship with the roll call, and leaving it
// shows the log with the entry, from which FLIGHT goes on. -I keeps the raiders' hits from
// wounding the crew on their way off.
TEST_F(ProgramRun, TheSelfDestructBringsTheReplacementShipMessage) {
  const RunResult r = run("-D2 -I", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + kFastSelfDestruct +
                                     "3000 key A\n" +
                                     "38000 shot message.pcx\n300 move 110 452\n300 press 110 452\n" +
                                     "100 release 110 452\n3000 shot log.pcx\n" +
                                     kScreensToFlight.substr(0, kScreensToFlight.size() - kWalkToLaunch.size()) +
                                     "3000 " + kAltQ + "1500 key Q\n",
                          200);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot message, log, form;
  ASSERT_EQ(v_PcxLoad((dir_ / "message.pcx").c_str(), &message.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "log.pcx").c_str(), &log.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-dead.pcx", &form));
  expect_message_form(message, form);
  const std::string career = file_text("save/PLAYER0.LOG");
  EXPECT_NE(career.find(std::string("ASTCOM HQ") + '\0' + "    DREADHULL REPLACED" + '\0'), std::string::npos);
  int page = 0;
  for (int y = 80; y <= 439; ++y)
    for (int x = 45; x <= 594; ++x) page += in_log_page(x, y) && log.at(x, y) == kRosterTextColour;
  EXPECT_GT(page, 500) << "the log after the message";
  // FLIGHT from the log goes on flying.
  const std::string debug = file_text("vorklog.log");
  const size_t commlink = debug.find("Initiailising frontend with 17");
  ASSERT_NE(commlink, std::string::npos) << debug;
  EXPECT_NE(debug.find("Active Screen is 20", commlink), std::string::npos) << debug;
}

// The self-destruct with M, the manual evacuation, leaves the commander on the bridge, and he
// dies with the ship: the commlink shows the destroyed ship's message and logs it, and leaving
// it ends the game; the main menu follows as it was at the start, and Q quits.
TEST_F(ProgramRun, TheSelfDestructWithTheCommanderAboardEndsTheGameWithHisDeath) {
  const RunResult r = run("-D2", kSpacesPastTheLogo + "500 shot first-menu.pcx\n" + kNewGameToFlight + kPastTheLaunch +
                                     kFastSelfDestruct + "3000 key M\n" + "38000 shot message.pcx\n" +
                                     "300 move 110 452\n300 press 110 452\n100 release 110 452\n" +
                                     "300 move 0 0\n3000 shot menu.pcx\n500 key Q\n",
                          200);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot message, first_menu, menu, form;
  ASSERT_EQ(v_PcxLoad((dir_ / "message.pcx").c_str(), &message.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "first-menu.pcx").c_str(), &first_menu.pcx, 1), 1) << r.output;
  ASSERT_EQ(v_PcxLoad((dir_ / "menu.pcx").c_str(), &menu.pcx, 1), 1) << r.output;
  ASSERT_TRUE(load_picture(data_, "com-dead.pcx", &form));
  expect_message_form(message, form);
  const std::string career = file_text("save/PLAYER0.LOG");
  EXPECT_NE(career.find(std::string("    DREADHULL DESTROYED") + '\0'), std::string::npos) << career;
  EXPECT_EQ(career.find("DREADHULL REPLACED"), std::string::npos) << career;
  EXPECT_EQ(career.find("KILLED IN ACTION"), std::string::npos) << career;
  // The menu after the message is the menu of the start.
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differ += menu.at(x, y) != first_menu.at(x, y);
  EXPECT_EQ(differ, 0);
  const std::string debug = file_text("vorklog.log");
  const size_t commlink = debug.find("Initiailising frontend with 17");
  ASSERT_NE(commlink, std::string::npos) << debug;
  EXPECT_NE(debug.find("Game ended at", commlink), std::string::npos) << debug;
  EXPECT_EQ(debug.find("Active Screen is 20", commlink), std::string::npos) << "no flight after the message\n"
                                                                            << debug;
}

INSTANTIATE_TEST_SUITE_P(Table, StartupFiles, ::testing::ValuesIn(kStartupFileCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace

// The bridge past the launch: "DH" in white at the right edge over the carried craft in their
// status colours, the system column's labels left of x 30 from row 118, the status column's
// lines ending at x 430, the radar scope and the two displays in the screens below the
// viewscreen, and the picture round it. Ctrl+H moves the panel byte from 3 to 4, which hides
// the lists and the centre instruments but not the screens; Alt+P opens the personnel scan (no
// picture, the crew's titles at rows 1 and 58), and a click closes it.
TEST_F(ProgramRun, TheBridgeCyclesItsPanelsAndOpensThePersonnelScan) {
  const std::string ctrl_h = "down Left Ctrl\n100 key H\n100 up Left Ctrl\n";
  const std::string alt_p = "down Left Alt\n100 key P\n100 up Left Alt\n";
  const RunResult r = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + "shot bridge.pcx\n100 " +
                                     ctrl_h + "500 shot panels.pcx\n100 " + alt_p + "500 shot scan.pcx\n" +
                                     "100 press 320 240\n100 release 320 240\n500 shot closed.pcx\n500 " + kAltQ +
                                     "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Shot bridge, panels, scan, closed;
  for (auto [shot, name] : {std::pair{&bridge, "bridge.pcx"}, std::pair{&panels, "panels.pcx"},
                            std::pair{&scan, "scan.pcx"}, std::pair{&closed, "closed.pcx"}})
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot->pcx, 1), 1) << name << r.output;
  auto pixels = [](const Shot& s, const LayoutRect& b, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        for (int c : colours) n += s.at(x, y) == c;
    return n;
  };
  const LayoutRect dh = {612, 131, 639, 137}, labels = {0, 118, 28, 320};
  const std::initializer_list<int> lamps = {10, 71, 79, 96};
  EXPECT_GT(pixels(bridge, dh, {15}), 10) << "DH";
  EXPECT_GT(pixels(bridge, labels, lamps), 200) << "the system column";
  EXPECT_EQ(pixels(panels, dh, {15}), 0) << "the craft list hidden";
  EXPECT_LT(pixels(panels, labels, lamps), pixels(bridge, labels, lamps) / 4) << "the system column hidden";
  constexpr int kArtFill = 22;
  EXPECT_GT(pixels(bridge, {0, 0, 639, 117}, {kArtFill}), 3000) << "the picture";
  EXPECT_EQ(pixels(scan, {0, 0, 639, 479}, {kArtFill}), 0) << "no picture behind the scan";
  EXPECT_GT(pixels(scan, {1, 1, 80, 5}, {15}), 10) << "the commander's title";
  EXPECT_GT(pixels(scan, {1, 58, 80, 62}, {15}), 10) << "the first pilot";
  EXPECT_GT(pixels(closed, {0, 0, 639, 117}, {kArtFill}), 3000) << "the bridge back after the click";

  // The carried craft, a line each from the third below the list's top: a new career's
  // interceptors ready with their pilots and shuttle 1 with the engineer commissioning seats in
  // it (10), the other shuttles and the vehicles without crew (96).
  for (int k = 0; k < 12; ++k) {
    const int y = kBridgeCraftList.y + kBridgeLineStep * (3 + k);
    const LayoutRect line = {612, y, 639, y + 6};
    const bool ready = k <= 4;
    EXPECT_GT(pixels(bridge, line, {ready ? 10 : 96}), 25) << "craft line " << k + 1;
    EXPECT_EQ(pixels(bridge, line, {ready ? 96 : 10, 79, 95, 15}), 0) << "craft line " << k + 1;
  }
  // The status column: the cloak line, the points, the rank and the alert lamps in the HUD's
  // green, each with its right end at x 430 and its bottom on its row, 13 rows apart upwards;
  // hidden with the centre instruments.
  constexpr int kHudGreen = 10;
  const int status_x = kBridgeStatusColumn.x;
  for (int n = 0; n < 4; ++n) {
    const int bottom = kBridgeStatusColumn.y - kBridgeLineStep * n;
    const LayoutRect text = {status_x - 50, bottom - 7, status_x - 1, bottom - 1};
    EXPECT_GT(pixels(bridge, text, {kHudGreen}), 15) << "status line " << n;
    EXPECT_GT(pixels(bridge, {status_x - 8, bottom - 7, status_x - 1, bottom - 1}, {kHudGreen}), 0)
        << "status line " << n << " reaches x 430";
    EXPECT_EQ(pixels(bridge, {status_x, bottom - 7, status_x + 2, bottom}, {kHudGreen}), 0)
        << "status line " << n << " ends at x 430";
    EXPECT_EQ(pixels(bridge, {status_x - 50, bottom, status_x - 1, bottom}, {kHudGreen}), 0)
        << "status line " << n << " ends above its row";
    EXPECT_EQ(pixels(panels, text, {kHudGreen}), 0) << "status line " << n << " hidden";
  }
  // The radar scope in the middle screen: its rings and axes in blue, the axes crossing at the
  // screen's centre; nothing of it beside the screen. The two displays either side show their
  // pages over their black; Ctrl+H leaves all three.
  constexpr int kScreenBlack = 16, kScopeBlue = 1;
  const int top = kBridgeScreenTop[0], bottom = kBridgeScreenBottom;
  const LayoutRect scope = {kBridgeRadarColumns.x0, top, kBridgeRadarColumns.x1, bottom};
  const LayoutRect right_display = {kBridgeRightDisplayColumns.x0, top, kBridgeRightDisplayColumns.x1, bottom};
  const LayoutRect left_display = {kBridgeLeftDisplayColumns.x0, top, kBridgeLeftDisplayColumns.x1, bottom};
  const int cx = (scope.x0 + scope.x1) / 2, cy = (scope.y0 + scope.y1) / 2;
  auto drawn = [&](const Shot& s, const LayoutRect& b) {
    return (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1) - pixels(s, b, {kScreenBlack, 0});
  };
  for (auto [shot, name] : {std::pair{&bridge, "bridge"}, std::pair{&panels, "panels"}}) {
    EXPECT_GT(pixels(*shot, scope, {kScopeBlue}), 500) << name << ": the scope's rings";
    EXPECT_GT(pixels(*shot, {cx, top + 4, cx, bottom - 7}, {kScopeBlue}), 100) << name << ": its upright axis";
    EXPECT_GT(pixels(*shot, {scope.x0 + 4, cy, scope.x1 - 4, cy}, {kScopeBlue}), 100) << name << ": its level axis";
    EXPECT_EQ(pixels(*shot, {right_display.x1 + 1, top, scope.x0 - 1, bottom}, {kScopeBlue}), 0) << name;
    EXPECT_EQ(pixels(*shot, {scope.x1 + 1, top, left_display.x0 - 1, bottom}, {kScopeBlue}), 0) << name;
    EXPECT_GT(drawn(*shot, right_display), 50) << name << ": the right display";
    EXPECT_GT(drawn(*shot, left_display), 3000) << name << ": the left display's page";
    EXPECT_GT(pixels(*shot, right_display, {kScreenBlack}), 20000) << name << ": the right display's black";
    EXPECT_GT(pixels(*shot, left_display, {kScreenBlack}), 15000) << name << ": the left display's black";
  }
}

// In flight, Alt+T brings up the ship screens; the screen menu's fourth entry opens the
// navigation chart on the home system, a press on SOL shows its region chart again and one on
// MARS makes it the destination, which the info lines show. FLIGHT goes back out, and the
// shell's course to MARS's region shows in the debug log as its route search. (The screens of
// a new game run before its world is built, with no craft to set a course for.)
TEST_F(ProgramRun, TheChartSetsMarsAsTheDestinationAndFlightSearchesItsRoute) {
  const std::string alt_t = "down Left Alt\n100 key T\n100 up Left Alt\n";
  const std::string chart = "2500 move 600 20\n300 move 600 127\n1500 press 600 127\n100 release 600 127\n";
  const std::string sol_then_mars =
      "2500 press 43 38\n150 release 43 38\n600 press 250 167\n150 release 250 167\n800 shot chart.pcx\n";
  const std::string to_flight = "300 move 600 20\n300 move 600 70\n1500 press 600 70\n400 release 600 70\n";
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kPastTheLaunch + alt_t + chart + sol_then_mars +
                                     to_flight + "3000 " + kAltQ + "1500 key Q\n",
                          120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  const size_t search = log.find("DH Searching for route from ");
  ASSERT_NE(search, std::string::npos) << log;
  EXPECT_EQ(log.substr(log.find('\n', search) - 9, 9), " to MARSZ") << log.substr(search, 200);
  // The chart showed MARS/SOL as the current destination in the info lines' colour, where the
  // dashes of no destination would be fewer.
  Shot shot;
  ASSERT_EQ(v_PcxLoad((dir_ / "chart.pcx").c_str(), &shot.pcx, 1), 1) << r.output;
  int ink = 0;
  for (int y = 444; y <= 462; ++y)
    for (int x = 435; x <= 520; ++x) ink += shot.at(x, y) == 252;
  EXPECT_GT(ink, 40);
}
