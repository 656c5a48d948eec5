#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

using ScreenText = ScreenTextTest;

// The inked columns and rows of a screen rectangle: first and last, -1 when there is none.
struct InkBox {
  int left = -1, right = -1, top = -1, bottom = -1;
};
InkBox ink_box(const std::vector<std::vector<int>>& rows, int top, int left) {
  InkBox box;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (!rows[r][c]) continue;
      const int y = top + int(r), x = left + int(c);
      if (box.left < 0 || x < box.left) box.left = x;
      if (x > box.right) box.right = x;
      if (box.top < 0) box.top = y;
      box.bottom = y;
    }
  return box;
}

// In every font: right-aligned text lies exactly where left-aligned text at x - width lies,
// centred text where left-aligned text at x - width / 2 lies (an odd width shows the rounding),
// and the text hangs below y within the font's height.
TEST_F(ScreenText, AlignmentInEachFontOnTheFrameBuffer) {
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(kScreenFontNames[f]);
    use_font(f);
    // A text of odd width in this font.
    std::string text = "RETURN";
    for (const char* more : {"", "I", "!", ".", "'"})
      if (text_width((text + more).c_str()) % 2) {
        text += more;
        break;
      }
    const int width = text_width(text.c_str());
    ASSERT_EQ(width % 2, 1);
    const int height = font_height();
    struct Case {
      int alignment;
      int left;
    } cases[] = {{kAlignLeft, 300}, {kAlignRight, 300 - width}, {kAlignCentred, 300 - width / 2}};
    for (const Case& c : cases) {
      clear_screen();
      fg_setcolor(9);
      draw_text(100, 300, c.alignment, text.c_str());
      const auto drawn = screen_rect(90, 200, 40, 220);
      EXPECT_EQ(align_text_x(300, c.alignment, text.c_str()), c.left);
      clear_screen();
      draw_text_left(100, c.left, text.c_str());
      EXPECT_EQ(screen_rect(90, 200, 40, 220), drawn) << "alignment " << c.alignment;
      const InkBox box = ink_box(drawn, 90, 200);
      EXPECT_GE(box.left, c.left);
      EXPECT_LT(box.right, c.left + width);
      EXPECT_GE(box.top, 101);
      EXPECT_LE(box.bottom, 100 + height);
      // Right-aligned text ends at x: its last ink is within the last glyph's trailing blank.
      if (c.alignment == kAlignRight) {
        EXPECT_GE(box.right, 300 - 3);
      }
    }
    // The justification the caller had stays.
    EXPECT_EQ(fgf_getxjust(), -1);
    EXPECT_EQ(fgf_getyjust(), -1);
  }
  // Each font has its own widths.
  std::vector<int> widths;
  for (int f = 0; f < 3; ++f) {
    use_font(f);
    widths.push_back(text_width("RETURN TO FLIGHT"));
  }
  EXPECT_NE(widths[0], widths[1]);
  EXPECT_NE(widths[1], widths[2]);
  EXPECT_NE(widths[0], widths[2]);
}

TEST_F(ScreenText, PrintAtABlankOnlyMovesTheCursorAndBracketsFrameALabel) {
  use_font(0);
  clear_screen();
  const auto before = screen_rect(40, 90, 30, 60);
  print_at(" ", 100, 50);
  EXPECT_EQ(fg_getxpos(), 100 + text_width(" "));
  EXPECT_EQ(fg_getypos(), 50);
  EXPECT_EQ(screen_rect(40, 90, 30, 60), before);
  print_at("  ", 100, 50);  // two blanks are printed as text
  EXPECT_NE(fg_getypos(), 50);

  // "[" and "]" in colour 15 around a label in the current colour that ends at x 300.
  clear_screen();
  fg_setcolor(9);
  bracket_label_right("FUEL", 300, 60);
  EXPECT_EQ(fg_getcolor(), 9);
  const int width = text_width("FUEL"), open = text_width("[");
  const auto rows = screen_rect(40, 200, 30, 200);
  int label = 0, brackets_left = 0, brackets_right = 0, stray = 0;
  for (const auto& row : rows)
    for (int c = 0; c < 200; ++c) {
      const int x = 200 + c, v = row[c];
      if (!v) continue;
      if (x >= 300 - width - open && x < 300 - width && v == 15) ++brackets_left;
      else if (x >= 300 - width && x < 300 && v == 9) ++label;
      else if (x >= 300 && v == 15) ++brackets_right;
      else ++stray;
    }
  EXPECT_GT(label, 0);
  EXPECT_GT(brackets_left, 0);
  EXPECT_GT(brackets_right, 0);
  EXPECT_EQ(stray, 0);
}

TEST_F(ScreenText, SelectingAndLoadingFonts) {
  const ScreenFont& display = use_font(2);
  const int display_width = text_width("ABC");
  // No default font yet: null changes nothing.
  select_font(nullptr);
  EXPECT_EQ(text_width("ABC"), display_width);
  // Loading a font leaves the current one current.
  ASSERT_EQ(load_font("small11.fgf", library_, &g_default_font), 1);
  EXPECT_EQ(text_width("ABC"), display_width);
  select_font(nullptr);
  const int default_width = text_width("ABC");
  EXPECT_NE(default_width, display_width);
  // A record that is not loaded changes nothing.
  ScreenFont none;
  select_font(&none);
  EXPECT_EQ(text_width("ABC"), default_width);
  select_font(&display);
  EXPECT_EQ(text_width("ABC"), display_width);
  // A freed font is a cleared record.
  free_font(&g_default_font);
  EXPECT_EQ(g_default_font.data, nullptr);
  EXPECT_EQ(g_default_font.handle, 0);
  select_font(nullptr);
  EXPECT_EQ(text_width("ABC"), display_width);
}

TEST_F(ScreenText, AMissingOrDamagedFontEndsTheProgramUnderOneName) {
  const struct {
    const char* name;
    const char* why;
  } kCases[] = {{"crystl15.fgf", "is missing"}, {"CUT.FGF", "is damaged"}, {"WIDE.FGF", "is damaged"}};
  for (const auto& c : kCases) {
    ScreenFont font;
    EXPECT_EXIT(load_font(c.name, library_, &font), ::testing::ExitedWithCode(1),
                std::string("Font ") + c.name + " " + c.why + "(.|\n)*FATAL ERROR, FRONTEND: Could not access font file - "
                                                              "COGNAC10.FGF")
        << c.name;
  }
}

// Text printed into a picture lands where the same text lands on the screen.
TEST_F(ScreenText, PrintingIntoAPictureMatchesTheScreen) {
  use_font(1);
  fg_setcolor(12);
  clear_screen(3);
  ScreenImage picture;
  ASSERT_EQ(grab_image(&picture, 0, 0, 40, 120, 0), 1);
  print_into_image(&picture, 10, 60, kAlignCentred, "DOCK");
  draw_text_centred(10, 60, "DOCK");
  const auto screen = screen_rect(0, 0, 40, 120);
  int inked = 0;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 120; ++c) {
      ASSERT_EQ(pixel(picture, r, c), screen[r][c]) << r << "," << c;
      inked += screen[r][c] == 12;
    }
  EXPECT_GT(inked, 10);
  free_image(&picture);
}

// A text hotspot lies two pixels around its text, wherever the alignment puts it.
TEST_F(ScreenText, TextHotspotsFrameTheirText) {
  use_font(2);
  const int width = text_width("LAUNCH"), height = font_height();
  ASSERT_EQ(height, 14);
  const struct {
    int alignment;
    int left;
  } kCases[] = {{kAlignLeft, 200}, {kAlignRight, 200 - width}, {kAlignCentred, 200 - width / 2}};
  for (const auto& c : kCases) {
    const Hotspot* h = text_hotspot(50, 200, c.alignment, "LAUNCH", 3, 7, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g_hotspot_layers[3], h);
    EXPECT_EQ(h->top, 48);
    EXPECT_EQ(h->bottom, 50 + height + 2);
    EXPECT_EQ(h->left, c.left - 2);
    EXPECT_EQ(h->right, c.left + width + 2);
    EXPECT_EQ(h->id, 7);
  }
  EXPECT_EQ(text_hotspot_left(50, 200, "X", 8, 1, nullptr), nullptr);
}

TEST_F(ScreenText, TextColourKinds) {
  const int kCases[][2] = {{10, 252}, {11, 250}, {12, 251}, {14, 253}, {13, 13}, {7, 7}, {254, 254}};
  for (const auto& c : kCases) {
    text_colour_by_type(c[0]);
    EXPECT_EQ(fg_getcolor(), c[1]) << c[0];
  }
}

// ---- Status text ---------------------------------------------------------------------------

int idle_removes_status() {
  remove_status_text(0, 1);
  return 0;
}

TEST_F(ScreenText, AStatusTextGoesOnTheFirstIdlePassAfterNinetyTicks) {
  use_font(0);
  host_set_clock(test_clock, no_sleep);
  g_idle_callback = idle_removes_status;
  for (int shown_at : {0, 37}) {
    SCOPED_TRACE(shown_at);
    clear_screen(5);
    const auto before = screen_rect(400, 0, 30, 300);
    g_test_clock_ms = uint32_t(shown_at) * 32;
    tick_count_reset();
    for (int t = 0; t <= shown_at; ++t) {
      g_test_clock_ms = uint32_t(t) * 32;
      tick_count();
    }
    fg_setcolor(254);
    show_status_text(410, 20, "TRADE COMPLETE");
    EXPECT_NE(screen_rect(400, 0, 30, 300), before);
    g_test_clock_ms = uint32_t(shown_at + kStatusTextTicks) * 32 + 31;
    run_event_loop(kLoopOnePass);
    EXPECT_TRUE(status_text_shown());
    g_test_clock_ms = uint32_t(shown_at + kStatusTextTicks + 1) * 32;
    run_event_loop(kLoopOnePass);
    EXPECT_FALSE(status_text_shown());
    EXPECT_EQ(screen_rect(400, 0, 30, 300), before);
  }
}

TEST_F(ScreenText, AStatusTextIsReplacedRemovedByAnEmptyTextAndDroppedByANewBackground) {
  use_font(0);
  clear_screen(5);
  const auto plain = screen_rect(400, 0, 30, 300);
  fg_setcolor(254);
  show_status_text(410, 20, "A LONG FIRST MESSAGE");
  show_status_text(410, 20, "NEXT");
  const auto second = screen_rect(400, 0, 30, 300);
  // Only the second text is on the screen: the first was put back before it.
  clear_screen(5);
  print_text_left("NEXT", 410, 20);
  EXPECT_EQ(screen_rect(400, 0, 30, 300), second);
  show_status_text(410, 20, "NEXT");
  // An empty text only removes.
  show_status_text(410, 20, "");
  EXPECT_FALSE(status_text_shown());
  EXPECT_EQ(screen_rect(400, 0, 30, 300), plain);
  show_status_text(410, 20, nullptr);
  EXPECT_EQ(screen_rect(400, 0, 30, 300), plain);
  // A new background takes it away without putting back what lay under it.
  show_status_text(410, 20, "NEXT");
  remove_status_text(1, 0);
  EXPECT_FALSE(status_text_shown());
  EXPECT_EQ(screen_rect(400, 0, 30, 300), second);
}

}  // namespace
