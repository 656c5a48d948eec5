// Shared by the tests of the planet, cloud and nebula code: a working directory of the test's
// own whose data folder ste\ the test fills through the project's writers, the sine table
// computed from its definition, the settings and colour tables put back afterwards, the
// world's exits turned into exceptions, and the planet module freed.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "ship/setupcfg.h"
#include "shell/datapath.h"
#include "shell/startup.h"
#include "tests/game/render/tmap_reference.h"
#include "tests/game/world/world_test_util.h"
#include "tests/raster/sine_fixture.h"
#include "tools/pcx_writer.h"

class PlanetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vork_planet_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "ste");
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    old_data_path_ = g_data_path;
    g_data_path = ".\\";
    std::memcpy(sines_, g_sine_table, sizeof sines_);
    fill_sine_table();
    std::memcpy(settings_, g_settings, sizeof settings_);
    palette_ = g_palette;
    tables_ = std::make_unique<tmap_reference::SavedColourTables>();
    world_set_exit_hook(throw_world_exit);
    planet_reset();
  }
  void TearDown() override {
    planet_reset();
    clouds_free();
    world_set_exit_hook(nullptr);
    tables_->restore();
    g_palette = palette_;
    g_palette_changed = 0;
    std::memcpy(g_settings, settings_, sizeof settings_);
    std::memcpy(g_sine_table, sines_, sizeof sines_);
    if (g_log_file) std::fclose(g_log_file);
    g_log_file = nullptr;
    g_log_level = 0;
    g_data_path = old_data_path_;
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A file of the data folder ste\.
  static void write_ste(const std::string& name, const std::vector<uint8_t>& bytes) { write("ste/" + name, bytes); }
  // A picture of the data folder, every pixel from the function.
  template <class Pixel>
  static void write_pcx(const std::string& name, int width, int height, Pixel pixel,
                        const std::array<uint8_t, 768>& palette = {}) {
    PcxPicture p;
    p.width = width;
    p.height = height;
    p.palette = palette;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p.pixels.push_back(pixel(x, y));
    write_ste(name, pcx_encode(p));
  }
  static void open_log() {
    g_log_file = std::tmpfile();
    g_log_level = 2;
  }

  std::filesystem::path dir_, old_dir_;
  std::string old_data_path_;
  int32_t sines_[kSineTableEntries] = {};
  int16_t settings_[kSettingsWords] = {};
  Palette palette_{};
  std::unique_ptr<tmap_reference::SavedColourTables> tables_;
};
