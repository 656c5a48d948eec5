// The mission file: the autogen records of the regions, the encounter lists of the navigation
// items, the timed events, and per region the mission objects with their scripts.
//
// Every open checks the whole file before anything is taken from it: section offsets, counts
// and strings inside the file, region, navigation and class indices in range, and each script
// walkable the way the interpreter walks it. A damaged file ends the program the way a
// missing one does.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "raster/fixmath.h"
#include "shell/language.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/data_cursor.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

namespace {

// These two numbers pick the debug log channel. The first takes file faults and the debris
// heading, the second the line for each navigation item and its encounters.
constexpr int kMissionLogOpen = 1;
constexpr int kMissionLogDebris = 2;
// This stands for "no number" in the player's scenario and mission fields; file_number turns it
// into 0.
constexpr int kNoneNumber = 999;
constexpr int kLastFileNumber = 99;
constexpr size_t kHeaderBytes = 12;
// load_zones must consume exactly this much per record: two 32-bit words, four 16-bit words, three
// raw bytes, one byte and a last 16-bit word, 4+4+2+2+2+2+3+1+2 = 22. Change the reader and this
// constant together, or the check passes over a different span than the load reads.
constexpr size_t kZoneFileBytes = 22;
constexpr size_t kEncounterFileBytes = 12;
constexpr size_t kTimedEntryBytes = 8;
constexpr size_t kObjectFixedBytes = 2 + 5 * 2 + 2 + 4 + 1 + 2 + 3 + 2;  // with five empty strings
constexpr int kStringsPerObject = 5;
constexpr int8_t kFullyCloaked = 127;
constexpr uint8_t kMissionCloaked = 1;
constexpr int kMaxScriptBytes = 32766;  // its length and the end byte fit the int16 length

// The text token shown when a file is refused. mission_open sets it before it reads anything, so
// the check and the later loads report under the caller's token.
const char* g_fault_token = "SCRIPT_BAD_MISSION";
constexpr const char* kMissing = "missing";
// While this is set, mission_open reads these bytes in place of the library entry.
const uint8_t* g_source_data = nullptr;
size_t g_source_size = 0;

// Does not return, so the checks and loaders carry on after a failed test without an error path of
// their own. A missing file is reported without a detail text; other faults pass their message on.
[[noreturn]] void mission_fault(const char* file, const char* message) {
  if (FILE* log = gfx_debug_log(kMissionLogOpen)) i_fprintf(log, "Mission file %s: %s\n", file, message);
  world_record_refused(translate(g_fault_token), file, std::strcmp(message, kMissing) == 0 ? nullptr : message);
}

// A mission file in a buffer of its own, checked whole.
struct MissionBuffer {
  char name[16] = {};
  std::vector<uint8_t> bytes;
  // The cursor is given the raw addresses of the name and the bytes, so the buffer must stay alive
  // and unmoved while a cursor reads from it.
  DataCursor cursor(size_t at = 0) const {
    DataCursor c(name, bytes.data(), bytes.size(), mission_fault);
    c.seek(at);
    return c;
  }
};

// Takes a pointer because 999 is replaced by 0 in the player's own field. A number above 99 also
// gives 0, but the field keeps it. Two digits at most keep the name at twelve characters, which
// fits MissionBuffer::name with its NUL.
int file_number(uint16_t* n) {
  if (*n == kNoneNumber) *n = 0;
  return *n <= kLastFileNumber ? *n : 0;
}

// ---- the check ----

RegionRecord* region_at(int index) { return g_regions && index >= 0 && index < g_region_count ? &g_regions[index] : nullptr; }

// The stored length leaves out the NUL, so an empty string still takes three bytes: two of length
// and one zero. mem_read_string and skip_strings rely on this check and do not repeat it.
void check_string(DataCursor& c) {
  const size_t at = c.pos();
  const int16_t n = c.i16();
  if (n < 0) c.fail("string length %d at byte %zu is negative", n, at);
  const uint8_t* text = c.take(static_cast<size_t>(n) + 1);
  if (text[n] != 0) c.fail("string at byte %zu has no NUL", at);
}

bool script_header_opcode(uint8_t op) { return (op >= 19 && op <= 34) || op == 97; }

// The body of a handler from its header to the next handler: every record whole, the last
// one ending where the next handler begins.
bool handler_body_sound(const ScriptView& s, int32_t header, int32_t next) {
  // The walk must land exactly on the next handler. With a header at 40 and next at 53, records of
  // 8 and 5 bytes pass, while 8 and 6 would end at 54 and fail.
  for (int32_t at = header; at != next;) {
    const int size = script_record_size(s, at);
    if (size == 0 || at + size > next) return false;
    // A header opcode inside the body would mean that the stated length runs over the start of
    // another handler.
    if (at != header && script_header_opcode(s.start[at])) return false;
    at += size;
  }
  return true;
}

// A script as the loader keeps it (its end byte appended): a start record first, start orders
// up to their end record, then blocks of handlers up to the end byte.
const char* script_fault(const std::vector<uint8_t>& bytes) {
  const ScriptView s{bytes.data(), static_cast<int32_t>(bytes.size())};
  // Index of the appended end byte. Jumps may land on it but not beyond it.
  const int32_t end = s.size - 1;
  // The size test comes before the next line because that one reads byte 5, which a shorter record
  // would not hold.
  if (s.start[0] != kScriptStart || script_record_size(s, 0) < 6) return "a script without its start record";
  if (s.start[5] < 8 || s.start[5] > 11) return "a start record of an unknown kind";
  int32_t at = script_record_next(s, 0);
  for (;; at = script_record_next(s, at)) {
    // The end record has to come before the appended end byte, so a list that runs to the end of
    // the script is refused.
    if (at < 0 || at >= end) return "start orders without their end record";
    const uint8_t op = s.start[at];
    if (op == kScriptStartEnd) break;
    if (op < 9 || op > 17 || script_record_size(s, at) == 0) return "a start order the script cannot walk";
  }
  ++at;
  while (at < end) {
    const uint8_t op = s.start[at];
    if (op == kScriptEnd) return nullptr;
    // A join is a single byte with its filter straight after it. Only the join is stepped over
    // here, so the next pass checks the filter like any other.
    if (op == kScriptJoin) {
      if (at + 1 >= end || s.start[at + 1] != kScriptFilter) return "a join without its filter";
      ++at;
      continue;
    }
    if (op == kScriptFilter) {
      if (script_record_size(s, at) == 0) return "a filter cut short";
      // The block length counts from the byte after the opcode and sits at offset 3. A filter at
      // 20 with the value 9 skips to 28, which must lie ahead of the filter and no further than
      // the end byte.
      const int32_t skip_to = at + script_i16(s.start + at + 3) - 1;
      if (skip_to <= at || skip_to > end) return "a filter's block leaves the script";
      // Step over the filter's own five bytes only, not its block, so that the handlers inside the
      // block are checked too.
      at += 5;
      continue;
    }
    if (!script_header_opcode(op) || script_record_size(s, at) == 0) return "a handler the script cannot walk";
    // These two headers carry a total at offset 11 and four counts at 13, 15, 17 and 19. Counts of
    // 2, 0, 1 and 0 need a total of 3. Negative counts are refused first, as they could otherwise
    // cancel out in the sum.
    if ((op == 29 || op == 30)) {
      const uint8_t* p = s.start + at;
      int sum = 0;
      for (int k = 13; k <= 19; k += 2) {
        if (script_i16(p + k) < 0) return "a detection list with a negative count";
        sum += script_i16(p + k);
      }
      if (sum != script_i16(p + 11)) return "a detection list whose counts miss its total";
    }
    // The handler's length also counts from the byte after its opcode: a header at 40 with length
    // 12 puts the next handler at 53.
    const int32_t next = at + 1 + script_i16(s.start + at + 1);
    if (next <= at || next > end || !handler_body_sound(s, at, next)) return "a handler whose length does not fit its records";
    at = next;
  }
  return nullptr;
}

// Walks the records in the same field order as load_object. A field added to one must be added to
// the other, and to the skip path there.
void check_objects(DataCursor& c) {
  const int n = c.count16("object count", kObjectFixedBytes);
  for (int i = 0; i < n; ++i) {
    const size_t record = c.pos();
    c.u16();
    for (int k = 0; k < kStringsPerObject; ++k) check_string(c);
    // Shield and armour percentages, four integrity bytes and the cloak byte. Their values are not
    // range-checked here.
    c.take(2 + 4 + 1);
    const uint16_t type = c.u16();
    // Class 0 is refused as well as those past the table, so load_object can hand the number
    // straight to dynamic_init.
    if (type == 0 || type >= g_class_record_count) c.fail("object at byte %zu has class %u outside the table", record, type);
    const uint8_t side = c.u8();
    const uint8_t caste = c.u8();
    if (side >= kRaces || caste >= kCastes) c.fail("object at byte %zu has race %u caste %u", record, side, caste);
    c.u8();
    const uint16_t length = c.u16();
    if (length == 0 || length > kMaxScriptBytes) c.fail("object at byte %zu has a script of %u bytes", record, length);
    const uint8_t* p = c.take(length);
    std::vector<uint8_t> script(p, p + length);
    // The file leaves out the end byte. It is added here as load_object adds it, so the check sees
    // the same bytes that the object will keep.
    script.push_back(kScriptEnd);
    if (const char* fault = script_fault(script)) c.fail("object at byte %zu: %s", record, fault);
  }
}

// Covers two lists that lie back to back: the autogen records, led by a count, then the encounter
// lists, ended by a negative id. The second has no offset of its own in the header, so its place
// depends on the first being walked exactly.
void check_zones(DataCursor& c) {
  const int regions = c.u16();
  for (int i = 0; i < regions; ++i) {
    const size_t at = c.pos();
    if (!region_at(c.i16())) c.fail("autogen entry at byte %zu names no region", at);
    const uint16_t z = c.u16();
    c.take(size_t{z} * kZoneFileBytes);
  }
  for (;;) {
    const size_t at = c.pos();
    const int16_t id = c.i16();
    if (id < 0) break;
    RegionRecord* r = region_at(c.i16());
    // Navigation ids run on across regions, so the item's index is the id less the region's first
    // one. With a first id of 40 and five items, 40 to 44 pass.
    if (!r || id - r->first_location_id < 0 || id - r->first_location_id >= r->nav_count)
      c.fail("debris entry at byte %zu names no navigation item of its region", at);
    const int d = c.count16("encounter count", kEncounterFileBytes);
    c.take(static_cast<size_t>(d) * kEncounterFileBytes);
  }
}

void check_timed_events(DataCursor& c) {
  const int groups = c.u16();
  for (int g = 0; g < groups; ++g) {
    c.u16();
    const uint16_t k = c.u16();
    c.take(size_t{k} * kTimedEntryBytes);
  }
}

constexpr size_t kStepFieldBytes = 10 * 4;

void check_steps(DataCursor& c) {
  const size_t at = c.pos();
  // Read as unsigned, a negative count becomes a huge one and fails the next test.
  const auto n = static_cast<uint32_t>(c.i32());
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 80 bytes
  // left at most two steps pass.
  if (n > c.remaining() / kStepFieldBytes) c.fail("step count %u at byte %zu does not fit the file", n, at);
  for (uint32_t i = 0; i < n; ++i) {
    // Nine words come before the text count, so the six named fields and the minutes that
    // mission_steps_read takes must add up to nine.
    c.take(kStepFieldBytes - 4);
    const size_t count_at = c.pos();
    const int32_t texts = c.i32();
    if (texts < 0 || static_cast<size_t>(texts) > c.remaining() / 2)
      c.fail("step text count %d at byte %zu does not fit the file", texts, count_at);
    c.take(static_cast<size_t>(texts) * 2);
  }
}

// Each section gets its own cursor, so their order in the file does not matter. Every region's
// object list is checked, even when the caller wants only one region, which lets the loaders index
// without further tests.
void check_file(const MissionBuffer& m) {
  DataCursor c = m.cursor();
  const uint32_t zones = static_cast<uint32_t>(c.i32());
  const uint32_t timed = static_cast<uint32_t>(c.i32());
  const uint32_t steps = static_cast<uint32_t>(c.i32());
  if (zones < kHeaderBytes || timed < kHeaderBytes || steps > m.bytes.size())
    c.fail("section offsets %u, %u, %u outside the file", zones, timed, steps);
  std::vector<uint32_t> lists(static_cast<size_t>(std::max(g_region_count, 0)));
  for (uint32_t& offset : lists) offset = static_cast<uint32_t>(c.i32());
  DataCursor z = m.cursor(zones);
  check_zones(z);
  DataCursor t = m.cursor(timed);
  check_timed_events(t);
  DataCursor st = m.cursor(steps);
  check_steps(st);
  for (uint32_t offset : lists) {
    // Offset 0 means that the region has no mission objects.
    if (offset == 0) continue;
    if (offset < kHeaderBytes) c.fail("object list offset %u inside the header", offset);
    DataCursor o = m.cursor(offset);
    check_objects(o);
  }
}

// Finds, copies and checks the file for the current scenario and mission. Scenario 3, mission 12
// gives VORK0312.MIS; with no player ship both numbers fall to 0. The token must be one that suits
// the caller's error message.
MissionBuffer mission_open(const char* fault_token) {
  g_fault_token = fault_token;
  MissionBuffer m;
  uint16_t none = kNoneNumber;
  uint16_t* scenario = g_player_ship ? &g_player_ship->scenario : &none;
  uint16_t* mission = g_player_ship ? &g_player_ship->mission : &none;
  std::snprintf(m.name, sizeof m.name, "VORK%02d%02d.MIS", file_number(scenario), file_number(mission));
  if (g_source_data) {
    m.bytes.assign(g_source_data, g_source_data + g_source_size);
  } else {
    MfsSlot* slot = MfsFindEntry(kWorldLibrary, m.name);
    const uint8_t* data = slot ? DerefLink(kWorldLibrary, slot) : nullptr;
    if (!data) mission_fault(m.name, kMissing);
    m.bytes.assign(data, data + slot->size);
  }
  check_file(m);
  return m;
}

// ---- the loads ----

char* mem_read_string(DataCursor& c) {
  const int16_t n = c.i16();
  const uint8_t* text = c.take(static_cast<size_t>(n) + 1);
  if (n == 0) return nullptr;
  char* s = new char[static_cast<size_t>(n) + 1];
  std::memcpy(s, text, static_cast<size_t>(n) + 1);
  return s;
}

void skip_strings(DataCursor& c) {
  for (int k = 0; k < kStringsPerObject; ++k) c.take(static_cast<size_t>(c.i16()) + 1);
}

// Turns a percentage from the file into points: 50 of a full 200 gives 100.
int16_t percent_of(int16_t full, uint8_t percent) { return static_cast<int16_t>(fixed_muldiv(full, percent, 100)); }

void load_object(RegionRecord* region, DataCursor& c) {
  const uint16_t id = c.u16();
  // An object already in the region under this id is kept as it is, so loading again adds no
  // duplicate. Its record must still be consumed to the last byte, or the next one would be read
  // from the wrong place.
  if (region_has_mission_object(region, id)) {
    skip_strings(c);
    c.take(2 + 4 + 1 + 2 + 3);
    c.take(c.u16());
    return;
  }
  // Owned here until the object is linked: a class the world refuses ends the load through
  // the exit, which a hook may turn into an unwinding.
  std::unique_ptr<char[]> texts[kStringsPerObject];
  for (auto& t : texts) t.reset(mem_read_string(c));
  const uint8_t shield = c.u8();
  const uint8_t armour = c.u8();
  const uint8_t* integrity = c.take(4);
  const uint8_t cloaked = c.u8();
  const uint16_t type = c.u16();
  const uint8_t side = c.u8();
  const uint8_t caste = c.u8();
  c.u8();
  const uint16_t length = c.u16();
  const uint8_t* script = c.take(length);

  // Holds the new object until the region takes it, and frees it if the load unwinds before then.
  struct Pending {
    DynamicObject* o = new DynamicObject;
    ~Pending() {
      if (!o) return;
      dynamic_free(o);
      delete o;
    }
  } pending;
  DynamicObject* o = pending.o;
  // Must come before the fields below: the percentages need the object's shield and armour
  // maximums, and the file's race, caste and condition are to have the last word.
  dynamic_init(o, region, type, nullptr);
  o->race = side;
  o->caste = caste;
  object_set_ids(o, id, 0);
  // Model file, pilot, display name and the two further texts.
  constexpr int kSlots[kStringsPerObject] = {kScriptModelFile, kScriptPortrait, kScriptDisplayName, 2, 3};
  for (int k = 0; k < kStringsPerObject; ++k) {
    delete[] o->script_text[kSlots[k]];
    // Ownership of the text passes to the object here, after the text that was in the slot is
    // freed.
    o->script_text[kSlots[k]] = texts[k].release();
  }
  char* buffer = new char[size_t{length} + 1];
  std::memcpy(buffer, script, length);
  buffer[length] = static_cast<char>(kScriptEnd);
  delete[] o->script_text[kScriptBuffer];
  o->script_text[kScriptBuffer] = buffer;
  // The stored length leaves out the end byte, so the buffer is one byte longer than it says.
  o->script_length = static_cast<int16_t>(length);
  o->shield = percent_of(o->shield_max, shield);
  o->armour = percent_of(o->armour_max, armour);
  o->integrity_drive = static_cast<int8_t>(integrity[0]);
  o->integrity_530 = static_cast<int8_t>(integrity[1]);
  o->integrity_531 = static_cast<int8_t>(integrity[2]);
  o->integrity_532 = static_cast<int8_t>(integrity[3]);
  o->cloak_flags = cloaked ? kMissionCloaked : 0;
  if (cloaked) o->cloak_level = kFullyCloaked;
  o->flags |= kObjectFlagScripted;
  // Let go before linking, so that the destructor does not free an object that the region's list
  // now holds.
  pending.o = nullptr;
  region_add_object(region, o, nullptr);
}

// The autogen arrays of the regions, owned here and replaced by the next load.
std::vector<std::vector<MissionZone>> g_zone_arrays;

void load_zones(DataCursor& c) {
  g_zone_arrays.resize(static_cast<size_t>(std::max(g_region_count, 0)));
  const int regions = c.u16();
  for (int i = 0; i < regions; ++i) {
    const int16_t index = c.i16();
    RegionRecord* r = region_at(index);
    const uint16_t z = c.u16();
    r->zone_count = static_cast<int16_t>(z);
    // The zones pointer is left untouched for a count of 0, so readers must go by zone_count.
    if (z == 0) continue;
    std::vector<MissionZone>& zones = g_zone_arrays[static_cast<size_t>(index)];
    zones.assign(z, MissionZone{});
    for (MissionZone& m : zones) {
      m.interval_minutes = c.i32();
      m.word_4 = c.i32();
      m.wing_probability = c.u16();
      m.region_index = static_cast<uint16_t>(index);
      m.race_kind = c.u16();
      m.caste_kind = c.u16();
      m.class_id = c.u16();
      // Copied raw, without giving the three bytes a meaning.
      std::memcpy(m.bytes_18, c.take(3), 3);
      m.intruder_mask = c.u8();
      m.intruder_probability = c.u16();
    }
    r->zones = zones.data();
  }
}

// Must be handed the cursor just as load_zones left it, since the encounter lists follow directly.
void load_debris(DataCursor& c) {
  if (FILE* log = gfx_debug_log(kMissionLogOpen)) i_fprintf(log, "Reading Debris Field Info\n");
  for (;;) {
    const int16_t id = c.i16();
    if (id < 0) break;
    const int16_t index = c.i16();
    RegionRecord* r = region_at(index);
    NavItem* item = &r->nav_items[id - r->first_location_id];
    const int16_t count = c.i16();
    FILE* log = gfx_debug_log(kMissionLogDebris);
    if (log) i_fprintf(log, "Debris %d,%d,%d,%s\n", index, id, count, item->name1 ? item->name1 : "");
    std::vector<NavEncounter> list(static_cast<size_t>(count));
    for (NavEncounter& e : list) {
      e.chance = c.u16();
      e.race_kind = c.i16();
      e.caste_kind = c.i16();
      e.class_index = c.i16();
      e.reserved = c.i32();
      if (log)
        i_fprintf(log, "Debris %d,%d,%d,%d,%d,%d,%d\n", index, id, e.chance, e.race_kind, e.caste_kind, e.class_index,
                  e.reserved);
    }
    nav_encounters_set(item, list.data(), count);
  }
}

void load_timed_events(DataCursor& c) {
  const int groups = c.u16();
  for (int g = 0; g < groups; ++g) {
    const uint16_t number = c.u16();
    const uint16_t k = c.u16();
    for (int i = 0; i < k; ++i) {
      const auto time = static_cast<int32_t>(static_cast<uint32_t>(c.i32()));
      const auto interval = static_cast<int32_t>(static_cast<uint32_t>(c.i32()));
      // An interval of 0 makes a one-off event and anything else a cyclic one. All entries of a
      // group share its number.
      event_add(interval == 0 ? kEventOneOff : kEventCyclic, nullptr, time, &g_event_queue, interval,
                static_cast<int16_t>(number), 0);
    }
  }
}

}  // namespace

// Passing null goes back to the library. Only the address is kept and the bytes are copied at each
// open, so the caller must keep them valid while they are set.
void mission_file_set_source(const uint8_t* data, size_t size) {
  g_source_data = data;
  g_source_size = data ? size : 0;
}

// A linear walk of the region's list; a null region holds nothing.
bool region_has_mission_object(RegionRecord* region, int id) {
  for (DynamicObject* o = region ? region->objects : nullptr; o; o = static_cast<DynamicObject*>(o->next))
    if (object_id(o) == id) return true;
  return false;
}

void mission_objects_load(RegionRecord* region) {
  // The file is opened and checked before the region is looked at, so a bad file is reported even
  // for a null or unknown region.
  const MissionBuffer m = mission_open("SCRIPT_BAD_MISSION");
  if (!region || region->index < 0 || region->index >= g_region_count) return;
  // The table of object list offsets follows the 12-byte header, four bytes per region: region 2
  // has its entry at byte 20.
  DataCursor header = m.cursor(kHeaderBytes + 4 * static_cast<size_t>(region->index));
  const auto offset = static_cast<uint32_t>(header.i32());
  if (offset == 0) return;
  DataCursor c = m.cursor(offset);
  const int n = c.u16();
  for (int i = 0; i < n; ++i) load_object(region, c);
}

void mission_zones_load() {
  const MissionBuffer m = mission_open("SCRIPT_BAD_ACM");
  DataCursor header = m.cursor();
  const auto zones = static_cast<uint32_t>(header.i32());
  const auto timed = static_cast<uint32_t>(header.i32());
  DataCursor c = m.cursor(zones);
  // These two calls share one cursor and must stay in this order. The timed events have their own
  // offset.
  load_zones(c);
  load_debris(c);
  DataCursor t = m.cursor(timed);
  load_timed_events(t);
}

// On success the caller owns the array and each step's texts, all made with new[]. The out pointer
// is cleared first, so it stays null when there are no steps or the open does not return normally.
int mission_steps_read(AcmStep** steps) {
  *steps = nullptr;
  const MissionBuffer m = mission_open("SCRIPT_BAD_ACM");
  DataCursor header = m.cursor(8);
  DataCursor c = m.cursor(static_cast<uint32_t>(header.i32()));
  const auto n = static_cast<int>(static_cast<uint32_t>(c.i32()));
  if (n == 0) return 0;
  AcmStep* read = new AcmStep[static_cast<size_t>(n)];
  for (int i = 0; i < n; ++i) {
    AcmStep& step = read[i];
    step.id = c.i32();
    step.theatre_region = c.i32();
    step.start_event = c.i32();
    step.phase1_event = c.i32();
    step.phase2_event = c.i32();
    step.reminder_event = c.i32();
    for (int32_t& minutes : step.minutes) minutes = c.i32();
    step.text_count = c.i32();
    // Texts are allocated only for a positive count, so a step without any has no array to free
    // from here.
    if (step.text_count > 0) {
      step.texts = new uint16_t[static_cast<size_t>(step.text_count)];
      for (int k = 0; k < step.text_count; ++k) step.texts[k] = c.u16();
    }
  }
  *steps = read;
  return n;
}
