// The software frame buffer, its row tables, the clip window and the 2D primitives.
#include "framebuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gfx_links.h"
#include "i32/console.h"
#include "palette.h"
#include "raster/lanes.h"
#include "raster/raster8.h"
#include "render/bitmap.h"
#include "render/renderstate.h"
#include "shell/game_main.h"

int g_screen_width = kScreenWidth;
int g_screen_height = kScreenHeight;
int g_screen_pitch = kScreenWidth;
int g_screen_centre_x = kScreenWidth / 2;
int g_screen_centre_y = kScreenHeight / 2;
uint8_t* g_frame_buffer = nullptr;
uint8_t* g_save_buffer = nullptr;
uint8_t* g_screen_rows[kRowTableEntries] = {};
uint8_t* g_save_rows[kRowTableEntries] = {};
ClipWindow g_clip_window = {0, kScreenWidth - 1, 0, kScreenHeight - 1};
SeeThroughSpan* g_see_through_spans = nullptr;
int g_see_through_count = 0;
int g_clip_line[4] = {};

namespace {

uint8_t* g_frame_block = nullptr;
PresentHook g_present_hook = nullptr;

bool buffer_open() { return g_frame_buffer != nullptr; }

RasterClip buffer_rect() { return {0, g_screen_width - 1, 0, g_screen_height - 1}; }

#if defined(__x86_64__)
// Columns lo to hi of rows top to bottom in one colour, 64 at a time, the last store masked.
VORK_TARGET_AVX512 void fill_rows_wide(int lo, int hi, int top, int bottom, uint8_t colour) {
  const __m512i v = _mm512_set1_epi8(static_cast<char>(colour));
  const int n = hi - lo + 1, whole = n / 64;
  const __mmask64 tail = n % 64 ? (__mmask64{1} << (n % 64)) - 1 : 0;
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = g_screen_rows[y] + lo;
    for (int k = 0; k < whole; ++k, p += 64) _mm512_storeu_si512(p, v);
    if (tail) _mm512_mask_storeu_epi8(p, tail, v);
  }
}
#endif

// The clip window as far as it lies inside the buffer: drawing never leaves the buffer even
// when a caller sets a window larger than it.
RasterClip safe_clip() {
  return raster_clip_intersect({g_clip_window.xmin, g_clip_window.xmax, g_clip_window.ymin, g_clip_window.ymax},
                               buffer_rect());
}

// Row y from x1 to x2 (either order), cut to the buffer's columns.
void fill_row(int x1, int x2, int y, uint8_t colour) {
  int lo = std::max(std::min(x1, x2), 0), hi = std::min(std::max(x1, x2), g_screen_width - 1);
  if (lo <= hi) std::memset(g_screen_rows[y] + lo, colour, size_t(hi - lo + 1));
}

}  // namespace

void gl_open() {
  g_span_tables_built = 0;
  g_screen_width = kScreenWidth;
  g_screen_height = kScreenHeight;
  g_screen_pitch = kScreenWidth;
  g_screen_centre_x = kScreenWidth / 2;
  g_screen_centre_y = kScreenHeight / 2;
  if (!g_frame_block) {
    g_frame_block = new (std::nothrow) uint8_t[kFrameBlockBytes];
    if (!g_frame_block) gfx_out_of_memory("gl", __LINE__);
    uintptr_t start = (reinterpret_cast<uintptr_t>(g_frame_block) + 3) & ~uintptr_t(3);
    g_frame_buffer = reinterpret_cast<uint8_t*>(start);
    g_save_buffer = g_frame_buffer + kFrameBufferBytes;
    std::memset(g_frame_buffer, 0, kFrameClearBytes);
    std::memset(g_save_buffer, 0, kFrameClearBytes);
  }
  for (int y = 0; y < kRowTableEntries; ++y) {
    g_screen_rows[y] = g_frame_buffer + y * g_screen_pitch;
    g_save_rows[y] = g_save_buffer + y * g_screen_pitch;
  }
}

void gl_close() {
  delete[] g_frame_block;
  g_frame_block = nullptr;
  g_frame_buffer = g_save_buffer = nullptr;
  std::fill(std::begin(g_screen_rows), std::end(g_screen_rows), nullptr);
  std::fill(std::begin(g_save_rows), std::end(g_save_rows), nullptr);
  gl_free_see_through_spans();
}

void gl_free_see_through_spans() {
  delete[] g_see_through_spans;
  g_see_through_spans = nullptr;
  g_see_through_count = 0;
}

void clip_set(int x0, int y0, int x1, int y1) { g_clip_window = {x0, x1, y0, y1}; }
void clip_save(ClipWindow* record) { *record = g_clip_window; }
void clip_restore(const ClipWindow* record) { g_clip_window = *record; }
void clip_reset() { g_clip_window = {0, g_screen_width - 1, 0, g_screen_height - 1}; }

void gl_span(int x1, int x2, int y, int colour) {
  if (!buffer_open() || y < 0 || y >= g_screen_height) return;
  fill_row(x1, x2, y, uint8_t(colour));
}

void gl_dither_span(int x1, int x2, int y, int colour) {
  if (!buffer_open() || y < 0 || y >= g_screen_height) return;
  int lo = std::min(x1, x2);
  int count = (std::abs(x2 - x1) + 1) / 2;
  int x = ((lo ^ y) & 1) ? lo + 1 : lo;
  uint8_t* row = g_screen_rows[y];
  for (int i = 0; i < count; ++i, x += 2)
    if (x >= 0 && x < g_screen_width) row[x] = uint8_t(colour);
}

int clip_line(int x1, int y1, int x2, int y2) {
  RasterClip c{g_clip_window.xmin, g_clip_window.xmax, g_clip_window.ymin, g_clip_window.ymax};
  int* l = g_clip_line;
  l[0] = x1, l[1] = y1, l[2] = x2, l[3] = y2;
  return raster_clip_line(c, l[0], l[1], l[2], l[3]);
}

namespace {

// Without the clip flag the caller promises lines inside the buffer; clipping to the buffer
// leaves such a line as it is and keeps a wrong one from writing outside.
RasterClip line_window(int clip) { return clip ? safe_clip() : buffer_rect(); }

void window_line(RasterClip c, int x1, int y1, int x2, int y2, int colour) {
  if (raster_clip_line(c, x1, y1, x2, y2)) return;
  raster_line(g_screen_rows, x1, y1, x2, y2, uint8_t(colour));
}

}  // namespace

void gl_line(int x1, int y1, int x2, int y2, int colour, int clip) {
  if (!buffer_open()) return;
  window_line(line_window(clip), x1, y1, x2, y2, colour);
}

void gl_draw_line(int x1, int y1, int x2, int y2, int colour, int clip) {
  gl_line(x1, y1, x2, y2, colour, clip);
}

void gl_draw_lines(const ScreenLine* lines, int count, int colour) {
  if (!buffer_open()) return;
  // The window is taken once and each line goes straight to the raster: kept lines come in
  // hundreds a frame.
  const RasterClip c = line_window(0);
  for (int k = 0; k < count; ++k) {
    int x1 = lines[k].x1, y1 = lines[k].y1, x2 = lines[k].x2, y2 = lines[k].y2;
    if (!raster_clip_line(c, x1, y1, x2, y2)) raster_line(g_screen_rows, x1, y1, x2, y2, uint8_t(colour));
  }
}

void gl_rect(int x1, int y1, int x2, int y2, int colour, int clip) {
  if (!buffer_open()) return;
  const RasterClip c = line_window(clip);
  window_line(c, x1, y1, x2, y1, colour);
  window_line(c, x1, y2, x2, y2, colour);
  window_line(c, x1, y1, x1, y2, colour);
  window_line(c, x2, y1, x2, y2, colour);
}

void gl_fill_rect(int x1, int y1, int x2, int y2, int colour, int clip) {
  if (!buffer_open()) return;
  // Every row is the same flat line, so the window cuts them all alike: cut once, then fill.
  const RasterClip c = clip ? safe_clip() : buffer_rect();
  const int lo = std::max(std::min(x1, x2), c.xmin), hi = std::min(std::max(x1, x2), c.xmax);
  if (lo > hi) return;
  const int top = std::max(y1, c.ymin), bottom = std::min(y2, c.ymax);
#if defined(__x86_64__)
  // A box's rows are short: whole stores in the wide lanes beat a call per row.
  if (lane_width() == 8) {
    fill_rows_wide(lo, hi, top, bottom, uint8_t(colour));
    return;
  }
#endif
  for (int y = top; y <= bottom; ++y) std::memset(g_screen_rows[y] + lo, uint8_t(colour), size_t(hi - lo + 1));
}

void gl_bracket_box(int x1, int y1, int x2, int y2, int colour, int clip) {
  if (!buffer_open()) return;
  int t = (x2 - x1) >> 5;
  if (t == 0) t = 1;
  // The window is taken once for the six strokes.
  const RasterClip c = line_window(clip);
  window_line(c, x1, y1, x1, y2, colour);
  window_line(c, x2, y1, x2, y2, colour);
  window_line(c, x1, y1, x1 + t, y1, colour);
  window_line(c, x2 - t, y1, x2, y1, colour);
  window_line(c, x1, y2, x1 + t, y2, colour);
  window_line(c, x2 - t, y2, x2, y2, colour);
}

namespace {

// The set bits of one mask row, leftmost first; empty halves and bytes cost one test.
template <typename Plot>
void plot_mask(uint32_t bits, Plot plot) {
  for (int half = 0; half < 2; ++half) {
    uint32_t h = (bits >> (16 - 16 * half)) & 0xFFFF;
    if (!h) continue;
    for (int byte = 0; byte < 2; ++byte) {
      uint32_t b = (h >> (8 - 8 * byte)) & 0xFF;
      if (!b) continue;
      for (int bit = 0; bit < 8; ++bit)
        if (b & (0x80u >> bit)) plot(half * 16 + byte * 8 + bit);
    }
  }
}

}  // namespace

void gl_bitmap32(int x, int y, int colour, const uint32_t* bitmap, int double_size) {
  if (!buffer_open() || !bitmap) return;
  if (x + 32 <= 0 || x >= g_screen_width) return;
  uint32_t column_mask = 0xFFFFFFFFu;
  if (x < 0) column_mask >>= -x;
  else if (x + 32 > g_screen_width) column_mask <<= x + 32 - g_screen_width;
  int n = int(bitmap[0]);
  const uint32_t* masks = bitmap + 1;
  uint8_t c = uint8_t(colour);
  if (!double_size) {
    int bottom = std::min(g_clip_window.ymax, g_screen_height - 1);
    int top = std::max(g_clip_window.ymin, 0);
    for (int i = 0; i < n; ++i) {
      int row = y + i;
      if (row > bottom) break;
      if (row < top) continue;
      uint8_t* line = g_screen_rows[row];
      plot_mask(masks[i] & column_mask, [&](int k) { line[x + k] = c; });
    }
  } else {
    for (int i = 0; i < n; ++i) {
      int row = y + 2 * i;
      uint32_t bits = masks[i] & column_mask;
      for (int r = row; r < row + 2; ++r) {
        if (r >= g_screen_height) return;
        if (r < 0) continue;
        uint8_t* line = g_screen_rows[r];
        // A doubled bitmap should lie inside the buffer; pixels past its edges are dropped.
        plot_mask(bits, [&](int k) {
          int px = x + 2 * k;
          if (px >= 0 && px < g_screen_width) line[px] = c;
          if (px + 1 >= 0 && px + 1 < g_screen_width) line[px + 1] = c;
        });
      }
    }
  }
}

void gl_clear(int colour) {
  if (!buffer_open()) return;
  // The rows are contiguous: one block fill covers them all.
  std::memset(g_frame_buffer, uint8_t(colour), size_t(g_screen_pitch) * size_t(g_screen_height));
}

namespace {
// The screen a present hook watches in place of the display.
std::vector<uint8_t> g_hook_screen;
}  // namespace

// A hook set anew watches a screen that starts black, as a display just opened.
void gl_set_present_hook(PresentHook hook) {
  g_present_hook = hook;
  g_hook_screen.clear();
}

namespace {

uint8_t* hook_screen() {
  g_hook_screen.resize(size_t(g_screen_width) * size_t(g_screen_height));
  return g_hook_screen.data();
}
}  // namespace

void gl_present() {
  if (!buffer_open()) return;
  if (g_present_hook) std::memcpy(hook_screen(), g_frame_buffer, size_t(g_screen_width) * size_t(g_screen_height));
  // The full-screen build flips between two buffers, so both receive the frame.
  int times = g_fullscreen_build ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    int ok = g_present_hook ? g_present_hook(g_frame_buffer, g_screen_width, g_screen_height)
                            : gfx_present_frame(g_frame_buffer, g_screen_width, g_screen_height);
    if (!ok) return;
  }
}

void gl_copy_see_through(uint8_t* pixels, int stride, int width, int height) {
  if (!buffer_open() || !pixels || !g_see_through_spans) return;
  const int frame_width = g_screen_width;
  const int rows = std::min(height, g_screen_height);
  const int columns = std::min(width, frame_width);
  // The runs ascend through the frame: the row is followed rather than divided out per run.
  int y = 0, row_start = 0;
  for (int i = 0; i < g_see_through_count; ++i) {
    const SeeThroughSpan& run = g_see_through_spans[i];
    if (run.length <= 0) continue;  // a bank marker: rows are addressed through the stride
    int at = run.offset, left = run.length;
    if (at < row_start) y = at / frame_width, row_start = y * frame_width;
    while (left > 0) {
      while (at - row_start >= frame_width) ++y, row_start += frame_width;
      if (y >= rows) break;
      const int x = at - row_start;
      const int piece = std::min(left, frame_width - x);
      if (x < columns)
        std::memcpy(pixels + size_t(y) * size_t(stride) + size_t(x), g_frame_buffer + at, size_t(std::min(piece, columns - x)));
      at += piece;
      left -= piece;
    }
  }
}

int gl_present_see_through() {
  if (!buffer_open()) return 0;
  if (g_present_hook) {
    gl_copy_see_through(hook_screen(), g_screen_width, g_screen_width, g_screen_height);
    return g_present_hook(g_hook_screen.data(), g_screen_width, g_screen_height);
  }
  return gfx_present_see_through();
}

namespace {

// dst[x] = src[x] wherever src[x] is not 0. The bridge lays its art over every frame, so the
// row goes eight pixels a word: a byte's mask is all ones when it is not 0.
void overlay_row(uint8_t* dst, const uint8_t* src, int width) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t s = 0, d = 0;
    std::memcpy(&s, src + x, 8);
    if (s == 0) continue;
    std::memcpy(&d, dst + x, 8);
    const uint64_t nonzero = (((s & kLow7) + kLow7) | s) & kHigh;
    const uint64_t mask = (nonzero >> 7) * 0xFF;
    d = (s & mask) | (d & ~mask);
    std::memcpy(dst + x, &d, 8);
  }
  for (; x < width; ++x)
    if (src[x]) dst[x] = src[x];
}

void copy_image(const Bitmap* bitmap, bool transparent) {
  if (!buffer_open() || !bitmap) return;
  // An image larger than the screen is cut to it rather than run past the rows.
  int rows = std::min(bitmap->height, g_screen_height);
  int width = std::min(bitmap->width, g_screen_width);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* src = bitmap->rows[size_t(y)];
    uint8_t* dst = g_screen_rows[y];
    if (!transparent) {
      std::memcpy(dst, src, size_t(std::max(width, 0)));
    } else {
      overlay_row(dst, src, width);
    }
  }
}

}  // namespace

void gl_put_image(const Bitmap* bitmap) { copy_image(bitmap, false); }
void gl_overlay_image(const Bitmap* bitmap) { copy_image(bitmap, true); }
void gl_overlay_image2(const Bitmap* bitmap, int) { copy_image(bitmap, true); }

Bitmap* gl_resample_image(int width, int height, Bitmap* bitmap) {
  if (!bitmap || bitmap->width < 1 || bitmap->height < 1) return nullptr;
  Bitmap* out = bitmap_create(width, height, bitmap->name, 4);
  if (!out) return nullptr;  // no picture of that size: the source stays with the caller
  std::vector<int> column_map(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) column_map[size_t(x)] = int((long long)x * bitmap->width / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bitmap->rows[size_t((long long)y * bitmap->height / height)];
    uint8_t* dst = out->rows[size_t(y)];
    for (int x = 0; x < width; ++x) dst[x] = src[column_map[size_t(x)]];
  }
  bitmap_free(bitmap);
  return out;
}

void gl_save_screen() {
  if (!buffer_open()) return;
  std::memcpy(g_save_buffer, g_frame_buffer, size_t(g_screen_width) * size_t(g_screen_height));
}

void gl_build_see_through_spans(const Bitmap* bitmap) {
  if (!buffer_open()) return;
  const int total = g_screen_width * g_screen_height;
  std::vector<SeeThroughSpan> runs;
  if (!bitmap) {
    runs.push_back({0, total, 0});
  } else {
    // The runs are found in the picture's own pixels, never past its end nor past the screen.
    const int count = std::min<long long>((long long)bitmap->width * bitmap->height, total);
    const uint8_t* p = bitmap->rows[0];
    for (int i = 0; i < count;) {
      if (p[i]) {
        ++i;
        continue;
      }
      int start = i;
      while (i < count && !p[i]) ++i;
      runs.push_back({start, i - start, start});
    }
  }
  std::vector<SeeThroughSpan> list;
  int bank = -1;
  for (const SeeThroughSpan& r : runs) {
    int start = r.offset, left = r.length;
    while (left > 0) {
      int b = start >> 16;
      if (b != bank) {
        list.push_back({b, 0, 0});
        bank = b;
      }
      int room = ((b + 1) << 16) - start;
      int len = std::min(left, room);
      list.push_back({start, len, start & 0xFFFF});
      start += len;
      left -= len;
    }
  }
  delete[] g_see_through_spans;
  g_see_through_spans = new (std::nothrow) SeeThroughSpan[list.size() ? list.size() : 1];
  if (!g_see_through_spans) gfx_out_of_memory("gl", __LINE__);
  std::copy(list.begin(), list.end(), g_see_through_spans);
  g_see_through_count = int(list.size());
  gl_save_screen();
}

void gl_shade_rect(int x1, int x2, int y1, int y2, int level) {
  if (!buffer_open() || level < 0 || level > 63) return;
  RasterClip r = raster_clip_intersect({x1, x2, y1, y2}, buffer_rect());
  raster_remap_rect(g_screen_rows, r, g_shade_table_b[level]);
}

void shade_window(int level) {
  if (!buffer_open()) return;
  if (level < 0 || level > 63) level = 63;
  raster_remap_rect(g_screen_rows, safe_clip(), g_brightness_table[level]);
}

void gl_shade_window(int level) { shade_window(level); }

void amap_blit(int dr0, int dr1, int dc0, int dc1, int sr0, int sr1, int sc0, int sc1,
               uint8_t* const* src_rows, int src_width, int src_height) {
  if (!buffer_open()) return;
  raster_scaled_blit(g_screen_rows, buffer_rect(), dr0, dr1, dc0, dc1, src_rows, src_width,
                     src_height, sr0, sr1, sc0, sc1);
}

void gl_stretch_image(int dr0, int dr1, int dc0, int dc1, int sr0, int sr1, int sc0, int sc1,
                      const Bitmap* bitmap) {
  if (!bitmap) return;
  amap_blit(dr0, dr1, dc0, dc1, sr0, sr1, sc0, sc1, bitmap->rows, bitmap->width, bitmap->height);
}

void gl_graphics_mode() {
  palette_fade_out();
  g_palette_region = nullptr;
  gfx_set_mode(25);
  static const uint8_t zeros[768] = {};
  palette_set_dacs(0, 256, zeros);
}

void gl_text_mode() {
  palette_fade_out();
  g_palette_region = nullptr;
  gfx_set_mode(3);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "gl_text_mode(): Screen mode set to %d\n", 3);
}

void gl_debug_key_a() {}
void gl_debug_key_b() {}
void gl_debug_mark() {}
void gl_unused() {}
