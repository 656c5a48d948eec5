// Video modes and drawing surfaces of the platform layer. The window's picture is the host
// display (an 8-bit image with a palette); the modes differ in how a frame reaches it:
// - bitmap-section modes (0-13): a top-down back buffer in memory, copied to the window;
// - exclusive modes (20-22): a primary with one back buffer, full screen or windowed.
// Both are emulated over the host display; the full-screen ones scale the 640x480 picture to
// the whole desktop. Off-screen drawing surfaces hold images and text on their way to the
// display, and a handful of primitives draw straight onto the display.
#pragma once
#include <cstdint>

// ---- Mode list -----------------------------------------------------------------------------

struct v_modestruct {
  char description[128];
  int xres, yres;
  int colres;              // bits per pixel
  int windowed;            // 1: bitmap-section modes and the windowed exclusive mode
  int driver_mode_number;
  v_modestruct* next;
};

// Builds the list on the first call (ends the program below 640x480x8).
v_modestruct* v_GetCapList();
// Forgets the list and the desktop read with it; the next v_GetCapList asks this desktop
// (width, height, bits) and whether exclusive modes exist, instead of the host (tests).
void v_SetDesktopForTest(int width, int height, int bits, int exclusive_available);

// ---- Mode changes and geometry -------------------------------------------------------------

extern int v_MinX, v_MinY, v_MaxX, v_MaxY, v_WinW, v_WinH;
extern int v_BitsPerPixel;  // 8 at start

// 1 in the full-screen build: the game's main sets it before the first mode set, and the
// graphics mode is then the exclusive full-screen mode 20 instead of mode 6.
extern int g_video_flag;

// Switches to the mode (0: the text console) and returns its node.
v_modestruct* v_InitVideo(int mode);
// (Re)creates the back buffer of the bitmap-section modes, cleared.
void CreateDrawingSurface();
void v_ClearSystemPalette();
// Replaces the window by one that covers the desktop. 1, or 0 when none could be created.
int v_FullscreenWindow();

// State of the exclusive modes: in use, and full screen (the back buffer then belongs to the
// primary's flip chain).
extern int g_directdraw_in_use;
extern int g_directdraw_exclusive;

// ---- Back buffer access --------------------------------------------------------------------

constexpr int VFLG_FRONTBUFFER = 1;
constexpr int VFLG_BACKBUFFER = 2;
constexpr int VFLG_READACCESS = 4;
constexpr int VFLG_WRITEACCESS = 8;

struct v_SurfaceDesc {
  int reserved;         // not used by the lock
  int flags;            // VFLG_, set by the caller
  int width, height;    // filled by the lock
  int stride;           // bytes per row
  int bytes_per_pixel;
  uint8_t* pixels;
};

// 1 when the back buffer is locked and the descriptor filled; 0 without a descriptor, without
// VFLG_BACKBUFFER or before a mode has made a back buffer. VFLG_FRONTBUFFER is fatal.
int v_SurfaceLock(v_SurfaceDesc* desc);
void v_ReleaseSurfaceLock(v_SurfaceDesc* desc);
// Presents the back buffer.
void v_BufferSwap();
// Swaps that presented a back buffer so far: tests count the frames that reached the display.
extern int g_buffer_swaps;
// Makes the current back buffer anew, cleared, with rows of stride bytes (at least its row),
// so that tests can present onto a pitched surface.
void v_SetBackBufferStrideForTest(int stride);
// Shows what the display primitives and blits drew since the last present; the message pump
// runs it, as the window would show those drawings at once.
void v_PresentIfChanged();
// which 2: fills the back buffer; which 1: clears the display.
void v_BufferClear(int which, int colour);

// ---- Palette -------------------------------------------------------------------------------

struct LogPaletteEntry {
  uint8_t red, green, blue, flags;
};
struct RgbQuad {
  uint8_t blue, green, red, reserved;
};
constexpr uint8_t PC_RESERVED = 0x01;
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

extern LogPaletteEntry g_logical_palette[256];  // version 0x300, 256 entries
extern RgbQuad g_dib_colours[256];              // the back buffer's colour table

// Counts realisations: holders of drawing surfaces compare it with the value they last
// synchronised with.
extern int g_palette_generation;

// Builds the whole palette (factor 4 for 6-bit triples, 1 for 8-bit); rgb holds 256 triples,
// those of entries 0 and 255 are ignored.
void winpal(const uint8_t* rgb, int factor);
// Entries start .. start + count - 1 below 255 from the triples at rgb; entry 0 is never set.
void winpal_range(int start, int count, const uint8_t* rgb, int factor);
// All entries from 6-bit triples, shown at once.
void v_RealizePalette(const uint8_t* rgb);
// Entries from start on (6-bit triples of the range).
void v_RealizePaletteRegion(int start, int count, const uint8_t* rgb);
// All entries from 8-bit triples, bitmap-section modes only.
void v_Realize8bitPalette(const uint8_t* rgb);
// The palette's 6-bit triple of index times 4, as 0x00BBGGRR.
uint32_t v_PaletteIndexToCOLORREF(int index, const uint8_t* palette);
// Copies the logical palette into a 256-entry colour table.
void v_FillColourTable(RgbQuad* table);

// ---- Drawing surfaces ----------------------------------------------------------------------

// A drawing surface, or the display: both can be the destination of v_DrawSurface.
struct VSurface;

constexpr int VFLG_DRAW_TRANSPARENT = 1;  // colour 0 of the source leaves the destination alone
constexpr int VFLG_DRAW_OPAQUE = 2;

// Creates an 8-bit off-screen surface (rows of v_SurfaceStride bytes, cleared to 0) and gives
// its pixels, valid until it is freed. A size of 0 or less (or one that cannot be had) is
// fatal.
void v_CreateDrawingSurface(VSurface** surface, uint8_t** pixels, int width, int height);
void v_FreeSurface(VSurface* surface);
int v_SurfaceStride(const VSurface* surface);  // 0 for none
int v_SurfaceWidth(const VSurface* surface);
int v_SurfaceHeight(const VSurface* surface);
// Copies the logical palette into the surface's colour table (bitmap-section modes).
void v_SyncSurfacePalette(VSurface* surface);
// The colour table a surface was last synchronised with.
const RgbQuad* v_SurfaceColourTable(const VSurface* surface);
// Number of surfaces created so far.
extern int g_surfaces_created;

// The display as a destination (the window's display DC), and its release (nothing).
VSurface* v_GetDisplayDC();
void v_ReleaseDisplayDC(VSurface* dc);

// Blits width x height from (sx, sy) of the source to (x, y) of the destination, clipped to
// both; nothing when width or height is 0.
void v_DrawSurface(VSurface* destination, int x, int y, VSurface* source, int sx, int sy,
                   int width, int height, int flags);
// The same from plain memory (rows of pitch bytes).
void v_DrawPixels(VSurface* destination, int x, int y, const uint8_t* pixels, int pitch,
                  int width, int height, int flags);

void v_CreateDisplaySurface(VSurface** surface, uint8_t** pixels);
void v_ReleaseAllSurfaces();

// ---- Display primitives (palette index colours) --------------------------------------------

// Filled rectangle, both corners inclusive, clamped to the display and swapped when reversed.
void v_RectSolid(int left, int top, int right, int bottom, int colour);
// Clears the display; the colour becomes the console's background.
void v_ClearDisplay(int colour);
// Line from (x1, y1) up to but not including (x2, y2), as a pen draws it.
void v_Line(int x1, int y1, int x2, int y2, int colour);
void v_Point(int x, int y, int colour);
// Outline of the rectangle, both corners inclusive.
void v_Rect(int left, int top, int right, int bottom, int colour);
// The palette index of a display pixel (0 outside the display).
int v_GetPoint(int x, int y);
// Copies a display block into memory (pixels outside the display read as 0).
void v_ReadDisplay(int x, int y, int width, int height, uint8_t* out, int pitch);

// ---- Errors and release --------------------------------------------------------------------

// The name of a result code of the exclusive-mode and 3D interfaces, or "UNKNOWN DD ERROR".
const char* v_GetDXErrorText(uint32_t code);
int v_DXErrorTableSize(int* directdraw_codes, int* direct3d_codes);
// "%s: %s" with the text and the code's name, through i_fail.
[[noreturn]] void v_ddFail(const char* text, uint32_t code);

// A device object of the 3D library: released through its own function.
struct VDeviceObject {
  void (*Release)(VDeviceObject* self);
};
// The two device slots the 3D library fills with its software device and viewport; released
// first by win_ReleaseDirectDrawObjects.
extern VDeviceObject* g_k3d_device[2];
// The 3D interface the exclusive modes query: a marker while an exclusive mode is set (the 3D
// library's device draws in software on its back buffer), null otherwise.
extern void* g_direct3d;

// Gives every exclusive-mode object back (the 3D library's first) and clears the slots.
void win_ReleaseDirectDrawObjects();
// True while the primary (and its back buffer) of an exclusive mode exist.
bool v_HasDirectDrawObjects();

// 1 when the exclusive modes can be offered; probed once when the window opens.
int v_ProbeFullscreen();
