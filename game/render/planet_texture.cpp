// The planet's surface texture: the day-and-night light levels of its region's sun (cached in
// PSHADE.$$$), a .PLT file widened to 1024 x 512 or a 1024 x 512 PCX picture through them; and
// the cloud texture.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/pcx.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/bitmap_internal.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "ship/setupcfg.h"
#include "shell/datapath.h"
#include "world/fatal.h"
#include "world/objects.h"

Bitmap* g_cloud_bitmap = nullptr;

namespace {

using File = std::unique_ptr<FILE, HostFileCloser>;

constexpr size_t kTextureBytes = size_t(kPlanetTextureWidth) * kPlanetTextureHeight;
constexpr int kBrightnessRows = 64;
// The colours a planet picture brings, and those the fog tables are rebuilt for.
constexpr int kPictureColourFirst = 160, kPictureColourLast = 254;

// Exactly `bytes` bytes from the start of the file, or false.
bool read_exactly(const std::string& path, size_t bytes, std::vector<uint8_t>* out) {
  File f(host_fopen(path, "rb"));
  if (!f) return false;
  out->resize(bytes);
  return std::fread(out->data(), 1, bytes, f.get()) == bytes;
}

// At most `bytes` bytes from the start of the file; false when it does not open.
bool read_head(const std::string& path, size_t bytes, std::vector<uint8_t>* out) {
  File f(host_fopen(path, "rb"));
  if (!f) return false;
  out->resize(bytes);
  out->resize(std::fread(out->data(), 1, bytes, f.get()));
  return true;
}

// "<name><extension>" of the data folder ste\, or DEFAULT<extension> when that is missing or
// shorter than `bytes` (logged). Neither there: the program ends with the first path. What the
// bytes hold start-up has checked (planet_files_fault).
std::vector<uint8_t> read_ste_or_default(const char* name, const char* extension, size_t bytes) {
  std::vector<uint8_t> data;
  std::string first;
  if (name) {
    // The path lives in a buffer the next lookup overwrites.
    first = data_file_path(kFolderSte, (std::string(name) + extension).c_str());
    if (read_exactly(first, bytes, &data)) return data;
    if (FILE* log = gfx_debug_log(0))
      i_fprintf(log, "%s could not be loaded, using DEFAULT%s\n", first.c_str(), extension);
  }
  const std::string fallback = data_file_path(kFolderSte, (std::string("DEFAULT") + extension).c_str());
  if (first.empty()) first = fallback;
  if (!read_exactly(fallback, bytes, &data)) world_fatalf(1, "Error opening %s\n", first.c_str());
  return data;
}

// "" for a usable planet picture of 1024 x 512, else what is wrong; the header in *header and
// the picture's pixels in *pixels (kTextureBytes of them).
std::string pcx_picture_fault(const std::vector<uint8_t>& bytes, v_PcxHeader* header, std::vector<uint8_t>* pixels) {
  ByteReader in(bytes);
  if (bytes.size() < kPcxHeaderBytes + kPcxPaletteBytes || !read_pcx_header(in, header))
    return "shorter than its header and palette";
  // A picture of another size would be written past the texture or leave part of it.
  const int width = int(header->xmax) - int(header->xmin) + 1;
  if (width != kPlanetTextureWidth || pcx_rows(*header) != kPlanetTextureHeight) return "not 1024 x 512";
  pixels->resize(kTextureBytes);
  if (pcx_decode_runs(bytes.data() + kPcxHeaderBytes, bytes.size() - kPcxHeaderBytes, pixels->data(),
                      pixels->size()) == 0)
    return "its runs end before its pixels";
  return {};
}

uint8_t* texels() { return g_planet_texture->rows[0]; }

// A colour of the texture through the light level already at its place.
inline uint8_t lit(uint8_t level, uint8_t colour) {
  return g_brightness_table[std::min<int>(level, kBrightnessRows - 1)][colour];
}

// The cache file read back whole, every level one the shading makes.
bool shade_cache_read(uint8_t* out) {
  std::vector<uint8_t> data;
  if (!read_exactly(kShadeCacheFile, kTextureBytes, &data)) return false;
  for (uint8_t level : data)
    if (level < kLightDarkest || level > kLightFull) return false;
  std::memcpy(out, data.data(), kTextureBytes);
  return true;
}

bool shade_cache_write(const uint8_t* levels) {
  File f(host_fopen(kShadeCacheFile, "wb"));
  if (!f) return false;
  if (std::fwrite(levels, 1, kTextureBytes, f.get()) != kTextureBytes) return false;
  return std::fclose(f.release()) == 0;
}

// Widens the 256 rows of 513 texels into the texture through its light levels: odd columns
// are the mean of their neighbours (column 1023 of texel 511 and the row's extra byte), odd
// rows are the file's rows, even rows the mean of the row above and below (the first row
// pair takes none).
void plt_widen(const uint8_t* file) {
  uint8_t rows[2][kPlanetTextureWidth + 1] = {};
  for (int i = 0; i < kPltRows; ++i) {
    const uint8_t* src = file + size_t(i) * kPltRowBytes;
    uint8_t* cur = rows[i & 1];
    const uint8_t* prev = rows[(i & 1) ^ 1];
    for (int k = 0; k < kPltTexels; ++k) cur[2 * k] = src[k];
    cur[kPlanetTextureWidth] = src[kPltTexels];
    for (int k = 0; k < kPltTexels; ++k) cur[2 * k + 1] = static_cast<uint8_t>((cur[2 * k] + cur[2 * k + 2]) >> 1);
    uint8_t* odd = g_planet_texture->rows[2 * i + 1];
    uint8_t* even = g_planet_texture->rows[2 * i];
    for (int x = 0; x < kPlanetTextureWidth; ++x) {
      odd[x] = lit(odd[x], cur[x]);
      even[x] = lit(even[x], i == 0 ? cur[x] : static_cast<uint8_t>((cur[x] + prev[x]) >> 1));
    }
  }
}

void refuse_picture(const std::string& path, const char* why) {
  if (report_first_time(path.c_str())) i_fprintf(stderr, "Planet picture %s: %s\n", path.c_str(), why);
}

}  // namespace

void planet_shade_build(const RegionRecord* region) {
  if (!g_planet_texture) return;
  if (!region || g_settings[kSettingPlanetShading] == 0) {
    g_planet_shaded = 0;
    std::memset(texels(), kLightFull, kTextureBytes);
    g_shade_region = -1;
    return;
  }
  g_planet_shaded = 1;
  if (region->index == g_shade_region && shade_cache_read(texels())) return;
  host_remove(kShadeCacheFile);
  g_shade_region = -1;
  planet_shade_compute(g_sun_direction ? *g_sun_direction : Vec3{}, texels());
  if (!shade_cache_write(texels())) {
    host_remove(kShadeCacheFile);
    return;
  }
  g_shade_region = region->index;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s for region %d written\n", kShadeCacheFile, region->index);
}

int planet_pcx_load(const char* name) {
  if (!name || !g_planet_texture) return 0;
  const std::string path = data_file_path(kFolderSte, (std::string(name) + ".pcx").c_str());
  std::vector<uint8_t> bytes;
  if (!pcx_read_file(path.c_str(), &bytes)) return 0;
  v_PcxHeader header{};
  std::vector<uint8_t> pixels;
  if (const std::string fault = pcx_picture_fault(bytes, &header, &pixels); !fault.empty()) {
    refuse_picture(path, fault.c_str());
    return 0;
  }
  if (header.version == kPcxVersion) {
    palette_fade_out();
    const uint8_t* palette = bytes.data() + bytes.size() - kPcxPaletteBytes;
    for (int i = kPictureColourFirst; i <= kPictureColourLast; ++i)
      g_palette.entry[i] = PaletteRgb{uint8_t(palette[3 * i] >> 2), uint8_t(palette[3 * i + 1] >> 2),
                                      uint8_t(palette[3 * i + 2] >> 2)};
    build_fog_tables(&g_palette, kPictureColourFirst, 255, 1, 255, 63, 63, 63);
    build_grey_map();
  }
  uint8_t* t = texels();
  for (size_t i = 0; i < kTextureBytes; ++i) t[i] = lit(t[i], pixels[i]);
  return 1;
}

int planet_texture_load(RegionRecord* s) {
  if (!g_planet_texture) return 0;
  ++g_planet_texture_serial;
  planet_picture_forget();
  planet_shade_build(s ? s->parent : nullptr);
  if (s && planet_pcx_load(s->locale_name)) return 1;
  const bool palette = s && s->palette_name && s->palette_name[0];
  if (s && planet_pcx_load(s->planet_texture)) {
    if (palette) palette_load(s->palette_name, 0);
    return 1;
  }
  // Without a surface region: the default texture in the colours there are.
  const std::vector<uint8_t> file = read_ste_or_default(s ? (s->planet_texture ? s->planet_texture : "") : nullptr,
                                                        ".PLT", kPltBytes);
  if (palette) palette_load(s->palette_name, 0);
  plt_widen(file.data());
  return 1;
}

void clouds_create() {
  if (!g_cloud_bitmap) g_cloud_bitmap = bitmap_create(kCloudWidth, kCloudHeight, "clouds", kBitmapCloud);
}

void clouds_free() {
  bitmap_free(g_cloud_bitmap);
  g_cloud_bitmap = nullptr;
}

int clouds_load(const char* name) {
  if (!name || !name[0] || !g_cloud_bitmap) return 0;
  const std::vector<uint8_t> file = read_ste_or_default(name, ".CLD", kCloudBytes);
  for (int y = 0; y < kCloudHeight; ++y)
    for (int x = 0; x < kCloudWidth; ++x)
      g_cloud_bitmap->rows[y][x] = (file[size_t(y) * kCloudWidth + x] & kCloudDensityMask) | kCloudColourBase;
  return 1;
}

std::string plt_fault(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < size_t(kPltBytes))
    return "has " + std::to_string(bytes.size()) + " bytes, " + std::to_string(kPltBytes) + " needed";
  // The region palettes bring the planet's colours, 160-255; below them lie the cockpit's.
  for (size_t i = 0; i < size_t(kPltBytes); ++i)
    if (bytes[i] < kPictureColourFirst)
      return "the texel at row " + std::to_string(i / kPltRowBytes) + ", column " + std::to_string(i % kPltRowBytes) +
             " is colour " + std::to_string(bytes[i]) + ", not a planet colour (160-255)";
  return {};
}

std::string clouds_fault(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < size_t(kCloudBytes))
    return "has " + std::to_string(bytes.size()) + " bytes, " + std::to_string(kCloudBytes) + " needed";
  for (size_t i = 0; i < size_t(kCloudBytes); ++i)
    if (bytes[i] & ~kCloudDensityMask)
      return "byte " + std::to_string(i) + " is " + std::to_string(bytes[i]) + ", not a cloud density (0-15)";
  return {};
}

namespace {

// "<file>: <fault>" when the file of ste\ (a .pcx or .PLT surface, a .CLD cloud layer) is there
// and damaged; "" when it is sound or missing, which *present tells.
std::string ste_file_fault(const std::string& name, bool* present) {
  const std::string path = data_file_path(kFolderSte, name.c_str());
  const std::string extension = name.substr(name.size() - 4);
  std::vector<uint8_t> bytes;
  std::string fault;
  if (strcasecmp(extension.c_str(), ".pcx") == 0) {
    *present = host_file_exists(path) && pcx_read_file(path.c_str(), &bytes);
    v_PcxHeader header{};
    std::vector<uint8_t> pixels;
    if (*present) fault = pcx_picture_fault(bytes, &header, &pixels);
  } else {
    const bool clouds = strcasecmp(extension.c_str(), ".CLD") == 0;
    *present = read_head(path, clouds ? kCloudBytes : kPltBytes, &bytes);
    if (*present) fault = clouds ? clouds_fault(bytes) : plt_fault(bytes);
  }
  return fault.empty() ? fault : host_run_name(path) + ": " + fault;
}

}  // namespace

std::string planet_files_fault() {
  bool present = false;
  for (const char* fallback : {"DEFAULT.PLT", "DEFAULT.CLD"}) {
    if (std::string fault = ste_file_fault(fallback, &present); !fault.empty()) return fault;
    if (!present)
      return host_run_name(data_file_path(kFolderSte, fallback)) +
             ": missing; every planet surface or cloud layer that is not there falls back to it";
  }
  for (int i = 0; i < g_region_count; ++i) {
    const RegionRecord& r = g_regions[i];
    if (r.surface_kind == 0) continue;
    const std::string texture = r.planet_texture ? r.planet_texture : "";
    // The picture the load takes: the first of these that is there.
    for (const std::string& name : {std::string(r.locale_name ? r.locale_name : "") + ".pcx", texture + ".pcx",
                                    texture + ".PLT"}) {
      if (name.size() <= 4) continue;
      if (std::string fault = ste_file_fault(name, &present); !fault.empty()) return fault;
      if (present) break;
    }
    if (r.cloud_texture && *r.cloud_texture)
      if (std::string fault = ste_file_fault(std::string(r.cloud_texture) + ".CLD", &present); !fault.empty())
        return fault;
  }
  return {};
}
