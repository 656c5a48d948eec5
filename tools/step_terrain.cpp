// The terrain engine's library ZVE.RES: the .cfg and .ini files of data/zve/ (zve.cfg and the
// files it includes) as records. The engine's own parser reads them from the library as the game
// will, so a file the game would refuse fails the build with the engine's message; then the
// tables are checked against what the later terrain code relies on and against the surface
// regions of connect.tsv.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_steps.h"
#include "i32/bytes.h"
#include "i32/mfs.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dobject.h"
#include "k3d_writer.h"
#include "library_writer.h"
#include "models_data.h"
#include "terrain_data.h"
#include "tsv_table.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvepof.h"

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

// The lower-cased names of the surface regions of connect.tsv, and their fourth names (the
// physical planet whose object file the scripts write).
bool surface_regions(BuildContext& ctx, std::vector<std::string>* names, std::vector<std::string>* planets) {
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
    std::string locale, fourth;
    int64_t surface = 0;
    if (!row.text("locale", &locale) || !row.text("fourth", &fourth) || !row.number("surface", 0, 255, &surface)) {
      ctx.fail("connect.tsv: " + error);
      return false;
    }
    if (surface == 0) continue;
    for (char& c : locale) c = char(std::tolower(static_cast<unsigned char>(c)));
    names->push_back(locale);
    planets->push_back(fourth);
  }
  return true;
}

// The most tiles a side the tactical map lays out: half the planet and one tile more in 32 bits
// of world units (6,375,000 a tile).
constexpr int kMapLargestPlanet = static_cast<int>((INT32_MAX - 6375000LL) * 2 / 6375000);

// What the later terrain code divides by and indexes with; the first fault, or "".
std::string check_tables(const std::vector<std::string>& surface_names, const std::vector<std::string>& planets) {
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
  // A wiped surface shows its planet as "barren" on the map and on the ground.
  if (!zveFindPlanet("barren")) return "no [planet] barren for a wiped surface";
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const ZvePhysicalPlanet& p = g_zve_physical_planets[i];
    // The tactical map lays the planet out in world units of 32 bits, a zone past its last tile.
    if (p.size < 1 || p.size > kMapLargestPlanet) {
      std::snprintf(text, sizeof text, "[physical_planet] %s: size %d is not 1..%d tiles, as the map can show",
                    p.name, p.size, kMapLargestPlanet);
      return text;
    }
    auto on_planet = [&](int32_t v) { return v >= 0 && v < p.size; };
    for (int z = 0; z < p.mzone_count; ++z)
      if (!on_planet(p.mzones[z].x) || !on_planet(p.mzones[z].y)) {
        std::snprintf(text, sizeof text, "[physical_planet] %s: mzone=%s on tile %d,%d off the planet", p.name,
                      p.mzones[z].name, p.mzones[z].x, p.mzones[z].y);
        return text;
      }
    for (const ZveRegion* r = p.regions; r; r = r->next)
      if (!on_planet(r->x1) || !on_planet(r->y1) || !on_planet(r->x2) || !on_planet(r->y2) || r->x1 > r->x2 ||
          r->y1 > r->y2) {
        std::snprintf(text, sizeof text, "[physical_planet] %s: region=%d,%d,%d,%d is no tile rectangle on the planet",
                      p.name, r->x1, r->y1, r->x2, r->y2);
        return text;
      }
  }
  for (const std::string& name : surface_names) {
    if (zveFindPhysicalPlanet(name.c_str())) continue;
    return "surface region " + name + " of connect.tsv has no [physical_planet] " + name;
  }
  // The fourth name becomes the object file's name.
  for (size_t i = 0; i < planets.size(); ++i) {
    if (zvePofNameSafe(planets[i].c_str()) && zveFindPhysicalPlanet(planets[i].c_str())) continue;
    return "surface region " + surface_names[i] + " of connect.tsv: its fourth name \"" + planets[i] +
           "\" is no [physical_planet]";
  }
  return "";
}

// The ground models: for each [object], the shape of its group "<type>.3DC" in models.tsv
// as "<type>.3D", fitted to the object's extents= (map units), so that the engine's own path
// finds a model for every object it places. Each is read back by the 3D library's loader and
// its extent held against extents=; the first fault, or "".
// The image read back stays with the caller until the engine's libraries are closed.
std::string ground_models(const std::string& models_text, std::vector<uint8_t>* image,
                          std::vector<LibraryRecord>* out) {
  std::map<std::string, ModelShapeData> shapes;
  std::string error;
  if (!model_shapes(models_text, &shapes, &error)) return "models.tsv: " + error;
  std::vector<LibraryRecord> models;
  for (int i = 0; i < g_zve_object_count; ++i) {
    const ZveObjectDesc& d = g_zve_objects[i];
    const auto shape = shapes.find(std::string(d.type) + ".3DC");
    if (shape == shapes.end()) return std::string("[object] ") + d.type + ": models.tsv has no model " + d.type + ".3DC";
    const std::vector<std::array<double, 3>>& points = shape->second.points;
    const std::vector<std::vector<int>>& faces = shape->second.faces;
    const int colour = shape->second.colour;
    std::array<double, 3> lo = points[0], hi = points[0];
    for (const auto& p : points)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a]);
        hi[a] = std::max(hi[a], p[a]);
      }
    K3dModelFile file;
    file.model_name = d.type;
    for (const auto& p : points) {
      double q[3];
      for (int a = 0; a < 3; ++a) {
        const double from = d.extents[2 * a] / 65536.0, to = d.extents[2 * a + 1] / 65536.0;
        q[a] = hi[a] > lo[a] ? from + (p[a] - lo[a]) / (hi[a] - lo[a]) * (to - from) : (from + to) / 2;
      }
      file.points.push_back(k3d_point(q[0], q[1], q[2]));
    }
    for (const std::vector<int>& f : faces)
      file.records.push_back(k3d_polygon("", std::vector<uint32_t>(f.begin(), f.end()), uint32_t(colour)));
    models.push_back({std::string(d.type) + ".3D", k3d_model_image(file)});
  }
  // Read back as the engine's instancing will.
  *image = library_image(models, LibraryFormat::kNew, &error);
  if (image->empty()) return error;
  const int library = MfsOpenLibraryStream(0, fmemopen(image->data(), image->size(), "rb"), "models");
  k3dSetMfsHandles(library, 0);
  for (int i = 0; i < g_zve_object_count && error.empty(); ++i) {
    const ZveObjectDesc& d = g_zve_objects[i];
    const K3dObject* o = k3dLoad3D(d.type, kK3dPlaceOnce);
    if (!o) {
      error = std::string("[object] ") + d.type + ": its model does not load";
      break;
    }
    for (int k = 0; k < kExtWords; ++k)
      if (std::abs(o->extent[k] - d.extents[k]) > 2) {
        char text[160];
        std::snprintf(text, sizeof text, "[object] %s: extents= word %d is %d, its model's %d", d.type, k + 1,
                      d.extents[k], o->extent[k]);
        error = text;
        break;
      }
  }
  k3dResetGlobals();
  k3dSetMfsHandles(0, 0);
  if (error.empty()) out->insert(out->end(), models.begin(), models.end());
  return error;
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
  std::vector<std::string> surface_names, planets;
  if (!ok || !surface_regions(ctx, &surface_names, &planets)) return false;
  std::string models_text;
  if (!ctx.read_source("models.tsv", models_text)) return false;
  std::vector<LibraryRecord> models;
  std::vector<uint8_t> models_image;
  if (const std::string error = terrain_with_tables(records,
                                                    [&] {
                                                      const std::string e = check_tables(surface_names, planets);
                                                      return e.empty() ? ground_models(models_text, &models_image, &models) : e;
                                                    });
      !error.empty()) {
    ctx.fail("zve/: " + error);
    return false;
  }
  records.insert(records.end(), models.begin(), models.end());
  for (LibraryRecord& r : records) ok = ctx.add_record(kTerrainLibrary, r.name, std::move(r.data)) && ok;
  // Each planet's object file, empty and closed: nothing in the game creates one.
  for (const std::string& planet : planets) {
    ByteWriter w;
    write_zve_pof_header(w, zvePofNewHeader(planet.c_str(), 1, 1));
    ok = ctx.write_file("pof/" + planet + ".pof", w.data().data(), w.pos()) && ok;
  }
  return ok;
}
