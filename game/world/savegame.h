// Save games: the file a game in progress lives in ("save\player%d.sav"), the encodings it is
// made of, and one write/read pair per block. savegame.cpp writes it (save_game), loadgame.cpp
// reads it back (load_game). The loader takes the file as untrusted: every count, length, index
// and reference is checked against the data it has before it is used, and a damaged file ends
// the program through save_format_error (a hook set with world_set_exit_hook sees the exit).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "i32/bytes.h"
#include "raster/fixmath.h"
#include "ship/saveset.h"
#include "world/craft.h"

class SaveReader;
struct HyperspaceAnomaly;
struct CraftRecord;
struct DynamicObject;
struct Mesh;
struct PlacedInstance;
struct RegionRecord;
struct RenderItem;
struct Route;
struct SpaceObject;
struct WaypointPlan;

constexpr const char* kArenaSaveFile = "save\\playerxc.sav";
constexpr int kSaveSlots = 10;      // g_save_slot 0-9 write a file
constexpr int kArenaSaveSlot = 10;  // the arena's prepared file, only read
constexpr int32_t kSaveVersion = 2;
constexpr const char* kSaveVersionText = "2.09";
constexpr uint8_t kSaveHeaderEnd = 0x1A;
// Texts are written with a length byte: longer ones are cut.
constexpr size_t kSaveTextMax = 255;

constexpr const char* kSaveMarkRegions = "\n==== REGIONS ====";
constexpr const char* kSaveMarkRoutes = "\n==== ROUTES ====";
constexpr const char* kSaveMarkContents = "\n==== CONTENTS ====";
constexpr const char* kSaveMarkEvents = "\n==== EVENTS ====";
constexpr const char* kSaveMarkWaypoints = "\n== WAYPOINTS ====";
constexpr const char* kSaveMarkDynamic = "\n==== DYN ====";
constexpr const char* kSaveMarkCraft = "\n==== CRAFT ====";

// The records of a region's contents block.
constexpr uint8_t kSaveRecordDynamic = 'D';
constexpr uint8_t kSaveRecordCraft = 'C';
constexpr uint8_t kSaveContentsEnd = '$';
// Unexpected bytes in a region's records: this many are skipped, the next ends the program.
constexpr int kSaveStrayBytesMax = 16;

// The route block is 200 bytes; the anomaly reference's word after the number is 0.
constexpr int kRouteBlockBytes = 200;
constexpr const char* kSaveFormatError = ".SAV file Format Error";
// Bits of the object flag byte (555) that keep their place in the dynamic block's packed byte
// (bit 1, and kObjectArrived); bit 0 of that byte stands for kObjectPlayerLaunch.
constexpr uint8_t kObjectFlagsKept = 0x06;
// The bits of that byte a load gives back: bit 0 from the craft image (the record's
// initialisation keeps it), the others from the packed byte; bits 4 to 7 are cleared. An own
// craft's image is written with these alone, as the loader keeps it.
constexpr uint8_t kObjectFlagsLoaded = kObjectCollidable | kObjectPlayerLaunch | kObjectFlagsKept;

// The craft image of a save game keeps one pointer: its last contact (the slot at +140), which no
// block holds, and an ejected crew's pod, which leaves from within its wreck, must not meet the
// wreck in the loaded world. The slot holds kImageContactKept with the contact's serial among the
// base objects of the craft's own region (0: none, a shot, or one elsewhere); a file of an earlier
// build holds 0 there, and its craft get their launchers back as contacts (touched_from_owners).
// Every other slot is written as 0, and reading takes none from it (the record keeps what it owns,
// for dynamic_init to release; every other pointer comes from dynamic_init, the blocks and the
// craft extras).
constexpr int kImageTouchedOffset = 140;
constexpr uint32_t kImageContactKept = 0x80000000u;
class SaveImageRefs : public RecordRefs {
 public:
  // Writing: the serial of the craft's contact (0 for none).
  explicit SaveImageRefs(int32_t touched_serial = 0)
      : contact_word_(kImageContactKept | static_cast<uint32_t>(touched_serial)) {}
  uint32_t ref(RefKind kind, int offset, const void*) override {
    return kind == RefKind::kObject && offset == kImageTouchedOffset ? contact_word_ : 0;
  }
  void* resolve(RefKind kind, int offset, uint32_t word, void* current) override {
    if (kind == RefKind::kObject && offset == kImageTouchedOffset) contact_word_ = word;
    return kind == RefKind::kOwned || kind == RefKind::kScriptPointer ? current : nullptr;
  }
  // Read: whether the image keeps the contact, and its serial (0 for none).
  bool contact_kept() const { return (contact_word_ & kImageContactKept) != 0; }
  int32_t touched_serial() const { return static_cast<int32_t>(contact_word_ & ~kImageContactKept); }

 private:
  uint32_t contact_word_;
};

// ---- writing ----

// The byte writer of a save game with its encodings. Before the blocks are written it gives
// the serial numbers (give_serials); a reference to an object that no region holds is written
// as none.
class SaveWriter {
 public:
  ByteWriter& out() { return out_; }
  const std::vector<uint8_t>& data() const { return out_.data(); }

  void u8(uint8_t v) { out_.u8(v); }
  void i8(int8_t v) { out_.i8(v); }
  void u16(uint16_t v) { out_.u16(v); }
  void i16(int16_t v) { out_.i16(v); }
  void u32(uint32_t v) { out_.u32(v); }
  void i32(int32_t v) { out_.i32(v); }
  void vec(const Vec3& v);
  void matrix(const Matrix34& m);
  void bytes(const void* p, size_t n) { out_.bytes(p, n); }
  // A length byte and, when the text is not empty, the text and its NUL; null is empty.
  void string(const char* text);
  void marker(const char* text) { string(text); }
  // int32 serial (0 none) and, for an object, int16 its region index.
  void object(const SpaceObject* object);
  // The object's serial when the region holds it, else 0.
  int32_t serial_in(const SpaceObject* object, const RegionRecord* region) const;
  // int16: 0 none, else the region index + 1.
  void region(const RegionRecord* region);
  // int16 number (0 none) and, for an anomaly, int16 0.
  void anomaly(const HyperspaceAnomaly* anomaly);

  // Walks the region's four lists in iteration order: every item gets the region's index,
  // every base object the next serial from 1, every anomaly the next number from 1.
  void give_serials(RegionRecord* region);

 private:
  struct Serial {
    int16_t region;
    int32_t serial;
  };
  ByteWriter out_;
  std::unordered_map<const SpaceObject*, Serial> serials_;
  std::unordered_map<const HyperspaceAnomaly*, int16_t> anomalies_;
};

void write_save_header(SaveWriter& out);
// The state list of a group node (and of its children when the node keeps theirs).
void write_group_states(SaveWriter& out, const Mesh& node);
void write_region_block(SaveWriter& out, const RegionRecord& region);
void write_route_block(SaveWriter& out, const Route& route);
void write_contents(SaveWriter& out, const RegionRecord& region);
void write_base_block(SaveWriter& out, const SpaceObject& object);
void write_dynamic_block(SaveWriter& out, const DynamicObject& object);
void write_craft_extras(SaveWriter& out, const CraftRecord& craft);
void write_plan_block(SaveWriter& out, const WaypointPlan& plan);
void write_globals(SaveWriter& out);

// The sections of the later subsystems: the route cache (an int16 count and the route
// blocks) and the timed events.
void route_cache_save(SaveWriter& out);
void route_cache_load(SaveReader& in);
void event_queue_save(SaveWriter& out);
void event_queue_load(SaveReader& in);

// The whole file for the world as it stands (serials given first); empty when there is no
// current craft to name.
std::vector<uint8_t> save_game_image();
// What save_game does, with the file put into the set (of g_save_slot) instead of written: false
// when no file is due (no slot 0-9, another slot's set, no current craft).
bool save_game_stage(SaveSet& set);
// The debug log's line for a save game that was not written.
void save_game_failed(const SaveFailure& failure);

// A new commander's world starts afresh: the slot's save game (0-9; others have none) and
// what an unfinished save left of it are deleted.
void save_game_remove(int slot);

// ---- reading ----

// The bounded reader of a save game. Every read is checked: an end inside a block, a count
// that cannot fit the rest of the file, or a value the world cannot take ends the program with
// the format error. Object references wait in a fix-up list until every object is back.
class SaveReader {
 public:
  SaveReader(const uint8_t* data, size_t size);
  ~SaveReader();
  SaveReader(const SaveReader&) = delete;
  SaveReader& operator=(const SaveReader&) = delete;

  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  bool at_end() const { return pos_ == size_; }

  uint8_t u8();
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16();
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  Vec3 vec();
  void matrix(Matrix34* m);
  void bytes(void* p, size_t n);
  // Null for length 0, else a fresh new[] copy of the text.
  std::unique_ptr<char[]> string();
  void skip_marker();
  // A count of entries of `each` bytes that follow; refused when negative or when they
  // cannot fit in the rest of the file.
  int count(int32_t value, size_t each, const char* what);
  // An object reference into the field: null now, filled by resolve_references. A field that
  // holds a DynamicObject takes only one.
  void object(SpaceObject** field);
  void object(DynamicObject** field);
  // The same for a reference known by its serial in the region (0: none).
  void object(SpaceObject** field, const RegionRecord* region, int32_t serial);
  RegionRecord* region();
  // The anomaly of that number among the region's, or null.
  HyperspaceAnomaly* anomaly(const RegionRecord* region);
  // A region index: -1 (when allowed) or one of the regions.
  int16_t region_index(bool none_allowed, const char* what);
  // Bit n: craft slot n was read (a record is linked into a region once).
  uint32_t crafts_read = 0;
  // Bit n: craft slot n was listed though aboard, as a lost craft's wreck once was saved; it
  // leaves its list once the references are resolved (their serials count it).
  uint32_t crafts_aboard = 0;
  // Bit n: craft slot n's image kept its last contact, which the load then gives it as it is.
  uint32_t crafts_contact_kept = 0;

  // A reader over the rest of the file for a reader of another library; advance() takes what
  // it read.
  ByteReader rest() const { return ByteReader(data_ + pos_, size_ - pos_); }
  void advance(size_t n, const char* what);

  // Points every waiting field at the base object of its region and serial among the active
  // regions (in iteration order), or leaves it null; the list is emptied.
  void resolve_references();

  // The format error at the field that was just read (its first byte is the offending one).
  [[noreturn]] void fail(const std::string& what);
  // The format error with the offending byte at `at` (or none at the end of the file).
  [[noreturn]] void fail_at(size_t at, const std::string& what);
  // The byte the file holds at `at`, or -1 past its end.
  int byte_at(size_t at) const { return at < size_ ? data_[at] : -1; }

 private:
  struct Fixup {
    int16_t region;
    int32_t serial;
    SpaceObject** object;
    DynamicObject** dynamic;
  };
  const uint8_t* take(size_t n);
  void reference(SpaceObject** object, DynamicObject** dynamic);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t field_ = 0;  // where the latest read began
  std::vector<Fixup> fixups_;
  SaveReader* outer_;  // the reader the dump uses before this one
};

// Skips the header text up to its end byte; false for a version other than 2.
bool read_save_header(SaveReader& in);
void read_group_states(SaveReader& in, Mesh* node);
void read_region_block(SaveReader& in, RegionRecord* region);
void read_route_block(SaveReader& in, Route* route);
void read_contents(SaveReader& in, RegionRecord* region);
// Into an object initialised for its type: the type the block names must be that one.
void read_base_block(SaveReader& in, SpaceObject* object);
void read_dynamic_block(SaveReader& in, DynamicObject* object);
void read_craft_extras(SaveReader& in, CraftRecord* craft);
void read_plan_block(SaveReader& in, WaypointPlan* plan);
// The globals up to the object lists, and (after the fix-ups) the rest.
void read_globals(SaveReader& in);
void read_globals_tail(SaveReader& in);

// Loads the file's bytes into the world: 1 when a game was read, 0 for another version.
int load_game_image(const uint8_t* data, size_t size);

// The fatal exit for a damaged file: text mode, the message on the standard error stream and
// in the debug log, there followed by a dump of the offending byte (-1: none) and the bytes
// after it; then exit code 1.
[[noreturn]] void save_format_error(const char* message, int byte);
