// The ship systems screen (screen 18): the hub with its page buttons, the power page with the
// consumers' sliders, the totals and the fuels, and the engineering page with the plans of the
// four decks and of every carried craft. The plan helpers also serve the trading, loading bay
// and launch control screens.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screenui.h"

class ShipSystem;
struct Hotspot;

// ---- The screen and its pages --------------------------------------------------------------

// Set while the screen runs at a station: the pages take their docked form.
extern int g_systems_docked;

// Runs screen 18 and returns the next screen id.
int ship_systems_screen();
int power_page();
int engineering_page();
int cargo_page();  // cargo.h
// A visit from the departure walk offers the way back on the button bar; each page's picture
// shows it again.
void draw_way_back();
// The engineering page up to its wait, and its images freed and hotspots cleared after it.
void engineering_page_enter();
void engineering_page_leave();

// ---- Power page ----------------------------------------------------------------------------

constexpr int kPowerRowsY = 73;  // consumer i's slider row is kPowerRowsY + 17 i
constexpr int kSliderX = 505;
constexpr int kColourOn = 250;   // texts of consumers with power, and the totals
constexpr int kColourOff = 251;  // consumers without power, and a short power budget

// The totals panel; refresh draws only the values (and the last label) again.
void draw_power_totals(int refresh);
void draw_fuel_levels();
// One consumer's name and level, in kColourOn while it has power, else kColourOff.
void draw_power_consumer(int index, int level);
// A fill bar: the frame over the saved background, the fill inside at (14, 3) clipped to
// 4 + percent x (fill width - 4) / 100 columns.
void draw_slider(const ScreenImage* frame, const ScreenImage* fill, int x, int y, int percent);
// A consumer's slider share; a consumer without a maximum shows empty.
int power_percent(int level, int maximum);
int power_increase_click(Hotspot* h);
int power_decrease_click(Hotspot* h);

// ---- Plans ---------------------------------------------------------------------------------

constexpr int kCraftKinds = 6;  // 0 capital ship, 1 interceptor, 2 shuttle, 3 ATV, 4 transporter, 5 drone
extern const char* const kCraftKindNames[kCraftKinds];

// The global system ids a plan lists (first to last) and how many of them have part images.
struct PlanRange {
  int first = 0;
  int last = -1;
  int on_plan = 0;
  int count() const { return last - first + 1; }
};
// Empty for a kind or number without a plan.
PlanRange plan_range(int kind, int number);

// Writes the title of a deck or craft: "DREADHULL  DECK  1", "SHUTTLE  2", "INTERCEPTOR ".
void craft_area_title(int kind, int number, char* out, size_t size);
int craft_is_deployed(int kind, int n);
int craft_is_aboard(int kind, int n);
int craft_is_usable(int kind, int n);
int craft_is_serviceable(int kind, int n);

// Plan entry i's system (null outside the plan or without a ship) and its SYSTEMS.IDX row
// (-1 when the record names none).
ShipSystem* plan_system(int kind, int number, int i);
int plan_system_type(int kind, int number, int i);
// The system's name, with the installed model's for the component systems.
void plan_system_name(int kind, int number, int i, char* out, size_t size);

int system_status_colour(int status, int condition);
// "DECK 1" ... "ATV 4" for a system id or an engineer's deck post; "DECK NAME" otherwise.
const char* system_place_name(int id);

void draw_finances();
void draw_status_legend();

// ---- Engineering page ----------------------------------------------------------------------

// The page's selection: -1 none, else the plan entry marked.
extern int g_plan_selected;
// The first of the ten engineers shown (0 or 10).
extern int g_engineers_from;
// The back button "lx-cra4.pcx", and the lower-left panel's buttons "lxcbut<button><state>.pcx"
// (state 0 disabled, 1 enabled).
extern ScreenImage g_eng_back;
extern ScreenImage g_eng_order_buttons[5][2];

void draw_engineering_assignments(int from);
void draw_system_list();
void mark_plan_system(int entry, int on);
void set_plan_title(const char* text);
int select_craft_kind(Hotspot* h);
int show_craft_kinds(Hotspot* h);
int show_deck_plan(Hotspot* h);
int select_plan_system(Hotspot* h);
int clean_up_radiation_click(Hotspot* h);
int show_engineering_assignments(Hotspot* h);
// Whether the deck can be cleaned: item 33 in stores, or at headquarters in the market.
bool can_clean_up_radiation();

// ---- Repair orders and the base's repairs --------------------------------------------------

// The lower-left panel for the selected system: its repair options in space, the base's offer
// docked.
void show_repair_panel(int kind, int number, int entry);
// The panels for a global system id. The page flag shows spare parts 8 and on.
void DrawRepairOptions(int id, int page);
void DrawModelChoices(int id);
void draw_repair_status(int id, int refresh);
void DrawBaseRepairOffer(int id);
// 252 nothing needed, 251 stores short of the need, else 253.
int part_colour(int need, int stores);
// The number of models the swap lists for a component code (0 for any other code).
int model_choice_count(uint16_t code);
bool docked_at_headquarters();
int repair_parts_page_click(Hotspot* h);
int begin_repair_click(Hotspot* h);
int model_list_click(Hotspot* h);
int swap_model_click(Hotspot* h);
int assign_engineer_click(Hotspot* h);
int base_repair_click(Hotspot* h);
