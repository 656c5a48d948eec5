// Interim until start-up and shutdown exist: reports and exits without a shutdown.
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "out_of_memory.h"

void out_of_memory(const char* source, int line) {
  i_fprintf(stderr, "Memory allocation failed at %s, line %d\n", source, line);
  std::exit(10);
}
