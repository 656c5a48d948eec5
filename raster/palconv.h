// Turning 8-bit palette pictures into 32-bit pixels for the display: a 256-entry lookup of
// 0xAARRGGBB values built from the palette, and the per-frame conversion through it.
#pragma once
#include <cstdint>

// lut[i] = opaque 0xFFRRGGBB of the 6-bit triple i (each component x 4, as the display
// realises a 6-bit palette), for count triples from rgb6 on; the other entries are kept.
void pal_build_lut_6bit(const uint8_t* rgb6, int first, int count, uint32_t lut[256]);

// Converts width x height pixels; pitches are in bytes for the source and in pixels for the
// destination.
void pal8_to_argb32(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                    int height, const uint32_t lut[256]);
