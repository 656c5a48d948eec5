// Interim gauge pointers until the rest of the HUD helpers are in: the four arrow heads the
// tapes and the velocity box point with, clamped to their scale, in the HUD colour.
#include <algorithm>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"

void marker_above_hscale(int x, int y, int low, int high) {
  x = std::clamp(x, low, high);
  for (int i = 0; i <= 2; ++i) gl_line(x - i, y - i, x + i, y - i, hud_colour(), 1);
}

void marker_below_hscale(int x, int y, int low, int high) {
  x = std::clamp(x, low, high);
  for (int i = 0; i <= 2; ++i) gl_line(x - i, y + i, x + i, y + i, hud_colour(), 1);
}

void marker_right_of_vscale(int x, int y, int low, int high) {
  y = std::clamp(y, low, high);
  const int colour = hud_colour();
  gl_line(x, y, x + 1, y, colour, 1);
  gl_line(x + 1, y - 1, x + 1, y + 1, colour, 1);
  gl_line(x + 2, y - 2, x + 2, y + 2, colour, 1);
}

void marker_left_of_vscale(int x, int y, int low, int high, const char* label) {
  y = std::clamp(y, low, high);
  const int colour = hud_colour();
  gl_line(x, y, x - 1, y, colour, 1);
  gl_line(x - 1, y - 1, x - 1, y + 1, colour, 1);
  gl_line(x - 2, y - 2, x - 2, y + 2, colour, 1);
  if (label) drawfont_text(label, x, y, kDrawFontRight | kDrawFontCentreY | kDrawFontBackground, 0, colour << 16);
}
