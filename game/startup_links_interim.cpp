// Interim wiring of start-up's platform and player-ship services until the video modes, the
// PCX decoder, the INI reader and the databases are in: modes and palettes go to the frame
// buffer's display links, the INI reader reports success, the decoder reads plain 8-bit
// run-length PCX images.
#include <cstring>
#include <vector>

#include "bitmap.h"
#include "databases_interim.h"
#include "gfx_links.h"
#include "input.h"
#include "startup_links.h"

void link_set_video_flag(int) {}

void link_setmode(int mode) { gfx_set_mode(mode); }

void link_setdacs(int start, int count, const uint8_t* rgb) { gfx_set_dacs(start, count, rgb); }

void link_realize_palette(const uint8_t* rgb) { gfx_set_dacs(0, 256, rgb); }

void link_mousepos(int* x, int* y, int* buttons) { c_mousepos(x, y, buttons); }

Bitmap* link_decode_pcx(const uint8_t* data, size_t size, const char* name, uint8_t palette[768]) {
  if (!data || size < 128 + 769 || data[1] != 5 || data[3] != 8) return nullptr;
  auto u16 = [&](size_t at) { return int(data[at] | data[at + 1] << 8); };
  const int width = u16(8) - u16(4) + 1, height = u16(10) - u16(6) + 1, line = u16(66);
  if (width < 1 || height < 1 || line < width || width > 4096 || height > 4096) return nullptr;
  std::vector<uint8_t> row(size_t(line), 0);
  Bitmap* b = bitmap_create(width, height, name, 0);
  if (!b) return nullptr;
  size_t at = 128;
  const size_t end = size - 769;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < line) {
      if (at >= end) {
        bitmap_free(b);
        return nullptr;
      }
      int count = 1, value = data[at++];
      if (value >= 192) {
        count = value & 63;
        if (at >= end) {
          bitmap_free(b);
          return nullptr;
        }
        value = data[at++];
      }
      while (count-- > 0 && x < line) row[size_t(x++)] = uint8_t(value);
    }
    std::memcpy(b->rows[size_t(y)], row.data(), size_t(width));
  }
  const uint8_t* pal = data + size - 768;
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(pal[i] >> 2);
  return b;
}

int link_read_ini_file() { return 0; }

void link_free_ini_settings() {}

void link_set_idx_library(int library) { g_idx_library = library; }

void link_free_databases() { free_interim_databases(); }

void link_set_frontend_fatal_hook(void (*)(const char*)) {}
