// The sine table from its definition.
#include "sintab_data.h"

#include <cmath>

#include "tsv_table.h"

// Fills the table by rounding scaled sines, then writes its entries in order as 32-bit words.
void sintab_compute(int32_t table[kSintabEntries]) {
  for (int i = 0; i < kSintabEntries; ++i) {
    double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
    // At i = 512 the product is 2147483648, one more than int32_t can hold.
    table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
  }
}

std::vector<uint8_t> encode_sintab() {
  int32_t table[kSintabEntries];
  sintab_compute(table);
  LeBytes w;
  for (int32_t v : table) w.u32(static_cast<uint32_t>(v));
  return std::move(w.bytes);
}
