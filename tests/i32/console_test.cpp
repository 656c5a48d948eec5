#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/hostdisplay.h"
#include "host/hosttext.h"
#include "i32_test_util.h"

namespace {

constexpr int kCell = 8;
constexpr int kLine = 13;
constexpr int kBottomY = 480 - kLine - 8;

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_window();
    host_display_fill_rect(0, 0, 639, 479, 0);
    i_ResetConsole();
  }
  static int lit_in(int x0, int y0, int x1, int y1, int color) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += host_display_pixel(x, y) == color;
    return n;
  }
};

TEST_F(Console, StartsAtTheLeftMarginOfTheBottomLine) {
  EXPECT_EQ(g_console.cell_width, kCell);
  EXPECT_EQ(g_console.line_height, kLine);
  EXPECT_EQ(g_console.x, kCell);
  EXPECT_EQ(g_console.y, kBottomY);
  EXPECT_EQ(g_console.text_color, 10);
}

TEST_F(Console, TabsStopEveryEightCells) {
  struct {
    const char* text;
    int x_cells;  // cursor afterwards, in cells
  } rows[] = {
      {"a\t", 9},
      {"a\tb", 10},
      {"\t", 1},          // a tab at the start of a line does not move
      {"abcdefgh\t", 9},  // nor one at a stop
      {"abcdefghi\t", 17},
      {"\t\tx", 2},
  };
  for (const auto& r : rows) {
    i_ResetConsole();
    i_printf("%s", r.text);
    EXPECT_EQ(g_console.x, r.x_cells * kCell) << r.text;
    EXPECT_EQ(g_console.y, kBottomY) << r.text;
  }
}

TEST_F(Console, DrawsTheCharacterAfterATabAtNineCells) {
  if (!host_text_available()) GTEST_SKIP() << "console font not installed";
  i_printf("a\tb");
  EXPECT_GT(lit_in(9 * kCell, kBottomY, 10 * kCell, kBottomY + kLine, 10), 0);
  EXPECT_EQ(lit_in(2 * kCell, kBottomY, 9 * kCell, kBottomY + kLine, 10), 0);
}

TEST_F(Console, NewLineScrollsOneLineAndReturnsToTheMargin) {
  host_display_fill_rect(300, 200, 300, 200, 5);
  i_printf("abc");
  EXPECT_EQ(host_display_pixel(300, 200), 5);
  i_printf("\n");
  EXPECT_EQ(g_console.x, kCell);
  EXPECT_EQ(g_console.y, kBottomY);
  EXPECT_EQ(host_display_pixel(300, 200 - kLine), 5);
  EXPECT_EQ(host_display_pixel(300, 200), 0);
  if (host_text_available()) {
    // The text moved up with the scroll; the bottom line is clear.
    EXPECT_GT(lit_in(kCell, kBottomY - kLine, 4 * kCell, kBottomY, 10), 0);
    EXPECT_EQ(lit_in(0, kBottomY, 640, 480, 10), 0);
  }
}

TEST_F(Console, LongLinesWrapAtTheRightEdgeLessOneCell) {
  host_display_fill_rect(300, 200, 300, 200, 5);
  const std::string line(77, 'x');  // cells 1..77: the 78th would reach 632 = 640 - 8
  i_printf("%s", line.c_str());
  EXPECT_EQ(g_console.x, 78 * kCell);
  EXPECT_EQ(host_display_pixel(300, 200), 5);
  i_printf("y");
  EXPECT_EQ(g_console.x, kCell);
  EXPECT_EQ(host_display_pixel(300, 200 - kLine), 5);
  i_printf("z");
  EXPECT_EQ(g_console.x, 2 * kCell);
}

TEST_F(Console, StreamsOtherThanTheStandardOnesNeverDraw) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::vector<uint8_t> before(host_display_pixels(), host_display_pixels() + 640 * 480);
  EXPECT_EQ(i_fprintf(f, "log %d\n", 42), 7);
  EXPECT_EQ(std::vector<uint8_t>(host_display_pixels(), host_display_pixels() + 640 * 480), before);
  EXPECT_EQ(g_console.x, kCell);
  std::rewind(f);
  char text[32] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 7u);
  EXPECT_STREQ(text, "log 42\n");
  std::fclose(f);
  // The standard error stream draws like i_printf.
  i_fprintf(stderr, "ab");
  EXPECT_EQ(g_console.x, 3 * kCell);
}

TEST_F(Console, ReportsDrawAndReachTheTerminalWithoutEcho) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(i_report("bad %s\n", "file"), 9);
  i_report("more\n");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_console.x, kCell) << "both lines drawn, each ending in a new line";
  if (host_text_available()) {
    EXPECT_GT(lit_in(0, kBottomY - 2 * kLine, 640, kBottomY, 10), 0);
  }
  EXPECT_EQ(err, "bad file\nmore\n");
}

// A faded palette leaves the console black on black: a last message is made readable again,
// in its text-mode colours, and the rest of the palette stays as the picture left it.
TEST_F(Console, ALastMessageIsReadableAfterTheFade) {
  HostRgb before[256];
  for (int i = 0; i < 256; ++i) before[i] = host_display_palette_entry(i);
  const HostRgb black[256] = {};
  host_display_set_palette(0, 256, black);
  i_ConsoleReadable();
  const HostRgb text = host_display_palette_entry(g_console.text_color);
  EXPECT_EQ(text.r, 85);
  EXPECT_EQ(text.g, 255);
  EXPECT_EQ(text.b, 85);
  const HostRgb other = host_display_palette_entry(12);
  EXPECT_EQ(other.r + other.g + other.b, 0);
  host_display_set_palette(0, 256, before);
}

TEST_F(Console, OutputLongerThanTheBufferIsCut) {
  const std::string big(20000, 'q');
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(i_fprintf(f, "%s", big.c_str()), 8191);
  EXPECT_EQ(std::ftell(f), 8191);
  std::fclose(f);
  EXPECT_EQ(i_printf("%s", big.c_str()), 8191);  // drawn, wrapping, without overrun
  EXPECT_EQ(g_console.x, kCell + (8191 % 78) * kCell);
}

TEST_F(Console, EchoAndCursorBack) {
  i_EchoChar('a');
  EXPECT_EQ(g_console.x, 2 * kCell);
  i_CursorBack();
  i_CursorBack();  // never left of the margin
  EXPECT_EQ(g_console.x, kCell);
  host_display_fill_rect(300, 200, 300, 200, 5);
  i_EchoChar(13);  // a new line only
  EXPECT_EQ(g_console.x, kCell);
  EXPECT_EQ(host_display_pixel(300, 200 - kLine), 5);
  g_console.bg_color = 4;
  i_EchoChar(' ');  // opaque: the cell takes the background colour
  EXPECT_EQ(host_display_pixel(kCell, kBottomY), 4);
  g_console.bg_color = 0;
}

TEST_F(Console, LineInputIsBoundedAndEdits) {
  win_GetWinEvents();
  c_ResetKeyQueues();
  for (SDL_Scancode sc : {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_C,
                          SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_RETURN})
    push_chord({sc});
  char buffer[4];
  EXPECT_STREQ(lgets(buffer, sizeof buffer), "acd");
  EXPECT_EQ(g_console.x, kCell);  // Enter took a new line
}

// A refusal the program ends with: on a clean page, the lines reported since the stage began,
// then its text, in the console's colours made readable; "Press a key to end." and a wait for a
// key typed after it, which a scripted run gives once the state mark is noted.
TEST_F(Console, ARefusalIsReadInTheWindowUntilAKeyTypedAfterIt) {
  HostRgb before[256];
  for (int i = 0; i < 256; ++i) before[i] = host_display_palette_entry(i);
  host_display_fill_rect(0, 0, 639, 479, 7);
  const HostRgb black[256] = {};
  host_display_set_palette(0, 256, black);
  i_report("said before the stage\n");
  i_ForgetReports();
  ::testing::internal::CaptureStderr();
  i_report("DATA.RES: damaged\n");
  win_GetWinEvents();
  c_ResetKeyQueues();
  push_chord({SDL_SCANCODE_A});  // typed before the refusal: it does not end it
  std::istringstream script("0 wait 5000 state refusal\n0 key Space\n");
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(host_scripted_input_read(script, &events).empty());
  host_scripted_input_run(events);
  i_ShowRefusal("The game cannot start.", 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(host_scripted_input_takes_marks()) << "the key came after the mark, and ended the wait";
  EXPECT_FALSE(kbhit()) << "A was dropped, Space taken";
  EXPECT_EQ(err, "DATA.RES: damaged\nThe game cannot start.\n") << "the reports reached the terminal once";
  EXPECT_EQ(i_ReportsKept(), 2);
  EXPECT_STREQ(i_ReportKept(0), "DATA.RES: damaged");
  EXPECT_EQ(lit_in(0, 0, 640, 480, 7), 0) << "a clean page";
  const HostRgb text = host_display_palette_entry(g_console.text_color);
  EXPECT_GT(text.r + text.g + text.b, 300) << "readable after a fade";
  if (host_text_available()) {
    // Four lines from the bottom up: the report, the text, the key's line, the empty last line.
    EXPECT_GT(lit_in(0, kBottomY - 3 * kLine, 640, kBottomY - 2 * kLine, 10), 0) << "the report";
    EXPECT_GT(lit_in(0, kBottomY - 2 * kLine, 640, kBottomY - kLine, 10), 0) << "the text";
    EXPECT_GT(lit_in(0, kBottomY - kLine, 640, kBottomY, 10), 0) << "press a key";
    EXPECT_EQ(lit_in(0, 0, 640, kBottomY - 3 * kLine, 10), 0) << "nothing from before the stage";
  }
  i_ForgetReports();
  EXPECT_EQ(i_ReportsKept(), 0);
  host_display_set_palette(0, 256, before);
}

// Headless with no script to give a key, nobody could end a wait: the refusal is drawn and
// written, and returns at once. A long line is broken at a blank, never inside a word.
TEST_F(Console, ARefusalThatNoKeyCanEndDoesNotWaitAndBreaksLinesBetweenWords) {
  host_scripted_input_run({});
  ASSERT_FALSE(host_key_can_come());
  i_ForgetReports();
  const std::string text = std::string(70, 'a') + " " + std::string(12, 'b');
  ::testing::internal::CaptureStderr();
  i_ShowRefusal(text.c_str(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), text + "\n") << "the terminal's line is whole";
  if (host_text_available()) {
    EXPECT_EQ(lit_in(0, kBottomY, 640, 480, 10), 0) << "no line asks for a key";
    const int upper = kBottomY - 2 * kLine, lower = kBottomY - kLine;
    EXPECT_EQ(lit_in(71 * kCell, upper, 640, lower, 10), 0) << "the b's left the a's line";
    EXPECT_GT(lit_in(7 * kCell, lower, 13 * kCell, kBottomY, 10), 0) << "all twelve b's on the next";
  }
  i_ForgetReports();
}

// Only the last lines reported are kept, each whole even when written in pieces.
TEST_F(Console, TheLastReportedLinesAreKept) {
  i_ForgetReports();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < kReportsKept + 3; ++i) i_report("line %d\n", i);
  i_report("in ");
  i_report("pieces\n");
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(i_ReportsKept(), kReportsKept);
  EXPECT_STREQ(i_ReportKept(0), "line 4");
  EXPECT_STREQ(i_ReportKept(kReportsKept - 1), "in pieces");
  EXPECT_STREQ(i_ReportKept(kReportsKept), "");
  i_ForgetReports();
}

void run_script(const char* text) {
  std::istringstream script(text);
  std::vector<ScriptedEvent> events;
  ASSERT_TRUE(host_scripted_input_read(script, &events).empty());
  host_scripted_input_run(events);
}

// The close box while a refusal waits for its key ends the process with the refusal's own code,
// a launcher reading it sees no clean end; a word the game goes on after, closed, ends with 0 as
// a close at any other time does, also after a refusal's wait ended by its key. The key behind
// the close comes only when the close was not taken.
TEST(ConsoleCloseBox, EndsARefusalWithItsOwnCode) {
  for (const int code : {1, 10, 255})
    EXPECT_EXIT(
        {
          ensure_window();
          run_script("0 wait 5000 state refusal\n0 close\n1000 key Space\n");
          i_ShowRefusal("The game cannot start.", code);
          std::exit(99);
        },
        ::testing::ExitedWithCode(code), "The game cannot start.")
        << code;
  EXPECT_EXIT(
      {
        ensure_window();
        run_script("0 wait 5000 state refusal\n0 key Space\n0 wait 5000 state save failed\n0 close\n"
                   "1000 key Space\n");
        i_ShowRefusal("The game cannot start.", 1);
        i_ReportUntilKey(kStateSaveFailed, "The game was not saved.");
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "The game was not saved.");
}

TEST(ConsoleBeforeTheWindow, WritesToTheStreamsAndFailsWithABox) {
  EXPECT_EXIT(
      {
        i_fprintf(stderr, "plain %s\n", "text");
        i_fail("it broke");
      },
      ::testing::ExitedWithCode(1),
      "plain text\nFATAL ERROR: it broke\nFATAL ERROR, ZVE: it broke\n");
}

}  // namespace
