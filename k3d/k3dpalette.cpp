// The palette tables: colour words and shade ramps from the palette, the shade bands and the
// fog table.
#include "k3d/k3dpalette.h"

#include <algorithm>
#include <cstring>

const uint8_t* g_k3d_palette = nullptr;
uint16_t g_k3d_rgb565[kK3dColours];
uint16_t g_k3d_rgb555[kK3dColours];
K3dRampColour g_k3d_shade_ramps[kK3dColours][kK3dShadeLevels];
int g_k3d_palette_set = 0;
int g_k3d_shade_band_count = 0;
K3dShadeBand g_k3d_shade_bands[kK3dColours];
uint8_t g_k3d_fog_table[kK3dColours][256];

namespace {

// A field of a colour word from a component in 0..1; a component above 63 cannot spill into
// the next field.
uint16_t field(double c, int levels) {
  return static_cast<uint16_t>(static_cast<int>(c * levels) & (levels - 1));
}

void build_ramp(int colour, const uint8_t* rgb) {
  const int mx = std::max({rgb[0], rgb[1], rgb[2]});
  int mn = std::min({rgb[0], rgb[1], rgb[2]});
  if (mn == 0) mn = 1;
  K3dRampColour* ramp = g_k3d_shade_ramps[colour];
  for (int j = 0; j < kK3dShadeLevels; ++j) {
    float out[3] = {0, 0, 0};
    // Black has no largest component to scale by: its ramp stays black.
    if (mx > 0) {
      for (int k = 0; k < 3; ++k) {
        const float c = rgb[k];
        const float dark = c / static_cast<float>(mn);
        const float bright = 64.0f * c / static_cast<float>(mx);
        out[k] = (dark + static_cast<float>(j) * (bright - dark) / 64.0f) / 64.0f;
      }
    }
    ramp[j] = {out[0], out[1], out[2], 1.0f};
  }
}

struct FogBand {
  int first, last, top;
};

}  // namespace

void k3dSetPalette(const uint8_t* palette) {
  g_k3d_palette = palette;
  for (int i = 0; i < kK3dColours; ++i) {
    const uint8_t* rgb = palette + 3 * i;
    const double r = rgb[0] / 64.0, g = rgb[1] / 64.0, b = rgb[2] / 64.0;
    g_k3d_rgb565[i] = static_cast<uint16_t>(field(r, 32) << 11 | field(g, 64) << 5 | field(b, 32));
    g_k3d_rgb555[i] = static_cast<uint16_t>(field(r, 32) << 10 | field(g, 32) << 5 | field(b, 32));
    build_ramp(i, rgb);
  }
  g_k3d_palette_set = 1;
}

void k3dBuildShadeBands() {
  g_k3d_shade_band_count = kK3dColours;
  std::memset(g_k3d_shade_bands, 0, sizeof g_k3d_shade_bands);
  const int32_t starts[] = {0, 32, 160, 192, 224};
  for (int32_t s : starts) g_k3d_shade_bands[s] = {s == 0 ? 32 : s, 32, 5, 0};
  for (int i = 1; i < kK3dColours; ++i)
    if (g_k3d_shade_bands[i].length == 0) g_k3d_shade_bands[i] = g_k3d_shade_bands[i - 1];
}

void k3dBuildFogTable() {
  std::memset(g_k3d_fog_table, 0, sizeof g_k3d_fog_table);
  for (int c = 0; c < kK3dColours; ++c) g_k3d_fog_table[c][0] = static_cast<uint8_t>(c);
  const FogBand bands[] = {{32, 63, 64}, {160, 191, 192}, {192, 223, 224}, {224, 255, 256}};
  for (int i = 0; i < kK3dFogLevels; ++i) {
    const float step = static_cast<float>(32 - i) / 32.0f;
    // The dark band at 64 fades towards its own top at first, then brightens towards 192.
    const FogBand low{64, 95, i < 24 ? 96 : 192};
    auto fill = [&](const FogBand& b) {
      float v = static_cast<float>(b.top);
      for (int c = b.top - 1; c >= b.first; --c) {
        v -= step;
        if (c <= b.last) g_k3d_fog_table[c][i] = static_cast<uint8_t>(v);
      }
    };
    for (const FogBand& b : bands) fill(b);
    fill(low);
  }
}

void k3dResetPaletteTables() {
  g_k3d_palette = nullptr;
  std::memset(g_k3d_rgb565, 0, sizeof g_k3d_rgb565);
  std::memset(g_k3d_rgb555, 0, sizeof g_k3d_rgb555);
  std::memset(g_k3d_shade_ramps, 0, sizeof g_k3d_shade_ramps);
  g_k3d_palette_set = 0;
  g_k3d_shade_band_count = 0;
  std::memset(g_k3d_shade_bands, 0, sizeof g_k3d_shade_bands);
  std::memset(g_k3d_fog_table, 0, sizeof g_k3d_fog_table);
}
