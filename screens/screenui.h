// The ship screens' drawing kit: pictures (`ScreenImage`, rows stored bottom first as the fg
// image calls take them) with their loaders and blits, palette fades and colour cycles, the
// mouse cursor, the 32-ms tick clock that paces the screens, and the small video that plays in
// a corner while a screen waits. Everything draws through the fg calls (i32/fgemu.h).
// Positions are passed row first: y (0-479, growing downward), then x (0-639). The drawing,
// grabbing and video calls put the fg graphics cursor back where they found it.
#pragma once
#include <cstddef>
#include <cstdint>

struct AnimFile;

// ---- Images --------------------------------------------------------------------------------

// A picture owned by whoever holds the record; a cleared record is an empty image. The pixel
// at row r (0 = top) and column c is pixels[(height - 1 - r) * width + c].
struct ScreenImage {
  int height = 0;
  int width = 0;
  int key_colour = 0;          // the colour a hotspot counts as empty; 0 for every image
  uint8_t* pixels = nullptr;   // width x height palette indices, bottom row first
};

// The largest side an image may have: bigger sizes leave the image empty.
constexpr int kScreenImageMaxSide = 4096;

// The picture behind the current screen; the front-end shell fills it.
extern ScreenImage g_screen_background;

// Clears the record, takes the size from source when given and allocates height x width
// pixels, a copy of the source's or 0s. An allocation that fails (or a size of 0, or one above
// kScreenImageMaxSide) leaves the image empty.
void create_image(ScreenImage* image, const ScreenImage* source, int height, int width);
// Frees the pixels and clears the record.
void free_image(ScreenImage* image);
// Pictures a procedure makes for itself, freed however it is left: a pass of a screen may
// unwind through it (a play of the game that ends inside a screen does).
template <int N>
struct HeldImages {
  ScreenImage images[N];
  HeldImages() = default;
  ~HeldImages() {
    for (ScreenImage& image : images) free_image(&image);
  }
  HeldImages(const HeldImages&) = delete;
  HeldImages& operator=(const HeldImages&) = delete;
};
// Loads the PCX record of that name from the resource library, with its palette (768 bytes of
// 6-bit triples) when one is asked for. A record that is missing or that the PCX decoder
// refuses ends the program: "Could not find %s".
void load_image_pcx(int library, const char* name, ScreenImage* image, uint8_t* palette);
// Why a PCX record cannot become a picture, or null; its size in *width, *height.
const char* pcx_record_fault(const uint8_t* data, size_t size, int* width, int* height);
// Reads a screen rectangle into the image. buffer_size 0 allocates the pixels; otherwise the
// image owns a buffer of that many bytes, which must hold height x width. 1, or 0 (nothing
// read) without an image, with a size too small, a size but no buffer, or no memory.
int grab_image(ScreenImage* image, int y, int x, int height, int width, size_t buffer_size);
// Draws the whole image with its top-left corner at (x, y); transparent: colour 0 is not drawn.
void draw_image(const ScreenImage* image, int y, int x, int transparent);
// Draws the image's rectangle at (source x, source y), clipped to the image, at (x, y).
void draw_image_part(const ScreenImage* image, int source_y, int source_x, int height, int width, int y, int x,
                     int transparent);
// Copies a rectangle of source into destination, clipped to both.
void copy_image_part(ScreenImage* destination, const ScreenImage* source, int source_y, int source_x, int height,
                     int width, int destination_y, int destination_x, int transparent);
// A new image holding the source's rectangle. Returns 1.
int cut_image(const ScreenImage* source, ScreenImage* image, int y, int x, int height, int width);
// The source at twice its size, each pixel a 2 x 2 block (empty for an empty source).
void double_image(const ScreenImage* source, ScreenImage* image);
// Copies (or draws) the whole source at (x, y) with colour from replaced by colour to.
void copy_image_recoloured(ScreenImage* destination, const ScreenImage* source, int y, int x, int from, int to,
                           int transparent);
void draw_image_recoloured(const ScreenImage* image, int y, int x, int from, int to, int transparent);
// Slides from a to b (both of a's size) at (x, y) over g_screen_background, step columns at a
// time: a positive step moves them left with b coming in from the right, a negative one right.
void slide_images(const ScreenImage* a, const ScreenImage* b, int y, int x, int step);

// ---- Palette -------------------------------------------------------------------------------

constexpr int kScreenPaletteEntries = 256;
constexpr size_t kScreenPaletteBytes = 768;

// The palette filter every palette change passes through (null: none).
using PaletteFilterFn = void (*)(uint8_t* destination, const uint8_t* source, int count);
extern PaletteFilterFn g_palette_filter;
// The last palette set through fade_palette or set_palette_now, before the filter.
extern uint8_t g_screen_palette[kScreenPaletteBytes];
// Where the screens set palette entries: fg_setdacs (tests watch the palettes go by).
using ScreenDacsFn = void (*)(int first, int count, const uint8_t* rgb);
extern ScreenDacsFn g_screen_dacs;

// Fades entries first .. first + count - 1 from what they show to target's triples (null:
// black) in steps palettes, the last being the target; keeps target in g_screen_palette.
void fade_palette(int first, int count, int steps, const uint8_t* target);
void set_palette_now(const uint8_t* palette);
uint8_t* screen_palette();
// The triples after g_palette_filter, in a buffer of the library's (valid until the next call).
const uint8_t* filter_palette(const uint8_t* triples, int count);
// Red = (30 R + 59 G + 11 B) / 100, green and blue 0: a destroyed system's screen.
void palette_filter_red(uint8_t* destination, const uint8_t* source, int count);

// One palette entry stepping back and forth through a table of colours.
struct ColourCycle {
  int entry = 0;
  int interval = 0;             // ticks between steps
  int last_step = 0;            // tick
  const uint8_t* table = nullptr;  // RGB triples
  int count = 0;
  int direction = 0;            // +1 or -1
  int position = 0;
};
void colour_cycle_init(ColourCycle* cycle, int entry, int count, const uint8_t* table, int interval);
// One step when due, in the full-screen build only.
void colour_cycle_step(ColourCycle* cycle);

// ---- Clock and cursor ----------------------------------------------------------------------

// The screens' clock in ticks of 32 ms, from the first call on.
int tick_count();
// Forgets the clock's readings: the next tick_count starts again at 0.
void tick_count_reset();

// Defines the 16x16 arrow cursor in that colour (nothing when it is the current one).
void set_mouse_cursor(int colour);
// The masks handed over last: 256 bytes of screen mask, then 256 of cursor mask.
const uint8_t* mouse_cursor_masks();
// The cursor's colour, -1 before the first definition.
int mouse_cursor_colour();
void mouse_cursor_forget();
void hide_mouse();
void show_mouse();
void move_to(int y, int x);

// ---- Corner videos -------------------------------------------------------------------------

struct VideoPlayback {
  AnimFile* video = nullptr;
  int right_x = 0;               // the video's right edge
  int reference_y = 0;           // its lower-left corner lies on row reference_y + height
  uint8_t* saved_background = nullptr;  // composited videos: what lies under the video
  uint8_t* composed_frame = nullptr;
  uint8_t* frame_buffer = nullptr;      // width x height, bottom row first
  int interval = 0;              // ticks between frames
  int last_frame = 0;            // tick
  int frame_size = 0;
  int regrab = 0;                // 1: read the background again before the next frame
  int paused = 0;
};

// Opens the video file; composited videos draw their colour-0 pixels see-through over what lay
// under them. 1, or 0 when the file does not open or memory is short (the playback is then
// closed): the screen goes on without it.
int open_video(const char* path, VideoPlayback* playback, int reference_y, int right_x, int composite,
               int interval);
// Shows the next frame when it is due.
void video_step(VideoPlayback* playback);
void close_video(VideoPlayback* playback);
// Sets the paused flag; returns the one before.
int pause_video(VideoPlayback* playback, int paused);
void video_grab_background(VideoPlayback* playback);
void video_restore_background(VideoPlayback* playback);
