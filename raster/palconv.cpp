// Palette lookup table and 8-to-32-bit conversion.
#include "palconv.h"

#include "host/hostconv.h"

void pal_build_lut_6bit(const uint8_t* rgb6, int first, int count, uint32_t lut[256]) {
  for (int i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    // Bytes above 63 are kept to six bits so that one channel never spills into the next.
    uint32_t r = (rgb6[3 * i] & 63u) * 4, g = (rgb6[3 * i + 1] & 63u) * 4, b = (rgb6[3 * i + 2] & 63u) * 4;
    lut[first + i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
}

void pal8_to_argb32(const uint8_t* src, int src_pitch, uint32_t* dst, int dst_pitch, int width,
                    int height, const uint32_t lut[256]) {
  // The display's own conversion: one loop for the frame the player sees and for everyone else.
  host_convert_8to32(src, src_pitch, dst, dst_pitch, width, height, lut);
}
