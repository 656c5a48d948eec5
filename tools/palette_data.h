// The data builder's palettes: a readable description (single entries and linear ramps of
// 6-bit colours) turned into the 768-byte palette image the game loads.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using PaletteImage = std::array<uint8_t, 768>;

// Description lines (anything after '#' is a comment):
//   set N R G B                      entry N
//   ramp FIRST LAST R0 G0 B0 R1 G1 B1  entries FIRST..LAST stepping evenly from one colour
//                                      to the other (both ends included)
// Components are 0-63, entries 0-255; entries that no line names are black.
// Returns false with a message naming the line on a bad description.
bool palette_image_from_text(std::string_view text, PaletteImage* out, std::string* error);

// The same for a description file.
bool palette_image_from_file(const std::string& path, PaletteImage* out, std::string* error);

// The game's name of its own palette ("DEFAULT.PAL"); every other palette is a region's,
// of which the game keeps only entries 160-255.
constexpr const char* kGamePaletteName = "DEFAULT";

// Checks the roles the game gives entries by number: for the game palette black 0, the
// grey ramp 16-63, the red and amber ramps 64-79 and 80-95 with the cockpit's alarm 79,
// caution 95 and dark lamp 71, a fog colour at 254; for every palette white at 255.
// false with "entry N: <rule>" for the first entry that breaks its role.
bool palette_check_roles(const PaletteImage& p, bool game_palette, std::string* error);
