// The object classes of "objects.dat", the sine table "sintab", and the data-error exit
// that the start-up loaders share.
#include "objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "data_cursor.h"
#include "shell/shutdown.h"
#include "world/object_info.h"

// The class table is read in one pass over the file image and published through plain globals that
// point into g_class_store, which owns the memory. objects_parse fills a local store first and
// replaces the old one only when the whole image has been read, so pointers taken from the globals
// go stale at the next parse or at objects_free. The sine table goes the same way: it is checked
// in a local array and then copied to g_sine_table. Faults end in objects_data_error, which goes
// to the hook if one is set, else to game_refuse.
ClassRecord* g_class_records = nullptr;
ClassName* g_class_names = nullptr;
int g_class_record_count = 0;
uint16_t g_item_class_base = 0;
uint16_t g_spent_projectile_class = 0;
SpaceObject* g_selected_object = nullptr;

namespace {

// How far an entry of the sine table may lie from the sine: a rounding, not a wrong value.
constexpr int64_t kSineTableSlack = 4096;

DataErrorFn g_data_error_hook = nullptr;

// Everything the class table owns; the globals point into it.
struct ClassStore {
  std::vector<ClassRecord> records;
  std::vector<ClassName> names;
  // Each string and mount table has its own allocation, so the raw pointers kept in records and
  // names stay valid when these vectors grow or the store is moved.
  std::vector<std::unique_ptr<char[]>> strings;
  std::vector<std::unique_ptr<MountEntry[]>> mounts;
};
ClassStore g_class_store;

// Built from single bytes because the fields lie at odd offsets too; the bytes 34 12 give 0x1234,
// and FF FF gives -1.
int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
int32_t le32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, as shifting a high byte into the sign bit
  // of an int is best avoided.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A string of objects.dat: an i16 length L, then L bytes of text and a NUL.
char* read_class_string(DataCursor& in, ClassStore& store) {
  size_t at = in.pos();
  int len = in.i16();
  // Tested before the conversion to size_t, in which a negative length would turn into a huge one.
  if (len < 0) in.fail("string length %d at byte %zu is negative", len, at);
  // The NUL is not counted in the length but must be consumed with the text: a length of 4 takes 5
  // bytes, and an empty string still takes one. Otherwise the next field would be read a byte
  // early.
  const uint8_t* text = in.take(static_cast<size_t>(len) + 1);
  auto copy = std::make_unique<char[]>(static_cast<size_t>(len) + 1);
  std::memcpy(copy.get(), text, static_cast<size_t>(len));
  // The terminator is written here, so the copy ends properly whatever byte the file has in that
  // place.
  copy[len] = '\0';
  store.strings.push_back(std::move(copy));
  return store.strings.back().get();
}

// A mount table of count x 24 bytes, or null for a count of 0.
MountEntry* read_mounts(DataCursor& in, ClassStore& store, int16_t count, const char* what, int cls) {
  if (count == 0) return nullptr;
  if (count < 0) in.fail("class %d: %s count %d is negative", cls, what, count);
  const uint8_t* p = in.take(static_cast<size_t>(count) * kMountEntryBytes);
  auto table = std::make_unique<MountEntry[]>(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i, p += kMountEntryBytes) {
    table[i].position = Vec3{le32(p), le32(p + 4), le32(p + 8)};
    table[i].aim = Vec3{le32(p + 12), le32(p + 16), le32(p + 20)};
  }
  store.mounts.push_back(std::move(table));
  return store.mounts.back().get();
}

}  // namespace

void objects_set_data_error(DataErrorFn fn) { g_data_error_hook = fn; }

void objects_data_error(const char* file, const char* message) {
  // A hook has to leave by throwing or ending the program; if it returned, the refusal below would
  // still run.
  if (g_data_error_hook) g_data_error_hook(file, message);
  game_refuse(1, file ? std::string(file) + ": " + message : std::string(message));
}

// The image is packed without padding (a 32-bit field already sits at +2) and its table fields are
// 4 bytes wide, so it cannot be copied over the struct as a block. The caller must supply
// kClassRecordBytes bytes.
void read_class_record(const uint8_t* p, ClassRecord* r) {
  r->damage = le16(p + 0);
  r->eye = {le32(p + 2), le32(p + 6), le32(p + 10)};
  r->lifetime_ms = le32(p + 14);
  r->shield = le16(p + 18);
  r->armour = le16(p + 20);
  r->flags = static_cast<uint16_t>(le16(p + 22));
  r->type = le16(p + 24);
  std::memcpy(r->unassigned_26, p + 26, sizeof r->unassigned_26);
  r->respawn_minutes = le32(p + 28);
  r->rebuild_minutes = le32(p + 32);
  r->ai_close_distance = le32(p + 36);
  std::memcpy(r->unassigned_40, p + 40, sizeof r->unassigned_40);
  r->ai_engage_distance = le32(p + 48);
  r->acceleration = le32(p + 52);
  std::memcpy(r->unassigned_56, p + 56, sizeof r->unassigned_56);
  r->max_speed = le32(p + 60);
  r->launch_speed = le32(p + 64);
  r->projectile_speed = le32(p + 68);
  r->hyperdrive_power = le32(p + 72);
  r->jump_time_ms = le32(p + 76);
  // Three 16-bit values each: the steps at 80, 82 and 84, the limits at 86, 88 and 90.
  for (int i = 0; i < 3; ++i) r->turn_step[i] = le16(p + 80 + 2 * i);
  for (int i = 0; i < 3; ++i) r->turn_limit[i] = le16(p + 86 + 2 * i);
  r->fighter_turnaround = le32(p + 92);
  r->weapon_range = le32(p + 96);
  r->gun_interval_ms = le32(p + 100);
  r->tube_reload_ms = le32(p + 104);
  r->tube_aim_ms = le32(p + 108);
  r->blast_radius = le32(p + 112);
  r->missile_min_range = le32(p + 116);
  r->missile_max_range = le32(p + 120);
  r->weapon_kind = p[124];
  // The table fields at 127, 133, 139, 145 and 151 hold whatever the file has; the loader
  // fills them with its own tables.
  r->turret_count = le16(p + 125);
  r->turrets = nullptr;
  r->gun_count = le16(p + 131);
  r->guns = nullptr;
  r->tube_count = le16(p + 137);
  r->tubes = nullptr;
  r->bay_count = le16(p + 143);
  r->bays = nullptr;
  r->pod_count = le16(p + 149);
  r->pods = nullptr;
}

void objects_parse(const char* name, const uint8_t* data, size_t size) {
  DataCursor in(name, data, size);
  ClassStore store;
  int n = in.u16();
  in.u16();  // unused second word
  // Checked before the vectors are sized, so a wrong count cannot cause a large allocation. Ten
  // classes need 1550 bytes for their records; the strings and mounts that follow are checked as
  // they are read.
  if (static_cast<size_t>(n) * kClassRecordBytes > in.remaining())
    in.fail("%d classes do not fit the %zu bytes left", n, in.remaining());
  store.records.resize(static_cast<size_t>(n));
  store.names.resize(static_cast<size_t>(n));
  // All fixed-size records come first, and the variable-length data of each class follows in the
  // same order, hence two loops. The second relies on the counts read by the first.
  for (int i = 0; i < n; ++i) read_class_record(in.take(kClassRecordBytes), &store.records[i]);

  for (int i = 0; i < n; ++i) {
    ClassRecord& r = store.records[i];
    ClassName& side = store.names[i];
    side.model_file = read_class_string(in, store);
    side.display_name = read_class_string(in, store);
    side.type_flags = in.u16();
    // This is the order of the tables in the file, not that of the record's fields. Nothing in the
    // data marks which table is which, so swapping two lines would assign the wrong mounts.
    r.pods = read_mounts(in, store, r.pod_count, "escape pod", i);
    r.guns = read_mounts(in, store, r.gun_count, "gun", i);
    r.tubes = read_mounts(in, store, r.tube_count, "missile tube", i);
    r.bays = read_mounts(in, store, r.bay_count, "fighter bay", i);
    r.turrets = read_mounts(in, store, r.turret_count, "turret", i);
  }
  uint16_t item_base = in.u16();
  uint16_t spent = in.u16();
  in.expect_end();

  // Moving the vectors hands over their buffers, so the pointers set above remain good. The
  // previous table is released here, and the globals must be set again straight after.
  g_class_store = std::move(store);
  g_class_records = g_class_store.records.data();
  g_class_names = g_class_store.names.data();
  g_class_record_count = n;
  g_item_class_base = item_base;
  g_spent_projectile_class = spent;
}

// Lookups that test g_class_names or the count, such as object_plain_name, then find no class and
// use their fallback.
void objects_free() {
  g_class_store = ClassStore{};
  g_class_records = nullptr;
  g_class_names = nullptr;
  g_class_record_count = 0;
  g_item_class_base = 0;
  g_spent_projectile_class = 0;
}

void sintab_parse(const char* name, const uint8_t* data, size_t size) {
  DataCursor in(name, data, size);
  if (size != static_cast<size_t>(kSineTableBytes))
    in.fail("the sine table is %zu bytes, not %d", size, kSineTableBytes);
  // Filled and checked apart from g_sine_table, which so keeps its old contents when an entry is
  // refused.
  int32_t table[kSineTableEntries];
  for (int32_t& v : table) v = in.i32();
  // Every angle, distance and radar bearing is read from it: entry i is the sine of i/512 of a
  // quarter turn in 1.31, to a rounding.
  for (int i = 0; i < kSineTableEntries; ++i) {
    // Entry 256 of 512 is an eighth of a turn, so its sine 0.70711 scales to about 1518500250.
    const double sine = std::sin(i * (std::numbers::pi / 2) / (kSineTableEntries - 1)) * 2147483648.0;
    // The last entry, the sine of a quarter turn, would be 2147483648, one more than an int32_t
    // holds, so the expected value is capped.
    const int64_t want = std::min<int64_t>(std::llround(sine), kFixedOne31);
    if (std::llabs(table[i] - want) > kSineTableSlack)
      in.fail("entry %d is %d where a sine table holds %lld: not a sine table", i, table[i],
              static_cast<long long>(want));
  }
  std::memcpy(g_sine_table, table, sizeof table);
}
