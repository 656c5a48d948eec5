// The navigation chart (screen 8): the galaxy's star systems as click targets, a system's
// region chart in the middle, and a planet click there setting the destination. It runs its
// own input step on single key codes rather than hotspots, and a damaged navigation computer
// garbles star systems afresh at each opening.
#pragma once
#include <cstdint>

#include "ship/databases.h"

constexpr int kChartWorking = 1;
constexpr int kChartDamaged = 2;
constexpr int kChartDestroyed = 3;
// The ship system the chart depends on, and the item that also sets the jump destination.
constexpr int16_t kNavigationComputer = 2;
constexpr int16_t kSubspaceDevice = 331;
// Leaves the chart without a click.
constexpr int kChartLeaveKey = 0x1000;
constexpr int kKeyPadEnter = 0xE00D;

// The state of one opening of the chart.
struct ChartState {
  int nav_state = kChartWorking;
  uint8_t garbled[kStarRows] = {};
  int region_shown = 0;
  int selected = 0;
  char previous_destination[12] = {};
  int info_drawn = 0;
};
extern ChartState g_chart;

// Runs screen 8: the screen id chosen in the corner menu, or 0 after setting g_active_screen
// to g_return_screen when the chart was left by its own key, its exit or a destroyed computer.
int navigation_chart();

// "PLANET/STAR SYSTEM" for the planet of that name, which is turned to upper case in place;
// a name that is no planet is shown as it is. The text lives until the next call.
const char* place_text(char* name);

// What a click at (x, y) hits: the star system index (lowest wins; none inside the region
// chart while one is shown), or -1.
int chart_star_at(int x, int y);
// The first planet of the selected star system whose mark is at (x, y), or null.
const PlanetInfo* chart_planet_at(int x, int y);
// Draws the garbled flags for a damaged computer of that condition, one draw per system.
void chart_garble(int condition);
// One key of the input step: 0 go on, 1 leave.
int chart_key(int key);
// The state as a new run has it; frees the chart's font when it is still held.
void chart_reset();
