// Each weapon family gets one silhouette so that a player tells them apart at a glance; the
// cell layout is the one the loading bay cuts the pictures from.
#include "weapons_art.h"

#include <cstring>
#include <set>
#include <sstream>
#include <utility>

#include "ship/databases.h"

namespace {

// Cells are smaller than their 115 x 47 spacing, which leaves gaps of 4 and 2 pixels. The third
// column spans x 238 to 348, just short of kOddX.
constexpr int kCellWidth = 111;
constexpr int kCellHeight = 45;
constexpr int kColumns = 3;  // the probes' column starts at x 353
constexpr int kRows = 10;
constexpr int kOddX = 353;
// These and kEmptyY line up with rows 4 to 7 of the weapons' grid, as 6 + 47 * 4 = 194.
constexpr int kProbeY[] = {194, 241, 288};
constexpr int kEmptyY = 335;

// Stops at the array's size, so a name that fills it without a NUL is still read correctly.
std::string wa_field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void wa_cell(std::ostringstream& out, int x, int y) {
  out << "panel " << x << ' ' << y << ' ' << x + kCellWidth - 1 << ' ' << y + kCellHeight - 1 << " 49\n"
      << "bevel " << x << ' ' << y << ' ' << x + kCellWidth - 1 << ' ' << y + kCellHeight - 1 << " 40 20 1\n";
}

// A body, a nose and fins whose sizes follow the family's letters.
void wa_silhouette(std::ostringstream& out, int x, int y, const std::string& family) {
  // One hash is split by successive division, so length, thickness and colour vary separately.
  // "ABC" hashes to 64578, giving length 50 + 18 = 68, thickness 3 + 0 = 3, colour 112 + 2 * 2 =
  // 116 and, being even, no fins.
  unsigned h = 0;
  for (char c : family) h = h * 31 + static_cast<unsigned char>(c);
  const int length = 50 + static_cast<int>(h % 30);
  const int thick = 3 + static_cast<int>(h / 30 % 4);
  // Steps of two leave colour + 1 free for the nose disc.
  const int colour = 112 + static_cast<int>(h / 120 % 8) * 2;
  const int left = x + (kCellWidth - length) / 2, mid = y + 18;
  out << "panel " << left << ' ' << mid - thick << ' ' << left + length << ' ' << mid + thick << ' ' << colour << '\n'
      << "disc " << left + length << ' ' << mid << ' ' << thick + 1 << ' ' << colour << ' ' << colour + 1 << '\n';
  if (h % 2) {
    out << "line " << left << ' ' << mid - thick - 4 << ' ' << left + 8 << ' ' << mid - thick << ' ' << colour << '\n'
        << "line " << left << ' ' << mid + thick + 4 << ' ' << left + 8 << ' ' << mid + thick << ' ' << colour << '\n';
  }
}

}  // namespace

std::string weapons_art_text(std::span<const WeaponInfo> weapons, std::string* error) {
  std::ostringstream out;
  out << "picture weapons.pcx 480 480 piece\n";
  std::set<std::pair<int, int>> taken;
  for (const WeaponInfo& w : weapons) {
    const std::string name = wa_field(w.name, sizeof w.name);
    const int c = w.picture_column, r = w.picture_row;
    if (c < 0 || c >= kColumns || r < 0 || r >= kRows) {
      if (error) *error = name + ": picture cell " + std::to_string(c) + "," + std::to_string(r) + " is off the sheet";
      // The text built so far is dropped, so a caller never gets a partial sheet.
      return {};
    }
    if (!taken.insert({c, r}).second) {
      if (error) *error = name + ": picture cell " + std::to_string(c) + "," + std::to_string(r) + " is taken";
      return {};
    }
    // Column 2, row 3 starts at x = 238, y = 147.
    const int x = 8 + 115 * c, y = 6 + 47 * r;
    wa_cell(out, x, y);
    // Names that share their first three characters get the same silhouette.
    wa_silhouette(out, x, y, name.substr(0, 3));
    out << "label " << x + 55 << ' ' << y + 2 << " centre 1 30 small11 " << name << '\n';
  }
  for (int y : kProbeY) {
    wa_cell(out, kOddX, y);
    out << "disc " << kOddX + 55 << ' ' << y + 18 << " 10 176 191\n";
  }
  wa_cell(out, kOddX, kEmptyY);
  return out.str();
}
