// Mission visitors: the guests, prisoners and intruders that mission scripts bring aboard,
// with the roster slot each script id was given. The lists belong to the game and travel in
// its save game.
#pragma once

class ByteReader;
class ByteWriter;

// Takes the first visitor of the type (0 guests, 1 prisoners, 2 intruders) whose script id is
// the id or whose roster slot is the slot out of its list and releases its roster place: 1
// removed, 0 not found or a bad type.
int visitor_remove(int type, int id, int slot);
// Empties the three lists (before a game is built).
void visitor_free_all();
// The three lists in the order guests, prisoners, intruders: an int16 count each, then per
// node its int16 script id and int16 roster slot.
void visitor_save(ByteWriter& out);
// Reads them back; false when the bytes cannot be taken (the reader then holds the fault).
bool visitor_load(ByteReader& in);
