// Shared by the scene frame and region renderer tests: colour tables that keep every colour as
// it is (so a face of colour c shows c whatever its shade), the frames the present hook
// catches, and the camera of draw_all for an eye at the origin looking along world x.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "raster/fixmath.h"
#include "tests/game/render/tmap_reference.h"

using tmap_reference::SavedColourTables;

// Every row of the shade, fog and brightness tables maps a colour to itself.
inline void identity_colour_tables() {
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 256; ++c)
      g_shade_table_a[r][c] = g_shade_table_b[r][c] = g_brightness_table[r][c] = static_cast<uint8_t>(c);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      g_level_rows_a[i][j] = g_shade_table_a[std::max(i, j)];
      g_level_rows_b[i][j] = g_shade_table_b[std::max(i, j)];
      g_level_rows_min_b[i][j] = g_shade_table_b[std::min(i, j)];
    }
}

// The frames presented since the last clear.
inline std::vector<std::vector<uint8_t>>& presented_frames() {
  static std::vector<std::vector<uint8_t>> frames;
  return frames;
}
inline int catch_frame(const uint8_t* pixels, int width, int height) {
  presented_frames().emplace_back(pixels, pixels + size_t(width) * size_t(height));
  return 1;
}
inline uint8_t pixel_of(const std::vector<uint8_t>& frame, int x, int y) {
  return frame[size_t(y) * kScreenWidth + size_t(x)];
}
// How many pixels of the frame have the colour.
inline int pixels_of_colour(const std::vector<uint8_t>& frame, uint8_t colour) {
  return static_cast<int>(std::count(frame.begin(), frame.end(), colour));
}

// The world-to-camera transform draw_all makes for an eye at the origin with the identity
// orientation: camera x along world y, camera y along world z, depth along world x. A world
// point (d, x, y) lies at screen (320 + 320 x / d, 240 - 320 y / d).
inline Matrix34 view_along_x() {
  Matrix34 v{};
  v.m[0][1] = v.m[1][2] = v.m[2][0] = kFixedOne30;
  return v;
}
