// The image record of the texture and animation cache, as far as the frame buffer's copy and
// resample calls and the texture mapper use it: size, name, flags, a table of row pointers
// into one pixel block, and the address mask and row shift of the mapper's texel fetch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Bitmap flags.
constexpr int kBitmapOpaque = 0x04;    // no pixel of value 0: the mapper skips its transparency test
constexpr int kBitmapCloud = 0x20;     // a cloud texture: each pixel is a brightness level
constexpr int kBitmapTwoBytes = 0xC0;  // either bit: two bytes per pixel (15-bit colour)

struct Bitmap {
  int width = 0;
  int height = 0;                 // row count
  std::vector<uint8_t*> rows;     // one pointer per row, row bytes apart
  std::string name;
  int flags = 0;
  int32_t size_mask = 0;          // row bytes x height - 1: the texel address mask
  int32_t row_shift = 0;          // the smallest s >= 1 with 2^s >= row bytes
  std::vector<uint8_t> pixels;    // the rows, contiguous from the first
};

// A cleared bitmap of that size with its row table; null for a size below 1.
Bitmap* bitmap_create(int width, int height, const char* name, int flags);

// Forgets the bitmap and frees its pixels and header.
void bitmap_free(Bitmap* bitmap);
