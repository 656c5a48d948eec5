// The tactical operations hub and its crew list. The hub's buttons live on layer 1 and every
// sub-screen clears only the layers above, so a button pressed inside a sub-screen ends its
// loop with the button's code and the hub opens that sub-screen at once.
#include "tactical.h"

#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"

// Runs the hub's event loop and, behind one of its buttons, a table of crew in which a pair of
// arrows steps a person from post to post. tactical_screen loads the font declared here before the
// sub-screens draw with it and frees it once they are done. In the crew list, tac_show_tab draws
// the header first, which fixes the block's left edge, and then the rows, which read it. A click
// on an arrow reaches next_assignment, which walks the posts until tac_post_open accepts one. The
// drawing code and the hotspot callbacks share the tab, the row page and the location mode as
// globals.
ScreenFont g_tactical_font;

// Indexed by column code, not by position on the page: code 11 is 170 wide wherever a tab places
// it.
const int g_tactical_column_widths[kRosterColumns] = {120, 120, 55, 55, 80, 64, 66, 60, 55, 55, 20, 170};

// Tab t uses entry t - 1. The last two numbers are rows per page and entries, so tab 6 (20 and 40)
// has two row pages and tab 7 (10 and 40) has four.
TacticalCrewPage g_tactical_pages[kTacticalTabs] = {
    {90, 20, {0, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 9, 9},
    {90, 20, {1, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 8, 8},
    {69, 15, {10, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 20, 20},
    {69, 15, {10, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 20, 20},
    {69, 15, {10, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 20, 20},
    {69, 15, {10, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 20, 40},
    {90, 20, {1, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 10, 40},
    {69, 15, {10, 2, 3, 4, 9, 11, -1}, {}, 0, 0, 1, 20, 40},
};

int g_tactical_tab = 1;
int g_tactical_row_page = 0;
bool g_tactical_locations = false;

namespace {

constexpr int kTacButtonTop = 436;
constexpr int kTacButtonBottom = 465;
constexpr int kTacHeaderColour = 7;
constexpr int kTacNameColour = 8;
constexpr int kTacOffDutyColour = 250;
constexpr int kTacPlaceColour = 252;
constexpr int kTacBlockCentre = 310;
constexpr int kTacRowsRight = 620;
// Entry k of tab 1 takes item name 341 + k. Entry 0 shows the commander's name instead, so the
// first item name read is 342.
constexpr int kTacItemOfficers = 341;
constexpr int kTacItemNameChars = 31;
constexpr int kTacNameChars = 20;
constexpr int kTacTransporterCrew = 10;
constexpr int kTacShuttleCrew = 20;
constexpr int kTacAtvCrew = 4;
constexpr int kTacReadyingEngineers = 2;
constexpr int kTacPilotsTab = 2;
constexpr int kTacFlightEngineersTab = 4;
constexpr int kTacMarinesTab = 6;
constexpr int kTacGuestsTab = 7;
// The highest post the walk visits before it wraps to off duty.
constexpr int16_t kTacLastPost = 348;

ColourCycle g_tac_cycle;

struct TacButton {
  int code, left, right;
};
constexpr TacButton kTacButtons[] = {
    {kTacLoadingBay, 108, 154}, {kTacLaunchControl, 63, 108}, {kTacCrewList, 14, 63}, {kTacMedicalBay, 154, 201}};

// The range is half open: with first 10 and count 4 it accepts 10 to 13.
bool tac_in(int16_t post, int16_t first, int count) { return post >= first && post < first + count; }

// ---- Posts ----

// A shuttle that carries the vehicle and cannot be used holds it.
bool tac_atv_held(const PlayerShip& ship, int atv) {
  for (const ShuttleRecord& s : ship.shuttles)
    if (s.atv == atv && !s.IsAvailable()) return true;
  return false;
}

// Posts that a craft away (or a flight, an escape, a team on the ground) fixes.
bool tac_post_fixed(const PlayerShip& ship, const CrewMember& p, int16_t post) {
  // A craft's post holds its person only while they are in that craft's own compartment. Someone
  // assigned to it but still elsewhere can be stepped to another post.
  const int16_t room = p.CompartmentId();
  if (tac_in(post, kPostPilot, 8)) {
    // The remainder picks the interceptor, so two posts that lie kCarriedCraft apart belong to the
    // same craft.
    const int n = (post - kPostPilot) % kCarriedCraft;
    return !ship.interceptors[n].IsAboard() && room == kCompartmentInterceptorFirst + n;
  }
  // These posts are fixed wherever the person is, with no look at the room or at a craft's state.
  if (tac_in(post, kPostEvacuationPod, 4) || post == kPostAway || tac_in(post, kPostEscaped, 5) ||
      post == kPostExtract)
    return true;
  if (tac_in(post, kPostShuttle, 4)) {
    const int n = post - kPostShuttle;
    return ship.shuttles[n].state == kCraftDeployed && room == kCompartmentShuttleFirst + n;
  }
  if (tac_in(post, kPostAtv, 4)) {
    const int n = post - kPostAtv;
    // A vehicle still counts as away when it is not deployed itself but sits in a shuttle that
    // cannot be used.
    return room == kCompartmentAtvFirst + n && (ship.atvs[n].state == kCraftDeployed || tac_atv_held(ship, n));
  }
  return false;
}

bool tac_craft_free(int16_t state) { return state != kCraftDestroyed && state != kCraftDeployed; }

// Whether a post is open to a person on this tab; `evacuating` leaves only the posts that get
// people off the ship (and the detention hold).
bool tac_post_open(const PlayerShip& ship, const CrewMember& p, int16_t post, int tab, bool evacuating) {
  // Tested before anything else, so no tab, craft state or evacuation can close off duty.
  // next_assignment needs that for its loop to end.
  if (post == kPostOffDuty || post == kPostDetained) return true;
  if (tac_in(post, kPostPilot, 4)) {
    const int16_t n = static_cast<int16_t>(post - kPostPilot);
    return tab == kTacPilotsTab && ship.interceptors[n].IsAboard() && ship.FindPilotOf(n) == kNoPerson;
  }
  if (tac_in(post, kPostCopilot, 4)) {
    const int16_t n = static_cast<int16_t>(post - kPostCopilot);
    return tab == kTacPilotsTab && ship.interceptors[n].IsAboard() && ship.FindCopilotOf(n) == kNoPerson;
  }
  // Crew limits are tested by asking for the last place: the post is open while index 9, the
  // tenth, finds nobody. The shuttles ask for index 19 and the vehicles for index 3 in the same
  // way.
  if (post == kPostTransporter)
    return !ship.systems[kSystemTransporter].IsDestroyed() &&
           ship.FindTransporterCrew(kTacTransporterCrew - 1) == kNoPerson;
  if (tac_in(post, kPostShuttle, 4)) {
    const int16_t n = static_cast<int16_t>(post - kPostShuttle);
    return tac_craft_free(ship.shuttles[n].state) && ship.FindShuttleCrew(n, kTacShuttleCrew - 1) == kNoPerson;
  }
  if (tac_in(post, kPostAtv, 4)) {
    const int16_t n = static_cast<int16_t>(post - kPostAtv);
    return tac_craft_free(ship.atvs[n].state) && ship.FindAtvCrew(n, kTacAtvCrew - 1) == kNoPerson &&
           !tac_atv_held(ship, n);
  }
  // The order matters here: the posts tested above stay open in an evacuation and those below do
  // not, so a new post has to go on the right side of this line.
  if (evacuating) return false;
  if (post == kPostOnStation || post == kPostPatient) return true;
  if (tac_in(post, kPostReadyingInterceptor, 4)) {
    const int16_t n = static_cast<int16_t>(post - kPostReadyingInterceptor);
    return tab == kTacFlightEngineersTab && ship.interceptors[n].IsAboard() &&
           ship.FindReadyingEngineer(n, kTacReadyingEngineers - 1) == kNoPerson;
  }
  if (post == kPostSearching) return tab == kTacMarinesTab;
  // Closed to a person who already has the ready flag.
  if (post == kPostPreparing) return tab == kTacMarinesTab && !(p.Flags() & kCrewReady);
  // Posts not named above, such as the pods, away and escaped, are passed over by the walk. They
  // cannot be reached with the arrows.
  return false;
}

// One step of the walk. Posts past the last (only a damaged record has them) go to off duty
// forward, as the last does, and come down one by one backward.
int16_t tac_step(int16_t post, int direction) {
  // Off duty joins the two ends of the numbered posts. Going forward, 348 leads to off duty, and
  // off duty leads to kPostOnStation.
  if (direction > 0) {
    if (post == kPostOffDuty || post < kPostOnStation) return kPostOnStation;
    return post >= kTacLastPost ? kPostOffDuty : static_cast<int16_t>(post + 1);
  }
  if (post < kPostOnStation) return kPostOffDuty;
  if (post == kPostOffDuty) return kTacLastPost;
  return static_cast<int16_t>(post - 1);
}

// ---- The crew list ----

const TacticalCrewPage& tac_page(int tab) { return g_tactical_pages[tab - 1]; }

int tac_width(const TacticalCrewPage& p, int c) {
  return p.widths[c] ? p.widths[c] : g_tactical_column_widths[p.columns[c]];
}

// The block's width: the sum of its columns.
int tac_block_width(const TacticalCrewPage& p) {
  int sum = 0;
  // The -1 has to end the loop. The array's remaining places are zero, which is itself a valid
  // column code. Tab 1 adds up 120 + 55 + 55 + 80 + 55 + 170 = 535.
  for (int c = 0; c < kRosterColumns && p.columns[c] >= 0; ++c) sum += tac_width(p, c);
  return sum;
}

// Gives the anchor that draw_text aligns to, not the text's left edge. A cell at 200 that is 55
// wide gives 200 for left, 255 for right and 227 for centred.
int tac_align_x(int x, int w, int alignment) {
  return alignment == kAlignLeft ? x : alignment == kAlignRight ? x + w : x + w / 2;
}

void tac_rule(int y, int x0, int x1) {
  fg_move(x0, y);
  fg_draw(x1, y);
}

void tac_copy(char* out, size_t size, const char* text, int max_chars) {
  // strnlen stops at max_chars, so a name that fills its field without a terminator is not read
  // past its end. Null text becomes an empty string.
  const int n = text ? static_cast<int>(strnlen(text, static_cast<size_t>(max_chars))) : 0;
  std::snprintf(out, size, "%.*s", n, text ? text : "");
}

// The first column's text of entry k.
void tac_first_text(const PlayerShip& ship, int tab, int k, const CrewMember* p, char* out, size_t size) {
  if (tab == 1) {
    if (k == 0) {
      tac_copy(out, size, ship.CommanderName(), kTacNameChars);
    } else if (g_items_idx) {
      tac_copy(out, size, idx_item_name(kTacItemOfficers + k), kTacItemNameChars);
    } else {
      tac_copy(out, size, "UNKNOWN", kTacNameChars);
    }
  } else if (tab == kTacPilotsTab) {
    // The cast gives null both for a null person and for one of another type, and either way the
    // cell is left empty.
    const auto* pilot = dynamic_cast<const Pilot*>(p);
    tac_copy(out, size, pilot ? pilot->Name() : "", kTacNameChars);
  } else if (tab == kTacGuestsTab) {
    const auto* guest = dynamic_cast<const Guest*>(p);
    tac_copy(out, size, guest ? guest->Name() : "", kGuestNameSize);
  } else {
    std::snprintf(out, size, "%d.", k + 1);
  }
}

// The last column: where the person is, or the post.
void tac_last_text(PlayerShip& ship, int16_t slot, const CrewMember* p, char* out, size_t size, int* colour) {
  // Location mode wins over everything else. Off duty is written out here only when the person has
  // a room; otherwise the ship's own text for the slot is used, which also covers an empty slot.
  const ShipNode* room = p ? p->Location() : nullptr;
  if (g_tactical_locations) {
    *colour = kTacPlaceColour;
    tac_copy(out, size, room && room->Name() ? room->Name() : "N/A", kRosterCellChars);
  } else if (p && p->Post() == kPostOffDuty && room) {
    *colour = kTacOffDutyColour;
    tac_copy(out, size, "OFF DUTY", kRosterCellChars);
  } else {
    *colour = p ? p->PostColour() : kTacHeaderColour;
    tac_copy(out, size, ship.PostText(slot), kRosterCellChars);
  }
}

void tac_draw_row(int k, bool with_hotspots);

int tac_step_arrow(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  // The hotspot's id packs slot and direction as slot * 2, plus 1 for the right arrow. Slot 17 has
  // ids 34 and 35, and 35 gives back slot 17 and a step of +1.
  const int16_t slot = static_cast<int16_t>(copy->id / 2);
  const int k = slot - tactical_first_slot(g_tactical_tab);
  // The slot is checked again at the click, since the tab or the person's state may have changed
  // after the hotspot was made.
  if (!ship || k < 0 || k >= tac_page(g_tactical_tab).entries || !tactical_assignable(*ship, slot)) return 0;
  ship->SetPersonPost(slot, next_assignment(slot, copy->id % 2 ? 1 : -1));
  hide_mouse();
  const TacticalCrewPage& p = tac_page(g_tactical_tab);
  // Wipes just this row before it is redrawn, or the new post would be printed over the old one.
  // The band runs on to x 620 so that it takes in the arrows right of the last column.
  restore_background(p.header_y + 42 + (k % p.rows_per_page) * p.row_height, p.left_x, p.row_height,
                     kTacRowsRight - p.left_x);
  // The row's hotspots are still in place, so only the picture is redrawn; adding them again would
  // pile up duplicates.
  tac_draw_row(k, false);
  show_mouse();
  return 0;
}

void tac_draw_row(int k, bool with_hotspots) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return;
  const int tab = g_tactical_tab;
  const TacticalCrewPage& page = tac_page(tab);
  const int16_t slot = static_cast<int16_t>(tactical_first_slot(tab) + k);
  const CrewMember* p = ship->Person(slot);
  // The row repeats on each row page. On tab 6, entry 23 is row 3, at y 69 + 42 + 3 * 15 = 156.
  const int y = page.header_y + 42 + (k % page.rows_per_page) * page.row_height;
  const bool assignable = tactical_assignable(*ship, slot);
  int x = page.left_x;
  int last_right = x;
  for (int c = 0; c < kRosterColumns && page.columns[c] >= 0; ++c) {
    const int code = page.columns[c];
    const int w = tac_width(page, c);
    // The dashes stay in the number columns when the person cannot be assigned.
    char text[kRosterCellChars + 1] = "--";
    int colour = kTacHeaderColour;
    switch (code) {
      case kColTitle:
      case kColName:
      case kColNumber:
        tac_first_text(*ship, tab, k, p, text, sizeof text);
        colour = kTacNameColour;
        break;
      case kColLife:
        // assignable is true only when p is not null, so p needs no test of its own here.
        if (assignable) std::snprintf(text, sizeof text, "%d", p->Life());
        if (p) colour = p->LifeColour();
        break;
      case kColFatigue:
      case kColIntelligence:
        // The commander, entry 0 of tab 1, keeps the dashes in these two columns.
        if (assignable && !(tab == 1 && k == 0))
          std::snprintf(text, sizeof text, "%d", code == kColFatigue ? p->FatigueFactor() : p->Level());
        if (p) colour = code == kColFatigue ? p->FatigueColour() : p->StatusColour();
        break;
      case kColStatus:
        tac_copy(text, sizeof text, p ? p->StatusText() : "VACANT", kRosterCellChars);
        if (p) colour = p->StatusColour();
        break;
      case kColAssignment:
        tac_last_text(*ship, slot, p, text, sizeof text, &colour);
        break;
      default:
        text[0] = '\0';
        break;
    }
    char shown[kRosterCellChars + 2];
    roster_cell_text(code, text, shown, sizeof shown);
    // A null font selects the default one, so names and status use the hub's font and the other
    // cells the default.
    select_font(code == kColTitle || code == kColName || code == kColStatus ? &g_tactical_font : nullptr);
    text_colour_by_type(colour);
    const int alignment = g_roster_columns[code].alignment;
    draw_text(y, tac_align_x(x, w, alignment), alignment, shown);
    x += w;
    if (code == kColAssignment) last_right = x;
  }
  // Location mode has no arrows, because the column then shows a place and not the post they would
  // change.
  if (!assignable || g_tactical_locations) return;
  const ScreenImage& left = g_arrow_images[2][1];
  const ScreenImage& right = g_arrow_images[3][1];
  draw_image(&left, y, last_right + 5, 1);
  draw_image(&right, y, last_right + 20, 1);
  if (!with_hotspots) return;
  // One pixel short of the next row, so that neighbouring arrows do not overlap.
  const int bottom = y + page.row_height - 1;
  rect_hotspot(y, last_right + 5, bottom, last_right + 5 + left.width - 1, 4, slot * 2, tac_step_arrow);
  rect_hotspot(y, last_right + 20, bottom, last_right + 20 + right.width - 1, 4, slot * 2 + 1, tac_step_arrow);
}

int tac_scroll(Hotspot* copy);

// The scroll arrows and the rows of the row page, with their hotspots.
void tac_draw_rows() {
  const TacticalCrewPage& p = tac_page(g_tactical_tab);
  // Clears the scroll arrows on layer 3 and the row arrows on layer 4, both of which are made
  // again below. The tab strip and the location toggle on layer 2 stay.
  clear_hotspots(3, 1);
  const int arrow_x = p.left_x - g_arrow_images[0][1].width - 5;
  const bool up = g_tactical_row_page > 0;
  // On tab 6, page 0 has more below because 20 < 40; on page 1 the test is 40 < 40 and the down
  // arrow goes dead.
  const bool down = (g_tactical_row_page + 1) * p.rows_per_page < p.entries;
  // The id is the page step itself, -1 for up and 1 for down, which tac_scroll adds to the row
  // page. A dead arrow is drawn as a plain image with no hotspot.
  if (up) image_hotspot(&g_arrow_images[0][1], p.header_y + 42, arrow_x, 3, -1, tac_scroll);
  else draw_image(&g_arrow_images[0][0], p.header_y + 42, arrow_x, 1);
  if (down) image_hotspot(&g_arrow_images[1][1], p.header_y + 62, arrow_x, 3, 1, tac_scroll);
  else draw_image(&g_arrow_images[1][0], p.header_y + 62, arrow_x, 1);
  const int first = g_tactical_row_page * p.rows_per_page;
  for (int k = first; k < first + p.rows_per_page && k < p.entries; ++k) tac_draw_row(k, true);
}

int tac_scroll(Hotspot* copy) {
  const TacticalCrewPage& p = tac_page(g_tactical_tab);
  const int page = g_tactical_row_page + copy->id;
  if (page < 0 || page * p.rows_per_page >= p.entries) return 0;
  g_tactical_row_page = page;
  hide_mouse();
  // The height makes the band end at y 450 whatever the header: 132 + 318 for header 90, 111 + 339
  // for header 69.
  restore_background(p.header_y + 42, 20, 408 - p.header_y, 600);
  tac_draw_rows();
  show_mouse();
  return 0;
}

int tac_toggle_locations(Hotspot*) {
  g_tactical_locations = !g_tactical_locations;
  // The tab does not change, so the row page is kept and the same people are shown.
  tactical_crew_page(g_tactical_tab);
  return 0;
}

void tac_draw_header(TacticalCrewPage& p) {
  // Stored in the page because the rows, scroll arrows and redraws all measure from it, so the
  // header must be drawn before them. Tab 1 gets 310 - 535 / 2 = 43.
  p.left_x = kTacBlockCentre - tac_block_width(p) / 2;
  fg_setcolor(kTacHeaderColour);
  select_font(&g_tactical_font);
  int x = p.left_x;
  for (int c = 0; c < kRosterColumns && p.columns[c] >= 0; ++c) {
    const int code = p.columns[c];
    const RosterColumnInfo& info = g_roster_columns[code];
    const int w = tac_width(p, c);
    const int at = tac_align_x(x, w, info.alignment);
    const char* second = code == kColAssignment && g_tactical_locations ? "LOCATION" : info.head[1];
    draw_text(p.header_y, at, info.alignment, info.head[0]);
    draw_text(p.header_y + 14, at, info.alignment, second);
    x += w;
    if (code == kColAssignment) image_hotspot(&g_arrow_images[2][1], p.header_y + 14, x + 5, 2, 0, tac_toggle_locations);
  }
  fg_setcolor(kTacHeaderColour);
  tac_rule(p.header_y + 28, p.left_x, x);
  tac_rule(p.header_y + 30, p.left_x, x);
}

void tac_show_tab(int tab) {
  g_tactical_tab = tab;
  g_roster_page = tab;  // the strip leaves the tab shown alone
  hide_mouse();
  clear_hotspots(2, 1);
  if (Hotspot* strip = image_hotspot(&g_roster_tabs[tab][1], 26, 183, 2, 0, roster_tab_list))
    strip->flags |= kHotspotHover;
  // The old table has to be wiped before the new one is drawn, as tabs differ in header height and
  // width.
  restore_background(60, 20, 390, 600);
  tac_draw_header(g_tactical_pages[tab - 1]);
  tac_draw_rows();
  show_mouse();
}

// A sub-screen the hub runs by its code.
int tac_run(int code) {
  switch (code) {
    case kTacLoadingBay: return loading_bay_screen();
    case kTacLaunchControl: return launch_control_screen();
    case kTacCrewList: return tactical_crew_screen();
    // Reached only with the medical bay's code, since the caller tests the code with
    // tac_is_sub_screen first.
    default: return medical_bay_screen();
  }
}

// Relies on the four codes being consecutive, from 1 to 4.
bool tac_is_sub_screen(int code) { return code >= kTacLoadingBay && code <= kTacMedicalBay; }

}  // namespace

int tactical_first_slot(int tab) {
  return tab >= 1 && tab <= kTacticalTabs ? g_roster_pages[tab - 1].first_slot : 0;
}

bool tactical_assignable(const PlayerShip& ship, int16_t slot) {
  const CrewMember* p = ship.Person(slot);
  return p && !(p->Flags() & (kCrewVacant | kCrewDead | kCrewCloning));
}

int16_t next_assignment(int16_t slot, int direction) {
  PlayerShip* ship = g_player_ship;
  CrewMember* p = ship ? ship->Person(slot) : nullptr;
  if (!p) return kPostOffDuty;
  int16_t post = p->Post();
  // A fixed post is returned before the walk starts, so the person is not marked as waiting
  // either.
  if (tac_post_fixed(*ship, *p, post)) return post;
  const bool evacuating = ship->alert_state == kAlertEvacuate;
  // Off duty is always open, so the walk ends.
  do {
    post = tac_step(post, direction);
    if (evacuating) p->SetFlags(kCrewTransferPending);
  } while (!tac_post_open(*ship, *p, post, g_tactical_tab, evacuating));
  // The new post is only returned; the caller has to store it, as tac_step_arrow does with
  // SetPersonPost.
  return post;
}

void tactical_crew_page(int tab) {
  if (tab < 1 || tab > kTacticalTabs) return;
  // A change of tab goes back to the first row page, since the old page may lie past the new tab's
  // entries.
  if (tab != g_tactical_tab) g_tactical_row_page = 0;
  tac_show_tab(tab);
}

int tactical_crew_screen() {
  hide_mouse();
  load_screen_background("tac-cre.pcx");
  clear_hotspots(2, 1);
  load_roster_tabs(1);
  // tac_show_tab does not reset the row page, so it is done here for each visit.
  g_tactical_row_page = 0;
  tac_show_tab(1);
  show_mouse();
  const int result = event_loop(kStateScreenCrew);
  clear_hotspots(2, 1);
  load_roster_tabs(0);
  return result;
}

int tactical_screen() {
  hide_mouse();
  fade_in_screen_background("tac-on.pcx");
  options_blue_cycle(&g_tac_cycle);
  g_screen_cycle = &g_tac_cycle;
  clear_hotspots(1, 1);
  load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
  const PlayerShip* ship = g_player_ship;
  // With the computer destroyed no button hotspots are made, but the event loop below still runs,
  // under the red filter.
  if (ship && ship->systems[kSystemTacticalComputer].IsDestroyed()) {
    uint8_t palette[kScreenPaletteBytes];
    std::memcpy(palette, g_screen_palette, sizeof palette);
    g_palette_filter = palette_filter_red;
    fade_palette(0, kScreenPaletteEntries, 32, palette);
  } else {
    for (const TacButton& b : kTacButtons) rect_hotspot(kTacButtonTop, b.left, kTacButtonBottom, b.right, 1, b.code, nullptr);
  }
  show_mouse();
  // A sub-screen's result is taken as it is, whatever it is.
  int code = event_loop(kStateScreenTactical);
  while (tac_is_sub_screen(code)) code = tac_run(code);
  clear_hotspots(1, 1);
  free_font(&g_tactical_font);
  // The font just freed may have been the current one, so the default is selected for whatever
  // draws next.
  select_font(nullptr);
  // The filter and the colour cycle are globals that would otherwise carry over into the next
  // screen.
  g_palette_filter = nullptr;
  g_screen_cycle = nullptr;
  g_return_screen = g_active_screen;
  return code;
}
