// Bitmaps: the texel fields and the block layout of a created bitmap, and what bitmap_free
// forgets with it.
#include "render/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The texel fetch's mask is the buffer size - 1 and its row shift the smallest s >= 1 with
// 2^s >= the row's bytes (two per pixel for 15-bit bitmaps). Rows are row bytes apart in one
// cleared buffer; the row table and the name follow the header in its block.
TEST(BitmapCreate, TexelFieldsAndLayout) {
  struct Row {
    int width, height, flags;
    int32_t mask, shift;
  };
  const Row rows[] = {{64, 64, 0, 4095, 6}, {1, 1, 0, 0, 1}, {2, 3, 0, 5, 1}, {100, 10, 0, 999, 7},
                      {128, 2, kBitmapOpaque, 255, 7}, {64, 4, 0x40, 511, 7}, {5, 2, 0x80, 19, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " flags " << r.flags);
    Bitmap* b = bitmap_create(r.width, r.height, "Plate", r.flags);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size_mask, r.mask);
    EXPECT_EQ(b->row_shift, r.shift);
    EXPECT_EQ(b->flags, r.flags);
    const size_t row_bytes = (size_t(r.mask) + 1) / size_t(r.height);
    EXPECT_EQ(bitmap_row_bytes(b), row_bytes);
    for (int y = 0; y < r.height; ++y) EXPECT_EQ(b->rows[y], b->rows[0] + size_t(y) * row_bytes);
    for (size_t i = 0; i <= size_t(r.mask); ++i) ASSERT_EQ(b->rows[0][i], 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b->rows), reinterpret_cast<uint8_t*>(b + 1));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b->name), reinterpret_cast<uint8_t*>(b->rows + r.height));
    EXPECT_STREQ(b->name, "Plate");
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->spare, 0);
    EXPECT_EQ(b->spare_vector.z, 0);
    bitmap_free(b);
  }
  EXPECT_EQ(bitmap_create(0, 5, "none", 0), nullptr);
  EXPECT_EQ(bitmap_create(5, -1, "none", 0), nullptr);
}

TEST(BitmapConstruct, ClearsEveryField) {
  Bitmap b;
  std::memset(static_cast<void*>(&b), 0xA5, sizeof b);
  bitmap_construct(&b);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.rows, nullptr);
  EXPECT_EQ(b.name, nullptr);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.row_shift, 0);
  EXPECT_EQ(b.spare_vector.x, 0);
}

// bitmap_free unlinks from the head, the middle and the tail of the cache, frees a bitmap the
// cache never held, and clears the grid bitmap and every shockwave slot that point to it.
TEST(BitmapFree, UnlinksAndForgetsItsHolders) {
  Bitmap* const kept = g_bitmap_list;  // what earlier tests cached, given back at the end
  Bitmap* a = bitmap_create(2, 2, "A", 0);
  Bitmap* b = bitmap_create(2, 2, "B", 0);
  Bitmap* c = bitmap_create(2, 2, "C", 0);
  Bitmap* d = bitmap_create(2, 2, "D", 0);
  Bitmap* loose = bitmap_create(2, 2, "loose", 0);
  d->next = c;
  c->next = b;
  b->next = a;
  g_bitmap_list = d;
  auto names = [] {
    std::string s;
    for (const Bitmap* x = g_bitmap_list; x; x = x->next) s += x->name;
    return s;
  };
  g_grid_bitmap = c;
  g_shockwave_frames[0] = c;
  g_shockwave_frames[5] = c;
  g_shockwave_frames[6] = b;
  bitmap_free(c);
  EXPECT_EQ(names(), "DBA");
  EXPECT_EQ(g_grid_bitmap, nullptr);
  EXPECT_EQ(g_shockwave_frames[0], nullptr);
  EXPECT_EQ(g_shockwave_frames[5], nullptr);
  EXPECT_EQ(g_shockwave_frames[6], b);
  bitmap_free(d);
  EXPECT_EQ(names(), "BA");
  bitmap_free(a);
  EXPECT_EQ(names(), "B");
  bitmap_free(loose);
  EXPECT_EQ(names(), "B");
  bitmap_free(b);
  EXPECT_EQ(g_bitmap_list, nullptr);
  EXPECT_EQ(g_shockwave_frames[6], nullptr);
  bitmap_free(nullptr);
  g_bitmap_list = kept;
}

}  // namespace
