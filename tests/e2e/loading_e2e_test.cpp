// Saved games taken up in runs of the real program: a saved game loaded from the roster goes
// into flight without the press on LOAD, a damaged save game met with C tells the player why in
// the window and the way on, and so does a save that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "i32/pcx.h"
#include "i32/state_marks.h"
#include "tests/e2e/program_run.h"

namespace fs = std::filesystem;

namespace {

// The bevelled boxes of the cockpit's menus: a light top edge (48) over their fill (8).
int menu_edges(const Shot& shot) {
  int n = 0;
  for (int y = 0; y + 1 < 480; ++y)
    for (int x = 0; x < 640; ++x) n += shot.at(x, y) == 48 && shot.at(x, y + 1) == 8;
  return n;
}

// A message of the program in a shot: on the console's bottom lines, in its colour (10), which
// the palette shows.
void expect_message_shown(const fs::path& file, const std::string& output) {
  Shot shot;
  ASSERT_EQ(v_PcxLoad(file.c_str(), &shot.pcx, 1), 1) << output;
  EXPECT_GT(shot_pixels(shot, 10, 0, 420, 640, 480), 100) << "the message drawn";
  const uint8_t* text = shot.pcx.palette + 3 * 10;
  EXPECT_GT(text[0] + text[1] + text[2], 60) << "the message's colour is not black";
}

// A save that cannot be written (here a folder stands where the world's temporary goes): Alt+Q,
// Y tells the player in the window, by the file's name in the run folder, until a key; the main
// menu follows, and Q ends the program as ever.
TEST_F(ProgramRun, ASaveThatCannotBeWrittenIsToldInTheWindowUntilAKey) {
  fs::create_directories(dir_ / "save" / "player0.sav.TMP" / "in the way");
  const RunResult r = run("", kSpacesPastTheLogo + kNewGameToFlight + kAltQAndY + wait_for(kStateSaveFailed) +
                                  "0 shot refusal.pcx\n0 key Space\n" + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("THE GAME WAS NOT SAVED: save/player0.sav cannot be written: Is a directory."),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find((dir_ / "save").string()), std::string::npos) << "no absolute path\n" << r.output;
  expect_message_shown(dir_ / "refusal.pcx", r.output);
  EXPECT_FALSE(fs::exists(dir_ / "save" / "player0.sav"));
}

// With `save` a plain file no commander's files can be read or written: C opens the roster of
// new commanders with the folder's fault on its status line, and no slot offered free (each
// reads <UNREADABLE> in grey, where a free one reads <AVAILABLE> in the choosable colour): a press
// on slot 0 opens no naming dialog, and EXIT leads back to the menu.
TEST_F(ProgramRun, ASaveFolderThatIsAFileIsNamedOnTheRosterWithNoFreeSlot) {
  fs::remove_all(dir_ / "save");
  std::ofstream(dir_ / "save") << "a file where the save folder goes";
  const RunResult r =
      run("", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateScreenCommanders) + "0 shot roster.pcx\n" +
                  click(165, 92) + click(172, 452) + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("The commanders' files cannot be read: save: Not a directory"), std::string::npos) << r.output;
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "roster.pcx").c_str(), &roster.pcx, 1), 1) << r.output;
  EXPECT_GT(shot_pixels(roster, 127, 215, 444, 640, 462), 100) << "the status line";
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(text_in_slot(roster, slot), 0) << "slot " << slot << " offered";
  EXPECT_EQ(file_text("save"), "a file where the save folder goes");
}

// A home= that names a folder that is not there: the start says in the window, until a key,
// that the home cannot be locked and that a second game on it is not stopped; N's roster names
// the home on its status line and offers no slot free, where every slot read free as if the
// career were lost. Nothing makes the home.
TEST_F(ProgramRun, AHomeThatIsNotThereIsToldAtTheStartAndOnTheRoster) {
  const std::string missing = "../" + dir_.filename().string() + "-NOHOME";
  std::string ini = file_text("KESTRAVO.INI");
  const size_t at = ini.find("home=.\r\n");
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at, 8, "home=" + missing + "\r\n");
  std::ofstream(dir_ / "KESTRAVO.INI", std::ios::binary | std::ios::trunc) << ini;
  const RunResult r = run("", wait_for(kStateLockFailed) + "0 shot lock.pcx\n0 key Space\n" + kSpacesPastTheLogo +
                                  "0 key N\n" + wait_for(kStateScreenCommanders) + "0 shot roster.pcx\n" +
                                  click(165, 92) + click(172, 452) + wait_for(kStateMenu) + "0 key Q\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string home = (dir_.parent_path() / (dir_.filename().string() + "-NOHOME")).string();
  EXPECT_NE(r.output.find("THE HOME " + home + " (home= in KESTRAVO.INI) CANNOT BE LOCKED: No such file or directory.\n"
                          "A second game started on it is not stopped"),
            std::string::npos)
      << r.output;
  expect_message_shown(dir_ / "lock.pcx", r.output);
  EXPECT_NE(r.output.find("THE HOME " + missing + " IS NOT THERE (home= IN KESTRAVO.INI)"), std::string::npos)
      << r.output;
  Shot roster;
  ASSERT_EQ(v_PcxLoad((dir_ / "roster.pcx").c_str(), &roster.pcx, 1), 1) << r.output;
  EXPECT_GT(shot_pixels(roster, 127, 215, 444, 640, 462), 100) << "the status line";
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(text_in_slot(roster, slot), 0) << "slot " << slot << " offered";
  EXPECT_FALSE(fs::exists(home));
}

// Run 1: a new commander's game, ended, is saved as "one"; R loads it back, and LOAD, whose
// button lies over the bridge's left display, is held down well into flight: flight opens
// with no menu, for the press was the roster's. Run 2: C on the save game cut short shows the
// format error in the window, readable, until a key; the program ends with exit code 1 and
// the file stays as it was. Run 3: the same closed by the close box ends with 1 too.
TEST_F(ProgramRun, ALoadedGameFliesWithoutThePressOnLoadAndADamagedOneIsToldInTheWindow) {
  const std::string load_game = wait_for(kStateScreenLoadGame);
  const RunResult first = run(
      "-D2", kSpacesPastTheLogo + kNewGameToFlight + kAltQ + "0 key S\n" + wait_for(kStateScreenSaveGame) +
                 click(470, 92) + wait_for(kStateGameName) + "0 key O\n1f key N\n1f key E\n1f key Return\n" +
                 wait_for(kStateMenu) + "0 key R\n" + load_game + click(165, 92) + load_game + click(470, 92) +
                 load_game + "2f press 104 452\n" + wait_for(kStateFlight) + "20f shot held.pcx\n" +
                 "0 release 104 452\n20f shot flight.pcx\n" + kAltQ + "0 key Q\n");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_NE(file_text("vorklog.log").find("Loaded save\\player0.sav"), std::string::npos) << "the loaded game flies";
  for (const char* name : {"held.pcx", "flight.pcx"}) {
    Shot shot;
    ASSERT_EQ(v_PcxLoad((dir_ / name).c_str(), &shot.pcx, 1), 1) << first.output;
    EXPECT_LT(menu_edges(shot), 20) << name << ": a menu is open";
  }

  const std::string whole = file_text("save/player0.sav");
  ASSERT_GT(whole.size(), 12000u);
  fs::resize_file(dir_ / "save" / "player0.sav", 12000);
  const std::string cut = file_text("save/player0.sav");
  const RunResult second = run("-D2", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFormatError) +
                                          "0 shot error.pcx\n0 key Space\n");
  EXPECT_EQ(second.exit_code, 1) << second.output;
  EXPECT_NE(second.output.find(".SAV file Format Error"), std::string::npos) << second.output;
  EXPECT_EQ(file_text("save/player0.sav"), cut);
  EXPECT_NE(second.output.find("RESTORE GAME (R) loads one of this commander's saved games in its place"),
            std::string::npos)
      << "the way on\n" << second.output;
  expect_message_shown(dir_ / "error.pcx", second.output);

  // Closed by the window's close box instead of its key, the format error ends the program with
  // its code all the same; the key behind the close is never played.
  scripted_complaints_ = true;
  const RunResult closed =
      run("", kSpacesPastTheLogo + "0 key C\n" + wait_for(kStateFormatError) + "0 close\n1000 key Space\n");
  EXPECT_EQ(closed.exit_code, 1) << closed.output;
  EXPECT_NE(closed.output.find("'1000 key Space' and 0 more unplayed at exit\n"), std::string::npos)
      << closed.output;
  EXPECT_EQ(file_text("save/player0.sav"), cut);
}

}  // namespace
