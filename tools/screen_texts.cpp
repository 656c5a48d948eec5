/*
 * Measures whether the ship screens' text colours stand out enough from what lies under them. A
 * static table gives each text's pictures, overlays, box and colours, and check_screen_texts walks
 * the rows it is handed. For each picture and overlay pair it builds the composed picture, finds
 * the colours that dominate the box, and compares them with the text colours through a luminance
 * ratio. Colours a page sets itself take precedence over the palette's. A picture that cannot be
 * composed or a box outside it ends the check at once, while contrast failures are gathered into
 * one message.
 */
#include "screen_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// The places' backgrounds behind the screens that take the ship's location.
const std::vector<std::string> kPlaces = {"locbak0.pcx", "locbak1.pcx", "locbak2.pcx", "locbak3.pcx"};
// The ship systems' pages, each a whole picture of its own.
const std::vector<std::string> kSystemsPages = {"lx-on.pcx", "lx-pow.pcx", "lx-cra.pcx", "lx-eng.pcx", "lx-car.pcx"};
const std::vector<std::string> kEngineering = {"lx-cra.pcx", "lx-eng.pcx"};
// Used as overlays over kPlaces, so the tactical condition line is checked on 4 x 5 = 20 composed
// pictures.
const std::vector<std::string> kTactical = {"tac-on.pcx", "tac-cre.pcx", "tac-med.pcx", "tac-loa.pcx", "tac-lau.pcx"};
// A crew member's colours: the status colours 5-8 and the kinds 10, 11, 12 and 14 as the text
// kinds show them (250-253).
const std::vector<int> kCrewKinds = {5, 6, 7, 8, 250, 251, 252, 253};
// The status colours of a system: repair 250, destroyed 251, operational 252, damaged 253,
// no repair 254.
const std::vector<int> kSystemStatus = {250, 251, 252, 253, 254};
// The cargo and engineering pages set 247 and 248 (and 249 the engineering page) for their texts.
const PageColour kPage247{247, {50, 50, 55}};
// As text, this grey has a relative luminance of about 0.193, a contrast of about 4.85 on pure
// black. That is little above the 4.5 needed, so a slightly lighter dark background already fails.
const PageColour kPage248{248, {30, 30, 30}};
// The marked row of the engineering page is filled with this entry, so its status colours are
// measured against black: they need a relative luminance of at least 4.5 x 0.05 - 0.05 = 0.175.
const PageColour kPage249{249, {0, 0, 0}};

// The fields are positional: texts, pictures, overlays, box, colours, fills, page, needed.
// Trailing ones may be left out for their defaults, but a later one needs {} in the places before
// it, as the closed slot does to reach its lower contrast. A row with fills and no pictures never
// has its box read. The table copies the lists above when it is initialised, so they must stay
// defined before it.
const ScreenTextRow kTextRows[] = {
    // The commlink computer.
    {"the commlink log, its malfunction lines and its question", kPlaces, {"com-log.pcx"}, {45, 80, 595, 418}, {250, 251}},
    {"the commlink's statistics", kPlaces, {"com-sta.pcx"}, {26, 85, 610, 420}, {7, 250}},
    {"the commlink's clear question", kPlaces, {"com-clr.pcx"}, {240, 190, 440, 204}, {250}},
    {"fleet command's messages", kPlaces, {"com-dead.pcx"}, {100, 78, 610, 400}, {250}},
    // The mission selection.
    {"the scenario list", kPlaces, {"mis-back.pcx"}, {30, 63, 610, 350}, {250, 254}},
    {"the mission orders and their notes", kPlaces, {"mis-back.pcx", "mis-on.pcx"}, {40, 80, 610, 424}, {250}},
    // The crew roster.
    {"the crew roster's pages", kPlaces, {"ros-on.pcx"}, {25, 62, 615, 452}, kCrewKinds},
    // Tactical operations.
    {"the crew list", kPlaces, {"tac-cre.pcx"}, {22, 62, 618, 428}, kCrewKinds},
    {"the medical bay's list", kPlaces, {"tac-med.pcx"}, {50, 52, 460, 420}, {5, 6, 7, 8, 250, 251, 252, 253, 254}},
    {"the medical officer's notice", kPlaces, {"tac-med.pcx"}, {340, 430, 600, 444}, {254}},
    {"the medical bay's marked row", {}, {}, {}, {16}, {254}},
    {"launch control's craft", kPlaces, {"tac-lau.pcx"}, {25, 48, 340, 425}, kSystemStatus},
    {"launch control's pilots", kPlaces, {"tac-lau.pcx"}, {352, 66, 615, 425}, kCrewKinds},
    {"the loading bay's left page", kPlaces, {"tac-loa.pcx"}, {22, 60, 355, 450}, {8, 250, 251, 252, 253, 254}},
    {"the loading bay's lists", kPlaces, {"tac-loa.pcx"}, {367, 60, 618, 450},
     {5, 6, 7, 8, 10, 11, 12, 14, 250, 251, 252, 253}},
    {"the loading bay's marked row", {}, {}, {}, {16}, {251, 252}},
    {"the ordnance and seat cells", {"weapons.pcx"}, {}, {353, 335, 463, 379}, {250, 251, 252}},
    {"the condition line", kPlaces, kTactical, {320, 450, 620, 464}, {251, 252, 253}},
    // The ship systems.
    {"the way back", kSystemsPages, {}, {555, 445, 600, 459}, {254}},
    {"the condition line", kEngineering, {}, {320, 450, 620, 464}, {251, 252, 253}},
    {"the power page's consumers", {"lx-pow.pcx"}, {}, {312, 68, 620, 400}, {250, 251}},
    {"the power page's totals", {"lx-pow.pcx"}, {}, {26, 56, 288, 258}, {250, 251}},
    {"the power page's fuels", {"lx-pow.pcx"}, {}, {26, 316, 288, 393}, {250}},
    {"the engineering page's title", kEngineering, {}, {26, 24, 319, 40}, {247}, {}, {kPage247, kPage248, kPage249}},
    {"the engineering page's systems and engineers", kEngineering, {}, {332, 60, 637, 438}, kSystemStatus},
    {"the engineering page's marked row", {}, {}, {}, {249}, kSystemStatus, {kPage247, kPage248, kPage249}},
    {"the engineering page's repairs, legend and notices", kEngineering, {}, {45, 250, 319, 400},
     {247, 248, 250, 251, 252, 253, 254}, {}, {kPage247, kPage248, kPage249}},
    {"the finances", {"lx-eng.pcx"}, {}, {60, 410, 290, 424}, {252}},
    {"the cargo list", {"lx-car.pcx"}, {}, {40, 60, 320, 425}, {247, 248}, {}, {kPage247, kPage248}},
    {"the storage places", {"lx-car.pcx"}, {}, {340, 90, 600, 190}, {250, 253}, {}, {kPage247, kPage248}},
    {"the jettison dialog", {"lx-car.pcx"}, {}, {340, 275, 600, 320}, {247, 248, 253}, {}, {kPage247, kPage248}},
    // The navigation chart.
    {"the chart's information lines", {"NAVCHART.PCX"}, {}, {285, 408, 635, 472}, {251, 252}},
    {"the chart's warning", {"NAVCHART.PCX"}, {}, {21, 432, 280, 470}, {251}},
    {"a corrupted region chart's notice", {"SYS00.PCX"}, {}, {40, 100, 280, 130}, {251}},
    // Trading.
    {"the market", {"tra-trad.pcx"}, {}, {24, 40, 622, 430}, {8, 250, 253}},
    {"the place's information", {"tra-info.pcx"}, {}, {24, 40, 316, 430}, {8, 250, 253}},
    {"the item's information", {"tra-info.pcx"}, {}, {332, 40, 622, 430}, {8, 250, 253}},
    {"the trade messages", {"tra-trad.pcx", "tra-info.pcx"}, {}, {380, 435, 560, 449}, {254}},
    // The options.
    {"the options' labels and values", {"locbak4.pcx"}, {"con-on.pcx"}, {30, 80, 610, 400}, {250, 254}},
    // The commander roster and the save screen.
    {"a free or chosen slot", {"blnkbut1.pcx"}, {}, {4, 4, 275, 21}, {127}},
    {"a closed slot", {"blnkbut0.pcx"}, {}, {4, 4, 275, 21}, {16, 127}, {}, {}, kInactiveTextContrast},
    {"the roster's status line", {"locbak4.pcx"}, {"srs0.pcx", "srs1.pcx", "srs3.pcx"}, {215, 450, 620, 464}, {127}},
    {"the new commander's names", {"ros-ng.pcx"}, {}, {100, 43, 296, 73}, {127}},
    {"the saved game's name", {"ros-sa.pcx"}, {}, {89, 20, 316, 32}, {127}},
};

// The page's own colours are searched first and the first match wins; otherwise the entry's three
// components are read from the palette, entry 250 at offsets 750 to 752. The entry is not
// range-checked, so the rows must keep to 0-255.
std::array<int, 3> entry_colour(const PaletteImage& palette, const std::vector<PageColour>& page, int entry) {
  for (const PageColour& p : page)
    if (p.entry == entry) return p.rgb;
  const size_t at = size_t(entry) * 3;
  return {palette[at], palette[at + 1], palette[at + 2]};
}

// Each component is scaled from 0-63 to 0-1 and its gamma undone before weighting. Components 0 to
// 2 fall in the linear part of the curve (0.04045 x 63 is about 2.55), 3 and up in the power part.
double luminance(const std::array<int, 3>& c) {
  auto linear = [](int v) {
    const double s = std::clamp(v, 0, 63) / 63.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

std::string colour_text(int entry, const std::array<int, 3>& c) {
  return "colour " + std::to_string(entry) + " (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
         std::to_string(c[2]) + ")";
}

// A picture with the overlay pasted over it (colour 0 see-through), or null when one is missing.
const PcxPicture* composed(const ScreenArt& art, const std::string& picture, const std::string& overlay,
                           PcxPicture* store) {
  const ScreenArtItem* base = art.find(picture);
  if (!base) return nullptr;
  if (overlay.empty()) return &base->picture;
  const ScreenArtItem* top = art.find(overlay);
  // The sizes must agree because the loop below uses one index for both pixel arrays.
  if (!top || top->picture.width != base->picture.width || top->picture.height != base->picture.height) return nullptr;
  *store = base->picture;
  for (size_t i = 0; i < store->pixels.size(); ++i)
    if (top->picture.pixels[i]) store->pixels[i] = top->picture.pixels[i];
  return store;
}

// The colours that fill a fifth or more of the box.
std::vector<int> colours_under(const PcxPicture& p, const TextBox& box) {
  std::map<int, long> count;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) ++count[p.pixels[size_t(y) * size_t(p.width) + size_t(x)]];
  // The bounds are inclusive, hence the + 1. The box 4, 4, 275, 21 holds 272 x 18 = 4896 pixels,
  // so a colour needs 980 of them to count. Multiplying n by 5 keeps the test in whole numbers. At
  // most five colours can pass, and a box of many scattered colours may yield none.
  const long area = long(box.x1 - box.x0 + 1) * long(box.y1 - box.y0 + 1);
  std::vector<int> under;
  for (const auto& [colour, n] : count)
    if (5 * n >= area) under.push_back(colour);
  return under;
}

}  // namespace

// The order of the arguments does not matter, so light text on dark and dark on light are treated
// alike. For (5, 5, 25) on (0, 0, 2) the luminances are about 0.0160 and 0.0002, giving 0.0660 /
// 0.0502, or 1.32.
double colour_contrast(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::span<const ScreenTextRow> screen_text_rows() { return kTextRows; }

bool check_screen_texts(const ScreenArt& art, std::span<const ScreenTextRow> rows, std::string* error) {
  std::string faults;
  std::set<std::string> told;  // a text colour on a background colour, once for each row
  for (const ScreenTextRow& row : rows) {
    // Each background: its colours and where they come from.
    std::vector<std::pair<std::vector<int>, std::string>> backgrounds;
    // Filled colours all count as backgrounds, without the one-fifth rule that picture colours go
    // through.
    if (!row.fills.empty()) backgrounds.push_back({row.fills, "filled under it"});
    // An empty list becomes one empty name, so the inner loop still runs once and checks the bare
    // picture.
    const std::vector<std::string> overlays = row.overlays.empty() ? std::vector<std::string>{""} : row.overlays;
    for (const std::string& picture : row.pictures)
      for (const std::string& overlay : overlays) {
        // The result of composed may point into this local picture, so it must be used before the
        // iteration ends; only the colour list is kept.
        PcxPicture store;
        const PcxPicture* p = composed(art, picture, overlay, &store);
        const std::string where = overlay.empty() ? picture : picture + " + " + overlay;
        // This return, like the one for a bad box, reports its own reason alone and drops the
        // contrast failures gathered from earlier rows.
        if (!p) {
          *error = std::string(row.texts) + ": " + where + " is not in the screen art";
          return false;
        }
        const TextBox& b = row.box;
        // This must come before colours_under, which indexes the pixels unchecked. The far corner
        // is inclusive, so a picture 640 wide allows x1 up to 639.
        if (b.x0 < 0 || b.y0 < 0 || b.x1 < b.x0 || b.y1 < b.y0 || b.x1 >= p->width || b.y1 >= p->height) {
          *error = std::string(row.texts) + ": the box lies outside " + where;
          return false;
        }
        backgrounds.push_back({colours_under(*p, b), "of " + where});
      }
    for (const auto& [under, where] : backgrounds)
      for (int text : row.colours)
        for (int background : under) {
          const std::array<int, 3> t = entry_colour(art.palette, row.page, text);
          const std::array<int, 3> g = entry_colour(art.palette, row.page, background);
          const double contrast = colour_contrast(t, g);
          // The contrast is tested first, so only failing pairs enter the set. A pair that fails
          // over several pictures is told once, with the first place it was met. The key starts
          // with the row's texts, so rows of the same name, such as the two condition lines, share
          // their entries.
          if (contrast >= row.needed ||
              !told.insert(std::string(row.texts) + std::to_string(text) + "/" + std::to_string(background)).second)
            continue;
          char figures[64];
          std::snprintf(figures, sizeof figures, ", contrast %.2f, %.1f needed", contrast, row.needed);
          faults += (faults.empty() ? "" : "\n") + std::string(row.texts) + ": " + colour_text(text, t) + " on " +
                    colour_text(background, g) + " " + where + figures;
        }
  }
  // The error string is written only on failure; after a successful check it keeps what the caller
  // had in it.
  if (!faults.empty()) *error = faults;
  return faults.empty();
}
