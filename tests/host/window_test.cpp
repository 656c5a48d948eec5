#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/host_sdl.h"
#include "host/hostdisplay.h"
#include "host/hostmsgbox.h"
#include "host/hosttext.h"
#include "host/hostwindow.h"
#include "host/scripted_input.h"
#include "tests/source_scan.h"

namespace {

std::vector<MSG> g_seen;

LRESULT record_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  g_seen.push_back(MSG{w, m, wp, lp});
  return host_def_window_proc(w, m, wp, lp);
}

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    window = host_create_window(HostWindowDesc{"test", 640, 480, false, record_proc});
    ASSERT_NE(window, 0u);
    host_reset_input();
  }
  void TearDown() override {
    if (host_window_exists(window)) host_destroy_window(window);
  }
  static void key(SDL_Scancode sc, bool down, Uint16 mod) {
    host_push_key_event(sc, down, mod);
  }
  // Every message now waiting, translated the way the game's pump does.
  static std::vector<MSG> drain() {
    std::vector<MSG> out;
    MSG m;
    while (host_peek_message(&m)) {
      out.push_back(m);
      host_translate_message(m);
    }
    return out;
  }
  HWND window = 0;
};

int scan_of(const MSG& m) { return static_cast<int>((static_cast<uint32_t>(m.lParam) >> 16) & 0xff); }

TEST_F(HostWindow, CreateSendsWmCreateAndGivesTheClientSize) {
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen[0].message, WM_CREATE);
  int w = 0, h = 0;
  host_client_size(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(host_create_window(HostWindowDesc{"second", 640, 480, false, record_proc}), 0u);
}

TEST_F(HostWindow, KeyEventsBecomeKeyAndCharacterMessages) {
  struct Expect {
    UINT message;
    int wparam;
    int scan;  // -1: not checked
  };
  struct Row {
    const char* name;
    std::vector<std::pair<SDL_Scancode, Uint16>> downs;  // pressed in order, with the mods
    std::vector<Expect> expect;
  } rows[] = {
      {"a", {{SDL_SCANCODE_A, 0}}, {{WM_KEYDOWN, 'A', 30}, {WM_CHAR, 'a', 30}}},
      {"shift a",
       {{SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}, {SDL_SCANCODE_A, KMOD_LSHIFT}},
       {{WM_KEYDOWN, VK_SHIFT, 42}, {WM_KEYDOWN, 'A', 30}, {WM_CHAR, 'A', 30}}},
      {"alt x",
       {{SDL_SCANCODE_LALT, KMOD_LALT}, {SDL_SCANCODE_X, KMOD_LALT}},
       {{WM_SYSKEYDOWN, VK_MENU, 56}, {WM_SYSKEYDOWN, 'X', 45}, {WM_SYSCHAR, 'x', 45}}},
      {"f10", {{SDL_SCANCODE_F10, 0}}, {{WM_SYSKEYDOWN, VK_F10, 68}}},
      // Grey and keypad keys give the same scan codes; Num Lock picks the virtual key.
      {"grey home", {{SDL_SCANCODE_HOME, 0}}, {{WM_KEYDOWN, VK_HOME, 71}}},
      {"keypad 7", {{SDL_SCANCODE_KP_7, 0}}, {{WM_KEYDOWN, VK_HOME, 71}}},
      {"keypad 7 num lock",
       {{SDL_SCANCODE_KP_7, KMOD_NUM}},
       {{WM_KEYDOWN, VK_NUMPAD0 + 7, 71}, {WM_CHAR, '7', 71}}},
      {"keypad divide", {{SDL_SCANCODE_KP_DIVIDE, 0}}, {{WM_KEYDOWN, VK_DIVIDE, 53}, {WM_CHAR, '/', 53}}},
      {"enter", {{SDL_SCANCODE_RETURN, 0}}, {{WM_KEYDOWN, VK_RETURN, 28}, {WM_CHAR, 13, 28}}},
      {"ctrl c",
       {{SDL_SCANCODE_LCTRL, KMOD_LCTRL}, {SDL_SCANCODE_C, KMOD_LCTRL}},
       {{WM_KEYDOWN, VK_CONTROL, 29}, {WM_KEYDOWN, 'C', 46}, {WM_CHAR, 3, 46}}},
      {"shift 1",
       {{SDL_SCANCODE_RSHIFT, KMOD_RSHIFT}, {SDL_SCANCODE_1, KMOD_RSHIFT}},
       {{WM_KEYDOWN, VK_SHIFT, 54}, {WM_KEYDOWN, '1', 2}, {WM_CHAR, '!', 2}}},
      {"caps lock a", {{SDL_SCANCODE_A, KMOD_CAPS}}, {{WM_KEYDOWN, 'A', 30}, {WM_CHAR, 'A', 30}}},
  };
  for (const Row& r : rows) {
    host_reset_input();
    for (auto [sc, mod] : r.downs) key(sc, true, mod);
    std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), r.expect.size()) << r.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, r.expect[i].message) << r.name << " #" << i;
      EXPECT_EQ(static_cast<int>(got[i].wParam), r.expect[i].wparam) << r.name << " #" << i;
      EXPECT_EQ(scan_of(got[i]), r.expect[i].scan) << r.name << " #" << i;
      EXPECT_EQ(got[i].lParam & (1 << 24), 0) << "the extended bit is never set";
    }
  }
}

TEST_F(HostWindow, HeldKeysAndKeyUps) {
  key(SDL_SCANCODE_UP, true, 0);
  key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  drain();
  EXPECT_EQ(host_async_key_state(VK_UP), 0x8000);
  EXPECT_EQ(host_async_key_state(VK_SHIFT), 0x8000);
  EXPECT_EQ(host_async_key_state(VK_DOWN), 0);
  host_forget_key_presses();  // read: from now on held only while down
  key(SDL_SCANCODE_UP, false, KMOD_LSHIFT);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_KEYUP);
  EXPECT_EQ(scan_of(got[0]), 72);
  EXPECT_NE(static_cast<uint32_t>(got[0].lParam) & 0x80000000u, 0u);
  EXPECT_EQ(host_async_key_state(VK_UP), 0);
  // Both shift keys report VK_SHIFT: it is held until the last of them goes up.
  key(SDL_SCANCODE_RSHIFT, true, KMOD_SHIFT);
  key(SDL_SCANCODE_LSHIFT, false, KMOD_RSHIFT);
  drain();
  EXPECT_EQ(host_async_key_state(VK_SHIFT), 0x8000);
  key(SDL_SCANCODE_RSHIFT, false, 0);
  drain();
  host_forget_key_presses();
  EXPECT_EQ(host_async_key_state(VK_SHIFT), 0);
}

// A key pressed since the reader last forgot the presses reads as held, however soon it went up
// again: a tap that comes and goes between two reads is seen once. A key still down stays held.
TEST_F(HostWindow, APressReadsHeldUntilThePressesAreForgotten) {
  key(SDL_SCANCODE_UP, true, 0);
  key(SDL_SCANCODE_UP, false, 0);
  key(SDL_SCANCODE_KP_5, true, 0);
  drain();
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(host_async_key_state(VK_UP), 0x8000) << "the tap, read " << read;
    EXPECT_EQ(host_async_key_state(VK_CLEAR), 0x8000) << read;
  }
  EXPECT_EQ(host_async_key_state(VK_DOWN), 0);
  EXPECT_EQ(host_key_presses(VK_UP), 1);
  key(SDL_SCANCODE_KP_5, true, 0);  // the keyboard's repeat of a held key is no press
  key(SDL_SCANCODE_UP, true, 0);
  key(SDL_SCANCODE_UP, false, 0);
  drain();
  EXPECT_EQ(host_key_presses(VK_UP), 2) << "two taps between two reads";
  EXPECT_EQ(host_key_presses(VK_CLEAR), 1);
  host_forget_key_presses();
  EXPECT_EQ(host_key_presses(VK_UP), 0);
  EXPECT_EQ(host_async_key_state(VK_UP), 0) << "once";
  EXPECT_EQ(host_async_key_state(VK_CLEAR), 0x8000) << "still down";
  key(SDL_SCANCODE_KP_5, false, 0);
  drain();
  EXPECT_EQ(host_async_key_state(VK_CLEAR), 0) << "its press was read";
  key(SDL_SCANCODE_UP, true, 0);
  key(SDL_SCANCODE_UP, false, 0);
  drain();
  host_reset_input();
  EXPECT_EQ(host_async_key_state(VK_UP), 0) << "the reset forgets the presses too";
}

TEST_F(HostWindow, MapVirtualKey) {
  struct {
    UINT code, type, expected;
  } rows[] = {
      {'A', MAPVK_VK_TO_CHAR, 'A'},         {'7', MAPVK_VK_TO_CHAR, '7'},
      {VK_NUMPAD0 + 7, MAPVK_VK_TO_CHAR, '7'}, {VK_OEM_MINUS, MAPVK_VK_TO_CHAR, '-'},
      {VK_UP, MAPVK_VK_TO_CHAR, 0},         {VK_F10, MAPVK_VK_TO_CHAR, 0},
      {VK_ESCAPE, MAPVK_VK_TO_CHAR, 27},    {'X', MAPVK_VK_TO_VSC, 45},
      {VK_F10, MAPVK_VK_TO_VSC, 68},        {71, MAPVK_VSC_TO_VK, VK_HOME},
      {72, MAPVK_VSC_TO_VK, VK_UP},         {42, MAPVK_VSC_TO_VK, VK_SHIFT},
      {54, MAPVK_VSC_TO_VK, VK_SHIFT},      {29, MAPVK_VSC_TO_VK, VK_CONTROL},
      {55, MAPVK_VSC_TO_VK, VK_MULTIPLY},   {300, MAPVK_VSC_TO_VK, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(host_map_virtual_key(r.code, r.type), r.expected) << r.code << "/" << r.type;
}

TEST_F(HostWindow, MouseAndCloseEvents) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 639;
  e.motion.y = 479;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[0].lParam, (479 << 16) | 639);
  EXPECT_EQ(got[1].message, WM_RBUTTONDOWN);
  EXPECT_EQ(got[2].message, WM_CLOSE);
  // The default handling of the close destroys the window, then the quit comes last.
  g_seen.clear();
  host_dispatch_message(got[2]);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].message, WM_DESTROY);
  EXPECT_FALSE(host_window_exists(window));
  host_post_quit_message(7);
  MSG m;
  ASSERT_TRUE(host_peek_message(&m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(host_peek_message(&m));
}

TEST_F(HostWindow, AltF4DoesNotClose) {
  key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  key(SDL_SCANCODE_F4, true, KMOD_LALT);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  for (const MSG& m : drain()) EXPECT_NE(m.message, WM_CLOSE);
}

// Alt down, then a close request without any F4: the desktop took the F4 of Alt+F4. The
// request comes as that key (down and up, Alt's bit set) and no close follows.
TEST_F(HostWindow, AltDownCloseNoF4GivesTheF4Key) {
  key(SDL_SCANCODE_LALT, true, KMOD_LALT);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  const std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(got[0].wParam, WPARAM(VK_MENU));
  EXPECT_EQ(got[1].message, WM_SYSKEYDOWN);
  EXPECT_EQ(got[1].wParam, WPARAM(VK_F4));
  EXPECT_EQ(scan_of(got[1]), 62);
  EXPECT_NE(got[1].lParam & (1 << 29), 0) << "context code: Alt held";
  EXPECT_EQ(got[2].message, WM_SYSKEYUP);
  EXPECT_EQ(got[2].wParam, WPARAM(VK_F4));
  EXPECT_EQ(host_async_key_state(VK_F4), 0);
  // Without Alt the request closes as ever.
  key(SDL_SCANCODE_LALT, false, 0);
  SDL_PushEvent(&e);
  const std::vector<MSG> plain = drain();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.back().message, WM_CLOSE);
}

TEST(HostDisplay, PaletteFillAndCopyStayInsideTheImage) {
  const HostRgb green = host_display_palette_entry(10);
  EXPECT_EQ(green.r, 85);
  EXPECT_EQ(green.g, 255);
  EXPECT_EQ(green.b, 85);
  const int w = host_display_width(), h = host_display_height();
  host_display_fill_rect(-5, -5, w + 5, h + 5, 0);
  host_display_fill_rect(w - 2, h - 2, w + 100, h + 100, 3);  // clipped corner
  EXPECT_EQ(host_display_pixel(w - 1, h - 1), 3);
  EXPECT_EQ(host_display_pixel(w - 3, h - 1), 0);
  host_display_fill_rect(10, 20, 10, 20, 7);
  host_display_copy_rect(0, 20, w, h - 20, 0, 0);  // up, overlapping
  EXPECT_EQ(host_display_pixel(10, 0), 7);
  host_display_copy_rect(0, 0, w, h, 0, 5);  // down, overlapping, clipped at the bottom
  EXPECT_EQ(host_display_pixel(10, 5), 7);
  host_display_copy_rect(-50, -50, 20, 20, 0, 0);  // entirely outside: nothing
  const uint8_t src[4] = {1, 2, 3, 4};
  host_display_blit(src, 2, 2, 2, w - 1, -1);  // only the pixel 3 lands
  EXPECT_EQ(host_display_pixel(w - 1, 0), 3);
  host_display_fill_rect(0, 0, w - 1, h - 1, 0);
}

// Whatever runs at exit may still use the display, however early it was registered.
TEST(HostDisplayDeathTest, OutlivesWhatRunsAtExit) {
  EXPECT_EXIT(
      {
        std::atexit([] {
          host_display_fill_rect(0, 0, 0, 0, 7);
          std::fprintf(stderr, "pixel %d\n", host_display_pixel(0, 0));
        });
        host_display_set_size(640, 480);  // the display's first use comes after
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "pixel 7");
}

TEST(HostText, DrawsInsideOneCell) {
  EXPECT_EQ(host_text_metrics().cell_width, 8);
  EXPECT_EQ(host_text_metrics().line_height, 13);
  if (!host_text_available()) GTEST_SKIP() << "console font not installed";
  // Each shows inside its cell: the underscore of a token name, whose glyph lies below the
  // font's height, and the descenders too.
  for (const char ch : {'W', '_', 'g', 'j', '|'}) {
    host_display_fill_rect(0, 0, 100, 100, 0);
    host_text_draw_char(16, 26, ch, 10, -1);
    int inside = 0, outside = 0;
    for (int y = 0; y <= 100; ++y)
      for (int x = 0; x <= 100; ++x) {
        if (host_display_pixel(x, y) == 0) continue;
        (x >= 16 && x < 24 && y >= 26 && y < 39) ? ++inside : ++outside;
      }
    EXPECT_GE(inside, ch == '_' ? 4 : 5) << ch;
    EXPECT_EQ(outside, 0) << ch;
  }
  host_text_draw_char(16, 26, ' ', 10, 4);  // opaque: the whole cell takes the background
  EXPECT_EQ(host_display_pixel(16, 26), 4);
  EXPECT_EQ(host_display_pixel(23, 38), 4);
  EXPECT_EQ(host_display_pixel(24, 38), 0);
  host_display_fill_rect(0, 0, 100, 100, 0);
}

TEST(HostText, MissingFontDrawsNothingAndDoesNotCrash) {
  EXPECT_EXIT(
      {
        setenv("VORK_CONSOLE_FONT", "no-such-font.ttf", 1);
        if (host_text_available()) std::exit(2);
        host_text_draw_char(0, 0, 'A', 10, -1);
        host_text_draw_char(-4, -4, 'A', 10, 3);
        std::exit(host_display_pixel(0, 0) == 3 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HostMessageBox, HeadlessGoesToStandardError) {
  ::testing::internal::CaptureStderr();
  host_message_box("FATAL ERROR:", "it broke");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FATAL ERROR: it broke\n");
}

}  // namespace

namespace {

// A full-screen window shows the picture scaled to the desktop; the cursor is placed by the
// picture's coordinates, the ones the mouse messages report.
TEST(HostWindowFullscreen, CursorPositionIsInThePicturesCoordinates) {
  const HWND window = host_create_window(HostWindowDesc{"full", 640, 480, true, record_proc});
  ASSERT_NE(window, 0u);
  SDL_Renderer* renderer = SDL_GetRenderer(host_sdl_window());
  int lw = 0, lh = 0, ww = 0, wh = 0;
  if (renderer) SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  SDL_GetWindowSize(host_sdl_window(), &ww, &wh);
  if (!renderer || lw == 0 || ww == lw) {
    host_destroy_window(window);
    GTEST_SKIP() << "the picture is not scaled here";
  }
  host_set_cursor_pos(window, 320, 240);
  int x = -1, y = -1;
  SDL_GetMouseState(&x, &y);  // window coordinates
  float lx = -1, ly = -1;
  SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
  EXPECT_NEAR(lx, 320, 1) << ww << "x" << wh;
  EXPECT_NEAR(ly, 240, 1);
  host_reset_input();
  host_destroy_window(window);
}

// A window under the headless drivers (the tests' dummy) is one nobody sees, which a scripted
// run of the game asks the host's public header about.
TEST_F(HostWindow, AWindowIsSeenButUnderTheHeadlessDrivers) {
  const char* driver = SDL_GetCurrentVideoDriver();
  ASSERT_NE(driver, nullptr);
  const std::string name = driver;
  EXPECT_EQ(host_window_seen(), name != "dummy" && name != "offscreen") << name;
}

// The press on the window that brings it to the front from another program's reaches the game:
// SDL drops a press that comes with the focus unless told to let it through.
TEST_F(HostWindow, ThePressThatBringsTheWindowToTheFrontReachesTheGame) {
  EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
}

// The SDL objects are the host layer's inside: the program's other layers reach SDL through the
// host's public headers only.
TEST(HostLayer, NoOtherLayerIncludesSdlOrTheHostsInside) {
  std::vector<std::string> found;
  for_each_source_match({"game", "screens", "i32", "raster", "ship", "zve", "k3d", "tools"}, "#include", 0,
                        std::regex(R"(#include\s*["<](host/host_sdl\.h|SDL2?/[^">]*)[">])"),
                        [&](const std::smatch& m) { found.push_back(m.str()); });
  EXPECT_EQ(found, std::vector<std::string>{});
}

// The host notes the game's marks and knows none of them: the game's header of their names holds
// each mark's text and the identifier that names it, and no file of the host holds either, in
// code or in comments, nor includes the header, nor quotes a state of its own. Only the word
// every state begins with is the host's: the mechanism writes out the marks that begin with it.
TEST(HostLayer, NamesNoStateOfTheGame) {
  std::ifstream in(std::string(VORK_SOURCE_DIR) + "/i32/state_marks.h");
  const std::string header{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> names{"state_marks.h"};
  const std::regex named(R"(\b(k(State|Mark)\w*|(state|mark)_\w+)\s*(\[\]|\())");
  for (auto m = std::sregex_iterator(header.begin(), header.end(), named); m != std::sregex_iterator(); ++m)
    if ((*m)[1] != "kStateWord") names.push_back((*m)[1]);
  const std::regex quoted(R"x("((state|mark) [^"]+)")x");
  for (auto m = std::sregex_iterator(header.begin(), header.end(), quoted); m != std::sregex_iterator(); ++m)
    names.push_back((*m)[1]);
  ASSERT_GT(names.size(), 40u) << header;
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const std::string pattern = std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    for_each_source_match({"host"}, name, 0, std::regex(R"(\b)" + pattern + R"((?!\w))"),
                          [&](const std::smatch& m, const std::string& file) { found.push_back(file + ": " + m.str()); });
  }
  // Nor a state of its own making, quoted.
  for_each_source_match({"host"}, "\"state ", 0, std::regex(R"("state [A-Za-z][^"\n]*)"),
                        [&](const std::smatch& m, const std::string& file) { found.push_back(file + ": " + m.str()); });
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
