// The timed event queue: sorted insertion, the run at each game minute, firing by kind, the
// automatic wing generator of the mission zones, and the EVENTS section of the save game.
#include "world/events.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "ai/ai.h"
#include "ai/script.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/datetext.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/savegame.h"
#include "world/spawn.h"

// Keeps events in a singly linked list whose head is the next one due; a run unlinks the head,
// fires it and frees it until the head lies in the future. Cyclic and AG events put a fresh record
// on g_event_queue while that run is still going, so its time has to lie after the current minute
// or the run would not end. Saving replaces target pointers by region, zone and object numbers and
// loading resolves them again, so regions, zones and objects must be in place before
// event_queue_load.
TimedEvent* g_event_queue = nullptr;
int g_autogen = 1;

namespace {

// Indexed by the kEvent constants 0 to 6, so the order here and kKinds must change together with
// them.
constexpr const char* kKindNames[] = {"Region Update", "Reach", "AG", "one-off", "Resupply", "Cyclic", "RST detect"};
constexpr int kKinds = 7;

// A region with more objects than this, or generating already, postpones its AG by a minute.
constexpr int kAutogenBusyObjects = 16;
constexpr int kProbabilityRange = 65535;
constexpr int32_t kWingOffsetNear = 0x10000;
constexpr int32_t kWingOffsetFar = 0x300000;
constexpr int kWingOffsetSteps = 47;  // lengths 0x10000 to 0x2f0000 in 0x10000 steps
constexpr int kIntruderKinds = 46;

int32_t clock_now() { return g_player_ship ? g_player_ship->Clock() : 0; }

TimedEvent* new_event() {
  auto* e = new (std::nothrow) TimedEvent{};
  if (!e) out_of_memory("Event", __LINE__);
  return e;
}

// The target is an untyped pointer and an AG event's is a MissionZone, so that kind yields null
// rather than a wrongly typed object.
SpaceObject* event_object(const TimedEvent* e) {
  return e->kind == kEventAutogen ? nullptr : static_cast<SpaceObject*>(e->target);
}

// A period or interval below one minute would fall due again within the same run.
int32_t at_least_a_minute(int32_t minutes) { return std::max<int32_t>(minutes, 1); }

void resupply_bits(DynamicObject* o, int32_t bits) {
  if (bits & kResupplyTubes) object_rearm_tubes(o);
  if (bits & kResupplyFighters) object_ready_fighters(o);
  if (bits & kResupplyRepair) object_repair_full(o);
}

RegionRecord* zone_region(const MissionZone* zone) {
  return zone->region_index < g_region_count ? &g_regions[zone->region_index] : nullptr;
}

// The zone's index in its region's zone array, or -1 when it lies in none.
int zone_index(const MissionZone* zone) {
  const RegionRecord* r = zone_region(zone);
  if (!r || !r->zones) return -1;
  const auto k = zone - r->zones;
  // With three zones, offsets 0 to 2 pass and 3 gives -1; a negative zone_count lets none pass.
  return k >= 0 && k < r->zone_count ? static_cast<int>(k) : -1;
}

// Needs the capital ship uncloaked in the wing's region and a zone with a non-zero mask. All
// boarders of one wing share a single kind.
void board_intruders(const MissionZone* zone, RegionRecord* region) {
  const CraftRecord& ship = g_craft[kCraftCapitalShip];
  if (ship.region != region || zone->intruder_mask == 0 || ship.cloak_level != 0) return;
  if (zone->intruder_probability <= crt_rand() % kProbabilityRange) return;
  const auto kind = static_cast<int16_t>(crt_rand() % kIntruderKinds + 1);
  // The mask limits the random bits before 1 is added: mask 3 gives 1 to 4 intruders, mask 4 gives
  // either 1 or 5.
  const int count = (crt_rand() & zone->intruder_mask) + 1;
  if (!g_player_ship) return;
  for (int k = 0; k < count; ++k) g_player_ship->AddIntruder(kind);
}

// The event is written when the loader can find what it names again.
bool saved(const TimedEvent* e) {
  if (e->kind == kEventAutogen) return e->target && zone_index(static_cast<const MissionZone*>(e->target)) >= 0;
  if (e->kind == kEventResupply || e->kind == kEventRstDetect) {
    const SpaceObject* o = event_object(e);
    return o && o->region;
  }
  return true;
}

}  // namespace

const char* event_kind_name(int kind) { return kind >= 0 && kind < kKinds ? kKindNames[kind] : "Unknown"; }

// Walks the address of each link rather than the nodes, so inserting at the head or into an empty
// queue needs no special case. Adding time 20 to 10, 20, 30 puts it between 10 and the old 20.
void event_insert_sorted(TimedEvent* event, TimedEvent** queue) {
  TimedEvent** at = queue;
  while (*at && (*at)->time < event->time) at = &(*at)->next;
  event->next = *at;
  *at = event;
}

void event_add(int kind, SpaceObject* object, int32_t time, TimedEvent** queue, int32_t value, int16_t user_event,
               int32_t resupply_value) {
  TimedEvent* e = new_event();
  e->kind = kind;
  e->target = object;
  e->time = time;
  e->value = kind == kEventResupply ? resupply_value : value;
  e->user_event = user_event;
  if (FILE* log = gfx_debug_log(0)) {
    // The due time is copied into a string before date_text runs again for the current clock. In
    // the log line the first date is the due time and the one after "at" is the present.
    const std::string when = date_text(static_cast<uint32_t>(time));
    i_fprintf(log, "Adding %s event for %s at %s,(%s)\n", event_kind_name(kind), when.c_str(),
              date_text(static_cast<uint32_t>(clock_now())), object_name(object));
  }
  event_insert_sorted(e, queue);
}

void event_add_autogen(MissionZone* zone, int32_t time, TimedEvent** queue) {
  TimedEvent* e = new_event();
  e->kind = kEventAutogen;
  e->target = zone;
  e->time = time;
  if (FILE* log = gfx_debug_log(3)) {
    const std::string when = date_text(static_cast<uint32_t>(time));
    i_fprintf(log, "Adding AG event for %s at %s\n", when.c_str(), date_text(static_cast<uint32_t>(clock_now())));
  }
  event_insert_sorted(e, queue);
}

void event_queue_run(TimedEvent** queue, uint32_t now) {
  while (*queue && static_cast<uint32_t>((*queue)->time) <= now) {
    // Unlinked before firing, because the handler may insert into or remove from this same queue;
    // the record stays out of their reach until it is deleted below.
    TimedEvent* e = *queue;
    *queue = e->next;
    event_fire(e);
    delete e;
  }
}

void event_fire(TimedEvent* e) {
  if (FILE* log = gfx_debug_log(e->kind == kEventAutogen ? 3 : 0))
    i_fprintf(log, "Firing %s event at %s\n", event_kind_name(e->kind), date_text(static_cast<uint32_t>(clock_now())));
  SpaceObject* object = event_object(e);
  // A target that is null or not dynamic leaves this null, and the resupply and RST detect cases
  // then do nothing.
  auto* dynamic = object && object_is_dynamic(object) ? static_cast<DynamicObject*>(object) : nullptr;
  switch (e->kind) {
    case kEventAutogen:
      if (e->target) autogen_wing(static_cast<MissionZone*>(e->target));
      break;
    case kEventOneOff:
    case kEventCyclic:
      if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Signalling user event %d\n", e->user_event);
      script_signal(e->user_event);
      if (e->kind == kEventCyclic) {
        // The next firing counts from the clock, not from the time this event was due. With period
        // 30, an event due at 98 but fired at 100 comes again at 130, and periods missed in a
        // clock jump are not made up.
        const int32_t period = at_least_a_minute(e->value);
        event_add(kEventCyclic, nullptr, clock_now() + period, &g_event_queue, period, e->user_event, 0);
      }
      break;
    case kEventResupply:
      if (!dynamic) break;
      resupply_bits(dynamic, e->value);
      if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "resupply of %s complete\n", object_name(dynamic));
      break;
    case kEventRstDetect:
      if (dynamic) script_reenable_handler(dynamic, e->value);
      break;
    default:
      break;
  }
}

void event_queue_free(TimedEvent** queue) {
  while (TimedEvent* e = *queue) {
    *queue = e->next;
    delete e;
  }
}

// The kind is not looked at, so number 0 also matches events that left the field at its default.
int event_queue_has_user_event(const TimedEvent* queue, int number) {
  for (const TimedEvent* e = queue; e; e = e->next)
    if (e->user_event == number) return 1;
  return 0;
}

// Has to run before the object is freed, or a queued event would keep a dangling target. Events
// without a target stay, even when the object passed is null.
void event_queue_remove_object(TimedEvent** queue, const SpaceObject* object) {
  for (TimedEvent** at = queue; *at;) {
    TimedEvent* e = *at;
    if (e->target && e->target == object) {
      *at = e->next;
      delete e;
    } else {
      // Advances only past a kept event; after a removal the same link already holds the next
      // candidate, so neighbouring matches are all caught.
      at = &e->next;
    }
  }
}

// Queues exactly one follow-up AG event on either path, which is what keeps a zone generating. The
// early return stops the busy case from queuing a second one.
void autogen_wing(MissionZone* zone) {
  RegionRecord* region = zone_region(zone);
  const int32_t now = clock_now();
  // 17 objects count as busy, 16 do not. The retry comes one minute later instead of after the
  // zone's full interval.
  if (region && (region->object_count > kAutogenBusyObjects || (region->activity_flags & kRegionAutogen))) {
    event_add_autogen(zone, now + 1, &g_event_queue);
    return;
  }
  // The roll stands last in the condition, so no random number is drawn unless the player's craft
  // is in the region and generation is on.
  if (region && !g_reduced_sim && g_current_craft && g_current_craft->region == region && g_autogen &&
      zone->wing_probability > crt_rand() % kProbabilityRange) {
    const Vec3 offset = random_offset(kWingOffsetNear, kWingOffsetFar, kWingOffsetSteps);
    const Vec3 point = random_point_near_location(region);
    if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "wing generated in %s\n", region_name(region));
    const int type = class_random_concrete(zone->class_id);
    const int count = crt_rand() % 2 + 1;
    // Type 0 means no class was found to build, so nothing is spawned and no intruders board.
    if (type != 0) {
      const int race = race_pick(zone->race_kind);
      const int caste = caste_pick(zone->caste_kind);
      if (spawn_group(region, race, caste, count, point, vec_add(point, offset), type, nullptr, nullptr, 1, 1))
        board_intruders(zone, region);
    }
  }
  // Reached whether or not a wing appeared, and also for a zone without a valid region. An
  // interval of 0 is raised to 1.
  event_add_autogen(zone, now + at_least_a_minute(zone->interval_minutes), &g_event_queue);
}

// ---- the save game's EVENTS section ----

void event_queue_save(SaveWriter& out) {
  uint32_t count = 0;
  // Counts with the same test the writing loop uses, so the number written matches the records
  // that follow.
  for (const TimedEvent* e = g_event_queue; e; e = e->next) count += saved(e) ? 1 : 0;
  out.u32(count);
  for (const TimedEvent* e = g_event_queue; e; e = e->next) {
    if (!saved(e)) continue;
    out.u32(static_cast<uint32_t>(e->kind));
    out.u32(static_cast<uint32_t>(e->time));
    switch (e->kind) {
      case kEventAutogen: {
        const auto* zone = static_cast<const MissionZone*>(e->target);
        out.u16(zone->region_index);
        out.u32(static_cast<uint32_t>(zone_index(zone)));
        break;
      }
      case kEventCyclic:
        out.u32(static_cast<uint32_t>(e->value));
        out.u16(static_cast<uint16_t>(e->user_event));
        break;
      case kEventOneOff:
        out.u16(static_cast<uint16_t>(e->user_event));
        break;
      case kEventResupply:
      case kEventRstDetect: {
        const SpaceObject* o = event_object(e);
        // saved() has already made sure that the object and its region are not null.
        out.u16(static_cast<uint16_t>(o->region->index));
        out.u16(static_cast<uint16_t>(script_object_id(o->region, o)));
        out.u32(static_cast<uint32_t>(e->value));
        break;
      }
      default:
        break;
    }
  }
}

namespace {

// Kind and time, four bytes each: the least a saved event takes.
constexpr size_t kEventHeadBytes = 8;

RegionRecord* read_event_region(SaveReader& in) {
  const uint16_t index = in.u16();
  if (index >= g_region_count) {
    char text[80];
    std::snprintf(text, sizeof text, "Loading out of bounds region (%d of %d)", index, g_region_count);
    in.fail(text);
  }
  // Relies on in.fail not returning, since the same index is used here.
  return &g_regions[index];
}

// Null when no object has the id; the event is then loaded without a target and does nothing when
// it fires.
SpaceObject* object_of_script_id(RegionRecord* region, int16_t id) {
  for (auto* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
    if (script_object_id(region, o) == id) return o;
  return nullptr;
}

}  // namespace

void event_queue_load(SaveReader& in) {
  event_queue_free(&g_event_queue);
  const int count = in.count(static_cast<int32_t>(in.u32()), kEventHeadBytes, "event");
  // Appends in file order, which is already the queue's order. Going through event_insert_sorted
  // would reverse events of equal time.
  TimedEvent** tail = &g_event_queue;
  for (int k = 0; k < count; ++k) {
    // Linked in before its fields are read, so the queue already owns the record if reading fails.
    TimedEvent* e = new_event();
    *tail = e;
    tail = &e->next;
    e->kind = static_cast<int32_t>(in.u32());
    e->time = static_cast<int32_t>(in.u32());
    switch (e->kind) {
      case kEventAutogen: {
        RegionRecord* region = read_event_region(in);
        const uint32_t zone = in.u32();
        if (FILE* log = gfx_debug_log(3))
          i_fprintf(log, "Event %d in %s\n", static_cast<int>(zone), region_name(region));
        // A negative zone_count is raised to 0 first, because converted to unsigned it would
        // become a huge limit and let any index pass.
        if (zone >= static_cast<uint32_t>(std::max<int16_t>(region->zone_count, 0)) || !region->zones) {
          char text[400];
          std::snprintf(text, sizeof text, "Loading out of bounds index (%d,%s,%d)", static_cast<int>(zone),
                        region_name(region), region->zone_count);
          in.fail(text);
        }
        e->target = &region->zones[zone];
        break;
      }
      case kEventCyclic:
        e->value = static_cast<int32_t>(in.u32());
        e->user_event = static_cast<int16_t>(in.u16());
        break;
      case kEventOneOff:
        e->user_event = static_cast<int16_t>(in.u16());
        break;
      case kEventResupply:
      case kEventRstDetect: {
        RegionRecord* region = read_event_region(in);
        const auto id = static_cast<int16_t>(in.u16());
        e->value = static_cast<int32_t>(in.u32());
        e->target = object_of_script_id(region, id);
        break;
      }
      case kEventRegionUpdate:
      case kEventReach:
        break;
      // The length of an unknown kind's data is not known, so the reader could not find the start
      // of the next event.
      default:
        in.fail("event kind " + std::to_string(e->kind) + " is unknown");
    }
  }
}
