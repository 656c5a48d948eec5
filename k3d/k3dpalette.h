// The palette tables of the 3D object library, made from the caller's palette: 16-bit colour
// words, 64-level shade ramps, the shade bands of the flat fillers and the fog table of the
// textured ones.
#pragma once
#include <cstdint>

constexpr int kK3dColours = 256;
constexpr int kK3dShadeLevels = 64;
constexpr int kK3dFogLevels = 32;  // fog table columns in use

struct K3dRampColour {
  float r, g, b, a;
};

struct K3dShadeBand {
  int32_t base;    // first colour of the band
  int32_t length;  // colours in the band
  int32_t shift;   // log2 of the length
  int32_t reserved;
};

extern const uint8_t* g_k3d_palette;  // the caller's 768 bytes of 6-bit components, not copied
extern uint16_t g_k3d_rgb565[kK3dColours];
extern uint16_t g_k3d_rgb555[kK3dColours];
// Level 0 is the dark end; level 63 nears the colour scaled to a largest component of 1.0.
extern K3dRampColour g_k3d_shade_ramps[kK3dColours][kK3dShadeLevels];
extern int g_k3d_palette_set;
extern int g_k3d_shade_band_count;
extern K3dShadeBand g_k3d_shade_bands[kK3dColours];
// Row: palette colour; column: fog level.
extern uint8_t g_k3d_fog_table[kK3dColours][256];

void k3dSetPalette(const uint8_t* palette);
void k3dBuildShadeBands();
void k3dBuildFogTable();
// Back to the start: no palette, every table zero.
void k3dResetPaletteTables();
