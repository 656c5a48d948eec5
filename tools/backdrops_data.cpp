/*
 * Draws the game's backdrops from a table: planet surfaces, cloud maps, nebula bands and the
 * frames of a shock ring. The parser ties each row's name to its kind, because the kind later
 * selects the drawing and, for surfaces, the name's ending selects the format. The builder then
 * fills each picture texel by texel from seeded noise. Surfaces and clouds go out as files under
 * ste/, nebulas and shock frames as library records. A surface is tested for sea colours before it
 * is encoded, and pictures that failed to encode are looked for once at the end.
 */
#include "backdrops_data.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

#include "palette_data.h"
#include "tsv_table.h"

namespace {

constexpr int kSurfaceWidth = 1024, kSurfaceHeight = 512;
constexpr int kPltWidth = 512, kPltHeight = 256;
constexpr int kCloudWidth = 256, kCloudHeight = 128;
constexpr int kNebulaWidth = 1024, kNebulaHeight = 64;
constexpr int kShockSize = 64, kShockFrames = 8;
constexpr int kCloudDensityMax = 15;

struct Kind {
  const char* name;
  BackdropKind kind;
  int ramps;  // how many the row gives
};
constexpr Kind kKinds[] = {
    {"seas", BackdropKind::kSeas, 0},     {"dust", BackdropKind::kDust, 0},     {"clouds", BackdropKind::kClouds, 0},
    {"nebula", BackdropKind::kNebula, 2}, {"shock", BackdropKind::kShock, 1},
};

// The planet ramps of a region's palette: 160-175 high ground, 176-191 sea, 192-223 low
// ground, 224-239 ice. The terrain engine takes 176-191 as sea wherever it finds them, so
// nothing else is drawn in them.
constexpr ColourRamp kRampHigh{160, 175}, kRampSea{kSurfaceSeaFirst, kSurfaceSeaLast}, kRampLow{192, 223};
constexpr ColourRamp kRampIce{224, 239};

// Names that differ only in case count as the same, both for finding duplicates and for looking up
// the required names.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

bool is_surface(BackdropKind k) { return k == BackdropKind::kSeas || k == BackdropKind::kDust; }

// A point of the unit sphere for texel (x, y) of a surface.
std::array<double, 3> sphere_point(double x, double y) {
  // The half texel keeps the rows off the poles: y = 0 lies at about 89.8 degrees north, y = 511
  // at 89.8 south.
  const double lat = std::numbers::pi / 2 - std::numbers::pi * (y + 0.5) / kSurfaceHeight;
  // Column 1024 would fall on column 0 again, so noise taken at these points joins without a seam
  // at the left and right edges.
  const double lon = -2 * std::numbers::pi * x / kSurfaceWidth;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Value noise that repeats every period lattice cells across (and down).
double tile_noise(double x, double y, int period_x, int period_y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  // The last cell's right neighbour is the first cell: with a period of 8, index 8 becomes 0. The
  // second % brings a negative remainder into range, -1 becoming 7.
  auto wrap = [](int v, int p) { return ((v % p) + p) % p; };
  auto at = [&](int i, int j) { return hash_unit(wrap(i, period_x), wrap(j, period_y), seed); };
  // The curve is flat at 0 and 1, so the lattice lines do not show as creases.
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return a + (b - a) * ty;
}

// Octaves of tile_noise over a picture of width x height that wraps both ways, the first of
// cells x cells lattice cells.
double tile_fractal(int x, int y, int width, int height, int cells, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Cells double with each octave and stay about square. A 1024 x 64 picture with 8 cells across
    // would get 8 * 64 / 1024 = 0 down, hence the minimum of 1; its fifth octave has 128 by 8.
    const int px = cells << i, py = std::max(1, (cells << i) * height / width);
    sum += weight * tile_noise(double(x) * px / width, double(y) * py / height, px, py, seed + uint32_t(i));
    total += weight;
    weight /= 2;
  }
  // Dividing by the sum of the weights keeps the result in the range of a single octave, however
  // many there are.
  return sum / total;
}

// Fractal noise spreads about 0.5; this stretches it back toward 0..1.
double contrast(double v, double k) { return std::clamp((v - 0.5) * k + 0.5, 0.0, 1.0); }

uint8_t seas_texel(const BackdropSpec& s, int x, int y) {
  const auto p = sphere_point(x, y);
  // Distance from the equator in degrees, the same for north and south.
  const double lat = std::abs(std::asin(p[2])) * 180 / std::numbers::pi;
  const double height = contrast(fractal_noise3(2.2 * p[0], 2.2 * p[1], 2.2 * p[2], 6, s.seed), 2.4);
  const double wet = fractal_noise3(4 * p[0] + 7, 4 * p[1], 4 * p[2], 4, s.seed + 100);
  // The ice edge wanders between 68 and 78 degrees instead of following a straight line.
  const double cap = 68 + 10 * fractal_noise3(6 * p[0], 6 * p[1], 6 * p[2], 3, s.seed + 200);
  constexpr double kSeaLevel = 0.54;
  // Ice is tested first so that it covers sea and land alike near the poles.
  if (lat > cap) return kRampIce.solid(0.4 + 0.6 * wet);
  // Deep water is dark and the shore light: height 0 gives 0.25, 0.27 gives 0.6, and just under
  // sea level nearly 0.95.
  if (height < kSeaLevel) return kRampSea.solid(0.25 + 0.7 * height / kSeaLevel);
  const double land = (height - kSeaLevel) / (1 - kSeaLevel);
  // Deserts toward the tropics and on the heights, forests where it is wet.
  const bool dry = land > 0.6 || (lat < 35 && wet < 0.45);
  return dry ? kRampHigh.solid(0.35 + 0.6 * land) : kRampLow.solid(0.3 + 0.5 * wet + 0.2 * land);
}

uint8_t dust_texel(const BackdropSpec& s, int x, int y) {
  const auto p = sphere_point(x, y);
  const double lat = std::abs(std::asin(p[2])) * 180 / std::numbers::pi;
  const double height = contrast(fractal_noise3(2.5 * p[0], 2.5 * p[1], 2.5 * p[2], 6, s.seed), 2.0);
  const double grain = fractal_noise3(16 * p[0], 16 * p[1], 16 * p[2], 3, s.seed + 50);
  const double cap = 76 + 6 * fractal_noise3(5 * p[0], 5 * p[1], 5 * p[2], 3, s.seed + 300);
  // No branch of this function may use kRampSea: backdrop_sea_fault refuses a dust surface with
  // even one texel in it.
  if (lat > cap) return kRampIce.solid(0.7 + 0.3 * grain);
  // Craters: rims lit, floors dark, at seeded places of the sphere.
  double crater = 0;
  for (int c = 0; c < 40; ++c) {
    // Centres stay within about 63 degrees of the equator, since the row is taken from 0.15 to
    // 0.85 of the height.
    const auto q = sphere_point(hash_unit(c, 1, s.seed) * kSurfaceWidth, (0.15 + 0.7 * hash_unit(c, 2, s.seed)) * kSurfaceHeight);
    const double r = 0.03 + 0.08 * hash_unit(c, 3, s.seed);
    // The distance is a straight line through the sphere, so a crater across the picture's left
    // and right edges stays whole.
    const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    // Where craters overlap, the last one in the loop to reach a texel decides: a floor after a
    // rim gives -0.25, a rim after a floor 0.2. Changing the loop's order changes the picture.
    if (d < r * 0.8) crater = std::min(crater, -0.25);
    else if (d < r) crater = std::max(crater, 0.2);
  }
  if (height < 0.38) return kRampLow.solid(0.25 + 0.4 * grain + crater);
  return kRampHigh.solid(0.3 + 0.45 * height + 0.2 * grain + crater);
}

uint8_t nebula_texel(const BackdropSpec& s, int x, int y) {
  const double gas = tile_fractal(x, y, kNebulaWidth, kNebulaHeight, 8, 5, s.seed);
  // Thickest along a wavy middle line, thinning toward the band's edges.
  const double middle = kNebulaHeight / 2 + 14 * (tile_fractal(x, 0, kNebulaWidth, kNebulaHeight, 4, 2, s.seed + 9) - 0.5);
  const double falloff = std::max(0.0, 1 - std::abs(y - middle) / (kNebulaHeight / 2.0));
  const double density = contrast(gas, 2.2) * falloff;
  // Table ramps start at 1, so colour 0 stays distinct from the gas.
  if (density < 0.25) return 0;
  // Cores of the second ramp in halos of the first.
  const double core = tile_fractal(x, y, kNebulaWidth, kNebulaHeight, 4, 3, s.seed + 20);
  // The threshold itself varies from 0.5 to 0.9. With core = 0.5 it is 0.7, and a density of 0.8
  // takes the second ramp at 0.6.
  if (density > 0.5 + 0.4 * core) return s.ramps[1].solid((density - 0.5) / 0.5);
  return s.ramps[0].solid((density - 0.25) / 0.5);
}

uint8_t shock_texel(const BackdropSpec& s, int x, int y) {
  // 31.5, the point between the four middle texels, so the ring is symmetric.
  const double c = (kShockSize - 1) / 2.0;
  const double d = std::hypot(x - c, y - c);
  // The ring widens and its edge pulses from frame to frame.
  const double radius = 8 + 3 * (s.frame - 1);
  const double width = 3 + 1.5 * std::sin(s.frame * std::numbers::pi / 4);
  const double t = std::abs(d - radius) / width;
  if (t >= 1 || d > c) return 0;
  const double flicker = 0.15 * hash_unit(x, y, s.seed + uint32_t(s.frame));
  return s.ramps[0].solid(1 - t - flicker);
}

}  // namespace

bool backdrops_parse(std::string_view text, std::vector<BackdropSpec>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  out->clear();
  std::set<std::string, CaseLess> names;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    BackdropSpec s;
    std::string kind, ramps;
    int64_t seed;
    if (!row.text("name", &s.name) || !row.text("kind", &kind) || !row.text("palette", &s.palette) ||
        !row.text("ramps", &ramps) || !row.number("seed", 0, 0xFFFFFFF, &seed))
      return false;
    s.seed = uint32_t(seed);
    const auto k = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& c) { return kind == c.name; });
    if (k == std::end(kKinds)) return row.fail("kind '" + kind + "' is not seas, dust, clouds, nebula or shock");
    s.kind = k->kind;
    for (const std::string& r : tsv_split(ramps, ',')) {
      ColourRamp ramp;
      if (!parse_colour_ramp(r, &ramp)) return row.fail("ramp '" + r + "' is not FIRST-LAST within 1-159");
      s.ramps.push_back(ramp);
    }
    // The drawing code indexes ramps without checking: nebulas read entries 0 and 1, shocks entry
    // 0. This count is what makes that valid.
    if (int(s.ramps.size()) != k->ramps)
      return row.fail(kind + " takes " + std::to_string(k->ramps) + " ramps, not " + std::to_string(s.ramps.size()));
    if (is_surface(s.kind)) {
      if (s.palette.empty()) return row.fail(s.name + ": a surface names the palette it is drawn in");
      // build_backdrops treats a surface that is not .PLT as a picture, so other endings have to
      // stop here.
      if (!ends_with(s.name, ".PLT") && !ends_with(s.name, ".pcx")) return row.fail(s.name + " is neither .PLT nor .pcx");
    }
    if (s.kind == BackdropKind::kClouds && !ends_with(s.name, ".CLD")) return row.fail(s.name + " is no .CLD");
    if (s.kind == BackdropKind::kNebula && !ends_with(s.name, ".n8")) return row.fail(s.name + " is no .n8");
    if (s.kind == BackdropKind::kShock) {
      int n = 0;
      // sscanf returns 1 once the number is read, whatever follows it. Building the name again and
      // comparing it exactly also turns away a wrong ending, a leading zero as in shock03, and
      // other letter case.
      if (std::sscanf(s.name.c_str(), "GFX\\shock%d.g8", &n) != 1 || n < 1 || n > kShockFrames ||
          s.name != "GFX\\shock" + std::to_string(n) + ".g8")
        return row.fail(s.name + " is not GFX\\shock1.g8 .. GFX\\shock8.g8");
      s.frame = n;
    }
    if (!names.insert(s.name).second) return row.fail(s.name + " is given twice");
    out->push_back(s);
  }
  // Checked after the loop, since the required names may stand in any order among the rows.
  for (const char* required : kBackdropsRequired)
    if (!names.count(required)) {
      *error = std::string(required) + " is not in the table: the game needs it";
      return false;
    }
  return true;
}

std::vector<uint8_t> backdrop_surface(const BackdropSpec& s) {
  std::vector<uint8_t> t(size_t(kSurfaceWidth) * kSurfaceHeight);
  // Any kind other than seas is drawn as dust here, so callers pass surfaces only.
  for (int y = 0; y < kSurfaceHeight; ++y)
    for (int x = 0; x < kSurfaceWidth; ++x)
      t[size_t(y) * kSurfaceWidth + x] = s.kind == BackdropKind::kSeas ? seas_texel(s, x, y) : dust_texel(s, x, y);
  return t;
}

std::string backdrop_sea_fault(const BackdropSpec& s, const std::vector<uint8_t>& surface) {
  // Counts the texels actually drawn, so a change to the ramps or noise that breaks the sea rule
  // shows up here. An empty result means no fault.
  const auto sea = std::count_if(surface.begin(), surface.end(),
                                 [](uint8_t t) { return t >= kSurfaceSeaFirst && t <= kSurfaceSeaLast; });
  if (s.kind == BackdropKind::kDust && sea > 0)
    return s.name + ": a dry surface drawn in the sea colours 176-191, which the terrain takes for sea";
  if (s.kind == BackdropKind::kSeas && sea == 0) return s.name + ": a surface of seas without the sea colours 176-191";
  return "";
}

std::vector<uint8_t> backdrop_plt(const std::vector<uint8_t>& surface) {
  std::vector<uint8_t> out;
  out.reserve(size_t(kPltHeight) * (kPltWidth + 1));
  for (int i = 0; i < kPltHeight; ++i) {
    // Half size by picking, not averaging: the values are palette entries, and a mean of two could
    // be an unrelated colour. Rows 1, 3 to 511 and columns 0, 2 to 1022 are taken.
    const uint8_t* row = &surface[size_t(2 * i + 1) * kSurfaceWidth];
    for (int k = 0; k < kPltWidth; ++k) out.push_back(row[2 * k]);
    out.push_back(row[0]);  // the right neighbour of the last texel: the seam's other side
  }
  return out;
}

std::vector<uint8_t> backdrop_clouds(const BackdropSpec& s) {
  std::vector<uint8_t> out(size_t(kCloudWidth) * kCloudHeight);
  for (int y = 0; y < kCloudHeight; ++y)
    for (int x = 0; x < kCloudWidth; ++x) {
      const double n = contrast(tile_fractal(x, y, kCloudWidth, kCloudHeight, 8, 5, s.seed), 2.5);
      // Noise of 0.4 or less is clear sky, and the rest spreads over the density range: 0.8 gives
      // 10, 1 gives 15.
      out[size_t(y) * kCloudWidth + x] = uint8_t(std::clamp(std::lround((n - 0.4) / 0.6 * kCloudDensityMax), 0L, long(kCloudDensityMax)));
    }
  return out;
}

std::vector<uint8_t> backdrop_nebula(const BackdropSpec& s) {
  std::vector<uint8_t> out(size_t(kNebulaWidth) * kNebulaHeight);
  for (int y = 0; y < kNebulaHeight; ++y)
    for (int x = 0; x < kNebulaWidth; ++x) out[size_t(y) * kNebulaWidth + x] = nebula_texel(s, x, y);
  return out;
}

std::vector<uint8_t> backdrop_shock(const BackdropSpec& s) {
  std::vector<uint8_t> out(size_t(kShockSize) * kShockSize);
  for (int y = 0; y < kShockSize; ++y)
    for (int x = 0; x < kShockSize; ++x) out[size_t(y) * kShockSize + x] = shock_texel(s, x, y);
  return out;
}

bool build_backdrops(std::string_view text, const std::filesystem::path& palettes,
                     const std::array<uint8_t, 768>& game_palette, BackdropOutput* out, std::string* error) {
  std::vector<BackdropSpec> specs;
  if (!backdrops_parse(text, &specs, error)) return false;
  auto picture = [&](int w, int h, std::vector<uint8_t> pixels, const std::array<uint8_t, 768>& palette) {
    PcxPicture p;
    p.width = w;
    p.height = h;
    p.pixels = std::move(pixels);
    p.palette = palette;
    return pcx_encode(p);
  };
  for (const BackdropSpec& s : specs) {
    switch (s.kind) {
      case BackdropKind::kSeas:
      case BackdropKind::kDust: {
        std::vector<uint8_t> surface = backdrop_surface(s);
        // The comma sets the message first and then yields false as the result.
        if (const std::string fault = backdrop_sea_fault(s, surface); !fault.empty()) return *error = fault, false;
        // This form holds palette entries without colours, so it leaves before the region's
        // palette file is opened.
        if (ends_with(s.name, ".PLT")) {
          out->files.push_back({"ste/" + s.name, backdrop_plt(surface)});
          break;
        }
        PaletteImage region;
        if (!palette_image_from_file((palettes / (s.palette + ".txt")).string(), &region, error)) {
          *error = s.name + ": palette " + s.palette + ": " + *error;
          return false;
        }
        // The game's colours below the planet ramps, the region's from them on.
        std::array<uint8_t, 768> colours = game_palette;
        // An entry takes three bytes, so entry 160 starts at byte 480 and the last 288 bytes come
        // from the region.
        std::copy(region.begin() + 3 * 160, region.end(), colours.begin() + 3 * 160);
        // The surface is moved away here, so nothing after this line may read it.
        out->files.push_back({"ste/" + s.name, picture(kSurfaceWidth, kSurfaceHeight, std::move(surface), colours)});
        break;
      }
      case BackdropKind::kClouds:
        out->files.push_back({"ste/" + s.name, backdrop_clouds(s)});
        break;
      case BackdropKind::kNebula:
        out->records.push_back({s.name, picture(kNebulaWidth, kNebulaHeight, backdrop_nebula(s), game_palette)});
        break;
      case BackdropKind::kShock:
        out->records.push_back({s.name, picture(kShockSize, kShockSize, backdrop_shock(s), game_palette)});
        break;
    }
  }
  // An empty vector is how a failed picture shows. out is not cleared on entry, so these loops
  // also test whatever the caller had already put in it.
  for (const auto& f : out->files)
    if (f.second.empty()) return *error = f.first + ": a picture the PCX writer cannot encode", false;
  for (const auto& r : out->records)
    if (r.data.empty()) return *error = r.name + ": a picture the PCX writer cannot encode", false;
  return true;
}
