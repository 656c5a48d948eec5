// The starter terrain beside its configuration: the maps zve.cfg names, as files of the data
// set's zve/ folder, and the textures, transition overlays and climate palettes of ZVE.RES,
// drawn from data/zve/terrain.tsv and data/palettes/zve/ while the engine holds the tables of
// the configuration the terrain step put into ZVE.RES.
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_steps.h"
#include "palette_data.h"
#include "terrain_data.h"

namespace fs = std::filesystem;

namespace {

const char kTerrainMapsLibrary[] = "ZVE.RES";

bool is_config(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  return strcasecmp(ext.c_str(), ".cfg") == 0 || strcasecmp(ext.c_str(), ".ini") == 0;
}

std::vector<uint8_t> image_bytes(const PaletteImage& p) { return {p.begin(), p.end()}; }

// The climate palettes of data/palettes/zve/, by name.
bool climate_palettes(BuildContext& ctx, const PaletteImage& game, std::map<std::string, PaletteImage>* out) {
  const fs::path dir = ctx.source / "palettes" / "zve";
  std::error_code ec;
  bool ok = true;
  // A palette that does not parse is reported and the loop goes on to the next, while a file that
  // cannot be read ends it at once. Each palette is made from the game palette and its own text.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".txt") continue;
    std::string text, error;
    if (!ctx.read_source(fs::path("palettes") / "zve" / e.path().filename(), text)) return false;
    PaletteImage image;
    if (!terrain_climate_palette(game, text, &image, &error)) {
      ctx.fail("palettes/zve/" + e.path().filename().string() + ": " + error);
      ok = false;
      continue;
    }
    (*out)[e.path().stem().string()] = image;
  }
  if (ec) {
    ctx.fail("cannot list " + dir.string());
    return false;
  }
  return ok;
}

// The model files of objects.tsv's classes (third column), upper-cased.
std::set<std::string> class_models(const std::string& text) {
  std::set<std::string> models;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and those starting with #, @ or [ hold no class row.
    if (line.empty() || line[0] == '#' || line[0] == '@' || line[0] == '[') continue;
    std::istringstream fields(line);
    std::string id, name, model;
    // A line with fewer than three tab-separated columns is skipped without a message. From a row
    // of 5, tank and tank.3dc the set receives TANK.3DC.
    if (!std::getline(fields, id, '\t') || !std::getline(fields, name, '\t') || !std::getline(fields, model, '\t'))
      continue;
    for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    models.insert(model);
  }
  return models;
}

// The game realises a placed object as the class whose model is its type + ".3DC".
std::string placed_class_fault(const TerrainSpec& spec, const std::set<std::string>& models) {
  for (const TerrainObjectSpec& o : spec.objects) {
    // Upper-cased like the names in class_models, so the two compare whatever the case in either
    // table: type tank looks for TANK.3DC.
    std::string model = o.type + ".3DC";
    for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!models.count(model))
      return "terrain.tsv:" + std::to_string(o.line) + ": object " + o.type + " has no class of model " + model +
             " in objects.tsv";
  }
  return "";
}

}  // namespace

// Works in three stages: read all sources, draw everything into memory while the engine's tables
// are loaded, then write. A fault in the first two returns before this step has stored anything.
bool step_terrain_maps(BuildContext& ctx) {
  std::vector<LibraryRecord> config;
  // The terrain step must have run before, as its configuration records are the input here. They
  // are copied, because this step later adds its own records to the same library.
  for (const LibraryRecord& r : ctx.libraries[kTerrainMapsLibrary])
    if (is_config(r.name)) config.push_back(r);
  if (config.empty()) {
    ctx.fail("zve/terrain.tsv: no terrain configuration in ZVE.RES to draw the maps of");
    return false;
  }
  std::string text, error, classes;
  TerrainSpec spec;
  if (!ctx.read_source(fs::path("zve") / "terrain.tsv", text)) return false;
  if (!ctx.read_source("objects.tsv", classes)) return false;
  if (!terrain_spec_parse(text, &spec, &error)) {
    ctx.fail("zve/terrain.tsv: " + error);
    return false;
  }
  // This one palette is the base of the climate palettes and is also handed to the texture and
  // overlay drawing.
  PaletteImage game;
  if (!palette_image_from_file((ctx.source / "palettes" / "default.txt").string(), &game, &error)) {
    ctx.fail("palettes/default.txt: " + error);
    return false;
  }
  std::map<std::string, PaletteImage> palettes;
  if (!climate_palettes(ctx, game, &palettes)) return false;
  // The names alone go to terrain_check, which is given them together with the spec.
  std::vector<std::string> palette_names;
  for (const auto& [name, image] : palettes) palette_names.push_back(name);

  std::vector<LibraryRecord> files, records;
  // The g_zve_ tables are used only inside this callback, while terrain_with_tables holds them for
  // config. The callback returns the first fault, or an empty string, and leaves its results in
  // files and records.
  error = terrain_with_tables(config, [&]() -> std::string {
    // Both checks come before any drawing, since the code below looks up textures and transitions
    // without testing for a missing one.
    if (std::string fault = terrain_check(spec, palette_names); !fault.empty()) return fault;
    if (std::string fault = placed_class_fault(spec, class_models(classes)); !fault.empty()) return fault;
    for (const TerrainMapSpec& m : spec.maps) {
      TerrainMapImage map;
      std::string fault;
      if (!terrain_make_map(spec, m, &map, &fault)) return fault;
      files.push_back({"zve/" + m.name + ".zve", terrain_map_file(map)});
    }
    // The callers dereference the result directly, so the name must have a row in spec.textures.
    auto texture_row = [&](const std::string& name) {
      return std::find_if(spec.textures.begin(), spec.textures.end(),
                          [&](const TerrainTextureSpec& t) { return t.name == name; });
    };
    // Driven by the configuration's textures, not by the rows of terrain.tsv: a row the
    // configuration does not name gives no picture.
    for (int i = 0; i < g_zve_texture_count; ++i) {
      const ZveTextureDesc& d = g_zve_textures[i];
      records.push_back({std::string(d.name) + ".pcx", pcx_encode(terrain_texture_picture(*texture_row(d.name), d, game))});
    }
    // The search has no end test: the overlay's transition must be that of at least one configured
    // texture.
    for (const TerrainOverlaySpec& v : spec.overlays) {
      // Drawn in the look of the first texture of that transition, remapped as it is.
      const ZveTextureDesc* d = g_zve_textures;
      while (d->transition != v.transition) ++d;
      // Four records for each overlay, one per edge letter: a transition named sand would give
      // sandtn.pcx, sandrn.pcx, sandbn.pcx and sandln.pcx.
      for (const char edge : {'t', 'r', 'b', 'l'})
        records.push_back({v.transition + edge + "n.pcx",
                           pcx_encode(terrain_overlay_picture(v, *texture_row(d->name), *d, edge, game))});
    }
    return "";
  });
  if (!error.empty()) {
    ctx.fail("zve/terrain.tsv: " + error);
    return false;
  }
  // Added only now that the callback has succeeded; the palettes need no engine tables to be
  // stored.
  for (const auto& [name, image] : palettes) records.push_back({name + ".pal", image_bytes(image)});

  // In both loops the call stands before && ok, so one failed write does not keep the remaining
  // files and records from being tried.
  bool ok = true;
  for (const LibraryRecord& f : files) ok = ctx.write_file(f.name, f.data.data(), f.data.size()) && ok;
  // The data is moved out, so records must not be used after this loop.
  for (LibraryRecord& r : records) ok = ctx.add_record(kTerrainMapsLibrary, r.name, std::move(r.data)) && ok;
  return ok;
}
