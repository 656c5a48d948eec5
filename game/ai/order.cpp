// The order level: the slow decision of every AI object (whom to attack or defend, when to
// break off, flee or pass the lead), and the order changes other code asks for directly.
#include <algorithm>
#include <cstdint>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "host/crt.h"
#include "shell/language.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/transit.h"

namespace {

constexpr int32_t kDefendRange = 2500000;
constexpr int32_t kSelfDefenceRange = 1500000;
constexpr int kWarningVoiceMs = 4000;
constexpr int kPatrolFighters = 2;
constexpr int kClassTypeHeavyFighter = kClassTypeStartingObject;  // 24
constexpr uint16_t kBayReturning = 2;
constexpr int kWeaponKindBlast = 9;
constexpr int kNavDraws = 10;

bool order_alive(const SpaceObject* o) { return o && o->state == kAiAlive; }

// Runs once per order step and stops at the maximum: armour 98 of 100 with a gain of 5 becomes
// 100. Class types other than 21 and 23 to 26 gain nothing.
void armour_repair(DynamicObject* o) {
  if (o->armour == o->armour_max) return;
  const int type = object_class_type(o);
  int gain = 0;
  if (type == 21 || type == 23) gain = 1;
  if (type == 24 || type == 25 || type == 26) gain = 5;
  if (o->armour < o->armour_max) o->armour = static_cast<int16_t>(std::min(o->armour + gain, int{o->armour_max}));
}

// 1 when the action ends the decision (walking teams take one step of their walk).
bool action_ends_step(DynamicObject* o) {
  switch (o->action) {
    case kActionDrift:
    case kActionBeamUp:
    case kActionBeamDown:
    case kActionLand:
    case kActionWait: return true;
    case kActionWalkAhead: o->action = kActionWalkPause; return true;
    // One random bit picks the side. The walk goes ahead, pauses, turns and goes ahead again, one
    // change per order step.
    case kActionWalkPause: o->action = (crt_rand() & 8) ? kActionWalkTurnLeft : kActionWalkTurnRight; return true;
    case kActionWalkTurnLeft:
    case kActionWalkTurnRight:
    case kActionWalkBackFirst:
    case kActionWalkBackFirst + 1:
    case kActionWalkBackLast: o->action = kActionWalkAhead; return true;
    default: return false;
  }
}

// 1 when the order ends the decision.
bool order_ends_step(DynamicObject* o) {
  switch (o->order) {
    case kOrderReturnToBase:
      if (!o->home_base) object_flee(o, o->order);
      return true;
    case kOrderStrike:
    case kOrderCapture:
      // A strike or capture without a goal becomes SAD and goes on, so that this same step can
      // pick a new target.
      if (!o->goal) o->order = kOrderSad;
      return false;
    case kOrderEscort:
      if (!o->leader) o->order = kOrderSad;
      return false;
    case kOrderLay:
    case kOrderSweep:
    case kOrderHold:
    case kOrderFlyTo:
    case kOrderStandardOrbit:
    case kOrderEnterAtmosphere: return true;
    case kOrderLeave:
      if (!o->target) object_flee(o, o->order);
      return true;
    default: return false;
  }
}

// A towed goal is given up. Strike and capture fall back to SAD and may find another enemy, a tow
// order ends with its target cleared, and other orders lose only the goal.
void drop_towed_goal(DynamicObject* o) {
  if (!o->goal || !object_is_dynamic(o->goal) || !static_cast<DynamicObject*>(o->goal)->towed_by) return;
  o->goal = nullptr;
  if (o->order == kOrderStrike || o->order == kOrderCapture) {
    o->order = kOrderSad;
  } else if (o->order == kOrderTow) {
    object_set_target(o, nullptr);
    o->order = kOrderNone;
    o->action = kActionWayfollow;
  }
}

bool armed(const ClassRecord* cls) {
  return cls && (cls->tube_count > 0 || cls->gun_count > 0 || cls->weapon_kind != 0);
}

// The object to protect: the leader, else the escortee; null when none. 1 when a protected
// object in another region became the target (the decision ends).
bool protected_object(DynamicObject* o, DynamicObject** protect) {
  *protect = nullptr;
  // Dead leaders and escortees are unlinked before their region is compared or an enemy is sought
  // near them.
  if (o->leader && !order_alive(o->leader)) o->leader = nullptr;
  const bool living_leader = o->leader != nullptr;
  if (living_leader) {
    if (o->leader->region != o->region) {
      object_set_target(o, o->leader);
      return true;
    }
    *protect = o->leader;
  }
  if (o->former_leader && !order_alive(o->former_leader)) o->former_leader = nullptr;
  if (DynamicObject* escortee = o->former_leader) {
    // With a living leader as well, an escortee elsewhere does not draw the object out of its
    // region. The escortee still replaces the leader as the one to protect.
    if (escortee->region != o->region && !living_leader) {
      object_set_target(o, escortee);
      return true;
    }
    *protect = escortee;
  }
  return false;
}

// 1 when an attacker of the protected object (or of this one) became the target.
bool defend(DynamicObject* o, DynamicObject* protect) {
  // The first search that finds an enemy decides: around the protected object within range, then
  // around it at any distance, and last around this object within the shorter range.
  DynamicObject* attacker = object_nearest_enemy(o, protect, kDefendRange, kNearestTargetsReference);
  if (!attacker) attacker = object_nearest_enemy(o, protect, kRangeUnlimited, kNearestTargetsReference);
  if (!attacker) attacker = object_nearest_enemy(o, o, kSelfDefenceRange, kNearestTargetsSearcher);
  if (!attacker) return false;
  object_set_target(o, attacker);
  // The attacker becomes the goal as well, so choose_target keeps to it in a later step while it
  // lives. The order stays as it was.
  o->goal = attacker;
  o->action = kActionPursue;
  return true;
}

// A living goal comes first. Without one, the target is replaced at each step by the nearest enemy
// found, or cleared when there is none.
void choose_target(DynamicObject* o) {
  if (o->goal && !order_alive(o->goal)) o->goal = nullptr;
  if (!o->target) object_set_target(o, o->goal);
  if (o->target) o->action = kActionPursue;
  // A dead target ends the order, but the search below still runs when there is no goal and can
  // set the action back to pursue.
  if (o->target && !order_alive(o->target)) {
    object_set_target(o, nullptr);
    o->order = kOrderNone;
    o->action = kActionWayfollow;
  }
  if (!o->goal) {
    DynamicObject* enemy = object_nearest_enemy(o, o, kRangeUnlimited, kNearestTargetsReference);
    if (!enemy) enemy = object_nearest_enemy(o, o, kRangeUnlimited, 0);
    object_set_target(o, enemy);
    if (o->target) o->action = kActionPursue;
  }
}

// `before` is the target from the start of the step, so the voice is queued when the object turns
// on the player's craft and not again at each step it stays on it.
void warn_player(const DynamicObject* o, const SpaceObject* before) {
  const CraftRecord* craft = g_current_craft;
  if (!craft || o->target != craft || before == craft) return;
  if (object_is_capital_ship(craft))
    queue_voice("DHV3.WAV", kWarningVoiceMs);
  else if (object_is_interceptor(craft))
    queue_voice("DHV2.WAV", kWarningVoiceMs);
}

// Any remaining target, goal, leader, escortee or home base keeps the object at work. Otherwise
// one without an owner flees, and an owned one breaks off only from a search order outside a base
// patrol region.
void give_up_when_idle(DynamicObject* o) {
  if (object_order_is_patrol(o->order) || object_is_own_craft(o)) return;
  if (o->target || o->goal || o->leader || o->former_leader || o->home_base) return;
  if (!o->owner)
    object_flee(o, o->order);
  else if (object_order_is_search(o->order) && !(o->region && (o->region->flags & kRegionFlagBasePatrols)))
    object_break_off(o);
}

// Every interceptor 1-4 whose HUD or AI target is the object says the text (only the first
// when `first_only`).
void interceptors_say(const DynamicObject* o, const char* text, bool first_only) {
  for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot) {
    if (g_craft[slot].hud_target != o && g_craft[slot].target != o) continue;
    pilot_radio_message(slot, text);
    if (first_only) return;
  }
}

}  // namespace

// Runs one decision as a chain of early exits: upkeep, then actions and orders that need no
// target, then defence of a leader or escortee, and only then a free choice of target. A new step
// belongs before the first exit that would skip it.
void ai_order_step(DynamicObject* o) {
  // Must be read before the target search and the choices below can change the target, as
  // warn_player compares against it.
  const SpaceObject* before = o->target;
  o->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  // Level 1 starts the cloak and also keeps this from running again until the level is back at 0.
  if (o->hull > 50 && (o->cloak_flags & kCloakDevice) && o->cloak_level == 0) {
    o->cloak_flags |= kCloakOn;
    o->cloak_level = 1;
  }
  const ClassRecord* cls = o->object_class;
  if (!cls || !(cls->flags & kClassFlagNoSearch)) object_search_targets(o);
  // The player's current craft gets the upkeep and the target search above but no decisions, and
  // during a transit nobody gets any.
  if (g_transit_phase != 0 || o == g_current_craft) return;
  if (!object_is_own_craft(o)) {
    object_launch_tugs(o);
    armour_repair(o);
  }
  if (o->order == kOrderNone || o->order == kOrderBailOut) {
    // An object without an order stays idle unless its action asks for a target search, which
    // turns it to SAD.
    if (o->action != kActionTargetSearch) return;
    o->order = kOrderSad;
  }
  if (action_ends_step(o)) return;
  if (cls && cls->weapon_kind == kWeaponKindBlast && o->target) return;
  if (object_is_base(o) && o->region && (o->region->flags & kRegionFlagBasePatrols)) {
    object_launch_fighters(o, nullptr, kClassTypeJinkingFighter, 0, kPatrolFighters);
    object_launch_fighters(o, nullptr, kClassTypeJinkingFighter, 0, kPatrolFighters);
    object_launch_fighters(o, nullptr, kClassTypeHeavyFighter, 0, kPatrolFighters);
  }
  // While the target is in another region the object keeps its way there and decides nothing. Once
  // both are in one region the nav object has served and is dropped.
  if (o->nav_object && o->target) {
    if (o->nav_object->region != o->target->region) return;
    o->nav_object = nullptr;
  }
  if (order_ends_step(o)) return;
  drop_towed_goal(o);
  if (!armed(cls)) return;
  DynamicObject* protect = nullptr;
  if (protected_object(o, &protect)) return;
  if (protect && defend(o, protect)) return;
  choose_target(o);
  warn_player(o, before);
  // choose_target can clear a dead target while the goal still lives; the goal then becomes the
  // target.
  if (!o->target) object_set_target(o, o->goal);
  give_up_when_idle(o);
}

// Without an owner there is no base to return to, so the object flees. Otherwise it returns, and a
// fighter from a carrier's bays also hands on its flight and has its bay marked as returning.
void object_break_off(DynamicObject* o) {
  o->order_param = 0;
  if (!o->owner) {
    object_flee(o, o->order);
    return;
  }
  object_return_to_base(o);
  DynamicObject* home = o->owner;
  // Craft in slot 1 and above stop here: no lead is passed, no message is spoken and no bay is
  // marked.
  if (o->craft_slot >= 1 || !home || !home->fighters || home->fighter_total <= 0) return;
  flight_pass_lead(o);
  interceptors_say(o, translate("PILOT_TARGET_BREAK"), false);
  for (int n = 0; n < home->fighter_total; ++n)
    if (home->fighters[n].launched == o) {
      home->fighters[n].state = kBayReturning;
      break;
    }
}

void group_break_off(int group_id) {
  for (int i = 0; i < g_region_count; ++i)
    for (DynamicObject* o = g_regions[i].objects; o; o = next_dynamic(o))
      if (o->group_id == group_id) object_break_off(o);
}

// Only objects in the same region that follow this one are considered or relinked. Without any,
// nothing changes.
void flight_pass_lead(DynamicObject* o) {
  RegionRecord* region = o->region;
  if (!region) return;
  DynamicObject* heir = nullptr;
  for (DynamicObject* x = region->objects; x; x = next_dynamic(x)) {
    if (x->leader != o) continue;
    // A later candidate wins with a class type at least as high and a hull no higher. Of type 24
    // with hull 80, type 24 with hull 60 and type 23 with hull 40, in that order, the second
    // becomes heir.
    if (!heir || (object_class_type(x) >= object_class_type(heir) && x->hull <= heir->hull)) heir = x;
  }
  if (!heir) return;
  heir->goal = o->goal;
  // The heir must take over the old leader's links before the loop below, which would otherwise
  // make it its own leader.
  heir->leader = o->leader;
  heir->former_leader = o->former_leader;
  object_set_target(heir, o->target);
  heir->order = o->order;
  for (DynamicObject* x = region->objects; x; x = next_dynamic(x)) {
    if (x->leader == o) x->leader = heir;
    if (x->goal == o) x->goal = heir;
  }
}

void object_flee(DynamicObject* o, int) {
  if (o->surface_object || !class_is_mobile(object_class_type(o)) || o->maneuver == kManeuverFixedOrbit) return;
  object_return_to_base(o);
  // With a living owner the return to base stands, and no exit is sought.
  if (order_alive(o->owner)) return;
  // Planets are tried first, and jump points are let in only when no planet was drawn. If both
  // tries fail the target is null, and order_ends_step calls this again at the next step.
  SpaceObject* exit = object_random_nav_object(o, 0, 1);
  if (!exit) exit = object_random_nav_object(o, 1, 1);
  object_set_target(o, exit);
  o->goal = exit;
  o->action = kActionCollide;
  o->maneuver = kManeuverFollow;
  // An object already leaving only gets a new exit, so a repeated try does not repeat the radio
  // message.
  if (o->order == kOrderLeave) return;
  o->order = kOrderLeave;
  interceptors_say(o, translate("PILOT_TARGET_FLEE"), true);
}

// Draws at random up to 10 times and may draw the same item twice, so null does not prove that no
// item fits: a single planet among 10 items is missed in about 35 of 100 calls.
SpaceObject* object_random_nav_object(DynamicObject* o, int want_jumps, int want_planets) {
  const RegionRecord* region = o->region;
  // The count must be above 0 here, as the draw below divides by it.
  if (!region || region->surface_kind != 0 || region->nav_count <= 0 || !region->nav_items) return nullptr;
  for (int draw = 0; draw < kNavDraws; ++draw) {
    const NavItem& item = region->nav_items[crt_rand() % region->nav_count];
    const bool planet = item.type >= kNavPlanetFirst && item.type <= kNavPlanetLast;
    const bool jump = item.type >= kNavJumpFirst && item.type <= kNavJumpLast;
    if ((want_planets && planet) || (want_jumps && jump)) return item.static_object;
  }
  return nullptr;
}
