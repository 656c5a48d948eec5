// Mission visitors: the guests, prisoners and intruders that mission scripts bring aboard,
// with the roster slot each script id was given. The lists belong to the game and travel in
// its save game.
#pragma once

class ByteReader;
class ByteWriter;

// Brings a visitor of the type aboard with the script id, roster person p and, for a guest,
// its name (null none): 1 taken, 0 not.
int visitor_add(int type, int id, int person, const char* name);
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
