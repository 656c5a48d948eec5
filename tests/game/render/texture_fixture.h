// Shared by the texture cache and animation tests: resource libraries 1-3 of a test's own
// records, the debug log in a temporary file, and everything the cache, the animations and
// the switches keep put back after each test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "i32/mfs.h"
#include "i32/pcx.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/scratch_dir.h"
#include "tools/caf_writer.h"
#include "tools/library_writer.h"
#include "tools/pcx_writer.h"
#include "tests/debug_log.h"

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_palette_ = g_palette;
    // The cache starts empty: a flight before this test may have left its pictures there.
    animate_free_all();
    unsetenv("OBJTEX");
    reset_switches();
    MfsCloseAll();
    MfsSetLimits(256, 0);
  }
  void TearDown() override {
    animate_free_all();
    MfsCloseAll();
    g_palette = saved_palette_;
    reset_switches();
    unsetenv("OBJTEX");
    g_tick_count = 0;
    g_draw_object_state = -128;
  }

  // Opens libraries 1, 2 and 3, each with its own records.
  void open_libraries(const std::vector<LibraryRecord>& one, const std::vector<LibraryRecord>& two,
                      const std::vector<LibraryRecord>& three) {
    int id = 1;
    for (const auto* records : {&one, &two, &three}) {
      std::string error;
      std::vector<LibraryRecord> list = *records;
      if (list.empty()) list.push_back({"EMPTY.DAT", {0}});  // a library needs a record
      images_[id - 1] = library_image(list, LibraryFormat::kNew, &error);
      ASSERT_FALSE(images_[id - 1].empty()) << error;
      FILE* f = fmemopen(images_[id - 1].data(), images_[id - 1].size(), "rb");
      ASSERT_EQ(MfsOpenLibraryStream(0, f, "test.res"), id);
      ++id;
    }
  }

  // The debug log at level 2 goes to a temporary file from now on.
  static void open_log() {
    g_log_file = std::tmpfile();
    g_log_level = 2;
  }
  static std::string log_text() { return debug_log_text(); }

  // An 8-bit picture as the builder writes it (version 5, the palette block at the end).
  static std::vector<uint8_t> pcx8(int width, int height, const std::vector<uint8_t>& pixels,
                                   uint8_t palette_value = 21) {
    PcxPicture p;
    p.width = width;
    p.height = height;
    p.pixels = pixels;
    p.palette.fill(palette_value);
    return pcx_encode(p);
  }
  static std::vector<uint8_t> pcx8(int width, int height, uint8_t colour) {
    return pcx8(width, height, std::vector<uint8_t>(size_t(width) * size_t(height), colour));
  }

  // Frame f of an animation as the builder writes it: every pixel f + 1, so the frame shows in
  // what it is decoded into.
  static std::vector<uint8_t> frame_record(int width, int height, int f) {
    CafFrame c;
    c.width = width;
    c.height = height;
    c.pixels.assign(size_t(width) * size_t(height), uint8_t(f + 1));
    return caf_encode(c);
  }
  // Every frame of an animation of the table at its nominal size.
  static void add_frames(std::vector<LibraryRecord>& records, const AnimationDesc& d) {
    for (int f = 0; f <= d.last_frame; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d.CAF", d.name, f);
      records.push_back({name, frame_record(d.frame_width, d.frame_height, f)});
    }
  }

  Palette saved_palette_{};
  std::vector<uint8_t> images_[3];
};
