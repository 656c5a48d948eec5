// object_detach: every holder of an object pointer, in any subsystem, lets go of an object
// that leaves its region or is freed. A holder missed here is a read of freed memory later.
#include <cstdint>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "menus/menu_orders.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/docking.h"
#include "world/events.h"
#include "world/region_lists.h"
#include "world/update.h"

namespace {

// A projectile is no DynamicObject: holders of that type cannot name one.
bool may_be_dynamic(const SpaceObject* o) { return !(o->flags & kObjectFlagProjectile); }

// Whether a held pointer names the object being detached.
struct OneObject {
  const SpaceObject* object;
  bool dynamic_holders = may_be_dynamic(object);  // whether holders typed DynamicObject may name it
  bool operator()(const void* held) const { return held == object; }
};

// Whether a held pointer names one of the objects of a chain detached together: an open hash
// table of their addresses, its storage kept from one purge to the next. Not re-entrant.
class ObjectSet {
 public:
  explicit ObjectSet(const SpaceObject* chain) {
    size_t count = 0;
    for (const RenderItem* o = chain; o; o = o->next) {
      ++count;
      dynamic_holders = dynamic_holders || may_be_dynamic(static_cast<const SpaceObject*>(o));
    }
    while ((size_t{1} << bits_) < 2 * count) ++bits_;
    slots().assign(size_t{1} << bits_, nullptr);
    for (const RenderItem* o = chain; o; o = o->next) {
      size_t i = slot_of(o);
      while (slots()[i] && slots()[i] != o) i = next(i);
      slots()[i] = o;
    }
  }
  bool dynamic_holders = false;
  bool operator()(const void* held) const {
    if (!held) return false;
    for (size_t i = slot_of(held);; i = next(i)) {
      if (slots()[i] == held) return true;
      if (!slots()[i]) return false;
    }
  }

 private:
  static std::vector<const void*>& slots() {
    static std::vector<const void*> table;
    return table;
  }
  size_t slot_of(const void* p) const {
    return static_cast<size_t>((uint64_t{reinterpret_cast<uintptr_t>(p)} * 0x9E3779B97F4A7C15u) >> (64 - bits_));
  }
  size_t next(size_t i) const { return (i + 1) & ((size_t{1} << bits_) - 1); }
  int bits_ = 4;
};

template <class T, size_t N>
void forget_in(T* (&list)[N], const SpaceObject* o) {
  for (T*& entry : list)
    if (entry == o) entry = nullptr;
}

template <class T>
void forget(T*& holder, const SpaceObject* o) {
  if (holder == o) holder = nullptr;
}

template <class T, class Is>
void forget_if(T*& holder, const Is& is) {
  if (is(holder)) holder = nullptr;
}

// Mounts that can lock on: the capital ship's nine, the one of an interceptor or a vehicle.
int lockable_mounts(int slot) {
  if (slot == kCraftCapitalShip) return kCapitalShipMounts;
  if ((slot >= kInterceptorFirst && slot <= kInterceptorLast) || (slot >= kAtvFirst && slot <= kAtvLast))
    return kCraftMounts;
  return 0;
}

void forget_in_own_craft(const SpaceObject* o, int full) {
  for (int i = 0; i < kCraftSlots; ++i) {
    CraftRecord& c = g_craft[i];
    if (full) forget(c.hud_target, o);
    for (int m = 0; c.mounts && m < lockable_mounts(i); ++m) {
      WeaponMount& mount = c.mounts[m];
      if (mount.locked_target != o) continue;
      if (m == 0) {
        // The player's own mount keeps its slot.
        mount.locked_target = nullptr;
        mount.lock_state = 0;
      } else {
        weapon_mount_reset(&mount);
      }
    }
  }
  // A probe or drone that is still alive only changes region.
  if (o->state == kObjectAlive) return;
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  for (int k = 0; k < kProbeSlots; ++k) {
    ProbeSlot& slot = ship.probes[k];
    if (slot.object != o) continue;
    if (g_player_ship) g_player_ship->ReloadProbeSlot(static_cast<int16_t>(k));
    if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Probe in slot %d detached\n", k);
    probe_slot_init(&slot);
  }
  forget_in(ship.drones, o);
}

template <class Is>
void forget_attacker(DynamicObject* d, const Is& is) {
  AttackerNode** link = &d->attackers;
  while (AttackerNode* node = *link) {
    if (is(node->object)) {
      *link = node->next;
      delete node;
    } else {
      link = &node->next;
    }
  }
}

template <class Is>
void forget_in_dynamic(DynamicObject* d, const Is& is, int full) {
  if (is.dynamic_holders) {
    forget_attacker(d, is);
    for (int k = 0; d->proximity && k < d->proximity_length; ++k) forget_if(d->proximity[k], is);
  }
  forget_if(d->goal, is);
  if (is(d->target)) {
    object_set_target(d, nullptr);
    forget(g_tracked_object, d);
  }
  if (full) {
    forget_if(d->touched, is);
    forget_if(d->ai_reference, is);
    forget_if(d->lock_target, is);
    forget_if(d->tow, is);
    forget_if(d->tow_next, is);
    forget_if(d->nav_object, is);
    forget_if(d->home_base, is);
    if (is.dynamic_holders) {
      forget_if(d->leader, is);
      forget_if(d->owner, is);
      forget_if(d->former_leader, is);
      forget_if(d->speed_match, is);
      forget_if(d->towed_by, is);
      for (int k = 0; d->fighters && k < d->fighter_total; ++k) forget_if(d->fighters[k].launched, is);
    }
  }
  const ClassRecord* cls = d->object_class;
  for (int k = 0; cls && d->turrets && k < cls->turret_count; ++k) forget_if(d->turrets[k].target, is);
  for (int k = 0; cls && d->tubes && k < cls->tube_count; ++k) forget_if(d->tubes[k].locked_target, is);
}

// Step 5: every object of the active regions.
template <class Is>
void forget_in_regions(const Is& is, int full) {
  if (is.dynamic_holders)
    for (RegionRecord* r = g_active_regions; r; r = r->next)
      for (Projectile* p = r->projectiles; p; p = next_projectile(p)) forget_if(p->owner, is);
  for_each_active_dynamic([&](DynamicObject* d) { forget_in_dynamic(d, is, full); });
}

// Steps 1-4: the holders outside the region lists.
void forget_outside_regions(SpaceObject* o, int full) {
  // 1: sound, the horizon, surface objects, waypoints.
  sound_forget_object(o);
  horizon_slots_forget(o);
  if (full) surface_object_detached(o);
  waypoints_forget_object(o);

  // 2: the menus, docking, the HUD and the view.
  forget_in(g_category_objects, o);
  menu_order_context_forget(o);
  forget(g_dock_target, o);
  forget(g_tracked_object, o);
  forget(g_player_missile, o);
  forget(g_scene_second_object, o);
  if (full && g_view_object == o) {
    g_view_object = nullptr;
    if (g_external_camera) select_cockpit_view(1);
  }

  // 3: the own craft.
  forget_in_own_craft(o, full);

  // 4: the tactical map and the menus' recent and priority lists.
  if (full) {
    tacops_forget_object(o);
    recent_lists_forget_object(o);
  }
}

// Step 6: the scripts and the timed events.
void forget_in_scripts(SpaceObject* o) {
  if (!object_is_dynamic(o)) return;
  forget(g_script_special, o);
  event_queue_remove_object(&g_event_queue, o);
}

}  // namespace

void object_detach(SpaceObject* o, int full) {
  if (!o) return;
  forget_outside_regions(o, full);
  forget_in_regions(OneObject{o}, full);
  forget_in_scripts(o);
}

// Steps 1-4 and 6 hold no pointer that step 5 clears and clear none of its holders, so one
// walk of the regions for the whole chain leaves what a walk for each object would.
void objects_detach(SpaceObject* chain, int full) {
  if (!chain || !chain->next) return object_detach(chain, full);
  for (RenderItem* o = chain; o; o = o->next) forget_outside_regions(static_cast<SpaceObject*>(o), full);
  forget_in_regions(ObjectSet(chain), full);
  for (RenderItem* o = chain; o; o = o->next) forget_in_scripts(static_cast<SpaceObject*>(o));
}
