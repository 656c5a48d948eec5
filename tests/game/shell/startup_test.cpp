// Start-up switches, the library choice, the main menu's bands and keys, and the shutdown.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "i32/console.h"
#include "render/clouds.h"
#include "shell/game_main.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "shell/startup_links.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"

namespace fs = std::filesystem;

namespace {

// A working directory of its own with a language file for every index.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    for (int i = 0; i < kLanguageCount; ++i)
      std::ofstream(language_file_name(i)) << "DHFLIGHT_LANG_SET Language " << i << "\n";
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    reset_switches();
    unsetenv("K3DLOG");
    unsetenv("ZVELOG");
  }
  void TearDown() override {
    reset_switches();
    language_clear();
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  }

  // Runs the switch parser over the arguments (argv[0] is added).
  void parse(std::vector<std::string> args) {
    args.insert(args.begin(), "iowin32");
    storage_ = args;
    std::vector<char*> argv;
    for (std::string& a : storage_) argv.push_back(a.data());
    argv.push_back(nullptr);
    parse_switches(argv.data());
  }

  ScratchWorkDir work_{"vork_startup"};
  std::vector<std::string> storage_;
};

struct StartupSwitchCase {
  const char* name;
  std::vector<std::string> args;
  int auto_pullup, cloud_height, jinking, swap_stick_x, skip_main_menu, skip_anim;
  int no_own_damage, reduced_sim;
};

// The shell hands the ship library its way to tell a career log that cannot be written: in the
// window until a key, with the file and why, once a run.
TEST_F(StartupTest, ACareerLogThatCannotBeWrittenIsToldInTheWindow) {
  std::ofstream("save") << "NOT A FOLDER";
  char* const home = g_home_dir;
  g_home_dir = strdup(".");
  static int told;
  told = 0;
  i_SetReportWait([] { ++told; });
  link_tell_career_log_failures();
  career_log_reset_told();
  use_starter_databases();
  auto ship = std::make_unique<PlayerShip>();
  testing::internal::CaptureStderr();
  ship->LogDayHeader();
  ship->LogDayHeader();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, 1) << said;
  EXPECT_NE(said.find("THE CAREER LOG WAS NOT WRITTEN: save/PLAYER0.LOG: Not a directory.\n"), std::string::npos)
      << said;
  i_SetReportWait(nullptr);
  set_career_log_failure_teller(nullptr);
  career_log_reset_told();
  free(g_home_dir);
  g_home_dir = home;
}

TEST_F(StartupTest, SwitchTable) {
  const StartupSwitchCase cases[] = {
      {"none", {}, 0, 99000, 1, 0, 0, 0, 0, 0},
      {"A and Y in one argument", {"/AY"}, 1, 99000, 1, 1, 0, 0, 0, 0},
      {"A twice toggles back", {"-a", "-A"}, 0, 99000, 1, 0, 0, 0, 0, 0},
      {"C100: digits are no switches", {"/C100"}, 0, 900, 1, 0, 0, 0, 0, 0},
      {"C alone gives 0", {"/C"}, 0, 0, 1, 0, 0, 0, 0, 0},
      {"C too large wraps", {"/C300000000"}, 0, -1594967296, 1, 0, 0, 0, 0, 0},
      {"lower-case j does nothing", {"/j"}, 0, 99000, 1, 0, 0, 0, 0, 0},
      {"J switches jinking off", {"/J"}, 0, 99000, 0, 0, 0, 0, 0, 0},
      {"a second J on again", {"/J", "-J"}, 0, 99000, 1, 0, 0, 0, 0, 0},
      {"R and F", {"-rf"}, 0, 99000, 1, 0, 1, 1, 0, 0},
      {"I and Q without D do nothing", {"/IQ"}, 0, 99000, 1, 0, 0, 0, 0, 0},
      {"I and Q with a log", {"/D1IQ"}, 0, 99000, 1, 0, 0, 0, 1, 1},
      {"z and unknown letters skipped", {"/zBkY"}, 0, 99000, 1, 1, 0, 0, 0, 0},
      {"arguments without / or - skipped", {"AY"}, 0, 99000, 1, 0, 0, 0, 0, 0},
  };
  for (const StartupSwitchCase& c : cases) {
    reset_switches();
    parse(c.args);
    EXPECT_EQ(g_auto_pullup, c.auto_pullup) << c.name;
    EXPECT_EQ(g_cloud_height, c.cloud_height) << c.name;
    EXPECT_EQ(g_jinking, c.jinking) << c.name;
    EXPECT_EQ(g_swap_stick_x, c.swap_stick_x) << c.name;
    EXPECT_EQ(g_skip_main_menu, c.skip_main_menu) << c.name;
    EXPECT_EQ(g_skip_anim_index, c.skip_anim) << c.name;
    EXPECT_EQ(g_no_own_damage, c.no_own_damage) << c.name;
    EXPECT_EQ(g_reduced_sim, c.reduced_sim) << c.name;
  }
}

TEST_F(StartupTest, DebugLogSwitch) {
  parse({"/D2"});
  ASSERT_NE(g_log_file, nullptr);
  EXPECT_NE(g_log_file, stdout);
  EXPECT_EQ(g_log_level, 2);
  EXPECT_TRUE(fs::exists("vorklog.log"));
  EXPECT_STREQ(getenv("K3DLOG"), "1");
  EXPECT_STREQ(getenv("ZVELOG"), "1");
  FILE* first = g_log_file;
  parse({"/D-3"});  // a second D is ignored once a log stream exists
  EXPECT_EQ(g_log_file, first);
  EXPECT_EQ(g_log_level, 2);
}

TEST_F(StartupTest, NegativeLevelLogsToStandardOutputWithoutTheEnvironment) {
  parse({"-D-3"});
  EXPECT_EQ(g_log_file, stdout);
  EXPECT_EQ(g_log_level, 3);
  EXPECT_EQ(getenv("K3DLOG"), nullptr);
  EXPECT_EQ(getenv("ZVELOG"), nullptr);
  EXPECT_EQ(debug_log(3), stdout);
  EXPECT_EQ(debug_log(4), nullptr);
}

TEST_F(StartupTest, LowestNegativeLevelAndAnEmptyArgumentList) {
  parse({"-D-2147483648"});
  EXPECT_EQ(g_log_file, stdout);
  EXPECT_EQ(g_log_level, INT_MAX);
  reset_switches();
  char* none[] = {nullptr};  // started without even a program name
  parse_switches(none);
  EXPECT_EQ(g_log_file, nullptr);
  EXPECT_EQ(g_cloud_height, 99000);
}

TEST_F(StartupTest, LevelOneOpensTheLogWithoutTheEnvironmentAndZeroLeavesItOff) {
  parse({"/D0"});
  EXPECT_EQ(g_log_file, nullptr);
  EXPECT_EQ(g_log_level, 0);
  parse({"/D1"});
  EXPECT_NE(g_log_file, nullptr);
  EXPECT_EQ(getenv("K3DLOG"), nullptr);
}

TEST_F(StartupTest, LanguageSwitchesAndTheLibraryChoice) {
  parse({"/L11"});
  parse({"/L0"});
  EXPECT_EQ(g_settings[0], 0) << "L11 and L0 are ignored";
  EXPECT_FALSE(fs::exists("SETUP.CFG"));

  parse({"/L3"});
  EXPECT_EQ(g_settings[0], 2);
  EXPECT_STREQ(translate("DHFLIGHT_LANG_SET"), "Language 2");
  ASSERT_EQ(fs::file_size("SETUP.CFG"), 66u);
  std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  read_setup_cfg();
  EXPECT_EQ(g_settings[0], 2) << "saved in SETUP.CFG";
  const int language = resource_language();
  EXPECT_EQ(language, 2);
  EXPECT_STREQ(resource_library_name(language, 0), "DH3LIB1C.RES");
  EXPECT_STREQ(resource_library_name(language, 1), "DH3LIB2.RES");
  EXPECT_STREQ(resource_library_name(language, 2), "DH3LIB3.RES");
  EXPECT_STREQ(resource_library_name(language, 3), "DH3LIB4.RES");
  EXPECT_STREQ(resource_library_name(language, 4), "DH3LIB5C.RES");
  EXPECT_STREQ(resource_library_name(language, 5), "DH3LIB6.RES");

  parse({"/L6"});
  EXPECT_EQ(g_settings[0], 5);
  EXPECT_EQ(resource_language(), 0) << "no libraries for language 5: back to 0";
  EXPECT_EQ(g_settings[0], 0);
  read_setup_cfg();
  EXPECT_EQ(g_settings[0], 0) << "the fallback is saved";
  EXPECT_STREQ(resource_library_name(0, 0), "DH3LIB1A.RES");
  EXPECT_STREQ(resource_library_name(0, 4), "DH3LIB5A.RES");
}

// Whatever the clock seeded before, the start-up's randomising gives the same noise table and
// the same sequence after it: seed 4, its first draw as the new seed, 97 draws.
TEST_F(StartupTest, TheNoiseTableIsTheSameInEveryRun) {
  std::vector<uint32_t> states;
  for (uint32_t clock : {1u, 1700000000u}) {
    crt_srand(clock);
    randomise();
    EXPECT_EQ(std::vector<int>(g_noise_table, g_noise_table + 4), (std::vector<int>{205, 31600, 14807, 17250}));
    EXPECT_EQ(g_noise_table[kNoiseTableWords - 1], 4402);
    states.push_back(crt_rand_state());
  }
  EXPECT_EQ(states[0], states[1]);
}

TEST_F(StartupTest, ALanguageWithoutItsFileIsNeverSaved) {
  fs::remove("SPANISH.LNG");
  EXPECT_EXIT(parse({"/L4"}), ::testing::ExitedWithCode(255),
              "Cannot load SPANISH.LNG\nSPANISH.LNG: No such file or directory");
  EXPECT_FALSE(fs::exists("SETUP.CFG")) << "the choice is not saved before its file loads";

  // A SETUP.CFG that names it all the same (saved by an earlier version) starts in English.
  language_clear();
  std::ofstream("ENGLISH.LNG") << "DHFLIGHT_LANG_SET English\n";
  load_language(0);
  g_settings[0] = 3;
  testing::internal::CaptureStderr();
  load_saved_language();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("SPANISH.LNG: No such file or directory\n"), std::string::npos) << err;
  EXPECT_NE(err.find("SETUP.CFG names language 4 (SPANISH.LNG), which cannot be loaded: the game "
                     "goes on in English\n"),
            std::string::npos)
      << err;
  EXPECT_STREQ(translate("DHFLIGHT_LANG_SET"), "English");
  g_settings[0] = 2;
  load_saved_language();
  EXPECT_STREQ(translate("DHFLIGHT_LANG_SET"), "Language 2") << "a file that exists loads";
}

TEST_F(StartupTest, MenuBandsHaveExclusiveEdges) {
  gl_open();
  struct Case {
    int x, y, key;
  } cases[] = {
      {500, 270, kScanC}, {500, 262, 0},      {500, 289, 0},      {500, 290, kScanN},
      {500, 330, kScanS}, {500, 350, kScanR}, {500, 380, kScanX}, {500, 410, kScanG},
      {500, 440, kScanQ}, {500, 451, 0},      {430, 440, 0},      {431, 440, kScanQ},
      {100, 440, 0},      {500, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(main_menu_band_key(c.x, c.y), c.key) << c.x << "," << c.y;
  gl_close();
}

TEST_F(StartupTest, MenuArmsTheBandWhereThePressHappened) {
  gl_open();
  struct Poll {
    int buttons;
    unsigned presses;
    int press_y;  // x is 500, inside the bands
    int key;      // the key the poll takes
  };
  struct Case {
    const char* what;
    std::vector<Poll> polls;
  } cases[] = {
      // The poll sees the button down with the pointer already dragged over Quit.
      {"press on New Game, drag to Quit", {{1, 1, 300, 0}, {1, 1, 300, 0}, {0, 1, 300, kScanN}}},
      {"press and release in one poll", {{0, 1, 300, kScanN}}},
      {"two clicks in one poll: the last", {{0, 2, 440, kScanQ}}},
      {"a press on an edge arms nothing, after a band was used",
       {{1, 1, 270, 0}, {0, 1, 270, kScanC}, {1, 2, 289, 0}, {0, 2, 289, 0}}},
      {"a button held from before the menu", {{1, 0, 440, 0}, {0, 0, 440, 0}}},
      {"one release takes the key once", {{0, 1, 440, kScanQ}, {0, 1, 440, 0}}},
  };
  for (const Case& c : cases) {
    MenuPointer pointer;
    for (size_t i = 0; i < c.polls.size(); ++i) {
      const Poll& p = c.polls[i];
      EXPECT_EQ(pointer.poll(p.buttons, p.presses, 500, p.press_y), p.key)
          << c.what << ", poll " << i;
    }
  }
  gl_close();
}

TEST_F(StartupTest, MenuKeys) {
  EXPECT_EQ(main_menu_key(kScanQ), kMenuQuit);
  EXPECT_EQ(main_menu_key(kScanN), kMenuNewGame);
  EXPECT_EQ(main_menu_key(kScanR), kMenuContinue);
  EXPECT_EQ(g_return_screen, kScreenLoad);
  EXPECT_EQ(main_menu_key(kScanL), kMenuContinue);
  EXPECT_EQ(g_return_screen, kScreenLoad);
  EXPECT_EQ(main_menu_key(kScanS), kMenuContinue);
  EXPECT_EQ(g_return_screen, kScreenSave);
  EXPECT_EQ(main_menu_key(kScanSpace), 0);
  EXPECT_EQ(main_menu_key(kScanF1), 0);

  // Continue: without a record, or with a commander in service, into the game loop; with a
  // commander killed in action, retired, missing or incarcerated, a new game.
  PlayerShip* saved = g_player_ship;
  g_player_ship = nullptr;
  EXPECT_EQ(main_menu_key(kScanC), kMenuContinue);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  use_starter_databases();
  PlayerShip ship;
  g_player_ship = &ship;
  for (uint16_t status : {0, 1, 6}) {
    ship.status = status;
    EXPECT_EQ(main_menu_key(kScanC), kMenuContinue) << status;
  }
  for (uint16_t status : {2, 3, 4, 5}) {
    ship.status = status;
    EXPECT_EQ(main_menu_key(kScanC), kMenuNewGame) << status;
  }
  g_player_ship = saved;
}

// X: a new commander in profile slot 33, posted to the arena in an interceptor as its pilot,
// whose name he takes, who goes straight into flight.
TEST_F(StartupTest, TheArenaCommandersRecord) {
  PlayerShip* saved = g_player_ship;
  use_starter_databases();
  g_player_ship = nullptr;
  g_new_game = 1;
  g_active_screen = g_return_screen = 0;
  EXPECT_EQ(main_menu_key(kScanX), kMenuContinue);
  ASSERT_NE(g_player_ship, nullptr);
  const PlayerShip& p = *g_player_ship;
  EXPECT_EQ(p.profile_slot, 33);
  EXPECT_EQ(p.assignment, 21);
  EXPECT_EQ(p.scenario, 99);
  EXPECT_EQ(p.mission, 0);
  EXPECT_EQ(p.command_craft, 0);
  EXPECT_STREQ(p.docked_station, "");
  EXPECT_STREQ(p.region, "XC1Z");
  EXPECT_STREQ(p.CommanderName(), "SCORPION") << "the call sign of the pilot he is, not a free slot's mark";
  EXPECT_EQ(g_new_game, 0);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_EQ(g_return_screen, kScreenFlight);
  delete g_player_ship;
  g_player_ship = saved;
}

// The shutdown runs once, and out_of_memory without a file only runs it. The arena's log goes
// with it, not a commander's: the window's close box in the arena ends the program through this
// shutdown, and no main menu deletes the log then. A process that does not hold the folders (a
// start refused there) leaves the log to the one that does.
TEST_F(StartupTest, ShutdownRunsOnceAndOutOfMemoryWithoutFileReturns) {
  std::filesystem::create_directory("save");
  std::ofstream("save/PLAYER99.LOG") << "[04/05/3000]";
  std::ofstream("save/PLAYER0.LOG") << "[04/05/3000]";
  g_shutdown_done = 0;
  g_folders_held = 0;
  game_shutdown();
  EXPECT_TRUE(std::filesystem::exists("save/PLAYER99.LOG")) << "another game's arena log";
  g_folders_held = 1;
  parse({"/D1"});
  FILE* log = g_log_file;
  ASSERT_NE(log, nullptr);
  g_shutdown_done = 0;
  g_quick_exit = 0;
  out_of_memory(nullptr, 0);  // only the shutdown, and it returns
  EXPECT_EQ(g_shutdown_done, 1);
  EXPECT_EQ(g_log_file, nullptr) << "the log is closed";
  EXPECT_FALSE(std::filesystem::exists("save/PLAYER99.LOG")) << "the arena's log";
  EXPECT_TRUE(std::filesystem::exists("save/PLAYER0.LOG")) << "a commander's career log";
  game_shutdown();  // a second call does nothing
  EXPECT_EQ(g_shutdown_done, 1);
  std::ifstream in("vorklog.log");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t n = 0;
  for (size_t at = text.find("-- Game shutting down --"); at != std::string::npos;
       at = text.find("-- Game shutting down --", at + 1))
    ++n;
  EXPECT_EQ(n, 1u) << text;
  g_shutdown_done = 0;
  g_folders_held = 0;
}

TEST_F(StartupTest, QuickExitKeepsTheLogAndTheRecord) {
  parse({"/D1"});
  g_shutdown_done = 0;
  g_quick_exit = 0;
  PlayerShip* saved = g_player_ship;
  use_starter_databases();
  auto* ship = new PlayerShip;
  ship->status = 6;
  g_player_ship = ship;
  game_quick_shutdown();
  EXPECT_EQ(g_quick_exit, 1);
  EXPECT_EQ(g_shutdown_done, 1);
  EXPECT_NE(g_log_file, nullptr) << "the quick exit stops before the release steps";
  ASSERT_EQ(g_player_ship, ship) << "the record is not deleted";
  EXPECT_EQ(g_player_ship->status, 6);
  delete ship;
  g_player_ship = saved;
  g_shutdown_done = 0;
  g_quick_exit = 0;
}

// Without record files (so far every commander) the record goes and the next game is new;
// the load reports 1 for that, 0 for a commander who loaded.
TEST_F(StartupTest, ACommanderWhoseFilesDoNotLoadStartsANewGame) {
  parse({"/D1"});
  PlayerShip* saved = g_player_ship;
  use_starter_databases();
  g_player_ship = new PlayerShip;
  g_player_ship->status = 3;
  EXPECT_EQ(g_player_ship->LoadCurrent(), 1);
  g_new_game = 0;
  load_current_commander();
  EXPECT_EQ(g_player_ship, nullptr);
  EXPECT_EQ(g_new_game, 1);
  g_new_game = 0;
  load_current_commander();  // no record at all
  EXPECT_EQ(g_new_game, 1);
  std::fclose(g_log_file);
  g_log_file = nullptr;
  std::ifstream in("vorklog.log");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Loaded player 0, status is 3\n"), std::string::npos) << text;
  g_player_ship = saved;
  g_new_game = 0;
}

TEST(FatalExits, MessagesAndExitCodes) {
  EXPECT_EXIT(out_of_memory("alloc.cpp", 42), ::testing::ExitedWithCode(10),
              "Memory allocation failed at alloc.cpp, line 42");
  EXPECT_EXIT(frontend_fatal_error("bad screen"), ::testing::ExitedWithCode(1),
              "FATAL ERROR, FRONTEND: bad screen");
  EXPECT_EXIT(game_fatal_exit("no map"), ::testing::ExitedWithCode(1), "FATAL ERROR, ZVE: no map");
}

}  // namespace
