// Console output of the platform layer: text for the standard output and error streams
// is drawn into the window once it exists, and i_fprintf is the program's logging call.
// i_fail is the platform's fatal error: a message box, then the program-wide fatal exit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "i32/state_marks.h"

int i_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int i_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int i_vfprintf(FILE* stream, const char* format, va_list ap) __attribute__((format(printf, 2, 0)));

// A line that tells the player what is wrong with a file or a setting, beside the game's own
// message: drawn into the console as the standard error stream is, and always written to the
// terminal's standard error stream too, so that it is still there once the window has closed.
// The last lines reported are kept for a refusal to show again (i_ShowRefusal).
int i_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Forgets the lines kept: what was reported before a new stage (the game, after start-up) does
// not explain a refusal met in it.
void i_ForgetReports();
// The lines kept, oldest first (at most kReportsKept).
constexpr int kReportsKept = 12;
int i_ReportsKept();
const char* i_ReportKept(int index);

// The one way a refusal the program ends with reaches the player, once the program has let go
// of what it holds. In the window: the display cleared, the lines reported since the stage
// began and then the text drawn in the console's colours made readable, the text also written
// to the standard error stream; then, while a key can still come (host_key_can_come), "Press a
// key to end." below them, the keys typed before dropped, the state mark noted, and a wait for
// a key, which a close of the window ends as well, the process then ending with exit_code.
// Without a window: a message box with the text, and the text on the standard error stream.
// The caller ends the program afterwards with exit_code.
void i_ShowRefusal(const char* text, int exit_code, const char* mark = kStateRefusal);

// Message box "FATAL ERROR:" with the message, then the program-wide fatal exit. With a fatal
// exit installed the box is left to it: the game's tells the player in the window.
[[noreturn]] void i_fail(const char* message);

// The program-wide fatal exit that i_fail ends in. The game installs its own (which shuts
// the game down and shows the refusal); the default prints "FATAL ERROR, ZVE: %s\n" and exits
// with code 1.
using FatalExitFn = void (*)(const char* message);
void i_SetFatalExit(FatalExitFn fn);
[[noreturn]] void i_FatalExit(const char* message);

// Console state: the pixel position of the next cell, the cell metrics and the colours.
struct ConsoleState {
  int x;
  int y;
  int cell_width;
  int line_height;
  int text_color;  // palette index, 10 at start
  int bg_color;    // palette index, set by every video mode
};
extern ConsoleState g_console;

// The shared format buffer: longer output is cut to its 8191 characters.
constexpr size_t kConsoleBufferSize = 8192;

// Sets the metrics from the console font and the cursor to the left margin of the bottom
// line; run when the window opens and after every video mode set.
void i_ResetConsole();

struct ConsoleRect {
  int left, top, right, bottom;  // right and bottom exclusive, as a client rectangle
};
// The console's text and background colours as text mode shows them, whatever palette the
// last picture left (a faded one is all black): a last message stays readable in the window.
void i_ConsoleReadable();

// Tells the player something the game goes on after, as a refusal is shown but without the
// lines reported before it, and with "Press a key." below it while a key can come; the mark is
// noted once the text shows. Without a window it only reports.
void i_ReportUntilKey(const char* mark, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Test seam: the wait for the key of either (null: a key from the keyboard).
void i_SetReportWait(void (*wait)());

// Scrolls the console up one line and clears the bottom line.
void i_ScrollConsole(int line_height, const ConsoleRect& client);
// Draws one character opaque at the cursor and advances; 13 only takes a new line.
void i_EchoChar(int ch);
void i_CursorBack();
// getch with echo.
int getche();
// Line input with echo until Enter; keeps at most size - 1 characters. Returns buffer.
char* lgets(char* buffer, size_t size);
