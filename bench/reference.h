// Pairs each benchmark with its reference, the plain loop of the same output it is read
// against; the benchmark program runs a filtered benchmark's reference beside it and ends
// with a table of the pairs' CPU times and ratios, each beside the bound it is held to.
#pragma once

// Registers the pair at start-up. benchmark names a benchmark, whose every case is read
// against the reference, or one case of it ("BM_Name/case"). bound is the most the ratio may
// be (0: a figure only reported). Used through BENCHMARK_BESIDE.
int bench_beside(const char* benchmark, const char* reference, double bound = 0);

#define BENCH_JOIN_(a, b) a##b
#define BENCH_JOIN(a, b) BENCH_JOIN_(a, b)
// BENCHMARK_BESIDE(BM_Name, BM_Reference) or BENCHMARK_BESIDE(BM_Name/case, BM_Reference, bound).
#define BENCHMARK_BESIDE(benchmark, reference, ...) \
  [[maybe_unused]] const int BENCH_JOIN(bench_beside_, __COUNTER__) = \
      bench_beside(#benchmark, #reference __VA_OPT__(, ) __VA_ARGS__)
