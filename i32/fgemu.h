// The fg graphics API the game and its ship screens are written against, on top of the video
// layer: the text (3) and 640x480x256 (25) modes, a current colour and graphics cursor,
// virtual buffers in the caller's memory, image transfers between memory and the display, the
// palette (DAC), the mouse, and text in the bitmap fonts. Coordinates grow downwards; images
// and text sit with their lower-left corner at the cursor. Calls without meaning here are
// stubs that keep their callers running.
#pragma once
#include <cstdint>

constexpr int kFgVirtualBuffers = 32;
constexpr int kFgTextCanvasWidth = 1280;
constexpr int kFgTextCanvasHeight = 64;
constexpr int kFgTextMax = 8192;

struct virtual_buffer {
  uint8_t* UserPtr;  // width x height bytes, rows top-down, owned by the caller
  int width;
  int height;
  int DibWidth;      // width rounded up to the next multiple of 8, always above width
  int unused;
};

// ---- Modes, colour and cursor --------------------------------------------------------------

void fg_setmode(int mode);
int fg_getmode();
int fg_testmode(int mode, int pages);
void fg_setcolor(int colour);
int fg_getcolor();
void fg_move(int x, int y);
int fg_getxpos();
int fg_getypos();
int fg_getmaxx();
int fg_getmaxy();

// ---- Drawing on the display in the current colour ------------------------------------------

void fg_rect(int minx, int maxx, int miny, int maxy);
void fg_box(int minx, int maxx, int miny, int maxy);
void fg_draw(int x, int y);
void fg_point(int x, int y);
// The palette index of the display pixel (0 outside the display).
int fg_getpixel(int x, int y);

// ---- Virtual buffers -----------------------------------------------------------------------

void fg_vbinit();
// -1 for a width or height of 0 (or less, or no memory) and when all 32 handles are taken.
int fg_vbdefine(uint8_t* buffer, int width, int height);
void fg_vbundef(int handle);
int fg_vbopen(int handle);
void fg_vbclose();
void fg_erase();
void fg_vbpaste(int minx, int maxx, int miny, int maxy, int x, int y);
void fg_vbcut(int minx, int maxx, int miny, int maxy, int x, int y);
// The active handle (-1: the display) and a handle's descriptor (null when free).
int fg_vbactive();
const virtual_buffer* fg_vbdesc(int handle);

// ---- Images between memory and the display -------------------------------------------------

void fg_getimage(uint8_t* buffer, int width, int height);
void fg_putimage(const uint8_t* buffer, int width, int height);
void fg_drwimage(const uint8_t* buffer, int width, int height);
void fg_getblock(uint8_t* buffer, int minx, int maxx, int miny, int maxy);
void fg_putblock(const uint8_t* buffer, int minx, int maxx, int miny, int maxy);
long fg_imagesiz(int width, int height);
void fg_invert(uint8_t* buffer, int width, int height);
void fg_imagebuf(const uint8_t* data, unsigned size);
// The image buffer that fg_imagebuf set (null before) and its size.
const uint8_t* fg_imagebuf_data();
unsigned fg_imagebuf_size();
void copy_to_vb(const uint8_t* pixels, int handle, int source_width, int rows);
// Decode the PCX image in the image buffer into the active virtual buffer (the name must be
// empty): 0 when done, 1 without an image buffer or a decodable image.
int fg_loadpcx(const char* name, int flags);
int fg_showpcx(const char* name, int flags);
// The four extents of a PCX header in memory (128 bytes).
void fg_pcxrange(const uint8_t* header, int* minx, int* maxx, int* miny, int* maxy);

// ---- Palette -------------------------------------------------------------------------------

void fg_setdacs(int start, int count, const uint8_t* rgb);
void fg_getdacs(int start, int end, uint8_t* rgb);

// ---- Mouse and timing ----------------------------------------------------------------------

void fg_mousepos(int* x, int* y, int* buttons);
void fg_mousemov(int x, int y);
int fg_mouseini();
void fg_waitfor(int ticks);

// ---- Stubs ---------------------------------------------------------------------------------

void fg_transfer(int minx, int maxx, int miny, int maxy, int x, int y, int source_page, int destination_page);
void fg_scale(const uint8_t* source, uint8_t* destination, int source_width, int source_height,
              int destination_width, int destination_height);
void fg_pack(const uint8_t* source, uint8_t* destination, int width, int height);
int fg_makepcx(int minx, int maxx, int miny, int maxy, const char* name);
void fg_mousevis(int state);
void fg_mousefin();
void fg_waitvr(int state);
void fg_mouse256(const uint8_t* screen_mask, const uint8_t* cursor_mask, int hot_x, int hot_y);

// ---- Text ----------------------------------------------------------------------------------

// Justification: x -1 left, 0 centre, 1 right; y -1 bottom, 0 centre, 1 top.
void fgf_justify(int x_justification, int y_justification);
int fgf_getxjust();
int fgf_getyjust();

// The text calls in the bitmap fonts.
int fgf_define(const uint8_t* font_data, unsigned size);
void fgf_select(int handle);
void fgf_undefine(int handle);
void fgf_printc(const char* text, int length);
void fgf_print(const char* text, int length);
int fgf_width(const char* text, int length);
int fgf_height(const char* text, int length);

// The steps of fgf_printc around the font engine: where text of this width starts (top-left)
// for the cursor and the justification; the cleared 1280 x 64 text canvas with the current
// palette; the canvas' ink copied into the active virtual buffer; the cursor moved on.
void fgf_text_origin(int text_width, int font_height, int* x, int* y);
struct VSurface;
VSurface* fgf_text_canvas();
void fgf_merge_canvas();
void fgf_advance(int text_width, int font_height);
