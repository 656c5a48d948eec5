// The player's craft: switching between the own craft, the player's object at the start of a
// game and the loss of the capital ship.
#pragma once

struct CraftRecord;
struct DynamicObject;
struct RegionRecord;

// Puts the player into own craft n (0 the capital ship); a craft aboard is launched instead
// and the player stays in the capital ship.
void player_switch_craft(int n);
// The capital ship is lost with the player aboard: its craft leave, the ship record is lost
// and the player is put back into a fresh craft 0 at headquarters.
void capital_ship_restart();
// Builds the player's object in the region at the start of a game (the craft is
// g_current_craft), in flight beside the region's starting object; the craft.
CraftRecord* player_object_create(CraftRecord* craft, RegionRecord* region);
// Places the object beside the region's starting object, the first base or class-24 object
// of its list; a region without one ends the program.
void find_starting_object(DynamicObject* object, RegionRecord* region);
// A heap copy of the text (new[]); a failed allocation ends the program naming the source
// file and line.
char* string_duplicate(const char* text, const char* source, int line);
// The answer yes to the tow arrival: the ship is brought to headquarters and the ship screens
// open.
void return_to_astcomhq();
// Records the player's ship as docked at the station of the home region ("XC1Z" in the arena
// scenario, else "EARTHZ"), moves the player's craft there and removes one escape pod of the
// ship from space. A game without its home region ends.
void relocate_to_station(const char* station);
