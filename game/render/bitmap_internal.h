// The renderer's own ways of making a bitmap (the block without pixels, and rows pointed into
// a pixel buffer that the bitmap then owns), and the once-only report of refused picture and
// animation data.
#pragma once
#include <cstdint>

#include "render/bitmap.h"

// The block (header, row table, name) with every field set but the rows; null for a size
// below 1; a failed allocation ends the program through out_of_memory.
Bitmap* bitmap_block_new(int width, int height, const char* name, int flags);
// Points the rows into pixels (a malloc block of row bytes x height), row bytes apart.
void bitmap_block_set_pixels(Bitmap* bitmap, uint8_t* pixels);

// True when the resource library of that id is open (a search of a closed one is fatal).
bool mfs_library_open(int id);

// True the first time a name is reported: a bad file that is asked for every frame is
// reported only once.
bool report_first_time(const char* name);
// Forgets which names were reported.
void report_bad_data_forget();
