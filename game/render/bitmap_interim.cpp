// Interim bitmap cache until the renderer's texture cache exists: bitmaps are plain heap
// records that nothing else keeps track of.
#include "bitmap.h"

#include <memory>

#include "shell/out_of_memory.h"

Bitmap* bitmap_create(int width, int height, const char* name, int flags) {
  if (width < 1 || height < 1) return nullptr;
  return allocate_or_exit("bitmap", __LINE__, [&] {
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->name = name ? name : "";
    b->flags = flags;
    const size_t row_bytes = size_t(width) * ((flags & kBitmapTwoBytes) ? 2 : 1);
    b->pixels.assign(row_bytes * size_t(height), 0);
    b->size_mask = int32_t(b->pixels.size() - 1);
    b->row_shift = 1;
    while ((size_t(1) << b->row_shift) < row_bytes) ++b->row_shift;
    b->rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) b->rows[size_t(y)] = b->pixels.data() + size_t(y) * row_bytes;
    return b.release();
  });
}

void bitmap_free(Bitmap* bitmap) { delete bitmap; }
