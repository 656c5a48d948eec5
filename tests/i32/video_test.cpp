/*
 * Checks the display layer from the mode list to the pixels in the window. Most tests pretend a
 * desktop with v_SetDesktopForTest, enter a mode with v_InitVideo, draw or lock, and read back
 * globals, surfaces or the display. Window, mode and palette belong to the process and outlive a
 * test, so a test that depends on them sets them up first. Calls that end the program run inside
 * EXPECT_EXIT, whose child process takes the exit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/hostdisplay.h"
#include "i32/video.h"
#include "i32_test_util.h"

namespace {

// Keeps the order of the linked list, so the comparison below also fails on a mode out of place:
// with 16 bits, 3 and 4 come after 6.
std::vector<int> listed_modes() {
  std::vector<int> out;
  for (v_modestruct* m = v_GetCapList(); m; m = m->next) out.push_back(m->driver_mode_number);
  return out;
}

TEST(ModeList, FollowsTheDesktop) {
  struct {
    int w, h, bits, exclusive;
    std::vector<int> modes;
  } rows[] = {
      {800, 600, 8, 1, {1, 2, 5, 6, 9, 20, 21, 22}},
      {800, 600, 8, 0, {1, 2, 5, 6, 9}},
      {640, 480, 16, 0, {1, 2, 5, 6, 3, 4, 7, 8}},
      {640, 480, 15, 0, {1, 2, 5, 6}},
      {1024, 768, 16, 0, {1, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12}},
      {1152, 864, 8, 1, {1, 2, 5, 6, 9, 11, 13, 20, 21, 22}},
      {1920, 1080, 32, 1, {1, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22}},
  };
  // Rows that differ in one value show what admits a mode: the exclusive flag adds 20 to 22, and
  // 16 bits instead of 15 add 3, 4, 7 and 8. The list has to follow each new desktop; one kept
  // from the row before would fail here.
  for (const auto& r : rows) {
    v_SetDesktopForTest(r.w, r.h, r.bits, r.exclusive);
    EXPECT_EQ(listed_modes(), r.modes) << r.w << "x" << r.h << "x" << r.bits;
  }
}

TEST(ModeList, NodesCarryTheirDescriptionsAndKinds) {
  v_SetDesktopForTest(1280, 1024, 32, 1);
  struct {
    int number;
    const char* description;
    int xres, yres, colres, windowed;
  } rows[] = {
      {6, "640x480x8 Win32 DIBSection", 640, 480, 8, 1},
      {12, "1024x768x16   Win32 DIBSection", 1024, 768, 16, 1},
      {20, "640x480x8 DirectDraw fullscreen", 640, 480, 8, 0},
      {22, "640x480x16    DirectDraw windowed", 640, 480, 16, 1},
  };
  // The windowed flag does not follow from the driver's name: 20 and 22 are both DirectDraw, yet
  // only 20 has 0. The descriptions are compared with their runs of blanks.
  for (const auto& r : rows) {
    v_modestruct* m = v_GetCapList();
    while (m && m->driver_mode_number != r.number) m = m->next;
    // The search ends on null when the number is not listed, so this has to stop the test before m
    // is read.
    ASSERT_NE(m, nullptr) << r.number;
    EXPECT_STREQ(m->description, r.description);
    EXPECT_EQ(m->xres, r.xres);
    EXPECT_EQ(m->yres, r.yres);
    EXPECT_EQ(m->colres, r.colres);
    EXPECT_EQ(m->windowed, r.windowed);
  }
}

// Each desktop falls short in one measure and meets the other two, so the message shows which
// check ended the program. A width of exactly 640, a height of 480 or 8 bits is enough, as the
// lists above show.
TEST(ModeList, SmallDesktopsEndTheProgram) {
  v_SetDesktopForTest(600, 480, 32, 0);
  EXPECT_EXIT(v_GetCapList(), ::testing::ExitedWithCode(1),
              "mimimum horizontal resolution \\(640\\) not supported by display");
  v_SetDesktopForTest(640, 400, 32, 0);
  EXPECT_EXIT(v_GetCapList(), ::testing::ExitedWithCode(1),
              "mimimum vertical resolution \\(480\\) not supported by display");
  v_SetDesktopForTest(640, 480, 4, 0);
  EXPECT_EXIT(v_GetCapList(), ::testing::ExitedWithCode(1),
              "mimimum colour resolution \\(8bpp\\) not supported by display");
}

// 14 is in none of the lists above, not even the longest, so the request fails for the number
// itself and not for the desktop's size or depth.
TEST(InitVideo, UnknownModeIsFatal) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  EXPECT_EXIT(v_InitVideo(14), ::testing::ExitedWithCode(1),
              "v_InitVideo\\(\\): invalid video mode requested");
}

TEST(InitVideo, ModeSixSizesTheWindowOrReplacesItOnAMatchingDesktop) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  // Taken before the mode is set, to tell a window that was resized from one that was replaced.
  const HWND first = g_main_window;
  v_modestruct* m = v_InitVideo(6);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->driver_mode_number, 6);
  EXPECT_EQ(g_main_window, first);
  EXPECT_FALSE(host_window_fullscreen(g_main_window));
  // The maxima are the last coordinates inside the window, one less than its width and height.
  EXPECT_EQ(v_MaxX, 639);
  EXPECT_EQ(v_MaxY, 479);
  EXPECT_EQ(v_WinW, 640);
  EXPECT_EQ(v_WinH, 480);
  EXPECT_EQ(g_directdraw_in_use, 0);

  // The mode now has the desktop's own size, and the window gives way to a full-screen one. The
  // handle in g_display_dc has to change with it, and g_window_being_replaced has to be back at 0
  // once the exchange is over.
  v_SetDesktopForTest(640, 480, 32, 1);
  v_InitVideo(6);
  EXPECT_NE(g_main_window, first);
  EXPECT_TRUE(host_window_fullscreen(g_main_window));
  EXPECT_EQ(g_window_being_replaced, 0);
  EXPECT_EQ(g_display_dc, g_main_window);
  EXPECT_EQ(v_WinW, 640);
}

TEST(InitVideo, FullScreenModeCoversTheDesktopWithTheModeGeometry) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(20);
  EXPECT_TRUE(host_window_fullscreen(g_main_window));
  EXPECT_EQ(g_directdraw_in_use, 1);
  EXPECT_EQ(g_directdraw_exclusive, 1);
  EXPECT_TRUE(v_HasDirectDrawObjects());
  EXPECT_EQ(v_WinW, 640);
  EXPECT_EQ(v_WinH, 480);
  EXPECT_EQ(host_display_width(), 640);
  int w = 0, h = 0;
  host_client_size(g_main_window, &w, &h);
  EXPECT_EQ(w, 640);  // as after the desktop took the mode's resolution
  EXPECT_EQ(h, 480);
  EXPECT_NE(g_direct3d, nullptr);

  // Back to the text console: the exclusive objects go, a window of 640 x 480 comes back.
  v_modestruct* m = v_InitVideo(0);
  // Mode 0 has no node of its own and returns the head of the list, which is mode 1 in the lists
  // above. Take the size from v_WinW and v_WinH here: the back buffer of mode 0 is 640 x 480, that
  // of mode 1 is 320 x 200.
  EXPECT_EQ(m, v_GetCapList());
  EXPECT_EQ(g_directdraw_in_use, 0);
  EXPECT_FALSE(v_HasDirectDrawObjects());
  EXPECT_EQ(g_direct3d, nullptr);
  EXPECT_FALSE(host_window_fullscreen(g_main_window));
  EXPECT_EQ(v_WinW, 640);
  EXPECT_EQ(v_BitsPerPixel, 8);
}

// ---- Locks, swaps and the picture that reaches the window --------------------------------

TEST(SurfaceLock, RefusesWhatItCannotLock) {
  v_SurfaceDesc d{};
  EXPECT_EQ(v_SurfaceLock(nullptr), 0);
  // Before any mode there is no back buffer: seen in a process of its own, as other tests of
  // this program have set modes.
  auto before_any_mode = [] {
    v_SurfaceDesc back{};
    back.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    // The result leaves the child process as its exit code: 3 when the lock was refused, 4 when it
    // was granted.
    std::exit(v_SurfaceLock(&back) == 0 ? 3 : 4);
  };
  EXPECT_EXIT(before_any_mode(), ::testing::ExitedWithCode(3), "");
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
  // A descriptor that names no buffer is refused with 0, though a mode is set; one that names the
  // front buffer ends the program instead.
  d = v_SurfaceDesc{};
  d.flags = VFLG_WRITEACCESS;
  EXPECT_EQ(v_SurfaceLock(&d), 0);
  d.flags = VFLG_FRONTBUFFER;
  EXPECT_EXIT(v_SurfaceLock(&d), ::testing::ExitedWithCode(1), "frontbuffer LOCK not yet implemented");
}

TEST(SurfaceLock, DescribesTheBackBufferOfEachKindOfMode) {
  ensure_window();
  v_SetDesktopForTest(1280, 1024, 32, 1);
  struct {
    int mode, width, height, stride, bytes;
  } rows[] = {
      {6, 640, 480, 640, 1}, {1, 320, 200, 320, 1}, {8, 640, 480, 1280, 2},
      {20, 640, 480, 640, 1}, {22, 640, 480, 1280, 2}, {0, 640, 480, 640, 1},
  };
  // The stride counts bytes, so 640 pixels of 2 bytes give 1280. Writing the last row is enough to
  // find a buffer that is too short: in mode 6 it covers bytes 306560 to 307199, the end of the
  // described area.
  for (const auto& r : rows) {
    v_InitVideo(r.mode);
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_READACCESS;
    ASSERT_EQ(v_SurfaceLock(&d), 1) << r.mode;
    EXPECT_EQ(d.width, r.width) << r.mode;
    EXPECT_EQ(d.height, r.height) << r.mode;
    EXPECT_EQ(d.stride, r.stride) << r.mode;
    EXPECT_EQ(d.bytes_per_pixel, r.bytes) << r.mode;
    ASSERT_NE(d.pixels, nullptr);
    // The whole described area is writable (the sanitizers watch).
    std::memset(d.pixels + static_cast<size_t>(d.height - 1) * d.stride, 7, d.width * d.bytes_per_pixel);
    v_ReleaseSurfaceLock(&d);
  }
}

// A known frame through a known palette comes out of the window as the palette's colours.
TEST(Present, KnownFrameThroughKnownPaletteReadsBackAsRgb) {
  ensure_window();
  for (int mode : {6, 20}) {
    v_SetDesktopForTest(1024, 768, 32, 1);
    v_InitVideo(mode);
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i) {
      // Components run from 0 to 63 and are shown times 4. Entry 10 is 10, 6, 53 here and comes
      // out as 40, 24, 212.
      rgb[3 * i] = static_cast<uint8_t>(i % 64);
      rgb[3 * i + 1] = static_cast<uint8_t>((i * 7) % 64);
      rgb[3 * i + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    v_RealizePalette(rgb);
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    ASSERT_EQ(v_SurfaceLock(&d), 1);
    // The index grows by one every four pixels and by three every row, so a shifted picture or a
    // wrong stride puts other colours at the sampled places. Pixel (40, 2) holds 10 + 6 = 16.
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) d.pixels[y * d.stride + x] = static_cast<uint8_t>((x / 4 + y * 3) & 255);
    v_ReleaseSurfaceLock(&d);
    v_BufferSwap();

    std::vector<uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(host_display_read_output(&out, &w, &h)) << mode;
    ASSERT_EQ(w * 3, h * 4);  // the picture fills the output (no letterbox on a 4:3 output)
    // Entries 0 and 255 stay black and white whatever the palette says: the table gives them 0, 0,
    // 63 and 63, 57, 0, which must not show.
    auto expect = [&](int index) -> uint32_t {
      if (index == 0) return 0;
      if (index == 255) return 0xffffff;  // the fixed white
      uint32_t r = rgb[3 * index] * 4u, g = rgb[3 * index + 1] * 4u, b = rgb[3 * index + 2] * 4u;
      if (mode == 20 && r == 0 && g == 0 && b == 0) r = g = b = 1;  // the exclusive modes' black
      return r << 16 | g << 8 | b;
    };
    // Counted and checked once, so that a bad frame gives one failure for its mode and not one for
    // each of the 14766 samples.
    int wrong = 0;
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 3) {
        const int index = (x / 4 + y * 3) & 255;
        // The middle of the picture's pixel in the (perhaps scaled) output.
        const int ox = (2 * x + 1) * w / 1280, oy = (2 * y + 1) * h / 960;
        if (out[static_cast<size_t>(oy) * w + ox] != expect(index)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "mode " << mode;
  }
}

// ---- Palette -----------------------------------------------------------------------------

TEST(Palette, AllZeroPaletteKeepsBlackApartInTheLogicalPalette) {
  const uint8_t zeros[768] = {};
  winpal(zeros, 4);
  EXPECT_EQ(g_logical_palette[0].flags, PC_EXPLICIT);
  EXPECT_EQ(g_logical_palette[255].flags, PC_EXPLICIT);
  EXPECT_EQ(g_logical_palette[255].red, 255);  // a reference to the system's last entry
  // In the bitmap's table 255 is a colour component, white, while in the logical palette an entry
  // marked PC_EXPLICIT holds an index.
  EXPECT_EQ(g_dib_colours[255].red, 255);
  EXPECT_EQ(g_dib_colours[255].blue, 255);
  // The logical palette lifts each black to a sum of 3, one per component, and PC_NOCOLLAPSE keeps
  // the system from merging it with an equal colour. The bitmap's table keeps the true 0.
  for (int i = 1; i < 255; ++i) {
    EXPECT_EQ(g_logical_palette[i].red + g_logical_palette[i].green + g_logical_palette[i].blue, 3) << i;
    EXPECT_EQ(g_logical_palette[i].flags, PC_NOCOLLAPSE);
    EXPECT_EQ(g_dib_colours[i].red + g_dib_colours[i].green + g_dib_colours[i].blue, 0) << i;
  }
}

TEST(Palette, RegionStartingAtZeroSetsOnlyOneToFifteen) {
  const uint8_t zeros[768] = {};
  winpal(zeros, 4);
  uint8_t rgb[16 * 3];
  // Entry 0 is given 10 so that a region that wrongly reached it would show 40. Entry 15 is given
  // 25 and shows 100.
  for (int i = 0; i < 16; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<uint8_t>(i + 10);
  const int before = g_palette_generation;
  v_RealizePaletteRegion(0, 16, rgb);
  // One call counts once, however many entries it sets.
  EXPECT_EQ(g_palette_generation, before + 1);
  EXPECT_EQ(g_dib_colours[0].red, 0);
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(g_dib_colours[i].red, (i + 10) * 4) << i;
    EXPECT_EQ(g_logical_palette[i].green, (i + 10) * 4) << i;
  }
  EXPECT_EQ(g_logical_palette[16].red, 1);  // untouched: still the all-zero build
  // Past entry 254 nothing is set, and a zero triple is not lifted in a range.
  uint8_t two[6] = {0, 0, 0, 9, 9, 9};
  // The triples count from the region's start, not from entry 0, so two are enough for 254 and
  // 255. The first is taken as 0 where a whole palette would have lifted it to 1; the second would
  // show as 36 if it were set.
  v_RealizePaletteRegion(254, 2, two);
  EXPECT_EQ(g_logical_palette[254].red, 0);
  EXPECT_EQ(g_dib_colours[255].red, 255);
}

TEST(Palette, GenerationCountsEveryRealisation) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
  uint8_t rgb[768] = {};
  const int start = g_palette_generation;
  // The three calls hand over the same zeros, so the count follows the calls and not a change of
  // colour.
  v_RealizePalette(rgb);
  v_RealizePaletteRegion(10, 5, rgb);
  v_Realize8bitPalette(rgb);
  EXPECT_EQ(g_palette_generation, start + 3);
  v_InitVideo(20);
  v_Realize8bitPalette(rgb);  // bitmap-section modes only
  v_RealizePalette(rgb);
  // Only v_RealizePalette has counted since the last check. The change to mode 20 leaves the
  // number alone, and so does v_Realize8bitPalette there.
  EXPECT_EQ(g_palette_generation, start + 4);

  // A surface takes the palette when synchronised.
  rgb[3 * 7] = 20;
  v_RealizePalette(rgb);
  VSurface* s = nullptr;
  uint8_t* p = nullptr;
  v_InitVideo(6);
  // A new surface starts with the palette in force. The 20 realised in mode 20 has outlived the
  // change to mode 6, so entry 7 is 20 * 4 = 80.
  v_CreateDrawingSurface(&s, &p, 16, 4);
  EXPECT_EQ(v_SurfaceColourTable(s)[7].red, 80);
  rgb[3 * 7] = 30;
  v_RealizePalette(rgb);
  // The surface holds a copy of the colours, so each surface needs its own sync after a new
  // palette before it shows 30 * 4 = 120.
  EXPECT_EQ(v_SurfaceColourTable(s)[7].red, 80);
  v_SyncSurfacePalette(s);
  EXPECT_EQ(v_SurfaceColourTable(s)[7].red, 120);
  v_FreeSurface(s);
}

// ---- Drawing surfaces and display primitives ----------------------------------------------

// A back buffer made again, as a fade or a mode change makes it, starts black like a new one:
// it keeps nothing of the picture drawn into the one before.
TEST(DrawSurface, ABackBufferMadeAgainStartsBlack) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
  auto lock = [](v_SurfaceDesc* d) {
    *d = v_SurfaceDesc{};
    d->flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    return v_SurfaceLock(d) == 1;
  };
  v_SurfaceDesc d{};
  ASSERT_TRUE(lock(&d));
  std::memset(d.pixels, 7, static_cast<size_t>(d.stride) * d.height);
  v_ReleaseSurfaceLock(&d);
  // The pixels of the first lock belong to the buffer before this call, which is why the new one
  // is locked again before it is read.
  CreateDrawingSurface();
  ASSERT_TRUE(lock(&d));
  size_t lit = 0;
  for (size_t i = 0; i < static_cast<size_t>(d.stride) * d.height; ++i) lit += d.pixels[i] != 0;
  v_ReleaseSurfaceLock(&d);
  EXPECT_EQ(lit, 0u);
}

TEST(DrawSurface, BlitsClipTransparentOrOpaque) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
  VSurface* s = nullptr;
  uint8_t* p = nullptr;
  v_CreateDrawingSurface(&s, &p, 5, 3);
  ASSERT_NE(s, nullptr);
  // Rows are padded to a multiple of four bytes, 5 to 8, so the picture has to be copied row by
  // row.
  EXPECT_EQ(v_SurfaceStride(s), 8);
  // Rows: 1 0 2 0 3 / 4 4 4 4 4 / 0 0 0 0 0
  const uint8_t rows[3][5] = {{1, 0, 2, 0, 3}, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}};
  for (int y = 0; y < 3; ++y) std::memcpy(p + y * 8, rows[y], 5);
  VSurface* display = v_GetDisplayDC();

  // Filled with 9, which the source does not contain, so that an untouched pixel differs from one
  // drawn with 0.
  host_display_fill_rect(0, 0, 639, 479, 9);
  v_DrawSurface(display, 10, 10, s, 0, 0, 0, 3, VFLG_DRAW_OPAQUE);  // width 0: nothing
  EXPECT_EQ(host_display_pixel(10, 10), 9);
  v_DrawSurface(display, 10, 10, s, 0, 0, 5, 3, VFLG_DRAW_TRANSPARENT);
  EXPECT_EQ(host_display_pixel(10, 10), 1);
  // Source index 0 is skipped when transparent, so the 9 shows through; the opaque draw below
  // writes the 0.
  EXPECT_EQ(host_display_pixel(11, 10), 9);
  EXPECT_EQ(host_display_pixel(12, 12), 9);
  v_DrawSurface(display, 10, 10, s, 0, 0, 5, 3, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(host_display_pixel(11, 10), 0);
  // The source position counts; corners outside the display or the source are clipped.
  v_DrawSurface(display, 20, 20, s, 2, 1, 3, 1, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(host_display_pixel(20, 20), 4);
  EXPECT_EQ(host_display_pixel(23, 20), 9);
  // Clipping at the left and top moves the source along: (0, 0) shows source pixel (2, 1), a 4,
  // and not the 1 of the source's corner.
  v_DrawSurface(display, -2, -1, s, 0, 0, 5, 3, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(host_display_pixel(0, 0), 4);
  EXPECT_EQ(host_display_pixel(2, 0), 4);
  // The 50 x 50 asked for is cut to the 3 columns and 2 rows left on the display, so its last
  // pixel is source (2, 1).
  v_DrawSurface(display, 637, 478, s, 0, 0, 50, 50, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(host_display_pixel(637, 478), 1);
  EXPECT_EQ(host_display_pixel(639, 479), 4);
  v_DrawSurface(display, 0, 0, s, -10, -10, 8, 8, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(host_display_pixel(10, 10), 1);

  // A surface as destination, from the display.
  VSurface* t = nullptr;
  uint8_t* q = nullptr;
  v_CreateDrawingSurface(&t, &q, 4, 4);
  // Of the 10 x 10 asked for, 3 x 3 fit from (1, 1). This surface is 4 wide and needs no padding,
  // so its rows are 4 bytes apart.
  v_DrawSurface(t, 1, 1, display, 10, 10, 10, 10, VFLG_DRAW_OPAQUE);
  EXPECT_EQ(q[1 * 4 + 1], 1);
  EXPECT_EQ(q[2 * 4 + 1], 4);
  EXPECT_EQ(q[0], 0);
  v_FreeSurface(t);
  v_FreeSurface(s);
  v_FreeSurface(nullptr);
}

TEST(DisplayPrimitives, RectanglesLinesAndPoints) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(6);
  auto clear = [] { host_display_fill_rect(0, 0, 639, 479, 0); };
  // Scans the whole display, so a pixel drawn outside the expected shape is caught as well.
  auto count = [](int colour) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += host_display_pixel(x, y) == colour;
    return n;
  };
  struct {
    int l, t, r, b;
    int pixels;  // filled, both corners inclusive
  } rects[] = {
      {10, 10, 19, 14, 50}, {19, 14, 10, 10, 50}, {5, 5, 5, 5, 1},
      {-10, -10, 1, 1, 4}, {630, 470, 700, 900, 100}, {-20, 5, -5, 9, 0},
  };
  // Corners given in reverse order fill the same 10 x 5 pixels. Of the rectangle from (-10, -10)
  // to (1, 1) only the 2 x 2 on the display are left.
  for (const auto& r : rects) {
    clear();
    v_RectSolid(r.l, r.t, r.r, r.b, 3);
    EXPECT_EQ(count(3), r.pixels) << r.l << "," << r.t << "," << r.r << "," << r.b;
  }
  v_InitVideo(20);  // the exclusive modes clamp the corners instead of clipping
  clear();
  v_RectSolid(-20, 5, -5, 9, 3);
  // Both x corners are clamped to 0, so a rectangle wholly off the display still leaves one
  // column, rows 5 to 9.
  EXPECT_EQ(count(3), 5);

  v_InitVideo(6);
  struct {
    int x1, y1, x2, y2;
    int pixels;
    int last_x, last_y;  // the last pixel drawn
  } lines[] = {
      {0, 0, 10, 0, 10, 9, 0}, {0, 0, 0, 10, 10, 0, 9}, {0, 0, 5, 5, 5, 4, 4},
      {10, 3, 0, 3, 10, 1, 3}, {3, 3, 3, 3, 0, -1, -1}, {0, 0, 10, 3, 10, 9, 3},
  };
  // A line has as many pixels as its longer side. From (0, 0) to (10, 3) the last is at x = 9,
  // where 2.7 rounds to row 3. A last_x of -1 stands for a line without pixels.
  for (const auto& l : lines) {
    clear();
    v_Line(l.x1, l.y1, l.x2, l.y2, 5);
    EXPECT_EQ(count(5), l.pixels) << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2;
    if (l.last_x >= 0) {
      EXPECT_EQ(host_display_pixel(l.last_x, l.last_y), 5);
    }
    EXPECT_EQ(host_display_pixel(l.x2, l.y2), 0);  // a pen stops short of the end
  }
  clear();
  v_Line(-100, -100, 1000, 1000, 5);  // off the display: clipped pixel by pixel
  // The diagonal meets the display where x equals y, from 0 to 479.
  EXPECT_EQ(count(5), 480);
  clear();
  v_Rect(10, 10, 14, 13, 6);
  // An outline 5 wide and 4 high: two rows of 5 and two sides of 2. Unlike a line, it includes its
  // second corner.
  EXPECT_EQ(count(6), 14);
  EXPECT_EQ(host_display_pixel(14, 13), 6);
  EXPECT_EQ(host_display_pixel(12, 12), 0);
  v_Point(700, 5, 7);
  v_Point(3, 4, 7);
  EXPECT_EQ(v_GetPoint(3, 4), 7);
  EXPECT_EQ(v_GetPoint(-1, 4), 0);

  v_ClearDisplay(12);
  // Clearing also changes the console's background colour, not just the pixels.
  EXPECT_EQ(g_console.bg_color, 12);
  EXPECT_EQ(count(12), 640 * 480);
}

// ---- Release and error texts -------------------------------------------------------------

struct FakeDevice {
  // Has to stay the first member: release_fake gets a pointer to it and casts that to the whole
  // FakeDevice.
  VDeviceObject base;
  int released;
  bool exclusive_objects_present;
};

void release_fake(VDeviceObject* self) {
  auto* d = reinterpret_cast<FakeDevice*>(self);
  ++d->released;
  // Notes whether the DirectDraw objects still exist at this moment, which is how the test sees
  // the order of release.
  d->exclusive_objects_present = v_HasDirectDrawObjects();
}

TEST(Release, DeviceSlotsGoFirstAndAreCleared) {
  ensure_window();
  v_SetDesktopForTest(1024, 768, 32, 1);
  v_InitVideo(20);
  FakeDevice a{{release_fake}, 0, false}, b{{release_fake}, 0, false};
  // These devices live on the test's stack, so the slots must be null again before it returns.
  g_k3d_device[0] = &a.base;
  g_k3d_device[1] = &b.base;
  win_ReleaseDirectDrawObjects();
  EXPECT_EQ(a.released, 1);
  EXPECT_EQ(b.released, 1);
  EXPECT_TRUE(a.exclusive_objects_present);
  EXPECT_TRUE(b.exclusive_objects_present);
  EXPECT_EQ(g_k3d_device[0], nullptr);
  EXPECT_EQ(g_k3d_device[1], nullptr);
  EXPECT_FALSE(v_HasDirectDrawObjects());
  v_SurfaceDesc d{};
  d.flags = VFLG_BACKBUFFER;
  EXPECT_EQ(v_SurfaceLock(&d), 0);  // the back surface went with them
  win_ReleaseDirectDrawObjects();   // nothing left: harmless
  // Still 1 after the second call, since the cleared slots keep a device from being released
  // twice.
  EXPECT_EQ(a.released, 1);
}

TEST(ErrorText, NamesKnownCodesWithoutPrefix) {
  int dd = 0, d3d = 0;
  EXPECT_EQ(v_DXErrorTableSize(&dd, &d3d), 89);
  EXPECT_EQ(dd, 41);
  EXPECT_EQ(d3d, 48);
  // DirectDraw and Direct3D codes share the base 0x88760000 and differ in the number added, so one
  // lookup serves both tables. An unlisted code gets a fixed text, not null.
  EXPECT_STREQ(v_GetDXErrorText(0x88760000u + 450), "SURFACELOST");
  EXPECT_STREQ(v_GetDXErrorText(0x88760000u + 570), "HWNDSUBCLASSED");
  EXPECT_STREQ(v_GetDXErrorText(0x88760000u + 717), "EXECUTE_CLIPPED_FAILED");
  EXPECT_STREQ(v_GetDXErrorText(0x12345678u), "UNKNOWN DD ERROR");
  EXPECT_EXIT(v_ddFail("DD SetPalette failed", 0x88760000u + 225), ::testing::ExitedWithCode(1),
              "FATAL ERROR, ZVE: DD SetPalette failed: NOEXCLUSIVEMODE");
}

}  // namespace
