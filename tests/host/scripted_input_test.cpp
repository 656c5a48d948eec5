// The lines of a scripted-input file: what each reads as, and the line each event writes.
#include "host/scripted_input.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ScriptedInput, LinesReadAsEventsAndEventsWriteTheSameLines) {
  const struct {
    std::string line;
    ScriptedKind kind;
    uint32_t delay;
    int scancode, x, y;
  } cases[] = {
      {"300 key N", ScriptedKind::Key, 300, SDL_SCANCODE_N, 0, 0},
      {"0 down Left Alt", ScriptedKind::Down, 0, SDL_SCANCODE_LALT, 0, 0},
      {"100 up ,", ScriptedKind::Up, 100, SDL_SCANCODE_COMMA, 0, 0},
      {"7000 move 500 300", ScriptedKind::Move, 7000, 0, 500, 300},
      {"1 press 0 479", ScriptedKind::Press, 1, 0, 0, 479},
      {"20 release 639 1", ScriptedKind::Release, 20, 0, 639, 1},
      {"5 rpress 0 240", ScriptedKind::RightPress, 5, 0, 0, 240},
      {"50 rrelease 639 240", ScriptedKind::RightRelease, 50, 0, 639, 240},
  };
  for (const auto& c : cases) {
    ScriptedEvent e;
    std::string error;
    ASSERT_TRUE(host_scripted_input_parse(c.line, &e, &error)) << c.line << ": " << error;
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.delay, c.delay) << c.line;
    EXPECT_EQ(e.scancode, c.scancode) << c.line;
    EXPECT_EQ(e.x, c.x) << c.line;
    EXPECT_EQ(e.y, c.y) << c.line;
    EXPECT_EQ(host_scripted_input_format(e), c.line);
  }
}

TEST(ScriptedInput, CommentsBlanksAndLinesThatDoNotRead) {
  const struct {
    std::string line;
    bool reads;
    std::string error;  // a part of the reason
  } cases[] = {
      {"300 key Space  # past the logo", true, ""},
      {"# a comment only", false, ""},
      {"", false, ""},
      {"key N", false, ""},
      {"100 move 5", false, "'move' needs two whole numbers x y"},
      {"100 rpress 5 x", false, "'rpress' needs two whole numbers x y"},
      {"100 rrelease 5 6 7", false, "'rrelease' needs two whole numbers x y"},
      {"100 press 1.5 6", false, "'press' needs two whole numbers x y"},
      {"100 mpress 5 6", false, "unknown event 'mpress'"},
      {"100 key NoSuchKey", false, "unknown key 'NoSuchKey'"},
      {"100 jump 1 2", false, "unknown event 'jump'"},
  };
  for (const auto& c : cases) {
    ScriptedEvent e;
    std::string error = "left over";
    EXPECT_EQ(host_scripted_input_parse(c.line, &e, &error), c.reads) << c.line;
    if (c.error.empty()) EXPECT_EQ(error, "") << c.line;
    else EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
  }
}

// A script's lines that do not read are named by their line numbers; the others are kept.
TEST(ScriptedInput, AScriptReportsEachBadLineByItsNumber) {
  std::istringstream script("# drag to turn\n0 rpress 0 240\n10 rpress 20\n10 move 639 240\n"
                            "10 rclick 1 2\n\n10 rrelease 639 240\n");
  std::vector<ScriptedEvent> events;
  const std::vector<std::string> errors = host_scripted_input_read(script, &events);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "line 3: 'rpress' needs two whole numbers x y");
  EXPECT_EQ(errors[1], "line 5: unknown event 'rclick'");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, ScriptedKind::RightPress);
  EXPECT_EQ(events[1].kind, ScriptedKind::Move);
  EXPECT_EQ(events[2].kind, ScriptedKind::RightRelease);
  EXPECT_EQ(events[2].x, 639);
}

}  // namespace
