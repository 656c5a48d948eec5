// The terrain pictures: textures drawn in the ramps their descriptors remap, the ragged edge
// bands of the transitions, and the climate palettes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "procedural.h"
#include "terrain_data.h"

namespace {

constexpr int kOverlaySide = 64;

// Value noise that repeats every `side` pixels: a lattice of `cells` values a side.
double tile_noise(int x, int y, int side, int cells, uint32_t seed) {
  const double gx = double(x) * cells / side, gy = double(y) * cells / side;
  const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
  const double fx = gx - x0, fy = gy - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return hash_unit(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
  const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Three octaves of tile noise from `cells` lattice cells a side.
double tile_fractal(int x, int y, int side, int cells, uint32_t seed) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < 3 && (cells << o) <= side; ++o) {
    sum += amplitude * tile_noise(x, y, side, cells << o, seed + uint32_t(o) * 131u);
    total += amplitude;
    amplitude *= 0.5;
  }
  return sum / total;
}

// An entry of the 16-colour ramp from base, for a level 0..1; never 0 for a base above 0.
uint8_t ramp(int base, double level) { return uint8_t(base + std::clamp<long>(std::lround(level * 15), 0, 15)); }

uint8_t texel(const TerrainTextureSpec& s, const ZveTextureDesc& d, int x, int y, int side) {
  const int first = d.base[0];
  const int second = d.pair_count > 1 ? d.base[1] : first;
  const double ground = tile_fractal(x, y, side, 4, s.seed);
  switch (s.procedure) {
    case TerrainPicture::kCracks: {
      // Cracks along a contour of a second noise.
      const double c = tile_fractal(x, y, side, 4, s.seed + 1);
      if (std::fabs(c - 0.5) < 0.025) return ramp(first, 0.08);
      return ramp(first, 0.3 + 0.45 * ground);
    }
    case TerrainPicture::kSpeckle: {
      const double speck = hash_unit(x, y, s.seed + 2);
      if (speck > 0.94) return ramp(first, 0.9);
      if (speck < 0.05) return ramp(first, 0.12);
      return ramp(first, 0.35 + 0.3 * ground);
    }
    case TerrainPicture::kBlotches: {
      const double blotch = tile_fractal(x, y, side, 8, s.seed + 3);
      if (blotch > 0.55) return ramp(second, 0.25 + 0.6 * (blotch - 0.55) / 0.45 + 0.1 * ground);
      return ramp(first, 0.3 + 0.3 * ground);
    }
    case TerrainPicture::kRipples: {
      // Three waves down the texture, bent by the noise; whole periods, so it repeats.
      const double wave = std::sin(2 * std::numbers::pi * (3.0 * y / side + 0.6 * (ground - 0.5)));
      return ramp(first, 0.45 + 0.3 * wave);
    }
    case TerrainPicture::kPad: {
      // A square landing pad: bright rim, a ring and a cross in its middle.
      const int c = side / 2, rim = std::max(1, side / 21);
      const double r = std::hypot(x + 0.5 - c, y + 0.5 - c);
      if (x < rim || y < rim || x >= side - rim || y >= side - rim) return ramp(first, 0.95);
      if (std::fabs(r - side * 0.33) < rim) return ramp(first, 0.85);
      if ((std::abs(x - c) < rim && std::abs(y - c) < side / 6) || (std::abs(y - c) < rim && std::abs(x - c) < side / 6))
        return ramp(first, 0.85);
      return ramp(first, 0.3 + 0.1 * ground);
    }
    case TerrainPicture::kRunway: {
      // A strip running along y: edge lines and a dashed centre line on dark paving.
      const int line = std::max(1, side / 40), edge = side / 16, c = side / 2;
      if (std::abs(x - edge) < line || std::abs(x - (side - 1 - edge)) < line) return ramp(first, 0.9);
      if (std::abs(x - c) < line && (y / (side / 8)) % 2 == 0) return ramp(first, 0.95);
      return ramp(first, 0.12 + 0.12 * ground);
    }
  }
  return ramp(first, 0.5);
}

PcxPicture blank_picture(int width, int height, const PaletteImage& palette) {
  PcxPicture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(size_t(width) * size_t(height), 0);
  p.palette = palette;
  return p;
}

}  // namespace

PcxPicture terrain_texture_picture(const TerrainTextureSpec& spec, const ZveTextureDesc& descriptor,
                                   const PaletteImage& palette) {
  PcxPicture p = blank_picture(spec.width, spec.height, palette);
  const int side = std::max(spec.width, spec.height);
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x) p.pixels[size_t(y * spec.width + x)] = texel(spec, descriptor, x, y, side);
  return p;
}

PcxPicture terrain_overlay_picture(const TerrainOverlaySpec& overlay, const TerrainTextureSpec& texture,
                                   const ZveTextureDesc& descriptor, char edge, const PaletteImage& palette) {
  PcxPicture p = blank_picture(kOverlaySide, kOverlaySide, palette);
  for (int y = 0; y < kOverlaySide; ++y)
    for (int x = 0; x < kOverlaySide; ++x) {
      // Position along the edge and distance from it.
      int along = x, from = y;
      if (edge == 'r') along = y, from = kOverlaySide - 1 - x;
      if (edge == 'b') from = kOverlaySide - 1 - y;
      if (edge == 'l') along = y, from = x;
      const double n = tile_noise(along, 0, kOverlaySide, 8, overlay.seed + uint32_t(edge)) * 0.6 +
                       hash_unit(along, 0, overlay.seed + 1) * 0.15;
      const int depth = std::max(1, int(std::lround(overlay.depth * (0.35 + n))));
      if (from < depth) p.pixels[size_t(y * kOverlaySide + x)] = texel(texture, descriptor, x, y, kOverlaySide);
    }
  return p;
}

bool terrain_climate_palette(const PaletteImage& game, std::string_view description, PaletteImage* out,
                             std::string* error) {
  PaletteImage climate;
  if (!palette_image_from_text(description, &climate, error)) return false;
  *out = game;
  std::copy(climate.begin() + 160 * 3, climate.end(), out->begin() + 160 * 3);
  if (!palette_check_roles(*out, true, error)) return false;
  // The fog colour, which planets fade to.
  if (std::max({(*out)[254 * 3], (*out)[254 * 3 + 1], (*out)[254 * 3 + 2]}) == 0) {
    *error = "entry 254: the fog colour is not black";
    return false;
  }
  return true;
}
