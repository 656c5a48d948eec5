// A far-view frame of the tactical map over a planet surface: 32 labelled regions and 64
// mission zones grown out, with and without the planet texture on its square and three climate
// bands, beside a memset of one frame. The first frames' picture is checked by its hash, so a
// faster far view draws the same one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "reference.h"
#include "scene.h"
#include "render/bitmap.h"
#include "render/planet.h"
#include "render/scene.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"
#include "zve/zvecfg.h"

namespace {

constexpr int kRegions = 32, kZones = 64, kSize = 8;
// Without and with the planet picture.
constexpr uint32_t kFarFramesHash[2] = {3011100287u, 1934835913u};

void BM_TacopsSurfaceFarFrame(benchmark::State& state) {
  gl_open();
  std::vector<int32_t> sines(g_sine_table, g_sine_table + kSineTableEntries);
  for (int i = 0; i < kSineTableEntries; ++i) {
    const double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
    g_sine_table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
  }
  RegionRecord region{};
  region.surface_kind = 7;
  region.locale_name = "EARTHP";
  RegionRecord* const saved_regions = g_regions;
  const int saved_count = g_region_count;
  g_regions = &region;
  g_region_count = 1;
  g_view_region = &region;
  ZvePlanetType type{};
  std::snprintf(type.type, sizeof type.type, "terran");
  type.climate_count = 3;
  for (int i = 0; i < 3; ++i) std::snprintf(type.climates[i], sizeof type.climates[i], "band%d", i);
  static ZvePhysicalPlanet planet;
  planet = ZvePhysicalPlanet{};
  std::snprintf(planet.name, sizeof planet.name, "earthp");
  std::snprintf(planet.type, sizeof planet.type, "terran");
  planet.size = kSize;
  std::vector<ZveRegion> regions(kRegions);
  for (int k = 0; k < kRegions; ++k) {
    ZveRegion& r = regions[k];
    r.x1 = k % kSize, r.y1 = k / kSize, r.x2 = r.x1, r.y2 = r.y1 + 1;
    r.race = k % 15, r.caste = k % 23 - 1;
    r.next = k + 1 < kRegions ? &regions[k + 1] : nullptr;
  }
  planet.regions = regions.data();
  planet.region_count = kRegions;
  for (int i = 0; i < kZones; ++i) {
    std::snprintf(planet.mzones[i].name, sizeof planet.mzones[i].name, "zone%d", i);
    planet.mzones[i].x = i % kSize, planet.mzones[i].y = i / kSize;
  }
  planet.mzone_count = kZones;
  ZvePlanetType* const saved_types = g_zve_planets;
  ZvePhysicalPlanet* const saved_planets = g_zve_physical_planets;
  const int saved_type_count = g_zve_planet_count, saved_planet_count = g_zve_physical_planet_count;
  g_zve_planets = &type;
  g_zve_planet_count = 1;
  g_zve_physical_planets = &planet;
  g_zve_physical_planet_count = 1;
  Bitmap* const saved_texture = g_planet_texture;
  Bitmap* texture = bitmap_create(kPlanetTextureWidth, kPlanetTextureHeight, "GBM0", kBitmapOpaque);
  for (int y = 0; y < kPlanetTextureHeight; ++y)
    for (int x = 0; x < kPlanetTextureWidth; ++x) texture->rows[y][x] = static_cast<uint8_t>(160 + (x ^ y) % 90);
  g_planet_texture = texture;
  g_loaded_planet_region = &region;  // loaded: no file is read
  tacops_reset();
  tacops_full_view();
  g_tacops_scale = 40000000;  // the planet fills the view
  g_tacops_flags = state.range(0) ? kTacopsPlanetPicture : 0;
  g_tacops_elapsed_ms = 10000;  // every region and zone grown out
  tacops_build_camera();
  auto frame = [] {
    g_tacops_item_count = 0;
    tacops_surface_draw();
  };
  gl_clear(0);  // the frames draw over what the buffer holds: an earlier benchmark's picture
  const uint32_t hash = bench_first_frames_hash(frame);
  if (g_tacops_item_count != kZones)
    state.SkipWithError("not every zone is on the map");
  else if (bench_frames_match(state, hash, kFarFramesHash[state.range(0) ? 1 : 0]))
    for (auto _ : state) {
      frame();
      benchmark::DoNotOptimize(g_frame_buffer);
      benchmark::ClobberMemory();
    }
  state.counters["zones"] = g_tacops_item_count;
  tacops_reset();
  g_planet_texture = saved_texture;
  bitmap_free(texture);
  g_loaded_planet_region = nullptr;
  g_zve_planets = saved_types;
  g_zve_planet_count = saved_type_count;
  g_zve_physical_planets = saved_planets;
  g_zve_physical_planet_count = saved_planet_count;
  g_regions = saved_regions;
  g_region_count = saved_count;
  g_view_region = nullptr;
  std::copy(sines.begin(), sines.end(), g_sine_table);
}
// Argument 1: with the planet picture (texture and bands); 0: the regions and zones alone.
BENCHMARK(BM_TacopsSurfaceFarFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsSurfaceFarFrame, BM_MemsetFrame);

}  // namespace
