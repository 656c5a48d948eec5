// The navigation chart's pictures as screen-art text: the galaxy chart, then a region chart for
// each star system with a chart of its own (the exit has none).
#include "nav_chart_art.h"

#include <cstring>
#include <set>
#include <sstream>

#include "ship/databases.h"

namespace {

constexpr int kLowStar = 380;

std::string nav_art_field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

std::string nav_chart_art_text(std::span<const StarInfo> stars, std::span<const PlanetInfo> planets) {
  std::ostringstream out;
  // The galaxy: night sky, a dim grid, and the strip at the bottom for the info lines.
  out << "picture NAVCHART.PCX 640 480 full\n"
         "gradient 0 0 639 479 48 60 down\n"
         "stars 0 0 639 409 500 57 160 180\n"
         "grid 0 0 639 409 80 80 52\n"
         "panel 0 406 639 479 50\n"
         "bevel 0 406 639 479 36 18 2\n";
  for (const StarInfo& s : stars) {
    const std::string chart = nav_art_field(s.chart_name, sizeof s.chart_name);
    const int x = s.chart_x, y = s.chart_y;
    out << "disc " << x << ' ' << y << " 5 " << (chart == "EXIT" ? "128 159" : "176 191") << '\n';
    // Names go under their mark, above it near the info lines.
    const int label_y = y > kLowStar ? y - 20 : y + 8;
    out << "label " << x << ' ' << label_y << " centre 1 127 small11 " << nav_art_field(s.name, sizeof s.name) << '\n';
  }
  std::set<std::string> drawn;
  for (const StarInfo& s : stars) {
    const std::string chart = nav_art_field(s.chart_name, sizeof s.chart_name);
    if (chart.empty() || chart == "EXIT" || !drawn.insert(chart).second) continue;
    const std::string system = nav_art_field(s.name, sizeof s.name);
    out << "picture " << chart << ".PCX 320 240 piece\n"
           "fill 49\n"
           "stars 2 2 317 237 60 "
        << (s.chart_x * 7 + s.chart_y) % 997 + 1
        << " 160 176\n"
           "bevel 0 0 319 239 36 18 2\n"
           "label 160 222 centre 1 7 small11 "
        << system << " SYSTEM\n";
    for (const PlanetInfo& p : planets) {
      if (nav_art_field(p.system_name, sizeof p.system_name) != system) continue;
      const int x = p.chart_x, y = p.chart_y;
      out << "disc " << x << ' ' << y << " 5 112 126\n";
      out << "label " << x << ' ' << y + 8 << " centre 1 127 small11 " << nav_art_field(p.name, sizeof p.name) << '\n';
    }
  }
  return out.str();
}
