// The commlink computer: entering and leaving the screen, the career log read from the
// commander's log file, wrapped into lines and shown page by page, its tabs and the clearing
// of the log. The messages of fleet command are in commlink_messages.cpp.
#include "commlink.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "host/hostfile.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/mainloop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"

// Runs one visit to the commlink: commlink_screen takes its state from g_commlink_code, draws the
// log, clears it or hands over to commlink_message, then stays in the event loop until the player
// leaves. Log records are read from disk, split into lines in g_career_log and drawn from
// g_log_position on. The tab, arrow and answer handlers change g_commlink_state while the loop
// runs. Drawing, clearing and the choice of the next screen go by that state, so it must be kept
// in step with what the screen shows.
int g_commlink_state = kCommlinkLog;
TextList* g_career_log = nullptr;
int g_log_position = 0;

namespace {

constexpr int kComTextColour = 250;
constexpr int kComWarningColour = 251;
constexpr int kComSystem = 4;  // the commlink computer among the ship's systems
// The page area.
constexpr int kPageTop = 80;
constexpr int kPageLeft = 45;
constexpr int kPageHeight = 360;
constexpr int kPageWidth = 550;
// A full page of 24 lines at this step takes 336 rows, so it ends at row 416, above the tabs at
// 437.
constexpr int kLineStep = 14;
constexpr int kEmptyLineStep = 7;
// The tabs on the button bar.
constexpr int kTabTop = 437;
constexpr int kTabBottom = 468;
// What a cut line goes on with.
constexpr const char* kContinuation = "    ";

ColourCycle g_com_cycle;

// The pointer is left null, which com_line_exists, last_page_start and draw_log_page take as an
// empty log.
void com_free_log() {
  delete g_career_log;
  g_career_log = nullptr;
}

bool com_line_exists(int index) { return g_career_log && g_career_log->Exists(index); }

// The mouse is still hidden on return; log_tab_click shows it again once the view is drawn.
void com_show(const char* picture) {
  hide_mouse();
  load_screen_background(picture);
}

void com_add_tabs() {
  // commlink_screen adds the tabs after com_log_too_large_question has registered YES and NO, so
  // the clearing is left out while that question stands.
  if (g_commlink_state != kCommlinkLogTooLarge) clear_hotspots(1, 0);
  rect_hotspot(kTabTop, 16, kTabBottom, 79, 1, kLogTab, log_tab_click);
  rect_hotspot(kTabTop, 79, kTabBottom, 137, 1, kStatisticsTab, log_tab_click);
  rect_hotspot(kTabTop, 137, kTabBottom, 202, 1, kClearTab, log_tab_click);
}

void com_log_too_large_question() {
  restore_background(kPageTop, kPageLeft, kPageHeight, kPageWidth);
  select_font(nullptr);
  fg_setcolor(kComTextColour);
  draw_text_centred(190, 320, "WARNING: Log file is getting large. Delete it?");
  text_hotspot_centred(210, 290, "YES", 2, 1, delete_answer_click);
  text_hotspot_centred(210, 350, "NO", 2, 0, delete_answer_click);
  // clear_career_log refuses to work in the log state, so the question needs a state of its own
  // for YES to take effect.
  g_commlink_state = kCommlinkLogTooLarge;
}

// The log view's finishing step: its tabs and arrows, or the malfunction.
void com_log_controls() {
  // draw_log_page draws nothing in this case, so the warning has the page area to itself, without
  // tabs or arrows.
  if (commlink_destroyed()) {
    fg_setcolor(kComWarningColour);
    print_at("The COMMLINK computer is malfunctioning", 50, 106);
    print_at("and cannot be accessed.", 50, 121);
    return;
  }
  com_add_tabs();
  draw_log_arrows();
}

void com_open_log() {
  // The log is wrapped in full even when the question follows, so NO can show it without a second
  // read. An unreadable file counts as 0 bytes and therefore goes to draw_log_page, which shows
  // the line with the reason.
  const int bytes = read_career_log();
  if (bytes < kLogTooLargeBytes) draw_log_page(g_log_position);
  else com_log_too_large_question();
}

// The width in the current font of the first n characters.
int com_width(const char* text, int n) { return fgf_width(text, n); }

}  // namespace

// ---- The list ------------------------------------------------------------------------------

void TextList::Append(const char* text) {
  const std::string copy = text ? text : "";
  // The list frees its texts with delete[], so the copy has to come from new[].
  char* line = new char[copy.size() + 1];
  std::snprintf(line, copy.size() + 1, "%s", copy.c_str());
  list_.Append(line);
  ++lines_;
}

// ---- The screen ----------------------------------------------------------------------------

bool commlink_destroyed() {
  // No ship, or a ship without this system, counts as a working computer.
  if (!g_player_ship) return false;
  const ShipSystem* system = g_player_ship->System(kComSystem);
  return system && system->IsDestroyed();
}

int commlink_screen() {
  com_free_log();
  hide_mouse();
  options_blue_cycle(&g_com_cycle);
  g_screen_cycle = &g_com_cycle;
  g_commlink_state = commlink_argument_state();
  clear_hotspots(1, 1);
  // True for every state but the log, the clear argument included. It is kept because
  // g_commlink_state may change before the menu bar's lock is put back at the end.
  const bool message = g_commlink_state != kCommlinkLog;
  int lock_before = 0;
  uint8_t palette[kScreenPaletteBytes] = {};
  // The picture's colours go into a local array for the fades below; the pointer is reset right
  // after loading so that it never outlives the array.
  g_background_palette = palette;
  if (message) {
    load_screen_background("com-dead.pcx");
    lock_before = menu_bar_lock(1);
  } else {
    load_screen_background("com-log.pcx");
  }
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 32, palette);
  if (commlink_destroyed()) {
    g_palette_filter = palette_filter_red;
    fade_palette(0, kScreenPaletteEntries, 32, palette);
  }
  // The state on entry decides what is drawn, but the lines after that read the global again:
  // com_open_log may have raised the question, clear_career_log goes back to the log, and a
  // verdict has become guilty or innocent.
  const int state = g_commlink_state;
  if (state == kCommlinkLog) com_open_log();
  else if (state == kCommlinkClear) clear_career_log();
  else commlink_message(state);
  if (g_commlink_state == kCommlinkLogTooLarge) com_add_tabs();
  else if (g_commlink_state <= kCommlinkClear) com_log_controls();
  show_mouse();
  const int result = event_loop(kStateScreenCommlink);
  g_palette_filter = nullptr;
  g_screen_cycle = nullptr;
  free_image(&g_screen_background);
  clear_hotspots(1, 1);
  if (message) menu_bar_lock(lock_before);
  com_free_log();
  // An empty code selects the log, so the next visit does not repeat the message and its
  // consequences.
  g_commlink_code[0] = '\0';
  return commlink_next_screen(g_commlink_state, result);
}

// Views and messages that let the career go on restore the return screen, and those that finish it
// choose the end of the game. A state without a case here, such as the arena loss, leaves
// g_active_screen as it stands.
int commlink_next_screen(int state, int result) {
  switch (state) {
    case kCommlinkLog: case kCommlinkReplacement: case kCommlinkHearing: case kCommlinkInnocent:
    case kCommlinkStatistics:
      g_active_screen = g_return_screen;
      break;
    case kCommlinkDestroyed: case kCommlinkKilled: case kCommlinkGuilty: case kCommlinkRetirement:
    case kCommlinkFailure:
      g_active_screen = kScreenEndGame;
      break;
    default:
      break;
  }
  // This also catches a return screen that is itself the end of the game. The loop's result then
  // gives way to 0 and g_loop_exit.
  if (g_active_screen != kScreenEndGame) return result;
  g_loop_exit = kLoopEndGame;
  return 0;
}

void commlink_reset() {
  com_free_log();
  g_commlink_state = kCommlinkLog;
  g_log_position = 0;
  g_com_cycle = ColourCycle{};
}

// ---- The log -------------------------------------------------------------------------------

int read_career_log() {
  com_free_log();
  g_career_log = new TextList;
  g_log_position = 0;
  const std::string path = career_log_path();
  if (path.empty()) return 0;
  std::vector<uint8_t> log;
  const FileRead read = host_read_file(path, &log, save_set_file_most(SetFile::kLog));
  // A log that is there but cannot be read is no empty one: the page says why.
  if (!read.ok() && !read.absent()) {
    wrap_log_record(("THE CAREER LOG CANNOT BE READ: " + host_run_name(path) + ": " + read.reason()).c_str());
    return 0;
  }
  int bytes = 0;
  char record[kLogRecordChars + 1];
  for (size_t at = 0;;) {
    int length = 0;
    // Bytes are widened from unsigned values, so a 0xFF in the file is 255 and is not mistaken for
    // EOF.
    int c = 0;
    // A record without its end within 255 characters is cut there; the rest is the next one.
    while (length < kLogRecordChars && (c = at < log.size() ? log[at++] : EOF) != EOF && c != '\0')
      record[length++] = static_cast<char>(c);
    if (c == EOF) break;  // a record the file ends inside is no record
    record[length] = '\0';
    // The terminator counts only when it was read: "ABC" with its zero adds 4, while a record cut
    // at the limit adds 255.
    bytes += length + (c == '\0' ? 1 : 0);
    wrap_log_record(record);
  }
  g_log_position = last_page_start();
  return bytes;
}

// Adds up character widths until the line passes kLogWrapWidth, then cuts at the last blank seen,
// or at the character that did not fit when there was none. Blanks at the cut are dropped. The
// continuation's four spaces are not measured, so such a line can be that much wider than the
// limit.
void wrap_log_record(const char* text) {
  if (!g_career_log) return;
  const std::string record = text ? text : "";
  const int n = static_cast<int>(record.size());
  bool first = true;
  int start = 0;
  // The body runs once even for an empty record, which gives an empty line; draw_log_page moves
  // down only 7 rows for it instead of 14.
  do {
    const char* rest = record.c_str() + start;
    const int left = n - start;
    int cut = left;
    int last_blank = -1;
    int width = 0;
    for (int i = 0; i < left; ++i) {
      if (rest[i] == ' ') last_blank = i;
      width += com_width(rest + i, 1);
      if (width > kLogWrapWidth) {
        cut = last_blank >= 0 ? last_blank : i;
        break;
      }
    }
    // Every line takes at least one character, or a glyph wider than the page never ends.
    if (cut < 1 && left > 0) cut = 1;
    const std::string piece = record.substr(static_cast<size_t>(start), static_cast<size_t>(cut));
    g_career_log->Append(first ? piece.c_str() : (kContinuation + piece).c_str());
    first = false;
    start += cut;
    if (start < n) {
      while (start < n && record[static_cast<size_t>(start)] == ' ') ++start;
      if (start == n) break;
    }
  } while (start < n);
}

int last_page_start() {
  const int lines = g_career_log ? g_career_log->Lines() : 0;
  // With 50 lines this is 49 / 24 * 24 = 48; with exactly 48 it is 24, so a full last page is not
  // followed by an empty one.
  return lines > 0 ? (lines - 1) / kLogLinesPerPage * kLogLinesPerPage : 0;
}

void draw_log_page(int position) {
  if (commlink_destroyed()) return;
  hide_mouse();
  restore_background(kPageTop, kPageLeft, kPageHeight, kPageWidth);
  select_font(nullptr);
  fg_setcolor(kComTextColour);
  int y = kPageTop;
  for (int k = 0; k < kLogLinesPerPage; ++k) {
    const char* line = g_career_log ? g_career_log->Item(position + k) : nullptr;
    if (!line) break;
    draw_text_left(y, kPageLeft, line);
    y += *line ? kLineStep : kEmptyLineStep;
  }
  show_mouse();
}

void draw_log_arrows() {
  hide_mouse();
  clear_hotspots(2, 1);
  const ScreenImage* up = g_arrow_images[0];
  const ScreenImage* down = g_arrow_images[1];
  // Puts the right edge of the arrows at column 41, just left of the text at 45.
  const int x = 41 - up[1].width;
  const bool log_view = g_commlink_state == kCommlinkLog;
  if (g_log_position > 0 && log_view) image_hotspot(&up[1], 80, x, 2, kLogPageUp, log_tab_click);
  else draw_image(&up[0], 80, x, 1);
  if (com_line_exists(g_log_position + kLogLinesPerPage) && log_view)
    image_hotspot(&down[1], 100, x, 2, kLogPageDown, log_tab_click);
  else draw_image(&down[0], 100, x, 1);
  show_mouse();
}

int log_tab_click(Hotspot* copy) {
  switch (copy->id) {
    case kLogPageUp:
    case kLogPageDown: {
      const int before = g_log_position;
      if (copy->id == kLogPageUp) {
        g_log_position = g_log_position > kLogLinesPerPage ? g_log_position - kLogLinesPerPage : 0;
      } else if (com_line_exists(g_log_position + kLogLinesPerPage)) {
        g_log_position += kLogLinesPerPage;
      }
      // A press that cannot move the page redraws nothing, unless another view was showing and the
      // log has to come back.
      if (g_log_position != before || g_commlink_state != kCommlinkLog) {
        draw_log_page(g_log_position);
        g_commlink_state = kCommlinkLog;
      }
      draw_log_arrows();
      break;
    }
    case kLogTab:
      com_show("com-log.pcx");
      g_commlink_state = kCommlinkLog;
      draw_log_page(g_log_position);
      draw_log_arrows();
      break;
    case kStatisticsTab:
      com_show("com-sta.pcx");
      g_commlink_state = kCommlinkStatistics;
      fg_setcolor(kComTextColour);
      if (g_player_ship) {
        show_record(*g_player_ship, kRecordStatistics, 0, 85, 26, 320);
        show_record(*g_player_ship, kRecordMedals, 0, 85, 344, 610);
      }
      break;
    case kClearTab:
      com_show("com-clr.pcx");
      clear_hotspots(2, 1);
      fg_setcolor(kComTextColour);
      draw_text_left(190, 240, "Delete Commlink log?");
      text_hotspot_centred(190, 400, "YES", 2, 1, delete_answer_click);
      text_hotspot_centred(190, 430, "NO", 2, 0, delete_answer_click);
      g_commlink_state = kCommlinkClear;
      break;
    default:
      break;
  }
  show_mouse();
  return 0;
}

int delete_answer_click(Hotspot* copy) {
  if (copy->id == 1) clear_career_log();
  // Both answers end in the log view by way of a made-up press of its tab, which also replaces the
  // question's picture.
  Hotspot log_tab;
  log_tab.id = kLogTab;
  return log_tab_click(&log_tab);
}

void clear_career_log() {
  // Only a question or the clear argument may delete the log; once the log state is back, a
  // further call does nothing.
  if (g_commlink_state == kCommlinkLog) return;
  const std::string path = career_log_path();
  if (!path.empty()) host_remove(path);
  if (g_career_log) g_career_log->Clear();
  // The day header has to follow the removal of the file, or it would be deleted with the old log.
  if (g_player_ship) g_player_ship->LogDayHeader();
  // The cleared log is the commander's from now on: a game that ends unsaved takes back only
  // what it adds after the clear.
  if (!path.empty()) career_log_keep(career_log_slot());
  read_career_log();
  // read_career_log leaves the position at the last page, while a cleared log is shown from its
  // start.
  g_log_position = 0;
  draw_log_page(0);
  g_commlink_state = kCommlinkLog;
}
