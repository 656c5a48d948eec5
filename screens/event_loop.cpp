// The screens' modal loop and the input helpers of screens that poll instead.
#include "host/clock.h"
#include "host/scripted_input.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "screenui.h"
#include "ship/screennumbers.h"

IdleFn g_idle_callback = nullptr;
int g_screen_mouse_y = 0;
int g_screen_mouse_x = 0;
int g_screen_mouse_buttons = 0;
bool g_screen_mouse_fresh = false;

namespace {

constexpr int kCursorOverHotspot = 246;
constexpr int kCursorNormal = 15;
// The corner that opens the screen menu.
constexpr int kMenuCornerBottom = 50;
constexpr int kMenuCornerLeft = 530;
constexpr int kMenuCornerRight = 640;
// From this many calls on, a held button calls the procedure on every pass.
constexpr int kRepeatSteps = 55;
// A waiting loop sleeps this long a pass: eight passes a tick keep the tick-paced repeat as
// it is, and the wake-ups cost little even on a busy virtual machine, where each costs a
// tenth of a millisecond or more.
constexpr uint32_t kPassSleepMs = 4;

// Left-button presses the screens have taken, of the platform's count: each press is taken on
// its own, however quickly the next followed it.
unsigned g_presses_seen = 0;
bool g_presses_known = false;
int g_mouse_key_buttons = 0;  // the buttons at the last mouse_key: one key per press

// Takes the oldest press not taken yet: its position in *x, *y, and in *later whether another
// came after it. Presses older than the platform keeps are passed over.
bool take_press(int* x, int* y, bool* later = nullptr) {
  const unsigned count = c_MousePress(nullptr, nullptr);
  if (!g_presses_known) {
    g_presses_known = true;
    g_presses_seen = count;
    return false;
  }
  if (count == g_presses_seen) return false;
  if (count - g_presses_seen > kMousePressesKept) g_presses_seen = count - kMousePressesKept;
  ++g_presses_seen;
  c_MousePressAt(g_presses_seen, x, y);
  if (later) *later = count != g_presses_seen;
  return true;
}

// The pointer and buttons, with one press not taken yet: a click let go since, or followed by
// another, shows as the left button held where it was pressed. Fresh: a press was taken.
void read_mouse(int* x, int* y, int* buttons, bool* fresh = nullptr) {
  fg_mousepos(x, y, buttons);
  int px = 0, py = 0;
  bool later = false;
  const bool pressed = take_press(&px, &py, &later);
  if (fresh) *fresh = pressed;
  if (pressed && (later || !(*buttons & 1))) {
    *x = px;
    *y = py;
    *buttons |= 1;
  }
}

// One button of the screen: the same place, result and procedure (lit or dimmed).
bool same_button(const Hotspot& a, const Hotspot& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.id == b.id &&
         a.callback == b.callback;
}

// Ticks until the next repeat after the count-th call of a held procedure.
int repeat_delay(int count) {
  if (count < 5) return 5;
  if (count < 10) return 4;
  if (count < 20) return 3;
  if (count < 30) return 2;
  if (count < 40) return 1;
  return 0;
}

// The first text field after f in the loop's scan order, or null.
Hotspot* next_text_field(const Hotspot* f) {
  bool past = false;
  for (Hotspot* layer : g_hotspot_layers)
    for (Hotspot* h = layer; h; h = h->next) {
      if (past && (h->flags & kHotspotTextField)) return h;
      past |= h == f;
    }
  return nullptr;
}

TextField* field_of(const Hotspot* h) { return h ? h->text_field : nullptr; }

void wait_a_little() { host_sleep_ms(kPassSleepMs); }

}  // namespace

void forget_mouse_presses() {
  g_presses_seen = c_MousePress(nullptr, nullptr);
  g_presses_known = true;
}

void forget_mouse_input() {
  int x = 0, y = 0, buttons = 0;
  // The events waiting are taken first, so that none of them presses afterwards.
  fg_mousepos(&x, &y, &buttons);
  g_mouse_buttons = 0;
  g_mouse_key_buttons = 0;
  forget_mouse_presses();
}

int run_event_loop(int mode, const char* mark) {
  const bool one_pass = mode & kLoopOnePass;
  int result = -1;
  // The button last pressed, by value: a procedure may free it and redraw its screen, and the
  // same button made again in its place must keep the repeat's pace, not fire on every pass.
  Hotspot last_pressed;
  bool pressed_before = false;
  int repeat_count = 0;
  int next_repeat_tick = 0;
  // Clicks made before the screen waited are not for it; a caller that polls in single passes
  // keeps those made between its passes.
  if (!one_pass) forget_mouse_presses();
  if (mark) host_scripted_input_mark(mark);
  for (;;) {
    if (g_idle_callback) g_idle_callback();
    int x = 0, y = 0, buttons = 0;
    bool fresh = false;
    read_mouse(&x, &y, &buttons, &fresh);
    if ((mode & kLoopScreenMenu) && in_rect(y, x, 0, kMenuCornerLeft, kMenuCornerBottom, kMenuCornerRight)) {
      set_mouse_cursor(kCursorOverHotspot);
      // The strip tells a press in the corner from the pointer's arrival.
      g_screen_mouse_buttons = buttons;
      const int id = screen_menu();
      if (id > 0 && id != g_active_screen) {
        set_mouse_cursor(kCursorNormal);
        result = id;
        break;
      }
      bool again = false;
      read_mouse(&x, &y, &buttons, &again);
      fresh = fresh || again;
    }
    g_screen_mouse_y = y;
    g_screen_mouse_x = x;
    g_screen_mouse_buttons = buttons;
    g_screen_mouse_fresh = fresh;

    if (const int key = poll_text_keys(g_active_text_field)) {
      Hotspot* f = g_active_text_field;
      // Esc cancels the field rather than submitting it.
      if (key < 0) {
        set_mouse_cursor(kCursorNormal);
        break;
      }
      erase_text_cursor(field_of(f));
      g_active_text_field = next_text_field(f);
      draw_text_cursor(field_of(g_active_text_field));
      if (!g_active_text_field && f) {
        Hotspot copy = *f;
        if (!copy.callback) {
          set_mouse_cursor(kCursorNormal);
          result = copy.id;
          break;
        }
        copy.over = 0;
        const int r = copy.callback(&copy);
        if (r && (copy.flags & kHotspotEnds)) {
          result = r;
          break;
        }
      }
    }

    Hotspot* h = hotspot_at(y, x, g_hotspot_layers, kHotspotLayerCount, 0);
    if (h) {
      set_mouse_cursor(kCursorOverHotspot);
    } else {
      set_mouse_cursor(kCursorNormal);
      hotspot_at(y, x, g_hotspot_layers, kHotspotLayerCount, 1);
    }

    if (h && !buttons && (h->flags & kHotspotHover) && h->callback) {
      Hotspot copy = *h;
      copy.over = 1;
      copy.callback(&copy);
    }

    if (h && buttons && (h->flags & kHotspotTextField)) {
      hide_mouse();
      erase_text_cursor(field_of(g_active_text_field));
      g_active_text_field = h;
      draw_text_cursor(field_of(h));
      show_mouse();
    } else if (h && buttons) {
      if (fresh || !pressed_before || !same_button(*h, last_pressed)) repeat_count = 0;
      if (repeat_count == 0 || tick_count() > next_repeat_tick) {
        ++repeat_count;
        Hotspot copy = *h;
        last_pressed = copy;
        pressed_before = true;
        if (!copy.callback) {
          set_mouse_cursor(kCursorNormal);
          result = copy.id;
          break;
        }
        copy.over = 1;
        const int r = copy.callback(&copy);
        if (r && (copy.flags & kHotspotEnds)) {
          result = r;
          break;
        }
        // The press has had its answer: the screen takes input again.
        if (mark) host_scripted_input_mark(mark);
        if (repeat_count < kRepeatSteps) next_repeat_tick = tick_count() + repeat_delay(repeat_count);
      }
    } else {
      repeat_count = 0;
      next_repeat_tick = tick_count() + 2;
    }

    // A waiting screen must not keep a core busy.
    wait_a_little();
    if (one_pass) break;
  }
  if (!one_pass) set_mouse_cursor(kCursorNormal);
  return result;
}

int event_loop(const char* mark) { return run_event_loop(kLoopScreenMenu, mark); }

void read_screen_mouse(int* x, int* y, int* buttons, bool* fresh) { read_mouse(x, y, buttons, fresh); }

bool take_screen_press() { return take_press(nullptr, nullptr); }

unsigned presses_waiting() { return g_presses_known ? c_MousePress(nullptr, nullptr) - g_presses_seen : 0; }

bool press_still_held() {
  int x = 0, y = 0, buttons = 0;
  fg_mousepos(&x, &y, &buttons);
  return (buttons & 1) && (!g_presses_known || c_MousePress(nullptr, nullptr) == g_presses_seen);
}

void wait_for_press_release() {
  while (press_still_held()) {
    if (g_idle_callback) g_idle_callback();
    wait_a_little();
  }
}

void screen_pass_pause() { wait_a_little(); }

// ---- Input without the loop ----------------------------------------------------------------

void screen_input_reset() {
  g_presses_seen = 0;
  g_presses_known = false;
  g_mouse_key_buttons = 0;
  g_screen_mouse_x = g_screen_mouse_y = g_screen_mouse_buttons = 0;
  g_screen_mouse_fresh = false;
  g_screen_key = 0;
  g_idle_callback = nullptr;
  text_fields_reset();
}

int mouse_key() {
  int x = 0, y = 0, buttons = 0;
  fg_mousepos(&x, &y, &buttons);
  int pressed = buttons & ~g_mouse_key_buttons;
  g_mouse_key_buttons = buttons;
  if (take_press(nullptr, nullptr)) pressed |= 1;
  if (pressed & 1) return kKeyEnter;
  if (pressed & 2) return kKeySpace;
  return 0;
}

int next_input_key() {
  if (c_ScanCodeReady()) return c_GetScanCode() & 0xFFFF;
  return mouse_key();
}

int wait_for_input(int limit_ms) {
  int x = 0, y = 0, buttons = 0;
  for (fg_mousepos(&x, &y, &buttons); buttons; fg_mousepos(&x, &y, &buttons)) wait_a_little();
  forget_mouse_presses();
  const uint32_t start = host_time_ms();
  for (;;) {
    if (c_ScanCodeReady()) {
      int key = 0;
      while (c_ScanCodeReady()) key = c_GetScanCode() & 0xFFFF;
      return key;
    }
    fg_mousepos(&x, &y, &buttons);
    if (buttons) {
      while (buttons) {
        wait_a_little();
        fg_mousepos(&x, &y, &buttons);
      }
      forget_mouse_presses();
      return 0;
    }
    if (take_press(nullptr, nullptr)) return 0;
    if (limit_ms > 0 && host_time_ms() - start > uint32_t(limit_ms)) return 0;
    wait_a_little();
  }
}
