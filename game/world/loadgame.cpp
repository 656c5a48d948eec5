// The save game loader: the file is read whole and taken apart block by block, every count,
// length, index and reference checked against the world before it is used. References wait
// in a fix-up list until every object is back in its region. A damaged file ends the program
// with the format error and a dump of the bytes where it went wrong.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "host/hostfile.h"
#include "i32/state_marks.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/shutdown.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/setupcfg.h"
#include "ship/visitors.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/events.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/savegame.h"
#include "world/world.h"

namespace {

constexpr const char* kLoadModule = "Load_sav";
constexpr int kDumpRows = 20;
constexpr int kDumpColumns = 16;
// Bytes shown as themselves in the dump; every other one is a dot.
constexpr int kDumpShownFirst = 21;
constexpr int kDumpShownLast = 126;
constexpr int32_t kMessageDurationDefault = 2;
constexpr int32_t kMessageDurationMax = 9;
// The damaged save games of a slot kept aside at most, each under a number of its own.
constexpr int kKeptAsideMost = 99;
// The least bytes an anomaly entry and a placed-instance entry take.
constexpr size_t kAnomalyEntryBytes = 20;
constexpr size_t kInstanceEntryBytes = 32;
constexpr size_t kReferenceBytes = 4;

// The reader whose bytes the format error dumps.
SaveReader* g_reader = nullptr;

template <class T>
T* allocate(size_t n, int line) {
  T* p = new (std::nothrow) T[n]();
  if (!p) out_of_memory(kLoadModule, line);
  return p;
}

bool is_base_object(const RenderItem* item) { return (item->flags & kObjectFlagBase) != 0; }

const char* model_name(const SpaceObject* o) { return o->model && o->model->name ? o->model->name : ""; }

std::string text(const char* format, long a, long b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

// A DynamicObject that is not linked yet: freed with what dynamic_init gave it.
struct ObjectFree {
  void operator()(DynamicObject* o) const {
    dynamic_free(o);
    delete o;
  }
};

// The image fields that dynamic_init resets and no block restores: a craft keeps the image's.
struct KeptImageFields {
  uint32_t flags;
  int32_t anim_frame;
  uint8_t blast_timer;
  int32_t blast_size;

  explicit KeptImageFields(const CraftRecord& c)
      : flags(c.flags), anim_frame(c.anim_frame), blast_timer(c.blast_timer), blast_size(c.blast_size) {}
  void restore(CraftRecord* c) const {
    // The kind bits stay those of a DynamicObject: the lists cast by them.
    c->flags = (flags & ~kObjectFlagProjectile) | kObjectFlagBase | kObjectFlagDynamic;
    c->anim_frame = anim_frame;
    c->blast_timer = blast_timer;
    c->blast_size = blast_size;
  }
};

// The kind flags of a craft record (one of them 1), which its slot decides.
struct CraftKinds {
  uint8_t flags[5];

  explicit CraftKinds(const CraftRecord& c)
      : flags{c.kind_capital_ship, c.kind_interceptor, c.kind_shuttle, c.kind_atv, c.kind_other} {}
  bool operator!=(const CraftKinds& other) const { return std::memcmp(flags, other.flags, sizeof flags) != 0; }
  void restore(CraftRecord* c) const {
    c->kind_capital_ship = flags[0];
    c->kind_interceptor = flags[1];
    c->kind_shuttle = flags[2];
    c->kind_atv = flags[3];
    c->kind_other = flags[4];
  }
};

uint16_t object_type_of_record(SaveReader& in) {
  const uint16_t type = in.u16();
  if (type >= g_class_record_count)
    in.fail(text("object type %ld has no class (%ld classes)", type, g_class_record_count));
  return type;
}

void read_anomaly(SaveReader& in, RegionRecord* region, HyperspaceAnomaly* a) {
  a->save_number = in.i16();
  a->elapsed_ms = in.i32();
  a->duration_ms = in.i32();
  a->state = in.i32();
  if (a->state < kAnomalyCreated || a->state > kAnomalyFinished) in.fail(text("anomaly state %ld outside 0-5", a->state));
  a->word = in.i16();
  a->radius = in.i32();
  if (!a->state) return;
  a->entry_glow = anomaly_glow_new(region, a, in.vec());
  a->exit_glow = anomaly_glow_new(region, a, in.vec());
}

void read_placed_instance(SaveReader& in, PlacedInstance* p) {
  p->position = in.vec();
  p->id = in.i32();
  p->part = in.i32();
  p->life_ms = in.i32();
  p->flags = in.i32();
  in.object(&p->object);
}

void read_mount(SaveReader& in, WeaponMount* m) {
  m->lock_x = in.i16();
  m->lock_y = in.i16();
  m->lock_state = in.u8();
  m->scan_phase_1 = in.i32();
  m->scan_phase_2 = in.i32();
  m->slot = in.u8();
  in.object(&m->locked_target);
}

// One list up to its 0, for a child group that was not found.
void drop_group_states(SaveReader& in) {
  while (in.i16() != 0) {
    in.i8();
    in.u8();
  }
}

DynamicObject* read_dynamic_record(SaveReader& in, RegionRecord* region, DynamicObject* previous) {
  in.skip_marker();
  const uint16_t type = object_type_of_record(in);
  std::unique_ptr<DynamicObject, ObjectFree> object(new (std::nothrow) DynamicObject());
  if (!object) out_of_memory(kLoadModule, __LINE__);
  dynamic_init(object.get(), region, type, nullptr);
  region_add_object(region, object.get(), previous);
  DynamicObject* o = object.release();
  read_base_block(in, o);
  read_dynamic_block(in, o);
  if (FILE* log = gfx_debug_log(3)) i_fprintf(log, "loaded %s\n", model_name(o));
  return o;
}

DynamicObject* read_craft_entry(SaveReader& in, RegionRecord* region, DynamicObject* previous) {
  in.skip_marker();
  const int16_t slot = in.i16();
  if (slot < 0 || slot >= kCraftSlots) in.fail(text("craft slot %ld outside 0-%ld", slot, kCraftSlots - 1));
  if (in.crafts_read & (1u << slot)) in.fail(text("craft slot %ld read twice", slot));
  in.crafts_read |= 1u << slot;
  CraftRecord* c = &g_craft[slot];
  if (in.remaining() < static_cast<size_t>(kCraftRecordBytes)) in.fail_at(in.size(), "the file ends inside a craft");
  WeaponMount* const mounts = c->mounts;
  const CraftKinds kinds(*c);
  SaveImageRefs refs;
  ByteReader image = in.rest();
  read_craft_record(image, c, refs);
  in.advance(kCraftRecordBytes, "craft");
  c->mounts = mounts;
  // The slot decides the kind: other flags would let one craft write into another's record.
  if (kinds != CraftKinds(*c)) {
    kinds.restore(c);
    in.fail(text("craft slot %ld flagged as another kind of craft", slot));
  }
  // Only a craft out of its carrier is listed in a region. A lost craft's wreck was saved
  // listed and aboard: it is read, and taken out of the list once loaded; any other status
  // outside its carrier is a damaged file.
  if (c->status == kCraftStatusAboard)
    in.crafts_aboard |= 1u << slot;
  else if (!craft_status_listed(c->status))
    in.fail(text("craft slot %ld of status %ld listed in a region", slot, c->status));
  const KeptImageFields kept(*c);
  const uint16_t type = object_type_of_record(in);
  dynamic_init(c, region, type, nullptr);
  kept.restore(c);
  region_add_object(region, c, previous);
  read_base_block(in, c);
  read_dynamic_block(in, c);
  read_craft_extras(in, c);
  if (refs.contact_kept()) {
    in.crafts_contact_kept |= 1u << slot;
    in.object(&c->touched, region, refs.touched_serial());
  }
  if (FILE* log = gfx_debug_log(3)) i_fprintf(log, "loaded ship %d,%s\n", slot, model_name(c));
  return c;
}

// Every base object of every region gets the region and its serial, as the writer gave them.
void give_serials() {
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord* region = &g_regions[i];
    int32_t serial = 0;
    for (RenderItem* item = region_first_object(region); item; item = region_next_object(region)) {
      if (!is_base_object(item)) continue;
      static_cast<SpaceObject*>(item)->region = region;
      item_save_region(item) = region->index;
      object_serial(item) = ++serial;
    }
  }
}

// The object this one tows when the towed object names it back: the link a jump follows.
DynamicObject* towed_back(const DynamicObject* o) {
  if (!o->tow || !object_is_dynamic(o->tow)) return nullptr;
  auto* towed = static_cast<DynamicObject*>(o->tow);
  return towed->towed_by == o ? towed : nullptr;
}

// No object tows itself or is towed by itself, and no chain of tows linked both ways closes on
// itself: a jump takes such a chain along for ever.
void check_tow_links(SaveReader& in) {
  for (int i = 0; i < g_region_count; ++i)
    for (DynamicObject* o = g_regions[i].objects; o; o = static_cast<DynamicObject*>(o->next)) {
      if (o->tow == o || o->towed_by == o) in.fail(text("an object of region %ld in tow of itself", i));
      const DynamicObject* slow = o;
      const DynamicObject* fast = o;
      while (fast && (fast = towed_back(fast)) != nullptr && (fast = towed_back(fast)) != nullptr) {
        slow = towed_back(slow);
        if (slow == fast) in.fail(text("a chain of tows in region %ld that closes on itself", i));
      }
    }
}

// Two objects that are each other's last contact do not collide: a craft just out of its
// carrier and the carrier, an ejected crew's pod and the wreck it leaves from within. The file
// keeps an own craft's last contact (kept_slots: the craft whose image has it), no other
// object's, and every object's timer: one whose timer still runs from its launch gets its
// launcher back, as its launch gave it, and the wreck of a pod that keeps it gets the pod back,
// as the ejection gave it.
void touched_from_owners(uint32_t kept_slots) {
  for (int i = 0; i < g_region_count; ++i)
    for (DynamicObject* o = g_regions[i].objects; o; o = static_cast<DynamicObject*>(o->next)) {
      const int slot = craft_index_of(o);
      const bool kept = slot >= 0 && (kept_slots & (1u << slot)) != 0;
      if (!kept && o->immunity_ms > 0 && !o->touched && o->owner) o->touched = o->owner;
      const CraftRecord* pod = slot >= 0 ? &g_craft[slot] : nullptr;
      if (!pod || pod->status != kCraftStatusBailedOut || !pod->touched || !object_is_dynamic(pod->touched)) continue;
      auto* wreck = static_cast<DynamicObject*>(pod->touched);
      if (!wreck->touched) wreck->touched = o;
    }
}

// The craft aboard that the file listed leave their lists, and whatever pointed at them lets
// go; a craft lost under the player leaves him in the capital ship.
void take_out_craft_aboard(uint32_t slots) {
  for (int slot = 0; slot < kCraftSlots; ++slot) {
    if (!(slots & (1u << slot))) continue;
    CraftRecord* c = &g_craft[slot];
    if (FILE* log = gfx_debug_log(0)) {
      const char* name = region_name(c->region);
      i_fprintf(log, "craft slot %d aboard but listed in %s: taken out of the list\n", slot, name ? name : "a region");
    }
    region_remove_object(c->region, c, 1);
    if (g_current_craft == c) g_current_craft = craft_flown_after_loss(c);
  }
}

// Each placed instance's object stands for it again.
void link_placed_instances() {
  FILE* log = gfx_debug_log(0);
  for (int i = 0; i < g_region_count; ++i)
    for (PlacedInstance* p = g_regions[i].placed_instances; p; p = p->next) {
      if (p->object) {
        p->object->surface_object = p;
        if (log)
          i_fprintf(log, "PIO %d,%d,%02X linked to %s\n", p->id, p->part, unsigned(p->flags),
                    object_name(p->object));
      } else if (log) {
        i_fprintf(log, "PIO NULL object reference %d,%d,%02X\n", p->id, p->part, unsigned(p->flags));
      }
    }
}

// The world the loader starts from: no region active, every list empty.
void regions_empty() {
  regions_free_all();
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord& r = g_regions[i];
    r.next = nullptr;
    r.objects = nullptr;
    r.projectiles = nullptr;
    r.group = nullptr;
    r.anomalies = nullptr;
    r.placed_instances = nullptr;
    r.object_count = 0;
    r.coverage_cache = 0;
  }
}

// A save game that does not load would be replaced at the end of the new game: it is kept
// beside it instead, under the first of "<name>.bad", ".bad2", ... that no file has, and the
// player told so (the arena's prepared file is only read, never replaced).
void keep_aside(const char* name, const char* what) {
  if (g_save_slot < 0 || g_save_slot >= kSaveSlots) return;
  std::string bad = std::string(name) + ".bad";
  for (int n = 2; n <= kKeptAsideMost && host_file_exists(bad); ++n) bad = std::string(name) + ".bad" + std::to_string(n);
  const std::string file = host_run_name(name);
  if (host_file_exists(bad) || host_rename(name, bad) != 0) {
    i_ReportUntilKey(kStateSaveSetAside, "%s %s and cannot be kept aside.\nA new world begins.\n",
                     file.c_str(), what);
    return;
  }
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s %s: kept as %s\n", name, what, bad.c_str());
  i_ReportUntilKey(kStateSaveSetAside, "%s %s.\nIt is kept as %s, and a new world begins.\n",
                   file.c_str(), what, host_run_name(bad).c_str());
}

// A world that is there but cannot be read (its mode, its owner, the disk) is neither missing nor
// damaged: no new world starts in its place, which the game's end would save over it, and nothing
// moves it. The player reads which file, why, and the way on.
[[noreturn]] void world_unreadable(const char* name, int error) {
  const bool arena = g_save_slot == kArenaSaveSlot;
  const std::string said = host_run_name(name) + " cannot be read: " + std::strerror(error);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s\n", said.c_str());
  if (world_exit_hooked()) world_exit(1, said.c_str());
  game_refuse(1, arena ? said
                       : said + "\nC cannot go on from it, and it is left as it is. The way on: let the game read it "
                                "(its owner, its mode, the disk), then C goes on from it.");
}

void dump(FILE* log, int byte) {
  std::vector<int> bytes;
  if (byte >= 0) bytes.push_back(byte);
  const size_t most = static_cast<size_t>(kDumpRows) * kDumpColumns;
  for (size_t at = g_reader ? g_reader->pos() : 0; g_reader && at < g_reader->size() && bytes.size() < most; ++at)
    bytes.push_back(g_reader->byte_at(at));
  for (size_t row = 0; row * kDumpColumns < bytes.size(); ++row) {
    std::string line;
    char cell[8];
    for (size_t k = row * kDumpColumns; k < (row + 1) * kDumpColumns; ++k) {
      if (k < bytes.size()) {
        std::snprintf(cell, sizeof cell, " %02X", bytes[k]);
        line += cell;
      } else {
        line += "   ";
      }
    }
    line += "  ";
    for (size_t k = row * kDumpColumns; k < (row + 1) * kDumpColumns && k < bytes.size(); ++k)
      line += bytes[k] >= kDumpShownFirst && bytes[k] <= kDumpShownLast ? static_cast<char>(bytes[k]) : '.';
    i_fprintf(log, "%s\n", line.c_str());
  }
}

}  // namespace

// ---- the reader's encodings ----

SaveReader::SaveReader(const uint8_t* data, size_t size) : data_(data), size_(size), outer_(g_reader) {
  g_reader = this;
}

SaveReader::~SaveReader() { g_reader = outer_; }

const uint8_t* SaveReader::take(size_t n) {
  field_ = pos_;
  if (n > size_ - pos_) fail_at(size_, "the file ends inside a block");
  const uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

uint8_t SaveReader::u8() { return *take(1); }

uint16_t SaveReader::u16() {
  const uint8_t* p = take(2);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t SaveReader::u32() {
  const uint8_t* p = take(4);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

Vec3 SaveReader::vec() {
  Vec3 v;
  v.x = i32();
  v.y = i32();
  v.z = i32();
  return v;
}

void SaveReader::matrix(Matrix34* m) {
  for (auto& row : m->m)
    for (int32_t& v : row) v = i32();
}

void SaveReader::bytes(void* p, size_t n) { std::memcpy(p, take(n), n); }

std::unique_ptr<char[]> SaveReader::string() {
  const size_t at = pos_;
  const uint8_t n = u8();
  if (n == 0) return nullptr;
  const uint8_t* p = take(n + 1u);
  field_ = at;
  std::unique_ptr<char[]> copy(allocate<char>(n + 1u, __LINE__));
  std::memcpy(copy.get(), p, n);
  return copy;
}

void SaveReader::skip_marker() {
  if (const uint8_t n = u8()) take(n + 1u);
}

int SaveReader::count(int32_t value, size_t each, const char* what) {
  if (value < 0) fail(std::string(what) + " count " + std::to_string(value) + " is negative");
  if (static_cast<uint64_t>(value) * each > remaining())
    fail(std::string(what) + " count " + std::to_string(value) + " cannot fit the rest of the file");
  return value;
}

void SaveReader::reference(SpaceObject** object, DynamicObject** dynamic) {
  const int32_t serial = i32();
  if (serial == 0) return;
  const int16_t region = i16();
  if (region < 0 || region >= g_region_count)
    fail(text("a reference into region %ld (%ld regions)", region, g_region_count));
  fixups_.push_back(Fixup{region, serial, object, dynamic});
}

void SaveReader::object(SpaceObject** field) {
  *field = nullptr;
  reference(field, nullptr);
}

void SaveReader::object(DynamicObject** field) {
  *field = nullptr;
  reference(nullptr, field);
}

void SaveReader::object(SpaceObject** field, const RegionRecord* region, int32_t serial) {
  *field = nullptr;
  if (serial != 0 && region) fixups_.push_back(Fixup{region->index, serial, field, nullptr});
}

RegionRecord* SaveReader::region() {
  const int16_t v = i16();
  if (v == 0) return nullptr;
  if (v < 0 || v > g_region_count) fail(text("region reference %ld (%ld regions)", v, g_region_count));
  return &g_regions[v - 1];
}

int16_t SaveReader::region_index(bool none_allowed, const char* what) {
  const int16_t v = i16();
  if ((v < 0 && !(none_allowed && v == -1)) || v >= g_region_count)
    fail(std::string(what) + " " + std::to_string(v) + " is no region index");
  return v;
}

HyperspaceAnomaly* SaveReader::anomaly(const RegionRecord* region) {
  const int16_t number = i16();
  if (number == 0) return nullptr;
  i16();
  for (HyperspaceAnomaly* a = region ? region->anomalies : nullptr; a; a = a->next)
    if (a->save_number == number) return a;
  return nullptr;
}

void SaveReader::advance(size_t n, const char* what) {
  field_ = pos_;
  if (n > remaining()) fail_at(size_, std::string("the file ends inside the ") + what);
  pos_ += n;
}

void SaveReader::resolve_references() {
  // Serials are 1, 2, ... in iteration order: serial n is the region's n-th base object.
  std::unordered_map<int, std::vector<SpaceObject*>> bases;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (bases.count(r->index)) continue;
    std::vector<SpaceObject*>& list = bases[r->index];
    for (RenderItem* item = region_first_object(r); item; item = region_next_object(r))
      if (is_base_object(item)) list.push_back(static_cast<SpaceObject*>(item));
  }
  for (const Fixup& f : fixups_) {
    SpaceObject* found = nullptr;
    if (const auto it = bases.find(f.region);
        it != bases.end() && f.serial >= 1 && static_cast<size_t>(f.serial) <= it->second.size())
      found = it->second[static_cast<size_t>(f.serial) - 1];
    if (f.object) *f.object = found;
    // A field of a DynamicObject takes nothing else.
    if (f.dynamic) *f.dynamic = found && object_is_dynamic(found) ? static_cast<DynamicObject*>(found) : nullptr;
  }
  fixups_.clear();
}

void SaveReader::fail(const std::string& what) { fail_at(field_, what); }

void SaveReader::fail_at(size_t at, const std::string& what) {
  // The dump goes on with the bytes after the offending one.
  pos_ = at < size_ ? at + 1 : size_;
  const std::string message = std::string(kSaveFormatError) + ": " + what;
  save_format_error(message.c_str(), byte_at(at));
}

// ---- the blocks ----

bool read_save_header(SaveReader& in) {
  for (;;) {
    if (in.at_end()) in.fail_at(in.size(), "no end of the header (byte 1A)");
    if (in.u8() == kSaveHeaderEnd) break;
  }
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "Misc\n");
  if (in.i32() != kSaveVersion) return false;
  g_message_window_flag = in.i32();
  in.i32();
  return true;
}

void read_group_states(SaveReader& in, Mesh* node) {
  // The reader numbers the group's base objects in list order as the writer did.
  std::vector<SpaceObject*> bases;
  for (RenderItem* item = node->elements; item; item = item->next)
    if (is_base_object(item)) {
      bases.push_back(static_cast<SpaceObject*>(item));
      object_serial(item) = static_cast<int32_t>(bases.size());
    }
  for (;;) {
    const int16_t serial = in.i16();
    if (serial == 0) break;
    const int8_t state = in.i8();
    const uint8_t structure = in.u8();
    // A serial that matches nothing is passed over; the list goes on.
    if (serial < 1 || static_cast<size_t>(serial) > bases.size()) continue;
    bases[static_cast<size_t>(serial) - 1]->state = state;
    bases[static_cast<size_t>(serial) - 1]->structure = structure;
  }
  if (!(node->flags & kGroupSavesState)) return;
  for (int c = 0; c < node->child_count; ++c) {
    if (node->children && node->children[c])
      read_group_states(in, node->children[c]);
    else
      drop_group_states(in);
  }
}

void read_region_block(SaveReader& in, RegionRecord* region) {
  const uint8_t loaded = in.u8();
  region->group = nullptr;
  region->loaded = 0;
  if (loaded == 1) {
    region_load(region, 0, 0);
    read_group_states(in, region->group);
    region->loaded = 1;
  }
  region->activity_flags = static_cast<int16_t>(in.u16());
  region->mission_word = in.i32();
  region->trails = nullptr;
  region->trail_count = 0;
}

void read_route_block(SaveReader& in, Route* route) {
  route->references = in.i16();
  route->from_region = in.i16();
  route->to_region = in.i16();
  route->spare = in.i16();
  for (RouteHop& hop : route->hops) {
    hop.item_id = in.i16();
    hop.region = in.i16();
    hop.leads_to = in.i16();
  }
}

void read_contents(SaveReader& in, RegionRecord* region) {
  const int anomalies = in.count(in.i16(), kAnomalyEntryBytes, "anomaly");
  for (int k = 0; k < anomalies; ++k) {
    auto* a = new (std::nothrow) HyperspaceAnomaly();
    if (!a) out_of_memory(kLoadModule, __LINE__);
    a->next = region->anomalies;
    region->anomalies = a;
  }
  for (HyperspaceAnomaly* a = region->anomalies; a; a = a->next) read_anomaly(in, region, a);

  const int instances = in.count(in.i16(), kInstanceEntryBytes, "placed instance");
  for (int k = 0; k < instances; ++k) {
    auto* p = new (std::nothrow) PlacedInstance();
    if (!p) out_of_memory(kLoadModule, __LINE__);
    region_add_placed_instance(region, p);
  }
  for (PlacedInstance* p = region->placed_instances; p; p = p->next) read_placed_instance(in, p);

  DynamicObject* previous = nullptr;
  int strays = 0;
  for (;;) {
    if (in.at_end()) in.fail_at(in.size(), "the file ends inside a region's records");
    const uint8_t record = in.u8();
    if (record == kSaveContentsEnd) return;
    if (record == kSaveRecordDynamic || record == kSaveRecordCraft) {
      if (!region->loaded) in.fail(text("an object in region %ld, which is not loaded", region->index));
      previous = record == kSaveRecordDynamic ? read_dynamic_record(in, region, previous)
                                              : read_craft_entry(in, region, previous);
      strays = 0;
      continue;
    }
    if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Extra byte %02X skipped\n", record);
    if (in.at_end() || strays >= kSaveStrayBytesMax) save_format_error(kSaveFormatError, record);
    ++strays;
  }
}

void read_base_block(SaveReader& in, SpaceObject* o) {
  const std::unique_ptr<char[]> name = in.string();
  o->model = name ? group_find(name.get()) : nullptr;
  const uint16_t type = in.u16();
  if (type != o->object_type) in.fail(text("an object of type %ld named type %ld", o->object_type, type));
  o->state = in.i8();
  o->structure = in.u8();
  in.matrix(&o->placement);
  o->position = in.vec();
  o->view_position = in.vec();
  o->radius = in.i32();
  o->race = in.u8();
  o->caste = in.u8();
  o->derelict = in.u8();
  o->surface_object = nullptr;
}

void read_dynamic_block(SaveReader& in, DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  // 1-4: an own craft is its record, each with its own slot; every other object has none
  o->craft_slot = in.i16();
  const int own = craft_index_of(o);
  if (own >= 0 ? o->craft_slot != own : o->craft_slot >= 0 && o->craft_slot < kCraftSlots)
    in.fail(text("craft slot %ld in the record of %ld", o->craft_slot, own));
  o->roster_slot = in.i16();
  o->order = in.u8();
  o->action = in.u8();
  o->maneuver = in.u8();
  o->jink_steps = in.u8();
  o->jink_timer = in.i32();
  o->condition_freeze_ms = in.i32();
  const uint8_t cargo = in.u8();
  // 5-7
  in.object(&o->target);
  in.object(&o->leader);
  in.object(&o->goal);
  in.object(&o->former_leader);
  const uint8_t proximity = in.u8();
  if (proximity > (o->proximity ? o->proximity_length : 0))
    in.fail(text("a proximity list of %ld for %ld places", proximity, o->proximity ? o->proximity_length : 0));
  o->proximity_length = proximity;
  for (int k = 0; k < proximity; ++k) in.object(&o->proximity[k]);
  in.object(&o->owner);
  in.object(&o->ai_reference);
  in.object(&o->nav_object);
  in.object(&o->speed_match);
  in.object(&o->tow);
  in.object(&o->towed_by);
  in.object(&o->tow_next);
  // 8-13
  o->order_param = in.i32();
  o->ai_counter_260 = in.i16();
  o->ai_counter_262 = in.i16();
  o->think_ms = in.i32();
  o->out_of_play_ms = in.i32();
  o->steer_distance = in.i32();
  o->ai_timer_276 = in.i32();
  o->ai_timer_280 = in.i32();
  o->maneuver_counter = in.i16();
  in.i16();  // the radar-contact index is not kept
  o->maneuver_point = in.vec();
  o->maneuver_value = in.i32();
  // 14-20
  o->velocity = in.vec();
  for (int16_t& s : o->maneuver_state) s = in.i16();
  o->spin_axis = in.vec();
  o->spin_rate = in.i32();
  const uint16_t type = in.u16();
  if (type != o->object_type) in.fail(text("an object of type %ld named type %ld", o->object_type, type));
  o->speed = in.i32();
  o->launch_speed = in.i32();
  o->life_ms = in.i32();
  o->immunity_ms = in.i32();
  o->jump_timer = in.i32();
  o->gun_timer = in.i32();
  o->shield = in.i16();
  o->shield_max = in.i16();
  o->armour = in.i16();
  o->armour_max = in.i16();
  // 21-27: dynamic_init made the arrays the class's mounts ask for
  for (int k = 0; k < cls->bay_count; ++k) o->bay_occupancy[k] = in.i16();
  const int16_t fighters = in.i16();
  if (fighters < 0 || fighters > (o->fighters ? o->fighter_total : 0))
    in.fail(text("%ld fighters for a list of %ld", fighters, o->fighters ? o->fighter_total : 0));
  o->fighter_total = fighters;
  for (int k = 0; k < fighters; ++k) {
    FighterEntry& f = o->fighters[k];
    f.state = in.i16();
    in.object(&f.launched);
    f.spare = in.u8();
    f.ready_minute = in.i32();
  }
  for (int k = 0; k < cls->tube_count; ++k) {
    TubeEntry& t = o->tubes[k];
    t.reload_ms = in.i32();
    t.lock_counter = in.i32();
    in.object(&t.locked_target);
  }
  const int magazines = in.count(in.i16(), 4, "magazine");
  o->missile_total = in.i16();
  delete[] o->magazines;
  o->magazines = magazines > 0 ? allocate<MagazineEntry>(static_cast<size_t>(magazines), __LINE__) : nullptr;
  o->magazine_count = static_cast<int16_t>(magazines);
  for (int k = 0; k < magazines; ++k) {
    o->magazines[k].missiles_left = in.i16();
    o->magazines[k].missile_type = in.i16();
  }
  for (int k = 0; k < cls->turret_count; ++k) {
    TurretEntry& t = o->turrets[k];
    in.matrix(&t.orientation);
    t.fire_timer = in.i32();
    in.object(&t.target);
  }
  in.count(cargo, 4, "cargo");
  delete[] o->cargo;
  o->cargo = cargo > 0 ? allocate<CargoEntry>(cargo, __LINE__) : nullptr;
  o->cargo_count = cargo;
  for (int k = 0; k < cargo; ++k) {
    o->cargo[k].item = in.i16();
    o->cargo[k].count = in.i16();
  }
  // 28-32
  const int attackers = in.count(in.u16(), kReferenceBytes, "attacker");
  while (AttackerNode* node = o->attackers) {
    o->attackers = node->next;
    delete node;
  }
  for (int k = 0; k < attackers; ++k) {
    auto* node = new (std::nothrow) AttackerNode{o->attackers, nullptr};
    if (!node) out_of_memory(kLoadModule, __LINE__);
    o->attackers = node;
    in.object(&node->object);
  }
  o->damage = in.i16();
  o->alliance_override = in.i8();
  for (int k = 0; k < kScriptBuffer; ++k) {
    delete[] o->script_text[k];
    o->script_text[k] = in.string().release();
  }
  const int16_t length = in.i16();
  delete[] o->script_text[kScriptBuffer];
  o->script_text[kScriptBuffer] = nullptr;
  o->script_length = length;
  o->script_start_order = o->script_handlers = o->script_field_406 = nullptr;
  if (length > 0) {
    in.count(length, 1, "script byte");
    char* buffer = allocate<char>(static_cast<size_t>(length) + 1, __LINE__);
    o->script_text[kScriptBuffer] = buffer;
    in.bytes(buffer, static_cast<size_t>(length));
    for (char** pointer : {&o->script_start_order, &o->script_handlers, &o->script_field_406}) {
      const int32_t offset = in.i32();
      if (offset < 0) continue;
      const int32_t low = offset & 0xffff;
      if (low >= length) in.fail(text("script offset %ld at or past the script length %ld", low, length));
      *pointer = buffer + low;
    }
  }
  // 33-40
  o->mission_id = in.i16();
  o->dynamic_id = in.i16();
  o->owner_mission_id = in.i16();
  o->hull = in.i16();
  o->lowest_condition = in.i16();
  o->hostile_hits = in.i16();
  o->formation_offset = in.vec();
  o->anomaly = in.anomaly(o->region);
  o->ai_aim_point = in.vec();
  o->ai_target_point = in.vec();
  o->nav_region = in.region();
  o->home_region = in.region();
  o->scan_progress = in.i32();
  o->cloak_level = in.i8();
  o->radar_display = in.u8();
  o->shield_glow = in.u8();
  o->landed = in.u8();
  o->route_hop = in.i16();
  o->route_state = in.u8();
  // 41-43
  const int patrol_regions = in.count(in.i16(), 2, "patrol region");
  o->patrol_region_index = in.i16();
  if (o->patrol_region_index < 0 || o->patrol_region_index > patrol_regions)
    in.fail(text("patrol region index %ld outside 0-%ld", o->patrol_region_index, patrol_regions));
  delete[] o->patrol_regions;
  o->patrol_regions = patrol_regions > 0 ? allocate<int16_t>(static_cast<size_t>(patrol_regions), __LINE__) : nullptr;
  o->patrol_region_count = static_cast<int16_t>(patrol_regions);
  for (int k = 0; k < patrol_regions; ++k) o->patrol_regions[k] = in.region_index(false, "a patrol region");
  const int patrol_route = in.count(in.i16(), kReferenceBytes, "patrol route");
  o->patrol_route_index = in.i16();
  if (o->patrol_route_index < 0 || o->patrol_route_index > patrol_route)
    in.fail(text("patrol route index %ld outside 0-%ld", o->patrol_route_index, patrol_route));
  delete[] o->patrol_route;
  o->patrol_route = patrol_route > 0 ? allocate<SpaceObject*>(static_cast<size_t>(patrol_route), __LINE__) : nullptr;
  o->patrol_route_count = static_cast<int16_t>(patrol_route);
  for (int k = 0; k < patrol_route; ++k) in.object(&o->patrol_route[k]);
  o->patrol_timer = in.i32();
  // 44-52
  uint8_t flags[17];
  in.bytes(flags, sizeof flags);
  o->disabled = flags[0];
  o->halt_switch = flags[1];
  o->weapon_hold = flags[2];
  o->fighter_hold = flags[3];
  o->distress = flags[4];
  o->script_events = flags[5];
  o->invulnerable = flags[6];
  o->hostility = flags[7];
  o->accepts_orders = flags[8];
  o->integrity_drive = static_cast<int8_t>(flags[9]);
  o->integrity_530 = static_cast<int8_t>(flags[10]);
  o->integrity_531 = static_cast<int8_t>(flags[11]);
  o->integrity_532 = static_cast<int8_t>(flags[12]);
  o->cloak_flags = flags[13];
  o->pods_left = flags[14];
  o->saved_535 = static_cast<int8_t>(flags[15]);
  o->height_offset_on = flags[16];
  o->height_offset = in.i32();
  o->route_destination = in.region_index(true, "the route destination");
  in.object(&o->home_base);
  o->dock_stay_ms = in.i32();
  o->frame_start_position = in.vec();
  o->previous_position = in.vec();
  o->ground_motion = in.i32();
  o->waypoint_value = in.i32();
  o->last_waypoint_id = in.i32();
  const uint8_t packed = in.u8();
  o->object_flags = static_cast<uint8_t>((o->object_flags & 0x01) | ((packed & 1) ? kObjectPlayerLaunch : 0) |
                                         (packed & kObjectFlagsKept));
  o->radar_contact = -1;
  o->last_trail = nullptr;
}

void read_craft_extras(SaveReader& in, CraftRecord* c) {
  const int slot = craft_index_of(c);
  if (in.region() != c->region) in.fail("a craft whose region is not the one it is listed in");
  c->planet_nav_item = nullptr;
  const int16_t item = in.i16();
  const int16_t parent = in.i16();
  if (item >= 0 && parent >= 0) {
    if (parent >= g_region_count) in.fail(text("region index %ld (%ld regions)", parent, g_region_count));
    RegionRecord& p = g_regions[parent];
    if (item >= p.nav_count || !p.nav_items)
      in.fail(text("navigation item %ld outside the %ld of its region", item, p.nav_count));
    c->planet_nav_item = &p.nav_items[item];
  }
  in.object(&c->hud_target);
  if (slot == kCraftCapitalShip) {
    for (DynamicObject*& d : c->drones) in.object(&d);
    for (ProbeSlot& p : c->probes) in.object(&p.object);
  } else {
    for (DynamicObject*& d : c->drones) d = nullptr;
  }
  if (!c->mounts) return;
  const int mounts = slot == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) read_mount(in, &c->mounts[m]);
}

void read_plan_block(SaveReader& in, WaypointPlan* plan) {
  *plan = WaypointPlan{};
  for (int k = 0; k < kWaypoints; ++k) {
    plan->kind[k] = in.u8();
    if (plan->kind[k] == kWaypointPosition) {
      plan->position[k] = in.vec();
      plan->region[k] = in.region();
    } else if (plan->kind[k] == kWaypointObject) {
      in.object(&plan->object[k]);
    }
    plan->terrain[k] = in.u8();
    plan->action[k] = in.u8();
    // Saves written before the plans had their empty state hold task 0 in every empty slot.
    if (plan->kind[k] == kWaypointNone && plan->action[k] == 0) plan->action[k] = kWaypointTaskEmpty;
  }
  // An index that names no slot reads as none. Saves written before the selected index had
  // its own byte hold -1 and 0 here, with every plan empty: no selection, progress 0 of
  // nothing.
  auto slot_index = [](int8_t k) { return static_cast<int8_t>(k >= -1 && k < kWaypoints ? k : -1); };
  plan->selected = slot_index(in.i8());
  plan->progress = slot_index(in.i8());
  plan->reminder_minute = in.i32();
  in.bytes(g_team_plan_map.data(), g_team_plan_map.size());
}

void read_globals(SaveReader& in) {
  g_player_side = in.u8();
  g_player_caste = in.u8();
  const int16_t slot = in.i16();
  if (slot < 0 || slot >= kCraftSlots) in.fail(text("current craft slot %ld outside 0-%ld", slot, kCraftSlots - 1));
  g_current_craft = &g_craft[slot];
  g_autogen = in.i16();
  g_view_state = in.i16();
  g_hud_hidden = in.i16();
  g_external_camera = in.i16();
  g_camera_yaw = in.i32();
  g_camera_pitch = in.i32();
  g_camera_roll = 0;
  g_camera_distance = in.i32();
  in.object(&g_view_object);
  g_scene_second_object = nullptr;
  g_acm_skip_enabled = in.u8();
  g_bases_captured = in.u8();
  in.u8();
  in.u8();
  g_acm_deadline = in.i32();
  g_acm_state = in.i32();
  const int32_t step = in.i32();
  // A game without steps wrote index 0 from the null step pointer.
  if (!acm_set_step(step == 0 && acm_step_count() == 0 ? -1 : step))
    in.fail(text("scenario step %ld beyond the %ld loaded", step, acm_step_count()));
  for (SpaceObject*& o : g_recent_ordered) in.object(&o);
  for (SpaceObject*& o : g_recent_observed) in.object(&o);
  for (SpaceObject*& o : g_priority_list) in.object(&o);
}

void read_globals_tail(SaveReader& in) {
  in.bytes(g_race_relations, sizeof g_race_relations);
  ByteReader lists = in.rest();
  if (!visitor_load(lists)) in.fail_at(in.pos(), "the visitor lists cannot be taken");
  in.advance(lists.pos(), "visitor lists");
  for (uint16_t& w : g_script_flags) w = in.u16();
  g_message_duration = in.i32();
  if (g_message_duration < 0 || g_message_duration > kMessageDurationMax) g_message_duration = kMessageDurationDefault;
  const int32_t history = in.i32();
  if (history < 0 || history > kMessageHistory)
    in.fail(text("message history count %ld (at most %ld)", history, kMessageHistory));
  for (int k = 0; k < history; ++k) {
    delete[] g_message_history[k];
    g_message_history[k] = in.string().release();
  }
  // An older file ends before the tactical map's words: the current ones stay.
  if (in.at_end()) return;
  g_tacops_flags = in.u32();
  g_tacops_contact_filter = in.u32();
}

// ---- the file ----

int load_game_image(const uint8_t* data, size_t size) {
  SaveReader in(data, size);
  if (!read_save_header(in)) return 0;

  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "Regions\n");
  in.skip_marker();
  regions_empty();
  for (int i = 0; i < g_region_count; ++i) read_region_block(in, &g_regions[i]);
  in.skip_marker();
  route_cache_load(in);
  in.skip_marker();
  for (int i = 0; i < g_region_count; ++i) read_contents(in, &g_regions[i]);
  give_serials();
  in.skip_marker();
  event_queue_load(in);
  in.skip_marker();
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "Load Waypoints\n");
  WaypointPlan* plans = waypoint_plans_data();
  for (int n = 0; n < kWaypointPlans; ++n) read_plan_block(in, &plans[n]);
  read_globals(in);
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "Re-link instances\n");
  in.resolve_references();
  check_tow_links(in);
  take_out_craft_aboard(in.crafts_aboard);
  touched_from_owners(in.crafts_contact_kept);
  link_placed_instances();
  read_globals_tail(in);
  return 1;
}

int load_game() {
  std::fill(std::begin(g_script_flags), std::end(g_script_flags), 0);
  if (!g_player_ship) return 0;
  // The game begins here: what it adds to the career log goes with its save.
  career_log_baseline(g_settings[kSettingProfileSlot]);
  const bool arena = g_player_ship->assignment == kAssignmentArena;
  g_save_slot = arena ? kArenaSaveSlot : g_settings[kSettingProfileSlot];
  const std::string world = arena ? std::string(kArenaSaveFile) : save_set_file_path(g_save_slot, SetFile::kWorld);
  const char* name = world.c_str();
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Attempting to load %s\n", name);
  std::vector<uint8_t> bytes;
  // Only a world that is not there is none; one that cannot be read is the player's all the same.
  const int error = host_read_file(name, &bytes);
  if (error == ENOENT) return 0;
  if (error) world_unreadable(name, error);
  // An empty file holds no world: it is kept aside, told, and a new world built.
  if (bytes.empty()) {
    keep_aside(name, "is empty");
    return 0;
  }
  if (!load_game_image(bytes.data(), bytes.size())) {
    keep_aside(name, "is no save game of this version");
    return 0;
  }
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "Loaded %s\n", name);
  return 1;
}

void load_game_keep_aside(const char* why) {
  keep_aside(save_set_file_path(g_save_slot, SetFile::kWorld).c_str(), why);
}

void save_format_error(const char* message, int byte) {
  if (FILE* log = gfx_debug_log(0)) {
    i_fprintf(log, "%s\n", message);
    dump(log, byte);
  }
  // A hook (tests, fuzzing) sees the exit with the world as it stands.
  if (world_exit_hooked()) world_exit(1, message);
  // The player reads the cause in the window, and the way on, until a key.
  const bool arena = g_save_slot == kArenaSaveSlot;
  const std::string file = host_run_name(arena ? kArenaSaveFile : save_set_file_path(g_save_slot, SetFile::kWorld));
  game_refuse(1,
              arena ? std::string(message) + "\n" + file + " is damaged."
                    : std::string(message) + "\n" + file +
                          " is damaged: C cannot go on from it. The way on:\n"
                          "RESTORE GAME (R) loads one of this commander's saved games in its place.\n"
                          "NEW GAME (N) starts a new commander in a free slot (DELETE frees his, "
                          "with his saved games).",
              kStateFormatError);
}
