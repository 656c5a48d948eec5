// The two built-in bitmap fonts in which all HUD and menu text is written (codes 32-95, lower
// case drawn as upper case), and drawfont_text, which writes a string in one of them into the
// frame buffer, clipped to the clip window.
#pragma once
#include <cstdint>

// A built-in font: the width of each character and, per row (0 = top), each character's pixels
// with bit (width - 1) leftmost. A character takes width + 1 columns: a blank one, then its own.
struct DrawFontFace {
  const int* widths;       // 64 entries
  const int (*rows)[64];   // height rows of 64 masks
  int height;
  int count;               // 64
};

extern const DrawFontFace g_drawfont_small;  // 5 rows (even font numbers)
extern const DrawFontFace g_drawfont_large;  // 7 rows (odd font numbers, and 0)

// drawfont_text flags: horizontal then vertical alignment, and the background box.
constexpr int kDrawFontCentreY = 1;      // y is the text's middle
constexpr int kDrawFontBottom = 2;       // y is just below the text
constexpr int kDrawFontRight = 4;        // x is just right of the text
constexpr int kDrawFontCentreX = 8;      // x is the text's middle
constexpr int kDrawFontBackground = 0x100;  // fill the text's box in colour bits 16-23 first

// The face a font number selects: 0 is taken as 1, odd numbers the 7-row font, even the 5-row.
const DrawFontFace& drawfont_face(int font);

// Width of a string in pixels: the sum of (width + 1) of its characters. 0 for null.
int drawfont_width(const char* text, int font);

// The ink of one row (0 = top) of a character in the face of the font: bit i for column i of
// its width + 1 columns, column 0 being the blank one. 0 for a row outside the face.
uint32_t drawfont_glyph_row(char c, int font, int row);

// Writes text with its top-left corner at (x, y), moved by the alignment flags. The low byte
// of colour is the ink; with kDrawFontBackground bits 16-23 are the background.
void drawfont_text(const char* text, int x, int y, int flags, int font, int colour);

// A text and the column of its first glyph, one of several on a line.
struct DrawFontPiece {
  const char* text;  // null: nothing
  int x;
};

// Writes the texts on one line at y in one ink, as drawfont_text without flags would one after
// another; the columns of all of them are laid down together, fastest in rising x.
void drawfont_texts(const DrawFontPiece* pieces, int count, int y, int font, int colour);
