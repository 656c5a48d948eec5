// The texture cache of the 3D library: PCX pictures from the resource libraries, by name.
#pragma once
#include <cstdint>

constexpr int kK3dTextureNameMax = 12;

// A cache entry.
struct K3dTexture {
  char name[kK3dTextureNameMax + 1] = {};
  uint8_t* pixels = nullptr;   // width x height palette indices, owned
  int32_t width_shift = 0;     // the smallest s >= 1 with 2^s >= width
  int32_t width = 0;
  int32_t height = 0;
  int32_t mask = 0;            // width x height - 1
};

// The entry of the name (at most 12 characters), loaded on first use; null when it cannot be.
K3dTexture* GetTexture(const char* name);
