// Interim renderer services until the space renderer is in: pictures load straight from the
// resource libraries without a texture cache, the animation index finds nothing to index,
// the sky and the views have nothing to set up.
#include <cstring>

#include "bitmap.h"
#include "i32/mfs.h"
#include "renderer.h"
#include "shell/startup_links.h"

unsigned char g_texture_palette[768] = {};
int g_cockpit_art = -1;

Bitmap* texture_load(int library, const char* name, int mode) {
  const MfsLibrary* open = Get_Mfs_Lib(library);
  if (!open || !open->file || !name) return nullptr;
  MfsSlot* slot = MfsFindEntry(library, name);
  const uint8_t* data = DerefLink(library, slot);
  if (!data) return nullptr;
  uint8_t palette[768];
  Bitmap* bitmap = link_decode_pcx(data, slot->size, name, palette);
  if (!bitmap) return nullptr;
  if (mode == 2) {
    std::memcpy(g_texture_palette, palette, sizeof palette);
  } else {
    for (uint8_t& p : bitmap->pixels) {
      if (p == 255) p = 159;
      else if (p >= 160) p = 16;
    }
  }
  return bitmap;
}

int animate_index_frames() { return 1; }
void animate_free_all() {}

void clouds_create() {}
void clouds_free() {}
void horizon_slots_clear() {}
void horizon_init() {}
void planet_init(int) {}
void planet_free() {}
void shockwave_init(int, int) {}

void select_cockpit_view(int) {}
void set_external_view(int, int) {}
