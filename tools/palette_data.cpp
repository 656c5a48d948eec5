// Palette descriptions to palette images.
#include "palette_data.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "host/hostfile.h"

namespace {

bool component_ok(long v) { return v >= 0 && v <= 63; }
bool entry_ok(long v) { return v >= 0 && v <= 255; }

void put(PaletteImage* out, int entry, long r, long g, long b) {
  (*out)[size_t(3 * entry)] = uint8_t(r);
  (*out)[size_t(3 * entry + 1)] = uint8_t(g);
  (*out)[size_t(3 * entry + 2)] = uint8_t(b);
}

}  // namespace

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
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    std::vector<long> v;
    long x;
    while (words >> x) v.push_back(x);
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
