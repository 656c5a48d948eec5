// A counting allocator for the benchmarks that check that a frame allocates nothing: every
// operator new of the benchmark program is counted.
#pragma once

// The operator news so far.
long bench_allocations();
