// The commander's career log "<home>\SAVE\PLAYER<slot>.LOG": a sequence of NUL-ended texts
// that only grows. A day header is "[date]"; an event is "    time - heading" and
// "    text"; each entry is closed by the text " ". The player-record screens read it.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "bundles.h"
#include "datetext.h"
#include "host/hostfile.h"
#include "inifile.h"
#include "playership.h"
#include "setupcfg.h"

namespace {

using LogFile = std::unique_ptr<FILE, HostFileCloser>;

bool g_log_failure_told[2] = {};
CareerLogFailureFn g_log_failure_teller = nullptr;

bool put_text(FILE* f, const std::string& text) {
  return std::fwrite(text.c_str(), 1, text.size() + 1, f) == text.size() + 1;
}

bool close_entry(FILE* f) { return put_text(f, " "); }

// A log that cannot be written is told once a run, so that a game goes on without a message at
// every entry.
void tell_not_written(const std::string& path, int error) {
  tell_career_log_fault(CareerLogFault::kNotWritten, host_run_failure_text(path, error ? error : EIO));
}

// Tells the failure unless the entry's texts were written and reach the file.
void finish(FILE* f, bool written, const std::string& path) {
  if (!written || std::fflush(f) != 0) tell_not_written(path, errno);
}

// The log opened for appending without being created: the events never start a log of
// their own, a day header does.
LogFile open_existing(const std::string& path) {
  LogFile f(host_fopen(path, "r+b"));
  if (f && std::fseek(f.get(), 0, SEEK_END) != 0) f.reset();
  return f;
}

}  // namespace

void set_career_log_failure_teller(CareerLogFailureFn teller) { g_log_failure_teller = teller; }

void career_log_reset_told() { g_log_failure_told[0] = g_log_failure_told[1] = false; }

void tell_career_log_fault(CareerLogFault fault, const std::string& failure) {
  bool& told = g_log_failure_told[fault == CareerLogFault::kNotRead ? 1 : 0];
  if (told) return;
  told = true;
  if (g_log_failure_teller) g_log_failure_teller(fault, failure);
}

int career_log_slot() {
  // The arena's commander has no career: his log is that of no commander's slot (99), which
  // the main menu deletes, and never the career log of the commander who played last.
  if (g_player_ship && g_player_ship->assignment == kAssignmentArena) return kNoCommanderSlot;
  return g_settings[kSettingProfileSlot];
}

std::string career_log_path() { return g_home_dir ? career_log_path(career_log_slot()) : std::string(); }

void PlayerShip::LogDayHeader() {
  const std::string path = career_log_path();
  if (path.empty()) return;
  // A new home has no save folder yet: the first entry of its first commander makes it.
  host_make_directory(save_folder_path());
  LogFile f(host_fopen(path, "ab"));
  if (!f) return tell_not_written(path, errno);
  errno = 0;
  const bool written = put_text(f.get(), std::string("[") + date_text(static_cast<uint32_t>(clock)) + "]");
  finish(f.get(), written && close_entry(f.get()), path);
}

void PlayerShip::LogEntry(const char* heading, const char* const* lines, int count) {
  const std::string path = career_log_path();
  if (path.empty()) return;
  LogFile f = open_existing(path);
  if (!f) {
    LogDayHeader();
    f = open_existing(path);
    if (!f) return;
  }
  errno = 0;
  bool written = put_text(f.get(), std::string("    ") + time_text(static_cast<uint32_t>(clock)) + " - " +
                                       (heading ? heading : ""));
  for (int k = 0; k < count; ++k)
    written = written && put_text(f.get(), std::string("    ") + (lines[k] ? lines[k] : ""));
  finish(f.get(), written && close_entry(f.get()), path);
}

void PlayerShip::LogEvent(const char* heading, const char* text) { LogEntry(heading, &text, 1); }

void PlayerShip::LogCurrentCommand() {
  LogEvent(PersonTitle(CurrentCommandSource()), CurrentCommandTitle());
}
