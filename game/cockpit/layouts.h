// The cockpit's own view displays and the helpers they share: what the dispatcher calls for
// each view, the view window and the design-grid scaling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "cockpit/layout_tables.h"

struct Bitmap;
struct CraftRecord;
struct Matrix34;
struct RegionRecord;
struct TurretEntry;

constexpr int kCockpitTypes = 21;
constexpr int kCaptionLength = 128;

// Art file per cockpit type, null for none (the whole frame is visible).
extern const char* const g_cockpit_art_names[kCockpitTypes];
// The loaded art, at screen size, or null; the bridge keeps its own picture in the same slot.
extern Bitmap* g_cockpit_art_image;
// Frees the loaded art and forgets it.
void cockpit_art_free();
// Frames still to present in full (the menus set it when they close).
extern int g_cockpit_redraw;
// The 3D view window x0, x1, y0, y1 in screen pixels, and the HUD's offsets.
extern int g_view_rect[4];
extern int g_hud_shift_x;
extern int g_hud_shift_y;

// Sets the view window and clips to it.
void set_view_rect(int x0, int x1, int y0, int y1);
// The box a text anchor's longest text covers in font 0, in the design grid.
LayoutRect layout_text_box(const LayoutText& text);
// A design-grid coordinate on the screen.
int scale_x(int x);
int scale_y(int y);

// ---- the lamps, readouts and texts of the cockpit panels (all of g_current_craft) ----

// The carried craft's record in the player ship by the craft's slot; null for a craft of
// another kind.
struct InterceptorRecord;
struct ShuttleRecord;
struct AtvRecord;
const InterceptorRecord* craft_interceptor_record(const CraftRecord* craft);
const ShuttleRecord* craft_shuttle_record(const CraftRecord* craft);
const AtvRecord* craft_atv_record(const CraftRecord* craft);

constexpr int kLampDark = 71;
// The colour a panel lamp shows this frame.
int cockpit_lamp_colour(CockpitLamp lamp);
// Each lamp of the table filled in its colour, unclipped.
void draw_cockpit_lamps(std::span<const LayoutLamp> lamps);
int spare_lamp_state();
// 71 in the slow blink phase; else by the lowest system of the craft's record: 79 below 26,
// 95 below 90, 71 otherwise (and for a craft without a record).
int craft_damage_lamp();
// An interceptor's fuel outside the slow blink phase: 79 below 20, 95 below 65, else 71.
int interceptor_fuel_lamp();
// 1 outside the slow blink phase when the craft's target is a friend.
int target_friendly_lamp();
// 1 with the autopilot engaged, in the fast blink's lit phase.
int autopilot_lamp();
// 1 outside the slow blink phase while the craft's systems are at 15 % or less.
int damage_warning_lamp();
// Greys the panel round the view window while the shade toggle is on (not from outside).
void shade_view_rect();
// "XXXX", "LAND", "TAXI", "FTOL", "VTOL", "BRAKE" or "----": the drive and the hover mode.
const char* flight_mode_text();
// "HAT: VIEW", "HAT: TGT" or "" by the joystick's mode.
const char* hat_mode_text();
// "A/B" while the pilot holds forward thrust, else "R/R" while he holds retro thrust; null.
const char* thrust_text(const CraftRecord* c);

// 100 * value / maximum, 0 for a maximum of 0.
int percent_of(int64_t value, int64_t maximum);
// The craft's energy, gun energy, shield setting, shield charge and armour in percent.
struct CraftPercents {
  int energy, gun_energy, shield_setting, shield, armour;
};
CraftPercents craft_percents(const CraftRecord* craft);
// Readout colours: a percent readout blinks below 20, a system readout does not.
int percent_readout_colour(int value);
int system_readout_colour(int value);
// The box filled black and "%03d" of the value centred on its point.
void draw_percent_readout(const LayoutReadout& readout, int value);
void draw_system_readout(const LayoutReadout& readout, int value);
// A segment gauge: below p1 % in 10, up to p2 % in 95, the rest in 64.
void draw_segment_gauge(const SegmentGauge& gauge, int p1, int p2);
// The interceptor's display integrity this frame: its system 10, or 0 when a draw of 10-24
// beats it, so that a damaged display flickers.
int interceptor_display_integrity();
// The table's texts [first, end) in the HUD colour, each anchor moved down by shift rows.
void draw_cockpit_texts(std::span<const LayoutText> texts, size_t first, size_t end, int shift);

// The caption of the generic views ("" when the view has none) and the heading line of the
// viewed object, each cut at kCaptionLength - 1 characters.
void cockpit_build_caption(char (&caption)[kCaptionLength]);
struct SpaceObject;
void cockpit_heading_line(char (&line)[kCaptionLength], const SpaceObject* viewed);
// The heading in degrees 0-359 of a placement; 0 when it points straight up or down.
int cockpit_heading(const Matrix34& placement);

// Gauge pointers in the HUD colour, apex at the moving coordinate clamped to min..max; a
// pegged pointer blinks. Above and below a horizontal scale (moving x: pointing down, up), and
// right and left of a vertical one (moving y: pointing left, right); the left one's label (null
// for none) sits right-aligned at its apex in black on the HUD colour.
void marker_above_hscale(int x, int y, int min, int max);
void marker_below_hscale(int x, int y, int min, int max);
void marker_right_of_vscale(int x, int y, int min, int max);
void marker_left_of_vscale(int x, int y, int min, int max, const char* label);
// The colour of a system's condition in percent: 64 sound, 95 damaged, a blink of 79 at 5 or less.
int condition_colour(int condition);
// A lamp bitmap (gl_bitmap32, doubled at (2x, 2y)) in the condition colour of: the lowest of
// the capital ship's systems of the list {n, system, ...} (colour 1 at once for one under
// repair); one system of the current interceptor's or shuttle's record.
void system_group_lamp(int x, int y, const uint32_t* bitmap, const int* list);
void interceptor_system_lamp(int x, int y, const uint32_t* bitmap, int system);
void shuttle_system_lamp(int x, int y, const uint32_t* bitmap, int system);
// The current interceptor's damage schematic around (x, y): the dots of every system, unlit at
// integrity 0 and disturbed below 90, then the two shield bars.
void damage_dots(int x, int y, const DamageDotRecord& record, int integrity);
void interceptor_damage_schematic(int x, int y, int integrity);

// The displays of the views.
void draw_interceptor_cockpit(const Matrix34& camera);
void draw_interceptor_rear_view(const Matrix34& camera);
void draw_bridge(const Matrix34& camera, RegionRecord* region);

// ---- the bridge ----

// Bits of the panel byte (hud_style_776) and of the peek bits (g_lamp_bits).
constexpr uint8_t kPanelCraftList = 1;
constexpr uint8_t kPanelSystemColumn = 2;
constexpr uint8_t kPanelCentreHidden = 4;  // in the peek bits: centre shown for a while
// The personnel scan's states (g_perscan_state), its rows, its font and its columns.
constexpr int kPerscanClosed = 0;
constexpr int kPerscanOpened = 1;
constexpr int kPerscanShown = 2;
constexpr int kPerscanClosing = 3;
constexpr int kPerscanRow = 6;
constexpr int kPerscanFont = 2;
constexpr int kPerscanRightColumn = 272;
constexpr int kPerscanColumnStep = 200;
// Loads cockpit art at screen size; a name that cannot be loaded gives null and is logged once.
Bitmap* cockpit_load_art(const char* name);
// 1 outside the slow blink phase when the craft's target is an object calling for help.
int target_sos_lamp();
// 1 when the armed capital ship holds a lock on a bay mount (any but mount 0) with a launcher.
int fatal_lock_state();
// The NRE bar's level 0-100 from the item-71 units aboard and the open unit (1/10000 units):
// logarithmic, 5 at one unit, 100 from 25000.
int bridge_fuel_level(int units, int32_t open_unit);
// Turret 0-2's readiness in percent; 100 for a class without a fire interval, 0 for no turret.
int bridge_turret_readiness(const CraftRecord* craft, int turret);
// One line of the scan for a roster slot at (x, y), the title first when asked; 1 when drawn.
int perscan_person_line(int show_title, int x, int y, int slot);
// The scan's cursor a line down, or to the top of the next column 200 px right.
void perscan_next_line(int& x, int& y);
// The next column when too little of this one is left for a section.
void perscan_next_section(int& x, int& y);
void draw_shuttle_cockpit(const Matrix34& camera);
void draw_atv_cockpit(const Matrix34& camera);
void draw_turret_view(const Matrix34& camera);
// The turret seat's overlay for the craft's selected turret mount.
void draw_turret_hud(const Matrix34& camera, TurretEntry* turret);
