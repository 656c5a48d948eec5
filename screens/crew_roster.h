// The crew roster screen (screen 11) and the commander's career record: a statistics page and
// eight crew pages chosen from a drop-down strip of tab pictures (shared with the tactical
// operations screen), the row texts of each crew page and the record's sections, which the
// commlink shows too.
#pragma once
#include "screenui.h"

class PlayerShip;
struct Hotspot;

// ---- Crew pages ----------------------------------------------------------------------------

constexpr int kRosterTabs = 9;       // 0 statistics, 1-8 the crew pages
constexpr int kRosterCrewPages = 8;  // crew page p is tab p + 1
constexpr int kRosterColumns = 12;
constexpr int kRosterCellChars = 59;

// Column codes of the crew pages.
enum RosterColumn {
  kColTitle, kColName, kColLife, kColFatigue, kColIntelligence, kColDogfighting, kColBombing,
  kColMissions, kColKills, kColStatus, kColNumber, kColAssignment,
};

struct RosterPage {
  int first_slot;
  int header_y;
  int row_height;
  int columns[kRosterColumns];  // ends with -1 when shorter
  int widths[kRosterColumns];
  int half_x[2];
  int halves;         // 1 or 2
  int rows_per_half;  // 0: no split
  int total_rows;
};
extern const RosterPage g_roster_pages[kRosterCrewPages];

struct RosterColumnInfo {
  const char* head[2];
  int alignment;  // kAlignLeft, kAlignRight or kAlignCentred
};
extern const RosterColumnInfo g_roster_columns[kRosterColumns];

// Rows a crew page shows at a time: the guests page shows 20 of its 40.
int roster_rows_shown(const RosterPage& page);

// The texts and colour codes of one roster row (-1: the colour of the cell before). Values of
// a dead, vacant or cloning person, and of a missing one, are "--".
struct RosterRowTexts {
  char text[kRosterColumns][kRosterCellChars + 1];
  int colour[kRosterColumns];
};
using RosterRowFiller = void (*)(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_officer_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_pilot_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_system_engineer_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_flight_engineer_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_medic_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_marine_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_guest_row(const PlayerShip& ship, int row, RosterRowTexts* out);
void roster_prisoner_row(const PlayerShip& ship, int row, RosterRowTexts* out);
extern const RosterRowFiller g_roster_fillers[kRosterCrewPages];

// A cell as the page shows it: "--" becomes "N/A", and columns 2-6 take a "%".
void roster_cell_text(int column, const char* text, char* out, int out_size);

// ---- The career record ---------------------------------------------------------------------

constexpr int kRecordStatistics = 14;
constexpr int kRecordCrew = 15;
constexpr int kRecordMedals = 16;
constexpr int kRecordRowsMax = 17;

struct RecordRow {
  char label[kRosterCellChars + 1];
  char value[kRosterCellChars + 1];
};
// The label and value rows of a section: statistics (NAME first in mode 1 only), medals, or
// the crew statistics (section 15, mode 0). The number of rows; 0 for anything else.
int record_rows(const PlayerShip& ship, int section, int mode, RecordRow* rows);
// Draws a section: in mode 0 a title centred between the two x with two rules under it, then
// labels at left_x and values ending at right_x, 16 rows apart. Section 15 in mode 0 is the
// crew statistics block, at its own place.
void show_record(const PlayerShip& ship, int section, int mode, int y, int left_x, int right_x);
void show_crew_statistics(const PlayerShip& ship);

// ---- The screen ----------------------------------------------------------------------------

// The tab the strip counts as shown: the roster's page, or the tactical screen's crew page.
extern int g_roster_page;
// The first row shown on the guests page: 0 or the page's row count.
extern int g_roster_first_row;
extern ScreenImage g_roster_tabs[kRosterTabs][2];

int crew_roster_screen();
// 1 loads the 18 tab pictures, 0 frees them.
void load_roster_tabs(int load);
void roster_show_page(int page);
// The tab button's procedure: the strip of tabs (8 from tab 1 on the tactical screen).
int roster_tab_list(Hotspot* copy);
void roster_page_headers(int crew_page);
void roster_page_rows(int crew_page);
// The guests page's arrows: the id is the first row to show.
int roster_scroll(Hotspot* copy);

// The tactical operations screen shows crew page `tab` (1-8) from its first row.
void tactical_crew_page(int tab);
