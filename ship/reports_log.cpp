// The commander's career log "<home>\SAVE\PLAYER<slot>.LOG": a sequence of NUL-ended texts
// that only grows. A day header is "[date]"; an event is "    time - heading" and
// "    text"; each entry is closed by the text " ". The player-record screens read it.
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

void put_text(FILE* f, const std::string& text) { std::fwrite(text.c_str(), 1, text.size() + 1, f); }

void close_entry(FILE* f) { put_text(f, " "); }

// The log opened for appending without being created: the events never start a log of
// their own, a day header does.
LogFile open_existing(const std::string& path) {
  LogFile f(host_fopen(path, "r+b"));
  if (f && std::fseek(f.get(), 0, SEEK_END) != 0) f.reset();
  return f;
}

}  // namespace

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
  LogFile f(host_fopen(path, "ab"));
  if (!f) return;
  put_text(f.get(), std::string("[") + date_text(static_cast<uint32_t>(clock)) + "]");
  close_entry(f.get());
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
  put_text(f.get(), std::string("    ") + time_text(static_cast<uint32_t>(clock)) + " - " +
                        (heading ? heading : ""));
  for (int k = 0; k < count; ++k) put_text(f.get(), std::string("    ") + (lines[k] ? lines[k] : ""));
  close_entry(f.get());
}

void PlayerShip::LogEvent(const char* heading, const char* text) { LogEntry(heading, &text, 1); }

void PlayerShip::LogCurrentCommand() {
  LogEvent(PersonTitle(CurrentCommandSource()), CurrentCommandTitle());
}
