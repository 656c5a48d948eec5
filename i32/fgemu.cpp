/*
 * Implements the fg calls by keeping their state (mode, colour, cursor, buffer handles, palette,
 * justification) in file-level variables and passing the drawing on to the video layer. Mode 25
 * has to be set before images are moved, because fg_setmode creates the work surface that the
 * image calls check for and that put_block draws through. A virtual buffer is first defined, then
 * opened; erase, paste, cut and the text merge then act on the one active buffer. Text drawn into
 * such a buffer takes a detour over a separate canvas, from which only the inked pixels are
 * copied.
 */
#include "fgemu.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "console.h"
#include "host/clock.h"
#include "input.h"
#include "video.h"

namespace {

// Starts as text mode, so an fg_setmode(3) before any graphics mode returns at once without
// touching the video layer.
int g_mode = 3;
int g_colour = 46;
int g_cursor_x = 0;
int g_cursor_y = 0;

int g_handles[kFgVirtualBuffers];  // -1 free, else its own number
virtual_buffer g_buffers[kFgVirtualBuffers];
int g_active = -1;
bool g_handles_ready = false;

std::vector<uint8_t> g_image_buffer;
bool g_have_image_buffer = false;

VSurface* g_work = nullptr;  // the image work surface, the mode's size
uint8_t* g_work_pixels = nullptr;

uint8_t g_dac[256 * 3];
bool g_dac_ready = false;

int g_xjust = -1;
int g_yjust = -1;
VSurface* g_canvas = nullptr;
uint8_t* g_canvas_pixels = nullptr;
int g_canvas_generation = 0;

// The table starts zeroed, and a 0 in slot 0 would read as handle 0 being defined. Filling it with
// -1 has to come before the first look at a handle, so both defined() and fg_vbdefine call this.
void ready_handles() {
  if (g_handles_ready) return;
  std::fill(std::begin(g_handles), std::end(g_handles), -1);
  g_handles_ready = true;
}

// The range is tested before the table is indexed, so -1 (no active buffer) and wild numbers
// simply give false.
bool defined(int handle) {
  ready_handles();
  return handle >= 0 && handle < kFgVirtualBuffers && g_handles[handle] == handle;
}

int mode_width() { return v_WinW; }
int mode_height() { return v_WinH; }

// Puts a block of caller memory on the display with its top-left corner at (x0, y0), through
// the work surface. Rows come top-down, or bottom-up when the image is stored that way; only
// what lies on the display is copied.
void put_block(const uint8_t* buffer, int width, int height, bool bottom_up, int x0, int y0,
               int flags) {
  const int stride = v_SurfaceStride(g_work);
  const int ww = v_SurfaceWidth(g_work), wh = v_SurfaceHeight(g_work);
  // Clips the block to the surface. With x0 = -10 and width 100, left is 0 and right is 90, so
  // each row copies 90 bytes starting at source column left - x0 = 10.
  const int left = std::max(x0, 0), top = std::max(y0, 0);
  const int right = std::min(x0 + width, ww), bottom = std::min(y0 + height, wh);
  if (left >= right || top >= bottom) return;
  for (int sy = top; sy < bottom; ++sy) {
    const int i = sy - y0;
    // For a bottom-up image of height 4, the topmost display row (i = 0) comes from stored row 3
    // and the lowest from row 0.
    const int row = bottom_up ? height - 1 - i : i;
    std::memcpy(g_work_pixels + static_cast<size_t>(sy) * stride + left,
                buffer + static_cast<size_t>(row) * width + (left - x0), right - left);
  }
  // Only the rectangle just filled is drawn, since the rest of the work surface still holds pixels
  // of earlier images.
  v_DrawSurface(v_GetDisplayDC(), left, top, g_work, left, top, right - left, bottom - top, flags);
}

}  // namespace

// ---- Modes, colour and cursor --------------------------------------------------------------

void fg_setmode(int mode) {
  if (mode == g_mode) return;
  // The full-screen build never leaves the graphics mode, so the last words of a shutdown are
  // drawn over the last picture.
  if (g_video_flag && g_mode == 25 && mode != 0) return;
  if (mode == 3) {
    v_InitVideo(0);
    g_mode = 3;
    return;
  }
  // Any other mode number is ignored, and g_mode keeps its value.
  if (mode != 25) return;
  v_InitVideo(g_video_flag ? 20 : 6);
  // Created after v_InitVideo, so that it takes the window size that holds then. It is made once
  // and kept through a change to text mode and back.
  if (!g_work) {
    v_CreateDrawingSurface(&g_work, &g_work_pixels, v_WinW, v_WinH);
    if (!g_work) i_fail("fg_setmode: create surface failed");
  }
  g_mode = 25;
}

int fg_getmode() { return g_mode; }
int fg_testmode(int mode, int) { return mode == 25 || mode == 3 ? 1 : 0; }
// An out-of-range colour becomes 0 and is not clamped: 256 gives 0, not 255.
void fg_setcolor(int colour) { g_colour = colour >= 0 && colour <= 255 ? colour : 0; }
int fg_getcolor() { return g_colour; }

void fg_move(int x, int y) {
  g_cursor_x = x;
  g_cursor_y = y;
}

int fg_getxpos() { return g_cursor_x; }
int fg_getypos() { return g_cursor_y; }
int fg_getmaxx() { return v_MaxX; }
int fg_getmaxy() { return v_MaxY; }

// ---- Drawing on the display ----------------------------------------------------------------

void fg_rect(int minx, int maxx, int miny, int maxy) { v_RectSolid(minx, miny, maxx, maxy, g_colour); }
// The argument order changes here: fg passes both x extents and then both y extents, the video
// layer two corners.
void fg_box(int minx, int maxx, int miny, int maxy) { v_Rect(minx, miny, maxx, maxy, g_colour); }

// The end point becomes the new cursor, so a run of calls draws a connected line.
void fg_draw(int x, int y) {
  v_Line(g_cursor_x, g_cursor_y, x, y, g_colour);
  fg_move(x, y);
}

void fg_point(int x, int y) { v_Point(x, y, g_colour); }

// The callers draw with the result later, so it is the pixel's palette index.
int fg_getpixel(int x, int y) { return v_GetPoint(x, y); }

// ---- Virtual buffers -----------------------------------------------------------------------

void fg_vbinit() {}

// Takes the lowest free handle, so a number given back by fg_vbundef is handed out again. Only the
// pointer is stored: the caller's memory has to outlive the handle.
int fg_vbdefine(uint8_t* buffer, int width, int height) {
  ready_handles();
  if (width <= 0 || height <= 0 || !buffer) return -1;
  for (int h = 0; h < kFgVirtualBuffers; ++h) {
    if (g_handles[h] != -1) continue;
    g_handles[h] = h;
    // DibWidth for a width of 100 is (12 + 1) * 8 = 104; a width of 640 gives 648, as an exact
    // multiple of 8 still moves up to the next one.
    g_buffers[h] = virtual_buffer{buffer, width, height, (width / 8 + 1) * 8, 0};
    return h;
  }
  return -1;
}

void fg_vbundef(int handle) {
  if (!defined(handle)) return;
  g_handles[handle] = -1;
  g_buffers[handle] = virtual_buffer{};
  // Closing the active buffer along with its handle keeps later calls from reaching a descriptor
  // that has been cleared.
  if (g_active == handle) g_active = -1;
}

// A bad handle also closes the buffer that was open, so a caller that ignores the -1 draws its
// next text on the display and not in the previous buffer.
int fg_vbopen(int handle) {
  if (!defined(handle)) {
    g_active = -1;
    return -1;
  }
  g_active = handle;
  return 0;
}

void fg_vbclose() { g_active = -1; }

int fg_vbactive() { return g_active; }

const virtual_buffer* fg_vbdesc(int handle) { return defined(handle) ? &g_buffers[handle] : nullptr; }

void fg_erase() {
  if (!defined(g_active)) return;
  const virtual_buffer& vb = g_buffers[g_active];
  // Rows in the caller's memory lie width bytes apart without padding; DibWidth plays no part in
  // their layout.
  std::memset(vb.UserPtr, 0, static_cast<size_t>(vb.width) * vb.height);
}

void fg_vbpaste(int minx, int maxx, int miny, int maxy, int x, int y) {
  if (minx == maxx || miny == maxy) return;
  if (g_active == -1) i_fail("fgemu/copy_to_vb(): display as source");
  if (!defined(g_active)) return;
  const virtual_buffer& vb = g_buffers[g_active];
  // The block is kept inside the buffer: its rows are never read past their end.
  minx = std::max(minx, 0);
  miny = std::max(miny, 0);
  // The extents are inclusive. In a buffer 100 wide, minx 90 and maxx 120 ask for 31 columns, and
  // vb.width - minx cuts that to 10.
  const int bw = std::min({maxx - minx + 1, vb.DibWidth, vb.width - minx});
  const int bh = std::min({maxy - miny + 1, vb.height, vb.height - miny});
  if (bw <= 0 || bh <= 0) return;
  VSurface* temp = nullptr;
  uint8_t* pixels = nullptr;
  // The temporary surface is as large as the whole buffer, so the clipped block fits at its
  // top-left corner. It lives for this call only and is freed after the draw.
  v_CreateDrawingSurface(&temp, &pixels, vb.DibWidth, vb.height);
  const int stride = v_SurfaceStride(temp);
  for (int i = 0; i < bh; ++i)
    std::memcpy(pixels + static_cast<size_t>(i) * stride,
                vb.UserPtr + static_cast<size_t>(miny + i) * vb.width + minx, bw);
  // y names the bottom row of the block: 10 rows at y = 99 start at row 90.
  v_DrawSurface(v_GetDisplayDC(), x, y - (bh - 1), temp, 0, 0, bw, bh, VFLG_DRAW_OPAQUE);
  v_FreeSurface(temp);
}

void fg_vbcut(int minx, int maxx, int miny, int maxy, int x, int y) {
  if (minx == maxx || miny == maxy || !defined(g_active)) return;
  const virtual_buffer& vb = g_buffers[g_active];
  const int bw = maxx - minx + 1, bh = maxy - miny + 1;
  if (bw <= 0 || bh <= 0) return;
  // The block's lower-left corner goes to (x, y) of the buffer; what falls outside is dropped.
  const int top = y - (bh - 1);
  for (int i = 0; i < bh; ++i) {
    const int row = top + i;
    if (row < 0 || row >= vb.height) continue;
    // Columns are clipped on the buffer's side. With x = -3 and a block 10 wide, c0 is 3 and c1 is
    // 10, so seven pixels read from minx + 3 land in column 0 onwards; with x = 95 in a buffer 100
    // wide, c1 is 5.
    const int c0 = std::max(0, -x), c1 = std::min(bw, vb.width - x);
    if (c0 >= c1) continue;
    v_ReadDisplay(minx + c0, miny + i, c1 - c0, 1, vb.UserPtr + static_cast<size_t>(row) * vb.width + x + c0,
                  c1 - c0);
  }
}

// ---- Images --------------------------------------------------------------------------------

void fg_getimage(uint8_t* buffer, int width, int height) {
  // The work surface is not read here; its presence only shows that the graphics mode has been
  // set.
  if (!g_work) i_fail("fgemu/getimage(): no bufDC!");
  if (!buffer || width <= 0 || height <= 0) return;
  // Fewer rows and columns may be read than asked for, but rows in the buffer stay width bytes
  // apart.
  const int rows = std::min(height, mode_height());
  const int columns = std::min(width, mode_width());
  for (int i = 0; i < rows; ++i)
    v_ReadDisplay(g_cursor_x, g_cursor_y - height + 1 + i, columns, 1,
                  buffer + static_cast<size_t>(i) * width, columns);
  // The display was read from the top down. The flip leaves the rows bottom-up, the order in which
  // fg_putimage and fg_drwimage expect them.
  fg_invert(buffer, width, rows);
}

void fg_putimage(const uint8_t* buffer, int width, int height) {
  if (width == 0 || height == 0) return;
  if (!g_work) i_fail("fgemu/putimage(): no bufDC!");
  if (!buffer || width < 0 || height < 0) return;
  // The cursor marks the lower-left corner: with the cursor at y = 199, an image 50 high covers
  // rows 150 to 199.
  put_block(buffer, width, height, true, g_cursor_x, g_cursor_y - height + 1, VFLG_DRAW_OPAQUE);
}

void fg_drwimage(const uint8_t* buffer, int width, int height) {
  if (width == 0 || height == 0) return;
  if (!g_work) i_fail("fgemu/drwimage(): no bufDC!");
  if (!buffer || width < 0 || height < 0) return;
  // Placed exactly as by fg_putimage; only the draw flag differs, so that the picture behind can
  // show through.
  put_block(buffer, width, height, true, g_cursor_x, g_cursor_y - height + 1, VFLG_DRAW_TRANSPARENT);
}

void fg_getblock(uint8_t* buffer, int minx, int maxx, int miny, int maxy) {
  const int width = maxx - minx + 1, height = maxy - miny + 1;
  if (width == 0 || height == 0) return;
  if (!g_work) i_fail("fgemu/getblock(): no bufDC!");
  if (!buffer || width < 0 || height < 0) return;
  // Unlike fg_getimage, this leaves the rows top-down, the order fg_putblock takes, so a block can
  // be saved and put back without a flip.
  v_ReadDisplay(minx, miny, width, height, buffer, width);
}

void fg_putblock(const uint8_t* buffer, int minx, int maxx, int miny, int maxy) {
  const int width = maxx - minx + 1, height = maxy - miny + 1;
  if (width == 0 || height == 0) return;
  if (!g_work) i_fail("fgemu/putblock(): no bufDC!");
  if (!buffer || width < 0 || height < 0) return;
  put_block(buffer, width, height, false, minx, miny, VFLG_DRAW_OPAQUE);
}

long fg_imagesiz(int width, int height) { return static_cast<long>(width) * height; }

void fg_invert(uint8_t* buffer, int width, int height) {
  // A single row has nothing to swap. With five rows, 0 and 4 change places, then 1 and 3, and row
  // 2 stays.
  if (!buffer || width <= 0 || height <= 1) return;
  // Any row length: rows are swapped in place.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(buffer + static_cast<size_t>(top) * width, buffer + static_cast<size_t>(top + 1) * width,
                     buffer + static_cast<size_t>(bottom) * width);
}

void fg_imagebuf(const uint8_t* data, unsigned size) {
  // The old contents are dropped before the new size is allocated, so that both need not fit in
  // memory together.
  g_image_buffer.clear();
  g_image_buffer.shrink_to_fit();
  if (size != 0) {
    try {
      g_image_buffer.resize(size);
    } catch (const std::bad_alloc&) {
      i_fail("(fgemu) fg_imagebuf(): memory allocation failed!");
    }
    // The data is copied, so the caller may release its own afterwards. A null pointer with a size
    // leaves the buffer zeroed.
    if (data) std::memcpy(g_image_buffer.data(), data, size);
  } else {
    // A size of 0 still provides a buffer, of 4096 zero bytes, so fg_imagebuf_data does not return
    // null after this.
    g_image_buffer.assign(4096, 0);
  }
  g_have_image_buffer = true;
}

const uint8_t* fg_imagebuf_data() { return g_have_image_buffer ? g_image_buffer.data() : nullptr; }
unsigned fg_imagebuf_size() { return static_cast<unsigned>(g_image_buffer.size()); }

void copy_to_vb(const uint8_t* pixels, int handle, int source_width, int rows) {
  // Tested ahead of defined(), which would turn the display handle into a silent return.
  if (handle == -1) i_fail("fgemu/copy_to_vb(): display as target not implemented");
  if (!defined(handle) || !pixels || source_width <= 0 || rows <= 0) return;
  const virtual_buffer& vb = g_buffers[handle];
  rows = std::min(rows, vb.height);
  // Source and target rows may differ in length. From rows of 656 bytes into a buffer 640 wide,
  // 640 are copied and the last 16 of each row skipped.
  const int n = std::min(vb.width, source_width);
  for (int i = 0; i < rows; ++i)
    std::memcpy(vb.UserPtr + static_cast<size_t>(i) * vb.width, pixels + static_cast<size_t>(i) * source_width, n);
}

// ---- Palette -------------------------------------------------------------------------------

void fg_setdacs(int start, int count, const uint8_t* rgb) {
  // The first call sets up the table, black but for a white entry 255, even when rgb is null.
  if (!g_dac_ready) {
    std::memset(g_dac, 0, sizeof g_dac);
    g_dac[3 * 255] = g_dac[3 * 255 + 1] = g_dac[3 * 255 + 2] = 63;
    g_dac_ready = true;
  }
  if (!rgb) return;
  // With start = -2 and count = 10, entries 0 to 7 are set, and reading begins at byte 6 of rgb,
  // past the two triples that have no entry.
  const int first = std::max(start, 0);
  const int end = std::min(start + count, 255);  // entry 255 stays white
  if (end <= first) return;
  // rgb holds the triples from entry start on.
  const uint8_t* from = rgb + 3 * (first - start);
  const int bytes = 3 * (end - first);
  // The table holds 6-bit components. One value of 64 or more among the entries to be written
  // marks them all as 8-bit, and each is then shifted down, 255 becoming 63; a set that stays
  // below 64 is taken as it is.
  const bool eight_bit = std::any_of(from, from + bytes, [](uint8_t v) { return v >= 64; });
  for (int i = 0; i < bytes; ++i) g_dac[3 * first + i] = eight_bit ? from[i] >> 2 : from[i];
  v_RealizePaletteRegion(first, end - first, g_dac + 3 * first);
  v_SyncSurfacePalette(g_work);
}

// The second argument is an end, one past the last entry, and not a count as in fg_setdacs: 0 and
// 256 fetch the whole table, 768 bytes. Components come back in the 6-bit range.
void fg_getdacs(int start, int end, uint8_t* rgb) {
  if (!rgb) return;
  start = std::max(start, 0);
  end = std::min(end, 256);
  for (int e = start; e < end; ++e) std::memcpy(rgb + 3 * (e - start), g_dac + 3 * e, 3);
}

// ---- Mouse and timing ----------------------------------------------------------------------

void fg_mousepos(int* x, int* y, int* buttons) { c_mousepos(x, y, buttons); }
void fg_mousemov(int x, int y) { c_SetMousePos(x, y); }
int fg_mouseini() { return 2; }
void fg_waitfor(int ticks) {
  // A tick counts as 54 ms, so 18 ticks wait 972 ms.
  if (ticks > 0) host_sleep_ms(static_cast<uint32_t>(ticks) * 54);
}

// ---- Stubs ---------------------------------------------------------------------------------

// There are no video pages: a block copied between pages stays where it is.
void fg_transfer(int, int, int, int, int, int, int, int) {}
void fg_scale(const uint8_t*, uint8_t*, int, int, int, int) {}
void fg_pack(const uint8_t*, uint8_t*, int, int) {}
int fg_makepcx(int, int, int, int, const char*) { return 0; }
void fg_mousevis(int) {}
void fg_mousefin() {}
void fg_waitvr(int) {}
void fg_mouse256(const uint8_t*, const uint8_t*, int, int) {}

// ---- Text ----------------------------------------------------------------------------------

void fgf_justify(int x_justification, int y_justification) {
  g_xjust = x_justification;
  g_yjust = y_justification;
}

int fgf_getxjust() { return g_xjust; }
int fgf_getyjust() { return g_yjust; }

void fgf_text_origin(int text_width, int font_height, int* x, int* y) {
  // With the cursor at x = 100 and text 50 wide, left justification starts at 100, centre at 75
  // and right at 50.
  int left = g_cursor_x;
  if (g_xjust == 1) left -= text_width;
  else if (g_xjust == 0) left -= text_width / 2;
  if (x) *x = left;
  // For a font 16 high and the cursor at y = 100, the top row is 85 for bottom (-1), so the text
  // ends on row 100; it is 93 for centre and 101 for top.
  if (y) *y = g_cursor_y - (font_height / 2 - 1) + (font_height / 2) * g_yjust;
}

VSurface* fgf_text_canvas() {
  if (!g_canvas) {
    v_CreateDrawingSurface(&g_canvas, &g_canvas_pixels, kFgTextCanvasWidth, kFgTextCanvasHeight);
    if (!g_canvas) i_fail("fgfemu/printc(): create surface failed!");
  }
  // The canvas is kept between calls, and fgf_merge_canvas copies whatever is not 0, so text left
  // from the last call would appear again without this.
  std::memset(g_canvas_pixels, 0, static_cast<size_t>(v_SurfaceStride(g_canvas)) * kFgTextCanvasHeight);
  // The palette is synced only when its generation has changed since the last text, not for every
  // call.
  if (g_canvas_generation != g_palette_generation) {
    v_SyncSurfacePalette(g_canvas);
    g_canvas_generation = g_palette_generation;
  }
  return g_canvas;
}

void fgf_merge_canvas() {
  if (!g_canvas || !defined(g_active)) return;
  const virtual_buffer& vb = g_buffers[g_active];
  // Only the canvas' area reaches the buffer: a buffer wider or taller keeps the rest.
  const int rows = std::min(vb.height, kFgTextCanvasHeight);
  const int columns = std::min(vb.width, kFgTextCanvasWidth);
  const int stride = v_SurfaceStride(g_canvas);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = g_canvas_pixels + static_cast<size_t>(r) * stride;
    uint8_t* d = vb.UserPtr + static_cast<size_t>(r) * vb.width;
    // Index 0 is the cleared canvas and leaves the buffer's pixel alone, so text drawn in colour 0
    // leaves no trace in a virtual buffer.
    for (int c = 0; c < columns; ++c)
      if (s[c]) d[c] = s[c];
  }
}

// Both coordinates move: text 50 wide in a font 16 high takes the cursor from (100, 100) to (150,
// 116).
void fgf_advance(int text_width, int font_height) {
  g_cursor_x += text_width;
  g_cursor_y += font_height;
}
