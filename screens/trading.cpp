// The trading screen: the trade view with its category list and rows, the buying, selling and
// recruiting for the craft the commander is in, the storage and item panels, the location's
// information and the contraband inspection; and the market of the place.
#include "trading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cargo.h"
#include "frontend.h"
#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/state_marks.h"
#include "screentext.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/market.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipsystem.h"
#include "systems.h"

// Draws the trade view and turns hovers and clicks on its rows into item details and one-unit
// trades for the craft the commander is in. trading_screen loads the pictures and fonts, registers
// the tabs and hands control to event_loop, whose callbacks do the rest. The category and first
// item held here decide which item a row stands for, so whatever changes them must redraw the
// view. trade_buy and trade_sell make their checks before touching stock, money or holder; a trade
// that goes through redraws the row, the finances and the storage bars.
int g_trade_category = 0;
int g_trade_first = 0;
// Indexed by item number and rebuilt by draw_trade_view. A trade does not rebuild it, since buying
// or selling a part leaves part_damage as it was.
uint16_t g_needed_parts[kMarketItems] = {};

namespace {

constexpr int kTradeRowsY = 110;
constexpr int kTradeRowGap = 15;
constexpr int kTradeTextColour = 250;
constexpr int kTradeDimColour = 8;
constexpr int kTradeHighlight = 253;
constexpr int kTradeBuyX = 412;
constexpr int kTradeSellX = 460;
// It differs from -1, the item drawn to blank the panel, so that a blanking request right after a
// reset still reaches the screen.
constexpr int kTradeInfoNone = -2;  // nothing shown in the item panel yet
// The seventh trading category is personnel, in the place of the special devices.
constexpr int kTradePersonnel = kSpecialDevices;
// The item numbers of the four recruitable positions. personnel_group has one arm for each, the
// last through its default, so a wider range needs new arms there.
constexpr int kPersonnelFirst = 351;
constexpr int kPersonnelLast = 354;
// Shuttle s has compartment 51 + s: shuttle 2 is compartment 53. add_to_holder places recruits by
// this rule and draw_trade_storage counts them by it.
constexpr int kFirstShuttleCompartment = 51;
constexpr int kShuttleSeats = 20;
constexpr int kShuttleCargo = 2000;
constexpr int kAtvCargo = 500;
// Personnel and where the craft stands.
constexpr int kCraftCapital = 0;
constexpr int kCraftShuttle = 2;
constexpr int kCraftAtv = 3;

// The first index is the button, the second its state: 1 for a row with stock or holdings, 0 for a
// dim one.
ScreenImage g_trade_buttons[3][2];  // "tcbut<button><state>.pcx": buy, sell, recruit
ScreenImage g_trade_personnel[2];   // "lxbut80.pcx", "lxbut81.pcx"
ScreenImage g_trade_bar_frame;
ScreenImage g_trade_bar_fill;
ScreenFont g_trade_cognac;
ScreenFont g_trade_crystal;
ColourCycle g_trade_cycle;
int g_trade_info_item = kTradeInfoNone;

int craft_kind() { return g_player_craft_kind; }
int craft_number() { return g_player_craft_number; }
// The range test lets callers use craft_number() as an index into the shuttles wherever this is
// true. in_atv makes no such test, so trade_held checks the ATV's number itself.
bool in_shuttle() { return craft_kind() == kCraftShuttle && craft_number() >= 0 && craft_number() < kCarriedCraft; }
bool in_atv() { return craft_kind() == kCraftAtv; }

bool personnel(int item) { return item >= kPersonnelFirst && item <= kPersonnelLast; }
bool market_item(int item) { return item >= 0 && item < kMarketItems; }

// Personnel borrow the category number of the special devices, so their items must come from the
// constants here; category_first would give the range of the devices.
int range_first() { return g_trade_category == kTradePersonnel ? kPersonnelFirst : category_first(g_trade_category); }
int range_last() { return g_trade_category == kTradePersonnel ? kPersonnelLast : category_last(g_trade_category); }

const ScreenImage& category_picture(int category, int state) {
  return category == kTradePersonnel ? g_trade_personnel[state] : g_category_buttons[category][state];
}

// The roster slots of a personnel item's category.
struct Group {
  int first, size, places;
};
// size is how many roster slots are scanned from first, places how many people may be active in
// the group. The default arm serves 354, the marines.
Group personnel_group(int item) {
  switch (item) {
    case 351: return {kFirstSystemEngineer, kTradeGroupSize, 20};
    case 352: return {kFirstFlightEngineer, kTradeGroupSize, 20};
    case 353: return {kFirstMedic, kTradeGroupSize, 20};
    default: return {kFirstMarine, 40, 40};
  }
}

// Asks for the shuttle's first, second, third person and so on until the answer is 255. With three
// aboard, n = 0, 1 and 2 succeed and n = 3 ends the loop, giving 3.
int shuttle_people(int s) {
  int n = 0;
  while (n < 255 && g_player_ship->FindShuttleCrew(static_cast<int16_t>(s), static_cast<int16_t>(n)) != 255) ++n;
  return n;
}

// Gives 0 when the item table is not loaded, which holder_overflow then takes as an item that
// fits.
int item_weight(int item) { return g_items_idx && market_item(item) ? g_items_idx[item].Weight() : 0; }

// A font that failed to load has no handle; the text is then drawn in the font that
// select_font(nullptr) chooses.
void trade_font(const ScreenFont* font) { select_font(font && font->handle ? font : nullptr); }

void draw_trade_row(int row, bool refresh);
void draw_item_info(int item);

}  // namespace

// ---- Market and holder ---------------------------------------------------------------------

void market_for_planet(int planet) {
  if (g_player_ship) generate_market(*g_player_ship, planet);
}

std::string inflation_level_text(int32_t price_index) {
  // The index may come from a save as it was stored: the difference is taken in 64 bits.
  char text[24];
  // An index of 115 gives "15%", 90 gives "-10%". Near the lowest 32-bit value the subtraction
  // would overflow an int, hence the wider type.
  std::snprintf(text, sizeof text, "%lld%%", static_cast<long long>(price_index) - 100);
  return text;
}

void compute_needed_parts() {
  // Cleared before the early return, so without a ship or system table the counts read as zero
  // instead of keeping old ones.
  std::fill(std::begin(g_needed_parts), std::end(g_needed_parts), 0);
  const PlayerShip* ship = g_player_ship;
  if (!ship || !g_systems_idx) return;
  // The i-th damage entry of a system counts units of the i-th part item of its type. Two systems
  // that use the same item, with damage 2 and 3, add up to a need of 5.
  auto add = [](const ShipSystem& s) {
    const int type = s.TypeIndex();
    // The type is an index into the system table, so a system without a valid type is passed over.
    if (type < 0 || type >= kSystemRows) return;
    const SystemInfo& info = g_systems_idx[type];
    // i indexes both the type's part list and part_damage, so the count is held to the length of
    // the damage array.
    const int parts = std::min<int>(info.PartCount(), kPartDamageEntries);
    for (int i = 0; i < parts; ++i) {
      const int item = info.PartItem(i);
      if (market_item(item)) g_needed_parts[item] = static_cast<uint16_t>(g_needed_parts[item] + s.part_damage[i]);
    }
  };
  for (const ShipSystem& s : ship->systems) add(s);
  for (int n = 0; n < kCarriedCraft; ++n) {
    if (ship->interceptors[n].state != kCraftDestroyed)
      for (const ShipSystem& s : ship->interceptors[n].systems) add(s);
    if (ship->shuttles[n].state != kCraftDestroyed)
      for (const ShipSystem& s : ship->shuttles[n].systems) add(s);
    if (ship->atvs[n].state != kCraftDestroyed)
      for (const ShipSystem& s : ship->atvs[n].systems) add(s);
  }
}

int trade_held(int item) {
  const PlayerShip* ship = g_player_ship;
  if (!ship || !market_item(item)) return 0;
  if (in_atv()) {
    const int a = craft_number();
    // A craft number out of range or an item without a cargo slot reads as 0, which also keeps
    // both indexes inside their arrays.
    return a >= 0 && a < kCarriedCraft && item < kCargoCodes ? ship->atvs[a].cargo[item] : 0;
  }
  // Personnel fall through to the ship's count, because the shuttle's cargo array holds goods and
  // people are kept in the roster.
  if (in_shuttle() && !personnel(item)) return item < kCargoCodes ? ship->shuttles[craft_number()].cargo[item] : 0;
  return ship->ItemCount(static_cast<int16_t>(item));
}

int holder_overflow(int item, int n) {
  const PlayerShip* ship = g_player_ship;
  // With no ship or an unknown item nothing fits, so the whole of n is returned and trade_buy
  // would refuse.
  if (!ship || !market_item(item)) return n;
  if (in_atv()) return n;
  if (!in_shuttle()) return ship->ItemOverflow(static_cast<int16_t>(item), static_cast<int16_t>(n));
  const int s = craft_number();
  if (personnel(item)) {
    const Group g = personnel_group(item);
    int active = 0;
    for (int slot = g.first; slot < g.first + g.size; ++slot) {
      const CrewMember* p = ship->Person(static_cast<int16_t>(slot));
      active += p && p->IsActive();
    }
    // A recruit needs both a free place in the group and a free seat. With 18 of 20 places taken
    // and 15 people aboard, the limits are 2 and 5, so 2 is the answer.
    const int free = std::min(g.places - active, kShuttleSeats - shuttle_people(s));
    // Asking for 3 with 2 free returns 1. A negative free count is raised to 0 first, so the
    // overflow cannot exceed n.
    return free < n ? n - std::max(free, 0) : 0;
  }
  const int weight = item_weight(item);
  const int free = ship->ShuttleFreeCargo(static_cast<int16_t>(s));
  // A weightless item always fits.
  if (weight == 0 || n * weight <= free) return 0;
  return (n * weight - free) / weight + 1;
}

void add_to_holder(int item, int n) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !market_item(item) || in_atv()) return;
  if (in_shuttle() && !personnel(item)) {
    if (item < kCargoCodes) {
      int16_t& count = ship->shuttles[craft_number()].cargo[item];
      // The sum is made in int and then held to 0..32767, so neither a large purchase nor a
      // removal beyond the stock can wrap the 16-bit count.
      count = static_cast<int16_t>(std::clamp(count + n, 0, INT16_MAX));
    }
    return;
  }
  ship->AddItems(static_cast<int16_t>(item), static_cast<int16_t>(n));
  if (!personnel(item)) return;
  const Group g = personnel_group(item);
  // Gives a compartment and a post to the group's active people who have none. It looks at the
  // whole group, not just at the newcomers, so anyone left unplaced earlier is placed too; those
  // with a compartment above 0 stay where they are.
  for (int slot = g.first; slot < g.first + g.size; ++slot) {
    CrewMember* p = ship->Person(static_cast<int16_t>(slot));
    if (!p || !p->IsActive() || p->CompartmentId() > 0) continue;
    if (in_shuttle()) {
      const int s = craft_number();
      // Compartment and post must be set together: the personnel bar in draw_trade_storage counts
      // a person only when both match the shuttle.
      ship->PlacePerson(static_cast<int16_t>(slot), static_cast<int16_t>(kFirstShuttleCompartment + s));
      ship->SetPersonPost(static_cast<int16_t>(slot), static_cast<int16_t>(kPostShuttle + s));
    } else {
      ship->PlacePerson(static_cast<int16_t>(slot), p->QuartersId(0));
      ship->SetPersonPost(static_cast<int16_t>(slot), kPostOffDuty);
    }
  }
}

// Funds, room and stock are tested in that order, and the first failure decides the message.
// Nothing is changed until all three pass, so a refusal leaves the market, the money and the craft
// as they were. Null also comes back when there is no ship or the item is unknown, and then
// nothing is bought.
const char* trade_buy(int item) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !market_item(item)) return nullptr;
  const bool person = personnel(item);
  const int32_t price = ship->market_prices[item];
  // The sign is tested first because a negative price cast to unsigned would become a huge number.
  if (price < 0 || ship->money < static_cast<uint32_t>(price))
    return person ? "Insufficient funds to recruit" : "Insufficient funds for purchase";
  // For personnel the ship's overflow is negative when no place is free: any non-zero result
  // means the unit does not fit.
  if (holder_overflow(item, 1) != 0)
    return person ? "No vacancies at that position" : "Insufficient cargo space for purchase";
  if (ship->market_stock[item] == 0)
    return person ? "No recruits for that position" : "Insufficient inventory for purchase";
  // The tests above guarantee a stock of at least 1 and money no less than the price, so neither
  // unsigned value can wrap below zero.
  --ship->market_stock[item];
  ship->money -= static_cast<uint32_t>(price);
  add_to_holder(item, 1);
  return nullptr;
}

const char* trade_sell(int item) {
  PlayerShip* ship = g_player_ship;
  if (!ship || !market_item(item)) return nullptr;
  if (personnel(item)) return "Personnel can only be recruited";
  // Nothing leaves an ATV's hold on a sale, so it never sells.
  if (in_atv() || trade_held(item) <= 0) return "Insufficient inventory for sale";
  // A full stock stays at 65535 instead of wrapping to 0; the sale still goes through and is paid.
  if (ship->market_stock[item] < UINT16_MAX) ++ship->market_stock[item];
  // The sum is made in 64 bits and capped: 4294967290 plus a price of 10 ends at 4294967295
  // instead of wrapping to 4. A negative price pays nothing.
  const int64_t money = static_cast<int64_t>(ship->money) + std::max(ship->market_prices[item], 0);
  ship->money = static_cast<uint32_t>(std::min<int64_t>(money, UINT32_MAX));
  add_to_holder(item, -1);
  return nullptr;
}

// ---- Drawing -------------------------------------------------------------------------------

void show_trade_message(const char* text) {
  select_font(nullptr);
  fg_setcolor(254);
  // Half the width is taken off, which centres the text on x = 470: a message 100 wide starts at
  // 420. The font must be selected before the width is measured.
  show_status_text(435, 470 - text_width(text ? text : "") / 2, text);
}

void draw_trade_storage(int highlighted) {
  const PlayerShip* ship = g_player_ship;
  if (!ship) return;
  static const char* const kCapitalNames[4] = {"Cargo Bay 1:", "Cargo Bay 2:", "Weapon Bay 1:", "Weapon Bay 2:"};
  static const char* const kShuttleNames[2] = {"Cargo Bay", "Personnel"};
  const int rows = in_shuttle() ? 2 : in_atv() ? 1 : 4;
  trade_font(&g_trade_cognac);
  for (int k = 0; k < rows; ++k) {
    // Rows go two to a line: k = 0 and 1 lie at y 350, k = 2 and 3 at 375, with x 35 on the left
    // and 175 on the right. A single row sits between them at 105.
    const int y = 350 + 25 * (k / 2);
    const int x = rows == 1 ? 105 : k % 2 == 0 ? 35 : 175;
    int capacity = 0, free = 0;
    const char* label = "Cargo Bay";
    if (in_shuttle()) {
      const int s = craft_number();
      label = kShuttleNames[k];
      if (k == 0) {
        capacity = kShuttleCargo;
        free = ship->ShuttleFreeCargo(static_cast<int16_t>(s));
      } else {
        capacity = kShuttleSeats;
        int aboard = 0;
        // Counts people by post and compartment over the whole roster, whereas holder_overflow
        // counts through FindShuttleCrew. A change to how shuttle crew are recorded has to keep
        // both in step.
        for (int slot = 0; slot < kRosterSlots; ++slot) {
          const CrewMember* p = ship->Person(static_cast<int16_t>(slot));
          const int post = ship->PersonPost(static_cast<int16_t>(slot));
          aboard += p && (post == kPostShuttle + s || post == 336 + s) && p->CompartmentId() == kFirstShuttleCompartment + s;
        }
        free = kShuttleSeats - aboard;
      }
    } else if (in_atv()) {
      capacity = kAtvCargo;
      free = ship->AtvFreeCargo(static_cast<int16_t>(craft_number()));
    } else {
      label = kCapitalNames[k];
      capacity = kCargoCapacity[k];
      free = ship->StorageSpace(static_cast<int16_t>(k));
    }
    fg_setcolor(k == highlighted ? kTradeHighlight : kTradeTextColour);
    draw_text_left(y, x, label);
    // With a capacity of 2000 and 500 free the bar stands at 75. The clamp covers a free figure
    // that is negative or above the capacity.
    const int percent = capacity > 0 ? std::clamp((capacity - free) * 100 / capacity, 0, 100) : 0;
    draw_slider(&g_trade_bar_frame, &g_trade_bar_fill, x + 30, y + 14, percent);
    // The old number is wiped first, since a shorter one would leave digits of the longer one
    // showing. The wiped strip ends at x + 115, where the new number is right-aligned.
    restore_background(y, x + 85, 14, 30);
    char text[16];
    std::snprintf(text, sizeof text, "%d", free);
    draw_text_right(y, x + 115, text);
  }
}

namespace {

// A storage location's text on the item panel; "Unknown" for a byte beyond the table.
const char* storage_place_name(int item, int where) {
  // The first four places are in the same order as the rows of draw_trade_storage, which lets
  // redraw_after_trade pass a storage location straight on as the row to highlight.
  static const char* const kPlaces[5] = {"Cargo Bay 1", "Cargo Bay 2", "Weapon Bay 1", "Weapon Bay 2",
                                         "Crew's Quarters"};
  if (where >= 0 && where < 5) return kPlaces[where];
  if (where == 5) return item == 168 ? "Interceptor Bays" : item == 225 ? "Shuttle Launch Bay" : "Fuel Tank";
  return "Unknown";
}

void draw_item_info(int item) {
  // Hovering can ask for the same item again and again; returning here avoids repainting an
  // unchanged panel. Code that needs a repaint sets g_trade_info_item to kTradeInfoNone
  // beforehand.
  if (item == g_trade_info_item) return;
  // Stored before the item is checked, so -1 blanks the panel once and is then remembered like any
  // other item.
  g_trade_info_item = item;
  restore_background(350, 340, 101, 291);
  if (!market_item(item) || !g_items_idx) return;
  const ItemInfo& info = g_items_idx[item];
  const bool person = personnel(item);
  trade_font(&g_trade_cognac);
  fg_setcolor(kTradeTextColour);
  int y = 350;
  char value[40];
  // y is captured by reference and moves down 14 after each line, so details that are left out
  // leave no gap.
  auto line = [&y](const char* label, const char* text) {
    draw_text_left(y, 340, label);
    draw_text_right(y, 580, text);
    y += 14;
  };
  line(person ? "Position:" : "Item:", idx_item_name(item));
  std::snprintf(value, sizeof value, "%ld", static_cast<long>(info.BasePrice()));
  line(person ? "Base Fee:" : "Base Price:", value);
  line(person ? "Location:" : "Storage Loc:", storage_place_name(item, info.StorageLocation()));
  if (!person) {
    std::snprintf(value, sizeof value, "%d", info.Weight());
    line("Displacement:", value);
  }
  if (info.Technology()[0]) line("Technology:", info.Technology());
  if (info.SystemText()[0]) line("System:", info.SystemText());
}

void redraw_after_trade(int row, int item) {
  hide_mouse();
  draw_trade_row(row, true);
  select_font(nullptr);
  draw_finances();
  const int where = g_items_idx && market_item(item) ? g_items_idx[item].StorageLocation() : -1;
  // In the capital ship only locations 0 to 3 have a bar; quarters, the other bays and an unknown
  // location give -1, which highlights none. A shuttle or ATV highlights its first row.
  draw_trade_storage(craft_kind() == kCraftCapital ? (where < 4 ? where : -1) : 0);
  // Forgetting the shown item forces the repaint, as draw_item_info would otherwise return at once
  // for the item just traded.
  g_trade_info_item = kTradeInfoNone;
  draw_item_info(item);
  show_mouse();
}

int trade_click(Hotspot* h, bool buying) {
  const int row = h ? h->id : -1;
  const int item = g_trade_first + row;
  if (row < 0 || item > range_last()) return 0;
  // The same callback serves hover and click: with no mouse button down it shows the item's
  // details and trades nothing.
  if (!g_screen_mouse_buttons) {
    draw_item_info(item);
    return 0;
  }
  const char* refusal = buying ? trade_buy(item) : trade_sell(item);
  if (refusal) show_trade_message(refusal);
  else redraw_after_trade(row, item);
  return 0;
}

int info_clear_hover(Hotspot*) {
  draw_item_info(-1);
  return 0;
}

void draw_trade_row(int row, bool refresh) {
  const int item = g_trade_first + row;
  // The view asks for 15 rows whatever the category holds; for personnel rows 4 to 14 stop here.
  if (item > range_last() || !g_player_ship) return;
  const int y = kTradeRowsY + kTradeRowGap * row;
  const int market = g_player_ship->market_stock[item];
  const int held = trade_held(item);
  const bool lit = market > 0 || held > 0;
  // A full draw wipes the row and registers its buttons. A refresh after a trade must not do so,
  // or each trade would add another set of hotspots.
  if (!refresh) {
    restore_background(y, 55, 15, 526);
    auto button = [&](int picture, int x, HotspotProc callback) {
      // The row number becomes the hotspot's id, from which trade_click works out the item again.
      Hotspot* spot = image_hotspot(&g_trade_buttons[picture][lit ? 1 : 0], y, x, 3, row, callback);
      if (spot) spot->flags |= kHotspotHover;
    };
    if (personnel(item)) {
      button(2, kTradeBuyX, buy_click);
    } else {
      button(0, kTradeBuyX, buy_click);
      button(1, kTradeSellX, sell_click);
    }
  } else {
    // Wipes the text left of the buttons and, below, the strip from the right edge of the sell
    // button to x = 580, so the buttons stay on screen.
    restore_background(y, 55, 15, 390 - 55);
    const int right = kTradeSellX + g_trade_buttons[1][0].width;
    restore_background(y, right, 15, 580 - right + 1);
  }
  select_font(nullptr);
  fg_setcolor(lit ? kTradeTextColour : kTradeDimColour);
  const char* name = idx_item_name(item);
  draw_text_left(y + 2, 55, name);
  char text[32];
  std::snprintf(text, sizeof text, "%d", g_player_ship->market_prices[item]);
  draw_text_right(y + 2, 284, text);
  // Five needed and two held shows as "5/2"; an item no repair needs shows the held count alone.
  if (g_needed_parts[item] > 0) std::snprintf(text, sizeof text, "%d/%d", g_needed_parts[item], held);
  else std::snprintf(text, sizeof text, "%d", held);
  draw_text_right(y + 2, 390, text);
  std::snprintf(text, sizeof text, "%d", market);
  draw_text_right(y + 2, 580, text);
}

// A full draw starts the category at its first item and paints the headings; otherwise the
// headings stay and only the area of the rows is wiped, as scrolling needs.
void draw_trade_view(bool full) {
  hide_mouse();
  compute_needed_parts();
  select_font(nullptr);
  draw_finances();
  draw_trade_storage(-1);
  g_trade_info_item = kTradeInfoNone;
  if (full) {
    g_trade_first = range_first();
    restore_background(40, 55, 310, 555);
    trade_font(&g_trade_cognac);
    fg_setcolor(kTradeTextColour);
    draw_text_left(86, 55, "ITEM DESCRIPTION");
    draw_text_right(86, 284, "PRICE");
    if (g_trade_category == kTradePersonnel) {
      draw_text_right(72, 390, "CURRENT");
      draw_text_right(86, 390, "PERSONNEL");
    } else {
      char title[64];
      craft_area_title(craft_kind(), craft_kind() == kCraftCapital ? -1 : craft_number(), title, sizeof title);
      draw_text_right(72, 390, title);
      draw_text_right(86, 390, "QTY");
    }
    draw_text_right(72, 580, "STARSTATION");
    draw_text_right(86, 580, "QTY");
    for (int y : {100, 102}) {
      fg_move(55, y);
      fg_draw(580, y);
    }
  } else {
    restore_background(110, 55, 240, 545);
  }
  clear_hotspots(2, 1);
  image_hotspot(&category_picture(g_trade_category, 1), 40, 230, 2, g_trade_category, trade_category_menu);
  // An arrow is a live hotspot only when there is a page to go to. Personnel start at 351, and 351
  // + 15 lies beyond 354, so neither arrow is live there.
  const bool up = g_trade_first != range_first();
  const bool down = g_trade_first + 15 <= range_last();
  // The hotspot's id, -15 here and 15 for the other arrow, is the step that trade_scroll_click
  // adds to the first item.
  if (up) image_hotspot(&g_arrow_images[0][1], 105, 30, 2, -15, trade_scroll_click);
  else draw_image(&g_arrow_images[0][0], 105, 30, 1);
  if (down) image_hotspot(&g_arrow_images[1][1], 121, 30, 2, 15, trade_scroll_click);
  else draw_image(&g_arrow_images[1][0], 121, 30, 1);
  for (int r = 0; r < 15; ++r) draw_trade_row(r, false);
  // Covers the whole screen with a hotspot whose callback draws item -1, which blanks the item
  // panel.
  if (Hotspot* passive = rect_hotspot(0, 0, 479, 639, 3, -1, info_clear_hover)) passive->flags |= kHotspotPassive;
  show_mouse();
}

void draw_location_info() {
  const PlanetInfo* planet = g_current_planet;
  const StarInfo* star = g_current_star;
  trade_font(&g_trade_crystal);
  fg_setcolor(kTradeTextColour);
  char value[48];
  auto row = [](int x, int right, int y, const char* label, const char* text) {
    draw_text_left(y, x, label);
    draw_text_right(y, right, text);
  };
  // Star and planet are tested separately, so either column can be drawn without the other.
  if (star) {
    const char* labels[7] = {"System:", "Species:", "Alliance:", "Location:", "Planets:", "Starstations:", "Starbases:"};
    const int counts[3] = {star->PlanetCount(), star->StarstationCount(), star->StarbaseCount()};
    const char* texts[4] = {star->name, star->Species(), star->Alliance(), star->Location()};
    for (int i = 0; i < 7; ++i) {
      if (i < 4) std::snprintf(value, sizeof value, "%s", texts[i]);
      else std::snprintf(value, sizeof value, "%d", counts[i - 4]);
      row(340, 610, 90 + 20 * i, labels[i], value);
    }
  }
  if (!planet) return;
  // Compares the code letter with three or four letter and word pairs; weather and temperature
  // leave out the fourth. A letter that matches none reads "Unknown".
  auto letter = [](char c, const char* a, const char* an, const char* b, const char* bn, const char* d, const char* dn,
                   const char* e = nullptr, const char* en = nullptr) -> const char* {
    if (c == a[0]) return an;
    if (c == b[0]) return bn;
    if (c == d[0]) return dn;
    if (e && c == e[0]) return en;
    return "Unknown";
  };
  int y = 90;
  row(30, 310, y, "Planet:", planet->name);
  row(30, 310, y += 20, "Type:", letter(planet->Type(), "B", "Biological", "G", "Gas", "M", "Mineral", "W", "Water"));
  row(30, 310, y += 20, "Weather:", letter(planet->Weather(), "C", "Calm", "M", "Moderate", "V", "Violent"));
  row(30, 310, y += 20, "Temperature:", letter(planet->Temperature(), "C", "Cold", "H", "Hot", "T", "Temperate"));
  std::snprintf(value, sizeof value, "%d", planet->Satellites());
  row(30, 310, y += 20, "Satellites:", value);
  std::snprintf(value, sizeof value, "%d%c", planet->Lifeforms(), '%');
  row(30, 310, y += 20, "Lifeforms:", value);
  std::snprintf(value, sizeof value, "%d%c", planet->Minerals(), '%');
  row(30, 310, y += 20, "Minerals:", value);
  y += 20;
  const bool station = planet->starstation[0] != '\0', base = planet->starbase[0] != '\0';
  if (station) row(30, 310, y += 20, "S/Station:", planet->starstation);
  if (base) row(30, 310, y += 20, "S/Base:", planet->starbase);
  // The remaining rows describe the station or base, so a planet with neither ends here.
  if (!station && !base) return;
  std::snprintf(value, sizeof value, "%d", planet->TechLevel());
  row(30, 310, y += 20, "Tech Level:", value);
  row(30, 310, y += 20, "Class Level:", planet->ClassLevel());
  // Without a ship the index is taken as 100, which prints "0%".
  row(30, 310, y += 20, "Infl. Level:",
      inflation_level_text(g_player_ship ? g_player_ship->market_price_index : 100).c_str());
  const int legality = planet->Legality();
  row(30, 310, y += 20, "Sec. Level:", legality == 0 ? "Legal" : legality == 1 ? "Illegal" : "Unknown");
}

}  // namespace

int buy_click(Hotspot* h) { return trade_click(h, true); }
int sell_click(Hotspot* h) { return trade_click(h, false); }

int trade_scroll_click(Hotspot* h) {
  const int step = h ? h->id : 0;
  const int next = g_trade_first + step;
  // A step that would leave the category is ignored, so the first item shown always belongs to the
  // current range.
  if (next < range_first() || next > range_last()) return 0;
  g_trade_first = next;
  draw_trade_view(false);
  return 0;
}

int trade_category_menu(Hotspot*) {
  ScreenImage buttons[kItemCategories][2];
  for (int c = 0; c < kItemCategories; ++c)
    for (int s = 0; s < 2; ++s) buttons[c][s] = category_picture(c, s);
  ScreenImage strips[2];
  const int entry_height = build_category_strips(buttons, kItemCategories, strips);
  const int chosen = drop_down_strip(strips, 40, 230, kItemCategories, 0, entry_height, 35, 225,
                                     strips[0].height + 50, strips[0].width + 240);
  // Only the strips built here are freed. The button pictures belong to the screen and are used
  // again by the next draw.
  free_image(&strips[0]);
  free_image(&strips[1]);
  // A result outside the categories, or the category already shown, leaves the view and its scroll
  // position alone.
  if (chosen < 0 || chosen >= kItemCategories || chosen == g_trade_category) return 0;
  g_trade_category = chosen;
  draw_trade_view(true);
  return 0;
}

int trading_tab_click(Hotspot* h) {
  hide_mouse();
  clear_hotspots(2, 1);
  if (h && h->id == 1) {
    show_background("tra-info.pcx", nullptr);
    draw_location_info();
  } else {
    show_background("tra-trad.pcx", nullptr);
    // Coming back from the information page starts again at the first category instead of the one
    // last shown.
    g_trade_category = 0;
    draw_trade_view(true);
  }
  show_mouse();
  return 0;
}

bool inspect_cargo() {
  PlayerShip* ship = g_player_ship;
  const PlanetInfo* planet = g_current_planet;
  // Legality 0 is the value draw_location_info prints as "Legal"; anywhere else the cargo is left
  // untouched.
  if (!ship || !planet || planet->Legality() != 0) return false;
  bool found = false;
  auto clear_cargo = [&found](int16_t* cargo) {
    for (int i = kFirstContraband; i <= kLastContraband; ++i)
      if (cargo[i] != 0) {
        found = true;
        cargo[i] = 0;
      }
  };
  // What is searched depends on the craft: the capital ship's stores with its available shuttles
  // and ATVs, or a shuttle with the ATV it carries. A commander in an ATV matches neither branch,
  // so nothing is found.
  if (craft_kind() == kCraftCapital) {
    for (int i = kFirstContraband; i <= kLastContraband; ++i) {
      const int count = ship->ItemCount(static_cast<int16_t>(i));
      if (count == 0) continue;
      found = true;
      // AddItems is passed a 16-bit amount, so a large count goes in portions: 40000 is removed as
      // 32767 and then 7233.
      for (int left = count; left > 0; left -= std::min(left, int{INT16_MAX}))
        ship->AddItems(static_cast<int16_t>(i), static_cast<int16_t>(-std::min(left, int{INT16_MAX})));
    }
    for (int n = 0; n < kCarriedCraft; ++n) {
      if (ship->shuttles[n].IsAvailable()) clear_cargo(ship->shuttles[n].cargo);
      if (ship->atvs[n].IsAvailable()) clear_cargo(ship->atvs[n].cargo);
    }
  } else if (in_shuttle()) {
    ShuttleRecord& shuttle = ship->shuttles[craft_number()];
    clear_cargo(shuttle.cargo);
    // An atv value of kCarriedCraft or more is no index into the ATVs and is taken as none aboard.
    if (shuttle.atv < kCarriedCraft) clear_cargo(ship->atvs[shuttle.atv].cargo);
  }
  // One violation is added per inspection, however many kinds of contraband were found.
  if (!found) return false;
  ship->AddViolations(1);
  ship->LogEvent("ASTCOM HQ", "ILLEGAL ITEMS HAVE BEEN FOUND IN YOUR CARGO BAY");
  ship->LogEvent("ASTCOM HQ", "A VIOLATION HAS BEEN ADDED TO YOUR RECORD");
  return true;
}

namespace {

void show_inspection_notice() {
  ScreenImage box, ok;
  load_image_pcx(g_frontend_library, "iibox.pcx", &box, nullptr);
  load_image_pcx(g_frontend_library, "srb01.pcx", &ok, nullptr);
  const int y = 220 - box.height / 2, x = 320 - box.width / 2;
  ScreenImage under;
  // The screen under the box is grabbed before the box is drawn, so that it can be put back when
  // the notice closes.
  grab_image(&under, y, x, box.height, box.width, 0);
  draw_image(&box, y, x, 0);
  image_hotspot(&ok, y + 106, x + 200, 1, 1, nullptr);
  show_mouse();
  while (event_loop(kStateScreenInspection) != 1) {
  }
  hide_mouse();
  draw_image(&under, y, x, 0);
  // The OK picture is a local image, so its hotspot has to go before the picture is freed.
  clear_hotspots(1, 1);
  free_image(&under);
  free_image(&box);
  free_image(&ok);
}

}  // namespace

int trading_screen() {
  uint8_t palette[kScreenPaletteBytes] = {};
  hide_mouse();
  fade_palette(0, kScreenPaletteEntries, 1, nullptr);
  // The global points at a local array, so it is set back to null as soon as the background is
  // loaded; the array then serves as the target of the fade.
  g_background_palette = palette;
  show_background("tra-trad.pcx", nullptr);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, 32, palette);
  options_blue_cycle(&g_trade_cycle);
  g_screen_cycle = &g_trade_cycle;
  clear_hotspots(1, 1);
  if (g_player_ship) g_player_ship->RecalcStorageSpace();
  // The notice clears hotspots when it closes, so it has to run before the tabs are registered
  // below.
  if (inspect_cargo()) show_inspection_notice();
  // Fonts and pictures have to be loaded before draw_trade_view, which measures and draws with
  // them.
  load_font("crystl14.fgf", g_frontend_library, &g_trade_crystal);
  load_font("cognac10.fgf", g_frontend_library, &g_trade_cognac);
  load_image_pcx(g_frontend_library, "slider05.pcx", &g_trade_bar_frame, nullptr);
  load_image_pcx(g_frontend_library, "slider06.pcx", &g_trade_bar_fill, nullptr);
  load_category_buttons(g_frontend_library);
  load_image_pcx(g_frontend_library, "lxbut80.pcx", &g_trade_personnel[0], nullptr);
  load_image_pcx(g_frontend_library, "lxbut81.pcx", &g_trade_personnel[1], nullptr);
  for (int b = 0; b < 3; ++b)
    for (int s = 0; s < 2; ++s) {
      char name[16];
      // "tcbut21.pcx" is button 2, recruit, in state 1, the one drawn for a row with stock or
      // holdings.
      std::snprintf(name, sizeof name, "tcbut%d%d.pcx", b, s);
      load_image_pcx(g_frontend_library, name, &g_trade_buttons[b][s], nullptr);
    }
  // The ids 0 and 1 tell trading_tab_click which page to show: 1 is the location's information.
  rect_hotspot(436, 15, 465, 109, 1, 0, trading_tab_click);
  rect_hotspot(436, 109, 465, 202, 1, 1, trading_tab_click);
  g_trade_category = 0;
  draw_trade_view(true);
  show_mouse();
  const int result = event_loop(kStateScreenTrading);
  // Hotspots refer to the button pictures, so they are cleared before those pictures are freed.
  clear_hotspots(1, 1);
  remove_status_text(1, 0);
  free_font(&g_trade_crystal);
  free_font(&g_trade_cognac);
  free_image(&g_trade_bar_frame);
  free_image(&g_trade_bar_fill);
  free_category_buttons();
  for (ScreenImage& image : g_trade_personnel) free_image(&image);
  for (auto& button : g_trade_buttons)
    for (ScreenImage& state : button) free_image(&state);
  g_screen_cycle = nullptr;
  g_return_screen = g_active_screen;
  return result;
}
