// The cockpit pictures: every source in data/cockpits/ drawn with the screen-art kit in the
// game palette; each picture must be one a view shows and fit its windows, and every view's
// picture must be there.
#include <algorithm>
#include <filesystem>
#include <set>

#include "build_steps.h"
#include "cockpit_art.h"
#include "screen_art.h"

namespace fs = std::filesystem;

// An unreadable palette, font, folder or source ends the step at once, while a refused or absent
// picture only clears ok, so one run reports all of those.
bool step_cockpit_art(BuildContext& ctx) {
  ScreenArt art;
  std::string error;
  if (!palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), &art.palette, &error)) {
    ctx.fail("palettes/default.txt: " + error);
    return false;
  }
  if (!screen_art_load_fonts(ctx, &art)) return false;
  std::vector<fs::path> sources;
  std::error_code ec;
  // When the folder cannot be opened, ec is set and the loop has no entries; the check after it
  // reports that.
  for (const auto& entry : fs::directory_iterator(ctx.source / "cockpits", ec))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  if (ec) {
    ctx.fail("cannot list " + (ctx.source / "cockpits").string());
    return false;
  }
  // Directory order is unspecified; sorting keeps the order of records and messages steady.
  std::sort(sources.begin(), sources.end());
  std::set<std::string> made;
  bool ok = true;
  for (const fs::path& source : sources) {
    std::string text;
    if (!ctx.read_source(fs::relative(source, ctx.source), text)) return false;
    // art gathers the items of all sources. With 5 items already there and 2 added, the loop below
    // checks only items 5 and 6.
    const size_t before = art.items.size();
    const std::string where = "cockpits/" + source.filename().string() + ": ";
    if (!screen_art_from_text(text, &art, &error)) {
      ctx.fail(where + error);
      return false;
    }
    for (size_t i = before; i < art.items.size(); ++i) {
      const ScreenArtItem& item = art.items[i];
      if (!item.written()) continue;
      const ArtWindows* windows = cockpit_art_windows(item.name);
      const std::string fault = windows ? cockpit_art_fault(item.picture, *windows) : "no view shows this picture";
      if (!fault.empty()) {
        ctx.fail(where + item.name + ": " + fault);
        ok = false;
        continue;
      }
      // Only a picture that passed its checks counts, so a refused one can also be reported below
      // as not made.
      made.insert(item.name);
      ok &= ctx.add_record(kCockpitArtLibrary, item.name, pcx_encode(item.picture));
    }
  }
  for (const ArtWindows& w : kArtWindows)
    if (!made.count(w.art)) {
      ctx.fail(std::string("the cockpit picture ") + w.art + " is not made");
      ok = false;
    }
  return ok;
}
