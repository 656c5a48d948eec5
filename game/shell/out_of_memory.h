// The program's exit after a failed allocation: the game's shutdown, then "Memory allocation
// failed at %s, line %d" and exit code 10. With a null file it only runs the shutdown and
// returns (the normal end of the game uses it so).
#pragma once
#include <new>

void out_of_memory(const char* source, int line);

// Runs make() (an allocation, with whatever its constructor allocates) and returns its result;
// an allocation that fails anywhere inside goes to out_of_memory(source, line) instead of
// throwing.
template <class Make>
auto allocate_or_exit(const char* source, int line, Make&& make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    out_of_memory(source, line);
    return {};
  }
}
