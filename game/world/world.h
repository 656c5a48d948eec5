// What the game shell uses of the world simulation: the class database, the alliance and
// placement tables, the own craft and the save game.
#pragma once
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"

struct RegionRecord;

extern RegionRecord* g_view_region;    // the region a remote view shows, or null
extern int g_save_slot;                // -1: the next game builds its world

void iam_init();

// The 29 own-craft records: cleared, their kinds and slot numbers set, their mounts allocated.
void craft_records_prepare();
void craft_records_free();
// 1 when the player's craft is an all-terrain vehicle.
int player_craft_is_atv();
// The region of a craft, or null.
RegionRecord* craft_region(CraftRecord* craft);

struct SaveFailure;
// Writes the game in progress to the save game of g_save_slot (0-9; any other slot writes
// nothing and leaves no current craft) with its set (saveset.h): false, with the failure when
// given, when it was not put in place.
bool save_game(SaveFailure* failure = nullptr);
// Reads the save game of the current commander slot back into the empty world a restart left:
// 1 when a game was read, 0 when there is none or it has another version.
int load_game();
// The world load_game read is kept aside as the file that holds it is when it does not load,
// with the reason told until a key: the next restart builds a new world in its place.
void load_game_keep_aside(const char* why);
