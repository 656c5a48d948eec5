// Start-up's links to the player-ship library.
#include "ship/databases.h"
#include "ship/errorlog.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "i32/console.h"
#include "i32/state_marks.h"
#include "startup.h"
#include "startup_links.h"

// Forwards start-up's requests to the ship library and hands it two callbacks. One passes the
// databases' notes on to the debug log, the other shows a career log failure in the window until a
// key is pressed.
int link_read_ini_file() { return read_ini_file(); }
void link_free_ini_settings() { free_ini_settings(); }
namespace {
// The log is looked up for every line, so the sink can stay installed while no log is open; the
// line is then dropped.
void idx_note_to_debug_log(const char* line) {
  if (FILE* log = debug_log(1)) i_fprintf(log, "%s\n", line);
}
void career_log_failure_to_window(CareerLogFault fault, const std::string& failure) {
  if (fault == CareerLogFault::kNotRead)
    i_ReportUntilKey(kStateLogNotRead,
                     "THE CAREER LOG CANNOT BE READ: %s.\n"
                     "It is left as it is.\n",
                     failure.c_str());
  else
    i_ReportUntilKey(kStateLogNotWritten,
                     "THE CAREER LOG WAS NOT WRITTEN: %s.\n"
                     "The game goes on; what happens is not kept in the log until it can be written.\n",
                     failure.c_str());
}
}  // namespace

// Only registers the callback; nothing is shown until the ship library calls it with a failure.
void link_tell_career_log_failures() { set_career_log_failure_teller(career_log_failure_to_window); }

// The databases' lines about odd records go to the debug log with the library they come from.
void link_set_idx_library(int library) {
  g_idx_library = library;
  set_idx_note_sink(idx_note_to_debug_log);
}
void link_free_databases() { PlayerShip::FreeDatabases(); }
void link_set_frontend_fatal_hook(void (*fn)(const char* message)) { set_frontend_fatal_hook(fn); }
