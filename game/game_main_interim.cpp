// Interim game main until start-up is built: prints the banner, switches to the graphics mode,
// shows a test pattern drawn with the frame buffer's primitives through DEFAULT.PAL, and waits
// for a key.
#include <cstdio>

#include "console.h"
#include "datapath.h"
#include "framebuffer.h"
#include "game_main.h"
#include "input.h"
#include "palette.h"
#include "video.h"

namespace {

void draw_test_pattern() {
  clip_reset();
  gl_clear(0);
  // Every palette entry as a 16 x 16 grid of 24 x 16 cells.
  for (int i = 0; i < 256; ++i) {
    const int x = 40 + (i % 16) * 24, y = 40 + (i / 16) * 16;
    gl_fill_rect(x, y, x + 22, y + 14, i, 1);
  }
  gl_rect(38, 38, 40 + 16 * 24, 40 + 16 * 16, 255, 1);
  // Lines fanning out from one corner, and some that leave the clip window.
  for (int k = 0; k <= 8; ++k) gl_line(440, 40, 440 + k * 22, 216, 16 + 5 * k, 1);
  for (int k = 0; k <= 8; ++k) gl_line(440, 40, 616, 40 + k * 22, 160 + 10 * k, 1);
  gl_line(-50, 470, 700, 300, 15, 1);
  gl_bracket_box(440, 240, 616, 300, 10, 1);
  gl_bracket_box(460, 320, 596, 380, 12, 1);
  for (int y = 0; y < 64; ++y) gl_span(440 + y, 616 - y, 400 + y / 4, 16 + y % 48);
}

}  // namespace

int game_main(int, char**) {
  g_video_flag = g_fullscreen_build;
  i_fprintf(stderr, "VORK%sRelease %s, Version %s of %s\n", " ", "WIN", "2.09", "Feb 19 2000");
  data_paths_init();
  gl_open();
  gl_graphics_mode();
  palette_load(nullptr, 0);
  draw_test_pattern();
  palette_fade_in();
  gl_present();
  getch();
  return 0;
}
