// The C run-time's random generator as the game relies on it: a linear congruential
// generator whose sequence is part of the game's behaviour, so glibc's rand() is never used.
#pragma once
#include <cstdint>

constexpr int kCrtRandMax = 32767;

// srand(s): the state becomes s.
void crt_srand(uint32_t seed);
// rand(): state = state * 214013 + 2531011; returns bits 16-30 of the new state.
int crt_rand();
// The raw state, for tests and save games.
uint32_t crt_rand_state();
