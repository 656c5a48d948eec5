// Mission visitors: the guests, prisoners and intruders that mission scripts bring aboard,
// with the roster slot each script id was given. The lists belong to the game and travel in
// its save game.
#pragma once

class ByteReader;
class ByteWriter;

// Visitor types.
constexpr int kGuestVisitors = 0;
constexpr int kPrisonerVisitors = 1;
constexpr int kIntruderVisitors = 2;
constexpr int kVisitorTypes = 3;

// Brings a visitor of the type aboard for a script id at a location (a compartment id, or an
// away location from kAwayLocationFirst on); a guest is named. 1 added; 0 refused: a bad type,
// a guest whose name a guest aboard has (in any case), or no free place. A visitor the id
// already names is released first, so re-adding an id moves it.
int visitor_add(int type, int id, int location, const char* name);
// Takes the first visitor of the type whose script id is the id or whose roster slot is the
// slot out of its list and releases its roster place: 1 removed, 0 not found or a bad type.
int visitor_remove(int type, int id, int slot);
// Empties the three lists (before a game is built).
void visitor_free_all();
// The three lists in the order guests, prisoners, intruders: an int16 count each, then per
// node from the newest its int16 script id and int16 roster slot.
void visitor_save(ByteWriter& out);
// Reads them back; false, with the lists unchanged, when the bytes cannot be taken: a count
// outside 0-40 or a slot outside its type's roster places.
bool visitor_load(ByteReader& in);
