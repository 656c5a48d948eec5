// The per-object update: one frame of every dynamic object of an active region, in a fixed
// order (lock, arrival, timers, spin, trails, guided weapons, recharge, cloak, condition,
// motion, the three AI levels, towing, commit, look-ahead), and the small services of
// condition, jinking and weapon recharge that other code calls.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/rates.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/weapons.h"
#include "world/world.h"

// Advances one object by one frame through dynamic_update, whose steps pass their results on
// through the object and the shared g_ai_position. That position is loaded from the object at the
// start, and the trail, steering and tow steps work with it until object_commit_position runs.
// Waiting out of play, the end of life and guided flight each end the update early, so later steps
// do not run for such objects. A locked tow is updated from inside its tower's update, after the
// tower's commit. Timers fall by the frame's ms, and several keep the cut remainder in the object
// for the next frame.
static_assert(kAiAlive == kObjectAlive);

Vec3 g_ai_position;
Vec3 g_ai_steer_point;
Vec3 g_ai_nav_point;
// While nonzero, dynamic_update sets the object's speed to 0 just before the commit.
int g_ai_zero_speed = 0;
Vec3 g_world_up{0, 0, 0x3fffffff};

namespace {

DynamicUpdateHook g_update_hook = nullptr;

constexpr int kAiLogOpen = 1;                     // an open debug log is at level 1 or more
constexpr int32_t kDormant = INT32_MIN;
constexpr int64_t kWorldBound = 0x30000000;
constexpr int32_t kTumbleStops = 16;            // a rate inside +-16 stops
constexpr int kTumbleKeep = 9, kTumbleKeepOf = 10;  // what a tumble keeps of its rate each 100 ms
constexpr int kCloakFull = 127;
constexpr int kCloakReferencesCleared = 126;
constexpr int kHullCrippledBelow = 15;
constexpr int kHullCloakFailsBelow = 45;
constexpr int kScanPulseLast = 32;
constexpr int32_t kThinkMin = 4000;
constexpr int32_t kThinkSpread = 6000;
constexpr int32_t kJumpChargeDivisor = 1500;
constexpr int kLookAheadSliceMs = 50;
constexpr int kGateSelfRepair = 7;              // the 1000-ms gate
constexpr int kTrailMsPerStep = 1000;
constexpr int kTrailSettingWord = 2;
constexpr int kDisabledHullBase = 30;
constexpr int kDisabledHullOther = 20;
constexpr int kCloakRestartAbove = 44;
constexpr uint8_t kCloakEngaged = 0x03;
constexpr int kJinkClassType = kClassTypeJinkingFighter;
// Towing.
constexpr int64_t kTowReach = 31250;
constexpr int64_t kTowReachCrushable = 1562;
constexpr int kTowerDamageRange = 50;
constexpr int16_t kCapitalTractorSystem = 29;
constexpr int16_t kShuttleTractorSystem = 10;
constexpr int kTowOfficer = 8;
constexpr int kTowMessageMs = 500;
constexpr int kQuestionColour = 0x10f;
constexpr int kQuestionRecover = 9;
constexpr int kQuestionTransferCargo = 7;
constexpr int kTowChainLimit = kCraftSlots + 64;
// The systems whose condition scales weapon recharge of own craft.
constexpr int kInterceptorWeaponSystem = 11;
constexpr int kAtvWeaponSystem = 8;
constexpr int kShipWeaponSystem = 24;

// Only a positive timer moves, and it stops at 0: 30 lowered by 50 gives 0, while -1 stays -1.
// Callers can therefore use 0 and negative values as marks.
int32_t lower(int32_t timer, int64_t by) {
  return timer > 0 ? static_cast<int32_t>(std::max<int64_t>(0, timer - by)) : timer;
}

// Widened first, because the absolute value of INT32_MIN does not fit 32 bits.
int64_t abs64(int32_t v) { return std::llabs(int64_t{v}); }

bool beyond_world(const Vec3& p) {
  return abs64(p.x) > kWorldBound || abs64(p.y) > kWorldBound || abs64(p.z) > kWorldBound;
}

// The distance between two points, without overflow.
int64_t distance(const Vec3& a, const Vec3& b) {
  int64_t d[3] = {int64_t{a.x} - b.x, int64_t{a.y} - b.y, int64_t{a.z} - b.z};
  int shift = 0;
  // Differences too large for vec_length are halved together until they fit, and the result is
  // doubled as often. 3000000000 is measured as 1500000000 and shifted back once, which costs only
  // the lowest bits.
  while (std::max({std::llabs(d[0]), std::llabs(d[1]), std::llabs(d[2])}) > INT32_MAX) {
    for (int64_t& v : d) v >>= 1;
    ++shift;
  }
  return int64_t{vec_length(static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2]))}
         << shift;
}

// A 2.30 axis times a length.
Vec3 along(const Vec3& axis, int32_t length) {
  // The product is formed in 64 bits and shifted back by 30: an axis part of 0x20000000, one half,
  // times 1000 gives 500.
  return Vec3{static_cast<int32_t>((int64_t{axis.x} * length) >> 30),
              static_cast<int32_t>((int64_t{axis.y} * length) >> 30),
              static_cast<int32_t>((int64_t{axis.z} * length) >> 30)};
}

bool is_alive_object(const SpaceObject* o) { return o->state == kAiAlive; }

bool in_surface_region(const DynamicObject* o) { return o->region && o->region->surface_kind != 0; }

// ---- step 1: the lock target ----

void check_lock_target(DynamicObject* o) {
  SpaceObject* t = o->lock_target;
  if (!t) return;
  const CraftRecord* own = craft_record_of(o);
  // The target must be in the current craft's region, and without a current craft every lock is
  // dropped.
  bool lost = t->state != kAiAlive || !g_current_craft || t->region != g_current_craft->region;
  if (object_is_dynamic(t)) {
    const auto* d = static_cast<const DynamicObject*>(t);
    // Any cloak level other than 0 breaks the lock, long before the object leaves the proximity
    // lists at 126, unless the locking craft has its tmcd ready.
    if (d->cloak_level != 0 && !(own && tmcd_ready(own))) lost = true;
    if (d->towed_by) lost = true;
  }
  // Craft with a slot can hold a lock only on their own HUD target, so changing the HUD target
  // drops it.
  if (o->craft_slot >= 0 && (!own || t != own->hud_target)) lost = true;
  if (lost) o->lock_target = nullptr;
}

// ---- step 5: arrival ----

void enter_play(DynamicObject* o) {
  // Read before the flag is set below, since a return into play gets the resupply calls and a
  // first arrival gets script_on_arrival instead.
  const bool before = (o->object_flags & kObjectArrived) != 0;
  object_repair_full(o);
  if (before) {
    object_rearm_tubes(o);
    object_ready_fighters(o);
  }
  o->out_of_play_ms = 0;
  o->state = kAiAlive;
  g_radar_count = -1;
  // Leaving here on a first arrival also leaves kObjectArrived unset, so the next entry counts as
  // a first one again.
  if (script_object_present(o)) return;
  if (!before) {
    script_on_arrival(o);
    o->object_flags |= kObjectArrived;
  }
  script_on_arrival_seen(o);
}

// 1 while the object waits out of play (the update stops there).
bool arrival_waits(DynamicObject* o, int ms) {
  if (o->out_of_play_ms == 0) return false;
  if (o->out_of_play_ms == kDormant) return true;
  // The floor of INT32_MIN + 1 keeps a countdown from landing on kDormant, which would hold the
  // object out of play for good.
  o->out_of_play_ms = static_cast<int32_t>(std::max<int64_t>(int64_t{o->out_of_play_ms} - ms, INT32_MIN + 1));
  if (o->out_of_play_ms > 0) return true;
  enter_play(o);
  return false;
}

// ---- step 7: the life timer ----

// 1 when the update ends here.
bool life_ends(DynamicObject* o, int ms) {
  // 0 means no time limit and a negative value means expired. A timer that lands exactly on 0, as
  // 50 less 50 does, is therefore moved to -1, or the object would live on without limit.
  if (o->life_ms != 0) {
    o->life_ms = static_cast<int32_t>(std::max<int64_t>(int64_t{o->life_ms} - ms, INT32_MIN));
    if (o->life_ms == 0) o->life_ms = -1;
  }
  if (o->life_ms >= 0) return false;
  // Said once, by the update that destroys the weapon; a dead one waits for the purge.
  if (!is_alive_object(o)) return true;
  const ClassRecord* cls = o->object_class;
  if (cls && (cls->flags & kClassFlagGuided) && o->owner)
    pilot_radio_message(o->owner->craft_slot, translate("PILOT_MISSED"));
  // Refilled before object_destroy, so that call finds the class lifetime and not the expired
  // value.
  o->life_ms = cls ? cls->lifetime_ms : 0;
  object_destroy(o, nullptr, 1);
  return true;
}

// ---- steps 9 and 10: spin and tumble ----

void spin(DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  if (!cls || in_surface_region(o)) return;
  // Cargo slows the spin: with three pieces the divisor is 4, and a step of 120 turns by 30. The
  // added 1 keeps an empty object from dividing by zero.
  const int divisor = o->cargo_count + 1;
  if (cls->turn_step[0]) matrix_rotate_x(&o->placement, cls->turn_step[0] / divisor);
  if (cls->turn_step[1]) matrix_rotate_y(&o->placement, cls->turn_step[1] / divisor);
  if (cls->turn_step[2]) matrix_rotate_z(&o->placement, cls->turn_step[2] / divisor);
}

void tumble(DynamicObject* o, int ms) {
  if (o->spin_rate == 0) return;
  // The rate loses a tenth of itself each 100 ms, and the turn is what it loses, so that
  // debris spins as far and as long in every frame time.
  const int32_t angle = rate_decay_loss(o->spin_rate, kTumbleKeep, kTumbleKeepOf, ms, &o->tumble_rest);
  Matrix34 r;
  matrix_from_axis_angle(&r, o->spin_axis.x, o->spin_axis.y, o->spin_axis.z, angle);
  for (int j = 0; j < 3; ++j) {
    const Vec3 axis = vec_unrotate(matrix_column(o->placement, j), r);
    matrix_set_column(&o->placement, j, axis.x, axis.y, axis.z);
  }
  o->spin_rate -= angle;
  // A rate that loses a share of itself would creep toward 0 without a clear end, so a small one
  // is cut off. Dropping the remainder keeps it out of the next tumble.
  if (o->spin_rate > -kTumbleStops && o->spin_rate < kTumbleStops) {
    o->spin_rate = 0;
    o->tumble_rest = 0;
  }
}

// ---- step 11: trails ----

bool trail_visible(const DynamicObject* o) {
  // Cockpit-like views show the trail of the current craft's HUD target only, the external view
  // that of the viewed object, and the tactical map those of its whole region.
  if (o->radar_contact < 0 || o->maneuver == kManeuverFixedOrbit || o->towed_by) return false;
  switch (g_view_state) {
    case kViewCockpit:
    case kViewCopilot:
    case kViewBridge:
    case kViewShuttle:
    case kViewAtv: {
      const CraftRecord* c = g_current_craft;
      return c && o->region == c->region && c->hud_target == o && c->trail_visible;
    }
    case kViewExternal: return o == g_view_object;
    case kViewTacticalMap: return (g_tacops_flags & kTacopsTrails) && g_view_region && o->region == g_view_region;
    default: return false;
  }
}

void lay_trail(DynamicObject* o) {
  const int steps = g_settings[kTrailSettingWord];
  if (steps == 0) return;
  // On a surface only drones and own craft leave trails, unless a debug log is open.
  if (in_surface_region(o) && !gfx_debug_log(kAiLogOpen) && !object_drone_record(o) && !object_is_own_craft(o)) return;
  if (g_transit_phase != 0 || !trail_visible(o) || o->cloak_level >= kCloakFull) return;
  if (int64_t{vec_length(o->velocity.x, o->velocity.y, o->velocity.z)} <= int64_t{o->radius} * 4) return;
  const Vec3 forward = matrix_column(o->placement, 0);
  const Vec3 b = vec_sub(g_ai_position, along(forward, o->radius));
  // Without an earlier point the distance is set very large, so the first point is laid at once;
  // later ones need a gap of more than one radius.
  const int64_t d = o->last_trail ? distance(o->last_trail->position, b) : 0x3fffffff;
  if (d <= o->radius) return;
  TrailPoint* t = trail_point_alloc(o->region);
  if (!t) return;
  const Vec3 lateral = matrix_column(o->placement, 1);
  t->flags = kTrailPointFlags;
  t->position = b;
  t->radius = o->radius;
  // The setting is both switch and length: 0 lays nothing, 3 keeps each point for 3000 ms.
  t->countdown_ms = kTrailMsPerStep * steps;
  t->colour = radar_contact_colour_at(o->radar_contact);
  // The point lies one radius behind the centre, so this corner falls back on the object's centre.
  // The other two lie half a radius to each side and complete a triangle that points forward.
  t->corners[0] = vec_add(b, along(forward, o->radius));
  t->corners[1] = vec_add(b, along(lateral, o->radius / 2));
  t->corners[2] = vec_sub(b, along(lateral, o->radius / 2));
  o->last_trail = t;
}

// ---- step 12: guided weapons ----

// 1 when the weapon's flight took the frame (the update ends).
bool guided_flight(DynamicObject* o, int ms) {
  // True makes dynamic_update return, so timers, condition, AI and commit are all skipped for a
  // weapon in flight.
  const ClassRecord* cls = o->object_class;
  if (!cls || !(cls->flags & kClassFlagGuided)) return false;
  const bool surface = in_surface_region(o);
  if (surface && o->order == kOrderTargetLock) {
    guided_weapon_step(o, ms);
    return true;
  }
  if (!o->target) {
    if (cls->weapon_kind == 9 || (o->order == kOrderTargetLock && !surface)) return false;
    missile_move(o, ms);
    return true;
  }
  // The jamming chance is rolled again in each update, so a weapon can lose its guidance for one
  // frame and have it back in the next.
  if (guided_lock_jammed(o))
    missile_move(o, ms);
  else
    guided_weapon_step(o, ms);
  return true;
}

// ---- steps 13 to 18: timers ----

void aim_timers(DynamicObject* o, int ms) {
  const ClassRecord* cls = o->object_class;
  if (!cls || !o->tubes) return;
  for (int n = 0; n < cls->tube_count; ++n) {
    TubeEntry& mount = o->tubes[n];
    // A tube either reloads or aims: the lock counter rises only once the reload is done, and a
    // counter of 0 means no aiming has begun.
    if (mount.reload_ms == 0) {
      if (mount.lock_counter == 0) continue;
      mount.lock_counter = static_cast<int32_t>(std::min<int64_t>(int64_t{mount.lock_counter} + ms, INT32_MAX));
      // Each aiming tube adds one, so two tubes on the current craft raise the warning by 2 per
      // update. The test stops it at the type's maximum instead of wrapping to 0.
      if (g_current_craft && o->target == g_current_craft && g_current_craft->warn_aimed < UINT8_MAX)
        ++g_current_craft->warn_aimed;
    } else {
      mount.reload_ms = lower(mount.reload_ms, ms);
    }
  }
}

void simple_timers(DynamicObject* o, int ms) {
  o->patrol_timer = lower(o->patrol_timer, ms);
  o->condition_freeze_ms = lower(o->condition_freeze_ms, ms);
  if (o->jink_timer > 0) {
    o->jink_timer = lower(o->jink_timer, ms);
    // The steps end with the timer, and object_start_jink refuses to begin again before the timer
    // is 0.
    if (o->jink_timer == 0) o->jink_steps = 0;
  }
}

// 1 when a gun or turret charges in this update.
bool recharge(DynamicObject* o, int ms) {
  // By the weapons' condition, the part of a ms below a whole one kept for the next frame.
  const int64_t by = rate_carry(int64_t{ms} * object_weapon_condition(o), 100, &o->recharge_rest);
  // Charging is judged by the timers as they stood before being lowered, so the frame that
  // finishes a charge still counts. At a weapon condition of 0 nothing is lowered, and a running
  // timer then keeps the cloak from rising.
  bool charging = false;
  if (o->gun_timer != 0) {
    o->gun_timer = lower(o->gun_timer, by);
    charging = true;
  }
  const ClassRecord* cls = o->object_class;
  for (int n = 0; cls && o->turrets && n < cls->turret_count; ++n) {
    TurretEntry& t = o->turrets[n];
    if (t.fire_timer != 0) {
      t.fire_timer = lower(t.fire_timer, by);
      charging = true;
    }
    // Retargeting slows with the weapons' condition too, but it does not count as charging.
    if (t.retarget_ms != 0) t.retarget_ms = lower(t.retarget_ms, by);
  }
  return charging;
}

void cloak_step(DynamicObject* o, bool charging) {
  int level = o->cloak_level;
  // 0 is uncloaked and is left alone; something else has to set the level to 1 before the cloak
  // can climb.
  if (level == 0) return;
  if (!(o->cloak_command & 1)) {
    const bool towing = o->tow != nullptr;
    // One step per update. A negative level, set by condition_step when the hull fails, climbs
    // through -1 to 0 and so switches the cloak off.
    if (level < kCloakFull && !charging) ++level;
    if (level == kCloakReferencesCleared) {
      // A tow holds the climb back: 125 rises to 126 and drops to 125 again, so references to the
      // object are not cleared while it tows.
      if (towing)
        --level;
      else
        object_clear_references(o);
    } else if (level == kCloakFull && towing) {
      --level;
    }
  } else {
    if (level < 0) level = -level;
    // Lowering stops at 1, not 0, so the cloak remains started and climbs again once bit 0 of the
    // command is cleared.
    if (level != 1) --level;
  }
  o->cloak_level = static_cast<int8_t>(level);
}

void jump_charge(DynamicObject* o, int ms) {
  if (o->jump_timer == 0) return;
  const CraftRecord* own = craft_record_of(o);
  // Both rules give the timer's fall in parts of a ms of one size, so that the part one of them
  // cut is carried by the other as what it is when the rule changes.
  constexpr int64_t kParts = int64_t{100} * kJumpChargeDivisor;
  // With enm ready, a timer as long as jump_time_ms runs out in 1500 ms whatever its length: at
  // 30000 each ms takes off 20. Otherwise the drive's condition sets the pace, and 50 runs it at
  // half speed.
  int64_t by;
  if (object_is_capital_ship(o) && own && enm_ready(own) && o->object_class)
    by = rate_carry(int64_t{ms} * o->object_class->jump_time_ms * 100, kParts, &o->jump_rest);
  else
    by = rate_carry(int64_t{ms} * object_drive_condition(o) * kJumpChargeDivisor, kParts, &o->jump_rest);
  o->jump_timer = lower(o->jump_timer, by);
}

// ---- step 20: condition, shields and self-repair ----

int shield_gate(int class_type) {
  switch (class_type) {
    case 20: return 5;
    case 21: return 4;
    case 22: return 3;
    case 23: return 2;
    case 24: return 1;
    case 26: return 0;
    default: return 6;
  }
}

bool self_repairs(int class_type) {
  return class_type == 21 || class_type == 23 || class_type == 24 || class_type == 25 || class_type == 26;
}

int8_t* integrity(DynamicObject* o, int k) {
  switch (k) {
    case 0: return &o->integrity_drive;
    case 1: return &o->integrity_530;
    case 2: return &o->integrity_531;
    default: return &o->integrity_532;
  }
}

void self_repair(DynamicObject* o, int type) {
  // condition_step recharges only a shield that is not 0, so this one chance in five is what
  // brings a lost shield back. It uses up the repair of this round.
  if (o->shield_max != 0 && o->shield == 0 && crt_rand() % 5 == 0) {
    o->shield = 1;
    return;
  }
  int8_t* value = integrity(o, crt_rand() % 4);
  if (*value < 100) ++*value;
  // Kept because object_update_condition may change the hull, and the cloak rule below looks for
  // the moment the hull passes 44.
  const int old_hull = o->hull;
  object_update_condition(o);
  if (!(o->disabled & kObjectNotDisabledByHits) &&
      o->hull >= (object_is_base(o) ? kDisabledHullBase : kDisabledHullOther) && !class_type_never_disabled(type))
    o->disabled = 0;
  if (o->derelict && o->hull >= kHullCrippledBelow) {
    o->derelict = 0;
    radar_recolour_contact(o);
  }
  // At 44 before and 45 after, the level becomes 1 and cloak_step carries on from there. A hull
  // that was already above does not restart the cloak.
  if ((o->cloak_flags & kCloakEngaged) && old_hull < kHullCloakFailsBelow && o->hull > kCloakRestartAbove)
    o->cloak_level = 1;
}

uint8_t next_pulse(uint8_t pulse) { return static_cast<uint8_t>(pulse >= kScanPulseLast ? 0 : pulse + 1); }

// The scan of the object runs faster while its pulse lasts; the pulse rises once each 100 ms.
void scan_pulse(DynamicObject* o, int ms) {
  // The loop stops when the pulse wraps from 32 to 0, so a long frame cannot begin a second pulse
  // by itself.
  for (int n = rate_steps(ms, &o->pulse_ms); n > 0 && o->radar_display != 0; --n)
    o->radar_display = next_pulse(o->radar_display);
  if (o->radar_display == 0) o->pulse_ms = 0;
}

void condition_step(DynamicObject* o, int ms) {
  // A dead object drops its disabled state and its scan pulse, and nothing on it is mended.
  if (!is_alive_object(o)) {
    o->disabled = 0;
    o->radar_display = 0;
    o->pulse_ms = 0;
    return;
  }
  const uint8_t before = o->derelict;
  // This only sets the flag; self_repair clears it once the hull is back at 15.
  if (o->hull < kHullCrippledBelow) o->derelict = 1;
  // The sign turns, so cloak_step counts the level up to 0 instead of on toward 127.
  if ((o->cloak_flags & kCloakEngaged) && o->hull < kHullCloakFailsBelow && o->cloak_level > 0)
    o->cloak_level = static_cast<int8_t>(o->cloak_level == kCloakFull ? -kCloakFull : -o->cloak_level);
  if (o->derelict != before) radar_recolour_contact(o);
  if (o->craft_slot < 0 || o->craft_slot >= kCraftSlots) {
    const int type = object_class_type(o);
    // Every period of a gate that the frame holds mends a point.
    if (o->shield != 0 && o->shield < o->shield_max)
      o->shield = static_cast<int16_t>(std::min(o->shield + tick_gate_count(shield_gate(type)), int{o->shield_max}));
    if (self_repairs(type))
      for (int n = tick_gate_count(kGateSelfRepair); n > 0 && o->hull >= 1 && o->hull <= 99; --n) self_repair(o, type);
  }
  if (o->radar_display != 0) scan_pulse(o, ms);
}

// ---- step 22: the AI levels ----

void think(DynamicObject* o, int ms) {
  // The update that brings the timer to 0 still returns; thinking happens in the one after it.
  if (o->think_ms > 0) {
    o->think_ms = lower(o->think_ms, ms);
    return;
  }
  surface_touch_references(o);
  // 4000 to 9999 ms, which spreads objects over different frames. It is set before the order step,
  // so code that runs later can lengthen it, as report_contact does when nothing hostile is near.
  o->think_ms = crt_rand() % kThinkSpread + kThinkMin;
  const SpaceObject* before = o->target;
  // The player's craft runs orders only with bit 1 of control_mode set; otherwise its list is
  // refreshed and its target left alone.
  if (o == g_current_craft && !(g_current_craft->control_mode & 2))
    object_update_proximity(o);
  else
    ai_order_step(o);
  if (o->target && o->target != before)
    if (FILE* log = gfx_debug_log(kAiLogOpen)) {
      const ObjectNameCopy name(o);
      i_fprintf(log, "%s targetting %s\n", name.text, object_name(o->target));
    }
  // Starts a pulse only when none is running, so thinking does not cut one short.
  if (is_alive_object(o) && o->order != kOrderHold && o->radar_display == 0) o->radar_display = 1;
}

void ai_levels(DynamicObject* o, int ms) {
  if (o->anomaly) return;
  CraftRecord* current = g_current_craft;
  // During a transit the current craft only flies to its destination point; thinking, orders and
  // turrets rest.
  if (o == current && g_transit_phase != 0) {
    g_ai_steer_point = current->destination_point;
    o->steer_distance = static_cast<int32_t>(std::min<int64_t>(distance(g_ai_steer_point, g_ai_position), INT32_MAX));
    object_hyperjump(o, nullptr, ms);
    ai_maneuver_substeps(o, ms);
    return;
  }
  think(o, ms);
  // Either of the two low control_mode bits lets the action step steer the current craft, while
  // the order step in think needs bit 1. A towed object is moved by follow_tower instead.
  if (!(o == current && (current->control_mode & 3) == 0) && !o->towed_by) {
    ai_action_step(o, ms);
    if (object_order_is_patrol(o->order)) object_patrol_update(o);
  }
  const ClassRecord* cls = o->object_class;
  if (!cls || cls->turret_count <= 0) return;
  if (o == current) {
    // The turret menu is not in the game yet: the player's own turrets never fire on their own.
    return;
  }
  if (object_is_base(o)) object_tubes_engage(o);
  object_turrets_fire(o);
}

// ---- steps 23 to 26 ----

void follow_tower(DynamicObject* o) {
  const DynamicObject* tower = o->towed_by;
  o->lock_target = nullptr;
  const Vec3 p = object_tow_position(tower);
  // Each update closes half of the gap, 100 to 50 to 25, so a fresh tow glides into place. The
  // difference is taken in 64 bits, as two positions can lie further apart than 32 bits hold.
  g_ai_position.x = static_cast<int32_t>(g_ai_position.x + ((int64_t{p.x} - g_ai_position.x) >> 1));
  g_ai_position.y = static_cast<int32_t>(g_ai_position.y + ((int64_t{p.y} - g_ai_position.y) >> 1));
  g_ai_position.z = static_cast<int32_t>(g_ai_position.z + ((int64_t{p.z} - g_ai_position.z) >> 1));
  object_rotate_toward(o, 0, matrix_column(tower->placement, 0), matrix_column(o->placement, 0), 20000, 0x400, 0,
                       nullptr);
  object_rotate_toward(o, 1, matrix_column(tower->placement, 1), matrix_column(o->placement, 1), 25000, 0x400, 0,
                       nullptr);
}

// The lock would close a ring of tows: the tower is already towed, through its towers, by
// the object it wants to lock.
bool lock_closes_cycle(const DynamicObject* o, const DynamicObject* towed) {
  // The count ends the walk even if the towed_by links already form a ring.
  int n = 0;
  for (const DynamicObject* x = o; x && n < kTowChainLimit; x = x->towed_by, ++n)
    if (x == towed) return true;
  return false;
}

void tow_crush(DynamicObject* o, DynamicObject* towed, bool by_tractor) {
  // When the tractor destroys a craft, the tower pays with 0 to 49 points of damage to its own
  // tractor system.
  if (by_tractor && g_player_ship) {
    if (object_is_capital_ship(o))
      g_player_ship->DamageSystem(kCapitalTractorSystem, crt_rand() % kTowerDamageRange);
    else if (object_is_shuttle(o))
      g_player_ship->DamageShuttleSystem(static_cast<int16_t>(o->craft_slot - kShuttleFirst), kShuttleTractorSystem,
                                         crt_rand() % kTowerDamageRange);
  }
  object_destroy(towed, o, 1);
  // Cleared so that the next towing_step does not take hold of the destroyed object again.
  o->tow = nullptr;
}

void tow_lock(DynamicObject* o, DynamicObject* towed) {
  // From here on towing_step updates the object through its tower, and follow_tower moves it.
  towed->towed_by = o;
  if (o == &g_craft[kCraftCapitalShip]) {
    static const char* const kVoices[2] = {"DHV88HTO.WAV", nullptr};
    commlink_post(kTowOfficer, translate("DHV88HTO"), kVoices, kTowMessageMs, kColourMessage, kMessageNotice);
  }
  if (FILE* log = gfx_debug_log(kAiLogOpen)) {
    const ObjectNameCopy name(o);
    i_fprintf(log, "%s tractor lock on %s\n", name.text, object_name(towed));
  }
  static const char* const kBeeps[2] = {"BEEP1.WAV", "BEEP2.WAV"};
  CraftRecord* current = g_current_craft;
  if (o == current && object_is_capital_ship(current) && object_is_own_craft(towed)) {
    commlink_post(0, translate("DYNAMIC_RECOVER?"), kBeeps, 0, kQuestionColour, kQuestionRecover);
  } else if (o == current && object_is_shuttle(current) && object_class_type(towed) == kClassTypeCargoPod) {
    commlink_post(0, translate("DYNAMIC_TRANSFER_CARGO?"), kBeeps, 0, kQuestionColour, kQuestionTransferCargo);
    current->active_display = 1;
    current->radar_mode = 2;
    current->nav_display_on = 2;
  } else if (o->tow_next) {
    object_set_target(o, o->tow_next);
    o->goal = o->tow_next;
    o->action = kActionCollide;
  }
}

void towing_step(DynamicObject* o, int ms) {
  if (!o->tow || !object_is_dynamic(o->tow)) return;
  auto* towed = static_cast<DynamicObject*>(o->tow);
  // The tower has already committed its move, so the towed object follows this frame's position.
  // The nested update also overwrites g_ai_position, which must not happen before that commit.
  if (towed->towed_by == o) {
    dynamic_update(towed, ms);
    return;
  }
  const int64_t reach = class_is_type_5_to_9(towed->object_class) ? kTowReachCrushable : kTowReach;
  // No lock may close a ring, because towing_step and dynamic_update would then call each other
  // without end. Objects in a fixed orbit cannot be towed.
  if (tow_chain_is_cyclic(o) || lock_closes_cycle(o, towed) || towed->maneuver == kManeuverFixedOrbit) return;
  if (distance(object_tow_position(o), towed->position) >= reach) return;
  const bool by_tractor = tractor_destroys_craft(craft_record_of(towed)) != 0;
  if (class_is_type_5_to_9(towed->object_class) || by_tractor)
    tow_crush(o, towed, by_tractor);
  else
    tow_lock(o, towed);
}

void terrain_lookahead(DynamicObject* o) {
  const ClassRecord* cls = o->object_class;
  if (!in_surface_region(o) || o->landed || !cls || !(cls->flags & kClassFlagSpins) ||
      (o->disabled & kObjectDisabled) || o->action == kActionLand)
    return;
  const int frame = std::max(g_frame_ms, 0);
  // The frame is cut into slices of 50 ms plus the rest: 120 ms gives 50, 50 and 20.
  for (int n = frame / kLookAheadSliceMs; n > 0; --n) terrain_lookahead_step(o, kLookAheadSliceMs);
  if (frame % kLookAheadSliceMs != 0) terrain_lookahead_step(o, frame % kLookAheadSliceMs);
}

}  // namespace

void dynamic_update(DynamicObject* o, int frame_ms) {
  // The hook runs first and gets the frame time as passed in, before negative values are raised to
  // 0.
  if (g_update_hook) g_update_hook(o, frame_ms);
  const int ms = std::max(frame_ms, 0);
  check_lock_target(o);
  if (o->surface_object) o->surface_object->life_ms = wrap_sub32(o->surface_object->life_ms, ms);
  o->frame_start_position = o->previous_position = o->position;
  g_ai_position = o->position;
  // Reaching the destination region ends the route. Only indices above 0 count as a destination.
  if (o->route_destination > 0 && o->region && o->route_destination == o->region->index) {
    o->route_destination = -1;
    o->nav_object = nullptr;
  }
  if (arrival_waits(o, ms)) return;
  if (o->immunity_ms != 0) {
    o->immunity_ms = lower(o->immunity_ms, ms);
    if (o->immunity_ms <= 0) {
      o->immunity_ms = 0;
      o->touched = nullptr;
    }
  }
  if (life_ends(o, ms)) return;
  // Own craft are spared. The update goes on after this, and condition_step then handles the
  // object as dead.
  if (!object_is_own_craft(o) && is_alive_object(o) && beyond_world(g_ai_position)) object_destroy(o, nullptr, 0);
  spin(o);
  tumble(o, ms);
  lay_trail(o);
  if (guided_flight(o, ms)) return;
  aim_timers(o, ms);
  simple_timers(o, ms);
  // recharge runs first as the argument, since a charging weapon holds the cloak's climb in this
  // same frame.
  cloak_step(o, recharge(o, ms));
  // Values below 3 go straight to 0, because taking 2 from 1 would wrap the byte to 255.
  if (o->blast_timer != 0) o->blast_timer = o->blast_timer < 3 ? 0 : static_cast<uint8_t>(o->blast_timer - 2);
  jump_charge(o, ms);
  if (o->script_text[kScriptBuffer] && !o->script_start_order) script_next_start_order(o);
  condition_step(o, ms);
  object_motion_step(o, ms);
  object_hit_faces_age(o);
  if (o->shield_glow != 0) --o->shield_glow;
  ai_levels(o, ms);
  if (o->towed_by) follow_tower(o);
  if (g_ai_zero_speed) o->speed = 0;
  object_commit_position(o);
  towing_step(o, ms);
  terrain_lookahead(o);
}

void dynamic_update_set_hook(DynamicUpdateHook hook) { g_update_hook = hook; }

bool guided_lock_jammed(const DynamicObject* o) {
  const SpaceObject* t = o->target;
  if (!t || t->region != o->region || !object_is_dynamic(t)) return false;
  const auto* d = static_cast<const DynamicObject*>(t);
  // A target cloaked this far jams without a roll; 126 is also the level at which cloak_step
  // clears references to it.
  if (d->cloak_level >= kCloakReferencesCleared) return true;
  if (!(d->object_flags & kObjectEmd)) return false;
  const CraftRecord* craft = craft_record_of(d);
  // The better the target's condition, the likelier the jam. An emd condition of 100 gives a
  // threshold of 15, so rolls 16 to 99 jam, 84 in 100; at 0 the threshold is 100 and no roll
  // passes it. A target without a craft record uses its hull, and 100 gives 35.
  const int threshold = craft ? 100 - craft_emd_condition(craft) * 85 / 100 : 100 - d->hull * 65 / 100;
  return crt_rand() % 100 > threshold;
}

void object_start_jink(DynamicObject* o) {
  if (!o || !g_jinking || !object_is_dynamic(o) || object_class_type(o) != kJinkClassType || o->jink_timer != 0)
    return;
  // A jink lasts 500 to 1499 ms with 1 to 10 steps, and the timer blocks a second start while it
  // runs.
  o->jink_timer = crt_rand() % 1000 + 500;
  o->jink_steps = static_cast<uint8_t>(crt_rand() % 10 + 1);
  o->maneuver_counter = 0;
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s performing jink\n", object_name(o));
}

int object_weapon_condition(const DynamicObject* o) {
  // 0 stops all recharging in recharge, which is how a disabled object loses its guns without its
  // timers being touched.
  if (o->disabled & kObjectDisabled) return 0;
  if (object_is_shuttle(o)) return 0;
  if (const PlayerShip* ship = g_player_ship) {
    const int slot = o->craft_slot;
    if (object_is_interceptor(o))
      return ship->interceptors[slot - kInterceptorFirst].systems[kInterceptorWeaponSystem].Condition();
    if (object_is_atv(o)) return ship->atvs[slot - kAtvFirst].systems[kAtvWeaponSystem].Condition();
    if (object_is_capital_ship(o)) return ship->systems[kShipWeaponSystem].Condition();
  }
  // Used for objects outside the player's ship and craft, and for those too while there is no
  // player ship.
  return o->integrity_530;
}

// Adds up pulse + 1 for each ms, following the same steps as scan_pulse but on local copies, so
// the object stays unchanged. With a step of 100 ms, pulse 2 and 60 ms into it, 100 ms give 40
// times 3 plus 60 times 4, which is 360.
int64_t scan_pulse_weight(const DynamicObject* o, int ms) {
  uint8_t pulse = o->radar_display;
  int32_t into = std::clamp(o->pulse_ms, 0, kRateStepMs - 1);
  int64_t weight = 0;
  for (int left = std::max(ms, 0); left > 0;) {
    // At pulse 0 the whole rest is taken at weight 1, so the loop ends before next_pulse could
    // turn 0 into 1.
    const int span = pulse == 0 ? left : std::min(left, kRateStepMs - into);
    weight += int64_t{pulse + 1} * span;
    left -= span;
    into += span;
    if (into >= kRateStepMs) {
      into = 0;
      pulse = next_pulse(pulse);
    }
  }
  return weight;
}

// A null class gives 0. In towing_step a match means the shorter reach, and the object is crushed
// on contact instead of locked.
int class_is_type_5_to_9(const ClassRecord* cls) { return cls && cls->type >= 5 && cls->type <= 9 ? 1 : 0; }
