// object_detach: every holder of an object pointer, in any subsystem, lets go of an object
// that leaves its region or is freed. A holder missed here is a read of freed memory later.
#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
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

template <class T, size_t N>
void forget_in(T* (&list)[N], const SpaceObject* o) {
  for (T*& entry : list)
    if (entry == o) entry = nullptr;
}

template <class T>
void forget(T*& holder, const SpaceObject* o) {
  if (holder == o) holder = nullptr;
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

void forget_attacker(DynamicObject* d, const SpaceObject* o) {
  AttackerNode** link = &d->attackers;
  while (AttackerNode* node = *link) {
    if (node->object == o) {
      *link = node->next;
      delete node;
    } else {
      link = &node->next;
    }
  }
}

void forget_in_dynamic(DynamicObject* d, const SpaceObject* o, int full) {
  forget_attacker(d, o);
  for (int k = 0; d->proximity && k < d->proximity_length; ++k) forget(d->proximity[k], o);
  forget(d->goal, o);
  if (d->target == o) {
    object_set_target(d, nullptr);
    forget(g_tracked_object, d);
  }
  if (full) {
    forget(d->touched, o);
    forget(d->leader, o);
    forget(d->owner, o);
    forget(d->former_leader, o);
    forget(d->ai_reference, o);
    forget(d->speed_match, o);
    forget(d->lock_target, o);
    forget(d->tow, o);
    forget(d->towed_by, o);
    forget(d->tow_next, o);
    forget(d->nav_object, o);
    forget(d->home_base, o);
    for (int k = 0; d->fighters && k < d->fighter_total; ++k) forget(d->fighters[k].launched, o);
  }
  const ClassRecord* cls = d->object_class;
  for (int k = 0; cls && d->turrets && k < cls->turret_count; ++k) forget(d->turrets[k].target, o);
  for (int k = 0; cls && d->tubes && k < cls->tube_count; ++k) forget(d->tubes[k].locked_target, o);
}

}  // namespace

void object_detach(SpaceObject* o, int full) {
  if (!o) return;
  // 1: sound, the horizon, surface objects, waypoints.
  sound_forget_object(o);
  horizon_slots_forget(o);
  if (full) surface_object_detached(o);
  waypoints_forget_object(o);

  // 2: the menus, docking, the HUD and the view.
  forget_in(g_category_objects, o);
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

  // 5: every object of the active regions.
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    for (Projectile* p = r->projectiles; p; p = next_projectile(p)) forget(p->owner, o);
  for_each_active_dynamic([&](DynamicObject* d) { forget_in_dynamic(d, o, full); });

  // 6: the scripts and the timed events.
  if (object_is_dynamic(o)) {
    forget(g_detected_object, o);
    event_queue_remove_object(&g_event_queue, o);
  }
}
