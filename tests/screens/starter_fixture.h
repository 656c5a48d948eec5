// The screens tests that run on the built starter pictures: the screens' shared resources and
// a new commander, with the pointer scripted pass by pass through the idle routine, and the
// probes that read what the screen shows.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "host/crt.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens_fixture.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "tests/ship/idx_fixture.h"
#include "tools/screens_manifest.h"

class StarterScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    use_starter_databases();
    MfsCloseAll();
    MfsSetLimits(256, 0);
    g_frontend_library = MfsOpenLibrary(
        0, (std::filesystem::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).c_str());
    ASSERT_GT(g_frontend_library, 0);
    crt_srand(4);
    g_player_ship = new PlayerShip;
    g_player_ship->NewCareer(0);
    g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
    forget_mouse_presses();
    frontend_init();
    passes_ = 0;
    script_ = nullptr;
    g_idle_callback = [] {
      ++passes_;
      if (script_) script_(passes_);
      return 0;
    };
  }
  void TearDown() override {
    script_ = nullptr;
    screen_input_reset();  // a loop that ended on a press leaves it read
    clear_hotspots(0, 1);
    frontend_shutdown();
    g_player_ship->Destroy(1);
    g_player_ship = nullptr;
    g_active_screen = 0;
    g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    MfsCloseAll();
    ScreensTest::TearDown();
  }

  static void mouse_at(int y, int x, int buttons) {
    g_mouse_y = y;
    g_mouse_x = x;
    g_mouse_buttons = buttons;
  }
  // Whether the screen shows the image's first rows (all by default) at (x, y).
  static bool shows(const ScreenImage& image, int y, int x, int rows = 0) {
    for (int r = 0; r < (rows ? rows : image.height); ++r)
      for (int c = 0; c < image.width; ++c)
        if (fg_getpixel(x + c, y + r) != pixel(image, r, c)) return false;
    return true;
  }
  // Pixels of a colour in a rectangle.
  static int count(int colour, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += fg_getpixel(x, y) == colour;
    return n;
  }
  static std::vector<int> screen_rows(int top, int left, int height, int width) {
    std::vector<int> v;
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) v.push_back(fg_getpixel(left + c, top + r));
    return v;
  }
  // Runs the hotspot's procedure as the loop does for a press.
  static void press(Hotspot* h) {
    ASSERT_NE(h, nullptr);
    Hotspot copy = *h;
    copy.over = 1;
    copy.callback(&copy);
  }
  static inline std::function<void(int)> script_;
  static inline int passes_ = 0;
};
