// The texture mapper's test fixture: an open frame buffer cleared to the background, the
// tests' view, scrambled colour tables (put back afterwards) and textures made in code.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "gfx/palette.h"
#include "render/bitmap.h"
#include "raster/lanes.h"
#include "render/clipper.h"
#include "render/tmap.h"
#include "tests/game/gfx/clear_frame_fixture.h"
#include "tests/game/render/tmap_reference.h"

namespace tmap_reference {

class Tmap : public ClearFrameTest {
 protected:
  void SetUp() override {
    ClearFrameTest::SetUp();
    clipper_reset();
    g_view_window = kView;
    tmap_reset();
    scrambled_tables();
    clear(kBackground);
  }
  void TearDown() override {
    saved_.restore();
    for (Bitmap* b : bitmaps_) bitmap_free(b);
    tmap_reset();
    lanes_limit(8);
    clipper_reset();
    ClearFrameTest::TearDown();
  }

  // Tables whose row L holds L in every column: a pixel shows the level it was drawn at.
  static void level_tables() {
    for (int r = 0; r < 64; ++r) {
      std::memset(g_shade_table_a[r], r, 256);
      std::memset(g_shade_table_b[r], r, 256);
    }
    link_level_rows();
  }
  template <class Texel>
  Bitmap* texture(int width, int height, int flags, Texel texel) {
    Bitmap* b = bitmap_create(width, height, "test", flags);
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) b->rows[size_t(v)][u] = texel(u, v);
    bitmaps_.push_back(b);
    return b;
  }
  // Texels of no pattern, with or without zeros; each seed another pattern.
  Bitmap* noise_texture(int flags, bool zeros, int width = 64, int height = 64, uint32_t seed = 0) {
    Bitmap* b = texture(width, height, flags, [](int, int) { return uint8_t(0); });
    std::mt19937 rng(seed ? seed : zeros ? 11 : 12);
    for (uint8_t* t = b->rows[0]; t != b->rows[0] + width * height; ++t)
      *t = uint8_t(zeros && rng() % 4 == 0 ? 0 : 1 + rng() % 255);
    return b;
  }

  static void draw(Polygon& p, const Bitmap* t, int32_t shade, int flags, int colour = 0, int glow_level = 0) {
    std::copy(std::begin(p.plane), std::end(p.plane), g_tmap_plane_vertices);
    tmap_polygon(p.list.data(), p.count(), t, g_screen_rows, shade, flags, colour, glow_level);
  }

 private:
  SavedColourTables saved_;
  std::vector<Bitmap*> bitmaps_;
};

}  // namespace tmap_reference
