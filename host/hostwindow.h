// The host's window and message queue: one top-level window whose SDL events reach the
// program as the platform's messages {message, wParam, lParam}. Nothing is taken from SDL
// until the program pumps (host_peek_message), so a long computation leaves the window
// unanswered exactly as on the original platform. Key messages carry the PC set-1 scan code
// in lParam bits 16-23 and the virtual key in wParam; character messages come from
// host_translate_message (US layout), not from SDL's text input.
#pragma once
#include <cstdint>

using HWND = uint32_t;  // 0: no window
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages (the platform's numbers, so logs read the same).
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;

// Button flags in the wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x01;
constexpr WPARAM MK_RBUTTON = 0x02;
constexpr WPARAM MK_SHIFT = 0x04;
constexpr WPARAM MK_CONTROL = 0x08;
constexpr WPARAM MK_MBUTTON = 0x10;

// Virtual keys (letters and digits are their upper-case ASCII codes).
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;  // VK_NUMPAD1..9 follow
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;  // VK_F2..F12 follow
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;  // ;:
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;  // /?
constexpr int VK_OEM_3 = 0xC0;  // `~
constexpr int VK_OEM_4 = 0xDB;  // [{
constexpr int VK_OEM_5 = 0xDC;  // \|
constexpr int VK_OEM_6 = 0xDD;  // ]}
constexpr int VK_OEM_7 = 0xDE;  // '"
constexpr int VK_OEM_102 = 0xE2;

// host_map_virtual_key map types.
constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;

struct HostWindowDesc {
  const char* title;
  int client_width;
  int client_height;
  bool fullscreen;  // a borderless window over the whole desktop; the picture is scaled to it
  WNDPROC proc;
};

// Creates the window (initialising SDL's video on first use); WM_CREATE reaches the
// procedure before this returns. A full-screen window takes the whole keyboard (the
// desktop's shortcuts reach the program), a plain one leaves the desktop its keys. Returns 0
// when the window cannot be created.
HWND host_create_window(const HostWindowDesc& desc);
// Sends WM_DESTROY to the procedure, then closes the window. False for an unknown handle.
bool host_destroy_window(HWND window);
// The window that exists now, or 0.
HWND host_current_window();
// Whether a window can be seen: false under the headless video drivers (dummy, offscreen), where
// nobody sees what is presented.
bool host_window_seen();
bool host_window_exists(HWND window);
void host_show_window(HWND window);
// Sizes the client area (a full-screen window becomes a plain window again).
void host_set_client_size(HWND window, int width, int height);
// A full-screen window's client area becomes width x height, as after a change of the
// desktop's resolution; the picture keeps being scaled to the whole screen.
void host_set_display_mode(HWND window, int width, int height);
// True while the window covers the desktop.
bool host_window_fullscreen(HWND window);
// Client area size (the desktop's for a full-screen window); 0 x 0 when the window does not
// exist.
void host_client_size(HWND window, int* width, int* height);

// PeekMessage(any window, any message, remove): posted messages first, then SDL's events,
// then a pending quit. False when nothing is waiting. A close request that arrives while Alt
// is held comes as the Alt+F4 key (system key-down and key-up of F4), since a desktop that
// keeps the F4 press for itself closes the window on it; no WM_CLOSE follows.
bool host_peek_message(MSG* msg);
// Posts WM_CHAR (or WM_SYSCHAR) for a key-down message that produces a character.
void host_translate_message(const MSG& msg);
// Calls the window procedure of the message's window; 0 when it has none.
LRESULT host_dispatch_message(const MSG& msg);
// Default handling: WM_CLOSE destroys the window, WM_PAINT re-presents the display.
LRESULT host_def_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void host_post_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void host_post_quit_message(int exit_code);
// Waits up to timeout_ms for input without taking it (WaitMessage with a limit).
void host_wait_message(uint32_t timeout_ms);

// MapVirtualKey on a US keyboard: virtual key to set-1 scan code, scan code to virtual key
// (left and right not distinguished), virtual key to its unshifted character (letters
// upper case, 0 for keys without one).
UINT host_map_virtual_key(UINT code, UINT map_type);
// GetAsyncKeyState: 0x8000 while a key with that virtual key is held (VK_SHIFT, VK_CONTROL
// and VK_MENU stand for either side). Held state is kept from the key events pumped so far. A
// key pressed since the last host_forget_key_presses reads as held too, even when it went up
// again before it was read: a tap that comes and goes between two reads is not lost.
int host_async_key_state(int vk);
// How many times the key was pressed since the last host_forget_key_presses (the keyboard's
// repeats of a held key not counted): two presses between two reads are two.
int host_key_presses(int vk);
// Ends the presses' hold: from now on a key reads as held only while it is down. A reader that
// polls once a frame calls it after its frame's reads, so that each press is held for a frame.
void host_forget_key_presses();
// Forgets every held key and pending message (tests).
void host_reset_input();

// Cursor and window management.
void host_set_cursor_pos(HWND window, int client_x, int client_y);
void host_set_window_title(HWND window, const char* title);
void host_minimize_window(HWND window);
void host_restore_window(HWND window);
// Centres the window over parent (0: the desktop), kept inside the desktop's work area.
void host_center_window(HWND window, HWND parent);
