// The starter cockpit pictures drawn from data/cockpits/ as the data builder draws them.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/build_steps.h"
#include "tools/screen_art.h"

// Fills art with every picture of the sources; a failure is the test's.
inline void draw_starter_cockpit_art(ScreenArt* art) {
  namespace fs = std::filesystem;
  BuildContext ctx;
  ctx.source = fs::path(VORK_SOURCE_DIR) / "data";
  std::string error;
  ASSERT_TRUE(palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), &art->palette, &error));
  ASSERT_TRUE(screen_art_load_fonts(ctx, art));
  for (const auto& entry : fs::directory_iterator(ctx.source / "cockpits")) {
    std::string text;
    ASSERT_TRUE(ctx.read_source(fs::relative(entry.path(), ctx.source), text));
    ASSERT_TRUE(screen_art_from_text(text, art, &error)) << entry.path() << ": " << error;
  }
}
