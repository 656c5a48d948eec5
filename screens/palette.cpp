// The screens' palette: fades, the filter every change passes through, and colour cycles.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "i32/fgemu.h"
#include "i32/video.h"
#include "screenui.h"

// Sends palettes to the display through g_screen_dacs, passing them through the optional filter on
// the way. g_screen_palette keeps the unfiltered colours of fades and immediate changes, while
// fades start from what the DACs hold now. Colour cycles send one entry at a time and leave the
// stored palette alone.
PaletteFilterFn g_palette_filter = nullptr;
uint8_t g_screen_palette[kScreenPaletteBytes];
ScreenDacsFn g_screen_dacs = fg_setdacs;

namespace {

uint8_t g_filtered[kScreenPaletteBytes];
const uint8_t kBlack[kScreenPaletteBytes] = {};

}  // namespace

// The result is a shared buffer that the next call overwrites, so copy it if it must last. Null
// input stands for black and still goes through the filter.
const uint8_t* filter_palette(const uint8_t* triples, int count) {
  count = std::clamp(count, 0, kScreenPaletteEntries);
  if (!triples) triples = kBlack;
  if (g_palette_filter)
    g_palette_filter(g_filtered, triples, count);
  else
    std::memcpy(g_filtered, triples, size_t(count) * 3);
  return g_filtered;
}

void palette_filter_red(uint8_t* destination, const uint8_t* source, int count) {
  // The weights add up to 100, so the grey level never exceeds the largest component: (10, 20, 50)
  // gives red 20.
  for (int i = 0; i < count; ++i) {
    const int r = source[3 * i], g = source[3 * i + 1], b = source[3 * i + 2];
    destination[3 * i] = uint8_t((30 * r + 59 * g + 11 * b) / 100);
    destination[3 * i + 1] = 0;
    destination[3 * i + 2] = 0;
  }
}

// The target's first triple belongs to entry first, not to entry 0. A count running past the
// palette's end is cut.
void fade_palette(int first, int count, int steps, const uint8_t* target) {
  if (first < 0 || first >= kScreenPaletteEntries) return;
  count = std::min(count, kScreenPaletteEntries - first);
  if (count < 1) return;
  uint8_t current[kScreenPaletteBytes];
  fg_getdacs(0, kScreenPaletteEntries, current);
  if (!target) target = kBlack;
  uint8_t goal[kScreenPaletteBytes];
  const size_t bytes = size_t(count) * 3;
  std::memcpy(goal, filter_palette(target, count), bytes);
  const uint8_t* from = current + size_t(first) * 3;
  if (steps > 1) {
    fg_waitvr(1);
    uint8_t between[kScreenPaletteBytes];
    // Stops one short of steps; the exact goal is sent after the loop. From 10 to 0 in 4 steps
    // gives 8, 5, 3, then 0.
    for (int i = 1; i < steps; ++i) {
      // Integer division truncates toward zero, as the fade always has.
      for (size_t j = 0; j < bytes; ++j) between[j] = uint8_t(from[j] + (goal[j] - from[j]) * i / steps);
      g_screen_dacs(first, count, between);
    }
    fg_waitvr(0);
  }
  g_screen_dacs(first, count, goal);
  std::memcpy(g_screen_palette + size_t(first) * 3, target, bytes);
}

void set_palette_now(const uint8_t* palette) {
  if (!palette) palette = kBlack;
  g_screen_dacs(0, kScreenPaletteEntries, filter_palette(palette, kScreenPaletteEntries));
  std::memcpy(g_screen_palette, palette, kScreenPaletteBytes);
}

uint8_t* screen_palette() { return g_screen_palette; }

void colour_cycle_init(ColourCycle* cycle, int entry, int count, const uint8_t* table, int interval) {
  *cycle = ColourCycle{};
  cycle->entry = entry;
  cycle->interval = interval;
  cycle->table = table;
  cycle->count = count;
  // Position 1 moving down makes the first step show colour 0.
  cycle->direction = -1;
  cycle->position = 1;
}

void colour_cycle_step(ColourCycle* cycle) {
  if (!g_video_flag || !cycle->table || cycle->count < 1) return;
  const int now = tick_count();
  // The absolute difference keeps the cycle going if the tick count jumps back far enough.
  if (std::abs(now - cycle->last_step) < cycle->interval) return;
  cycle->last_step = now;
  cycle->position += cycle->direction;
  // Turns at both ends. With 21 colours, 20 is shown twice before 19, but 0 only once. The lower
  // check comes first, so a single-colour table is brought back to 0 by the upper one.
  if (cycle->position < 0) {
    cycle->position = 1;
    cycle->direction = 1;
  }
  if (cycle->position >= cycle->count) {
    cycle->position = cycle->count - 1;
    cycle->direction = -1;
  }
  g_screen_dacs(cycle->entry, 1, filter_palette(cycle->table + size_t(cycle->position) * 3, 1));
}
