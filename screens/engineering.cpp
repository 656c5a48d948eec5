// The engineering page of the ship systems screen: the kind and number buttons, the plans of
// the decks and craft with every system in its status colour, the system list, the clean-up of
// an irradiated deck and the system engineers' duties (in space) or the finances (docked).
#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "part_positions.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "systems.h"

// Runs one page in up to three steps: the four kind buttons, the number buttons of the chosen
// kind, then a plan beside its system list. engineering_page_enter loads the pictures and draws
// the first state, event_loop calls the procedures bound to the hotspots, and
// engineering_page_leave frees the pictures again. The chosen craft is held in g_player_craft_kind
// and g_player_craft_number, the marked entry in g_plan_selected, and one entry index serves the
// plan, the list and the repair panel alike. eng_load_kind has to run before a plan or its title
// is drawn, because their sizes come from the plan picture.
int g_plan_selected = -1;
int g_engineers_from = 0;
ScreenImage g_eng_back;
ScreenImage g_eng_order_buttons[5][2];

namespace {

constexpr int kButtonsY = 205;
constexpr int kButtonsX = 72;
constexpr int kTitleY = 24;
constexpr int kListY = 75;
constexpr int kListRowGap = 17;
constexpr int kPanelY = 250;
constexpr int kPanelX = 45;
constexpr int kPanelW = 275;
constexpr int kRightY = 60;
constexpr int kRightX = 330;
constexpr int kRightW = 310;
constexpr int kRightH = 380;
constexpr int kMarkedText = 249;
constexpr int kTitleColour = 247;
constexpr int kAlarmColour = 251;
constexpr int16_t kItemDecontaminant = 33;
constexpr int kPartColour = 10;
constexpr int kMaxEntries = 26;
constexpr int kHeadquarters = 1;
// Posts 296 to 299 stand for clearing radiation from one of the four decks;
// draw_engineering_assignments treats posts from 300 up as a place the engineer is in.
constexpr int kFirstDeckPost = 296;
constexpr int kLastSystemId = 220;

ScreenImage g_eng_kind_buttons;    // "lx-but.pcx"
ScreenImage g_eng_number_buttons;  // "lx-cra<kind>1.pcx"
ScreenImage g_eng_plan_picture;    // "lx-cra<kind>.pcx"
ScreenImage g_eng_parts[kPlanPositionsMax];
ColourCycle g_eng_cycle;
char g_eng_title[64];

// Three bytes an entry: the count of 7 given to colour_cycle_init in engineering_page_enter must
// change together with this table.
const uint8_t kEngCycleColours[] = {0, 0, 100, 1, 1, 100, 2, 2, 100, 4, 4, 100, 6, 6, 100, 8, 8, 100, 9, 9, 100};

int eng_kind() { return g_player_craft_kind; }
int eng_number() { return g_player_craft_number; }

void eng_clear_panel() { restore_background(kPanelY, kPanelX, g_systems_docked ? 159 : 180, kPanelW); }
void eng_restore_right() { restore_background(kRightY, kRightX, kRightH, kRightW); }

// An entry with no system behind it gets colour 254 instead of a status colour, so callers need no
// null check of their own.
int eng_entry_colour(int entry) {
  const ShipSystem* s = plan_system(eng_kind(), eng_number(), entry);
  return s ? system_status_colour(s->Status(), s->Condition()) : 254;
}

void eng_free_parts() {
  for (ScreenImage& part : g_eng_parts) free_image(&part);
}

// Frees the pictures of the kind before, so it can be called again for each choice without leaking
// them.
void eng_load_kind(int kind) {
  char name[24];
  free_image(&g_eng_number_buttons);
  free_image(&g_eng_plan_picture);
  std::snprintf(name, sizeof name, "lx-cra%d1.pcx", kind);
  load_image_pcx(g_frontend_library, name, &g_eng_number_buttons, nullptr);
  std::snprintf(name, sizeof name, "lx-cra%d.pcx", kind);
  load_image_pcx(g_frontend_library, name, &g_eng_plan_picture, nullptr);
}

// Cuts a strip of four equal buttons into hotspots with ids 0 to 3, which the callback reads as a
// kind or as a craft or deck number. The division rounds down: a strip 250 wide gives quarters of
// 62, and its last two columns answer to no button.
void eng_add_quarters(const ScreenImage& image, HotspotProc callback) {
  const int quarter = image.width / 4;
  for (int q = 0; q < 4; ++q)
    rect_hotspot(kButtonsY, kButtonsX + q * quarter, kButtonsY + image.height - 1,
                 kButtonsX + (q + 1) * quarter - 1, 2, q, callback);
}

void eng_show_kind_buttons() {
  eng_add_quarters(g_eng_kind_buttons, select_craft_kind);
  draw_image(&g_eng_kind_buttons, kButtonsY, kButtonsX, 0);
}

// The condition text and name of entry i, drawn from x 331 to the right end.
void eng_row_texts(int entry, int y, int colour, int right) {
  char name[96];
  plan_system_name(eng_kind(), eng_number(), entry, name, sizeof name);
  const ShipSystem* s = plan_system(eng_kind(), eng_number(), entry);
  char condition[16];
  std::snprintf(condition, sizeof condition, "%d%%", s ? s->Condition() : 0);
  select_font(nullptr);
  fg_setcolor(colour);
  draw_text_left(y + 1, 331, name);
  draw_text_right(y + 1, right, condition);
}

// Where an entry's part picture sits on the screen, or null when it has none: entries from on_plan
// up appear in the list alone, and a part whose picture is not loaded counts as absent. Kind 0 has
// a table for each number, while the craft of another kind share table 0.
const PartPosition* eng_part_position(int entry) {
  const PartTable* table = part_table(eng_kind(), eng_kind() == 0 ? eng_number() : 0);
  const PlanRange r = plan_range(eng_kind(), eng_number());
  if (!table || entry < 0 || entry >= r.on_plan || entry >= table->count || !g_eng_parts[entry].pixels)
    return nullptr;
  return &table->at[entry];
}

}  // namespace

// The width of the loaded plan picture sets both the strip wiped clean and the centre of the text,
// so the kind's pictures must be loaded first.
void set_plan_title(const char* text) {
  const int width = g_eng_plan_picture.width;
  restore_background(kTitleY, kPlanX, 20, width);
  select_font(nullptr);
  fg_setcolor(kTitleColour);
  draw_text_centred(kTitleY, kPlanX + width / 2, text);
}

// The ship's own stores count anywhere, the market's stock at headquarters alone.
// clean_up_radiation_click relies on this test to know that one of the two has a unit to give.
bool can_clean_up_radiation() {
  const PlayerShip* ship = g_player_ship;
  if (!ship) return false;
  if (ship->ItemCount(kItemDecontaminant) > 0) return true;
  return g_location_index == kHeadquarters && ship->market_stock[kItemDecontaminant] > 0;
}

// Fills the right-hand column for the craft now chosen. It adds hotspots to layer 3 without
// clearing it, so the caller empties that layer first, and it prints g_eng_title for an unusable
// craft, so the title must already be built.
void draw_system_list() {
  eng_restore_right();
  const int kind = eng_kind(), number = eng_number();
  if (!craft_is_usable(kind, number)) {
    eng_clear_panel();
    char text[96];
    std::snprintf(text, sizeof text, "%s - NOT AVAILABLE", g_eng_title);
    select_font(nullptr);
    fg_setcolor(kAlarmColour);
    draw_text_centred(280, 172, text);
    return;
  }
  const PlanRange r = plan_range(kind, number);
  for (int i = 0; i < r.count(); ++i) {
    // Row i starts at 75 + 17 * i, so entry 3 is at 126. mark_plan_system uses the same sum and
    // must stay in step with it.
    const int y = kListY + kListRowGap * i;
    eng_row_texts(i, y, eng_entry_colour(i), 601);
    rect_hotspot(y, 330, y + 13, 602, 3, i, select_plan_system);
  }
  // Only kind 0 has decks, and there the number is the deck. The offer takes the row just below
  // the last system, and its two hotspots, text and arrow, carry the deck as their id.
  if (kind == 0 && g_player_ship && g_player_ship->IsDeckIrradiated(number) && can_clean_up_radiation()) {
    const int y = kListY + kListRowGap * r.count();
    fg_setcolor(kAlarmColour);
    text_hotspot_left(y, 350, "CLEAN UP RADIATION", 3, number, clean_up_radiation_click);
    image_hotspot(&g_arrow_images[3][1], y, 330, 3, number, clean_up_radiation_click);
  }
}

// Rebuilds the plan and list. A number button passes its hotspot, whose id becomes the current
// number; null redraws the number already chosen, as after a clean-up.
int show_deck_plan(Hotspot* h) {
  const int kind = eng_kind();
  if (h) g_player_craft_number = h->id;
  const int number = eng_number();
  const PlanRange r = plan_range(kind, number);
  hide_mouse();
  // The old selection is an index into the previous craft's list and would mark an unrelated
  // system in the new one.
  g_plan_selected = -1;
  // Layer 3 is emptied before the part pictures are freed, because its hotspots were given
  // pointers to those pictures.
  clear_hotspots(3, 1);
  eng_clear_panel();
  eng_free_parts();
  const bool usable = craft_is_usable(kind, number) != 0;
  if (usable) draw_status_legend();
  ScreenImage plan;
  // The plan is put together off screen, background first, then the plan picture, then the parts,
  // and shown in one wipe, so the half-built picture is not seen.
  cut_image(&g_screen_background, &plan, kPlanY, kPlanX, g_eng_plan_picture.height, g_eng_plan_picture.width);
  copy_image_part(&plan, &g_eng_plan_picture, 0, 0, plan.height, plan.width, 0, 0, 1);
  const PartTable* table = part_table(kind, kind == 0 ? number : 0);
  // An unusable craft gets the bare plan picture: no parts, no hotspots and no legend.
  for (int i = 0; usable && table && i < r.on_plan && i < table->count; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "p%d%dp%02d.pcx", kind, kind == 0 ? number : 0, i + 1);
    ScreenImage& part = g_eng_parts[i];
    load_image_pcx(g_frontend_library, name, &part, nullptr);
    // The table holds screen positions. The hotspot takes them as they are, while drawing into the
    // off-screen plan subtracts the plan's own corner.
    const PartPosition at = table->at[i];
    copy_image_recoloured(&plan, &part, at.y - kPlanY, at.x - kPlanX, kPartColour, eng_entry_colour(i), 1);
    add_hotspot(&g_hotspot_layers[3], at.y, at.x, at.y + part.height - 1, at.x + part.width - 1, i, &part,
                select_plan_system);
  }
  craft_area_title(kind, number, g_eng_title, sizeof g_eng_title);
  // The bound is the room left less one for the terminator, so a long title is cut short instead
  // of running past its 64 bytes.
  if (craft_is_deployed(kind, number))
    std::strncat(g_eng_title, "  - DEPLOYED", sizeof g_eng_title - std::strlen(g_eng_title) - 1);
  if (kind == 0 && g_player_ship && g_player_ship->IsDeckIrradiated(number))
    std::strncat(g_eng_title, "  - HIGH RADIATION", sizeof g_eng_title - std::strlen(g_eng_title) - 1);
  wipe_image(&plan, kPlanY, kPlanX, 0, 16, 0);
  free_image(&plan);
  set_plan_title(g_eng_title);
  draw_system_list();
  show_mouse();
  return 0;
}

// Second step of the page: the number buttons slide in over the kind buttons. A missing hotspot
// means kind 0, and a kind outside 0 to 3 is ignored.
int select_craft_kind(Hotspot* h) {
  const int kind = h ? h->id : 0;
  if (kind < 0 || kind > 3) return 0;
  hide_mouse();
  g_player_craft_kind = kind;
  eng_load_kind(kind);
  free_image(&g_eng_back);
  load_image_pcx(g_frontend_library, "lx-cra4.pcx", &g_eng_back, nullptr);
  draw_image(&g_eng_back, kButtonsY, kButtonsX - g_eng_back.width, 0);
  clear_hotspots(2, 0);
  eng_add_quarters(g_eng_number_buttons, show_deck_plan);
  slide_images(&g_eng_kind_buttons, &g_eng_number_buttons, kButtonsY, kButtonsX, 1);
  wipe_image(&g_eng_plan_picture, kPlanY, kPlanX, 0, 16, 0);
  set_plan_title(kCraftKindNames[kind]);
  // The picture left of the strip leads back. It is on layer 2 with the number buttons, so
  // show_deck_plan, which clears from layer 3, leaves both usable.
  rect_hotspot(kButtonsY, kButtonsX - g_eng_back.width, kButtonsY + g_eng_back.height - 1, kButtonsX - 1, 2, 0,
               show_craft_kinds);
  eng_clear_panel();
  show_mouse();
  return 0;
}

// Undoes select_craft_kind, sliding the strip the other way. The sizes restored here come from the
// plan and back pictures, which therefore stay loaded until the next choice or the end of the
// page.
int show_craft_kinds(Hotspot*) {
  hide_mouse();
  const int width = g_eng_plan_picture.width;
  restore_background(kPlanY, kPlanX, g_eng_plan_picture.height, width);
  restore_background(kTitleY, kPlanX, 20, width);
  restore_background(kButtonsY, kButtonsX - g_eng_back.width, g_eng_back.height, g_eng_back.width);
  slide_images(&g_eng_number_buttons, &g_eng_kind_buttons, kButtonsY, kButtonsX, -1);
  clear_hotspots(2, 1);
  eng_free_parts();
  g_plan_selected = -1;
  if (g_systems_docked) eng_restore_right();
  else draw_engineering_assignments(0);
  eng_clear_panel();
  eng_show_kind_buttons();
  show_mouse();
  return 0;
}

// Marks or unmarks one entry in both places it appears, the plan and the list. An index out of
// range, including the -1 of no selection, does nothing, so select_plan_system can call it without
// testing.
void mark_plan_system(int entry, int on) {
  const PlanRange r = plan_range(eng_kind(), eng_number());
  if (entry < 0 || entry >= kMaxEntries || entry >= r.count()) return;
  const int colour = eng_entry_colour(entry);
  const int y = kListY + kListRowGap * entry;
  hide_mouse();
  if (const PartPosition* at = eng_part_position(entry)) {
    const ScreenImage& part = g_eng_parts[entry];
    if (on) {
      ScreenImage lit;
      create_image(&lit, &part, 0, 0);
      const int n = lit.width * lit.height;
      for (int p = 0; p < n; ++p)
        if (lit.pixels[p]) lit.pixels[p] = static_cast<uint8_t>(lit.pixels[p] == kPartColour ? kMarkedText : colour);
      wipe_image(&lit, at->y, at->x, 1, 3, 0);
      free_image(&lit);
    } else {
      draw_image_recoloured(&part, at->y, at->x, kPartColour, colour, 1);
    }
  }
  if (on) {
    fg_setcolor(colour);
    fg_rect(330, 330 + 272 - 1, y, y + 13);
    eng_row_texts(entry, y, kMarkedText, 600);
  } else {
    // Restores 15 rows where the bar covered 14, y to y + 13, and the same 272 columns, then
    // writes the text again in its status colour.
    restore_background(y, 330, 15, 272);
    eng_row_texts(entry, y, colour, 600);
  }
  show_mouse();
}

// The held-button repeat of the event loop calls this again and again, so an entry already
// selected returns at once. Otherwise the old mark is taken off before g_plan_selected changes,
// since unmarking needs the old index.
int select_plan_system(Hotspot* h) {
  const int id = h ? h->id : -1;
  if (id == g_plan_selected) return 0;
  mark_plan_system(g_plan_selected, 0);
  if (id != -1) g_plan_selected = id;
  mark_plan_system(g_plan_selected, 1);
  show_repair_panel(eng_kind(), eng_number(), g_plan_selected);
  return 0;
}

int clean_up_radiation_click(Hotspot* h) {
  PlayerShip* ship = g_player_ship;
  const int deck = h ? h->id : -1;
  // The right to clean is tested again at the click, because the supply may have run out since the
  // offer was drawn.
  if (!ship || deck < 0 || deck >= kDecks || !can_clean_up_radiation()) return 0;
  // Headquarters gives from its market; when its stock is out the offer stood for the stores.
  uint16_t& market = ship->market_stock[kItemDecontaminant];
  if (g_location_index == kHeadquarters && market > 0) --market;
  else ship->AddItems(kItemDecontaminant, -1);
  ship->deck_timers[deck] = 0;
  ship->DecontaminateDeck(deck);
  // Redrawing rebuilds the title, the list and the hotspots from the deck's new state.
  show_deck_plan(nullptr);
  condition_line(450, 470);
  return 0;
}

void draw_engineering_assignments(int from) {
  // There are two pages, engineers 1 to 10 and 11 to 20; a value other than 10 falls back to the
  // first.
  from = from == 10 ? 10 : 0;
  g_engineers_from = from;
  clear_hotspots(3, 1);
  eng_restore_right();
  select_font(nullptr);
  fg_setcolor(252);
  draw_text_centred(75, 470, "ENGINEERING ASSIGNMENTS");
  PlayerShip* ship = g_player_ship;
  for (int i = 0; ship && i < 10; ++i) {
    // Rows are 32 apart to leave room for a second line, 13 lower, with the time the repair ends.
    const int y = 103 + 32 * i;
    const int16_t slot = static_cast<int16_t>(kFirstSystemEngineer + from + i);
    char text[96];
    fg_setcolor(kColourOn);
    std::snprintf(text, sizeof text, "%d)", from + i + 1);
    draw_text_right(y, 351, text);
    const CrewMember* person = ship->Person(slot);
    const int post = person ? person->Post() : -1;
    // The order of the tests matters: a missing or inactive person is dealt with first, so the
    // branches below can use the pointer freely.
    if (!person || !person->IsActive()) {
      draw_text_left(y, 355, person ? person->StatusText() : "VACANT");
    } else if (person->IsAvailable()) {
      draw_text_left(y, 355, "<AVAILABLE>");
    } else if (post >= kFirstDeckPost && post < kFirstDeckPost + 4) {
      std::snprintf(text, sizeof text, "CLEARING RADIATION FROM %s", system_place_name(post));
      draw_text_left(y, 355, text);
    } else if (post > kFirstDeckPost + 3) {
      std::snprintf(text, sizeof text, "LOCATED IN %.60s", ship->PostText(slot));
      draw_text_left(y, 355, text);
    } else if (post < 0 || post > kLastSystemId) {
      // Posts between the systems and the decks name no system.
      draw_text_left(y, 355, system_place_name(post));
    } else {
      draw_text_left(y, 355, system_place_name(post));
      const ShipSystem* s = ship->System(static_cast<int16_t>(post));
      // A post below kShipSystems is itself the row in the system table; a higher one needs its
      // system's type. With no system the type is -1 and the name is left out.
      const int type = post < kShipSystems ? post : s ? s->TypeIndex() : -1;
      if (g_systems_idx && type >= 0 && type < kSystemRows) draw_text_left(y, 430, idx_system_name(type));
      draw_text_left(y + 13, 355, date_time_text(static_cast<uint32_t>(ship->RepairCompletionTime(static_cast<int16_t>(post)))));
    }
  }
  fg_setcolor(254);
  // The id is the page to show next, so the one button switches between the two.
  text_hotspot_centred(425, 470, "<More System Engineers>", 3, from == 0 ? 10 : 0, show_engineering_assignments);
}

int show_engineering_assignments(Hotspot* h) {
  hide_mouse();
  draw_engineering_assignments(h ? h->id : 0);
  show_mouse();
  return 0;
}

void engineering_page_enter() {
  hide_mouse();
  colour_cycle_init(&g_eng_cycle, kColourOn, 7, kEngCycleColours, 2);
  g_screen_cycle = &g_eng_cycle;
  char name[24];
  for (int b = 0; b < 5; ++b)
    for (int s = 0; s < 2; ++s) {
      std::snprintf(name, sizeof name, "lxcbut%d%d.pcx", b, s);
      load_image_pcx(g_frontend_library, name, &g_eng_order_buttons[b][s], nullptr);
    }
  clear_hotspots(2, 1);
  g_plan_selected = -1;
  if (g_systems_docked) {
    uint8_t palette[kScreenPaletteBytes] = {};
    // The background's palette is caught in a local buffer so the picture can be faded in from it.
    // The pointer has to be cleared again before the buffer goes out of scope.
    g_background_palette = palette;
    show_background("lx-eng.pcx", nullptr);
    g_background_palette = nullptr;
    fade_palette(0, kScreenPaletteEntries, 8, palette);
    draw_finances();
  } else {
    show_background("lx-cra.pcx", nullptr);
    draw_engineering_assignments(0);
  }
  draw_way_back();
  static const uint8_t kTextColours[9] = {50, 50, 55, 30, 30, 30, 0, 0, 0};  // 247, 248, 249
  g_screen_dacs(kTitleColour, 3, filter_palette(kTextColours, 3));
  eng_clear_panel();
  const int slot = g_player_ship ? g_player_ship->flown_craft_slot : 0;
  // Docked in a craft, the page opens straight on that craft's plan and the kind buttons are not
  // loaded. Slot 7, for example, gives kind 2 and number 2.
  if (g_systems_docked && slot >= 1 && slot <= 12) {
    g_player_craft_kind = (slot - 1) / 4 + 1;
    g_player_craft_number = (slot - 1) % 4;
    eng_load_kind(g_player_craft_kind);
    show_deck_plan(nullptr);
  } else {
    load_image_pcx(g_frontend_library, "lx-but.pcx", &g_eng_kind_buttons, nullptr);
    eng_show_kind_buttons();
  }
  show_mouse();
}

void engineering_page_leave() {
  for (ScreenImage* image : {&g_eng_kind_buttons, &g_eng_number_buttons, &g_eng_plan_picture, &g_eng_back})
    free_image(image);
  eng_free_parts();
  for (auto& button : g_eng_order_buttons)
    for (ScreenImage& state : button) free_image(&state);
  clear_hotspots(2, 1);
  // Otherwise screens_idle would go on stepping this page's colours under the next screen.
  g_screen_cycle = nullptr;
}

int engineering_page() {
  engineering_page_enter();
  const int result = event_loop(kStateScreenEngineering);
  engineering_page_leave();
  return result;
}
