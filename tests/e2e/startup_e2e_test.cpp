// The real program from its start: the logo, the main menu and its choices, the command line,
// and the start-up files, each broken one way.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/shell/startup.h"
#include "i32/pcx.h"
#include "i32/state_marks.h"
#include "screens/tactical.h"
#include "ship/crew.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "tests/e2e/program_run.h"
#include "tools/cockpit_art.h"
#include "tools/library_writer.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

namespace {

// Past the logo, N starts a game: a shot of the first screen, of the screen menu unrolled in the
// corner with its first entry under the pointer, and of the hangar bay with the pointer over its
// left half; the press there launches, Alt+Q ends the game and Q quits at the menu.
TEST_F(ProgramRun, LogoMenuNewGameBackToMenuAndQuit) {
  const std::string script = kSpacesPastTheLogo + "0 key N\n" + commission_slot(0) + "0 shot roster.pcx\n" +
                             "0 move 600 20\n" + wait_for(state_strip_entry(0)) + "0 move 600 70\n" +
                             "2f shot strip.pcx\n" + click(600, 70) +
                             wait_for(kStateScreenWalk) + "0 move 100 240\n" + wait_for(state_walk_area(0)) +
                             "0 shot walk.pcx\n" + click(100, 240) + wait_for(kStateFlight) + kAltQ + "0 key Q\n";
  const RunResult r = run("-D2", script);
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

TEST_F(ProgramRun, MenuBandClickQuits) {
  // After the logo times out, a press and release on the Q band (y 425..450, x > 430).
  const RunResult r = run("", wait_for(kStateMenu) + click(500, 440));
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The outer loop takes each menu choice to its screen and back to the menu: R the load screen
// (whose EXIT ends the game), X the arena commander straight into flight, N a new
// commander and flight; then Q quits. The debug log on the standard output marks each flight's
// restart.
TEST_F(ProgramRun, EachMenuChoiceReachesItsScreen) {
  const RunResult r = run("-D-1", wait_for(kStateMenu) + "0 key R\n" + wait_for(kStateScreenLoadGame) +
                                      click(172, 452) + wait_for(kStateMenu) + "0 key X\n" + wait_for(kStateFlight) +
                                      kAltQ + kNewGameToFlight + kAltQ + "0 key Q\n");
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

// A band is armed by the press and fires on the release: pressed on New Game and released
// over Quit, it starts a new game.
TEST_F(ProgramRun, TheBandUnderThePressFiresOnTheRelease) {
  const RunResult r = run("", wait_for(kStateMenu) + "0 press 500 300\n2f move 500 440\n2f release 500 440\n" +
                              commission_slot(0) + kScreensToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD")) << "a new commander\n" << r.output;
}

TEST_F(ProgramRun, LogLevelThreeListsTheAbstractClasses) {
  const RunResult r = run("-D3", wait_for(kStateMenu) + click(500, 440));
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
  EXPECT_NE(first.output.find("SPANISH.LNG: No such file or directory\n"), std::string::npos) << first.output;
  const RunResult second = run("", kQuitAtTheMenu);
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_NE(second.output.find("System files loaded ok"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Cannot load"), std::string::npos) << second.output;
}

// A run that ends before its script does says so when it ends, from the first event left: a
// wait for flight after the quit at the menu, and the key behind it.
TEST_F(ProgramRun, EventsTheProgramEndsBeforeAreReportedAtItsExit) {
  scripted_complaints_ = true;
  const RunResult r = run("", kQuitAtTheMenu + wait_for(kStateFlight) + "0 key N\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("VORK_SCRIPTED_KEYS: line 5: '0 wait " + std::to_string(kWaitMs) +
                          " state flight' and 1 more unplayed at exit\n"),
            std::string::npos)
      << r.output;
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
  script += "0 press 500 300\n0 move 500 440\n2f release 500 440\n" + commission_slot(0) + kScreensToFlight + kAltQ +
            "0 key Q\n";
  const RunResult r = run("", script);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD")) << "a new commander\n" << r.output;
}

// A refusal closed by the window's close box, as a window manager sends it, ends with the
// refusal's own code, as one ended by its key does: a garbled KESTRAVO.INI with 1, an
// ENGLISH.LNG that cannot be loaded with 255 (-1). The key behind the close is never played:
// the close ended the program.
TEST_F(ProgramRun, ARefusalClosedByItsCloseBoxEndsWithItsOwnCode) {
  scripted_complaints_ = true;
  const std::string close = wait_for(kStateRefusal) + "0 close\n1000 key Space\n";
  const std::string unplayed = "'1000 key Space' and 0 more unplayed at exit\n";
  fs::remove(dir_ / "ENGLISH.LNG");
  const RunResult language = run("", close);
  EXPECT_EQ(language.exit_code, 255) << language.output;
  EXPECT_NE(language.output.find("Cannot load ENGLISH.LNG\n"), std::string::npos) << language.output;
  EXPECT_NE(language.output.find(unplayed), std::string::npos) << language.output;
  use_data(data_);
  std::ofstream(dir_ / "KESTRAVO.INI", std::ios::trunc) << "garbled\n";
  const RunResult ini = run("", close);
  EXPECT_EQ(ini.exit_code, 1) << ini.output;
  EXPECT_NE(ini.output.find("KESTRAVO: KESTRAVO.INI missing [KESTRAVO]\n"), std::string::npos) << ini.output;
  EXPECT_NE(ini.output.find(unplayed), std::string::npos) << ini.output;
}

// Every file under the folder with its bytes, by its path there.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) {
      std::ifstream f(e.path(), std::ios::binary);
      files[fs::relative(e.path(), folder).string()] = {std::istreambuf_iterator<char>(f), {}};
    }
  return files;
}

// One game at a time in a run folder. A first game waits at the main menu; a second start in its
// folder says so in the window until a key and ends with its own exit code, having touched
// nothing there: no debug log opened, and a temporary of the first one's save under way, its
// planet shading cache and its arena's log stay. A start in a run folder of its own whose home= is
// the first one's folder, where the commanders' files are, is refused the same way and changes
// nothing there. Once the first is killed, the kernel lets the folder go; a start refused before
// it takes the folder (no language file) leaves the arena's log too. The next start runs, and its
// tidy-up takes the temporary that no save waits for and the arena's log.
TEST_F(ProgramRun, ASecondGameInTheRunFolderIsToldAndTouchesNothing) {
  const std::string at_the_menu = std::string("VORK_SCRIPTED_MARKS: ") + kStateMenu;
  // It waits at the menu for a mark that no run writes.
  RunningProgram first = start("", kSpacesPastTheLogo + wait_for("never marked"), 240, "first.txt");
  ASSERT_TRUE(read_until(first, at_the_menu)) << first.result.output;
  const fs::path temporary = dir_ / "save" / "PLAYER0.CMD.TMP";
  fs::create_directories(temporary.parent_path());
  std::ofstream(temporary) << "HALF A SAVE";
  std::ofstream(dir_ / "PSHADE.$$$") << "SHADES";
  const fs::path arena_log = dir_ / "save" / "PLAYER99.LOG";
  std::ofstream(arena_log) << "[04/05/3000]";
  const RunResult second = run("-D1", wait_for(kStateRefusal) + "0 key Space\n");
  EXPECT_EQ(second.exit_code, 3) << second.output;
  EXPECT_NE(second.output.find("THE GAME ALREADY RUNS IN THIS FOLDER: " + dir_.string() + "\n"), std::string::npos)
      << second.output;
  EXPECT_TRUE(fs::exists(temporary)) << "the first game's temporary stays";
  EXPECT_TRUE(fs::exists(dir_ / "PSHADE.$$$")) << "and its shading cache";
  EXPECT_TRUE(fs::exists(arena_log)) << "and its arena's log";
  EXPECT_FALSE(fs::exists(dir_ / "vorklog.log")) << "no debug log opened";

  const fs::path home = dir_;
  const auto home_files = files_under(home);
  const fs::path beside = make_scratch_dir("vork_e2e_beside");
  ASSERT_FALSE(beside.empty());
  std::ofstream(beside / "KESTRAVO.INI") << "[KESTRAVO]\r\nhome=../" << home.filename().string() << "\r\n";
  std::string error;
  const bool set_up = setup_run_dir(beside, data_, &error);
  RunResult third;
  if (set_up) {
    dir_ = beside;
    third = run("-D1", wait_for(kStateRefusal) + "0 key Space\n");
    dir_ = home;
  }
  std::error_code ec;
  fs::remove_all(beside, ec);
  ASSERT_TRUE(set_up) << error;
  EXPECT_EQ(third.exit_code, 3) << third.output;
  EXPECT_NE(third.output.find("ANOTHER GAME HOLDS THIS GAME'S HOME: " + home.string() + "\n"), std::string::npos)
      << third.output;
  EXPECT_TRUE(files_under(home) == home_files) << "nothing in the home changed";
  finish(first, at_the_menu);  // killed at once

  fs::rename(dir_ / "ENGLISH.LNG", dir_ / "ENGLISH.LNG.aside");
  const RunResult no_language = run("", wait_for(kStateRefusal) + "0 key Space\n");
  fs::rename(dir_ / "ENGLISH.LNG.aside", dir_ / "ENGLISH.LNG");
  EXPECT_EQ(no_language.exit_code, 255) << no_language.output;
  EXPECT_TRUE(fs::exists(arena_log)) << "a start refused before it holds the folder";

  const RunResult fourth = run("", kQuitAtTheMenu);
  EXPECT_EQ(fourth.exit_code, 0) << fourth.output;
  EXPECT_FALSE(fs::exists(temporary)) << "tidied by the start that holds the folder";
  EXPECT_FALSE(fs::exists(arena_log)) << "and the arena's log";
}

// The arena writes its log in the home's save folder, and the game that holds the home removes
// it there; a file of that name in a run folder whose home is another is none of the arena's.
TEST_F(ProgramRun, TheArenasLogGoesFromTheHomeWhereItIsWritten) {
  const fs::path home = dir_;
  const fs::path beside = make_scratch_dir("vork_e2e_beside");
  ASSERT_FALSE(beside.empty());
  std::ofstream(beside / "KESTRAVO.INI") << "[KESTRAVO]\r\nhome=../" << home.filename().string() << "\r\n";
  std::string error;
  const bool set_up = setup_run_dir(beside, data_, &error);
  fs::create_directories(home / "save");
  std::ofstream(home / "save" / "PLAYER99.LOG") << "[04/05/3000]";
  fs::create_directories(beside / "save");
  std::ofstream(beside / "save" / "PLAYER99.LOG") << "NOT THE ARENA'S";
  RunResult r;
  if (set_up) {
    dir_ = beside;
    r = run("", kQuitAtTheMenu);
    dir_ = home;
  }
  const bool kept_beside = fs::exists(beside / "save" / "PLAYER99.LOG");
  std::error_code ec;
  fs::remove_all(beside, ec);
  ASSERT_TRUE(set_up) << error;
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(fs::exists(home / "save" / "PLAYER99.LOG")) << "where the arena wrote it";
  EXPECT_TRUE(kept_beside);
}

// ---- Start-up files, each broken one way --------------------------------------------------

enum class Fault { kMissing, kEmpty, kCut, kRandom, kZero, kPatch };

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
  size_t patch_at = 0;            // kPatch: the byte set to patch_value
  uint8_t patch_value = 0;
  const char* told = nullptr;     // a start that goes on: the mark of its word shown until a key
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
    case Fault::kZero:
      std::fill(bytes.begin(), bytes.end(), 0);
      return bytes;
    case Fault::kPatch:
      if (c.patch_at < bytes.size()) bytes[c.patch_at] = c.patch_value;
      return bytes;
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

// The first state a start shows is its refusal, its word told until a key, or else the logo. A
// start that goes on quits at the menu. A refusal is shown in the window, readable, until a key,
// and names the file by its name in the run folder, never by a path from the root.
TEST_P(StartupFiles, SayWhatIsWrongAndEndWithTheExpectedExitCode) {
  const StartupFileCase& c = GetParam();
  const fs::path data = own_data();
  use_data(data);
  write_setup_cfg_words({g_setup_defaults, g_setup_defaults + kSettingsWords});
  break_file(data);
  // The run waits for the first state, whichever it is, and a key ends it; a start that goes on
  // reaches the menu, where Q quits. So a start that shows another state than the case's ends
  // within seconds, where a wait for the case's own would hold it to its limit. A refusal ends
  // the program at its key, before the menu's wait and its Q.
  scripted_complaints_ = true;
  const bool refused = c.exit_code != 0;
  const RunResult r = run("", wait_for(kStateWord) + "0 shot refusal.pcx\n0 key Space\n" + wait_for(kStateMenu) +
                                  "0 key Q\n");
  EXPECT_EQ(r.first_state(), refused ? kStateRefusal : c.told ? c.told : kStateLogo) << r.output;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
  for (size_t at = r.output.find("VORK_SCRIPTED_KEYS:"); at != std::string::npos;
       at = r.output.find("VORK_SCRIPTED_KEYS:", at + 1)) {
    const std::string complaint = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_TRUE(refused && complaint.ends_with(" more unplayed at exit")) << complaint;
  }
  for (const std::string& line : c.said)
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  EXPECT_EQ(r.output.find(dir_.string()), std::string::npos) << r.output;
  // Whatever a damaged file holds, what is said of it is text.
  const auto not_text = std::find_if(r.output.begin(), r.output.end(), [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return (byte < 0x20 && ch != '\n' && ch != '\t' && ch != '\r') || byte >= 0x7f;
  });
  EXPECT_EQ(not_text, r.output.end()) << "a byte " << int(static_cast<unsigned char>(*not_text)) << " at "
                                      << (not_text - r.output.begin()) << "\n" << r.output;
  if (!refused && !c.told) return;
  Shot shot;
  ASSERT_EQ(v_PcxLoad((dir_ / "refusal.pcx").c_str(), &shot.pcx, 1), 1) << r.output;
  int text = 0;
  for (int y = 360; y < 480; ++y)
    for (int x = 0; x < 640; ++x) text += shot.at(x, y) == 10;
  EXPECT_GT(text, 200) << "the refusal drawn on the console's last lines";
  const uint8_t* colour = shot.pcx.palette + 3 * 10;
  EXPECT_GT(colour[0] + colour[1] + colour[2], 60) << "in a colour that reads";
}

const StartupFileCase kStartupFileCases[] = {
    {"IniMissing", Place::kWorkDir, "KESTRAVO.INI", Fault::kMissing, 255,
     {"Could not open kestravo.ini\n", "KESTRAVO.INI: No such file or directory"}},
    {"IniEmpty", Place::kWorkDir, "KESTRAVO.INI", Fault::kEmpty, 1,
     {"KESTRAVO: KESTRAVO.INI missing [KESTRAVO]\n", "Internal Error logged in KESTRAVO.LOG"}},
    // Cut after the home line, before the data path.
    {"IniCut", Place::kWorkDir, "KESTRAVO.INI", Fault::kCut, 1,
     {"KESTRAVO: Invalid cdrom= entry in KESTRAVO.INI\n"}, "cdrom="},
    {"IniRandom", Place::kWorkDir, "KESTRAVO.INI", Fault::kRandom, 1,
     {"KESTRAVO: KESTRAVO.INI missing [KESTRAVO]\n"}},
    {"LanguageMissing", Place::kWorkDir, "ENGLISH.LNG", Fault::kMissing, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: No such file or directory\n"}},
    {"LanguageEmpty", Place::kWorkDir, "ENGLISH.LNG", Fault::kEmpty, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: not a language file: it defines none of the"}},
    // Token names in place of texts: the player reads that first, until a key.
    {"LanguageCut", Place::kWorkDir, "ENGLISH.LNG", Fault::kCut, 0,
     {"ENGLISH.LNG lacks ", "texts the program uses (", "their token names are shown instead\n"},
     "", "", 0, 0, kStateTextsMissing},
    {"LanguageRandom", Place::kWorkDir, "ENGLISH.LNG", Fault::kRandom, 255,
     {"Cannot load ENGLISH.LNG\n", "ENGLISH.LNG: not a language file"}},
    {"SetupMissing", Place::kWorkDir, "SETUP.CFG", Fault::kMissing, 0, {"Creating Setup File\n"}},
    {"SetupEmpty", Place::kWorkDir, "SETUP.CFG", Fault::kEmpty, 0,
     {"SETUP.CFG has 0 bytes, 66 expected: words 0 to 32 take their defaults\n"}},
    {"SetupCut", Place::kWorkDir, "SETUP.CFG", Fault::kCut, 0,
     {"SETUP.CFG has 33 bytes, 66 expected: words 16 to 32 take their defaults\n"}},
    {"SetupRandom", Place::kWorkDir, "SETUP.CFG", Fault::kRandom, 0, {"SETUP.CFG word "}},
    // Every picture's colours come from it: start-up refuses it.
    {"PaletteMissing", Place::kData, "ste/DEFAULT.PAL", Fault::kMissing, 1,
     {"data/ste/DEFAULT.PAL: No such file or directory\n"}},
    {"PaletteEmpty", Place::kData, "ste/DEFAULT.PAL", Fault::kEmpty, 1, {"data/ste/DEFAULT.PAL: has 0 bytes, 768 needed\n"}},
    {"PaletteCut", Place::kData, "ste/DEFAULT.PAL", Fault::kCut, 1, {"data/ste/DEFAULT.PAL: has 384 bytes, 768 needed\n"}},
    {"PaletteRandom", Place::kData, "ste/DEFAULT.PAL", Fault::kRandom, 1,
     {"data/ste/DEFAULT.PAL: entry 0 has a component above 63"}},
    // A region's palette, which only a game meets: start-up refuses it all the same; a missing
    // one falls back to DEFAULT.PAL.
    {"RegionPaletteMissing", Place::kData, "ste/EARTH.PAL", Fault::kMissing, 0, {"System files loaded ok\n"}},
    {"RegionPaletteCut", Place::kData, "ste/EARTH.PAL", Fault::kCut, 1,
     {"data/ste/EARTH.PAL: has 384 bytes, 768 needed\n"}},
    {"RegionPaletteRandom", Place::kData, "ste/EARTH.PAL", Fault::kRandom, 1,
     {"data/ste/EARTH.PAL: entry 0 has a component above 63"}},
    {"LibraryMissing", Place::kData, "DH3LIB1A.RES", Fault::kMissing, 1,
     {"Cannot open the resource library data/DH3LIB1A.RES\n",
      "data/DH3LIB1A.RES: No such file or directory; the data path comes from the CDROM line of KESTRAVO.INI"}},
    {"LibraryEmpty", Place::kData, "DH3LIB1A.RES", Fault::kEmpty, 10,
     {"Error reading header for library data/DH3LIB1A.RES."}},
    {"LibraryCut", Place::kData, "DH3LIB1A.RES", Fault::kCut, 10,
     {"Error reading header records from library data/DH3LIB1A.RES."}},
    {"LibraryRandom", Place::kData, "DH3LIB1A.RES", Fault::kRandom, 10,
     {"Error reading header", "data/DH3LIB1A.RES"}},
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
     {"SYSTEMS.IDX: record of 0 bytes", "KESTRAVO: SYSTEMS.IDX is damaged\n"}},
    {"DatabaseCut", Place::kRecord, "systems.idx", Fault::kCut, 1,
     {"SYSTEMS.IDX: record of ", "KESTRAVO: SYSTEMS.IDX is damaged\n"}},
    {"DatabaseZeroed", Place::kRecord, "systems.idx", Fault::kZero, 1,
     {"SYSTEMS.IDX: a record of zeros throughout\n", "KESTRAVO: SYSTEMS.IDX is damaged\n"}},
    {"PlanetsZeroed", Place::kRecord, "planet.idx", Fault::kZero, 1,
     {"PLANET.IDX: a record of zeros throughout\n", "KESTRAVO: PLANET.IDX is damaged\n"}},
    // A sample that sound loads at start-up.
    {"SoundMissing", Place::kRecord, "HIT1.WAV", Fault::kMissing, 0,
     {"Sound sample HIT1.WAV is missing: no record of that name in "}, "", "DH3LIB5A.RES", 0, 0, kStateSoundsDamaged},
    {"SoundEmpty", Place::kRecord, "HIT1.WAV", Fault::kEmpty, 0,
     {"Sound sample HIT1.WAV refused: "}, "", "DH3LIB5A.RES", 0, 0, kStateSoundsDamaged},
    {"SoundCut", Place::kRecord, "HIT1.WAV", Fault::kCut, 0,
     {"Sound sample HIT1.WAV: the record ends before the data its header announces"}, "", "DH3LIB5A.RES", 0, 0,
     kStateSoundsDamaged},
    {"SoundRandom", Place::kRecord, "HIT1.WAV", Fault::kRandom, 0,
     {"Sound sample HIT1.WAV: no WAV header: played as raw"}, "", "DH3LIB5A.RES", 0, 0, kStateSoundsDamaged},
    // The terrain engine's library, on neither the home nor the data path.
    {"ZveLibraryMissing", Place::kData, "ZVE.RES", Fault::kMissing, 1,
     {"FATAL ERROR, ZVE: MFSfopen(): cannot open MFS library: ZVE.RES (looked for ZVE.RES and data/ZVE.RES)"}},
    // Records that read but hold nonsense, and what a game would meet only at its launch.
    {"PlanetRenamed", Place::kRecord, "planet.idx", Fault::kPatch, 1,
     {"PLANET.IDX row 0 (EAXTH): its station ASTCOMHQ lies in region EARTHZ, but a departure from it would go to "
      "EAXTHZ\n"},
     "", "DH3LIB1A.RES", 2, 'X'},
    // A name of the file is quoted as any text is shown: a byte that is no character by its code.
    {"PlanetNameOfNoCharacter", Place::kRecord, "planet.idx", Fault::kPatch, 1,
     {"PLANET.IDX row 0 (\\xFFARTH): its station ASTCOMHQ lies in region EARTHZ, but a departure from it would go "
      "to \\xFFARTHZ\n"},
     "", "DH3LIB1A.RES", 0, 0xFF},
    {"SineTableZeroed", Place::kRecord, "sintab", Fault::kZero, 1,
     {"sintab in data/DH3LIB4.RES: entry 1 is 0 where a sine table holds 6588387: not a sine table\n"}, "",
     "DH3LIB4.RES"},
    {"PlanetObjectsOfAnotherVersion", Place::kWorkDir, "pof/earthp.pof", Fault::kPatch, 1,
     {"pof/earthp.pof: Invalid .POF version 2 (this game's is 3), probably old or corrupted file\n"}, "", "", 4, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, StartupFiles, ::testing::ValuesIn(kStartupFileCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
