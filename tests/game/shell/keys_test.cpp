// Game key codes, the injected-key ring and the joystick.
#include <gtest/gtest.h>

#include "host/joystick.h"
#include "i32/input.h"
#include "i32/winmain.h"
#include "render/renderer.h"
#include "shell/keys.h"
#include "world/craft.h"

namespace {

// The key queues are process-wide, so both ends of each test empty them; a key left over from one
// test would otherwise be the first one read in the next.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ResetKeyQueues();
    keyboard_open();
  }
  void TearDown() override {
    c_ResetKeyQueues();
    keyboard_open();
  }
};

TEST_F(KeysTest, InjectedKeysComeBeforeTheKeyboard) {
  // A keyboard entry holds the scan code above the low byte and the character in it. This one is
  // queued first yet read second, as 16, because next_key looks at injected keys before keyboard
  // entries.
  c_PushScanCode((kScanQ << 8) | 'q');
  inject_key(kScanF1);
  EXPECT_EQ(next_key(), 59);
  EXPECT_EQ(next_key(), 16);
  EXPECT_EQ(next_key(), 0);
}

TEST_F(KeysTest, TheEleventhInjectedKeyIsLost) {
  // Nothing is read while the eleven keys go in, so the ring fills at ten. The newcomer is dropped
  // and the oldest key is kept: 1 to 10 come out in order, then 0 for empty.
  for (int i = 1; i <= 11; ++i) inject_key(i);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(next_key(), i);
  EXPECT_EQ(next_key(), 0);
  // The ring wraps: positions keep going round.
  for (int round = 0; round < 3; ++round) {
    // Three rounds of seven put 21 keys through a ring that holds ten, so the positions must pass
    // its end.
    for (int i = 0; i < 7; ++i) inject_key(100 + i);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(next_key(), 100 + i);
  }
  inject_key(5);
  keyboard_open();  // empties the ring
  EXPECT_EQ(next_key(), 0);
}

// The code is modifiers * 100 + scan code, and the character byte is ignored. Modifiers 5 with
// scan 30 give 530; scan 127 spills into the hundreds, so modifiers 7 give 827.
TEST(KeyCodes, ScanCodeAndModifiers) {
  struct Case {
    int mods, scan, code;
  } cases[] = {
      {0, 30, 30},   {1, 30, 130}, {2, 30, 230}, {4, 30, 430}, {5, 30, 530},
      {6, 30, 630},  {7, 2, 702},  {7, 4, 704},  {2, 4, 204},  {2, 87, 287},
      {0, 28, 28},   {0, 57, 57},  {7, 127, 827},
  };
  for (const Case& c : cases)
    EXPECT_EQ(key_code_from_scan_entry((c.mods << 16) | (c.scan << 8) | 'x'), c.code)
        << c.mods << " " << c.scan;
  EXPECT_EQ(key_code_from_scan_entry(0), 0);
  keyboard_close();  // harmless at any time
  keyboard_close();
}

// A fake joystick 0 whose reading the test sets.
HostJoystickReading g_fake;
bool g_fake_attached = true;
// Returning false stands for no joystick attached, and leaves the caller's reading untouched.
bool fake_read(HostJoystickReading* out) {
  if (!g_fake_attached) return false;
  *out = g_fake;
  return true;
}

// The reading source and the joystick state are globals, so each test starts from a fresh device,
// and TearDown removes the fake so that later tests do not read through it.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_joystick_set_source(fake_read);
    g_fake = HostJoystickReading{};
    g_fake_attached = true;
    g_joystick = JoystickDevice{};
    g_joystick_held = g_joystick_previous = 0;
  }
  void TearDown() override {
    host_joystick_set_source(nullptr);
    g_joystick = JoystickDevice{};
    g_joystick_held = g_joystick_previous = 0;
  }
};

TEST_F(JoystickTest, ButtonWords) {
  // Hat positions share the word with the buttons, and 4 means centred. When both low bits are
  // set, hat 2 is word >> 2, so 11 gives 2. Words 12, 6, 10 and 14 are hat 1 directions 0 to 3;
  // the remaining words are plain button bits.
  struct Case {
    uint32_t word;
    int hat1, hat2, held;
  } cases[] = {
      {0, 4, 4, 0},   {1, 4, 4, 1},   {2, 4, 4, 2},   {4, 4, 4, 4},   {5, 4, 4, 5},
      {8, 4, 4, 8},   {9, 4, 4, 9},   {13, 4, 4, 13}, {12, 0, 4, 0},  {6, 1, 4, 0},
      {10, 2, 4, 0},  {14, 3, 4, 0},  {3, 4, 0, 0},   {7, 4, 1, 0},   {11, 4, 2, 0},
      {15, 4, 3, 0},  {16, 4, 4, 16}, {17, 4, 4, 17},
  };
  for (const Case& c : cases) {
    // Decoding depends on the previous buttons: button 4 held in one row could otherwise carry
    // over into a hat word in the next.
    g_joystick_previous = 0;
    g_joystick.DecodeButtons(c.word);
    EXPECT_EQ(g_joystick.hat1, c.hat1) << c.word;
    EXPECT_EQ(g_joystick.hat2, c.hat2) << c.word;
    EXPECT_EQ(g_joystick_held, c.held) << c.word;
  }
}

TEST_F(JoystickTest, NewPressesAndButtonFourHeldAcrossAHat) {
  g_joystick.DecodeButtons(9);
  EXPECT_EQ(g_joystick.new_presses, 9);
  g_joystick.DecodeButtons(9);
  EXPECT_EQ(g_joystick.new_presses, 0) << "held, not new";
  // Word 14 contains bit 8 as part of its hat code, so only the word before it can tell whether
  // button 4 is down.
  g_joystick.DecodeButtons(8);
  g_joystick.DecodeButtons(14);  // hat 1 left while button 4 is held
  EXPECT_EQ(g_joystick.hat1, 3);
  EXPECT_EQ(g_joystick_held, 8);
  EXPECT_EQ(g_joystick.new_presses, 0);
  g_joystick_previous = 0;
  g_joystick.DecodeButtons(14);  // the same word without button 4 before: no button
  EXPECT_EQ(g_joystick_held, 0);
  EXPECT_EQ(g_joystick.previous_hat1, 3);
}

// Each direction of the view hat picks an external camera preset (forward 2, right 5, back 1,
// left 3) in mode 1; pushing the same way again goes back to the cockpit.
TEST_F(JoystickTest, ViewHatTogglesBackToTheCockpitOnASecondPush) {
  struct Row {
    uint32_t word;
    int yaw;  // of the preset the direction picks
  } rows[] = {{3, 0xa000}, {7, 16}, {11, 0x6000}, {15, 0x8000}};
  // The external camera views the player's craft.
  struct CurrentCraft {
    // Tying the pointer to a scope clears it again however the test ends.
    CurrentCraft() { g_current_craft = &g_craft[0]; }
    ~CurrentCraft() { g_current_craft = nullptr; }
  } current;
  for (const Row& r : rows) {
    g_external_camera = 0;
    g_external_view = 4;
    // No preset has yaw -1, so a changed value proves that the preset was applied.
    g_camera_yaw = -1;
    g_joystick.last_view = 4;
    // Centring the hat first makes the next word a new push.
    g_joystick.DecodeButtons(0);
    g_joystick.DecodeButtons(r.word);
    joystick_buttons_update();
    EXPECT_EQ(g_external_camera, 1) << r.word;
    EXPECT_EQ(g_external_view, 1) << r.word;
    EXPECT_EQ(g_camera_yaw, r.yaw) << r.word;
    EXPECT_EQ(g_joystick.last_view, int(r.word >> 2)) << r.word;
  }
  g_joystick.DecodeButtons(0);
  // The loop ended with last_view 3, so forward is a different direction here and selects its
  // preset.
  g_joystick.DecodeButtons(3);  // view hat forward
  joystick_buttons_update();
  EXPECT_EQ(g_joystick.last_view, 0);
  g_camera_yaw = -1;
  g_joystick.DecodeButtons(3);  // held: no second change
  joystick_buttons_update();
  EXPECT_EQ(g_camera_yaw, -1);
  // Centring leaves last_view at 0, which is how the next forward push is recognised as a repeat.
  g_joystick.DecodeButtons(0);  // centred
  joystick_buttons_update();
  g_joystick.DecodeButtons(3);  // the same way again: back to the cockpit
  joystick_buttons_update();
  EXPECT_EQ(g_joystick.last_view, 4);
  EXPECT_EQ(g_external_camera, 0);
  g_joystick.DecodeButtons(0);
  g_joystick.DecodeButtons(7);  // another direction: its external view
  joystick_buttons_update();
  EXPECT_EQ(g_joystick.last_view, 1);
  EXPECT_EQ(g_external_camera, 1);
  // TearDown does not reset the camera mode, so it is put back here.
  g_external_camera = 0;
}

TEST_F(JoystickTest, RestValuesDeflectionAndThrottle) {
  g_fake.x = 32768;
  g_fake.y = 30000;
  g_fake.z = 65535;
  // Opening takes the current x and y as the rest position, so the values must be set before this
  // call; later deflections are measured from them.
  EXPECT_EQ(control_open(), 1);
  g_fake.x = 32768 + 149;
  g_fake.y = 30000 - 149;
  g_fake.z = 0;
  g_joystick.Poll();
  EXPECT_EQ(g_joystick.axes[0].deflection, 2);
  EXPECT_EQ(g_joystick.axes[1].deflection, -2) << "truncates toward zero";
  // The throttle runs against the z axis: z of 0 reads 655 and z of 65535 reads 0.
  EXPECT_EQ(g_joystick.Throttle(), 655);
  g_fake.z = 65535;
  g_joystick.Poll();
  EXPECT_EQ(g_joystick.Throttle(), 0);
}

TEST_F(JoystickTest, NoJoystickGivesNoThrottleAndNothingMoves) {
  g_fake_attached = false;
  // Opening returns 1 even with nothing attached, so the result does not tell whether a joystick
  // is present.
  EXPECT_EQ(control_open(), 1);
  g_joystick.Poll();
  EXPECT_EQ(g_joystick.Throttle(), 0);
  EXPECT_EQ(g_joystick.axes[0].deflection, 0);
  EXPECT_EQ(g_joystick.axes[1].deflection, 0);
  EXPECT_EQ(g_joystick_held, 0);
  EXPECT_EQ(g_joystick.hat1, 4);
  EXPECT_EQ(g_joystick.hat2, 4);
  EXPECT_STREQ(g_joystick.Name(), "Windows DirectInput");
}

}  // namespace
