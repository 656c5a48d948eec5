// The ordnance picture sheet: every weapon in its own cell on the sheet, or the builder says
// which weapon breaks the rule.
#include "tools/weapons_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ship/databases.h"

namespace {

// Checks the text that weapons_art_text builds from a weapon list, and the one error it reports
// for a list it refuses. Weapon makes an entry from a name and a cell, with all other fields zero;
// a refused list gives empty text and a message naming the weapon.
WeaponInfo Weapon(const char* name, int column, int row) {
  WeaponInfo w{};
  std::strncpy(w.name, name, sizeof w.name - 1);
  w.picture_column = static_cast<int16_t>(column);
  w.picture_row = static_cast<int16_t>(row);
  return w;
}

TEST(WeaponsArt, EachWeaponTakesItsOwnCellOnTheSheet) {
  std::string error;
  const std::vector<WeaponInfo> good = {Weapon("LASER MK I", 0, 0), Weapon("LASER MK II", 2, 9)};
  const std::string text = weapons_art_text(good, &error);
  EXPECT_NE(text.find("picture weapons.pcx"), std::string::npos);
  // Left, top, right, bottom: 238 + 110 = 348 and 429 + 44 = 473, the same size as the empty
  // slot's panel.
  EXPECT_NE(text.find("panel 238 429 348 473"), std::string::npos) << "column 2, row 9 at (238, 429)";
  EXPECT_NE(text.find("panel 353 335 463 379"), std::string::npos) << "the empty slot";

  // Columns 0-2 and rows 0-9 are on the sheet. For a shared cell the later weapon is blamed.
  const struct {
    std::vector<WeaponInfo> weapons;
    const char* fault;
  } bad[] = {
      {{Weapon("LASER MK I", 1, 1), Weapon("ION CANNON", 1, 1)}, "ION CANNON: picture cell 1,1 is taken"},
      {{Weapon("LASER MK I", 3, 0)}, "LASER MK I: picture cell 3,0 is off the sheet"},
      {{Weapon("LASER MK I", 0, 10)}, "LASER MK I: picture cell 0,10 is off the sheet"},
      {{Weapon("LASER MK I", -1, 0)}, "LASER MK I: picture cell -1,0 is off the sheet"},
  };
  for (const auto& c : bad) {
    error.clear();
    EXPECT_TRUE(weapons_art_text(c.weapons, &error).empty()) << c.fault;
    EXPECT_EQ(error, c.fault);
  }
}

}  // namespace
