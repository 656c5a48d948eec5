// The trading screen (screen 9) of a station: buying, selling and recruiting for the craft the
// commander is in, the location's information, the contraband inspection on entering; and the
// market made afresh when the ship comes to a planet.
#pragma once
#include <cstdint>
#include <string>

#include "ship/market.h"

struct Hotspot;

// Makes the market of PLANET.IDX record `planet` in the commander's record.
void market_for_planet(int planet);
// The location's "Infl. Level:": how far the price index lies above 100, in percent.
std::string inflation_level_text(int32_t price_index);

// The category shown (0-5 the first six item categories, 6 personnel) and its first row.
extern int g_trade_category;
extern int g_trade_first;
// Units of each item type that the repairs of the ship and its intact craft need.
extern uint16_t g_needed_parts[kMarketItems];
void compute_needed_parts();

// What the commander's craft holds of an item: the stores in the capital ship, a shuttle's or
// an ATV's cargo (the ship's count for personnel in a shuttle).
int trade_held(int item);
// 0 when n units fit the craft, else how many do not (an ATV takes nothing); negative for the
// ship's personnel without a free place.
int holder_overflow(int item, int n);
// One unit in (+1) or out (-1) of the craft; recruits are placed and posted.
void add_to_holder(int item, int n);
// A purchase or sale of one unit at the market's price: null when done, else the refusal.
const char* trade_buy(int item);
const char* trade_sell(int item);
// Confiscates contraband at a lawful place: true when any was found (a violation and two log
// entries are added).
bool inspect_cargo();

int trading_screen();
void show_trade_message(const char* text);
void draw_trade_storage(int highlighted);
int trading_tab_click(Hotspot* h);
int trade_category_menu(Hotspot* h);
int trade_scroll_click(Hotspot* h);
int buy_click(Hotspot* h);
int sell_click(Hotspot* h);
