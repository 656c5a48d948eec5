// The navigation chart: the galaxy chart with its star systems, the region chart pasted in the
// middle from an off-screen buffer, the three info lines, and what a damaged or destroyed
// navigation computer does to them.
#include "navchart.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend.h"
#include "host/crt.h"
#include "host/fixed_field.h"
#include "host/scripted_input.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipsystem.h"

ChartState g_chart;

namespace {

constexpr int kNavText = 252;
constexpr int kNavWarning = 251;
constexpr int kNavAfterCorruption = 9;
constexpr int kNavStarReach = 10;
// The region chart's place: a 320 x 240 chart fills x 160-479, y 121-360.
constexpr int kNavRegionLeft = 160;
constexpr int kNavRegionBottom = 360;
constexpr int kNavRegionTop = 120;
constexpr int kNavRegionRight = 480;
constexpr int kNavRegionWidth = 320;
constexpr int kNavRegionHeight = 241;
// Planet marks sit at their chart position plus the chart's corner, 10 either way.
constexpr int kNavPlanetOffsetX = 160;
constexpr int kNavPlanetOffsetY = 120;
constexpr int kNavLabelX = 285;
constexpr int kNavValueX = 435;
constexpr const char* kNavNoDestination = "- - - - -";
constexpr const char* kNavChartExit = "EXIT";
// The corruption's cells: 8 x 8 of 40 x 30 pixels.
constexpr int kNavCorruptionCopies = 48;
constexpr int kNavCellWidth = 40;
constexpr int kNavCellHeight = 30;
constexpr int kNavCells = 8;

ScreenFont g_nav_font;
// Whether the left button was down at the last input step, by either reading; the right one.
bool g_nav_left_held = false;
bool g_nav_right_held = false;
// A left press the loop's pass took in: where it was made.
struct NavPress {
  bool made = false;
  int x = 0, y = 0;
};
// A press that came with a key, answered on the next step.
NavPress g_nav_press_waiting;
// Set when a click or key asks to leave; the screen id chosen in the corner menu otherwise.
bool g_nav_leave = false;

std::string nav_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string nav_star_name(int i) { return fixed_field_text(g_star_idx[i].name, sizeof g_star_idx[i].name); }
std::string nav_planet_name(const PlanetInfo& p) { return fixed_field_text(p.name, sizeof p.name); }

const PlanetInfo* nav_planet_named(const std::string& upper) {
  if (!g_planet_idx) return nullptr;
  for (int i = 0; i < kLocations; ++i)
    if (idx_row_used(g_planet_idx[i]) && nav_upper(nav_planet_name(g_planet_idx[i])) == upper) return &g_planet_idx[i];
  return nullptr;
}

int nav_star_of(const PlanetInfo& p) {
  if (!g_star_idx) return -1;
  const std::string system = nav_upper(fixed_field_text(p.system_name, sizeof p.system_name));
  for (int i = 0; i < kStarRows; ++i)
    if (idx_row_used(g_star_idx[i]) && nav_upper(nav_star_name(i)) == system) return i;
  return -1;
}

ShipSystem* nav_computer() { return g_player_ship ? g_player_ship->System(kNavigationComputer) : nullptr; }

// The copy of a text the chart may upper-case in place.
const char* nav_place_of(const char* text, size_t size) {
  char copy[16] = {};
  std::memcpy(copy, text, std::min(size, sizeof copy - 1));
  return place_text(copy);
}

void corrupt_region_chart() {
  for (int i = 0; i < kNavCorruptionCopies; ++i) {
    const int column = crt_rand() % kNavCells, row = crt_rand() % kNavCells;
    int to_column = crt_rand() % kNavCells, to_row = crt_rand() % kNavCells;
    while (to_column == column) to_column = crt_rand() % kNavCells;
    while (to_row == row) to_row = crt_rand() % kNavCells;
    // An empty operation on this platform: the picture keeps its cells.
    const int left = column * kNavCellWidth, top = row * kNavCellHeight;
    fg_transfer(left, left + kNavCellWidth - 1, top, top + kNavCellHeight - 1, to_column * kNavCellWidth,
                to_row * kNavCellHeight + kNavCellHeight - 1, 0, 0);
  }
}

// The corruption notice, centred at (160, 120) of the chart pasted with its lower-left corner
// at (160, 360). Text printed into a buffer reaches only its top 64 rows, so the notice goes
// onto the screen over the pasted chart.
void nav_corruption_notice(int height) {
  select_font(&g_nav_font);
  fg_setcolor(kNavWarning);
  print_at_centred("** NAVITRON DATA CORRUPTION **", kNavRegionLeft + 160, kNavRegionBottom - (height - 1) + 120);
  fg_setcolor(kNavAfterCorruption);
}

// The region chart of the picture name; false when the name is the chart's exit.
bool show_region_chart(const char* chart_name, size_t size) {
  if (g_chart.nav_state == kChartDestroyed) return true;
  const std::string name = fixed_field_text(chart_name, size);
  if (name.empty()) return true;
  if (name == kNavChartExit) return false;
  char file[24];
  std::snprintf(file, sizeof file, "%s.PCX", name.c_str());
  MfsSlot* slot = MfsFindEntry(g_frontend_library, file);
  const uint8_t* data = slot ? DerefLink(g_frontend_library, slot) : nullptr;
  int width = 0, height = 0;
  if (!data || pcx_record_fault(data, slot->size, &width, &height)) {
    char message[48];
    std::snprintf(message, sizeof message, "Could not find %s !", file);
    frontend_fatal_error(message);
  }
  // The buffer takes the picture's own size, as its header gives it.
  int minx = 0, maxx = width - 1, miny = 0, maxy = height - 1;
  fg_imagebuf(data, unsigned(slot->size));
  fg_pcxrange(data, &minx, &maxx, &miny, &maxy);
  width = maxx - minx + 1;
  auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 1));
  const int handle = pixels ? fg_vbdefine(pixels, width, height) : -1;
  if (handle >= 0) {
    const int cursor_x = fg_getxpos(), cursor_y = fg_getypos();
    fg_vbopen(handle);
    fg_move(0, 0);
    fg_loadpcx("", 0);
    const bool garbled = g_chart.garbled[g_chart.selected];
    if (garbled) corrupt_region_chart();
    hide_mouse();
    fg_vbpaste(0, width - 1, 0, height - 1, kNavRegionLeft, kNavRegionBottom);
    fg_vbclose();
    fg_vbundef(handle);
    if (garbled) nav_corruption_notice(height);
    fg_move(cursor_x, cursor_y);
  }
  fg_imagebuf(nullptr, 0);
  std::free(pixels);
  g_chart.region_shown = 1;
  return true;
}

void nav_info_lines() {
  select_font(&g_nav_font);
  if (g_chart.nav_state == kChartDestroyed) {
    fg_setcolor(kNavWarning);
    print_at("NAVITRON COMPUTER IS DESTROYED", kNavLabelX, 430);
    print_at("AND CANNOT BE ACCESSED.", kNavLabelX, 448);
    return;
  }
  const PlayerShip* ship = g_player_ship;
  fg_setcolor(kNavText);
  if (!g_chart.info_drawn) {
    g_chart.info_drawn = 1;
    print_at("CURRENT LOCATION:", kNavLabelX, 420);
    if (ship) print_at(nav_place_of(ship->LocationName(), sizeof ship->location), kNavValueX, 420);
    print_at("PREVIOUS DESTINATION:", kNavLabelX, 438);
    const char* previous = g_chart.previous_destination;
    print_at(*previous ? nav_place_of(previous, sizeof g_chart.previous_destination) : kNavNoDestination, kNavValueX, 438);
    print_at("CURRENT DESTINATION:", kNavLabelX, 456);
  } else {
    restore_background(448, 430, 20, 180);
  }
  fg_setcolor(kNavText);
  const std::string current = ship ? fixed_field_text(ship->Destination(), sizeof ship->destination) : std::string();
  const bool same = current == fixed_field_text(g_chart.previous_destination, sizeof g_chart.previous_destination);
  print_at(same ? kNavNoDestination : nav_place_of(current.c_str(), current.size()), kNavValueX, 456);
}

void open_chart() {
  g_chart = ChartState{};
  g_nav_leave = false;
  g_nav_left_held = g_nav_right_held = false;
  g_nav_press_waiting = NavPress{};
  load_font("COGNAC10.FGF", g_frontend_library, &g_nav_font);
  uint8_t palette[kScreenPaletteBytes] = {};
  g_background_palette = palette;
  show_background("NAVCHART.PCX", nullptr);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 32, palette);
  const ShipSystem* computer = nav_computer();
  if (computer && computer->IsDestroyed()) {
    g_palette_filter = palette_filter_red;
    fade_palette(0, kScreenPaletteEntries, 32, palette);
    g_chart.nav_state = kChartDestroyed;
  } else if (computer && computer->IsDamaged()) {
    chart_garble(computer->Condition());
    g_chart.nav_state = kChartDamaged;
    select_font(&g_nav_font);
    fg_setcolor(kNavWarning);
    print_at("WARNING:", 21, 446);
    print_at("THIS SYSTEM MAY MALFUNCTION", 21, 461);
  }
  // The chart location is EARTH for a ship that has none; it opens there but is not written.
  for (char* c = g_chart_location; c < g_chart_location + sizeof g_chart_location && *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  const std::string location = fixed_field_text(g_chart_location, sizeof g_chart_location);
  if (const PlanetInfo* planet = nav_planet_named(location)) {
    const int star = nav_star_of(*planet);
    if (star >= 0) {
      g_chart.selected = star;
      const StarInfo& s = g_star_idx[star];
      if (!show_region_chart(s.chart_name, sizeof s.chart_name)) g_nav_leave = true;
      PlayerShip* ship = g_player_ship;
      if (g_chart.region_shown && ship && ship->LocationName()[0]) ship->SetLocationName(location.c_str());
    }
  }
  if (g_player_ship)
    std::snprintf(g_chart.previous_destination, sizeof g_chart.previous_destination, "%s",
                  fixed_field_text(g_player_ship->Destination(), sizeof g_player_ship->destination).c_str());
  nav_info_lines();
  clear_hotspots(0, 1);
  show_mouse();
}

void close_chart() {
  free_font(&g_nav_font);
  g_palette_filter = nullptr;
  free_image(&g_screen_background);
}

// A click on the chart at (x, y): false to leave.
bool chart_click(int x, int y) {
  const int star = chart_star_at(x, y);
  const int shown_before = g_chart.region_shown;
  if (star >= 0) {
    g_chart.selected = star;
    const StarInfo& s = g_star_idx[star];
    if (!show_region_chart(s.chart_name, sizeof s.chart_name)) return false;
  }
  if (g_chart.region_shown && shown_before && !g_chart.garbled[g_chart.selected]) {
    PlayerShip* ship = g_player_ship;
    const PlanetInfo* planet = chart_planet_at(x, y);
    if (planet && ship) {
      const std::string name = nav_planet_name(*planet);
      if (name != fixed_field_text(ship->LocationName(), sizeof ship->location)) {
        ship->ToggleDestination(name.c_str());
        if (ship->ItemCount(kSubspaceDevice) > 0) ship->ToggleJumpDestination(name.c_str());
        nav_info_lines();
      }
    }
  }
  return true;
}

// The next key, with the pointer where it applies: a key's where the pointer is, a press's
// where it was pressed. The loop's pass takes the presses in one a pass, a click that came and
// went between two steps included, and each counts as Enter; one that came with a key is
// answered on the next step.
int nav_read_key() {
  const bool loop_left = g_screen_mouse_buttons & 1;
  const NavPress press{loop_left && (g_screen_mouse_fresh || !g_nav_left_held), g_screen_mouse_x, g_screen_mouse_y};
  int x = 0, y = 0, buttons = 0;
  fg_mousepos(&x, &y, &buttons);
  g_nav_left_held = loop_left || (buttons & 1);
  const bool right = (buttons & 2) && !g_nav_right_held;
  g_nav_right_held = buttons & 2;
  int key = g_screen_key;
  g_screen_key = 0;
  if (!key && c_ScanCodeReady()) key = c_GetScanCode() & 0xFFFF;
  if (!key && right) key = kKeySpace;
  if (key) {
    if (press.made) g_nav_press_waiting = press;
    g_screen_mouse_x = x;
    g_screen_mouse_y = y;
    return key;
  }
  NavPress answer = press;
  if (g_nav_press_waiting.made) {
    answer = g_nav_press_waiting;
    g_nav_press_waiting = press;
  }
  if (!answer.made) return 0;
  g_screen_mouse_x = answer.x;
  g_screen_mouse_y = answer.y;
  return kKeyEnter;
}

}  // namespace

int chart_star_at(int x, int y) {
  if (!g_star_idx) return -1;
  if (g_chart.region_shown && x > kNavRegionLeft && x < kNavRegionRight && y > kNavRegionTop && y < kNavRegionBottom) return -1;
  for (int i = 0; i < kStarRows; ++i) {
    if (!idx_row_used(g_star_idx[i])) continue;
    const int sx = g_star_idx[i].ChartX(), sy = g_star_idx[i].ChartY();
    if (x > sx - kNavStarReach && x < sx + kNavStarReach && y > sy - kNavStarReach && y < sy + kNavStarReach)
      return i;
  }
  return -1;
}

const PlanetInfo* chart_planet_at(int x, int y) {
  if (!g_planet_idx || !g_star_idx || g_chart.selected < 0 || g_chart.selected >= kStarRows) return nullptr;
  const std::string system = nav_upper(nav_star_name(g_chart.selected));
  for (int i = 0; i < kLocations; ++i) {
    const PlanetInfo& p = g_planet_idx[i];
    if (!idx_row_used(p) || nav_upper(fixed_field_text(p.system_name, sizeof p.system_name)) != system) continue;
    const int px = p.ChartX() + kNavPlanetOffsetX, py = p.ChartY() + kNavPlanetOffsetY;
    if (x > px - kNavStarReach && x < px + kNavStarReach && y > py - kNavStarReach && y < py + kNavStarReach)
      return &p;
  }
  return nullptr;
}

void chart_garble(int condition) {
  for (int i = 0; i < kStarRows; ++i) g_chart.garbled[i] = crt_rand() * 100 / 32768 > condition;
}

int chart_key(int key) {
  if (g_chart.nav_state == kChartDestroyed) return 1;
  switch (key) {
    case kChartLeaveKey:
      return 1;
    case kKeyEnter:
    case kKeyPadEnter:
      return chart_click(g_screen_mouse_x, g_screen_mouse_y) ? 0 : 1;
    case kKeySpace:
      restore_background(kNavRegionTop, kNavRegionLeft, kNavRegionHeight, kNavRegionWidth);
      g_chart.region_shown = 0;
      return 0;
    default:
      return 0;
  }
}

const char* place_text(char* name) {
  static char text[40];
  if (!name) return text;
  for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  const PlanetInfo* planet = nav_planet_named(name);
  const int star = planet ? nav_star_of(*planet) : -1;
  if (planet && star >= 0)
    std::snprintf(text, sizeof text, "%s/%s", nav_planet_name(*planet).c_str(), nav_star_name(star).c_str());
  else
    std::snprintf(text, sizeof text, "%s", name);  // a station or other place: its own name
  return text;
}

int navigation_chart() {
  open_chart();
  int result = 0;
  g_screen_key = 0;
  host_scripted_input_mark(kStateScreenChart);
  while (!g_nav_leave) {
    const int id = run_event_loop(kLoopOnePass | kLoopScreenMenu, kStateScreenChart);
    if (id > 0) {
      result = id;
      break;
    }
    const int key = nav_read_key();
    if (!key) continue;
    hide_mouse();
    if (chart_key(key)) break;
    show_mouse();
    host_scripted_input_mark(kStateScreenChart);
  }
  if (!result) g_active_screen = g_return_screen;
  close_chart();
  return result;
}

void chart_reset() {
  free_font(&g_nav_font);
  g_chart = ChartState{};
  g_nav_leave = false;
  g_nav_left_held = g_nav_right_held = false;
  g_nav_press_waiting = NavPress{};
}
