#include "winmain.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "host/hostdisplay.h"
#include "input.h"
#include "video.h"

HWND g_main_window = 0;
HWND g_display_dc = 0;
int g_directdraw_available = 0;
int g_window_being_replaced = 0;
void (*g_redraw_callback)() = nullptr;
int g_close_exit_code = 0;

namespace {

constexpr unsigned CS_VREDRAW = 0x0001;
constexpr unsigned CS_HREDRAW = 0x0002;

WindowClass g_window_class{};
unsigned g_class_atom = 0;
void (*g_quit_hook)() = nullptr;
bool g_quitting = false;

// The argument list lives for the whole process.
char* g_argv[kArgumentSlots];

char* heap_copy(const char* text) {
  const size_t n = std::strlen(text);
  char* p = static_cast<char*>(std::malloc(n + 1));
  if (!p) i_FatalExit("out of memory for the argument list");
  std::memcpy(p, text, n + 1);
  return p;
}

// Key-down handling shared by WM_KEYDOWN and the Alt combinations: the key-code entry.
void push_key_code(int vk, int scan, bool repeat) {
  int ch = static_cast<int>(host_map_virtual_key(static_cast<UINT>(vk), MAPVK_VK_TO_CHAR) & 0xff);
  if (!g_shift_held) ch = std::tolower(ch);
  c_PushScanCode(scan * 256 + ch, repeat);
}

// An extended key's 0 and code go into the character queue together or not at all: a lone 0
// would make the next key's character read as a scan code.
void push_key_pair(int code) {
  if (rb_room(g_char_queue) < 2) return;
  c_PushKey(0);
  c_PushKey(code);
}

bool is_function_key(int scan) { return (scan >= 59 && scan <= 67) || scan == 87 || scan == 88; }

// Keys whose key-down puts 0 and the scan code into the character queue.
bool is_extended_key(int scan) {
  return (scan >= 59 && scan <= 67) || (scan >= 71 && scan <= 73) || scan == 75 || scan == 77 ||
         (scan >= 79 && scan <= 83) || scan == 87 || scan == 88;
}

// A key-down whose key was down already: the keyboard repeats a held key.
bool key_repeat(LPARAM lParam) { return (static_cast<uint32_t>(lParam) >> 30) & 1; }

// Shift (either) and Ctrl going down are only noted; true when the key was one of them.
bool note_modifier_down(int scan) {
  if (scan == 42 || scan == 54) {
    g_shift_held = 1;
    return true;
  }
  if (scan == 29) {
    g_ctrl_held = 1;
    return true;
  }
  return false;
}

void on_key_down(int vk, int scan, bool repeat) {
  if (note_modifier_down(scan)) return;
  push_key_code(vk, scan, repeat);
  g_keypad_char = 0;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    c_PushKey('0' + vk - VK_NUMPAD0);
    g_keypad_char = 1;
    return;
  }
  if (is_extended_key(scan)) {
    push_key_pair(scan);
    g_keypad_char = 1;
  }
}

void on_sys_key_down(int vk, int scan, bool repeat) {
  if (vk == VK_MENU) {
    g_alt_held = 8;
    return;
  }
  if (vk == VK_F10) {
    push_key_pair(68);
    c_PushScanCode(scan * 256);
    return;
  }
  if (!g_alt_held) return;
  if (note_modifier_down(scan)) return;
  push_key_code(vk, scan, repeat);
  push_key_pair(is_function_key(scan) ? scan + 45 : scan);
}

}  // namespace

// ---- Key queues ----------------------------------------------------------------------------

void c_PushKey(int value) { rb_put(g_char_queue, value); }

void c_PushScanCode(int code, bool repeat) {
  int bits = repeat ? kModRepeat : 0;
  if (g_shift_held) bits |= kModShift;
  if (g_alt_held) bits |= kModAlt;
  if (g_ctrl_held) bits |= kModCtrl;
  rb_put(g_keycode_queue, (bits << 16) | code);
}

void c_ResetKeyQueues() {
  g_char_queue.read = g_char_queue.write = 0;
  g_keycode_queue.read = g_keycode_queue.write = 0;
}

// ---- Window procedure ----------------------------------------------------------------------

LRESULT i_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int vk = static_cast<int>(wParam);
  const int scan = static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xff);
  switch (message) {
    case WM_CREATE:
      g_display_dc = window;
      return 0;
    case WM_DESTROY:
      // No OpenGL context is ever current here, so there is nothing to release first.
      if (g_window_being_replaced) {
        g_window_being_replaced = 0;
        return 0;
      }
      v_ReleaseAllSurfaces();
      win_ReleaseDirectDrawObjects();
      host_post_quit_message(g_close_exit_code);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_DISPLAYCHANGE:
      return 0;
    case WM_PAINT:
      host_def_window_proc(window, message, wParam, lParam);  // the host shows its picture again
      if (g_redraw_callback) g_redraw_callback();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      on_key_down(vk, scan, key_repeat(lParam));
      return 0;
    case WM_CHAR:
      if (g_keypad_char) return 0;
      if (wParam & 0xff) c_PushKey(static_cast<int>(wParam & 0xff));
      return 0;
    case WM_SYSKEYDOWN:
      on_sys_key_down(vk, scan, key_repeat(lParam));
      return 0;
    case WM_SYSKEYUP:
      // A Shift or Ctrl released while Alt is still down comes as a system key-up; taking
      // it here keeps the modifier from sticking until its next press.
    case WM_KEYUP:
      if (scan == 29) g_ctrl_held = 0;
      if (vk == VK_SHIFT) g_shift_held = 0;
      if (vk == VK_MENU) g_alt_held = 0;
      return 0;
    case WM_MOUSEMOVE:
      g_mouse_x = static_cast<int>(static_cast<uint32_t>(lParam) & 0xffff);
      g_mouse_y = static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xffff);
      return 0;
    case WM_LBUTTONDOWN:
      g_mouse_buttons |= 1;
      // Where the press happened: a poll may come only after the pointer has moved on.
      c_NoteMousePress(static_cast<int>(static_cast<uint32_t>(lParam) & 0xffff),
                       static_cast<int>((static_cast<uint32_t>(lParam) >> 16) & 0xffff));
      return 0;
    case WM_LBUTTONUP: g_mouse_buttons &= ~1; return 0;
    case WM_RBUTTONDOWN: g_mouse_buttons |= 2; return 0;
    case WM_RBUTTONUP: g_mouse_buttons &= ~2; return 0;
    case WM_PALETTECHANGED:
      if (static_cast<HWND>(wParam) == window) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE:
      // The host display shows every palette entry exactly: nothing is ever remapped.
      return 0;
    default:
      return host_def_window_proc(window, message, wParam, lParam);
  }
}

// ---- Pump and end --------------------------------------------------------------------------

int win_GetWinEvents() {
  v_PresentIfChanged();
  MSG msg;
  while (host_peek_message(&msg)) {
    if (msg.message == WM_QUIT) {
      // A quit that comes while the hook runs (its shutdown takes messages too) is dropped:
      // the first ends the process, once its hook is done.
      if (g_quitting) continue;
      g_quitting = true;
      if (g_quit_hook) g_quit_hook();
      std::exit(static_cast<int>(msg.wParam));
    }
    // The program has no accelerators, so every message is translated and dispatched.
    host_translate_message(msg);
    host_dispatch_message(msg);
  }
  return 1;
}

void i_Terminate(int exit_code) {
  host_post_quit_message(exit_code);
  win_GetWinEvents();
  std::exit(exit_code);  // not reached: the pump meets the quit message
}

void i_RegisterRedrawCallback(void (*callback)()) { g_redraw_callback = callback; }

void i_SetQuitHook(void (*hook)()) { g_quit_hook = hook; }

// ---- Start-up ------------------------------------------------------------------------------

unsigned i_RegisterClassEx(const WindowClass& window_class) {
  if (!window_class.proc || !window_class.class_name) return 0;
  g_window_class = window_class;
  g_class_atom = 1;
  return g_class_atom;
}

unsigned i_InitApplication() {
  WindowClass wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.proc = i_WindowProc;
  wc.class_name = kWindowClassName;
  wc.menu_name = kWindowClassName;  // no menu of that name exists: the window has none
  c_ResetKeyQueues();
  return i_RegisterClassEx(wc);
}

int i_InitInstance(int /*show_command*/) {
  HostWindowDesc desc{};
  desc.title = kWindowClassName;
  desc.client_width = kWindowClientWidth;
  desc.client_height = kWindowClientHeight;
  desc.fullscreen = false;
  desc.proc = g_window_class.proc ? g_window_class.proc : i_WindowProc;
  HWND window = host_create_window(desc);
  if (!window) return 0;
  g_directdraw_available = v_ProbeFullscreen();
  g_main_window = window;
  i_ResetConsole();
  host_show_window(window);
  return 1;
}

int win_BuildArgumentList(const char* command_line, char** argv) {
  int argc = 0;
  argv[argc++] = heap_copy("iowin32");
  const char* p = command_line ? command_line : "";
  char token[kMaxArgumentLength + 1];
  while (*p && argc <= kMaxArguments) {
    size_t n = 0;
    for (; *p && *p != ' '; ++p)
      if (n < kMaxArgumentLength) token[n++] = *p;  // the rest of a long argument is dropped
    token[n] = 0;
    argv[argc++] = heap_copy(token);
    while (*p == ' ') ++p;
  }
  argv[argc] = nullptr;
  return argc;
}

int WinMain(const char* command_line, GameMainFn game_main) {
  if (!i_InitApplication()) return -1;
  if (!i_InitInstance(1)) return -2;
  win_GetWinEvents();
  i_printf("IOWIN32 %s setting up ...\n", "0.8");
  for (int i = 0; i < 105; ++i) t_GetTimer();
  const int argc = win_BuildArgumentList(command_line, g_argv);
  if (game_main) game_main(argc, g_argv);
  i_Terminate(0);
}

// ---- Unreferenced helpers ------------------------------------------------------------------

void i_CenterWindow(HWND window, HWND parent) { host_center_window(window, parent); }
void i_MinimizeWindow() { host_minimize_window(g_main_window); }
void i_RestoreWindow() { host_restore_window(g_main_window); }
void i_SetWindowTitle(const char* text) { host_set_window_title(g_main_window, text); }
