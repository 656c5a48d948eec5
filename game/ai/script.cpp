// The mission scripts' walkers, object ids and script flags.
#include "ai/script.h"

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

// Reads mission scripts as byte offsets into an object's stored text, turns the ids they use into
// objects, and keeps a word of flag bits per id. script_view comes first: the walkers take its
// view and an offset and give back the next offset, or -1 to end the caller's loop. Lookups go
// from script_resolve_id through relations, locations and region lists to script_id_matches, and
// the object flag calls build on them. The flag table is indexed by id alone, so its bits can
// outlast the objects.
uint16_t g_script_flags[kScriptFlagIds] = {};
SpaceObject* g_script_special = nullptr;
DynamicObject* g_script_detector = nullptr;
// The detection event sets this along with g_script_detector but resets only the detector
// afterwards, so test the detector before relying on the offset.
int32_t g_script_handler_offset = 0;

namespace {
constexpr int kScriptLogOpen = 1;
}  // namespace

ScriptView script_view(const DynamicObject* object) {
  ScriptView s;
  // An empty view keeps start null, so valid() refuses every offset and the walkers here return
  // -1.
  if (!object || !object->script_text[kScriptBuffer] || object->script_length <= 0) return s;
  s.start = reinterpret_cast<const uint8_t*>(object->script_text[kScriptBuffer]);
  s.size = object->script_length;
  // The end byte the loader appends lies just past the stored bytes; a restored script ends
  // with its bytes.
  if (s.start[s.size] == kScriptEnd) ++s.size;
  return s;
}

int32_t script_advance(const DynamicObject* object, const ScriptView& s, int32_t at) {
  if (!s.valid(at)) return -1;
  if (s.start[at] != kScriptSkip) return script_record_next(s, at);
  if (script_record_size(s, at) == 0) return -1;
  const int16_t n = script_i16(s.start + at + 1);
  if (FILE* log = gfx_debug_log(kScriptLogOpen)) i_fprintf(log, "Script for %s skipping\n", object_name(object));
  if (n < 0) return -1;
  // The count starts after the opcode and the int16: a skip at 10 with count 4 leads to 17, and a
  // count of 0 to the record right behind it.
  const int32_t next = at + 3 + n;
  return next < s.size ? next : -1;
}

int32_t script_find_first_filter(const ScriptView& s) {
  for (int32_t at = s.valid(0) ? 0 : -1; at >= 0; at = script_record_next(s, at))
    if (s.start[at] == kScriptFilter) return at;
  return -1;
}

int32_t script_next_handler(const ScriptView& s, int32_t at) {
  // Only a header the caller stands on is passed over. After a first move of whatever kind the
  // next header met is the answer, so starting on a filter yields the first header of its block,
  // not the second.
  bool skip = true;
  while (s.valid(at)) {
    const uint8_t* p = s.start + at;
    int32_t next = -1;
    if (*p == kScriptFilter) {
      if (script_record_size(s, at) == 0) return -1;
      const int16_t step = script_i16(p + 1);
      const int16_t length = script_i16(p + 3);
      const int current = acm_current_step_id();
      // Step 0 admits every step, and a negative current step admits nothing else. An entered
      // block begins behind the filter's five bytes; a refused one is jumped, so a filter at 40
      // with length 30 leads to 69.
      if (step == 0 || (current >= 0 && current == step)) next = at + 5;
      else next = at + length - 1;
    } else if (*p == kScriptJoin) {
      next = at + 1;
      if (!s.valid(next) || s.start[next] != kScriptFilter) return -1;
    } else if (*p == kScriptEnd) {
      return -1;
    } else {
      if (!skip) return at;
      if (s.size - at < 3) return -1;
      // The length counts from the byte after the opcode: a header at 20 with length 12 leads to
      // 33. Handlers::next in script_events.cpp repeats this sum as a shortcut, so change both
      // together.
      next = at + 1 + script_i16(p + 1);
    }
    // Every move goes forward and stays inside, so a walk always ends.
    if (next <= at) return -1;
    at = next;
    skip = false;
  }
  return -1;
}

int32_t script_first_handler(const DynamicObject* object) {
  const ScriptView s = script_view(object);
  if (!s.start || !object->script_handlers) return -1;
  // script_object_setup points script_handlers at the first filter; were it a header, the walk
  // would pass over it.
  const int32_t at = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(object->script_handlers) - s.start);
  return s.valid(at) ? script_next_handler(s, at) : -1;
}

// ---- ids ----

namespace {

SpaceObject* nav_object_of(RegionRecord* region, int id) {
  if (!region || !region->nav_items) return nullptr;
  // Location ids run on from the region's first: with a first id of 100, id 105 is item 5.
  const int n = id - region->first_location_id;
  if (n < 0 || n >= region->nav_count) return nullptr;
  return region->nav_items[n].static_object;
}

DynamicObject* match_in(RegionRecord* region, DynamicObject* viewer, int id) {
  if (!region) return nullptr;
  for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (script_id_matches(viewer, o, id)) return o;
  return nullptr;
}

// Relations and the special object are answered at once, even when null; only the remaining ids
// are searched for, the object's own region before the active ones.
SpaceObject* find(DynamicObject* object, int id) {
  switch (id) {
    case kScriptIdSelf: return object;
    case kScriptIdHome: return object->home_base;
    case kScriptIdLeader: return object->leader;
    case kScriptIdTarget: return object->target;
    case kScriptIdSpecial: return g_script_special;
    default: break;
  }
  if (id >= 1 && id < kScriptFlagIdFirst) {
    if (SpaceObject* found = nav_object_of(object->region, id)) return found;
    for (RegionRecord* r = g_active_regions; r; r = r->next)
      if (SpaceObject* found = nav_object_of(r, id)) return found;
    return nullptr;
  }
  // Ids such as kScriptIdAny or kScriptIdDisabled fit many objects; the first in list order wins,
  // which can be the asking object itself.
  if (DynamicObject* found = match_in(object->region, object, id)) return found;
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    if (DynamicObject* found = match_in(r, object, id)) return found;
  return nullptr;
}

}  // namespace

SpaceObject* script_resolve_id(DynamicObject* object, int id) {
  // Id 0 stands for no object, so it fails without the log line that other failures get.
  if (id == 0 || !object) return nullptr;
  SpaceObject* found = find(object, id);
  if (!found)
    if (FILE* log = gfx_debug_log(kScriptLogOpen))
      i_fprintf(log, "SCRIPT ERROR: %s failed to locate id %d\n", object_name(object), id);
  return found;
}

DynamicObject* script_resolve_dynamic(DynamicObject* object, int id) {
  SpaceObject* found = script_resolve_id(object, id);
  return found && object_is_dynamic(found) ? static_cast<DynamicObject*>(found) : nullptr;
}

// Relations are read from the viewer's side. The region events pass their subject as viewer and
// the script's owner as candidate, so kScriptIdLeader there selects handlers owned by the
// subject's leader.
bool script_id_matches(const DynamicObject* viewer, const SpaceObject* candidate, int id) {
  if (!candidate || !object_is_dynamic(candidate)) return false;
  const auto* c = static_cast<const DynamicObject*>(candidate);
  switch (id) {
    case kScriptIdSelf: return c == viewer;
    case kScriptIdAny: return true;
    case kScriptIdOwnCraft: return c->craft_slot >= 0;
    case kScriptIdHome: return viewer && c == viewer->home_base;
    case kScriptIdLeader: return viewer && c == viewer->leader;
    case kScriptIdTarget: return viewer && c == viewer->target;
    case kScriptIdSpecial: return c == g_script_special;
    case kScriptIdDisabled: return c->derelict != 0;  // crippled, as the hit code marks it
    case kScriptIdDistress: return (c->distress & 1) != 0;
    default: break;
  }
  // Ids above 4096 without a case are dynamic ids; those below are mission ids, so 2100 is
  // compared with mission_id.
  return id > kScriptIdSelf ? c->dynamic_id == id : c->mission_id == id;
}

// The inverse of nav_object_of for static objects, but only within the region given.
int script_object_id(RegionRecord* region, const SpaceObject* object) {
  if (!object) return -1;
  if (object_is_dynamic(object)) return object_id(static_cast<const DynamicObject*>(object));
  if (!region || !region->nav_items) return -1;
  for (int i = 0; i < region->nav_count; ++i)
    if (region->nav_items[i].static_object == object) return i + region->first_location_id;
  return -1;
}

// ---- flags ----

namespace {

uint16_t* flag_word(int id) {
  if (id < kScriptFlagIdFirst || id >= kScriptFlagIdFirst + kScriptFlagIds) return nullptr;
  return &g_script_flags[id - kScriptFlagIdFirst];
}

uint16_t* object_flag_word(DynamicObject* object, int id) {
  // An id in the flag range needs no living object, so the flags of a destroyed one can still be
  // read. Others, such as kScriptIdLeader, are resolved first and use the found object's own id.
  if (uint16_t* w = flag_word(id)) return w;
  if (!object) return nullptr;
  const DynamicObject* found = script_resolve_dynamic(object, id);
  return found ? flag_word(object_id(found)) : nullptr;
}

}  // namespace

void script_flag_set(uint16_t bits, int id) {
  if (uint16_t* w = flag_word(id)) *w = static_cast<uint16_t>(*w | bits);
}
void script_flag_clear(uint16_t bits, int id) {
  if (uint16_t* w = flag_word(id)) *w = static_cast<uint16_t>(*w & ~bits);
}
int script_flag_test(uint16_t bits, int id) {
  const uint16_t* w = flag_word(id);
  // Nonzero when at least one of the asked bits is set, not necessarily all: asking for 33 of a
  // word holding 32 gives 32.
  return w ? *w & bits : 0;
}
void script_object_flag_set(uint16_t bits, DynamicObject* object, int id) {
  if (uint16_t* w = object_flag_word(object, id)) *w = static_cast<uint16_t>(*w | bits);
}
void script_object_flag_clear(uint16_t bits, DynamicObject* object, int id) {
  if (uint16_t* w = object_flag_word(object, id)) *w = static_cast<uint16_t>(*w & ~bits);
}
int script_object_flag_test(uint16_t bits, DynamicObject* object, int id) {
  const uint16_t* w = object_flag_word(object, id);
  return w ? *w & bits : 0;
}

void script_flags_clear() {
  for (uint16_t& w : g_script_flags) w = 0;
}
