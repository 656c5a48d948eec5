// The frame buffer's and the palette's links to the display.
#include <algorithm>
#include <cstring>

#include "gfx_links.h"
#include "framebuffer.h"
#include "i32/fgemu.h"
#include "i32/video.h"

void gfx_set_mode(int mode) { fg_setmode(mode); }

void gfx_set_dacs(int start, int count, const uint8_t* rgb) { fg_setdacs(start, count, rgb); }

int gfx_present_frame(const uint8_t* pixels, int width, int height) {
  v_SurfaceDesc desc{};
  desc.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
  if (!v_SurfaceLock(&desc) || !desc.pixels) return 0;
  // Only what both the frame and the back buffer hold; a direct-colour back buffer takes
  // nothing from an 8-bit frame.
  if (desc.bytes_per_pixel == 1 && pixels) {
    const int w = std::min(width, desc.width);
    const int h = std::min(height, desc.height);
    for (int y = 0; y < h; ++y)
      std::memcpy(desc.pixels + static_cast<size_t>(y) * desc.stride, pixels + static_cast<size_t>(y) * width, w);
  }
  v_ReleaseSurfaceLock(&desc);
  v_BufferSwap();
  return 1;
}

int gfx_present_see_through() {
  v_SurfaceDesc desc{};
  desc.flags = VFLG_BACKBUFFER | VFLG_WRITEACCESS;
  if (!v_SurfaceLock(&desc) || !desc.pixels) return 0;
  if (desc.bytes_per_pixel == 1) gl_copy_see_through(desc.pixels, desc.stride, desc.width, desc.height);
  v_ReleaseSurfaceLock(&desc);
  v_BufferSwap();
  return 1;
}
