// Hits and damage: the shields take a hit first; what passes them splits between the armour
// and one of four system integrities, or, for the own craft, between the armour and the
// systems of the player record. A hit raises the victim's script events, reports the first
// hostile hit, makes a badly damaged craft break off or lie disabled, and destroys what it
// finishes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/alliance.h"
#include "world/collision.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/regions.h"

namespace {

// Class flags of a projectile whose hits are credited to its owner.
constexpr uint16_t kCreditsOwnerFlags = 0x6800;
// Class types whose hits count as no attack, and those of the disabling rules.
// Armour below this still lets the whole random share through to the systems.
constexpr int kSystemShareArmour = 200;
constexpr int kGlowLevels = 16;
// The lowest condition below which a craft breaks off (nearer when its owner is in reach), and
// trails smoke.
constexpr int kBreakOffBelow = 35;
constexpr int kBreakOffNearOwnerBelow = 25;
constexpr int kSmokeBelow = 25;
// The lowest condition at or below which an object is derelict and lies disabled.
constexpr int kDerelictAt = 15;
constexpr int kBaseDisabledAt = 25;
// Own craft: the system share of one hit, the pilot's warning and the hull-critical voice.
constexpr int kSystemShareMax = 100;
constexpr int kCriticalBelow = 35;
constexpr int kHullCriticalBelow = 25;
constexpr int32_t kShieldEnergyFull = 50000;
constexpr int kHullVoiceMs = 10000;
constexpr int kDamageVoiceMs = 2000;
constexpr int kShieldsDownVoiceMs = 10000;

int class_type(const Projectile* o) { return o->class_record ? o->class_record->type : 0; }

// Whom a hit is credited to: a projectile of an owner's weapon credits the owner, a dynamic
// object itself, anything else nobody.
SpaceObject* credited_attacker(SpaceObject* attacker) {
  if (!attacker) return nullptr;
  if (attacker->flags & kObjectFlagProjectile) {
    auto* p = static_cast<Projectile*>(attacker);
    const ClassRecord* c = p->class_record;
    return c && ((c->flags & kCreditsOwnerFlags) || c->type == kClassTypeStation) ? p->owner : nullptr;
  }
  return object_is_dynamic(attacker) ? attacker : nullptr;
}


int lowered(int value, int amount) { return value > amount ? value - amount : 0; }

// A deployed drone of the capital ship takes its hit in its record; true when the victim is
// one, whatever happened.
bool drone_hit(DynamicObject* victim, int damage, SpaceObject* credited) {
  CraftRecord& ship = g_craft[kCraftCapitalShip];
  for (int i = 0; i < kDroneObjects; ++i) {
    if (ship.drones[i] != victim) continue;
    if (!g_player_ship || g_player_ship->drones[i].state == kCraftDestroyed) return true;
    if (damage >= 1) g_player_ship->DamageDrone(static_cast<int16_t>(i), damage);
    if (g_player_ship->drones[i].state == kCraftDestroyed) {
      object_destroy(victim, credited, 1);
      ship.drones[i] = nullptr;
    }
    return true;
  }
  return false;
}

int8_t* chosen_integrity(DynamicObject* o, int which) {
  switch (which) {
    case 0: return &o->integrity_530;
    case 1: return &o->integrity_532;
    case 2: return &o->integrity_drive;
    default: return &o->integrity_531;
  }
}

// The hit on an object that is no own craft: true when it is finished.
bool object_take_damage(DynamicObject* victim, int d, int no_shield) {
  int s = 0;
  if (!no_shield) {
    s = std::min<int>(d, victim->shield);
    d -= s;
  }
  int systems_share = 0, armour_share = 0;
  if (d > 0) {
    const int m = std::max<int>(victim->armour, kSystemShareArmour);
    systems_share = static_cast<int>(int64_t{crt_rand() % d} * kSystemShareArmour / m);
    armour_share = std::min<int>(d - systems_share, victim->armour);
    systems_share = d - armour_share;
  }
  bool finished = false;
  if (!victim->invulnerable) {
    int8_t* integrity = chosen_integrity(victim, crt_rand() & 3);
    *integrity = static_cast<int8_t>(lowered(*integrity, systems_share));
    victim->armour = static_cast<int16_t>(lowered(victim->armour, armour_share));
    // What finishes an object is its most vital system: a class with the integrity at 532
    // never dies of armour alone.
    const int systems = class_condition_systems(class_type(victim));
    if (systems & 8)
      finished = victim->integrity_532 == 0;
    else if (systems & 4)
      finished = victim->integrity_drive == 0;
    else
      finished = victim->armour == 0;
  }
  victim->shield = static_cast<int16_t>(lowered(victim->shield, s));
  const int16_t hull = victim->hull;
  object_update_condition(victim);
  if (victim->hull != hull) radar_recolour_contact(victim);
  return finished;
}

void report_under_attack(DynamicObject* victim, SpaceObject* credited) {
  const ObjectNameCopy who(victim), by(credited);
  std::snprintf(g_text_buffer, sizeof g_text_buffer, "%s %s %s %s", who.text, translate("DYNAMIC_UNDER_ATTACK"),
                translate("BY"), by.text);
  probe_report(kReportUnderAttack, victim->region);
}

// What a hit does to an object that is no own craft and lives on.
void after_hit(DynamicObject* victim, SpaceObject* credited, int lowest_before) {
  const int type = class_type(victim);
  if (victim->order != 0) {
    const bool owner_near = victim->owner && victim->owner->region == victim->region;
    if (victim->lowest_condition < (owner_near ? kBreakOffNearOwnerBelow : kBreakOffBelow)) {
      if (victim->lowest_condition < kSmokeBelow && !(type >= 5 && type <= 9)) victim->flags |= kObjectFlagContrail;
      object_break_off(victim);
    }
  }
  if (credited && object_is_hostile(victim, credited)) {
    const int attacker_type = class_type(static_cast<Projectile*>(credited));
    if (attacker_type != kClassTypeProbe && attacker_type != kClassTypeEscapePod) {
      victim->hostile_hits = static_cast<int16_t>(victim->hostile_hits + 1);
      if (victim->hostile_hits == 1) {
        script_on_under_attack(victim);
        report_under_attack(victim, credited);
      }
    }
  }
  if (victim->lowest_condition != lowest_before)
    script_on_condition_drop(victim, lowest_before, victim->lowest_condition);
  if (lowest_before > kDerelictAt && victim->lowest_condition <= kDerelictAt) {
    victim->derelict = 1;
    script_on_disabled(victim);
  }
  if (victim->condition_freeze_ms == 0 && !(victim->disabled & kObjectNotDisabledByHits) &&
      victim->lowest_condition <= (type == kClassTypeBase ? kBaseDisabledAt : kDerelictAt) &&
      !class_type_never_disabled(type) && !victim->surface_object)
    victim->disabled = kObjectDisabled;
}

// ---- the own craft ----

// How one kind of own craft takes a hit: its share to the armour, its hull system (which
// follows the armour percentage), how a random system is drawn, and what finishes it.
struct CraftDamage {
  int armour_percent;
  int hull_system;
  int vital_system;  // a second system whose loss finishes the craft
  bool jolts;        // the view jolts with the damage
  bool low_mark_is_lowest;
  ShipSystem* (*system)(PlayerShip& p, int n, int s);
  void (*damage)(PlayerShip& p, int n, int s, int amount);
  int (*draw)();
  int16_t* (*record_state)(PlayerShip& p, int n);
};

const CraftDamage kInterceptorDamage = {
    25, 15, 6, true, true,
    [](PlayerShip& p, int n, int s) { return &p.interceptors[n].systems[s]; },
    [](PlayerShip& p, int n, int s, int a) {
      p.DamageInterceptorSystem(static_cast<int16_t>(n), static_cast<int16_t>(s), a);
    },
    [] { return crt_rand() & 15; },
    [](PlayerShip& p, int n) { return &p.interceptors[n].state; }};
const CraftDamage kShuttleDamage = {
    25, 11, 3, false, false,
    [](PlayerShip& p, int n, int s) { return &p.shuttles[n].systems[s]; },
    [](PlayerShip& p, int n, int s, int a) {
      p.DamageShuttleSystem(static_cast<int16_t>(n), static_cast<int16_t>(s), a);
    },
    [] { return crt_rand() % kShuttleSystems; },
    [](PlayerShip& p, int n) { return &p.shuttles[n].state; }};
const CraftDamage kAtvDamage = {
    10, 13, 5, false, false,
    [](PlayerShip& p, int n, int s) { return &p.atvs[n].systems[s]; },
    [](PlayerShip& p, int n, int s, int a) { p.DamageAtvSystem(static_cast<int16_t>(n), static_cast<int16_t>(s), a); },
    [] { return crt_rand() % kAtvSystems; },
    [](PlayerShip& p, int n) { return &p.atvs[n].state; }};
constexpr int kHullSystem = 51;
const CraftDamage kCapitalShipDamage = {
    30, kHullSystem, -1, true, false,
    [](PlayerShip& p, int, int s) { return &p.systems[s]; },
    [](PlayerShip& p, int, int s, int a) { p.DamageSystem(static_cast<int16_t>(s), a); },
    [] { return crt_rand() % kShipSystems; },
    nullptr};

// The shared routine of the four kinds; n is the craft's number within its kind.
int craft_take_damage(CraftRecord* c, int d, int no_shield, const CraftDamage& k, int n) {
  if (!g_player_ship) return 0;
  PlayerShip& p = *g_player_ship;
  ShipSystem* hull = k.system(p, n, k.hull_system);
  const int shield_before = c->shield;
  const int hull_before = hull->Condition();
  const int low_mark = k.low_mark_is_lowest ? c->lowest_condition : c->hull;

  int s = 0;
  if (!no_shield) {
    s = std::min<int>(d, c->shield);
    d -= s;
  }
  int armour_share = 0, systems_share = 0;
  if (!c->invulnerable && !g_no_own_damage) {
    armour_share = static_cast<int>(std::min<int64_t>(int64_t{k.armour_percent} * d / 100, c->armour));
    systems_share = d - armour_share;
  }
  c->shield = static_cast<int16_t>(c->shield - s);
  c->armour = static_cast<int16_t>(lowered(c->armour, armour_share));
  if (k.jolts && d > 0) craft_randomize_jolt(c, d);

  systems_share = std::min(systems_share, kSystemShareMax);
  // The hull system follows the armour percentage down.
  if (c->armour_max != 0) k.damage(p, n, k.hull_system, static_cast<int8_t>(hull_before - c->armour * 100 / c->armour_max));
  if (systems_share > 0) k.damage(p, n, k.draw(), systems_share);

  c->hull = static_cast<int16_t>(craft_systems_health(c->craft_slot));
  if (c->hull < c->lowest_condition) c->lowest_condition = c->hull;
  if (object_is_interceptor(c) && low_mark >= kCriticalBelow && c->lowest_condition < kCriticalBelow)
    pilot_radio_message(c->craft_slot, translate("PILOT_CRITICAL_SYSTEMS"));
  craft_shield_energy_update(c, hull_before, low_mark, shield_before, hull->Condition());

  if (!k.record_state) return hull->Condition() == 0;
  if (*k.record_state(p, n) == kCraftDestroyed) {
    if (!object_is_interceptor(c)) c->status = kCraftStatusAboard;
    return 1;
  }
  return hull->Condition() <= 0 || k.system(p, n, k.vital_system)->Condition() <= 0;
}

}  // namespace

void object_keep_hit_mark(DynamicObject* victim) {
  if (!g_pending_hit_mark) return;
  auto* face = new (std::nothrow) HitFace(*g_pending_hit_mark);
  if (!face) out_of_memory("dynamic", __LINE__);
  face->next = nullptr;
  face->indices = face->own_indices;
  face->uv = face->own_uv;
  HitFace** tail = &victim->hit_faces;
  while (*tail) tail = reinterpret_cast<HitFace**>(&(*tail)->next);
  *tail = face;
  g_pending_hit_mark = nullptr;
}

int interceptor_take_damage(CraftRecord* c, int damage, int no_shield) {
  return craft_take_damage(c, damage, no_shield, kInterceptorDamage, c->craft_slot - kInterceptorFirst);
}
int shuttle_take_damage(CraftRecord* c, int damage, int no_shield) {
  return craft_take_damage(c, damage, no_shield, kShuttleDamage, c->craft_slot - kShuttleFirst);
}
int atv_take_damage(CraftRecord* c, int damage, int no_shield) {
  return craft_take_damage(c, damage, no_shield, kAtvDamage, c->craft_slot - kAtvFirst);
}
int capital_ship_take_damage(CraftRecord* c, int damage, int no_shield) {
  return craft_take_damage(c, damage, no_shield, kCapitalShipDamage, 0);
}

void craft_shield_energy_update(CraftRecord* c, int hull_before, int low_mark, int shield_before, int hull_after) {
  if (c == g_current_craft) {
    if (hull_before >= kHullCriticalBelow && hull_after < kHullCriticalBelow) queue_voice("DHV18.WAV", kHullVoiceMs);
    if (c->hull < low_mark) queue_voice("DHV4.WAV", kDamageVoiceMs);
    if (c->shield <= 0 && shield_before != 0) queue_voice("DHV20.WAV", kShieldsDownVoiceMs);
  }
  c->shield_energy = c->shield_max != 0 ? std::max(0, c->shield * kShieldEnergyFull / c->shield_max) : 0;
}

void object_hit(DynamicObject* victim, int damage, SpaceObject* attacker, const char* source, int no_shield) {
  if (attacker && attacker->state != kObjectAlive) attacker = nullptr;
  if (!victim || victim->state != kObjectAlive) return;
  SpaceObject* const credited = credited_attacker(attacker);
  if (FILE* log = gfx_debug_log(0)) {
    const ObjectNameCopy who(victim);
    if (attacker) {
      const ObjectNameCopy by(attacker);
      i_fprintf(log, "%d unit hit on %s by %s\n", damage, who.text, by.text);
    } else {
      i_fprintf(log, "%d unit hit on %s by %s\n", damage, who.text, source ? source : "");
    }
  }
  if (drone_hit(victim, damage, credited)) return;

  object_cloak_disturb(victim);
  if (victim->shield != 0 && victim->shield_max != 0) {
    object_keep_hit_mark(victim);
    victim->shield_glow = static_cast<uint8_t>(kGlowLevels * victim->shield / victim->shield_max);
  }

  const int lowest_before = victim->lowest_condition;
  const bool own = victim->craft_slot >= 0 && victim->craft_slot < kCraftSlots;
  bool finished = false;
  if (!own) {
    if (damage > 0) finished = object_take_damage(victim, damage, no_shield);
    if (!finished) after_hit(victim, credited, lowest_before);
  } else {
    if (victim == g_current_craft && !object_in_surface_region(victim) && g_view_state != kViewExternal) screen_flash(0);
    const int slot = craft_index_of(victim);
    CraftRecord* craft = slot >= 0 ? &g_craft[slot] : nullptr;
    if (craft && object_is_interceptor(craft))
      finished = interceptor_take_damage(craft, damage, no_shield);
    else if (craft && object_is_shuttle(craft))
      finished = shuttle_take_damage(craft, damage, no_shield);
    else if (craft && object_is_atv(craft))
      finished = atv_take_damage(craft, damage, no_shield);
    else if (craft && object_is_capital_ship(craft))
      finished = capital_ship_take_damage(craft, damage, no_shield);
  }
  if (finished) {
    victim->armour = 0;
    object_destroy(victim, credited, own ? 0 : 1);
  }
  if (victim->roster_slot >= 0 && g_player_ship)
    if (CrewMember* person = g_player_ship->Person(victim->roster_slot)) person->SetLife(victim->hull);
}
