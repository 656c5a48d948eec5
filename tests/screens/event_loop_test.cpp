#include <gtest/gtest.h>
#include <time.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "text_fixture.h"

namespace {

// ---- Hit test ------------------------------------------------------------------------------

using HotspotHits = ScreenTextTest;

// A 3 x 4 picture whose key colour is 5: the hotspot holds only its other pixels.
const std::vector<std::vector<uint8_t>> kPictureRows = {{5, 1, 1, 5}, {1, 1, 1, 1}, {5, 1, 5, 0}};

TEST_F(HotspotHits, LayerOrderNewestFirstImagesAndPassiveHotspots) {
  ScreenImage picture = image_of(kPictureRows);
  picture.key_colour = 5;
  Hotspot* below = rect_hotspot(0, 0, 100, 100, 2, 1, nullptr);            // the whole corner
  Hotspot* layer1 = rect_hotspot(10, 10, 20, 20, 1, 2, nullptr);
  Hotspot* older = rect_hotspot(30, 30, 40, 40, 0, 3, nullptr);
  Hotspot* newer = rect_hotspot(35, 35, 45, 45, 0, 4, nullptr);
  Hotspot* image = image_hotspot(&picture, 60, 70, 0, 5, nullptr);
  Hotspot* passive = rect_hotspot(80, 80, 90, 90, 0, 6, nullptr);
  passive->flags |= kHotspotPassive;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bottom, 63);
  EXPECT_EQ(image->right, 74);
  // The picture is drawn, its colour 0 see-through.
  EXPECT_EQ(fg_getpixel(71, 60), 1);
  EXPECT_EQ(fg_getpixel(73, 62), 0);
  const struct {
    const char* what;
    int y, x;
    int count;
    Hotspot* expected;
  } kCases[] = {
      {"edges are inclusive", 10, 10, 8, layer1},
      {"the far corner too", 20, 20, 8, layer1},
      {"a lower layer comes first", 15, 15, 8, layer1},
      {"only the first count lists", 15, 15, 1, nullptr},
      {"the newest of a layer comes first", 38, 38, 8, newer},
      {"the older where the newer is not", 32, 32, 8, older},
      {"an image pixel", 61, 70, 8, image},
      {"the image's key colour is outside", 60, 70, 8, below},
      {"its colour 0 is not the key", 62, 73, 8, image},
      {"the extra row is outside", 63, 71, 8, below},
      {"the extra column is outside", 61, 74, 8, below},
      {"passive hotspots are never hit", 85, 85, 8, below},
      {"nothing there", 200, 200, 8, nullptr},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(hotspot_at(c.y, c.x, g_hotspot_layers, c.count, 0), c.expected) << c.what;
  EXPECT_EQ(g_hotspot_layers[2], below);
  free_image(&picture);
}

std::vector<std::string> g_calls;

int record_call(Hotspot* copy) {
  g_calls.push_back(std::to_string(copy->id) + (copy->over ? " over" : " not over") +
                    (g_screen_mouse_buttons ? " pressed" : " hovered"));
  copy->id = 999;  // lost with the copy
  return 0;
}

TEST_F(HotspotHits, PassiveProceduresRunWithTheOverFlagClear) {
  g_calls.clear();
  g_screen_mouse_buttons = 0;  // a loop of an earlier test may have left a press
  Hotspot* passive = rect_hotspot(0, 0, 479, 639, 4, 1, record_call);
  passive->flags |= kHotspotPassive;
  Hotspot* plain = rect_hotspot(0, 0, 479, 639, 4, 2, record_call);
  Hotspot* without = rect_hotspot(0, 0, 10, 10, 5, 3, nullptr);
  without->flags |= kHotspotPassive;
  EXPECT_EQ(hotspot_at(5, 5, g_hotspot_layers, 8, 1), nullptr);
  EXPECT_EQ(g_calls, std::vector<std::string>{"1 not over hovered"});
  EXPECT_EQ(passive->id, 1);
  EXPECT_EQ(plain->id, 2);
}

// Clearing layer 2 and up keeps layers 0 and 1; the keys go to the first field left.
TEST_F(HotspotHits, ClearingFromALayerUpKeepsTheLowerOnesAndMovesTheKeys) {
  use_font(0);
  char a[8] = "", b[8] = "", c[8] = "";
  Hotspot* field_a = add_text_field(10, 10, "XXX", a, 1, 1, nullptr);
  Hotspot* other = rect_hotspot(0, 0, 5, 5, 0, 9, nullptr);
  Hotspot* field_b = add_text_field(30, 10, "XXX", b, 1, 2, nullptr);
  add_text_field(50, 10, "XXX", c, 2, 3, nullptr);
  for (int layer = 2; layer < 8; ++layer) rect_hotspot(0, 0, 5, 5, layer, 10 + layer, nullptr);
  clear_hotspots(5, 0);  // that layer only
  EXPECT_EQ(g_hotspot_layers[5], nullptr);
  EXPECT_NE(g_hotspot_layers[6], nullptr);
  clear_hotspots(2, 1);
  for (int layer = 2; layer < 8; ++layer) EXPECT_EQ(g_hotspot_layers[layer], nullptr) << layer;
  EXPECT_EQ(g_hotspot_layers[0], other);
  EXPECT_EQ(g_hotspot_layers[1], field_b);
  EXPECT_EQ(field_b->next, field_a);
  // The field with the keys was freed: the first field left in scan order has them.
  EXPECT_EQ(g_active_text_field, field_b);
  clear_hotspots(0, 1);
  EXPECT_EQ(g_active_text_field, nullptr);
}

// ---- The loop ------------------------------------------------------------------------------

// Each pass of the loop starts with the idle routine, which runs the test's script: it sets the
// clock and the mouse for the pass.
class EventLoop : public ScreenTextTest {
 protected:
  void SetUp() override {
    ScreenTextTest::SetUp();
    host_set_clock(test_clock, no_sleep);
    script_ = nullptr;
    passes_ = 0;
    g_calls.clear();
    g_call_ticks.clear();
    g_idle_callback = [] {
      ++passes_;
      if (script_) script_(passes_);
      return 0;
    };
  }
  void TearDown() override {
    script_ = nullptr;
    ScreenTextTest::TearDown();
  }
  // Passes of a quarter tick each.
  static void quarter_ticks(int pass) { g_test_clock_ms = uint32_t(pass) * 8; }
  // The next loop counts its passes, and the clock its ticks, from the start.
  static void restart() {
    passes_ = 0;
    tick_count_reset();
  }

  static inline std::function<void(int)> script_;
  static inline int passes_ = 0;

 public:
  static inline std::vector<int> g_call_ticks;
  static inline std::vector<int> g_call_passes;
};

int ends_with_its_id_at_the_twelfth_call(Hotspot* copy) {
  EventLoop::g_call_ticks.push_back(tick_count());
  g_calls.push_back(std::to_string(copy->id));
  return EventLoop::g_call_ticks.size() == 12 ? copy->id : 0;
}

int returns_seven(Hotspot*) { return 7; }

TEST_F(EventLoop, PressesReturnIdsOrEndThroughFlagEight) {
  Hotspot* no_procedure = rect_hotspot(0, 0, 20, 20, 0, 11, nullptr);
  no_procedure->flags = kHotspotHover | kHotspotEnds;
  rect_hotspot(100, 0, 120, 20, 0, 12, returns_seven);  // no flag 8: ignored
  Hotspot* ends = rect_hotspot(200, 0, 220, 20, 0, 13, returns_seven);
  ends->flags |= kHotspotEnds;
  Hotspot* goes_on = rect_hotspot(300, 0, 320, 20, 0, 14, record_call);
  goes_on->flags |= kHotspotEnds;

  mouse_at(10, 10, 1);
  EXPECT_EQ(run_event_loop(0), 11);
  EXPECT_EQ(passes_, 1);
  EXPECT_EQ(mouse_cursor_colour(), 15);
  mouse_at(210, 10, 2);
  EXPECT_EQ(run_event_loop(0), 7);
  // Pressed on the procedures whose results do not end the loop, then on the one that does.
  restart();
  script_ = [](int pass) {
    quarter_ticks(pass);
    if (pass < 5) mouse_at(110, 10, 1);
    else if (pass < 10) mouse_at(310, 10, 1);
    else mouse_at(210, 10, 1);
  };
  EXPECT_EQ(run_event_loop(0), 7);
  EXPECT_EQ(passes_, 10);
  EXPECT_EQ(g_calls, std::vector<std::string>{"14 over pressed"});
}

TEST_F(EventLoop, OnePassReturnsMinusOneAndTheCursorShowsTheHotspot) {
  rect_hotspot(0, 0, 20, 20, 0, 11, nullptr);
  mouse_at(10, 10, 0);
  EXPECT_EQ(run_event_loop(kLoopOnePass), -1);
  EXPECT_EQ(passes_, 1);
  EXPECT_EQ(mouse_cursor_colour(), 246);
  mouse_at(100, 100, 0);
  EXPECT_EQ(run_event_loop(kLoopOnePass | kLoopScreenMenu), -1);
  EXPECT_EQ(mouse_cursor_colour(), 15);
  // The corner menu of the stand-in shell picks nothing, so the loop goes on.
  mouse_at(20, 600, 0);
  EXPECT_EQ(run_event_loop(kLoopOnePass | kLoopScreenMenu), -1);
}

TEST_F(EventLoop, HoverCallsOnlyWithFlagOneAndPassiveProceduresRunOverNothing) {
  Hotspot* hover = rect_hotspot(0, 0, 20, 20, 0, 1, record_call);
  hover->flags |= kHotspotHover;
  rect_hotspot(100, 0, 120, 20, 0, 2, record_call);
  Hotspot* passive = rect_hotspot(0, 0, 479, 639, 7, 3, record_call);
  passive->flags |= kHotspotPassive;
  Hotspot* stop = rect_hotspot(300, 0, 320, 20, 0, 4, nullptr);
  (void)stop;
  script_ = [](int pass) {
    quarter_ticks(pass);
    switch (pass) {
      case 1: mouse_at(10, 10, 0); break;    // hover over 1
      case 2: mouse_at(110, 10, 0); break;   // hover over 2: no flag 1
      case 3: mouse_at(200, 200, 0); break;  // over nothing
      default: mouse_at(310, 10, 1); break;  // press on 4
    }
  };
  EXPECT_EQ(run_event_loop(0), 4);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1 over hovered", "3 not over hovered"}));
}

// Held on a procedure: a call at once, then 6, 6, 6, 6, 5 ... ticks apart; moving to another
// hotspot starts the sequence again.
TEST_F(EventLoop, AHeldButtonRepeatsOnTheTickSchedule) {
  Hotspot* a = rect_hotspot(0, 0, 20, 20, 0, 1, ends_with_its_id_at_the_twelfth_call);
  a->flags |= kHotspotEnds;
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(10, 10, 1);
  };
  EXPECT_EQ(run_event_loop(0), 1);
  std::vector<int> gaps;
  for (size_t i = 1; i < g_call_ticks.size(); ++i) gaps.push_back(g_call_ticks[i] - g_call_ticks[i - 1]);
  EXPECT_EQ(gaps, (std::vector<int>{6, 6, 6, 6, 5, 5, 5, 5, 5, 4, 4}));

  // Calls 41-55 come a tick apart, and from the 56th call on, every pass calls.
  g_call_ticks.clear();
  g_call_passes.clear();
  a->callback = [](Hotspot*) {
    EventLoop::g_call_ticks.push_back(tick_count());
    EventLoop::g_call_passes.push_back(passes_);
    return EventLoop::g_call_ticks.size() == 70 ? 1 : 0;
  };
  restart();
  EXPECT_EQ(run_event_loop(0), 1);
  ASSERT_EQ(g_call_ticks.size(), 70u);
  for (size_t i = 41; i < 55; ++i) EXPECT_EQ(g_call_ticks[i] - g_call_ticks[i - 1], 1) << "call " << i + 1;
  for (size_t i = 55; i < 70; ++i) EXPECT_EQ(g_call_passes[i] - g_call_passes[i - 1], 1) << "call " << i + 1;

  // Three calls on a, then b: b is called at once; back on a, a at once too.
  Hotspot* b = rect_hotspot(0, 30, 20, 50, 0, 2, ends_with_its_id_at_the_twelfth_call);
  b->flags |= kHotspotEnds;
  a->callback = ends_with_its_id_at_the_twelfth_call;
  g_call_ticks.clear();
  g_calls.clear();
  script_ = [](int pass) {
    quarter_ticks(pass);
    if (pass <= 50) mouse_at(10, 10, 1);        // calls at ticks 0, 6 and 12
    else if (pass <= 60) mouse_at(10, 40, 1);   // b at tick 12 (pass 51), not again by tick 14
    else mouse_at(10, 10, 1);                   // a at tick 15 (pass 61), then 6 apart
  };
  restart();
  EXPECT_EQ(run_event_loop(0), 1);
  ASSERT_GE(g_calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 6),
            (std::vector<std::string>{"1", "1", "1", "2", "1", "1"}));
  EXPECT_EQ(std::vector<int>(g_call_ticks.begin(), g_call_ticks.begin() + 6),
            (std::vector<int>{0, 6, 12, 12, 15, 21}));
}

// A button whose procedure makes it again in the same place and frees the old one (a panel that
// redraws itself) is still the button held: it repeats on the tick schedule, not every pass.
int remakes_itself(Hotspot* copy) {
  EventLoop::g_call_ticks.push_back(tick_count());
  Hotspot* again = rect_hotspot(copy->top, copy->left, copy->bottom, copy->right, 0, copy->id, remakes_itself);
  again->flags |= kHotspotEnds;
  remove_hotspot(0, again->next);  // the old one, after the new is made: a new address
  return EventLoop::g_call_ticks.size() == 4 ? copy->id : 0;
}

TEST_F(EventLoop, AButtonMadeAgainByItsProcedureKeepsTheRepeatPace) {
  Hotspot* a = rect_hotspot(0, 0, 20, 20, 0, 1, remakes_itself);
  a->flags |= kHotspotEnds;
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(10, 10, 1);
  };
  EXPECT_EQ(run_event_loop(0), 1);
  EXPECT_EQ(g_call_ticks, (std::vector<int>{0, 6, 12, 18}));
  clear_hotspots(0, 0);
}

// A click that came and went between two passes still presses.
TEST_F(EventLoop, AClickBetweenTwoPassesIsNotLost) {
  rect_hotspot(100, 100, 120, 140, 0, 21, nullptr);
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(300, 300, 0);
    if (pass == 3) {
      g_mouse_press_x = 110;
      g_mouse_press_y = 110;
      ++g_mouse_presses;
    }
  };
  EXPECT_EQ(run_event_loop(0), 21);
  EXPECT_EQ(passes_, 3);
  // A click made before the loop began is not for it.
  ++g_mouse_presses;
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(pass < 3 ? 300 : 110, 110, pass < 3 ? 0 : 1);
  };
  restart();
  EXPECT_EQ(run_event_loop(0), 21);
  EXPECT_EQ(passes_, 3);
}

TEST_F(EventLoop, KeysWithoutATextFieldAreReadAndDropped) {
  rect_hotspot(0, 0, 20, 20, 0, 5, nullptr);
  queue_key((kModShift << 16) | (30 << 8) | 'A');
  queue_key(kKeyCtrlG | (kModCtrl << 16));
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(pass < 4 ? 200 : 10, 10, pass < 4 ? 0 : 1);
  };
  EXPECT_EQ(run_event_loop(0), 5);
  EXPECT_EQ(g_screen_key, kKeyCtrlG);
  EXPECT_FALSE(c_ScanCodeReady());
}

// ---- Text fields ---------------------------------------------------------------------------

int g_field_calls = 0;
int field_procedure(Hotspot* copy) {
  ++g_field_calls;
  g_calls.push_back(std::to_string(copy->id) + (copy->over ? " over" : " not over"));
  return copy->id * 10;
}

struct FieldCase {
  const char* what;
  std::vector<int> keys;       // queued one per pass
  int click_ok = 0;            // the OK hotspot is pressed after the keys
  bool a_has_procedure = false;
  int result;
  std::string a_text, b_text;
  std::vector<std::string> calls;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.what; }

int key_of(char c) { return (c >= '0' && c <= '9' ? (c - '0' + 1) << 8 : 30 << 8) | c; }

const FieldCase kFieldCases[] = {
    {"typing goes to the newest field; Enter there moves to A, Enter in A returns A's id",
     {key_of('1'), kKeyEnter, key_of('7'), kKeyEnter}, 0, false, 1, "7", "1", {}},
    {"Enter in A calls its procedure, whose result with flag 8 ends the loop",
     {kKeyEnter, kKeyEnter}, 0, true, 10, "", "", {"1 not over"}},
    {"a digit mask refuses letters and keeps three digits",
     {key_of('1'), key_of('x'), key_of('2'), key_of('3'), key_of('4')}, 1, false, 3, "", "123", {}},
    {"Backspace then OK keeps the shorter text",
     {key_of('1'), key_of('2'), kKeyBackspace}, 1, false, 3, "", "1", {}},
    {"Backspace on an empty field does nothing", {kKeyBackspace, key_of('5')}, 1, false, 3, "", "5", {}},
    {"Esc cancels the dialog and empties the field", {key_of('9'), kKeyEsc}, 0, false, -1, "", "", {}},
    {"modifier bits above the key code are dropped", {key_of('4') | (kModShift << 16)}, 1, false, 3, "", "4", {}},
    {"letters typed in lower case are kept as capitals, the font having no others",
     {key_of('1'), kKeyEnter, key_of('a'), key_of('Z'), key_of('q'), key_of('-'), kKeyEnter}, 0, false, 1, "AZQ-",
     "1", {}},
};

class TextFields : public EventLoop, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TextFields, KeysAndTheLoop) {
  const FieldCase& c = GetParam();
  use_font(0);
  g_field_calls = 0;
  static char a[8], b[8];
  std::fill(std::begin(a), std::end(a), 'z');
  std::fill(std::begin(b), std::end(b), 'z');
  a[0] = b[0] = 0;
  Hotspot* field_a = add_text_field(100, 100, "XXXXXX", a, 1, 1, c.a_has_procedure ? field_procedure : nullptr);
  field_a->flags |= kHotspotEnds;
  Hotspot* field_b = add_text_field(130, 100, "999", b, 1, 2, nullptr);
  EXPECT_EQ(g_active_text_field, field_b);
  rect_hotspot(200, 100, 220, 160, 0, 3, nullptr);  // OK
  static std::vector<int> keys;
  static int click_ok;
  keys = c.keys;
  click_ok = c.click_ok;
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(300, 300, 0);
    // OK is pressed after the keys, or much later when the keys should have ended the loop.
    if (size_t(pass) <= keys.size()) queue_key(keys[size_t(pass) - 1]);
    else if (click_ok || size_t(pass) > keys.size() + 20) mouse_at(210, 110, 1);
  };
  EXPECT_EQ(run_event_loop(0), c.result);
  EXPECT_STREQ(a, c.a_text.c_str());
  EXPECT_STREQ(b, c.b_text.c_str());
  EXPECT_EQ(g_calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Table, TextFields, ::testing::ValuesIn(kFieldCases));

using TextFieldScreen = EventLoop;

// Typing draws the text and the cursor; Backspace wipes the character in the colour the field
// was made on, leaving the screen as it was; a pre-filled text longer than the mask is cut.
TEST_F(TextFieldScreen, TypingAndBackspaceOnTheScreen) {
  use_font(0);
  clear_screen(40);
  fg_setcolor(250);
  char name[5] = "ABCD";
  Hotspot* field = add_text_field(100, 100, "AAA", name, 0, 1, nullptr);
  EXPECT_STREQ(name, "ABC");
  ASSERT_NE(field->text_field, nullptr);
  EXPECT_EQ(field->text_field->erase_colour, 40);
  EXPECT_EQ(field->text_field->length, 3);
  EXPECT_EQ(field->bottom, 114);
  EXPECT_EQ(field->right, 100 + text_width("AAA"));
  EXPECT_EQ(fg_getcolor(), 250);
  const auto shown = screen_rect(95, 95, 25, 60);
  int text = 0, cursor = 0;
  for (const auto& row : shown)
    for (int v : row) {
      text += v == 250;
      cursor += v == 254;
    }
  EXPECT_GT(text, 0);
  EXPECT_GT(cursor, 0);
  // A fourth letter is beyond the mask; then Backspace and a new letter.
  TextField* f = field->text_field;
  EXPECT_EQ(text_field_key(f, key_of('D')), 0);
  EXPECT_EQ(screen_rect(95, 95, 25, 60), shown);
  EXPECT_EQ(text_field_key(f, kKeyBackspace), 0);
  EXPECT_STREQ(name, "AB");
  EXPECT_EQ(f->cursor_x, 100 + text_width("AB"));
  EXPECT_EQ(text_field_key(f, key_of('C')), 0);
  EXPECT_EQ(screen_rect(95, 95, 25, 60), shown);
  EXPECT_EQ(text_field_key(f, key_of('1')), 0);  // not a letter, and the field is full anyway
  EXPECT_EQ(text_field_key(f, kKeyEnter), 1);
  EXPECT_STREQ(name, "ABC");
}

TEST_F(TextFieldScreen, AClickGivesAFieldTheKeys) {
  use_font(0);
  char a[4] = "", b[4] = "";
  Hotspot* field_a = add_text_field(100, 100, "XXX", a, 0, 1, nullptr);
  add_text_field(130, 100, "XXX", b, 0, 2, nullptr);
  rect_hotspot(200, 100, 220, 160, 0, 3, nullptr);
  script_ = [](int pass) {
    quarter_ticks(pass);
    mouse_at(300, 300, 0);
    if (pass == 2) mouse_at(105, 105, 1);
    if (pass == 4) queue_key(key_of('Q'));
    if (pass == 6) mouse_at(210, 110, 1);
  };
  EXPECT_EQ(run_event_loop(0), 3);
  EXPECT_EQ(g_active_text_field, field_a);
  EXPECT_STREQ(a, "Q");
  EXPECT_STREQ(b, "");
}

// ---- Input without the loop ----------------------------------------------------------------

using PollingInput = EventLoop;

TEST_F(PollingInput, MouseKeysAndWaitingForInput) {
  // One key per press: left Enter, right Space; a click between two readings counts.
  const struct {
    int buttons;
    int presses;
    int key;
  } kSteps[] = {{1, 1, kKeyEnter}, {1, 0, 0}, {0, 0, 0}, {2, 0, kKeySpace}, {2, 0, 0}, {0, 1, kKeyEnter}, {0, 0, 0}};
  for (const auto& s : kSteps) {
    g_mouse_buttons = s.buttons;
    g_mouse_presses += unsigned(s.presses);
    EXPECT_EQ(mouse_key(), s.key) << s.buttons << " " << s.presses;
  }
  queue_key(key_of('7') | (kModAlt << 16));
  EXPECT_EQ(next_input_key(), key_of('7'));
  g_mouse_buttons = 1;
  EXPECT_EQ(next_input_key(), kKeyEnter);
  g_mouse_buttons = 0;

  // The limit is in milliseconds: the clock moves a millisecond a pass here.
  host_set_clock(test_clock, test_sleep);
  g_test_clock_ms = 1000;
  EXPECT_EQ(wait_for_input(200), 0);
  EXPECT_GT(g_test_clock_ms, 1200u);
  EXPECT_LT(g_test_clock_ms, 1210u);
  // Queued keys: all are read, the last returned.
  queue_key(key_of('1'));
  queue_key(key_of('2'));
  EXPECT_EQ(wait_for_input(0), key_of('2'));
  EXPECT_FALSE(c_ScanCodeReady());
}

// A screen waiting in the loop sleeps between its passes: five seconds of waiting cost far less
// than a tenth of a core.
TEST_F(EventLoop, WaitingFiveSecondsUsesLittleOfACore) {
  host_set_clock(nullptr, nullptr);
  rect_hotspot(0, 0, 20, 20, 0, 1, nullptr);
  static uint32_t start;
  start = host_time_ms();
  script_ = [](int) {
    const bool done = host_time_ms() - start >= 5000;
    mouse_at(done ? 10 : 300, 10, done ? 1 : 0);
  };
  timespec cpu0{}, cpu1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
  EXPECT_EQ(event_loop(), 1);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
  const double cpu = double(cpu1.tv_sec - cpu0.tv_sec) + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  EXPECT_LT(cpu, 0.5) << passes_ << " passes";
  EXPECT_GT(passes_, 200);  // and it still looked at the mouse often, a busy machine or not
}

}  // namespace
