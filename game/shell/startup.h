// The game's start-up, main menu and the switches of the command line.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Start-up switches.
extern int g_auto_pullup;        // A toggles: terrain pull-up near the ground
extern FILE* g_log_file;         // D<n>: the debug log stream, or null
extern int g_log_level;
extern int g_skip_anim_index;    // F, O: no animation frame index
extern int g_no_own_damage;      // I (only with a debug log)
extern int g_jinking;            // J toggles (upper case only)
extern int g_reduced_sim;        // Q (only with a debug log)
extern int g_skip_main_menu;     // R: the first pass skips the main menu
extern int g_swap_stick_x;       // Y
extern const char* g_test_object;  // O<name>: the test model flown at once

constexpr int kResourceLibraries = 6;
extern int g_resource_libs[kResourceLibraries];  // ids 1..16, 0 not open
extern int g_frontend_library;                   // library 1: the ship screens' pictures
extern int g_resources_loaded;
extern int g_new_game;

// Screen numbers of start-up and the game loop.
constexpr int16_t kScreenShipFirst = 1;    // the screen the debrief of a station docking opens
constexpr int16_t kScreenDepartStarbase = 4;
constexpr int16_t kScreenDepartArrival = 5;  // departure from the station of the argument
constexpr int16_t kScreenOptions = 7;
constexpr int16_t kScreenNavigation = 8;
constexpr int16_t kScreenTrading = 9;
constexpr int16_t kScreenMissions = 10;
constexpr int16_t kScreenNewCommander = 11;
constexpr int16_t kScreenNewCommanderAgain = 14;  // becomes 11
constexpr int16_t kScreenCommlink = 17;    // the commlink and the debrief
constexpr int16_t kScreenSystemsHub = 18;
constexpr int16_t kScreenTacticalOps = 19;
constexpr int16_t kScreenFlight = 20;
constexpr int16_t kScreenSave = 25;
constexpr int16_t kScreenLoad = 26;
constexpr int16_t kScreenNewCommanderOnly = 27;  // the commander roster, never the crew
constexpr int16_t kScreenEndGame = 98;
constexpr int16_t kScreenQuit = 99;

// Main menu results.
constexpr int kMenuQuit = 1;
constexpr int kMenuNewGame = 2;
constexpr int kMenuContinue = 4;

// The debug log when it is open and its level is at least min_level, else null.
FILE* debug_log(int min_level);

// Reads the switches of every argument after argv[0] that begins with "/" or "-".
void parse_switches(char** argv);
// Back to the switches' initial values, closing a log file the D switch opened (tests).
void reset_switches();
// The language word whose libraries start-up opens: settings word 0, or 0 (saved through
// set_language(1)) when it is above 4.
int resource_language();
// Loads the language that settings word 0 names over English, which main loaded first; a file
// that is missing or refused leaves English with a line saying so.
void load_saved_language();
// The six library file names for a language word 0..4.
const char* resource_library_name(int language, int n);

// Seeds the run-time generator so that the world's random sequence is the same in every run
// from here on, and fills the noise table from it.
void randomise();

// The exit code of a start refused because a game runs in the run folder already.
constexpr int kExitRunsAlready = 3;

int init(char** argv);
// What keeps PLANET.IDX from leading out of the world's stations and bases: for a station or
// base that is a navigation item of the region graph, the row that names it must lead into the
// item's region (a departure goes to "<name>Z" from a station, "<name>" from a base). "PLANET.IDX
// row ..." naming the row, or "" when every one does.
std::string planet_regions_fault();
// The first palette a region names that is there but damaged (palette_file_fault), or "": it is
// refused at start-up, before a game meets it. A missing one falls back to DEFAULT.PAL by design.
std::string region_palettes_fault();
void show_logo();
int main_menu();
int main_menu_run();
// Deletes the arena's log, "save\PLAYER99.LOG" in the home where the arena wrote it: the arena
// keeps no career, and its log goes whenever the main menu is drawn and when the program ends,
// by the process that holds the folders (g_folders_held) alone.
void remove_arena_log();
// The main menu's key for a left-button press at a client position, 0 on no band.
int main_menu_band_key(int x, int y);
// The main menu's left button between polls: each press arms the band under the pointer where
// the press happened (so a drag that the same poll sees does not move it), and the release takes
// the armed key. Presses from before the menu was shown arm nothing.
struct MenuPointer {
  unsigned presses_seen = 0;
  int pressed = 0, armed = 0;
  // One poll: the buttons now, and the count and position of the last press. The key taken, or 0.
  int poll(int buttons, unsigned presses, int press_x, int press_y);
};
// Carries out one main-menu key: the menu's result, 0 to keep polling, -1 to show it again.
int main_menu_key(int scan);
short set_language(int n);
void options_and_reinit();
void free_game_data();

// Sleeps of start-up and the end; tests may skip them.
void startup_sleep(uint32_t ms);
