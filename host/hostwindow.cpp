/*
 * Runs one SDL window behind a Win32-style message interface. host_peek_message hands out posted
 * messages first, then SDL events turned into messages by translate_event, and a pending quit
 * last; the caller passes each message to host_translate_message, which may queue a character, and
 * to host_dispatch_message, which calls the window procedure. Key events also update the held-key
 * and press tables that the key state queries read, so those are current only while messages are
 * being peeked. Window, queue and key tables are plain globals without a lock, meant for one
 * thread.
 */
#include "hostwindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "host_sdl.h"
#include "hostdisplay.h"
#include "scripted_input.h"

namespace {

// ---- Keyboard tables ------------------------------------------------------------------

// A key of the US keyboard: its SDL scancode, its PC set-1 scan code (without the extended
// prefix: grey keys give the keypad's codes) and its virtual key.
struct KeyDef {
  SDL_Scancode sc;
  uint8_t scan;
  uint8_t vk;
};

// The order matters where keys share a code, because KeyTables keeps the first entry for each
// reverse lookup: scan code 28 maps back to the key listed for RETURN, 53 to the slash rather than
// the keypad's divide, and VK_SHIFT to the left key's 42.
constexpr KeyDef kKeys[] = {
    {SDL_SCANCODE_A, 30, 'A'}, {SDL_SCANCODE_B, 48, 'B'}, {SDL_SCANCODE_C, 46, 'C'},
    {SDL_SCANCODE_D, 32, 'D'}, {SDL_SCANCODE_E, 18, 'E'}, {SDL_SCANCODE_F, 33, 'F'},
    {SDL_SCANCODE_G, 34, 'G'}, {SDL_SCANCODE_H, 35, 'H'}, {SDL_SCANCODE_I, 23, 'I'},
    {SDL_SCANCODE_J, 36, 'J'}, {SDL_SCANCODE_K, 37, 'K'}, {SDL_SCANCODE_L, 38, 'L'},
    {SDL_SCANCODE_M, 50, 'M'}, {SDL_SCANCODE_N, 49, 'N'}, {SDL_SCANCODE_O, 24, 'O'},
    {SDL_SCANCODE_P, 25, 'P'}, {SDL_SCANCODE_Q, 16, 'Q'}, {SDL_SCANCODE_R, 19, 'R'},
    {SDL_SCANCODE_S, 31, 'S'}, {SDL_SCANCODE_T, 20, 'T'}, {SDL_SCANCODE_U, 22, 'U'},
    {SDL_SCANCODE_V, 47, 'V'}, {SDL_SCANCODE_W, 17, 'W'}, {SDL_SCANCODE_X, 45, 'X'},
    {SDL_SCANCODE_Y, 21, 'Y'}, {SDL_SCANCODE_Z, 44, 'Z'},
    {SDL_SCANCODE_1, 2, '1'}, {SDL_SCANCODE_2, 3, '2'}, {SDL_SCANCODE_3, 4, '3'},
    {SDL_SCANCODE_4, 5, '4'}, {SDL_SCANCODE_5, 6, '5'}, {SDL_SCANCODE_6, 7, '6'},
    {SDL_SCANCODE_7, 8, '7'}, {SDL_SCANCODE_8, 9, '8'}, {SDL_SCANCODE_9, 10, '9'},
    {SDL_SCANCODE_0, 11, '0'},
    {SDL_SCANCODE_RETURN, 28, VK_RETURN}, {SDL_SCANCODE_ESCAPE, 1, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, 14, VK_BACK}, {SDL_SCANCODE_TAB, 15, VK_TAB},
    {SDL_SCANCODE_SPACE, 57, VK_SPACE}, {SDL_SCANCODE_MINUS, 12, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, 13, VK_OEM_PLUS}, {SDL_SCANCODE_LEFTBRACKET, 26, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, 27, VK_OEM_6}, {SDL_SCANCODE_BACKSLASH, 43, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, 43, VK_OEM_5}, {SDL_SCANCODE_SEMICOLON, 39, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, 40, VK_OEM_7}, {SDL_SCANCODE_GRAVE, 41, VK_OEM_3},
    {SDL_SCANCODE_COMMA, 51, VK_OEM_COMMA}, {SDL_SCANCODE_PERIOD, 52, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, 53, VK_OEM_2}, {SDL_SCANCODE_CAPSLOCK, 58, VK_CAPITAL},
    {SDL_SCANCODE_F1, 59, VK_F1}, {SDL_SCANCODE_F2, 60, VK_F1 + 1},
    {SDL_SCANCODE_F3, 61, VK_F1 + 2}, {SDL_SCANCODE_F4, 62, VK_F1 + 3},
    {SDL_SCANCODE_F5, 63, VK_F1 + 4}, {SDL_SCANCODE_F6, 64, VK_F1 + 5},
    {SDL_SCANCODE_F7, 65, VK_F1 + 6}, {SDL_SCANCODE_F8, 66, VK_F1 + 7},
    {SDL_SCANCODE_F9, 67, VK_F1 + 8}, {SDL_SCANCODE_F10, 68, VK_F10},
    {SDL_SCANCODE_F11, 87, VK_F1 + 10}, {SDL_SCANCODE_F12, 88, VK_F12},
    {SDL_SCANCODE_PRINTSCREEN, 55, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, 70, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, 69, VK_PAUSE},
    // The grey editing and arrow keys share the keypad's scan codes.
    {SDL_SCANCODE_INSERT, 82, VK_INSERT}, {SDL_SCANCODE_HOME, 71, VK_HOME},
    {SDL_SCANCODE_PAGEUP, 73, VK_PRIOR}, {SDL_SCANCODE_DELETE, 83, VK_DELETE},
    {SDL_SCANCODE_END, 79, VK_END}, {SDL_SCANCODE_PAGEDOWN, 81, VK_NEXT},
    {SDL_SCANCODE_RIGHT, 77, VK_RIGHT}, {SDL_SCANCODE_LEFT, 75, VK_LEFT},
    {SDL_SCANCODE_DOWN, 80, VK_DOWN}, {SDL_SCANCODE_UP, 72, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, 53, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, 55, VK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, 74, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, 78, VK_ADD}, {SDL_SCANCODE_KP_ENTER, 28, VK_RETURN},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, VK_OEM_102}, {SDL_SCANCODE_APPLICATION, 93, VK_APPS},
    {SDL_SCANCODE_LCTRL, 29, VK_CONTROL}, {SDL_SCANCODE_RCTRL, 29, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, 42, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, 54, VK_SHIFT},
    {SDL_SCANCODE_LALT, 56, VK_MENU}, {SDL_SCANCODE_RALT, 56, VK_MENU},
    {SDL_SCANCODE_LGUI, 91, VK_LWIN}, {SDL_SCANCODE_RGUI, 92, VK_RWIN},
};

// Keypad keys: Num Lock decides between the digit and the navigation virtual key.
struct KeypadDef {
  SDL_Scancode sc;
  uint8_t scan;
  uint8_t vk_numlock;
  uint8_t vk_nav;
};

// Entries are found by position through KeyTables::keypad, an int8_t, so the table must stay below
// 128 entries.
constexpr KeypadDef kKeypad[] = {
    {SDL_SCANCODE_KP_0, 82, VK_NUMPAD0, VK_INSERT},
    {SDL_SCANCODE_KP_1, 79, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, 80, VK_NUMPAD0 + 2, VK_DOWN},
    {SDL_SCANCODE_KP_3, 81, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, 75, VK_NUMPAD0 + 4, VK_LEFT},
    {SDL_SCANCODE_KP_5, 76, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, 77, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDL_SCANCODE_KP_7, 71, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, 72, VK_NUMPAD0 + 8, VK_UP},
    {SDL_SCANCODE_KP_9, 73, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, 83, VK_DECIMAL, VK_DELETE},
};

// Direct lookups built from the two lists. The first three arrays are indexed by SDL scancode and
// serve translate_key; the last two serve host_map_virtual_key. A zero in the uint8_t arrays means
// no such key.
struct KeyTables {
  uint8_t scan[SDL_NUM_SCANCODES] = {};
  uint8_t vk[SDL_NUM_SCANCODES] = {};
  int8_t keypad[SDL_NUM_SCANCODES];  // index into kKeypad, or -1
  uint8_t scan_to_vk[256] = {};
  uint8_t vk_to_scan[256] = {};

  KeyTables() {
    // Index 0 is a real kKeypad entry, so "not a keypad key" needs its own value.
    std::fill(std::begin(keypad), std::end(keypad), -1);
    for (const KeyDef& k : kKeys) {
      scan[k.sc] = k.scan;
      vk[k.sc] = k.vk;
      if (!scan_to_vk[k.scan]) scan_to_vk[k.scan] = k.vk;  // the first key listed wins
      if (!vk_to_scan[k.vk]) vk_to_scan[k.vk] = k.scan;
    }
    for (int i = 0; i < static_cast<int>(std::size(kKeypad)); ++i) {
      const KeypadDef& k = kKeypad[i];
      scan[k.sc] = k.scan;
      // vk[] stays 0 for these keys: their virtual key depends on Num Lock at the time of the
      // event, so translate_key chooses it through this index.
      keypad[k.sc] = static_cast<int8_t>(i);
      if (!vk_to_scan[k.vk_numlock]) vk_to_scan[k.vk_numlock] = k.scan;
    }
    // Scan codes shared by two keys: the keypad meaning.
    scan_to_vk[55] = VK_MULTIPLY;
    scan_to_vk[69] = VK_NUMLOCK;
    // No entry of kKeys has scan code 76 and the keypad loop leaves scan_to_vk alone, so without
    // this line the code would map to 0.
    scan_to_vk[76] = VK_CLEAR;
  }
};

const KeyTables& tables() {
  static const KeyTables t;
  return t;
}

// MapVirtualKey(vk, 2): the unshifted character, letters upper case.
int vk_unshifted_char(int vk) {
  // Virtual keys for letters and digits equal their ASCII codes, so they pass through unchanged.
  // Keys without a character end at the default and give 0.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + vk - VK_NUMPAD0;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '`';
    case VK_OEM_4: return '[';
    case VK_OEM_5: return '\\';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '\'';
    case VK_OEM_102: return '\\';
    default: return 0;
  }
}

// The character a key produces on a US layout with the given modifiers, or -1.
int vk_translated_char(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives control codes 1 to 26, whatever Shift and Caps Lock say: Ctrl+C is
    // 'C' - 'A' + 1 = 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other: with both on, the letter is lower case again.
    return shift != caps ? vk : vk + ('a' - 'A');
  }
  // The remaining control characters. A key not listed here yields no character while Ctrl is
  // down, so the code below can take Ctrl as up.
  if (ctrl) {
    switch (vk) {
      case VK_OEM_4: return 27;
      case VK_OEM_5: return 28;
      case VK_OEM_6: return 29;
      case '6': return shift ? 30 : -1;
      case VK_OEM_MINUS: return shift ? 31 : -1;
      case VK_RETURN: return 10;
      case VK_BACK: return 127;
      case VK_SPACE: return ' ';
      case VK_ESCAPE: return 27;
      default: return -1;
    }
  }
  // The string is indexed by the digit, starting at 0: Shift+2 picks index 2, '@'. Caps Lock has
  // no effect on digits.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  int c = vk_unshifted_char(vk);
  if (c == 0) return -1;
  if (shift) {
    // The two strings pair up by position, so they must keep the same length and order.
    static const char kPlain[] = ";=,-./`[\\]'";
    static const char kShifted[] = ":+<_>?~{|}\"";
    // The keypad's '-', '.' and '/' also occur in kPlain, but their virtual keys lie outside this
    // range. Without the test, Shift with the keypad's divide would give '?'.
    bool oem = vk >= VK_OEM_1 && vk <= VK_OEM_102;
    if (oem) {
      if (const char* p = std::strchr(kPlain, c)) return kShifted[p - kPlain];
    }
  }
  return c;
}

// ---- Window and queue state -------------------------------------------------------------

struct WindowState {
  // 0 means that there is no window; host_window_exists and the event filter rely on that.
  HWND id = 0;
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  // The client size reported to the program. In full screen it can differ from the SDL window's
  // size, since host_set_display_mode changes just these two fields.
  int width = 0;
  int height = 0;
};

WindowState g_window;
// Counts up and is not reset with the window, so a handle kept from a destroyed window does not
// match the next one.
HWND g_next_id = 1;
// Served before SDL events. Messages that must directly follow the current one go in at the front,
// ordinary posts at the back.
std::deque<MSG> g_posted;
// The quit is a flag rather than a queue entry, which lets host_peek_message hold it back until
// nothing else is waiting.
bool g_quit_pending = false;
int g_quit_code = 0;
uint8_t g_held_vk[SDL_NUM_SCANCODES] = {};  // the virtual key reported at key-down, 0 when up
// How many held keys report each virtual key: the game asks for several keys every frame.
uint8_t g_vk_held_count[256] = {};
// The presses of each virtual key since the last host_forget_key_presses (the keyboard's repeats
// of a held key are none), 255 at most.
uint8_t g_vk_presses[256] = {};
uint16_t g_last_mod = 0;                     // modifier and lock state of the latest key event

bool vk_held(int vk) { return vk > 0 && vk < 256 && g_vk_held_count[vk] != 0; }

// Moves one physical key to a new virtual key, 0 for released. The old count is taken off before
// the new one is added, so a repeated key-down leaves the count unchanged. Two Shift keys count 2
// under VK_SHIFT, and releasing one keeps it held. Both arrays must change together or the counts
// drift.
void set_held_vk(int sc, int vk) {
  if (g_held_vk[sc]) --g_vk_held_count[g_held_vk[sc]];
  g_held_vk[sc] = static_cast<uint8_t>(vk);
  if (vk) ++g_vk_held_count[vk];
}

// The modifier state of the latest key event also counts, which covers a Shift whose own key-down
// was not seen here.
bool shift_held() { return vk_held(VK_SHIFT) || (g_last_mod & KMOD_SHIFT); }
bool ctrl_held() { return vk_held(VK_CONTROL) || (g_last_mod & KMOD_CTRL); }

// Fills a key message and updates the held and pressed tables on the way, so each SDL key event
// must pass through here once. False means that the key has no virtual key; the modifier state has
// by then been recorded all the same.
bool translate_key(const SDL_KeyboardEvent& k, MSG* msg) {
  const int sc = k.keysym.scancode;
  // Guards the arrays below, which have SDL_NUM_SCANCODES entries.
  if (sc <= 0 || sc >= SDL_NUM_SCANCODES) return false;
  const KeyTables& t = tables();
  g_last_mod = k.keysym.mod;
  int scan = t.scan[sc];
  int vk = t.vk[sc];
  // Keypad 4 becomes VK_NUMPAD0 + 4 with Num Lock on and VK_LEFT with it off.
  if (t.keypad[sc] >= 0) {
    const KeypadDef& kp = kKeypad[t.keypad[sc]];
    vk = (k.keysym.mod & KMOD_NUM) ? kp.vk_numlock : kp.vk_nav;
  }
  if (!vk) return false;
  const bool down = k.type == SDL_KEYDOWN;
  // Must be read before set_held_vk overwrites the entry; the press count, the key-up's virtual
  // key and lParam bit 30 all depend on it.
  const bool was_down = g_held_vk[sc] != 0;
  if (down) {
    set_held_vk(sc, vk);
    // A press counts when the key was up and SDL does not call it a repeat. The second test
    // matters after host_reset_input, when a key still held down looks as if it were up.
    if (!was_down && !k.repeat && g_vk_presses[vk] < UINT8_MAX) ++g_vk_presses[vk];
  } else {
    // Num Lock may have changed while a keypad key was down. Reporting the stored key keeps a
    // VK_LEFT key-down from ending in a key-up for VK_NUMPAD0 + 4.
    if (was_down) vk = g_held_vk[sc];  // the key-up names the key that went down
    set_held_vk(sc, 0);
  }
  const bool alt = (k.keysym.mod & KMOD_ALT) || vk_held(VK_MENU);
  // Keys pressed with Alt held, F10 and Alt itself are system keys.
  const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  msg->hwnd = g_window.id;
  msg->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  msg->wParam = static_cast<WPARAM>(vk);
  // Win32 key layout: repeat count in the low word, scan code from bit 16, Alt in bit 29,
  // previously down in bit 30, released in bit 31. For the A key (scan code 30) a fresh press
  // gives 0x001E0001 and its release 0xC01E0001.
  uint32_t lp = 1u | (static_cast<uint32_t>(scan) << 16);
  if (alt) lp |= 1u << 29;
  if (!down || was_down || k.repeat) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  msg->lParam = static_cast<LPARAM>(lp);
  return true;
}

// Must match the scan code of F4 in kKeys.
constexpr int kScanF4 = 62;

// A close request while Alt is held is the Alt+F4 key whose F4 press the desktop kept for
// itself (a Linux window manager closes the window on it): it becomes that key, a system
// key-down and its key-up, and the window stays. When the F4 press did arrive, the key is
// already in and the request is dropped.
bool close_with_alt(MSG* msg) {
  if (!vk_held(VK_MENU)) return false;
  // True with the message left as translate_event cleared it; the callers look for WM_SYSKEYDOWN
  // and so drop the request.
  if (vk_held(VK_F4)) return true;
  // Comes to 0x203E0001 for the key-down and, with bits 30 and 31 added, 0xE03E0001 for the
  // key-up.
  const uint32_t lp = 1u | (static_cast<uint32_t>(kScanF4) << 16) | (1u << 29);
  *msg = MSG{g_window.id, WM_SYSKEYDOWN, static_cast<WPARAM>(VK_F4), static_cast<LPARAM>(lp)};
  // Put at the front so that the key-up is the next message after the key-down being returned,
  // ahead of earlier posts.
  g_posted.push_front(MSG{g_window.id, WM_SYSKEYUP, static_cast<WPARAM>(VK_F4),
                          static_cast<LPARAM>(lp | (1u << 30) | (1u << 31))});
  return true;
}

// Takes an SDL button mask; Shift and Ctrl come from the key state kept here, not from the mouse
// event.
WPARAM mouse_flags(uint32_t buttons) {
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  if (shift_held()) w |= MK_SHIFT;
  if (ctrl_held()) w |= MK_CONTROL;
  return w;
}

// Packs x into the low word and y into the high word. The 16-bit casts keep a negative x from
// spilling into y: (-1, 2) gives 0x0002FFFF.
LPARAM mouse_pos(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

// Without a window nothing is ours. An event that carries window ID 0 names no window and is
// accepted.
bool for_our_window(uint32_t window_id) {
  if (!g_window.id) return false;
  return window_id == 0 || !g_window.sdl || window_id == SDL_GetWindowID(g_window.sdl);
}

// One SDL event as a message; false for events the program does not see.
bool translate_event(const SDL_Event& e, MSG* msg) {
  *msg = MSG{g_window.id, 0, 0, 0};
  // The message starts out zeroed above, so a false return may still have overwritten the caller's
  // MSG.
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return translate_key(e.key, msg);
    case SDL_MOUSEMOTION:
      if (!for_our_window(e.motion.windowID)) return false;
      msg->message = WM_MOUSEMOVE;
      msg->wParam = mouse_flags(e.motion.state);
      msg->lParam = mouse_pos(e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!for_our_window(e.button.windowID)) return false;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg->message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg->message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg->message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        // The extra buttons have no message here and are dropped.
        default: return false;
      }
      // A button event names just the button that changed, so the full set of held buttons is
      // asked from SDL.
      msg->wParam = mouse_flags(SDL_GetMouseState(nullptr, nullptr));
      msg->lParam = mouse_pos(e.button.x, e.button.y);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (!for_our_window(e.window.windowID)) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: msg->message = WM_PAINT; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: msg->message = WM_SETFOCUS; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: msg->message = WM_KILLFOCUS; return true;
        case SDL_WINDOWEVENT_CLOSE:
          // Alt+F4 has no system meaning for the game; only the close box closes.
          if (close_with_alt(msg)) return msg->message == WM_SYSKEYDOWN;
          msg->message = WM_CLOSE;
          return true;
        default: return false;
      }
    case SDL_QUIT:
      if (!g_window.id) return false;
      // Passes on the substitute Alt+F4 key-down, or drops the request when F4 is already held.
      // Without Alt the quit is treated as a click on the close box.
      if (close_with_alt(msg)) return msg->message == WM_SYSKEYDOWN;
      msg->message = WM_CLOSE;
      return true;
    default:
      return false;
  }
}

bool g_sdl_started = false;

// Runs at exit and sends no WM_DESTROY. The display is detached while its window still exists,
// then the window goes, then SDL itself.
void host_sdl_shutdown() {
  if (g_window.sdl) {
    host_display_detach();
    SDL_DestroyWindow(g_window.sdl);
    g_window = WindowState{};
  }
  SDL_Quit();
}

}  // namespace

// ---- SDL start-up --------------------------------------------------------------------------

bool host_sdl_video_init() {
  // Later calls return here, which also keeps the exit handler from being registered twice.
  if (g_sdl_started) return true;
  // The hints are set before SDL starts and before a window or renderer is created, because SDL
  // reads several of them at those moments.
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Ctrl+C in the terminal must end the process even while the game does not pump.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The click that brings the window to the front is the player's first press on it, not a
  // press to be lost.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // On failure g_sdl_started stays false, so the next call tries again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  g_sdl_started = true;
  std::atexit(host_sdl_shutdown);
  return true;
}

SDL_Window* host_sdl_window() { return g_window.sdl; }

bool host_sdl_headless() {
  // Once SDL runs, the driver actually in use decides; before that the environment variable is the
  // best available answer, and with neither the host counts as not headless.
  const char* driver = g_sdl_started ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool host_window_seen() { return !host_sdl_headless(); }

// ---- Windows -------------------------------------------------------------------------------

HWND host_create_window(const HostWindowDesc& desc) {
  // One window at a time: a second request gets 0. SDL is started last, so a refused request does
  // not bring it up.
  if (g_window.id || !desc.proc || !host_sdl_video_init()) return 0;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(desc.title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   desc.client_width, desc.client_height, flags);
  if (!w) return 0;
  SDL_StopTextInput();  // characters come from the key events
  // Full screen, the game takes the whole keyboard, so the flight's Alt+F-keys reach it; a
  // window leaves the desktop its own keys.
  if (desc.fullscreen) SDL_SetWindowKeyboardGrab(w, SDL_TRUE);
  // The state is complete before WM_CREATE is sent, so the window procedure can already use the
  // functions that take this handle.
  g_window.id = g_next_id++;
  g_window.sdl = w;
  g_window.proc = desc.proc;
  g_window.width = desc.client_width;
  g_window.height = desc.client_height;
  if (desc.fullscreen) {
    // The client area of a full-screen window is the whole desktop.
    SDL_DisplayMode mode;
    // The display index is negative on failure; display 0 is used then. If the mode cannot be
    // read, the requested size stays.
    if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(w), 0), &mode) == 0) {
      g_window.width = mode.w;
      g_window.height = mode.h;
    }
  }
  host_display_attach(w);
  desc.proc(g_window.id, WM_CREATE, 0, 0);
  // Read again instead of kept in a local: it is 0 if the procedure destroyed the window during
  // WM_CREATE.
  return g_window.id;
}

bool host_destroy_window(HWND window) {
  if (!window || window != g_window.id) return false;
  WNDPROC proc = g_window.proc;
  // Sent while the SDL window and the handle are still valid, so the handler can use both.
  proc(window, WM_DESTROY, 0, 0);
  if (g_window.id != window) return true;  // destroyed again from inside WM_DESTROY
  host_display_detach();
  SDL_DestroyWindow(g_window.sdl);
  g_window = WindowState{};
  // Messages for the dead window are removed, while those addressed to other handles and a pending
  // quit survive.
  std::erase_if(g_posted, [window](const MSG& m) { return m.hwnd == window; });
  return true;
}

HWND host_current_window() { return g_window.id; }

bool host_window_exists(HWND window) { return window && window == g_window.id; }

void host_show_window(HWND window) {
  if (!host_window_exists(window)) return;
  SDL_ShowWindow(g_window.sdl);
  // Presents at once, so the window shows the current picture without waiting for a paint message.
  host_display_present();
}

void host_set_client_size(HWND window, int width, int height) {
  if (!host_window_exists(window) || width <= 0 || height <= 0) return;
  // A sized client area implies a normal window, so full screen is left first and the keyboard
  // grab taken at creation is given back to the desktop.
  if (SDL_GetWindowFlags(g_window.sdl) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(g_window.sdl, 0);
    SDL_SetWindowKeyboardGrab(g_window.sdl, SDL_FALSE);
  }
  SDL_SetWindowSize(g_window.sdl, width, height);
  g_window.width = width;
  g_window.height = height;
}

void host_set_display_mode(HWND window, int width, int height) {
  // Changes just the size reported to the program; the SDL window keeps its own. A window that is
  // not full screen is left alone and goes through host_set_client_size instead.
  if (!host_window_fullscreen(window) || width <= 0 || height <= 0) return;
  g_window.width = width;
  g_window.height = height;
}

bool host_window_fullscreen(HWND window) {
  // SDL's desktop full-screen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test covers
  // both kinds.
  return host_window_exists(window) && (SDL_GetWindowFlags(g_window.sdl) & SDL_WINDOW_FULLSCREEN);
}

void host_client_size(HWND window, int* width, int* height) {
  // An unknown handle gives 0 by 0, and either output pointer may be null.
  const bool ok = host_window_exists(window);
  if (width) *width = ok ? g_window.width : 0;
  if (height) *height = ok ? g_window.height : 0;
}

// ---- Messages ------------------------------------------------------------------------------

bool host_peek_message(MSG* msg) {
  // Posted messages go first so that a character queued by host_translate_message arrives before
  // the next SDL event.
  if (!g_posted.empty()) {
    *msg = g_posted.front();
    g_posted.pop_front();
    return true;
  }
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    host_scripted_input_pump();
    SDL_Event e;
    // Events that translate to nothing are consumed, and the loop goes on until one gives a
    // message or the queue is empty.
    while (SDL_PollEvent(&e))
      if (translate_event(e, msg)) return true;
  }
  // Reached when no posted message or usable event is left. The flag is cleared, so WM_QUIT is
  // delivered once for each request.
  if (g_quit_pending) {
    g_quit_pending = false;
    *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0};
    return true;
  }
  return false;
}

void host_translate_message(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return;
  const bool caps = (g_last_mod & KMOD_CAPS) != 0;
  // Call this right after peeking the key: Shift, Ctrl and Caps Lock are taken from the current
  // state, not from the message. A plain A key-down queues WM_CHAR with 97 and the key's lParam.
  const int c = vk_translated_char(static_cast<int>(msg.wParam), shift_held(), ctrl_held(), caps);
  if (c < 0) return;
  const UINT m = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character message follows its key at once, ahead of later input.
  g_posted.push_front(MSG{msg.hwnd, m, static_cast<WPARAM>(c), msg.lParam});
}

LRESULT host_dispatch_message(const MSG& msg) {
  // WM_QUIT carries handle 0, and a message may outlive its window; both end here with 0.
  if (!host_window_exists(msg.hwnd) || !g_window.proc) return 0;
  return g_window.proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

LRESULT host_def_window_proc(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // The window closes on WM_CLOSE when its procedure passes the message on to here; a procedure
    // that keeps it to itself leaves the window open.
    case WM_CLOSE:
      host_destroy_window(window);
      return 0;
    case WM_PAINT:
      host_display_present();
      return 0;
    case WM_ERASEBKGND:
      // Nonzero tells the sender that the background has been dealt with.
      return 1;
    default:
      return 0;
  }
}

void host_post_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is not checked here; host_dispatch_message ignores a message whose window does not
  // exist.
  g_posted.push_back(MSG{window, message, wParam, lParam});
}

void host_post_quit_message(int exit_code) {
  // Messages already waiting are still delivered first. A second call before then just replaces
  // the exit code.
  g_quit_pending = true;
  g_quit_code = exit_code;
}

void host_wait_message(uint32_t timeout_ms) {
  // Returns at once when host_peek_message already has something to give, or when there is no
  // event system to wait on.
  if (!g_posted.empty() || g_quit_pending || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  // With a null event SDL leaves what arrived in its queue for host_peek_message. The wake-up may
  // come from an event that yields no message, so the caller must still check.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout_ms));
}

// ---- Keys ----------------------------------------------------------------------------------

UINT host_map_virtual_key(UINT code, UINT map_type) {
  // The lookup tables have 256 entries.
  if (code > 255) return 0;
  switch (map_type) {
    case MAPVK_VK_TO_VSC: return tables().vk_to_scan[code];
    case MAPVK_VSC_TO_VK: return tables().scan_to_vk[code];
    case MAPVK_VK_TO_CHAR: return static_cast<UINT>(vk_unshifted_char(static_cast<int>(code)));
    default: return 0;
  }
}

int host_async_key_state(int vk) {
  // Presses since the last host_forget_key_presses count as down too, so a short tap that began
  // and ended between two queries is still noticed. The press part stays set until the counts are
  // cleared.
  return vk > 0 && vk < 256 && (vk_held(vk) || g_vk_presses[vk] != 0) ? 0x8000 : 0;
}

int host_key_presses(int vk) { return vk > 0 && vk < 256 ? g_vk_presses[vk] : 0; }

// Clears the counts but not the held state, so a key still down keeps reading as down.
void host_forget_key_presses() { std::fill(std::begin(g_vk_presses), std::end(g_vk_presses), 0); }

void host_reset_input() {
  // Both held tables are cleared together: with a stale entry in g_held_vk, the next set_held_vk
  // would take 1 from a count of 0 and wrap it to 255, leaving the key stuck.
  std::fill(std::begin(g_held_vk), std::end(g_held_vk), 0);
  std::fill(std::begin(g_vk_held_count), std::end(g_vk_held_count), 0);
  host_forget_key_presses();
  g_last_mod = 0;
  g_posted.clear();
  g_quit_pending = false;
  // Input that SDL has already queued would otherwise fill the tables again at the next peek.
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// ---- Cursor and window management ----------------------------------------------------------

void host_set_cursor_pos(HWND window, int client_x, int client_y) {
  if (!host_window_exists(window)) return;
  // The mouse messages report the picture's coordinates; a scaled full-screen picture needs
  // them turned back into the window's own before the warp.
  int x = client_x, y = client_y;
  // Without a renderer the client coordinates are used as they are.
  if (SDL_Renderer* r = SDL_GetRenderer(g_window.sdl)) {
    SDL_RenderLogicalToWindow(r, static_cast<float>(client_x), static_cast<float>(client_y), &x, &y);
  }
  SDL_WarpMouseInWindow(g_window.sdl, x, y);
}

void host_set_window_title(HWND window, const char* title) {
  if (host_window_exists(window)) SDL_SetWindowTitle(g_window.sdl, title ? title : "");
}

void host_minimize_window(HWND window) {
  if (host_window_exists(window)) SDL_MinimizeWindow(g_window.sdl);
}

void host_restore_window(HWND window) {
  if (!host_window_exists(window)) return;
  SDL_RestoreWindow(g_window.sdl);
  host_display_present();
}

void host_center_window(HWND window, HWND parent) {
  if (!host_window_exists(window)) return;
  SDL_Window* w = g_window.sdl;
  int display = SDL_GetWindowDisplayIndex(w);
  if (display < 0) display = 0;
  SDL_Rect area;
  // Prefers the area free of panels and taskbars, then the whole display; with neither, the window
  // stays where it is.
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0)
    return;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right);
  // The outer size, borders included, is what gets centred.
  const int ww = g_window.width + left + right;
  const int wh = g_window.height + top + bottom;
  SDL_Rect over = area;
  if (parent && parent != window && host_window_exists(parent)) {
    SDL_GetWindowPosition(w, &over.x, &over.y);
    SDL_GetWindowSize(w, &over.w, &over.h);
  }
  // In a 1920 by 1040 area, a 640 by 480 client with borders of 1 left, right and below and 30 on
  // top is 642 by 511 outside, so its corner lands at (639, 264).
  int x = over.x + (over.w - ww) / 2;
  int y = over.y + (over.h - wh) / 2;
  // The lower bound is applied last, so a window larger than the area starts at its top left
  // corner and keeps the title bar in reach.
  x = std::max(area.x, std::min(x, area.x + area.w - ww));
  y = std::max(area.y, std::min(y, area.y + area.h - wh));
  // SDL positions the client area, so the left and top borders are added back: (639, 264) becomes
  // (640, 294) in the example above.
  SDL_SetWindowPosition(w, x + left, y + top);
}
