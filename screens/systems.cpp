// The ship systems screen: its entry and hub, and the power page with the consumers' sliders,
// the power totals and the fuel levels.
#include "systems.h"

#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

// Runs the ship systems screen and its power page. At a location ship_systems_screen goes straight
// to the engineering page; in space it shows the hub and keeps running pages for as long as the
// result is one of the hub's page numbers, and any other result ends the visit. On the power page
// a click adjusts one consumer on g_player_ship, then its row and the totals are redrawn from the
// ship. The click handlers draw with slider pictures shared across the file, so they rely on
// power_page having loaded them.
int g_systems_docked = 0;

namespace {

constexpr int kHubEngineering = 1;
constexpr int kHubCargo = 2;
constexpr int kHubPower = 3;
// A visit from the departure walk goes back to it.
constexpr int kHubBack = 100;
constexpr int kSensorSystem = 15;

ScreenImage g_slider_frame;
ScreenImage g_slider_fill;
ColourCycle g_power_cycle;

int power_row_y(int i) { return kPowerRowsY + 17 * i; }

// Null for an index out of range or while the table is absent; the callers test for it, which also
// lets the click handlers pass -1 for a missing hotspot.
const PowerInfo* power_info(int i) { return g_power_idx && i >= 0 && i < kPowerConsumers ? &g_power_idx[i] : nullptr; }

int power_level(int i) { return g_player_ship ? g_player_ship->PowerLevel(static_cast<int16_t>(i)) : 0; }

int power_slider_percent(int i) {
  const PowerInfo* info = power_info(i);
  return info ? power_percent(power_level(i), info->Maximum()) : 0;
}

void redraw_power_row(int i) {
  draw_power_consumer(i, power_level(i));
  draw_slider(&g_slider_frame, &g_slider_fill, kSliderX, power_row_y(i), power_slider_percent(i));
  draw_power_totals(1);
}

// The hub's picture faded in from black, red when the sensors are gone.
void show_hub() {
  uint8_t palette[kScreenPaletteBytes] = {};
  // One step to black first, so the picture is painted unseen; its own palette, caught through
  // g_background_palette, then fades in.
  fade_palette(0, kScreenPaletteEntries, 1, nullptr);
  g_background_palette = palette;
  show_background("lx-on.pcx", nullptr);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 32, palette);
  const ShipSystem* sensors = g_player_ship ? g_player_ship->System(kSensorSystem) : nullptr;
  if (sensors && sensors->Condition() < kDestroyedBelow) {
    // The filter stays on after this fade, so later palette changes in the visit pass through it
    // too, until ship_systems_screen removes it.
    g_palette_filter = palette_filter_red;
    fade_palette(0, kScreenPaletteEntries, 32, palette);
  }
  // The ids are the page numbers that the loop in ship_systems_screen tests; corners run top,
  // left, bottom, right.
  rect_hotspot(436, 17, 465, 79, 1, kHubEngineering, nullptr);
  rect_hotspot(436, 80, 465, 137, 1, kHubCargo, nullptr);
  rect_hotspot(436, 138, 465, 199, 1, kHubPower, nullptr);
}

void offer_way_back() {
  if (g_frontend_depth <= 1) return;
  fg_setcolor(254);
  select_font(nullptr);
  text_hotspot_right(445, 600, "BACK", 1, kHubBack, nullptr);
}

}  // namespace

void draw_way_back() {
  if (g_frontend_depth <= 1) return;
  fg_setcolor(254);
  select_font(nullptr);
  draw_text_right(445, 600, "BACK");
}

int ship_systems_screen() {
  // Any other screen number would be taken for a departure: leave.
  if (g_active_screen != kScreenSystemsHub) return 0;
  hide_mouse();
  int result;
  if (g_location_index != 0) {
    g_systems_docked = 1;
    clear_hotspots(1, 1);
    offer_way_back();
    result = engineering_page();
  } else {
    g_systems_docked = 0;
    show_hub();
    offer_way_back();
    show_mouse();
    result = event_loop(kStateScreenSystems);
    while (result == kHubEngineering || result == kHubCargo || result == kHubPower)
      result = result == kHubEngineering ? engineering_page() : result == kHubCargo ? cargo_page() : power_page();
  }
  g_palette_filter = nullptr;
  clear_hotspots(1, 1);
  g_return_screen = g_active_screen;
  g_screen_cycle = nullptr;
  // The back number is no screen id, so it becomes 0 for the caller.
  return result == kHubBack ? 0 : result;
}

// ---- Power page ----------------------------------------------------------------------------

int power_percent(int level, int maximum) {
  if (maximum <= 0 || level <= 0) return 0;
  // Whole percents, rounded down: level 2 of 3 gives 66. A level above the maximum still shows a
  // full bar.
  return level >= maximum ? 100 : level * 100 / maximum;
}

void draw_power_consumer(int index, int level) {
  const PowerInfo* info = power_info(index);
  if (!info) return;
  const int y = kPowerRowsY + 1 + 17 * index;
  select_font(nullptr);
  fg_setcolor(level > 0 ? kColourOn : kColourOff);
  char text[32];
  draw_text_left(y, 320, idx_consumer_name(index));
  restore_background(y, 575, 16, 40);
  if (level > 0) std::snprintf(text, sizeof text, " %d", level);
  else std::snprintf(text, sizeof text, "OFF");
  draw_text_right(y, 612, text);
}

void draw_slider(const ScreenImage* frame, const ScreenImage* fill, int x, int y, int percent) {
  if (!frame || !frame->pixels) return;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  ScreenImage composed;
  // Starts from the stored background, not the screen, so a falling level leaves no trace of the
  // longer fill. Everything is put together off screen and drawn in one blit.
  cut_image(&g_screen_background, &composed, y, x, frame->height, frame->width);
  if (!composed.pixels) return;
  copy_image_part(&composed, frame, 0, 0, frame->height, frame->width, 0, 0, 1);
  if (fill && fill->pixels) {
    // The first 4 columns show at 0 percent too; a fill 104 wide at 50 percent shows 4 + 50 x 100
    // / 100 = 54.
    const int width = 4 + percent * (fill->width - 4) / 100;
    copy_image_part(&composed, fill, 0, 0, fill->height, width, 3, 14, 1);
  }
  draw_image(&composed, y, x, 0);
  free_image(&composed);
}

void draw_power_totals(int refresh) {
  const PlayerShip* ship = g_player_ship;
  if (!ship) return;
  select_font(nullptr);
  fg_setcolor(kColourOn);
  if (!refresh) draw_text_centred(60, 155, "POWER USAGE TOTALS");
  static const char* const kLabels[9] = {
      "NUCLEAR SPACE REACTOR POWER", "NUCLEAR SPACE REACTOR OUTPUT", "SOLAR SPACE REACTOR POWER",
      "SOLAR SPACE REACTOR OUTPUT",  "CURRENT POWER OUTPUT",         "MAXIMUM POWER REQUIRED",
      "MINIMUM POWER REQUIRED",      "CURRENT POWER USAGE",          "AVAILABLE POWER UNITS"};
  const int values[9] = {ship->reactor_rating,        ship->ReactorOutput(),      ship->aux_rating,
                         ship->AuxiliaryOutput(),     ship->TotalPowerOutput(),   ship->TotalMaximumPower(),
                         ship->TotalMinimumPower(),   ship->TotalPowerAllocated(), ship->PowerBalance()};
  for (int r = 0; r < 9; ++r) {
    const int y = 98 + 17 * r;
    const bool last = r == 8;
    // The last row warns when fewer than 100 units are left; its label is repainted on a refresh
    // too, because its colour can change with the value.
    fg_setcolor(last && values[r] < 100 ? kColourOff : kColourOn);
    if (!refresh || last) draw_text_left(y, 30, kLabels[r]);
    restore_background(y, 250, 16, 30);
    char text[16];
    std::snprintf(text, sizeof text, " %d", values[r]);
    draw_text_right(y, 280, text);
  }
}

void draw_fuel_levels() {
  static const struct {
    const char* name;
    const char* use;
    int16_t item;
  } kFuels[] = {{"RADINE", "(REACTOR)", 71}, {"PLUTONIUM", "(SHIELD)", 67}, {"IRIDIUM", "(CLOAK)", 58}};
  select_font(nullptr);
  fg_setcolor(kColourOn);
  draw_text_centred(320, 155, "FUEL STORAGE LEVELS");
  for (int r = 0; r < 3; ++r) {
    const int y = 340 + 17 * r;
    draw_text_left(y, 30, kFuels[r].name);
    draw_text_left(y, 100, kFuels[r].use);
    char text[16];
    std::snprintf(text, sizeof text, "%d", g_player_ship ? g_player_ship->ItemCount(kFuels[r].item) : 0);
    draw_text_right(y, 280, text);
  }
}

int power_increase_click(Hotspot* h) {
  const int i = h ? h->id : -1;
  const PowerInfo* info = power_info(i);
  if (!info || !g_player_ship) return 0;
  const int level = power_level(i);
  if (level >= info->Maximum()) return 0;
  // A consumer is either off or within its range: switching one on takes its minimum.
  const int needed = level < info->Minimum() ? info->Minimum() : 1;
  // With a minimum of 5, a consumer that is off needs 5 units free and one at 5 needs 1 more. When
  // the balance falls short nothing changes and the row is merely drawn again.
  if (g_player_ship->PowerBalance() >= needed) g_player_ship->AdjustPower(static_cast<int16_t>(i), 1);
  redraw_power_row(i);
  return 0;
}

int power_decrease_click(Hotspot* h) {
  const int i = h ? h->id : -1;
  if (!power_info(i) || !g_player_ship) return 0;
  // No balance test here, as lowering a level asks for no units; a consumer already off is left
  // alone.
  if (power_level(i) > 0) g_player_ship->AdjustPower(static_cast<int16_t>(i), -1);
  redraw_power_row(i);
  return 0;
}

int power_page() {
  hide_mouse();
  options_blue_cycle(&g_power_cycle);
  g_screen_cycle = &g_power_cycle;
  show_background("lx-pow.pcx", nullptr);
  draw_way_back();
  load_image_pcx(g_frontend_library, "slider01.pcx", &g_slider_frame, nullptr);
  load_image_pcx(g_frontend_library, "slider02.pcx", &g_slider_fill, nullptr);
  draw_power_totals(0);
  draw_fuel_levels();
  clear_hotspots(2, 1);
  const int w = g_slider_frame.width;
  for (int i = 0; i < kPowerConsumers; ++i) {
    const int y = power_row_y(i);
    draw_power_consumer(i, power_level(i));
    draw_slider(&g_slider_frame, &g_slider_fill, kSliderX, y, 0);
    // The hotspot's id is the consumer's index, which the click handlers read back. Each box spans
    // rows y - 3 to y + 11, less than the 17 between rows, so neighbours do not overlap.
    rect_hotspot(y - 3, 495, y + 11, 535, 2, i, power_decrease_click);
    rect_hotspot(y - 3, 485 + w, y + 11, 594 + w, 2, i, power_increase_click);
  }
  for (int p = 0; p <= 100; p += 10) {
    for (int i = 0; i < kPowerConsumers; ++i)
      {
      const PowerInfo* info = power_info(i);
      // Each pass shows p percent of the final share: level 50 of 200 gives 12 at p = 50 and 25 at
      // p = 100. The maximum is tested first to keep a zero out of the division.
      const int share = info && info->Maximum() > 0 ? p * power_level(i) / info->Maximum() : 0;
      draw_slider(&g_slider_frame, &g_slider_fill, kSliderX, power_row_y(i), share);
    }
    screens_idle();
    screen_wait_for_tick();
  }
  show_mouse();
  const int result = event_loop(kStateScreenPower);
  clear_hotspots(2, 1);
  free_image(&g_slider_frame);
  free_image(&g_slider_fill);
  g_screen_cycle = nullptr;
  return result;
}
