// The logo and the main menu pictures.
#include "pictures_data.h"

#include <algorithm>

// Each band is 27 rows high and starts where the one before ends. The menu drawing takes the
// panel's top from the first entry and its bottom from the last, so the order must stay top to
// bottom.
const MenuChoice kMainMenuChoices[kMenuChoices] = {
    {262, 289, "CONTINUE"}, {289, 316, "NEW GAME"}, {316, 343, "SAVE GAME"},
    {343, 370, "RESTORE GAME"}, {370, 397, "ARENA"}, {397, 424, "OPTIONS"}, {424, 451, "QUIT"},
};

namespace {

// Palette of both pictures: 0 black, 1-63 a blue ramp, 64-127 a grey ramp, 128-191 an amber
// ramp, 255 white.
PcxPicture blank_picture() {
  PcxPicture p;
  p.width = kPictureWidth;
  p.height = kPictureHeight;
  p.pixels.assign(size_t(kPictureWidth) * kPictureHeight, 0);
  // Starts at 1 because entry 0 stays black from the zeroed palette. The ramp ends at (10, 21,
  // 63).
  for (int i = 1; i < 64; ++i) {
    p.palette[size_t(i) * 3 + 0] = uint8_t(i / 6);
    p.palette[size_t(i) * 3 + 1] = uint8_t(i / 3);
    p.palette[size_t(i) * 3 + 2] = uint8_t(i);
  }
  // Fills both ramps in one pass: i = 63 gives grey (63, 63, 63) at 127 and amber (63, 47, 12) at
  // 191. Entries 192-254 are left black.
  for (int i = 0; i < 64; ++i) {
    const size_t g = size_t(64 + i) * 3, a = size_t(128 + i) * 3;
    p.palette[g] = p.palette[g + 1] = p.palette[g + 2] = uint8_t(i);
    p.palette[a] = uint8_t(i);
    p.palette[a + 1] = uint8_t(i * 3 / 4);
    p.palette[a + 2] = uint8_t(i / 5);
  }
  p.palette[255 * 3] = p.palette[255 * 3 + 1] = p.palette[255 * 3 + 2] = 63;
  return p;
}

// Clips to the picture, so fill and the text drawing may run over an edge without writing outside
// pixels.
void put_pixel(PcxPicture& p, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint8_t(colour);
}

// Both corners are included, so x0 = x1 draws one column; a reversed range draws nothing.
void fill(PcxPicture& p, int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) put_pixel(p, x, y, colour);
}

// A vertical blue gradient and a field of stars from a fixed sequence.
void space_background(PcxPicture& p) {
  // Runs from colour 1 in the top row to 20 in the bottom one (479 * 20 / 480 is 19), within the
  // blue ramp.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) put_pixel(p, x, y, 1 + y * 20 / p.height);
  // The fixed seed and wrapping unsigned arithmetic give the same stars on every run.
  uint32_t seed = 12345;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = int((seed >> 8) % uint32_t(p.width));
    seed = seed * 1103515245u + 12345u;
    const int y = int((seed >> 8) % uint32_t(p.height));
    // Colours 94 to 127, the brighter part of the grey ramp; a remainder above 33 would run into
    // the amber one.
    put_pixel(p, x, y, 64 + 30 + int((seed >> 4) % 34));
  }
}

// Glyph blocks have a fixed size, but the rows inside are packed to the glyph's own width in whole
// bytes: width 9 takes two. The highest bit is leftmost, so column 10 is bit 5 of the second byte.
// A place past the end of the data counts as blank.
bool ink(const FgfFont& font, int glyph, int row, int column) {
  const int bytes_per_row = (font.widths[size_t(glyph)] + 7) / 8;
  const size_t block = size_t(glyph) * font.block_width * font.height;
  const size_t at = block + size_t(row) * size_t(bytes_per_row) + size_t(column / 8);
  if (at >= font.glyphs.size()) return false;
  return (font.glyphs[at] >> (7 - column % 8)) & 1;
}

}  // namespace

// Skips the same codes as picture_text, so the result matches what is drawn and can be used for
// centring.
int picture_text_width(const FgfFont& font, const std::string& text, int scale) {
  int w = 0;
  for (unsigned char c : text)
    if (c >= kFontFirstCode && c < kFontFirstCode + kFontGlyphs) w += font.widths[c - kFontFirstCode] * scale;
  return w;
}

void picture_text(PcxPicture& picture, const FgfFont& font, const std::string& text, int x, int y,
                  int scale, int colour) {
  for (unsigned char c : text) {
    if (c < kFontFirstCode || c >= kFontFirstCode + kFontGlyphs) continue;
    const int g = c - kFontFirstCode;
    const int width = font.widths[size_t(g)];
    // offsets gives the number of rows drawn, and top moves them down so that each glyph ends on
    // the font's last row: 7 rows in a height of 10 start at row 3.
    const int top = font.height - font.offsets[size_t(g)];
    for (int r = 0; r < font.offsets[size_t(g)]; ++r)
      for (int col = 0; col < width; ++col)
        if (ink(font, g, r, col))
          fill(picture, x + col * scale, y + (top + r) * scale, x + col * scale + scale - 1,
               y + (top + r) * scale + scale - 1, colour);
    x += width * scale;
  }
}

PcxPicture draw_logo_picture(const FgfFont& font) {
  PcxPicture p = blank_picture();
  space_background(p);
  // A hull silhouette under the title.
  for (int y = 300; y < 340; ++y) {
    // Widens by 6 pixels a side per row, from a point at y = 300 to columns 86-554 at y = 339,
    // just inside the bar drawn below.
    const int half = (y - 300) * 6;
    fill(p, 320 - half, y, 320 + half, y, 64 + 12 + (y - 300) / 2);
  }
  fill(p, 80, 340, 560, 352, 64 + 20);
  const std::string title = "VORK";
  int scale = 10;
  while (scale > 1 && picture_text_width(font, title, scale) > 560) --scale;
  picture_text(p, font, title, (kPictureWidth - picture_text_width(font, title, scale)) / 2, 120,
               scale, 128 + 63);
  const std::string line = "STARSHIP COMMAND";
  picture_text(p, font, line, (kPictureWidth - picture_text_width(font, line, 3)) / 2, 380, 3, 255);
  return p;
}

PcxPicture draw_main_menu_picture(const FgfFont& font) {
  PcxPicture p = blank_picture();
  space_background(p);
  const std::string title = "VORK";
  picture_text(p, font, title, 40, 40, 6, 128 + 63);
  // The panel of the choices, the edges of each band drawn as lines on the band edges.
  fill(p, kMenuLeft + 1, kMainMenuChoices[0].from, kPictureWidth - 20, kMainMenuChoices[kMenuChoices - 1].to,
       64 + 8);
  for (const MenuChoice& c : kMainMenuChoices) {
    // Drawn after the panel, which would otherwise cover it. The loop marks only the top edge of
    // each band, so the bottom edge of the last needs its own line afterwards.
    fill(p, kMenuLeft + 1, c.from, kPictureWidth - 20, c.from, 64 + 40);
    int scale = 2;
    while (scale > 1 && picture_text_width(font, c.label, scale) > kPictureWidth - 40 - kMenuLeft) --scale;
    const int text_height = font.height * scale;
    // Centres the text in its band: 16 rows of text in 27 start 6 rows below the edge line.
    picture_text(p, font, c.label, kMenuLeft + 10, c.from + (c.to - c.from - text_height) / 2 + 1, scale,
                 128 + 56);
  }
  fill(p, kMenuLeft + 1, kMainMenuChoices[kMenuChoices - 1].to, kPictureWidth - 20,
       kMainMenuChoices[kMenuChoices - 1].to, 64 + 40);
  return p;
}
