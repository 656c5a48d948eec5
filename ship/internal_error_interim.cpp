// Interim internal error log.
#include "internal_error_interim.h"

#include <cstdio>

#include "console.h"

// Declared as not returning, so it relies on i_FatalExit to end the program.
void log_internal_error(const char* message) {
  i_fprintf(stderr, "KESTRAVO: %s\n", message);
  i_FatalExit("Internal Error logged in KESTRAVO.LOG");
}
