// The terrain engine's transition texture, built on first sight of its id while flying,
// beside a plain loop composing the same five 64 x 64 layers: the base texture, then each of
// the four edge overlays' non-zero pixels. The base and the overlays are already loaded, as
// they are once a climate's first transitions have been seen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "reference.h"
#include "tools/library_writer.h"
#include "tools/pcx_writer.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemap.h"
#include "zve/zvemfs.h"
#include "zve/zveplanet.h"

namespace {

// Water with rock above, soil right, vegetation below and rock left: four overlays.
constexpr int kTransition = 3 << 8 | 0 << 6 | 1 << 4 | 2 << 2 | 0;
constexpr size_t kLayer = 64 * 64;

const char kCfg[] =
    "[climate]\ntype=c\nplanet=t\npalette=p\nrock=rock\nsoil=soil\nvegetation=veg\nwater=water\n"
    "[texture]\nname=rock\ntransition=rock\nbase=32\nmapto=grey\n"
    "[texture]\nname=soil\ntransition=soil\nbase=32\nmapto=brown\n"
    "[texture]\nname=veg\ntransition=veg\nbase=32\nmapto=green\n"
    "[texture]\nname=water\ntransition=water\nbase=32\nmapto=blue\n"
    "[end]\n";

LibraryRecord picture(const std::string& name, int seed, bool band) {
  PcxPicture p;
  p.width = p.height = 64;
  p.pixels.resize(kLayer);
  for (int i = 0; i < int(kLayer); ++i) {
    const int x = i % 64, y = i / 64;
    const bool in_band = x + y % 7 < 12 || y + x % 5 < 10 || x > 52 || y > 54;
    p.pixels[size_t(i)] = band && !in_band ? 0 : uint8_t(32 + (x * 3 + y * seed) % 16);
  }
  return {name, pcx_encode(p)};
}

// The engine with the four base textures and their overlays in its library, the climate
// current, and the transition's base and overlays loaded.
struct Engine {
  std::vector<uint8_t> image;
  Engine() {
    std::vector<LibraryRecord> records = {{"zve.cfg", std::vector<uint8_t>(kCfg, kCfg + sizeof kCfg - 1)}};
    int seed = 1;
    for (const char* name : {"rock", "soil", "veg", "water"}) {
      records.push_back(picture(std::string(name) + ".pcx", seed++, false));
      for (const char* edge : {"tn", "rn", "bn", "ln"})
        records.push_back(picture(std::string(name) + edge + ".pcx", seed++, true));
    }
    std::string error;
    image = library_image(records, LibraryFormat::kNew, &error);
    MfsCloseAll();
    MfsSetLimits(256, 0);
    zveResetGlobals();
    g_zve_engine_library = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "ZVE.RES");
    g_zve_cfg_source = ZveCfgSource::kLibrary;
    zveReadConfig();
    g_zve_current_climate = g_zve_climates;
    zveGetTerrainTexture(kTransition);
  }
  ~Engine() {
    zveResetGlobals();
    MfsCloseAll();
  }
  // The slot emptied, so that the next call builds the texture again.
  static void forget() {
    ZveTextureSlot& slot = g_zve_texture_slots[kTransition];
    std::free(reinterpret_cast<void*>(slot.block));
    slot = {kZveNoPixels, kZveNoPixels};
  }
};

void BM_ZveTransitionTexture(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) {
    Engine::forget();
    benchmark::DoNotOptimize(zveGetTerrainTexture(kTransition));
  }
}
BENCHMARK(BM_ZveTransitionTexture);
BENCHMARK_BESIDE(BM_ZveTransitionTexture, BM_ComposeFiveLayersLoop);

void BM_ComposeFiveLayersLoop(benchmark::State& state) {
  std::vector<uint8_t> layers(5 * kLayer), out(kLayer);
  for (size_t i = 0; i < layers.size(); ++i) layers[i] = i >= kLayer && (i * 7) % 5 == 0 ? 0 : uint8_t(i);
  for (auto _ : state) {
    std::memcpy(out.data(), layers.data(), kLayer);
    for (int k = 1; k < 5; ++k) {
      const uint8_t* layer = layers.data() + size_t(k) * kLayer;
      for (size_t i = 0; i < kLayer; ++i)
        if (layer[i]) out[i] = layer[i];
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeFiveLayersLoop);

// The map window reassembled when the camera nears its edge: a planet of 2 x 2 tiles of four
// maps, all four sections cached, the camera on the tiles' common corner so that each corner
// of the window lies on another map; object placement on, as in flight.
struct Planet {
  ZvePlanetType type{};
  ZvePhysicalPlanet planet{};
  Planet() {
    zveResetGlobals();
    type.map_count = 4;
    for (int i = 0; i < 4; ++i) {
      std::snprintf(type.maps[i], sizeof type.maps[i], "m%d", i);
      ZveMapSection& s = g_zve_sections[i];
      std::snprintf(s.name, sizeof s.name, "m%d", i);
      for (int c = 0; c < kZveMapCells; ++c) {
        s.maps.height.cells[c] = uint8_t(c * (i + 3));
        s.maps.texture.cells[c] = uint16_t(c % 1024);
        s.maps.colour.cells[c] = uint8_t(c >> 8);
      }
    }
    planet.size = 2;
    planet.seed = 7;
    g_zve_current_planet = &planet;
    g_zve_current_planet_type = &type;
    g_zve_tile_size = 2;
    g_zve_tile_map = {0, 1, 2, 3};
    g_zve_place_objects = 1;
  }
  ~Planet() {
    g_zve_current_planet = nullptr;
    g_zve_current_planet_type = nullptr;
    zveResetGlobals();
  }
};

void BM_ZveReloadDynamicMap(benchmark::State& state) {
  Planet planet;
  TerrainView view{};
  view.fine_position = {int32_t(kZveTileUnits), int32_t(kZveTileUnits), 0};
  for (auto _ : state) {
    zveReloadDynamicMap(&view);
    benchmark::DoNotOptimize(g_zve_window.height.cells);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ZveReloadDynamicMap);
BENCHMARK_BESIDE(BM_ZveReloadDynamicMap, BM_CopyWindowMapsMemcpy);

void BM_CopyWindowMapsMemcpy(benchmark::State& state) {
  auto from = std::make_unique<ZveMaps>();
  auto to = std::make_unique<ZveMaps>();
  std::memset(from.get(), 3, sizeof *from);
  for (auto _ : state) {
    std::memcpy(&to->height, &from->height, sizeof to->height);
    std::memcpy(&to->texture, &from->texture, sizeof to->texture);
    std::memcpy(&to->colour, &from->colour, sizeof to->colour);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyWindowMapsMemcpy);

}  // namespace
