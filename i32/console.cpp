#include "console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <deque>
#include <string>

#include "host/hostdisplay.h"
#include "host/hostmsgbox.h"
#include "host/hostwindow.h"
#include "host/scripted_input.h"
#include "host/hosttext.h"
#include "input.h"
#include "video.h"
#include "winmain.h"

ConsoleState g_console = {
    kHostTextMetrics.cell_width,
    kDisplayDefaultHeight - kHostTextMetrics.line_height - 8,
    kHostTextMetrics.cell_width,
    kHostTextMetrics.line_height,
    10,
    0,
};

namespace {

FatalExitFn g_fatal_exit = nullptr;
void (*g_report_wait)() = nullptr;

// How long a refusal's wait for a key sleeps between looks.
constexpr uint32_t kRefusalPollMs = 10;

// Shared by every call; vsnprintf keeps long output inside it.
char g_format_buffer[kConsoleBufferSize];

// The last lines reported, for a refusal to show again; a line may be reported in pieces.
std::deque<std::string> g_reports;
std::string g_report_pending;

void keep_reported(const char* text) {
  g_report_pending += text;
  size_t start = 0;
  for (size_t end; (end = g_report_pending.find('\n', start)) != std::string::npos; start = end + 1) {
    if (g_reports.size() == kReportsKept) g_reports.pop_front();
    g_reports.push_back(g_report_pending.substr(start, end - start));
  }
  g_report_pending.erase(0, start);
  if (g_report_pending.size() > kConsoleBufferSize) g_report_pending.clear();
}

// Every line of the logging calls is a mark that a scripted run can wait for; a line may be
// written in pieces.
void mark_lines(const char* text) {
  if (!host_scripted_input_takes_marks()) return;
  static std::string pending;
  pending += text;
  size_t start = 0;
  for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
    host_scripted_input_mark(pending.substr(start, end - start).c_str());
  pending.erase(0, start);
  if (pending.size() > kConsoleBufferSize) {
    host_scripted_input_mark(pending.c_str());
    pending.clear();
  }
}

int format(const char* fmt, va_list ap) {
  const int n = std::vsnprintf(g_format_buffer, sizeof g_format_buffer, fmt, ap);
  if (n < 0) {
    g_format_buffer[0] = 0;
    return 0;
  }
  mark_lines(g_format_buffer);
  return std::min(n, static_cast<int>(sizeof g_format_buffer) - 1);
}

bool console_open() { return host_window_exists(g_main_window); }

ConsoleRect client_rect() {
  int w = 0, h = 0;
  host_client_size(g_main_window, &w, &h);
  return ConsoleRect{0, 0, w, h};
}

// The text with each line broken at its last blank before the console's right edge, so that
// no word is cut in two; a word longer than a line is left to the console's own wrap.
std::string word_wrapped(const std::string& text) {
  const int cw = std::max(g_console.cell_width, 1);
  // The console takes a new line once a character reaches the last cell but one.
  const size_t columns = static_cast<size_t>(std::max((client_rect().right - 2 * cw) / cw - 1, 1));
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (line.size() > columns) {
      const size_t blank = line.rfind(' ', columns);
      if (blank == std::string::npos || blank == 0) break;
      out += line.substr(0, blank) + '\n';
      line.erase(0, blank + 1);
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

int bottom_line_y(const ConsoleRect& client) { return client.bottom - g_console.line_height - 8; }

void new_line(const ConsoleRect& client) {
  i_ScrollConsole(g_console.line_height, client);
  g_console.x = g_console.cell_width;
  g_console.y = bottom_line_y(client);
}

void draw_text(const char* text) {
  const ConsoleRect client = client_rect();
  const int cw = std::max(g_console.cell_width, 1);
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      new_line(client);
    } else if (c == '\t') {
      // Tab stops every 8 cells from the left margin; a tab at a stop does not move.
      while ((g_console.x - cw) % (8 * cw) != 0) {
        g_console.x += cw;
        if (g_console.x >= client.right - cw) new_line(client);
      }
    } else {
      host_text_draw_char(g_console.x, g_console.y, c, static_cast<uint8_t>(g_console.text_color), -1);
      g_console.x += cw;
      if (g_console.x >= client.right - cw) new_line(client);
    }
  }
  host_display_present();
}

size_t write_out(FILE* stream, int n) {
  const size_t written = std::fwrite(g_format_buffer, 1, static_cast<size_t>(n), stream);
  std::fflush(stream);
  return written;
}

// Test facility: with VORK_CONSOLE_ECHO set, text drawn into the window also goes to the
// terminal stream, so that runs of the program can be checked from outside.
void echo_to_terminal(FILE* stream, int n) {
  static const bool echo = std::getenv("VORK_CONSOLE_ECHO") != nullptr;
  if (echo) write_out(stream, n);
}

}  // namespace

int i_printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = format(fmt, ap);
  va_end(ap);
  if (!console_open()) return static_cast<int>(write_out(stdout, n));
  draw_text(g_format_buffer);
  echo_to_terminal(stdout, n);
  return n;
}

int i_fprintf(FILE* stream, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = i_vfprintf(stream, fmt, ap);
  va_end(ap);
  return n;
}

int i_vfprintf(FILE* stream, const char* fmt, va_list ap) {
  if (!stream) return 0;
  const int n = format(fmt, ap);
  if ((stream == stdout || stream == stderr) && console_open()) {
    draw_text(g_format_buffer);
    echo_to_terminal(stream, n);
    return n;
  }
  write_out(stream, n);
  return n;
}

namespace {

int report(const char* fmt, va_list ap) {
  const int n = format(fmt, ap);
  if (console_open()) draw_text(g_format_buffer);
  write_out(stderr, n);
  return n;
}

}  // namespace

int i_report(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = report(fmt, ap);
  va_end(ap);
  keep_reported(g_format_buffer);
  return n;
}

void i_ForgetReports() {
  g_reports.clear();
  g_report_pending.clear();
}

int i_ReportsKept() { return static_cast<int>(g_reports.size()); }

const char* i_ReportKept(int index) {
  return index >= 0 && index < i_ReportsKept() ? g_reports[static_cast<size_t>(index)].c_str() : "";
}

namespace {

// What a refusal and a word until a key share: in the window, the text on a clean page (what the
// game drew, and start-up's lines, would hide it) in the console's colours made readable, after
// the lines kept when with_reports; the text on the standard error stream too. Then, while a key
// can still come, the prompt and a wait for a key typed after the text.
void show_until_key(const std::string& said, const char* mark, const char* prompt, bool with_reports) {
  const bool shown = console_open();
  if (shown) {
    host_display_fill_rect(0, 0, host_display_width() - 1, host_display_height() - 1,
                           static_cast<uint8_t>(g_console.bg_color));
    i_ResetConsole();
    i_ConsoleReadable();
    if (with_reports)
      for (const std::string& line : g_reports) draw_text(word_wrapped(line + "\n").c_str());
    draw_text(word_wrapped(said).c_str());
  }
  std::fputs(said.c_str(), stderr);
  std::fflush(stderr);
  if (g_report_wait) {
    host_scripted_input_mark(mark);
    g_report_wait();
    return;
  }
  // Without a window nobody reads it there, and no key comes.
  if (!shown || !host_key_can_come()) return;
  draw_text(prompt);
  // Keys typed before the text do not count.
  while (kbhit()) getch();
  host_scripted_input_mark(mark);
  for (;;) {
    if (kbhit()) {
      getch();
      return;
    }
    if (!host_key_can_come()) return;
    host_wait_message(kRefusalPollMs);
  }
}

std::string with_new_line(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

}  // namespace

void i_ShowRefusal(const char* text, int exit_code, const char* mark) {
  const std::string said = with_new_line(text ? text : "");
  if (!console_open()) {
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    host_show_message_box("FATAL ERROR:", said.c_str());
    return;
  }
  mark_lines(said.c_str());
  // The close box ends the wait as a key does, and the program with the refusal's code.
  const int close_code = g_close_exit_code;
  g_close_exit_code = exit_code;
  show_until_key(said, mark ? mark : kStateRefusal, "Press a key to end.\n", true);
  g_close_exit_code = close_code;
  keep_reported(said.c_str());
}

void i_ResetConsole() {
  const HostTextMetrics m = host_text_metrics();
  g_console.cell_width = m.cell_width;
  g_console.line_height = m.line_height;
  int h = host_display_height();
  if (console_open()) h = client_rect().bottom;
  g_console.x = g_console.cell_width;
  g_console.y = h - g_console.line_height - 8;
}

void i_ConsoleReadable() {
  for (const int entry : {g_console.text_color, g_console.bg_color}) {
    const HostRgb colour = host_text_palette_colour(entry);
    host_display_set_palette(entry, 1, &colour);
  }
  host_display_present();
}

void i_ReportUntilKey(const char* mark, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  format(fmt, ap);
  va_end(ap);
  show_until_key(with_new_line(g_format_buffer), mark, "Press a key.\n", false);
}

void i_SetReportWait(void (*wait)()) { g_report_wait = wait; }

void i_ScrollConsole(int line_height, const ConsoleRect& client) {
  const int w = host_display_width();
  const int h = host_display_height();
  host_display_copy_rect(0, line_height, w, h - line_height - 1, 0, 0);
  v_RectSolid(0, client.bottom - line_height - 8, client.right - 2, client.bottom, g_console.bg_color);
}

void i_EchoChar(int ch) {
  const ConsoleRect client = client_rect();
  if (ch != 13) {
    host_text_draw_char(g_console.x, g_console.y, static_cast<unsigned char>(ch),
                        static_cast<uint8_t>(g_console.text_color), g_console.bg_color);
    g_console.x += g_console.cell_width;
  }
  if (ch == 13 || g_console.x >= client.right - g_console.cell_width) new_line(client);
  host_display_present();
}

void i_CursorBack() {
  if (g_console.x > g_console.cell_width) g_console.x -= g_console.cell_width;
}

int getche() {
  const int c = getch();
  i_EchoChar(c);
  return c;
}

char* lgets(char* buffer, size_t size) {
  if (!buffer || size == 0) return buffer;
  size_t len = 0;
  buffer[0] = 0;
  i_EchoChar('_');
  i_CursorBack();
  for (;;) {
    const int c = getch();
    if (c == 13) break;
    if (c == 0) continue;
    if (c == 8) {
      if (len > 0) {
        buffer[--len] = 0;
        i_EchoChar(' ');
        i_CursorBack();
        i_CursorBack();
        i_EchoChar('_');
        i_CursorBack();
      }
      continue;
    }
    if (len + 1 >= size) continue;  // full: further characters are not taken
    i_EchoChar(c);
    i_EchoChar('_');
    i_CursorBack();
    buffer[len++] = static_cast<char>(c);
    buffer[len] = 0;
  }
  i_EchoChar(13);
  return buffer;
}

void i_SetFatalExit(FatalExitFn fn) { g_fatal_exit = fn; }

void i_FatalExit(const char* message) {
  if (g_fatal_exit) g_fatal_exit(message);
  i_fprintf(stderr, "FATAL ERROR, ZVE: %s\n", message);
  // Drawn text vanishes with the window: keep a copy on the terminal.
  if (console_open()) std::fprintf(stderr, "FATAL ERROR, ZVE: %s\n", message);
  std::exit(1);
}

void i_fail(const char* message) {
  win_ReleaseDirectDrawObjects();
  if (!g_fatal_exit) host_message_box("FATAL ERROR:", message);
  i_FatalExit(message);
}
