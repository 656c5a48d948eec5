// Fixed-cell text for the console, drawn into the host display. The glyphs come from a
// monospace TrueType font (DejaVu Sans Mono of the Debian package fonts-dejavu-core, or the
// file named by VORK_CONSOLE_FONT) rendered without smoothing. The cell metrics are fixed, so
// cursor arithmetic is the same whether or not the font could be loaded; without a font
// nothing is drawn but the background of opaque cells.
#pragma once
#include <cstdint>

struct HostTextMetrics {
  int cell_width;   // average (and every) character width
  int line_height;  // font height
};

constexpr HostTextMetrics kHostTextMetrics = {8, 13};

HostTextMetrics host_text_metrics();
// Loads the font on first call; true when glyphs can be drawn.
bool host_text_available();
// Draws one character (Windows-1252 byte) with its cell's top left at (x, y).
// bg < 0 leaves the background as it is; control characters draw no glyph.
void host_text_draw_char(int x, int y, unsigned char ch, uint8_t fg, int bg);
