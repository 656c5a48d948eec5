// Interim internal error log of the player-ship library: reports the message and ends the
// program. Replaced by the log that writes KESTRAVO.LOG.
#pragma once

[[noreturn]] void log_internal_error(const char* message);
