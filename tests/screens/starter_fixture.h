// Screens tests on the built starter data: the screens' pictures from its library, the
// starter databases, a new commander, the screens' shared resources, and the pointer scripted
// pass by pass through the idle routine.
#pragma once
#include <filesystem>
#include <functional>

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
    g_frontend_library =
        MfsOpenLibrary(0, (std::filesystem::path(VORK_BINARY_DIR) / "data" / kScreenPictureLibrary).c_str());
    ASSERT_GT(g_frontend_library, 0);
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
    screen_input_reset();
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
  // Pixels of a colour in a rectangle.
  static int count(int colour, int top, int left, int bottom, int right) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) n += fg_getpixel(x, y) == colour;
    return n;
  }

  // Called with the pass number at the start of every pass of the event loop.
  static inline std::function<void(int)> script_;
  static inline int passes_ = 0;
};
