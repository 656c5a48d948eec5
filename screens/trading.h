// The trading screen (screen 9) of a station: buying, selling and recruiting for the craft the
// commander is in, the location's information, the contraband inspection on entering; and the
// market made afresh when the ship comes to a planet.
#pragma once

struct Hotspot;

// Makes the market of PLANET.IDX record `planet` in the commander's record.
void market_for_planet(int planet);
