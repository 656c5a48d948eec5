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
