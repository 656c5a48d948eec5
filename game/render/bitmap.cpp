// Bitmaps: creation, the static header's constructor and freeing.
#include "render/bitmap.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "i32/mfs.h"
#include "render/bitmap_internal.h"
#include "shell/out_of_memory.h"

namespace {

// Allocates each bitmap as a zeroed header block plus a separate zeroed pixel buffer, and releases
// both. Creation builds the block first, because the pixel size comes from its width and flags,
// then points the rows into the buffer. Freeing also takes the bitmap out of the shared globals
// and the linked list, so none keeps a dangling pointer. A case-blind set remembers reported names
// until it is cleared.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
std::set<std::string, CaseLess> g_reported;

}  // namespace

Bitmap* g_bitmap_list = nullptr;
Bitmap* g_grid_bitmap = nullptr;
Bitmap* g_shockwave_frames[kShockwaveFrames] = {};

// 640 row bytes give 10, since 512 is too small and 1024 is enough; 1 or 2 give 1.
int32_t bitmap_row_shift(size_t row_bytes) {
  int32_t s = 1;
  while (s < 62 && (size_t(1) << s) < row_bytes) ++s;
  return s;
}

Bitmap* bitmap_block_new(int width, int height, const char* name, int flags) {
  if (width < 1 || height < 1) return nullptr;
  if (!name) name = "";
  const size_t name_bytes = std::strlen(name) + 1;
  const size_t table_bytes = size_t(height) * sizeof(uint8_t*);
  void* block = std::calloc(1, sizeof(Bitmap) + table_bytes + name_bytes);
  if (!block) {
    out_of_memory("bitmap", __LINE__);
    return nullptr;
  }
  Bitmap* b = static_cast<Bitmap*>(block);
  b->width = width;
  b->height = height;
  b->flags = flags;
  // The pointer table comes straight after the header, where it is aligned; the name needs no
  // alignment and goes last.
  b->rows = reinterpret_cast<uint8_t**>(b + 1);
  b->name = reinterpret_cast<char*>(b->rows + height);
  std::memcpy(b->name, name, name_bytes);
  // Reads width and flags, so both must be set by now.
  const size_t row_bytes = bitmap_row_bytes(b);
  // 256 x 256 one-byte pixels give 0xFFFF.
  b->size_mask = int32_t(row_bytes * size_t(height) - 1);
  b->row_shift = bitmap_row_shift(row_bytes);
  return b;
}

void bitmap_block_set_pixels(Bitmap* b, uint8_t* pixels) {
  const size_t row_bytes = bitmap_row_bytes(b);
  for (int y = 0; y < b->height; ++y) b->rows[y] = pixels + size_t(y) * row_bytes;
}

Bitmap* bitmap_create(int width, int height, const char* name, int flags) {
  Bitmap* b = bitmap_block_new(width, height, name, flags);
  if (!b) return nullptr;
  // calloc checks the product itself, so a size that cannot exist fails here too.
  uint8_t* pixels = static_cast<uint8_t*>(std::calloc(size_t(height), bitmap_row_bytes(b)));
  if (!pixels) {
    std::free(b);
    out_of_memory("bitmap", __LINE__);
    return nullptr;
  }
  bitmap_block_set_pixels(b, pixels);
  return b;
}

void bitmap_construct(Bitmap* bitmap) { *bitmap = Bitmap{}; }

void bitmap_free(Bitmap* bitmap) {
  if (!bitmap) return;
  if (g_grid_bitmap == bitmap) g_grid_bitmap = nullptr;
  for (Bitmap*& frame : g_shockwave_frames)
    if (frame == bitmap) frame = nullptr;
  // Must precede freeing the block, which holds the row table. Without pixels, row 0 is still null
  // from calloc and free does nothing.
  if (bitmap->rows && bitmap->height > 0) std::free(bitmap->rows[0]);
  // Walking the links themselves lets the head be unlinked like any other entry; an unlisted
  // bitmap changes nothing.
  for (Bitmap** link = &g_bitmap_list; *link; link = &(*link)->next) {
    if (*link == bitmap) {
      *link = bitmap->next;
      break;
    }
  }
  std::free(bitmap);
}

bool mfs_library_open(int id) {
  const MfsLibrary* library = Get_Mfs_Lib(id);
  return library && library->file;
}

// After "Rock.pcx", "ROCK.PCX" returns false; null counts as the empty name.
bool report_first_time(const char* name) { return g_reported.insert(name ? name : "").second; }

void report_bad_data_forget() { g_reported.clear(); }
