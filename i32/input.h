// The reading side of keyboard and mouse input, and the millisecond clock. The window
// procedure (winmain.h) fills two small queues (characters, and key codes with modifiers)
// and the mouse state; the readers marked "pumps" run win_GetWinEvents first.
#pragma once
#include <cstdint>

constexpr int RINGBUFFER_SIZE = 16;

// A queue of ints; empty when read == write, so at most 15 entries wait unread.
struct ringbuffer {
  int buffer[RINGBUFFER_SIZE];
  int write;
  int read;
};

bool rb_empty(const ringbuffer& rb);
// False (and nothing stored) when 15 entries already wait: a 16th would make the
// queue look empty and lose them all.
bool rb_put(ringbuffer& rb, int value);
// Takes the oldest entry; false when empty.
bool rb_get(ringbuffer& rb, int* value);
// Entries that can still be appended (0..15).
int rb_room(const ringbuffer& rb);

// Key-code format: (modifiers << 16) | (scan code << 8) | character.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModRepeat = 8;  // not a modifier: the keyboard's repeat of a key held down

extern ringbuffer g_char_queue;     // characters; extended keys as 0 then the scan code
extern ringbuffer g_keycode_queue;  // one key code per key press

// Modifier state kept by the window procedure.
extern int g_shift_held;   // 0/1
extern int g_ctrl_held;    // 0/1
extern int g_alt_held;     // 8 while held, else 0
extern int g_keypad_char;  // 1: the key-down queued its character, drop the WM_CHAR

// Mouse state kept by the window procedure: client coordinates and buttons (1 left, 2 right).
extern int g_mouse_x;
extern int g_mouse_y;
extern int g_mouse_buttons;
// The last left-button press: its client position and the number of presses so far. A reader
// that polls after the pointer has moved on, or after the button came up again, still knows
// where and whether it was pressed.
extern int g_mouse_press_x;
extern int g_mouse_press_y;
extern unsigned g_mouse_presses;
// Where the latest presses were made, by press number: a reader that takes quick clicks one by
// one after they came all finds each where it was made.
constexpr unsigned kMousePressesKept = 16;

int kbhit();             // pumps
int c_KeyReady();        // pumps
int c_ScanCodeReady();   // pumps
int getch();             // pumps until a character waits, then takes it
int c_GetKey();          // pumps; -1 when empty
int c_PopKey();          // 0 when empty
int c_GetScanCode();     // pumps; 0 when empty
int c_GetAltStatus();    // pumps; 8 while Alt is held
// 0x8000 while the key with that scan code is held, or when it was pressed since the last
// c_ForgetKeyPresses (host_async_key_state).
int c_GetKeyState(int scan_code);
// The presses of the key with that scan code since the last c_ForgetKeyPresses (host_key_presses).
int c_GetKeyPresses(int scan_code);
void c_ForgetKeyPresses();
void c_mousepos(int* x, int* y, int* buttons);   // pumps
void c_ReadMouse(int* x, int* y, int* buttons);
// The last left-button press (position) and the count of presses so far; does not pump.
unsigned c_MousePress(int* x, int* y);
// A left-button press made at (x, y): counted, with its position kept.
void c_NoteMousePress(int x, int y);
// The position of press number n (the count just after it); false once it is older than the
// last kMousePressesKept presses, or not made yet.
bool c_MousePressAt(unsigned n, int* x, int* y);
void c_SetMousePos(int x, int y);
int c_MouseOpen();
void c_MouseClose();

// The millisecond clock. Every 101st reading sleeps 2 ms and fails through i_fail with
// "WIN32 MMSYSTEM TIMER DOES NOT WORK!" when the clock has not moved since the last check.
uint32_t t_GetTimer();
void t_RestoreTimer();
void t_ResetTimerCheck();  // forgets the last check (tests)

// Mouse-and-keys controls record, flags are CTRL_ bits.
struct Controls {
  int UseStick;
  int flags;
  int xAmount;
  int yAmount;
};

constexpr int CTRL_B1 = 0x10;
constexpr int CTRL_B2 = 0x20;
constexpr int CTRL_l = 0x40;
constexpr int CTRL_z = 0x80;
constexpr int CTRL_f = 0x100;
constexpr int CTRL_r = 0x200;
constexpr int CTRL_b = 0x400;
constexpr int CTRL_c = 0x800;
constexpr int CTRL_q = 0x1000;
constexpr int CTRL_a = 0x2000;
constexpr int CTRL_w = 0x4000;
constexpr int CTRL_s = 0x8000;
constexpr int CTRL_ESC = 0x10000;
constexpr int CTRL_g = 0x20000;
constexpr int CTRL_t = 0x40000;
constexpr int CTRL_0 = 0x80000;  // CTRL_1 .. CTRL_9 double from here
constexpr int CTRL_PLUS = 0x20000000;
constexpr int CTRL_MINUS = 0x40000000;
constexpr int CTRL_o = static_cast<int>(0x80000000u);

void c_InitControls(Controls* controls);
void c_GetControls(Controls* controls);
