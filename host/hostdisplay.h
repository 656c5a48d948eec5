// The host's display: the window's picture as an 8-bit image with a 256-entry RGB palette,
// presented through an SDL streaming texture. The console draws text into it, and the video
// layer copies the game's frame buffer into it and presents. The image lives independently of
// the window, so it can be drawn and read headless; presenting without a window does nothing.
#pragma once
#include <cstdint>
#include <vector>

constexpr int kDisplayDefaultWidth = 640;
constexpr int kDisplayDefaultHeight = 480;
constexpr int kDisplayMaxWidth = 1600;
constexpr int kDisplayMaxHeight = 1200;

struct HostRgb {
  uint8_t r, g, b;
};

// The standard 16-colour text palette fills entries 0-15 at start (10 is light green).
int host_display_width();
int host_display_height();
// Row-major palette indices, pitch = width.
uint8_t* host_display_pixels();
uint8_t host_display_pixel(int x, int y);  // 0 outside the image

// New image size (clamped to 1..max); the picture is cleared to index 0.
void host_display_set_size(int width, int height);

void host_display_set_palette(int first, int count, const HostRgb* entries);
HostRgb host_display_palette_entry(int index);
// The standard text palette's colour of an entry 0-15 (black for any other).
HostRgb host_text_palette_colour(int index);

// Fills the rectangle [x0, x1] x [y0, y1] (inclusive, clipped to the image).
void host_display_fill_rect(int x0, int y0, int x1, int y1, uint8_t color);
// Copies a w x h block inside the image from (sx, sy) to (dx, dy); overlapping is fine.
// The block is clipped to the image at both ends.
void host_display_copy_rect(int sx, int sy, int w, int h, int dx, int dy);
// Copies an outside picture into the image at (dx, dy), clipped.
void host_display_blit(const uint8_t* src, int w, int h, int pitch, int dx, int dy);

// Shows the image in the window (no-op without one). Call after drawing.
void host_display_present();
// Shows a picture of 0xAARRGGBB pixels instead of the image (the direct-colour modes); the
// part that fits the image's size is shown. pitch is in pixels.
void host_display_present_argb(const uint32_t* pixels, int width, int height, int pitch);

// The window's output as shown by the last present, as 0x00RRGGBB pixels row by row: width and
// height are the output's size in pixels. False without a window or when it cannot be read.
bool host_display_read_output(std::vector<uint32_t>* pixels, int* width, int* height);

// The desktop's size and bits per pixel (the first display); 640 x 480 x 8 when SDL cannot tell.
void host_desktop_mode(int* width, int* height, int* bits_per_pixel);
