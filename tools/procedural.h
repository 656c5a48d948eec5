// Small helpers of the builder's drawn pictures: colour ramps of the game palette, a
// repeatable hash noise, and the "WxH" and "FIRST-LAST" cells of the tables that describe
// the pictures.
#pragma once
#include <cstdint>
#include <string>

// Palette entries first..last, dark to bright.
struct ColourRamp {
  int first = 0, last = 0;
  // The entry for a level 0..1 (clamped); levels at or below 0 give 0, see-through.
  uint8_t at(double level) const;
  // The entry for a level 0..1, never 0.
  uint8_t solid(double level) const;
};

// "FIRST-LAST" with 1 <= FIRST <= LAST <= 159: entries 160-255 belong to the fog and daylight
// ramps of the regions, and 0 is see-through. false when the text is not such a ramp.
bool parse_colour_ramp(const std::string& text, ColourRamp* out);
// "WxH" with both from 1 to max; false otherwise.
bool parse_size(const std::string& text, int max, int* width, int* height);

// A repeatable value 0..1 for a point and a seed.
double hash_unit(int x, int y, uint32_t seed);
// A repeatable value 0..1 for a lattice point of space and a seed.
double hash_unit3(int x, int y, int z, uint32_t seed);
// Smooth value noise 0..1 at a point of space: the eight lattice values around it blended
// with a smoothstep.
double value_noise3(double x, double y, double z, uint32_t seed);
// Octaves of value noise, each of twice the frequency and half the weight of the last,
// scaled back to 0..1.
double fractal_noise3(double x, double y, double z, int octaves, uint32_t seed);
