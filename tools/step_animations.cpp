// The animation frames (data/animations.tsv) as .CAF records of library 2, and the model
// textures (data/textures.tsv) and the portraits (data/portraits.tsv) as PCX records of
// library 3.
#include "animations_data.h"
#include "build_steps.h"
#include "palette_data.h"
#include "portraits_data.h"
#include "textures_data.h"

// The whole table is built before the first record is added, so a table that fails to parse adds
// nothing to the library.
bool step_animations(BuildContext& ctx) {
  std::string text, error;
  if (!ctx.read_source("animations.tsv", text)) return false;
  std::vector<LibraryRecord> records;
  if (!build_animations(text, &records, &error)) {
    ctx.fail("animations.tsv: " + error);
    return false;
  }
  bool ok = true;
  // The call stands left of &&, so it runs even when ok is already false: after a refused second
  // record the third is still added, and the step still returns false.
  for (LibraryRecord& r : records) ok = ctx.add_record("DH3LIB2.RES", r.name, std::move(r.data)) && ok;
  return ok;
}

namespace {

// Reports its own failure through ctx.fail, so the texture and portrait steps only have to return
// false.
bool game_palette(BuildContext& ctx, PaletteImage* palette) {
  std::string error;
  if (palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), palette, &error)) return true;
  ctx.fail("palettes/default.txt: " + error);
  return false;
}

}  // namespace

bool step_textures(BuildContext& ctx) {
  std::string text, models, error;
  if (!ctx.read_source("textures.tsv", text) || !ctx.read_source("models.tsv", models)) return false;
  PaletteImage palette;
  if (!game_palette(ctx, &palette)) return false;
  std::vector<LibraryRecord> records;
  if (!build_textures(text, models, palette, &records, &error)) {
    ctx.fail("textures.tsv: " + error);
    return false;
  }
  bool ok = true;
  // Each record's data is moved out here, so records must not be read after this loop.
  for (LibraryRecord& r : records) ok = ctx.add_record("DH3LIB3.RES", r.name, std::move(r.data)) && ok;
  return ok;
}

// These records join the textures' in the same library, with palette and table both read before
// any is added.
bool step_portraits(BuildContext& ctx) {
  std::string text, error;
  if (!ctx.read_source("portraits.tsv", text)) return false;
  PaletteImage palette;
  if (!game_palette(ctx, &palette)) return false;
  std::vector<LibraryRecord> records;
  if (!build_portraits(text, palette, &records, &error)) {
    ctx.fail("portraits.tsv: " + error);
    return false;
  }
  bool ok = true;
  for (LibraryRecord& r : records) ok = ctx.add_record("DH3LIB3.RES", r.name, std::move(r.data)) && ok;
  return ok;
}
