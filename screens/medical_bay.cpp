// The medical bay: those under care, listed once a visit, and the four treatments for the one
// selected. The list can go stale (a person treated, released or dead since), so each
// treatment tests its rule again when it is clicked.
#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "tactical.h"

// Lists the patients by crew slot, draws them a page at a time and applies the treatment clicked
// for the selected one. The list, the selection and the page are shared globals because the
// hotspot procedures receive only their hotspot, whose id carries a list index, a page step or a
// treatment number. Selecting a row draws the treatment buttons; a treatment or a page change
// clears both the buttons and the selection. The button images must be loaded before anything is
// laid out, since their size sets the positions.
MedicalList g_medical_list;
int g_medical_selected = -1;
int g_medical_row_page = 0;

namespace {

constexpr int16_t kMedItemSupplies = 25;
constexpr int16_t kMedItemAntirad = 38;
constexpr int16_t kMedLastCloneable = 16;  // officers and pilots
constexpr int kMedTextColour = 250;
constexpr int kMedNoticeColour = 254;
constexpr int kMedSelectedText = 16;
constexpr int kMedLeft = 50;
constexpr int kMedRight = 460;
constexpr int kMedRowsTop = 100;
constexpr int kMedRowGap = 16;
constexpr int kMedButtonX = 500;
constexpr int kMedButtonTop = 150;
constexpr int kMedNameChars = 20;

ScreenImage g_med_buttons[kTreatments][2];

// Compares the whole flag word rather than one bit, so someone with the vacant flag and another
// flag besides does not count as vacant.
bool med_exactly(int16_t flags, int16_t value) { return flags == value; }

bool med_in_medibay(const CrewMember* p) {
  return p && p->Post() == kPostPatient && p->CompartmentId() == kCompartmentMedibay;
}

bool med_officer_on_station(const PlayerShip& ship) { return ship.PersonPost(kMedicalOfficer) == kPostOnStation; }

int med_button_height() { return g_med_buttons[0][0].height; }

// Buttons are registered under hotspot number 4, rows and arrows under 3, so the buttons can go
// while the rows stay clickable. Four buttons with gaps of 10 end at 4 * height + 30, so the
// restored strip covers them with 10 pixels to spare.
void med_clear_buttons() {
  clear_hotspots(4, 1);
  restore_background(kMedButtonTop, kMedButtonX, 4 * med_button_height() + 40, g_med_buttons[0][0].width);
}

int med_arrow_width() { return g_arrow_images[0][1].width; }

void med_draw_row(int i);
void med_draw_list();

int med_treat(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  const int i = g_medical_selected;
  if (!ship || i < 0 || i >= g_medical_list.count) return 0;
  // The result is not needed: if the rule no longer holds, nothing is applied, and the row is
  // redrawn from the person's present state either way. The person stays in the list, so the index
  // kept in i remains valid after the selection is dropped.
  treatment_apply(*ship, static_cast<int16_t>(g_medical_list.slots[i]), copy->id);
  g_medical_selected = -1;
  hide_mouse();
  med_clear_buttons();
  med_draw_row(i);
  show_mouse();
  return 0;
}

void med_draw_buttons(int16_t slot) {
  med_clear_buttons();
  PlayerShip* ship = g_player_ship;
  for (int j = 0; j < kTreatments; ++j) {
    // For images 30 pixels high the buttons stand at y 150, 190, 230 and 270. A treatment that is
    // not possible gets the other image and no hotspot.
    const int y = kMedButtonTop + j * (med_button_height() + 10);
    if (ship && treatment_enabled(*ship, slot, j)) image_hotspot(&g_med_buttons[j][1], y, kMedButtonX, 4, j, med_treat);
    else draw_image(&g_med_buttons[j][0], y, kMedButtonX, 1);
  }
}

int med_select(Hotspot* copy) {
  const int i = copy->id;
  if (i < 0 || i >= g_medical_list.count) return 0;
  hide_mouse();
  const int before = g_medical_selected;
  // The selection is dropped before the old row is redrawn, or that row would be drawn highlighted
  // again.
  g_medical_selected = -1;
  if (before >= 0) med_draw_row(before);
  g_medical_selected = i;
  med_draw_buttons(static_cast<int16_t>(g_medical_list.slots[i]));
  med_draw_row(i);
  show_mouse();
  return 0;
}

int med_scroll(Hotspot* copy) {
  const int page = g_medical_row_page + copy->id;
  // A page exists only if its first entry does: when the count is exactly kMedicalRows, page 1
  // would start at the count and is refused.
  if (page < 0 || page * kMedicalRows >= g_medical_list.count) return 0;
  g_medical_row_page = page;
  g_medical_selected = -1;
  hide_mouse();
  med_clear_buttons();
  // The strip starts at the arrows' left edge, 45 minus their width, and ends just before x 461,
  // which takes in the rows up to kMedRight at 460.
  restore_background(kMedRowsTop, 45 - med_arrow_width(), 320, med_arrow_width() + 416);
  med_draw_list();
  show_mouse();
  return 0;
}

// Takes a list index, not a row number; the remainder gives the place on the page. It does not
// check that the index is on the page shown, so callers pass only entries of the current page.
void med_draw_row(int i) {
  const PlayerShip* ship = g_player_ship;
  if (!ship || i < 0 || i >= g_medical_list.count) return;
  const int16_t slot = static_cast<int16_t>(g_medical_list.slots[i]);
  const CrewMember* p = ship->Person(slot);
  const int y = kMedRowsTop + (i % kMedicalRows) * kMedRowGap;
  // Height 17 and width 411 match the highlight bar, whose edges at y - 2, y + 14, 50 and 460 are
  // all included, so an earlier highlight is wiped completely.
  restore_background(y - 2, kMedLeft, 17, kMedRight - kMedLeft + 1);
  select_font(&g_tactical_font);
  if (i == g_medical_selected) {
    fg_setcolor(kMedNoticeColour);
    fg_rect(kMedLeft, kMedRight, y - 2, y + 14);
    fg_setcolor(kMedSelectedText);
  } else {
    text_colour_by_type(ship->PersonColour(slot));
  }
  draw_text_left(y, kMedLeft, medical_name(*ship, slot));
  char life[12] = "N/A", fatigue[12] = "N/A";
  if (p && p->IsActive()) {
    std::snprintf(life, sizeof life, "%d", p->Life());
    std::snprintf(fatigue, sizeof fatigue, "%d", p->FatigueFactor());
  }
  draw_text_centred(y, 190, life);
  draw_text_centred(y, 250, fatigue);
  draw_text_centred(y, 310, p ? p->StatusText() : "VACANT");
  const bool dead = (ship->PersonFlags(slot) & kCrewDead) != 0;
  // The list is not rebuilt during a visit, so a living person who has left the patient post since
  // it was made is shown as released.
  draw_text_right(y, kMedRight,
                  ship->PersonPost(slot) == kPostPatient || dead ? const_cast<PlayerShip*>(ship)->PostText(slot)
                                                                 : "RELEASED");
}

void med_draw_header() {
  fg_setcolor(kMedTextColour);
  select_font(&g_tactical_font);
  draw_text_centred(52, 190, "LIFE");
  draw_text_centred(52, 250, "FATIGUE");
  draw_text_left(68, kMedLeft, "NAME");
  draw_text_centred(68, 190, "FACTOR");
  draw_text_centred(68, 250, "FACTOR");
  draw_text_centred(68, 310, "STATUS");
  draw_text_right(68, kMedRight, "ASSIGNMENT");
  for (int y : {84, 86}) {
    fg_move(kMedLeft, y);
    fg_draw(kMedRight, y);
  }
}

// The arrows and the rows of the row page, with their hotspots.
void med_draw_list() {
  // The old page's hotspots go first, or clicks would still reach entries no longer shown.
  clear_hotspots(3, 1);
  const int x = 45 - med_arrow_width();
  if (g_medical_row_page > 0) image_hotspot(&g_arrow_images[0][1], kMedRowsTop, x, 3, -1, med_scroll);
  else draw_image(&g_arrow_images[0][0], kMedRowsTop, x, 1);
  if ((g_medical_row_page + 1) * kMedicalRows < g_medical_list.count)
    image_hotspot(&g_arrow_images[1][1], kMedRowsTop + 20, x, 3, 1, med_scroll);
  else draw_image(&g_arrow_images[1][0], kMedRowsTop + 20, x, 1);
  const int first = g_medical_row_page * kMedicalRows;
  for (int i = first; i < first + kMedicalRows && i < g_medical_list.count; ++i) {
    const int y = kMedRowsTop + (i % kMedicalRows) * kMedRowGap;
    rect_hotspot(y - 2, kMedLeft, y + 14, kMedRight, 3, i, med_select);
    med_draw_row(i);
  }
}

void med_load_buttons(int load) {
  char name[16];
  for (int j = 0; j < kTreatments; ++j)
    for (int look = 0; look < 2; ++look) {
      // Freeing comes first in both modes, so loading again does not leak the earlier images. Look
      // 1 is the available button and look 0 the unavailable one: treatment 2, available, is
      // "tmb21.pcx".
      free_image(&g_med_buttons[j][look]);
      if (!load) continue;
      std::snprintf(name, sizeof name, "tmb%d%d.pcx", j, look);
      load_image_pcx(g_frontend_library, name, &g_med_buttons[j][look], nullptr);
    }
}

}  // namespace

void medical_list_build(const PlayerShip& ship, MedicalList* list) {
  list->count = 0;
  for (int16_t slot = 0; slot < kMedicalListMax; ++slot) {
    const CrewMember* p = ship.Person(slot);
    if (!p) continue;
    const int16_t flags = p->Flags();
    // Slots 0 to 16 are also listed when dead or being cloned, wherever they are, because those
    // are the people cloning can bring back. Later slots must be in the medibay, and are left out
    // if dead is their only flag.
    const bool listed = slot <= kMedLastCloneable
                            ? (med_in_medibay(p) && !med_exactly(flags, kCrewVacant)) ||
                                  (flags & (kCrewDead | kCrewCloning | kCrewCloningSuspended))
                            : med_in_medibay(p) && !med_exactly(flags, kCrewVacant) && !med_exactly(flags, kCrewDead);
    if (listed) list->slots[list->count++] = static_cast<uint16_t>(slot);
  }
}

bool treatment_enabled(PlayerShip& ship, int16_t slot, int treatment) {
  const CrewMember* p = ship.Person(slot);
  if (!p) return false;
  const int16_t flags = p->Flags();
  const bool under_care = !(flags & (kCrewCloning | kCrewCloningSuspended));
  // The medical officer counts as present for their own case, so they can be healed or cured while
  // a patient and off station.
  const bool officer_here = med_officer_on_station(ship) || slot == kMedicalOfficer;
  const bool patient = p->Post() == kPostPatient;
  switch (treatment) {
    case kTreatHeal:
      return officer_here && under_care && ship.ItemCount(kMedItemSupplies) > 0 && patient && p->Life() < 100;
    case kTreatClone:
      // Cloning asks for a dead person but not for the patient post. A destroyed main computer is
      // made up for by the medical officer on station; a destroyed cloning system is not.
      return (flags & kCrewDead) && under_care && slot >= 0 && slot <= kMedLastCloneable &&
             !ship.systems[kSystemCloning].IsDestroyed() &&
             (!ship.systems[kSystemMainComputer].IsDestroyed() || med_officer_on_station(ship));
    case kTreatRelease:
      return !med_exactly(flags, kCrewVacant) && !(flags & kCrewDead) && under_care && patient;
    case kTreatCure:
      return officer_here && under_care && ship.ItemCount(kMedItemAntirad) > 0 && patient && (flags & kCrewInfected);
    default:
      return false;
  }
}

bool treatment_apply(PlayerShip& ship, int16_t slot, int treatment) {
  // Besides catching a stale click, this ensures that stock is above zero before an item is taken,
  // and that only the cure can reach the default case.
  if (!treatment_enabled(ship, slot, treatment)) return false;
  switch (treatment) {
    case kTreatHeal:
      ship.HealPerson(slot);
      ship.AddItems(kMedItemSupplies, -1);
      break;
    case kTreatClone:
      ship.StartCloning(slot);
      break;
    case kTreatRelease:
      ship.SetPersonPost(slot, kPostOffDuty);
      break;
    default:
      ship.CurePerson(slot);
      ship.AddItems(kMedItemAntirad, -1);
      break;
  }
  return true;
}

// The ship's name and a guest's name share one static buffer, cut at 20 characters, so the result
// must be used before the next call.
const char* medical_name(const PlayerShip& ship, int16_t slot) {
  static const char* const kTitles[] = {"CHIEF ENGINEER", "FLIGHT OFFICER", "COMMS. OFFICER", "NAVIGATIONS OFF.",
                                        "COMBAT OFFICER", "MEDICAL OFFICER", "RESEARCH ENG.", "TACTICAL OFF."};
  static char name[kMedNameChars + 1];
  const CrewMember* p = ship.Person(slot);
  if (!p || med_exactly(p->Flags(), kCrewVacant)) return "<VACANT>";
  if (slot == 0) {
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(ship.name, sizeof ship.name)), ship.name);
    return name;
  }
  // Slot 1 is the first title, so kFirstPilot must not exceed 9 while there are eight titles.
  if (slot < kFirstPilot) return kTitles[slot - 1];
  if (slot < kFirstSystemEngineer) {
    const auto* pilot = dynamic_cast<const Pilot*>(p);
    return pilot ? pilot->Name() : "UNKNOWN";
  }
  if (slot >= kFirstGuest && slot < kFirstPrisoner) {
    const auto* guest = dynamic_cast<const Guest*>(p);
    if (!guest) return "UNKNOWN";
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(guest->Name(), kGuestNameSize)), guest->Name());
    return name;
  }
  return ship.PersonTitle(slot);
}

int medical_bay_screen() {
  select_font(nullptr);
  hide_mouse();
  load_screen_background("tac-med.pcx");
  med_load_buttons(1);
  PlayerShip* ship = g_player_ship;
  // Emptied first so that, without a ship, the screen shows the empty notice and not the list of
  // an earlier visit.
  g_medical_list.count = 0;
  if (ship) medical_list_build(*ship, &g_medical_list);
  if (ship) {
    const CrewMember* officer = ship->Person(kMedicalOfficer);
    const bool here = officer && officer->Post() == kPostOnStation && officer->CompartmentId() == kCompartmentMedibay;
    fg_setcolor(kMedNoticeColour);
    draw_text_centred(430, 470, here ? "MEDICAL OFFICER IS ON STATION" : "MEDICAL OFFICER IS UNAVAILABLE");
  }
  g_medical_row_page = 0;
  g_medical_selected = -1;
  clear_hotspots(2, 1);
  if (g_medical_list.count == 0) {
    fg_setcolor(kMedNoticeColour);
    draw_text_centred(200, 160, "MEDIBAY IS EMPTY");
  } else {
    med_draw_header();
    med_draw_list();
  }
  show_mouse();
  const int result = event_loop(kStateScreenMedical);
  med_load_buttons(0);
  clear_hotspots(2, 1);
  return result;
}
