// The mission selection screen: a new commander picks the scenario from the list and reads its
// description before going on to the crew; later the screen shows the scenario under way, and
// once that is complete (the ship docked at headquarters) it offers the list again, the next
// scenario marked, for the commander to take one up.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "mission_select.h"
#include "screentext.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

namespace {

constexpr int kMisHighlight = 254;
constexpr int kMisText = 250;
constexpr int kMisContinue = 1;
constexpr int kMisFirstRowY = 80;
constexpr int kMisRowHeight = 17;
constexpr int kMisLineHeight = 14;
constexpr int kMisMessageY = 110;
constexpr int kMisMessageX = 80;
constexpr int kMisNextHeadingY = 63;
// Description lines from y 80 down to the bottom of the screen.
constexpr size_t kMisDescriptionLines = (480 - kMisFirstRowY + kMisLineHeight - 1) / kMisLineHeight;

// Greys as 6-bit components, three characters a colour.
const char kMisHighlightColours[] = "777666555444333222111000///...---";

ColourCycle g_mis_highlight_cycle;
ColourCycle g_mis_blue_cycle;

// One visit of the screen, begun afresh as it opens; the hotspots' procedures, which take only
// their hotspot, read it here and nowhere else.
struct MisVisit {
  bool choose = false;  // a scenario is to be chosen: a new career's, or the one after a complete one
  // Choosing what follows a complete scenario: the corner menu stays free and the choice is taken
  // up only by CONTINUE.
  bool next = false;
  bool faded = false;   // the palette has faded in
  bool chosen = false;  // an entry was pressed
};
MisVisit g_mis_visit;

bool mis_log_open() { return g_log_file != nullptr; }

// A procedure that redraws the screen under a held button must not have the new hotspots there
// take the same press.
void mis_wait_release() {
  for (;;) {
    if (g_idle_callback) g_idle_callback();
    int x = 0, y = 0, buttons = 0;
    fg_mousepos(&x, &y, &buttons);
    if (!buttons) break;
    screen_pass_pause();
  }
  forget_mouse_presses();
}

// The palette fades in with the first background of a visit only.
void mis_background(const char* overlay) {
  if (g_mis_visit.faded) {
    load_screen_background(overlay);
  } else {
    fade_in_screen_background(overlay);
    g_mis_visit.faded = true;
  }
  select_font(nullptr);
}

void mis_message(const char* format, const std::string& name) {
  char text[160];
  std::snprintf(text, sizeof text, format, name.c_str());
  draw_text_left(kMisMessageY, kMisMessageX, text);
}

// The section's lines from y 80 in the text colour, or what keeps them from showing.
void mis_show_section(const std::string& name, bool library_too, const char* header, size_t max_lines) {
  fg_setcolor(kMisText);
  std::vector<uint8_t> data;
  std::vector<std::string> lines;
  if (!scenario_file_bytes(name, library_too, &data)) {
    mis_message("Error opening %s", name);
  } else if (!scenario_section(data.data(), data.size(), header, &lines, max_lines)) {
    mis_message(("Can't find " + std::string(header) + " in %s").c_str(), name);
  } else {
    for (size_t i = 0; i < lines.size(); ++i)
      draw_text_left(kMisFirstRowY + kMisLineHeight * static_cast<int>(i), 40, lines[i].c_str());
  }
}

void mis_show_list();
void mis_show_description();

int mis_page_back(Hotspot*) {
  ScenarioList& l = g_scenario_list;
  l.first_shown = l.first_shown <= kScenarioPageRows ? 0 : l.first_shown - kScenarioPageRows;
  mis_show_list();
  mis_wait_release();
  return 0;
}

int mis_page_forward(Hotspot*) {
  g_scenario_list.first_shown += kScenarioPageRows;
  mis_show_list();
  mis_wait_release();
  return 0;
}

void mis_choose_entry(int position) {
  ScenarioList& l = g_scenario_list;
  if (position < 0 || position >= static_cast<int>(l.entries.size())) return;
  menu_bar_lock(0);
  l.marked = position;
  const int number = scenario_number_of(l.entries[size_t(position)].name);
  if (!g_mis_visit.next) choose_scenario(g_player_ship, number);
  if (FILE* log = debug_log(1)) i_fprintf(log, "Scenario %02d chosen from %s\n", number, l.entries[size_t(position)].name.c_str());
  g_mis_visit.chosen = true;
  mis_show_description();
  mis_wait_release();
}

int mis_choose(Hotspot* copy) {
  mis_choose_entry(copy->id);
  return 0;
}

int mis_back_to_list(Hotspot*) {
  mis_show_list();
  mis_wait_release();
  return 0;
}

// The scenario under way again, found by its number (not by list position, which differs
// from the number where descriptions are missing).
int mis_mission(Hotspot*) {
  if (g_player_ship) mis_choose_entry(scenario_position_of(g_scenario_list, g_player_ship->scenario));
  return 0;
}

int mis_show_notes(Hotspot*) {
  const ScenarioList& l = g_scenario_list;
  if (l.entries.empty()) return 0;
  const std::string& name = l.entries[size_t(l.marked)].name;
  hide_mouse();
  clear_hotspots(2, 1);
  restore_background(kMisFirstRowY, 0, 400, 640);
  select_font(nullptr);
  // Testers' notes come from a local file only.
  mis_show_section(name, false, "[QA]", kScenarioNotesMax);
  if (g_mis_visit.choose) {
    text_hotspot_left(410, 400, "CHANGE SCENARIO", 2, 0, mis_back_to_list);
    text_hotspot_left(410, 100, "[MISSION]", 2, 0, mis_mission);
  }
  show_mouse();
  mis_wait_release();
  return 0;
}

void mis_show_list() {
  ScenarioList& l = g_scenario_list;
  hide_mouse();
  mis_background("mis-back.pcx");
  menu_bar_lock(g_mis_visit.next ? 0 : 1);
  clear_hotspots(2, 1);
  const int count = static_cast<int>(l.entries.size());
  if (g_mis_visit.next && l.first_shown == 0) {
    fg_setcolor(kMisHighlight);
    draw_text_centred(kMisNextHeadingY, 320, "SCENARIO COMPLETE - CHOOSE YOUR NEXT ORDERS");
  }
  if (l.first_shown > 0) {
    fg_setcolor(kMisHighlight);
    text_hotspot_centred(63, 320, "<More Scenarios>", 2, 0, mis_page_back);
  }
  int rows = 0;
  char number[16];
  for (int i = l.first_shown; i < count && rows < kScenarioPageRows; ++i, ++rows) {
    const int y = kMisFirstRowY + kMisRowHeight * rows;
    fg_setcolor(i == l.marked ? kMisHighlight : kMisText);
    std::snprintf(number, sizeof number, "%d.", i + 1);
    text_hotspot_right(y, 40, number, 2, i, mis_choose);
    text_hotspot_left(y, 45, l.entries[size_t(i)].text.c_str(), 2, i, mis_choose);
  }
  if (l.first_shown + rows < count) {
    fg_setcolor(kMisHighlight);
    text_hotspot_centred(kMisFirstRowY + kMisRowHeight * rows, 320, "<More Scenarios>", 2, 0, mis_page_forward);
  }
  show_mouse();
}

void mis_show_description() {
  const ScenarioList& l = g_scenario_list;
  if (l.entries.empty()) return;
  const std::string& name = l.entries[size_t(l.marked)].name;
  hide_mouse();
  mis_background(g_mis_visit.choose ? "mis-on.pcx" : "mis-back.pcx");
  if (g_mis_visit.choose && !g_mis_visit.next) menu_bar_lock(1);
  clear_hotspots(2, 1);
  if (g_mis_visit.choose) rect_hotspot(436, 49, 468, 119, 2, kMisContinue, nullptr);
  mis_show_section(name, true, "[description]", kMisDescriptionLines);
  if (g_mis_visit.choose) rect_hotspot(436, 119, 468, 189, 2, 0, mis_back_to_list);
  if (mis_log_open()) text_hotspot_left(410, 100, "[QA]", 2, 0, mis_show_notes);
  show_mouse();
}

}  // namespace

int mission_select_screen() {
  PlayerShip* p = g_player_ship;
  const int lock_before = g_menu_bar_lock;
  g_mis_visit = MisVisit{};
  g_mis_visit.next = p && p->scenario != kScenarioUnchosen && p->NextScenarioOpen();
  g_mis_visit.choose = p && (p->scenario == kScenarioUnchosen || g_mis_visit.next);
  colour_cycle_init(&g_mis_highlight_cycle, kMisHighlight, 11, reinterpret_cast<const uint8_t*>(kMisHighlightColours), 3);
  options_blue_cycle(&g_mis_blue_cycle);
  g_mis_blue_cycle.interval = 4;
  g_screen_highlight_cycle = &g_mis_highlight_cycle;
  g_screen_cycle = &g_mis_blue_cycle;
  clear_hotspots(1, 1);
  build_scenario_list(&g_scenario_list, p ? p->scenario : -1, mis_log_open());
  if (g_mis_visit.next) {
    // What follows the complete scenario is offered first.
    ScenarioList& l = g_scenario_list;
    const int count = static_cast<int>(l.entries.size());
    if (l.marked + 1 < count) ++l.marked;
    l.first_shown = scenario_first_shown(l.marked, count);
  }
  if (g_scenario_list.entries.empty()) {
    hide_mouse();
    mis_background("mis-back.pcx");
    fg_setcolor(kMisText);
    draw_text_left(110, 100, "ERROR - NO SCENARIOS ARE AVAILABLE");
    show_mouse();
    wait_for_input(5000);
    if (g_mis_visit.choose) mis_show_list();
    // Nothing to choose: the corner menu is the way on.
    menu_bar_lock(0);
  } else if (g_mis_visit.choose) {
    mis_show_list();
  } else {
    mis_show_description();
  }
  const int result = event_loop(kStateScreenMissions);
  clear_hotspots(1, 1);
  menu_bar_lock(lock_before);
  g_screen_cycle = nullptr;
  g_screen_highlight_cycle = nullptr;
  g_return_screen = g_active_screen;
  if (!g_mis_visit.choose || !g_mis_visit.chosen || !p) return result;
  if (g_mis_visit.next) {
    // Left by the corner menu: the complete scenario's world goes on.
    if (result != kMisContinue) return result;
    // A take-up that was not saved is no take-up: the screen offers the list again.
    const ScenarioList& l = g_scenario_list;
    if (!take_up_scenario(scenario_number_of(l.entries[size_t(l.marked)].name))) return kScreenMissions;
  }
  p->SetLocationName("ASTCOMHQ");
  g_location_index = player_place_kind();
  return kScreenNewCommander;
}
