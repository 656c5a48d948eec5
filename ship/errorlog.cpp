/*
 * Records an error and ends the program: the message goes to the log and the report, then a fixed
 * notice passes through the installed hook, if any, to stderr and exit code 1.
 */
#include "errorlog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/hostfile.h"
#include "i32/console.h"

namespace {
FrontendFatalFn g_frontend_fatal = nullptr;
}

void set_frontend_fatal_hook(FrontendFatalFn fn) { g_frontend_fatal = fn; }

void ship_frontend_fatal(const char* message) {
  if (g_frontend_fatal) g_frontend_fatal(message);
  std::fprintf(stderr, "FATAL ERROR, FRONTEND: %s\n", message);
  std::exit(1);
}

void log_internal_error(const char* message) {
  if (host_file_size(kInternalLogName) > kInternalLogLimit) host_remove(kInternalLogName);
  {
    // The inner block releases the log before the exit, which would not run this destructor.
    std::unique_ptr<FILE, HostFileCloser> log(host_fopen(kInternalLogName, "a"));
    if (log) {
      std::fprintf(log.get(), "KESTRAVO: %s\n", message ? message : "");
      std::fflush(log.get());
    }
  }
  // The fatal exit names only the log; the player sees the logged line here as well.
  i_report("KESTRAVO: %s\n", message ? message : "");
  ship_frontend_fatal("Internal Error logged in KESTRAVO.LOG");
}
