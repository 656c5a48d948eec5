// The benchmark program's operator new and delete, counting every allocation.
#include "allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
// Out of line, so that the compiler does not pair a new it sees with this free.
[[gnu::noinline]] void release(void* p) { std::free(p); }
}  // namespace

long bench_allocations() { return g_allocations.load(); }

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
