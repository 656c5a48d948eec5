// The starter maps: parameters, checks against zve.cfg, heights from noise, sites, classes,
// colours, objects and the builder's writer of .zve files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>

#include "i32/bytes.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dobject.h"
#include "procedural.h"
#include "terrain_data.h"
#include "tsv_table.h"
#include "zve/zve.h"
#include "zve/zvemfs.h"
#include "zve/zveplanet.h"

namespace {

// Turns the rows of terrain.tsv into drawn maps and then into the bytes of .zve files.
// terrain_spec_parse judges the text alone; terrain_check compares the parsed rows with the
// engine's global tables, so it and terrain_make_map belong inside the action passed to
// terrain_with_tables, which loads those tables and resets them afterwards. terrain_make_map
// counts on a passed check, because it uses the descriptors it looks up without testing for null.
// It settles the heights first, then derives classes, colours and object positions from them, and
// terrain_map_file serialises the result.
struct Picture {
  const char* name;
  TerrainPicture procedure;
};
// The names are matched exactly, case included, against the procedure column. A new entry also
// belongs in the message terrain_spec_parse gives for an unknown procedure, which spells the names
// out.
constexpr Picture kPictures[] = {
    {"cracks", TerrainPicture::kCracks},     {"speckle", TerrainPicture::kSpeckle},
    {"blotches", TerrainPicture::kBlotches}, {"ripples", TerrainPicture::kRipples},
    {"pad", TerrainPicture::kPad},           {"runway", TerrainPicture::kRunway},
};

// Palette entries of the cell colours: the class ramps of the overhead maps.
constexpr int kRockColour = 32, kSoilColour = 192, kVegetationColour = 160, kWaterColour = 224;
// Falls inside the rock ramp 32-47, so a stamped cell shows as a middle shade of rock whatever its
// height.
constexpr int kSiteColour = 40;
// With the sea at 0-15 this is 16, the lowest level a site may be flattened to and the bottom of
// the land shades.
constexpr int kFirstLand = kZveSeaLevel + 1;

// A missing setting is not an error: *out keeps the default already in TerrainSpec. A value that
// is no number or lies outside min..max fails and leaves *out alone.
bool read_setting(const TsvDocument& doc, const char* key, int64_t min, int64_t max, int* out, std::string* error) {
  const auto it = doc.settings.find(key);
  if (it == doc.settings.end()) return true;
  int64_t v;
  if (!tsv_number(it->second, min, max, &v)) {
    *error = std::string("@") + key + " '" + it->second + "' is not a number in " + std::to_string(min) + ".." +
             std::to_string(max);
    return false;
  }
  *out = int(v);
  return true;
}

// Linear search by whichever string member the caller names, so one function serves maps, textures
// and overlays. The pointer refers into the vector and dies when the vector grows; the parser
// therefore uses it only as a test for duplicates.
template <typename Spec>
const Spec* find_named(const std::vector<Spec>& specs, const std::string& name, std::string Spec::*field) {
  for (const Spec& s : specs)
    if (s.*field == name) return &s;
  return nullptr;
}

// For faults found after parsing, when no TsvRow is left to supply the position; this is why the
// specs carry their line.
std::string at_line(int line, const std::string& what) { return "terrain.tsv:" + std::to_string(line) + ": " + what; }

// Returns the first descriptor with that id, or null. The id is a field of the descriptor, not its
// index in the table, hence the search.
const ZveTextureDesc* texture_with_id(int id) {
  for (int i = 0; i < g_zve_texture_count; ++i)
    if (g_zve_textures[i].id == id) return &g_zve_textures[i];
  return nullptr;
}

// The cells an object's site covers: its own and, for a type with a site texture, its ioo
// cells.
std::vector<std::pair<int, int>> site_cells(const TerrainObjectSpec& o, const ZveObjectDesc& d) {
  // Holds just the offset cells, and stays empty for a type without a site texture or without the
  // ioo flag. The object's own cell is not added here: terrain_check appends it for its range
  // test, and terrain_make_map stamps only what this returns.
  std::vector<std::pair<int, int>> cells;
  if (d.site_tx == -1 || !(d.flags & kZveObjectIoo)) return cells;
  for (int k = 0; k < d.ioo_count; ++k) cells.emplace_back(o.x + d.ioo_x[k], o.y + d.ioo_y[k]);
  return cells;
}

// Cells 0-254 belong to the tile. Column and row 255 exist in the map arrays but only repeat their
// neighbours.
bool in_tile(int x, int y) { return x >= 0 && x <= kZveLastTileCell && y >= 0 && y <= kZveLastTileCell; }

// The four sides of a tile as a sea map's coast code names them, with a cell's distance from
// each and its place along it.
struct CoastSide {
  // bit is a mask to test against a coast code, and distance is 0 for a cell lying on the side
  // itself.
  int bit, distance, along;
};
// Cell 254,10, for example, is 0 from the right side, 10 from the one above, 244 from the one
// below and 254 from the left. A corner cell has distance 0 from two sides at once.
std::array<CoastSide, 4> coast_sides(int x, int y) {
  return {{{kZveCoastAbove, y, x},
           {kZveCoastRight, kZveLastTileCell - x, y},
           {kZveCoastBelow, kZveLastTileCell - y, x},
           {kZveCoastLeft, x, y}}};
}

// Value noise of seeded lattice values, smoothly interpolated.
double value_noise(double x, double y, uint32_t seed) {
  // floor rather than a plain cast keeps the fractions in 0..1 for negative positions too.
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  // The smoothed weights have zero slope at 0 and 1, so neighbouring lattice squares join without
  // a crease. On a lattice point both weights are 0 and the result is exactly that point's hash.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = hash_unit(x0, y0, seed), b = hash_unit(x0 + 1, y0, seed);
  const double c = hash_unit(x0, y0 + 1, seed), d = hash_unit(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Five octaves from a lattice of 64 cells down to one of 4.
double fractal(int x, int y, uint32_t seed) {
  // Each octave halves the spacing (64, 32, 16, 8, 4) and weighs 0.55 of the one before. The seed
  // shifts with the octave so that the layers do not repeat one lattice at different scales.
  // Dividing by the summed weights, about 2.11, makes the result a weighted mean that stays in the
  // range of the single values.
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < 5; ++o) {
    const double spacing = 64 >> o;
    sum += amplitude * value_noise(x / spacing, y / spacing, seed + uint32_t(o) * 7919u);
    total += amplitude;
    amplitude *= 0.55;
  }
  return sum / total;
}

// Wide lowlands and steep heights: the noise's level raised to a power above 1.
constexpr double kRelief = 1.4;

// Smooth step from 0 to 1, flat at both ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp
// lets callers pass distance / blend for cells beyond the blend zone, which simply yield 1.
double ease(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Heights from low to high over the tile, the rim eased onto the profile: on each edge the
// blend target P(x) + P(y) - P(0) equals the profile of that edge, corners included.
void draw_heights(const TerrainMapSpec& m, TerrainMap<uint8_t>& height) {
  // Two passes are needed: the first finds the lowest and highest noise of this map, the second
  // stretches that span to low..high, so both limits are reached before the rim is blended in,
  // whatever the seed.
  std::vector<double> n(kZveMapCells);
  double lo = 1, hi = 0;
  for (int y = 0; y <= kZveLastTileCell; ++y)
    for (int x = 0; x <= kZveLastTileCell; ++x) {
      const double v = fractal(x, y, m.seed);
      n[size_t(y * kZveMapSide + x)] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // Perfectly flat noise would divide by zero; with a span of 1 such a map lies at low throughout.
  const double span = hi > lo ? hi - lo : 1;
  const double p0 = terrain_edge_profile(0);
  for (int y = 0; y <= kZveLastTileCell; ++y)
    for (int x = 0; x <= kZveLastTileCell; ++x) {
      // The power pulls middle levels down: with low 10 and high 50, a level of 0.5 becomes about
      // 0.38 and the height about 25 instead of 30.
      double h = m.low + std::pow((n[size_t(y * kZveMapSide + x)] - lo) / span, kRelief) * (m.high - m.low);
      if (m.coast >= 0) {
        // A sea floor rising to the rim near each land side only; on such a side the rim is
        // the profile, as on a land map.
        double weight = 0;
        // The strongest land side wins rather than the sum, so near a corner between two land
        // sides the weight cannot pass 1 and overshoot the rim. On the side itself the weight is
        // 1, and from blend cells inward it is 0. Dividing is possible because the parser demands
        // a blend of at least 1 for sea maps.
        for (const CoastSide& side : coast_sides(x, y))
          if (m.coast & side.bit) weight = std::max(weight, 1 - ease(double(side.distance) / m.blend));
        const double rim = terrain_edge_profile(x) + terrain_edge_profile(y) - p0;
        h += (rim - h) * weight;
      } else if (m.blend > 0) {
        // Distance to the nearest edge: 0 gives exactly the rim, blend or more gives the untouched
        // noise. With blend 20, a cell 5 from the edge keeps about 16% of its difference from the
        // rim. A blend of 0 skips this branch, and the noise then has to meet the profile by
        // itself or terrain_height_fault refuses the map.
        const int d = std::min({x, y, kZveLastTileCell - x, kZveLastTileCell - y});
        const double rim = terrain_edge_profile(x) + terrain_edge_profile(y) - p0;
        h = rim + (h - rim) * ease(double(d) / m.blend);
      }
      height.at(x, y) = uint8_t(std::clamp<long>(std::lround(h), 0, 255));
    }
  // Column and row 255 lie outside the tile; they repeat 254.
  for (int t = 0; t < kZveMapSide; ++t) {
    // classify reads the corner at x + 1 and y + 1, so cells in column or row 254 need these
    // values. The min makes the shared corner 255,255 copy 254,254 instead of a cell this loop may
    // not have filled yet.
    height.at(kZveMapSide - 1, t) = height.at(kZveLastTileCell, std::min(t, kZveLastTileCell));
    height.at(t, kZveMapSide - 1) = height.at(std::min(t, kZveLastTileCell), kZveLastTileCell);
  }
}

// Flattens the corners of cells x..x + w - 1, y..y + h - 1 to one land height, that of the
// first cell (at least the first land value); returns it.
int flatten(TerrainMap<uint8_t>& height, int x, int y, int w, int h) {
  // A site on the sea floor is lifted to the first land value; otherwise the height of the first
  // corner decides, not an average.
  const int level = std::max<int>(height.at(x, y), kFirstLand);
  // The bounds include x + w and y + h because w cells have w + 1 corner columns: a single cell
  // sets four heights. Adjacent sites share corners, so a later one can pick up, or overwrite, the
  // level of an earlier one.
  for (int j = y; j <= std::min(y + h, kZveMapSide - 1); ++j)
    for (int i = x; i <= std::min(x + w, kZveMapSide - 1); ++i) height.at(i, j) = uint8_t(level);
  return level;
}

// The first fault of the heights: one above 53, or an edge cell of the tile more than one
// step off the profile.
}  // namespace

// Scans the whole array for the ceiling first, including column and row 255, then walks the four
// edges of the tile. Corner cells are visited once for each of their two sides, so they must
// satisfy both.
std::string terrain_height_fault(const TerrainMapSpec& m, const TerrainMap<uint8_t>& height) {
  const std::string& name = m.name;
  char text[200];
  for (int y = 0; y < kZveMapSide; ++y)
    for (int x = 0; x < kZveMapSide; ++x)
      if (height.at(x, y) > kTerrainHighest) {
        std::snprintf(text, sizeof text, "map %s: height %d at cell %d,%d is above %d", name.c_str(),
                      height.at(x, y), x, y, kTerrainHighest);
        return text;
      }
  for (int t = 0; t <= kZveLastTileCell; ++t) {
    const double p = terrain_edge_profile(t);
    // Left, right, above, below.
    const int cells[4][3] = {{0, t, kZveCoastLeft},
                             {kZveLastTileCell, t, kZveCoastRight},
                             {t, 0, kZveCoastAbove},
                             {t, kZveLastTileCell, kZveCoastBelow}};
    for (const auto& c : cells) {
      const int h = height.at(c[0], c[1]);
      // Only sea maps get here, and only for sides whose bit is missing from the code. Land sides,
      // and all four sides of a land map, fall through to the profile test below.
      if (m.coast >= 0 && !(m.coast & c[2])) {
        // A sea side: at sea level away from the land sides that rise beside it.
        bool near_land = false;
        // A sea side next to a land side has to climb towards their common corner. With blend 24
        // and land on the left, the top edge is exempt at columns 0-23 and must be at sea level
        // from column 24 on.
        for (const CoastSide& side : coast_sides(c[0], c[1]))
          near_land |= (m.coast & side.bit) && side.distance < m.blend;
        if (near_land || h <= kZveSeaLevel) continue;
        std::snprintf(text, sizeof text, "sea map %s: edge cell %d,%d has height %d, land on a side its code %d calls sea",
                      name.c_str(), c[0], c[1], h, m.coast);
        return text;
      }
      // Rounding to whole heights costs at most half a step; the rest of the tolerance leaves room
      // for a flattened site at the edge. Where the profile is 28.3, heights 28 and 29 pass and 30
      // fails.
      if (std::fabs(h - p) <= 1.0) continue;
      std::snprintf(text, sizeof text, "map %s: edge cell %d,%d has height %d, more than one step off the profile %.1f%s",
                    name.c_str(), c[0], c[1], h, p, m.coast >= 0 ? " on a side its code calls land" : "");
      return text;
    }
  }
  return "";
}

namespace {

// The order is part of the output: terrain_make_map multiplies the value by kZveClassStep to get
// the texture id, so reordering changes the textures of the maps.
enum Class { kRock, kSoil, kVegetation, kWater };

// Judges a cell by its four corner heights, and the order of the tests matters. Water comes first,
// so a steep sea floor is not rock; one corner above the sea is enough to make the cell land. Rock
// comes before the height bands. With the default settings, corners 20, 20, 21, 23 differ by 3 and
// give rock, while 16, 17, 17, 18 have mean 17 and give soil.
Class classify(const TerrainSpec& spec, const TerrainMap<uint8_t>& height, int x, int y) {
  const int x1 = std::min(x + 1, kZveMapSide - 1), y1 = std::min(y + 1, kZveMapSide - 1);
  const int c[4] = {height.at(x, y), height.at(x1, y), height.at(x, y1), height.at(x1, y1)};
  const int lo = *std::min_element(c, c + 4), hi = *std::max_element(c, c + 4);
  if (hi <= kZveSeaLevel) return kWater;
  if (hi - lo >= spec.rock_slope) return kRock;
  const double mean = (c[0] + c[1] + c[2] + c[3]) / 4.0;
  if (mean <= spec.beach || mean >= spec.highland) return kSoil;
  return kVegetation;
}

uint8_t cell_colour(Class k, int value) {
  // Sea heights 0-15 map one to one onto entries 224-239.
  if (k == kWater) return uint8_t(kWaterColour + std::min(value, kZveSeaLevel));
  // Spreads land heights 16-53 over 16 shades: 16 gives 0, 34 gives 7 and 53 gives 15. The value
  // is the height of one corner only, so a land cell on the shore can arrive with a sea height;
  // the clamp holds it at shade 0 and keeps it inside its ramp.
  const int shade = std::clamp((value - kFirstLand) * 15 / (kTerrainHighest - kFirstLand), 0, 15);
  const int ramp = k == kRock ? kRockColour : k == kSoil ? kSoilColour : kVegetationColour;
  return uint8_t(ramp + shade);
}

}  // namespace

// Three whole periods fit into 0..254, so both ends return to 24, which the blend target in
// draw_heights depends on. Even the lowest point, 19, is above the sea, so an edge that follows
// the profile is land.
double terrain_edge_profile(int t) {
  // Three low swells along every edge, from 24 up to 29 and down to 19.
  return 24.0 + 5.0 * std::sin(2 * std::numbers::pi * 3.0 * t / kZveLastTileCell);
}

// Reads the sections one after another and stops at the first fault. *out is replaced only once
// the text has parsed as a table, and a later failure leaves it partly filled. Only rules that the
// text itself can settle are tested here; whether a named map, type or texture exists is left to
// terrain_check.
bool terrain_spec_parse(std::string_view text, TerrainSpec* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  *out = TerrainSpec{};
  if (!read_setting(doc, "rock_slope", 1, 255, &out->rock_slope, error) ||
      !read_setting(doc, "beach", 0, 255, &out->beach, error) ||
      !read_setting(doc, "highland", 0, 255, &out->highland, error))
    return false;
  int64_t a, b, c, d, e, f;
  // Indexing creates an empty table for an absent section, so a missing section reads as one
  // without rows.
  const TsvTable& maps = doc.sections["maps"];
  for (size_t i = 0; i < maps.rows.size(); ++i) {
    TsvRow row(maps, i, error);
    TerrainMapSpec m;
    if (!row.text("name", &m.name) || !row.number("seed", 0, 0xFFFFFFF, &a) || !row.number("low", 0, 255, &b) ||
        !row.number("high", 0, 255, &c) || !row.number("blend", 0, 127, &d))
      return false;
    // The limit leaves room for the terminating zero in the fixed name fields.
    if (m.name.empty() || m.name.size() >= size_t(kZveNameSize)) return row.fail("map name '" + m.name + "' is not 1-16 characters");
    if (c < b) return row.fail("map " + m.name + ": high is below low");
    if (find_named(out->maps, m.name, &TerrainMapSpec::name)) return row.fail("map " + m.name + " is given twice");
    m.seed = uint32_t(a), m.low = int(b), m.high = int(c), m.blend = int(d), m.line = row.line();
    out->maps.push_back(m);
  }
  const TsvTable& seas = doc.sections["seas"];
  for (size_t i = 0; i < seas.rows.size(); ++i) {
    TsvRow row(seas, i, error);
    TerrainMapSpec m;
    // Low and high are capped at sea level so that the floor itself can never become land; only
    // the blend towards a land side rises above it.
    if (!row.text("name", &m.name) || !row.number("seed", 0, 0xFFFFFFF, &a) ||
        !row.number("low", 0, kZveSeaLevel, &b) || !row.number("high", 0, kZveSeaLevel, &c) ||
        !row.number("blend", 1, 127, &d))
      return false;
    // sscanf accepts more than the engine's names: the length from %n rejects trailing text such
    // as omap_3x, and comparing with the rebuilt name rejects spellings such as omap_03.
    int code = -1, used = 0;
    if (std::sscanf(m.name.c_str(), "omap_%d%n", &code, &used) != 1 || used != int(m.name.size()) || code < 0 ||
        code >= kTerrainSeaMaps || m.name != "omap_" + std::to_string(code))
      return row.fail("sea map '" + m.name + "' is not omap_0 .. omap_15");
    if (c < b) return row.fail("map " + m.name + ": high is below low");
    // Sea maps go into the same list as land maps, so this also catches a name already used in
    // [maps], and later lookups need not tell the two kinds apart.
    if (find_named(out->maps, m.name, &TerrainMapSpec::name)) return row.fail("map " + m.name + " is given twice");
    m.seed = uint32_t(a), m.low = int(b), m.high = int(c), m.blend = int(d), m.coast = code, m.line = row.line();
    out->maps.push_back(m);
  }
  const TsvTable& objects = doc.sections["objects"];
  for (size_t i = 0; i < objects.rows.size(); ++i) {
    TsvRow row(objects, i, error);
    TerrainObjectSpec o;
    // Cells are checked against the tile with the tables, so that the fault says so.
    if (!row.text("map", &o.map) || !row.text("type", &o.type) || !row.number("x", -1000, 1000, &a) ||
        !row.number("y", -1000, 1000, &b) || !row.number("id", 0, 4095, &c) ||
        !row.number("race", INT32_MIN, INT32_MAX, &d) || !row.number("caste", INT32_MIN, INT32_MAX, &e) ||
        !row.number("skill", INT32_MIN, INT32_MAX, &f))
      return false;
    o.x = int(a), o.y = int(b), o.id = int32_t(c), o.race = int32_t(d), o.caste = int32_t(e), o.skill = int32_t(f);
    o.line = row.line();
    out->objects.push_back(o);
  }
  const TsvTable& extended = doc.sections["extended"];
  for (size_t i = 0; i < extended.rows.size(); ++i) {
    TsvRow row(extended, i, error);
    TerrainExtSpec x;
    // x and y may exceed the tile here on purpose of the later test: terrain_check then names the
    // cells the texture would reach. cells starts at 1 because it is used as a divisor.
    if (!row.text("map", &x.map) || !row.number("texture", kZveFirstExtTexture, kZveTextureSlots - 1, &a) ||
        !row.number("x", 0, 1000, &b) || !row.number("y", 0, 1000, &c) || !row.number("cells", 1, 256, &d))
      return false;
    x.texture = int(a), x.x = int(b), x.y = int(c), x.cells = int(d), x.line = row.line();
    out->extended.push_back(x);
  }
  const TsvTable& textures = doc.sections["textures"];
  for (size_t i = 0; i < textures.rows.size(); ++i) {
    TsvRow row(textures, i, error);
    TerrainTextureSpec t;
    std::string size, procedure;
    if (!row.text("name", &t.name) || !row.text("size", &size) || !row.text("procedure", &procedure) ||
        !row.number("seed", 0, 0xFFFFFFF, &a))
      return false;
    // 256 is also the largest side a descriptor can ask for, as its size is an exponent of at most
    // 8.
    if (!parse_size(size, 256, &t.width, &t.height)) return row.fail("size '" + size + "' is not WxH up to 256");
    const auto p = std::find_if(std::begin(kPictures), std::end(kPictures),
                                [&](const Picture& k) { return procedure == k.name; });
    if (p == std::end(kPictures))
      return row.fail("procedure '" + procedure + "' is not cracks, speckle, blotches, ripples, pad or runway");
    if (find_named(out->textures, t.name, &TerrainTextureSpec::name)) return row.fail(t.name + " is given twice");
    t.procedure = p->procedure, t.seed = uint32_t(a), t.line = row.line();
    out->textures.push_back(t);
  }
  const TsvTable& overlays = doc.sections["overlays"];
  for (size_t i = 0; i < overlays.rows.size(); ++i) {
    TsvRow row(overlays, i, error);
    TerrainOverlaySpec v;
    if (!row.text("transition", &v.transition) || !row.number("depth", 1, 32, &a) ||
        !row.number("seed", 0, 0xFFFFFFF, &b))
      return false;
    if (find_named(out->overlays, v.transition, &TerrainOverlaySpec::transition))
      return row.fail(v.transition + " is given twice");
    v.depth = int(a), v.seed = uint32_t(b), v.line = row.line();
    out->overlays.push_back(v);
  }
  return true;
}

// Goes from what the tables need (maps, textures, overlays, palettes) to what the rows place
// (objects, extended textures). Passing it gives terrain_make_map its preconditions: the
// descriptors exist, the stamped cells lie inside the tile and texture sides divide evenly.
std::string terrain_check(const TerrainSpec& spec, const std::vector<std::string>& palettes) {
  auto has_map = [&](const std::string& name) { return find_named(spec.maps, name, &TerrainMapSpec::name) != nullptr; };
  for (int i = 0; i < g_zve_planet_count; ++i) {
    const ZvePlanetType& t = g_zve_planets[i];
    for (int m = 0; m < t.map_count; ++m)
      if (!has_map(t.maps[m])) return std::string("map ") + t.maps[m] + " of [planet] " + t.type + " has no row in [maps]";
  }
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const ZvePhysicalPlanet& p = g_zve_physical_planets[i];
    for (int z = 0; z < p.mzone_count; ++z)
      if (!has_map(p.mzones[z].name))
        return std::string("map ") + p.mzones[z].name + " of a zone of [physical_planet] " + p.name + " has no row in [maps]";
  }
  if (!has_map("default")) return "map default, which the engine reads for a missing map, has no row in [maps]";
  // All sixteen are required whether or not the tables mention them, since the name is formed from
  // a sea tile's coast code.
  for (int c = 0; c < kTerrainSeaMaps; ++c)
    if (!has_map("omap_" + std::to_string(c)))
      return "sea map omap_" + std::to_string(c) + ", which a sea tile of coast code " + std::to_string(c) +
             " takes, has no row in [seas]";

  char text[200];
  for (int i = 0; i < g_zve_texture_count; ++i) {
    const ZveTextureDesc& d = g_zve_textures[i];
    const TerrainTextureSpec* t = find_named(spec.textures, d.name, &TerrainTextureSpec::name);
    if (!t) return std::string("texture ") + d.name + " of zve.cfg has no row in [textures]";
    // The size is an exponent, so it is bounded before the shift: 0 means 1 pixel a side, 6 means
    // 64 and 8 means 256.
    if (d.size < 0 || d.size > 8)
      return std::string("[texture] ") + d.name + ": size " + std::to_string(d.size) + " is not 0-8";
    const int side = 1 << d.size;
    if (t->width != side || t->height != side) {
      std::snprintf(text, sizeof text, "texture %s is %dx%d, its [texture] size %d needs %dx%d", d.name, t->width,
                    t->height, d.size, side, side);
      return at_line(t->line, text);
    }
    // An empty transition name means the texture has no overlays and needs no row.
    if (d.transition[0] && !find_named(spec.overlays, d.transition, &TerrainOverlaySpec::transition))
      return std::string("the overlays ") + d.transition + "tn, rn, bn and ln of [texture] " + d.name +
             " have no row in [overlays]";
  }
  // The reverse test: an overlay row that no texture refers to is a fault too, which catches a
  // misspelt transition name.
  for (const TerrainOverlaySpec& v : spec.overlays) {
    bool named = false;
    for (int i = 0; i < g_zve_texture_count && !named; ++i) named = v.transition == g_zve_textures[i].transition;
    if (!named) return at_line(v.line, "no [texture] of zve.cfg has the transition " + v.transition);
  }
  for (int i = 0; i < g_zve_climate_count; ++i) {
    const ZveClimate& c = g_zve_climates[i];
    if (std::find(palettes.begin(), palettes.end(), c.palette) == palettes.end())
      return std::string("palette ") + c.palette + " of [climate] " + c.type + " has no source palettes/zve/" +
             c.palette + ".txt";
  }
  for (const TerrainObjectSpec& o : spec.objects) {
    if (!has_map(o.map)) return at_line(o.line, "object on map " + o.map + ", which has no row in [maps]");
    const ZveObjectDesc* d = zveFindObject(o.type.c_str());
    if (!d) return at_line(o.line, "object of type " + o.type + ", which zve.cfg lacks");
    // The own cell is tested along with the site cells because its height is read when the object
    // is placed. An object at 254,10 with a site offset of 1,0 fails on cell 255,10.
    std::vector<std::pair<int, int>> cells = site_cells(o, *d);
    cells.emplace_back(o.x, o.y);
    for (const auto& [x, y] : cells)
      if (!in_tile(x, y)) {
        std::snprintf(text, sizeof text, "object %s covers cell %d,%d, outside cells 0-254", o.type.c_str(), x, y);
        return at_line(o.line, text);
      }
  }
  for (const TerrainExtSpec& x : spec.extended) {
    if (!has_map(x.map)) return at_line(x.line, "extended texture on map " + x.map + ", which has no row in [maps]");
    const ZveTextureDesc* d = texture_with_id(x.texture);
    if (!d) return at_line(x.line, "extended texture " + std::to_string(x.texture) + ", which zve.cfg lacks");
    // Each covered cell shows an equal square of the picture. A 128-pixel texture over 4 cells
    // gives 32 pixels each; over 3 cells it does not divide and is refused.
    if (d->size < 0 || d->size > 8 || (1 << d->size) % x.cells != 0)
      return at_line(x.line, std::string("texture ") + d->name + " does not split into " + std::to_string(x.cells) +
                                 " squares a side");
    // Beyond cell 254 a record's key x + 255 y names another cell too.
    if (!in_tile(x.x, x.y) || !in_tile(x.x + x.cells - 1, x.y + x.cells - 1)) {
      // For example, cell 255,0 and cell 0,1 would both have key 255.
      std::snprintf(text, sizeof text, "extended texture %s over cells %d,%d to %d,%d reaches column or row 255",
                    d->name, x.x, x.y, x.x + x.cells - 1, x.y + x.cells - 1);
      return at_line(x.line, text);
    }
  }
  return "";
}

// The order of the steps carries the result: sites are levelled before the heights are tested and
// classified, because a changed corner can alter the class of neighbouring cells, and objects come
// last so that they stand on the final ground. On failure *out is left half filled and must not be
// written.
bool terrain_make_map(const TerrainSpec& spec, const TerrainMapSpec& m, TerrainMapImage* out, std::string* error) {
  out->name = m.name;
  ZveMaps& maps = *out->maps;
  draw_heights(m, maps.height);

  // Sites and extended textures: flattened, their texture ids set.
  std::vector<bool> stamped(kZveMapCells, false);
  // The flag keeps the class pass further down from replacing the texture id set here. Where
  // stamps overlap, the later one wins.
  auto stamp = [&](int x, int y, int id) {
    maps.texture.at(x, y) = uint16_t(id);
    stamped[size_t(y * kZveMapSide + x)] = true;
  };
  std::vector<std::pair<int, PlacedObject>> placed;  // by cell index
  for (const TerrainObjectSpec& o : spec.objects) {
    if (o.map != m.name) continue;
    const ZveObjectDesc* d = zveFindObject(o.type.c_str());
    // Cells are levelled one at a time, each from its own first corner as it stands at that
    // moment. An object without site cells leaves the ground as drawn.
    for (const auto& [x, y] : site_cells(o, *d)) {
      flatten(maps.height, x, y, 1, 1);
      stamp(x, y, d->site_tx);
    }
  }
  // Being ordered by key, the map also yields the records in the key order that TerrainMapImage
  // promises.
  std::map<uint32_t, ZveExtTexture> extended;  // one record a key, the later one
  for (const TerrainExtSpec& x : spec.extended) {
    if (x.map != m.name) continue;
    ZveTextureDesc* d = zveFindTextureDescriptor(x.texture);
    flatten(maps.height, x.x, x.y, x.cells, x.cells);
    // Pixels of the picture per cell. A 256-pixel texture over 4 cells gives 64, so the cell at i
    // = 1, j = 2 starts at pixel 64,128.
    const int side = (1 << d->size) / x.cells;
    for (int j = 0; j < x.cells; ++j)
      for (int i = 0; i < x.cells; ++i) {
        stamp(x.x + i, x.y + j, x.texture);
        const ZveExtTexture e = zveExtendedTextureRecord(d, x.x + i, x.y + j, i * side, j * side, side);
        extended[e.key] = e;
      }
  }
  // Tested after the flattening, not straight after drawing, because a levelled site can push an
  // edge cell off the profile.
  if (const std::string fault = terrain_height_fault(m, maps.height); !fault.empty()) {
    *error = fault;
    return false;
  }

  for (int y = 0; y < kZveMapSide; ++y)
    for (int x = 0; x < kZveMapSide; ++x) {
      const Class k = classify(spec, maps.height, x, y);
      if (stamped[size_t(y * kZveMapSide + x)]) {
        maps.colour.at(x, y) = kSiteColour;
        continue;
      }
      maps.texture.at(x, y) = uint16_t(k * kZveClassStep);
      maps.colour.at(x, y) = cell_colour(k, maps.height.at(x, y));
    }
  // Has to follow the loop above, since it works on the texture map as a whole and needs the ids
  // of both stamped and classified cells in place.
  zveDeriveTransitionsIn(maps.texture);

  for (const TerrainObjectSpec& o : spec.objects) {
    if (o.map != m.name) continue;
    // Zeroed first, so the type copied below stays terminated even when it fills the field.
    PlacedObject p{};
    std::strncpy(p.type, o.type.c_str(), sizeof p.type - 1);
    // Adding half a cell width moves the position from the cell's corner to its centre: cell 3
    // gives 3.5 widths. The altitude comes from the height stored for the cell, which on a site is
    // the flattened level.
    const int32_t half_cell = 1 << (kZveCellShift - 1);
    k3dInitializeFrame3D(p.frame, (o.x << kZveCellShift) + half_cell, (o.y << kZveCellShift) + half_cell,
                         zveHeightValue(maps.height.at(o.x, o.y)) << 13);
    p.id = o.id, p.race = o.race, p.caste = o.caste, p.skill = o.skill;
    placed.emplace_back(o.y * kZveMapSide + o.x, p);
  }
  // Sorting by cell index gives row order: cell 2,1 has index 258 and follows everything in row 0.
  // The sort must be stable to keep objects that share a cell in the order of their rows.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out->objects.clear();
  for (auto& [cell, p] : placed) out->objects.push_back(p);
  out->extended.clear();
  for (auto& [key, e] : extended) out->extended.push_back(e);
  return true;
}

// The header's two counts describe the records that follow the three cell layers, objects first
// and extended textures after them, so counts and loops must change together. Zeroing the header
// keeps the name terminated.
std::vector<uint8_t> terrain_map_file(const TerrainMapImage& map) {
  ZveMapHeader h{};
  h.magic = kZveMapMagic;
  h.version = kZveMapVersion;
  h.object_count = uint32_t(map.objects.size());
  std::strncpy(h.name, map.name.c_str(), sizeof h.name - 1);
  h.ext_count = uint32_t(map.extended.size());
  // The length is that of the field, so the literal must stay at least as long as the field.
  std::memcpy(h.second_name, "        ", sizeof h.second_name);
  ByteWriter w;
  write_zve_header(w, h);
  write_zve_maps(w, map.maps->height.cells, map.maps->texture.cells, map.maps->colour.cells);
  for (const PlacedObject& o : map.objects) write_zve_object(w, o);
  for (const ZveExtTexture& e : map.extended) write_zve_ext_texture(w, e);
  return w.data();
}

// Works on the engine's global state: it closes open libraries and resets the globals before and
// after, so calls must not be nested, and the action has to copy out whatever it wants to keep
// from the tables.
std::string terrain_with_tables(const std::vector<LibraryRecord>& records, const std::function<std::string()>& action) {
  struct Refused {
    std::string message;
  };
  std::string error;
  // The stream opened below reads straight from this buffer, so it has to live until MfsCloseAll
  // at the end. A failure here returns before any engine state is touched.
  std::vector<uint8_t> image = library_image(records, LibraryFormat::kNew, &error);
  if (image.empty()) return error;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  zveResetGlobals();
  g_zve_engine_library = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "ZVE.RES");
  g_zve_cfg_source = ZveCfgSource::kLibrary;
  // Throwing unwinds out of the engine code that hit the fatal error, back to the catch below,
  // instead of ending the process. The local type tells such a refusal apart from other
  // exceptions.
  i_SetFatalExit([](const char* message) { throw Refused{message ? message : ""}; });
  try {
    zveReadConfig();
    error = action();
  } catch (const Refused& r) {
    error = r.message;
  }
  // The handler is removed as soon as the guarded calls are over, because a throw from the cleanup
  // below would have no matching catch here.
  i_SetFatalExit(nullptr);
  zveResetGlobals();
  MfsCloseAll();
  return error;
}
