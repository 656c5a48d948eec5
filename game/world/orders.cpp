// Capture, patrol, tow, return to base and the jump and waypoint orders.
#include "world/orders.h"

#include <cstdio>
#include <utility>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/routes.h"
#include "world/update.h"
#include "world/launchers.h"

namespace {

constexpr int kCaptureMessageMs = 1500;
constexpr int kFullCondition = 100;
constexpr int kClassTypeOwnerBound = 18;  // travels only with an owner in its region
constexpr int32_t kArrivalMargin = 781;
constexpr int kArrivalShift = 5;
constexpr int32_t kLeavePlanetHeight = 4500000;
constexpr uint16_t kClassFlagFliesOffGround = 0x0008;
// A laid mine lives 300000 ms plus 0 to 24999 steps of 60 ms, so at most 1799940 ms.
constexpr int kMineLifeSteps = 25000;
constexpr int32_t kMineLifeStepMs = 60;
constexpr int32_t kMineLifeMinMs = 300000;
constexpr int kTractorSafeHull = 75;
constexpr int kTractorFailHull = 25;
constexpr int kTractorDice = 50;

template <class T>
void clear_if(T*& link, const SpaceObject* o) {
  if (link == o) link = nullptr;
}

// The object owns its attacker nodes. The head is moved on before each node is deleted, and the
// list ends up null.
void free_attackers(DynamicObject* o) {
  while (AttackerNode* node = o->attackers) {
    o->attackers = node->next;
    delete node;
  }
}

// Walking the links rather than the nodes lets the head go like any other node. The link does not
// advance after a removal, so duplicates of the object are removed as well.
void drop_attacker(DynamicObject* d, const DynamicObject* o) {
  for (AttackerNode** link = &d->attackers; *link;) {
    if ((*link)->object == o) {
      AttackerNode* gone = *link;
      *link = gone->next;
      delete gone;
    } else {
      link = &(*link)->next;
    }
  }
}

// The proximity list, turret targets and tube locks of d forget o (null: every entry).
void drop_weapon_links(DynamicObject* d, const SpaceObject* o) {
  for (int k = 0; d->proximity && k < d->proximity_length; ++k)
    if (!o || d->proximity[k] == o) d->proximity[k] = nullptr;
  // Turret and tube counts come from the class record, so without a class both arrays are left
  // alone.
  const ClassRecord* cls = d->object_class;
  for (int n = 0; cls && d->turrets && n < cls->turret_count; ++n)
    if (!o || d->turrets[n].target == o) d->turrets[n].target = nullptr;
  for (int n = 0; cls && d->tubes && n < cls->tube_count; ++n)
    if (!o || d->tubes[n].locked_target == o) d->tubes[n].locked_target = nullptr;
}

// The fighters in flight of a carrier that changes sides are lost to it.
void release_fighters(DynamicObject* o) {
  for (int i = 0; o->fighters && i < o->fighter_total; ++i) {
    FighterEntry& entry = o->fighters[i];
    DynamicObject* fighter = entry.launched;
    if (!fighter) continue;
    // Both ends of the link must go: the fighter forgets its owner here and the entry forgets the
    // fighter below. The entry becomes ready again 1800 game minutes from now, so a loss at minute
    // 100 is made good at minute 1900.
    fighter->owner = nullptr;
    entry.state = kFighterLost;
    entry.ready_minute = g_game_minutes + kLostFighterResupplyMinutes;
    // A fighter on escort keeps its order; the others are sent away.
    if (fighter->order != kOrderEscort) object_flee(fighter, kOrderLeave);
    entry.launched = nullptr;
  }
}

// A prize is nearly always disabled, and a disabled object is nobody's enemy: who is on which
// side is judged by the attacker lists and the race and caste tables alone.
bool sides_hostile(const DynamicObject* d, const DynamicObject* x) {
  for (const AttackerNode* n = d->attackers; n; n = n->next)
    if (n->object == x) return true;
  // Hostility in either direction is enough.
  return relation_is_hostile(d->race, d->caste, x->race, x->caste) ||
         relation_is_hostile(x->race, x->caste, d->race, d->caste);
}

// What every other object makes of the object's change of side.
void capture_updates_world(DynamicObject* o, DynamicObject* captor) {
  // Must run while the object still has its old race and caste, because the first test compares
  // against them. A former enemy that is no enemy of the captor drops the object as its goal; a
  // former friend that is the captor's enemy drops it as owner, leader, base and tow partner.
  // Those hostile to both or to neither keep these links.
  for_each_active_dynamic([&](DynamicObject* d) {
    // Both answers are taken before drop_attacker, which would remove the very entries that
    // sides_hostile reads.
    const bool against_object = sides_hostile(d, o);
    const bool against_captor = sides_hostile(d, captor);
    drop_attacker(d, o);
    for (int k = 0; d->proximity && k < d->proximity_length; ++k) clear_if(d->proximity[k], o);
    if (against_object && !against_captor) clear_if(d->goal, o);
    if (against_captor && !against_object) {
      clear_if(d->owner, o);
      clear_if(d->former_leader, o);
      clear_if(d->home_base, o);
      if (d->leader == o) {
        d->leader = nullptr;
        d->order = kOrderSad;
      }
      clear_if(d->tow, o);
      clear_if(d->towed_by, o);
      clear_if(d->tow_next, o);
    }
    // Target, proximity and weapon locks are cleared for every object visited, whatever side it is
    // on.
    if (d->target == o) object_set_target(d, nullptr);
    drop_weapon_links(d, o);
  });
}

// The navigation item types a patrol visits.
bool patrol_item(int type) {
  return (type >= kNavJumpFirst && type <= kNavJumpLast) || type == 8 || type == 9 || type == 11;
}

void lay_mine(DynamicObject* o) {
  SpaceObject* mine = nullptr;
  if (object_is_capital_ship(o)) {
    auto* ship = static_cast<CraftRecord*>(o);
    // The first filled mine slot is used; when all are empty nothing is laid.
    for (int slot = 0; g_player_ship && ship->mounts && slot < kMineSlots; ++slot) {
      if (g_player_ship->mine_slots[slot] == kNoItem) continue;
      // craft_fire_weapon is given the craft and not a slot, so mount 0 is pointed at the mine
      // slot for the one call. Its own slot must be put back whether or not a mine came out.
      const uint8_t saved = ship->mounts[0].slot;
      ship->mounts[0].slot = static_cast<uint8_t>(kMineSlotFirst + slot);
      mine = craft_fire_weapon(ship, kFireKindMine);
      ship->mounts[0].slot = saved;
      break;
    }
  } else {
    const char* model = (crt_rand() & 1) ? "CRAB.3DC" : "LEECH.3DC";
    mine = object_launch(o->region, kLaunchNamedBehind, 0, nullptr, o, 0, model);
  }
  if (!mine || !object_is_dynamic(mine)) return;
  auto* m = static_cast<DynamicObject*>(mine);
  object_order_hold(m);
  m->life_ms = (crt_rand() % kMineLifeSteps) * kMineLifeStepMs + kMineLifeMinMs;
}

// SWEEP between legs: the nearest object of the swept class type becomes the quarry.
void sweep_search(DynamicObject* o) {
  const CraftRecord* craft = craft_record_of(o);
  const bool sees_cloaked = craft && tmcd_ready(craft);
  DynamicObject* best = nullptr;
  uint64_t best_d = UINT64_MAX;
  for (DynamicObject* d = o->region ? o->region->objects : nullptr; d; d = next_dynamic(d)) {
    // Objects already under tow are passed over, as are those not alive and the sweeper itself.
    if (d == o || object_class_type(d) != o->order_param || d->state != kObjectAlive || d->towed_by) continue;
    // Just the full cloak level hides an object: at 126 it is still found.
    if (d->cloak_level == 127 && !sees_cloaked) continue;
    const Vec3 v = vec_sub(d->position, o->position);
    const uint64_t dist = vec_length(v.x, v.y, v.z);
    // The strict comparison keeps the earlier object in the region list when two are equally far.
    if (dist < best_d) best = d, best_d = dist;
  }
  if (!best) return;
  object_set_target(o, best);
  o->goal = best;
  // Class type 4 is approached by collision course and not marked hostile; other types are marked
  // and pursued.
  if (o->order_param == 4) {
    o->action = kActionCollide;
  } else {
    object_mark_hostile(o, best);
    o->action = kActionPursue;
  }
}

// Arrival needs just one of two distances to be met. With radius 219 and goal radius 500, a is 219
// + 781 + 500 = 1500, so 3a is 4500; an engage distance of 320000 shifted by 5 gives 10000. The
// leg then ends at any distance below 10000.
void arrive(DynamicObject* o) {
  int64_t a = int64_t{o->radius} + kArrivalMargin;
  if (o->goal) a += o->goal->radius;
  const Vec3 v = vec_sub(g_ai_steer_point, o->position);
  const int64_t d = vec_length(v.x, v.y, v.z);
  const int64_t arrival = o->object_class ? o->object_class->ai_engage_distance >> kArrivalShift : 0;
  if (d >= arrival && d >= 3 * a) return;
  // The script is told before the target and goal of the finished leg are cleared.
  script_on_waypoint_reached(o, script_object_id(o->region, object_next_nav_object(o)));
  object_set_target(o, nullptr);
  o->goal = nullptr;
  // Leaving the collide action is what makes object_patrol_update choose a new leg next time. A
  // mine layer sets no pause here, while the other orders wait 30000 ms first.
  o->action = kActionHalt;
  if (o->order == kOrderLay)
    lay_mine(o);
  else
    o->patrol_timer = kPatrolPauseMs;
}

// Goes through the route once, then on to the next patrol region. A probe starts its route over
// instead, so it reaches the region part just when the route holds no usable point.
void next_leg(DynamicObject* o) {
  if (!o->patrol_route || o->patrol_route_count == 0) patrol_route_build(o);
  const bool probe = object_class_type(o) == kClassTypeProbe;
  if (probe && o->patrol_route_index >= o->patrol_route_count) o->patrol_route_index = 0;
  while (o->patrol_route_index < o->patrol_route_count) {
    // The index moves on before the point is tested, so it is already past the current leg and a
    // null entry cannot stall the loop.
    SpaceObject* point = o->patrol_route[o->patrol_route_index++];
    if (!point) continue;
    if (o->object_class) o->launch_speed = o->object_class->launch_speed;
    object_set_target(o, point);
    o->goal = point;
    o->action = kActionCollide;
    return;
  }
  // Without a region list, a probe or the capital ship stays and begins the route again, while
  // other objects go home.
  if (!o->patrol_regions || o->patrol_region_count <= 0) {
    o->patrol_route_index = 0;
    if (probe || object_is_capital_ship(o)) return;
    object_return_to_base(o);
    return;
  }
  // The index wraps: with 3 regions, 2 is followed by 0.
  o->patrol_region_index = static_cast<int16_t>((o->patrol_region_index + 1) % o->patrol_region_count);
  const int entry = o->patrol_regions[o->patrol_region_index];
  // Scripts write the list: an entry that names no region means no region change.
  if (entry < 0 || entry >= g_region_count) {
    o->patrol_route_index = 0;
    return;
  }
  // While this differs from -1, object_patrol_update starts no leg once its timer has run out.
  o->route_destination = static_cast<int16_t>(entry);
}

}  // namespace

// The order matters: fighters are released and the world is updated by the old side, and race and
// caste change after that. Nothing happens when either object is null.
void object_capture(DynamicObject* o, DynamicObject* captor) {
  if (!o || !captor) return;
  if ((object_is_hostile(o, captor) || object_is_hostile(captor, o)) && o->fighters) release_fighters(o);
  capture_updates_world(o, captor);

  o->race = captor->race;
  o->caste = captor->caste;
  o->tow = nullptr;
  o->disabled = 0;
  o->lowest_condition = kFullCondition;
  // The old grudges go with the old side: the attacker list is freed and every proximity entry,
  // turret target and tube lock is cleared.
  free_attackers(o);
  drop_weapon_links(o, nullptr);
  o->condition_freeze_ms = kCaptureFreezeMs;

  char text[160];
  std::snprintf(text, sizeof text, "%s %s", object_name(o), translate("CAPTURED"));
  const char* const voices[2] = {"ALARM.WAV", "ALARM.WAV"};
  commlink_post(0, text, voices, kCaptureMessageMs, kColourMessage, 0);

  const ObjectNameCopy object(o);
  const ObjectNameCopy by(captor);
  std::snprintf(g_text_buffer, sizeof g_text_buffer, "%s %s %s (%s/%s)", object.text, translate("CAPTURED_BY"),
                by.text, race_name(captor->race), caste_name(captor->caste));
  probe_report(kReportCaptured, o->region);
}

// Two passes with the same test: the first sizes the array, the second fills it, so the conditions
// must stay identical. With no matching item the route stays null with count 0.
void patrol_route_build(DynamicObject* o) {
  patrol_route_free(o);
  const RegionRecord* r = o->region;
  int count = 0;
  for (int i = 0; r && i < r->nav_count; ++i)
    if (r->nav_items[i].static_object && patrol_item(r->nav_items[i].type)) ++count;
  if (count == 0) return;
  o->patrol_route = new SpaceObject*[static_cast<size_t>(count)];
  int k = 0;
  for (int i = 0; i < r->nav_count; ++i)
    if (r->nav_items[i].static_object && patrol_item(r->nav_items[i].type))
      o->patrol_route[k++] = r->nav_items[i].static_object;
  o->patrol_route_count = static_cast<int16_t>(count);
  o->patrol_route_index = 0;
  // Eight random swaps reorder the points without losing or repeating one. Both indexes may be
  // equal, which changes nothing.
  for (int swap = 0; swap < 8; ++swap) {
    const int a = crt_rand() % count;
    const int b = crt_rand() % count;
    std::swap(o->patrol_route[a], o->patrol_route[b]);
  }
}

// Frees just the array, as the navigation objects in it belong to the region. Nulling the pointer
// allows a second call or a call without a route.
void patrol_route_free(DynamicObject* o) {
  delete[] o->patrol_route;
  o->patrol_route = nullptr;
  o->patrol_route_count = 0;
  o->patrol_route_index = 0;
}

void object_patrol_update(DynamicObject* o) {
  // While the timer runs, just a sweeping object acts: it looks for a quarry, and as long as its
  // goal is of the swept type the timer is set back to 15000 ms, which holds off the next leg.
  if (o->patrol_timer > 0) {
    if (o->order != kOrderSweep) return;
    if (!o->goal)
      sweep_search(o);
    else if (object_is_dynamic(o->goal) && object_class_type(static_cast<DynamicObject*>(o->goal)) == o->order_param)
      o->patrol_timer = kSweepHoldMs;
    return;
  }
  if (o->route_destination != -1) return;
  // The collide action marks a leg under way; any other action means that a leg has to be chosen.
  if (o->action == kActionCollide)
    arrive(o);
  else
    next_leg(o);
}

void object_order_tow(DynamicObject* o, SpaceObject* target, SpaceObject* next) {
  if (target == o) return;
  // A null target also passes this test, so letting go frees the towed object's back link too.
  if (o->tow && o->tow != target && object_is_dynamic(o->tow)) static_cast<DynamicObject*>(o->tow)->towed_by = nullptr;
  if (target && object_is_dynamic(target)) {
    object_set_target(o, target);
    o->goal = target;
    o->tow = target;
    o->tow_next = next;
    o->action = kActionPursue;
    o->order = kOrderTow;
    return;
  }
  if (target) return;
  // Goal and target are cleared just when they still point at the tow, so a newer goal or target
  // survives. The order itself is not changed.
  if (o->tow) {
    if (o->goal == o->tow) o->goal = nullptr;
    if (o->target == o->tow) object_set_target(o, nullptr);
  }
  o->tow = nullptr;
}

// If A tows B and B tows A, with both back links set, the walk returns to A and gives 1. A link
// counts when the towed object names this tower. As an object names a single tower, the walk
// cannot get caught in a loop that leaves out the start.
int tow_chain_is_cyclic(const DynamicObject* o) {
  const DynamicObject* tower = o;
  while (tower->tow && object_is_dynamic(tower->tow)) {
    const auto* towed = static_cast<const DynamicObject*>(tower->tow);
    if (towed->towed_by != tower) return 0;
    if (towed == o) return 1;
    tower = towed;
  }
  return 0;
}

int tractor_destroys_craft(const CraftRecord* craft) {
  // These exclusions come before any random number is drawn.
  if (g_log_level >= 2 || !craft || craft->craft_slot <= 0 || craft->derelict) return 0;
  if (craft->status != kCraftStatusStolenFlying) return 0;
  if (craft->hull >= kTractorSafeHull) return 1;
  if (craft->hull < kTractorFailHull) return 0;
  return crt_rand() % kTractorDice > craft->hull - kTractorFailHull ? 1 : 0;
}

void object_return_to_base(DynamicObject* o) {
  DynamicObject* owner = o->owner;
  // An object with a roster slot whose owner is in another region is not sent after it; it holds
  // and is flagged as having dropped its goal.
  if (o->roster_slot >= 0 && owner && owner->region != o->region) {
    o->flags |= kObjectFlagGoalDropped;
    object_order_hold(o);
    return;
  }
  const int type = object_class_type(o);
  if (o->surface_object || !class_is_mobile(type)) return;
  if (type == kClassTypeOwnerBound && (!owner || owner->region != o->region)) return;
  if (const CraftRecord* craft = craft_record_of(o)) {
    const uint8_t s = craft->status;
    if (s != kCraftStatusInFlight && s != kCraftStatusBailedOut && s != kCraftStatusStolenFlying) return;
  }
  // A dead owner is forgotten in the object as well as here, so the search below can replace it.
  if (owner && owner->state != kObjectAlive) owner = o->owner = nullptr;
  if (!owner) {
    const bool small = (type >= 5 && type <= 8) || type == 12 || type == 19 || type == 20 || type == 22;
    owner = object_nearest_base(o, kClassTypeBase, small ? kClassTypeStartingObject : 29, 29);
    if (!owner) return;
    o->owner = owner;
  }
  const bool elsewhere = owner->region != o->region;
  const bool surface = object_in_surface_region(o);
  const bool flies_off = o->object_class && (o->object_class->flags & kClassFlagFliesOffGround);
  // The way leads off a surface that this class cannot leave, so the order is not given. An owner
  // found just above stays set all the same.
  if (elsewhere && surface && !flies_off) return;
  o->leader = nullptr;
  o->order = kOrderReturnToBase;
  o->home_base = o->goal = owner;
  object_set_target(o, owner);
  o->action = kActionCollide;
  // Replaces the collide action set above: the object first climbs toward height 4500000 before it
  // can head for an owner in another region.
  if (elsewhere && surface) {
    o->ai_target_point.z = kLeavePlanetHeight;
    o->action = kActionLeavePlanet;
  }
  if (CraftRecord* craft = craft_record_of(o)) craft->hud_target = owner;
}

void object_go_to_jump_point(DynamicObject* o, SpaceObject* jump_object) {
  const NavItem* item = object_location(jump_object);
  if (!item || item->destination_count <= 0 || !item->destinations) return;
  // The first and last jump types lead to their first destination and the random type to any in
  // its list. Other item types leave this null, and the object then keeps its present orders.
  RegionRecord* destination = nullptr;
  if (item->type == kNavJumpFirst || item->type == kNavJumpLast)
    destination = item->destinations[0];
  else if (item->type == kNavJumpRandom)
    destination = item->destinations[crt_rand() % item->destination_count];
  if (!destination) return;
  // The route points at objects of the region being left, so it is dropped before the jump.
  patrol_route_free(o);
  o->script_start_order = nullptr;
  o->route_destination = destination->index;
  if (o->object_class) o->launch_speed = o->object_class->launch_speed;
  object_set_target(o, nullptr);
  o->goal = nullptr;
  o->leader = nullptr;
  // The jump point comes from the route lookup between the two regions and not directly from
  // jump_object.
  o->nav_object = object_route_jump_point(o, o->region, destination);
  o->action = kActionCollide;
}

void object_resume_waypoints(DynamicObject* o) {
  const CraftRecord* craft = craft_record_of(o);
  if (craft && craft->status == kCraftStatusStolenFlying) return;
  if (!object_is_own_craft(o) && o->roster_slot < 0) return;
  // Set before the plan is examined, so an object with no next region, or already in it, still
  // takes up waypoint following and keeps its target and goal.
  o->action = kActionWayfollow;
  const WaypointPlan* plan = object_waypoint_plan(o);
  RegionRecord* next = plan ? waypoint_next_region(plan) : nullptr;
  if (!next || next == o->region) return;
  object_set_target(o, nullptr);
  o->former_leader = nullptr;
  o->goal = nullptr;
  o->route_destination = -1;
  o->nav_region = next;
  // Travel by region index serves all cases but one: a surface region whose parent is the present
  // region is entered through the atmosphere, aiming at its entry object, and route_destination
  // stays at -1.
  if (next->surface_kind == 0 || next->parent != o->region) {
    o->route_destination = next->index;
    return;
  }
  o->order = kOrderEnterAtmosphere;
  object_set_target(o, region_entry_object(next));
}
