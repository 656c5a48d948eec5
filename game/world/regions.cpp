// Regions at run time: the iteration over the four lists, linking, queries and placement,
// the castes of the own forces, trail points, loading, the purge, the ageing and the teardown.
#include <strings.h>

#include <new>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "render/renderer.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/region_lists.h"
#include "world/update.h"

// Each region owns singly linked lists of dynamic objects, projectiles, trail points and placed
// instances, and its group holds a further chain of elements. region_load appends a region to
// g_active_regions, the chain that for_each_active_dynamic walks, and the add and remove functions
// keep links and counts in step. In play, region_age_objects moves explosions forward, and
// region_purge then takes out what is dead or spent. region_unload frees a region's records, but
// resetting the head of the active chain is left to regions_free_all.
RegionRecord* g_active_regions = nullptr;
RegionRecord* g_view_region = nullptr;
// One counter serves all regions: ticks made good in a region_age_objects call for one region are
// not repeated in a later call for another.
int32_t g_ageing_ticks_done = 0;

namespace {

constexpr const char* kRegionsModule = "Region";
constexpr const char* kNullRegionLocale = "NULSPACE";
constexpr const char* kSurfaceGroup = "NULL.3DC";
// Planetary items measure their shells from this base radius; others from their model's.
constexpr int32_t kPlanetBaseRadius = 0x400000;
constexpr int kModelToBaseShift = 6;
constexpr int kStandardDayMinutes = 1440;
// A side vector this short has no direction: the target lies straight above or below.
constexpr int32_t kSideTooShort = 10;
constexpr int32_t kMsPerMinute = 60000;
// A projectile that hit the ground: the region update turns it into an impact.
constexpr int32_t kLifeHitGround = -2;

// A region without a group yields an empty group list, so walks need no check of their own.
RenderItem* list_head(const RegionRecord* r, int32_t list) {
  switch (list) {
    case kListGroup: return r->group ? r->group->elements : nullptr;
    case kListDynamic: return r->objects;
    case kListProjectiles: return r->projectiles;
    case kListTrails: return r->trails;
    default: return nullptr;
  }
}

// The first element of the first non-empty list from `list` on.
RenderItem* first_from(RegionRecord* r, int32_t list) {
  for (; list <= kListTrails; ++list) {
    if (RenderItem* head = list_head(r, list)) {
      r->iter_list = list;
      r->iter_cursor = head;
      return head;
    }
  }
  // The end state is stable: with a null cursor, further calls of region_next_object keep
  // returning null until a new walk is started.
  r->iter_list = kListTrails;
  r->iter_cursor = nullptr;
  return nullptr;
}

// A list linked through first words meets itself again: a fast walker catches a slow one.
bool list_has_cycle(const RenderItem* head) {
  // Example: in 1 -> 2 -> 3 -> 2 the walkers stand at 2 and 3 after one step and both at 3 after
  // the second, so the cycle is found. A list that ends stops the loop at a null link.
  const RenderItem* slow = head;
  const RenderItem* fast = head;
  while (fast && fast->next) {
    slow = slow->next;
    fast = fast->next->next;
    if (slow == fast) return true;
  }
  return false;
}

[[noreturn]] void cyclic_list() {
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Cyclic List suspected\n");
  keyboard_close();
  world_fatal(1, "Cyclic List suspected\n");
}

bool is_null_region(const RegionRecord* r) { return r->locale_name && strcasecmp(r->locale_name, kNullRegionLocale) == 0; }

const char* model_name(const SpaceObject* o) { return o->model && o->model->name ? o->model->name : ""; }

// A vanished object whose out_of_play_ms is not 0 is waiting to return and does not count as dead
// by its state. A negative life_ms counts whatever the state is.
bool is_dead(const DynamicObject* o) {
  return o->life_ms < 0 || (o->state == kObjectVanished && o->out_of_play_ms == 0);
}

// The respawn delay in minutes that keeps a dead object in its region, or 0.
int32_t respawn_minutes(const DynamicObject* o, int allow_respawn) {
  if (!allow_respawn || !o->object_class || o->object_class->respawn_minutes == 0) return 0;
  // An object placed with the not-saved flag gets no respawn even if its class has a delay.
  if (o->surface_object && (o->surface_object->flags & kPlacedNotSaved)) return 0;
  return o->object_class->respawn_minutes;
}

bool projectile_spent(const Projectile* p) {
  // With a life of -1 a projectile is spent; with -2 it stays for the ground impact, unless its
  // state is already vanished.
  return p->state == kObjectVanished || (p->life_ms < 0 && p->life_ms != kLifeHitGround);
}

// Clears the latest-trail-point links that name a point of the region about to be freed
// (`only`, or every point of the region): in the region itself and in every active region,
// since an object keeps its link when it moves on.
void forget_trail_points(RegionRecord* region, const TrailPoint* only) {
  auto forget = [&](DynamicObject* o) {
    if (!o->last_trail) return;
    if (only) {
      if (o->last_trail == only) o->last_trail = nullptr;
      return;
    }
    // An object still in this region loses its link without a search, since all the region's
    // points are going.
    if (o->region == region) {
      o->last_trail = nullptr;
      return;
    }
    // An object elsewhere may hold a point of some other region, so its link is cleared only if it
    // is found among this region's trails. The trail list must therefore still be intact when this
    // runs.
    for (const TrailPoint* t = region->trails; t; t = next_trail(t))
      if (o->last_trail == t) {
        o->last_trail = nullptr;
        return;
      }
  };
  // The walk over active regions does not reach a region outside that chain, so such a region's
  // own objects are handled separately first.
  bool active = false;
  for (RegionRecord* r = g_active_regions; r; r = r->next) active |= r == region;
  if (!active)
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) forget(o);
  for_each_active_dynamic(forget);
}

}  // namespace

// ---- iteration ----

RenderItem* region_first_object(RegionRecord* region) { return first_from(region, kListGroup); }

RenderItem* region_next_object(RegionRecord* region) {
  // The walk's position is kept in the region itself, so only one walk per region can run at a
  // time. The current element's link is read here, not in advance: unlinking or freeing that
  // element between calls breaks the walk.
  RenderItem* current = region->iter_cursor;
  if (!current) return nullptr;
  if (current->next) {
    region->iter_cursor = current->next;
    return current->next;
  }
  return first_from(region, region->iter_list + 1);
}

// ---- linking ----

namespace {
// What every link of a dynamic object into a region counts and sets.
void region_object_joins(RegionRecord* region, DynamicObject* object) {
  region->coverage_cache = 0;
  g_radar_count = -1;
  ++region->object_count;
  // The group's element_count covers dynamic objects and projectiles too, although these hang in
  // the region's own lists and not in the group's chain.
  if (region->group) ++region->group->element_count;
  object->region = region;
  object->radar_contact = -1;
  // The home region is the last ordinary space region the object joined; surfaces and null space
  // leave it unchanged. region_transit sends an object back there when a random jump item has at
  // most one destination.
  if (region->surface_kind == 0 && !is_null_region(region)) object->home_region = region;
}
}  // namespace

void region_add_object(RegionRecord* region, DynamicObject* object, RegionHeadTag) {
  region_object_joins(region, object);
  object->next = region->objects;
  region->objects = object;
  if (gfx_debug_log(1) && list_has_cycle(region->objects)) cyclic_list();
}

// Links the object behind `after`, or at the end of the list when `after` is null or not in this
// region.
void region_add_object(RegionRecord* region, DynamicObject* object, DynamicObject* after) {
  region_object_joins(region, object);

  if (after) {
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
      if (o != after) continue;
      object->next = after->next;
      after->next = object;
      return;
    }
  }
  if (!region->objects) {
    region->objects = object;
  } else {
    DynamicObject* tail = region->objects;
    while (tail->next) tail = next_dynamic(tail);
    // The object's own link is not set on this path, so it must arrive with a null next.
    // region_remove_object and region_unload leave it that way.
    tail->next = object;
  }
  // Only a real cycle ends the program; any length of list is fine.
  if (gfx_debug_log(1) && list_has_cycle(region->objects)) cyclic_list();
}

bool region_add_projectile(RegionRecord* region, Projectile* projectile) {
  // Without a group nothing is linked or counted, and the projectile stays with the caller.
  if (!region->group) return false;
  ++region->group->element_count;
  projectile->region = region;
  projectile->next = region->projectiles;
  region->projectiles = projectile;
  return true;
}

void region_add_effect(RegionRecord* region, RenderItem* node) {
  if (region->group) {
    ++region->group->element_count;
    // Effects go into the group's own chain, so region_first_object meets them in the first list
    // it walks.
    node->next = region->group->elements;
    region->group->elements = node;
  }
  g_radar_count = -1;
}

void region_add_placed_instance(RegionRecord* region, PlacedInstance* instance) {
  instance->next = region->placed_instances;
  region->placed_instances = instance;
}

void region_remove_object(RegionRecord* region, DynamicObject* object, int full) {
  if (!object) return;
  DynamicObject* previous = nullptr;
  DynamicObject* o = region->objects;
  while (o && o != object) {
    previous = o;
    o = next_dynamic(o);
  }
  // An object that is not in this region's list leaves the counts untouched and is not detached.
  if (!o) return;
  region->coverage_cache = 0;
  --region->object_count;
  if (region->group) --region->group->element_count;
  if (previous)
    previous->next = object->next;
  else
    region->objects = next_dynamic(object);
  // The link is cleared so that the object can be appended to another region's list, as
  // object_change_region does right after the removal.
  object->next = nullptr;
  object_detach(object, full);
  g_radar_count = -1;
}

void region_remove_effect(RegionRecord* region, RenderItem* node) {
  if (!region->group) return;
  // Walking the address of the link, not the node, lets the head be removed like any other
  // element.
  RenderItem** link = &region->group->elements;
  while (*link && *link != node) link = &(*link)->next;
  if (!*link) return;
  *link = node->next;
  --region->group->element_count;
}

// ---- queries ----

RegionRecord* region_find(const char* name) {
  if (!name) return nullptr;
  // The comparison ignores case, and the first record with the name wins.
  for (int i = 0; i < g_region_count; ++i)
    if (g_regions[i].locale_name && strcasecmp(g_regions[i].locale_name, name) == 0) return &g_regions[i];
  return nullptr;
}

const char* region_name(const RegionRecord* region) {
  if (!region || region->index < 0 || region->index >= g_region_count) return nullptr;
  return g_regions[region->index].locale_name;
}

NavItem* region_location_containing(const RegionRecord* region, const Vec3& point) {
  for (int i = 0; i < region->nav_count; ++i) {
    NavItem& item = region->nav_items[i];
    const SpaceObject* o = item.static_object;
    // Shells are percentages of the base radius, and the outer one must be the larger. For a
    // planetary item with shells 50 and 150, the base of 4194304 gives a band from 2097152 to
    // 6291456, both ends included. The first item whose band holds the point is returned.
    if (!o || item.outer_shell <= item.inner_shell) continue;
    const bool planetary = item.type >= kNavPlanetFirst && item.type <= kNavPlanetLast;
    const int32_t base = planetary ? kPlanetBaseRadius : (o->model ? o->model->radius >> kModelToBaseShift : 0);
    const Vec3 d = vec_sub(point, o->position);
    const int64_t distance = vec_length(d.x, d.y, d.z);
    if (distance > fixed_muldiv(base, item.outer_shell, 100)) continue;
    // An inner shell of 0 or less means no hollow: everything within the outer shell belongs to
    // the item.
    if (item.inner_shell > 0 && distance < fixed_muldiv(base, item.inner_shell, 100)) continue;
    return &item;
  }
  return nullptr;
}

// Standard days: the planet records give no day length of their own.
int region_day_length(const RegionRecord* region) { return region && region->planetary_item ? kStandardDayMinutes : 0; }

bool object_region_open(const SpaceObject* object) { return object->region && object->region->closed == 0; }

Vec3 object_world_position(const SpaceObject* object) {
  if (object_is_dynamic(object)) return object->position;
  if (object->surface_object) return placed_instance_position(object->surface_object);
  return matrix_column(object->placement, 3);
}

bool object_in_surface_region(const SpaceObject* o) { return o->region && o->region->surface_kind != 0; }

void object_place_facing(SpaceObject* object, const Vec3& position, const Vec3& target) {
  const Vec3 forward = vec_normalize(vec_sub(target, position));
  // Crossing the vertical axis with the forward direction gives a level side vector, so the object
  // is placed without roll.
  Vec3 side = vec_cross(Vec3{0, 0, 0x3ffffff0}, forward);
  auto short_axis = [](int32_t v) { return v > -kSideTooShort && v < kSideTooShort; };
  // When forward is vertical, say (0, 0, f), the first cross product vanishes. Crossing (100, 100,
  // 0) with it gives (100f, -100f, 0), which is a usable side.
  if (short_axis(side.x) && short_axis(side.y) && short_axis(side.z)) side = vec_cross(Vec3{100, 100, 0}, forward);
  side = vec_normalize(side);
  const Vec3 up = vec_normalize(vec_cross(forward, side));
  Matrix34& m = object->placement;
  matrix_set_column(&m, 0, forward.x, forward.y, forward.z);
  matrix_set_column(&m, 1, side.x, side.y, side.z);
  matrix_set_column(&m, 2, up.x, up.y, up.z);
  matrix_set_column(&m, 3, position.x, position.y, position.z);
  object->position = position;
  // The motion fields exist only from Projectile upward, so the flags must be tested before the
  // cast.
  if (object->flags & (kObjectFlagProjectile | kObjectFlagDynamic)) {
    // No motion is seen between the old place and the new.
    auto* p = static_cast<Projectile*>(object);
    p->frame_start_position = position;
    p->previous_position = position;
  }
}

void own_forces_set_caste() {
  const uint8_t caste = g_player_caste;
  for (CraftRecord& c : g_craft) c.caste = caste;
  const CraftRecord& ship = g_craft[kCraftCapitalShip];
  // Probes and drones are reached through the ship's own slots, so those outside the active
  // regions change caste too.
  for (const ProbeSlot& slot : ship.probes)
    if (slot.object) slot.object->caste = caste;
  for (DynamicObject* drone : ship.drones)
    if (drone) drone->caste = caste;
  for_each_active_dynamic([&](DynamicObject* o) {
    if (o->roster_slot >= 0) o->caste = caste;
  });
}

// ---- trail points ----

TrailPoint* trail_point_alloc(RegionRecord* region) {
  // At the limit the caller gets null and must do without a point.
  if (region->trail_count >= kTrailPointsMax) return nullptr;
  auto* point = new (std::nothrow) TrailPoint();
  if (!point) out_of_memory(kRegionsModule, __LINE__);
  point->next = region->trails;
  region->trails = point;
  ++region->trail_count;
  return point;
}

void trail_points_age(RegionRecord* region) {
  TrailPoint* previous = nullptr;
  TrailPoint* t = region->trails;
  while (t) {
    TrailPoint* const next = next_trail(t);
    t->countdown_ms = wrap_sub32(t->countdown_ms, g_frame_ms);
    // A point goes as soon as its time reaches 0: with 16 ms left and a frame of 16 ms it is freed
    // in this call.
    if (t->countdown_ms > 0) {
      previous = t;
    } else {
      // Objects may still name this point as their latest, so those links are cleared before the
      // delete.
      forget_trail_points(region, t);
      if (previous)
        previous->next = next;
      else
        region->trails = next;
      delete t;
      --region->trail_count;
    }
    t = next;
  }
}

void trail_points_free(RegionRecord* region) {
  if (region->trail_count == 0) return;
  // This must come before the loop, because points are recognised by walking the list that the
  // loop takes apart.
  forget_trail_points(region, nullptr);
  while (TrailPoint* t = region->trails) {
    region->trails = next_trail(t);
    delete t;
  }
  region->trail_count = 0;
}

// ---- life cycle ----

RegionRecord* region_load(RegionRecord* region, int with_mission, int with_scripts) {
  if (!region) world_fatalf(1, "NULL region in region_load\n");
  // A loaded region is returned as it is, with both flags ignored, so callers may ask for it
  // repeatedly and mission objects are not loaded twice.
  if (region->loaded) return region;

  region->next = nullptr;
  RegionRecord** tail = &g_active_regions;
  while (*tail) tail = &(*tail)->next;
  *tail = region;

  // All surface regions share one group file, while a space region's file is named after its
  // locale, as in NULSPACE.3DC.
  const std::string name =
      region->surface_kind != 0 ? kSurfaceGroup : std::string(region->locale_name ? region->locale_name : "") + ".3DC";
  Mesh* group = group_load(name.c_str(), region);
  if (!group) world_fatalf(1, "Error Loading %s\n", name.c_str());
  group->flags |= kGroupInUse;
  // Set before the mission objects and scripts run, so a region_load of the same region from there
  // returns at once instead of linking it twice.
  region->loaded = 1;

  if (with_mission) {
    region->activity_flags = static_cast<int16_t>(region->activity_flags & ~kRegionMissionPending);
    mission_objects_load(region);
    // Scripts are set up only after all mission objects are in the list. The loop reads the
    // object's link after the setup call, so a setup must not unlink its own object.
    if (with_scripts)
      for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (object_has_script(o)) script_object_setup(region, o);
  }
  return region;
}

void region_purge(RegionRecord* region, int allow_respawn) {
  DynamicObject* previous = nullptr;
  DynamicObject* o = region->objects;
  while (o) {
    if (!is_dead(o)) {
      previous = o;
      o = next_dynamic(o);
      continue;
    }
    // In test-object mode the current craft is revived instead of being removed.
    if (g_test_object && o == g_current_craft) {
      o->state = kObjectAlive;
      previous = o;
      o = next_dynamic(o);
      continue;
    }
    if (const int32_t minutes = respawn_minutes(o, allow_respawn)) {
      // The object stays linked while it waits: 5 minutes become 300000 ms.
      o->out_of_play_ms = wrap_mul32(minutes, kMsPerMinute);
      previous = o;
      o = next_dynamic(o);
      continue;
    }
    region_remove_object(region, o, 1);
    // Own craft are elements of the g_craft array, so they are unlinked but must not be deleted.
    if (craft_index_of(o) < 0) {
      dynamic_free(o);
      delete o;
    }
    // The removed object may be freed by now, so the walk resumes from the last one kept, or from
    // the new head.
    o = previous ? next_dynamic(previous) : region->objects;
  }

  // The spent projectiles, unlinked in order, are detached together and freed.
  Projectile* before = nullptr;
  Projectile* p = region->projectiles;
  RenderItem* spent = nullptr;
  // Appending through the tail's address keeps the spent projectiles in their list order.
  RenderItem** spent_tail = &spent;
  while (p) {
    Projectile* const next = next_projectile(p);
    if (!projectile_spent(p)) {
      before = p;
      p = next;
      continue;
    }
    if (before)
      before->next = next;
    else
      region->projectiles = next;
    p->next = nullptr;
    *spent_tail = p;
    spent_tail = &p->next;
    p = next;
  }
  // All are detached before the first is freed. The loop below follows the same links, so
  // detaching must leave the chain intact.
  objects_detach(static_cast<Projectile*>(spent), 1);
  while (spent) {
    auto* const gone = static_cast<Projectile*>(spent);
    spent = gone->next;
    delete gone;
  }
}

void region_age_objects(RegionRecord* region) {
  auto flash_step_down = [] {
    if (g_flash_step > 0) --g_flash_step;
  };
  // During a hold the flash steps down once per call instead of once per tick, and no ticks are
  // marked as done.
  if (g_hold) {
    flash_step_down();
    return;
  }
  // If the tick count has gone back, say to 20 with 500 done, the counter follows it down;
  // otherwise ageing would stand still until tick 500.
  if (g_ageing_ticks_done > g_tick_count) g_ageing_ticks_done = g_tick_count;
  // Missed ticks are made up one by one: with 100 done and the count at 103, the region is aged
  // three times.
  while (g_ageing_ticks_done < g_tick_count) {
    flash_step_down();
    ++g_ageing_ticks_done;
    // This uses the region's single cursor, so nothing called in the loop may start another walk
    // over the same region.
    for (RenderItem* item = region_first_object(region); item; item = region_next_object(region)) {
      constexpr uint32_t kDynamicObject = kObjectFlagBase | kObjectFlagDynamic;
      if ((item->flags & kDynamicObject) == kDynamicObject && static_cast<DynamicObject*>(item)->state == 0)
        object_blast(static_cast<DynamicObject*>(item));
      object_advance_explosion(item);
    }
  }
}

void object_advance_explosion(RenderItem* item) {
  if (g_hold || !(item->flags & kObjectFlagBase)) return;
  auto* o = static_cast<SpaceObject*>(item);
  // Only objects in the middle of exploding advance; alive, vanished and docked are resting
  // states.
  if (o->state == kObjectAlive || o->state == kObjectVanished || o->state == kObjectDocked) return;
  ++o->state;
  // Tested for equality, so the object is detached once, on the step that reaches this stage, and
  // not again on later steps.
  if (o->state == kObjectDetachStage) {
    g_radar_count = -1;
    object_detach(o, 1);
  }
}

void region_unload(RegionRecord* region) {
  // Trail points go first, while the objects are still listed and their links to the points can be
  // cleared.
  trail_points_free(region);
  anomalies_free(region);
  // The teardown detaches nobody, but a horizon slot must not keep a freed object: the next
  // re-placing marks the object it holds.
  while (Projectile* p = region->projectiles) {
    region->projectiles = next_projectile(p);
    horizon_slots_forget(p);
    delete p;
  }
  while (DynamicObject* o = region->objects) {
    region->objects = next_dynamic(o);
    if (FILE* log = gfx_debug_log(3)) i_fprintf(log, "freeing %s\n", model_name(o));
    // The missile view must not keep a freed missile either.
    if (g_player_missile == o) g_player_missile = nullptr;
    horizon_slots_forget(o);
    // Own craft give up what dynamic_free releases as well, but their records in g_craft stay.
    dynamic_free(o);
    if (craft_index_of(o) < 0) {
      delete o;
    } else {
      // An own craft comes back with a null link and no trail.
      o->next = nullptr;
      o->last_trail = nullptr;
    }
  }
  region->object_count = 0;
  // The realised chain runs through the records freed here.
  if (region->placed_instances) surface_objects_clear();
  while (PlacedInstance* instance = region->placed_instances) {
    region->placed_instances = instance->next;
    delete instance;
  }
  // This also cuts the active chain at this region, so unloading a single region from the middle
  // would lose those behind it.
  region->next = nullptr;
}

void regions_free_all() {
  for (int i = 0; i < g_region_count; ++i) {
    region_unload(&g_regions[i]);
    g_regions[i].activity_flags = 0;
  }
  // The head is reset here because region_unload clears only each region's own link.
  g_active_regions = nullptr;
}

// The pointers are overwritten, not freed, so a region that still holds lists must go through
// region_unload first.
void region_record_clear(RegionRecord* record) { *record = RegionRecord{}; }
