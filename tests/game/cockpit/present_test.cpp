#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/hostwindow.h"
#include "i32/fgemu.h"
#include "i32/video.h"
#include "i32/winmain.h"
#include "menus/menus.h"
#include "render/bitmap.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "tests/game/world/space_fixture.h"
#include "tests/raster/sine_fixture.h"
#include "world/names.h"

namespace {

// What the display shows after each present, as the present hook sees it.
std::vector<std::vector<uint8_t>>& screens() {
  static std::vector<std::vector<uint8_t>> list;
  return list;
}
int keep_screen(const uint8_t* pixels, int width, int height) {
  screens().emplace_back(pixels, pixels + size_t(width) * size_t(height));
  return 1;
}
void no_dacs(int, int, const uint8_t*) {}

constexpr uint8_t kArt = 5;
constexpr LayoutRect kWindow = {100, 50, 199, 149};

uint8_t at(const std::vector<uint8_t>& screen, int x, int y) { return screen[size_t(y) * kScreenWidth + size_t(x)]; }
uint8_t frame_at(int x, int y) { return g_screen_rows[y][x]; }

// An open menu that draws nothing on the screen: only its being open counts here.
void open_menu_off_screen() { (new PopupMenu)->Move(-100, -100); }

// Art named like the interceptor's in the texture cache: colour kArt with one window.
void cache_art(const char* name) {
  Bitmap* b = bitmap_create(kScreenWidth, kScreenHeight, name, 0);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      b->rows[y][x] = x >= kWindow.x0 && x <= kWindow.x1 && y >= kWindow.y0 && y <= kWindow.y1 ? 0 : kArt;
  b->next = g_bitmap_list;
  g_bitmap_list = b;
}

class Present : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    gl_set_present_hook(keep_screen);
    palette_set_dacs_hook(no_dacs);
    screens().clear();
    cockpit_art_free();  // the art an earlier frame loop kept
    g_cockpit_art = -1;
    g_cockpit_type = kViewCockpit;
    g_cockpit_redraw = 0;
    g_hud_hidden = 0;
    g_palette_faded = 0;
    close_all_menus();
    g_cockpit_redraw = 0;
    cache_art("intfwdn.pcx");
  }
  void TearDown() override {
    cockpit_art_free();
    while (g_bitmap_list) bitmap_free(g_bitmap_list);
    g_cockpit_art = -1;
    g_cockpit_type = 0;
    g_hud_hidden = 0;
    close_all_menus();
    g_cockpit_redraw = 0;
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    gl_close();
  }
  // Presents a frame filled with one colour; the screen it left.
  const std::vector<uint8_t>& present_frame(int colour) {
    gl_clear(colour);
    cockpit_present();
    EXPECT_FALSE(screens().empty());
    return screens().back();
  }
};

TEST_F(Present, TheArtFrameShowsBlackWindowsThenOnlyWindowsChange) {
  const std::vector<uint8_t> first = present_frame(7);
  ASSERT_EQ(screens().size(), 1u);
  EXPECT_EQ(at(first, 0, 0), kArt);
  EXPECT_EQ(at(first, 150, 100), 0) << "the window is black on the art's first frame";
  EXPECT_EQ(g_cockpit_art, kViewCockpit);

  const std::vector<uint8_t> second = present_frame(8);
  ASSERT_EQ(screens().size(), 2u);
  EXPECT_EQ(at(second, 150, 100), 8);
  EXPECT_EQ(at(second, kWindow.x1, kWindow.y1), 8);
  EXPECT_EQ(at(second, kWindow.x1 + 1, kWindow.y1), kArt);
  EXPECT_EQ(at(second, 0, 0), kArt) << "outside the windows the art stays";
  EXPECT_EQ(frame_at(0, 0), 8) << "the window copy leaves the frame alone";
}

// With menus open the whole frame goes out under the art (not on the bridge); closing them
// leaves one such frame pending, then the window copies resume.
TEST_F(Present, OpenMenusAndTheRedrawPresentInFull) {
  present_frame(7);
  open_menu_off_screen();
  present_frame(8);
  EXPECT_EQ(frame_at(0, 0), kArt) << "art laid over the frame";
  EXPECT_EQ(frame_at(150, 100), 8);

  close_all_menus();
  present_frame(9);
  EXPECT_EQ(frame_at(0, 0), kArt);
  EXPECT_EQ(g_cockpit_redraw, 0);
  present_frame(10);
  EXPECT_EQ(frame_at(0, 0), 10) << "one full frame only";

  // The bridge has no art of its own in the slot's sense: menus reach the screen through the
  // runs, with nothing laid over them.
  g_cockpit_type = kViewBridge;
  present_frame(11);  // the art change
  open_menu_off_screen();
  const std::vector<uint8_t> menus = present_frame(12);
  EXPECT_EQ(frame_at(0, 0), 12);
  EXPECT_EQ(at(menus, 0, 0), 12);
}

TEST_F(Present, AHiddenHudShowsTheWholeFrame) {
  present_frame(7);
  g_hud_hidden = 1;
  present_frame(8);
  EXPECT_EQ(g_cockpit_type, 9);
  EXPECT_EQ(g_cockpit_art, 9);
  EXPECT_EQ(g_cockpit_art_image, nullptr) << "the interceptor's art is freed";
  const std::vector<uint8_t> whole = present_frame(9);
  EXPECT_EQ(at(whole, 0, 0), 9);
  EXPECT_EQ(at(whole, 639, 479), 9);
}

// An art change waits for the palette: the frame goes out through the old runs and the fade
// brings the palette in; the next present changes the art.
TEST_F(Present, AFadedPaletteHoldsTheArtChange) {
  g_palette_faded = 1;
  present_frame(7);
  EXPECT_EQ(g_cockpit_art, -1);
  EXPECT_EQ(g_cockpit_art_image, nullptr);
  EXPECT_EQ(g_palette_faded, 0);
  present_frame(7);
  EXPECT_EQ(g_cockpit_art, kViewCockpit);
  EXPECT_NE(g_cockpit_art_image, nullptr);
}

TEST_F(Present, MissingArtCountsAsNone) {
  g_cockpit_type = 12;  // the shuttle's art is not there
  present_frame(7);
  EXPECT_EQ(g_cockpit_art, 12);
  EXPECT_EQ(g_cockpit_art_image, nullptr);
  const std::vector<uint8_t> whole = present_frame(8);
  EXPECT_EQ(at(whole, 0, 0), 8);
}

// The window copy addresses the surface through its stride, and a smaller surface gets what
// fits.
TEST_F(Present, TheWindowCopyHonoursTheStride) {
  present_frame(7);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) g_screen_rows[y][x] = static_cast<uint8_t>(x * 7 + y * 3);
  constexpr int kStride = 704;
  std::vector<uint8_t> linear(size_t(kScreenWidth) * kScreenHeight, 1), pitched(size_t(kStride) * kScreenHeight, 1);
  gl_copy_see_through(linear.data(), kScreenWidth, kScreenWidth, kScreenHeight);
  gl_copy_see_through(pitched.data(), kStride, kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    ASSERT_EQ(0, std::memcmp(&linear[size_t(y) * kScreenWidth], &pitched[size_t(y) * kStride], kScreenWidth)) << y;
    for (int x = kScreenWidth; x < kStride; ++x) ASSERT_EQ(pitched[size_t(y) * kStride + x], 1) << y;
  }
  EXPECT_EQ(linear[size_t(100) * kScreenWidth + 150], frame_at(150, 100));
  EXPECT_EQ(linear[0], 1) << "art pixels are not copied";

  // Whole-screen runs: a 160x100 surface takes its corner of the frame.
  g_hud_hidden = 1;
  present_frame(7);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) g_screen_rows[y][x] = static_cast<uint8_t>(x + y);
  std::vector<uint8_t> small(size_t(200) * 100 + 1, 1);
  gl_copy_see_through(small.data(), 200, 160, 100);
  EXPECT_EQ(small[size_t(99) * 200 + 159], static_cast<uint8_t>(159 + 99));
  EXPECT_EQ(small[size_t(99) * 200 + 160], 1);
  EXPECT_EQ(small.back(), 1);
}

// The same presents onto the video layer's back buffer under the dummy driver, counting the
// swaps that reach the display.
class PresentOnTheBackBuffer : public Present {
 protected:
  void SetUp() override {
    Present::SetUp();
    gl_set_present_hook(nullptr);
    if (!g_main_window) {
      i_InitApplication();
      i_InitInstance(1);
    }
    v_SetDesktopForTest(1024, 768, 32, 1);
    gfx_set_mode(25);
    ASSERT_EQ(fg_getmode(), 25);
  }
  // The window goes again with the graphics mode, as in the display link's tests.
  void TearDown() override {
    fg_setmode(3);
    g_window_being_replaced = 1;
    host_destroy_window(g_main_window);
    g_main_window = 0;
    g_display_dc = 0;
    host_reset_input();
    Present::TearDown();
  }
  // The back buffer's picture, row by row without its padding.
  static std::vector<uint8_t> back_buffer() {
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_READACCESS;
    std::vector<uint8_t> out;
    if (!v_SurfaceLock(&d)) return out;
    for (int y = 0; y < d.height; ++y) out.insert(out.end(), d.pixels + size_t(y) * d.stride, d.pixels + size_t(y) * d.stride + d.width);
    v_ReleaseSurfaceLock(&d);
    return out;
  }
  // Marks every back buffer pixel outside the window: a present in full writes over them all,
  // a window copy leaves them.
  static void scribble_outside_the_window(uint8_t colour) {
    v_SurfaceDesc d{};
    d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
    ASSERT_EQ(v_SurfaceLock(&d), 1);
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x)
        if (!in_window(x, y)) d.pixels[size_t(y) * d.stride + x] = colour;
    v_ReleaseSurfaceLock(&d);
  }
  static bool in_window(int x, int y) { return x >= kWindow.x0 && x <= kWindow.x1 && y >= kWindow.y0 && y <= kWindow.y1; }
  // Presents a frame of one colour; the swaps it made.
  static int swaps_of_present(int colour) {
    const int before = g_buffer_swaps;
    gl_clear(colour);
    cockpit_present();
    return g_buffer_swaps - before;
  }
  // How many back buffer pixels inside and outside the window differ from the colour.
  struct Mismatches {
    int inside = 0, outside = 0;
  };
  static Mismatches differing(const std::vector<uint8_t>& screen, uint8_t inside, uint8_t outside) {
    Mismatches m;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool w = in_window(x, y);
        if (at(screen, x, y) != (w ? inside : outside)) ++(w ? m.inside : m.outside);
      }
    return m;
  }
};

TEST_F(PresentOnTheBackBuffer, TheArtFrameShowsBlackWindowsThenOnlyWindowPixelsChange) {
  ASSERT_EQ(swaps_of_present(7), 1);
  std::vector<uint8_t> screen = back_buffer();
  ASSERT_EQ(screen.size(), size_t(kScreenWidth) * kScreenHeight);
  Mismatches m = differing(screen, 0, kArt);
  EXPECT_EQ(m.inside, 0) << "black windows on the art's first frame";
  EXPECT_EQ(m.outside, 0);

  for (int colour : {8, 9}) {
    scribble_outside_the_window(99);
    ASSERT_EQ(swaps_of_present(colour), 1) << colour;
    m = differing(back_buffer(), uint8_t(colour), 99);
    EXPECT_EQ(m.inside, 0) << colour;
    EXPECT_EQ(m.outside, 0) << "only the window's pixels are written";
  }
}

// Menus open: each frame goes out in full with the art over it; closed with a redraw pending:
// one more full frame, then window copies. On the bridge menus reach the screen unlaid.
TEST_F(PresentOnTheBackBuffer, OpenMenusPresentInFullThenOneFullFrame) {
  swaps_of_present(7);
  open_menu_off_screen();
  for (int colour : {8, 9}) {
    scribble_outside_the_window(99);
    ASSERT_EQ(swaps_of_present(colour), 1);
    const Mismatches m = differing(back_buffer(), uint8_t(colour), kArt);
    EXPECT_EQ(m.inside + m.outside, 0) << colour;
  }
  close_all_menus();
  const int expected_outside[] = {kArt, 99, 99};
  for (int i = 0; i < 3; ++i) {
    scribble_outside_the_window(99);
    ASSERT_EQ(swaps_of_present(10 + i), 1);
    const Mismatches m = differing(back_buffer(), uint8_t(10 + i), uint8_t(expected_outside[i]));
    EXPECT_EQ(m.inside + m.outside, 0) << "frame " << i << " after the menus closed";
  }

  g_cockpit_type = kViewBridge;
  ASSERT_EQ(swaps_of_present(13), 1);  // the art change
  open_menu_off_screen();
  ASSERT_EQ(swaps_of_present(14), 1);
  const Mismatches m = differing(back_buffer(), 14, 14);
  EXPECT_EQ(m.inside + m.outside, 0) << "the whole frame, nothing laid over it";
}

// While the palette is faded out an art change waits: the frame goes through the old art's
// runs and the fade-in presents its six steps; the change comes with the next present.
TEST_F(PresentOnTheBackBuffer, AFadedPaletteDelaysTheArtChangeByAFrame) {
  swaps_of_present(7);
  g_hud_hidden = 1;
  g_palette_faded = 1;
  scribble_outside_the_window(99);
  EXPECT_EQ(swaps_of_present(8), 1 + 6) << "the window copy and the fade's six steps";
  EXPECT_EQ(g_cockpit_art, kViewCockpit);
  EXPECT_EQ(g_palette_faded, 0);
  EXPECT_EQ(g_cockpit_type, 9);
  EXPECT_EQ(swaps_of_present(9), 1);
  EXPECT_EQ(g_cockpit_art, 9);
  EXPECT_EQ(swaps_of_present(10), 1);
  const Mismatches m = differing(back_buffer(), 10, 10);
  EXPECT_EQ(m.inside + m.outside, 0) << "no art: the whole frame";
}

// A back buffer with rows of 704 bytes shows the picture a 640-byte one does, and its
// padding stays as it was.
TEST_F(PresentOnTheBackBuffer, AStrideOf704ShowsTheSamePicture) {
  auto pattern = [] {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) g_screen_rows[y][x] = static_cast<uint8_t>(x * 7 + y * 3);
  };
  auto two_frames = [&] {
    cache_art("intfwdn.pcx");  // the art change takes the cached picture
    g_cockpit_art = -1;
    swaps_of_present(7);
    pattern();
    cockpit_present();
    return back_buffer();
  };
  const std::vector<uint8_t> linear = two_frames();
  v_SetBackBufferStrideForTest(704);
  v_SurfaceDesc d{};
  d.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
  ASSERT_EQ(v_SurfaceLock(&d), 1);
  ASSERT_EQ(d.stride, 704);
  for (int y = 0; y < d.height; ++y) std::memset(d.pixels + size_t(y) * d.stride + d.width, 1, size_t(d.stride - d.width));
  const std::vector<uint8_t> pitched = two_frames();
  EXPECT_EQ(pitched, linear);
  EXPECT_EQ(at(pitched, 150, 100), static_cast<uint8_t>(150 * 7 + 100 * 3));
  ASSERT_EQ(v_SurfaceLock(&d), 1);
  int padding_written = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = d.width; x < d.stride; ++x) padding_written += d.pixels[size_t(y) * d.stride + x] != 1;
  EXPECT_EQ(padding_written, 0);
}

// The generic views' texts, with the texts as their tokens.
class Captions : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    g_view_state = 0;
    g_view_object = nullptr;
    g_external_view = 0;
    craft_ = own_craft(kInterceptorFirst, "INTERCEPTOR");
    g_current_craft = craft_;
  }
  void TearDown() override {
    g_view_state = 0;
    g_view_object = nullptr;
    g_external_view = 0;
    StarterSpace::TearDown();
  }
  static std::string caption() {
    char text[kCaptionLength];
    cockpit_build_caption(text);
    return text;
  }
  CraftRecord* craft_ = nullptr;
};

TEST_F(Captions, ByViewState) {
  const std::string name = object_name(craft_);
  const struct {
    int view;
    std::string text;
  } rows[] = {{2, "COCKPIT_LEFT_VIEW: " + name},  {18, "COCKPIT_LEFT_VIEW: " + name},
              {3, "COCKPIT_RIGHT_VIEW: " + name}, {19, "COCKPIT_RIGHT_VIEW: " + name},
              {6, "COCKPIT_REAR_VIEW: " + name},  {17, "COCKPIT_REAR_VIEW: " + name},
              {9, ""}, {10, ""}, {20, ""}};
  for (const auto& r : rows) {
    g_view_state = r.view;
    EXPECT_EQ(caption(), r.text) << r.view;
  }
  g_view_state = kViewExternal;
  g_external_view = kExternalSpectator;
  EXPECT_EQ(caption(), "SPECTATOR VIEW");
  g_external_view = 9;
  EXPECT_EQ(caption(), "");
}

TEST_F(Captions, TheExternalViewNamesAnotherSteeringObjectOnly) {
  g_view_state = kViewExternal;
  g_external_view = kExternalStatic;
  DynamicObject* viewed = spawn("CARGO", Vec3{1000, 0, 0});
  g_view_object = viewed;
  const std::string start = std::string("COCKPIT_VIEW_STATIC COCKPIT_VIEW_OF ") + object_name(viewed);
  EXPECT_EQ(caption(), start) << "it steers for itself";
  DynamicObject* target = spawn("CARGO", Vec3{90000, 0, 0});
  object_set_target(viewed, target);
  ASSERT_EQ(object_next_nav_object(viewed), target);
  EXPECT_EQ(caption(), start + "(COCKPIT_VIEW_TARGET " + object_name(target) + ")");
}

// The nose's bearing whatever its pitch; with the nose straight up or down there is none to
// read, and the heading is 0 (small drift in the other elements changes nothing). The pitches
// lie on the sine table's 32-unit steps, where the cosine the heading works out from the
// nose's height is the one the nose was built with.
TEST_F(Captions, TheHeadingIsTheNosesBearingAtAnyPitchAndNoneWhenVertical) {
  auto nose = [](int64_t heading_tenths, int pitch_steps) {
    int32_t ch = 0, sh = 0, cp = 0, sp = 0;
    fixed_cos_sin(&ch, &sh, static_cast<int32_t>(heading_tenths * 65536 / 3600), 30);
    fixed_cos_sin(&cp, &sp, pitch_steps * 32, 30);
    Matrix34 m;
    m.m[0][0] = static_cast<int32_t>((int64_t{ch} * cp) >> 30);
    m.m[1][0] = static_cast<int32_t>((int64_t{sh} * cp) >> 30);
    m.m[2][0] = sp;
    return m;
  };
  auto vertical = [](int32_t z, int32_t x, int32_t y) {
    Matrix34 m;
    m.m[0][0] = x, m.m[1][0] = y, m.m[2][0] = z;
    return m;
  };
  constexpr int kDegrees20 = 114, kDegrees30 = 171, kDegrees45 = 256, kDegrees60 = 341;  // in steps
  constexpr int32_t kUp = (1 << 30) - 1;  // 1.0 less the last bit, whose double still fits
  const struct {
    const char* what;
    Matrix34 m;
    int heading;
  } rows[] = {
      {"level, east", nose(900, 0), 90},
      {"pitched 30 degrees up, north", nose(0, kDegrees30), 0},
      {"pitched 30 degrees up, east", nose(900, kDegrees30), 90},
      {"pitched 60 degrees up, east", nose(900, kDegrees60), 90},
      {"pitched 60 degrees up, rounded down", nose(1234, kDegrees60), 123},
      {"pitched 60 degrees up, rounded up", nose(1236, kDegrees60), 124},
      {"pitched 45 degrees down", nose(2000, -kDegrees45), 200},
      {"pitched 20 degrees up, north-west", nose(3150, kDegrees20), 315},
      {"straight up", vertical(kUp, 0, 0), 0},
      {"straight up, with drift", vertical(kUp, 7, -5), 0},
      {"straight down", vertical(-(1 << 30), 0, 0), 0},
      {"straight down, with drift", vertical(-(1 << 30), -3, 9), 0},
  };
  for (const auto& r : rows) EXPECT_EQ(cockpit_heading(r.m), r.heading) << r.what;
}

TEST_F(Captions, TheHeadingLineRoundsAndReadsTheAltitudeOnASurface) {
  auto heading_at = [](int64_t tenths) {
    Matrix34 m;
    int32_t c = 0, s = 0;
    fixed_cos_sin(&c, &s, static_cast<int32_t>(tenths * 65536 / 3600), 30);
    m.m[0][0] = c, m.m[1][0] = s;
    return cockpit_heading(m);
  };
  const std::pair<int, int> rows[] = {{0, 0}, {4, 0}, {6, 1}, {900, 90}, {1800, 180}, {2700, 270},
                                      {3594, 359}, {3596, 0}, {1234, 123}, {1236, 124}};
  for (auto [tenths, degrees] : rows) EXPECT_EQ(heading_at(tenths), degrees) << tenths;

  craft_->position.z = 1234;
  char line[kCaptionLength];
  cockpit_heading_line(line, craft_);
  EXPECT_EQ(std::string(line), std::string("HEADING: 000 REGION:") + region_name(&region_));
  region_.surface_kind = 7;
  cockpit_heading_line(line, craft_);
  EXPECT_EQ(std::string(line), std::string("HEADING: 000 REGION:") + region_name(&region_) + " ALTITUDE: 1234 MSL");
  region_.surface_kind = 0;
}

// A nose straight up or down, or a placement past it, reads no heading; the doubled sine
// does not leave 32 bits on the way. Past straight up, a doubled sine that wrapped would come
// out near 0, a level nose, and read the heading of the other rows: 180 for a nose turned back.
TEST_F(Captions, AVerticalNoseAtTheEdgeReadsHeadingZero) {
  int32_t sines[kSineTableEntries];
  std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines);
  fill_sine_table();
  constexpr int32_t kOne = int32_t{1} << 30, kHalf = int32_t{1} << 29;
  const struct {
    int32_t z, x, y;  // the nose's rows
    int heading;
  } rows[] = {
      {0, -kOne, 0, 180},  // level and turned back: the table is there to read a heading
      {kOne, 0, 0, 0},          {-kOne, 0, 0, 0},        {INT32_MAX, 0, 0, 0},     {INT32_MIN, 0, 0, 0},
      {INT32_MAX, -kOne, 0, 0}, {INT32_MIN, -kOne, 0, 0}, {INT32_MAX, kHalf, kHalf, 0},
      {0x60000000, -kHalf, -kHalf, 0}, {-0x60000000, -kOne, 0, 0},
  };
  for (const auto& row : rows) {
    Matrix34 m;
    m.m[2][0] = row.z;
    m.m[0][0] = row.x;
    m.m[1][0] = row.y;
    EXPECT_EQ(cockpit_heading(m), row.heading) << row.z << " " << row.x << " " << row.y;
  }
  std::copy(sines, sines + kSineTableEntries, g_sine_table);
}

// Two long names overrun the 128-character caption: it is cut.
TEST_F(Captions, LongCaptionsAreCut) {
  g_view_state = kViewExternal;
  g_external_view = kExternalStatic;
  DynamicObject* viewed = spawn("CARGO", Vec3{1000, 0, 0});
  DynamicObject* target = spawn("CARGO", Vec3{90000, 0, 0});
  object_set_target(viewed, target);
  g_view_object = viewed;
  char long_name[100];
  std::memset(long_name, 'N', sizeof long_name - 1);
  long_name[sizeof long_name - 1] = '\0';
  for (DynamicObject* o : {viewed, target}) o->script_text[kScriptDisplayName] = long_name;
  const std::string text = caption();
  for (DynamicObject* o : {viewed, target}) o->script_text[kScriptDisplayName] = nullptr;
  EXPECT_EQ(text.size(), size_t(kCaptionLength - 1));
  EXPECT_EQ(text.rfind("COCKPIT_VIEW_STATIC COCKPIT_VIEW_OF ", 0), 0u);
}

}  // namespace
