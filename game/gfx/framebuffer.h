// The 640x480 software frame buffer of 8-bit palette indices that every in-flight picture is
// drawn into, its second buffer for saving the screen, the row tables, the 2D clip window and
// the basic primitives: spans, lines, rectangles, brackets, the 32-pixel bitmap blitter, image
// copies, the see-through run list of cockpit art and the graphics/text mode switches.
#pragma once
#include <cstddef>
#include <cstdint>

struct Bitmap;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kRowTableEntries = 769;           // rows 0-768; only 0-479 are picture
constexpr size_t kFrameBufferBytes = 0xC0400;   // one buffer: 786,432 bytes and 1,024 spare
constexpr size_t kFrameBlockBytes = 1574916;    // both buffers and room to align the first
constexpr size_t kFrameClearBytes = 0xC0000;

// The clip window, all four inclusive. A saved clip window is a record of the same fields.
struct ClipWindow {
  int xmin, xmax, ymin, ymax;
};

// The ends of a line on the screen.
struct ScreenLine {
  int x1, y1, x2, y2;
};

// One entry of the see-through run list (12 bytes on the original layout). A bank marker has
// length 0 and holds the 64 KB bank number in offset.
struct SeeThroughSpan {
  int offset;       // into the buffer
  int length;       // pixels
  int bank_offset;  // offset within its 64 KB bank
};

extern int g_screen_width;
extern int g_screen_height;
extern int g_screen_pitch;
extern int g_screen_centre_x;
extern int g_screen_centre_y;
extern uint8_t* g_frame_buffer;                    // the drawing buffer
extern uint8_t* g_save_buffer;                     // the second buffer
extern uint8_t* g_screen_rows[kRowTableEntries];   // row y of the drawing buffer
extern uint8_t* g_save_rows[kRowTableEntries];     // row y of the second buffer
extern ClipWindow g_clip_window;
extern SeeThroughSpan* g_see_through_spans;
extern int g_see_through_count;

void gl_open();
void gl_close();

void clip_set(int x0, int y0, int x1, int y1);
void clip_save(ClipWindow* record);
void clip_restore(const ClipWindow* record);
void clip_reset();

void gl_span(int x1, int x2, int y, int colour);
void gl_dither_span(int x1, int x2, int y, int colour);
void gl_line(int x1, int y1, int x2, int y2, int colour, int clip);
void gl_draw_line(int x1, int y1, int x2, int y2, int colour, int clip);
// Each line as gl_draw_line draws it without the clip flag, all in the one colour.
void gl_draw_lines(const ScreenLine* lines, int count, int colour);
void gl_rect(int x1, int y1, int x2, int y2, int colour, int clip);
void gl_fill_rect(int x1, int y1, int x2, int y2, int colour, int clip);
void gl_bracket_box(int x1, int y1, int x2, int y2, int colour, int clip);
// bitmap: a row count n followed by n masks, one per row, bit 31 leftmost.
void gl_bitmap32(int x, int y, int colour, const uint32_t* bitmap, int double_size);
void gl_clear(int colour);
void gl_present();

void gl_put_image(const Bitmap* bitmap);
void gl_overlay_image(const Bitmap* bitmap);
void gl_overlay_image2(const Bitmap* bitmap, int unused);
Bitmap* gl_resample_image(int width, int height, Bitmap* bitmap);
void gl_build_see_through_spans(const Bitmap* bitmap);
// Drops the spans: nothing is copied through until they are built again.
void gl_free_see_through_spans();
void gl_save_screen();
void gl_shade_rect(int x1, int x2, int y1, int y2, int level);
void gl_shade_window(int level);
void gl_stretch_image(int dr0, int dr1, int dc0, int dc1, int sr0, int sr1, int sc0, int sc1,
                      const Bitmap* bitmap);
void gl_graphics_mode();
void gl_text_mode();

// The entry points with empty bodies (debug keys, the AI updates and a collision test).
void gl_debug_key_a();
void gl_debug_key_b();
void gl_debug_mark();
void gl_unused();

// Where gl_present sends a frame (the display when null). Lets tests watch presents: with a
// hook set, a screen of the frame's size stands in for the display, and the hook gets that
// screen after each whole-frame present and each window copy.
using PresentHook = int (*)(const uint8_t* pixels, int width, int height);
void gl_set_present_hook(PresentHook hook);

// Copies the frame buffer's pixels under the see-through runs into a surface of rows stride
// bytes apart, splitting runs at row ends; what lies past the surface's width or height is
// left out.
void gl_copy_see_through(uint8_t* pixels, int stride, int width, int height);
// Puts the see-through runs of the frame on the display (locked back buffer, copy, swap), or
// on the hook's screen; 0 when the back buffer could not be locked.
int gl_present_see_through();

// The renderer's clipped-line service: clips x1, y1, x2, y2 against the clip window in
// g_clip_line; returns 1 when no part of the line is inside, else 0 with the clipped end
// points there (the two ends may come back swapped). gl_line clips the same way.
extern int g_clip_line[4];
int clip_line(int x1, int y1, int x2, int y2);

// Scaled copy with colour 0 transparent (rows and columns inclusive) from an image given by its
// row pointers, and the darkening of the clip window through a row of the brightness table (a
// level outside 0..63 takes row 63).
void amap_blit(int dr0, int dr1, int dc0, int dc1, int sr0, int sr1, int sc0, int sc1,
               uint8_t* const* src_rows, int src_width = 1 << 30, int src_height = 1 << 30);
void shade_window(int level);
