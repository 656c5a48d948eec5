// Interim wiring of start-up's platform services until the video modes are in: modes and
// palettes go to the frame buffer's display links.
#include <cstring>

#include "bitmap.h"
#include "gfx_links.h"
#include "input.h"
#include "pcx.h"
#include "startup_links.h"

void link_set_video_flag(int) {}

void link_setmode(int mode) { gfx_set_mode(mode); }

void link_setdacs(int start, int count, const uint8_t* rgb) { gfx_set_dacs(start, count, rgb); }

void link_realize_palette(const uint8_t* rgb) { gfx_set_dacs(0, 256, rgb); }

void link_mousepos(int* x, int* y, int* buttons) { c_mousepos(x, y, buttons); }

Bitmap* link_decode_pcx(const uint8_t* data, size_t size, const char* name, uint8_t palette[768]) {
  v_Pcx pcx{};
  // Loading may leave allocations behind even when it fails, so the struct is freed on both paths.
  if (!v_PcxLoadFromMemory(data, size, &pcx)) {
    v_PcxFree(&pcx);
    return nullptr;
  }
  // The header's bounds are inclusive, hence the + 1: xmin 0 and xmax 319 make 320 pixels. A line
  // may be padded beyond the width but never shorter, or the row copies would run into the next
  // line. The palette is written only when a bitmap is returned.
  const int width = int(pcx.header.xmax) - int(pcx.header.xmin) + 1;
  const int rows = pcx_rows(pcx.header);
  const int line = pcx.header.bytes_per_line;
  Bitmap* b = width > 0 && rows > 0 && line >= width ? bitmap_create(width, rows, name, 0) : nullptr;
  if (b) {
    for (int y = 0; y < rows; ++y)
      std::memcpy(b->rows[size_t(y)], pcx.image + size_t(y) * size_t(line), size_t(width));
    std::memcpy(palette, pcx.palette, 768);
  }
  v_PcxFree(&pcx);
  return b;
}
