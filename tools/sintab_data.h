// The data builder's sine table "sintab": 513 little-endian int32, entry i the sine of
// i/512 of a quarter turn in 1.31 fixed point (rounded, the last entry saturated).
#pragma once
#include <cstdint>
#include <vector>

constexpr int kSintabEntries = 513;

void sintab_compute(int32_t table[kSintabEntries]);
std::vector<uint8_t> encode_sintab();
