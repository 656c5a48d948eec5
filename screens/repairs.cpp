// The lower-left panel of the engineering page for a selected system: in space the repair
// orders (replace from stores, repair with spare parts, swap the model) with the model list
// and the repair's status and engineers; docked the yard's offer, paid from the money.
#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "screentext.h"
#include "ship/databases.h"
#include "ship/datetext.h"
#include "ship/engineering.h"
#include "ship/playership.h"
#include "ship/repair_orders.h"
#include "systems.h"

namespace {

// Draws the panel and handles its clicks. show_repair_panel picks the yard's offer when docked and
// the repair options otherwise; from the options a click starts a repair and leads to the status
// display, or goes through the model list first. The four panel drawers store their system id in
// g_repair_system through panel_system, and the click handlers act on that id, so a panel must be
// drawn before its clicks mean anything. Each drawer hides the mouse while it draws.
constexpr int kPanelX = 45;
constexpr int kPanelY = 250;
constexpr int kPanelW = 275;
constexpr int kPanelCentre = 172;
constexpr int kPanelRight = 300;
constexpr int kRowX = 51;
constexpr int kNeedRight = 265;
constexpr int kRowGap = 12;
// Seven rows of 12 pixels fill the space from 270 + 2h to the swap button at 354 + 2h, h being the
// button height; an eighth would run into it.
constexpr int kPartsPerPage = 7;
constexpr int kPageArrowX = 301;
constexpr int kStatusGap = 14;
constexpr int kPanelLayer = 4;
constexpr int kHeadquarters = 1;
constexpr int kBaseReplaceButton = 3;
constexpr int kBaseRepairButton = 4;
constexpr int kStatusHeader = 4;
constexpr int kColourMuted = 248;
constexpr int kColourNote = 247;
constexpr int kColourWarn = 251;
constexpr int kColourFine = 252;
constexpr int kColourNeeded = 253;
constexpr int kColourIdle = 254;
constexpr uint16_t kFirstModelExtra = 336;  // the seventh reactor core model
constexpr uint16_t kFourthModelExtra = 332;  // the fifth shield generator model

int g_repair_system = -1;

int button_height() { return g_eng_order_buttons[0][0].height; }
int button_width() { return g_eng_order_buttons[0][0].width; }

void clear_panel() {
  // The whole layer goes, so old clicks cannot outlive the picture they belong to. Docked, the 159
  // rows from 250 end at 408, just above the finances line that draw_finances puts at 410.
  clear_hotspots(kPanelLayer, 1);
  restore_background(kPanelY, kPanelX, g_systems_docked ? 159 : 180, kPanelW);
}

// A panel button: enabled with a hotspot, or drawn disabled without one.
void panel_button(int button, int y, int x, bool enabled, int id, HotspotProc callback) {
  if (enabled) image_hotspot(&g_eng_order_buttons[button][1], y, x, kPanelLayer, id, callback);
  else draw_image(&g_eng_order_buttons[button][0], y, x, 0);
}

void back_button(int y) {
  if (!g_eng_back.pixels) load_image_pcx(g_frontend_library, "lx-cra4.pcx", &g_eng_back, nullptr);
  image_hotspot(&g_eng_back, y, 50, kPanelLayer, -1, select_plan_system);
}

// The system a panel shows, which its clicks then act on; null without one.
ShipSystem* panel_system(int id) {
  // Stored before the lookup, so the id changes even when no system is found; clicked_system then
  // comes back null for the same id and the handlers do nothing.
  g_repair_system = id;
  return g_player_ship ? g_player_ship->System(static_cast<int16_t>(id)) : nullptr;
}
ShipSystem* clicked_system() { return g_player_ship ? g_player_ship->System(static_cast<int16_t>(g_repair_system)) : nullptr; }

const SystemInfo* info_of(ShipSystem* s) { return s ? system_type_info(s->TypeIndex()) : nullptr; }

// Callers index parts with this total, so the cap holds them to kSystemPartsMax even if the
// database row claims more.
int part_total(const SystemInfo& info) { return info.PartCount() < kSystemPartsMax ? info.PartCount() : kSystemPartsMax; }

void item_name(uint16_t item, char* out, size_t size) {
  if (g_items_idx && item < kItemRows) {
    std::snprintf(out, size, "%s", idx_item_name(item));
  } else {
    std::snprintf(out, size, "ITEM %u", item);
  }
}

int stores_of(uint16_t item) { return g_player_ship->ItemCount(static_cast<int16_t>(item)); }

// A unit or part row: name, need and the count in stores in the part colour.
void part_row(uint16_t item, int need, int y) {
  const int stores = stores_of(item);
  char text[48];
  fg_setcolor(part_colour(need, stores));
  item_name(item, text, sizeof text);
  draw_text_left(y, kRowX, text);
  std::snprintf(text, sizeof text, "%03d", need);
  draw_text_right(y, kNeedRight, text);
  std::snprintf(text, sizeof text, "%03d", stores);
  draw_text_right(y, 42 + button_width(), text);
}

// The player aboard the capital ship with the selected craft away from it.
bool craft_away() {
  return player_craft_kind() == 0 && !craft_is_aboard(g_player_craft_kind, g_player_craft_number);
}

void not_on_board(int y) {
  char title[64], text[96];
  craft_area_title(g_player_craft_kind, g_player_craft_number, title, sizeof title);
  std::snprintf(text, sizeof text, "%s - NOT ON-BOARD", title);
  fg_setcolor(kColourWarn);
  draw_text_centred(y, kPanelCentre, text);
}

void hours_text(char* out, size_t size, int64_t minutes) {
  // 95 minutes give 9500 / 60 = 158 hundredths, printed as 1.58; multiplying first keeps the
  // fraction that minutes / 60 would drop.
  const long hundredths = static_cast<long>(minutes * 100 / 60);
  std::snprintf(out, size, "%ld.%02ld HRS", hundredths / 100, hundredths % 100);
}

// A label on the left and its value right-aligned at the panel's right.
void label_value(int y, const char* label, const char* value) {
  draw_text_left(y, kPanelX, label);
  draw_text_right(y, kPanelRight, value);
}

}  // namespace

int part_colour(int need, int stores) {
  // A need of 0 is tested first, so a sound part shows as fine even with empty stores; otherwise
  // the colour tells whether the stores cover the need in full.
  if (need == 0) return kColourFine;
  return stores < need ? kColourWarn : kColourNeeded;
}

bool docked_at_headquarters() { return g_location_index == kHeadquarters; }

int model_choice_count(uint16_t code) {
  const PlayerShip* ship = g_player_ship;
  switch (code) {
    // The extra model is counted only while one is in stores. Models are numbered from 0, so a
    // count of 7 opens model 6 to the list.
    case kFirstComponentCode: return ship && ship->ItemCount(kFirstModelExtra) > 0 ? 7 : 6;
    case kFirstComponentCode + 1: return 5;
    case kFirstComponentCode + 2: return 4;
    case kLastComponentCode: return ship && ship->ItemCount(kFourthModelExtra) > 0 ? 5 : 4;
    default: return 0;
  }
}

void show_repair_panel(int kind, int number, int entry) {
  const PlanRange r = plan_range(kind, number);
  if (!g_player_ship || entry < 0 || entry >= r.count()) {
    clear_panel();
    return;
  }
  // entry counts from the start of the plan and is turned into a ship-wide id here: entry 3 of
  // deck 1 becomes 12 + 3 = 15.
  if (g_systems_docked) DrawBaseRepairOffer(r.first + entry);
  else DrawRepairOptions(r.first + entry, 0);
}

// ---- In space ----

void DrawRepairOptions(int id, int page) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = panel_system(id);
  const SystemInfo* info = info_of(s);
  hide_mouse();
  clear_panel();
  // info is null when there is no ship or no such system, so this check also covers the uses of
  // ship and s below. The mouse must be shown again on every way out.
  if (!info) {
    show_mouse();
    return;
  }
  const int h = button_height();
  const bool serviceable = craft_is_serviceable(g_player_craft_kind, g_player_craft_number) != 0;
  const int parts = part_total(*info);
  // Part 0 is the replacement unit and the parts from 1 up are the spares, which is why the row
  // under the first button and the loop further down treat them apart.
  const uint16_t code = parts > 0 ? info->PartItem(0) : kNoReplacementUnit;
  select_font(nullptr);
  panel_button(0, kPanelY, kPanelX, serviceable && ship->CanReplaceSystem(static_cast<int16_t>(id)),
               kRepairReplacementUnit, begin_repair_click);
  int y = 254 + h;
  if (code == kNoReplacementUnit) {
    fg_setcolor(kColourMuted);
    draw_text_left(y, kRowX, "<SYSTEM CANNOT BE REPLACED>");
  } else {
    part_row(replacement_unit_item(*ship, code), s->part_damage[0], y);
  }
  y += kRowGap;
  panel_button(1, y, kPanelX, serviceable && ship->CanRepairWithParts(static_cast<int16_t>(id)), kRepairSpareParts,
               begin_repair_click);
  const int rows_y = 270 + 2 * h;
  const int spares = parts > 1 ? parts - 1 : 0;
  // With 10 spares, page 0 shows parts 1 to 7 and page 1 shows 8 to 10. With 7 or fewer the page
  // is ignored and all of them are shown, so a page number that no longer fits does no harm.
  const int first = page && spares > kPartsPerPage ? kPartsPerPage + 1 : 1;
  const int last = first == 1 && spares > kPartsPerPage ? kPartsPerPage : spares;
  for (int i = first; i <= last; ++i)
    part_row(info->PartItem(i), s->part_damage[i], rows_y + kRowGap * (i - first));
  if (spares > kPartsPerPage) {
    // Only the arrow that leads to the other page gets a hotspot; its id, 0 or 1, is the page
    // number that repair_parts_page_click passes back.
    const bool second = first > 1;
    if (second) image_hotspot(&g_arrow_images[0][1], 316, kPageArrowX, kPanelLayer, 0, repair_parts_page_click);
    else draw_image(&g_arrow_images[0][0], 316, kPageArrowX, 0);
    if (second) draw_image(&g_arrow_images[1][0], 332, kPageArrowX, 0);
    else image_hotspot(&g_arrow_images[1][1], 332, kPageArrowX, kPanelLayer, 1, repair_parts_page_click);
  }
  if (parts == 1) {
    fg_setcolor(kColourNote);
    draw_text_left(rows_y, kRowX, "<SYSTEM CAN ONLY BE REPLACED>");
  }
  const int swap_y = 354 + 2 * h;
  if (craft_away()) not_on_board(swap_y);
  else panel_button(2, swap_y, kPanelX, ship->CanSwapModel(static_cast<int16_t>(id)), 3, model_list_click);
  show_mouse();
}

int repair_parts_page_click(Hotspot* h) {
  DrawRepairOptions(g_repair_system, h && h->id == 1);
  return 0;
}

int begin_repair_click(Hotspot* h) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = clicked_system();
  const int kind = h ? h->id : 0;
  if (!s || (kind != kRepairSpareParts && kind != kRepairReplacementUnit)) return 0;
  // BeginRepair is given only the system id, so the kind has to be stored on the system first.
  s->SetRepairKind(kind);
  ship->BeginRepair(static_cast<int16_t>(g_repair_system));
  draw_repair_status(g_repair_system, 0);
  condition_line(450, 470);
  return 0;
}

void DrawModelChoices(int id) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = panel_system(id);
  const SystemInfo* info = info_of(s);
  hide_mouse();
  clear_panel();
  draw_image(&g_eng_order_buttons[2][0], kPanelY, kPanelX, 0);
  int y = 256 + button_height();
  const uint16_t code = info && part_total(*info) > 0 ? info->PartItem(0) : kNoReplacementUnit;
  const int count = model_choice_count(code);
  select_font(nullptr);
  for (int m = 0; m < count; ++m, y += kStatusGap) {
    // The component codes run in order from kFirstComponentCode, so the difference is the slot.
    // For other codes count is 0 and this body, with its use of ship, is not entered.
    const int slot = code - kFirstComponentCode;
    const uint16_t item = component_item(slot, m);
    const bool in_stores = stores_of(item) > 0;
    const bool installed = ship->upgrade_levels[slot] == m;
    char text[48];
    item_name(item, text, sizeof text);
    if (installed) std::strncat(text, "*", sizeof text - std::strlen(text) - 1);
    fg_setcolor(in_stores ? kColourFine : kColourWarn);
    // The installed model and models missing from stores are drawn as plain text, so they cannot
    // be chosen. The hotspot id is the model number that swap_model_click takes.
    if (in_stores && !installed) text_hotspot_centred(y, kPanelCentre, text, kPanelLayer, m, swap_model_click);
    else draw_text_centred(y, kPanelCentre, text);
  }
  back_button(y + 2);
  show_mouse();
}

int model_list_click(Hotspot*) {
  DrawModelChoices(g_repair_system);
  return 0;
}

int swap_model_click(Hotspot* h) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = clicked_system();
  if (!s || !h) return 0;
  // The chosen model travels in this global, as BeginRepair has no parameter for it, so it must be
  // set before that call.
  g_swap_model = static_cast<uint8_t>(h->id);
  s->SetRepairKind(kRepairComponentSwap);
  ship->BeginRepair(static_cast<int16_t>(g_repair_system));
  draw_repair_status(g_repair_system, 0);
  mark_plan_system(g_plan_selected, 1);
  return 0;
}

void draw_repair_status(int id, int refresh) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = panel_system(id);
  if (!s) return;
  const int h = button_height();
  const int top = 254 + h;
  hide_mouse();
  select_font(nullptr);
  if (refresh) {
    // A refresh keeps the header and labels and replaces only the values from column 160 on: 7 *
    // 14 + 2 = 100 rows. The hotspots still go, because the arrows and the back button are added
    // again below.
    clear_hotspots(kPanelLayer, 1);
    restore_background(top, 160, kStatusGap * 7 + 2, kPanelX + kPanelW - 160);
  } else {
    clear_panel();
    draw_image(&g_eng_order_buttons[kStatusHeader][0], kPanelY, kPanelX, 0);
    static const char* const kLabels[] = {"COMMENCED:", "EST. COMPLETION:", "OPR STATUS:", "COMPLETED:",
                                          "ASSIGNED:", "STANDBY:", "STATUS:"};
    fg_setcolor(kColourMuted);
    for (int i = 0; i < 7; ++i) draw_text_left(256 + h + kStatusGap * i, kPanelX, kLabels[i]);
  }
  const int16_t sid = static_cast<int16_t>(id);
  const int assigned = ship->CountEngineersAt(sid);
  const int standby = ship->CountAvailableSystemEngineers();
  char text[48];
  fg_setcolor(kColourFine);
  draw_text_right(top, kPanelRight, s->RepairStart() ? date_time_text(static_cast<uint32_t>(s->RepairStart())) : "-----");
  // A completion time is asked for only while the repair runs; in other states dashes take its
  // place.
  const bool running = s->Status() == kSystemUnderRepair;
  draw_text_right(top + kStatusGap, kPanelRight,
                  running ? date_time_text(static_cast<uint32_t>(ship->RepairCompletionTime(sid))) : "-----");
  std::snprintf(text, sizeof text, "%d%%", s->Condition());
  draw_text_right(top + 2 * kStatusGap, kPanelRight, text);
  std::snprintf(text, sizeof text, "%d%%", s->RepairPercent());
  draw_text_right(top + 3 * kStatusGap, kPanelRight, text);
  const int assigned_y = top + 4 * kStatusGap;
  std::snprintf(text, sizeof text, "%d", assigned);
  draw_text_right(assigned_y, kPanelRight, text);
  // Both arrows stay clickable even when drawn with their disabled picture; assign_engineer_click
  // refuses the step then. Id 1 moves an engineer from standby to this system, -1 moves one back.
  image_hotspot(&g_arrow_images[0][standby > 0 ? 1 : 0], assigned_y - 2, 303, kPanelLayer, 1, assign_engineer_click);
  const int standby_y = top + 5 * kStatusGap;
  std::snprintf(text, sizeof text, "%d", standby);
  draw_text_right(standby_y, kPanelRight, text);
  image_hotspot(&g_arrow_images[1][assigned > 0 ? 1 : 0], standby_y, 303, kPanelLayer, -1, assign_engineer_click);
  const int status_y = top + 6 * kStatusGap;
  fg_setcolor(assigned == 0 ? kColourIdle : kColourOn);
  draw_text_right(status_y, kPanelRight, s->RepairStateText());
  back_button(status_y + 16);
  show_mouse();
}

int assign_engineer_click(Hotspot* h) {
  PlayerShip* ship = g_player_ship;
  const int16_t id = static_cast<int16_t>(g_repair_system);
  if (!ship || !h || !ship->System(id)) return 0;
  const int step = h->id < 0 ? -1 : 1;
  // Checked before the change, so a click cannot drive the engineers at the system or those on
  // standby below zero.
  if (step < 0 && ship->CountEngineersAt(id) == 0) return 0;
  if (step > 0 && ship->CountAvailableSystemEngineers() == 0) return 0;
  ship->AddSystemEngineers(id, step);
  draw_repair_status(id, 1);
  mark_plan_system(g_plan_selected, 1);
  return 0;
}

// ---- Docked ----

void DrawBaseRepairOffer(int id) {
  PlayerShip* ship = g_player_ship;
  ShipSystem* s = panel_system(id);
  hide_mouse();
  clear_panel();
  BaseRepairQuote q;
  if (!s || !quote_base_repair(*ship, static_cast<int16_t>(id), &q)) {
    show_mouse();
    return;
  }
  select_font(nullptr);
  if (craft_away()) {
    not_on_board(kPanelY);
    show_mouse();
    return;
  }
  fg_setcolor(kColourFine);
  if (s->Condition() == 100) {
    draw_text_centred(kPanelY, kPanelCentre, "SYSTEM IS FULLY FUNCTIONAL");
    show_mouse();
    return;
  }
  const int h = button_height();
  const bool free = docked_at_headquarters();
  int y = kPanelY;
  char text[48];
  if (free) {
    draw_text_centred(y, kPanelCentre, "NO CHARGE FOR REPAIRS AT ASTCOMHQ");
    y += 24;
  }
  if (q.unit_code != kNoReplacementUnit && q.unit_need > 0) {
    if (q.unit != kNoReplacementUnit && market_stock_of(*ship, q.unit) > 0) {
      const bool affordable = base_repair_affordable(*ship, q.replace_cost, free);
      panel_button(kBaseReplaceButton, y, kPanelX, affordable, kRepairAtBaseReplace, base_repair_click);
      y += h + 3;
      // Time in half hours, rounded down: 100 minutes give rt = 3, so 3 / 2 = 1 and 15 % 10 = 5,
      // printed as 1.5.
      const int rt = static_cast<int>(q.replace_minutes / 30);
      std::snprintf(text, sizeof text, "%d.%d HRS", rt / 2, rt * 5 % 10);
      label_value(y, "REPLACEMENT TIME:", text);
      y += kRowGap;
      if (!free) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(q.replace_cost));
        fg_setcolor(affordable ? kColourFine : kColourWarn);
        label_value(y, "REPLACEMENT COST:", text);
        fg_setcolor(kColourFine);
        y += kRowGap;
      }
    } else {
      panel_button(kBaseReplaceButton, y, kPanelX, false, 0, nullptr);
      y += h + 3;
      fg_setcolor(kColourWarn);
      draw_text_left(y, kPanelX, "NO REPLACEMENT AVAILABLE");
      fg_setcolor(kColourFine);
      y += kRowGap;
    }
  }
  y += 5;
  const char* message = nullptr;
  // The order matters: a destroyed system that has a replacement unit can only be replaced, so it
  // is refused before parts are looked at. With fewer than two parts there are no spares, and the
  // panel ends without a repair button.
  if (s->IsDestroyed() && q.unit_code != kNoReplacementUnit) message = "TOO DAMAGED TO REPAIR";
  else if (q.part_count < 2) {
    show_mouse();
    return;
  } else if (q.avail == 0 && q.missing > 0) {
    message = "NO REQUIRED PARTS AVAILABLE";
  }
  if (message) {
    fg_setcolor(kColourWarn);
    panel_button(kBaseRepairButton, y, kPanelX, false, 0, nullptr);
    y += h + 3;
    draw_text_centred(y, kPanelCentre, message);
    show_mouse();
    return;
  }
  // A price the player cannot meet leaves the offer on view, with the button disabled and the cost
  // in the warning colour. At headquarters the cost line is left out.
  const bool affordable = base_repair_affordable(*ship, q.repair_cost, free);
  panel_button(kBaseRepairButton, y, kPanelX, affordable, kRepairAtBaseParts, base_repair_click);
  y += h + 3;
  char label[40];
  std::snprintf(label, sizeof label, "REPAIR TO %d%% TIME:", q.target);
  hours_text(text, sizeof text, q.repair_minutes);
  label_value(y, label, text);
  y += kRowGap;
  if (!free) {
    std::snprintf(label, sizeof label, "REPAIR TO %d%% COST:", q.target);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(q.repair_cost));
    fg_setcolor(affordable ? kColourFine : kColourWarn);
    label_value(y, label, text);
  }
  show_mouse();
}

int base_repair_click(Hotspot* h) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !h) return 0;
  mark_plan_system(g_plan_selected, 0);
  // The hotspot id is the kind of base repair. The finances are redrawn only if RepairAtBase
  // returns true; the offer is redrawn either way, since stock, money and condition may have
  // changed.
  if (ship->RepairAtBase(static_cast<int16_t>(g_repair_system), h->id, docked_at_headquarters())) draw_finances();
  mark_plan_system(g_plan_selected, 1);
  DrawBaseRepairOffer(g_repair_system);
  return 0;
}
