// The loading bay's cargo page: goods moved unit by unit between the stores and the hold of a
// shuttle, an ATV or the transporter pad, the storage levels with the carrier's hold, and the
// ATV and mining drone a shuttle carries.
#include <algorithm>
#include <cstdio>

#include "cargo.h"
#include "crew_roster.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "loading_bay.h"
#include "screentext.h"
#include "ship/craftrecords.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "systems.h"
#include "trading.h"

namespace {

// Moves goods between the ship's stores and the hold of one carrier, and draws the page where this
// is done. The functions ahead of the page part take the ship, a carrier kind and a craft index
// and change only the records. The click handlers call them with the loading bay's current kind
// and craft, then redraw what has changed. The handlers share g_cg, which says which item codes
// are listed. load_carrier_pages must run before a page is opened, because it loads the pictures
// and resets g_cg.
constexpr int kCargoPageRows = 16;
constexpr int kNameX = 110;  // a row's item name, left of it the store count
constexpr int kCountMax = 32767;  // a hold's counts are 16-bit

bool lg_valid_craft(int craft) { return craft >= 0 && craft < kCarriedCraft; }

// Gives a pointer into the craft's own record, so writing through it changes the ship. It is null
// for the transporter, whose goods are reached through PlayerShip methods, and for a craft number
// out of range.
int16_t* lg_hold(PlayerShip& ship, int kind, int craft) {
  if (!lg_valid_craft(craft)) return nullptr;
  if (kind == kLoadShuttle) return ship.shuttles[craft].cargo;
  if (kind == kLoadAtv) return ship.atvs[craft].cargo;
  return nullptr;
}

bool lg_item(int item) { return item >= 0 && item < kCargoCodes; }

// Weighs 0 when the item table is not loaded or the code is out of range.
int lg_weight(int item) { return g_items_idx && lg_item(item) ? g_items_idx[item].Weight() : 0; }

// Returns a reference to the byte in the shuttle's record, so callers can assign to it. The byte
// is a vehicle index from 0, or kNoCarriedCraft. The shuttle number is not checked here and must
// be valid.
uint8_t& lg_carried(PlayerShip& ship, int shuttle, bool drone) {
  return drone ? ship.shuttles[shuttle].drone : ship.shuttles[shuttle].atv;
}

}  // namespace

// Measured in the same units as item weights. An unknown kind gives 0, which move_cargo_unit takes
// as a reason to refuse.
int carrier_capacity(int kind) {
  switch (kind) {
    case kLoadShuttle: return 2000;
    case kLoadAtv: return 500;
    case kLoadTransporter: return kPadCapacity;
    default: return 0;
  }
}

// A negative count in a hold is read as 0. The const_cast is there because lg_hold also serves the
// functions that write; nothing is written here.
int carrier_cargo(const PlayerShip& ship, int kind, int craft, int item) {
  if (!lg_item(item)) return 0;
  if (kind == kLoadTransporter) return ship.TransporterItemCount(static_cast<int16_t>(item));
  const int16_t* hold = lg_hold(const_cast<PlayerShip&>(ship), kind, craft);
  return hold ? std::max<int16_t>(hold[item], 0) : 0;
}

int carrier_free_space(const PlayerShip& ship, int kind, int craft) {
  const auto n = static_cast<int16_t>(craft);
  switch (kind) {
    case kLoadShuttle: return lg_valid_craft(craft) ? ship.ShuttleFreeCargo(n) : 0;
    case kLoadAtv: return lg_valid_craft(craft) ? ship.AtvFreeCargo(n) : 0;
    case kLoadTransporter: return ship.TransporterSpace();
    default: return 0;
  }
}

bool carrier_has_cargo(const PlayerShip& ship, int kind, int craft) {
  for (int item = 0; item < kCargoCodes; ++item)
    if (carrier_cargo(ship, kind, craft, item) > 0) return true;
  return false;
}

// Only the sign of n matters: above 0 loads one unit into the carrier, anything else takes one
// back to the stores. The message is set only when the carrier lacks room; the other refusals
// return false with a null message.
bool move_cargo_unit(PlayerShip& ship, int kind, int craft, int item, int n, const char** message) {
  *message = nullptr;
  const auto code = static_cast<int16_t>(item);
  const int held = carrier_cargo(ship, kind, craft, item);
  // These checks must come before the write at the end, which uses the pointer from lg_hold
  // without a null test. Reading held above them does no harm, as carrier_cargo gives 0 for such
  // input.
  if (!lg_item(item) || carrier_capacity(kind) == 0 || (kind != kLoadTransporter && !lg_valid_craft(craft))) return false;
  if (n > 0) {
    // At 32767 one more unit would not fit the 16-bit count: it would turn negative, and
    // carrier_cargo would then read the hold as empty.
    if (ship.ItemCount(code) == 0 || held >= kCountMax) return false;
    // An exact fit is allowed: an item of weight 5 goes into 5 free units, but with 4 free it is
    // refused with the message.
    if (lg_weight(item) > carrier_free_space(ship, kind, craft)) {
      *message = "INSUFFICIENT SPACE AVAILABLE";
      return false;
    }
    ship.AddItems(code, -1);
  } else {
    // A non-zero overflow for one unit means the stores have no room for it.
    if (ship.ItemOverflow(code, 1) != 0 || held <= 0) return false;
    ship.AddItems(code, 1);
  }
  // The carrier changes by one the opposite way to the stores, so the total stays the same. The
  // checks above keep held + step between 0 and 32767.
  const int step = n > 0 ? 1 : -1;
  if (kind == kLoadTransporter) ship.AddTransporterItems(code, static_cast<int16_t>(step));
  else lg_hold(ship, kind, craft)[item] = static_cast<int16_t>(held + step);
  return true;
}

// Works through the item codes in ascending order and asks for room afresh for each, after the
// earlier ones have been stored. When space runs short, the lower codes therefore get it first.
// The returned text tells the outcome in every case.
const char* unload_all_cargo(PlayerShip& ship, int kind, int craft) {
  if (!carrier_has_cargo(ship, kind, craft)) return "NO CARGO TO UNLOAD";
  bool stayed = false;
  for (int item = 0; item < kCargoCodes; ++item) {
    const int held = carrier_cargo(ship, kind, craft, item);
    if (held <= 0) continue;
    // Units go in while they fit; what stays remains in the hold.
    const auto code = static_cast<int16_t>(item);
    // The overflow is the part that does not fit: with 30 held and an overflow of 12, 18 move and
    // 12 stay. The lower bound of 0 keeps moved from exceeding held.
    const int moved = held - std::max(ship.ItemOverflow(code, static_cast<int16_t>(held)), 0);
    if (moved > 0) {
      ship.AddItems(code, static_cast<int16_t>(moved));
      if (kind == kLoadTransporter) ship.AddTransporterItems(code, static_cast<int16_t>(-moved));
      else lg_hold(ship, kind, craft)[item] = static_cast<int16_t>(held - moved);
    }
    // One item left behind, even in part, is enough to change the final message.
    stayed |= moved < held;
  }
  return stayed ? "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS" : "ALL ITEMS UNLOADED";
}

// Returns the index of the first shuttle whose record names this vehicle, or -1 if none does.
int vehicle_carrier(const PlayerShip& ship, int number, bool drone) {
  for (int s = 0; s < kCarriedCraft; ++s)
    if ((drone ? ship.shuttles[s].drone : ship.shuttles[s].atv) == number) return s;
  return -1;
}

// Turns the carried byte into a menu entry: 0 for none, otherwise the index plus one, so ATV index
// 2 is entry 3. It can also change the ship, since a destroyed vehicle is struck from the
// shuttle's record here.
int shuttle_vehicle_entry(PlayerShip& ship, int shuttle, bool drone) {
  if (!lg_valid_craft(shuttle)) return 0;
  uint8_t& carried = lg_carried(ship, shuttle, drone);
  // Must come before the state is read, because kNoCarriedCraft is no index into the vehicle
  // records.
  if (carried >= kCarriedCraft) return 0;
  const int16_t state = drone ? ship.drones[carried].state : ship.atvs[carried].state;
  if (state == kCraftDestroyed) {
    carried = kNoCarriedCraft;
    return 0;
  }
  return carried + 1;
}

// Entry 0 unloads, and entries 1 to kCarriedCraft pick the vehicle with index entry - 1. The
// message stays empty when there is nothing to tell: on bad input, or when unloading a shuttle
// that carries nothing.
void choose_shuttle_vehicle(PlayerShip& ship, int shuttle, bool drone, int entry, char* message, int size) {
  if (size > 0) message[0] = '\0';
  if (!lg_valid_craft(shuttle) || entry < 0 || entry > kCarriedCraft) return;
  uint8_t& carried = lg_carried(ship, shuttle, drone);
  const bool carrying = carried < kCarriedCraft;
  if (entry == 0) {
    // The text has to be made before the next line, as carried refers to the record itself and the
    // number is gone once it is cleared.
    if (carrying) std::snprintf(message, size, drone ? "DRONE  %d  UNLOADED" : "ATV %d UNLOADED", carried + 1);
    carried = kNoCarriedCraft;
    return;
  }
  const int vehicle = entry - 1;
  if (!craft_is_serviceable(drone ? kLoadDrone : kLoadAtv, vehicle)) {
    std::snprintf(message, size, drone ? "DRONE  %d  IS UNAVAILABLE" : "ATV %d IS UNAVAILABLE", entry);
    return;
  }
  // Swapping one carried vehicle for another frees as much as it takes.
  if (!carrying && ship.ShuttleFreeCargo(static_cast<int16_t>(shuttle)) < kVehicleSpace) {
    std::snprintf(message, size, "INSUFFICIENT CARGO SPACE AVAILABLE");
    return;
  }
  // Takes the vehicle out of any shuttle that has it, so that no two shuttles carry the same one.
  // This has to happen before the assignment: done afterwards, the loop would wipe the new entry
  // too.
  for (int s = 0; s < kCarriedCraft; ++s)
    if (lg_carried(ship, s, drone) == vehicle) lg_carried(ship, s, drone) = kNoCarriedCraft;
  carried = static_cast<uint8_t>(vehicle);
  std::snprintf(message, size, drone ? "DRONE  %d  LOADED" : "ATV %d LOADED", entry);
}

// ---- The page ----------------------------------------------------------------------------------

namespace {

// first is the item code in the top row and moves with scrolling; last is the final code of the
// category, itself included.
struct CargoPageState {
  int category = 0;
  int first = 0;
  int last = 0;
};
CargoPageState g_cg;
// Index 0 is the inactive look and 1 the active one, here and in the jettison pair.
ScreenImage g_cg_unload[2];
ScreenImage g_cg_jettison[2];
ScreenImage g_cg_vehicles[2][kCarriedCraft + 1][2];  // ATV / drone, entry, inactive / active
ScreenImage g_cg_sliders[2];

void lg_title(char* out, int size) {
  craft_area_title(loading_bay_kind(), loading_bay_craft(), out, static_cast<size_t>(size));
}

int lg_row_click(Hotspot* copy);
int lg_scroll(Hotspot* copy);
int lg_category_menu(Hotspot* copy);
int lg_unload_all(Hotspot* copy);
int lg_vehicle_menu(Hotspot* copy);
void lg_draw_selectors();

// Rows are 15 apart, so row 3 sits at y 170. The old figures are not cleared here; the caller
// restores the background first.
void lg_draw_counts(int row, int item) {
  const PlayerShip* ship = g_player_ship;
  const int y = 125 + 15 * row;
  const int store = ship->ItemCount(static_cast<int16_t>(item));
  const int held = carrier_cargo(*ship, loading_bay_kind(), loading_bay_craft(), item);
  select_font(nullptr);
  fg_setcolor(store > 0 || held > 0 ? 250 : 8);
  char n[16];
  std::snprintf(n, sizeof n, "%d", store);
  draw_text_right(y, 79, n);
  std::snprintf(n, sizeof n, "%d", held);
  draw_text_right(y, 340, n);
}

void lg_draw_rows() {
  const PlayerShip* ship = g_player_ship;
  const int kind = loading_bay_kind(), craft = loading_bay_craft();
  for (int row = 0; row < kCargoPageRows && g_cg.first + row <= g_cg.last; ++row) {
    const int item = g_cg.first + row;
    const int store = ship->ItemCount(static_cast<int16_t>(item));
    const int held = carrier_cargo(*ship, kind, craft, item);
    // The special devices are listed only when some are held.
    if (g_cg.category == kItemCategories - 1 && store == 0 && held == 0) continue;
    // The position follows from the item code even when rows above were skipped, so a skipped
    // device leaves a gap. lg_row_click depends on this when it finds the row again as item -
    // first.
    const int y = 125 + 15 * row;
    // Must be drawn before the name, which takes over the font and the colour this call has set.
    lg_draw_counts(row, item);
    draw_text_left(y, kNameX, cargo_item_name(item));
    if (store > 0 || held > 0) {
      // The id holds both item and direction: item 37 gets 74 on this arrow to load and 75 on the
      // other to unload. lg_row_click gets them back with / 2 and % 2.
      image_hotspot(&g_arrow_images[0][1], y, 343, 3, item * 2, lg_row_click);
      image_hotspot(&g_arrow_images[1][1], y, 360, 3, item * 2 + 1, lg_row_click);
    }
  }
}

int lg_row_click(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !loading_bay_pressed()) return 0;
  const int item = copy->id / 2;
  const char* message = nullptr;
  hide_mouse();
  if (move_cargo_unit(*ship, loading_bay_kind(), loading_bay_craft(), item, copy->id % 2 ? -1 : 1, &message)) {
    // Only the counts are restored: the store count's area ends short of the name at x 110.
    const int row = item - g_cg.first;
    restore_background(125 + 15 * row, 29, 15, kNameX - 29);
    // Covers x 280 to 340, where the held count is drawn flush right.
    restore_background(125 + 15 * row, 280, 15, 61);
    lg_draw_counts(row, item);
    // Naming the item lights up the label of the storage bay it belongs to.
    draw_storage_levels_with_carrier(true, item);
  } else if (message) {
    show_trade_message(message);
  }
  show_mouse();
  return 0;
}

// The id is the signed number of rows to move, 16 either way. No range check is made, because
// open_cargo_page only makes an arrow clickable when there are rows in that direction.
int lg_scroll(Hotspot* copy) {
  if (!loading_bay_pressed()) return 0;
  hide_mouse();
  g_cg.first += copy->id;
  open_cargo_page(g_cg.category, false);
  show_mouse();
  return 0;
}

int lg_category_menu(Hotspot*) {
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  const int entry_height = build_category_strips(g_category_buttons, kItemCategories, strips);
  const int chosen = drop_down_strip(strips, 63, 167, kItemCategories, 0, entry_height, 58, 152,
                                     63 + strips[0].height + 15, 167 + strips[0].width + 15);
  // Choosing the open category again changes nothing, so the scroll position is kept.
  if (chosen < 0 || chosen >= kItemCategories || chosen == g_cg.category) return 0;
  hide_mouse();
  open_cargo_page(chosen, true);
  show_mouse();
  return 0;
}

int lg_unload_all(Hotspot*) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !loading_bay_pressed()) return 0;
  hide_mouse();
  show_trade_message(unload_all_cargo(*ship, loading_bay_kind(), loading_bay_craft()));
  // Any row may have changed, as may the look of the unload button, so the whole list is redrawn.
  // Passing false keeps the scroll position.
  open_cargo_page(g_cg.category, false);
  show_mouse();
  return 0;
}

// Ids: 0 the ATV selector, 1 the drone's.
int lg_vehicle_menu(Hotspot* copy) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return 0;
  const bool drone = copy->id == 1;
  const int y = drone ? 140 : 99;
  // The picture for "none" sets the width and the spacing for all entries, with one line added
  // between them.
  const ScreenImage& entry = g_cg_vehicles[drone][0][1];
  const int entry_height = entry.height + 1;
  HeldImages<2> held;
  ScreenImage* const strips = held.images;
  for (int look = 0; look < 2; ++look) {
    create_image(&strips[look], nullptr, entry_height * (kCarriedCraft + 1), entry.width);
    for (int e = 0; e <= kCarriedCraft; ++e) {
      const ScreenImage& im = g_cg_vehicles[drone][e][look];
      copy_image_part(&strips[look], &im, 0, 0, im.height, im.width, e * entry_height, 0, 1);
    }
  }
  // Entry 0, "none", is part of the list, hence one row more than there are vehicles, and the
  // chosen row can be passed on as the entry number.
  const int chosen = drop_down_strip(strips, y, 550, kCarriedCraft + 1, 0, entry_height, y - 5, 540,
                                     y + strips[0].height + 10, 550 + strips[0].width + 10);
  if (chosen < 0) return 0;
  char message[48];
  choose_shuttle_vehicle(*ship, loading_bay_craft(), drone, chosen, message, sizeof message);
  hide_mouse();
  if (message[0]) show_trade_message(message);
  // A carried vehicle takes up room in the hold, so the levels have to be drawn again along with
  // the selectors.
  draw_storage_levels_with_carrier(false, -1);
  lg_draw_selectors();
  show_mouse();
  return 0;
}

// Uses the bay's craft number as a shuttle index, so it may only be called while a shuttle is
// open.
void lg_draw_selectors() {
  PlayerShip* ship = g_player_ship;
  const int shuttle = loading_bay_craft();
  clear_hotspots(4, 1);
  restore_background(99, 444, 75, 154);
  select_font(nullptr);
  fg_setcolor(250);
  draw_text_left(105, 444, "ATV Loaded:");
  draw_text_left(146, 444, "DRONE Loaded:");
  // A shuttle that is not serviceable still shows what it carries, but with inactive pictures and
  // no hotspots.
  const bool serviceable = craft_is_serviceable(kLoadShuttle, shuttle) != 0;
  for (int drone = 0; drone < 2; ++drone) {
    const int entry = shuttle_vehicle_entry(*ship, shuttle, drone != 0);
    const int y = drone ? 140 : 99;
    if (serviceable) {
      if (Hotspot* h = image_hotspot(&g_cg_vehicles[drone][entry][1], y, 550, 4, drone, lg_vehicle_menu))
        h->flags |= kHotspotHover;
    } else {
      draw_image(&g_cg_vehicles[drone][entry][0], y, 550, 1);
    }
  }
}

}  // namespace

// With partial set, the background of the whole area is left alone and only the figures are
// cleared before they are redrawn. An item code out of range, such as -1, highlights no bay.
void draw_storage_levels_with_carrier(bool partial, int highlighted_item) {
  const PlayerShip* ship = g_player_ship;
  if (!ship) return;
  if (!partial) restore_background(185, 444, 265, 154);
  static const char* const kLabels[4] = {"Cargo Bay 1:", "Cargo Bay 2:", "Weapon Bay 1:", "Weapon Bay 2:"};
  const int location = lg_item(highlighted_item) && g_items_idx ? g_items_idx[highlighted_item].StorageLocation() : -1;
  const int bar_x = 520 - g_cg_sliders[0].width / 2;
  select_font(nullptr);
  char n[16];
  for (int i = 0; i < 4; ++i) {
    const int y = 185 + 30 * i;
    const int free_space = ship->StorageSpace(static_cast<int16_t>(i));
    fg_setcolor(location == i ? 253 : 250);
    draw_text_left(y, 444, kLabels[i]);
    restore_background(y, 540, 15, 58);
    std::snprintf(n, sizeof n, "%d", free_space);
    draw_text_right(y, 597, n);
    draw_slider(&g_cg_sliders[0], &g_cg_sliders[1], bar_x, y + 13, storage_percent(i, free_space));
  }
  const int kind = loading_bay_kind(), craft = loading_bay_craft();
  const int capacity = carrier_capacity(kind);
  const int free_space = carrier_free_space(*ship, kind, craft);
  char title[48];
  lg_title(title, sizeof title);
  fg_setcolor(253);
  restore_background(350, 444, 15, 154);
  draw_text_left(350, 444, title);
  std::snprintf(n, sizeof n, "%d", free_space);
  draw_text_right(350, 597, n);
  // Shows how full the carrier is: a capacity of 500 with 125 free gives 75. The test avoids
  // dividing by 0 for an unknown kind, and the clamp keeps the bar within its ends.
  const int percent = capacity > 0 ? std::clamp((capacity - free_space) * 100 / capacity, 0, 100) : 0;
  draw_slider(&g_cg_sliders[0], &g_cg_sliders[1], bar_x, 363, percent);
}

// With reset, the list goes to the top of the given category and the headings are redrawn; an
// invalid category keeps the current one. Without it, category is ignored and g_cg.first stands,
// which is how lg_scroll moves the list.
void open_cargo_page(int category, bool reset) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return;
  if (reset) {
    if (category >= 0 && category < kItemCategories) g_cg.category = category;
    g_cg.first = category_first(g_cg.category);
    g_cg.last = category_last(g_cg.category);
    restore_background(63, 25, 387, 375);
    select_font(nullptr);
    fg_setcolor(250);
    draw_text_left(99, 29, "IN STOCK");
    draw_text_left(99, 110, "ITEM");
    char title[48];
    lg_title(title, sizeof title);
    draw_text_right(99, 340, title);
    fg_rect(29, 340, 113, 113);
    fg_rect(29, 340, 115, 115);
  } else {
    restore_background(125, 25, 262, 375);
  }
  // The old row arrows carry item codes in their ids, so they must go before the new rows are
  // added.
  clear_hotspots(3, 1);
  const int kind = loading_bay_kind(), craft = loading_bay_craft();
  // The button can be clicked even with an empty hold; unload_all_cargo then answers that there is
  // no cargo.
  image_hotspot(&g_cg_unload[carrier_has_cargo(*ship, kind, craft) ? 1 : 0], 387, 167, 3, -1, lg_unload_all);
  if (Hotspot* h = image_hotspot(&g_category_buttons[g_cg.category][1], 63, 167, 3, -1, lg_category_menu))
    h->flags |= kHotspotHover;
  const int start = category_first(g_cg.category);
  const bool previous = g_cg.first > start;
  // True when an item lies beyond this page: with codes 0 to 19, first 0 gives 16 <= 19, while
  // first 16 gives 32 <= 19 and the arrow goes dead.
  const bool next = g_cg.first + kCargoPageRows <= g_cg.last;
  if (previous) image_hotspot(&g_arrow_images[0][1], 94, 375, 3, -kCargoPageRows, lg_scroll);
  else draw_image(&g_arrow_images[0][0], 94, 375, 1);
  if (next) image_hotspot(&g_arrow_images[1][1], 110, 375, 3, kCargoPageRows, lg_scroll);
  else draw_image(&g_arrow_images[1][0], 110, 375, 1);
  lg_draw_rows();
  draw_storage_levels_with_carrier(false, -1);
  if (kind == kLoadShuttle) lg_draw_selectors();
}

// ---- Pictures ----------------------------------------------------------------------------------

void load_carrier_pages(int library) {
  char name[20];
  for (int look = 0; look < 2; ++look) {
    std::snprintf(name, sizeof name, "uldall%d.pcx", look);
    load_image_pcx(library, name, &g_cg_unload[look], nullptr);
    std::snprintf(name, sizeof name, "jetall%d.pcx", look);
    load_image_pcx(library, name, &g_cg_jettison[look], nullptr);
    for (int e = 0; e <= kCarriedCraft; ++e) {
      std::snprintf(name, sizeof name, "tlobu%d%d.pcx", e, look);
      load_image_pcx(library, name, &g_cg_vehicles[0][e][look], nullptr);
      std::snprintf(name, sizeof name, "tlobd%d%d.pcx", e, look);
      load_image_pcx(library, name, &g_cg_vehicles[1][e][look], nullptr);
    }
  }
  load_image_pcx(library, "slider05.pcx", &g_cg_sliders[0], nullptr);
  load_image_pcx(library, "slider06.pcx", &g_cg_sliders[1], nullptr);
  load_category_buttons(library);
  load_roster_tabs(1);
  // Leaves first and last both at 0, so the first call of open_cargo_page needs reset to set a
  // category's range.
  g_cg = CargoPageState{};
}

void free_carrier_pages() {
  for (int look = 0; look < 2; ++look) {
    free_image(&g_cg_unload[look]);
    free_image(&g_cg_jettison[look]);
    free_image(&g_cg_sliders[look]);
    for (auto& kind : g_cg_vehicles)
      for (auto& entry : kind) free_image(&entry[look]);
  }
  free_category_buttons();
  load_roster_tabs(0);
}

// Points into the pictures held here, so it is of use only between load_carrier_pages and
// free_carrier_pages.
const ScreenImage* loading_button_image(bool jettison, bool active) {
  return jettison ? &g_cg_jettison[active] : &g_cg_unload[active];
}

// An entry out of range falls back to picture 0, the one for no drone.
const ScreenImage* drone_entry_image(int entry, bool active) {
  return &g_cg_vehicles[1][entry >= 0 && entry <= kCarriedCraft ? entry : 0][active];
}
