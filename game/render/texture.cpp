// The texture cache and its two PCX readers.
#include <ctype.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "i32/pcx.h"
#include "render/bitmap.h"
#include "render/bitmap_internal.h"
#include "shell/out_of_memory.h"
#include "shell/shutdown.h"
#include "shell/startup.h"

namespace {

// Where textures are looked for, in order.
constexpr int kTextureLibraries[] = {3, 1, 2};
// The first palette entry of the fog and daylight ramps, which scene textures may not use,
// and what their colours become.
constexpr int kRampFirst = 160;
constexpr uint8_t kRampReplacement = 16;
constexpr uint8_t kWhiteReplacement = 159;

// Texture names come from model files: none may reach outside the data folders.
bool name_allowed(const char* name) {
  if (!name[0] || name[0] == '\\' || name[0] == '/') return false;
  if (isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  for (const char* p = name; *p;) {
    const size_t length = std::strcspn(p, "\\/");
    if (length == 2 && p[0] == '.' && p[1] == '.') return false;
    p += length;
    if (*p) ++p;
  }
  return true;
}

// "<OBJTEX>\<name>", or "" when OBJTEX is not set.
std::string objtex_path(const char* name) {
  const char* folder = std::getenv("OBJTEX");
  if (!folder || !folder[0]) return "";
  return std::string(folder) + "\\" + name;
}

void* allocate(size_t bytes, int line) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) out_of_memory("texture", line);
  return p;
}

// Rows of width red, green and blue bytes become width 15-bit pixels.
uint8_t* planes_to_15bit(const uint8_t* planes, int width, int height) {
  auto* out = static_cast<uint8_t*>(allocate(size_t(width) * size_t(height) * 2, __LINE__));
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = planes + size_t(y) * size_t(width) * 3;
    const uint8_t* g = r + width;
    const uint8_t* b = g + width;
    for (int x = 0; x < width; ++x) {
      const uint16_t pixel = uint16_t((r[x] >> 3) << 10 | (g[x] >> 3) << 5 | (b[x] >> 3));
      std::memcpy(out + (size_t(y) * size_t(width) + size_t(x)) * 2, &pixel, 2);
    }
  }
  return out;
}

void refuse(const char* name, const char* why) {
  if (report_first_time(name)) i_fprintf(stderr, "PCX: %s: %s\n", name, why);
}

// Decodes a PCX file held in memory into image, as both readers do. Rows are width bytes
// (three of them for a three-plane image, which becomes 15-bit); the palette, when asked for,
// is the last 768 bytes. Every size is checked against the data before anything is read or
// allocated; g_palette changes only when the whole image was good. 0 when not, reported once
// per name on the standard error stream.
int decode_pcx(const uint8_t* data, size_t size, const char* name, bool planes_allowed, v_Pcx* image,
               int palette_flag) {
  v_PcxHeader header{};
  ByteReader in(data, size);
  if (!read_pcx_header(in, &header)) {
    refuse(name, "shorter than its header");
    return 0;
  }
  const int width = int(header.xmax) - int(header.xmin) + 1;
  const int height = pcx_rows(header);
  const bool three_planes = header.color_planes == 3;
  const size_t body = size - kPcxHeaderBytes;
  const size_t planes = three_planes ? 3 : 1;
  const char* fault = nullptr;
  if (width < 1 || height < 1)
    fault = "no pixels between its extents";
  else if (three_planes && !planes_allowed)
    fault = "three colour planes in a resource library";
  else if (size_t(width) * size_t(height) * planes > body * size_t(kPcxMaxRun))
    fault = "extents larger than its data can hold";
  else if (palette_flag && size < kPcxHeaderBytes + kPcxPaletteBytes)
    fault = "shorter than its palette";
  if (fault) {
    refuse(name, fault);
    return 0;
  }
  const size_t need = size_t(width) * size_t(height) * planes;
  auto* pixels = static_cast<uint8_t*>(allocate(need, __LINE__));
  if (pcx_decode_runs(data + kPcxHeaderBytes, body, pixels, need) == 0) {
    std::free(pixels);
    refuse(name, "its runs go past the end of the data");
    return 0;
  }
  if (three_planes) {
    uint8_t* colour = planes_to_15bit(pixels, width, height);
    std::free(pixels);
    pixels = colour;
  }
  if (palette_flag) {
    uint8_t* palette = &g_palette.entry[0].r;
    std::memcpy(palette, data + size - kPcxPaletteBytes, kPcxPaletteBytes);
    if (header.version == kPcxVersion && !three_planes)
      for (size_t i = 0; i < kPcxPaletteBytes; ++i) palette[i] >>= 2;
  }
  v_PcxFree(image);
  image->header = header;
  image->image = pixels;
  image->image_size = size_t(width) * size_t(height) * (three_planes ? 2 : 1);
  return 1;
}

}  // namespace

int pcx_library_read(const char* name, v_Pcx* image, int palette_flag) {
  if (!name || !image) return 0;
  for (int library : kTextureLibraries) {
    if (!mfs_library_open(library)) continue;
    MfsSlot* slot = MfsFindEntry(library, name);
    if (!slot) continue;
    const uint8_t* data = DerefLink(library, slot);
    return data ? decode_pcx(data, slot->size, name, false, image, palette_flag) : 0;
  }
  return 0;
}

int pcx_file_read(const char* path, v_Pcx* image, int palette_flag) {
  if (!path || !image) return 0;
  std::vector<uint8_t> bytes;
  if (!pcx_read_file(path, &bytes)) return 0;
  return decode_pcx(bytes.data(), bytes.size(), path, true, image, palette_flag);
}

Bitmap* texture_load(const char* name, int mode) {
  if (!name) return nullptr;
  for (Bitmap* b = g_bitmap_list; b; b = b->next)
    if (b->name && strcasecmp(b->name, name) == 0) return b;

  const int palette_flag = mode == 2;
  const bool allowed = name_allowed(name);
  const std::string objtex = allowed ? objtex_path(name) : "";
  v_Pcx image{};
  if (g_test_object) {
    if (objtex.empty() || !pcx_file_read(objtex.c_str(), &image, palette_flag))
      game_refuse(1, std::string("Missing texture: ") + (objtex.empty() ? name : objtex.c_str()));
  } else if (!allowed || !(pcx_library_read(name, &image, palette_flag) ||
                           pcx_file_read(name, &image, palette_flag) ||
                           (!objtex.empty() && pcx_file_read(objtex.c_str(), &image, palette_flag)))) {
    return nullptr;
  }

  const int width = int(image.header.xmax) - int(image.header.xmin) + 1;
  const int height = pcx_rows(image.header);
  const bool colour = image.header.color_planes == 3;
  Bitmap* b = bitmap_block_new(width, height, name, colour ? kBitmap15Bit | kBitmapOpaque : kBitmapOpaque);
  if (!colour) {
    const size_t count = size_t(width) * size_t(height);
    uint8_t* p = image.image;
    if (mode != 2)
      for (size_t i = 0; i < count; ++i) {
        if (p[i] == 255) p[i] = kWhiteReplacement;
        else if (p[i] >= kRampFirst) p[i] = kRampReplacement;
      }
    if (std::memchr(p, 0, count)) b->flags &= ~kBitmapOpaque;
  }
  bitmap_block_set_pixels(b, image.image);
  image.image = nullptr;  // the bitmap's now

  if (FILE* log = gfx_debug_log(2))
    i_fprintf(log, "%s texture: %s (%d,%d)loaded\n", (b->flags & kBitmapOpaque) ? "Opaque" : "Transparent",
              name, width, height);
  b->next = g_bitmap_list;
  g_bitmap_list = b;
  return b;
}
