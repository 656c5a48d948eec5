// The trading screen and the market of the place.
#include "trading.h"

#include "ship/market.h"
#include "ship/playership.h"

void market_for_planet(int planet) {
  if (g_player_ship) generate_market(*g_player_ship, planet);
}
