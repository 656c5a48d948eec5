// The program's entry point and its one window. WinMain opens the window, checks the clock,
// splits the command line and runs the game's main; i_WindowProc turns key and mouse
// messages into the key queues and mouse state of input.h. Messages are taken only inside
// win_GetWinEvents, which the input polls, the console input and i_Terminate call.
#pragma once
#include "host/hostwindow.h"

constexpr const char* kWindowClassName = "VORKWIN Windowed Mode";
constexpr int kWindowClientWidth = 640;
constexpr int kWindowClientHeight = 480;

// Argument list: "iowin32", at most 30 arguments of at most 255 characters, a null pointer.
constexpr int kMaxArguments = 30;
constexpr int kMaxArgumentLength = 255;
constexpr int kArgumentSlots = kMaxArguments + 2;

using GameMainFn = int (*)(int argc, char** argv);

// The window class the program registers.
struct WindowClass {
  unsigned style;
  WNDPROC proc;
  const char* class_name;
  const char* menu_name;
};

// Window state.
extern HWND g_main_window;             // 0 until the window exists
extern HWND g_display_dc;              // the window whose display the console draws on
extern int g_directdraw_available;     // 1 when full-screen modes can be offered
extern int g_window_being_replaced;    // set while the video layer swaps the window
extern void (*g_redraw_callback)();    // called on WM_PAINT when set
// The exit code a close of the window ends the process with: 0, but while a refusal is shown
// the refusal's own, so that however its window is closed a refused start is no clean end.
extern int g_close_exit_code;

// Returns -1 when the class cannot be registered, -2 when the window cannot be created;
// otherwise the process ends inside i_Terminate once the game's main returns.
int WinMain(const char* command_line, GameMainFn game_main);

// Splits the command line at blanks into argv (kArgumentSlots entries): argv[0] is
// "iowin32"; arguments past the 30th are dropped and each is cut at 255 characters.
// The strings are heap copies that live for the whole process. Returns argc.
int win_BuildArgumentList(const char* command_line, char** argv);

unsigned i_InitApplication();
unsigned i_RegisterClassEx(const WindowClass& window_class);
int i_InitInstance(int show_command);
int win_GetWinEvents();
LRESULT i_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
[[noreturn]] void i_Terminate(int exit_code);
void i_RegisterRedrawCallback(void (*callback)());
// Runs once, when the quit message ends the process (the window's close box, or the end that
// i_Terminate posts), before the exit: the game's shutdown frees there what its quit frees.
void i_SetQuitHook(void (*hook)());

// Append to the character queue / to the key-code queue with the modifier bits held now (and
// kModRepeat for the keyboard's repeat of a held key).
void c_PushKey(int value);
void c_PushScanCode(int code, bool repeat = false);
void c_ResetKeyQueues();

// Window helpers the game does not call.
void i_CenterWindow(HWND window, HWND parent);
void i_MinimizeWindow();
void i_RestoreWindow();
void i_SetWindowTitle(const char* text);
