// The renderer's integer ramps, which the colour tables, the daylight sky, the interference
// effect and the image stretch take their steps from. d = |b - a|, s its sign:
//   n <= 1: a;  n = 2: a, b;  d = 0: copies of a;
//   d < n: the nearest-integer line from a to b (d = n: a, a + s, a + 2s, ...);
//   n < d < 2n: a walk along the values from both ends, first and last step exactly 1;
//   d >= 2n: n samples spread evenly over the inclusive range a..b (b itself not written).
// Values are worked out from the nearer end, so a ramp reads the same from either end.
#pragma once
#include <cstdint>

// n bytes from a toward b: table[n - 1] = b, except that d = n gives a .. b - s and d >= 2n
// the n samples. Writes one byte for n <= 1.
void interpolate_bytes(uint8_t* table, int a, int b, int n);

// n + 1 ints from a to b (table[n] = b), or only n when d >= 2n; one for n <= 1, two for
// n = 2. The table must hold n + 1 entries.
void interpolate_ints(int* table, int a, int b, int n);
