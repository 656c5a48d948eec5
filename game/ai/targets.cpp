// What an object sees and whom it attacks: the nearest enemy, the proximity list with the
// turret targets, the target search with its threat radio, and the defenders and fighters
// that bases and carriers launch from their bays.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/regions.h"
#include "world/update.h"
#include "world/weapons.h"

namespace {

// Refreshes an object's list of nearby objects and turns what it finds into radio reports, raised
// shields or launched craft. object_search_targets drives a pass: it rebuilds the list through
// object_update_proximity, then sends own combat craft to report_contact and other objects to
// launch_by_threat. From there the calls go down through defenders_for and object_launch_defenders
// to object_launch_fighters, which changes the bay entries. The shared state is the proximity
// list, sorted by distance and holding friends as well as enemies, and the bays, where a launched
// craft without a goal counts as idle. object_nearest_enemy stands apart and walks the region
// itself.
constexpr int64_t kSurfaceReach = 250000;
// An empty list entry's distance: nothing this far or farther enters the list.
constexpr int64_t kListEmptyDistance = 0x3fffffff;
// The nearest-enemy search skips level 127 alone, while the proximity list already drops an object
// at 126, so one at 126 can still be picked as nearest enemy without standing in the list.
constexpr int kCloakHidden = 127;
constexpr int kCloakOutOfList = 126;
constexpr int kTargetsWeaponKindBlast = 9;
constexpr int kBaysWorkFrom = 15;
constexpr int kBaseDefenders = 4;
constexpr int kTargetsLogOpen = 1;
constexpr int kClassTypeCarrier = 25;
constexpr int kClassTypeFighter = 9;
constexpr int kClassTypeInterceptor = 18;
constexpr int kClassTypeGunship = 19;
constexpr int kClassTypeHeavy = 23;
constexpr int kClassTypeStarting = 24;

// The class types of the eight defender counts, in argument order.
constexpr int kDefenderTypes[kDefenderKinds] = {9, 18, 19, 22, 23, 24, 21, 20};


uint64_t distance_squared(const Vec3& a, const Vec3& b) {
  // Components of up to 2^32 square within 64 bits each; the sum saturates.
  auto sq = [](int32_t p, int32_t q) {
    // Widening comes before the subtraction: INT32_MAX minus INT32_MIN is 4294967295, too much for
    // 32 bits, yet its square still fits an unsigned 64-bit value.
    const uint64_t d = static_cast<uint64_t>(std::llabs(int64_t{p} - q));
    return d * d;
  };
  const uint64_t x = sq(a.x, b.x), y = sq(a.y, b.y), z = sq(a.z, b.z);
  // Comparing with UINT64_MAX - y finds the overflow before the sum can wrap to a small value and
  // make a far object look near.
  const uint64_t xy = x > UINT64_MAX - y ? UINT64_MAX : x + y;
  return xy > UINT64_MAX - z ? UINT64_MAX : xy + z;
}

// Limits are squared so that the loops compare squares and need no root; a reach of 250000 becomes
// 62500000000. The sign is lost here, so callers keep negative ranges out.
uint64_t squared(int64_t d) { return static_cast<uint64_t>(d) * static_cast<uint64_t>(d); }

bool sees_cloaked(const DynamicObject* o) {
  const CraftRecord* craft = craft_record_of(o);
  return craft && tmcd_ready(craft);
}

int class_type_of_object_type(int object_type) {
  // 0 stands for an unknown type. object_launch_fighters compares only when the wanted type is
  // nonzero, so 0 never matches there.
  if (!g_class_records || object_type < 0 || object_type >= g_class_record_count) return 0;
  return g_class_records[object_type].type;
}

int defender_index(int class_type) {
  for (int i = 0; i < kDefenderKinds; ++i)
    if (kDefenderTypes[i] == class_type) return i;
  // -1 makes count_of in object_launch_defenders give null, so a craft of another type neither
  // fills a wanted place nor is sent out.
  return -1;
}

bool is_own_combat_craft(const DynamicObject* o) { return o->craft_slot >= 0 && o->craft_slot <= kInterceptorLast; }

int hostile_entries(const DynamicObject* o) {
  int n = 0;
  for (int i = 0; o->proximity && i < o->proximity_length; ++i)
    if (o->proximity[i] && object_is_hostile(o, o->proximity[i])) ++n;
  return n;
}

bool launches_possible(const DynamicObject* carrier) {
  // Launching needs integrity_532 of at least 15 and bit 0 of fighter_hold clear. launched_bays
  // reads the bays without a null test and relies on this check having passed.
  return carrier->fighters && !(carrier->fighter_hold & 1) && carrier->integrity_532 >= kBaysWorkFrom;
}

int launched_bays(const DynamicObject* carrier) {
  int n = 0;
  for (int i = 0; i < carrier->fighter_total; ++i) n += carrier->fighters[i].state == kFighterOut ? 1 : 0;
  return n;
}

// The defender counts for one hostile list entry h of a base or carrier of class type `own`.
void defenders_for(DynamicObject* o, int own, DynamicObject* h) {
  // The indices follow kDefenderTypes, so counts[3] asks for class type 22 and counts[4] for 23.
  // What is not set stays 0 and launches nothing.
  int counts[kDefenderKinds] = {};
  const int type = object_class_type(h);
  // An entry that has this object neither as goal nor as target draws no defenders, apart from the
  // one pairing of class types handled further down.
  if (h->goal == o || h->target == o) {
    switch (type) {
      case kClassTypeFighter: counts[0] = 1; break;
      case kClassTypeInterceptor: counts[1] = 1; break;
      case kClassTypeGunship: counts[2] = 1; break;
      case kClassTypeJinkingFighter:
      case kClassTypeHeavy: counts[3] = own == kClassTypeCarrier || own == kClassTypeBase ? 2 : 1; break;
      case kClassTypeStarting:
        if (own == kClassTypeBase) {
          counts[3] = 2;
          counts[4] = 1;
        } else if (own == kClassTypeStarting || own == kClassTypeCarrier) {
          counts[3] = 2;
        }
        break;
      default: return;
    }
  } else if (own == kClassTypeStarting && type == kClassTypeBase) {
    counts[3] = 2;
  } else {
    return;
  }
  object_launch_defenders(o, h, counts);
}

void launch_by_threat(DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  if (!cls || cls->bay_count <= 0 || !launches_possible(o)) return;
  // The list must be fresh here, which is why object_search_targets updates it first.
  if (hostile_entries(o) == 0) return;
  const int own = cls->type;
  if (own == kClassTypeBase) {
    // A base tops up to four craft out: with one out it asks for three more. They get no target,
    // so they leave without a goal.
    const int out = launched_bays(o);
    if (out < kBaseDefenders) object_launch_fighters(o, nullptr, kClassTypeJinkingFighter, 0, kBaseDefenders - out);
  } else if (own == kClassTypeCarrier && launched_bays(o) == 0) {
    object_launch_fighters(o, nullptr, kClassTypeJinkingFighter, 0, 1);
    object_launch_fighters(o, nullptr, kClassTypeInterceptor, 0, 1);
    object_launch_fighters(o, nullptr, kClassTypeFighter, 0, 1);
  }
  // Craft launched above without a goal are idle, so object_launch_defenders can send them at a
  // hostile before it opens another bay.
  for (int i = 0; o->proximity && i < o->proximity_length; ++i) {
    DynamicObject* h = o->proximity[i];
    if (h && object_is_hostile(o, h)) defenders_for(o, own, h);
  }
}

void report_contact(DynamicObject* o, int h0) {
  CraftRecord* craft = craft_record_of(o);
  const int n = hostile_entries(o);
  if (n == 0) {
    if (object_is_interceptor(o) && object_order_is_search(o->order))
      pilot_radio_message(o->craft_slot, translate("PILOT_SEARCHING"));
    // With nothing hostile near, the next thinking step is put off to three times the wait, 4000
    // ms becoming 12000. The division in the test keeps the product from overflowing.
    o->think_ms = o->think_ms > INT32_MAX / 3 ? INT32_MAX : o->think_ms * 3;
    return;
  }
  // h0 is the hostile count before the list was rebuilt, so shields and message come only on the
  // change from none to some, not on each pass while enemies stay near.
  if (h0 != 0 || !craft) return;
  if (object_is_capital_ship(o)) {
    // The capital ship raises shields and arms itself only with the tactical officer on station,
    // and it sends no pilot message.
    if (!g_player_ship || g_player_ship->PersonPost(kTacticalOfficer) != kPostOnStation) return;
    craft->shield_setting = o->shield_max;
    craft->armed = 1;
    return;
  }
  craft->shield_setting = o->shield_max;
  craft->armed = 1;
  pilot_radio_message(o->craft_slot, n == 1 ? translate("PILOT_ONE_HOSTILE") : translate("PILOT_MULTIPLE_HOSTILES"));
}

}  // namespace

// One walk over the searcher's region keeps the closest object that passes every filter, measured
// from the reference and not from the searcher. An object exactly at the limit still counts, and
// of two at equal distance the earlier in the list wins.
DynamicObject* object_nearest_enemy(DynamicObject* searcher, SpaceObject* reference, int32_t range, int flags) {
  if (!searcher->region || !reference) return nullptr;
  const Vec3 from = object_world_position(reference);
  const bool base = object_is_base(searcher);
  const bool cloak_seen = sees_cloaked(searcher);
  const int own_type = object_class_type(searcher);
  // A range of 0 or less means no limit; the surface reach and the weapon range below can only
  // tighten it.
  uint64_t limit = range > 0 ? squared(range) : UINT64_MAX;
  if (object_in_surface_region(searcher)) limit = std::min(limit, squared(kSurfaceReach));
  const ClassRecord* cls = searcher->object_class;
  // A negative weapon range becomes 0 first, since squaring would turn it into a real reach.
  if (cls && cls->weapon_kind == kTargetsWeaponKindBlast) limit = std::min(limit, squared(std::max(cls->weapon_range, 0)));
  DynamicObject* best = nullptr;
  uint64_t best_d = 0;
  for (DynamicObject* x = searcher->region->objects; x; x = next_dynamic(x)) {
    if (x == searcher || x->state != kAiAlive) continue;
    if (x->cloak_level == kCloakHidden && !cloak_seen) continue;
    if ((x->object_class && (x->object_class->flags & kClassFlagGuided)) || x->towed_by) continue;
    // Bases skip the table of which class type engages which.
    if (!base && !type_engagement(own_type, object_class_type(x))) continue;
    if (!order_accepts_target(searcher, x) || !object_is_hostile(searcher, x)) continue;
    // With both flags set an object must target reference and searcher at once, which it can only
    // do when they are the same object.
    if ((flags & kNearestTargetsReference) && x->target != reference) continue;
    if ((flags & kNearestTargetsSearcher) && x->target != searcher) continue;
    const uint64_t d = distance_squared(x->position, from);
    if (d > limit || (best && d >= best_d)) continue;
    best = x;
    best_d = d;
  }
  return best;
}

void object_update_proximity(DynamicObject* o) {
  const int n = o->proximity ? std::min<int>(o->proximity_length, kProximityMax) : 0;
  uint64_t dist[kProximityMax];
  // The list is emptied before the region test, so an object without a region ends with no
  // neighbours instead of old ones.
  for (int i = 0; i < n; ++i) {
    o->proximity[i] = nullptr;
    dist[i] = squared(kListEmptyDistance);
  }
  if (n == 0 || !o->region) return;
  const bool cloak_seen = sees_cloaked(o);
  const bool surface = object_in_surface_region(o);
  for (DynamicObject* x = o->region->objects; x; x = next_dynamic(x)) {
    if (x == o || x->state != kAiAlive || x->towed_by) continue;
    if (x->cloak_level >= kCloakOutOfList && !cloak_seen) continue;
    if (x->surface_object && o->surface_object) continue;
    const uint64_t d = distance_squared(x->position, o->position);
    if (surface && d > squared(kSurfaceReach)) continue;
    if (dist[n - 1] <= d) continue;  // behind the last entry: it would fall off at once
    // The test above guarantees dist[n - 1] > d, so this search stops inside the array. An equal
    // distance goes behind the entry already there.
    int at = 0;
    while (dist[at] <= d) ++at;
    // Moving from the end backwards keeps entries from overwriting each other, and the last one
    // falls off. With n = 3 and squares 4, 9, 25, a new 16 lands at index 2 and pushes out 25.
    for (int k = n - 1; k > at; --k) {
      o->proximity[k] = o->proximity[k - 1];
      dist[k] = dist[k - 1];
    }
    o->proximity[at] = x;
    dist[at] = d;
  }
  // Each turret takes the nearest entry it can fire at; one that finds none keeps the choice
  // of the nearest earlier turret that found one.
  const ClassRecord* cls = o->object_class;
  const int turrets = o->turrets && cls ? cls->turret_count : 0;
  for (int t = 0; t < turrets; ++t) {
    for (int i = 0; i < n; ++i) {
      DynamicObject* p = o->proximity[i];
      if (!p || !turret_target_check(o, p, t)) continue;
      // Writing to all later turrets gives them a default that their own turn may replace: turret
      // 0 finds A and fills 0 to 2, turret 1 finds none and keeps A, turret 2 finds B and takes
      // it.
      for (int k = t; k < turrets; ++k) o->turrets[k].target = p;
      break;
    }
  }
}

void object_search_targets(DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  if (cls && (cls->flags & kClassFlagGuided)) return;
  const bool combat_craft = is_own_combat_craft(o);
  // This must be counted before the update, which overwrites the list; report_contact compares it
  // with the new count.
  const int h0 = combat_craft ? hostile_entries(o) : 0;
  object_update_proximity(o);
  if (combat_craft)
    report_contact(o, h0);
  else
    launch_by_threat(o);
  script_on_detection(o);
}

// The counts are used up in place: craft already on the hostile lower them, then idle craft are
// sent, and only what remains is launched. The result is 0 on every path and says nothing about
// success.
int object_launch_defenders(DynamicObject* carrier, DynamicObject* hostile, int* counts) {
  if (carrier->cloak_flags != 0 && !(carrier->cloak_flags & kCloakDevice)) return 0;
  auto count_of = [&](const DynamicObject* craft) -> int* {
    const int i = defender_index(object_class_type(craft));
    return i >= 0 ? &counts[i] : nullptr;
  };
  // Craft already on the hostile count against what is wanted; idle ones are sent first.
  for (int i = 0; carrier->fighters && i < carrier->fighter_total; ++i) {
    const FighterEntry& bay = carrier->fighters[i];
    if (bay.state != kFighterOut || !bay.launched || bay.launched->goal != hostile) continue;
    // The zero test keeps a count from going negative, which the loop on counts[i] != 0 below
    // would treat as still wanted.
    if (int* c = count_of(bay.launched); c && *c != 0) --*c;
  }
  for (int i = 0; carrier->fighters && i < carrier->fighter_total; ++i) {
    const FighterEntry& bay = carrier->fighters[i];
    if (bay.state != kFighterOut || !bay.launched || bay.launched->goal) continue;
    int* c = count_of(bay.launched);
    if (!c || *c == 0) continue;
    --*c;
    object_order_strike(bay.launched, hostile);
  }
  for (int i = 0; i < kDefenderKinds; ++i) {
    const int type = kDefenderTypes[i];
    while (counts[i] != 0) {
      DynamicObject* c = object_launch_fighters(carrier, hostile, type, 0, 1);
      // Null ends this type only. It can mean that no bay fits, that two craft are already on the
      // hostile, or that an idle craft was redirected instead of a launch.
      if (!c) break;
      --counts[i];
      object_order_escort(c, carrier);
      if (type == kClassTypeEscapePod || type == 21) continue;
      object_order_sad(c, -1);
      if (type != kClassTypeStarting && hostile) object_order_strike(c, hostile);
    }
  }
  return 0;
}

// Returns the leader, which may be a craft already out against the target rather than one just
// launched. Null does not prove that nothing changed, since an idle craft may have been given the
// target as its goal.
DynamicObject* object_launch_fighters(DynamicObject* carrier, SpaceObject* target, int class_type, int class_index,
                                      int count) {
  if (!launches_possible(carrier)) return nullptr;
  if (target && object_is_dynamic(target)) {
    const ClassRecord* tc = static_cast<DynamicObject*>(target)->object_class;
    if (tc && (tc->flags & kClassFlagGuided)) return nullptr;
  }
  FighterEntry* bays = carrier->fighters;
  const int total = carrier->fighter_total;
  DynamicObject* leader = nullptr;
  if (target) {
    for (int i = 0; i < total; ++i) {
      FighterEntry& bay = bays[i];
      // Bays come back into use only on calls with a target, and only once the ready minute has
      // passed: ready at 10, the bay opens at minute 11.
      if ((bay.state == kFighterDocked || bay.state == kFighterLost) && bay.ready_minute < g_game_minutes) {
        bay.state = kFighterInBay;
        bay.ready_minute = 0;
      }
    }
    int on_target = 0;
    for (int i = 0; i < total; ++i) {
      if (bays[i].state != kFighterOut || !bays[i].launched || bays[i].launched->goal != target) continue;
      leader = bays[i].launched;
      if (++on_target >= 2) return nullptr;
    }
    for (int i = 0; i < total; ++i) {
      if (bays[i].state != kFighterOut || !bays[i].launched || bays[i].launched->goal) continue;
      bays[i].launched->goal = target;
      return nullptr;
    }
  }
  const int wanted = std::max(count, 1);
  int launched = 0;
  for (int i = 0; i < total && launched < wanted; ++i) {
    FighterEntry& bay = bays[i];
    if (bay.state != kFighterInBay) continue;
    // 0 for class_index or class_type accepts any craft. class_index is compared with the bay's
    // object type itself, class_type with the class type looked up from it.
    if (class_index != 0 && bay.fighter_type != class_index) continue;
    if (class_type != 0 && class_type_of_object_type(bay.fighter_type) != class_type) continue;
    SpaceObject* made = object_launch(carrier->region, kLaunchFighter, i, target, carrier, 0, nullptr);
    // A failed launch leaves the bay state as it was, and the loop tries the next bay.
    if (!made || !object_is_dynamic(made)) continue;
    auto* c = static_cast<DynamicObject*>(made);
    bay.state = kFighterOut;
    bay.launched = c;
    ++launched;
    if (FILE* log = gfx_debug_log(kTargetsLogOpen)) {
      const ObjectNameCopy name(carrier);
      i_fprintf(log, "%s fighter %d launched\n", name.text, i);
    }
    // Only a craft without a leader takes the strike or search order; the others escort the
    // leader, which may come from the earlier scan.
    if (!leader) {
      leader = c;
      if (target) {
        c->order = kOrderStrike;
        object_mark_hostile(c, target);
      } else {
        c->order = kOrderSad;
      }
    } else {
      c->order = kOrderEscort;
      c->leader = leader;
    }
    object_set_target(c, target);
    c->goal = target;
  }
  if (launched > 0) {
    const ObjectNameCopy name(carrier);
    int used = std::snprintf(g_text_buffer, sizeof g_text_buffer, "%s %s", name.text, translate("DYN_AI_LAUNCH"));
    // snprintf returns the length it wanted to write, so a cut text gives used >= the buffer size,
    // and appending there would write past the end.
    if (target && used >= 0 && static_cast<size_t>(used) < sizeof g_text_buffer)
      std::snprintf(g_text_buffer + used, sizeof g_text_buffer - static_cast<size_t>(used), " %s %s", translate("AT"),
                    object_name(target));
    probe_report(0, carrier->region);
  }
  return leader;
}
