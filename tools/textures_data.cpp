/*
 * Turns the texture table into PCX records in two stages: the whole table is read and checked
 * first, then each row is drawn and encoded. build_textures drives both, so nothing is drawn until
 * textures_parse has accepted the rows and found the names the models need among them.
 * texture_picture works out each texel's colour index from its position and its own row's ramp and
 * seed, which keeps the rows independent of one another. The first fault ends the work with false
 * and a message in *error.
 */
#include "textures_data.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <set>

#include "tsv_table.h"

namespace {

struct Procedure {
  const char* name;
  TextureProcedure procedure;
};
constexpr Procedure kProcedures[] = {
    {"plates", TextureProcedure::kPlates},
    {"panels", TextureProcedure::kPanels},
    {"windows", TextureProcedure::kWindows},
    {"grid", TextureProcedure::kGrid},
};

// Makes names that differ only in case equal, both for the duplicate check and for matching the
// models' names to the table's.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The textures the models name.
bool model_textures(std::string_view models_text, std::set<std::string, CaseLess>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(models_text, &doc, error)) {
    *error = "models.tsv: " + *error;
    return false;
  }
  // Indexing the map creates an empty table when there is no [models] section, so such a text
  // simply names no textures.
  const TsvTable& models = doc.sections["models"];
  for (size_t i = 0; i < models.rows.size(); ++i) {
    std::string texture;
    if (!TsvRow(models, i, error).text("texture", &texture)) return false;
    if (!texture.empty()) out->insert(texture);
  }
  return true;
}

// Plates of 16 x 16 texels: each its own shade, a dark seam on its top and left, a rivet near
// each corner.
uint8_t plate_texel(const TextureSpec& s, int x, int y) {
  // The plate's index and the place inside it: texel (35, 20) is in plate (2, 1) at (3, 4).
  const int px = x / 16, py = y / 16, u = x % 16, v = y % 16;
  // Only the top and left are dark, since the next plate's seam closes the other two sides.
  if (u == 0 || v == 0) return s.ramp.solid(0.1);
  if ((u == 3 || u == 13) && (v == 3 || v == 13)) return s.ramp.solid(0.95);
  // The first hash takes the plate's index, so it is constant over a plate; the second varies by
  // texel and adds a faint grain. Two hashes of 0.5 give 0.35 + 0.175 + 0.025 = 0.55.
  const double shade = 0.35 + 0.35 * hash_unit(px, py, s.seed) + 0.05 * hash_unit(x, y, s.seed + 1);
  return s.ramp.solid(shade);
}

}  // namespace

bool textures_parse(std::string_view text, std::string_view models_text, std::vector<TextureSpec>* out,
                    std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  std::set<std::string, CaseLess> names;
  out->clear();
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    TextureSpec s;
    std::string size, procedure, ramp;
    int64_t seed;
    if (!row.text("name", &s.name) || !row.text("size", &size) || !row.text("procedure", &procedure) ||
        !row.text("ramp", &ramp) || !row.number("seed", 0, 0xFFFFFFF, &seed))
      return false;
    // The range check above keeps the seed within 28 bits, so the cast loses nothing. An empty
    // seed cell reads as 0.
    s.seed = uint32_t(seed);
    // A power of two has exactly one bit set: 64 passes, while 96 (64 + 32) and 0 are refused.
    if (!parse_size(size, 1024, &s.width, &s.height) || !std::has_single_bit(unsigned(s.width)) ||
        !std::has_single_bit(unsigned(s.height)))
      return row.fail(s.name + ": size '" + size + "' is not WxH in powers of two up to 1024");
    const auto p = std::find_if(std::begin(kProcedures), std::end(kProcedures),
                                [&](const Procedure& k) { return procedure == k.name; });
    if (p == std::end(kProcedures)) return row.fail("procedure '" + procedure + "' is not plates, panels, windows or grid");
    s.procedure = p->procedure;
    if (!parse_colour_ramp(ramp, &s.ramp)) return row.fail("ramp '" + ramp + "' is not FIRST-LAST within 1-159");
    if (!names.insert(s.name).second) return row.fail(s.name + " is given twice");
    out->push_back(s);
  }
  // Only missing names are faults; the table may hold textures that no model uses.
  std::set<std::string, CaseLess> needed;
  if (!model_textures(models_text, &needed, error)) return false;
  needed.insert(kDamageGridTexture);
  for (const std::string& name : needed)
    if (!names.count(name)) {
      *error = name + " is not in the table: " +
               (name == kDamageGridTexture ? "the object renderer loads it" : "a model of models.tsv names it");
      return false;
    }
  return true;
}

PcxPicture texture_picture(const TextureSpec& s, const std::array<uint8_t, 768>& palette) {
  PcxPicture p;
  p.width = s.width;
  p.height = s.height;
  p.palette = palette;
  p.pixels.resize(size_t(s.width) * size_t(s.height));
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Index 0 stays wherever a procedure draws nothing, which is how the grid gets its holes.
      uint8_t c = 0;
      switch (s.procedure) {
        case TextureProcedure::kPlates:
          c = plate_texel(s, x, y);
          break;
        case TextureProcedure::kPanels: {
          // Columns of panels 32 wide, cut into rows of seeded heights; a lamp in some.
          const int column = x / 32, u = x % 32;
          // Panel heights are seeded, so the panel holding y is found by walking down from the top
          // of the column. With heights 16, 8 and 32, y = 30 stops in the third panel with top =
          // 24 and v = 6. k ends one past that panel's index, but is the same for all its texels,
          // so it can still seed the lamp and shade.
          int top = 0, height = 0, k = 0;
          for (int at = 0; at <= y; at += height, ++k) {
            top = at;
            // Hashes of 0, 0.4 and 0.8 give heights of 8, 16 and 32.
            height = 8 << int(hash_unit(column, k, s.seed) * 3);
          }
          const int v = y - top;
          // Order matters at the corners: the dark top and left edges win over the bright right
          // and bottom ones. The lamp covers rows 2 to 4, which fits inside even the lowest panel,
          // whose bottom edge is row 7.
          if (u == 0 || v == 0) c = s.ramp.solid(0.15);
          else if (u == 31 || v == height - 1) c = s.ramp.solid(0.7);
          else if (hash_unit(column, k, s.seed + 7) < 0.3 && u >= 12 && u < 20 && v >= 2 && v < 5)
            c = s.ramp.solid(1.0);
          else c = s.ramp.solid(0.4 + 0.2 * hash_unit(column, k, s.seed + 3));
          break;
        }
        case TextureProcedure::kWindows: {
          // Plates with a row of four windows across the middle of every plate row.
          const int u = x % 16, v = y % 16;
          // One hole of 8 x 6 texels per plate, clear of the rivets at 3 and 13; a picture 64 wide
          // has four in a row.
          c = (u >= 4 && u < 12 && v >= 5 && v < 11) ? 0 : plate_texel(s, x, y);
          break;
        }
        case TextureProcedure::kGrid: {
          const int u = x % 8, v = y % 8;
          if (u == 0 || v == 0) c = s.ramp.solid((u == 0 && v == 0) ? 1.0 : 0.6);
          break;
        }
      }
      p.pixels[size_t(y) * size_t(s.width) + size_t(x)] = c;
    }
  return p;
}

bool build_textures(std::string_view text, std::string_view models_text, const std::array<uint8_t, 768>& palette,
                    std::vector<LibraryRecord>* out, std::string* error) {
  std::vector<TextureSpec> specs;
  if (!textures_parse(text, models_text, &specs, error)) return false;
  for (const TextureSpec& s : specs) {
    std::vector<uint8_t> bytes = pcx_encode(texture_picture(s, palette));
    if (bytes.empty()) {
      *error = s.name + ": a picture the PCX writer cannot encode";
      return false;
    }
    // Records are appended and *out is not cleared, so a failure on a later row leaves the earlier
    // ones in it.
    out->push_back({s.name, std::move(bytes)});
  }
  return true;
}
