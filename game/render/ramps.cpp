// Byte and int ramps: the rule lives with the rasterising modules, which the stretch shares.
#include "ramps.h"

#include "raster/raster8.h"

void interpolate_bytes(uint8_t* table, int a, int b, int n) {
  const int count = raster_ramp_byte_count(a, b, n);
  for (int i = 0; i < count; ++i) table[i] = uint8_t(raster_ramp_byte(a, b, n, i));
}

void interpolate_ints(int* table, int a, int b, int n) { raster_ramp_ints(a, b, n, table); }
