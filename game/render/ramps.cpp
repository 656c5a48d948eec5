// Byte and int ramps.
#include "ramps.h"

#include "raster/raster8.h"

void interpolate_bytes(uint8_t* table, int a, int b, int n) {
  if (n < 3) {
    table[0] = uint8_t(a);
    if (n == 2) table[1] = uint8_t(b);
    return;
  }
  for (int i = 0; i < n; ++i) table[i] = uint8_t(raster_ramp_value(a, b, i, n - 1));
}

void interpolate_ints(int* table, int a, int b, int n) {
  if (n < 3) {
    table[0] = a;
    if (n == 2) table[1] = b;
    return;
  }
  for (int i = 0; i <= n; ++i) table[i] = raster_ramp_value(a, b, i, n);
}
