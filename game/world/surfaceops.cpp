// Surface operations of the shuttles, the transporter and the away teams. The player record
// moves the persons and the carried craft; here the objects that stand for them are made and
// removed in the region, and the player is told.
#include "world/surfaceops.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "ai/ai.h"
#include "host/crt.h"
#include "menus/menus.h"
#include "shell/language.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "terrain/terrain.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/craftlaunch.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regionchange.h"
#include "world/regions.h"
#include "world/update.h"

namespace {

// Carries out the orders that move drones, ATVs, cargo and persons between craft and a surface.
// Two sets of data must stay in step: the player record, which says where each person and carried
// craft is, and the region's objects that represent them. Deploying a drone or a team makes the
// object first and changes the record only if that worked. The transporter works the other way
// round, changing the record first and then comparing it with what was noted before. Most outcomes
// are reported through say.
constexpr int kMessageMs = 1000;
// Objects set down on a surface stand this far above the ground.
constexpr int32_t kGroundClearance = 45;
// Persons stand on a grid of three to a row, three of their radii apart.
constexpr int kGridColumns = 3;
constexpr int kGridRadii = 3;
// A point in the region's coordinates, not a direction, so persons at different places turn by
// slightly different angles.
constexpr Vec3 kPersonFacing{1000, 0, 0};
constexpr int kTransporterPersons = 10;
constexpr int kTally = kCargoTallyItems;
// One person in 20 comes back irradiated and one in 10 infected, by separate draws in
// transporter_extract.
constexpr int kRadiationOdds = 20;
constexpr int kInfectionOdds = 10;

const char* const kDroneModel = "MDRONE.3DC";
const char* const kCargoPodModel = "CARGO2.3DC";

// Tests a drone or ATV number for use as an index. A shuttle's slot outside this range counts as
// carrying nothing.
bool carried(int n) { return n >= 0 && n < kCarriedCraft; }
// Turns a craft slot into the shuttle's number in the player record, counted from 0. It has
// meaning only for a shuttle.
int shuttle_index(const CraftRecord* c) { return c->craft_slot - kShuttleFirst; }
CraftRecord& capital_ship() { return g_craft[kCraftCapitalShip]; }

void say(int person, const char* text) { transit_message(person, text, nullptr, kMessageMs); }

// "SC-n <what>" for shuttle n (0-3).
void say_shuttle_first(int n, const char* what) {
  char text[kNameLength];
  std::snprintf(text, sizeof text, "SC-%d %s", n + 1, what);
  say(kPersonGeneral, text);
}

// "<drone> d <state>" for drone d (0-3).
void say_drone_state(int d, const char* state) {
  char text[kNameLength];
  std::snprintf(text, sizeof text, "%s %d %s", translate("TRANSIT_DRONE"), d + 1, state);
  say(kPersonGeneral, text);
}

// "SCn: <what>" for shuttle n (0-3).
void say_shuttle_cargo(int n, const char* what) {
  char text[kNameLength];
  std::snprintf(text, sizeof text, "SC%d: %s", n + 1, what);
  say(kPersonGeneral, text);
}

// "SC-n <what> k" for shuttle n and craft k (0-3).
void say_retrieved(int n, const char* what, int k) {
  char text[kNameLength];
  std::snprintf(text, sizeof text, "SC-%d %s %d", n + 1, what, k + 1);
  say(kPersonGeneral, text);
}

// Takes the texts that BeamDown and BeamUp return; null means there is nothing to report.
void say_record_text(const char* text) {
  if (text) say(kPersonGeneral, text);
}

// Launches an object of the named model from the launcher. The result can be null, and callers
// must then leave the matching record as it is or skip the object.
DynamicObject* launch_named(RegionRecord* region, DynamicObject* launcher, const char* model) {
  SpaceObject* o = object_launch(region, kLaunchNamedAhead, 0, nullptr, launcher, 0, model);
  return o ? static_cast<DynamicObject*>(o) : nullptr;
}

// Stands the object on the ground at x, y (z the height asked at), facing the point.
void stand_on_ground(DynamicObject* o, int32_t x, int32_t y, int32_t z, const Vec3& facing) {
  const int32_t ground = ground_height(x, y, z) + kGroundClearance;
  object_place_facing(o, Vec3{x, y, ground}, facing);
}

// A person object at rest: no craft, the person's roster slot and ids.
void make_person(DynamicObject* o, int slot) {
  // No craft slot, but a roster slot of 0 or more: that is how transporter_extract later finds the
  // persons among the region's objects.
  o->craft_slot = -1;
  o->roster_slot = static_cast<int16_t>(slot);
  o->velocity = Vec3{};
  o->speed = 0;
  object_set_ids(o, 0, person_dynamic_id(slot));
}

// Stands the person object on grid place g around the point.
void stand_on_grid(DynamicObject* o, const Vec3& at, int g) {
  // With a radius of 20 the spacing is 60, so place 4 is column 1, row 1, at +60, +60. Place 0 is
  // the point itself, and the grid grows only towards positive x and y.
  const int32_t s = kGridRadii * o->radius;
  stand_on_ground(o, at.x + (g % kGridColumns) * s, at.y + (g / kGridColumns) * s, at.z, kPersonFacing);
}

// The id under which the player record knows the region's place. Deploying, beaming and away
// postings all use it, so both sides name the same location.
int location_of(const RegionRecord* region) { return surface_region_nav_id(region); }

// The cargo pod holds exactly what left the pad.
void fill_pod(DynamicObject* pod, const uint16_t (&before)[kPadCodes], const uint16_t (&after)[kPadCodes]) {
  // The tally is shared state, so whatever it held before is lost here.
  cargo_tally_clear();
  // The tally takes counts through an object's hold, a batch of entries at a time.
  constexpr int kBatch = 255;
  // An object's cargo count is written as a uint8_t, so 255 entries are the most one batch can
  // pass on. The batch lives on the stack, and the carrier drops its pointer to it after each add.
  CargoEntry batch[kBatch];
  DynamicObject carrier;
  int n = 0;
  auto flush = [&] {
    carrier.cargo = batch;
    carrier.cargo_count = static_cast<uint8_t>(n);
    cargo_tally_add(&carrier);
    carrier.cargo = nullptr;
    carrier.cargo_count = 0;
    n = 0;
  };
  for (int item = 0; item < kPadCodes; ++item) {
    if (before[item] == after[item]) continue;
    // A pad count that went from 12 to 5 becomes an entry of 7. Unchanged items are left out.
    batch[n++] = CargoEntry{static_cast<int16_t>(item), static_cast<int16_t>(before[item] - after[item])};
    if (n == kBatch) flush();
  }
  // Passes on the last, partly filled batch.
  flush();
  // The loop covers only codes below kPadCodes, so the rest of the tally is emptied before it
  // becomes the pod's hold.
  cargo_tally_clear_range(kPadCodes, kTally - 1);
  cargo_tally_to_hold(pod);
}

}  // namespace

void atv_space_deploy(CraftRecord* shuttle) {
  if (!shuttle) return;
  if (!object_in_surface_region(shuttle)) {
    say(kPersonGeneral, translate("TRANSIT_ATV_SPACE_DEPLOY"));
    return;
  }
  std::string text = "ATV";
  if (object_is_shuttle(shuttle) && g_player_ship) {
    const int atv = g_player_ship->shuttles[shuttle_index(shuttle)].atv;
    if (carried(atv)) {
      if (g_player_ship->atvs[atv].state == kCraftReady) {
        // The command takes over from here, so no message is given on this path.
        atv_command(atv);
        return;
      }
      text += translate("TRANSIT_LAUNCH_NOT_READY");
    } else {
      text += translate("TRANSIT_NOT_ON_BOARD");
    }
  }
  say(kPersonGeneral, text.c_str());
}

void drone_deploy(CraftRecord* shuttle) {
  if (!shuttle) return;
  if (!object_in_surface_region(shuttle)) {
    say(kTacticalOfficer, translate("TRANSIT_DRONE_SPACE_DEPLOY"));
    return;
  }
  PlayerShip* p = g_player_ship;
  if (!object_is_shuttle(shuttle) || !p) return;
  const int n = shuttle_index(shuttle);
  // The shuttle's slot holds the number of the drone aboard. That number indexes both the player's
  // drone records and the capital ship's list of drone objects.
  const int d = p->shuttles[n].drone;
  if (!carried(d)) {
    char text[kNameLength];
    std::snprintf(text, sizeof text, "%s SC-%d", translate("TRANSIT_MISSING_DRONE"), n + 1);
    say(kPersonGeneral, text);
    return;
  }
  switch (p->drones[d].state) {
    case kCraftReady: {
      // The object is made before DeployDrone is called, because a failed launch must not leave
      // the record with a deployed drone that stands nowhere.
      DynamicObject* drone = launch_named(shuttle->region, shuttle, kDroneModel);
      if (!drone) {
        // Nothing was set down: the drone stays aboard, ready.
        say_drone_state(d, translate("TRANSIT_LAUNCH_NOT_READY"));
        return;
      }
      p->DeployDrone(static_cast<int16_t>(n), static_cast<int16_t>(location_of(shuttle->region)));
      char text[kNameLength];
      std::snprintf(text, sizeof text, "%s %d %s SC-%d", translate("TRANSIT_DRONE_DEPLOY1"), d + 1,
                    translate("TRANSIT_DRONE_DEPLOY2"), n + 1);
      say(kPersonGeneral, text);
      // Remembered on the capital ship, whichever shuttle deployed it, because drone_retrieve
      // looks there for the object to remove.
      capital_ship().drones[d] = drone;
      drone->action = kActionWalkAhead;
      drone->order = kOrderHold;
      return;
    }
    case kCraftDeployed: say_drone_state(d, translate("TRANSIT_DRONE_DEPLOYED")); return;
    case kCraftDestroyed: say_drone_state(d, translate("TRANSIT_DRONE_DESTROYED")); return;
    case kCraftOffline: say_drone_state(d, translate("TRANSIT_DRONE_OFFLINE")); return;
    default: return;
  }
}

void drone_retrieve(CraftRecord* shuttle, int d) {
  PlayerShip* p = g_player_ship;
  if (!shuttle || !object_is_shuttle(shuttle) || !p) return;
  const int n = shuttle_index(shuttle);
  // A shuttle holds one drone, so an occupied slot refuses before any search is made.
  if (carried(p->shuttles[n].drone)) {
    say_shuttle_first(n, translate("TRANSIT_DRONE_DOCK_CONFLICT"));
    return;
  }
  // A negative number asks for the first drone whose object is in the shuttle's region. If none is
  // found, d stays negative and the check below reports it as too far away.
  if (d < 0) {
    for (int i = 0; i < kDroneObjects && d < 0; ++i) {
      const DynamicObject* o = capital_ship().drones[i];
      if (o && o->region == shuttle->region) d = i;
    }
  }
  if (!carried(d) || p->drones[d].state != kCraftDeployed) {
    say(kPersonGeneral, translate("TRANSIT_DRONE_DISTANT"));
    return;
  }
  // Any result but 0 is a refusal. The object is removed only after the record has accepted the
  // drone, so a refused one stays on the ground.
  if (p->LoadDroneOnShuttle(static_cast<int16_t>(d), static_cast<int16_t>(n)) != 0) {
    say(kPersonGeneral, translate("TRANSIT_DOCK_FAILED"));
    return;
  }
  if (DynamicObject* o = capital_ship().drones[d]) object_vanish(o);
  // A vanished object is freed by a later purge, so the pointer is cleared here to keep the next
  // search from reading freed memory.
  capital_ship().drones[d] = nullptr;
  say_retrieved(n, translate("TRANSIT_RETRIEVED_DRONE"), d);
}

void atv_retrieve(CraftRecord* shuttle, int a) {
  PlayerShip* p = g_player_ship;
  if (!shuttle || !object_is_shuttle(shuttle) || !p) return;
  const int n = shuttle_index(shuttle);
  if (carried(p->shuttles[n].atv)) {
    say_shuttle_first(n, translate("TRANSIT_ATV_DOCK_CONFLICT"));
    return;
  }
  // Unlike drones, ATVs are craft with records of their own in g_craft, so the flight status and
  // region are read there.
  auto in_flight = [](int k) { return g_craft[kAtvFirst + k].status == kCraftStatusInFlight; };
  if (a < 0) {
    for (int i = 0; i < kCarriedCraft && a < 0; ++i)
      if (in_flight(i) && g_craft[kAtvFirst + i].region == shuttle->region) a = i;
  }
  if (!carried(a) || !in_flight(a)) {
    say(kPersonGeneral, translate("TRANSIT_ATV_DISTANT"));
    return;
  }
  // A refused recovery has said why.
  if (craft_recover(&g_craft[kAtvFirst + a], shuttle)) say_retrieved(n, translate("TRANSIT_RETRIEVED_ATV"), a);
}

void shuttle_load_drone_cargo(CraftRecord* shuttle) {
  PlayerShip* p = g_player_ship;
  if (!shuttle || !object_is_shuttle(shuttle) || !p) return;
  const int n = shuttle_index(shuttle);
  ShuttleRecord& s = p->shuttles[n];
  if (!carried(s.drone)) return;
  DroneRecord& drone = p->drones[s.drone];
  // Asked for once, then counted down by hand as units are moved.
  int free = p->ShuttleFreeCargo(static_cast<int16_t>(n));
  for (int k = 0; k < kDroneSlots; ++k) {
    const int item = drone.minerals[k];
    // A mineral no item row describes stays in the drone.
    if (item >= kCargoCodes || !g_items_idx) continue;
    const int w = g_items_idx[item].Weight();
    while (drone.amounts[k] > 0) {
      // Units move one by one, so a mineral can be loaded in part. With 5 free, a weight of 2 and
      // 4 units, two are moved and 1 stays free. The first unit that does not fit ends the whole
      // loading, and later, lighter minerals are not tried.
      if (free - w < 0) {
        say_shuttle_cargo(n, translate("DYN_AI_FULL"));
        return;
      }
      --drone.amounts[k];
      free -= w;
      ++s.cargo[item];
    }
  }
  say_shuttle_cargo(n, translate("TRANSIT_DRONE_CARGO_LOADED"));
}

int shuttle_drone_has_cargo(const CraftRecord* shuttle) {
  const PlayerShip* p = g_player_ship;
  if (!shuttle || !object_is_shuttle(shuttle) || !p) return 0;
  const int d = p->shuttles[shuttle_index(shuttle)].drone;
  if (!carried(d)) return 0;
  for (int16_t amount : p->drones[d].amounts)
    if (amount > 0) return 1;
  return 0;
}

// The player record makes the move and its answer is passed back; 0 also means that there was no
// shuttle or no player ship.
int shuttle_crew_to_atv(CraftRecord* shuttle, int slot) {
  if (!shuttle || !g_player_ship) return 0;
  return g_player_ship->MoveCrewToAtv(static_cast<int16_t>(slot), static_cast<int16_t>(shuttle_index(shuttle)));
}

int shuttle_crew_from_atv(CraftRecord* shuttle, int slot) {
  if (!shuttle || !g_player_ship) return 0;
  return g_player_ship->MoveCrewToShuttle(static_cast<int16_t>(slot), static_cast<int16_t>(shuttle_index(shuttle)));
}

DynamicObject* transporter_deploy(RegionRecord* region, const Vec3& point) {
  PlayerShip* p = g_player_ship;
  if (!region || !p) return nullptr;
  int persons[kTransporterPersons];
  int count = 0;
  // The candidates are noted before BeamDown because it changes their posts, and afterwards they
  // could no longer be told from others who were already away.
  for (int slot = 0; slot < kRosterSlots && count < kTransporterPersons; ++slot) {
    const CrewMember* person = p->Person(static_cast<int16_t>(slot));
    if (person && person->CompartmentId() == kCompartmentTransporterRoom && person->Post() == kPostTransporter)
      persons[count++] = slot;
  }
  // A copy of the pad from before the beaming; the difference from the counts afterwards is what
  // the pod must hold.
  uint16_t before[kPadCodes];
  for (int item = 0; item < kPadCodes; ++item) before[item] = p->pad_counts[item];
  say_record_text(p->BeamDown(static_cast<int16_t>(location_of(region))));

  DynamicObject* last = nullptr;
  bool changed = false;
  for (int item = 0; item < kPadCodes; ++item) changed |= before[item] != p->pad_counts[item];
  if (changed) {
    last = launch_named(region, &capital_ship(), kCargoPodModel);
    if (last) {
      const int32_t ground = ground_height(point.x, point.y, point.z) + kGroundClearance;
      // The point faced has the pod's own height, so the pod stands level.
      object_place_facing(last, Vec3{point.x, point.y, ground}, Vec3{1000, 0, ground});
      fill_pod(last, before, p->pad_counts);
      object_order_hold(last);
      last->action = kActionBeamDown;
    }
  }
  for (int k = 0; k < count; ++k) {
    const int slot = persons[k];
    const CrewMember* person = p->Person(static_cast<int16_t>(slot));
    // Only those whom BeamDown really posted away get an object; the others are still aboard.
    if (!person || person->Post() != kPostAway) continue;
    last = launch_named(region, &capital_ship(), person_model_name(slot));
    if (!last) continue;
    make_person(last, slot);
    last->action = kActionBeamDown;
    last->cloak_level = -127;  // it materialises
    // Place 0 is left to the cargo pod, which stands on the point itself. The third candidate (k =
    // 2) takes place 3, the start of the second row. A candidate who was not beamed leaves a gap.
    stand_on_grid(last, point, k + 1);
  }
  return last;
}

void transporter_extract(RegionRecord* region) {
  PlayerShip* p = g_player_ship;
  if (!region || !p) return;
  // Visits the region's objects that have a roster slot and a person in the record. The next link
  // is read after the step, so a step must not unlink or free its object.
  auto each_person = [region, p](auto&& step) {
    for (auto* o = region->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->roster_slot >= 0)
        if (CrewMember* person = p->Person(o->roster_slot)) step(o, person);
  };
  // Marks the persons to be fetched before BeamUp runs. Whoever still carries this post afterwards
  // was not taken, which is how the pass below recognises them.
  each_person([](DynamicObject* o, CrewMember* person) {
    if (o->flags & kObjectFlagGoalDropped) person->SetPost(kPostExtract);
  });
  say_record_text(p->BeamUp(static_cast<int16_t>(location_of(region))));
  each_person([](DynamicObject* o, CrewMember* person) {
    // Checked before the post, so an object whose person has no life left is beamed up whatever
    // BeamUp decided.
    if (person->Life() == 0) {
      o->action = kActionBeamUp;
      o->cloak_level = 1;
    } else if (person->Post() == kPostExtract) {
      // Left behind: set down again.
      o->action = kActionBeamDown;
      o->cloak_level = -127;
      // Takes the mark off again, so the person counts as away and can be fetched by a later call.
      person->SetPost(kPostAway);
    } else if (person->Post() != kPostAway) {
      // Reached only by those who were brought back. The two draws are independent, so both bits
      // together come up about once in 200.
      int16_t bits = 0;
      if (crt_rand() % kRadiationOdds == 0) bits |= kCrewRadiated;
      if (crt_rand() % kInfectionOdds == 0) bits |= kCrewInfected;
      person->SetFlags(bits);
      o->action = kActionBeamUp;
      o->cloak_level = 1;
    }
  });
}

void team_deploy(int plan, CraftRecord* craft) {
  PlayerShip* p = g_player_ship;
  if (!craft || !p || !object_in_surface_region(craft)) return;
  RegionRecord* region = craft->region;
  DynamicObject* leader = nullptr;
  int made = 0;
  for (int e = 0; e < kCrewAboardSlots; ++e) {
    const int slot = craft->crew_aboard[e];
    // Skips empty places and numbers outside the roster.
    if (slot == kNoCrew || slot >= kRosterSlots) continue;
    DynamicObject* o = launch_named(region, craft, person_model_name(slot));
    // Without an object the person stays aboard, with place and post unchanged.
    if (!o) continue;
    make_person(o, slot);
    object_order_hold(o);
    o->action = kActionWalkAhead;
    // The place number rises only for objects really made, so the grid has no gaps; the first
    // stands at the craft's own position.
    stand_on_grid(o, craft->position, made++);
    CrewMember* person = p->Person(static_cast<int16_t>(slot));
    if (!person) continue;
    g_team_plan_map[static_cast<size_t>(slot)] = static_cast<uint8_t>(plan);
    // The first object with a person record leads, and each later one is ordered to escort it.
    if (!leader) leader = o;
    else object_order_escort(o, leader);
    // The person leaves the craft's list first; location, post and compartment then follow, so
    // that the record agrees with the object on the ground.
    craft_crew_remove(craft, slot);
    person->SetAwayLocation(static_cast<int16_t>(location_of(region)));
    person->SetPost(kPostAway);
    p->PlacePerson(static_cast<int16_t>(slot), kCompartmentPlanet);
  }
}
