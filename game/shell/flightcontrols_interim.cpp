// Interim flight controls until they are in: the craft holds its course and place.
#include "flightcontrols.h"

void player_flight_controls(CraftRecord*, int) {}
void player_craft_move(CraftRecord*, int) {}
