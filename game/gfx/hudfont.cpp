#include "hudfont.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "framebuffer.h"
#include "raster/lanes.h"

namespace {

// Character widths from code 32 (space) to code 95 ('_').
constexpr int kWidths5[64] = {
    2, 1, 3, 3, 1, 3, 3, 1, 2, 2, 3, 2, 2, 3, 1, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 2, 3, 2, 0,
};
constexpr int kWidths7[64] = {
    2, 1, 3, 3, 1, 3, 3, 1, 3, 3, 3, 2, 2, 4, 1, 3,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2, 4, 4, 4, 4,
    3, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 5, 4, 4,
    4, 4, 4, 4, 5, 4, 5, 5, 3, 3, 3, 0, 2, 3, 2, 0,
};
constexpr int kRows5[5][64] = {
  {
    0x00, 0x01, 0x05, 0x05, 0x00, 0x05, 0x02, 0x02, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x07, 0x02, 0x07, 0x07, 0x04, 0x07, 0x07, 0x07, 0x07, 0x07, 0x00, 0x00, 0x01, 0x00, 0x04, 0x07,
    0x00, 0x07, 0x06, 0x07, 0x06, 0x07, 0x07, 0x07, 0x05, 0x07, 0x01, 0x05, 0x04, 0x05, 0x09, 0x02,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x05, 0x05, 0x05, 0x05, 0x05, 0x07, 0x00, 0x03, 0x04, 0x03, 0x00,
  },
  {
    0x00, 0x01, 0x05, 0x07, 0x00, 0x01, 0x05, 0x02, 0x02, 0x01, 0x05, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x05, 0x06, 0x01, 0x01, 0x04, 0x04, 0x04, 0x01, 0x05, 0x05, 0x01, 0x01, 0x02, 0x07, 0x02, 0x01,
    0x00, 0x05, 0x05, 0x04, 0x05, 0x04, 0x04, 0x04, 0x05, 0x02, 0x01, 0x05, 0x04, 0x07, 0x0d, 0x05,
    0x05, 0x05, 0x05, 0x04, 0x02, 0x05, 0x05, 0x05, 0x05, 0x05, 0x01, 0x00, 0x02, 0x04, 0x01, 0x00,
  },
  {
    0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x02, 0x00, 0x02, 0x01, 0x07, 0x07, 0x00, 0x07, 0x00, 0x02,
    0x05, 0x02, 0x07, 0x07, 0x05, 0x07, 0x07, 0x01, 0x07, 0x07, 0x00, 0x00, 0x04, 0x00, 0x01, 0x02,
    0x00, 0x07, 0x06, 0x04, 0x05, 0x07, 0x06, 0x05, 0x07, 0x02, 0x01, 0x06, 0x04, 0x05, 0x0f, 0x05,
    0x07, 0x05, 0x07, 0x07, 0x02, 0x05, 0x05, 0x05, 0x02, 0x02, 0x02, 0x00, 0x02, 0x02, 0x01, 0x00,
  },
  {
    0x00, 0x00, 0x00, 0x07, 0x00, 0x04, 0x05, 0x00, 0x02, 0x01, 0x05, 0x02, 0x01, 0x00, 0x00, 0x04,
    0x05, 0x02, 0x04, 0x01, 0x07, 0x01, 0x05, 0x02, 0x05, 0x01, 0x01, 0x01, 0x02, 0x07, 0x02, 0x00,
    0x00, 0x05, 0x05, 0x04, 0x05, 0x04, 0x04, 0x05, 0x05, 0x02, 0x05, 0x05, 0x04, 0x05, 0x0b, 0x05,
    0x04, 0x05, 0x06, 0x01, 0x02, 0x05, 0x05, 0x07, 0x05, 0x02, 0x04, 0x00, 0x02, 0x01, 0x01, 0x00,
  },
  {
    0x00, 0x01, 0x00, 0x05, 0x00, 0x05, 0x07, 0x00, 0x01, 0x02, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04,
    0x07, 0x07, 0x07, 0x07, 0x01, 0x07, 0x07, 0x02, 0x07, 0x01, 0x00, 0x02, 0x01, 0x00, 0x04, 0x02,
    0x00, 0x05, 0x06, 0x07, 0x06, 0x07, 0x04, 0x07, 0x05, 0x07, 0x07, 0x05, 0x07, 0x05, 0x09, 0x02,
    0x04, 0x06, 0x05, 0x07, 0x02, 0x07, 0x02, 0x05, 0x05, 0x02, 0x07, 0x00, 0x03, 0x01, 0x03, 0x07,
  },
};
constexpr int kRows7[7][64] = {
  {
    0x00, 0x01, 0x05, 0x05, 0x00, 0x05, 0x02, 0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x06, 0x02, 0x06, 0x0e, 0x08, 0x0f, 0x06, 0x0f, 0x06, 0x06, 0x00, 0x00, 0x01, 0x00, 0x08, 0x06,
    0x00, 0x06, 0x0e, 0x06, 0x0e, 0x0f, 0x0f, 0x06, 0x09, 0x07, 0x01, 0x09, 0x08, 0x11, 0x09, 0x06,
    0x0e, 0x06, 0x0e, 0x06, 0x1f, 0x09, 0x11, 0x11, 0x05, 0x05, 0x07, 0x00, 0x03, 0x04, 0x03, 0x00,
  },
  {
    0x00, 0x01, 0x05, 0x07, 0x00, 0x01, 0x05, 0x01, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x09, 0x06, 0x09, 0x09, 0x08, 0x08, 0x08, 0x01, 0x09, 0x09, 0x01, 0x01, 0x02, 0x0f, 0x04, 0x09,
    0x00, 0x09, 0x09, 0x09, 0x09, 0x08, 0x08, 0x09, 0x09, 0x02, 0x01, 0x09, 0x08, 0x1b, 0x0d, 0x09,
    0x09, 0x09, 0x09, 0x09, 0x04, 0x09, 0x11, 0x11, 0x05, 0x05, 0x01, 0x00, 0x02, 0x04, 0x01, 0x00,
  },
  {
    0x00, 0x01, 0x05, 0x07, 0x00, 0x01, 0x05, 0x00, 0x04, 0x01, 0x05, 0x02, 0x00, 0x00, 0x00, 0x01,
    0x09, 0x02, 0x01, 0x01, 0x08, 0x08, 0x08, 0x01, 0x09, 0x09, 0x01, 0x01, 0x04, 0x0f, 0x02, 0x09,
    0x00, 0x09, 0x09, 0x08, 0x09, 0x08, 0x08, 0x08, 0x09, 0x02, 0x01, 0x0a, 0x08, 0x15, 0x0d, 0x09,
    0x09, 0x09, 0x09, 0x08, 0x04, 0x09, 0x11, 0x11, 0x05, 0x05, 0x01, 0x00, 0x02, 0x04, 0x01, 0x00,
  },
  {
    0x00, 0x01, 0x00, 0x05, 0x00, 0x02, 0x02, 0x00, 0x04, 0x01, 0x02, 0x07, 0x00, 0x0f, 0x00, 0x02,
    0x09, 0x02, 0x02, 0x06, 0x0a, 0x0e, 0x0e, 0x01, 0x06, 0x07, 0x00, 0x00, 0x08, 0x00, 0x01, 0x02,
    0x00, 0x0f, 0x0e, 0x08, 0x09, 0x0e, 0x0e, 0x0b, 0x0f, 0x02, 0x01, 0x0c, 0x08, 0x11, 0x0f, 0x09,
    0x0e, 0x09, 0x0e, 0x06, 0x04, 0x09, 0x11, 0x11, 0x02, 0x02, 0x02, 0x00, 0x02, 0x02, 0x01, 0x00,
  },
  {
    0x00, 0x00, 0x00, 0x07, 0x00, 0x04, 0x05, 0x00, 0x04, 0x01, 0x05, 0x02, 0x01, 0x00, 0x00, 0x04,
    0x09, 0x02, 0x04, 0x01, 0x0f, 0x01, 0x09, 0x02, 0x09, 0x01, 0x01, 0x01, 0x04, 0x0f, 0x02, 0x02,
    0x00, 0x09, 0x09, 0x08, 0x09, 0x08, 0x08, 0x09, 0x09, 0x02, 0x01, 0x0a, 0x08, 0x11, 0x0b, 0x09,
    0x08, 0x0d, 0x09, 0x01, 0x04, 0x09, 0x11, 0x15, 0x05, 0x02, 0x04, 0x00, 0x02, 0x01, 0x01, 0x00,
  },
  {
    0x00, 0x00, 0x00, 0x07, 0x00, 0x04, 0x05, 0x00, 0x02, 0x02, 0x00, 0x02, 0x01, 0x00, 0x00, 0x04,
    0x09, 0x02, 0x08, 0x09, 0x02, 0x09, 0x09, 0x02, 0x09, 0x01, 0x01, 0x01, 0x02, 0x0f, 0x04, 0x00,
    0x00, 0x09, 0x09, 0x09, 0x09, 0x08, 0x08, 0x09, 0x09, 0x02, 0x09, 0x09, 0x08, 0x11, 0x0b, 0x09,
    0x08, 0x0b, 0x09, 0x09, 0x04, 0x09, 0x0a, 0x15, 0x05, 0x02, 0x04, 0x00, 0x02, 0x01, 0x01, 0x00,
  },
  {
    0x00, 0x01, 0x00, 0x05, 0x00, 0x05, 0x07, 0x00, 0x01, 0x04, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04,
    0x06, 0x02, 0x0f, 0x0e, 0x02, 0x0e, 0x06, 0x02, 0x06, 0x0e, 0x00, 0x02, 0x01, 0x00, 0x08, 0x02,
    0x00, 0x09, 0x0e, 0x06, 0x0e, 0x0f, 0x08, 0x07, 0x09, 0x07, 0x06, 0x09, 0x0f, 0x11, 0x09, 0x06,
    0x08, 0x07, 0x09, 0x06, 0x04, 0x06, 0x04, 0x0a, 0x05, 0x02, 0x07, 0x00, 0x03, 0x01, 0x03, 0x07,
  },
};

// Character index: lower case (96 on) as upper case, then 0-63 from the space.
constexpr int char_index(char c) {
  int code = static_cast<signed char>(c);
  if (code >= 96) code -= 32;
  return (code - 32) & 63;
}

// Each glyph as the columns its rows ink, column 0 (the blank one) as bit 0, and in the last
// word the columns it takes (its width + 1); indexed by the character's byte.
constexpr int kAdvance = 7;
struct GlyphTable {
  uint64_t rows[256][8];
};
constexpr GlyphTable glyph_table(const int* widths, const int (*masks)[64], int height) {
  GlyphTable t{};
  for (int b = 0; b < 256; ++b) {
    const int c = char_index(static_cast<char>(b));
    for (int r = 0; r < height; ++r)
      for (int i = 0; i <= widths[c]; ++i)
        if ((masks[r][c] >> (widths[c] - i)) & 1) t.rows[b][r] |= uint64_t{1} << i;
    t.rows[b][kAdvance] = static_cast<uint64_t>(widths[c] + 1);
  }
  return t;
}
constexpr GlyphTable kGlyphs5 = glyph_table(kWidths5, kRows5, 5);
constexpr GlyphTable kGlyphs7 = glyph_table(kWidths7, kRows7, 7);

// Eight columns' bits as a word with 0xff in the memory byte of each set column, whatever the
// byte order, so that eight pixels take one masked store.
struct ByteMasks {
  uint64_t of[256];
};
constexpr ByteMasks byte_masks() {
  ByteMasks m{};
  for (int bits = 0; bits < 256; ++bits)
    for (int i = 0; i < 8; ++i)
      if ((bits >> i) & 1) m.of[bits] |= uint64_t{0xff} << (std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i);
  return m;
}
constexpr ByteMasks kByteMasks = byte_masks();

// Calls f(R) for each row R of a face of H rows, with R a constant.
template <int H, typename F>
inline void each_row(F&& f) {
  [&]<int... R>(std::integer_sequence<int, R...>) { (f(std::integral_constant<int, R>{}), ...); }(
      std::make_integer_sequence<int, H>{});
}

// The first glyph of a piece that reaches into the window from xmin on; *x becomes its column.
inline const char* first_in_window(const GlyphTable& glyphs, const char* p, int* x, int xmin) {
  for (; *p && *x < xmin; ++p) {
    const int a = static_cast<int>(glyphs.rows[static_cast<uint8_t>(*p)][kAdvance]);
    if (*x + a > xmin) break;
    *x += a;
  }
  return p;
}

// The first glyph of a piece that shows in the window, with its column in *x; null for none.
inline const char* piece_start(const GlyphTable& glyphs, const DrawFontPiece& piece, int xmin, int xmax, int* x) {
  if (!piece.text) return nullptr;
  *x = piece.x;
  const char* p = first_in_window(glyphs, piece.text, x, xmin);
  return *p && *x <= xmax ? p : nullptr;
}

// Whether a piece at column x takes a word of its own: none is open, or it starts back over the
// pending columns or more than `room` past the word's first.
inline bool own_word(bool open, int x, int x0, int filled, int room) {
  return !open || x < x0 + filled || x - x0 > room;
}

// The ink of the pieces, rows r0 to r1 of the face's H. Each row's columns gather in a word,
// laid down eight at a time once 56 are pending, a piece starts past them or the text ends: the
// per-glyph work is a shift and an or per row, and no store overlaps another.
// N, when not 0, is the count of pieces known where it is called (a lone text).
template <int H, int N>
void ink_text(const GlyphTable& glyphs, const DrawFontPiece* pieces, int n, int y, int r0, int r1, int xmin,
              int xmax, uint8_t ink) {
  if (N) n = N;
  const uint64_t ink8 = uint64_t{ink} * 0x0101010101010101u;
  uint8_t* rows[H] = {};
  for (int r = r0; r <= r1; ++r) rows[r] = g_screen_rows[y + r];
  uint64_t acc[H] = {};  // column bits from x0 on
  int x0 = 0, filled = 0;
  // Lays down the first `bytes` eights of columns of every row.
  auto lay = [&](int bytes) {
    for (int k = 0, cx = x0; k < bytes && cx <= xmax; ++k, cx += 8) {
      const bool whole = cx >= xmin && cx + 7 <= xmax;
      each_row<H>([&](auto R) {
        if (R < r0 || R > r1) return;
        unsigned bits = unsigned(acc[R] >> (8 * k)) & 0xff;
        if (!bits) return;
        uint8_t* row = rows[R];
        if (whole) {
          const uint64_t m = kByteMasks.of[bits];
          uint64_t v;
          std::memcpy(&v, row + cx, sizeof v);
          v = (v & ~m) | (ink8 & m);
          std::memcpy(row + cx, &v, sizeof v);
          return;
        }
        for (; bits; bits &= bits - 1) {
          const int px = cx + std::countr_zero(bits);
          if (px >= xmin && px <= xmax) row[px] = ink;
        }
      });
    }
  };
  bool open = false;
  for (int i = 0; i < n; ++i) {
    int x = 0;
    const char* p = piece_start(glyphs, pieces[i], xmin, xmax, &x);
    if (!p) continue;
    if (own_word(open, x, x0, filled, 56)) {
      if (open) lay((filled + 7) / 8);
      each_row<H>([&](auto R) { acc[R] = 0; });
      x0 = x;
      filled = 0;
      open = true;
    } else {
      filled = x - x0;
    }
    for (; *p; ++p) {
      const uint64_t* g = glyphs.rows[static_cast<uint8_t>(*p)];
      each_row<H>([&](auto R) { acc[R] |= g[R] << filled; });
      filled += static_cast<int>(g[kAdvance]);
      if (filled > 56) {
        lay(7);
        each_row<H>([&](auto R) { acc[R] >>= 56; });
        filled -= 56;
        x0 += 56;
        if (x0 > xmax) break;
      }
    }
  }
  if (open) lay((filled + 7) / 8);
}

#if defined(__x86_64__)
// Rows r0 to r1, each its 64 columns from x0 kept to the window, in a single masked store.
VORK_TARGET_AVX512 __attribute__((always_inline)) inline void lay_rows_wide(const uint64_t* columns, int x0, int y,
                                                                             int r0, int r1, int xmin, int xmax,
                                                                             __m512i ink) {
  int skip = 0;
  if (x0 < xmin) {
    skip = xmin - x0;
    if (skip >= 64) return;
    x0 = xmin;
  }
  const int room = xmax - x0 + 1;
  if (room <= 0) return;
  const uint64_t keep = room < 64 ? (uint64_t{1} << room) - 1 : ~uint64_t{0};
  for (int r = r0; r <= r1; ++r)
    if (const uint64_t bits = (columns[r] >> skip) & keep) _mm512_mask_storeu_epi8(g_screen_rows[y + r] + x0, bits, ink);
}

// Lays down a word of columns from x0 and empties it.
template <int H>
VORK_TARGET_AVX512 __attribute__((always_inline)) inline void flush_wide(uint64_t (&acc)[H], int x0, int y, int r0,
                                                                          int r1, int xmin, int xmax, __m512i ink) {
  uint64_t out[H];
  each_row<H>([&](auto R) { out[R] = acc[R], acc[R] = 0; });
  lay_rows_wide(out, x0, y, r0, r1, xmin, xmax, ink);
}

// The same ink as ink_text, 64 columns of a row at a time in the eight-lane registers.
template <int H, int N>
VORK_TARGET_AVX512 void ink_text_wide(const GlyphTable& glyphs, const DrawFontPiece* pieces, int n, int y,
                                      int r0, int r1, int xmin, int xmax, uint8_t ink) {
  if (N) n = N;
  const __m512i ink64 = _mm512_set1_epi8(static_cast<char>(ink));
  uint64_t acc[H] = {};  // column bits from x0 on, indexed only by constants to stay in registers
  int x0 = 0, filled = 0;
  bool open = false;
  for (int i = 0; i < n; ++i) {
    int x = 0;
    const char* p = piece_start(glyphs, pieces[i], xmin, xmax, &x);
    if (!p) continue;
    if (own_word(open, x, x0, filled, 58)) {
      if (open) flush_wide<H>(acc, x0, y, r0, r1, xmin, xmax, ink64);
      x0 = x;
      filled = 0;
      open = true;
    } else {
      filled = x - x0;
    }
    for (; *p; ++p) {
      const uint64_t* g = glyphs.rows[static_cast<uint8_t>(*p)];
      each_row<H>([&](auto R) { acc[R] |= g[R] << filled; });
      filled += static_cast<int>(g[kAdvance]);
      // A glyph is at most six columns: past 58 the next might not fit.
      if (filled > 58) {
        flush_wide<H>(acc, x0, y, r0, r1, xmin, xmax, ink64);
        x0 += filled;
        filled = 0;
        if (x0 > xmax) break;
      }
    }
  }
  if (open) flush_wide<H>(acc, x0, y, r0, r1, xmin, xmax, ink64);
}
#endif

// The ink of the pieces in the face of the font, rows r0 to r1 from y.
template <int N>
void ink_pieces(const DrawFontFace& face, const DrawFontPiece* pieces, int n, int y, int r0, int r1, int xmin,
                int xmax, uint8_t ink) {
#if defined(__x86_64__)
  if (lane_width() == 8) {
    if (face.height == 7)
      ink_text_wide<7, N>(kGlyphs7, pieces, n, y, r0, r1, xmin, xmax, ink);
    else
      ink_text_wide<5, N>(kGlyphs5, pieces, n, y, r0, r1, xmin, xmax, ink);
    return;
  }
#endif
  if (face.height == 7)
    ink_text<7, N>(kGlyphs7, pieces, n, y, r0, r1, xmin, xmax, ink);
  else
    ink_text<5, N>(kGlyphs5, pieces, n, y, r0, r1, xmin, xmax, ink);
}

// The clip window kept inside the buffer, and the rows r0 to r1 of a text at y inside it.
struct TextWindow {
  int xmin, xmax, r0, r1;
  bool empty() const { return r0 > r1 || xmin > xmax; }
};
TextWindow text_window(int y, int height) {
  const int ymin = std::max(g_clip_window.ymin, 0);
  const int ymax = std::min(g_clip_window.ymax, g_screen_height - 1);
  return {std::max(g_clip_window.xmin, 0), std::min(g_clip_window.xmax, g_screen_width - 1), std::max(ymin - y, 0),
          std::min(ymax - y, height - 1)};
}

}  // namespace

const DrawFontFace g_drawfont_small{kWidths5, kRows5, 5, 64};
const DrawFontFace g_drawfont_large{kWidths7, kRows7, 7, 64};

const DrawFontFace& drawfont_face(int font) {
  if (font == 0) font = 1;
  return (font & 1) ? g_drawfont_large : g_drawfont_small;
}

int drawfont_width(const char* text, int font) {
  if (!text) return 0;
  const DrawFontFace& face = drawfont_face(font);
  int width = 0;
  for (const char* p = text; *p; ++p) width += face.widths[char_index(*p)] + 1;
  return width;
}

uint32_t drawfont_glyph_row(char c, int font, int row) {
  const DrawFontFace& face = drawfont_face(font);
  if (row < 0 || row >= face.height) return 0;
  const GlyphTable& glyphs = face.height == 7 ? kGlyphs7 : kGlyphs5;
  return static_cast<uint32_t>(glyphs.rows[static_cast<uint8_t>(c)][row]);
}

void drawfont_text(const char* text, int x, int y, int flags, int font, int colour) {
  if (!text || !g_frame_buffer) return;
  const DrawFontFace& face = drawfont_face(font);
  // Only alignment and the background need the width; plain text is measured as it is drawn.
  const bool measured = flags & (kDrawFontCentreX | kDrawFontRight | kDrawFontBackground);
  const int width = measured ? drawfont_width(text, font) : 0;
  if (flags & kDrawFontCentreX)
    x -= width / 2;
  else if (flags & kDrawFontRight)
    x -= width;
  if (flags & kDrawFontCentreY)
    y -= face.height / 2;
  else if (flags & kDrawFontBottom)
    y -= face.height;

  const TextWindow w = text_window(y, face.height);
  if (w.empty() || x > w.xmax || (measured && x + width <= w.xmin)) return;
  const uint8_t ink = uint8_t(colour);

  // The background goes under the whole box first, then the ink on top.
  if (flags & kDrawFontBackground) {
    const int a = std::max(x, w.xmin), b = std::min(x + width - 1, w.xmax);
    for (int r = w.r0; r <= w.r1; ++r) std::memset(g_screen_rows[y + r] + a, uint8_t(colour >> 16), size_t(b - a + 1));
  }
  const DrawFontPiece piece{text, x};
  ink_pieces<1>(face, &piece, 1, y, w.r0, w.r1, w.xmin, w.xmax, ink);
}

void drawfont_texts(const DrawFontPiece* pieces, int count, int y, int font, int colour) {
  if (!pieces || count <= 0 || !g_frame_buffer) return;
  const DrawFontFace& face = drawfont_face(font);
  const TextWindow w = text_window(y, face.height);
  if (w.empty()) return;
  ink_pieces<0>(face, pieces, count, y, w.r0, w.r1, w.xmin, w.xmax, uint8_t(colour));
}
