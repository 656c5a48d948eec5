/*
 * Turns the rows of a portrait table into small head-and-shoulders pictures and encodes each as a
 * PCX record. The whole table is checked before the first picture is drawn, and the seed alone
 * feeds the hash that varies shape and shading, so equal rows give equal pixels. Drawing runs from
 * back to front, later layers overwriting earlier ones: shoulders, neck, hair, face, features.
 * That order has to stay.
 */
#include "portraits_data.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tsv_table.h"

namespace {

// Orders names without regard to case, so the set in portraits_parse takes "Pilot" and "PILOT" for
// one name.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The light of a point on a surface bulging toward the viewer: brighter toward the upper left.
double lit(double u, double v) {
  // Outside the unit disc the root's argument turns negative, so it is held at 0. The centre gives
  // 0.35 + 0.45 = 0.8, the lower right rim (u = v = 0.707) about 0.07.
  const double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
  return std::clamp(0.35 + 0.45 * z - 0.2 * u - 0.2 * v, 0.05, 1.0);
}

}  // namespace

bool portraits_parse(std::string_view text, std::vector<PortraitSpec>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  std::set<std::string, CaseLess> names;
  // Cleared only once the text has parsed as a table; a bad row below returns false with the rows
  // before it still in out.
  out->clear();
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    PortraitSpec s;
    std::string skin, hair, uniform;
    int64_t seed;
    if (!row.text("name", &s.name) || !row.text("skin", &skin) || !row.text("hair", &hair) ||
        !row.text("uniform", &uniform) || !row.number("seed", 0, 0xFFFFFFF, &seed))
      return false;
    s.seed = uint32_t(seed);
    for (auto [cell, ramp] : {std::pair{&skin, &s.skin}, std::pair{&hair, &s.hair}, std::pair{&uniform, &s.uniform}})
      if (!parse_colour_ramp(*cell, ramp)) return row.fail("ramp '" + *cell + "' is not FIRST-LAST within 1-159");
    if (!names.insert(s.name).second) return row.fail(s.name + " is given twice");
    out->push_back(s);
  }
  return true;
}

PcxPicture portrait_picture(const PortraitSpec& s, const std::array<uint8_t, 768>& palette) {
  constexpr int W = kPortraitWidth, H = kPortraitHeight;
  PcxPicture p;
  p.width = W;
  p.height = H;
  p.palette = palette;
  p.pixels.assign(size_t(W) * H, 0);
  auto put = [&](int x, int y, uint8_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) p.pixels[size_t(y) * W + size_t(x)] = c;
  };
  // The first argument numbers the trait, 1 to 6, so one seed gives each trait its own value. The
  // half width lies between 10.5 and 13.
  const double head_rx = 10.5 + 2.5 * hash_unit(1, 0, s.seed);
  const double head_ry = 14.0 + 1.5 * hash_unit(2, 0, s.seed);
  const double cx = W / 2.0 - 0.5, cy = 21.0;
  const double hair_length = hash_unit(3, 0, s.seed);  // 0 short, 1 down to the shoulders
  const bool parted = hash_unit(4, 0, s.seed) < 0.5;
  const bool collar_light = hash_unit(5, 0, s.seed) < 0.5;

  // Shoulders and chest: a rounded trapezoid from the neck down, with a collar.
  for (int y = 38; y < H; ++y) {
    // 9 at row 38 and 1.6 more per row, so the cap of 23 holds from row 47 on (9 + 14.4 = 23.4).
    const double half = std::min(23.0, 9.0 + (y - 38) * 1.6);
    for (int x = 0; x < W; ++x) {
      const double u = (x - cx) / half;
      if (std::fabs(u) > 1) continue;
      uint8_t c = s.uniform.solid(lit(u * 0.8, 0.2) + 0.05 * hash_unit(x, y, s.seed + 9));
      if (y < 44 && std::fabs(x - cx) < 10 - (y - 38) && std::fabs(x - cx) > 3 - (y - 38) * 0.3)
        c = collar_light ? s.uniform.solid(0.95) : s.uniform.solid(0.1);
      put(x, y, c);
    }
  }
  // Neck.
  for (int y = 32; y < 41; ++y)
    for (int x = int(cx - 4.5); x <= int(cx + 5.5); ++x) put(x, y, s.skin.solid(lit((x - cx) / 6, 0.3) * 0.8));
  // Hair behind the head, falling to its length.
  const double hair_bottom = cy + head_ry * (0.1 + 0.9 * hair_length);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The ellipse is 2 pixels larger than the face each way, so a rim of hair stays in sight
      // once the face covers it.
      const double u = (x - cx) / (head_rx + 2), v = (y - cy) / (head_ry + 2);
      if (u * u + v * v <= 1 && y <= hair_bottom)
        put(x, y, s.hair.solid(0.25 + 0.3 * lit(u, v) + 0.2 * hash_unit(x / 2, y, s.seed + 4)));
    }
  // The face, and the hair over its top.
  const double hairline = cy - head_ry * (0.45 + 0.2 * hash_unit(6, 0, s.seed));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double u = (x - cx) / head_rx, v = (y - cy) / head_ry;
      if (u * u + v * v > 1) continue;
      // Parted hair ends highest at x = cx - 3 and comes down a row for every four columns away
      // from it; otherwise the edge waves by up to 2 rows.
      const bool fringe = y < hairline + (parted ? std::fabs(x - cx + 3) * 0.25 : 2 * std::sin(x * 0.9));
      put(x, y, fringe ? s.hair.solid(0.3 + 0.5 * lit(u, v) + 0.15 * hash_unit(x, y / 2, s.seed + 5))
                       : s.skin.solid(lit(u, v)));
    }
  // Brows, eyes, nose and mouth.
  const int eye_y = int(cy + 1), eye_dx = int(head_rx * 0.42 + 0.5);
  for (int side : {-1, 1}) {
    const int ex = int(cx + 0.5) + side * eye_dx;
    for (int dx = -2; dx <= 2; ++dx) put(ex + dx, eye_y - 3, s.hair.solid(0.15));
    put(ex - 1, eye_y, s.skin.solid(0.95));
    put(ex, eye_y, 16);
    put(ex + 1, eye_y, s.skin.solid(0.95));
  }
  for (int y = eye_y + 1; y < eye_y + 6; ++y) put(int(cx + 1.5), y, s.skin.solid(0.35));
  const int mouth_y = eye_y + 9;
  for (int dx = -3; dx <= 3; ++dx) put(int(cx + 0.5) + dx, mouth_y + (std::abs(dx) == 3 ? -1 : 0), s.skin.solid(0.15));
  return p;
}

// Appends to out without clearing it, and records made before a failure stay there.
bool build_portraits(std::string_view text, const std::array<uint8_t, 768>& palette, std::vector<LibraryRecord>* out,
                     std::string* error) {
  std::vector<PortraitSpec> specs;
  if (!portraits_parse(text, &specs, error)) return false;
  for (const PortraitSpec& s : specs) {
    std::vector<uint8_t> data = pcx_encode(portrait_picture(s, palette));
    if (data.empty()) {
      *error = s.name + ": the picture cannot be encoded";
      return false;
    }
    out->push_back(LibraryRecord{s.name, std::move(data)});
  }
  return true;
}
