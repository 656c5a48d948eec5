#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/hostdisplay.h"
#include "i32_test_util.h"

namespace {

std::vector<std::string> split(const char* line) {
  char* argv[kArgumentSlots];
  const int argc = win_BuildArgumentList(line, argv);
  EXPECT_EQ(argv[argc], nullptr);
  std::vector<std::string> out(argv, argv + argc);
  for (int i = 0; i < argc; ++i) std::free(argv[i]);  // the program keeps its own for good
  return out;
}

using Args = std::vector<std::string>;

TEST(ArgumentList, SplitsAtBlanksOnly) {
  struct {
    const char* line;
    Args args;
  } rows[] = {
      {"a  b", {"iowin32", "a", "b"}},
      {"", {"iowin32"}},
      {nullptr, {"iowin32"}},
      {"a ", {"iowin32", "a"}},
      {" a", {"iowin32", "", "a"}},  // a leading blank gives an empty first argument
      {"/L3 -Q", {"iowin32", "/L3", "-Q"}},
      {"x\ty \"c d\"", {"iowin32", "x\ty", "\"c", "d\""}},  // tabs and quotes are ordinary
  };
  for (const auto& r : rows) EXPECT_EQ(split(r.line), r.args) << (r.line ? r.line : "(null)");
}

TEST(ArgumentList, KeepsTheFirstThirtyArgumentsAndCutsLongOnes) {
  std::string line;
  for (int i = 1; i <= 40; ++i) line += "a" + std::to_string(i) + " ";
  Args args = split(line.c_str());
  ASSERT_EQ(args.size(), 31u);
  EXPECT_EQ(args[30], "a30");

  const std::string long_arg(300, 'x');
  args = split((long_arg + " next").c_str());
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1], std::string(255, 'x'));
  EXPECT_EQ(args[2], "next");
}

int fake_game_main(int argc, char** argv) {
  // The console line of WinMain is drawn into the window, above the bottom line.
  int lit = 0;
  for (int y = 0; y < host_display_height(); ++y)
    for (int x = 0; x < host_display_width(); ++x) lit += host_display_pixel(x, y) == 10;
  std::fprintf(stderr, "argc=%d %s %s lit=%d\n", argc, argv[1], argv[2], lit > 0);
  return 7;  // ignored
}

TEST(WinMainRun, OpensTheWindowRunsMainAndEndsWithCodeZero) {
  EXPECT_EXIT(WinMain("a  b", fake_game_main), ::testing::ExitedWithCode(0),
              "argc=3 a b lit=1");
}

TEST(WinMainRun, TerminateEndsWithItsCode) {
  EXPECT_EXIT(
      {
        ensure_window();
        i_Terminate(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// The quit message ends the process with its code after the quit hook, which runs once and
// to its end though another quit comes while it takes messages itself.
TEST(WinMainRun, TheQuitMessageRunsTheQuitHookOnceBeforeTheExit) {
  EXPECT_EXIT(
      {
        ensure_window();
        i_SetQuitHook([] {
          std::fprintf(stderr, "shut down\n");
          host_post_quit_message(5);
          win_GetWinEvents();
          std::fprintf(stderr, "freed\n");
        });
        i_Terminate(3);
      },
      ::testing::ExitedWithCode(3), "^shut down\nfreed\n$");
}

TEST(WinMainRun, WindowState) {
  ensure_window();
  EXPECT_NE(g_main_window, 0u);
  EXPECT_EQ(g_display_dc, g_main_window);
  int w = 0, h = 0;
  host_client_size(g_main_window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The palette messages never report remapped entries.
  EXPECT_EQ(i_WindowProc(g_main_window, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(i_WindowProc(g_main_window, WM_PALETTECHANGED, g_main_window, 0), 0);
  EXPECT_EQ(i_WindowProc(g_main_window, WM_ERASEBKGND, 0, 0), 1);
  static int redraws;
  redraws = 0;  // again on each repeat of the test
  i_RegisterRedrawCallback([] { ++redraws; });
  i_WindowProc(g_main_window, WM_PAINT, 0, 0);
  i_RegisterRedrawCallback(nullptr);
  EXPECT_EQ(redraws, 1);
}

}  // namespace
