#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i32_test_util.h"

namespace {

class Keys : public ::testing::Test {
 protected:
  // The queues, the held modifiers and the mouse live for the whole process: each test
  // starts with them empty, released and at rest.
  void SetUp() override {
    ensure_window();
    win_GetWinEvents();
    host_reset_input();
    c_ResetKeyQueues();
    g_shift_held = g_ctrl_held = g_alt_held = g_keypad_char = 0;
    g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
  }
  // Everything waiting in the two queues, through the readers that pump.
  static std::vector<int> chars() {
    std::vector<int> out;
    while (kbhit()) out.push_back(c_PopKey());
    return out;
  }
  static std::vector<int> codes() {
    std::vector<int> out;
    while (c_ScanCodeReady()) out.push_back(c_GetScanCode());
    return out;
  }
};

constexpr int code(int mods, int scan, int ch) { return (mods << 16) | (scan << 8) | ch; }

TEST_F(Keys, EveryPressFillsBothQueues) {
  struct Row {
    std::string name;
    std::initializer_list<SDL_Scancode> keys;
    Uint16 locks;
    std::vector<int> chars;
    std::vector<int> codes;
  };
  const Row rows[] = {
      {"shift a", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_A}, 0, {'A'}, {code(1, 30, 'A')}},
      {"a", {SDL_SCANCODE_A}, 0, {'a'}, {code(0, 30, 'a')}},
      // The keypad digit is queued by the key-down; the character message is dropped.
      {"keypad 7, num lock", {SDL_SCANCODE_KP_7}, KMOD_NUM, {'7'}, {code(0, 71, '7')}},
      {"keypad 7", {SDL_SCANCODE_KP_7}, 0, {0, 71}, {code(0, 71, 0)}},
      {"keypad period, num lock", {SDL_SCANCODE_KP_PERIOD}, KMOD_NUM, {0, 83}, {code(0, 83, '.')}},
      {"grey home", {SDL_SCANCODE_HOME}, 0, {0, 71}, {code(0, 71, 0)}},
      {"up", {SDL_SCANCODE_UP}, 0, {0, 72}, {code(0, 72, 0)}},
      {"f1", {SDL_SCANCODE_F1}, 0, {0, 59}, {code(0, 59, 0)}},
      {"f10", {SDL_SCANCODE_F10}, 0, {0, 68}, {code(0, 68, 0)}},
      {"alt f10", {SDL_SCANCODE_LALT, SDL_SCANCODE_F10}, 0, {0, 68}, {code(2, 68, 0)}},
      {"alt x", {SDL_SCANCODE_LALT, SDL_SCANCODE_X}, 0, {0, 45}, {code(2, 45, 'x')}},
      {"x after alt is released", {SDL_SCANCODE_X}, 0, {'x'}, {code(0, 45, 'x')}},
      {"alt f1", {SDL_SCANCODE_LALT, SDL_SCANCODE_F1}, 0, {0, 104}, {code(2, 59, 0)}},
      {"alt f12", {SDL_SCANCODE_LALT, SDL_SCANCODE_F12}, 0, {0, 133}, {code(2, 88, 0)}},
      {"alt shift q", {SDL_SCANCODE_LALT, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_Q}, 0, {0, 16},
       {code(3, 16, 'Q')}},
      {"shift ctrl f5", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_F5}, 0, {0, 63},
       {code(5, 63, 0)}},
      {"ctrl c", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_C}, 0, {3}, {code(4, 46, 'c')}},
      {"shift 1", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_1}, 0, {'!'}, {code(1, 2, '1')}},
      {"enter", {SDL_SCANCODE_RETURN}, 0, {13}, {code(0, 28, 13)}},
      {"escape", {SDL_SCANCODE_ESCAPE}, 0, {27}, {code(0, 1, 27)}},
      // Caps Lock changes the character, not the key code's letter.
      {"caps lock a", {SDL_SCANCODE_A}, KMOD_CAPS, {'A'}, {code(0, 30, 'a')}},
      {"shift alone", {SDL_SCANCODE_LSHIFT}, 0, {}, {}},
  };
  for (const Row& r : rows) {
    push_chord(r.keys, r.locks);
    EXPECT_EQ(chars(), r.chars) << r.name;
    EXPECT_EQ(codes(), r.codes) << r.name;
    EXPECT_EQ(g_shift_held + g_ctrl_held + g_alt_held, 0) << r.name << ": modifiers released";
  }
}

// A key held down that the keyboard repeats queues a key code for each repeat, marked as one; a
// new press after its release is not.
TEST_F(Keys, TheKeyboardsRepeatsAreMarked) {
  push_key(SDL_SCANCODE_EQUALS, true, 0);
  push_key(SDL_SCANCODE_EQUALS, true, 0);
  push_key(SDL_SCANCODE_EQUALS, true, 0);
  push_key(SDL_SCANCODE_EQUALS, false, 0);
  push_key(SDL_SCANCODE_EQUALS, true, 0);
  EXPECT_EQ(codes(), (std::vector<int>{code(0, 13, '='), code(kModRepeat, 13, '='), code(kModRepeat, 13, '='),
                                       code(0, 13, '=')}));
}

// The F4 press arrived (full screen, or a desktop that does not take it): one Alt+F4 key,
// and the close request that may follow is not a second one.
TEST_F(Keys, AltF4DoesNotCloseTheWindow) {
  auto run = [] {
    push_key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    push_key(SDL_SCANCODE_F4, true, KMOD_LALT);
    push_window_close();
    win_GetWinEvents();
    push_key(SDL_SCANCODE_F4, false, KMOD_LALT);
    push_key(SDL_SCANCODE_LALT, false, 0);
    const bool ok = host_window_exists(g_main_window) &&
                    chars() == std::vector<int>{0, 62 + 45} &&
                    codes() == std::vector<int>{code(2, 62, 0)};
    std::exit(ok ? 3 : 4);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "");
}

// A Linux desktop keeps the F4 of Alt+F4 and sends a close request instead: with Alt held,
// that request is the Alt+F4 key (command key 262 in flight), and the window stays.
// A taken close would end the process with code 0 inside the pump, so the run goes in a
// child process that reports its findings by its own exit code.
TEST_F(Keys, AltDownThenCloseWithoutF4IsTheAltF4Key) {
  auto run = [] {
    push_key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    push_window_close();
    win_GetWinEvents();
    push_key(SDL_SCANCODE_LALT, false, 0);
    const bool ok = host_window_exists(g_main_window) && c_GetKeyState(62) == 0 &&
                    chars() == std::vector<int>{0, 62 + 45} &&
                    codes() == std::vector<int>{code(2, 62, 0)} && g_alt_held == 0;
    std::exit(ok ? 3 : 4);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "");
}

TEST_F(Keys, TheCloseBoxEndsTheProcessWithCodeZeroAtTheNextPump) {
  EXPECT_EXIT(
      {
        push_window_close();
        c_GetScanCode();
        std::exit(5);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Keys, FifteenWaitingKeysArriveInOrderAndASixteenthIsDropped) {
  const SDL_Scancode letters[] = {
      SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
      SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P,
      SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
      SDL_SCANCODE_H};
  for (SDL_Scancode sc : letters) push_chord({sc});
  std::vector<int> got = chars();
  const std::string expected = "qwertyuiopasdfg";  // h found the queue full
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
  EXPECT_EQ(codes().size(), 15u);
  // Room again once read.
  push_chord({SDL_SCANCODE_H});
  EXPECT_EQ(chars(), (std::vector<int>{'h'}));
}

// An extended key puts two entries into the character queue: with room for only one, it puts
// none, so the next key's character is not read as a scan code.
TEST_F(Keys, AnExtendedKeyGoesInWholeOrNotAtAll) {
  const SDL_Scancode letters[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                  SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                  SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_A, SDL_SCANCODE_S,
                                  SDL_SCANCODE_D, SDL_SCANCODE_F};
  for (SDL_Scancode sc : letters) push_chord({sc});  // 14 of 15 places taken
  push_chord({SDL_SCANCODE_UP});                       // needs two: dropped
  std::vector<int> got = chars();
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got.back(), 'f');
  push_chord({SDL_SCANCODE_UP});
  push_chord({SDL_SCANCODE_G});
  EXPECT_EQ(chars(), (std::vector<int>{0, 72, 'g'}));
  codes();
}

TEST_F(Keys, EmptyQueuesAndGetchAfterAnArrow) {
  EXPECT_EQ(c_GetScanCode(), 0);
  EXPECT_EQ(c_PopKey(), 0);
  EXPECT_EQ(c_GetKey(), -1);
  push_chord({SDL_SCANCODE_DOWN});
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 80);
}

TEST_F(Keys, HeldKeyStateByScanCode) {
  push_key(SDL_SCANCODE_UP, true, 0);
  push_key(SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT);
  win_GetWinEvents();
  EXPECT_EQ(c_GetKeyState(72), 0x8000);
  EXPECT_EQ(c_GetKeyState(42), 0x8000);  // either Shift
  EXPECT_EQ(c_GetKeyState(80), 0);
  EXPECT_EQ(c_GetKeyState(999), 0);
  push_key(SDL_SCANCODE_UP, false, KMOD_RSHIFT);
  push_key(SDL_SCANCODE_RSHIFT, false, 0);
  win_GetWinEvents();
  EXPECT_EQ(c_GetKeyState(72), 0x8000) << "pressed since the presses were last forgotten";
  c_ForgetKeyPresses();
  EXPECT_EQ(c_GetKeyState(72), 0);
  EXPECT_EQ(c_GetKeyState(54), 0);
}

TEST_F(Keys, AltStatus) {
  push_key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  EXPECT_EQ(c_GetAltStatus(), 8);
  push_key(SDL_SCANCODE_LALT, false, 0);
  EXPECT_EQ(c_GetAltStatus(), 0);
}

TEST_F(Keys, MouseStateIsTheLastMessagesPositionAndButtons) {
  auto move = [](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  };
  auto button = [](Uint8 which, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    SDL_PushEvent(&e);
  };
  move(100, 200);
  move(639, 479);
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_RIGHT, true);
  int x = -1, y = -1, b = -1;
  c_ReadMouse(&x, &y, &b);  // does not pump: nothing seen yet
  EXPECT_EQ(b, 0);
  c_mousepos(&x, &y, &b);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  EXPECT_EQ(b, 3);
  button(SDL_BUTTON_LEFT, false);
  button(SDL_BUTTON_RIGHT, false);
  c_mousepos(&x, &y, &b);
  EXPECT_EQ(b, 0);
}

TEST_F(Keys, APressKeepsItsOwnPositionWhenThePointerMovesOnBeforeThePoll) {
  auto push = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  win_GetWinEvents();
  const unsigned before = c_MousePress(nullptr, nullptr);
  // Press, drag and release, all waiting for one poll.
  push(SDL_MOUSEMOTION, 500, 300);
  push(SDL_MOUSEBUTTONDOWN, 500, 300);
  push(SDL_MOUSEMOTION, 520, 440);
  push(SDL_MOUSEBUTTONUP, 520, 440);
  int x = -1, y = -1, b = -1;
  c_mousepos(&x, &y, &b);
  EXPECT_EQ(y, 440);
  EXPECT_EQ(b, 0);
  int px = -1, py = -1;
  EXPECT_EQ(c_MousePress(&px, &py), before + 1);
  EXPECT_EQ(px, 500);
  EXPECT_EQ(py, 300);
}

TEST_F(Keys, ControlsFromMouseAndKeys) {
  Controls c{};
  c_InitControls(&c);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = g_mouse_x + 10;
  e.motion.y = g_mouse_y;
  SDL_PushEvent(&e);
  push_chord({SDL_SCANCODE_Q});
  c_GetControls(&c);
  EXPECT_EQ(c.xAmount, -10);
  EXPECT_EQ(c.yAmount, 0);
  EXPECT_EQ(c.flags, CTRL_q);
  push_chord({SDL_SCANCODE_7});
  c_GetControls(&c);
  EXPECT_EQ(c.flags, CTRL_0 << 7);
  EXPECT_EQ(c.xAmount, 0);
}

}  // namespace
