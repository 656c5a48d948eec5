// Start-up's links to the platform layer: the video modes, the palette, the mouse and PCX
// images.
#include <cstring>

#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/pcx.h"
#include "i32/video.h"
#include "render/bitmap.h"
#include "startup_links.h"

void link_set_video_flag(int flag) { g_video_flag = flag; }

void link_setmode(int mode) { fg_setmode(mode); }

void link_setdacs(int start, int count, const uint8_t* rgb) { fg_setdacs(start, count, rgb); }

void link_realize_palette(const uint8_t* rgb) { v_RealizePalette(rgb); }

void link_mousepos(int* x, int* y, int* buttons) { fg_mousepos(x, y, buttons); }

unsigned link_mouse_press(int* x, int* y) { return c_MousePress(x, y); }

Bitmap* link_decode_pcx(const uint8_t* data, size_t size, const char* name, uint8_t palette[768]) {
  v_Pcx pcx{};
  if (!v_PcxLoadFromMemory(data, size, &pcx)) {
    v_PcxFree(&pcx);
    return nullptr;
  }
  const int width = int(pcx.header.xmax) - int(pcx.header.xmin) + 1;
  const int rows = pcx_rows(pcx.header);
  const int line = pcx.header.bytes_per_line;
  if (width <= 0 || line < width) {
    i_fprintf(stderr, "PCX: %s: an image %d wide cannot have %d bytes per line\n",
              name ? name : "", width, line);
    v_PcxFree(&pcx);
    return nullptr;
  }
  Bitmap* b = bitmap_create(width, rows, name, 0);
  if (b) {
    for (int y = 0; y < rows; ++y)
      std::memcpy(b->rows[size_t(y)], pcx.image + size_t(y) * size_t(line), size_t(width));
    std::memcpy(palette, pcx.palette, 768);
  }
  v_PcxFree(&pcx);
  return b;
}
