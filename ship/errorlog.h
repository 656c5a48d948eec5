// The internal error log of the player-ship library: an error that the library cannot go on
// from is appended to KESTRAVO.LOG in the working directory, and the program then ends
// through the front end's fatal exit.
#pragma once

constexpr const char* kInternalLogName = "KESTRAVO.LOG";
// A log grown beyond this many bytes is started afresh at the next error.
constexpr long long kInternalLogLimit = 16384;

// The front end's fatal exit, installed by the game (which shuts down first). The default
// prints "FATAL ERROR, FRONTEND: %s" to stderr and exits with code 1. A hook that returns
// is followed by that default.
using FrontendFatalFn = void (*)(const char* message);
void set_frontend_fatal_hook(FrontendFatalFn fn);
[[noreturn]] void ship_frontend_fatal(const char* message);

// Deletes KESTRAVO.LOG when it is larger than 16384 bytes, appends "KESTRAVO: <message>\n",
// prints that line as a report, then ends through the front end's fatal exit with
// "Internal Error logged in KESTRAVO.LOG".
[[noreturn]] void log_internal_error(const char* message);
