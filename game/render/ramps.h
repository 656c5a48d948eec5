// Evenly stepped integer ramps: the colour-table builders fill their table rows with the byte
// ramp, the daylight sky and the image scaler take their positions from the int ramp.
#pragma once
#include <cstdint>

// n bytes from a to b: table[0] = a, table[n - 1] = b. For n below 3 only table[0] = a is
// written, and for n = 2 also table[1] = b.
void interpolate_bytes(uint8_t* table, int a, int b, int n);

// n + 1 ints of an n-step ramp: table[0] = a, table[n] = b (the table holds n + 1 entries).
// For n below 3 only table[0] = a is written, and for n = 2 also table[1] = b.
void interpolate_ints(int* table, int a, int b, int n);
