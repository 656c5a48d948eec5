// The commlink computer (screen 17): the commander's career log page by page with the career
// statistics and the clearing of the log, or one message from fleet command that answers the
// end of a flight (a lost ship, death, a replacement ship, a court martial, retirement, defeat).
#pragma once
#include <cstdint>

#include "hotspots.h"
#include "ship/linkedlist.h"

// The lines of the log are texts of their own, freed with the list.
template <>
struct ListItemDelete<char> {
  void operator()(char* text) const { delete[] text; }
};

// The lines the log view shows, each an owned copy.
class TextList {
 public:
  TextList() = default;
  ~TextList() { Clear(); }
  TextList(const TextList&) = delete;
  TextList& operator=(const TextList&) = delete;

  void Append(const char* text);
  void Clear() {
    list_.Clear();
    lines_ = 0;
  }
  // Line i from 0, or null past the end.
  const char* Item(int i) const { return i >= 0 && i < lines_ ? list_.ItemAt(i) : nullptr; }
  // The head's 16-bit count, and the lines whatever their number.
  uint16_t Count() const { return list_.Count(); }
  int Lines() const { return lines_; }
  bool Exists(int i) const { return i >= 0 && i < lines_; }

 private:
  LinkedList<char> list_;
  int lines_ = 0;
};

// The screen's states: the log, its questions and tabs, and the messages.
enum CommlinkState : int {
  kCommlinkLog = 0,
  kCommlinkClear = 1,
  kCommlinkLogTooLarge = 2,
  kCommlinkDestroyed = 3,
  kCommlinkReplacement = 4,
  kCommlinkKilled = 5,
  kCommlinkHearing = 6,
  kCommlinkVerdict = 7,
  kCommlinkGuilty = 8,
  kCommlinkInnocent = 9,
  kCommlinkRetirement = 10,
  kCommlinkFailure = 11,
  kCommlinkStatistics = 12,
  kCommlinkArenaLoss = 14,
};

// Ids of the log's tabs, arrows and answers.
constexpr int kLogPageUp = 1;
constexpr int kLogPageDown = 2;
constexpr int kLogTab = 5;
constexpr int kStatisticsTab = 6;
constexpr int kClearTab = 7;

constexpr int kLogLinesPerPage = 24;
constexpr int kLogWrapWidth = 500;
constexpr int kLogRecordChars = 255;
// A log this large is shown only after the question whether to delete it.
constexpr int kLogTooLargeBytes = 32768;

// Where the screen stands: its state, the log and the first line shown.
extern int g_commlink_state;
extern TextList* g_career_log;
extern int g_log_position;

int commlink_screen();
// The state g_commlink_code selects; an unknown first letter ends the program.
int commlink_argument_state();
// Reads the current commander's log into a new g_career_log, the position at its last page:
// the bytes read.
int read_career_log();
// Splits one record into the lines of g_career_log.
void wrap_log_record(const char* text);
// The first line of the last page: the largest multiple of 24 at which a line exists.
int last_page_start();
void draw_log_page(int position);
void draw_log_arrows();
int log_tab_click(Hotspot* copy);
int delete_answer_click(Hotspot* copy);
// Whether ship system 4, the commlink computer, is destroyed.
bool commlink_destroyed();
void clear_career_log();
// The court martial's verdict for the number of weeks after the summons, the violations and a
// draw r of 0-29.
bool court_martial_guilty(int weeks, int violations, int r);
// Shows the message of a message state with its consequences; the verdict state decides first.
void commlink_message(int state);
// The screen id after leaving from a state, with the loop's result; sets g_active_screen and,
// when the game ends, g_loop_exit.
int commlink_next_screen(int state, int result);
// The screen as a new run has it.
void commlink_reset();
