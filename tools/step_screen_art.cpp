// The screen art: every source in data/screens/ (in file-name order) drawn in the screens
// palette; pictures become PCX records of library 1, videos files of anim\. The navigation
// charts are drawn from the star and planet tables. Then every asset
// of the screens' manifest must be in the data set, the engineering page's part images must
// lie inside their plans and launch control's strip and portraits keep their places.
#include <algorithm>
#include <filesystem>

#include "build_steps.h"
#include "fgf_writer.h"
#include "idx_data.h"
#include "nav_chart_art.h"
#include "pcx_writer.h"
#include "plan_parts.h"
#include "screen_art.h"
#include "screen_texts.h"
#include "screens_manifest.h"
#include "weapons_art.h"
#include "ship/databases.h"

namespace fs = std::filesystem;

// Fills art->fonts under each file's stem, so cognac10.txt becomes fonts["cognac10"]. The first
// font that cannot be read ends the loading. Faults are reported here, and the caller only has to
// return.
bool screen_art_load_fonts(BuildContext& ctx, ScreenArt* art) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ctx.source / "fonts", ec)) {
    if (entry.path().extension() != ".txt") continue;
    std::string error;
    if (!fgf_from_file(entry.path().string(), &art->fonts[entry.path().stem().string()], &error)) {
      ctx.fail("fonts/" + entry.path().filename().string() + ": " + error);
      return false;
    }
  }
  if (ec) ctx.fail("cannot list " + (ctx.source / "fonts").string());
  return !ec;
}

namespace {

// Looks the asset up by its exact name, letter case included, in what the build has produced so
// far. A font counts as present only when it is both a library record and a file in pics/.
bool in_data_set(BuildContext& ctx, const ScreenAsset& asset) {
  const std::vector<LibraryRecord>& records = ctx.libraries[kScreenPictureLibrary];
  const bool in_library =
      std::any_of(records.begin(), records.end(), [&](const LibraryRecord& r) { return r.name == asset.name; });
  switch (asset.kind) {
    case ScreenAssetKind::kPicture: return in_library;
    case ScreenAssetKind::kFont: return in_library && fs::exists(ctx.out / "pics" / asset.name);
    case ScreenAssetKind::kVideo: return fs::exists(ctx.out / "anim" / asset.name);
  }
  // Reached only by a kind the switch does not name, which counts as absent.
  return false;
}

// The navigation chart's pictures and the ordnance sheet, from the tables as the game reads them.
bool add_nav_chart_art(BuildContext& ctx, ScreenArt* art) {
  // The tables are built again from data/idx in memory and decoded with the read functions of the
  // ship databases, so the art follows the same rows as the records.
  std::vector<IdxRecordImage> images;
  std::string error;
  if (!idx_build_records((ctx.source / "idx").string(), &images, &error)) {
    ctx.fail(error);
    return false;
  }
  // The row counts are fixed: the loops below read exactly this many rows from the start of each
  // table's image.
  std::vector<StarInfo> stars(kStarRows);
  std::vector<WeaponInfo> weapons(kWeaponRows);
  std::vector<PlanetInfo> planets(kLocations);
  // The records are matched by name, so their order does not matter, and tables the art does not
  // use are passed over.
  for (const IdxRecordImage& image : images) {
    ByteReader in(image.bytes.data(), image.bytes.size());
    if (image.name == "star.idx")
      for (StarInfo& s : stars) read_star_info(in, s);
    else if (image.name == "planet.idx")
      for (PlanetInfo& p : planets) read_planet_info(in, p);
    else if (image.name == "weapons.idx")
      for (WeaponInfo& w : weapons) read_weapon_info(in, w);
  }
  // Marks where the new items begin. The charts and the ordnance sheet are both drawn after it, so
  // the one loop at the end stores both.
  const size_t before = art->items.size();
  if (!screen_art_from_text(nav_chart_art_text(stars, planets), art, &error)) {
    ctx.fail("navigation charts: " + error);
    return false;
  }
  // An empty sheet means the text could not be made, and error then holds the reason.
  const std::string sheet = weapons_art_text(weapons, &error);
  if (sheet.empty() || !screen_art_from_text(sheet, art, &error)) {
    ctx.fail("weapons.pcx: " + error);
    return false;
  }
  bool ok = true;
  for (size_t i = before; i < art->items.size(); ++i)
    ok &= ctx.add_record(kScreenPictureLibrary, art->items[i].name, pcx_encode(art->items[i].picture));
  return ok;
}

}  // namespace

// Runs in a fixed order: palette and fonts, the sources, the charts, then the checks over
// everything drawn. All items gather in one art, which the checks near the end need whole.
bool step_screen_art(BuildContext& ctx) {
  ScreenArt art;
  std::string error;
  // Palette and fonts must be in art before any source is drawn, since screen_art_from_text is
  // handed nothing but the text and art.
  if (!palette_image_from_file((ctx.source / "palettes" / "screens.txt").string(), &art.palette, &error) ||
      !screens_palette_check(art.palette, &error)) {
    ctx.fail("palettes/screens.txt: " + error);
    return false;
  }
  if (!screen_art_load_fonts(ctx, &art)) return false;
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ctx.source / "screens", ec))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  if (ec) {
    ctx.fail("cannot list " + (ctx.source / "screens").string());
    return false;
  }
  // A directory is listed in no particular order; sorting makes the order of the items and records
  // the same on every machine.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::string text;
    if (!ctx.read_source(fs::relative(source, ctx.source), text)) return false;
    // art keeps the items of earlier sources, so only those from this index on belong to the
    // current one. If it holds 12 items and the source adds 3, items 12 to 14 are stored.
    const size_t before = art.items.size();
    if (!screen_art_from_text(text, &art, &error)) {
      ctx.fail("screens/" + source.filename().string() + ": " + error);
      return false;
    }
    bool ok = true;
    for (size_t i = before; i < art.items.size(); ++i) {
      const ScreenArtItem& item = art.items[i];
      // An item that is not written stays in art, where the later checks can still see it.
      if (!item.written()) continue;
      if (item.kind == ScreenArtItem::Kind::kVideo) {
        const std::vector<uint8_t> bytes = anim_encode(item.movie);
        // An empty encoding fails the step instead of leaving an empty video file.
        ok &= !bytes.empty() && ctx.write_file("anim/" + item.name, bytes.data(), bytes.size());
      } else {
        ok &= ctx.add_record(kScreenPictureLibrary, item.name, pcx_encode(item.picture));
      }
    }
    // Tested after the inner loop, so every item of this source is tried before the step stops.
    if (!ok) return false;
  }
  if (!add_nav_chart_art(ctx, &art)) return false;
  if (!check_plan_parts(art, &error) || !check_launch_pictures(art, &error)) {
    ctx.fail("screens: " + error);
    return false;
  }
  if (!check_screen_texts(art, screen_text_rows(), &error)) {
    ctx.fail("screens: texts that do not read:\n" + error);
    return false;
  }
  // The manifest is checked last, because pictures and videos stored above count towards it. Each
  // missing asset is reported, not just the first.
  bool ok = true;
  for (const ScreenAsset& asset : screen_assets())
    if (!in_data_set(ctx, asset)) {
      ctx.fail(std::string("the screens open ") + asset.name + ", which the data set lacks");
      ok = false;
    }
  return ok;
}
