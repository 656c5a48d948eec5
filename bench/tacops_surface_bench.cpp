// A far-view frame of the tactical map over a planet surface: 32 labelled regions and 64
// mission zones, beside a memset of one frame, in the cases a player's frames take:
// - lines: the regions and zones grown out, without the planet picture;
// - still: the same over the planet texture and three climate bands, the camera still, so that
//   the frames come from the picture kept of the first;
// - turning: the same while the camera turns, as the arrow keys turn it at 100 frames a second;
// - reveal: the map just entered at 100 frames a second, the regions growing and the zones
//   coming in over the picture, started again once all are in (the first frames a second in,
//   the regions growing).
// The first frames' picture is checked by its hash, so a faster far view draws the same one; and
// the timed loop's frames by the frame after it, drawn as they are and again without the kept
// picture: the two must be the same picture with the same zones listed.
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
constexpr int kSurfaceFrameMs = 10;  // 100 frames a second
// The turn of a frame at 100 frames a second with an arrow key held.
constexpr int kTurnStep = kSurfaceFrameMs * 10;
// Past it every region and zone is in at its size: the reveal starts again.
constexpr uint32_t kRevealMs = 5000;
constexpr uint32_t kRegionsGrowingMs = 1000;

enum class Case { Lines, Still, Turning, Reveal };

// The planet of the viewed region: its type with three climates, its regions and zones, and a
// texture as if loaded; the map entered on it at full view, the planet filling the view.
struct FarView {
  RegionRecord region{};
  ZvePlanetType type{};
  ZvePhysicalPlanet planet{};
  std::vector<ZveRegion> regions = std::vector<ZveRegion>(kRegions);
  Bitmap* texture = nullptr;
  std::vector<int32_t> sines;
  RegionRecord* saved_regions = g_regions;
  int saved_count = g_region_count;
  ZvePlanetType* saved_types = g_zve_planets;
  ZvePhysicalPlanet* saved_planets = g_zve_physical_planets;
  int saved_type_count = g_zve_planet_count, saved_planet_count = g_zve_physical_planet_count;
  Bitmap* saved_texture = g_planet_texture;

  explicit FarView(bool picture) {
    gl_open();
    sines.assign(g_sine_table, g_sine_table + kSineTableEntries);
    for (int i = 0; i < kSineTableEntries; ++i) {
      const double v = std::llround(std::sin(i * (M_PI / 2) / 512) * 2147483648.0);
      g_sine_table[i] = v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
    }
    region.surface_kind = 7;
    region.locale_name = "EARTHP";
    g_regions = &region;
    g_region_count = 1;
    g_view_region = &region;
    std::snprintf(type.type, sizeof type.type, "terran");
    type.climate_count = 3;
    for (int i = 0; i < 3; ++i) std::snprintf(type.climates[i], sizeof type.climates[i], "band%d", i);
    std::snprintf(planet.name, sizeof planet.name, "earthp");
    std::snprintf(planet.type, sizeof planet.type, "terran");
    planet.size = kSize;
    for (int k = 0; k < kRegions; ++k) {
      ZveRegion& r = regions[size_t(k)];
      r.x1 = k % kSize, r.y1 = k / kSize, r.x2 = r.x1, r.y2 = r.y1 + 1;
      r.race = k % 15, r.caste = k % 23 - 1;
      r.next = k + 1 < kRegions ? &regions[size_t(k) + 1] : nullptr;
    }
    planet.regions = regions.data();
    planet.region_count = kRegions;
    for (int i = 0; i < kZones; ++i) {
      std::snprintf(planet.mzones[i].name, sizeof planet.mzones[i].name, "zone%d", i);
      planet.mzones[i].x = i % kSize, planet.mzones[i].y = i / kSize;
    }
    planet.mzone_count = kZones;
    g_zve_planets = &type;
    g_zve_planet_count = 1;
    g_zve_physical_planets = &planet;
    g_zve_physical_planet_count = 1;
    texture = bitmap_create(kPlanetTextureWidth, kPlanetTextureHeight, "GBM0", kBitmapOpaque);
    for (int y = 0; y < kPlanetTextureHeight; ++y)
      for (int x = 0; x < kPlanetTextureWidth; ++x) texture->rows[y][x] = static_cast<uint8_t>(160 + (x ^ y) % 90);
    g_planet_texture = texture;
    g_loaded_planet_region = &region;  // loaded: no file is read
    tacops_reset();
    tacops_full_view();
    g_tacops_picture_cache = true;
    g_tacops_scale = 40000000;  // the planet fills the view
    g_tacops_flags = picture ? kTacopsPlanetPicture : 0;
    g_tacops_elapsed_ms = 10000;  // every region and zone grown out
    tacops_build_camera();
    gl_clear(0);  // the frames draw over what the buffer holds: an earlier benchmark's picture
  }
  ~FarView() {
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
  FarView(const FarView&) = delete;
  FarView& operator=(const FarView&) = delete;
};

// One frame of the case: the camera or the reveal moved on as a player's frame moves it.
void far_frame(Case c) {
  if (c == Case::Turning) {
    g_camera_yaw += kTurnStep;
    tacops_build_camera();
  } else if (c == Case::Reveal) {
    g_tacops_elapsed_ms = g_tacops_elapsed_ms >= kRevealMs ? 0 : g_tacops_elapsed_ms + kSurfaceFrameMs;
  }
  g_tacops_item_count = 0;
  tacops_surface_draw();
}

// The picture and the zones listed of the frame after the timed loop, from a cleared buffer.
struct Drawn {
  uint32_t hash;
  int items;
};
Drawn next_frame(Case c) {
  gl_clear(0);
  far_frame(c);
  return {bench_frame_hash(), g_tacops_item_count};
}

void BM_TacopsSurfaceFarFrame(benchmark::State& state, Case c, uint32_t expected) {
  FarView view(c != Case::Lines);
  // The reveal's first frames with a row of regions grown and the next growing, labels typing.
  if (c == Case::Reveal) g_tacops_elapsed_ms = kRegionsGrowingMs;
  // The pattern through the timed loop too, so that its frames draw the texture's colours.
  const BenchColourPattern pattern;
  auto frame = [c] { far_frame(c); };
  const uint32_t hash = bench_first_frames_hash(frame);
  if (c != Case::Reveal && g_tacops_item_count != kZones) {
    state.SkipWithError("not every zone is on the map");
    return;
  }
  if (!bench_frames_match(state, hash, expected)) return;
  for (auto _ : state) {
    far_frame(c);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  // The frame the loop would draw next, as it draws it and then drawn afresh at the same step.
  const int yaw = g_camera_yaw;
  const uint32_t ms = g_tacops_elapsed_ms;
  const Drawn looped = next_frame(c);
  g_camera_yaw = yaw, g_tacops_elapsed_ms = ms;
  g_tacops_picture_cache = false;
  const Drawn fresh = next_frame(c);
  g_tacops_picture_cache = true;
  if (looped.hash != fresh.hash || looped.items != fresh.items)
    state.SkipWithError("the timed loop's frames are not the far view drawn afresh");
  state.counters["zones"] = looped.items;
}
BENCHMARK_CAPTURE(BM_TacopsSurfaceFarFrame, lines, Case::Lines, 2904369904u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TacopsSurfaceFarFrame, still, Case::Still, 3032019658u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TacopsSurfaceFarFrame, turning, Case::Turning, 3561754619u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TacopsSurfaceFarFrame, reveal, Case::Reveal, 4253094965u)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_TacopsSurfaceFarFrame/lines, BM_MemsetFrame, 4);
BENCHMARK_BESIDE(BM_TacopsSurfaceFarFrame/still, BM_MemsetFrame, 4);
BENCHMARK_BESIDE(BM_TacopsSurfaceFarFrame/turning, BM_MemsetFrame, 120);
BENCHMARK_BESIDE(BM_TacopsSurfaceFarFrame/reveal, BM_MemsetFrame, 120);

}  // namespace
