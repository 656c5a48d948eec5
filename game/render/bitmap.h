// The image record of the texture and animation cache, as far as the frame buffer's copy and
// resample calls use it: size, name, flags and a table of row pointers into one pixel block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Bitmap {
  int width = 0;
  int height = 0;                 // row count
  std::vector<uint8_t*> rows;     // one pointer per row, width bytes of palette indices each
  std::string name;
  int flags = 0;
  std::vector<uint8_t> pixels;    // the rows, contiguous from the first
};

// A cleared bitmap of that size with its row table; null for a size below 1.
Bitmap* bitmap_create(int width, int height, const char* name, int flags);

// Forgets the bitmap and frees its pixels and header.
void bitmap_free(Bitmap* bitmap);
