// The texture cache: pictures loaded through the library's PCX loader into entries that own
// their pixels.
#include "k3d/k3dtexture.h"

#include <cstdlib>
#include <cstring>

#include "i32/console.h"
#include "i32/pcx.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dpcx.h"

K3dTexture g_k3d_textures[kK3dTextureCacheSize];
int g_k3d_texture_count = 0;

namespace {

bool g_cache_cleared = false;
v_Pcx g_image{};  // the loader's image record; each load gets a buffer of its own

bool power_of_two(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

int32_t width_shift(int32_t width) {
  int32_t s = 1;
  while (s < 31 && (int64_t{1} << s) < width) ++s;
  return s;
}

void drop_image() {
  std::free(g_image.image);
  g_image.image = nullptr;
  g_image.image_size = 0;
}

}  // namespace

K3dTexture* GetTexture(const char* name) {
  if (!name) return nullptr;
  if (!g_cache_cleared) {
    for (K3dTexture& t : g_k3d_textures) {
      t.name[0] = 0;
      t.pixels = nullptr;
    }
    g_k3d_texture_count = 0;
    g_cache_cleared = true;
  }
  char key[kK3dTextureNameMax + 1];
  std::strncpy(key, name, kK3dTextureNameMax);
  key[kK3dTextureNameMax] = 0;
  for (int i = 0; i < g_k3d_texture_count; ++i) {
    K3dTexture& t = g_k3d_textures[i];
    if (t.pixels && std::strcmp(t.name, key) == 0) return &t;
  }

  g_image.image = nullptr;
  g_image.image_size = 0;
  if (!k3dLoadPcxResource(key, &g_image, 0)) {
    // A picture of another version is decoded before it is refused.
    drop_image();
    i_fprintf(g_k3d_log, "GetTexture:  could not load \"%s\"\n", key);
    return nullptr;
  }
  const int32_t width = int16_t(g_image.header.xmax) - int16_t(g_image.header.xmin) + 1;
  const int32_t height = int16_t(g_image.header.ymax) - int16_t(g_image.header.ymin) + 1;
  // The fillers address texels as ((v << shift) + u) AND mask: only sizes of powers of two
  // (and at least 2 wide, the smallest shift) wrap as textures.
  if (width < 2 || !power_of_two(width) || !power_of_two(height) ||
      int64_t{width} * height > (int64_t{1} << 30)) {
    drop_image();
    i_fprintf(g_k3d_log, "GetTexture:  texture \"%s\" size %dx%d is not a power of two, not used\n",
              key, width, height);
    return nullptr;
  }
  if (g_k3d_texture_count >= kK3dTextureCacheSize) {
    drop_image();
    i_fprintf(g_k3d_log, "GetTexture:  Cache overflow, could not store texture %s\n", key);
    return nullptr;
  }
  const int slot = g_k3d_texture_count++;
  K3dTexture& t = g_k3d_textures[slot];
  std::memcpy(t.name, key, sizeof t.name);
  t.pixels = g_image.image;
  t.width = width;
  t.height = height;
  t.width_shift = width_shift(width);
  t.mask = width * height - 1;
  g_image.image = nullptr;
  g_image.image_size = 0;
  i_fprintf(g_k3d_log, "GetTexture:  texture:\"%s\" size:%d mem:%d stored into cache slot %d\n", key,
            t.width_shift, width * height, slot);
  return &t;
}

void k3dResetTextureCache() {
  for (K3dTexture& t : g_k3d_textures) {
    std::free(t.pixels);
    t = K3dTexture{};
  }
  g_k3d_texture_count = 0;
  g_cache_cleared = false;
  drop_image();
}
