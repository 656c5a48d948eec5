#include "crt.h"

namespace {
uint32_t g_crt_rand_state = 1;  // the run time starts as if srand(1) had been called
}

void crt_srand(uint32_t seed) { g_crt_rand_state = seed; }

int crt_rand() {
  g_crt_rand_state = g_crt_rand_state * 214013u + 2531011u;
  return static_cast<int>((g_crt_rand_state >> 16) & 0x7fff);
}

uint32_t crt_rand_state() { return g_crt_rand_state; }
