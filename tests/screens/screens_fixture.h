// Shared by the screens tests: the display in the 640 x 480 graphics mode of the windowed
// build, a scripted clock, and images written out and read back row by row from the top.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/hostdisplay.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/video.h"
#include "screens/screenui.h"
#include "tests/i32/i32_test_util.h"

// The scripted clock: tests set the time, nothing sleeps.
inline uint32_t g_test_clock_ms = 0;
inline uint32_t test_clock() { return g_test_clock_ms; }
inline void test_sleep(uint32_t ms) { g_test_clock_ms += ms; }

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_window();
    v_SetDesktopForTest(1024, 768, 32, 1);
    g_video_flag = 0;
    fg_setmode(25);
    host_display_fill_rect(0, 0, 639, 479, 0);
    fg_move(0, 0);
    g_test_clock_ms = 0;
    host_set_clock(test_clock, test_sleep);
    tick_count_reset();
    g_palette_filter = nullptr;
    g_screen_dacs = fg_setdacs;
    mouse_cursor_forget();
  }
  void TearDown() override {
    host_set_clock(nullptr, nullptr);
    tick_count_reset();
    g_palette_filter = nullptr;
    g_screen_dacs = fg_setdacs;
    g_video_flag = 0;
    free_image(&g_screen_background);
    fg_setmode(3);
  }
};

// An image of the rows given top first.
inline ScreenImage image_of(const std::vector<std::vector<uint8_t>>& rows) {
  ScreenImage image;
  create_image(&image, nullptr, int(rows.size()), int(rows[0].size()));
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) image.pixels[size_t(image.height - 1 - r) * image.width + c] = rows[r][c];
  return image;
}

// The pixel at row r (0 = top), column c.
inline uint8_t pixel(const ScreenImage& image, int r, int c) {
  return image.pixels[size_t(image.height - 1 - r) * size_t(image.width) + size_t(c)];
}

// The left button as the window procedure takes it, at the start of a pass: a press at a point
// (counted, with its place), and its release.
struct ClickPoint {
  int y, x;
};
inline void press_at(ClickPoint at) {
  g_mouse_y = at.y;
  g_mouse_x = at.x;
  g_mouse_buttons |= 1;
  c_NoteMousePress(at.x, at.y);
}
inline void release_left() { g_mouse_buttons &= ~1; }
// Plays one pass's events in order: P presses at the button, Q elsewhere, R lets go.
inline void play_clicks(const std::string& events, ClickPoint button, ClickPoint elsewhere) {
  for (char e : events) {
    if (e == 'P') press_at(button);
    if (e == 'Q') press_at(elsewhere);
    if (e == 'R') release_left();
  }
}
