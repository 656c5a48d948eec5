// Docking of one object with another, and what a docked object carries.
#include <cstdio>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/mainloop.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/events.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/update.h"

namespace {

// The refusal of a shuttle that tows something else: from the general sender, plain.
constexpr int kGeneralSender = 0;
constexpr int kDockRefusalMs = 1000;
// Persons boarding the carried craft.
constexpr int16_t kShuttleCrewLast = 19;  // the 20th person fills a shuttle
constexpr int16_t kAtvCrewLast = 3;       // the 4th a vehicle
constexpr int16_t kShuttleCompartment = 51;
constexpr int16_t kAtvCompartment = 55;
constexpr int16_t kShuttlePost = 327;
constexpr int16_t kAtvPost = 344;
// Fighters ready in (120 - hull) / 120000 of their class's turnaround.
constexpr int64_t kTurnaroundHull = 120;
constexpr int64_t kTurnaroundDivisor = 120000;
// Resupply requests: the bits a Resupply event finishes, and the cargo transfer.
constexpr int32_t kResupplyEventBits = 0x29;
constexpr int32_t kResupplyCargo = 0x10;
constexpr int32_t kDockResupplyMinutes = 5;
constexpr int32_t kDockedForGood = 0x7fffffff;

bool is_person(const DynamicObject* o) { return o->roster_slot >= 0 && o->roster_slot < kRosterSlots; }

// A person boards a shuttle or a vehicle; false when it is full (the person holds).
bool board(DynamicObject* person, const DynamicObject* craft) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return true;
  const bool shuttle = object_is_shuttle(craft);
  const int16_t n = static_cast<int16_t>(craft->craft_slot - (shuttle ? kShuttleFirst : kAtvFirst));
  const int16_t last = shuttle ? ship->FindShuttleCrew(n, kShuttleCrewLast) : ship->FindAtvCrew(n, kAtvCrewLast);
  if (last != kNoPerson) {
    object_order_hold(person);
    return false;
  }
  CrewMember* member = ship->Person(person->roster_slot);
  ShipNode* node = ship->Compartment(static_cast<int16_t>((shuttle ? kShuttleCompartment : kAtvCompartment) + n));
  if (!member || !node) return true;
  // Out of any compartment that still lists the person, so that no list keeps a stale entry.
  if (ShipNode* before = member->Location()) before->RemovePerson(member);
  node->AddPerson(member);
  member->SetPost(static_cast<int16_t>((shuttle ? kShuttlePost : kAtvPost) + n));
  return true;
}

// The carrier that lists the docker among its launched fighters readies that fighter.
void fighter_docked(DynamicObject* docker) {
  SpaceObject* next = object_next_nav_object(docker);
  if (!next || next == docker || !object_is_dynamic(next)) return;
  auto* carrier = static_cast<DynamicObject*>(next);
  for (int k = 0; carrier->fighters && k < carrier->fighter_total; ++k) {
    FighterEntry& entry = carrier->fighters[k];
    if (entry.launched != docker) continue;
    const int32_t turnaround = docker->object_class ? docker->object_class->fighter_turnaround : 0;
    const auto minutes =
        static_cast<int32_t>(int64_t{turnaround} * (kTurnaroundHull - docker->hull) / kTurnaroundDivisor);
    entry.launched = nullptr;
    entry.state = kFighterDocked;
    entry.ready_minute = wrap_add32(g_game_minutes, minutes);
    if (FILE* log = gfx_debug_log(0))
      i_fprintf(log, "%s fighter %d docked (ready in %d minutes)\n", object_name(docker->owner), k, minutes);
    return;
  }
}

void resupply(DynamicObject* docker, DynamicObject* target) {
  const int32_t bits = docker->order_param;
  if (bits == 0) return;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "resupply of %s in progress\n", object_name(target));
  if (bits & kResupplyEventBits) {
    const int32_t due = wrap_add32(g_player_ship ? g_player_ship->Clock() : 0, kDockResupplyMinutes);
    event_add(kEventResupply, target, due, &g_event_queue, 0, 0, bits);
  }
  if (bits & kResupplyCargo) {
    cargo_tally_clear();
    cargo_tally_add(target);
    cargo_tally_add(docker);
    cargo_tally_to_hold(target);
    delete[] docker->cargo;
    docker->cargo = nullptr;
    docker->cargo_count = 0;
  }
  docker->order_param = 0;
}

// g_craft slots 1-12: the carried craft.
bool is_carried_craft(const DynamicObject* o) { return o->craft_slot >= kInterceptorFirst && o->craft_slot <= kAtvLast; }

}  // namespace

int dock_towing_check(DynamicObject* docker, DynamicObject* target) {
  if (!object_is_shuttle(docker) || !object_is_capital_ship(target) || !docker->tow || !object_is_dynamic(docker->tow))
    return 1;
  if (static_cast<const DynamicObject*>(docker->tow)->craft_slot > 0) return 1;
  char text[128];
  std::snprintf(text, sizeof text, "SH-%d Cannot dock while towing %s", docker->craft_slot - (kShuttleFirst - 1),
                object_plain_name(docker->tow));
  static const char* const kVoices[2] = {"BEEP1.WAV", "BEEP2.WAV"};
  commlink_post(kGeneralSender, text, kVoices, kDockRefusalMs, kColourMessage, 0);
  object_order_escort(docker, target);
  return 0;
}

void object_dock_with(DynamicObject* docker, DynamicObject* target) {
  if (FILE* log = gfx_debug_log(0)) {
    // One name at a time: the names share one buffer.
    i_fprintf(log, "%s attempting dock with ", object_name(docker));
    i_fprintf(log, "%s\n", object_name(target));
  }
  if (is_carried_craft(docker)) {
    if (object_is_shuttle(docker) && !dock_towing_check(docker, target)) return;
    const int slot = craft_index_of(docker);
    if (slot >= 0) craft_recover(&g_craft[slot], target);
    return;
  }
  if (is_person(docker) && (object_is_shuttle(target) || object_is_atv(target)) && !board(docker, target)) return;
  script_on_docked(docker, script_object_id(docker->region, target));
  // Both links go first, so that a pair towing each other docks once each; a docker in tow
  // leaves its tower as well.
  SpaceObject* towed = docker->tow;
  docker->tow = nullptr;
  docker->towed_by = nullptr;
  if (towed && object_is_dynamic(towed) && towed != target) object_dock_with(static_cast<DynamicObject*>(towed), target);
  fighter_docked(docker);
  resupply(docker, target);
  if (object_is_own_craft(docker) && object_is_own_craft(target)) docker->dock_stay_ms = 0;
  if (docker->dock_stay_ms != 0) {
    docker->out_of_play_ms = docker->dock_stay_ms == -1 ? kDockedForGood : docker->dock_stay_ms;
    docker->state = kObjectDocked;
    g_radar_count = -1;
    docker->dock_stay_ms = -1;
  } else {
    object_vanish(docker);
  }
}

int object_item_count(const DynamicObject* o, int item) {
  if (object_is_interceptor(o)) return 0;
  const PlayerShip* ship = g_player_ship;
  const bool store_item = item >= 0 && item < kCargoCodes;
  if (object_is_capital_ship(o)) return ship ? ship->ItemCount(static_cast<int16_t>(item)) : 0;
  if (object_is_shuttle(o))
    return ship && store_item ? ship->shuttles[o->craft_slot - kShuttleFirst].cargo[item] : 0;
  if (object_is_atv(o)) return ship && store_item ? ship->atvs[o->craft_slot - kAtvFirst].cargo[item] : 0;
  for (int i = 0; o->cargo && i < o->cargo_count; ++i)
    if (o->cargo[i].item == item) return o->cargo[i].count;
  return 0;
}
