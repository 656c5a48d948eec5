// The Bitmap: the named image that textured polygons, sprites, planets, clouds, portraits and
// full-screen pictures are drawn from, and the texture cache of the bitmaps loaded by name
// from the resource libraries or loose PCX files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/fixmath.h"

struct v_Pcx;

// Bitmap flags.
constexpr int kBitmapOpaque = 0x04;    // no pixel of value 0: the mapper skips its transparency test
constexpr int kBitmapPlanet = 0x10;    // a planet sphere texture
constexpr int kBitmapCloud = 0x20;     // a cloud texture: each pixel is a brightness level
constexpr int kBitmapTwoBytes = 0xC0;  // either bit: two bytes per pixel (15-bit colour)
constexpr int kBitmap15Bit = 0x40;     // what the loader sets for 15-bit pictures

// One heap block holds the header, then the row table of `height` pointers, then the name.
// The rows of a created bitmap point into one pixel buffer, row bytes apart, which row 0
// owns.
struct Bitmap {
  int32_t width;       // pixels per row
  int32_t height;      // rows
  uint8_t** rows;      // entry i: the first pixel of row i
  int32_t flags;       // kBitmap*
  char* name;          // compared without regard to case
  Bitmap* next;        // the next bitmap of the texture cache
  int32_t size_mask;   // row bytes x height - 1: the texel address mask
  int32_t row_shift;   // the smallest s >= 1 with 2^s >= row bytes
  int32_t spare;       // zero at creation; for the bitmap's users
  Vec3 spare_vector;   // likewise
};

// Bytes of one row: width, or twice it for a 15-bit bitmap.
inline size_t bitmap_row_bytes(const Bitmap* bitmap) {
  return size_t(bitmap->width) * ((bitmap->flags & kBitmapTwoBytes) ? 2 : 1);
}
// The smallest s >= 1 with 2^s >= row bytes.
int32_t bitmap_row_shift(size_t row_bytes);

// The head of the texture cache: every bitmap that texture_load made, newest first.
extern Bitmap* g_bitmap_list;
// Bitmaps that other code keeps, which bitmap_free forgets with the bitmap: the object
// renderer's damage grid (GRIDWORK.PCX) and the eight shockwave frames.
extern Bitmap* g_grid_bitmap;
constexpr int kShockwaveFrames = 8;
extern Bitmap* g_shockwave_frames[kShockwaveFrames];

// A cleared bitmap of that size: one block for the header, the row table and a copy of the
// name, and one pixel buffer. Not in the cache. Null for a size below 1; a failed allocation
// ends the program through out_of_memory.
Bitmap* bitmap_create(int width, int height, const char* name, int flags);
// Clears a static header: every field zero or null.
void bitmap_construct(Bitmap* bitmap);
// Forgets the bitmap wherever the renderer keeps it (damage grid, shockwave frames, the
// cache), frees its pixels through row 0 and frees the block.
void bitmap_free(Bitmap* bitmap);

// The texture cache. A bitmap of that name (any case) is returned as it is, whatever the
// mode. Otherwise the PCX image is looked for in resource libraries 3, 1 and 2, then as a
// loose file, then in the folder that the environment variable OBJTEX names; null when it is
// nowhere (with a test object flown, only the OBJTEX folder is read and a missing texture
// ends the program). Mode 2 keeps the colours and reads the picture's palette into
// g_palette; other modes turn 255 into 159 and 160..254 into 16, the entries of the fog and
// daylight ramps. A name with a ".." component, a drive or a leading separator is found
// nowhere.
Bitmap* texture_load(const char* name, int mode);

// Fill a decoded image (header and a malloc'd pixel buffer that the caller frees with
// v_PcxFree): rows are width bytes, whatever the header's bytes per line, and any version
// is read. With palette_flag the picture's last 768 bytes go into g_palette (shifted to six
// bits for version 5). 1 on success, 0 when the image is not there or its data is bad.
// The record of the first of resource libraries 3, 1 and 2 that holds the name; a
// three-plane record is refused.
int pcx_library_read(const char* name, v_Pcx* image, int palette_flag);
// A file (opened read-only); a three-plane file becomes width x height 15-bit pixels.
int pcx_file_read(const char* path, v_Pcx* image, int palette_flag);
