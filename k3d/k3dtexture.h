// The texture cache of the 3D library: PCX pictures from the resource libraries, by name.
// Entries are filled in order and kept until the library is reset.
#pragma once
#include <cstdint>

constexpr int kK3dTextureNameMax = 12;
constexpr int kK3dTextureCacheSize = 512;

// A cache entry.
struct K3dTexture {
  char name[kK3dTextureNameMax + 1] = {};
  uint8_t* pixels = nullptr;   // width x height palette indices, owned
  int32_t width_shift = 0;     // the smallest s >= 1 with 2^s >= width
  int32_t width = 0;
  int32_t height = 0;
  int32_t mask = 0;            // width x height - 1
};

extern K3dTexture g_k3d_textures[kK3dTextureCacheSize];
extern int g_k3d_texture_count;  // entries in use

// The entry of the name (cut to 12 characters), loaded on first use. Null when the picture
// cannot be loaded, when its width or height is not a power of two (the texel address masks
// would not wrap it) or when the cache is full; each logged.
K3dTexture* GetTexture(const char* name);

// Frees every entry's pixels and empties the cache (tests).
void k3dResetTextureCache();
