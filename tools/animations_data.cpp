/*
 * Reads the animation table, checks it row by row against the game's own, and draws the frames as
 * .CAF records. Each pixel's position becomes a brightness level by the row's procedure, and the
 * row's ramp turns that level into a palette entry. Level 0 stands for see-through, so the
 * procedures keep what they draw above it. The irregularities come from hashes of the row's seed.
 */
#include "animations_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "render/animate.h"
#include "tsv_table.h"

namespace {

constexpr double kTau = 2 * std::numbers::pi;

struct Procedure {
  const char* name;
  AnimationProcedure procedure;
};
constexpr Procedure kProcedures[] = {
    {"explosion", AnimationProcedure::kExplosion}, {"ring", AnimationProcedure::kRing},
    {"shimmer", AnimationProcedure::kShimmer},     {"rock", AnimationProcedure::kRock},
    {"glow", AnimationProcedure::kGlow},           {"bolt", AnimationProcedure::kBolt},
};

// A wobble of the outline at an angle: a few seeded harmonics, about -1..1.
double wobble(double angle, uint32_t seed, int first_harmonic, int harmonics) {
  double sum = 0;
  for (int k = 0; k < harmonics; ++k) {
    const int n = first_harmonic + k;
    // n is whole, so the sum is the same at -pi and pi, where atan2 jumps, and the outline has no
    // seam there.
    sum += std::sin(n * angle + kTau * hash_unit(n, 0, seed)) / (k + 1);
  }
  return sum / 1.6;
}

// Level 0..1 of one pixel; dx, dy from the centre in units of half the frame's width and
// height; t the frame's place 0..1 from first to last, turn its place 0..1 round a loop.
double level_at(const AnimationSpec& s, int x, int y, double dx, double dy, int frame, double t, double turn) {
  const double d = std::hypot(dx, dy);
  const double a = std::atan2(dy, dx);
  switch (s.procedure) {
    case AnimationProcedure::kExplosion: {
      // The square root makes the ball grow fast at first: 0.3 at t = 0, 0.625 at t = 0.25, 0.95
      // at the end.
      const double radius = 0.3 + 0.65 * std::sqrt(t);
      const double edge = radius * (1 + 0.12 * wobble(a + t, s.seed, 3, 4));
      if (d > edge) return 0;
      const double r = d / edge;
      const double core = 0.75 * t;  // the middle burns out first
      // The mottling is in blocks of 4 x 4 pixels that hold for three frames: frames 0-2 share one
      // seed, 3-5 the next.
      double l = (1 - t * t * 0.9) * (1 - 0.5 * r) * (0.8 + 0.2 * hash_unit(x / 4, y / 4, s.seed + frame / 3));
      // At t = 0 core is 0 and r cannot be below it, so this never divides by zero.
      if (r < core) l *= r / core;
      return l < 0.06 ? 0 : l;
    }
    case AnimationProcedure::kRing: {
      const double band = std::abs(d - 0.62) / 0.22;
      if (band > 1) return 0;
      // 3 * a makes three arms. Over a loop the phase gains one full turn, which carries each arm
      // to its neighbour's place, so the last frame leads back into the first.
      const double swirl = std::sin(3 * a + kTau * turn + 6 * d);
      return (1 - band) * (0.55 + 0.45 * swirl) + 0.05;
    }
    case AnimationProcedure::kShimmer: {
      if (d > 0.92) return 0;
      // The sixth power keeps the glow at the edge: with the cut at 0.15 below, the rim shows only
      // from about d = 0.67 outward.
      const double rim = std::pow(d / 0.92, 6);
      // Frame numbers stop at 99, below the factor 131, so rows with neighbouring seeds do not
      // share spark patterns.
      const double spark = hash_unit(x, y, s.seed * 131 + uint32_t(frame)) < 0.03 ? 0.7 : 0;
      const double l = std::max(rim, spark * (0.5 + 0.5 * d));
      return l < 0.15 ? 0 : l;
    }
    case AnimationProcedure::kRock: {
      const double spin = a - kTau * turn;
      const double edge = 0.72 * (1 + 0.18 * wobble(spin, s.seed, 2, 4));
      if (d > edge) return 0;
      const double r = d / edge;
      // A dome lit from the upper left, with craters fixed on the tumbling rock.
      const double nz = std::sqrt(std::max(0.0, 1 - r * r));
      double l = 0.25 + 0.75 * std::max(0.0, (-dx / edge * 0.5 - dy / edge * 0.5 + nz * 0.7));
      for (int c = 0; c < 4; ++c) {
        // The outline's angle has the turn subtracted and the crater's has it added; both rotate
        // the same way, which keeps the craters in place on the rock.
        const double ca = kTau * hash_unit(c, 1, s.seed) + kTau * turn;
        const double cr = 0.45 * hash_unit(c, 2, s.seed);
        const double cx = cr * std::cos(ca) * edge, cy = cr * std::sin(ca) * edge;
        if (std::hypot(dx - cx, dy - cy) < 0.12 * edge) l *= 0.6;
      }
      // Four overlapping craters can darken 0.25 to 0.25 * 0.6^4 = 0.032; the floor keeps the rock
      // clear of level 0.
      return std::clamp(l, 0.05, 1.0);
    }
    case AnimationProcedure::kGlow: {
      const double radius = 0.65 + 0.25 * std::sin(kTau * turn);
      if (d >= radius) return 0;
      const double l = std::pow(1 - d / radius, 1.5);
      return l < 0.04 ? 0 : l;
    }
    case AnimationProcedure::kBolt: {
      const double half = 0.18 + 0.08 * std::sin(kTau * turn);
      const double across = std::abs(dy) / half, along = std::abs(dx) / 0.9;
      if (across >= 1 || along >= 1) return 0;
      return (1 - across) * (1 - along * along);
    }
  }
  return 0;
}

}  // namespace

bool animations_parse(std::string_view text, std::vector<AnimationSpec>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  // On a bad row out keeps the rows before it, so the contents count only when the result is true.
  out->clear();
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    AnimationSpec s;
    int64_t index, last, seed;
    std::string size, procedure, ramp;
    if (!row.number("index", 0, kAnimationCount - 1, &index) || !row.text("name", &s.name) ||
        !row.text("size", &size) || !row.number("last", 0, 99, &last) || !row.text("procedure", &procedure) ||
        !row.text("ramp", &ramp) || !row.number("seed", 0, 0xFFFFFFF, &seed))
      return false;
    s.index = int(index);
    s.last = int(last);
    s.seed = uint32_t(seed);
    // This must come before the table is indexed: the index is limited to the table's range, so
    // its being equal to i bounds i too, and a surplus row fails here.
    if (s.index != int(i)) return row.fail("index " + std::to_string(index) + " where the table has " + std::to_string(i));
    const AnimationDesc& d = g_anim_table[i];
    if (s.name != d.name) return row.fail("animation " + std::to_string(i) + " is " + d.name + ", not " + s.name);
    if (!parse_size(size, kAnimMaxRows, &s.width, &s.height) || s.width != d.frame_width ||
        s.height != d.frame_height)
      return row.fail(s.name + " is " + std::to_string(d.frame_width) + "x" + std::to_string(d.frame_height) +
                      ", not " + size);
    if (s.last != d.last_frame)
      return row.fail(s.name + "'s last frame is " + std::to_string(d.last_frame) + ", not " + std::to_string(last));
    const auto p = std::find_if(std::begin(kProcedures), std::end(kProcedures),
                                [&](const Procedure& k) { return procedure == k.name; });
    if (p == std::end(kProcedures))
      return row.fail("procedure '" + procedure + "' is not explosion, ring, shimmer, rock, glow or bolt");
    s.procedure = p->procedure;
    if (!parse_colour_ramp(ramp, &s.ramp)) return row.fail("ramp '" + ramp + "' is not FIRST-LAST within 1-159");
    out->push_back(s);
  }
  // The rows are known to run 0, 1, 2 without gaps or repeats, so what is left to catch is a table
  // that stops early.
  if (out->size() != size_t(kAnimationCount)) {
    *error = "the table has " + std::to_string(out->size()) + " animations, the game " + std::to_string(kAnimationCount);
    return false;
  }
  return true;
}

CafFrame animation_frame(const AnimationSpec& s, int frame) {
  CafFrame c;
  c.width = s.width;
  c.height = s.height;
  c.pixels.resize(size_t(s.width) * size_t(s.height));
  const double t = s.last > 0 ? double(frame) / s.last : 0;
  // Dividing by the frame count, not the last number, keeps a loop from showing one picture twice:
  // with last = 4, frame 4 has t = 1 but turn = 0.8.
  const double turn = double(frame) / (s.last + 1);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Measured at pixel centres, so the picture is symmetric: a width of 4 gives -0.75, -0.25,
      // 0.25 and 0.75.
      const double dx = (2 * x + 1 - s.width) / double(s.width);
      const double dy = (2 * y + 1 - s.height) / double(s.height);
      c.pixels[size_t(y) * size_t(s.width) + size_t(x)] = s.ramp.at(level_at(s, x, y, dx, dy, frame, t, turn));
    }
  return c;
}

bool build_animations(std::string_view text, std::vector<LibraryRecord>* out, std::string* error) {
  std::vector<AnimationSpec> specs;
  if (!animations_parse(text, &specs, error)) return false;
  for (const AnimationSpec& s : specs)
    for (int f = 0; f <= s.last; ++f) {
      // Room for nine characters of name, two digits, the ending and the terminator; snprintf cuts
      // a longer name short.
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d.CAF", s.name.c_str(), f);
      std::vector<uint8_t> record = caf_encode(animation_frame(s, f));
      if (record.empty()) {
        *error = std::string(name) + ": a frame the game cannot read";
        return false;
      }
      out->push_back({name, std::move(record)});
    }
  return true;
}
