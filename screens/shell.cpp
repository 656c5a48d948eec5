// What every ship screen shares around its own content: the corner screen menu and its
// drop-down strip, the place and craft the commander is in, and the location backgrounds with
// their wipe-in and condition line.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frontend.h"
#include "host/crt.h"
#include "host/scripted_input.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

// Runs the drop-down menu that leads from one ship screen to another, works out the player's place
// and craft, and paints the screens' backgrounds. screen_menu picks a table row and a pair of
// strip pictures by mode, lets drop_down_strip track the pointer, and turns the entry picked into
// a screen id. Backgrounds pass from fade_in_screen_background down to show_background, which
// fills g_screen_background. restore_background later cuts pieces from that picture to erase what
// was drawn over it, so a background must be loaded first.
uint8_t g_menu_bar_lock = 0;
// Where show_background puts the picture's palette; null loads the picture without one. The code
// here points it at a local array, so it has to be null again before that array goes.
uint8_t* g_background_palette = nullptr;

namespace {

constexpr int kShellMenuY = 50;
constexpr int kShellMenuX = 530;
constexpr int kShellMenuRight = 640;
constexpr int kShellFirstEntry = 11;
constexpr int kShellEntryHeight = 19;
constexpr int kShellStripFirstRows = 10;

// The screen ids of each menu mode, -1 ending each row.
const int kShellMenuTable[4][11] = {
    {20, 18, 19, 8, 11, 10, 17, -1},
    {20, 18, 9, 8, 10, 17, -1},
    {20, 18, 8, 10, 17, -1},
    {20, -1},
};

// Compares a fixed-size field that may fill its bytes without a terminating zero. The length test
// comes first because a text longer than the field would otherwise match on its opening bytes
// alone.
bool shell_field_is(const char* field, size_t size, const char* text) {
  return std::strlen(text) <= size && std::strncmp(field, text, size) == 0;
}

void shell_idle() {
  if (g_idle_callback) g_idle_callback();
}

}  // namespace

void screen_wait_for_tick() {
  const int start = tick_count();
  while (tick_count() == start) screen_pass_pause();
}

int menu_bar_lock(int value) {
  const int before = g_menu_bar_lock;
  g_menu_bar_lock = static_cast<uint8_t>(value);
  return before;
}

// The arena is tested first and overrides place and craft. Without a ship the place counts as 1
// and the craft as 0, which gives mode 1.
int screen_menu_mode() {
  if (g_player_ship && g_player_ship->assignment == kAssignmentArena) return 3;
  if (player_place_kind() == 0) return 0;
  if (player_craft_kind() == 1) return 2;
  return 1;
}

const int* screen_menu_entries(int mode) { return kShellMenuTable[mode < 0 || mode > 3 ? 0 : mode]; }

int screen_menu() {
  if (g_menu_bar_lock) return -1;
  const int mode = screen_menu_mode();
  const int* entries = screen_menu_entries(mode);
  int count = 0;
  while (entries[count] != -1) ++count;
  // Each mode owns two neighbouring pictures, plain then lit: mode 2 uses 4 and 5. The area passed
  // below starts at row 0, so the pointer may rise above the strip, within its columns, without
  // closing it.
  const ScreenImage* strips = &g_strip_images[2 * mode];
  const int chosen = drop_down_strip(strips, kShellMenuY, kShellMenuX, count, kShellFirstEntry, kShellEntryHeight, 0,
                                     kShellMenuX, kShellMenuY + strips[0].height, kShellMenuRight);
  show_mouse();
  return chosen < 0 ? -1 : entries[chosen];
}

// Division by the entry height gives the index, and the clamp sends the margins to the nearest
// entry: with y 50, offset 11 and height 19, row 100 gives 39 / 19 = 2, and row 30 gives -1,
// raised to 0.
int strip_entry_at(int pointer_y, int y, int first_offset, int entry_height, int count) {
  if (entry_height <= 0 || count <= 0) return 0;
  int entry = (pointer_y - y - first_offset) / entry_height;
  if (entry < 0) entry = 0;
  if (entry > count - 1) entry = count - 1;
  return entry;
}

int drop_down_strip(const ScreenImage* images, int y, int x, int count, int first_offset, int entry_height,
                    int area_top, int area_left, int area_bottom, int area_right) {
  const ScreenImage& strip = images[0];
  const ScreenImage& lit = images[1];
  if (!strip.pixels || !lit.pixels) return -1;
  const int h = strip.height, w = strip.width;
  hide_mouse();
  HeldImages<2> held;
  ScreenImage& under = held.images[0];
  ScreenImage& work = held.images[1];
  grab_image(&under, y, x, h, w, 0);
  draw_image_part(&strip, 0, 0, kShellStripFirstRows, w, y, x, 1);
  create_image(&work, &under, 0, 0);
  int result = -1;
  bool left = false;
  int mx = 0, my = 0, buttons = 0;
  // The press that opened the strip is the one the screen's loop took for it (a tab's click,
  // held or not); a strip that opened under the pointer takes the first press made while it
  // unrolls for its opening one. That press is let go first; any press after it picks.
  const bool opened_by_press = g_screen_mouse_buttons & 1;
  // Unrolls at the machine's pace: the strip's lower rows come down from the top. A press that
  // picks ends the unrolling, which may take long on a busy machine: the strip shows whole and
  // takes it, wherever the pointer went since.
  for (int k = 4; k < h; k += 2) {
    shell_idle();
    // The strip's last k rows go to the top of the work image: for a height of 100, k = 4 shows
    // rows 96 to 99 there.
    copy_image_part(&work, &strip, h - k, 0, k, w, 0, 0, 1);
    draw_image(&work, y, x, 0);
    fg_mousepos(&mx, &my, &buttons);
    if (presses_waiting() > (opened_by_press ? 0u : 1u)) break;
    if (!in_rect(my, mx, area_top, area_left, area_bottom, area_right)) {
      left = true;
      break;
    }
    // Back to the bare screen before the next pass, because the strip is copied with colour 0 left
    // out and the shifted rows of this pass would show through.
    copy_image_part(&work, &under, 0, 0, h, w, 0, 0, 0);
  }
  if (!left) {
    draw_image(&under, y, x, 0);
    draw_image(&strip, y, x, 1);
    if (!opened_by_press) take_screen_press();
    host_scripted_input_mark(kStateStrip);
    // While the opening press is still down it must not pick an entry; a release or a fresh press
    // ends that.
    bool opening_held = press_still_held();
    int current = -1;
    for (;;) {
      bool fresh = false;
      read_screen_mouse(&mx, &my, &buttons, &fresh);
      shell_idle();
      if (fresh || !(buttons & 1)) opening_held = false;
      if (!in_rect(my, mx, area_top, area_left, area_bottom, area_right)) break;
      const int entry = strip_entry_at(my, y, first_offset, entry_height, count);
      if (entry != current) {
        if (current >= 0) {
          const int band = first_offset + entry_height * current;
          draw_image_part(&under, band, 0, entry_height, w, y + band, x, 0);
          draw_image_part(&strip, band, 0, entry_height, w, y + band, x, 1);
        }
        const int band = first_offset + entry_height * entry;
        draw_image_part(&lit, band, 0, entry_height, w, y + band, x, 1);
        current = entry;
        host_scripted_input_mark(state_strip_entry(entry).c_str());
      }
      if ((buttons & 1) && !opening_held) {
        result = current;
        break;
      }
      screen_pass_pause();
    }
  }
  draw_image(&under, y, x, 0);
  // The picking button must be up again before the caller goes on, or the same press could act on
  // what comes next.
  wait_for_press_release();
  return result;
}

int player_place_kind() {
  const PlayerShip* p = g_player_ship;
  if (!p) return 1;
  const char* docked = p->docked_station;
  const size_t size = sizeof p->docked_station;
  if (!docked[0]) return 0;
  if (strncasecmp(docked, "ASTCOMHQ", size) == 0 && strnlen(docked, size) == 8) return 1;
  if (!g_planet_idx) return 0;
  // One byte longer than the field and zero-filled, so a name that fills the field still ends in a
  // zero for strlen.
  char name[sizeof p->docked_station + 1] = {};
  std::memcpy(name, docked, size);
  for (int i = 0; i < kLocations; ++i) {
    const PlanetInfo& planet = g_planet_idx[i];
    if (!idx_row_used(planet)) continue;
    if (shell_field_is(planet.starstation, sizeof planet.starstation, name)) return 2;
    if (shell_field_is(planet.starbase, sizeof planet.starbase, name)) return 3;
  }
  return 0;
}

int player_craft_kind() {
  if (!g_player_ship) return 0;
  const int slot = g_player_ship->flown_craft_slot;
  if (slot >= 1 && slot <= 4) return 1;
  if (slot >= 5 && slot <= 8) return 2;
  if (slot >= 9 && slot <= 12) return 3;
  return 0;
}

const char* location_background_name() {
  static char name[16];
  std::snprintf(name, sizeof name, "locbak%d.pcx", g_location_index);
  return name;
}

void show_background(const char* picture, const char* overlay) {
  remove_status_text(1, 0);
  free_image(&g_screen_background);
  load_image_pcx(g_frontend_library, picture, &g_screen_background, g_background_palette);
  if (overlay) {
    ScreenImage top;
    load_image_pcx(g_frontend_library, overlay, &top, nullptr);
    copy_image_part(&g_screen_background, &top, 0, 0, top.height, top.width, 0, 0, 1);
    free_image(&top);
  }
  hide_mouse();
  // The step is -4 to -7, so the picture arrives in four to seven interlaced row passes, one tick
  // apart.
  wipe_image(&g_screen_background, 0, 0, 0, -(crt_rand() % 4) - 4, 1);
  // The corner video's saved background belongs to the old picture, so it is read again before the
  // next frame.
  g_logo_video.regrab = 1;
}

void show_location_background(const char* overlay) {
  remove_status_text(1, 0);
  show_background(location_background_name(), overlay);
}

void load_screen_background(const char* overlay) {
  remove_status_text(1, 0);
  show_location_background(overlay);
  select_font(nullptr);
  switch (g_active_screen) {
    case 7: case 8: case 10: case 11: case 17:
      break;
    default:
      condition_line(450, 470);
  }
}

void fade_in_screen_background(const char* overlay) {
  uint8_t palette[kScreenPaletteBytes] = {};
  g_background_palette = palette;
  load_screen_background(overlay);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 32, palette);
}

void condition_line(int y, int x) {
  if (!g_player_ship) return;
  static const char* const kNames[] = {"GREEN", "YELLOW", "RED", "EVACUATE"};
  static const int kColours[] = {252, 253, 251, 251};
  const int alert = g_player_ship->alert_state;
  if (alert < 1 || alert > 4) return;
  restore_background(y, x - 150, 15, 300);
  char text[96];
  std::snprintf(text, sizeof text, "CONDITION: %s  %s", kNames[alert - 1],
                date_time_text(static_cast<uint32_t>(g_player_ship->Clock())));
  fg_setcolor(kColours[alert - 1]);
  draw_text_centred(y, x, text);
}

void restore_background(int y, int x, int height, int width) {
  HeldImages<1> held;
  ScreenImage& part = held.images[0];
  cut_image(&g_screen_background, &part, y, x, height, width);
  // Large pieces come in by rows, others by columns, in five passes without waiting; colour 0 is
  // copied too, or old drawing would stay.
  wipe_image(&part, y, x, 0, width > 400 || height > 250 ? -5 : 5, 0);
}

// A negative step draws straight to the screen in interlaced rows: with -5, pass 0 draws rows 0,
// 5, 10 and pass 1 rows 1, 6, 11. A positive step adds columns in the same pattern to a grabbed
// copy of the screen and draws that whole copy after each pass.
void wipe_image(const ScreenImage* image, int y, int x, int transparent, int step, int wait) {
  if (!image || !image->pixels || step == 0) return;
  const int h = image->height, w = image->width;
  if (step < 0) {
    for (int pass = 0; pass < -step; ++pass) {
      for (int row = pass; row < h; row += -step) draw_image_part(image, row, 0, 1, w, y + row, x, transparent);
      if (wait) screen_wait_for_tick();
    }
    return;
  }
  HeldImages<1> held;
  ScreenImage& under = held.images[0];
  if (!grab_image(&under, y, x, h, w, 0)) return;
  for (int pass = 0; pass < step; ++pass) {
    for (int column = pass; column < w; column += step)
      copy_image_part(&under, image, 0, column, h, 1, 0, column, transparent);
    draw_image(&under, y, x, 0);
    if (wait) screen_wait_for_tick();
  }
}

int midpoint(int a, int b) { return a + (b - a) / 2; }
