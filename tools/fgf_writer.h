// The data builder's FGF fonts: a readable glyph source (text art, data/fonts/*.txt) becomes
// the font record that the font engine defines.
//
// Source lines (anything after '#' on a line outside the art is a comment):
//   height N                 rows of the font, 1-64 (first)
//   glyph CODE [note]        starts character CODE (32-127, decimal); the note is ignored
//   |..##..|                 then exactly N art rows, top first: '#' ink, '.' blank; the
//                            width between the bars is the character's width and advance
// Characters without a glyph are blank with width 0. Each glyph's block holds its rows from
// the first inked one down, and its offset places that row back where the art shows it.
#pragma once
#include <string>
#include <string_view>

#include "i32/font.h"

// false with a message naming the line on a bad source.
bool fgf_from_text(std::string_view text, FgfFont* out, std::string* error);
bool fgf_from_file(const std::string& path, FgfFont* out, std::string* error);
