#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/hostdisplay.h"
#include "i32/bytes.h"
#include "i32/fgemu.h"
#include "i32/font.h"
#include "i32/pcx.h"
#include "i32/video.h"
#include "i32_test_util.h"

namespace {

// fg keeps its mode, virtual buffers, fonts, justification and cursor for the whole process:
// every test starts from the windowed build in text mode, with none of them left over.
class FgState : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    ensure_window();
    fg_vbclose();
    for (int h = 0; h < kFgVirtualBuffers; ++h) fg_vbundef(h);
    for (int h = 1; h <= kFontSlots; ++h) v_ReleaseFont(h);
    g_video_flag = 0;
    fg_setmode(3);
    fgf_justify(-1, -1);
    fg_move(0, 0);
  }
};
using FgColour = FgState;
using FgMode = FgState;
using FgGeometry = FgState;
using FgVirtualBuffers = FgState;
using FgImages = FgState;
using FgPalette = FgState;
using FgText = FgState;
using FgMouse = FgState;
using FgPcx = FgState;

void graphics_mode(int fullscreen_build = 0) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  g_video_flag = fullscreen_build;
  fg_setmode(25);
  host_display_fill_rect(0, 0, 639, 479, 0);
}

int count(int colour) {
  int n = 0;
  for (int y = 0; y < host_display_height(); ++y)
    for (int x = 0; x < host_display_width(); ++x) n += host_display_pixel(x, y) == colour;
  return n;
}

TEST_F(FgColour, OutOfRangeColoursBecomeZero) {
  EXPECT_EXIT(std::exit(fg_getcolor()), ::testing::ExitedWithCode(46), "");  // at start
  struct {
    int set, get;
  } rows[] = {{12, 12}, {255, 255}, {256, 0}, {-1, 0}, {0, 0}, {1000, 0}};
  for (const auto& r : rows) {
    fg_setcolor(r.set);
    EXPECT_EQ(fg_getcolor(), r.get) << r.set;
  }
}

TEST_F(FgMode, WindowedBuildSwitchesBetweenConsoleAndGraphics) {
  EXPECT_EQ(fg_getmode(), 3);
  graphics_mode(0);
  EXPECT_EQ(fg_getmode(), 25);
  EXPECT_EQ(g_directdraw_in_use, 0);
  EXPECT_FALSE(host_window_fullscreen(g_main_window));
  fg_setmode(3);
  EXPECT_EQ(fg_getmode(), 3);
  fg_setmode(25);
  EXPECT_EQ(fg_getmode(), 25);
  fg_setmode(13);  // neither text nor graphics: ignored
  EXPECT_EQ(fg_getmode(), 25);
  EXPECT_EQ(fg_testmode(25, 1) + fg_testmode(3, 1) + fg_testmode(13, 1), 2);
}

TEST_F(FgMode, FullScreenBuildStaysInGraphics) {
  graphics_mode(1);
  EXPECT_EQ(fg_getmode(), 25);
  EXPECT_EQ(g_directdraw_in_use, 1);
  EXPECT_TRUE(host_window_fullscreen(g_main_window));
  fg_setmode(3);
  EXPECT_EQ(fg_getmode(), 25);
  EXPECT_EQ(g_directdraw_in_use, 1);
}

TEST_F(FgGeometry, RectanglesAndLinesInTheCurrentColour) {
  graphics_mode();
  fg_setcolor(9);
  fg_rect(10, 19, 20, 24);  // minx, maxx, miny, maxy: both ends inclusive
  EXPECT_EQ(count(9), 50);
  EXPECT_EQ(host_display_pixel(19, 24), 9);
  EXPECT_EQ(host_display_pixel(20, 24), 0);
  fg_rect(600, 700, 470, 500);  // clipped at the display's edge
  EXPECT_EQ(count(9), 50 + 40 * 10);

  host_display_fill_rect(0, 0, 639, 479, 0);
  fg_setcolor(4);
  fg_move(5, 5);
  fg_draw(15, 5);
  fg_draw(15, 10);
  EXPECT_EQ(fg_getxpos(), 15);
  EXPECT_EQ(fg_getypos(), 10);
  EXPECT_EQ(count(4), 15);
  EXPECT_EQ(host_display_pixel(15, 5), 4);   // drawn by the second line
  EXPECT_EQ(host_display_pixel(15, 10), 0);  // the pen stops short of the last point
  fg_box(30, 33, 30, 32);
  EXPECT_EQ(count(4), 15 + 10);
  fg_point(50, 50);
  EXPECT_EQ(fg_getpixel(50, 50), 4);  // the palette index, ready for fg_setcolor
  EXPECT_EQ(fg_getpixel(-5, 50), 0);
  EXPECT_EQ(fg_getmaxx(), 639);
  EXPECT_EQ(fg_getmaxy(), 479);
}

TEST_F(FgVirtualBuffers, HandlesAreLimitedAndChecked) {
  std::vector<uint8_t> memory(64);
  EXPECT_EQ(fg_vbdefine(memory.data(), 8, 0), -1);
  EXPECT_EQ(fg_vbdefine(memory.data(), 0, 8), -1);
  for (int i = 0; i < kFgVirtualBuffers; ++i) EXPECT_EQ(fg_vbdefine(memory.data(), 8, 8), i);
  EXPECT_EQ(fg_vbdefine(memory.data(), 8, 8), -1);  // the 33rd
  fg_vbundef(5);
  EXPECT_EQ(fg_vbdefine(memory.data(), 4, 4), 5);

  EXPECT_EQ(fg_vbopen(7), 0);
  EXPECT_EQ(fg_vbactive(), 7);
  fg_vbundef(7);
  EXPECT_EQ(fg_vbactive(), -1);  // undefining the active handle gives the display back
  EXPECT_EQ(fg_vbopen(3), 0);
  EXPECT_EQ(fg_vbopen(7), -1);
  EXPECT_EQ(fg_vbactive(), -1);
  EXPECT_EQ(fg_vbopen(32), -1);
  EXPECT_EQ(fg_vbopen(-1), -1);
  fg_vbundef(99);

  struct {
    int width, dib_width;
  } widths[] = {{1, 8}, {7, 8}, {8, 16}, {9, 16}, {320, 328}, {321, 328}};
  for (const auto& w : widths) {
    std::vector<uint8_t> m(w.width);
    const int h = fg_vbdefine(m.data(), w.width, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(fg_vbdesc(h)->DibWidth, w.dib_width) << w.width;
    fg_vbundef(h);
  }
}

TEST_F(FgVirtualBuffers, EraseAndCopyStayInsideTheBuffer) {
  std::vector<uint8_t> memory(6 * 4 + 8, 0xEE);
  const int h = fg_vbdefine(memory.data(), 6, 4);
  fg_erase();  // the display is the target: nothing
  EXPECT_EQ(memory[0], 0xEE);
  fg_vbopen(h);
  fg_erase();
  EXPECT_EQ(memory[23], 0);
  EXPECT_EQ(memory[24], 0xEE);

  std::vector<uint8_t> source(10 * 9);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
  copy_to_vb(source.data(), h, 10, 9);  // wider and taller than the buffer
  EXPECT_EQ(memory[0], 1);
  EXPECT_EQ(memory[5], 6);
  EXPECT_EQ(memory[6], 11);
  EXPECT_EQ(memory[23], 36);
  EXPECT_EQ(memory[24], 0xEE);
  copy_to_vb(source.data(), h, 3, 2);  // narrower: the rest of each row is kept
  EXPECT_EQ(memory[6], 4);
  EXPECT_EQ(memory[9], 14);
  EXPECT_EQ(memory[12], 21);
  EXPECT_EXIT(copy_to_vb(source.data(), -1, 10, 2), ::testing::ExitedWithCode(1),
              "fgemu/copy_to_vb\\(\\): display as target not implemented");
}

TEST_F(FgVirtualBuffers, PasteShowsTheBlockWithItsBottomRowOnY) {
  graphics_mode();
  constexpr int kW = 320, kH = 330;
  std::vector<uint8_t> memory(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) memory[y * kW + x] = static_cast<uint8_t>(1 + (x + 3 * y) % 200);
  fg_vbopen(fg_vbdefine(memory.data(), kW, kH));
  fg_vbpaste(3, 305, 2, 323, 317, 386);
  // Columns 3-305 and rows 2-323 land at x 317-619 and y 65-386.
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 317 && x <= 619 && y >= 65 && y <= 386;
      const int want = inside ? memory[(y - 65 + 2) * kW + (x - 317 + 3)] : 0;
      wrong += host_display_pixel(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);

  host_display_fill_rect(0, 0, 639, 479, 0);
  fg_vbpaste(5, 5, 0, 10, 0, 100);  // a zero-width rectangle: nothing
  fg_vbpaste(0, 10, 7, 7, 0, 100);
  EXPECT_EQ(count(0), 640 * 480);
  // A rectangle reaching past the buffer takes only what the buffer holds.
  fg_vbpaste(300, 400, 320, 400, 0, 479);
  EXPECT_EQ(640 * 480 - count(0), 20 * 10);
  EXPECT_EQ(host_display_pixel(0, 479), memory[329 * kW + 300]);
  fg_vbclose();
  EXPECT_EXIT(fg_vbpaste(0, 1, 0, 1, 0, 0), ::testing::ExitedWithCode(1),
              "fgemu/copy_to_vb\\(\\): display as source");
}

TEST_F(FgImages, BottomUpImagesSitOnTheCursor) {
  graphics_mode();
  // A 3 x 2 image stored bottom-up: the first row is the bottom one.
  const uint8_t image[] = {1, 2, 3, 4, 0, 6};
  fg_move(10, 20);
  fg_putimage(image, 3, 2);
  EXPECT_EQ(host_display_pixel(10, 20), 1);  // lower-left corner on the cursor
  EXPECT_EQ(host_display_pixel(12, 20), 3);
  EXPECT_EQ(host_display_pixel(10, 19), 4);
  EXPECT_EQ(host_display_pixel(11, 19), 0);  // opaque
  EXPECT_EQ(host_display_pixel(10, 18), 0);

  host_display_fill_rect(0, 0, 639, 479, 9);
  fg_drwimage(image, 3, 2);
  EXPECT_EQ(host_display_pixel(11, 19), 9);  // colour 0 is transparent
  EXPECT_EQ(host_display_pixel(12, 19), 6);

  uint8_t back[6] = {};
  fg_getimage(back, 3, 2);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{1, 2, 3, 4, 9, 6}));

  // Blocks are top-down at (minx, miny).
  const uint8_t block[] = {7, 8, 9, 10};
  fg_putblock(block, 100, 101, 50, 51);
  EXPECT_EQ(host_display_pixel(100, 50), 7);
  EXPECT_EQ(host_display_pixel(101, 51), 10);
  uint8_t read[4] = {};
  fg_getblock(read, 100, 101, 50, 51);
  EXPECT_EQ(std::memcmp(read, block, 4), 0);
  EXPECT_EQ(fg_imagesiz(30, 20), 600);
}

TEST_F(FgImages, ImagesPartlyOffTheDisplayAreClipped) {
  graphics_mode();
  std::vector<uint8_t> image(50 * 40, 5);
  struct {
    int x, y;
    int visible;
  } rows[] = {
      {-20, 100, 30 * 40}, {620, 100, 20 * 40}, {100, 20, 50 * 21}, {100, 500, 50 * 19},
      {-100, 100, 0}, {100, 700, 0}, {-10, -10, 0}, {630, 479, 10 * 40},
  };
  for (const auto& r : rows) {
    host_display_fill_rect(0, 0, 639, 479, 0);
    fg_move(r.x, r.y);
    fg_putimage(image.data(), 50, 40);
    EXPECT_EQ(count(5), r.visible) << r.x << "," << r.y;
    host_display_fill_rect(0, 0, 639, 479, 0);
    fg_drwimage(image.data(), 50, 40);
    EXPECT_EQ(count(5), r.visible) << r.x << "," << r.y;
  }
  // Reading a block that leaves the display gives 0 there.
  host_display_fill_rect(0, 0, 639, 479, 3);
  std::vector<uint8_t> out(20 * 4, 0xEE);
  fg_getblock(out.data(), 630, 649, 0, 3);
  EXPECT_EQ(out[9], 3);
  EXPECT_EQ(out[10], 0);
}

TEST_F(FgImages, InvertReversesRowsOfAnyLength) {
  for (int width : {1, 5, 3000}) {
    std::vector<uint8_t> b(width * 3);
    for (int r = 0; r < 3; ++r) std::fill(b.begin() + r * width, b.begin() + (r + 1) * width, r + 1);
    fg_invert(b.data(), width, 3);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[width], 2);
    EXPECT_EQ(b[3 * width - 1], 1);
  }
}

TEST_F(FgImages, WithoutTheWorkSurfaceTransfersAreFatal) {
  uint8_t b[4] = {};
  EXPECT_EXIT(fg_putimage(b, 2, 2), ::testing::ExitedWithCode(1), "fgemu/putimage\\(\\): no bufDC!");
  EXPECT_EXIT(fg_getimage(b, 2, 2), ::testing::ExitedWithCode(1), "fgemu/getimage\\(\\): no bufDC!");
  EXPECT_EXIT(fg_putblock(b, 0, 1, 0, 1), ::testing::ExitedWithCode(1), "fgemu/putblock\\(\\): no bufDC!");
  fg_putimage(b, 0, 2);  // a 0 size returns before the check
}

TEST_F(FgImages, ImageBufferKeepsACopy) {
  EXPECT_EXIT(std::exit(fg_imagebuf_data() ? 4 : 3), ::testing::ExitedWithCode(3), "");  // none at start
  const uint8_t data[3] = {1, 2, 3};
  fg_imagebuf(data, 3);
  EXPECT_EQ(fg_imagebuf_size(), 3u);
  EXPECT_EQ(fg_imagebuf_data()[2], 3);
  fg_imagebuf(nullptr, 0);
  EXPECT_EQ(fg_imagebuf_size(), 4096u);
  EXPECT_EQ(fg_imagebuf_data()[0], 0);
}

TEST_F(FgPalette, SetDacsKeepsEntry255WhiteAndDetectsEightBitData) {
  graphics_mode();
  std::vector<uint8_t> rgb(96 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i % 60);
  // The first call of the process clears the entries it does not set. Other tests of this
  // program set some, so that call is seen in a process of its own.
  auto first_call = [&rgb] {
    fg_setdacs(160, 95, rgb.data());
    uint8_t entry[3];
    fg_getdacs(159, 160, entry);
    std::exit(entry[0] == 0 ? 3 : 4);
  };
  EXPECT_EXIT(first_call(), ::testing::ExitedWithCode(3), "");
  const int generation = g_palette_generation;
  fg_setdacs(160, 95, rgb.data());
  EXPECT_EQ(g_palette_generation, generation + 1);
  uint8_t dac[768];
  fg_getdacs(0, 256, dac);
  EXPECT_EQ(dac[3 * 160], rgb[0]);
  EXPECT_EQ(dac[3 * 254 + 2], rgb[94 * 3 + 2]);
  EXPECT_EQ(dac[3 * 255], 63);
  EXPECT_EQ(dac[3 * 255 + 1], 63);
  EXPECT_EQ(dac[3 * 255 + 2], 63);
  EXPECT_EQ(g_dib_colours[200].red, rgb[40 * 3] * 4);

  // One byte of 64 or more: every value of the call is 8-bit.
  const uint8_t eight[6] = {255, 128, 4, 64, 0, 63};
  fg_setdacs(10, 2, eight);
  fg_getdacs(10, 12, dac);
  EXPECT_EQ(std::vector<uint8_t>(dac, dac + 6), (std::vector<uint8_t>{63, 32, 1, 16, 0, 15}));
  const uint8_t six[6] = {63, 32, 1, 16, 0, 15};
  fg_setdacs(20, 2, six);
  fg_getdacs(20, 22, dac);
  EXPECT_EQ(std::memcmp(dac, six, 6), 0);

  // Ranges that leave 0..254 are cut; the triples still belong to their entries.
  std::vector<uint8_t> many(300 * 3, 5);
  many[3 * 2] = 33;
  fg_setdacs(-2, 300, many.data());
  fg_getdacs(0, 1, dac);
  EXPECT_EQ(dac[0], 33);
  fg_getdacs(255, 256, dac);
  EXPECT_EQ(dac[0], 63);
}

TEST_F(FgPalette, ThePaletteReachesTheWindow) {
  graphics_mode();
  const uint8_t rgb[3] = {10, 20, 30};
  fg_setdacs(77, 1, rgb);
  const HostRgb shown = host_display_palette_entry(77);
  EXPECT_EQ(shown.r, 40);
  EXPECT_EQ(shown.g, 80);
  EXPECT_EQ(shown.b, 120);
  EXPECT_EQ(host_display_palette_entry(255).r, 255);
}

TEST_F(FgText, JustificationPlacesTheText) {
  fg_move(100, 200);
  struct {
    int xj, yj, width, height;
    int x, y;
  } rows[] = {
      {-1, -1, 40, 16, 100, 185},  // bottom row on the cursor
      {0, -1, 40, 16, 80, 185},
      {1, -1, 40, 16, 60, 185},
      {-1, 1, 41, 16, 100, 201},   // top row just below the cursor
      {0, 0, 41, 16, 80, 193},
      {1, 0, 41, 11, 59, 196},
      {-1, -1, 10, 11, 100, 191},  // odd heights sit one row lower
  };
  for (const auto& r : rows) {
    fgf_justify(r.xj, r.yj);
    EXPECT_EQ(fgf_getxjust(), r.xj);
    EXPECT_EQ(fgf_getyjust(), r.yj);
    int x = 0, y = 0;
    fgf_text_origin(r.width, r.height, &x, &y);
    EXPECT_EQ(x, r.x) << r.xj << "," << r.yj;
    EXPECT_EQ(y, r.y) << r.xj << "," << r.yj;
  }
  fgf_advance(25, 16);
  EXPECT_EQ(fg_getxpos(), 125);
  EXPECT_EQ(fg_getypos(), 216);
}

TEST_F(FgText, CanvasInkGoesIntoTheActiveBuffer) {
  graphics_mode();
  VSurface* canvas = fgf_text_canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(v_SurfaceWidth(canvas), kFgTextCanvasWidth);
  EXPECT_EQ(v_SurfaceHeight(canvas), kFgTextCanvasHeight);
  // Ink as the font engine leaves it: colour where set, 0 elsewhere.
  const uint8_t ink[2 * 4] = {7, 0, 7, 0, 0, 7, 0, 7};
  v_DrawPixels(canvas, 2, 1, ink, 4, 4, 2, VFLG_DRAW_OPAQUE);
  v_DrawPixels(canvas, 1279, 63, ink, 4, 1, 1, VFLG_DRAW_OPAQUE);

  std::vector<uint8_t> small(5 * 3, 9);
  fg_vbopen(fg_vbdefine(small.data(), 5, 3));
  fgf_merge_canvas();
  const std::vector<uint8_t> want = {9, 9, 9, 9, 9, /**/ 9, 9, 7, 9, 7, /**/ 9, 9, 9, 7, 9};
  EXPECT_EQ(small, want);

  // A buffer larger than the canvas: only the canvas' area is touched.
  std::vector<uint8_t> large(1400 * 70, 1);
  fg_vbopen(fg_vbdefine(large.data(), 1400, 70));
  fgf_merge_canvas();
  EXPECT_EQ(large[63 * 1400 + 1279], 7);
  EXPECT_EQ(large[69 * 1400 + 1399], 1);

  // The next line starts from a clear canvas.
  fgf_text_canvas();
  std::fill(small.begin(), small.end(), 9);
  fg_vbopen(0);
  fgf_merge_canvas();
  EXPECT_EQ(small, std::vector<uint8_t>(15, 9));
}

TEST_F(FgMouse, ReadsTheWindowsMouse) {
  ensure_window();
  g_mouse_x = 123;
  g_mouse_y = 45;
  g_mouse_buttons = 2;
  int x = 0, y = 0, b = 0;
  fg_mousepos(&x, &y, &b);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(fg_mouseini(), 2);
  EXPECT_EQ(fg_makepcx(0, 10, 0, 10, "SHOT.PCX"), 0);
}

// A 4-row font: 'A' is 3 pixels wide (rows 111, 101, 111, 101), every other character a
// blank 2 pixels.
int define_test_font() {
  FgfFont f{};
  f.block_width = 1;
  f.height = 4;
  f.widths.fill(2);
  f.offsets.fill(4);
  f.glyphs.assign(kFontGlyphs * 4, 0);
  const int a = 'A' - kFontFirstCode;
  f.widths[a] = 3;
  const uint8_t rows[4] = {0xE0, 0xA0, 0xE0, 0xA0};
  std::memcpy(&f.glyphs[a * 4], rows, 4);
  const std::vector<uint8_t> data = write_fgf_font(f);
  return fgf_define(data.data(), static_cast<unsigned>(data.size()));
}

TEST_F(FgText, PrintsOnTheDisplayAtTheJustifiedPlace) {
  graphics_mode();
  ASSERT_GT(define_test_font(), 0);
  EXPECT_EQ(fgf_width("AAB", 2), 6);
  EXPECT_EQ(fgf_height("A", 1), 4);
  host_display_fill_rect(0, 0, 639, 479, 2);
  fg_setcolor(7);
  fgf_justify(-1, -1);
  fg_move(100, 50);
  fgf_printc("AA", 2);
  // Rows 47-50: the bottom row on the cursor; clear bits leave the display alone.
  const char* want[4] = {"777777", "7.77.7", "777777", "7.77.7"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(host_display_pixel(100 + c, 47 + r), want[r][c] == '7' ? 7 : 2) << r << "," << c;
  EXPECT_EQ(host_display_pixel(100, 46), 2);
  EXPECT_EQ(fg_getxpos(), 106);
  EXPECT_EQ(fg_getypos(), 54);

  host_display_fill_rect(0, 0, 639, 479, 2);
  fgf_justify(1, 1);
  fg_move(100, 50);
  fgf_print("A", 8192);
  EXPECT_EQ(host_display_pixel(97, 51), 7);  // right edge on the cursor, top row below it
  EXPECT_EQ(host_display_pixel(98, 52), 2);
  EXPECT_EQ(host_display_pixel(96, 51), 2);

  // Colour 0 is drawn opaque: the text's whole box goes black, its edges no further.
  host_display_fill_rect(0, 0, 639, 479, 2);
  fg_setcolor(0);
  fgf_justify(-1, -1);
  fg_move(100, 50);
  fgf_printc("AA", 2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(host_display_pixel(100 + c, 47 + r), 0) << r << "," << c;
  EXPECT_EQ(host_display_pixel(99, 47), 2);
  EXPECT_EQ(host_display_pixel(106, 50), 2);
  EXPECT_EQ(host_display_pixel(100, 46), 2);
  EXPECT_EQ(host_display_pixel(100, 51), 2);
}

TEST_F(FgText, PrintsIntoTheActiveBufferWithoutItsBackground) {
  graphics_mode();
  ASSERT_GT(define_test_font(), 0);
  std::vector<uint8_t> b(10 * 6, 9);
  fg_vbopen(fg_vbdefine(b.data(), 10, 6));
  fg_setcolor(5);
  fgf_justify(-1, -1);
  fg_move(1, 4);
  fgf_printc("A", 1);
  EXPECT_EQ(b[1 * 10 + 1], 5);
  EXPECT_EQ(b[2 * 10 + 2], 9);
  EXPECT_EQ(b[4 * 10 + 3], 5);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(host_display_pixel(1, 1), 0);  // the display is not the target
}

// A 3 x 2 PCX held in memory: header, the pixels as literals, the marker and the palette.
std::vector<uint8_t> tiny_pcx(uint8_t version) {
  v_PcxHeader h{};
  h.manufacturer = 10;
  h.version = version;
  h.encoding = 1;
  h.bits_per_pixel = 8;
  h.xmax = 2;
  h.ymax = 1;
  h.color_planes = 1;
  h.bytes_per_line = 4;
  ByteWriter out;
  write_pcx_header(out, h);
  std::vector<uint8_t> file = out.data();
  for (uint8_t p : {1, 2, 3, 0, 4, 5, 6, 0}) file.push_back(p);
  file.push_back(12);
  file.resize(file.size() + 768, 0);
  return file;
}

TEST_F(FgPcx, LoadsTheImageBufferIntoTheActiveBuffer) {
  // No image buffer at start, seen in a process of its own: other tests of this program set one.
  EXPECT_EXIT(std::exit(fg_loadpcx("", 0) == 1 ? 3 : 4), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(fg_loadpcx("LOGO.PCX", 0), ::testing::ExitedWithCode(1),
              "fgemu/loadpcx\\(\\): named image not supported");
  std::vector<uint8_t> b(3 * 2, 9);
  fg_vbopen(fg_vbdefine(b.data(), 3, 2));
  const std::vector<uint8_t> bad = tiny_pcx(3);
  fg_imagebuf(bad.data(), static_cast<unsigned>(bad.size()));
  EXPECT_EQ(fg_loadpcx("", 0), 1);
  EXPECT_EQ(b[0], 9);
  const std::vector<uint8_t> file = tiny_pcx(5);
  fg_imagebuf(file.data(), static_cast<unsigned>(file.size()));
  EXPECT_EQ(fg_loadpcx("", 0), 0);
  EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  int minx = -1, maxx = -1, miny = -1, maxy = -1;
  fg_pcxrange(file.data(), &minx, &maxx, &miny, &maxy);
  EXPECT_EQ(minx, 0);
  EXPECT_EQ(maxx, 2);
  EXPECT_EQ(miny, 0);
  EXPECT_EQ(maxy, 1);
}

}  // namespace
