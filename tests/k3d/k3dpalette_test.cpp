// The palette tables: colour words, shade ramps, shade bands and the fog table.
#include <gtest/gtest.h>

#include <array>

#include "k3d/k3dpalette.h"
#include "tests/k3d/k3d_fixture.h"

namespace {

using K3dPalette = K3dTest;

TEST_F(K3dPalette, ColourWordsAndRamps) {
  std::array<uint8_t, 768> pal{};
  const uint8_t colours[][3] = {{63, 63, 63}, {32, 16, 8}, {1, 1, 1}, {0, 0, 0}, {63, 0, 21}};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) pal[3 * (i + 1) + k] = colours[i][k];
  k3dSetPalette(pal.data());
  EXPECT_EQ(g_k3d_palette, pal.data());
  EXPECT_EQ(g_k3d_palette_set, 1);

  struct Row {
    int colour;
    uint16_t rgb565, rgb555;
  };
  const Row words[] = {
      {1, 0xFFFF, 0x7FFF},
      {2, 16 << 11 | 16 << 5 | 4, 16 << 10 | 8 << 5 | 4},
      {3, 1 << 5, 0},  // only the six-bit green keeps a component of 1
      {4, 0, 0},
      {5, 31 << 11 | 10, 31 << 10 | 10},
  };
  for (const Row& r : words) {
    EXPECT_EQ(g_k3d_rgb565[r.colour], r.rgb565) << r.colour;
    EXPECT_EQ(g_k3d_rgb555[r.colour], r.rgb555) << r.colour;
  }

  struct Ramp {
    int colour, level;
    K3dRampColour want;
  };
  const Ramp ramps[] = {
      // (32, 16, 8): the dark end is c / 8, the bright end c scaled so that 32 reads 64.
      {2, 0, {4 / 64.0f, 2 / 64.0f, 1 / 64.0f, 1}},
      {2, 32, {34 / 64.0f, 17 / 64.0f, 8.5f / 64, 1}},
      {2, 63, {(4 + 59.0625f) / 64, (2 + 29.53125f) / 64, (1 + 14.765625f) / 64, 1}},
      // (63, 0, 21): the zero component makes the minimum 1.
      {5, 0, {63 / 64.0f, 0, 21 / 64.0f, 1}},
      // Black stays black.
      {4, 0, {0, 0, 0, 1}},
      {4, 63, {0, 0, 0, 1}},
  };
  for (const Ramp& r : ramps) {
    const K3dRampColour& got = g_k3d_shade_ramps[r.colour][r.level];
    EXPECT_FLOAT_EQ(got.r, r.want.r) << r.colour << "/" << r.level;
    EXPECT_FLOAT_EQ(got.g, r.want.g) << r.colour << "/" << r.level;
    EXPECT_FLOAT_EQ(got.b, r.want.b) << r.colour << "/" << r.level;
    EXPECT_EQ(got.a, 1.0f);
  }
}

TEST_F(K3dPalette, ShadeBands) {
  k3dBuildShadeBands();
  EXPECT_EQ(g_k3d_shade_band_count, 256);
  const int bases[][2] = {{0, 32},    {31, 32},   {32, 32},   {100, 32},  {159, 32},
                          {160, 160}, {191, 160}, {192, 192}, {223, 192}, {224, 224},
                          {255, 224}};
  for (const auto& b : bases) {
    EXPECT_EQ(g_k3d_shade_bands[b[0]].base, b[1]) << b[0];
    EXPECT_EQ(g_k3d_shade_bands[b[0]].length, 32) << b[0];
    EXPECT_EQ(g_k3d_shade_bands[b[0]].shift, 5) << b[0];
  }
}

TEST_F(K3dPalette, FogTable) {
  k3dBuildFogTable();
  struct Row {
    int colour, level, want;
  };
  const Row rows[] = {
      // The band at 64 fades towards 96 up to level 23, then towards 192.
      {64, 23, 87}, {80, 23, 91}, {95, 23, 95},
      {64, 24, 160}, {80, 24, 164}, {95, 24, 167},
      {64, 31, 188},
      {32, 16, 48}, {63, 31, 63}, {160, 1, 161}, {200, 16, 212}, {224, 8, 232}, {255, 31, 255},
      // Column 0 is the colour itself; cells outside the bands stay 0.
      {100, 0, 100}, {20, 0, 20}, {100, 5, 0}, {20, 3, 0}, {50, 40, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(g_k3d_fog_table[r.colour][r.level], r.want) << r.colour << "/" << r.level;
}

}  // namespace
