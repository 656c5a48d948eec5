// Commanders, careers and saved games across runs of the real program.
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
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i32/pcx.h"
#include "i32/state_marks.h"
#include "screens/tactical.h"
#include "ship/bundles.h"
#include "ship/crew.h"
#include "ship/datetext.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"
#include "tests/e2e/program_run.h"
#include "tools/cockpit_art.h"
#include "tools/library_writer.h"

namespace fs = std::filesystem;

namespace {

// A limit on the size of the files a run writes: a commander's record (24 KB) and a
// starter-world save (26 KB) fit, a save with the cargo field of Ctrl+F4 beside it (32 KB) does
// not.
constexpr size_t kFileSizeLimit = 29 * 1024;

// Two runs in one folder: the second New Game commissions slot 1 and builds its world afresh
// instead of taking up the first commander's save.
TEST_F(ProgramRun, TheSecondNewCommanderTakesTheNextSlot) {
  const std::string new_game = kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n";
  const RunResult first = run("-D2", new_game);
  EXPECT_EQ(first.exit_code, 0) << first.output;
  ASSERT_TRUE(fs::exists(dir_ / "save" / "player0.sav"));
  const std::string first_save = file_text("save/player0.sav");
  const RunResult second =
      run("-D2", kSpacesPastTheLogo + new_game_to_flight(1) + kAltQ + "0 key Q\n");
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

// Commanders and their saved games across two runs. Run 1 names its commander "zed" in slot 0
// (typed without Shift, kept as ZED). Run 2: N shows zed in slot 0 and the free slots below it;
// Esc gives up slot 1's dialog, the next press commissions it and flies a new world; S saves the
// game as "one" (ONE), R loads it back, and DELETE on slot 0 takes zed's files.
TEST_F(ProgramRun, CommandersAndSavedGamesAcrossRuns) {
  const std::string slot0 = click(165, 92), slot1 = click(165, 122), game0 = click(470, 92);
  const std::string load = click(104, 452), remove = click(38, 452), exit = click(172, 452);
  const std::string commanders = wait_for(kStateScreenCommanders), naming = wait_for(kStateNaming);
  const std::string load_game = wait_for(kStateScreenLoadGame);
  const RunResult first = run("-D2", kSpacesPastTheLogo + "0 key N\n" + commanders + slot0 + naming +
                                         "0 key Z\n1f key E\n1f key D\n1f key Return\n1f key Return\n" +
                                         kChooseTheFirstScenario + kContinueToTheCrew + kScreensToFlight + kAltQ +
                                         "0 key Q\n");
  EXPECT_EQ(first.exit_code, 0) << first.output;
  ASSERT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD"));
  ASSERT_TRUE(fs::exists(dir_ / "save" / "player0.sav"));

  const std::string second_script =
      kSpacesPastTheLogo + "0 key N\n" + commanders + "0 shot commanders.pcx\n" + slot1 + naming + "0 key Escape\n" +
      commanders + slot1 + naming + "0 key Return\n1f key Return\n" + kChooseTheFirstScenario +
      kContinueToTheCrew + kScreensToFlight + kAltQ + "0 key S\n" + wait_for(kStateScreenSaveGame) + game0 +
      wait_for(kStateGameName) + "0 key O\n1f key N\n1f key E\n1f key Return\n" + wait_for(kStateMenu) +
      "0 key R\n" + load_game + slot1 + load_game + game0 + load_game + load + wait_for(kStateFlight) + kAltQ +
      "0 key N\n" + commanders + slot0 + commanders + remove + commanders + exit + wait_for(kStateMenu) +
      "0 key Q\n";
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
  EXPECT_NE(file_text("save/PLAYER1.pro").find("ONE"), std::string::npos) << "typed without Shift, kept as capitals";
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.sg0"));
  for (const char* gone : {"PLAYER0.CMD", "PLAYER0.CML", "PLAYER0.LOG", "player0.sav"})
    EXPECT_FALSE(fs::exists(dir_ / "save" / gone)) << gone;
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.CMD"));

  // The roster of run 2: zed's name in slot 0 is not the "<AVAILABLE>" of the free slots.
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "commanders.pcx").c_str(), &roster.pcx, 1), 1) << second.output;
  EXPECT_GT(text_in_slot(roster, 1), 0);
  EXPECT_EQ(text_in_slot(roster, 1), text_in_slot(roster, 2));
  EXPECT_NE(text_in_slot(roster, 0), text_in_slot(roster, 1));
}

// The folders of the run spelt as "save" in any letter case.
std::vector<std::string> save_spellings(const fs::path& run) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(run))
    if (strcasecmp(e.path().filename().c_str(), "save") == 0) found.push_back(e.path().filename().string());
  return found;
}

// Alt+Q, Y ends the game with its save; C at the menu goes on with the same commander, and the
// restart loads the saved world instead of building a fresh one: no second launch from the
// station. The run folder begins without its save folder, which the game makes as the data
// builder does. Then the run folder is made again as scripts/run makes it, beside the "SAVE" an
// earlier build made where none was: the next start brings the two together, and C goes on with
// the world saved there.
TEST_F(ProgramRun, CContinuesTheGameThatEndedWithItsSave) {
  fs::remove_all(dir_ / "save");
  const RunResult r = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key C\n" +
                                     wait_for(kStateFlight) + kAltQ + "0 key Q\n");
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
  EXPECT_EQ(read_back(0), "") << "what the game saved reads back as it was written";
  EXPECT_EQ(save_spellings(dir_), std::vector<std::string>{"save"});

  fs::rename(dir_ / "save", dir_ / "SAVE");
  use_data(data_);
  ASSERT_EQ(save_spellings(dir_).size(), 2u);
  const RunResult again = run("-D1", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight) + kAltQ + "0 key Q\n");
  EXPECT_EQ(again.exit_code, 0) << again.output;
  const std::string log2 = file_text("vorklog.log");
  EXPECT_NE(log2.find("The save folder is spelt both"), std::string::npos) << log2;
  EXPECT_NE(log2.find("Loaded save\\player0.sav\n"), std::string::npos) << log2;
  EXPECT_EQ(log2.find("Invalid save game"), std::string::npos) << log2;
  EXPECT_EQ(log2.find("Launch from station"), std::string::npos) << log2;
  EXPECT_EQ(save_spellings(dir_), std::vector<std::string>{"save"});
  EXPECT_EQ(read_back(0), "");
}

// C goes on with the saved world, and the window's close box ends the program as Q at the main
// menu does: exit code 0, with all the game held freed.
TEST_F(ProgramRun, TheCloseBoxEndsAGameContinuedFromItsSaveWithNothingLeft) {
  const RunResult r =
      run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key C\n" + wait_for(kStateFlight) + "0 close\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(file_text("vorklog.log").find("Loaded save\\player0.sav\n"), std::string::npos);
  EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
}

// A saved game's record clock, world and career log as its bundle holds them (read where the
// record's databases are loaded: within with_commander).
struct SavedGame {
  uint32_t clock = 0;
  std::string world, log;
};
SavedGame saved_game_of(const std::string& bytes) {
  SavedGame saved;
  Bundle parts;
  std::unique_ptr<PlayerShip> record;
  std::string fault;
  EXPECT_TRUE(read_bundle(std::vector<uint8_t>(bytes.begin(), bytes.end()), &parts, &record, &fault)) << fault;
  if (record) saved.clock = record->clock;
  saved.world.assign(parts.save_game.begin(), parts.save_game.end());
  ByteWriter log;
  write_log_records(log, parts.log);
  saved.log.assign(log.data().begin(), log.data().end());
  return saved;
}

// The length file a set keeps beside this career log.
std::string length_of_log(const std::string& log) {
  const std::vector<uint8_t> text = career_log_length_text(std::vector<uint8_t>(log.begin(), log.end()));
  return std::string(text.begin(), text.end());
}

// Every file of the save folder and the settings, with its bytes.
std::vector<std::pair<std::string, std::string>> kept_files(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(dir / "save")) {
    std::ifstream f(e.path(), std::ios::binary);
    files.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
  }
  std::ifstream setup(dir / "SETUP.CFG", std::ios::binary);
  files.emplace_back("SETUP.CFG", std::string(std::istreambuf_iterator<char>(setup), {}));
  std::sort(files.begin(), files.end());
  return files;
}

// Looking at the rosters writes nothing: R, N and S at the main menu, each left by EXIT, leave the
// commander's files and the settings byte for byte as his game's end wrote them (his record's
// clock too), and C then goes on at the minute that save holds.
TEST_F(ProgramRun, LookingAtTheRostersWritesNothing) {
  const std::string exit = click(172, 452);
  const RunResult first = run("-D1", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const auto files = kept_files(dir_);
  int32_t clock = 0;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    clock = p.clock;
    return false;
  }));
  const RunResult looks =
      run("-D1", kSpacesPastTheLogo + "0 key R\n" + wait_for(kStateScreenLoadGame) + exit + wait_for(kStateMenu) +
                     "0 key N\n" + wait_for(kStateScreenCommanders) + exit + wait_for(kStateMenu) + "0 key S\n" +
                     wait_for(kStateScreenSaveGame) + exit + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(looks.exit_code, 0) << looks.output;
  const auto after = kept_files(dir_);
  ASSERT_EQ(after.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(after[i].first, files[i].first);
    EXPECT_TRUE(after[i].second == files[i].second) << files[i].first << " changed";
  }
  const RunResult goes_on = run("-D1", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight) + "0 close\n");
  EXPECT_EQ(goes_on.exit_code, 0) << goes_on.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find(std::string("Game starts at ") + date_time_text(static_cast<uint32_t>(clock)) + "\n"),
            std::string::npos)
      << log;
}

// The commander's files keep a career across runs: the first run ends a game with its save and
// saves it by name in row 0, the second goes on with C from the loaded commander and world.
// With the record image damaged, the next run's C and N show slot 0 damaged, not free, and a
// press on it asks before a new commander deletes its files: Esc and N leave every file as it
// was. The last run's R loads the saved game, and the commander is whole again.
TEST_F(ProgramRun, TheCommandersFilesKeepTheCareerAcrossRuns) {
  const std::string commanders = wait_for(kStateScreenCommanders), question = wait_for(kStateRosterQuestion);
  const std::string load_game = wait_for(kStateScreenLoadGame);
  const std::string slot0 = click(165, 92), game0 = click(470, 92), exit = click(172, 452);
  const RunResult first = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key S\n" +
                                         wait_for(kStateScreenSaveGame) + game0 + wait_for(kStateGameName) +
                                         typed_in_capitals("ONE") + "1f key Return\n" + wait_for(kStateMenu) +
                                         "0 key Q\n");
  EXPECT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(fs::file_size(dir_ / "save" / "PLAYER0.CMD"), 24324u);
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CML"));
  const std::string saved_game = file_text("save/PLAYER0.sg0");
  ASSERT_GT(saved_game.size(), 24324u);
  // The career log of the first game, its length beside it, and the saved game's copy of it.
  const std::string first_log = file_text("save/PLAYER0.LOG");
  EXPECT_NE(first_log.find("DREADHULL COMMISSIONED"), std::string::npos) << first_log;
  EXPECT_EQ(file_text("save/PLAYER0.LEN"), length_of_log(first_log));
  SavedGame saved;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip&) {
    saved = saved_game_of(saved_game);
    return false;
  }));
  EXPECT_EQ(saved.log, first_log);

  const RunResult second =
      run("-D2", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight) + kAltQ + "0 key Q\n");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("Loaded save\\player0.sav\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Launch from station"), std::string::npos) << log;
  EXPECT_EQ(log.find("Loaded player 0"), std::string::npos) << log;
  // The second game goes on from the first one's log.
  const std::string second_log = file_text("save/PLAYER0.LOG");
  EXPECT_EQ(second_log.substr(0, first_log.size()), first_log);
  EXPECT_EQ(file_text("save/PLAYER0.LEN"), length_of_log(second_log));

  std::string damaged = file_text("save/PLAYER0.CMD");
  damaged[1000] = static_cast<char>(damaged[1000] ^ 0x55);
  std::ofstream(dir_ / "save" / "PLAYER0.CMD", std::ios::binary | std::ios::trunc) << damaged;
  const auto files = kept_files(dir_);
  // C finds no commander to go on with and opens the roster, as N does.
  const RunResult third =
      run("-D2", kSpacesPastTheLogo + "0 key C\n" + commanders + "0 shot commanders.pcx\n" + slot0 + question +
                     "0 key Escape\n" + commanders + exit + wait_for(kStateMenu) + "0 key N\n" + commanders +
                     slot0 + question + "0 key N\n" + commanders + exit + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(third.exit_code, 0) << third.output;
  EXPECT_NE(third.output.find("PLAYER0.CMD cannot be loaded: its checksum does not match"), std::string::npos)
      << third.output;
  log = file_text("vorklog.log");
  EXPECT_NE(log.find("Loaded player 0, status is"), std::string::npos) << log;
  EXPECT_TRUE(kept_files(dir_) == files) << "a file changed";
  // Slot 0's text is not the "<AVAILABLE>" of the free slots.
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "commanders.pcx").c_str(), &roster.pcx, 1), 1) << third.output;
  EXPECT_GT(text_in_slot(roster, 0), 0);
  EXPECT_NE(text_in_slot(roster, 0), text_in_slot(roster, 1));

  const RunResult fourth = run("-D2", kSpacesPastTheLogo + "0 key R\n" + load_game + slot0 + load_game + game0 +
                                          load_game + click(104, 452) + wait_for(kStateFlight) + kAltQ +
                                          "0 key Q\n");
  EXPECT_EQ(fourth.exit_code, 0) << fourth.output;
  EXPECT_NE(file_text("vorklog.log").find("Loaded save\\player0.sav"), std::string::npos) << "the saved game flies";
  EXPECT_EQ(file_text("save/PLAYER0.sg0"), saved_game);
  EXPECT_TRUE(with_commander(0, [](PlayerShip&) { return false; })) << "the commander loads again";
  // The saved game's log, and what the game that followed it added.
  const std::string fourth_log = file_text("save/PLAYER0.LOG");
  EXPECT_EQ(fourth_log.substr(0, first_log.size()), first_log);
  EXPECT_EQ(file_text("save/PLAYER0.LEN"), length_of_log(fourth_log));
}

// R and LOAD put the saved game's world, record and career log in place as one set: a kill in
// the flight that follows leaves the three together, and the next start finds them so. Run 1 ends
// a game and saves it as row 0; run 2 goes on with C into a later game and ends it; run 3 loads
// row 0 and is killed in flight; run 4 starts and quits.
TEST_F(ProgramRun, ALoadKilledInFlightLeavesTheSavedGamesWorldRecordAndLogTogether) {
  const std::string load_game = wait_for(kStateScreenLoadGame);
  const std::string slot0 = click(165, 92), game0 = click(470, 92);
  const RunResult first = run("-D2", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key S\n" +
                                         wait_for(kStateScreenSaveGame) + game0 + wait_for(kStateGameName) +
                                         typed_in_capitals("ONE") + "1f key Return\n" + wait_for(kStateMenu) +
                                         "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  auto clock_of_slot_0 = [&] {
    uint32_t clock = 0;
    EXPECT_TRUE(with_commander(0, [&](PlayerShip& p) {
      clock = p.clock;
      return false;
    }));
    return clock;
  };
  SavedGame saved;
  ASSERT_TRUE(with_commander(0, [&](PlayerShip&) {
    saved = saved_game_of(file_text("save/PLAYER0.sg0"));
    return false;
  }));
  const uint32_t saved_clock = saved.clock;
  const std::string saved_world = saved.world, saved_log = saved.log;
  ASSERT_EQ(saved_world, file_text("save/player0.sav"));
  ASSERT_FALSE(saved_log.empty());

  const RunResult second = run("-D2", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight) +
                                          wait_for(kStateGameMinute) + kAltQ + "0 key Q\n");
  ASSERT_EQ(second.exit_code, 0) << second.output;
  ASSERT_GT(clock_of_slot_0(), saved_clock) << "the later game went on";
  ASSERT_NE(file_text("save/player0.sav"), saved_world);

  const RunResult third = run("-D2", kSpacesPastTheLogo + "0 key R\n" + load_game + slot0 + load_game + game0 +
                                         load_game + click(104, 452) + wait_for(kStateFlight) +
                                         wait_for(kStateGameMinute),
                              240, "VORK_SCRIPTED_MARKS: " + std::string(kStateFlight));
  EXPECT_EQ(third.exit_code, -1) << "killed in flight\n" << third.output;

  const RunResult fourth = run("-D2", kQuitAtTheMenu);
  EXPECT_EQ(fourth.exit_code, 0) << fourth.output;
  EXPECT_EQ(file_text("save/player0.sav"), saved_world);
  EXPECT_EQ(clock_of_slot_0(), saved_clock) << "the record of the saved game beside its world";
  EXPECT_EQ(file_text("save/PLAYER0.LOG"), saved_log);
  EXPECT_FALSE(fs::exists(dir_ / "save" / "PLAYER0.SET"));
}

// A list of a save in progress that names a file outside the commander's own set (here one
// outside the run folder, its twin waiting beside it) is carried out in no part: the start
// renames nothing and says why; C finds the commander refused, the list named on the roster's
// status line, and every file stays as it was.
TEST_F(ProgramRun, AHandMadeListRenamesNoFileOutsideTheSet) {
  const RunResult first = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "_x");
  fs::create_directories(outside);
  std::ofstream(outside / "player0.a") << "OUTSIDE";
  std::ofstream(outside / "player0.a.TMP") << "ITS TWIN";
  const std::string name = "../" + outside.filename().string() + "/player0.a";
  std::ofstream(dir_ / "save" / "PLAYER0.SET") << name << ".TMP\t" << name << "\n";
  const auto files = kept_files(dir_);
  const RunResult second = run("", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateScreenCommanders) +
                                       "0 shot commanders.pcx\n" + click(172, 452) + wait_for(kStateMenu) +
                                       "0 key Q\n");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  std::ifstream a(outside / "player0.a"), twin(outside / "player0.a.TMP");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "OUTSIDE");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(twin), {}), "ITS TWIN");
  fs::remove_all(outside);
  EXPECT_TRUE(kept_files(dir_) == files) << "a file of the run changed";
  EXPECT_NE(second.output.find("The last save of commander slot 0 cannot be put in place: save/PLAYER0.SET: line 1 "
                               "names no file of this commander's save"),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("save/PLAYER0.SET cannot be loaded"), std::string::npos) << second.output;
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "commanders.pcx").c_str(), &roster.pcx, 1), 1) << second.output;
  EXPECT_GT(shot_pixels(roster, 127, 215, 444, 640, 462), 100) << "the refusal on the status line";
}

// A save whose list is in place when the program ends is put in place by the next start, though
// no commander of its slot is loaded then. The set is the game's own, killed at its first rename:
// slot 0's record and world saved as slot 1's.
TEST_F(ProgramRun, TheStartPutsAWaitingSetInPlace) {
  const RunResult first = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const std::string world = file_text("save/player0.sav");
  uint32_t clock = 0;
  const fs::path work = fs::current_path();
  ASSERT_TRUE(with_commander(0, [&](PlayerShip& p) {
    clock = p.clock;
    // Written as the program writes it: from the run folder, its home the run folder.
    char* const home = g_home_dir;
    g_home_dir = strdup(".");
    fs::current_path(dir_);
    SaveSet set(1);
    set.Add(SetFile::kWorld, std::vector<uint8_t>(world.begin(), world.end()));
    p.StageRecord(set);
    save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kStop : SaveStepAction::kGo; });
    SaveFailure failure;
    EXPECT_FALSE(set.Commit(&failure));
    save_step_hook(nullptr);
    fs::current_path(work);
    free(g_home_dir);
    g_home_dir = home;
    return false;
  }));
  ASSERT_TRUE(fs::exists(dir_ / "save" / "PLAYER1.SET"));
  ASSERT_FALSE(fs::exists(dir_ / "save" / "PLAYER1.CMD"));
  const RunResult r = run("", kQuitAtTheMenu);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(file_text("save/player1.sav") == world) << "the waiting world in place";
  EXPECT_TRUE(with_commander(1, [&](PlayerShip& p) {
    EXPECT_EQ(p.clock, clock);
    return false;
  }));
  EXPECT_FALSE(fs::exists(dir_ / "save" / "PLAYER1.SET"));
  for (const char* file : {"PLAYER1.CMD.TMP", "PLAYER1.CML.TMP", "player1.sav.TMP", "PLAYER1.LEN.TMP"})
    EXPECT_FALSE(fs::exists(dir_ / "save" / file)) << file;
}

// A list is carried out only when it is one a set writes, its files read as their loaders read
// them: the start renames nothing of a list without what every set names (a world and a log that
// go, alone), nor of an earlier build's list whose temporaries do not load (each one noise; the
// world alone noise beside the files in place), and says why. C then refuses the commander.
TEST_F(ProgramRun, AListThatIsNoSetsRenamesNothing) {
  const RunResult first = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  std::string noise(64, '\0');
  std::mt19937 draw(7);
  for (char& c : noise) c = static_cast<char>(draw());
  const std::string genuine = "save\\player0.sav.TMP\tsave\\player0.sav\n"
                              ".\\SAVE\\PLAYER0.CML.TMP\t.\\SAVE\\PLAYER0.CML\n"
                              ".\\SAVE\\PLAYER0.CMD.TMP\t.\\SAVE\\PLAYER0.CMD\n"
                              ".\\SAVE\\PLAYER0.LEN.TMP\t.\\SAVE\\PLAYER0.LEN\n";
  const std::vector<std::string> files = {"player0.sav", "PLAYER0.CML", "PLAYER0.CMD", "PLAYER0.LEN"};
  struct Row {
    const char* what;
    std::string list;
    std::vector<std::string> noise;  // files whose temporaries are noise
    std::vector<std::string> copied;  // files whose temporaries are their copies in place
    const char* reason;
  };
  const Row rows[] = {
      {"a world and a log that go", "\tsave\\player0.sav\n\t.\\SAVE\\PLAYER0.LOG\n", {}, {},
       "it names no length of the log"},
      {"every temporary noise", genuine, files, {}, "does not load"},
      {"the world's temporary noise", genuine, {"player0.sav"}, {"PLAYER0.CML", "PLAYER0.CMD", "PLAYER0.LEN"},
       "save/player0.sav.TMP does not load"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::ofstream(dir_ / "save" / "PLAYER0.SET", std::ios::binary | std::ios::trunc) << row.list;
    for (const std::string& file : row.noise)
      std::ofstream(dir_ / "save" / (file + ".TMP"), std::ios::binary | std::ios::trunc) << noise;
    for (const std::string& file : row.copied)
      fs::copy_file(dir_ / "save" / file, dir_ / "save" / (file + ".TMP"), fs::copy_options::overwrite_existing);
    const auto kept = kept_files(dir_);
    const RunResult r = run("", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateScreenCommanders) +
                                    click(172, 452) + wait_for(kStateMenu) + "0 key Q\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("The last save of commander slot 0 cannot be put in place: save/PLAYER0.SET: "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(row.reason), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("save/PLAYER0.SET cannot be loaded"), std::string::npos) << r.output;
    EXPECT_TRUE(kept_files(dir_) == kept) << "a file changed";
    for (const auto& e : fs::directory_iterator(dir_ / "save"))
      if (e.path().extension() == ".TMP" || e.path().extension() == ".SET") fs::remove(e.path());
  }
  EXPECT_TRUE(with_commander(0, [](PlayerShip&) { return false; })) << "the commander loads as he was";
}

// A new home (home= names an empty folder) has no save folder yet: the new commander's first
// entry makes it, and the first game's end keeps its career log whole with its length beside it,
// which the next start reads back and leaves as it is.
TEST_F(ProgramRun, ANewHomesFirstGameKeepsItsCareerLog) {
  fs::create_directories(dir_ / "home");
  std::string ini = file_text("KESTRAVO.INI");
  const size_t home = ini.find("home=.\r\n");
  ASSERT_NE(home, std::string::npos) << ini;
  ini.replace(home, 6, "home=home");
  std::ofstream(dir_ / "KESTRAVO.INI", std::ios::binary | std::ios::trunc) << ini;
  const RunResult r = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output.find("THE CAREER LOG WAS NOT WRITTEN"), std::string::npos) << r.output;
  const std::string log = file_text("home/save/PLAYER0.LOG");
  EXPECT_EQ(log.rfind("[", 0), 0u) << "a day header first";
  EXPECT_NE(log.find("DREADHULL COMMISSIONED"), std::string::npos) << log;
  EXPECT_EQ(file_text("home/save/PLAYER0.LEN"), length_of_log(log));
  const RunResult again = run("", kQuitAtTheMenu);
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(file_text("home/save/PLAYER0.LOG"), log);
}

// Settings that cannot be written (here a folder stands where SETUP.CFG's temporary goes) never
// keep the player from flight: the new commander's FLIGHT flies, once the window has told that
// SETUP.CFG was not saved until a key, and the game's end tells it again. SETUP.CFG stays.
TEST_F(ProgramRun, SettingsThatCannotBeWrittenAreToldAndFlightGoesOn) {
  fs::create_directories(dir_ / "SETUP.CFG.TMP" / "in the way");
  const std::string setup = file_text("SETUP.CFG");
  const RunResult r =
      run("", kSpacesPastTheLogo + "0 key N\n" + commission_slot(0) + kFlightFromTheStrip +
                  wait_for(kStateScreenWalk) + click(100, 240) + wait_for(kStateSettingsNotSaved) +
                  "0 shot settings.pcx\n0 key Space\n" + wait_for(kStateFlight) + kAltQAndY +
                  wait_for(kStateSettingsNotSaved) + "0 key Space\n" + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("THE SETTINGS WERE NOT SAVED: SETUP.CFG: Is a directory."), std::string::npos) << r.output;
  EXPECT_EQ(file_text("SETUP.CFG"), setup);
  Shot shot;
  ASSERT_EQ(v_PcxLoad((dir_ / "settings.pcx").c_str(), &shot.pcx, 1), 1) << r.output;
  EXPECT_GT(shot_pixels(shot, 10, 0, 0, 640, 480), 100) << "the message drawn";
  EXPECT_TRUE(fs::exists(dir_ / "save" / "PLAYER0.CMD")) << "the game was saved";
}

// A run folder that is read-only, SETUP.CFG naming commander 2 (word 13): the game starts with the
// settings as they are, and C goes on with commander 2, where it went on with commander 0 of the
// default settings; the game's end is told as not saved, his world named, and so are the settings.
TEST_F(ProgramRun, AReadOnlyRunFolderGoesOnWithTheLastCommander) {
  const RunResult first = run("", kSpacesPastTheLogo + new_game_to_flight(2) + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const std::string setup = file_text("SETUP.CFG");
  ASSERT_EQ(setup.substr(2 * kSettingProfileSlot, 2), std::string("\2\0", 2)) << "commander 2 is the last";
  if (!read_only_runs()) GTEST_SKIP() << "no read-only mount can be made here";
  const RunResult second =
      run("", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFlight) + kAltQAndY + wait_for(kStateSaveFailed) +
                  "0 key Space\n" + wait_for(kStateSettingsNotSaved) + "0 key Space\n" + wait_for(kStateMenu) +
                  "0 key Q\n");
  EXPECT_EQ(second.exit_code, 0) << second.output;
  EXPECT_NE(second.output.find("THE GAME WAS NOT SAVED: save/player2.sav cannot be written: Read-only file system"),
            std::string::npos)
      << second.output;
  EXPECT_EQ(file_text("SETUP.CFG"), setup);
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
// C go on at the clock the game ended at, its ship's first 12-second step a whole step after the
// load, not at its first frame; under a file-size limit that the first save fits and
// the second (a cargo field bigger) does not, the second fails, is told in the window until a
// key, and the first stays while the program goes on. Then the arena, whose prepared file is the
// first run's save with stray bytes in its records: the format error is shown on the console
// and the standard error stream as well as the log, until a key; the program ends with exit
// code 1 and nothing allocated, and both files stay as they were.
TEST_F(ProgramRun, SavesAcrossRunsADamagedOneAndOnePastTheFileSizeLimit) {
  const RunResult first = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key Q\n");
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

  // The key comes two seconds after the error shows.
  const std::string second_script = kSpacesPastTheLogo + new_game_to_flight(1) + wait_for(kStateGameMinute) +
                                    kAltQ + "0 key C\n" + wait_for(kStateFlight) + with_ctrl("F4") +
                                    wait_for("Loading group CARGO.3DC") + kAltQUnsaved + "0 key X\n" +
                                    wait_for(".SAV file Format Error") + "2000 key Space\n";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = kFileSizeLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // -I keeps the capital ship whole through the traffic, so that C has a ship to go on with.
  const RunResult second = run("-D-2 -I", second_script);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_EQ(second.output.find("LeakSanitizer"), std::string::npos) << second.output;
  EXPECT_GE(second.seconds_after(".SAV file Format Error"), 2.0) << "the program waits for the last key";
  const std::string& log = second.output;
  size_t at = 0;
  for (const std::string line :
       {"Attempting to load save\\player1.sav", "Invalid save game, resetting craft",
        "Launch from station : 'EARTH'", "saving save\\player1.sav", "Player profile 1 saved status(0) ",
        "Attempting to load save\\player1.sav", "Loaded save\\player1.sav", "Loading group CARGO.3DC",
        "saving save\\player1.sav", "Save game not written, the old one kept: save/player1.sav: File too large",
        "Player profile 1 not saved status(0) ", "THE GAME WAS NOT SAVED: save/player1.sav cannot be written",
        "Writing setup.cfg with index 1", "Attempting to load save\\playerxc.sav",
        ".SAV file Format Error\n 77 24 00 00", "-- Game shutting down --", ".SAV file Format Error\n"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("Loaded save\\player0.sav"), std::string::npos) << log;
  const std::vector<std::string> ends = game_end_times(log);
  ASSERT_EQ(ends.size(), 2u) << log;
  EXPECT_GT(ends[0], "04/05/3000 17:00") << "the first game flew past a minute";
  // The first game ended 30 s in, its ship's minute three 12-second steps on (the first at its
  // first frame): the save ran the fourth and completed the minute, the clock unmoved. The
  // continued game, shorter than its first half minute, ends at the minute it went on at.
  EXPECT_EQ(ends[1], ends[0]) << "the clock goes on from where the game ended";
  const size_t loaded = log.find("Loaded save\\player1.sav");
  const size_t cargo = log.find("Loading group CARGO.3DC", loaded);
  ASSERT_NE(cargo, std::string::npos) << log;
  EXPECT_EQ(log.substr(loaded, cargo - loaded).find("after elapse_time"), std::string::npos)
      << "no 12-second step at the continued game's start\n" << log.substr(loaded, cargo - loaded);
  const std::string kept = file_text("save/player1.sav");
  EXPECT_EQ(kept.rfind("VORK Save Game", 0), 0u);
  EXPECT_LE(kept.size(), kFileSizeLimit);
  EXPECT_EQ(kept.find("CARGO.3DC"), std::string::npos) << "the save of the first game, without the cargo field";
  EXPECT_EQ(file_text("save/player0.sav"), first_save) << "the first run's commander keeps its save";
  EXPECT_FALSE(fs::exists(dir_ / "save" / "player1.sav.tmp"));
  EXPECT_EQ(file_text("save/playerxc.sav"), damaged);
}

}  // namespace
