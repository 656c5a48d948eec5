// The player's craft: switching between the own craft and the loss of the capital ship.
#pragma once

// Puts the player into own craft n (0 the capital ship), launching it first when it is aboard.
void player_switch_craft(int n);
// The capital ship is lost with the player aboard: its craft leave, the ship record is lost
// and the player is put back into craft 0 for the debrief.
void capital_ship_restart();
// The answer yes to the tow arrival: the ship is brought to headquarters and the ship screens
// open.
void return_to_astcomhq();
