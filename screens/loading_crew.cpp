// The loading bay's crew page: the seats of the transporter, a shuttle or an ATV, and the
// roster list from which persons are seated by giving them the carrier's post.
#include <cstdio>

#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "loading_bay.h"
#include "screentext.h"
#include "ship/craftrecords.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "systems.h"
#include "tactical.h"
#include "trading.h"

namespace {

// Seats people by giving them the carrier's post, and draws the seats beside a roster list. The
// posts kept in the ship are the real record; g_crew.seats is the page's copy, built by
// build_seat_list when the page opens and changed by the clicks. Which seat someone has is not
// stored, so reopening the page fills the seats from the first one in roster order. A click on a
// list row goes through seat_person, a click on a seat through unseat_person, and the parts
// concerned are then redrawn.
constexpr int kCrewCategories = 8;
// Category c covers the slots from entry c up to, but not including, entry c + 1: category 1 is
// slots 9 to 16. The extra last entry, 197, ends the final category.
constexpr int kCrewCategoryStart[kCrewCategories + 1] = {0, 9, 17, 37, 57, 77, 117, 157, 197};
constexpr int kMarineCategory = 5;
constexpr int kCrewRows = 20;
constexpr int kCrewListX = 370;
constexpr int kCrewRowX = 390;
constexpr int kCrewRowRight = 612;
constexpr int kCrewTabX = 450;
constexpr int kCrewTabY = 70;

struct CrewPageState {
  // Each byte is a roster slot or kEmptySeat.
  uint8_t seats[kMaxSeats] = {};
  int seat_count = 0;
  int category = 0;
  int first = 0;  // the first row shown of the category
};
CrewPageState g_crew;

bool lc_valid_craft(int craft) { return craft >= 0 && craft < kCarriedCraft; }

// Picks the first category that ends beyond the slot: slot 40 is past 37 but below 57, so it is in
// category 3. Slots from 197 up give -1.
int lc_category_of(int slot) {
  for (int c = 0; c < kCrewCategories; ++c)
    if (slot < kCrewCategoryStart[c + 1]) return c;
  return -1;
}

// Where a seat sits: the transporter uses the first ten cells lower down, an ATV cells 8-11.
void lc_seat_cell(int kind, int seat, int* top, int* x) {
  const int cell = kind == kLoadAtv ? seat + 8 : seat;
  int y;
  loading_slot_cell(cell, x, &y);
  *top = y + (kind == kLoadTransporter ? 100 : 34);
}

// The transporter has no craft record to check. A shuttle or ATV takes and releases people only
// while it is usable and not deployed.
bool lc_carrier_open(int kind, int craft) {
  if (kind == kLoadTransporter) return true;
  return !craft_is_deployed(kind, craft) && craft_is_usable(kind, craft);
}

// Readiness matters for category 5 alone, slots 77 to 116; everyone else passes whatever the flag
// says.
bool lc_marine_not_ready(const CrewMember* p, int slot) {
  return lc_category_of(slot) == kMarineCategory && !(p->Flags() & kCrewReady);
}

}  // namespace

// Each shuttle and ATV has a post of its own, the base plus the craft number. Callers must test
// for -1, which means there is no such carrier.
int carrier_post(int kind, int craft) {
  if (kind == kLoadTransporter) return kPostTransporter;
  if (!lc_valid_craft(craft)) return -1;
  if (kind == kLoadShuttle) return kPostShuttle + craft;
  if (kind == kLoadAtv) return kPostAtv + craft;
  return -1;
}

int carrier_seats(int kind) {
  switch (kind) {
    case kLoadTransporter: return 10;
    case kLoadShuttle: return 20;
    case kLoadAtv: return 4;
    default: return 0;
  }
}

// Returns how many seats the carrier has, not how many are taken. The whole array is emptied
// first, so seats after the last person read as free. Should more people hold the post than there
// are seats, those with the higher slots are left out.
int build_seat_list(const PlayerShip& ship, int kind, int craft, uint8_t (&seats)[kMaxSeats]) {
  for (uint8_t& s : seats) s = kEmptySeat;
  const int post = carrier_post(kind, craft);
  const int count = post < 0 ? 0 : carrier_seats(kind);
  int filled = 0;
  for (int slot = 0; slot < kRosterSlots && filled < count; ++slot) {
    if (ship.Person(static_cast<int16_t>(slot)) && ship.PersonPost(static_cast<int16_t>(slot)) == post)
      seats[filled++] = static_cast<uint8_t>(slot);
  }
  return count;
}

// Decides from the person's present post whether they can be fetched from it. Anyone in an
// evacuation pod or away cannot, and those posted to a craft depend on where that craft is.
bool person_can_board(const PlayerShip& ship, int slot) {
  const CrewMember* p = ship.Person(static_cast<int16_t>(slot));
  if (!p || !p->IsActive()) return false;
  if (lc_marine_not_ready(p, slot)) return false;
  const int post = p->Post();
  if ((post >= kPostEvacuationPod && post < kPostEvacuationPod + kCarriedCraft) || post == kPostAway) return false;
  // The range takes in pilots and copilots, and the remainder folds both onto the interceptor
  // number: kPostPilot + kCarriedCraft, for one, gives interceptor 0.
  if (post >= kPostPilot && post < kPostCopilot + kCarriedCraft)
    return ship.interceptors[(post - kPostPilot) % kCarriedCraft].IsAboard();
  // Shuttle crew and hijackers are treated alike: both are tied to a shuttle and can leave it
  // unless it is deployed or destroyed.
  int shuttle = -1;
  if (post >= kPostShuttle && post < kPostShuttle + kCarriedCraft) shuttle = post - kPostShuttle;
  if (post >= kPostHijacker && post < kPostHijacker + kCarriedCraft) shuttle = post - kPostHijacker;
  if (shuttle >= 0) {
    const int16_t state = ship.shuttles[shuttle].state;
    return state != kCraftDeployed && state != kCraftDestroyed;
  }
  return true;
}

// Changes the post only after every check has passed; -1 means nothing was changed. The seat
// number returned is for the page and is not stored in the ship.
int seat_person(PlayerShip& ship, int kind, int craft, int slot) {
  const int post = carrier_post(kind, craft);
  if (post < 0 || !lc_carrier_open(kind, craft)) return -1;
  uint8_t seats[kMaxSeats];
  const int count = build_seat_list(ship, kind, craft, seats);
  int seat = -1;
  for (int i = 0; i < count && seat < 0; ++i)
    if (seats[i] == kEmptySeat) seat = i;
  // Someone who already holds this post is refused, or a second click on the same row would show
  // them in two seats.
  if (seat < 0 || !person_can_board(ship, slot) || ship.PersonPost(static_cast<int16_t>(slot)) == post) return -1;
  ship.SetPersonPost(static_cast<int16_t>(slot), static_cast<int16_t>(post));
  return seat;
}

// The person goes to kPostOnStation, whatever post they held before boarding. False means they
// were not in this carrier or it is closed to changes.
bool unseat_person(PlayerShip& ship, int kind, int craft, int slot) {
  const int post = carrier_post(kind, craft);
  if (post < 0 || !lc_carrier_open(kind, craft) || ship.PersonPost(static_cast<int16_t>(slot)) != post) return false;
  ship.SetPersonPost(static_cast<int16_t>(slot), kPostOnStation);
  return true;
}

// ---- The page ----------------------------------------------------------------------------------

namespace {

void lc_draw_seat(int seat) {
  const PlayerShip* ship = g_player_ship;
  int top, x;
  lc_seat_cell(loading_bay_kind(), seat, &top, &x);
  const int slot = g_crew.seats[seat];
  draw_empty_cell(top, x, slot == kEmptySeat);
  if (slot == kEmptySeat || !ship) return;
  select_font(&g_tactical_font);
  fg_setcolor(250);
  const char* title = ship->PersonTitle(static_cast<int16_t>(slot));
  // The slot decides the text: the lowest slots show name and title, pilots a number and title,
  // and the rest the title alone.
  if (slot < kFirstPilot) {
    draw_text_centred(top + 27, x + 55, title);
    // The list's own name: the commander's, else the officer's post title.
    draw_text_centred(top + 12, x + 55, medical_name(*ship, static_cast<int16_t>(slot)));
  } else if (slot < kFirstSystemEngineer) {
    char line[32];
    // Counts from 1 at slot 9, so slot 12 reads #4.
    std::snprintf(line, sizeof line, "COMBAT PILOT #%d", slot - 8);
    draw_text_centred(top + 27, x + 55, title);
    draw_text_centred(top + 12, x + 55, line);
  } else {
    draw_text_centred(top + 20, x + 55, title);
  }
}

// A seat was free and the marine's readiness alone kept him out: the refusal says so.
bool lc_refused_as_not_ready(const PlayerShip& ship, int slot) {
  const CrewMember* p = ship.Person(static_cast<int16_t>(slot));
  // Someone missing or inactive is refused for another reason, so the readiness message would be
  // misleading.
  if (!p || !p->IsActive() || !lc_marine_not_ready(p, slot)) return false;
  if (!lc_carrier_open(loading_bay_kind(), loading_bay_craft())) return false;
  for (int seat = 0; seat < g_crew.seat_count; ++seat)
    if (g_crew.seats[seat] == kEmptySeat) return true;
  return false;
}

int lc_seat_click(Hotspot* copy);
int lc_row_click(Hotspot* copy);
int lc_tab_list(Hotspot* copy);

void lc_draw_row(int row) {
  PlayerShip* ship = g_player_ship;
  const int y = 100 + 15 * row;
  // Cleared before the slot is tested, so a row past the end of the category comes out blank.
  restore_background(y, kCrewRowX, 15, 223);
  const int slot = kCrewCategoryStart[g_crew.category] + g_crew.first + row;
  if (!ship || slot >= kCrewCategoryStart[g_crew.category + 1]) return;
  const auto s = static_cast<int16_t>(slot);
  select_font(nullptr);
  fg_setcolor(ship->PersonColour(s));
  draw_text_left(y, kCrewRowX, medical_name(*ship, s));
  draw_text_right(y, kCrewRowRight, ship->PostText(s));
}

void lc_draw_list() {
  clear_hotspots(5, 1);
  restore_background(kCrewTabY, kCrewListX, 380, 242);
  // The tab pictures used here start at index 1, so category c has tab c + 1.
  if (Hotspot* tab = image_hotspot(&g_roster_tabs[g_crew.category + 1][1], kCrewTabY, kCrewTabX, 5, -1, lc_tab_list))
    tab->flags |= kHotspotHover;
  const int size = kCrewCategoryStart[g_crew.category + 1] - kCrewCategoryStart[g_crew.category];
  for (int row = 0; row < kCrewRows && g_crew.first + row < size; ++row) {
    lc_draw_row(row);
    // The id is the row, 0 to 19. The scroll arrows use -20 and 20 with the same handler, so the
    // two can't be confused as long as a page has kCrewRows rows.
    rect_hotspot(100 + 15 * row, kCrewRowX, 114 + 15 * row, kCrewRowRight, 5, row, lc_row_click);
  }
  const bool previous = g_crew.first > 0;
  // With 40 people, first 0 gives 39 >= 20 and there is a next page; first 20 gives 39 >= 40 and
  // there is none.
  const bool next = size - 1 >= g_crew.first + kCrewRows;
  const ScreenImage& up = g_arrow_images[0][previous ? 1 : 0];
  const ScreenImage& down = g_arrow_images[1][next ? 1 : 0];
  if (previous) image_hotspot(&up, 100, kCrewListX, 5, -kCrewRows, lc_row_click);
  else draw_image(&up, 100, kCrewListX, 1);
  if (next) image_hotspot(&down, 120, kCrewListX, 5, kCrewRows, lc_row_click);
  else draw_image(&down, 120, kCrewListX, 1);
}

int lc_tab_list(Hotspot*) {
  const int entry_height = g_roster_tabs[1][1].height + 1;
  int width = 0;
  // The widest tab sets the width of the strip, so none is cut off.
  for (int c = 0; c < kCrewCategories; ++c)
    if (g_roster_tabs[c + 1][0].width > width) width = g_roster_tabs[c + 1][0].width;
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  for (int look = 0; look < 2; ++look) {
    create_image(&strips[look], nullptr, entry_height * kCrewCategories, width);
    for (int c = 0; c < kCrewCategories; ++c) {
      const ScreenImage& tab = g_roster_tabs[c + 1][look];
      copy_image_part(&strips[look], &tab, 0, 0, tab.height, tab.width, c * entry_height, 0, 1);
    }
  }
  const int chosen = drop_down_strip(strips, kCrewTabY, kCrewTabX, kCrewCategories, 0, entry_height, kCrewTabY - 5,
                                     kCrewTabX - 15, kCrewTabY + strips[0].height + 15, kCrewTabX + width + 15);
  if (chosen < 0 || chosen >= kCrewCategories || chosen == g_crew.category) return 0;
  hide_mouse();
  g_crew.category = chosen;
  // The old scroll position could lie beyond the end of a shorter category.
  g_crew.first = 0;
  lc_draw_list();
  show_mouse();
  return 0;
}

int lc_row_click(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !loading_bay_pressed()) return 0;
  hide_mouse();
  if (copy->id == -kCrewRows || copy->id == kCrewRows) {
    g_crew.first += copy->id;
    if (g_crew.first < 0) g_crew.first = 0;
    lc_draw_list();
  } else {
    const int slot = kCrewCategoryStart[g_crew.category] + g_crew.first + copy->id;
    const int seat = seat_person(*ship, loading_bay_kind(), loading_bay_craft(), slot);
    if (seat >= 0) {
      g_crew.seats[seat] = static_cast<uint8_t>(slot);
      // The row shows the person's post, which has just changed.
      lc_draw_row(copy->id);
      lc_draw_seat(seat);
    } else if (lc_refused_as_not_ready(*ship, slot)) {
      char text[64];
      std::snprintf(text, sizeof text, "%s IS NOT READY FOR COMBAT", medical_name(*ship, static_cast<int16_t>(slot)));
      show_trade_message(text);
    }
  }
  show_mouse();
  return 0;
}

int lc_seat_click(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  const int seat = copy->id;
  if (!ship || !loading_bay_pressed() || seat < 0 || seat >= g_crew.seat_count) return 0;
  const int slot = g_crew.seats[seat];
  // The ship's record is changed first; if that is refused, the page stays as it was.
  if (slot == kEmptySeat || !unseat_person(*ship, loading_bay_kind(), loading_bay_craft(), slot)) return 0;
  hide_mouse();
  g_crew.seats[seat] = kEmptySeat;
  lc_draw_seat(seat);
  const int row = slot - kCrewCategoryStart[g_crew.category] - g_crew.first;
  // The category has to be compared as well as the row: with category 0 open at its top, slot 15
  // gives row 15, which is within the page, though that slot belongs to category 1.
  if (lc_category_of(slot) == g_crew.category && row >= 0 && row < kCrewRows) lc_draw_row(row);
  show_mouse();
  return 0;
}

}  // namespace

void open_crew_page() {
  PlayerShip* ship = g_player_ship;
  if (!ship) return;
  const int kind = loading_bay_kind();
  // Has to come before the seats are drawn, since lc_draw_seat reads its slot from this list.
  g_crew.seat_count = build_seat_list(*ship, kind, loading_bay_craft(), g_crew.seats);
  clear_hotspots(4, 1);
  for (int seat = 0; seat < g_crew.seat_count; ++seat) {
    lc_draw_seat(seat);
    int top, x;
    lc_seat_cell(kind, seat, &top, &x);
    // Empty seats get a hotspot too, so one filled later can be clicked without adding any;
    // lc_seat_click ignores a click while the seat is empty.
    rect_hotspot(top, x, top + 44, x + 110, 4, seat, lc_seat_click);
  }
  g_crew.category = 0;
  g_crew.first = 0;
  lc_draw_list();
}
