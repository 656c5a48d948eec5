// The predicates every subsystem asks of objects, the motion and navigation helpers, and the
// cloak's disturbance and state update.
#include <cstdlib>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "ship/playership.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/routes.h"
#include "world/transit.h"


namespace {

// Drive systems in the player record: of a carried craft, and of the capital ship.
constexpr int kInterceptorDriveSystem = 7;
constexpr int kShuttleDriveSystem = 4;
constexpr int kAtvDriveSystem = 6;
constexpr int kShipDriveSystem = 40;
// Within 1/65536 of the z axis a direction has no usable cross product with it.
constexpr int32_t kNearZ = 0x3ffeffff;
// The level is kept in an int8_t, so this is the largest value it can hold, and its negation still
// fits.
constexpr int32_t kCloakFull = 127;
constexpr int32_t kCloakDisturbStep = 24;
constexpr int32_t kDecloakThinkMs = 30000;

// A person sent somewhere it cannot walk stops and drops its goal.
SpaceObject* halt(DynamicObject* o) {
  object_order_hold(o);
  o->flags |= kObjectFlagGoalDropped;
  // With -1 here route_destination_region gives null, so the next call of object_next_nav_object
  // skips the route step instead of halting on it again.
  o->route_destination = -1;
  // object_nav_position reads null as "stay", and answers with the object's own position.
  return nullptr;
}

// Null means there is no route to follow: no destination set, the null region, or an index past
// the region table.
RegionRecord* route_destination_region(const DynamicObject* o) {
  const int d = o->route_destination;
  if (d < 0 || d == g_null_region || d >= g_region_count) return nullptr;
  return &g_regions[d];
}

Vec3 column(const Matrix34& m, int j) { return matrix_column(m, j); }

// Writes only the three axes; column 3, which holds the position, keeps its value.
void set_axes(Matrix34* m, const Vec3& a0, const Vec3& a1, const Vec3& a2) {
  matrix_set_column(m, 0, a0.x, a0.y, a0.z);
  matrix_set_column(m, 1, a1.x, a1.y, a1.z);
  matrix_set_column(m, 2, a2.x, a2.y, a2.z);
}

}  // namespace

// ---- predicates ----

bool object_is_base(const DynamicObject* o) { return o->object_class && o->object_class->type == kClassTypeBase; }

// The first navigation item wins even when its static_object is still null, which it is until its
// region is loaded, so callers must be ready for null from a region that does have places.
SpaceObject* region_entry_object(const RegionRecord* region) {
  if (!region) return nullptr;
  if (region->nav_count > 0) return region->nav_items[0].static_object;
  // A surface region without places of its own is entered through its planet.
  if (region->surface_kind != 0 && region->planetary_item) return region->planetary_item->static_object;
  return nullptr;
}

// Real class types start at 1, so the 0 given for an object without a class matches none of the
// type tests here.
int object_class_type(const DynamicObject* o) { return o->object_class ? o->object_class->type : 0; }

bool class_is_mobile(int t) { return (t >= 5 && t <= 9) || (t >= 18 && t <= 24) || t == 27; }

bool class_is_type_12_to_15(int t) { return t >= 12 && t <= 15; }

int class_condition_systems(int t) {
  switch (t) {
    case 1: return 2;
    case 5: case 6: case 12: case 27: return 12;
    case 7: case 8: case 9: case 14: case 15: case 18: case 19: case 22: case 23: return 14;
    case 10: return 10;
    case 11: case 16: case 17: case 21: case 24: case 25: case 26: return 15;
    case 13: return 8;
    case 20: return 13;
    default: return 0;
  }
}

// Both ends must agree: a tow that is a static object, or whose towed_by names another craft, does
// not count.
bool object_is_towing(const DynamicObject* o) {
  return o->tow && object_is_dynamic(o->tow) && static_cast<const DynamicObject*>(o->tow)->towed_by == o;
}

// Any level but 0 refuses, so a craft whose cloak is still dropping (a negative level) is refused
// as well. Craft that are neither interceptors, the capital ship nor scripted also need a caste
// with a default aggression above 1.
bool object_can_enable_emd(const DynamicObject* o) {
  if (o->state != kObjectAlive || o->disabled != 0 || o->hull < 50 || o->cloak_level != 0) return false;
  const int type = object_class_type(o);
  if (type < 22 || type > 24) return false;
  return object_is_interceptor(o) || object_is_capital_ship(o) || object_is_scripted(o) ||
         caste_default_aggression(o->caste) > 1;
}

// ---- motion ----

void object_set_position(SpaceObject* o, int32_t x, int32_t y, int32_t z) {
  // The position is held twice, here and in column 3 of the placement, and a dynamic object's
  // radar contact follows it. Moving an object by writing just one of them would leave the others
  // behind.
  o->position = Vec3{x, y, z};
  o->placement.m[0][3] = x;
  o->placement.m[1][3] = y;
  o->placement.m[2][3] = z;
  if (object_is_dynamic(o)) {
    const auto* d = static_cast<const DynamicObject*>(o);
    if (d->radar_contact >= 0) radar_contact_move(d->radar_contact, o->position);
  }
}

// The new position comes from g_ai_position and not from an argument, so that global must hold
// this object's move before the call.
void object_commit_position(Projectile* o) {
  matrix_orthonormalize(&o->placement);
  o->previous_position = g_ai_position;
  object_set_position(o, g_ai_position.x, g_ai_position.y, g_ai_position.z);
}

// Column 0 becomes the direction, column 1 lies level (at right angles to z) and column 2
// completes the rotation. The direction need not have unit length, as it is normalized first.
void matrix_from_direction(Matrix34* m, const Vec3& direction) {
  const Vec3 d = vec_normalize(direction);
  if (std::abs(d.z) > kNearZ) {
    // Axis 2 is the limit of the general rule as the direction nears the axis, so that the
    // axes stay a rotation on both sides of the threshold.
    const int32_t s = d.z > 0 ? kFixedOne30 : -kFixedOne30;
    set_axes(m, Vec3{0, 0, s}, Vec3{0, kFixedOne30, 0}, Vec3{-s, 0, 0});
    return;
  }
  // For a direction along x, z cross x gives y for axis 1, and x cross y gives z for axis 2, so
  // the result is the identity rotation.
  const Vec3 a1 = vec_normalize(vec_cross(Vec3{0, 0, kFixedOne30}, d));
  const Vec3 a2 = vec_normalize(vec_cross(d, a1));
  set_axes(m, d, a1, a2);
}

// Axis 0 keeps its direction. Axis 2 only fixes the plane from which axis 1 is rebuilt, and is
// then itself replaced by axis 0 cross axis 1. The old axis 1 is never read, so an error in it
// disappears.
void matrix_orthonormalize(Matrix34* m) {
  const Vec3 a0 = vec_normalize(column(*m, 0));
  const Vec3 a2 = vec_normalize(column(*m, 2));
  const Vec3 a1 = vec_normalize(vec_cross(a2, a0));
  set_axes(m, a0, a1, vec_normalize(vec_cross(a0, a1)));
}

// ---- navigation ----

SpaceObject* object_next_nav_object(DynamicObject* o) {
  // 1. A route toward a destination region.
  if (RegionRecord* dest = route_destination_region(o)) {
    if (o->roster_slot >= 0) return halt(o);
    // The steering object found by an earlier call is kept, so the route is worked out only while
    // nav_object is null. A changed destination has no effect here until nav_object has been
    // cleared.
    if (o->nav_object) return o->nav_object;
    if (dest->surface_kind != 0 && dest->parent == o->region) {
      o->nav_region = dest;
      o->nav_object = region_entry_object(dest);
    } else {
      // A surface is entered from its parent region, so the route leads to the parent first. Once
      // the object is in the parent, the branch above picks the way down.
      o->nav_object = object_route_jump_point(o, o->region, dest->surface_kind != 0 ? dest->parent : dest);
    }
    if (o->nav_object) return o->nav_object;
  }

  SpaceObject* t = o->target;
  if (t && object_region_open(t)) {
    // 2. A target where routes may lead.
    if (t->region == o->region) {
      // In the target's own region no way point is needed, and one left from the journey would
      // mislead later calls. A target that is neither alive nor vanished falls through to step 4.
      o->nav_object = nullptr;
      if (t->state == kObjectAlive || t->state == kObjectVanished) return t;
    } else {
      if (o->roster_slot >= 0) return halt(o);
      if (o->nav_object) return o->nav_object;
      RegionRecord* tr = t->region;
      SpaceObject* nav = nullptr;
      if (tr->surface_kind != 0) {
        // Only classes that can travel between surface and space go down to a target.
        if (!o->object_class || !(o->object_class->flags & kClassFlagSpins)) return halt(o);
        // The same two stages as for a destination: down through the entry object when the surface
        // belongs to this region, else a jump toward its parent.
        nav = tr->parent == o->region ? region_entry_object(tr) : object_route_jump_point(o, o->region, tr->parent);
      } else if (object_region_open(o)) {
        nav = object_route_jump_point(o, o->region, tr);
      } else if (o->region && o->region->surface_kind == 0) {
        // From a closed space region no route is asked for; the object steers for the region's own
        // entry object.
        nav = region_entry_object(o->region);
      }
      if (nav) {
        o->nav_object = nav;
        return nav;
      }
    }
  } else if (t && t->region && t->region == o->region) {
    // 3. A target in this region, which is closed for routes.
    if (region_entry_object(o->region) == t) o->nav_object = t;
    return t;
  }
  // 4. Nothing to steer for.
  o->nav_object = nullptr;
  // Returning the object itself makes object_nav_position yield its present position, so it has no
  // distance to cover.
  return o;
}

Vec3 object_nav_position(DynamicObject* o) {
  const SpaceObject* n = object_next_nav_object(o);
  if (!n) return o->position;
  if (object_is_dynamic(n)) return n->position;
  if (n->surface_object) return placed_instance_position(n->surface_object);
  return Vec3{n->placement.m[0][3], n->placement.m[1][3], n->placement.m[2][3]};
}

// The offset has the length of the two radii together, back along axis 0 and to the negative side
// of axis 2. With radii 600 and 400, s is 1000 and the offset (-866, 0, -500), which is 1000 long.
// Without a tow the object's own position is returned.
Vec3 object_tow_position(const DynamicObject* o) {
  if (!o->tow) return o->position;
  const int32_t s = wrap_add32(o->radius, o->tow->radius);
  // 0.866 = sin 60 degrees, as 866/1000.
  const Vec3 local{-fixed_muldiv(s, 866, 1000), 0, -(s / 2)};
  return vec_add(o->position, vec_rotate(local, o->placement));
}

int object_drive_condition(const DynamicObject* o) {
  // During a transit the current craft counts as undamaged; this must come before the
  // drive_engaged test, which could otherwise answer 0.
  if (o == g_current_craft && g_transit_phase != 0) return 100;
  const CraftRecord* craft = object_is_own_craft(o) ? craft_record_of(o) : nullptr;
  if (craft && !craft->drive_engaged) return 0;
  if (const PlayerShip* ship = g_player_ship) {
    // Craft slots are numbered through all kinds of craft, so each branch subtracts the first slot
    // of its kind to index that kind's array.
    const int slot = o->craft_slot;
    if (object_is_interceptor(o))
      return ship->interceptors[slot - kInterceptorFirst].systems[kInterceptorDriveSystem].Condition();
    if (object_is_shuttle(o)) return ship->shuttles[slot - kShuttleFirst].systems[kShuttleDriveSystem].Condition();
    if (object_is_atv(o)) return ship->atvs[slot - kAtvFirst].systems[kAtvDriveSystem].Condition();
    if (object_is_capital_ship(o)) return ship->systems[kShipDriveSystem].Condition();
  }
  // Reached by objects that are not the player's craft, and by all others while there is no player
  // record.
  return o->derelict ? 0 : o->integrity_drive;
}

void craft_waypoint_reset(const DynamicObject* o) {
  if (o->craft_slot >= kCraftCapitalShip && o->craft_slot <= kAtvLast) waypoint_plan_reset(o->craft_slot);
}

// ---- cloak ----

void object_cloak_disturb(DynamicObject* o) {
  if (object_is_capital_ship(o)) {
    const CraftRecord* craft = craft_record_of(o);
    if (craft && tmcd_ready(craft)) return;
  }
  // Zero is uncloaked and a negative level is already dropping, so further disturbances neither
  // lower it again nor restart the think timer.
  if (o->cloak_level <= 0) return;
  if (o->cloak_level == kCloakFull) g_radar_count = -1;
  // A full 127 drops to 103, while 24 or less becomes 1 and not 0: object_cloak_update acts only
  // on a positive level, so the result has to stay above zero.
  o->cloak_level = static_cast<int8_t>(o->cloak_level > kCloakDisturbStep ? o->cloak_level - kCloakDisturbStep : 1);
  object_cloak_update(o);
}

void object_cloak_update(DynamicObject* o) {
  if (!(o->cloak_flags & kCloakDevice)) return;
  // Each call flips the switch. Turning off negates the level, so 103 becomes -103: the size is
  // kept and the sign marks a cloak that is dropping. Turning on needs a positive level, so a
  // dropping or empty cloak stays off.
  if (o->cloak_flags & kCloakOn) {
    if (o->cloak_level > 0) o->cloak_level = static_cast<int8_t>(-o->cloak_level);
    o->cloak_flags &= static_cast<uint8_t>(~kCloakOn);
    o->think_ms = kDecloakThinkMs;
  } else if (o->cloak_level > 0) {
    o->cloak_flags |= kCloakOn;
  }
}
