// The small order helpers: who accepts the player's orders, the capital ship's probes and
// drones, approach points, the steering primitives and the references an object that has
// cloaked fully takes away.
#include "ai/ai.h"
#include "menus/menus.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/region_lists.h"
#include "world/update.h"
#include "world/weapons.h"

namespace {

constexpr int kCommandableTypeFirst = 19;
constexpr int kCommandableTypeLast = 26;
constexpr int32_t kZeroAxisAngle = 16;
constexpr int32_t kLevelRate = 10000;
constexpr int32_t kLevelMaximum = 1024;

bool has_weapon_mounts(int slot) {
  return slot == kCraftCapitalShip || (slot >= kInterceptorFirst && slot <= kInterceptorLast) ||
         (slot >= kAtvFirst && slot <= kAtvLast);
}

}  // namespace

// Membership is tested by pointer against the capital ship's own probe slots, so a probe that is
// in none of them gives false even though its class type matches.
bool object_is_carrier_probe(const DynamicObject* o) {
  if (object_class_type(o) != kClassTypeProbe) return false;
  for (const ProbeSlot& slot : g_craft[kCraftCapitalShip].probes)
    if (slot.object == o) return true;
  return false;
}

// The tests run from most to least privileged. Own craft and carrier probes pass before the fleet
// link is looked at; for the rest, link 2 skips the race and caste comparison, link 0 refuses, and
// any other value needs the same race and caste as the current craft.
int object_accepts_orders(const SpaceObject* object) {
  if (!object || !object_is_dynamic(object)) return 0;
  const auto* o = static_cast<const DynamicObject*>(object);
  if (object_is_own_craft(o) || object_is_carrier_probe(o)) return 1;
  if (!debug_log(0) && object_has_script(o) && !o->accepts_orders) return 0;
  if (g_fleet_link != 2) {
    const CraftRecord* current = g_current_craft;
    if (!current || o->race != current->race || o->caste != current->caste) return 0;
  }
  if (g_fleet_link == 0) return 0;
  const int type = object_class_type(o);
  return type >= kCommandableTypeFirst && type <= kCommandableTypeLast ? 1 : 0;
}

// The two drone arrays run in parallel: the index found in the craft record picks the entry in the
// player ship. The loop stops at the smaller of the two bounds so that neither array is overrun.
DroneRecord* object_drone_record(const DynamicObject* o) {
  if (object_class_type(o) != kClassTypeMiningDrone || !g_player_ship) return nullptr;
  const CraftRecord& ship = g_craft[kCraftCapitalShip];
  for (int i = 0; i < kDroneObjects && i < kCarriedCraft; ++i)
    if (ship.drones[i] == o) return &g_player_ship->drones[i];
  return nullptr;
}

// The unit vector runs from the destination to the craft. With the craft 20000000 out, the
// approach point lies 5500000 out on the same line; with the craft only 2000000 out, it lies
// beyond the craft.
void craft_set_approach_point(CraftRecord* craft, const Vec3& point) {
  if (!object_is_own_craft(craft)) return;
  craft->destination_point = point;
  const Vec3 toward = vec_normalize(vec_sub(craft->position, point));
  craft->approach_point = vec_add(point, vec_scale_fixed(toward, kApproachDistance));
}

int32_t object_rotate_toward(DynamicObject* o, int axis, const Vec3& target, const Vec3& current, int32_t rate,
                             int32_t maximum, int force, Vec3* vector) {
  // In the object's own axes a single component tells on which side the target lies; zero counts
  // as the positive side.
  const Vec3 local = vec_unrotate(target, o->placement);
  const int32_t component = axis == 1 ? local.x : axis == 2 ? local.y : local.z;
  int32_t sign = component >= 0 ? 1 : -1;
  const Vec3 turn_axis = vec_cross(target, current);
  const uint32_t length = vec_length(turn_axis.x, turn_axis.y, turn_axis.z);
  // A rate below 1 counts as 1, which prevents a division by zero. At rate 10000 a length of
  // 5000000 gives 500, and 20000000 gives 2000, which a maximum of 1024 then cuts.
  int32_t angle = length == 0 ? kZeroAxisAngle : static_cast<int32_t>(length / static_cast<uint32_t>(rate > 0 ? rate : 1));
  if (!force && sign < 0) {
    if (angle < 0) angle = kZeroAxisAngle;
    sign = 1;
  }
  if (angle > maximum) angle = maximum;
  angle *= sign;
  if (length == 0) return angle;  // a zero axis turns nothing
  // A positive angle turns the current direction toward the target: in our right-handed
  // rotations that is a turn about current x target, the negated cross product.
  Matrix34 r;
  // The zero-length case has returned by now, so there is a real axis to normalize.
  const Vec3 unit = vec_normalize(vec_negate(turn_axis));
  matrix_from_axis_angle(&r, unit.x, unit.y, unit.z, angle);
  if (vector) {
    *vector = vec_rotate(*vector, r);
    return angle;
  }
  // The same rotation goes to columns 0 to 2, so the axes keep their angles to one another.
  for (int j = 0; j < 3; ++j) {
    const Vec3 column = vec_rotate(matrix_column(o->placement, j), r);
    matrix_set_column(&o->placement, j, column.x, column.y, column.z);
  }
  return angle;
}

// An upside-down object has a negative component on axis 3; force 0 makes the sign positive, so it
// still turns toward upright.
int32_t object_level_out(DynamicObject* o) {
  return object_rotate_toward(o, 3, Vec3{0, 0, kFixedOne30}, matrix_column(o->placement, 2), kLevelRate, kLevelMaximum, 0,
                       nullptr);
}

void object_clear_references(DynamicObject* o) {
  for (int slot = 0; slot < kCraftSlots; ++slot) {
    CraftRecord& c = g_craft[slot];
    if (c.hud_target == o) c.hud_target = nullptr;
    if (!has_weapon_mounts(slot) || !c.mounts) continue;
    const int mounts = slot == kCraftCapitalShip ? kCapitalShipMounts : kCraftMounts;
    for (int m = 0; m < mounts; ++m) {
      if (c.mounts[m].locked_target != o) continue;
      // Mount 0 loses just its lock, and its other fields stay as they are; the other mounts go
      // through the full reset.
      if (m == 0) {
        c.mounts[0].lock_state = 0;
        c.mounts[0].locked_target = nullptr;
      } else {
        weapon_mount_reset(&c.mounts[m]);
      }
    }
  }
  tacops_forget_object(o);
  for (DynamicObject* d = o->region ? o->region->objects : nullptr; d; d = next_dynamic(d)) {
    // Entries are nulled in place and the length stays, so readers must expect gaps. This happens
    // before the cloak test, so objects that see cloaked ones lose the entry too and keep just
    // their target.
    for (int k = 0; d->proximity && k < d->proximity_length; ++k)
      if (d->proximity[k] == o) d->proximity[k] = nullptr;
    if (object_sees_cloaked(d) || d->target != o) continue;
    object_set_target(d, nullptr);
    if (d == g_player_missile) g_player_missile = nullptr;
  }
}
