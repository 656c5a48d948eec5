// The tactical operations screen (screen 19): a hub of four buttons that stay live under its
// sub-screens (the loading bay, launch control, the crew list and the medical bay), the crew
// list where each person steps through the posts open to them, and the medical bay.
#pragma once
#include <cstdint>

#include "crew_roster.h"
#include "screentext.h"

class PlayerShip;

// ---- The hub -------------------------------------------------------------------------------

// The hub's buttons: the codes its sub-screens run by.
constexpr int kTacLoadingBay = 1;
constexpr int kTacLaunchControl = 2;
constexpr int kTacCrewList = 3;
constexpr int kTacMedicalBay = 4;
// Ship system 12: destroyed, the hub shows red and offers no buttons.
constexpr int16_t kSystemTacticalComputer = 12;

// The cognac face the hub loads for itself and its sub-screens.
extern ScreenFont g_tactical_font;

// Screen 19: the first code its buttons and sub-screens return that is not 1-4.
int tactical_screen();
// The sub-screens: a hub button's code, or the screen chosen in the corner menu.
int tactical_crew_screen();
int medical_bay_screen();
int loading_bay_screen();
int launch_control_screen();

// ---- The crew list -------------------------------------------------------------------------

constexpr int kTacticalTabs = 8;  // tabs 1-8, the crew roster's categories

// The list columns' widths on this screen (headers and alignments are the roster's).
extern const int g_tactical_column_widths[kRosterColumns];

// The layout of one tab; the block's left x is worked out when the tab is drawn.
struct TacticalCrewPage {
  int header_y;
  int row_height;
  int columns[kRosterColumns];  // ends with -1 when shorter
  int widths[kRosterColumns];   // 0: the column's own width
  int left_x;
  int second_x;
  int blocks;  // always 1
  int rows_per_page;
  int entries;
};
extern TacticalCrewPage g_tactical_pages[kTacticalTabs];

// The crew list's state: the tab shown (1-8), its row page and the location mode (the last
// column shows where each person is instead of the post), which lasts between visits.
extern int g_tactical_tab;
extern int g_tactical_row_page;
extern bool g_tactical_locations;

// The first roster slot of tab 1-8.
int tactical_first_slot(int tab);
// Whether the assignment arrows step the person of the slot: not vacant, dead or cloning.
bool tactical_assignable(const PlayerShip& ship, int16_t slot);
// The post the person of the slot steps to, forward (+1) or back (-1), among those open to
// them now on the current tab; a post fixed by a craft away keeps. During an evacuation each
// step marks the person as waiting to take up the post.
int16_t next_assignment(int16_t slot, int direction);

// ---- The medical bay -----------------------------------------------------------------------

constexpr int kMedicalListMax = 197;  // officers to prisoners
constexpr int kMedicalRows = 20;

enum MedicalTreatment { kTreatHeal, kTreatClone, kTreatRelease, kTreatCure, kTreatments };

struct MedicalList {
  uint16_t slots[kMedicalListMax];
  uint16_t count;
};
extern MedicalList g_medical_list;
extern int g_medical_selected;  // list index, -1 none
extern int g_medical_row_page;

// Those under care: officers and pilots in the medibay or dead, cloning or suspended; the
// others in the medibay unless vacant or plainly dead.
void medical_list_build(const PlayerShip& ship, MedicalList* list);
// Whether the treatment may be given to the person of the slot now.
bool treatment_enabled(PlayerShip& ship, int16_t slot, int treatment);
// Gives it when it still may: true when given.
bool treatment_apply(PlayerShip& ship, int16_t slot, int treatment);
// The name the medical list shows for a slot.
const char* medical_name(const PlayerShip& ship, int16_t slot);
