/*
 * Keeps one picture of palette indices in memory and brings it to the window through a streaming
 * texture. Drawing changes only the indices, and a present turns them into colours, so a palette
 * change shows at the next present. Under a headless driver an indexed present just takes a
 * snapshot, which is converted when the output is read; a direct-colour present writes the texture
 * at once. All of it works on one shared Display, whose texture is remade whenever a window is
 * attached or the size changes.
 */
#include "hostdisplay.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "host_sdl.h"
#include "hostconv.h"
#include "scripted_input.h"

namespace {

struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// The standard 16-colour text palette.
constexpr HostRgb kTextPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

// The pixels vector holds exactly width * height bytes, which every y * width + x below relies on;
// the texture, when there is one, has the same size. So a size change has to renew both.
struct Display {
  int width = kDisplayDefaultWidth;
  int height = kDisplayDefaultHeight;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kDisplayDefaultWidth * kDisplayDefaultHeight);
  std::array<HostRgb, 256> palette{};
  SDL_Window* window = nullptr;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture;
  // Headless, nobody sees a present: the picture and palette presented last are kept and
  // turned into the texture only when the output is read.
  std::vector<uint8_t> presented;
  std::array<HostRgb, 256> presented_palette{};
  bool pending = false;

  // Entries 16 to 255 stay black until a palette is set.
  Display() { std::copy(std::begin(kTextPalette), std::end(kTextPalette), palette.begin()); }
};

// Never destroyed: the SDL shutdown that runs at exit detaches the display, and it may run
// after a static's destructor would have.
Display& display() {
  static Display& d = *new Display;
  return d;
}

void make_texture() {
  Display& d = display();
  // A snapshot waiting from before may have the old size, while fill_texture reads width * height
  // bytes of it: 640 x 480 kept bytes would be overrun at 800 x 600.
  d.pending = false;
  d.texture.reset();
  if (!d.renderer) return;
  d.texture.reset(SDL_CreateTexture(d.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, d.width, d.height));
  SDL_RenderSetLogicalSize(d.renderer.get(), d.width, d.height);
}

}  // namespace

void host_display_attach(SDL_Window* window) {
  Display& d = display();
  // The old texture and renderer belong to the previous window and go before the new ones are
  // made.
  host_display_detach();
  d.window = window;
  // Any renderer will do; never wait for vsync. The software one works everywhere.
  d.renderer.reset(SDL_CreateRenderer(window, -1, 0));
  if (!d.renderer) d.renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  make_texture();
}

void host_display_detach() {
  Display& d = display();
  // Destroying a renderer frees its textures too, so the texture goes first; otherwise its deleter
  // would be given a dangling pointer. The picture and palette stay for the next window.
  d.texture.reset();
  d.renderer.reset();
  d.window = nullptr;
}

int host_display_width() { return display().width; }
int host_display_height() { return display().height; }
// The pointer holds until the next host_display_set_size, which may move the storage.
uint8_t* host_display_pixels() { return display().pixels.data(); }

uint8_t host_display_pixel(int x, int y) {
  const Display& d = display();
  if (x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
  return d.pixels[static_cast<size_t>(y) * d.width + x];
}

void host_display_set_size(int width, int height) {
  Display& d = display();
  d.width = std::clamp(width, 1, kDisplayMaxWidth);
  d.height = std::clamp(height, 1, kDisplayMaxHeight);
  d.pixels.assign(static_cast<size_t>(d.width) * d.height, 0);
  make_texture();
}

void host_display_set_palette(int first, int count, const HostRgb* entries) {
  Display& d = display();
  for (int i = 0; i < count; ++i) {
    const int index = first + i;
    // An index outside the palette is skipped but still uses up its entry: first -2 with count 4
    // sets entries 0 and 1 from entries[2] and entries[3].
    if (index >= 0 && index < 256) d.palette[index] = entries[i];
  }
}

// The index wraps, so 256 reads entry 0 and -1 reads entry 255.
HostRgb host_display_palette_entry(int index) { return display().palette[index & 255]; }

HostRgb host_text_palette_colour(int index) {
  return index >= 0 && index < 16 ? kTextPalette[index] : HostRgb{0, 0, 0};
}

void host_display_fill_rect(int x0, int y0, int x1, int y1, uint8_t color) {
  Display& d = display();
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, d.width - 1);
  y1 = std::min(y1, d.height - 1);
  // A rectangle wholly outside has its corners crossed by the clipping; going on would hand memset
  // a negative length, converted to a huge one.
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y <= y1; ++y)
    std::memset(&d.pixels[static_cast<size_t>(y) * d.width + x0], color, x1 - x0 + 1);
}

void host_display_copy_rect(int sx, int sy, int w, int h, int dx, int dy) {
  Display& d = display();
  // Clip the source, then the destination, moving both corners together.
  auto clip = [](int& a, int& b, int& len, int limit) {
    // What is cut from one start moves the other by as much: a = -3, b = 10, len = 8 becomes a =
    // 0, b = 13, len = 5. A start beyond the limit makes len negative, which the check after both
    // calls catches.
    if (a < 0) { b -= a; len += a; a = 0; }
    if (b < 0) { a -= b; len += b; b = 0; }
    len = std::min({len, limit - a, limit - b});
  };
  clip(sx, dx, w, d.width);
  clip(sy, dy, h, d.height);
  if (w <= 0 || h <= 0) return;
  auto row = [&](int y) { return &d.pixels[static_cast<size_t>(y) * d.width]; };
  // Rows moving up are copied from the top and rows moving down from the bottom, so that an
  // overlapped source row is read before it is overwritten. Overlap within a row is left to
  // memmove.
  if (dy <= sy) {
    for (int y = 0; y < h; ++y) std::memmove(row(dy + y) + dx, row(sy + y) + sx, w);
  } else {
    for (int y = h - 1; y >= 0; --y) std::memmove(row(dy + y) + dx, row(sy + y) + sx, w);
  }
}

void host_display_blit(const uint8_t* src, int w, int h, int pitch, int dx, int dy) {
  Display& d = display();
  if (!src) return;
  for (int y = 0; y < h; ++y) {
    const int ty = dy + y;
    if (ty < 0 || ty >= d.height) continue;
    // x0 and x1 are columns of the source: with dx = -3 the copy starts at its column 3 and lands
    // in image column 0.
    const int x0 = std::max(0, -dx);
    const int x1 = std::min(w, d.width - dx);
    if (x0 >= x1) continue;
    std::memcpy(&d.pixels[static_cast<size_t>(ty) * d.width + dx + x0],
                src + static_cast<size_t>(y) * pitch + x0, x1 - x0);
  }
}

namespace {

void fill_texture(const uint8_t* pixels, const std::array<HostRgb, 256>& palette) {
  Display& d = display();
  void* out = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(d.texture.get(), nullptr, &out, &pitch) != 0) return;
  // The palette is packed once per picture, with full alpha: {170, 85, 0} becomes 0xffaa5500.
  uint32_t argb[256];
  for (int i = 0; i < 256; ++i)
    argb[i] = 0xff000000u | (uint32_t(palette[i].r) << 16) | (uint32_t(palette[i].g) << 8) | palette[i].b;
  // SDL gives the pitch in bytes and the converter wants pixels; it may be wider than the picture.
  host_convert_8to32(pixels, d.width, static_cast<uint32_t*>(out), pitch / 4, d.width, d.height, argb);
  SDL_UnlockTexture(d.texture.get());
}

void show_texture() {
  Display& d = display();
  // Clearing also blanks the bars left by the logical size when window and picture differ in
  // shape.
  SDL_RenderClear(d.renderer.get());
  SDL_RenderCopy(d.renderer.get(), d.texture.get(), nullptr, nullptr);
  SDL_RenderPresent(d.renderer.get());
}

}  // namespace

void host_display_present() {
  // Called ahead of the window check, so it runs once per present even with no window.
  host_scripted_input_frame();
  Display& d = display();
  if (!d.renderer || !d.texture) return;
  if (host_sdl_headless()) {
    d.presented.assign(d.pixels.begin(), d.pixels.end());
    d.presented_palette = d.palette;
    d.pending = true;
    return;
  }
  fill_texture(d.pixels.data(), d.palette);
  show_texture();
}

void host_display_present_argb(const uint32_t* pixels, int width, int height, int pitch) {
  host_scripted_input_frame();
  Display& d = display();
  if (!d.renderer || !d.texture || !pixels) return;
  // Otherwise a later read would put an older indexed snapshot over this picture.
  d.pending = false;
  void* out = nullptr;
  int out_pitch = 0;
  if (SDL_LockTexture(d.texture.get(), nullptr, &out, &out_pitch) == 0) {
    const int w = std::min(width, d.width);
    for (int y = 0; y < d.height; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * out_pitch);
      // A locked texture need not hold its old contents, so every pixel is written. A 320 x 200
      // picture in a 640 x 480 texture gets 320 black pixels to its right in rows 0 to 199, and
      // rows 200 to 479 are all black.
      if (y < height && w > 0) {
        std::memcpy(dst, pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(w) * 4);
        std::fill(dst + w, dst + d.width, 0xff000000u);
      } else {
        std::fill(dst, dst + d.width, 0xff000000u);
      }
    }
    SDL_UnlockTexture(d.texture.get());
  }
  show_texture();
}

bool host_display_read_output(std::vector<uint32_t>* pixels, int* width, int* height) {
  Display& d = display();
  if (!d.renderer || !d.texture || !pixels) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(d.renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
  if (d.pending) {
    fill_texture(d.presented.data(), d.presented_palette);
    d.pending = false;
  }
  // Draw the last picture again without showing it, so that the read does not depend on what
  // a renderer keeps after a present.
  SDL_RenderClear(d.renderer.get());
  SDL_RenderCopy(d.renderer.get(), d.texture.get(), nullptr, nullptr);
  pixels->assign(static_cast<size_t>(w) * h, 0);
  // Read in output pixels: no logical scaling between the read rectangle and the output.
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(d.renderer.get(), &lw, &lh);
  SDL_RenderSetLogicalSize(d.renderer.get(), 0, 0);
  const int rc = SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                      pixels->data(), w * 4);
  // Restored before the result is checked, so that a failed read leaves later presents scaled as
  // before.
  SDL_RenderSetLogicalSize(d.renderer.get(), lw, lh);
  if (rc != 0) return false;
  // Drops the alpha byte: 0xffaa5500 is returned as 0x00aa5500.
  for (uint32_t& p : *pixels) p &= 0x00ffffffu;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

void host_desktop_mode(int* width, int* height, int* bits_per_pixel) {
  int w = kDisplayDefaultWidth, h = kDisplayDefaultHeight, bpp = 8;
  SDL_DisplayMode mode;
  if (host_sdl_video_init() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    w = mode.w;
    h = mode.h;
    // A 32-bit format without alpha gives 24 here and is raised to 32 below; a 15-bit one is
    // raised to 16.
    bpp = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // Formats with padding bits (32-bit pixels of 24 bits of colour) count as their full size.
    if (SDL_BYTESPERPIXEL(mode.format) * 8 > static_cast<Uint32>(bpp)) bpp = SDL_BYTESPERPIXEL(mode.format) * 8;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (bits_per_pixel) *bits_per_pixel = bpp;
}
