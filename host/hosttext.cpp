/*
 * Turns bytes into 8 by 13 pixel glyph masks with SDL_ttf and paints them into the host display's
 * one-byte pixels. The first call that needs a glyph opens the font through host_text_available,
 * which tries just once per process; each byte value is then rendered at its first use and kept in
 * g_text. Drawing reads the mask alone, so SDL_ttf's surfaces never outlive glyph(). The caches
 * have no lock, so calls must not overlap across threads.
 */
#include "hosttext.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "hostdisplay.h"

namespace {

// Where Debian's fonts-dejavu-core puts the monospace face.
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontEnv = "VORK_CONSOLE_FONT";

constexpr int kCellW = kHostTextMetrics.cell_width;
constexpr int kCellH = kHostTextMetrics.line_height;

// Windows-1252 code points for bytes 0x80-0x9f (0: no character).
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

// One glyph as a cell-sized mask.
using GlyphMask = std::array<std::array<uint8_t, kCellW>, kCellH>;

struct TextFont {
  // Set before the load is attempted, so a failed load is not repeated for each character.
  bool tried = false;
  std::unique_ptr<TTF_Font, FontDeleter> font;
  std::array<bool, 256> cached{};
  std::array<GlyphMask, 256> masks{};
};

TextFont g_text;

// Runs at exit. The font must be closed before TTF_Quit, and the reset leaves g_text's own
// destructor nothing to close afterwards.
void close_font() {
  g_text.font.reset();
  if (TTF_WasInit()) TTF_Quit();
}

// The largest size whose glyphs fit the cell.
TTF_Font* open_fitting(const std::string& file) {
  for (int pt = 16; pt >= 6; --pt) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), pt);
    // The first failure to open ends the search; smaller sizes of the same file are not tried.
    if (!f) return nullptr;
    int advance = 0;
    TTF_GlyphMetrics(f, 'M', nullptr, nullptr, nullptr, nullptr, &advance);
    if (TTF_FontHeight(f) <= kCellH && advance <= kCellW) return f;
    TTF_CloseFont(f);
  }
  return nullptr;
}

uint16_t code_point(unsigned char ch) {
  if (ch < 32 || ch == 127) return 0;
  // Byte 0x80 gives entry 0, 0x20AC (the euro sign); bytes from 0xa0 up equal their Latin-1 code
  // points and fall through.
  if (ch >= 0x80 && ch < 0xa0) return kCp1252High[ch - 0x80];
  return ch;
}

const GlyphMask* glyph(unsigned char ch) {
  if (!host_text_available()) return nullptr;
  if (!g_text.cached[ch]) {
    g_text.cached[ch] = true;
    GlyphMask& m = g_text.masks[ch];
    const uint16_t cp = code_point(ch);
    if (cp && TTF_GlyphIsProvided(g_text.font.get(), cp)) {
      SDL_Surface* s = TTF_RenderGlyph_Solid(g_text.font.get(), cp, SDL_Color{255, 255, 255, 255});
      if (s) {
        if (SDL_LockSurface(s) == 0) {
          const int bpp = s->format->BytesPerPixel;
          // A glyph's rows below the cell (the underscore's, a descender's last) go into its
          // last row: cut off, an underscore would read as a blank.
          for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < kCellW && x < s->w; ++x) {
              const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
              // SDL_ttf's solid glyphs are palette surfaces with index 0 as background, so a
              // nonzero byte is ink.
              if (*p) m[std::min(y, kCellH - 1)][x] = 1;
            }
          SDL_UnlockSurface(s);
        }
        SDL_FreeSurface(s);
      }
    }
  }
  return &g_text.masks[ch];
}

}  // namespace

HostTextMetrics host_text_metrics() { return kHostTextMetrics; }

bool host_text_available() {
  if (!g_text.tried) {
    g_text.tried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    std::atexit(close_font);
    const char* over = std::getenv(kFontEnv);
    g_text.font.reset(open_fitting(over && *over ? over : kDefaultFontFile));
  }
  return g_text.font != nullptr;
}

void host_text_draw_char(int x, int y, unsigned char ch, uint8_t fg, int bg) {
  // The corners are inclusive: x = 16 fills columns 16 to 23. This comes before the glyph lookup,
  // so a cell without a glyph still gets its background.
  if (bg >= 0) host_display_fill_rect(x, y, x + kCellW - 1, y + kCellH - 1, static_cast<uint8_t>(bg));
  const GlyphMask* m = glyph(ch);
  if (!m) return;
  const int w = host_display_width();
  const int h = host_display_height();
  uint8_t* pixels = host_display_pixels();
  for (int gy = 0; gy < kCellH; ++gy) {
    const int py = y + gy;
    if (py < 0 || py >= h) continue;
    for (int gx = 0; gx < kCellW; ++gx) {
      const int px = x + gx;
      // Clipped pixel by pixel, so a cell partly off the display draws its visible part.
      if (px >= 0 && px < w && (*m)[gy][gx]) pixels[static_cast<size_t>(py) * w + px] = fg;
    }
  }
}
