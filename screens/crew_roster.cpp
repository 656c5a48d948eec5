// The crew roster screen and the career record. Every cell is a bounded copy: names come from
// the commander's files and may fill their fields without a NUL.
#include "crew_roster.h"

#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "host/scripted_input.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"

namespace {

constexpr int kRosNameChars = 20;      // the record's and the guests' name fields
constexpr int kRosItemNameChars = 31;  // ITEMS.IDX names
constexpr int kRosTabY = 26;
constexpr int kRosTabX = 183;
constexpr int kRosTitleColour = 7;
constexpr int kRosTextColour = 250;
constexpr int kRosFirstColour = 8;
constexpr int kRosVacantColour = 7;
constexpr int kRosRowGap = 16;
// Bottom edge of the area that roster_scroll repaints. The height it restores is this value minus
// the page's first row y, so rows drawn below 440 would survive a scroll.
constexpr int kRosRowsBottom = 440;
// Officer posts are named by this item plus the roster row. Row 0 takes the commander's rank
// instead, so rows 1 to 8 read items 342 to 349, just below the pilot item at 350.
constexpr int kRosItemCommander = 341;
constexpr int kRosItemPilot = 350;
constexpr int kRosCategories = 7;  // items 350-356

ScreenFont g_ros_font;  // cognac10: headers, names and status
// Lives at file scope because g_screen_cycle points at it for as long as the screen's event loop
// runs.
ColourCycle g_ros_cycle;

// Measures with strnlen and prints with a precision, so a field without a NUL is never read past
// max_chars. The output is always terminated and `out` must have room for kRosterCellChars + 1
// bytes. A null text gives an empty string.
void ros_copy(char* out, const char* text, int max_chars) {
  const int n = text ? static_cast<int>(strnlen(text, static_cast<size_t>(max_chars))) : 0;
  std::snprintf(out, kRosterCellChars + 1, "%.*s", n, text ? text : "");
}

// `cell` is the position in the page's own column list, not a column code, and it is not range
// checked. Pass max_chars whenever the source is a fixed-width field that may lack a NUL.
void ros_set(RosterRowTexts* out, int cell, const char* text, int max_chars = kRosterCellChars) {
  ros_copy(out->text[cell], text, max_chars);
}

// The "--" written here is a marker that roster_cell_text later turns into "N/A", so the two must
// agree on the exact string.
void ros_value(RosterRowTexts* out, int cell, bool blank, int value) {
  if (blank) ros_set(out, cell, "--");
  else std::snprintf(out->text[cell], sizeof out->text[cell], "%d", value);
}

// A colour of -1 tells roster_page_rows to keep the colour already in force, so a filler sets a
// colour only at the cell where it changes.
void ros_clear(RosterRowTexts* out) {
  std::memset(out->text, 0, sizeof out->text);
  for (int& c : out->colour) c = -1;
}

// The person in a slot of a page, null for a row outside it.
const CrewMember* ros_person(const PlayerShip& ship, int page, int row) {
  const RosterPage& p = g_roster_pages[page];
  if (row < 0 || row >= p.total_rows) return nullptr;
  return ship.Person(static_cast<int16_t>(p.first_slot + row));
}

// Dead, vacant, cloning or missing: no values.
bool ros_blank(const CrewMember* p) { return !p || (p->Flags() & (kCrewDead | kCrewVacant | kCrewCloning)); }

// Life, fatigue and intelligence in three cells from `cell` on.
void ros_vitals(const CrewMember* p, RosterRowTexts* out, int cell) {
  // A null person counts as blank, so the zeros passed below for a null pointer are never printed.
  const bool blank = ros_blank(p);
  ros_value(out, cell, blank, p ? p->Life() : 0);
  ros_value(out, cell + 1, blank, p ? p->FatigueFactor() : 0);
  ros_value(out, cell + 2, blank, p ? p->Level() : 0);
}

void ros_status(const CrewMember* p, RosterRowTexts* out, int cell) {
  ros_set(out, cell, p ? p->StatusText() : "VACANT");
}

int ros_status_colour(const CrewMember* p) { return p ? p->StatusColour() : kRosVacantColour; }

// Fills the caller's buffer, which needs kRosterCellChars + 1 bytes, and returns that same pointer
// so the call can sit inside an argument list. An unloaded item index or a code outside the table
// gives "UNKNOWN".
const char* ros_item_name(int code, char* buffer) {
  if (!g_items_idx || code < 0 || code >= kItemRows) {
    ros_copy(buffer, "UNKNOWN", kRosterCellChars);
  } else {
    ros_copy(buffer, idx_item_name(code), kRosItemNameChars);
  }
  return buffer;
}

// "%d." with the row number, the vitals and the status.
void ros_numbered_row(const PlayerShip& ship, int page, int row, RosterRowTexts* out) {
  // The cells follow the column order of the numbered pages: number, three vitals, status. Row 0
  // prints as "1.". The number has its own colour, and the status colour set at cell 1 carries on
  // through cell 4.
  ros_clear(out);
  const CrewMember* p = ros_person(ship, page, row);
  std::snprintf(out->text[0], sizeof out->text[0], "%d.", row + 1);
  ros_vitals(p, out, 1);
  ros_status(p, out, 4);
  out->colour[0] = kRosFirstColour;
  out->colour[1] = ros_status_colour(p);
}

// Where a cell's text is drawn in a column at x, w wide.
int ros_align_x(int x, int w, int alignment) {
  // For a column at x 140 and 60 wide, left gives 140, right gives 200 and centred gives 170. The
  // drawing call must be given the same alignment, since this is only the anchor point.
  return alignment == kAlignLeft ? x : alignment == kAlignRight ? x + w : x + w / 2;
}

// Drawing a line moves the graphics cursor, so its position is saved first and put back for the
// caller.
void ros_line(int y, int x0, int x1) {
  const int cx = fg_getxpos(), cy = fg_getypos();
  fg_move(x0, y);
  fg_draw(x1, y);
  fg_move(cx, cy);
}

// A title centred between the two x with its two rules.
void ros_title(int y, int left_x, int right_x, const char* title) {
  // The rules sit 14 and 16 under the title, which is why callers start their rows 32 below it.
  fg_setcolor(kRosTitleColour);
  draw_text_centred(y, midpoint(left_x, right_x), title);
  ros_line(y + 14, left_x, right_x);
  ros_line(y + 16, left_x, right_x);
}

void ros_rows(const RecordRow* rows, int count, int y, int left_x, int right_x) {
  fg_setcolor(kRosTextColour);
  for (int i = 0; i < count; ++i, y += kRosRowGap) {
    draw_text_left(y, left_x, rows[i].label);
    draw_text_right(y, right_x, rows[i].value);
  }
}

// max_chars bounds only the value. The label is copied at full cell width, so it must be
// terminated or at least that long.
void ros_row(RecordRow* row, const char* label, const char* value, int max_chars = kRosterCellChars) {
  ros_copy(row->label, label, kRosterCellChars);
  ros_copy(row->value, value, max_chars);
}

void ros_row_number(RecordRow* row, const char* label, long value) {
  // Room for the longest 64-bit value, which is 20 characters with its sign, plus the NUL.
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  ros_row(row, label, text);
}

// Status and craft numbers come from the ship record, so an index outside the table yields a word
// instead of a read past the array.
const char* ros_pick(const char* const* texts, int count, int index) {
  return index >= 0 && index < count ? texts[index] : "UNKNOWN";
}

const char* ros_assignment(int assignment) {
  switch (assignment) {
    case 0: return "FREE FLIGHT";
    case 1: return "ADVANCED CAMPAIGN MODE";
    case kAssignmentArena: return "XTREME CARNAGE";
    default: return "UNKNOWN";
  }
}

// The station and location fields may fill their width without a NUL.
void ros_flight_status(const PlayerShip& ship, char* out) {
  // Ties the field sizes to the %.10s and %.12s below. If either field changes size the build
  // stops here until the format is changed to match.
  static_assert(sizeof ship.docked_station == 10 && sizeof ship.location == 12);
  // Career status is tested before the position fields, so a commander who is missing, killed,
  // retired or incarcerated never shows a leftover station or region. The numbers index kStatus in
  // ros_statistics. For the other values a docked station wins over a location, and with neither
  // the text is empty.
  if (ship.status == 4) {
    ros_copy(out, "UNKNOWN", kRosterCellChars);
  } else if (ship.status == 2 || ship.status == 3 || ship.status == 5) {
    ros_copy(out, "- - - - -", kRosterCellChars);
  } else if (ship.docked_station[0]) {
    std::snprintf(out, kRosterCellChars + 1, "DOCKED AT %.10s", ship.docked_station);
  } else if (ship.location[0]) {
    std::snprintf(out, kRosterCellChars + 1, "IN %.12s REGION", ship.location);
  } else {
    out[0] = '\0';
  }
}

// Appends rows in display order and returns how many were written: 16, or 17 in mode 1, which puts
// the name first. The caller's array must hold that many, because nothing here checks its size.
int ros_statistics(const PlayerShip& ship, int mode, RecordRow* rows) {
  // The order is the numbering of ship.status, which ros_flight_status also relies on. Reordering
  // the texts would make the two rows disagree.
  static const char* const kStatus[] = {"ACTIVE",  "COURT MARSHALLED",  "KILLED IN ACTION",
                                        "RETIRED", "MISSING IN ACTION", "INCARCERATED"};
  static const char* const kCraft[] = {"INTERCEPTOR", "DREADHULL", "OTHER"};
  const bool arena = ship.assignment == kAssignmentArena;
  int n = 0;
  char text[kRosterCellChars + 1];
  if (mode == 1) ros_row(&rows[n++], "NAME", ship.name, kRosNameChars);
  ros_row_number(&rows[n++], "AGE", ship.CommanderAge());
  ros_row(&rows[n++], "SPECIES", ship.species == 0 ? "TERRAN" : "UNKNOWN");
  ros_row(&rows[n++], "RANK", ship.RankTitle());
  ros_row_number(&rows[n++], "ASTCOM ID", ship.commander_id);
  ros_row(&rows[n++], "STATUS", ros_pick(kStatus, 6, ship.status));
  ros_row(&rows[n++], "COMMAND CRAFT", ros_pick(kCraft, 3, ship.command_craft));
  // Arena play shows a fixed craft name, so only the ship's own name field needs the 20 character
  // limit. The inventory worth below is likewise forced to 0 in the arena.
  ros_row(&rows[n++], "CRAFT NAME", arena ? "GHOST RIDER" : ship.ship_name, arena ? kRosterCellChars : kRosNameChars);
  ros_row(&rows[n++], "ASSIGNMENT", ros_assignment(ship.assignment));
  ros_row_number(&rows[n++], "VIOLATIONS", ship.violations);
  ros_row_number(&rows[n++], "FINANCES", static_cast<long>(ship.money));
  ros_row_number(&rows[n++], "ASTCOM SALARY", ship.salary);
  ros_row_number(&rows[n++], "INVENTORY WORTH", arena ? 0 : ship.InventoryValue());
  ros_row_number(&rows[n++], "EXPERIENCE POINTS", ship.career_points);
  ros_flight_status(ship, text);
  ros_row(&rows[n++], "FLIGHT STATUS", text);
  // The commission date is the fixed new-career clock, not a value kept in the ship. Each date is
  // copied into its row before the next date is asked for.
  ros_row(&rows[n++], "COMMISSION DATE", date_time_text(kNewCareerClock));
  ros_row(&rows[n++], "CURRENT DATE", date_time_text(static_cast<uint32_t>(ship.Clock())));
  return n;
}

int ros_medals(const PlayerShip& ship, RecordRow* rows) {
  static const char* const kMedals[] = {"ORDER OF THE UNIVERSE", "STAR OF MERIT",       "EYE OF ANDROMEDA",
                                        "COMMANDER'S SHIELD",    "PLANETARY SHIELD",    "ORDER OF THE WRAITH",
                                        "COMBAT SHIELD",         "AWARD FOR GALLANTRY"};
  // The loop bound, the returned count and the length of kMedals must change together, and the
  // names must stay in the order of ship.medals.
  for (int i = 0; i < 8; ++i) ros_row_number(&rows[i], kMedals[i], ship.medals[i]);
  return 8;
}

int ros_crew_counts(const PlayerShip& ship, RecordRow* rows) {
  // The order must match the item numbers from kRosItemPilot on, since the same index picks both
  // the count and the item name that labels it.
  const int counts[kRosCategories] = {ship.CountActivePilots(),         ship.CountActiveSystemEngineers(),
                                      ship.CountActiveFlightEngineers(), ship.CountActiveMedics(),
                                      ship.CountActiveMarines(),        ship.CountActiveGuests(),
                                      ship.CountActivePrisoners()};
  // Officers have their own row and seed the total, so the last row is officers plus the seven
  // categories.
  int total = ship.CountActiveOfficers();
  ros_row_number(&rows[0], "COMMAND PERSONNEL", total);
  for (int i = 0; i < kRosCategories; ++i) {
    char name[kRosterCellChars + 1];
    ros_item_name(kRosItemPilot + i, name);
    // Item names may be padded with blanks, so they are trimmed before the plural S goes on;
    // otherwise it would stand apart from the word. The strncat limit leaves one byte for the NUL,
    // so a name that fills the buffer simply gets no S.
    trim_trailing_blanks(name, static_cast<int>(std::strlen(name)));
    std::strncat(name, "S", sizeof name - std::strlen(name) - 1);
    ros_row_number(&rows[1 + i], name, counts[i]);
    total += counts[i];
  }
  ros_row_number(&rows[1 + kRosCategories], "TOTAL ON BOARD", total);
  // One officers row, seven category rows and the total make nine.
  return 2 + kRosCategories;
}

// The rows area of a crew page starts 42 rows under its header.
int ros_first_row_y(const RosterPage& p) { return p.header_y + 42; }

}  // namespace

// ---- Crew pages ----------------------------------------------------------------------------

const RosterPage g_roster_pages[kRosterCrewPages] = {
    {kFirstOfficer, 90, 20, {0, 1, 2, 3, 4, 9, -1}, {140, 140, 60, 60, 80, 60}, {50, 0}, 1, 0, 9},
    {kFirstPilot, 90, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, -1}, {100, 55, 55, 80, 64, 66, 60, 55, 55}, {25, 0}, 1, 0, 8},
    {kFirstSystemEngineer, 95, 20, {10, 2, 3, 4, 9, -1}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    {kFirstFlightEngineer, 95, 20, {10, 2, 3, 4, 9, -1}, {20, 55, 55, 80, 54}, {28, 340}, 2, 10, 20},
    {kFirstMedic, 69, 15, {10, 2, 3, 4, 9, -1}, {20, 60, 60, 80, 60}, {180, 0}, 1, 20, 20},
    {kFirstMarine, 69, 15, {10, 2, 3, 4, 9, -1}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
    {kFirstGuest, 69, 15, {1, 2, 3, 4, 9, -1}, {140, 60, 60, 80, 80}, {100, 0}, 1, 20, 40},
    {kFirstPrisoner, 69, 15, {10, 2, 3, 4, 9, -1}, {20, 55, 55, 80, 55}, {30, 335}, 2, 20, 40},
};

// Indexed by the column codes that each RosterPage lists up to its -1. The two heading strings are
// the upper and lower header lines, and the alignment applies to the heading and to the cells
// beneath it. Inserting an entry in the middle would shift the codes used by every page.
const RosterColumnInfo g_roster_columns[kRosterColumns] = {
    {{"", "TITLE"}, kAlignLeft},
    {{"", "NAME"}, kAlignLeft},
    {{"LIFE", "FACTOR"}, kAlignCentred},
    {{"FATIGUE", "FACTOR"}, kAlignCentred},
    {{"ARTIFICIAL", "INTELLIGENCE"}, kAlignCentred},
    {{"DOG", "FIGHTING"}, kAlignCentred},
    {{"BOMBING", "ACCURACY"}, kAlignCentred},
    {{"COMBAT", "MISSIONS"}, kAlignCentred},
    {{"COMBAT", "KILLS"}, kAlignCentred},
    {{"", "STATUS"}, kAlignRight},
    {{"", ""}, kAlignRight},
    {{"", "ASSIGNMENT"}, kAlignRight},
};

// Zero rows per half means the whole page fits in one column. Marines show 20 x 2 = 40 rows, all
// of them, while guests show 20 x 1 = 20 of 40, which is what makes that page scroll.
int roster_rows_shown(const RosterPage& page) {
  return page.rows_per_half ? page.rows_per_half * page.halves : page.total_rows;
}

void roster_officer_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_clear(out);
  const CrewMember* p = ros_person(ship, 0, row);
  char post[kRosterCellChars + 1];
  // Row 0 is the commander, whose rank and name come from the ship record and not from the crew
  // slot. The other rows take the post from the item names and the name from the Officer in the
  // slot. A row outside the page leaves both cells empty.
  if (row == 0) {
    ros_set(out, 0, ship.RankTitle());
    ros_set(out, 1, ship.name, kRosNameChars);
  } else if (row > 0 && row < g_roster_pages[0].total_rows) {
    ros_set(out, 0, ros_item_name(kRosItemCommander + row, post));
    const auto* officer = dynamic_cast<const Officer*>(p);
    ros_set(out, 1, officer ? officer->Name() : "", kRosNameChars);
  }
  ros_vitals(p, out, 2);
  // Must follow ros_vitals, because it overwrites the commander's fatigue and intelligence and
  // leaves only the life value.
  if (row == 0) ros_set(out, 3, "--"), ros_set(out, 4, "--");
  ros_status(p, out, 5);
  out->colour[0] = kRosFirstColour;
  out->colour[1] = ros_status_colour(p);
}

void roster_pilot_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_clear(out);
  const CrewMember* p = ros_person(ship, 1, row);
  // The cast gives null for an empty slot and also for a person who is not a Pilot. In the second
  // case the vitals and status still show, but the name is empty and the four pilot figures are
  // blank.
  const auto* pilot = dynamic_cast<const Pilot*>(p);
  ros_set(out, 0, pilot ? pilot->Name() : "", kRosNameChars);
  ros_vitals(p, out, 1);
  const bool blank = ros_blank(p) || !pilot;
  ros_value(out, 4, blank, pilot ? pilot->Dogfighting() : 0);
  ros_value(out, 5, blank, pilot ? pilot->Bombing() : 0);
  ros_value(out, 6, blank, pilot ? pilot->Sorties() : 0);
  ros_value(out, 7, blank, pilot ? pilot->Kills() : 0);
  ros_status(p, out, 8);
  out->colour[0] = kRosFirstColour;
  out->colour[1] = ros_status_colour(p);
}

// The number passed by this and the similar fillers is the index into g_roster_pages, which is one
// less than the tab number.
void roster_system_engineer_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_numbered_row(ship, 2, row, out);
}
void roster_flight_engineer_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_numbered_row(ship, 3, row, out);
}
void roster_medic_row(const PlayerShip& ship, int row, RosterRowTexts* out) { ros_numbered_row(ship, 4, row, out); }
void roster_marine_row(const PlayerShip& ship, int row, RosterRowTexts* out) { ros_numbered_row(ship, 5, row, out); }
void roster_prisoner_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_numbered_row(ship, 7, row, out);
}

void roster_guest_row(const PlayerShip& ship, int row, RosterRowTexts* out) {
  ros_clear(out);
  const CrewMember* p = ros_person(ship, 6, row);
  const auto* guest = dynamic_cast<const Guest*>(p);
  ros_set(out, 0, guest ? guest->Name() : "", kGuestNameSize);
  ros_vitals(p, out, 1);
  ros_status(p, out, 4);
  // The guest page has no number or title cell, so the status colour starts at the name and holds
  // for the whole row.
  out->colour[0] = ros_status_colour(p);
}

// Must stay in the order of g_roster_pages, because roster_page_rows uses one index for the page
// layout and for its filler.
const RosterRowFiller g_roster_fillers[kRosterCrewPages] = {
    roster_officer_row, roster_pilot_row,  roster_system_engineer_row, roster_flight_engineer_row,
    roster_medic_row,   roster_marine_row, roster_guest_row,           roster_prisoner_row,
};

void roster_cell_text(int column, const char* text, char* out, int out_size) {
  // The blank marker is tested first so that it reads "N/A" in a percentage column instead of
  // "--%". From there life through bombing gain a percent sign, so "85" becomes "85%", while
  // missions and kills stay plain numbers.
  if (std::strcmp(text, "--") == 0) {
    std::snprintf(out, static_cast<size_t>(out_size), "N/A");
  } else if (column >= kColLife && column <= kColBombing) {
    std::snprintf(out, static_cast<size_t>(out_size), "%s%%", text);
  } else {
    std::snprintf(out, static_cast<size_t>(out_size), "%s", text);
  }
}

// ---- The career record ---------------------------------------------------------------------

int record_rows(const PlayerShip& ship, int section, int mode, RecordRow* rows) {
  switch (section) {
    case kRecordStatistics: return ros_statistics(ship, mode, rows);
    case kRecordMedals: return ros_medals(ship, rows);
    case kRecordCrew: return mode == 0 ? ros_crew_counts(ship, rows) : 0;
    default: return 0;
  }
}

// Mode 0 draws a title and moves the rows down 32. Other modes draw the bare rows from y itself.
// The crew section ignores y and the x limits, since show_crew_statistics has a fixed place.
void show_record(const PlayerShip& ship, int section, int mode, int y, int left_x, int right_x) {
  if (section == kRecordCrew) {
    // The compact lists of the other modes serve only the older roster, which is not built.
    if (mode == 0) show_crew_statistics(ship);
    return;
  }
  RecordRow rows[kRecordRowsMax];
  const int count = record_rows(ship, section, mode, rows);
  if (count == 0) return;
  if (mode == 0) {
    ros_title(y, left_x, right_x, section == kRecordStatistics ? "STATISTICS" : "MEDALS AWARDED");
    y += 32;
  }
  ros_rows(rows, count, y, left_x, right_x);
}

void show_crew_statistics(const PlayerShip& ship) {
  // Placed under the medals in the right half of the career page. The medals start at 85, so their
  // eight rows run from 117 to 229. This title is at 275 and its nine rows run from 307 to 435.
  constexpr int kLeft = 344, kRight = 610;
  RecordRow rows[kRecordRowsMax];
  const int count = ros_crew_counts(ship, rows);
  ros_title(275, kLeft, kRight, "CREW STATISTICS");
  ros_rows(rows, count, 307, kLeft, kRight);
}

// ---- The screen ----------------------------------------------------------------------------

int g_roster_page = 0;
// Roster row shown at the top of the current crew page. roster_page_headers resets it to 0 and
// roster_scroll sets it from the arrow that was clicked.
int g_roster_first_row = 0;
// Each tab has two looks. Look 1 is the one shown as the current tab, and both looks feed the
// strips of the drop-down list.
ScreenImage g_roster_tabs[kRosterTabs][2];

void load_roster_tabs(int load) {
  char name[16];
  for (int tab = 0; tab < kRosterTabs; ++tab)
    for (int look = 0; look < 2; ++look) {
      // Freed in both directions: with load 0 this is the whole job, and with load 1 it stops a
      // second load from leaking the images already held.
      free_image(&g_roster_tabs[tab][look]);
      if (!load) continue;
      // Tab 3 with look 1 loads "ros31.pcx".
      std::snprintf(name, sizeof name, "ros%d%d.pcx", tab, look);
      load_image_pcx(g_frontend_library, name, &g_roster_tabs[tab][look], nullptr);
    }
}

// Runs the screen from fade-in to exit and returns what the event loop returned. The tabs must be
// loaded before the first roster_show_page, which builds its hotspot from them, and the font
// before a crew page can be chosen.
int crew_roster_screen() {
  hide_mouse();
  fade_in_screen_background("ros-on.pcx");
  // However the screen is left (a play of the game may end inside its loop), it lets go of
  // its font and tabs.
  struct Release {
    Release() = default;
    // A copy would free the font and the tabs a second time.
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() {
      free_font(&g_ros_font);
      select_font(nullptr);
      load_roster_tabs(0);
    }
  } release;
  load_roster_tabs(1);
  options_blue_cycle(&g_ros_cycle);
  g_screen_cycle = &g_ros_cycle;
  load_font("cognac10.fgf", g_frontend_library, &g_ros_font);
  clear_hotspots(1, 1);
  // The scroll position is a global and would otherwise carry over from the last visit.
  g_roster_first_row = 0;
  roster_show_page(0);
  show_mouse();
  const int result = event_loop(kStateScreenRoster);
  clear_hotspots(1, 1);
  g_palette_filter = nullptr;
  // Drops the pointer to this screen's colour cycle so that it does not go on into the next
  // screen.
  g_screen_cycle = nullptr;
  g_return_screen = g_active_screen;
  return result;
}

// Page 0 is the career record and page n is crew page n - 1. An out-of-range page is ignored
// before anything is drawn or changed. Without a player ship page 0 stays bare background.
void roster_show_page(int page) {
  if (page < 0 || page >= kRosterTabs) return;
  g_roster_page = page;
  hide_mouse();
  clear_hotspots(2, 1);
  // The tab is made anew for each page from that page's own image. It is flagged as hovered from
  // the start to go with look 1, and the result is checked because no hotspot may come back.
  if (Hotspot* tab = image_hotspot(&g_roster_tabs[page][1], kRosTabY, kRosTabX, 2, 0, roster_tab_list))
    tab->flags |= kHotspotHover;
  restore_background(60, 20, 400, 600);
  if (page == 0) {
    select_font(nullptr);
    fg_setcolor(kRosTextColour);
    if (g_player_ship) {
      show_record(*g_player_ship, kRecordStatistics, 0, 85, 26, 320);
      show_record(*g_player_ship, kRecordMedals, 0, 85, 344, 610);
      show_crew_statistics(*g_player_ship);
    }
  } else {
    // Headers must come before rows: they set the first row back to 0, and the rows are drawn from
    // that value.
    roster_page_headers(page - 1);
    roster_page_rows(page - 1);
  }
  show_mouse();
}

// Callback of the tab hotspot. It pastes the tab images into two tall strips, one per look, lets
// the drop-down choose an entry and switches page. On the tactical screen the career record is
// left out, so the first entry there is tab 1.
int roster_tab_list(Hotspot*) {
  const bool tactical = g_active_screen == kScreenTacticalOps;
  const int first = tactical ? 1 : 0;
  const int count = kRosterTabs - first;
  // One pixel of gap is added per entry. The same height spaces the pasted images and is passed to
  // the drop-down, so the two must not differ. All entries take the height of tab 0.
  const int entry_height = g_roster_tabs[0][1].height + 1;
  int width = 0;
  for (int tab = first; tab < kRosterTabs; ++tab)
    if (g_roster_tabs[tab][0].width > width) width = g_roster_tabs[tab][0].width;
  const int height = entry_height * count;
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  for (int look = 0; look < 2; ++look) {
    create_image(&strips[look], nullptr, height, width);
    for (int i = 0; i < count; ++i) {
      const ScreenImage& tab = g_roster_tabs[first + i][look];
      copy_image_part(&strips[look], &tab, 0, 0, tab.height, tab.width, i * entry_height, 0, 1);
    }
  }
  const int chosen =
      drop_down_strip(strips, kRosTabY, kRosTabX, count, 0, entry_height, 21, 178, height + 36, width + 193);
  if (chosen < 0) return 0;
  // The choice counts from the first entry offered, so entry 0 on the tactical screen becomes tab
  // 1.
  const int tab = chosen + first;
  // Choosing the page already showing does nothing: no redraw, and no state mark for the scripted
  // input.
  if (tab == g_roster_page) return 0;
  if (tactical) tactical_crew_page(tab);
  else roster_show_page(tab);
  host_scripted_input_mark(kStateRosterPage);
  return 0;
}

// Draws the headings of each half and also resets the scroll position, so calling it always means
// starting the page at its first row. Headings take the lines at header_y and 14 below, the rules
// 28 and 30 below, and rows begin at 42.
void roster_page_headers(int crew_page) {
  if (crew_page < 0 || crew_page >= kRosterCrewPages) return;
  const RosterPage& p = g_roster_pages[crew_page];
  g_roster_first_row = 0;
  fg_setcolor(kRosTitleColour);
  select_font(&g_ros_font);
  for (int half = 0; half < p.halves; ++half) {
    int x = p.half_x[half];
    for (int c = 0; c < kRosterColumns && p.columns[c] >= 0; ++c) {
      const RosterColumnInfo& info = g_roster_columns[p.columns[c]];
      const int w = p.widths[c];
      const int at = ros_align_x(x, w, info.alignment);
      draw_text(p.header_y, at, info.alignment, info.head[0]);
      draw_text(p.header_y + 14, at, info.alignment, info.head[1]);
      x += w;
    }
    // After the loop x is the right edge of the last column, so the rules span exactly the
    // columns. On the pilot page the widths add up to 590, giving rules from 25 to 615.
    ros_line(p.header_y + 28, p.half_x[half], x);
    ros_line(p.header_y + 30, p.half_x[half], x);
  }
}

void roster_page_rows(int crew_page) {
  if (crew_page < 0 || crew_page >= kRosterCrewPages || !g_player_ship) return;
  const RosterPage& p = g_roster_pages[crew_page];
  // The arrows are registered under 3 and the tab under 2, so the arrows can be renewed here while
  // the tab stays.
  clear_hotspots(3, 1);
  const int first_y = ros_first_row_y(p);
  const int shown = roster_rows_shown(p);
  // Only a page with more rows than it shows gets arrows. The live arrow carries the row to jump
  // to as its hotspot id: 0 on the upper one, `shown` on the lower one. For guests that gives two
  // views, rows 0 to 19 and rows 20 to 39. The other arrow is only drawn and cannot be clicked.
  if (shown < p.total_rows) {
    const int arrow_x = p.half_x[0] - 20;
    if (g_roster_first_row != 0) {
      image_hotspot(&g_arrow_images[0][1], p.header_y, arrow_x, 3, 0, roster_scroll);
      draw_image(&g_arrow_images[1][0], p.header_y + 14, arrow_x, 1);
    } else {
      draw_image(&g_arrow_images[0][0], p.header_y, arrow_x, 1);
      image_hotspot(&g_arrow_images[1][1], p.header_y + 14, arrow_x, 3, shown, roster_scroll);
    }
  }
  RosterRowTexts row;
  // One byte more than a cell needs, for the percent sign that roster_cell_text may add.
  char cell[kRosterCellChars + 2];
  for (int i = 0; i < shown; ++i) {
    const int roster_row = g_roster_first_row + i;
    // Keeps a view that starts late in the list from asking the filler for rows past the end.
    if (roster_row >= p.total_rows) break;
    g_roster_fillers[crew_page](*g_player_ship, roster_row, &row);
    const int half = p.rows_per_half && i >= p.rows_per_half ? 1 : 0;
    int x = p.half_x[half];
    // The row index restarts in the second half. For marines, i = 23 is in half 1, so y is (23 -
    // 20) * 15 + 111 = 156 at x 335.
    const int y = (i - p.rows_per_half * half) * p.row_height + first_y;
    for (int c = 0; c < kRosterColumns && p.columns[c] >= 0; ++c) {
      const int code = p.columns[c];
      const int w = p.widths[c];
      select_font(code == kColTitle || code == kColName || code == kColStatus ? &g_ros_font : nullptr);
      // Texts and colours are indexed by position c, while the formatting and the font depend on
      // the column code.
      roster_cell_text(code, row.text[c], cell, sizeof cell);
      // Every filler sets the colour of cell 0, so a row never inherits the colour of the row
      // above it.
      if (row.colour[c] != -1) text_colour_by_type(row.colour[c]);
      const int alignment = g_roster_columns[code].alignment;
      draw_text(y, ros_align_x(x, w, alignment), alignment, cell);
      x += w;
    }
  }
}

int roster_scroll(Hotspot* copy) {
  const int crew_page = g_roster_page - 1;
  if (crew_page < 0 || crew_page >= kRosterCrewPages) return 0;
  const RosterPage& p = g_roster_pages[crew_page];
  // The id becomes the first row shown, so one outside the page is refused.
  if (copy->id < 0 || copy->id >= p.total_rows) return 0;
  // Read before roster_page_rows runs, because that call clears the arrow hotspots.
  g_roster_first_row = copy->id;
  hide_mouse();
  const int first_y = ros_first_row_y(p);
  // Only the rows area is wiped, so the headings stay and need no redraw. Redrawing them through
  // roster_page_headers would also reset the scroll position just set. For guests the area starts
  // at 111 and is 329 high.
  restore_background(first_y, 25, kRosRowsBottom - first_y, 600);
  roster_page_rows(crew_page);
  show_mouse();
  return 0;
}
