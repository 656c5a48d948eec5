// The lines of a scripted-input file: what each reads as, and the line each event writes.
#include "host/scripted_input.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <string>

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
      {"100 move 5", false, ""},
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

}  // namespace
