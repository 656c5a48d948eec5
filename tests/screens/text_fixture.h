// Shared by the text and loop tests: the screens' three fonts (built from their glyph sources)
// in a resource library in memory, scripted mouse, keys and clock, and screen reads.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "i32/font.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/hotspots.h"
#include "screens/screentext.h"
#include "screens_fixture.h"
#include "tools/fgf_writer.h"
#include "tools/library_writer.h"

inline const char* const kScreenFontNames[] = {"small11", "cognac10", "crystl14"};

inline std::vector<uint8_t> font_bytes(const char* name) {
  FgfFont font;
  std::string error;
  if (!fgf_from_file(std::string(VORK_SOURCE_DIR) + "/data/fonts/" + name + ".txt", &font, &error)) return {};
  return write_fgf_font(font);
}

// No key queued, no button held or pressed, as a new run has the screens' input.
inline void reset_screen_input() {
  while (c_GetScanCode()) {
  }
  g_mouse_x = g_mouse_y = g_mouse_buttons = 0;
  forget_mouse_presses();
  mouse_key();
  g_screen_key = 0;
  g_screen_mouse_buttons = 0;
}

// The loop's sleep while the test runs the clock itself.
inline void no_sleep(uint32_t) {}

class ScreenTextTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    screen_input_reset();  // no pointer reading left from a loop run before
    std::vector<LibraryRecord> records;
    for (const char* name : kScreenFontNames) records.push_back({std::string(name) + ".fgf", font_bytes(name)});
    std::vector<uint8_t> cut = font_bytes("small11");
    cut.resize(cut.size() / 2);
    std::vector<uint8_t> wide = font_bytes("small11");
    wide[0] = kFontMaxBlockWidth + 1;
    records.push_back({"CUT.FGF", cut});
    records.push_back({"WIDE.FGF", wide});
    std::string error;
    image_ = library_image(records, LibraryFormat::kNew, &error);
    ASSERT_FALSE(image_.empty()) << error;
    MfsCloseAll();
    MfsSetLimits(256, 0);
    library_ = MfsOpenLibraryStream(0, fmemopen(image_.data(), image_.size(), "rb"), "fonts.res");
    ASSERT_GT(library_, 0);
    fgf_justify(-1, -1);
    fg_setcolor(15);
    reset_input();
  }
  void TearDown() override {
    clear_hotspots(0, 1);
    g_active_text_field = nullptr;
    remove_status_text(1, 0);
    g_idle_callback = nullptr;
    for (ScreenFont& f : fonts_) free_font(&f);
    free_font(&g_default_font);
    fgf_justify(-1, -1);
    reset_input();
    MfsCloseAll();
    ScreensTest::TearDown();
  }

  void reset_input() { reset_screen_input(); }

  // Loads the font of kScreenFontNames[i] (kept until the test ends) and makes it current.
  const ScreenFont& use_font(int i) {
    ScreenFont& f = fonts_[i];
    if (!f.data) {
      EXPECT_EQ(load_font((std::string(kScreenFontNames[i]) + ".fgf").c_str(), library_, &f), 1);
    }
    select_font(&f);
    return f;
  }

  // The display's palette indices in rows top .. top + height - 1, columns left .. left + width - 1.
  static std::vector<std::vector<int>> screen_rect(int top, int left, int height, int width) {
    std::vector<std::vector<int>> rows(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width)));
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) rows[r][c] = fg_getpixel(left + c, top + r);
    return rows;
  }
  static void clear_screen(int colour = 0) { host_display_fill_rect(0, 0, 639, 479, colour); }

  // The mouse as the window procedure keeps it.
  static void mouse_at(int y, int x, int buttons) {
    g_mouse_y = y;
    g_mouse_x = x;
    g_mouse_buttons = buttons;
  }
  // A key code as the platform queues it (modifier bits above the 16 the screens keep).
  static void queue_key(int code) { rb_put(g_keycode_queue, code); }

  std::vector<uint8_t> image_;
  int library_ = 0;
  ScreenFont fonts_[3];
};
