// The stand-in screen (see placeholder.h).
#include "placeholder.h"

#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "host/clock.h"
#include "i32/console.h"
#include "keys.h"

int placeholder_screen(const char* title, int colour, void (*each_poll)()) {
  palette_load(nullptr, 0);
  clip_reset();
  gl_clear(0);
  // The far edge is the size less 41, which keeps the margins equal: at a width of 640 the panel
  // spans 40 to 599, with 40 pixels free on either side.
  gl_fill_rect(40, 40, g_screen_width - 41, g_screen_height - 41, colour, 1);
  gl_rect(40, 40, g_screen_width - 41, g_screen_height - 41, 255, 1);
  gl_bracket_box(60, 60, g_screen_width - 61, g_screen_height - 61, 15, 1);
  drawfont_text(title, g_screen_width / 2, g_screen_height / 2 - 12,
                kDrawFontCentreX | kDrawFontCentreY, 1, 15);
  drawfont_text("PRESS A KEY", g_screen_width / 2, g_screen_height / 2 + 12,
                kDrawFontCentreX | kDrawFontCentreY, 1, 15);
  palette_fade_in();
  gl_present();
  i_fprintf(stderr, "%s - press a key\n", title);
  // Keys typed before the screen appeared are dropped, or one of them would close it at once.
  while (next_key()) {
  }
  for (;;) {
    if (const int key = next_key()) {
      palette_fade_out();
      return key;
    }
    // Runs only after a poll that found no key.
    if (each_poll) each_poll();
    host_sleep_ms(5);
  }
}
