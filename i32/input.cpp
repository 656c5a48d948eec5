/*
 * Turns the queues and mouse state filled by window events into keyboard, mouse, clock and control
 * readings. Pumping readers run win_GetWinEvents first and then look at the shared state; the
 * others see only what earlier pumping left there. Key state by scan code takes another path,
 * through the host's virtual keys, and leaves both queues alone. c_GetControls merges the mouse
 * and one queued character into a record, measuring movement from the position stored by
 * c_InitControls or by its own previous call, so c_InitControls belongs first.
 */
#include "input.h"

#include "console.h"
#include "host/clock.h"
#include "host/hostwindow.h"
#include "winmain.h"

ringbuffer g_char_queue{};
ringbuffer g_keycode_queue{};
int g_shift_held = 0;
int g_ctrl_held = 0;
int g_alt_held = 0;
int g_keypad_char = 0;
int g_mouse_x = 0;
int g_mouse_y = 0;
int g_mouse_buttons = 0;
int g_mouse_press_x = 0;
int g_mouse_press_y = 0;
unsigned g_mouse_presses = 0;

namespace {

// The positions of the latest presses, press n at n % kMousePressesKept.
struct PressPlace {
  int x, y;
};
PressPlace g_press_places[kMousePressesKept] = {};

// Steps to the following slot, wrapping from 15 back to 0.
int next_slot(int i) { return i + 1 < RINGBUFFER_SIZE ? i + 1 : 0; }

// The clock check: the reading at the last check (0: none yet) and the calls since.
uint32_t g_timer_last_check = 0;
int g_timer_calls = 0;

// Mouse position of the previous c_GetControls, the reference for its amounts.
int g_controls_last_x = 0;
int g_controls_last_y = 0;

// Waits for input instead of spinning while a blocking read finds nothing.
constexpr uint32_t kIdleWaitMs = 10;

// The virtual key of a scan code, 0 for none.
int vk_of_scan(int scan_code) {
  if (scan_code < 0 || scan_code > 255) return 0;
  return static_cast<int>(host_map_virtual_key(static_cast<UINT>(scan_code), MAPVK_VSC_TO_VK));
}

}  // namespace

// ---- Ring buffer ---------------------------------------------------------------------------

bool rb_empty(const ringbuffer& rb) { return rb.read == rb.write; }

bool rb_put(ringbuffer& rb, int value) {
  // With write at 15 and read at 0, next wraps to 0 and the queue counts as full although slot 15
  // is unused.
  const int next = next_slot(rb.write);
  if (next == rb.read) return false;  // full: keep the 15 waiting, drop the new one
  rb.buffer[rb.write] = value;
  rb.write = next;
  return true;
}

int rb_room(const ringbuffer& rb) {
  // Adding the size keeps the difference from going negative: write 2 and read 14 give 4 waiting,
  // so room for 11.
  const int waiting = (rb.write - rb.read + RINGBUFFER_SIZE) % RINGBUFFER_SIZE;
  return RINGBUFFER_SIZE - 1 - waiting;
}

// On an empty queue *value is left as it was.
bool rb_get(ringbuffer& rb, int* value) {
  if (rb_empty(rb)) return false;
  *value = rb.buffer[rb.read];
  rb.read = next_slot(rb.read);
  return true;
}

// ---- Keyboard readers ----------------------------------------------------------------------

int kbhit() {
  win_GetWinEvents();
  return !rb_empty(g_char_queue);
}

int c_KeyReady() { return kbhit(); }

int c_ScanCodeReady() {
  win_GetWinEvents();
  return !rb_empty(g_keycode_queue);
}

// Blocks until a character arrives, pumping on each round because the queue is filled by window
// events. An extended key takes two calls: the first returns 0, the second its scan code.
int getch() {
  for (;;) {
    win_GetWinEvents();
    int value;
    if (rb_get(g_char_queue, &value)) return value;
    host_wait_message(kIdleWaitMs);
  }
}

int c_GetKey() {
  win_GetWinEvents();
  int value;
  // -1 marks an empty queue, since 0 is a real entry, the one that precedes an extended key's scan
  // code.
  return rb_get(g_char_queue, &value) ? value : -1;
}

// Here 0 means either an empty queue or the lead-in of an extended key; the caller cannot tell
// them apart.
int c_PopKey() {
  int value;
  return rb_get(g_char_queue, &value) ? value : 0;
}

int c_GetScanCode() {
  win_GetWinEvents();
  int value;
  return rb_get(g_keycode_queue, &value) ? value : 0;
}

int c_GetAltStatus() {
  win_GetWinEvents();
  return g_alt_held;
}

int c_GetKeyState(int scan_code) {
  const int vk = vk_of_scan(scan_code);
  // The mask keeps only the held bit, so the result is 0x8000 or 0; a scan code without a virtual
  // key gives 0.
  return vk ? (host_async_key_state(vk) & 0x8000) : 0;
}

int c_GetKeyPresses(int scan_code) {
  const int vk = vk_of_scan(scan_code);
  return vk ? host_key_presses(vk) : 0;
}

void c_ForgetKeyPresses() { host_forget_key_presses(); }

// ---- Mouse ---------------------------------------------------------------------------------

void c_ReadMouse(int* x, int* y, int* buttons) {
  if (x) *x = g_mouse_x;
  if (y) *y = g_mouse_y;
  if (buttons) *buttons = g_mouse_buttons;
}

unsigned c_MousePress(int* x, int* y) {
  if (x) *x = g_mouse_press_x;
  if (y) *y = g_mouse_press_y;
  return g_mouse_presses;
}

void c_NoteMousePress(int x, int y) {
  g_mouse_press_x = x;
  g_mouse_press_y = y;
  // The count goes up before the position is stored, so the first press is number 1 and lands in
  // slot 1.
  ++g_mouse_presses;
  g_press_places[g_mouse_presses % kMousePressesKept] = {x, y};
}

bool c_MousePressAt(unsigned n, int* x, int* y) {
  // Unsigned arithmetic turns a number not reached yet into a huge age, which the next test
  // refuses. After 20 presses, 5 to 20 are found, while 4 has age 16 and is refused.
  const unsigned age = g_mouse_presses - n;  // 0 for the latest
  if (age >= kMousePressesKept) return false;
  // The latest is the one every writer keeps, a test's included.
  const PressPlace p = age == 0 ? PressPlace{g_mouse_press_x, g_mouse_press_y} : g_press_places[n % kMousePressesKept];
  if (x) *x = p.x;
  if (y) *y = p.y;
  return true;
}

void c_mousepos(int* x, int* y, int* buttons) {
  win_GetWinEvents();
  c_ReadMouse(x, y, buttons);
}

void c_SetMousePos(int x, int y) { host_set_cursor_pos(g_main_window, x, y); }

int c_MouseOpen() { return 1; }

void c_MouseClose() {}

// ---- Clock ---------------------------------------------------------------------------------

uint32_t t_GetTimer() {
  uint32_t now = host_time_ms();
  // 0 means "no reading yet"; the host clock starts at 1, so a real first reading is never 0.
  if (g_timer_last_check == 0) g_timer_last_check = now;
  // The first 100 calls return here without sleeping; the next one does the check and restarts the
  // count.
  if (++g_timer_calls <= 100) return now;
  g_timer_calls = 0;
  host_sleep_ms(2);
  // Read again after the sleep, so that both the comparison and the returned time include it.
  now = host_time_ms();
  if (now == g_timer_last_check) i_fail("WIN32 MMSYSTEM TIMER DOES NOT WORK!");
  g_timer_last_check = now;
  return now;
}

void t_RestoreTimer() {}

void t_ResetTimerCheck() {
  g_timer_last_check = 0;
  g_timer_calls = 0;
}

// ---- Controls ------------------------------------------------------------------------------

void c_InitControls(Controls* controls) {
  controls->UseStick = 0;
  // Pumps and stores the current position, so the first c_GetControls reports movement from here
  // and not from 0, 0.
  c_mousepos(&g_controls_last_x, &g_controls_last_y, nullptr);
}

void c_GetControls(Controls* controls) {
  controls->flags = 0;
  controls->xAmount = 0;
  controls->yAmount = 0;
  win_GetWinEvents();
  // With UseStick set the mouse is left out and its reference position stays put; the keys below
  // still count.
  if (controls->UseStick == 0) {
    int x, y, buttons;
    c_ReadMouse(&x, &y, &buttons);
    if (buttons & 1) controls->flags |= CTRL_B1;
    if (buttons & 2) controls->flags |= CTRL_B2;
    // The amount is old minus new: moving right from 100 to 110 gives -10, the same sign as the
    // right arrow's -64.
    if (x != g_controls_last_x) controls->xAmount = g_controls_last_x - x;
    if (y != g_controls_last_y) controls->yAmount = g_controls_last_y - y;
    g_controls_last_x = x;
    g_controls_last_y = y;
  }
  // One character is taken per call, so queued keys spread over several calls. The 0 before an
  // arrow's scan code matches no case, and the arrow itself takes effect on the next call.
  const int c = c_PopKey();
  switch (c) {
    // The arrows' scan codes, which reach the character queue behind a 0.
    case 72: controls->flags |= 0x11; controls->yAmount = 64; break;
    // An arrow's value joins a low direction bit with 0x10, the bit of CTRL_B1, and its amount
    // replaces the mouse's on that axis.
    case 80: controls->flags |= 0x12; controls->yAmount = -64; break;
    case 75: controls->flags |= 0x14; controls->xAmount = 64; break;
    case 77: controls->flags |= 0x18; controls->xAmount = -64; break;
    case 27: controls->flags |= CTRL_ESC; break;
    case 'l': controls->flags |= CTRL_l; break;
    case 'z': controls->flags |= CTRL_z; break;
    case 'f': controls->flags |= CTRL_f; break;
    case 'r': controls->flags |= CTRL_r; break;
    case 'b': controls->flags |= CTRL_b; break;
    case 'c': controls->flags |= CTRL_c; break;
    case 'q': controls->flags |= CTRL_q; break;
    case 'a': controls->flags |= CTRL_a; break;
    case 'w': controls->flags |= CTRL_w; break;
    case 's': controls->flags |= CTRL_s; break;
    case 'g': controls->flags |= CTRL_g; break;
    case 't': controls->flags |= CTRL_t; break;
    case 'o': controls->flags |= CTRL_o; break;
    case '+': controls->flags |= CTRL_PLUS; break;
    case '-': controls->flags |= CTRL_MINUS; break;
    default:
      // '3' sets 0x80000 << 3 = 0x400000; '9' reaches 0x10000000, the bit just below CTRL_PLUS.
      if (c >= '0' && c <= '9') controls->flags |= CTRL_0 << (c - '0');
      break;
  }
}
