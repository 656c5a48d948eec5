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
    b->pixels.assign(size_t(width) * size_t(height), 0);
    b->rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) b->rows[size_t(y)] = b->pixels.data() + size_t(y) * size_t(width);
    return b.release();
  });
}

void bitmap_free(Bitmap* bitmap) { delete bitmap; }
