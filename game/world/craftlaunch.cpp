// Launch and recovery of the own craft. While aboard, a carried craft is only its record in the
// player record and its g_craft entry lies idle; a launch makes the entry a flying object of its
// class, filled from the record and placed beside the carrier, and a recovery hands it back to
// the record. Also the per-craft commands, the landing clearance of craft returning to the
// capital ship and the recovery of a towed craft.
#include "world/craftlaunch.h"

#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "menus/menu_orders.h"
#include "menus/menus.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "sound/dhsound.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/orders.h"
#include "world/playercraft.h"
#include "world/regionchange.h"
#include "world/regions.h"

namespace {

// Speakers by roster slot.
constexpr int kChiefEngineerSpeaker = 1;
constexpr int kFlightOfficerSpeaker = 2;
constexpr int kCombatOfficerSpeaker = 5;
constexpr int kMedicalOfficerSpeaker = 6;
constexpr int kTacticalOfficerSpeaker = 8;
constexpr int kRefusalMs = 1000;
constexpr int kNoticeMs = 500;
constexpr int kSetDownMs = 1000;  // as long as a drone's setting down shows

// A record's reactor charge (0-100) is the drive energy in millions.
constexpr int32_t kDriveEnergyPerCharge = 1000000;
// The hull system of each record, which gives the armour at launch.
constexpr int kInterceptorHull = 15;
constexpr int kShuttleHull = 11;
constexpr int kAtvHull = 13;
// Dynamic ids of the launched craft by kind.
constexpr int16_t kDynamicIdInterceptor = 4100;
constexpr int16_t kDynamicIdShuttle = 4101;
constexpr int16_t kDynamicIdAtv = 4102;
// The pilots' aggression: (4 x (levels) + dogfighting + 181) / 181, 1 to 5.
constexpr int kAggressionDivisor = 181;
constexpr int8_t kNoAggressionOverride = -1;

// Interceptor or shuttle k (0-3) leaves the capital ship here, in the carrier's frame.
constexpr Vec3 kBayOffsets[kCarriedCraft] = {
    {-40000, 20000, 0}, {-40000, -20000, 0}, {-40000, 0, 20000}, {-40000, 0, -20000}};
// Launched craft turn toward this fixed point of the region; a vehicle away from it.
constexpr Vec3 kLaunchFacing{1000, 0, 0};
constexpr Vec3 kAtvLaunchFacing{-1000, 0, 0};

// Landing clearance: launch control (power consumer 14) must run at exactly 5, else 30 s; a bay
// (system 33 + slot) or the flight deck (43) below 50 % adds 30 s per missing percent.
constexpr int16_t kLaunchControl = 14;
constexpr uint16_t kLaunchControlPower = 5;
constexpr int kBaySystemBase = 33;
constexpr int kFlightDeckSystem = 43;
constexpr int kBayConditionNeeded = 50;
constexpr int32_t kHoldMs = 30000;
constexpr int kLandingVoiceMs = 4000;

CraftRecord& capital_ship() { return g_craft[kCraftCapitalShip]; }

bool in_hyperspace(const DynamicObject* o) { return o->anomaly != nullptr; }

int class_type_named(const char* name) {
  const ClassDefinition* def = class_find_by_name(name);
  return def ? def->concrete_index : 0;
}

// A refusal the player caused is told in the window: by the officer who gives it when his
// word reaches the window, else on the general channel (he is off station or gagged, or the
// player flies a small craft, where an officer's word only goes to the log).
void tell_refusal(int officer, const char* text) {
  transit_message(commlink_officer_heard(officer) ? officer : kPersonGeneral, text, nullptr, kRefusalMs);
}

void refuse(const char* label, int number, const char* why_token_text) {
  char text[128];
  std::snprintf(text, sizeof text, "%s-%d %s", label, number, why_token_text);
  tell_refusal(kCombatOfficerSpeaker, text);
}

// What a launch reads of the carried craft's record.
struct LaunchRecord {
  int16_t* state = nullptr;
  int16_t* reactor_charge = nullptr;
  int hull_condition = 0;
};

LaunchRecord launch_record(PlayerShip& p, const CraftRecord* craft, int n) {
  if (craft->kind_interceptor) {
    InterceptorRecord& r = p.interceptors[n];
    return {&r.state, &r.reactor_charge, r.systems[kInterceptorHull].Condition()};
  }
  if (craft->kind_shuttle) {
    ShuttleRecord& r = p.shuttles[n];
    return {&r.state, &r.reactor_charge, r.systems[kShuttleHull].Condition()};
  }
  AtvRecord& r = p.atvs[n];
  return {&r.state, &r.reactor_charge, r.systems[kAtvHull].Condition()};
}

// The carried craft's number 0-3 within its kind.
int craft_number(const CraftRecord* craft) {
  const int slot = craft_index_of(craft);
  if (craft->kind_interceptor) return slot - kInterceptorFirst;
  if (craft->kind_shuttle) return slot - kShuttleFirst;
  return slot - kAtvFirst;
}

// The pilots aboard set the crew life and the craft's aggression; without both nobody does.
void crew_the_interceptor(CraftRecord* craft, const PlayerShip& p, int n) {
  const int16_t pilot_index = p.InterceptorPilot(static_cast<int16_t>(n));
  const int16_t copilot_index = p.InterceptorCopilot(static_cast<int16_t>(n));
  const auto* pilot =
      pilot_index == kNoPerson ? nullptr : dynamic_cast<const Pilot*>(p.Person(static_cast<int16_t>(kFirstPilot + pilot_index)));
  const CrewMember* copilot =
      copilot_index == kNoPerson ? nullptr : p.Person(static_cast<int16_t>(kFirstPilot + copilot_index));
  if (!pilot || !copilot) {
    craft->pilot_life = craft->copilot_life = 0;
    craft->alliance_override = kNoAggressionOverride;
    return;
  }
  craft->pilot_life = static_cast<int16_t>(pilot->Life());
  craft->copilot_life = static_cast<int16_t>(copilot->Life());
  craft->alliance_override = static_cast<int8_t>(
      (4 * (pilot->Level() + copilot->Level()) + pilot->Dogfighting() + kAggressionDivisor) / kAggressionDivisor);
}

// The record lets the craft go: a stolen craft, or one deployed already, needs no leave.
bool record_releases(PlayerShip& p, CraftRecord* craft, int n, const LaunchRecord& rec) {
  const char* label = craft->kind_interceptor ? "IC" : craft->kind_shuttle ? "SC" : "ATV";
  const bool stolen = craft->status == kCraftStatusStolenLeaving && !craft->kind_atv;
  if (stolen || *rec.state == kCraftDeployed) return true;
  if (*rec.state != kCraftReady) {
    refuse(label, n + 1, translate("TRANSIT_LAUNCH_NOT_READY"));
    return false;
  }
  if (craft->kind_atv) return true;
  const char* why = craft->kind_interceptor ? p.LaunchInterceptor(static_cast<int16_t>(n))
                                            : p.LaunchShuttle(static_cast<int16_t>(n));
  if (why) tell_refusal(kCombatOfficerSpeaker, why);
  return why == nullptr;
}

// A craft that comes back aboard lets go of what it did in flight.
void dock(CraftRecord* craft, DynamicObject* carrier) {
  const bool flown = g_current_craft == craft;
  craft_waypoint_reset(craft);
  craft->status = kCraftStatusAboard;
  if (craft->region) region_remove_object(craft->region, craft, 1);
  object_order_tow(craft, nullptr, nullptr);
  g_radar_count = -1;
  cycle_target(0);
  if (!flown) return;
  const int carrier_slot = craft_index_of(carrier);
  if (carrier_slot < 0) return;
  player_switch_craft(carrier_slot);
  g_current_craft = &g_craft[carrier_slot];
}

void write_back_charge(int16_t* reactor_charge, const CraftRecord* craft) {
  *reactor_charge = static_cast<int16_t>(craft->drive_energy / kDriveEnergyPerCharge);
}

// Selecting a deployed shuttle or vehicle: the player goes into it, or from inside sends it
// home to its target.
void deployed_craft_selected(CraftRecord* craft) {
  if (g_current_craft != craft) {
    player_switch_craft(craft_index_of(craft));
    return;
  }
  SpaceObject* target = craft->hud_target;
  if (target && target != &capital_ship() && target->region == craft->region) object_order_recover(craft, target);
}

// A stolen craft leaves with a hostile crew for a base of theirs.
void stolen_craft_leaves(CraftRecord* craft) {
  craft_launch(craft, &capital_ship());
  if (craft->status != kCraftStatusStolenFlying) return;
  craft->owner = nullptr;
  object_assign_race_caste(craft, kRaceKindHostile, kCasteKindArmed);
  object_return_to_base(craft);
}

bool landing_slot(int slot) { return slot >= kInterceptorFirst && slot <= kShuttleLast; }

}  // namespace

int craft_launch(CraftRecord* craft, CraftRecord* carrier) {
  // 1
  if (craft->status != kCraftStatusStolenLeaving && in_hyperspace(carrier)) return 0;
  // 2: the craft takes the carrier's region as it leaves (dynamic_init). A refused launch
  // leaves the record as it was: a wreck still listed keeps the region of its list.
  RegionRecord* region = carrier->region;
  const int slot = craft_index_of(craft);
  PlayerShip* p = g_player_ship;
  const bool carried = craft->kind_interceptor || craft->kind_shuttle || craft->kind_atv;
  if (slot < 0 || (carried && !p)) return 0;
  // 3-5
  int16_t dynamic_id = 0;
  if (carried) {
    const int n = craft_number(craft);
    const LaunchRecord rec = launch_record(*p, craft, n);
    if (!record_releases(*p, craft, n, rec)) return 0;
    const char* cls = craft->kind_interceptor ? "INTERCEPTOR" : craft->kind_shuttle ? "SHUTTLE1" : "ATV";
    if (craft->kind_atv && *rec.state == kCraftReady) {
      const int shuttle = craft_index_of(carrier) - kShuttleFirst;
      p->DeployAtv(static_cast<int16_t>(shuttle), static_cast<int16_t>(surface_region_nav_id(region)));
      craft->planet_nav_item = carrier->planet_nav_item;
      craft->destination_point = carrier->destination_point;
    }
    dynamic_init(craft, region, class_type_named(cls), carrier);
    craft->armour = static_cast<int16_t>(fixed_muldiv(rec.hull_condition, craft->armour_max, 100));
    craft->drive_energy = *rec.reactor_charge * kDriveEnergyPerCharge;
    if (craft->kind_interceptor) crew_the_interceptor(craft, *p, n);
    dynamic_id = craft->kind_interceptor ? kDynamicIdInterceptor
                 : craft->kind_shuttle   ? kDynamicIdShuttle
                                         : kDynamicIdAtv;
  } else {
    dynamic_init(craft, region, 0, carrier);
  }
  // 6
  const bool surface = region && region->surface_kind != 0;
  craft->shield_setting = craft->shield_max;
  object_set_ids(craft, 0, dynamic_id);
  craft->craft_slot = static_cast<int16_t>(slot);
  craft->maneuver = kManeuverFollow;
  craft->target_lock = 0;
  craft->velocity = carrier->velocity;
  craft->structure = kStructureIntact;
  craft->status = craft->status == kCraftStatusStolenLeaving ? kCraftStatusStolenFlying : kCraftStatusInFlight;
  craft->radar_mode = surface ? 0 : kRadarModeSpace;
  craft_radar_filter_place(craft, false);
  craft->object_flags &= static_cast<uint8_t>(~kObjectEmd);
  craft->drive_engaged = 1;
  // 7
  Vec3 offset, facing = kLaunchFacing;
  if (craft->kind_atv) {
    offset = Vec3{-(carrier->radius + craft->radius), 0, 0};
    facing = kAtvLaunchFacing;
  } else if (craft->kind_interceptor || craft->kind_shuttle) {
    offset = kBayOffsets[craft_number(craft)];
  }
  const Vec3 position = vec_add(carrier->position, vec_rotate(offset, carrier->placement));
  // 8
  craft->home_region = carrier->home_region;
  craft->hover = 0;
  object_change_region(craft, position, facing, nullptr, region);
  // 9
  craft->hud_target = carrier->hud_target;
  craft->left_page = 1;
  craft->active_display = 0;
  craft_refresh_launchers(craft);
  craft->drive_available = 1;
  // The drive was marked engaged above, which would keep the engine start silent: it starts
  // from a stopped drive so that the launch is heard, and ends engaged either way.
  craft->drive_engaged = 0;
  craft_engines_on(craft);
  craft->drive_engaged = 1;
  g_radar_count = -1;
  cycle_target(0);
  object_resume_waypoints(craft);
  return 1;
}

int craft_recover(CraftRecord* craft, DynamicObject* carrier) {
  PlayerShip* p = g_player_ship;
  const int n = craft_number(craft);
  // 1: a stolen craft that reaches a carrier of theirs is gone for good.
  if (craft->status == kCraftStatusStolenFlying && carrier != &capital_ship()) {
    craft_waypoint_reset(craft);
    craft->status = kCraftStatusAboard;
    if (craft->region) region_remove_object(craft->region, craft, 1);
    if (g_current_craft) {
      craft->race = g_current_craft->race;
      craft->caste = g_current_craft->caste;
    }
    if (p && craft->kind_interceptor) p->DestroyInterceptor(static_cast<int16_t>(n));
    if (p && craft->kind_shuttle) p->DestroyShuttle(static_cast<int16_t>(n));
    return 1;
  }
  // 2
  const char* reason = translate("TRANSIT_DOCK_FAILED");
  if (craft->status == kCraftStatusAboard) return 0;
  bool docked = false;
  const int carrier_slot = craft_index_of(carrier);
  if (craft->kind_atv) {
    // 3
    if (carrier_slot >= kShuttleFirst && carrier_slot <= kShuttleLast &&
        (!p || p->LoadAtvOnShuttle(static_cast<int16_t>(n), static_cast<int16_t>(carrier_slot - kShuttleFirst)) == 0)) {
      script_on_docked(craft, script_object_id(craft->region, carrier));
      if (p) write_back_charge(&p->atvs[n].reactor_charge, craft);
      docked = true;
    }
  } else if (craft->kind_interceptor) {
    // 4
    if (craft->status == kCraftStatusBailedOut) {
      transit_message(kMedicalOfficerSpeaker, translate("DHV92AMO"), "DHV92AMO.WAV", kNoticeMs);
      if (p) p->RecoverEvacPod(static_cast<int16_t>(n));
      docked = true;
    } else {
      const char* why = p ? p->RecoverInterceptor(static_cast<int16_t>(n)) : nullptr;
      if (why) {
        reason = why;
      } else {
        script_on_docked(craft, script_object_id(craft->region, carrier));
        if (p) write_back_charge(&p->interceptors[n].reactor_charge, craft);
        docked = true;
      }
    }
  } else if (craft->kind_shuttle) {
    // 5
    const char* why = p ? p->RecoverShuttle(static_cast<int16_t>(n)) : nullptr;
    if (why) {
      reason = why;
    } else {
      script_on_docked(craft, script_object_id(craft->region, &capital_ship()));
      if (p) write_back_charge(&p->shuttles[n].reactor_charge, craft);
      docked = true;
    }
  }
  // 6
  if (docked) {
    dock(craft, carrier);
    return 1;
  }
  // 7
  craft->order = kOrderEscort;
  craft->action = kActionPursue;
  craft->leader = carrier;
  transit_message(kPersonGeneral, reason, nullptr, kRefusalMs);
  return 0;
}

void interceptor_command(int n) {
  if (n < 0 || n >= kCarriedCraft) return;
  CraftRecord* craft = &g_craft[kInterceptorFirst + n];
  CraftRecord& ship = capital_ship();
  switch (craft->status) {
    case kCraftStatusStolenLeaving:
      stolen_craft_leaves(craft);
      return;
    case kCraftStatusAboard:
      if (g_current_craft != &ship || in_hyperspace(&ship)) return;
      craft_launch(craft, &ship);
      if (!craft->target) craft->order = kOrderSad;
      cycle_target(0);
      return;
    case kCraftStatusInFlight:
      player_switch_craft(kInterceptorFirst + n);
      return;
    case kCraftStatusBailedOut:
      // Its crew ejected: only the pod is out, and a key for it is told so.
      if (g_current_craft == &ship) refuse("IC", n + 1, translate("TRANSIT_LAUNCH_NOT_READY"));
      return;
    default:
      return;
  }
}

void shuttle_command(int n) {
  if (n < 0 || n >= kCarriedCraft || !g_player_ship) return;
  CraftRecord* craft = &g_craft[kShuttleFirst + n];
  CraftRecord& ship = capital_ship();
  if (craft->status == kCraftStatusStolenLeaving) {
    stolen_craft_leaves(craft);
    return;
  }
  const int16_t state = g_player_ship->shuttles[n].state;
  if (state == kCraftReady) {
    if (in_hyperspace(&ship) || g_current_craft != &ship) return;
    if (const char* why = g_player_ship->LaunchShuttle(static_cast<int16_t>(n))) {
      tell_refusal(kFlightOfficerSpeaker, why);
      return;
    }
    if (!craft_launch(craft, &ship)) return;
    cycle_target(0);
  } else if (state == kCraftDeployed && craft->status != kCraftStatusStolenFlying) {
    deployed_craft_selected(craft);
  }
}

void atv_command(int n) {
  if (n < 0 || n >= kCarriedCraft || !g_player_ship) return;
  CraftRecord* craft = &g_craft[kAtvFirst + n];
  CraftRecord* shuttle = g_current_craft;
  const int16_t state = g_player_ship->atvs[n].state;
  if (state == kCraftReady) {
    if (!shuttle || !object_is_shuttle(shuttle)) return;
    if (!object_in_surface_region(shuttle)) {
      tell_refusal(kTacticalOfficerSpeaker, translate("TRANSIT_ATV_SPACE_DEPLOY"));
      return;
    }
    const int carrier = shuttle->craft_slot - kShuttleFirst;
    if (g_player_ship->shuttles[carrier].atv != n) return;
    if (!craft_launch(craft, shuttle)) return;
    cycle_target(0);
    // Told as a drone's setting down is, the shuttle named.
    char text[kNameLength];
    std::snprintf(text, sizeof text, "ATV-%d %s SC-%d", n + 1, translate("TRANSIT_DRONE_DEPLOY2"), carrier + 1);
    transit_message(kPersonGeneral, text, nullptr, kSetDownMs);
  } else if (state == kCraftDeployed) {
    deployed_craft_selected(craft);
  }
}

void atv_order_dock(DynamicObject* vehicle, DynamicObject* shuttle) {
  object_order_dock(vehicle, shuttle, 0, 0);
  const char* text = nullptr;
  switch (vehicle->craft_slot - kAtvFirst) {
    case 0: text = translate("TRANSIT_ATV1_RET"); break;
    case 1: text = translate("TRANSIT_ATV2_RET"); break;
    case 2: text = translate("TRANSIT_ATV3_RET"); break;
    case 3: text = translate("TRANSIT_ATV4_RET"); break;
    default: return;
  }
  transit_message(kPersonGeneral, text, nullptr, kNoticeMs);
}

void interceptor_return_timers() {
  // Shuttles that asked to land wait out their delay here too.
  for (int slot = kInterceptorFirst; slot <= kShuttleLast; ++slot) {
    CraftRecord& craft = g_craft[slot];
    if (craft.landing_delay <= 0) continue;
    craft.landing_delay -= g_frame_ms;
    if (craft.landing_delay > 0) continue;
    craft.landing_delay = 0;
    if (g_current_craft == &craft)
      interceptor_landing_request(slot);
    else
      craft.landing_delay = 1;  // the request waits until the player flies the craft
  }
}

void interceptor_landing_request(int slot) {
  if (!landing_slot(slot) || !g_player_ship) return;
  PlayerShip& p = *g_player_ship;
  CraftRecord& craft = g_craft[slot];
  const bool shuttle = slot >= kShuttleFirst;
  // 1, 2
  craft.landing_delay = 0;
  if (p.PowerLevel(kLaunchControl) != kLaunchControlPower) {
    transit_message(kChiefEngineerSpeaker, translate("DHV96PCE"), "DHV96PCE.WAV", kNoticeMs);
    craft.landing_delay += kHoldMs;
  }
  // 3: an interceptor needs its bay and the flight deck, a shuttle the flight deck alone.
  int condition = shuttle ? kBayConditionNeeded : p.systems[kBaySystemBase + slot].Condition();
  if (condition >= kBayConditionNeeded) condition = p.systems[kFlightDeckSystem].Condition();
  if (condition < kBayConditionNeeded) {
    transit_message(kCombatOfficerSpeaker, translate("DHV89QCO"), "DHV89QCO.WAV", kRefusalMs);
    craft.landing_delay += (100 - condition) * kHoldMs;
  }
  // 4, 5
  if (craft.landing_delay == 0) {
    interceptor_land(slot);
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "%s-%d %s", shuttle ? "SC" : "IC", shuttle ? slot - kShuttleFirst + 1 : slot,
                translate("TRANSIT_HOLD_PATTERN"));
  transit_message(kCombatOfficerSpeaker, text, "ALARM.WAV", kRefusalMs);
}

void interceptor_land(int slot) {
  if (g_current_craft && g_current_craft->landing_delay > 0) return;
  craft_cloak_off(&capital_ship());
  queue_voice("DHV14.WAV", kLandingVoiceMs);
  if (landing_slot(slot)) craft_recover(&g_craft[slot], &capital_ship());
}

void recover_towed_craft() {
  const CraftRecord* craft = g_current_craft;
  SpaceObject* tow = craft ? craft->tow : nullptr;
  const DynamicObject* towed = tow && object_is_dynamic(tow) ? static_cast<DynamicObject*>(tow) : nullptr;
  if (towed && towed->craft_slot > kCraftCapitalShip && towed->state == kObjectAlive) {
    if (CraftRecord* own = craft_record_of(towed); own && craft_recover(own, &capital_ship()) == 1) return;
  }
  transit_message(kPersonGeneral, translate("TRANSIT_RECOVERY_FAILED"), nullptr, 0);
}
