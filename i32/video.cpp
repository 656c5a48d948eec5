/*
 * Sets the video mode and carries the picture from back buffer to window, along with the palettes,
 * off-screen surfaces and direct drawing on the display. g_directdraw_in_use chooses between two
 * kinds of mode: those below 20 draw into g_dib, modes 20 to 22 into the emulated back surface in
 * g_dd. v_InitVideo has to run first, as it sizes the window, the display and the back buffer; a
 * frame then goes through v_SurfaceLock and v_BufferSwap. Drawing straight on the display raises
 * g_display_dirty, and v_PresentIfChanged shows the result. In the modes below 20 a new palette
 * also brings a blank back buffer, so a frame drawn before it is lost.
 */
#include "video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "console.h"
#include "host/hostdisplay.h"
#include "host/hostwindow.h"
#include "winmain.h"

// Both corners are inclusive, so v_MaxX is v_WinW - 1. set_geometry changes all six together.
int v_MinX = 0, v_MinY = 0, v_MaxX = 639, v_MaxY = 479, v_WinW = 640, v_WinH = 480;
int v_BitsPerPixel = 8;
int g_video_flag = 0;
// Goes up only at the end of an exclusive mode's setup, once the back surface exists.
int g_directdraw_in_use = 0;
// 1 only in the full-screen exclusive modes; mode 22, which is windowed, leaves it 0.
int g_directdraw_exclusive = 0;
// Entries 0 and 255 are the system's fixed black and white from the start: the range
// realisations never set them.
LogPaletteEntry g_logical_palette[256];
// Colours of the bitmap-section back buffer, from which show_palette feeds the window in those
// modes.
RgbQuad g_dib_colours[256];
namespace {
// The variable exists only to run this code at start-up. It must stay below both tables, because
// objects of one source file are initialised in the order they are defined. With PC_EXPLICIT the
// entry's low word is a hardware palette index, so {255, 0, 0} means entry 255 and not red.
const bool g_fixed_entries = [] {
  g_logical_palette[0] = {0, 0, 0, PC_EXPLICIT};
  g_logical_palette[255] = {255, 0, 0, PC_EXPLICIT};
  g_dib_colours[255] = {255, 255, 255, 0};
  return true;
}();
}  // namespace
// Counts palette realisations; while it is 0, show_palette leaves the window's colours alone.
int g_palette_generation = 0;
int g_surfaces_created = 0;
// Counts only the swaps that found a back buffer to show.
int g_buffer_swaps = 0;
// Devices registered here are released by win_ReleaseDirectDrawObjects, which also empties the
// slots.
VDeviceObject* g_k3d_device[2] = {nullptr, nullptr};
void* g_direct3d = nullptr;
namespace {
// What g_direct3d points at while an exclusive mode is set: the 3D library makes its own
// software device on the back buffer when it finds it.
int g_direct3d_marker = 0;
}  // namespace

// With display set, the surface stands for the window and its other fields stay unused: view_of
// and the size functions ask the host instead. Otherwise it owns 8-bit pixels in rows padded to 4
// bytes, and a copy of the palette taken when it was created.
struct VSurface {
  bool display = false;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;
  RgbQuad colours[256] = {};
};

namespace {

// ---- Mode list -----------------------------------------------------------------------------

enum class Need { None, Depth16, Size800, Size800Depth16, Size1024, Size1024Depth16, Size1152, Exclusive };

// One row of the mode table: need is what the desktop must offer for the mode to be listed, and
// windowed 0 asks for a window over the whole desktop.
struct ModeDef {
  int number, xres, yres, colres;
  const char* description;
  Need need;
  int windowed;
};

// The list is built in this order, so the first row heads it. Numbers carry meaning too:
// v_InitVideo treats 20 and above as exclusive modes, so a new bitmap-section mode needs a number
// below 20.
constexpr ModeDef kModes[] = {
    {1, 320, 200, 8, "320x200x8 Win32 DIBSection", Need::None, 1},
    {2, 512, 400, 8, "512x400x8 Win32 DIBSection", Need::None, 1},
    {5, 640, 400, 8, "640x400x8 Win32 DIBSection", Need::None, 1},
    {6, 640, 480, 8, "640x480x8 Win32 DIBSection", Need::None, 1},
    {3, 320, 200, 16, "320x200x16    Win32 DIBSection", Need::Depth16, 1},
    {4, 512, 400, 16, "512x400x16    Win32 DIBSection", Need::Depth16, 1},
    {7, 640, 400, 16, "640x400x16    Win32 DIBSection", Need::Depth16, 1},
    {8, 640, 480, 16, "640x480x16    Win32 DIBSection", Need::Depth16, 1},
    {9, 800, 600, 8, "800x600x8 Win32 DIBSection", Need::Size800, 1},
    {10, 800, 600, 16, "800x600x16    Win32 DIBSection", Need::Size800Depth16, 1},
    {11, 1024, 768, 8, "1024x768x8    Win32 DIBSection", Need::Size1024, 1},
    {12, 1024, 768, 16, "1024x768x16   Win32 DIBSection", Need::Size1024Depth16, 1},
    {13, 1152, 864, 8, "1152x864x8    Win32 DIBSection", Need::Size1152, 1},
    {20, 640, 480, 8, "640x480x8 DirectDraw fullscreen", Need::Exclusive, 0},
    {21, 640, 480, 16, "640x480x16    DirectDraw fullscreen", Need::Exclusive, 0},
    {22, 640, 480, 16, "640x480x16    DirectDraw windowed", Need::Exclusive, 1},
};
// Sizes g_nodes as well, so even a desktop that offers every mode has a node for each.
constexpr int kModeCount = static_cast<int>(std::size(kModes));

// The desktop that modes are measured against, read from the host or, with overridden set, given
// by a test.
struct Desktop {
  bool known = false;
  bool overridden = false;
  int width = 0, height = 0, bits = 0;
  int exclusive = 0;
};
Desktop g_desktop;

// The nodes live for the whole run.
v_modestruct g_nodes[kModeCount];
// Null means the list has yet to be built; setting it to null makes v_GetCapList build it again.
v_modestruct* g_mode_list = nullptr;

// A 1024x768 desktop at 8 bits is offered modes 1, 2, 5, 6, 9 and 11, and with exclusive set also
// 20 to 22. A 15-bit desktop does not count as deep.
bool mode_offered(Need need, const Desktop& d, int exclusive) {
  const bool deep = d.bits > 15;
  switch (need) {
    case Need::None: return true;
    case Need::Depth16: return deep;
    case Need::Size800: return d.width >= 800 && d.height >= 600;
    case Need::Size800Depth16: return d.width >= 800 && d.height >= 600 && deep;
    case Need::Size1024: return d.width >= 1024 && d.height >= 768;
    case Need::Size1024Depth16: return d.width >= 1024 && d.height >= 768 && deep;
    case Need::Size1152: return d.width >= 1152 && d.height >= 864;
    case Need::Exclusive: return exclusive != 0;
  }
  return false;
}

// ---- Back buffers --------------------------------------------------------------------------

struct BackBuffer {
  // An empty vector is how a missing buffer is told; there is no separate flag.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0, stride = 0, bytes_per_pixel = 1;
  bool exists() const { return !pixels.empty(); }
  void make(int w, int h, int bytes, int row_bytes) {
    width = w;
    height = h;
    bytes_per_pixel = bytes;
    stride = row_bytes;
    // Every byte becomes 0, so whatever was drawn before is gone. An image that fits the vector's
    // capacity stays in the same block.
    pixels.assign(static_cast<size_t>(stride) * h, 0);
  }
  void drop() {
    pixels.clear();
    // clear() alone would keep the memory reserved.
    pixels.shrink_to_fit();
  }
};

// The bitmap-section back buffer and its description (width, negated height, depth).
BackBuffer g_dib;
// A negative height is the Windows mark of a top-down bitmap, whose first row in memory is the top
// one. CreateDrawingSurface turns the sign back.
struct {
  int width = 640, height = -480, bits = 8;
} g_dib_desc;

// Objects of the exclusive modes, emulated: which exist, and the back surface's pixels.
struct ExclusiveObjects {
  bool object = false;   // the exclusive-mode interface
  bool primary = false;
  bool back = false;
  bool clipper = false;
  bool palette = false;
  BackBuffer back_surface;
};
ExclusiveObjects g_dd;

// The one surface that stands for the window; v_GetDisplayDC hands out its address to every
// caller.
VSurface g_display_surface = [] {
  VSurface s;
  s.display = true;
  return s;
}();

// Raised by drawing that goes straight to the display, and lowered when v_PresentIfChanged or
// v_BufferSwap shows the picture.
bool g_display_dirty = false;

// ---- Helpers -------------------------------------------------------------------------------

int row_bytes(int width, int bytes_per_pixel) { return (width * bytes_per_pixel + 3) & ~3; }

void set_geometry(int width, int height) {
  v_MinX = v_MinY = 0;
  v_MaxX = width - 1;
  v_MaxY = height - 1;
  v_WinW = width;
  v_WinH = height;
}

// Pixels of a surface or of the display.
struct PixelView {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

// The view holds bare pointers and copied sizes, so it is made for each draw and not kept:
// resizing the display or freeing the surface would leave it stale.
PixelView view_of(VSurface* s) {
  if (!s) return {};
  if (s->display) return {host_display_pixels(), host_display_width(), host_display_height(), host_display_width()};
  return {s->pixels.data(), s->width, s->height, s->stride};
}

// What the window shows of the palette: in the exclusive modes the palette entries themselves,
// whose first and last stay the system's black and white; in the bitmap-section modes the
// back buffer's colour table.
void show_palette(int first, int count) {
  if (g_palette_generation == 0) return;  // nothing realised yet: keep the console's colours
  HostRgb rgb[256];
  // The end is worked out before first is raised to 0, so a range that starts below 0 loses its
  // front and does not shift: first -5 with count 10 gives entries 0 to 4.
  const int end = std::min(first + count, 256);
  first = std::max(first, 0);
  for (int i = first; i < end; ++i) {
    if (g_directdraw_in_use && g_dd.palette) {
      const LogPaletteEntry& e = g_logical_palette[i];
      // The two fixed entries are written out because the logical palette holds an index at 255,
      // not a colour.
      rgb[i] = i == 0 ? HostRgb{0, 0, 0} : i == 255 ? HostRgb{255, 255, 255} : HostRgb{e.red, e.green, e.blue};
    } else {
      const RgbQuad& q = g_dib_colours[i];
      rgb[i] = HostRgb{q.red, q.green, q.blue};
    }
  }
  if (end > first) host_display_set_palette(first, end - first, rgb + first);
}

void mark_display() { g_display_dirty = true; }

// Points outside the display are dropped here, so v_Line can walk along a line that is partly off
// it.
void put_display_pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= host_display_width() || y >= host_display_height()) return;
  host_display_pixels()[static_cast<size_t>(y) * host_display_width() + x] = static_cast<uint8_t>(colour);
}

void blit(const PixelView& dst, int x, int y, const uint8_t* src, int src_pitch, int src_w, int src_h,
          int sx, int sy, int width, int height, bool transparent) {
  if (!dst.pixels || !src || width <= 0 || height <= 0) return;
  // Clip against the source, then the destination, moving both corners together.
  if (sx < 0) { x -= sx; width += sx; sx = 0; }
  if (sy < 0) { y -= sy; height += sy; sy = 0; }
  // A negative target corner moves the source along: x = -10 with width 50 and sx = 0 becomes x =
  // 0, sx = 10, width 40.
  if (x < 0) { sx -= x; width += x; x = 0; }
  if (y < 0) { sy -= y; height += y; y = 0; }
  // The width left is the smallest of what was asked for, what the source still has from sx and
  // what the target has from x. It can be zero or less when the areas do not meet, hence the
  // second test.
  width = std::min({width, src_w - sx, dst.width - x});
  height = std::min({height, src_h - sy, dst.height - y});
  if (width <= 0 || height <= 0) return;
  for (int r = 0; r < height; ++r) {
    const uint8_t* s = src + static_cast<size_t>(sy + r) * src_pitch + sx;
    uint8_t* d = dst.pixels + static_cast<size_t>(y + r) * dst.stride + x;
    if (!transparent) {
      // memmove and not memcpy, since a surface may be drawn onto itself and the two stretches of
      // a row may overlap.
      std::memmove(d, s, width);
    } else {
      // Colour 0 is the transparent one: where the source holds it, the target pixel stays.
      for (int i = 0; i < width; ++i)
        if (s[i]) d[i] = s[i];
    }
  }
}

// Null when the current kind of mode has no buffer, for instance before the first v_InitVideo;
// each caller tests for it.
const BackBuffer* current_back() {
  if (g_directdraw_in_use) return g_dd.back ? &g_dd.back_surface : nullptr;
  return g_dib.exists() ? &g_dib : nullptr;
}

BackBuffer* current_back_mut() { return const_cast<BackBuffer*>(current_back()); }

}  // namespace

// ---- Mode list -----------------------------------------------------------------------------

void v_SetDesktopForTest(int width, int height, int bits, int exclusive_available) {
  // The cached list is dropped as well, or v_GetCapList would go on returning modes for the
  // earlier desktop.
  g_desktop = Desktop{true, true, width, height, bits, exclusive_available};
  g_directdraw_available = exclusive_available;
  g_mode_list = nullptr;
}

// Builds the list on the first call and returns the same nodes afterwards, so callers may keep
// pointers to them until a test sets another desktop. It also fills g_desktop, which the mode
// change relies on.
v_modestruct* v_GetCapList() {
  if (g_mode_list) return g_mode_list;
  if (!g_desktop.overridden) {
    host_desktop_mode(&g_desktop.width, &g_desktop.height, &g_desktop.bits);
    g_desktop.known = true;
  }
  if (g_desktop.width < 640) i_fail("mimimum horizontal resolution (640) not supported by display");
  if (g_desktop.height < 480) i_fail("mimimum vertical resolution (480) not supported by display");
  if (g_desktop.bits < 8) i_fail("mimimum colour resolution (8bpp) not supported by display");
  // Read only while the list is built: a later change of g_directdraw_available does not add or
  // remove modes.
  const int exclusive = g_desktop.overridden ? g_desktop.exclusive : g_directdraw_available;
  v_modestruct* last = nullptr;
  int used = 0;
  for (const ModeDef& m : kModes) {
    if (!mode_offered(m.need, g_desktop, exclusive)) continue;
    // Nodes are taken from the front without gaps, so skipped modes cost none. Each is reset first
    // because a rebuild reuses them.
    v_modestruct* node = &g_nodes[used++];
    *node = v_modestruct{};
    std::snprintf(node->description, sizeof node->description, "%s", m.description);
    node->xres = m.xres;
    node->yres = m.yres;
    node->colres = m.colres;
    node->windowed = m.windowed;
    node->driver_mode_number = m.number;
    node->next = nullptr;
    if (last) last->next = node;
    else g_mode_list = node;
    last = node;
  }
  return g_mode_list;
}

int v_ProbeFullscreen() {
  // The exclusive modes are emulated by a window over the whole desktop, which every host can
  // make; a test desktop may say otherwise.
  return g_desktop.overridden ? g_desktop.exclusive : 1;
}

// ---- Mode changes --------------------------------------------------------------------------

v_modestruct* v_InitVideo(int mode) {
  // Lowered before anything else, because clearing the display and showing the palette behave
  // differently while it is set.
  g_directdraw_in_use = 0;
  // The host display has no fixed system entries to give up.
  int right = 639, bottom = 479, depth = 8;
  v_modestruct* list = v_GetCapList();
  if (!list) i_fail("cannot retrieve video modes");
  // The old mode's devices, back surface and flags go before the new mode creates its own.
  if (g_directdraw_available) {
    g_directdraw_exclusive = 0;
    g_directdraw_in_use = 0;
    win_ReleaseDirectDrawObjects();
  }
  // Mode 0 keeps the defaults, 640x480 at 8 bits, and returns the head of the list; that node's
  // own size is not applied.
  v_modestruct* node = list;
  if (mode != 0) {
    node = nullptr;
    for (v_modestruct* n = list; n; n = n->next)
      if (n->driver_mode_number == mode) node = n;
    if (!node) i_fail("v_InitVideo(): invalid video mode requested");
    right = node->xres - 1;
    bottom = node->yres - 1;
    depth = node->colres;
  }
  const int width = right + 1, height = bottom + 1;
  g_dib_desc.width = width;
  g_dib_desc.height = -height;
  g_dib_desc.bits = depth;
  v_BitsPerPixel = depth;
  set_geometry(width, height);

  // Mode 0 comes through here too, being below 20.
  if (mode < 20) {
    // A mode as large as the desktop gets a window over all of it; a smaller one only resizes the
    // client area of the present window.
    if (width == g_desktop.width && height == g_desktop.height) {
      v_FullscreenWindow();
    } else {
      host_set_client_size(g_main_window, width, height);
    }
    host_display_set_size(width, height);
    // Takes its size and depth from g_dib_desc, so the description has to be filled in before this
    // call.
    CreateDrawingSurface();
    v_ClearDisplay(0);
  } else {
    g_dd.object = true;
    g_directdraw_available = 1;
    if (!node->windowed) v_FullscreenWindow();
    v_ClearDisplay(0);
    g_directdraw_exclusive = node->windowed ? 0 : 1;
    g_direct3d = &g_direct3d_marker;
    if (!node->windowed) host_set_display_mode(g_main_window, width, height);
    host_display_set_size(width, height);
    g_dd.primary = true;
    g_dd.back = true;
    // These rows are not padded: 640 pixels at 16 bits take exactly 1280 bytes. Callers have to
    // step by the stride that v_SurfaceLock reports and not work it out themselves.
    g_dd.back_surface.make(width, height, depth / 8, width * (depth / 8));
    g_dd.clipper = true;
    // Without a palette object, as at 16 bits, show_palette falls back on g_dib_colours.
    if (depth == 8) g_dd.palette = true;
    g_directdraw_in_use = 1;
    // Needed again because v_FullscreenWindow set the geometry to its own client area, which is
    // the size of the desktop and not of the mode.
    set_geometry(width, height);
  }
  // Gives the resized display the colours realised earlier; before the first palette it does
  // nothing.
  show_palette(0, 256);
  i_ResetConsole();
  return node;
}

void CreateDrawingSurface() {
  // The new section takes the old one's memory: a fade realises a palette every frame.
  v_ClearSystemPalette();
  const int width = g_dib_desc.width;
  const int height = -g_dib_desc.height;
  // A depth below 8 would divide to 0, so at least one byte per pixel is taken.
  const int bytes = std::max(g_dib_desc.bits / 8, 1);
  if (width <= 0 || height <= 0) i_fail("CreateDrawingSurface(): could not create DIB");
  // Rows are rounded up to a multiple of 4 bytes, the rule for Windows bitmaps: 5 pixels at 8 bits
  // take 8 bytes, at 16 bits 12.
  g_dib.make(width, height, bytes, row_bytes(width, bytes));
}

void v_ClearSystemPalette() {
  // The host display maps every entry exactly: there is no system palette to flush.
}

// Destroys the main window and makes a borderless one in its place, with the geometry and console
// set to match. Returns 0 when the new window cannot be made, and g_main_window is then 0.
int v_FullscreenWindow() {
  // Raised before the window is destroyed, so that a WM_DESTROY handled inside that call can
  // already lower it. If the call fails no such message will come, and the flag is lowered at once
  // to keep the loop from waiting for it.
  g_window_being_replaced = 1;
  if (!host_destroy_window(g_main_window)) g_window_being_replaced = 0;
  while (g_window_being_replaced) {
    // The window's WM_DESTROY clears the flag; pump until it has.
    win_GetWinEvents();
    // With no window left there is nobody to send the message, so the wait ends here.
    if (!host_current_window()) g_window_being_replaced = 0;
  }
  g_main_window = 0;
  int dw = g_desktop.width, dh = g_desktop.height;
  HostWindowDesc desc{};
  desc.title = kWindowClassName;
  // Falls back on the standard window size when the desktop's has not been read.
  desc.client_width = dw > 0 ? dw : kWindowClientWidth;
  desc.client_height = dh > 0 ? dh : kWindowClientHeight;
  desc.fullscreen = true;
  desc.proc = i_WindowProc;
  const HWND window = host_create_window(desc);
  if (!window) return 0;
  g_main_window = window;
  g_display_dc = window;
  host_show_window(window);
  // The popup's client area is the desktop this layer read.
  if (g_desktop.width > 0 && g_desktop.height > 0) host_set_display_mode(window, g_desktop.width, g_desktop.height);
  // The geometry follows the client area the host really gave, which need not be what was asked
  // for. It is set before the clear, since v_ClearDisplay fills exactly v_MinX to v_MaxY.
  int w = 0, h = 0;
  host_client_size(window, &w, &h);
  set_geometry(w, h);
  i_ResetConsole();
  v_ClearDisplay(g_console.bg_color);
  return 1;
}

// ---- Back buffer access --------------------------------------------------------------------

int v_SurfaceLock(v_SurfaceDesc* desc) {
  if (!desc) return 0;
  // Tested before the back buffer flag, so a request with both flags ends here.
  if (desc->flags & VFLG_FRONTBUFFER) i_fail("frontbuffer LOCK not yet implemented");
  if (!(desc->flags & VFLG_BACKBUFFER)) return 0;
  // Emulated surfaces are never lost; without a back buffer there is nothing to lock.
  BackBuffer* back = current_back_mut();
  if (!back) return 0;
  desc->width = v_WinW;
  desc->height = v_WinH;
  desc->bytes_per_pixel = v_BitsPerPixel / 8;
  desc->stride = back->stride;
  // Points into the back buffer itself. Take the lock again after a mode change, or after a
  // palette realisation in the bitmap-section modes, since these replace the buffer.
  desc->pixels = back->pixels.data();
  // The caller writes width x height: never more than the buffer holds.
  desc->width = std::min(desc->width, back->width);
  desc->height = std::min(desc->height, back->height);
  return 1;
}

void v_ReleaseSurfaceLock(v_SurfaceDesc*) {
  // Emulated locks hold nothing.
}

void v_BufferSwap() {
  const BackBuffer* back = current_back();
  if (!back) return;
  ++g_buffer_swaps;
  // The window and the buffer can differ in size; only the part both have is shown.
  const int w = std::min(v_WinW, back->width);
  const int h = std::min(v_WinH, back->height);
  // The whole picture is presented below, so an earlier direct draw needs no present of its own.
  g_display_dirty = false;
  if (back->bytes_per_pixel == 2) {
    // Direct colour: 5-6-5 pixels shown as they are.
    std::vector<uint32_t> argb(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = back->pixels.data() + static_cast<size_t>(y) * back->stride;
      for (int x = 0; x < w; ++x) {
        // Two bytes make one pixel, the low byte first.
        const unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
        const unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // The top bits are repeated in the free low bits so that full intensity stays full: 31
        // gives 248 | 7 = 255, and green 63 gives 252 | 3 = 255. The pixel F800 becomes FFFF0000,
        // opaque red.
        argb[static_cast<size_t>(y) * w + x] =
            0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
      }
    }
    host_display_present_argb(argb.data(), w, h, w);
    return;
  }
  host_display_blit(back->pixels.data(), w, h, back->stride, 0, 0);
  host_display_present();
}

// Gives the back buffer wider rows, to check that drawing code steps by the stride. A value below
// the padded row length is raised to it, and the contents are cleared.
void v_SetBackBufferStrideForTest(int stride) {
  BackBuffer* back = current_back_mut();
  if (!back) return;
  back->make(back->width, back->height, back->bytes_per_pixel,
             std::max(stride, row_bytes(back->width, back->bytes_per_pixel)));
}

// In the exclusive modes the back surface is cleared whatever which says. In the others 2 means
// the back buffer and 1 the display. The fill goes byte by byte, so at 16 bits colour 0x12 makes
// pixels of 0x1212.
void v_BufferClear(int which, int colour) {
  if (g_directdraw_in_use) {
    if (g_dd.back) std::fill(g_dd.back_surface.pixels.begin(), g_dd.back_surface.pixels.end(), uint8_t(colour));
    return;
  }
  if (which == 2 && g_dib.exists()) std::fill(g_dib.pixels.begin(), g_dib.pixels.end(), uint8_t(colour));
  if (which == 1) v_ClearDisplay(colour);
}

void v_PresentIfChanged() {
  if (!g_display_dirty) return;
  g_display_dirty = false;
  host_display_present();
}

// ---- Palette -------------------------------------------------------------------------------

void winpal(const uint8_t* rgb, int factor) {
  g_logical_palette[0] = {0, 0, 0, PC_EXPLICIT};
  g_logical_palette[255] = {255, 0, 0, PC_EXPLICIT};
  g_dib_colours[0] = {0, 0, 0, 0};
  g_dib_colours[255] = {255, 255, 255, 0};
  // Entries 0 and 255 of the source are passed over, as the fixed ones are set above.
  for (int i = 1; i < 255; ++i) {
    // The product is cut to 8 bits, so with factor 4 components have to be 0 to 63: 63 gives 252,
    // but 64 would wrap to 0.
    const uint8_t r = static_cast<uint8_t>(rgb[3 * i] * factor);
    const uint8_t g = static_cast<uint8_t>(rgb[3 * i + 1] * factor);
    const uint8_t b = static_cast<uint8_t>(rgb[3 * i + 2] * factor);
    g_dib_colours[i] = {b, g, r, 0};
    // A black entry would merge with the fixed black and be remapped.
    if (r == 0 && g == 0 && b == 0) g_logical_palette[i] = {1, 1, 1, PC_NOCOLLAPSE};
    else g_logical_palette[i] = {r, g, b, PC_NOCOLLAPSE};
  }
}

// Here rgb begins with the colour of entry start, where winpal expects a table that begins at
// entry 0: with start 16, entry 16 takes bytes 0 to 2.
void winpal_range(int start, int count, const uint8_t* rgb, int factor) {
  for (int i = 0; i < count; ++i) {
    const int e = start + i;
    // Everything after this entry is out of range too, so the loop can end; an entry at or below 0
    // is only skipped, because later ones may still be valid.
    if (e >= 255) break;
    if (e <= 0) continue;
    const uint8_t r = static_cast<uint8_t>(rgb[3 * i] * factor);
    const uint8_t g = static_cast<uint8_t>(rgb[3 * i + 1] * factor);
    const uint8_t b = static_cast<uint8_t>(rgb[3 * i + 2] * factor);
    g_logical_palette[e] = {r, g, b, PC_NOCOLLAPSE};
    g_dib_colours[e] = {b, g, r, 0};
  }
}

void v_RealizePalette(const uint8_t* rgb) {
  if (!rgb) return;
  winpal(rgb, 4);
  if (!g_directdraw_in_use) CreateDrawingSurface();
  // Counted before the colours are shown, because show_palette does nothing while the count is 0;
  // the other way round, the very first palette would not appear.
  ++g_palette_generation;
  show_palette(0, 256);
}

// Changes only the given entries, but in the bitmap-section modes the back buffer is still
// replaced, and the window gets all 256 colours again.
void v_RealizePaletteRegion(int start, int count, const uint8_t* rgb) {
  if (!rgb) return;
  winpal_range(start, count, rgb, 4);
  if (!g_directdraw_in_use) CreateDrawingSurface();
  ++g_palette_generation;
  show_palette(0, 256);
}

// For components that are already 8 bits wide, hence factor 1. It does nothing in the exclusive
// modes.
void v_Realize8bitPalette(const uint8_t* rgb) {
  if (!rgb || g_directdraw_in_use) return;
  winpal(rgb, 1);
  CreateDrawingSurface();
  ++g_palette_generation;
  show_palette(0, 256);
}

uint32_t v_PaletteIndexToCOLORREF(int index, const uint8_t* palette) {
  if (!palette) return 0;
  index &= 255;
  // A COLORREF keeps red in the lowest byte: the 6-bit colour 63, 0, 0 gives 0x0000FC and 0, 0, 63
  // gives 0xFC0000.
  const uint32_t r = palette[3 * index] * 4u & 255, g = palette[3 * index + 1] * 4u & 255,
                 b = palette[3 * index + 2] * 4u & 255;
  return r | g << 8 | b << 16;
}

// Reads the logical palette and not g_dib_colours, so a black entry that winpal stored as 1, 1, 1
// comes out as 1, 1, 1. The order changes from red first to blue first.
void v_FillColourTable(RgbQuad* table) {
  if (!table) return;
  for (int i = 0; i < 256; ++i) {
    const LogPaletteEntry& e = g_logical_palette[i];
    table[i] = {e.blue, e.green, e.red, 0};
  }
}

// ---- Drawing surfaces ----------------------------------------------------------------------

void v_CreateDrawingSurface(VSurface** surface, uint8_t** pixels, int width, int height) {
  ++g_surfaces_created;
  const char* failure = g_directdraw_in_use ? "surface/CreateSurface(): DD Create Surface failed"
                                            : "v_CreateDrawingSurface(): CreateDIBSection failed";
  // The upper limit keeps the largest surface at 16384 x 16384 = 268435456 bytes.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) i_fail(failure);
  std::unique_ptr<VSurface> s(new (std::nothrow) VSurface);
  if (!s) i_fail(failure);
  s->width = width;
  s->height = height;
  s->stride = row_bytes(width, 1);
  s->pixels.assign(static_cast<size_t>(s->stride) * height, 0);
  v_FillColourTable(s->colours);
  // This address lies inside the surface and is good only until the surface is freed. The caller
  // owns the surface and ends it with v_FreeSurface.
  if (pixels) *pixels = s->pixels.data();
  if (surface) *surface = s.release();
}

void v_FreeSurface(VSurface* surface) {
  // The display surface is a static object and must not reach delete.
  if (!surface || surface->display) return;
  delete surface;
}

int v_SurfaceStride(const VSurface* s) { return s ? (s->display ? host_display_width() : s->stride) : 0; }
int v_SurfaceWidth(const VSurface* s) { return s ? (s->display ? host_display_width() : s->width) : 0; }
int v_SurfaceHeight(const VSurface* s) { return s ? (s->display ? host_display_height() : s->height) : 0; }

// Surfaces copy the palette when they are created, so after a palette change each one has to be
// brought up to date through this call. The display has no table of its own.
void v_SyncSurfacePalette(VSurface* surface) {
  if (!surface || surface->display || g_directdraw_in_use) return;
  v_FillColourTable(surface->colours);
}

const RgbQuad* v_SurfaceColourTable(const VSurface* surface) {
  return surface && !surface->display ? surface->colours : nullptr;
}

VSurface* v_GetDisplayDC() { return &g_display_surface; }
void v_ReleaseDisplayDC(VSurface*) {}

void v_DrawSurface(VSurface* destination, int x, int y, VSurface* source, int sx, int sy,
                   int width, int height, int flags) {
  // Negative sizes pass this test and are turned away inside blit.
  if (width == 0 || height == 0 || !destination || !source) return;
  const PixelView src = view_of(source);
  blit(view_of(destination), x, y, src.pixels, src.stride, src.width, src.height, sx, sy, width,
       height, (flags & VFLG_DRAW_TRANSPARENT) != 0);
  // Only a draw onto the window needs presenting; one between surfaces leaves the flag alone.
  if (destination->display) mark_display();
}

void v_DrawPixels(VSurface* destination, int x, int y, const uint8_t* pixels, int pitch, int width,
                  int height, int flags) {
  // A pitch below the width would make rows overlap in the caller's memory, so it is refused.
  if (width <= 0 || height <= 0 || !destination || !pixels || pitch < width) return;
  blit(view_of(destination), x, y, pixels, pitch, width, height, 0, 0, width, height,
       (flags & VFLG_DRAW_TRANSPARENT) != 0);
  if (destination->display) mark_display();
}

// Takes the window size of this moment; a later mode change does not resize the surface.
void v_CreateDisplaySurface(VSurface** surface, uint8_t** pixels) {
  v_CreateDrawingSurface(surface, pixels, v_WinW, v_WinH);
}

void v_ReleaseAllSurfaces() {}

// ---- Display primitives --------------------------------------------------------------------

void v_RectSolid(int left, int top, int right, int bottom, int colour) {
  const int w = host_display_width();
  const int h = host_display_height();
  // Corners may come in either order, and both belong to the rectangle.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // A pen on the window draws nothing outside it; the exclusive modes clamp the corners.
  if (!g_directdraw_in_use && (right < 0 || bottom < 0 || left >= w || top >= h)) return;
  // In the exclusive modes a rectangle wholly outside is pulled to the edge: on a display 640
  // wide, columns 700 to 800 become column 639.
  left = std::clamp(left, 0, w - 1);
  right = std::clamp(right, 0, w - 1);
  top = std::clamp(top, 0, h - 1);
  bottom = std::clamp(bottom, 0, h - 1);
  host_display_fill_rect(left, top, right, bottom, static_cast<uint8_t>(colour));
  mark_display();
}

void v_ClearDisplay(int colour) {
  v_RectSolid(v_MinX, v_MinY, v_MaxX, v_MaxY, colour);
  // Kept for v_FullscreenWindow, which clears its new window to this colour.
  g_console.bg_color = colour;
}

void v_Line(int x1, int y1, int x2, int y2, int colour) {
  // Bresenham along the major axis; like a pen, the line stops short of its end point.
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
  const int steps = std::max(dx, dy);
  int x = x1, y = y1;
  // From (0,0) to (4,2) err starts at 2 and loses 2 a step; each time it drops below 0, y moves on
  // and err regains 4. The points drawn are (0,0), (1,0), (2,1) and (3,1), and (4,2) is left out.
  // Equal end points draw nothing.
  int err = (dx >= dy ? dx : dy) / 2;
  for (int i = 0; i < steps; ++i) {
    put_display_pixel(x, y, colour);
    if (dx >= dy) {
      x += step_x;
      err -= dy;
      if (err < 0) {
        y += step_y;
        err += dx;
      }
    } else {
      y += step_y;
      err -= dx;
      if (err < 0) {
        x += step_x;
        err += dy;
      }
    }
  }
  mark_display();
}

void v_Point(int x, int y, int colour) {
  put_display_pixel(x, y, colour);
  mark_display();
}

// Each side starts where the one before stopped short, so the four lines close the frame and draw
// each corner of a normal rectangle once.
void v_Rect(int left, int top, int right, int bottom, int colour) {
  v_Line(left, top, right, top, colour);
  v_Line(right, top, right, bottom, colour);
  v_Line(right, bottom, left, bottom, colour);
  v_Line(left, bottom, left, top, colour);
  // A rectangle of one pixel has four sides of no length, which draw nothing, so its point is set
  // here.
  if (left == right && top == bottom) v_Point(left, top, colour);
}

int v_GetPoint(int x, int y) { return host_display_pixel(x, y); }

void v_ReadDisplay(int x, int y, int width, int height, uint8_t* out, int pitch) {
  // The pitch is the distance between rows of out; bytes past width in each row are not touched.
  if (!out || width <= 0 || height <= 0 || pitch < width) return;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) out[static_cast<size_t>(r) * pitch + c] = host_display_pixel(x + c, y + r);
}

// ---- Errors and release --------------------------------------------------------------------

namespace {

struct DxCode {
  uint32_t code;
  const char* name;
};

// Puts the number into the low half of a DirectDraw result code: dd(450) is 0x887601C2.
constexpr uint32_t dd(uint32_t n) { return 0x88760000u | n; }

// The first four are general Windows result codes, written out whole because they lack the
// DirectDraw prefix that dd() adds.
constexpr DxCode kDirectDrawCodes[] = {
    {0x80004005u, "GENERIC"}, {0x80070057u, "INVALIDPARAMS"}, {0x8007000Eu, "OUTOFMEMORY"},
    {0x80004001u, "UNSUPPORTED"}, {dd(5), "ALREADYINITIALIZED"}, {dd(10), "CANNOTATTACHSURFACE"},
    {dd(40), "CURRENTLYNOTAVAIL"}, {dd(55), "EXCEPTION"}, {dd(95), "INCOMPATIBLEPRIMARY"},
    {dd(100), "INVALIDCAPS"}, {dd(120), "INVALIDMODE"}, {dd(130), "INVALIDOBJECT"},
    {dd(145), "INVALIDPIXELFORMAT"}, {dd(150), "INVALIDRECT"}, {dd(160), "LOCKEDSURFACES"},
    {dd(170), "NO3D"}, {dd(212), "NOCOOPERATIVELEVELSET"}, {dd(225), "NOEXCLUSIVEMODE"},
    {dd(230), "NOFLIPHW"}, {dd(260), "NOOVERLAYHW"}, {dd(360), "OUTOFCAPS"},
    {dd(380), "OUTOFVIDEOMEMORY"}, {dd(387), "PALETTEBUSY"}, {dd(430), "SURFACEBUSY"},
    {dd(435), "CANTLOCKSURFACE"}, {dd(450), "SURFACELOST"}, {dd(540), "WASSTILLDRAWING"},
    {dd(562), "DIRECTDRAWALREADYCREATED"}, {dd(563), "NODIRECTDRAWHW"},
    {dd(564), "PRIMARYSURFACEALREADYEXISTS"}, {dd(565), "NOEMULATION"},
    {dd(568), "NOCLIPPERATTACHED"}, {dd(569), "NOHWND"}, {dd(570), "HWNDSUBCLASSED"},
    {dd(571), "HWNDALREADYSET"}, {dd(572), "NOPALETTEATTACHED"}, {dd(575), "NOBLTHW"},
    {dd(582), "NOTFLIPPABLE"}, {dd(584), "NOTLOCKED"}, {dd(590), "UNSUPPORTEDMODE"},
    {dd(591), "NOMIPMAPHW"},
};

constexpr DxCode kDirect3DCodes[] = {
    {dd(700), "BADMAJORVERSION"}, {dd(701), "BADMINORVERSION"}, {dd(705), "INVALID_DEVICE"},
    {dd(706), "INITFAILED"}, {dd(707), "DEVICEAGGREGATED"}, {dd(710), "EXECUTE_CREATE_FAILED"},
    {dd(711), "EXECUTE_DESTROY_FAILED"}, {dd(712), "EXECUTE_LOCK_FAILED"},
    {dd(713), "EXECUTE_UNLOCK_FAILED"}, {dd(714), "EXECUTE_LOCKED"}, {dd(715), "EXECUTE_NOT_LOCKED"},
    {dd(716), "EXECUTE_FAILED"}, {dd(717), "EXECUTE_CLIPPED_FAILED"}, {dd(720), "TEXTURE_NO_SUPPORT"},
    {dd(721), "TEXTURE_CREATE_FAILED"}, {dd(722), "TEXTURE_DESTROY_FAILED"},
    {dd(723), "TEXTURE_LOCK_FAILED"}, {dd(724), "TEXTURE_UNLOCK_FAILED"},
    {dd(725), "TEXTURE_LOAD_FAILED"}, {dd(726), "TEXTURE_SWAP_FAILED"}, {dd(727), "TEXTURE_LOCKED"},
    {dd(728), "TEXTURE_NOT_LOCKED"}, {dd(729), "TEXTURE_GETSURF_FAILED"},
    {dd(730), "MATRIX_CREATE_FAILED"}, {dd(731), "MATRIX_DESTROY_FAILED"},
    {dd(732), "MATRIX_SETDATA_FAILED"}, {dd(733), "MATRIX_GETDATA_FAILED"},
    {dd(734), "SETVIEWPORTDATA_FAILED"}, {dd(740), "MATERIAL_CREATE_FAILED"},
    {dd(741), "MATERIAL_DESTROY_FAILED"}, {dd(742), "MATERIAL_SETDATA_FAILED"},
    {dd(743), "MATERIAL_GETDATA_FAILED"}, {dd(744), "INVALIDPALETTE"},
    {dd(745), "ZBUFF_NEEDS_SYSTEMMEMORY"}, {dd(746), "ZBUFF_NEEDS_VIDEOMEMORY"},
    {dd(747), "SURFACENOTINVIDMEM"}, {dd(750), "LIGHT_SET_FAILED"}, {dd(760), "SCENE_IN_SCENE"},
    {dd(761), "SCENE_NOT_IN_SCENE"}, {dd(762), "SCENE_BEGIN_FAILED"}, {dd(763), "SCENE_END_FAILED"},
    {dd(770), "INBEGIN"}, {dd(771), "NOTINBEGIN"}, {dd(780), "NOVIEWPORTS"},
    {dd(781), "VIEWPORTDATANOTSET"}, {dd(782), "VIEWPORTHASNODEVICE"}, {dd(783), "NOCURRENTVIEWPORT"},
    {dd(735), "INVALIDCURRENTVIEWPORT"},
};

}  // namespace

// Returns constant text, never null, so the answer can go straight into a message and is not
// freed.
const char* v_GetDXErrorText(uint32_t code) {
  for (const DxCode& c : kDirectDrawCodes)
    if (c.code == code) return c.name;
  for (const DxCode& c : kDirect3DCodes)
    if (c.code == code) return c.name;
  return "UNKNOWN DD ERROR";
}

int v_DXErrorTableSize(int* directdraw_codes, int* direct3d_codes) {
  const int a = static_cast<int>(std::size(kDirectDrawCodes));
  const int b = static_cast<int>(std::size(kDirect3DCodes));
  if (directdraw_codes) *directdraw_codes = a;
  if (direct3d_codes) *direct3d_codes = b;
  return a + b;
}

void v_ddFail(const char* text, uint32_t code) {
  char message[512];
  // snprintf cuts a long text at 511 characters and always ends the string.
  std::snprintf(message, sizeof message, "%s: %s", text ? text : "", v_GetDXErrorText(code));
  i_fail(message);
}

// The primary flag can speak for the whole set, as v_InitVideo raises it along with the back
// surface and clipper and the release lowers them together.
bool v_HasDirectDrawObjects() { return g_dd.primary; }

// Can be called with nothing to release, since empty slots are skipped and the flags are merely
// lowered again. With the back flag down, current_back returns null for an exclusive mode, so
// locks and swaps do nothing until the next mode is set.
void win_ReleaseDirectDrawObjects() {
  for (VDeviceObject*& slot : g_k3d_device) {
    if (!slot) continue;
    // The slot is emptied before Release runs, so nothing called from there finds a device that is
    // going away.
    VDeviceObject* object = slot;
    slot = nullptr;
    if (object->Release) object->Release(object);
  }
  g_dd.primary = false;
  // In full screen the back buffer belongs to the primary's flip chain and goes with it.
  g_dd.back = false;
  g_dd.back_surface.drop();
  g_dd.clipper = false;
  g_dd.palette = false;
  // The 3D library looks at this pointer for an exclusive mode, so it must not outlive the back
  // buffer.
  g_direct3d = nullptr;
  g_dd.object = false;
}
