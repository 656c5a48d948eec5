// The lines of a scripted-input file: what each reads as, and the line each event writes.
#include "host/scripted_input.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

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
    bool in_frames = false;
    uint32_t limit = 0;
    std::string text = "";  // of a wait or a shot
  } cases[] = {
      {"300 key N", ScriptedKind::Key, 300, SDL_SCANCODE_N, 0, 0},
      {"0 down Left Alt", ScriptedKind::Down, 0, SDL_SCANCODE_LALT, 0, 0},
      {"100 up ,", ScriptedKind::Up, 100, SDL_SCANCODE_COMMA, 0, 0},
      {"7000 move 500 300", ScriptedKind::Move, 7000, 0, 500, 300},
      {"1 press 0 479", ScriptedKind::Press, 1, 0, 0, 479},
      {"20 release 639 1", ScriptedKind::Release, 20, 0, 639, 1},
      {"5 rpress 0 240", ScriptedKind::RightPress, 5, 0, 0, 240},
      {"50 rrelease 639 240", ScriptedKind::RightRelease, 50, 0, 639, 240},
      {"3f key Return", ScriptedKind::Key, 3, SDL_SCANCODE_RETURN, 0, 0, true},
      {"0f press 600 70", ScriptedKind::Press, 0, 0, 600, 70, true},
      {"25 shot roster.pcx", ScriptedKind::Shot, 25, 0, 0, 0, false, 0, "roster.pcx"},
      {"0 wait 60000 state menu", ScriptedKind::Wait, 0, 0, 0, 0, false, 60000, "state menu"},
      {"12f wait 0 Launch from station : 'EARTH'", ScriptedKind::Wait, 12, 0, 0, 0, true, 0,
       "Launch from station : 'EARTH'"},
      {"2f close", ScriptedKind::Close, 2, 0, 0, 0, true},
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
    EXPECT_EQ(e.in_frames, c.in_frames) << c.line;
    EXPECT_EQ(e.limit, c.limit) << c.line;
    EXPECT_EQ(e.file, c.text) << c.line;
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
      {"key N", false, "the delay 'key' is not a whole number of ms or frames"},
      {"5x key N", false, "the delay '5x' is not"},
      {"f key N", false, "the delay 'f' is not"},
      {"-5 key N", false, "the delay '-5' is not"},
      {"1ff key N", false, "the delay '1ff' is not"},
      {"0 wait state menu", false, "'wait' needs a limit in whole ms and a text"},
      {"0 wait 5000", false, "'wait' needs a limit in whole ms and a text"},
      {"0 wait 5000   # only a comment", false, "'wait' needs a limit"},
      {"0 wait 5s state menu", false, "'wait' needs a limit"},
      {"100 move 5", false, "'move' needs two whole numbers x y"},
      {"100 rpress 5 x", false, "'rpress' needs two whole numbers x y"},
      {"100 rrelease 5 6 7", false, "'rrelease' needs two whole numbers x y"},
      {"100 press 1.5 6", false, "'press' needs two whole numbers x y"},
      {"100 mpress 5 6", false, "unknown event 'mpress'"},
      {"100 key NoSuchKey", false, "unknown key 'NoSuchKey'"},
      {"100 jump 1 2", false, "unknown event 'jump'"},
      {"0 close now", false, "'close' takes nothing after it"},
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

// The keys the pumps pushed so far, by name, in order; the queue is left empty.
std::string pushed_keys() {
  std::string keys;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    if (e.type == SDL_KEYDOWN) keys += SDL_GetScancodeName(e.key.keysym.scancode);
  return keys;
}

class ScriptedWaits : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override {
    host_scripted_input_run({});
    pushed_keys();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    std::vector<ScriptedEvent> events;
    ASSERT_TRUE(host_scripted_input_read(in, &events).empty());
    host_scripted_input_run(events);
  }
  // Pumps once after the given number of frames.
  std::string after_frames(int frames) {
    for (int i = 0; i < frames; ++i) host_scripted_input_frame();
    host_scripted_input_pump();
    return pushed_keys();
  }
};

// Delays in frames count the frames presented since the previous event, whatever the clock
// says; a frame delay of 0 goes in the same pump.
TEST_F(ScriptedWaits, FrameDelaysCountPresentedFrames) {
  run("2f key A\n0f key B\n3f key C\n");
  EXPECT_EQ(after_frames(0), "");
  EXPECT_EQ(after_frames(1), "");
  EXPECT_EQ(after_frames(1), "AB");
  EXPECT_EQ(after_frames(2), "");
  EXPECT_EQ(after_frames(0), "");
  EXPECT_EQ(after_frames(1), "C");
}

// A wait holds the later events until a mark holding its text is noted after the first input
// event since the previous wait: the game answers a click after its press, even when the
// release came after the answer.
TEST_F(ScriptedWaits, AWaitHoldsTheEventsUntilItsMarkComesAfterTheActionBeforeIt) {
  run("0 key A\n0 wait 600000 state menu\n0 down B\n2f up B\n0 wait 600000 state screen\n0 key C\n");
  host_scripted_input_mark("state menu");  // before A: its answer cannot be
  EXPECT_EQ(after_frames(0), "A");
  EXPECT_EQ(after_frames(5), "") << "the mark before A does not count";
  host_scripted_input_mark("Opaque texture: mmenu.pcx");
  EXPECT_EQ(after_frames(1), "");
  host_scripted_input_mark("the state menu shown");
  EXPECT_EQ(after_frames(0), "B") << "a mark holding the text";
  host_scripted_input_mark("state screen roster");
  EXPECT_EQ(after_frames(2), "C") << "noted between B's press and its release";
}

// Waits in a row take marks in their order, each the first that holds its text after the one
// the wait before took; the marks before the action are dropped when it starts.
TEST_F(ScriptedWaits, WaitsInARowTakeTheirMarksInOrder) {
  run("0 wait 600000 first\n0 wait 600000 second\n0 key C\n0 wait 600000 first\n0 key D\n");
  host_scripted_input_mark("second");
  host_scripted_input_mark("first");
  EXPECT_EQ(after_frames(1), "") << "the first wait took 'first' and the 'second' before it";
  host_scripted_input_mark("first and second");
  host_scripted_input_mark("first");
  EXPECT_EQ(after_frames(0), "C") << "the second wait took the first mark holding 'second'";
  EXPECT_EQ(after_frames(3), "") << "the 'first' before C was dropped when C was pushed";
  host_scripted_input_mark("first");
  EXPECT_EQ(after_frames(0), "D");
}

// A wait past its limit says so with its line and lets the later events go.
TEST_F(ScriptedWaits, AWaitPastItsLimitReportsItsLineAndGoesOn) {
  run("# a comment\n0 wait 0 state flight\n1f key D\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(after_frames(0), "");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "VORK_SCRIPTED_KEYS: line 2: no 'state flight' within 0 ms\n");
  EXPECT_EQ(after_frames(1), "D") << "its delay counts from the wait's end";
}

// Events the program ends before are reported, from the first of them: a run's script cannot
// pass on a part it never reached.
TEST_F(ScriptedWaits, TheEventsLeftUnplayedAreReportedFromTheFirst) {
  run("0 key A\n0 wait 600000 state menu\n0 key B\n0 key C\n");
  EXPECT_EQ(after_frames(0), "A");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(host_scripted_input_report_unplayed());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "VORK_SCRIPTED_KEYS: line 2: '0 wait 600000 state menu' and 2 more unplayed at exit\n");
  host_scripted_input_mark("state menu");
  EXPECT_EQ(after_frames(0), "BC");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(host_scripted_input_report_unplayed()) << "all played";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
