// The backdrop pictures: data/backdrops.tsv becomes the planet surfaces and cloud layers of
// the data folder ste\ and the nebula panoramas and shield flash frames of library 3.
#include "backdrops_data.h"
#include "build_steps.h"
#include "palette_data.h"

bool step_backdrops(BuildContext& ctx) {
  std::string text, error;
  if (!ctx.read_source("backdrops.tsv", text)) return false;
  PaletteImage palette;
  if (!palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), &palette, &error)) {
    ctx.fail("palettes/default.txt: " + error);
    return false;
  }
  BackdropOutput out;
  if (!build_backdrops(text, ctx.source / "palettes", palette, &out, &error)) {
    ctx.fail("backdrops.tsv: " + error);
    return false;
  }
  bool ok = true;
  for (const auto& [name, bytes] : out.files) ok = ctx.write_file(name, bytes.data(), bytes.size()) && ok;
  for (LibraryRecord& r : out.records) ok = ctx.add_record("DH3LIB3.RES", r.name, std::move(r.data)) && ok;
  return ok;
}
