// The game's keys: key codes (scan code + 100 x the modifiers held at the press: 1 Shift,
// 2 Alt, 4 Ctrl), a small ring of keys the game pushes in front of the keyboard (cockpit
// clicks, menu choices, joystick buttons), the held-key test and joystick 0.
#pragma once
#include <cstdint>

// Scan codes the game names.
constexpr int kScanEscape = 1;
constexpr int kScanQ = 16;
constexpr int kScanR = 19;
constexpr int kScanEnter = 28;
constexpr int kScanS = 31;
constexpr int kScanG = 34;
constexpr int kScanL = 38;
constexpr int kScanX = 45;
constexpr int kScanC = 46;
constexpr int kScanN = 49;
constexpr int kScanSpace = 57;
constexpr int kScanF1 = 59;
// Keys the flight controls read while they are held.
constexpr int kScanZero = 11;
constexpr int kScanMinus = 12;
constexpr int kScanEquals = 13;
constexpr int kScanTab = 15;
constexpr int kScanCtrl = 29;
constexpr int kScanGrave = 41;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanPadMinus = 74;
constexpr int kScanLeft = 75;
constexpr int kScanPad5 = 76;
constexpr int kScanRight = 77;
constexpr int kScanPadPlus = 78;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;
constexpr int kScanInsert = 82;
constexpr int kScanDelete = 83;
constexpr int kKeyShift = 100;
constexpr int kKeyAlt = 200;
constexpr int kKeyCtrl = 400;
constexpr int kInjectedKeySlots = 10;

// The next key code, 0 when none: injected keys first, oldest first, then the keyboard
// (which pumps the window's messages).
int next_key();
// Whether the last key next_key gave is the keyboard's repeat of a key held down (never an
// injected one).
bool key_repeated();
// Appends a key code to the ring; dropped when 10 are already waiting.
void inject_key(int code);
// 255 while the key with this bare scan code is down, or when it was pressed since the last
// forget_key_presses, else 0.
int key_held(int scan);
// How many times the key with this bare scan code was pressed since the last forget_key_presses.
int key_presses(int scan);
// The frame has read its held keys: a key pressed since the last call, and already up again,
// reads as held no longer.
void forget_key_presses();
// Empties the ring.
void keyboard_open();
// Nothing to release; harmless at any time.
void keyboard_close();
// A platform key-queue entry ((modifiers << 16) | (scan << 8) | character) as a key code.
int key_code_from_scan_entry(int entry);

// One joystick axis: the rest reading taken by control_open, the last reading and, for X and
// Y, the deflection (current - rest) / 50.
struct JoystickAxis {
  int rest = 0;
  int current = 0;
  int deflection = 0;
};

constexpr int kHatCentred = 4;

// The raw reading of the last poll.
struct JoystickReadout {
  uint32_t x = 0, y = 0, z = 0;
  uint32_t buttons = 0;
};

class JoystickDevice {
 public:
  JoystickDevice();
  const char* Name() const { return "Windows DirectInput"; }
  // Reads joystick 0, decodes buttons and hats, takes the current values and deflections.
  void Poll();
  // Decodes one button word into hats, held bits and new presses.
  void DecodeButtons(uint32_t word);
  // Throttle 0 (axis at its maximum) .. 655 (axis at 0); 0 when no joystick is attached.
  int Throttle() const;

  JoystickAxis axes[4];      // X, Y, Z (throttle), and one never read
  int hat1 = kHatCentred;    // 0..3, 4 centred
  int hat2 = kHatCentred;    // the view hat
  int previous_hat1 = kHatCentred;
  int previous_hat2 = kHatCentred;
  int last_view = kHatCentred;  // the view-hat direction whose external view shows, 4 none
  int new_presses = 0;       // bits 1, 2, 4, 8: buttons 1-4 that went down in the last poll
  int mode_a = -1;           // the device reports no mode switch
  int mode_b = -1;
  int attached = 0;          // the last read found a joystick
  JoystickReadout readout;
};

extern JoystickDevice g_joystick;
extern int g_joystick_held;           // every bit of the decoded word of the last poll
extern int g_joystick_previous;       // ... of the poll before
extern int g_wormhole_pull;           // steering bias near a wormhole, added to the roll input

// Reads joystick 0 once and keeps X, Y and Z as the rest values; returns 1.
int control_open();
// The joystick's command buttons and view hat, run by the flight controls after each poll.
void joystick_buttons_update();
