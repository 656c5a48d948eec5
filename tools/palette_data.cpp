// Palette descriptions to palette images.
#include "palette_data.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "host/hostfile.h"

namespace {

// Callers test the long value before put narrows it to a byte, since 256 would otherwise become 0
// and pass unnoticed.
bool component_ok(long v) { return v >= 0 && v <= 63; }
bool entry_ok(long v) { return v >= 0 && v <= 255; }

// Stores three bytes per entry, so entry 255 fills bytes 765-767, the last of the image. Nothing
// is checked here: entry and components must already be in range.
void put(PaletteImage* out, int entry, long r, long g, long b) {
  (*out)[size_t(3 * entry)] = uint8_t(r);
  (*out)[size_t(3 * entry + 1)] = uint8_t(g);
  (*out)[size_t(3 * entry + 2)] = uint8_t(b);
}

struct Rgb {
  int r, g, b;
  // The largest component, not a weighted average: (63, 0, 0) counts as bright as white.
  int bright() const { return std::max({r, g, b}); }
};
Rgb at(const PaletteImage& p, int e) { return {p[size_t(3 * e)], p[size_t(3 * e + 1)], p[size_t(3 * e + 2)]}; }

// Entries of the game palette that the cockpit draws with by number.
constexpr int kAlarmColour = 79;    // red: warnings, "COMMIT", the far end of the red ramp
constexpr int kCautionColour = 95;  // amber: readouts, cautions, the far end of the amber ramp
// Lies inside the red ramp, so it has to satisfy the ramp's rules as well as being dim.
constexpr int kDarkLamp = 71;       // an unlit lamp on the instrument panels

}  // namespace

// The checks run in the order written and stop at the first failure, so a palette wrong at both 0
// and 255 reports 255. A region palette is done after the white check. error may be null.
bool palette_check_roles(const PaletteImage& p, bool game_palette, std::string* error) {
  auto fail = [&](int entry, const std::string& rule) {
    if (error) *error = "entry " + std::to_string(entry) + ": " + rule;
    return false;
  };
  const Rgb white = at(p, 255);
  if (white.r != 63 || white.g != 63 || white.b != 63) return fail(255, "the game draws it as white (63 63 63)");
  if (!game_palette) return true;
  if (at(p, 0).bright() != 0) return fail(0, "the standard black");
  for (int e = 16; e <= 63; ++e) {
    const Rgb c = at(p, e);
    if (c.r != c.g || c.g != c.b) return fail(e, "the grey ramp 16-63 holds greys (r = g = b)");
    // The entry is known to be grey by now, so comparing red alone is enough. Equal neighbours
    // pass, and 16 is not compared with 15, which is outside the ramp.
    if (e > 16 && c.r < at(p, e - 1).r) return fail(e, "the grey ramp 16-63 rises from black to white");
  }
  if (at(p, 16).bright() != 0 || at(p, 63).bright() != 63) return fail(16, "the grey ramp 16-63 runs from black to white");
  // The cockpit relies on 64-79 being a red ramp and 80-95 an amber one (the countdown
  // cycles through 64-78, the HUD colours take 84, 88 and 91).
  for (int e = 65; e <= 95; ++e)
    if (e != 80 && at(p, e).bright() < at(p, e - 1).bright())
      return fail(e, "the ramps 64-79 (red) and 80-95 (amber) rise in brightness");
  // Red must be strictly above both others, so even the dark end at 64 cannot be pure black; (1,
  // 0, 0) is the darkest that passes.
  for (int e = 64; e <= 79; ++e) {
    const Rgb c = at(p, e);
    if (c.r <= c.g || c.r <= c.b) return fail(e, "the ramp 64-79 is red (red above green and blue)");
  }
  for (int e = 80; e <= 95; ++e) {
    const Rgb c = at(p, e);
    // Doubling green avoids the rounding of a division: red 63 needs green 32, because 31 * 2 is
    // only 62.
    if (c.b >= c.g || c.g * 2 < c.r) return fail(e, "the ramp 80-95 is amber (green at least half of red, blue below green)");
  }
  const Rgb alarm = at(p, kAlarmColour), caution = at(p, kCautionColour), dark = at(p, kDarkLamp);
  // With red at 63, green and blue may reach 39; at 40 the sum of 64 exceeds red and the check
  // fails.
  if (alarm.r < 48 || alarm.r < alarm.g + 24 || alarm.r < alarm.b + 24)
    return fail(kAlarmColour, "the cockpit's alarm colour is a bright red (red 48 or more, 24 above green and blue)");
  if (caution.r < 48 || caution.g < 40 || caution.b > caution.g - 16)
    return fail(kCautionColour, "the cockpit's caution colour is a bright amber (red 48, green 40 or more, blue well below)");
  // Doubled for the same reason: against a brightness of 63 the lamp may reach 31, not 32. The
  // dimmer of the two lit colours decides.
  if (dark.bright() * 2 > alarm.bright() || dark.bright() * 2 > caution.bright())
    return fail(kDarkLamp, "the cockpit's dark lamp is at most half as bright as the lit alarm and caution colours");
  if (at(p, 254).bright() == 0) return fail(254, "the fog colour of a planet, not black");
  return true;
}

// Lines are applied in order, so a later one replaces entries set by an earlier one, such as a
// single set inside a ramp. On failure out keeps what the lines before the bad one wrote.
bool palette_image_from_text(std::string_view text, PaletteImage* out, std::string* error) {
  out->fill(0);
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const char* why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Cut before the words are read, so a line with only a comment has no verb and is skipped,
    // though it still counts in the line number.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    std::vector<long> v;
    long x;
    while (words >> x) v.push_back(x);
    // Reading stops at the end of the line or at something that is no number. In "12x" it takes 12
    // and stops at the x, short of the end.
    if (!words.eof()) return fail("not a number");
    if (verb == "set") {
      if (v.size() != 4) return fail("set needs an entry and three components");
      if (!entry_ok(v[0])) return fail("entry outside 0-255");
      if (!component_ok(v[1]) || !component_ok(v[2]) || !component_ok(v[3])) return fail("component outside 0-63");
      put(out, int(v[0]), v[1], v[2], v[3]);
    } else if (verb == "ramp") {
      if (v.size() != 8) return fail("ramp needs two entries and two colours");
      if (!entry_ok(v[0]) || !entry_ok(v[1]) || v[0] > v[1]) return fail("bad entry range");
      for (size_t i = 2; i < 8; ++i)
        if (!component_ok(v[i])) return fail("component outside 0-63");
      long n = v[1] - v[0];
      for (long i = 0; i <= n; ++i) {
        // A ramp of one entry has n = 0 and takes the first colour, which also avoids dividing by
        // zero. Division drops the fraction towards the starting colour: three entries from 0 to
        // 63 give 0, 31, 63, and from 63 to 0 give 63, 32, 0.
        auto step = [&](long a, long b) { return n ? a + (b - a) * i / n : a; };
        put(out, int(v[0] + i), step(v[2], v[5]), step(v[3], v[6]), step(v[4], v[7]));
      }
    } else {
      return fail("unknown word");
    }
  }
  return true;
}

bool palette_image_from_file(const std::string& path, PaletteImage* out, std::string* error) {
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(path, "rb"));
  if (!f) {
    if (error) *error = path + ": cannot be opened";
    return false;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  if (!palette_image_from_text(text, out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}
