// The options screen: eighteen settings edited on a working copy, written to SETUP.CFG only
// when the commander accepts.
#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/datapath.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"

namespace {

// Edits the ship's settings on a working copy, driven by one table whose rows each name a settings
// word, a label and the texts for its values. The screen measures the texts first, then copies the
// settings, then draws labels, values and arrows. An arrow press reaches opt_change, which steps
// the word in the copy and redraws the values. The copy goes back to the live settings and to disk
// only when the event loop returns the accept id.
#define OPT_OFF_ON {"OFF", "ON"}
#define OPT_RENDERING {"Flat Shaded", "Gouraud Shaded", "Texture Mapped", "Gouraud Shaded Textures"}

constexpr int kOptLabelX = 300;
constexpr int kOptValueX = 330;
constexpr int kOptArrowX = 310;
constexpr int kOptFirstY = 80;
constexpr int kOptRowHeight = 18;
constexpr int kOptCycleEntry = 250;
constexpr int kOptAccept = 1;
constexpr int kOptCancel = 2;

int16_t g_opt_working[kSettingsWords] = {};
int g_opt_width[kOptionRows] = {};
ColourCycle g_opt_cycle;
uint8_t g_opt_cycle_colours[21 * 3] = {};
constexpr int kOptCycleColours = 21;

int opt_change(Hotspot* copy);

// The values, and with add the arrows that change them. A change redraws only the values: new
// hotspots under a held button would count as a new press on every pass.
void opt_draw_values(bool add) {
  if (add) clear_hotspots(2, 1);
  fg_setcolor(254);
  for (int row = 0; row < kOptionRows; ++row) {
    const OptionRow& r = g_option_rows[row];
    const int y = kOptFirstY + kOptRowHeight * row;
    // Lays the background back over the old value first. The strip is as wide as the row's widest
    // text, so going from "Medium" to "High" leaves no letters behind.
    draw_image_part(&g_screen_background, y, kOptValueX, kOptRowHeight, g_opt_width[row], y, kOptValueX, 0);
    int16_t& value = g_opt_working[r.word];
    // The reference points into the working copy, so a word above 8 is changed there, and
    // accepting saves the 0.
    if (value > 8) value = 0;
    draw_text_left(y, kOptValueX, option_value_text(r, value));
    if (add) image_hotspot(&g_arrow_images[3][1], y, kOptArrowX, 2, row, opt_change);
  }
}

int opt_change(Hotspot* copy) {
  const int row = copy->id;
  if (row < 0 || row >= kOptionRows) return 0;
  int16_t& value = g_opt_working[g_option_rows[row].word];
  // The hotspot's id is the row, not the settings word; the table turns one into the other.
  value = static_cast<int16_t>(option_next_value(g_option_rows[row], value));
  hide_mouse();
  opt_draw_values(false);
  show_mouse();
  return 0;
}

}  // namespace

// Rows stand in screen order, while the leading number is the index into the settings words. The
// stored value is the index of its text: word 31 holding 2 shows "MEDIUM". Reordering a row's
// texts would change the meaning of saved settings.
const OptionRow g_option_rows[kOptionRows] = {
    {8, "Digitized Sounds", OPT_OFF_ON},
    {11, "MIDI Music", OPT_OFF_ON},
    {12, "Intro Sequence", OPT_OFF_ON},
    {7, "Bridge Comms Chatter", OPT_OFF_ON},
    {31, "Explosion Fragments", {"NONE", "LOW", "MEDIUM", "HIGH"}},
    {9, "Flight Control",
     {"Keyboard", "Generic 2-Button Joystick", "Thrustmaster", "CH Flightstick", "CH Flightstick PRO",
      "CH F16 Combat Stick", "CH Fighter Stick", "Generic 4-Button Joystick"}},
    {16, "Flight Dynamics", {"Conventional", "Realistic"}},
    {19, "Space Object Rendering", OPT_RENDERING},
    {2, "Flight Path Trails", {"OFF", "1", "2", "3", "4", "5"}},
    {22, "External Planet Rendering", {"Shaded", "Texture Mapped"}},
    {20, "External Planet Shadow", OPT_OFF_ON},
    {23, "Background Stars Density", {"Low", "Medium", "High"}},
    {25, "Background Space Debris", OPT_OFF_ON},
    {17, "Planetary Cloud Cover", OPT_OFF_ON},
    {18, "Planetary Object Rendering", OPT_RENDERING},
    {24, "Planetary Night Stars", OPT_OFF_ON},
    {26, "Planetary Terrain Rendering", {"Flat Shaded", "Gouraud Shaded", "Texture Mapped"}},
    {29, "Planetary Visibility", {"20KM", "40KM", "60KM", "80KM", "100KM", "150KM", "200KM"}},
};

// Gives an empty string, never null, for a value without a text, so callers can test the first
// character directly.
const char* option_value_text(const OptionRow& row, int value) {
  if (value < 0 || value >= kOptionValues) return "";
  // The list ends at the first missing text: a value past it has none.
  for (int v = 0; v <= value; ++v)
    if (!row.values[v] || !row.values[v][0]) return "";
  return row.values[value];
}

// Wraps to 0 after the last text. An OFF/ON row goes from 0 to 1; from 1 it tries 2, finds no text
// and returns 0.
int option_next_value(const OptionRow& row, int value) {
  const int next = value + 1;
  return option_value_text(row, next)[0] ? next : 0;
}

// Builds a ramp from (20, 20, 100) to (40, 40, 100). The cycle keeps only a pointer to the table,
// so the table has to outlive this call.
void options_blue_cycle(ColourCycle* cycle) {
  for (int i = 0; i < kOptCycleColours; ++i) {
    g_opt_cycle_colours[3 * i] = g_opt_cycle_colours[3 * i + 1] = static_cast<uint8_t>(20 + i);
    g_opt_cycle_colours[3 * i + 2] = 100;
  }
  colour_cycle_init(cycle, kOptCycleEntry, kOptCycleColours, g_opt_cycle_colours, 5);
}

int options_screen() {
  const int old_lock = menu_bar_lock(1);
  hide_mouse();
  fg_erase();
  play_video(data_file_path(kFolderAnim, "menutran.smk"), 0, -1, 0);
  uint8_t palette[kScreenPaletteBytes] = {};
  g_background_palette = palette;
  show_background("locbak4.pcx", "con-on.pcx");
  // The pointer refers to a local array and must not stay set after this function returns.
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 8, palette);
  options_blue_cycle(&g_opt_cycle);
  g_screen_cycle = &g_opt_cycle;
  clear_hotspots(1, 1);
  const ScreenFontHold crystal("crystl14.fgf", g_frontend_library);
  const ScreenFontHold cognac("cognac10.fgf", g_frontend_library);
  select_font(crystal.get());
  // Needs the font selected just above, since the widths are measured in it, and must run before
  // the values are first drawn. The 2 added pixels are a margin.
  for (int row = 0; row < kOptionRows; ++row) {
    int widest = 0;
    for (const char* text : g_option_rows[row].values) {
      if (!text || !text[0]) break;
      const int w = text_width(text);
      if (w > widest) widest = w;
    }
    g_opt_width[row] = widest + 2;
  }
  // Word 0 outside 0-10 marks the whole set as unusable, and all the words are replaced by the
  // defaults. This comes before the working copy is taken and changes the live settings even if
  // the commander then cancels.
  if (g_settings[0] < 0 || g_settings[0] > 10) std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  std::memcpy(g_opt_working, g_settings, sizeof g_opt_working);
  // The same palette entry that the blue cycle keeps changing.
  text_colour_by_type(kOptCycleEntry);
  char label[48];
  for (int row = 0; row < kOptionRows; ++row) {
    std::snprintf(label, sizeof label, "%s:", g_option_rows[row].label);
    draw_text_right(kOptFirstY + kOptRowHeight * row, kOptLabelX, label);
  }
  opt_draw_values(true);
  // These two areas have no handler; their ids are what the loop's result is compared with.
  rect_hotspot(437, 16, 468, 109, 1, kOptAccept, nullptr);
  rect_hotspot(437, 109, 468, 202, 1, kOptCancel, nullptr);
  show_mouse();
  const int result = event_loop(kStateScreenOptions);
  if (result == kOptAccept) {
    std::memcpy(g_settings, g_opt_working, sizeof g_settings);
    save_settings();
  }
  clear_hotspots(1, 1);
  select_font(nullptr);
  g_palette_filter = nullptr;
  g_screen_cycle = nullptr;
  g_active_screen = g_return_screen;
  free_image(&g_screen_background);
  menu_bar_lock(old_lock);
  // When the return screen is this one, quit is returned instead of the screen's own id.
  return g_return_screen == kScreenOptions ? kScreenQuit : g_return_screen;
}
