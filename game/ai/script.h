// Mission scripts: the record format every scripted object carries, the table that sizes and
// names its records (shared with the data builder's assembler), the walkers, the object ids
// and script flags, and the interpreter that runs one handler.
//
// A script is read in place and never trusted: each record is looked at through a view of the
// object's bytes, a field is read only when its whole record fits, and every length that would
// move a walk backwards or out of the script ends the walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// ---- records ----

constexpr uint8_t kScriptStart = 5;          // start record
constexpr uint8_t kScriptStartEnd = 6;       // end of the start orders
constexpr uint8_t kScriptFilter = 18;        // scenario filter
constexpr uint8_t kScriptJoin = 43;          // join prefix before a filter
constexpr uint8_t kScriptSkipIfFalse = 0x84;
constexpr uint8_t kScriptSkipIfTrue = 0x85;
constexpr uint8_t kScriptSkip = 138;
constexpr uint8_t kScriptReturn = 137;
constexpr uint8_t kScriptEnd = 0xC3;
constexpr uint8_t kScriptLaunch = 61;
constexpr int kScriptConditionBytes = 8;

// How a record's size is found.
enum class ScriptSize : uint8_t {
  kNone,     // no size: a walk ends at it
  kFixed,    // `size` bytes
  kCounted,  // `size` + `per_item` x (int16 at `count_at`); a negative count has no size
  kStart,    // the start record: by its kind byte at 5
};

// One opcode of the table. `fields` spells the bytes after the opcode for the assembler:
// i int16 object id, w int16 number, b byte, d int32, t int16 mission text, z a zero byte,
// H int16 handler length, B int16 block length, K int16 skip length, S an int16 count of
// {int16 count, int16 item} pairs, L an int16 count of int16 values; the detection lists
// and the start record are spelled by the assembler itself.
struct ScriptOpcode {
  ScriptSize rule = ScriptSize::kNone;
  uint8_t size = 0;
  uint8_t count_at = 0;
  uint8_t per_item = 0;
  bool action = false;
  const char* name = nullptr;  // the log name; null none
  const char* fields = nullptr;
};
const ScriptOpcode& script_opcode(uint8_t opcode);

// The start record's size by its kind byte (1 for an unknown kind).
int script_start_size(uint8_t kind);

// Little-endian reads of a record's fields.
inline int16_t script_i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline uint16_t script_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int32_t script_i32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// One object's script: its bytes and their count (the end byte included when it has one).
// Records are named by their offset; -1 is none.
struct ScriptView {
  const uint8_t* start = nullptr;
  int32_t size = 0;
  bool valid(int32_t at) const { return start && at >= 0 && at < size; }
};
ScriptView script_view(const DynamicObject* object);

// The size of the record at `at`, or 0 when it has none or does not fit in the script.
int script_record_size(const ScriptView& s, int32_t at);
// The record after the one at `at`; -1 when the record has no size or does not fit, and at
// the end of the script.
int32_t script_record_next(const ScriptView& s, int32_t at);
// script_record_next, except that a skip record moves on by its count (forward only).
int32_t script_advance(const DynamicObject* object, const ScriptView& s, int32_t at);
// 1 when the record at `at` is an action.
int script_is_action(const ScriptView& s, int32_t at);
// The log name of the action at `at` into the buffer (the launch record formatted, "(%d)"
// for one without a name); returns the buffer.
constexpr size_t kScriptNameMax = 96;
const char* script_opcode_name(const ScriptView& s, int32_t at, char (&buffer)[kScriptNameMax]);

// The first scenario filter of a script, or -1.
int32_t script_find_first_filter(const ScriptView& s);
// The handler walk: the next handler header after the record at `at` (at a filter: the first
// header of the first block entered), or -1.
int32_t script_next_handler(const ScriptView& s, int32_t at);
// The first handler of the object's script, or -1.
int32_t script_first_handler(const DynamicObject* object);

// ---- object ids ----

constexpr int16_t kScriptIdSelf = 4096;
constexpr int16_t kScriptIdAny = 4097;
constexpr int16_t kScriptIdOwnCraft = 4098;
constexpr int16_t kScriptIdHome = 4112;
constexpr int16_t kScriptIdLeader = 4113;
constexpr int16_t kScriptIdTarget = 4114;
constexpr int16_t kScriptIdSpecial = 4115;
constexpr int16_t kScriptIdDisabled = 4116;
constexpr int16_t kScriptIdDistress = 4117;
constexpr int kScriptIdAnyKiller = 4097;

SpaceObject* script_resolve_id(DynamicObject* object, int id);
DynamicObject* script_resolve_dynamic(DynamicObject* object, int id);
bool script_id_matches(const DynamicObject* viewer, const SpaceObject* candidate, int id);

// ---- script flags (g_script_flags of ai.h, ids 2048-4095) ----

constexpr uint16_t kFlagPresent = 1;
constexpr uint16_t kFlagDestroyed = 2;
constexpr uint16_t kFlagDistress = 4;
constexpr uint16_t kFlagDisabled = 8;
constexpr uint16_t kFlagSpare = 16;
constexpr uint16_t kFlagDocked = 32;
constexpr uint16_t kFlagUser1 = 64;  // flag1; flag n is kFlagUser1 << (n - 1)
constexpr int kScriptUserFlags = 9;

void script_flag_set(uint16_t bits, int id);
void script_flag_clear(uint16_t bits, int id);
int script_flag_test(uint16_t bits, int id);
void script_object_flag_set(uint16_t bits, DynamicObject* object, int id);
void script_object_flag_clear(uint16_t bits, DynamicObject* object, int id);
int script_object_flag_test(uint16_t bits, DynamicObject* object, int id);

// ---- the interpreter ----

// A handler run ends after this many records.
constexpr int kScriptHandlerRecords = 4096;
// The condition of the conditional record at `at` (false for a code above 30).
bool script_condition(DynamicObject* object, const ScriptView& s, int32_t at);
// Runs the object's handler whose header is at `header`.
void script_run_handler(DynamicObject* object, int32_t header);

// ---- events ----

// One event from outside runs at most this many records over all the handlers it reaches
// (signals and further events included); the budget left, counted down by the interpreter.
constexpr int32_t kScriptEventRecords = 100000;
extern int32_t g_script_record_budget;
// Signals that signal at once nest at most this deep; deeper ones are dropped. Events raised
// by handlers (a removal that removes again) nest at most kScriptEventDepth deep.
constexpr int kScriptSignalDepth = 8;
constexpr int kScriptEventDepth = 32;
// Arms the detection handler at the offset again (fired 28 and 30 become 27 and 29); nothing
// unless the handler walk finds a header there.
void script_reenable_handler(DynamicObject* object, int offset);
// 1 when the region holds nothing hostile to the object, or that the object is hostile to.
bool region_is_clear_for(RegionRecord* region, DynamicObject* object);

// The detection context: the detector whose handler runs and its header's offset (the
// detected object is g_script_special of ai.h).
extern DynamicObject* g_script_detector;
extern int32_t g_script_handler_offset;

// The two order setters of the scripts.
void object_order_sar(DynamicObject* object, int n, int8_t v);
void object_order_capture(DynamicObject* object, SpaceObject* target);

// The tow's mode (0-2) and after code (0-3) by the bytes of a tow record.
struct ScriptTowCodes {
  int mode;
  int after;
};
ScriptTowCodes script_tow_codes(uint8_t mode_byte, uint8_t after_byte);

// The medals' names, 0-7.
constexpr int kMedals = 8;
const char* medal_name(int medal);

// ---- mission texts ----

// The text of entry `index` of the current mission's texts ("" for none); loads them first.
const char* mission_text(int index);
// Loads the texts of the commander's scenario and mission (a missing or broken file ends the
// program); mission_texts_free lets them go.
void mission_texts_load();
void mission_texts_free();
// The texts of one language from a file's bytes: false, with what is wrong in *fault when
// given, when the table, an offset or a text lies outside them, a text is not as long as its
// length says or holds a control character, or a count of 0 comes with bytes after it (entry
// 0, empty, is always written). Entry 0 stays null.
bool mission_texts_parse(const uint8_t* data, size_t size, int language, std::string* fault = nullptr);
// Entries of the loaded table (0 when none is loaded).
int mission_text_count();
