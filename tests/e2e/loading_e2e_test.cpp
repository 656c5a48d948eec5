// Saved games taken up in runs of the real program: a saved game loaded from the roster goes
// into flight without the press on LOAD, and a damaged save game met with C tells the player
// why in the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/state_marks.h"
#include "i32/pcx.h"
#include "tests/e2e/program_run.h"

namespace fs = std::filesystem;

namespace {

// The pixels of a shot in a colour within a rectangle.
int shot_pixels(const Shot& shot, int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == colour;
  return n;
}

// The bevelled boxes of the cockpit's menus: a light top edge (48) over their fill (8).
int menu_edges(const Shot& shot) {
  int n = 0;
  for (int y = 0; y + 1 < 480; ++y)
    for (int x = 0; x < 640; ++x) n += shot.at(x, y) == 48 && shot.at(x, y + 1) == 8;
  return n;
}

// Run 1: a new commander's game, ended, is saved as "one"; R loads it back, and LOAD, whose
// button lies over the bridge's left display, is held down well into flight: flight opens
// with no menu, for the press was the roster's. Run 2: C on the save game cut short shows the
// format error in the window, readable, until a key; the program ends with exit code 1 and
// the file stays as it was.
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
  // The message on the console's bottom lines, in its colour (10), which the palette shows.
  Shot error;
  ASSERT_EQ(v_PcxLoad((dir_ / "error.pcx").c_str(), &error.pcx, 1), 1) << second.output;
  EXPECT_GT(shot_pixels(error, 10, 0, 420, 640, 480), 100) << "the message drawn";
  const uint8_t* text = error.pcx.palette + 3 * 10;
  EXPECT_GT(text[0] + text[1] + text[2], 60) << "the message's colour is not black";
}

}  // namespace
