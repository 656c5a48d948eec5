// Destruction and its aftermath. object_destroy credits the kill, sets the explosion stage and,
// for a dynamic object, settles everything that depended on it: tows, scoring, script events,
// the people and own craft it stood for, the cargo and escape pods it leaves, the bail-out of an
// interceptor's crew, the loss of the capital ship and a carrier's fighters. object_vanish takes
// an object out quietly. Neither frees anything: the region purge does.
#include <algorithm>
#include <cstdio>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "menus/menus.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/groups.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/playercraft.h"
#include "world/probes.h"
#include "world/regions.h"
#include "world/transit.h"
#include "world/update.h"
#include "world/world.h"

namespace {

constexpr int kNoExplosionParts = 126;
constexpr int kKillVoiceMs = 10000;
// Who leaves what: a cargo pod leaves no pod of its cargo behind, and the capital ship keeps
// its first four escape pods (they are its bays' own).
constexpr int kCapitalShipKeptPods = 4;
constexpr const char* kCargoModel = "CARGO.3DC";
constexpr const char* kWreckModel = "ICBODY.3DC";
// Persons never travel in a cargo pod.
constexpr int kPersonItemFirst = 341;
constexpr int kPersonItemLast = 357;
// A pod without the victim's cargo gets up to 20 random entries and a life of 10 to 30
// minutes.
constexpr int kRandomCargoDraw = 21;
constexpr int32_t kPodLifeSteps = 20000;
constexpr int32_t kPodLifeStepMs = 60;
constexpr int32_t kPodLifeBaseMs = 600000;
// A carrier waits this long for a lost fighter's replacement.
constexpr int32_t kResupplyMinutes = 1800;
// An object of this order leads no flight that would pass on.
constexpr uint8_t kOrderLeadsNoFlight = 15;
// Random cargo: a weight budget of 50 to 449, and ten draws among the first 331 items.
constexpr int kCargoBudgetRange = 400;
constexpr int kCargoBudgetBase = 50;
constexpr int kCargoItemDraws = 10;
constexpr int kCargoDrawItems = 331;

// The smallest stage among the explosion parts of the model's root node; none gives 0.
// Stages are kept within what a state byte can count as a stage.
int explosion_stage(const SpaceObject* o) {
  int best = kNoExplosionParts;
  for (const RenderItem* e = o->model ? o->model->elements : nullptr; e; e = e->next) {
    if ((e->flags & kObjectFlagBase) || !(e->flags & kFaceAnimated)) continue;
    const int stage =
        std::clamp<int>(face_explosion_stage(*static_cast<const MeshFace*>(e)), kExplosionStageMin, kExplosionStageMax);
    best = std::min(best, stage);
  }
  return best == kNoExplosionParts ? 0 : best;
}

Pilot* pilot_of(const PlayerShip& p, int16_t index) {
  return index == kNoPerson ? nullptr : dynamic_cast<Pilot*>(p.Person(static_cast<int16_t>(kFirstPilot + index)));
}

// The kill counts for the interceptor's pilot, unless the pilot is dead and the copilot lives.
void credit_crew(PlayerShip& p, int16_t n) {
  Pilot* pilot = pilot_of(p, p.InterceptorPilot(n));
  Pilot* copilot = pilot_of(p, p.InterceptorCopilot(n));
  if ((pilot && !pilot->IsDead()) || !copilot || copilot->IsDead()) {
    if (pilot) pilot->AddKill();
  } else {
    copilot->AddKill();
  }
}

void credit_kill(SpaceObject* victim, SpaceObject* killer) {
  CraftRecord* k = craft_record_of(killer);
  if (k && object_is_interceptor(k) && k->status == kCraftStatusInFlight) {
    if (!object_in_surface_region(k)) pilot_radio_message(k->craft_slot, translate("PILOT_KILL"));
    if (g_player_ship) credit_crew(*g_player_ship, static_cast<int16_t>(k->craft_slot - kInterceptorFirst));
  }
  if (k && k == g_current_craft && object_is_capital_ship(k)) queue_voice("DHV11.WAV", kKillVoiceMs);
  if (object_is_dynamic(victim)) {
    const ClassRecord* c = static_cast<DynamicObject*>(victim)->class_record;
    if (!c || !(c->flags & kClassFlagGuided)) {
      const ObjectNameCopy who(victim), by(killer);
      std::snprintf(g_text_buffer, sizeof g_text_buffer, "%s %s %s %s", who.text, translate("DESTROYED"),
                    translate("BY"), by.text);
      probe_report(kProbeReportDestroyed, victim->region);
    }
  }
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s destroyed\n", object_name(victim));
}

// The victim's hold goes into the pod, without the persons it carried; the victim's hold is
// left empty.
void move_cargo(DynamicObject* victim, DynamicObject* pod) {
  cargo_tally_clear();
  cargo_tally_add(victim);
  cargo_tally_clear_range(kPersonItemFirst, kPersonItemLast);
  cargo_tally_to_hold(pod);
  cargo_tally_clear();
  cargo_tally_to_hold(victim);
}

DynamicObject* launched(SpaceObject* o) { return o && object_is_dynamic(o) ? static_cast<DynamicObject*>(o) : nullptr; }

// Cargo and escape pods: the last object launched, or null.
DynamicObject* leave_remains(DynamicObject* victim) {
  const bool own = object_is_own_craft(victim);
  DynamicObject* last = nullptr;
  const int type = victim->class_record ? victim->class_record->type : 0;
  if (victim->pods_left == 0 && victim->cargo_count > 0 && type != kClassTypeCargoPod) {
    if (DynamicObject* pod = launched(object_launch(victim->region, kLaunchNamedBehind, 0, nullptr, victim, 0, kCargoModel))) {
      object_order_hold(pod);
      move_cargo(victim, pod);
      pod->life_ms = 0;
      last = pod;
    }
  }
  for (int i = 0; i < victim->pods_left; ++i) {
    if (!own && (victim->cargo_count > 0 || (crt_rand() & 1))) {
      const bool loaded = victim->cargo_count > 0;
      DynamicObject* pod =
          launched(object_launch(victim->region, loaded ? kLaunchCargoLoaded : kLaunchCargo, i, nullptr, victim, 0, nullptr));
      if (!pod) continue;
      object_order_hold(pod);
      if (loaded) {
        move_cargo(victim, pod);
        pod->life_ms = 0;
      } else {
        object_random_cargo(pod, crt_rand() % kRandomCargoDraw, 1);
        pod->life_ms = (crt_rand() % kPodLifeSteps) * kPodLifeStepMs + kPodLifeBaseMs;
      }
      last = pod;
    } else if (!(object_is_capital_ship(victim) && i < kCapitalShipKeptPods)) {
      DynamicObject* pod = launched(object_launch(victim->region, kLaunchEscapePod, i, nullptr, victim, 0, nullptr));
      if (!pod) continue;
      if (victim != g_current_craft) object_flee(pod, kOrderLeave);
      last = pod;
    }
  }
  return last;
}

// The interceptor's crew bails out: the craft's record flies on as the pod, and the pod's
// record takes the exploding wreck.
void bail_out(CraftRecord* craft, DynamicObject* pod, int16_t n) {
  craft->status = kCraftStatusBailedOut;
  if (g_player_ship) {
    g_player_ship->EjectInterceptorCrew(n);
    pilot_radio_message(craft->craft_slot, translate("PILOT_BAILOUT"));
    if (g_player_ship->command_craft != kCommandCraftCapitalShip) g_player_ship->LoseEvacPod(n);
  } else {
    pilot_radio_message(craft->craft_slot, translate("PILOT_BAILOUT"));
  }
  craft->model = group_find(kWreckModel);
  dynamic_swap(craft, pod);
  // The pod leaves from within the wreck's sphere, and the swap turns the immunity it had from
  // its launcher onto itself: the two would bump at once, and the blow would cost the pod's drive
  // (the interceptor's) most of its condition, so that it never catches the ship. Each keeps the
  // other as its last contact, with no timer, until the wreck leaves play; by that link the
  // wreck's blast spares the pod too.
  craft->touched = pod;
  craft->immunity_ms = 0;
  pod->touched = craft;
  pod->immunity_ms = 0;
  craft->owner = &g_craft[kCraftCapitalShip];
  if (object_in_surface_region(craft)) {
    craft->action = kActionLand;
    craft->order = kOrderBailOut;
  } else {
    object_return_to_base(craft);
  }
}

void interceptor_lost(CraftRecord* craft, uint8_t status, DynamicObject* bailout, int remains) {
  const auto n = static_cast<int16_t>(craft->craft_slot - kInterceptorFirst);
  if (status == kCraftStatusBailedOut) {
    if (g_player_ship) g_player_ship->LoseEvacPod(n);
    craft->status = kCraftStatusAboard;
  } else if (status == kCraftStatusInFlight || status == kCraftStatusStolenFlying) {
    craft->pilot_life = craft->copilot_life = 0;
    if (bailout && remains) {
      bail_out(craft, bailout, n);
    } else {
      if (g_player_ship && g_player_ship->assignment != kAssignmentArena) g_player_ship->DestroyInterceptor(n);
      craft->status = kCraftStatusAboard;
    }
    if (craft == g_current_craft) {
      g_view_object = craft;
      craft_loss_camera_start();
    }
  }
}

void aftermath(DynamicObject* victim, SpaceObject* killer, int remains) {
  victim->tow = nullptr;
  if (victim->towed_by && victim->towed_by->tow == victim) victim->towed_by->tow = nullptr;
  victim->towed_by = nullptr;

  kill_merit(victim, killer);
  if (FILE* log = gfx_debug_log(0)) {
    const ObjectNameCopy who(victim);
    if (killer) {
      const ObjectNameCopy by(killer);
      i_fprintf(log, "%s destroyed by %s\n", who.text, by.text);
    } else {
      i_fprintf(log, "%s destroyed by nothing\n", who.text);
    }
  }
  script_on_destroyed(victim, killer);
  script_on_removed(victim);

  if (victim->cloak_level != 0) {
    if (victim->cloak_level == 127) g_radar_count = -1;
    victim->cloak_level = 0;
  }
  if (victim->roster_slot >= 0) {
    if (g_player_ship) g_player_ship->KillPerson(victim->roster_slot);
    if (victim->roster_slot < kTeamPlanSlots) g_team_plan_map[static_cast<size_t>(victim->roster_slot)] = kNoTeamPlan;
  }

  CraftRecord* own = craft_record_of(victim);
  const uint8_t status = own ? own->status : 0;
  if (own && object_is_atv(own) && status == kCraftStatusInFlight) {
    craft_waypoint_reset(own);
    if (g_player_ship) g_player_ship->DestroyAtv(static_cast<int16_t>(own->craft_slot - kAtvFirst));
    own->status = kCraftStatusAboard;
  } else if (own && object_is_shuttle(own) &&
             (status == kCraftStatusInFlight || status == kCraftStatusStolenFlying)) {
    craft_waypoint_reset(own);
    if (g_player_ship) g_player_ship->DestroyShuttle(static_cast<int16_t>(own->craft_slot - kShuttleFirst));
    own->status = kCraftStatusAboard;
    if (own == g_current_craft) player_switch_craft(kCraftCapitalShip);
  } else if (own && object_is_interceptor(own)) {
    if (status == kCraftStatusInFlight || status == kCraftStatusStolenFlying) {
      craft_waypoint_reset(own);
      own->velocity = Vec3{};
    } else if (status == kCraftStatusBailedOut) {
      if (g_player_ship) g_player_ship->LoseEvacPod(static_cast<int16_t>(own->craft_slot - kInterceptorFirst));
      remains = 0;
    }
  }

  DynamicObject* const bailout = remains ? leave_remains(victim) : nullptr;
  if (own && object_is_interceptor(own)) interceptor_lost(own, status, bailout, remains);

  if (own && object_is_capital_ship(own)) {
    craft_waypoint_reset(own);
    if (g_view_region) tacops_leave();
    capital_ship_loss_start();
  }

  if (DynamicObject* carrier = victim->owner) {
    for (int i = 0; carrier->fighters && i < carrier->fighter_total; ++i) {
      FighterEntry& f = carrier->fighters[i];
      if (f.launched != victim) continue;
      f.launched = nullptr;
      f.state = kFighterLost;
      f.ready_minute = g_game_minutes + kResupplyMinutes;
      if (FILE* log = gfx_debug_log(0))
        i_fprintf(log, "%s fighter %d destroyed (resupply in %d minutes)\n", object_name(carrier), i, kResupplyMinutes);
    }
  }
  for (int i = 0; victim->fighters && i < victim->fighter_total; ++i) {
    DynamicObject* f = victim->fighters[i].launched;
    if (f && f->owner == victim) f->owner = victim->owner;
  }
  if (victim->order != kOrderLeadsNoFlight) flight_pass_lead(victim);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s exploded\n", object_name(victim));
}

}  // namespace

void object_destroy(SpaceObject* victim, SpaceObject* killer, int remains) {
  if (!victim || victim->state != kObjectAlive) return;
  if (victim->surface_object) victim->surface_object->flags |= kPlacedDestroyed;
  if (!(victim->flags & kObjectFlagProjectile) && killer) credit_kill(victim, killer);
  const int stage = explosion_stage(victim);
  victim->state = static_cast<int8_t>(stage);
  if (!(object_is_dynamic(victim) && stage < 0)) play_preloaded_sound(g_sfx_explosion, victim);
  if (!g_test_object && object_is_dynamic(victim)) aftermath(static_cast<DynamicObject*>(victim), killer, remains);
}

void object_vanish(SpaceObject* object) {
  if (!object) return;
  if (object->region) object->region->coverage_cache = 0;
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s vanished\n", object_name(object));
  DynamicObject* d = object_is_dynamic(object) ? static_cast<DynamicObject*>(object) : nullptr;
  if (d && object_is_scripted(d)) script_on_removed(d);
  if (d) d->action = kActionHalt;
  object->state = kObjectVanished;
  if (object->flags & (kObjectFlagProjectile | kObjectFlagDynamic)) static_cast<Projectile*>(object)->life_ms = -1;
  if (!d) return;
  if (CraftRecord* own = craft_record_of(d); own && own->status == kCraftStatusStolenFlying) {
    if (object_is_interceptor(own)) {
      if (g_player_ship) g_player_ship->DestroyInterceptor(static_cast<int16_t>(own->craft_slot - kInterceptorFirst));
      own->status = kCraftStatusAboard;
    } else if (object_is_shuttle(own)) {
      if (g_player_ship) g_player_ship->DestroyShuttle(static_cast<int16_t>(own->craft_slot - kShuttleFirst));
      own->status = kCraftStatusAboard;
    }
  }
  if (d->roster_slot >= 0 && d->roster_slot < kTeamPlanSlots)
    g_team_plan_map[static_cast<size_t>(d->roster_slot)] = kNoTeamPlan;
  if (g_player_ship && g_player_ship->assignment == kAssignmentArena && d == g_current_craft) g_loop_exit = kLoopEndGame;
}

void lost_craft_leave_unseen_regions() {
  // The regions a frame may draw: the current craft's, the one the camera views from outside
  // and the one the tactical map shows.
  auto on_view = [](const RegionRecord* r) {
    return r == g_view_region || (g_current_craft && r == g_current_craft->region) ||
           (g_view_object && r == g_view_object->region);
  };
  for (int i = 0; i < g_region_count; ++i) {
    RegionRecord* region = &g_regions[i];
    if (on_view(region)) continue;
    for (DynamicObject *o = region->objects, *next = nullptr; o; o = next) {
      next = static_cast<DynamicObject*>(o->next);
      CraftRecord* own = craft_record_of(o);
      if (!own || craft_status_listed(own->status)) continue;
      if (FILE* log = gfx_debug_log(1)) {
        const char* name = region_name(region);
        i_fprintf(log, "%s is lost: its wreck leaves %s\n", object_name(own), name ? name : "its region");
      }
      region_remove_object(region, own, 1);
    }
  }
}

void object_random_cargo(DynamicObject* pod, int n, int count) {
  if (n == 0) return;
  const auto entries = static_cast<uint8_t>(n);
  delete[] pod->cargo;
  pod->cargo = new (std::nothrow) CargoEntry[entries];
  if (!pod->cargo) out_of_memory("dynamic", __LINE__);
  pod->cargo_count = entries;
  int budget = crt_rand() % kCargoBudgetRange + kCargoBudgetBase;
  for (int i = 0; i < entries; ++i) {
    CargoEntry& e = pod->cargo[i];
    e = CargoEntry{static_cast<int16_t>(kNoItem), 0};
    for (int draw = 0; draw < kCargoItemDraws; ++draw) {
      const int item = crt_rand() % kCargoDrawItems;
      const int weight = g_items_idx ? g_items_idx[item].Weight() : 0;
      if (weight >= budget) continue;
      e = CargoEntry{static_cast<int16_t>(item), static_cast<int16_t>(count)};
      budget -= weight;
      break;
    }
  }
}
