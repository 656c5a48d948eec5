// The ship screens' manager and the shell every screen shares: the dispatcher that runs one
// modal screen after another between flights, where the commander is as the screens see it,
// the corner screen menu, the location backgrounds, the options screen and the walk through
// the ship before a departure.
#pragma once
#include <cstdint>

#include "screenui.h"
#include "shell/startup.h"

struct PlanetInfo;
struct StarInfo;

// ---- The dispatcher ------------------------------------------------------------------------

// Nesting depth of frontend_loop: the shared resources live while it is above 0.
extern int g_frontend_depth;
// Where the commander is, as the screens see it.
extern PlanetInfo* g_current_planet;  // keeps its old value when no record matches
extern StarInfo* g_current_star;
constexpr int kChartLocationChars = 9;
extern char g_chart_location[kChartLocationChars];
constexpr int kCommlinkCodeChars = 64;
extern char g_commlink_code[kCommlinkCodeChars];
// Place kind last computed for the location pictures: 0 space, 1 headquarters, 2 starstation,
// 3 starbase.
extern int g_location_index;
// 0 capital ship, 1 interceptor, 2 shuttle, 3 all-terrain vehicle; the carried craft's number
// 0-3, or -1 in the capital ship.
extern int g_player_craft_kind;
extern int g_player_craft_number;

// The shared resources of every screen.
extern ScreenImage g_arrow_images[4][2];  // "ar<kind><look>.pcx"
extern ScreenImage g_strip_images[8];     // "imenu<n>.pcx": four menu strips and their highlights
extern VideoPlayback g_logo_video;
// A colour cycle a screen sets up for itself, stepped by the idle routine (null: none).
extern ColourCycle* g_screen_cycle;
// A screen's own cycle of the highlight entry 254, stepped in place of the shared one (null:
// the shared one).
extern ColourCycle* g_screen_highlight_cycle;

// What the commander roster does when the dispatcher runs it.
enum class RosterMode { kNewCommander, kLoad, kSave };

// The screens the dispatcher runs, each returning the next screen id. Tests put stubs in.
struct ScreenProcs {
  int (*options)();
  int (*chart)();
  int (*trading)();
  int (*missions)();
  int (*crew_roster)();
  int (*commander_roster)(RosterMode mode);
  int (*commlink)();
  int (*systems_hub)();
  int (*tactical_ops)();
  // The departure walk: 2 for a launch, else the id the nested screens ended with.
  int (*ship_walk)();
  // Makes the market of PLANET.IDX record index afresh.
  void (*generate_market)(int index);
};
extern ScreenProcs g_screen_procs;
// The screens as the program has them.
ScreenProcs built_screen_procs();

// The subsystem's entry: runs the screens from the start id (0: the screen menu chooses) and
// leaves the outcome in g_active_screen (20 flight, 98 end of game, 99 quit, or the screen that
// set g_loop_exit) with the id before it in g_return_screen. Returns 0.
int screens_run_frontend(int start);
// Returns the final id.
int frontend_loop(int start);
void frontend_init();
void frontend_shutdown();
void prepare_screen_location();
void update_player_craft();
void update_logo_video(int force);
int screens_idle();

// ---- The shell around every screen ---------------------------------------------------------

extern uint8_t g_menu_bar_lock;
// Where the next show_background puts the picture's palette (null: nowhere).
extern uint8_t* g_background_palette;
// The area the pointer is over in a departure video: its hotspot id + 1, 0 none.
extern int g_walk_area;

// Sets the lock; returns the one before.
int menu_bar_lock(int value);
// The screen-menu mode: 3 arena, 0 in space, 2 in an interceptor, else 1.
int screen_menu_mode();
// The screen ids of a menu mode, ending with -1.
const int* screen_menu_entries(int mode);
// images: the strip and its highlighted twin. The chosen entry, or -1.
int drop_down_strip(const ScreenImage* images, int y, int x, int count, int first_offset, int entry_height,
                    int area_top, int area_left, int area_bottom, int area_right);
// The entry under row pointer_y of a strip at y, clamped to 0 .. count - 1.
int strip_entry_at(int pointer_y, int y, int first_offset, int entry_height, int count);
int player_place_kind();
int player_craft_kind();
const char* location_background_name();
void show_background(const char* picture, const char* overlay);
void show_location_background(const char* overlay);
void load_screen_background(const char* overlay);
// The same, faded in from black with the picture's palette.
void fade_in_screen_background(const char* overlay);
void condition_line(int y, int x);
void restore_background(int y, int x, int height, int width);
void wipe_image(const ScreenImage* image, int y, int x, int transparent, int step, int wait);
int midpoint(int a, int b);
// Waits until the tick clock moves on.
void screen_wait_for_tick();

// ---- Options -------------------------------------------------------------------------------

constexpr int kOptionRows = 18;
constexpr int kOptionValues = 9;
struct OptionRow {
  int word;  // the g_settings word
  const char* label;
  const char* values[kOptionValues];  // ends at the first null or empty text
};
extern const OptionRow g_option_rows[kOptionRows];
// The text of a row's value: "" for a value without one.
const char* option_value_text(const OptionRow& row, int value);
// The value after the row's value: 0 after its last text.
int option_next_value(const OptionRow& row, int value);
int options_screen();
// The options screen's cycle of 21 blues on entry 250, a step every 5 ticks; other screens
// share it.
void options_blue_cycle(ColourCycle* cycle);

// ---- The departure walk --------------------------------------------------------------------

// Plays a full-screen video (speed: > 0 every 2 ticks, 0 every tick, < 0 no waiting). An
// interactive one returns the id of the area clicked; 0 otherwise or when it does not open.
int play_video(const char* path, int interactive, int speed, int loop);
int ship_walk();
// Frees the overlays of a walk left in the middle.
void walk_release();

