// The eight read-only databases of the player ship: ship systems, power consumers, items,
// weapons, planets, star systems, navigation names and crew messages. They are records of
// the game's first resource library, loaded once into process-wide tables and freed at
// shutdown. Records are untrusted: every parse checks sizes and text terminators first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "nametree.h"

// Rows and record sizes of the fixed tables.
constexpr int kSystemRows = 95;   // 0-52 capital ship, 53-68 interceptor, 69-80 shuttle, 81-94 ATV
constexpr int kSystemInfoSize = 106;
constexpr int kPowerConsumers = 19;
constexpr int kPowerInfoSize = 29;
constexpr int kItemRows = 358;    // item codes 0-357
constexpr int kItemInfoSize = 57;
constexpr int kWeaponRows = 29;   // weapon item codes 257-285 in order
constexpr int kWeaponInfoSize = 44;
constexpr int kLocations = 81;      // PLANET.IDX rows
constexpr int kPlanetInfoSize = 81;
constexpr int kStarRows = 25;
constexpr int kStarInfoSize = 73;
constexpr int kMessageRows = 581;

constexpr int kSystemPartsMax = 20;
constexpr int kFirstWeaponItem = 257;
// Storage locations of items: 0 Cargo Bay 1, 1 Cargo Bay 2, 2 Weapon Bay 1, 3 Weapon Bay 2,
// 4 Crew's Quarters (persons), 5 bulk.
constexpr int kStorageLocationMax = 5;

struct SystemInfo {
  char name[62];
  uint16_t part_count;                  // +62
  uint16_t parts[kSystemPartsMax];      // +64, item codes of the parts used in repairs
  uint16_t repair_time;                 // +104

  const char* Name() const { return name; }
  uint16_t PartCount() const { return part_count; }
  uint16_t PartItem(int i) const { return parts[i]; }
  uint16_t RepairTime() const { return repair_time; }
};

struct PowerInfo {
  char name[25];
  uint16_t maximum;  // +25
  uint16_t minimum;  // +27

  uint16_t Maximum() const { return maximum; }
  uint16_t Minimum() const { return minimum; }
};

struct ItemInfo {
  char name[31];
  int32_t base_price;       // +31
  uint8_t storage_location; // +35
  char technology[3];       // +36, its first two letters meet a location's class level
  char system_text[11];     // +39, shown after "System:"
  uint16_t weight;          // +50, shown as "Displacement:"
  uint8_t unused_52;        // +52
  uint16_t restock;         // +53, count of a new ship; bound of a replacement ship's restock
  uint16_t stock_base;      // +55, base stock of the markets

  const char* Name() const { return name; }
  int32_t BasePrice() const { return base_price; }
  uint8_t StorageLocation() const { return storage_location; }
  const char* Technology() const { return technology; }
  const char* SystemText() const { return system_text; }
  uint16_t Weight() const { return weight; }
  uint16_t Restock() const { return restock; }
  uint16_t StockBase() const { return stock_base; }
};

struct WeaponInfo {
  char name[18];        // the first three letters group a weapon family
  int16_t min_range;    // +18, 0: no range line
  int16_t max_range;    // +20
  char guidance[8];     // +22
  char energy_blast[10];// +30
  int16_t picture_column; // +40, in the weapons picture sheet
  int16_t picture_row;    // +42

  const char* Name() const { return name; }
};

struct PlanetInfo {
  char name[10];          // also the name of its region
  char system_name[20];   // +10, a STAR.IDX name
  char type;              // +30: B Biological, G Gas, M Mineral, W Water
  uint8_t unused_31[6];   // +31
  char weather;           // +37: C Calm, M Moderate, V Violent
  char temperature;       // +38: C Cold, H Hot, T Temperate
  uint8_t satellites;     // +39
  uint8_t lifeforms;      // +40, percent
  uint8_t minerals;       // +41, percent
  char starstation[10];   // +42, empty: none
  char starbase[10];      // +52, empty: none
  uint8_t tech_level;     // +62
  char class_level[3];    // +63
  uint8_t inflation_factor; // +66: price index 100 + 10 x this
  uint8_t legality;       // +67: 0 legal, 1 illegal
  uint8_t unused_68[9];   // +68
  int16_t chart_x;        // +77, on its star system chart
  int16_t chart_y;        // +79

  char Type() const { return type; }
  char Weather() const { return weather; }
  char Temperature() const { return temperature; }
  uint8_t Satellites() const { return satellites; }
  uint8_t Lifeforms() const { return lifeforms; }
  uint8_t Minerals() const { return minerals; }
  uint8_t TechLevel() const { return tech_level; }
  const char* ClassLevel() const { return class_level; }
  uint8_t Legality() const { return legality; }
  const char* SystemName() const { return system_name; }
  int16_t ChartX() const { return chart_x; }
  int16_t ChartY() const { return chart_y; }
};

struct StarInfo {
  char name[20];
  char species[12];       // +20
  char alliance[10];      // +32
  char location[15];      // +42
  uint8_t planets;        // +57
  uint8_t starstations;   // +58
  uint8_t starbases;      // +59
  char chart_name[9];     // +60, label over the star on the galaxy chart
  int16_t chart_x;        // +69, on the galaxy chart
  int16_t chart_y;        // +71

  const char* Species() const { return species; }
  const char* Alliance() const { return alliance; }
  const char* Location() const { return location; }
  uint8_t PlanetCount() const { return planets; }
  uint8_t StarstationCount() const { return starstations; }
  uint8_t StarbaseCount() const { return starbases; }
  const char* ChartName() const { return chart_name; }
  int16_t ChartX() const { return chart_x; }
  int16_t ChartY() const { return chart_y; }
};

// One row of the message table: pointers into the MESSAGE.IDX copy.
struct MessageInfo {
  const char* text;   // may hold one "%s"
  const char* voice;  // name of the voice sample

  const char* Text() const { return text ? text : ""; }
  const char* Voice() const { return voice ? voice : ""; }
};

// A fixed table's row whose name is empty is unused: the data describes nothing there. Nothing
// is stocked, sold or charted for it; what the ship has of that number all the same (a system,
// a power consumer, an item given by a mission) is shown by a stand-in name.
template <class Row>
bool idx_row_used(const Row& row) {
  return row.name[0] != 0;
}

// The name a system type, power consumer, item or weapon (0 for item 257) is shown by: the
// row's own, or "SYSTEM 12", "CONSUMER 3", "ITEM 40", "WEAPON 5" for an unused row; "" for a
// number outside its table or a table not loaded. The text lives until the tables are freed.
const char* idx_system_name(int type);
const char* idx_consumer_name(int consumer);
const char* idx_item_name(int code);
const char* idx_weapon_name(int weapon);

// The tables; null (or empty) until loaded and again after FreeDatabases.
extern SystemInfo* g_systems_idx;
extern PowerInfo* g_power_idx;
extern ItemInfo* g_items_idx;
extern WeaponInfo* g_weapons_idx;
extern PlanetInfo* g_planet_idx;
extern StarInfo* g_star_idx;
extern NameTree* g_navdata_names;
extern char* g_navdata_block;
extern MessageInfo g_message_table[kMessageRows];
extern char* g_message_block;

// Id of the resource library that holds the databases (library 1); set at start-up.
extern int g_idx_library;

// Serializer pairs of the fixed records (exactly the record size each).
void read_system_info(ByteReader& r, SystemInfo& s);
void write_system_info(ByteWriter& w, const SystemInfo& s);
void read_power_info(ByteReader& r, PowerInfo& p);
void write_power_info(ByteWriter& w, const PowerInfo& p);
void read_item_info(ByteReader& r, ItemInfo& i);
void write_item_info(ByteWriter& w, const ItemInfo& i);
void read_weapon_info(ByteReader& r, WeaponInfo& wi);
void write_weapon_info(ByteWriter& w, const WeaponInfo& wi);
void read_planet_info(ByteReader& r, PlanetInfo& p);
void write_planet_info(ByteWriter& w, const PlanetInfo& p);
void read_star_info(ByteReader& r, StarInfo& s);
void write_star_info(ByteWriter& w, const StarInfo& s);
// Packed entries of the two text databases.
void write_navdata_entry(ByteWriter& w, const char* name, uint16_t id);
void write_message_entry(ByteWriter& w, const char* voice, const char* text);

// Parsers over a record's bytes. Each checks the size against rows x record size and every
// text for its terminator before anything is used, and refuses a record of zeros throughout;
// on failure it returns false with the reason in *error and leaves nothing behind.
bool parse_systems_idx(const uint8_t* data, size_t size, SystemInfo* out, std::string* error);
bool parse_power_idx(const uint8_t* data, size_t size, PowerInfo* out, std::string* error);
bool parse_items_idx(const uint8_t* data, size_t size, ItemInfo* out, std::string* error);
bool parse_weapons_idx(const uint8_t* data, size_t size, WeaponInfo* out, std::string* error);
bool parse_planet_idx(const uint8_t* data, size_t size, PlanetInfo* out, std::string* error);
bool parse_star_idx(const uint8_t* data, size_t size, StarInfo* out, std::string* error);
// NAVDATA: inserts every {name, id} of `block` (which must outlive the tree) in file order.
// Nothing is inserted when any entry runs past the block.
bool parse_navdata(const char* block, size_t size, NameTree* tree, std::string* error);
// MESSAGE: fills the 581 rows with pointers into `block`; nothing when it holds fewer pairs.
// Bytes behind the last row are not read.
bool parse_messages(const char* block, size_t size, MessageInfo* table, std::string* error);

// Where the lines about what a record holds that reads but looks odd go (an unused row, a
// navigation entry without its name, bytes behind the messages): the game's debug log. None by
// default.
using IdxNoteFn = void (*)(const char* line);
void set_idx_note_sink(IdxNoteFn sink);

// Where the loader takes the records from: by default the resource library
// (idx_fetch_record); tests serve records of their own. The record names are "systems.idx", "power.idx", ... "message.idx".
using IdxRecordSource = bool (*)(int library, const char* record_name, std::vector<uint8_t>* out);
void set_idx_record_source(IdxRecordSource source);
// The record of that name from the resource library, copied; false when it is missing.
bool idx_fetch_record(int library, const char* record_name, std::vector<uint8_t>* out);
// The library the records come from by its name in the run folder, for messages.
std::string idx_library_name(int library);

// Loads the databases not yet loaded, in the order SYSTEMS, POWER, ITEMS, WEAPONS, PLANET,
// STAR, NAVDATA, MESSAGE. A missing or bad record is an internal error, which ends the
// program, so the result is 0.
int16_t load_databases(int library);
// Frees MESSAGE, NAVDATA, STAR, PLANET, WEAPONS, ITEMS, POWER and SYSTEMS and clears them.
void free_databases();
