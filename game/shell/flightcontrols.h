// The player's flight controls: the joystick and held keys into the craft's control inputs,
// then the flight model that moves the craft.
#pragma once

struct CraftRecord;

// One frame of the controls and the flight model of the player's craft.
void player_flight_controls(CraftRecord* craft, int frame_ms);
// The flight model step of the player's craft for the given time.
void player_craft_move(CraftRecord* craft, int ms);
