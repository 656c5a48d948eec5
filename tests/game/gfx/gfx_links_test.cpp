#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "host/hostdisplay.h"
#include "host/hostwindow.h"
#include "i32/fgemu.h"
#include "i32/video.h"
#include "i32/winmain.h"

namespace {

void open_window() {
  if (g_main_window) return;
  i_InitApplication();
  i_InitInstance(1);
  v_SetDesktopForTest(1024, 768, 32, 1);
}

// The window these tests open would take the console output that other tests of this program
// read from the standard streams: it goes again afterwards, as when the video layer replaces
// it (so no quit follows), with fg back in text mode.
class GfxLinks : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!g_main_window) return;
    fg_setmode(3);
    g_window_being_replaced = 1;
    host_destroy_window(g_main_window);
    g_main_window = 0;
    g_display_dc = 0;
    host_reset_input();
  }
};

// Seen in a process of its own: other tests of this program set the graphics mode.
TEST_F(GfxLinks, NoFrameIsPresentedBeforeTheGraphicsMode) {
  auto first_frame = [] {
    open_window();
    std::vector<uint8_t> frame(640 * 480, 3);
    std::exit(gfx_present_frame(frame.data(), 640, 480) == 0 ? 3 : 4);
  };
  EXPECT_EXIT(first_frame(), ::testing::ExitedWithCode(3), "");
}

// The frame buffer's picture reaches the window through the palette the game set.
TEST_F(GfxLinks, PresentedFrameShowsThroughTheGamePalette) {
  open_window();
  gl_open();
  gfx_set_mode(25);
  EXPECT_EQ(fg_getmode(), 25);
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = static_cast<uint8_t>((i * 5) & 63);
    rgb[3 * i + 1] = static_cast<uint8_t>((i * 3) & 63);
    rgb[3 * i + 2] = static_cast<uint8_t>(i & 63);
  }
  const int generation = g_palette_generation;
  gfx_set_dacs(0, 256, rgb);
  EXPECT_EQ(g_palette_generation, generation + 1);

  clip_reset();
  gl_clear(0);
  gl_fill_rect(10, 10, 49, 29, 21, 1);
  gl_line(0, 479, 639, 479, 200, 1);
  gl_present();
  EXPECT_EQ(host_display_pixel(10, 10), 21);
  EXPECT_EQ(host_display_pixel(49, 29), 21);
  EXPECT_EQ(host_display_pixel(50, 29), 0);
  EXPECT_EQ(host_display_pixel(639, 479), 200);

  std::vector<uint32_t> out;
  int w = 0, h = 0;
  ASSERT_TRUE(host_display_read_output(&out, &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto rgb_of = [&](int i) {
    return static_cast<uint32_t>(rgb[3 * i] * 4) << 16 | static_cast<uint32_t>(rgb[3 * i + 1] * 4) << 8 |
           static_cast<uint32_t>(rgb[3 * i + 2] * 4);
  };
  EXPECT_EQ(out[20 * 640 + 20], rgb_of(21));
  EXPECT_EQ(out[479 * 640 + 320], rgb_of(200));
  EXPECT_EQ(out[100 * 640 + 100], 0u);
}

}  // namespace
