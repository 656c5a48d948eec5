// Pairs each benchmark with its reference, the plain loop of the same output it is read
// against; the benchmark program runs a filtered benchmark's reference beside it and ends
// with a table of the pairs' CPU times and ratios.
#pragma once

// Registers the pair at start-up; used through BENCHMARK_BESIDE.
int bench_beside(const char* benchmark, const char* reference);

#define BENCHMARK_BESIDE(benchmark, reference) \
  [[maybe_unused]] const int benchmark##_beside = bench_beside(#benchmark, #reference)
