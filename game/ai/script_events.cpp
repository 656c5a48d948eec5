// The mission scripts' events: each finds the handlers of its kind in the scripts of the
// objects concerned and runs those whose id matches; and the set-up of a scripted object (its
// start record and start orders).
//
// Handlers run while the world walks its region lists, and they spawn, move and remove
// objects. A walk therefore takes a copy of the list it walks (objects added meanwhile are not
// visited, every object once), skips an object that left the region, and relies on removal
// only marking an object, which the purge frees later. Signals that signal again nest at most
// kScriptSignalDepth deep, and one event from outside runs at most kScriptEventRecords
// records in all.
#include <array>
#include <deque>
#include <initializer_list>
#include <vector>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "ai/script.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "world/alliance.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/update.h"

int32_t g_script_record_budget = kScriptEventRecords;

namespace {

constexpr int kEventsLogOpen = 1;
constexpr int kEventsLogLists = 4;
constexpr uint32_t kMetres = 31;
constexpr uint8_t kHeaderArrival = 19;
constexpr uint8_t kHeaderSignal = 20;
constexpr uint8_t kHeaderUnderAttack = 21;
constexpr uint8_t kHeaderCondition = 22;
constexpr uint8_t kHeaderWaypoint = 23;
constexpr uint8_t kHeaderRegion = 24;
constexpr uint8_t kHeaderDestroyed = 25;
constexpr uint8_t kHeaderDisabled = 26;
constexpr uint8_t kHeaderDetectId = 27;
constexpr uint8_t kHeaderDetectIdFired = 28;
constexpr uint8_t kHeaderDetectList = 29;
constexpr uint8_t kHeaderDetectListFired = 30;
constexpr uint8_t kHeaderArrivalSeen = 31;
constexpr uint8_t kHeaderRemoved = 32;
constexpr uint8_t kHeaderClear = 34;
constexpr uint8_t kHeaderDocked = 97;
constexpr uint8_t kClassTypeIgnoredForClear = 10;
constexpr uint16_t kClassFlagNotCounted = 0x4000;

FILE* events_log(int level = kEventsLogOpen) { return gfx_debug_log(level); }

// Distances in the scripts' metres as world units, and their sums, in 32-bit arithmetic that
// wraps as the records' int32 fields allow.
int32_t wrap_sum(std::initializer_list<int32_t> terms) {
  uint32_t sum = 0;
  for (int32_t t : terms) sum += static_cast<uint32_t>(t);
  return static_cast<int32_t>(sum);
}
int32_t metres(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(script_i32(p)) * kMetres); }
// rand() below n, 0 for an n that leaves no range.
int32_t rand_below(int32_t n) { return n > 0 ? crt_rand() % n : (crt_rand(), 0); }

DynamicObject* next_object(DynamicObject* o) { return static_cast<DynamicObject*>(o->next); }

// ---- nesting: the list copies, the signal depth and the record budget ----

int g_event_depth = 0;
int g_signal_depth = 0;
bool g_budget_logged = false;
// A deque: growing it keeps the lists of the walks still running where they are.
std::deque<std::vector<DynamicObject*>> g_walk_lists;

// Held by every dispatcher: the outermost one gives the event its budget of records.
class EventScope {
 public:
  EventScope() {
    if (g_event_depth++ == 0) {
      g_script_record_budget = kScriptEventRecords;
      g_budget_logged = false;
    }
  }
  ~EventScope() {
    if (--g_event_depth == 0) g_script_record_budget = kScriptEventRecords;
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;
  // 0 once the event has run its records (logged once), and for an event nested too deep in
  // the handlers of others (a removal whose handler removes the object again).
  static bool running() {
    if (g_event_depth > kScriptEventDepth) {
      if (FILE* log = events_log()) i_fprintf(log, "Script event dropped: events nest %d deep\n", kScriptEventDepth);
      return false;
    }
    if (g_script_record_budget > 0) return true;
    if (!g_budget_logged)
      if (FILE* log = events_log()) i_fprintf(log, "Script event stopped after %d records\n", kScriptEventRecords);
    g_budget_logged = true;
    return false;
  }
};

// A copy of a region's object list for one walk, reused by the walks at the same depth.
class RegionWalk {
 public:
  explicit RegionWalk(RegionRecord* region) : region_(region) {
    if (g_walk_lists.size() < static_cast<size_t>(g_event_depth) + 1) g_walk_lists.resize(static_cast<size_t>(g_event_depth) + 1);
    list_ = &g_walk_lists[static_cast<size_t>(g_event_depth)];
    list_->clear();
    if (region)
      for (DynamicObject* o = region->objects; o; o = next_object(o)) list_->push_back(o);
    size_ = list_->size();
  }
  // The next object still in the region, or null.
  DynamicObject* next() {
    while (at_ < size_) {
      DynamicObject* o = (*list_)[at_++];
      if (o->region == region_) return o;
    }
    return nullptr;
  }

 private:
  RegionRecord* region_;
  std::vector<DynamicObject*>* list_;
  size_t size_ = 0;
  size_t at_ = 0;
};

// The fixed size of each opcode, 0 for one of another rule: the events look at every header
// of every object, and most headers are of fixed size.
const std::array<uint8_t, 256>& events_fixed_sizes() {
  static const std::array<uint8_t, 256> sizes = [] {
    std::array<uint8_t, 256> t{};
    for (int op = 0; op < 256; ++op) {
      const ScriptOpcode& o = script_opcode(static_cast<uint8_t>(op));
      if (o.rule == ScriptSize::kFixed) t[static_cast<size_t>(op)] = o.size;
    }
    return t;
  }();
  return sizes;
}

// The handlers of one object, in script order.
struct Handlers {
  DynamicObject* owner;
  ScriptView s;
  int32_t at;
  explicit Handlers(DynamicObject* o) : owner(o), s(script_view(o)), at(first(o, s)) {}
  // Past a filter of every step straight to a header, else by the general walk.
  static int32_t first(const DynamicObject* o, const ScriptView& s) {
    if (s.start && o->script_handlers) {
      const int32_t f = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(o->script_handlers) - s.start);
      if (f >= 0 && s.size - f > 5 && s.start[f] == kScriptFilter && script_i16(s.start + f + 1) == 0) {
        const uint8_t op = s.start[f + 5];
        if (op != kScriptFilter && op != kScriptJoin && op != kScriptEnd) return f + 5;
      }
    }
    return script_first_handler(o);
  }
  bool done() const { return at < 0; }
  const uint8_t* header() const { return s.start + at; }
  uint8_t opcode() const { return s.start[at]; }
  // The header's int16 at `offset`, when the whole header fits (else the walk has ended).
  bool fits(int bytes) const {
    const int fixed = events_fixed_sizes()[opcode()];
    if (fixed != 0) return fixed >= bytes && fixed <= s.size - at;
    const ScriptView view = s;  // a copy: the walk's own fields stay in registers
    return script_record_size(view, at) >= bytes;
  }
  int16_t i16(int offset) const { return script_i16(s.start + at + offset); }
  // The header's own length leads to the next header, or to the end, when no filter or join
  // follows: the steps the events take most, kept here out of the general walk.
  void next() {
    if (s.size - at >= 3) {
      const int32_t n = at + 1 + script_i16(s.start + at + 1);
      if (n > at && n < s.size) {
        const uint8_t op = s.start[n];
        if (op == kScriptEnd) {
          at = -1;
          return;
        }
        if (op != kScriptFilter && op != kScriptJoin) {
          at = n;
          return;
        }
      }
    }
    const ScriptView view = s;  // a copy: the walk's own fields stay in registers
    at = script_next_handler(view, at);
  }
};

// Runs the owner's handler at the header; false once the event has run its records.
bool run(DynamicObject* owner, int32_t header) {
  if (!EventScope::running()) return false;
  script_run_handler(owner, header);
  return EventScope::running();
}

// The first handler of the owner with the header opcode whose id at 3 matches the subject;
// -1 none.
int32_t first_matching(DynamicObject* subject, DynamicObject* owner, uint8_t opcode) {
  for (Handlers h(owner); !h.done(); h.next())
    if (h.opcode() == opcode && h.fits(5) && script_id_matches(subject, owner, h.i16(3))) return h.at;
  return -1;
}

// Per owner the first matching handler, over every object of the region (the subject first
// when `subject_first`); false once the event has run its records.
bool run_first_in_region(DynamicObject* subject, RegionRecord* region, uint8_t opcode, bool subject_first) {
  if (subject_first) {
    const int32_t h = first_matching(subject, subject, opcode);
    if (h >= 0 && !run(subject, h)) return false;
  }
  RegionWalk walk(region);
  while (DynamicObject* owner = walk.next()) {
    if (subject_first && owner == subject) continue;
    const int32_t h = first_matching(subject, owner, opcode);
    if (h >= 0 && !run(owner, h)) return false;
  }
  return true;
}

void run_first_in_active_regions(DynamicObject* subject, uint8_t opcode) {
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    if (!run_first_in_region(subject, r, opcode, false)) return;
}

// ---- detection ----

bool detect_list_matches(DynamicObject* object, const Handlers& h, DynamicObject* entry) {
  const uint8_t* p = h.header();
  const int ids = script_i16(p + 13);
  const int seconds = script_i16(p + 15);
  const int class_types = script_i16(p + 17);
  const int items = script_i16(p + 19);
  const uint8_t* list = p + 21;
  for (int i = 0; i < ids; ++i)
    if (script_id_matches(object, entry, script_i16(list + 2 * i))) return true;
  const uint8_t* item_list = list + 2 * (ids + seconds + class_types);
  if (entry->cargo_count != 0)
    for (int i = 0; i < items; ++i)
      if (object_item_count(entry, script_i16(item_list + 2 * i)) != 0) return true;
  const uint32_t races = static_cast<uint32_t>(script_i32(p + 3));
  const uint32_t castes = static_cast<uint32_t>(script_i32(p + 7));
  if (races == 0 && castes == 0) return false;
  if (races != 0 && !(races & (1u << (entry->race & 31)))) return false;
  if (castes != 0 && !(castes & (1u << (entry->caste & 31)))) return false;
  if (seconds == 0 && class_types == 0) return true;
  const uint8_t* type_list = list + 2 * (ids + seconds);
  for (int i = 0; i < class_types; ++i)
    if (object_class_type(entry) == script_i16(type_list + 2 * i)) return true;
  return false;
}

// A list header whose counts do not add up to its total is passed over as never matching.
bool detect_list_sound(const Handlers& h) {
  const uint8_t* p = h.header();
  const int total = script_i16(p + 11);
  const int counts[] = {script_i16(p + 13), script_i16(p + 15), script_i16(p + 17), script_i16(p + 19)};
  int sum = 0;
  for (int c : counts) {
    if (c < 0) return false;
    sum += c;
  }
  return sum <= total && script_record_size(h.s, h.at) > 0;
}

void log_detect_list(DynamicObject* object, const Handlers& h) {
  FILE* log = events_log(kEventsLogLists);
  if (!log) return;
  const uint8_t* p = h.header();
  const int ids = script_i16(p + 13);
  i_fprintf(log, "%s searching in:\n", object_name(object));
  for (int i = 0; i < object->proximity_length; ++i) {
    DynamicObject* e = object->proximity ? object->proximity[i] : nullptr;
    if (!e || !object_is_dynamic(e)) continue;
    bool hit = false;
    for (int k = 0; k < ids && !hit; ++k) hit = script_id_matches(object, e, script_i16(p + 21 + 2 * k));
    i_fprintf(log, "%s(%d)%c\n", object_name(e), object_id(e), hit ? '*' : ' ');
  }
  i_fprintf(log, "for:\n");
  for (int k = 0; k < ids; ++k) i_fprintf(log, "%d ", script_i16(p + 21 + 2 * k));
  i_fprintf(log, "\n");
}

void detection_context(DynamicObject* object, const Handlers& h, DynamicObject* entry) {
  g_script_detector = object;
  g_script_handler_offset = h.at;
  g_script_special = entry;
}
void detection_context_clear() {
  g_script_detector = nullptr;
  g_script_special = nullptr;
}

// The proximity entry the header detects, or null.
DynamicObject* detected_entry(DynamicObject* object, const Handlers& h, bool by_list) {
  for (int i = 0; i < object->proximity_length; ++i) {
    DynamicObject* e = object->proximity ? object->proximity[i] : nullptr;
    if (!e || !object_is_dynamic(e)) continue;
    if (by_list ? detect_list_matches(object, h, e) : script_id_matches(object, e, h.i16(3))) return e;
  }
  return nullptr;
}

// ---- set-up ----

// The orbit values of a start record or order: the int32 is kept, the two int16 values are the
// tilts the fixed orbit applies about axes 0 and 1.
void set_orbit_values(DynamicObject* o, const uint8_t* int32_at, const uint8_t* int16_at) {
  o->waypoint_value = script_i32(int32_at);
  orbit_tilt(o, 0) = script_i16(int16_at);
  orbit_tilt(o, 1) = script_i16(int16_at + 2);
}

int32_t class_max_speed(const DynamicObject* o) { return o->object_class ? o->object_class->max_speed : 0; }

void clear_target_and_goal(DynamicObject* o) {
  object_set_target(o, nullptr);
  o->goal = nullptr;
}

void place_random(RegionRecord* region, DynamicObject* o) {
  const Vec3 near = random_point_near_location(region);
  const Vec3 offset = random_offset(65536, 3145727, 65536);
  o->maneuver = kManeuverFollow;
  object_place_facing(o, vec_add(near, offset), offset);
  clear_target_and_goal(o);
}

void place_near_anchor(DynamicObject* o, const uint8_t* p) {
  Vec3 start{};
  Vec3 destination{};
  if (SpaceObject* anchor = script_resolve_id(o, script_i16(p + 6))) {
    const int32_t range = wrap_sum({anchor->radius, o->radius, crt_rand() % 500000, metres(p + 8), 500000});
    const int32_t y = rand_below(range / 2);
    const int32_t z = rand_below(range / 2);
    const Vec3 offset = vec_rotate(Vec3{range, y, z}, anchor->placement);
    start = vec_add(anchor->position, offset);
    destination = vec_add(start, offset);
  }
  if (SpaceObject* target = script_resolve_id(o, script_i16(p + 12))) {
    destination = target->position;
    o->action = kActionPursue;
  } else {
    o->action = kActionWayfollow;
  }
  o->maneuver = kManeuverFollow;
  object_place_facing(o, start, destination);
  clear_target_and_goal(o);
}

void place_in_orbit(DynamicObject* o, SpaceObject* centre, const uint8_t* p) {
  const int32_t r = metres(p + 8);
  const Vec3 start = vec_add(centre->position, Vec3{0, r, 0});
  set_orbit_values(o, p + 12, p + 16);
  orbit_centre(o) = centre;
  orbit_radius(o) = r;
  o->maneuver = kManeuverFixedOrbit;
  o->order = kOrderStandardOrbit;
  o->action = kActionOrbit;
  o->maneuver_point = start;
  object_place_facing(o, start, vec_add(start, Vec3{1024, 0, 0}));
}

void place_in_formation(DynamicObject* o, DynamicObject* leader, const uint8_t* p) {
  const int32_t d = wrap_sum({metres(p + 8), leader->radius});
  int32_t c = 0;
  int32_t s = 0;
  fixed_cos_sin(&c, &s, p[12] * 5461, 30);
  o->formation_offset = vec_scale_fixed(Vec3{c, s, 0}, d);
  const Vec3 start = vec_add(leader->position, vec_rotate(o->formation_offset, leader->placement));
  object_place_facing(o, start, vec_add(start, vec_scale_fixed(matrix_column(leader->placement, 0), 1000)));
  o->leader = o->former_leader = leader;
  object_set_target(o, leader);
  o->goal = nullptr;
  o->launch_speed = class_max_speed(o);
  o->order = kOrderEscort;
  o->action = kActionEscort;
  o->maneuver = kManeuverFollow;
}

void log_placed_at_random(const DynamicObject* o, const char* what, int id) {
  if (FILE* log = events_log()) i_fprintf(log, "%s: %s %d not found, placed at random\n", object_name(o), what, id);
}

}  // namespace

// ---- dispatchers ----

void script_on_arrival(DynamicObject* object) {
  EventScope scope;
  for (Handlers h(object); !h.done(); h.next())
    if (h.opcode() == kHeaderArrival) {
      run(object, h.at);
      return;
    }
}

void script_on_arrival_seen(DynamicObject* object) {
  EventScope scope;
  script_flag_set(kFlagPresent, object_id(object));
  run_first_in_active_regions(object, kHeaderArrivalSeen);
}

void script_on_under_attack(DynamicObject* object) {
  EventScope scope;
  // The hit wakes a sleeping object and clears its script events byte.
  object->sleep = 0;
  object->script_events = 0;
  run_first_in_active_regions(object, kHeaderUnderAttack);
}

void script_on_condition_drop(DynamicObject* object, int old_value, int new_value) {
  EventScope scope;
  RegionWalk walk(object->region);
  while (DynamicObject* owner = walk.next())
    for (Handlers h(owner); !h.done(); h.next()) {
      if (h.opcode() != kHeaderCondition || !h.fits(6) || !script_id_matches(object, owner, h.i16(3))) continue;
      const int t = static_cast<int8_t>(h.header()[5]);
      if (new_value <= t && t < old_value) {
        run(owner, h.at);
        return;
      }
    }
}

void script_on_disabled(DynamicObject* object) {
  EventScope scope;
  script_flag_set(kFlagDisabled, object_id(object));
  run_first_in_region(object, object->region, kHeaderDisabled, true);
}

namespace {

// The destroyed event's handlers of one owner; false once the event has run its records.
bool destroyed_handlers(DynamicObject* object, DynamicObject* owner, SpaceObject* killer) {
  if (owner->goal == object) owner->goal = nullptr;
  for (Handlers h(owner); !h.done(); h.next()) {
    if (h.opcode() != kHeaderDestroyed || !h.fits(7)) continue;
    const int killer_id = h.i16(5);
    const bool by_killer = killer_id == kScriptIdAnyKiller || (killer && script_id_matches(object, killer, killer_id));
    if (by_killer && script_id_matches(object, owner, h.i16(3)) && !run(owner, h.at)) return false;
  }
  return true;
}

}  // namespace

void script_on_destroyed(DynamicObject* object, SpaceObject* killer) {
  EventScope scope;
  script_flag_set(kFlagDestroyed, object_id(object));
  if (!destroyed_handlers(object, object, killer)) return;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    RegionWalk walk(r);
    while (DynamicObject* owner = walk.next())
      if (owner != object && !destroyed_handlers(object, owner, killer)) return;
  }
}

void script_on_removed(DynamicObject* object) {
  EventScope scope;
  script_flag_clear(kFlagPresent, object_id(object));
  if (object->goal == object) object->goal = nullptr;
  const int32_t own = first_matching(object, object, kHeaderRemoved);
  if (own >= 0 && !run(object, own)) return;
  RegionWalk walk(object->region);
  while (DynamicObject* owner = walk.next()) {
    if (owner == object) continue;
    if (owner->goal == object) owner->goal = nullptr;
    const int32_t h = first_matching(object, owner, kHeaderRemoved);
    if (h >= 0 && !run(owner, h)) return;
  }
}

void script_on_docked(DynamicObject* object, int dock_key) {
  EventScope scope;
  script_flag_set(kFlagDocked, object_id(object));
  if (dock_key < 0) return;
  for (Handlers h(object); !h.done(); h.next()) {
    if (h.opcode() != kHeaderDocked) continue;
    if (h.fits(5) && h.i16(3) == dock_key) run(object, h.at);
    return;
  }
}

void script_on_waypoint_reached(DynamicObject* object, int id) {
  EventScope scope;
  if (id < 0 || id == object->last_waypoint_id) return;
  object->last_waypoint_id = id;
  if (FILE* log = events_log()) i_fprintf(log, "signalling reach id: %d for %s\n", id, object_name(object));
  for (Handlers h(object); !h.done(); h.next())
    if (h.opcode() == kHeaderWaypoint && h.fits(5) && h.i16(3) == id && !run(object, h.at)) return;
}

void script_on_region_entered(DynamicObject* object, int index) {
  EventScope scope;
  if (index < 0) return;
  for (Handlers h(object); !h.done(); h.next())
    if (h.opcode() == kHeaderRegion && h.fits(5) && h.i16(3) == index) {
      run(object, h.at);
      return;
    }
}

void script_signal(int key) {
  EventScope scope;
  if (g_signal_depth >= kScriptSignalDepth) {
    if (FILE* log = events_log()) i_fprintf(log, "Signal %d dropped: signals nest %d deep\n", key & 0xffff, g_signal_depth);
    return;
  }
  ++g_signal_depth;
  const int16_t k = static_cast<int16_t>(key);
  bool going = true;
  for (RegionRecord* r = g_active_regions; r && going; r = r->next) {
    RegionWalk walk(r);
    while (DynamicObject* owner = walk.next()) {
      for (Handlers h(owner); !h.done() && going; h.next())
        if (h.opcode() == kHeaderSignal && h.fits(5) && h.i16(3) == k) going = run(owner, h.at);
      if (!going) break;
    }
  }
  --g_signal_depth;
}

void script_on_detection(DynamicObject* object) {
  EventScope scope;
  for (Handlers h(object); !h.done(); h.next()) {
    const uint8_t op = h.opcode();
    if (op == kHeaderDetectList && detect_list_sound(h)) {
      log_detect_list(object, h);
      DynamicObject* e = detected_entry(object, h, true);
      if (!e) continue;
      if (FILE* log = events_log()) i_fprintf(log, "%s detected %s\n", object_name(object), object_name(e));
      const_cast<uint8_t*>(h.header())[0] = kHeaderDetectListFired;
      detection_context(object, h, e);
      object->sleep = 0;
      run(object, h.at);
      detection_context_clear();
      return;
    }
    if (op == kHeaderDetectId && h.fits(5)) {
      DynamicObject* e = detected_entry(object, h, false);
      if (!e) continue;
      if (FILE* log = events_log())
        i_fprintf(log, "%s detected %s as id:%d)\n", object_name(object), object_name(e), h.i16(3));
      const_cast<uint8_t*>(h.header())[0] = kHeaderDetectIdFired;
      detection_context(object, h, e);
      run(object, h.at);
      object->sleep = 0;
      detection_context_clear();
      return;
    }
  }
}

void script_reenable_handler(DynamicObject* object, int offset) {
  // Only a header the handler walk finds: the offset comes from a queued or saved event.
  for (Handlers h(object); !h.done(); h.next()) {
    if (h.at != offset) continue;
    auto* p = const_cast<uint8_t*>(h.header());
    if (*p == kHeaderDetectListFired) *p = kHeaderDetectList;
    if (*p == kHeaderDetectIdFired) *p = kHeaderDetectId;
    return;
  }
}

bool region_is_clear_for(RegionRecord* region, DynamicObject* object) {
  for (DynamicObject* o = region ? region->objects : nullptr; o; o = next_object(o)) {
    const ClassRecord* cls = o->object_class;
    if (cls && (cls->flags & kClassFlagNotCounted) && cls->type != kClassTypeIgnoredForClear) continue;
    if (object_is_hostile(object, o) || object_is_hostile(o, object)) return false;
  }
  return true;
}

void script_check_region_clear() {
  EventScope scope;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    RegionWalk walk(r);
    while (DynamicObject* owner = walk.next())
      for (Handlers h(owner); !h.done(); h.next()) {
        if (h.opcode() != kHeaderClear || !h.fits(5)) continue;
        const int index = h.i16(3);
        RegionRecord* clear = g_regions && index >= 0 && index < g_region_count ? &g_regions[index] : nullptr;
        if (clear && region_is_clear_for(clear, owner) && !run(owner, h.at)) return;
      }
  }
}

bool script_object_present(DynamicObject* object) { return script_flag_test(kFlagPresent, object_id(object)) != 0; }

// ---- set-up and start orders ----

void script_object_setup(RegionRecord* region, DynamicObject* object) {
  object->region = region;
  object->flags &= ~kObjectFlagScripted;
  const ScriptView s = script_view(object);
  const int32_t filter = script_find_first_filter(s);
  object->script_handlers = filter >= 0 ? reinterpret_cast<char*>(const_cast<uint8_t*>(s.start + filter)) : nullptr;
  int32_t at = s.valid(0) ? 0 : -1;
  while (at >= 0 && s.start[at] != kScriptStart) at = script_record_next(s, at);
  const int size = at >= 0 ? script_record_size(s, at) : 0;
  if (size < 6) {
    object->script_start_order = nullptr;
    if (FILE* log = events_log()) i_fprintf(log, "%s: script has no start record\n", object_name(object));
    return;
  }
  const uint8_t* p = s.start + at;
  object->script_start_order = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
  object->out_of_play_ms = script_i32(p + 1);
  bool needs_order = false;
  switch (p[5]) {
    case 8:
      place_near_anchor(object, p);
      needs_order = true;
      break;
    case 9:
      if (SpaceObject* centre = script_resolve_id(object, script_i16(p + 6))) {
        place_in_orbit(object, centre, p);
      } else {
        log_placed_at_random(object, "orbit centre", script_i16(p + 6));
        place_random(region, object);
        needs_order = true;
      }
      break;
    case 10:
      place_random(region, object);
      needs_order = true;
      break;
    case 11:
      if (DynamicObject* leader = script_resolve_dynamic(object, script_i16(p + 6))) {
        place_in_formation(object, leader, p);
      } else {
        log_placed_at_random(object, "leader", script_i16(p + 6));
        place_random(region, object);
        needs_order = true;
      }
      break;
    default:
      return;
  }
  if (object->out_of_play_ms != 0) {
    object->state = kObjectDocked;
  } else {
    script_on_arrival(object);
    object->object_flags |= kObjectArrived;
    script_on_arrival_seen(object);
  }
  if (needs_order) script_next_start_order(object);
}

void script_next_start_order(DynamicObject* object) {
  if (!object->script_start_order) return;
  const ScriptView s = script_view(object);
  const int32_t current = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(object->script_start_order) - s.start);
  object->script_start_order = nullptr;
  const int32_t next = s.valid(current) ? script_record_next(s, current) : -1;
  if (next < 0 || s.start[next] == kScriptStartEnd || script_record_size(s, next) == 0) return;
  const uint8_t* p = s.start + next;
  object->script_start_order = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
  object->route_hop = 0;
  switch (p[0]) {
    case 9:
      if (SpaceObject* centre = script_resolve_id(object, script_i16(p + 1))) {
        const int32_t r = metres(p + 3);
        object->maneuver_point = vec_add(centre->position, Vec3{0, r, 0});
        set_orbit_values(object, p + 7, p + 11);
        orbit_centre(object) = centre;
        orbit_radius(object) = r;
        object->maneuver = kManeuverFixedOrbit;
        object->action = kActionOrbit;
      }
      break;
    case 13:
      object_order_attack(object, script_resolve_id(object, script_i16(p + 1)));
      break;
    case 14:
    case 15:
      object_set_target(object, nullptr);
      object->leader = object->former_leader = nullptr;
      object->goal = nullptr;
      if (p[0] == 15) object->launch_speed = class_max_speed(object);
      if (SpaceObject* x = script_resolve_id(object, script_i16(p + 1))) object_order_attack(object, x);
      break;
    case 16:
      if (DynamicObject* x = script_resolve_dynamic(object, script_i16(p + 1)))
        object_order_dock(object, x, script_i32(p + 3), 0);
      break;
    case 17:
      object_order_leave(object, script_i16(p + 1));
      break;
    default:
      break;
  }
}
