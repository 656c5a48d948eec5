// The commander roster (screens 26 load, 27 and 11 new commander) and the save screen (25):
// ten commander slots beside the ten saved-game bundles of the chosen commander, the
// commissioning of a new commander, the deletion of a commander's files, and the saving and
// loading of bundles.
#pragma once
#include <memory>
#include <string>

#include "frontend.h"
#include "screenui.h"
#include "screentext.h"
#include "ship/bundles.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"

struct Hotspot;

constexpr int kRosterModeLoad = 0;
constexpr int kRosterModeSave = 1;
constexpr int kRosterModeNew = 2;

// Commander slot states.
constexpr int kSlotClosed = 0;  // cannot be chosen
constexpr int kSlotTaken = 1;   // an existing commander
constexpr int kSlotDamaged = 2;  // files kept that do not load: a new commander asks first
constexpr int kSlotFree = 3;    // a new commander may take it
constexpr int kSlotWaiting = 4;  // his last save waits to be put in place: told, never deleted
constexpr int kSlotUnreadable = 5;  // a file of his is there but cannot be read: told, never deleted

// Bottom-button ids.
constexpr int kRosterExit = -1;
constexpr int kRosterLoad = 1;
constexpr int kRosterAction = 2;
constexpr int kRosterDelete = 3;

// The screen's state while a roster runs.
struct CommanderRosterState {
  int mode = kRosterModeLoad;
  int selected_commander = -1;
  int selected_bundle = -1;
  int commander_state[kCommanderSlots] = {};
  int bundle_flag[kBundleSlots] = {};
  int bundle_kept[kBundleSlots] = {};  // the bundle's file is there
  ProfileNames bundle_names{};
  int slot_on_entry = kNoCommanderSlot;
  int bundle_taken = 0;
  int dialog_open = 0;
  char commander_name[14] = {};  // mask of 13
  char ship_name[20] = {};       // mask of 19
  char bundle_name[26] = {};     // mask of 25
  ScreenImage slot_buttons[5];
  ScreenImage bottom_buttons[4][2];  // action, exit, delete, load; inactive and active looks
  ScreenImage dialog;
  ScreenImage under_dialog;  // the screen the open dialog covers; held here, not on the stack,
                             // so that a game ended inside a dialog leaves nothing unreachable
  ScreenFont font;
};
extern CommanderRosterState g_commander_roster;

// new_flag 0: load mode; 1: new-commander mode. Returns g_active_screen.
int commander_roster(int new_flag);
int save_screen();
// The dispatcher's way in: the roster in the mode, or the save screen.
int commander_roster_screen(RosterMode mode);

// Deletes the slot's "PLAYER<slot>.*" of the home save folder and its save game; the number
// of files that could not be deleted.
int delete_commander_files(int slot);
// Whether the slot keeps a commander's record or crew file or a saved game: then it is no
// free slot, whether its record loads or not.
bool commander_files_kept(int slot);
// Whether the slot's record and crew file can be looked up (there or not): a missing home, a save
// folder that is a plain file, or one that cannot be listed makes them unreadable.
bool commander_files_readable(int slot);
// The home that home= of KESTRAVO.INI names, as written there, when no folder is there: no
// commander's file can be there, and none is known to be free. "" when it is there.
std::string missing_home();
// What keeps the save folders (the commanders' and the worlds') from use, as
// "<folder>: <reason>"; empty when they are folders that can be read, or not there yet.
std::string save_folder_fault();
void list_bundles(int all, int slot);
void draw_bottom_buttons();
void draw_exit_button();
void mark_slot(int slot, int selected, int column);
int select_commander(Hotspot* copy);
int bundle_slot_pressed(Hotspot* copy);
// What a slot's files are when its record did not load: none, kept but damaged, not to be looked
// up (their folder cannot be used), there but not readable, or a save of his waiting to be put in
// place.
enum class SlotFiles { kNone, kDamaged, kFolderUnusable, kUnreadable, kWaiting };
// A slot of the commander column for its record (null: none) and whether it loaded; sets the
// slot's state. A damaged slot (files kept that did not load) shows as taken; one whose files
// cannot be looked up is no free slot either: it cannot be chosen. One whose save waits, or
// whose files cannot be read, is chosen only to list his saved games and say why he does not
// load: nothing of his is deleted or replaced.
void draw_roster_slot(const PlayerShip* record, int loaded, int slot, SlotFiles files = SlotFiles::kNone);
void roster_outcome();
// The new-commander dialog: 1 when confirmed (the names filled), else 0.
int new_commander_dialog();
// Takes the selected slot for a new commander (or the commander it holds).
void commission();

// Where the roster tells what it refused (a damaged saved game or commander): on the button
// bar beside EXIT, below the saved-game column that the roster restores down to row 449, up to
// the screen's right edge.
constexpr int kRosterStatusY = 450;
constexpr int kRosterStatusX = 215;
constexpr int kRosterStatusRight = 640;
constexpr int kRosterStatusColour = 127;
// The text on the roster's status line, in the font selected: it stays while the roster shows,
// until another text replaces it.
void roster_status(const char* text);
// The text in the screens' capitals on the status line, in the roster's font; the shorter one
// when it does not fit.
void roster_status_fitted(std::string text, const std::string& shorter);

// The bundle's path for the save game of a slot, relative to the working directory.
std::string save_game_path(int slot);
// Saves the current game as bundle n of the current commander under the name.
void save_bundle(int n, const char* name);
// Reads and checks bundle n of a commander slot without changing anything; false with the
// fault (logged, and a status line names the game).
struct CheckedBundle {
  Bundle parts;
  std::unique_ptr<PlayerShip> ship;
  int number = -1;  // the bundle slot
};
bool check_bundle(int slot, int n, CheckedBundle* out);
// The two steps of taking a checked bundle (the load mode's LOAD). The world, the record and
// the log of a commander slot become the bundle's, as one set: true, or false with the refusal
// and its reason on the status line: the old files kept whole (a set whose renames were refused
// before any file went in place is taken back), or, once a file of it was in place, the set
// left to the next start or the commander's next load, which the line says.
bool write_bundle_files(int slot, CheckedBundle& checked);
// The bundle's record becomes the current one, its files written already.
void take_bundle_record(CheckedBundle& checked);
