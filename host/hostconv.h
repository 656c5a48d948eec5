// Rows of 8-bit palette indices turned into 32-bit pixels through a 256-entry lookup. The
// display's present runs it every frame, so it lives at the bottom of the program.
#pragma once
#include <cstdint>

// Pitches are in bytes for the source and in pixels for the destination.
void host_convert_8to32(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                        int height, const uint32_t lut[256]);
