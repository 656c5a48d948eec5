// The terrain engine's library ZVE.RES: the .cfg and .ini files of data/zve/ (zve.cfg and the
// files it includes) as records. The engine's own parser reads them from the library as the game
// will, so a file the game would refuse fails the build with the engine's message; then the
// tables are checked against what the later terrain code relies on and against the surface
// regions of connect.tsv.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_steps.h"
#include "library_writer.h"
#include "terrain_data.h"
#include "tsv_table.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"

namespace fs = std::filesystem;

namespace {

const char kTerrainLibrary[] = "ZVE.RES";
constexpr int64_t kTileHalfWidth = 1020000;  // half of a tile's 2,040,000 global units
constexpr int kMaxPatternMaps = 16;

// The engine reads a line in pieces of 80 characters, each piece a line of its own: a longer
// line would lose its tail to a line that means something else.
bool lines_fit(BuildContext& ctx, const std::string& name, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 80) {
      ctx.fail("zve/" + name + ":" + std::to_string(n) + ": a line longer than 80 characters");
      return false;
    }
  }
  return true;
}

// The lower-cased names of the surface regions of connect.tsv.
bool surface_regions(BuildContext& ctx, std::vector<std::string>* names) {
  std::string text, error;
  if (!ctx.read_source("connect.tsv", text)) return false;
  TsvDocument doc;
  if (!tsv_parse(text, &doc, &error)) {
    ctx.fail("connect.tsv: " + error);
    return false;
  }
  const TsvTable& regions = doc.sections["regions"];
  for (size_t i = 0; i < regions.rows.size(); ++i) {
    TsvRow row(regions, i, &error);
    std::string locale;
    int64_t surface = 0;
    if (!row.text("locale", &locale) || !row.number("surface", 0, 255, &surface)) {
      ctx.fail("connect.tsv: " + error);
      return false;
    }
    if (surface == 0) continue;
    for (char& c : locale) c = char(std::tolower(static_cast<unsigned char>(c)));
    names->push_back(locale);
  }
  return true;
}

// What the later terrain code divides by and indexes with; the first fault, or "".
std::string check_tables(const std::vector<std::string>& surface_names) {
  char text[256];
  for (int i = 0; i < g_zve_planet_count; ++i) {
    const ZvePlanetType& t = g_zve_planets[i];
    int side = 1;
    while (side * side < t.map_count) ++side;
    if (side * side != t.map_count || t.map_count > kMaxPatternMaps) {
      std::snprintf(text, sizeof text, "[planet] %s: %d maps, not a square of at most %d", t.type,
                    t.map_count, kMaxPatternMaps);
      return text;
    }
    for (int c = 0; c < t.climate_count; ++c) {
      if (zveFindClimate(t.climates[c], t.type)) continue;
      std::snprintf(text, sizeof text, "[planet] %s: no [climate] %s of planet %s", t.type,
                    t.climates[c], t.type);
      return text;
    }
  }
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const ZvePhysicalPlanet& p = g_zve_physical_planets[i];
    const ZvePlanetType* t = zveFindPlanet(p.type);
    if (!t) {
      std::snprintf(text, sizeof text, "[physical_planet] %s: no [planet] %s", p.name, p.type);
      return text;
    }
    // The climate bands split the half width evenly.
    const int64_t half = int64_t(p.size) * kTileHalfWidth;
    if (half % t->climate_count != 0) {
      std::snprintf(text, sizeof text,
                    "[physical_planet] %s: half width %lld (size %d x 1020000) is not a multiple "
                    "of the %d climates of %s",
                    p.name, static_cast<long long>(half), p.size, t->climate_count, t->type);
      return text;
    }
  }
  for (const std::string& name : surface_names) {
    if (zveFindPhysicalPlanet(name.c_str())) continue;
    return "surface region " + name + " of connect.tsv has no [physical_planet] " + name;
  }
  return "";
}

}  // namespace

bool step_terrain(BuildContext& ctx) {
  ctx.libraries[kTerrainLibrary];
  std::vector<std::string> names;
  std::error_code ec;
  // The .cfg and .ini files; the maps' parameters are the next step's.
  for (const fs::directory_entry& e : fs::directory_iterator(ctx.source / "zve", ec)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (strcasecmp(ext.c_str(), ".cfg") == 0 || strcasecmp(ext.c_str(), ".ini") == 0))
      names.push_back(e.path().filename().string());
  }
  if (ec || names.empty()) {
    ctx.fail("no terrain configuration in " + (ctx.source / "zve").string());
    return false;
  }
  std::sort(names.begin(), names.end());
  std::vector<LibraryRecord> records;
  bool ok = true;
  for (const std::string& name : names) {
    std::string text;
    if (!ctx.read_source(fs::path("zve") / name, text)) return false;
    ok = lines_fit(ctx, name, text) && ok;
    records.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
  }
  std::vector<std::string> surface_names;
  if (!ok || !surface_regions(ctx, &surface_names)) return false;
  if (const std::string error = terrain_with_tables(records, [&] { return check_tables(surface_names); });
      !error.empty()) {
    ctx.fail("zve/: " + error);
    return false;
  }
  for (LibraryRecord& r : records) ok = ctx.add_record(kTerrainLibrary, r.name, std::move(r.data)) && ok;
  return ok;
}
