/*
 * Parses the default palette, the fonts and the files in the cockpits directory into one
 * ScreenArt, then copies the requested picture into a new bitmap that the caller frees. Each call
 * parses them all again, so keep it out of timed loops.
 */
#include "cockpit_art.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "render/bitmap.h"
#include "tools/build_steps.h"
#include "tools/screen_art.h"

Bitmap* bench_cockpit_art(const char* name) {
  namespace fs = std::filesystem;
  BuildContext ctx;
  ctx.source = fs::path(VORK_SOURCE_DIR) / "data";
  ScreenArt art;
  std::string error;
  if (!palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), &art.palette, &error) ||
      !screen_art_load_fonts(ctx, &art))
    return nullptr;
  for (const auto& entry : fs::directory_iterator(ctx.source / "cockpits")) {
    std::string text;
    if (!ctx.read_source(fs::relative(entry.path(), ctx.source), text) || !screen_art_from_text(text, &art, &error))
      return nullptr;
  }
  const ScreenArtItem* item = art.find(name);
  if (!item) return nullptr;
  const PcxPicture& p = item->picture;
  Bitmap* b = bitmap_create(p.width, p.height, name, 0);
  // The picture is one packed block, but the bitmap is reached through row pointers.
  for (int y = 0; y < p.height; ++y) std::memcpy(b->rows[y], &p.pixels[size_t(y) * size_t(p.width)], size_t(p.width));
  return b;
}
