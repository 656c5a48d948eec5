// Fuzz target for the planet's and the sky's picture loaders: after a selector byte, the input
// is a surface's .PLT (selector 0), a cloud layer's .CLD (1), a surface's PCX picture (2), all
// files of the data folder ste\, or a nebula panorama, the record "STE\N.n8" of library 3 (3).
// Each is loaded as the game loads it: the planet texture for a surface region, the clouds by
// name, the panorama by the nebula draw of a region. Any bytes load, fall back to the defaults
// or are refused, never read or written outside their bounds. Working directory, default
// files, sine table and frame buffer are made once.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "i32/mfs.h"
#include "render/animate.h"
#include "render/backdrop.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "ship/setupcfg.h"
#include "shell/datapath.h"
#include "tools/library_writer.h"
#include "world/fatal.h"
#include "world/objects.h"

namespace {

std::filesystem::path g_folder;

void remove_folder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

void write(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct Exit {};
[[noreturn]] void exit_seen(int, const char*) { throw Exit{}; }

void no_dacs(int, int, const uint8_t*) {}

// A folder of this process's own with the default files, the sine table, the frame buffer and
// the planet module, as start-up leaves them.
bool set_up() {
  static const bool done = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "fuzz_planet_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return false;
    g_folder = pattern;
    std::atexit(remove_folder);
    if (chdir(pattern.c_str()) != 0) return false;
    std::filesystem::create_directories("ste", ec);
    write("ste/DEFAULT.PLT", std::vector<uint8_t>(kPltBytes, 170));
    write("ste/DEFAULT.CLD", std::vector<uint8_t>(kCloudBytes, 5));
    g_data_path = ".\\";
    for (int i = 0; i < kSineTableEntries; ++i)
      g_sine_table[i] = int32_t(std::min(2147483647.0, std::round(std::sin(i * (M_PI / 2) / 512) * 2147483648.0)));
    world_set_exit_hook(exit_seen);
    palette_set_dacs_hook(no_dacs);
    g_palette_faded = 1;
    g_settings[kSettingPlanetShading] = 0;  // the loaders, not the shading, are under test
    gl_open();
    clouds_create();
    return true;
  }();
  return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || !set_up()) return 0;
  const uint8_t selector = data[0] & 3;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  planet_init(kPlanetRadius);
  RegionRecord space{}, surface{};
  space.index = 1;
  surface.parent = &space;
  surface.locale_name = "TS";
  surface.planet_texture = "T";
  std::remove("ste/T.PLT");
  std::remove("ste/T.CLD");
  std::remove("ste/TS.pcx");
  try {
    switch (selector) {
      case 0:
        write("ste/T.PLT", bytes);
        planet_texture_load(&surface);
        break;
      case 1:
        write("ste/T.CLD", bytes);
        clouds_load("T");
        break;
      case 2:
        write("ste/TS.pcx", bytes);
        planet_texture_load(&surface);
        break;
      default: {
        std::string error;
        std::vector<uint8_t> image = library_image({{"STE\\N.n8", bytes}}, LibraryFormat::kNew, &error);
        if (image.empty()) break;
        MfsCloseAll();
        MfsSetLimits(256, 0);
        bool open = true;
        for (int id = 1; id <= 3 && open; ++id)
          open = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "fuzz.res") == id;
        if (open) {
          space.nebula_name = "N";
          Matrix34 view;
          matrix_identity(&view);
          nebula_draw(&space, view, 4194303, 1048576, -1048576);
        }
        animate_free_all();
        MfsCloseAll();
        break;
      }
    }
  } catch (const Exit&) {
  }
  planet_reset();
  return 0;
}
