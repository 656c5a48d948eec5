// Interim video services until the video modes are built: the console's rectangle fill
// draws straight into the host display; there are no full-screen objects to release yet,
// and no full-screen mode is offered.
#include <algorithm>

#include "hostdisplay.h"
#include "video.h"

void v_RectSolid(int left, int top, int right, int bottom, int colour) {
  const int w = host_display_width();
  const int h = host_display_height();
  left = std::clamp(left, 0, w - 1);
  right = std::clamp(right, 0, w - 1);
  top = std::clamp(top, 0, h - 1);
  bottom = std::clamp(bottom, 0, h - 1);
  host_display_fill_rect(left, top, right, bottom, static_cast<uint8_t>(colour));
}

void win_ReleaseDirectDrawObjects() {}

void v_ReleaseAllSurfaces() {}

int v_ProbeFullscreen() { return 0; }
