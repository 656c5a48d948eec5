// The screens' tick clock and the mouse cursor.
#include <cstring>

#include "host/clock.h"
#include "i32/fgemu.h"
#include "screenui.h"

namespace {

// The clock counts whole 4-ms units and keeps what is left over for the next reading, so
// frequent readings lose no time; unsigned differences carry it over the millisecond
// counter's wrap.
bool g_clock_started = false;
uint32_t g_clock_last = 0;
uint64_t g_clock_units = 0;

constexpr int kCursorSide = 16;
constexpr int kCursorBytes = kCursorSide * kCursorSide;

// The arrow: what of the screen stays (blank) and where the cursor colour goes (ink).
const char* const kScreenMask[kCursorSide] = {
    "x  xxxxxxxxxxxxx", "x   xxxxxxxxxxxx", "x    xxxxxxxxxxx", "x     xxxxxxxxxx",
    "x      xxxxxxxxx", "x       xxxxxxxx", "x        xxxxxxx", "x         xxxxxx",
    "x          xxxxx", "x           xxxx", "x       xxxxxxxx", "x   x    xxxxxxx",
    "x  xx    xxxxxxx", "xxxxxx    xxxxxx", "xxxxxx    xxxxxx", "xxxxxxx   xxxxxx",
};
const char* const kCursorMask[kCursorSide] = {
    "",         "  x",       "  xx",      "  xxx",     "  xxxx",   "  xxxxx",
    "  xxxxxx", "  xxxxxxx", "  xxxxxxxx", "  xxxxx",  "  xx xx",  "  x   xx",
    "      xx", "       xx", "       xx", "",
};

int g_cursor_colour = -1;
uint8_t g_cursor_masks[2 * kCursorBytes];

}  // namespace

int tick_count() {
  const uint32_t now = host_time_ms();
  if (!g_clock_started) {
    g_clock_started = true;
    g_clock_last = now;
  } else if (const uint32_t elapsed = now - g_clock_last; elapsed >= 4) {
    g_clock_units += elapsed / 4;
    g_clock_last += elapsed / 4 * 4;
  }
  return int(g_clock_units / 8);
}

void tick_count_reset() {
  g_clock_started = false;
  g_clock_last = 0;
  g_clock_units = 0;
}

void set_mouse_cursor(int colour) {
  if (colour == g_cursor_colour) return;
  g_cursor_colour = colour;
  for (int r = 0; r < kCursorSide; ++r) {
    const size_t ink = std::strlen(kCursorMask[r]);
    for (int c = 0; c < kCursorSide; ++c) {
      g_cursor_masks[r * kCursorSide + c] = kScreenMask[r][c] == ' ' ? 0 : 255;
      const bool inked = size_t(c) < ink && kCursorMask[r][c] != ' ';
      g_cursor_masks[kCursorBytes + r * kCursorSide + c] = inked ? uint8_t(colour) : 0;
    }
  }
  fg_mouse256(g_cursor_masks, g_cursor_masks + kCursorBytes, 1, 0);
}

const uint8_t* mouse_cursor_masks() { return g_cursor_masks; }
int mouse_cursor_colour() { return g_cursor_colour; }

void mouse_cursor_forget() {
  g_cursor_colour = -1;
  std::memset(g_cursor_masks, 0, sizeof g_cursor_masks);
}

void hide_mouse() { fg_mousevis(0); }
void show_mouse() { fg_mousevis(1); }
void move_to(int y, int x) { fg_move(x, y); }
