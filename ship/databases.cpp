/*
 * Turns raw database records into the global tables that the game reads, and gives display names
 * for their rows. Loading fetches a record by name, parses it into separate memory with checks on
 * size, text and ranges, and publishes the result only when the parse succeeds; a missing or
 * damaged record ends in log_internal_error instead. The fixed-size tables share one generic
 * parser, while navigation data and messages are runs of zero-terminated strings with their own.
 * Messages point into a retained copy of their record, so that block must live as long as the
 * table. Once freed, everything can be loaded again.
 */
#include "databases.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "errorlog.h"
#include "host/fixed_field.h"
#include "i32/console.h"
#include "playership.h"

// A table pointer is null until its table is loaded, and load_table takes a non-null pointer as a
// sign that there is nothing to do. Whoever frees a table must therefore also reset its pointer.
SystemInfo* g_systems_idx = nullptr;
PowerInfo* g_power_idx = nullptr;
ItemInfo* g_items_idx = nullptr;
WeaponInfo* g_weapons_idx = nullptr;
PlanetInfo* g_planet_idx = nullptr;
StarInfo* g_star_idx = nullptr;
NameTree* g_navdata_names = nullptr;
// Copy of the navigation record from which the tree was filled. It is kept for as long as the tree
// and released after it.
char* g_navdata_block = nullptr;
// Static storage whose rows hold pointers into g_message_block and own no text themselves.
MessageInfo g_message_table[kMessageRows] = {};
char* g_message_block = nullptr;
int g_idx_library = 0;

// ---- serializers ----

void read_system_info(ByteReader& r, SystemInfo& s) {
  // Fields are taken one by one in stored order, so padding in the struct has no effect. The order
  // and widths must match write_system_info and add up to kSystemInfoSize, because parse_table
  // steps through the record by that size.
  r.bytes(s.name, sizeof s.name);
  s.part_count = r.u16();
  r.u16s(s.parts);
  s.repair_time = r.u16();
}

void write_system_info(ByteWriter& w, const SystemInfo& s) {
  w.bytes(s.name, sizeof s.name);
  w.u16(s.part_count);
  w.u16s(s.parts);
  w.u16(s.repair_time);
}

// Maximum comes before minimum in the stored record; swapping the two reads would still parse and
// pass the checks.
void read_power_info(ByteReader& r, PowerInfo& p) {
  r.bytes(p.name, sizeof p.name);
  p.maximum = r.u16();
  p.minimum = r.u16();
}

void write_power_info(ByteWriter& w, const PowerInfo& p) {
  w.bytes(p.name, sizeof p.name);
  w.u16(p.maximum);
  w.u16(p.minimum);
}

void read_item_info(ByteReader& r, ItemInfo& i) {
  r.bytes(i.name, sizeof i.name);
  i.base_price = r.i32();
  i.storage_location = r.u8();
  r.bytes(i.technology, sizeof i.technology);
  r.bytes(i.system_text, sizeof i.system_text);
  i.weight = r.u16();
  // Read although nothing here uses it: the byte keeps the later fields at their places and lets
  // write_item_info give back the same record.
  i.unused_52 = r.u8();
  i.restock = r.u16();
  i.stock_base = r.u16();
}

void write_item_info(ByteWriter& w, const ItemInfo& i) {
  w.bytes(i.name, sizeof i.name);
  w.i32(i.base_price);
  w.u8(i.storage_location);
  w.bytes(i.technology, sizeof i.technology);
  w.bytes(i.system_text, sizeof i.system_text);
  w.u16(i.weight);
  w.u8(i.unused_52);
  w.u16(i.restock);
  w.u16(i.stock_base);
}

void read_weapon_info(ByteReader& r, WeaponInfo& wi) {
  r.bytes(wi.name, sizeof wi.name);
  // Ranges are read as signed 16-bit values and are not checked by parse_weapons_idx, which looks
  // at the texts alone.
  wi.min_range = r.i16();
  wi.max_range = r.i16();
  r.bytes(wi.guidance, sizeof wi.guidance);
  r.bytes(wi.energy_blast, sizeof wi.energy_blast);
  wi.picture_column = r.i16();
  wi.picture_row = r.i16();
}

void write_weapon_info(ByteWriter& w, const WeaponInfo& wi) {
  w.bytes(wi.name, sizeof wi.name);
  w.i16(wi.min_range);
  w.i16(wi.max_range);
  w.bytes(wi.guidance, sizeof wi.guidance);
  w.bytes(wi.energy_blast, sizeof wi.energy_blast);
  w.i16(wi.picture_column);
  w.i16(wi.picture_row);
}

void read_planet_info(ByteReader& r, PlanetInfo& p) {
  r.bytes(p.name, sizeof p.name);
  r.bytes(p.system_name, sizeof p.system_name);
  // The reader yields unsigned bytes, so the letter codes are cast to char here and cast back in
  // write_planet_info. The letters are checked later, in parse_planet_idx.
  p.type = static_cast<char>(r.u8());
  r.bytes(p.unused_31, sizeof p.unused_31);
  p.weather = static_cast<char>(r.u8());
  p.temperature = static_cast<char>(r.u8());
  p.satellites = r.u8();
  p.lifeforms = r.u8();
  p.minerals = r.u8();
  r.bytes(p.starstation, sizeof p.starstation);
  r.bytes(p.starbase, sizeof p.starbase);
  p.tech_level = r.u8();
  r.bytes(p.class_level, sizeof p.class_level);
  p.inflation_factor = r.u8();
  p.legality = r.u8();
  r.bytes(p.unused_68, sizeof p.unused_68);
  p.chart_x = r.i16();
  p.chart_y = r.i16();
}

void write_planet_info(ByteWriter& w, const PlanetInfo& p) {
  w.bytes(p.name, sizeof p.name);
  w.bytes(p.system_name, sizeof p.system_name);
  w.u8(static_cast<uint8_t>(p.type));
  w.bytes(p.unused_31, sizeof p.unused_31);
  w.u8(static_cast<uint8_t>(p.weather));
  w.u8(static_cast<uint8_t>(p.temperature));
  w.u8(p.satellites);
  w.u8(p.lifeforms);
  w.u8(p.minerals);
  w.bytes(p.starstation, sizeof p.starstation);
  w.bytes(p.starbase, sizeof p.starbase);
  w.u8(p.tech_level);
  w.bytes(p.class_level, sizeof p.class_level);
  w.u8(p.inflation_factor);
  w.u8(p.legality);
  w.bytes(p.unused_68, sizeof p.unused_68);
  w.i16(p.chart_x);
  w.i16(p.chart_y);
}

// The three counts are single bytes between text fields, so a change in the width of any field
// shifts everything after it.
void read_star_info(ByteReader& r, StarInfo& s) {
  r.bytes(s.name, sizeof s.name);
  r.bytes(s.species, sizeof s.species);
  r.bytes(s.alliance, sizeof s.alliance);
  r.bytes(s.location, sizeof s.location);
  s.planets = r.u8();
  s.starstations = r.u8();
  s.starbases = r.u8();
  r.bytes(s.chart_name, sizeof s.chart_name);
  s.chart_x = r.i16();
  s.chart_y = r.i16();
}

void write_star_info(ByteWriter& w, const StarInfo& s) {
  w.bytes(s.name, sizeof s.name);
  w.bytes(s.species, sizeof s.species);
  w.bytes(s.alliance, sizeof s.alliance);
  w.bytes(s.location, sizeof s.location);
  w.u8(s.planets);
  w.u8(s.starstations);
  w.u8(s.starbases);
  w.bytes(s.chart_name, sizeof s.chart_name);
  w.i16(s.chart_x);
  w.i16(s.chart_y);
}

// Writes the name, its NUL and a two-byte id, the form parse_navdata walks. A three-letter name
// takes 3 + 1 + 2 = 6 bytes, and an empty one still takes 3.
void write_navdata_entry(ByteWriter& w, const char* name, uint16_t id) {
  w.bytes(name, std::strlen(name) + 1);
  w.u16(id);
}

// Each message is two strings in a row, voice first. An empty voice must still be written as its
// lone NUL, or parse_messages would take the text for the voice.
void write_message_entry(ByteWriter& w, const char* voice, const char* text) {
  w.bytes(voice, std::strlen(voice) + 1);
  w.bytes(text, std::strlen(text) + 1);
}

// ---- parsers ----

namespace {

const char* kNoTerminator = "text without its terminator";
const char* kNotText = "a text with a control character in it";

IdxNoteFn g_note_sink = nullptr;

// Lines about what reads but looks odd (an unused row, bytes no row takes), for the debug log.
// They are told once the record is taken, so a refused record says only why it was refused.
using Notes = std::vector<std::string>;

// Without a sink the notes are dropped, so parsing gives the same result whether or not anyone
// listens.
void tell(const Notes& notes) {
  if (g_note_sink)
    for (const std::string& note : notes) g_note_sink(note.c_str());
}

// A text field is text: its NUL inside the field and no control character before it.
template <size_t N>
const char* text_problem(const char (&field)[N]) {
  // The search is limited to the field's size, so a field without a NUL is reported rather than
  // read past its end.
  const auto* end = static_cast<const char*>(std::memchr(field, 0, N));
  if (!end) return kNoTerminator;
  return holds_control_character(field, end) ? kNotText : nullptr;
}

// The first problem of the fields, or null.
template <class... Fields>
const char* texts_problem(const Fields&... fields) {
  // The fold goes through the fields from left to right and stops testing once a problem is set,
  // so the message concerns the first bad field.
  const char* problem = nullptr;
  ((problem = problem ? problem : text_problem(fields)), ...);
  return problem;
}

// The zero test is needed because strchr also finds the terminator of the letter list, which would
// make a zero byte count as a known letter.
bool one_of(char c, const char* letters) { return c != 0 && std::strchr(letters, c) != nullptr; }

std::string row_error(const char* table, int row, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s row %d: %s", table, row, what);
  return text;
}

// Returns true when the record is too short. Ten rows of 30 bytes need 300, so 299 is refused
// while 310 passes and its last 10 bytes go unread. The error pointer must not be null;
// parse_table sees to that.
bool size_error(const char* table, size_t size, int rows, int record_size, std::string* error) {
  size_t needed = static_cast<size_t>(rows) * static_cast<size_t>(record_size);
  if (size >= needed) return false;
  char text[160];
  std::snprintf(text, sizeof text, "%s: record of %zu bytes, %d rows of %d need %zu", table,
                size, rows, record_size, needed);
  *error = text;
  return true;
}

// A record of zeros throughout is one wiped or never written, whatever its layout would make
// of it (unused rows, nameless entries, empty messages).
bool zeros_error(const char* table, const void* data, size_t size, std::string* error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An empty record is not counted as zeros. The callers deal with it in their own way:
  // parse_navdata accepts it as no entries, and parse_messages fails on row 0.
  if (size == 0 || std::any_of(bytes, bytes + size, [](uint8_t b) { return b != 0; })) return false;
  if (error) *error = std::string(table) + ": a record of zeros throughout";
  return true;
}

// Reads `rows` records into a scratch table, checks each, and copies them out only when all
// are good. A row without its name is unused: it is taken as it is and noted, once `check` has
// passed it (an index or a text that could not be held safely is refused in any row).
template <class T, class Read, class Check>
bool parse_table(const char* table, const uint8_t* data, size_t size, int rows, int record_size,
                 T* out, std::string* error, Read read, Check check) {
  // Gives the helpers somewhere to write when the caller passes no error string.
  std::string scratch_error;
  if (!error) error = &scratch_error;
  if (size_error(table, size, rows, record_size, error)) return false;
  // Looks only at the bytes the rows cover, so non-zero bytes behind the last row do not rescue a
  // wiped table.
  if (zeros_error(table, data, static_cast<size_t>(rows) * record_size, error)) return false;
  // The caller's array stays untouched until every row has passed, so a refused record leaves no
  // half-filled table.
  std::vector<T> scratch(static_cast<size_t>(rows));
  Notes notes;
  for (int row = 0; row < rows; ++row) {
    // Each row gets its own reader over exactly one record. A reader that asks for too much fails
    // on that row instead of running into the next.
    ByteReader r(data + static_cast<size_t>(row) * record_size, static_cast<size_t>(record_size));
    read(r, scratch[row]);
    // The check runs only on a complete read, since the fields of a short one would mean nothing.
    const char* problem = r.ok() ? check(scratch[row]) : "record cut short";
    if (problem) {
      *error = row_error(table, row, problem);
      return false;
    }
    if (!idx_row_used(scratch[row])) notes.push_back(row_error(table, row, "unused, without its name"));
  }
  std::copy(scratch.begin(), scratch.end(), out);
  tell(notes);
  return true;
}

}  // namespace

bool parse_systems_idx(const uint8_t* data, size_t size, SystemInfo* out, std::string* error) {
  return parse_table("SYSTEMS.IDX", data, size, kSystemRows, kSystemInfoSize, out, error,
                     read_system_info, [](const SystemInfo& s) -> const char* {
                       // The name is tested first, and the part count is tested even in a row
                       // without a name, because a count above the array's size would send a walk
                       // past its end.
                       if (const char* problem = texts_problem(s.name)) return problem;
                       // Repairs walk the part list by this count.
                       if (s.part_count > kSystemPartsMax) return "more than 20 parts";
                       return nullptr;
                     });
}

bool parse_power_idx(const uint8_t* data, size_t size, PowerInfo* out, std::string* error) {
  return parse_table("POWER.IDX", data, size, kPowerConsumers, kPowerInfoSize, out, error,
                     read_power_info, [](const PowerInfo& p) -> const char* {
                       return texts_problem(p.name);
                     });
}

bool parse_items_idx(const uint8_t* data, size_t size, ItemInfo* out, std::string* error) {
  return parse_table("ITEMS.IDX", data, size, kItemRows, kItemInfoSize, out, error,
                     read_item_info, [](const ItemInfo& i) -> const char* {
                       // Three texts are checked in field order, so a row with several faults
                       // reports the first of them.
                       if (const char* problem = texts_problem(i.name, i.technology, i.system_text))
                         return problem;
                       // The stores index their bays by it.
                       if (i.storage_location > kStorageLocationMax) return "bad storage location";
                       return nullptr;
                     });
}

bool parse_weapons_idx(const uint8_t* data, size_t size, WeaponInfo* out, std::string* error) {
  return parse_table("WEAPONS.IDX", data, size, kWeaponRows, kWeaponInfoSize, out, error,
                     read_weapon_info, [](const WeaponInfo& w) -> const char* {
                       return texts_problem(w.name, w.guidance, w.energy_blast);
                     });
}

bool parse_planet_idx(const uint8_t* data, size_t size, PlanetInfo* out, std::string* error) {
  return parse_table("PLANET.IDX", data, size, kLocations, kPlanetInfoSize, out, error,
                     read_planet_info, [](const PlanetInfo& p) -> const char* {
                       if (const char* problem =
                               texts_problem(p.name, p.system_name, p.starstation, p.starbase, p.class_level))
                         return problem;
                       // The letters, figures and star system are a location's: an unused row
                       // has none to check.
                       if (!idx_row_used(p)) return nullptr;
                       // From here on the row has a name. Its star system need only be present at
                       // this point; load_databases later checks that it names a row of the star
                       // table.
                       if (!p.system_name[0]) return "a location without its star system";
                       if (!one_of(p.type, "BGMW") || !one_of(p.weather, "CMV") || !one_of(p.temperature, "CHT"))
                         return "a type, weather or temperature letter the info screen does not know";
                       // Both values are unsigned bytes, so an upper bound is enough.
                       if (p.lifeforms > 100 || p.minerals > 100) return "a percentage above 100";
                       if (p.legality > 1) return "a legality other than 0 or 1";
                       // Accepts positions on a 640 by 480 screen, counted from 0: x of 639 passes
                       // and 640 is refused.
                       if (p.chart_x < 0 || p.chart_x > 639 || p.chart_y < 0 || p.chart_y > 479)
                         return "a chart position off the screen";
                       return nullptr;
                     });
}

bool parse_star_idx(const uint8_t* data, size_t size, StarInfo* out, std::string* error) {
  return parse_table("STAR.IDX", data, size, kStarRows, kStarInfoSize, out, error,
                     read_star_info, [](const StarInfo& s) -> const char* {
                       return texts_problem(s.name, s.species, s.alliance, s.location, s.chart_name);
                     });
}

// Works in two passes so that the tree receives nothing from a record that turns out to be
// damaged. An empty record succeeds with no entries. The caller must pass a valid tree; only the
// error string may be null.
bool parse_navdata(const char* block, size_t size, NameTree* tree, std::string* error) {
  if (zeros_error("NAVDATA.IDX", block, size, error)) return false;
  // First check that every entry, with its NUL and both id bytes, lies inside the record. An
  // entry whose name is empty is taken as it stands.
  Notes notes;
  for (size_t pos = 0; pos < size;) {
    const void* nul = std::memchr(block + pos, 0, size - pos);
    size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - block) : size;
    // Three bytes must remain from the NUL on: the NUL itself and the two id bytes. With a
    // three-letter name at 0, end is 3, so a record of 6 bytes fits and one of 5 is refused.
    if (!nul || size - end < 3) {
      if (error) {
        char text[128];
        std::snprintf(text, sizeof text, "NAVDATA.IDX: entry at %zu runs past the record of %zu bytes",
                      pos, size);
        *error = text;
      }
      return false;
    }
    if (end == pos) notes.push_back("NAVDATA.IDX: entry at " + std::to_string(pos) + " has no name");
    pos = end + 3;
  }
  // The first pass proved that each name has its NUL and id inside the record, which is what makes
  // the unbounded strlen and the two reads behind it valid.
  for (size_t pos = 0; pos < size;) {
    const char* name = block + pos;
    size_t end = pos + std::strlen(name);
    // The id is stored low byte first: bytes 2 and 1 give 2 + 256 = 258. The casts to unsigned
    // keep a byte of 128 or more from being sign-extended into the high half.
    uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(block[end + 1]) |
                                        static_cast<uint8_t>(block[end + 2]) << 8);
    tree->Insert(name, id);
    pos = end + 3;
  }
  tell(notes);
  return true;
}

// Fills the table with pointers into the block and copies no text, so the block must outlive the
// table. Rows are collected aside and handed over only when all of them are complete.
bool parse_messages(const char* block, size_t size, MessageInfo* table, std::string* error) {
  if (zeros_error("MESSAGE.IDX", block, size, error)) return false;
  std::vector<MessageInfo> rows(kMessageRows);
  size_t pos = 0;
  for (int row = 0; row < kMessageRows; ++row) {
    const char* texts[2] = {};
    for (const char*& t : texts) {
      // The position may equal the size once the last string has been taken. The test then yields
      // null, so a record that ends early is reported with its row.
      const void* nul = pos < size ? std::memchr(block + pos, 0, size - pos) : nullptr;
      if (!nul) {
        if (error) {
          char text[128];
          std::snprintf(text, sizeof text,
                        "MESSAGE.IDX: record of %zu bytes ends in row %d of %d", size, row,
                        kMessageRows);
          *error = text;
        }
        return false;
      }
      t = block + pos;
      // Steps over the NUL to the start of the next string.
      pos = static_cast<size_t>(static_cast<const char*>(nul) - block) + 1;
    }
    rows[row].voice = texts[0];
    rows[row].text = texts[1];
  }
  std::copy(rows.begin(), rows.end(), table);
  // The table is its first rows: whatever follows them is not read.
  if (pos < size)
    tell({"MESSAGE.IDX: " + std::to_string(size - pos) + " bytes behind row " +
          std::to_string(kMessageRows - 1) + " are not read"});
  return true;
}

// ---- loading ----

namespace {

// When set, replaces the resource library as the origin of every record loaded here.
IdxRecordSource g_record_source = nullptr;

// Remembered by load_databases, so that fetching and the message about a missing record refer to
// the same library.
int g_load_library = 0;

bool fetch(const char* record_name, std::vector<uint8_t>* out) {
  return g_record_source ? g_record_source(g_load_library, record_name, out)
                         : idx_fetch_record(g_load_library, record_name, out);
}

// Why a record was not found: the library the databases are read from lacks it.
std::string missing_record(const char* record_name) {
  return std::string(record_name) + " is not a record of " + idx_library_name(g_load_library);
}

// Compares exactly, including upper and lower case, and needs the star table to be loaded already.
bool star_named(const char* name) {
  for (int s = 0; s < kStarRows; ++s)
    if (std::strcmp(g_star_idx[s].name, name) == 0) return true;
  return false;
}

// Writes the detailed reason to the console before the internal error, which does not return, so
// code after a call may rely on the record being there.
[[noreturn]] void unable_to_access(const char* table, const std::string& reason) {
  if (!reason.empty()) i_report("%s\n", reason.c_str());
  std::string message = std::string("unable to access ") + table;
  log_internal_error(message.c_str());
}

// A record that is there but does not read as its table is damaged, not out of reach.
[[noreturn]] void damaged(const char* table, const std::string& reason) {
  i_report("%s\n", reason.c_str());
  log_internal_error((std::string(table) + " is damaged").c_str());
}

// Loads one fixed-size table. The global is set only after a successful parse, so other code sees
// either null or a fully checked table. A table already loaded is left alone, even if the library
// has changed since.
template <class T, class Parse>
int16_t load_table(T*& global, const char* table, const char* record_name, int rows,
                   Parse parse) {
  if (global) return 0;
  std::vector<uint8_t> record;
  if (!fetch(record_name, &record)) unable_to_access(table, missing_record(record_name));
  T* loaded = new (std::nothrow) T[static_cast<size_t>(rows)];
  if (!loaded) log_internal_error("out of memory");
  std::string error;
  if (!parse(record.data(), record.size(), loaded, &error)) {
    delete[] loaded;
    damaged(table, error);
  }
  global = loaded;
  return 0;
}

// A copy of the whole record, kept for the texts that point into it.
char* copy_block(const std::vector<uint8_t>& record) {
  // The extra byte holds a final NUL and also gives an empty record a real, non-null block. The
  // parsers receive the record's own size, so this byte is never counted as data.
  char* block = new (std::nothrow) char[record.size() + 1];
  if (!block) log_internal_error("out of memory");
  if (!record.empty()) std::memcpy(block, record.data(), record.size());
  block[record.size()] = 0;
  return block;
}

int16_t load_navdata() {
  // The tree pointer doubles as the mark that navigation data is loaded.
  if (g_navdata_names) return 0;
  std::vector<uint8_t> record;
  if (!fetch("navdata.idx", &record))
    unable_to_access("NAVDATA.IDX", missing_record("navdata.idx"));
  char* block = copy_block(record);
  NameTree* tree = new (std::nothrow) NameTree();
  if (!tree) log_internal_error("out of memory");
  std::string error;
  // Tree and block are released before the error is raised, and neither global has been set by
  // then.
  if (!parse_navdata(block, record.size(), tree, &error)) {
    delete tree;
    delete[] block;
    damaged("NAVDATA.IDX", error);
  }
  g_navdata_block = block;
  g_navdata_names = tree;
  return 0;
}

int16_t load_messages() {
  // The message table is static and cannot be null, so the block shows whether it has been filled.
  if (g_message_block) return 0;
  std::vector<uint8_t> record;
  if (!fetch("message.idx", &record))
    unable_to_access("MESSAGE.IDX", missing_record("message.idx"));
  char* block = copy_block(record);
  std::string error;
  if (!parse_messages(block, record.size(), g_message_table, &error)) {
    delete[] block;
    damaged("MESSAGE.IDX", error);
  }
  g_message_block = block;
  return 0;
}

}  // namespace

// Takes effect at the next fetch. To supply records for a load it must be installed before
// load_databases; passing null goes back to the library.
void set_idx_record_source(IdxRecordSource source) { g_record_source = source; }

void set_idx_note_sink(IdxNoteFn sink) { g_note_sink = sink; }

// Loads each table not yet present and returns 0 on success. Missing or damaged records do not
// come back as a result, since they end in log_internal_error. A second call without
// free_databases keeps the loaded tables but repeats the check of star systems.
int16_t load_databases(int library) {
  g_load_library = library;
  int16_t result = 0;
  if ((result = load_table(g_systems_idx, "SYSTEMS.IDX", "systems.idx", kSystemRows,
                           parse_systems_idx)))
    return result;
  if ((result = load_table(g_power_idx, "POWER.IDX", "power.idx", kPowerConsumers, parse_power_idx)))
    return result;
  if ((result = load_table(g_items_idx, "ITEMS.IDX", "items.idx", kItemRows, parse_items_idx)))
    return result;
  if ((result = load_table(g_weapons_idx, "WEAPONS.IDX", "weapons.idx", kWeaponRows,
                           parse_weapons_idx)))
    return result;
  if ((result = load_table(g_planet_idx, "PLANET.IDX", "planet.idx", kLocations,
                           parse_planet_idx)))
    return result;
  // Has to follow the planet table and precede the loop below, which compares the two.
  if ((result = load_table(g_star_idx, "STAR.IDX", "star.idx", kStarRows, parse_star_idx)))
    return result;
  // The charts and the markets find a location's star system by its name.
  for (int p = 0; p < kLocations; ++p)
    if (idx_row_used(g_planet_idx[p]) && !star_named(g_planet_idx[p].system_name))
      damaged("PLANET.IDX", row_error("PLANET.IDX", p, "its star system is no row of STAR.IDX"));
  if ((result = load_navdata())) return result;
  return load_messages();
}

// Frees everything and resets each pointer to null, which lets load_databases start afresh.
// Calling it twice, or before any load, is harmless because deleting null does nothing. Pointers
// to rows or texts kept elsewhere become invalid.
void free_databases() {
  // The rows are cleared before their block is deleted, so none is left pointing to freed text.
  for (MessageInfo& m : g_message_table) m = MessageInfo{};
  delete[] g_message_block;
  g_message_block = nullptr;
  // The tree goes before the block its names were read from, so the names still exist while it is
  // destroyed.
  delete g_navdata_names;
  g_navdata_names = nullptr;
  delete[] g_navdata_block;
  g_navdata_block = nullptr;
  delete[] g_star_idx;
  g_star_idx = nullptr;
  delete[] g_planet_idx;
  g_planet_idx = nullptr;
  delete[] g_weapons_idx;
  g_weapons_idx = nullptr;
  delete[] g_items_idx;
  g_items_idx = nullptr;
  delete[] g_power_idx;
  g_power_idx = nullptr;
  delete[] g_systems_idx;
  g_systems_idx = nullptr;
}

namespace {

// A stand-in for each row, written when it is first asked for.
using StandIn = char[16];

template <class Row, size_t Rows>
const char* shown_name(const Row* table, int row, const char* word, StandIn (&stand_ins)[Rows]) {
  // An unloaded table or an index out of range gives an empty string, so callers can print the
  // result without a null check.
  if (!table || row < 0 || row >= static_cast<int>(Rows)) return "";
  if (idx_row_used(table[row])) return table[row].name;
  // Row 12 of the consumers becomes "CONSUMER 12", 11 characters plus the NUL in a buffer of 16.
  // Anything longer would be cut, not overrun.
  std::snprintf(stand_ins[row], sizeof stand_ins[row], "%s %d", word, row);
  return stand_ins[row];
}

StandIn g_system_stand_ins[kSystemRows];
StandIn g_consumer_stand_ins[kPowerConsumers];
StandIn g_item_stand_ins[kItemRows];
StandIn g_weapon_stand_ins[kWeaponRows];

}  // namespace

const char* idx_system_name(int type) { return shown_name(g_systems_idx, type, "SYSTEM", g_system_stand_ins); }
const char* idx_consumer_name(int consumer) {
  return shown_name(g_power_idx, consumer, "CONSUMER", g_consumer_stand_ins);
}
const char* idx_item_name(int code) { return shown_name(g_items_idx, code, "ITEM", g_item_stand_ins); }
const char* idx_weapon_name(int weapon) { return shown_name(g_weapons_idx, weapon, "WEAPON", g_weapon_stand_ins); }

// The tables are global, not part of the ship object, so every PlayerShip shares them and freeing
// them through one removes them for all.
int16_t PlayerShip::LoadDatabases(int library) { return load_databases(library); }

void PlayerShip::FreeDatabases() { free_databases(); }
