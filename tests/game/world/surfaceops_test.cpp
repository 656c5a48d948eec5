// Surface operations on the starter world's EARTH surface: vehicles and drones set down and
// taken back by a shuttle, the drone's minerals loaded, the transporter beaming people and pad
// cargo down and back up, and an away team stepping out of its craft.
#include <gtest/gtest.h>

#include <array>

#include "ai/ai.h"
#include "ship/databases.h"
#include "transit_fixture.h"
#include "world/craftlaunch.h"
#include "world/surfaceops.h"

namespace {

constexpr int kEarthLocation = 10;  // the id of EARTH, which leads to the surface
constexpr int kMarines[] = {77, 78, 79};

class Surface : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    plans_ = g_team_plan_map;
    surface_ = region_load(region_find("EARTHP"), 1, 1);
  }
  void TearDown() override {
    g_team_plan_map = plans_;
    for (DynamicObject*& d : ship_craft_->drones) d = nullptr;
    StarterRegions::TearDown();
  }
  PlayerShip& record() { return *g_player_ship; }
  CraftRecord* shuttle(int n) { return &g_craft[kShuttleFirst + n]; }
  // Shuttle n flying in the region (the player in it), on the surface at (5000, 0).
  CraftRecord* shuttle_in(RegionRecord* r, int n) {
    flying(r, "SHUTTLE1", Vec3{5000, 0, 0}, kShuttleFirst + n);
    g_current_craft = shuttle(n);
    shuttle(n)->planet_nav_item = item(earth_, "EARTH");
    quiet();
    return shuttle(n);
  }
  // The objects of the region that stand for persons, in list order.
  static std::vector<DynamicObject*> persons_in(RegionRecord* r) {
    std::vector<DynamicObject*> list;
    for (auto* o = r->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->roster_slot >= 0) list.push_back(o);
    return list;
  }
  static DynamicObject* of_class(RegionRecord* r, int type) {
    for (auto* o = r->objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->object_type == type) return o;
    return nullptr;
  }
  // The marines wait on the transporter; the tactical officer runs it with power.
  void marines_on_transporter() {
    for (int slot : kMarines) {
      record().SetPersonPost(static_cast<int16_t>(slot), kPostTransporter);
      record().PlacePerson(static_cast<int16_t>(slot), kCompartmentTransporterRoom);
    }
    record().SetPersonPost(kTacticalOfficer, kPostOnStation);
    record().power[16] = 100;
  }

  RegionRecord* surface_ = nullptr;
  std::array<uint8_t, kTeamPlanSlots> plans_{};
};

// In space neither the vehicle nor the drone is set down; the texts and speakers differ.
TEST_F(Surface, NothingIsSetDownInSpace) {
  CraftRecord* s = shuttle_in(earth_, 0);
  atv_space_deploy(s);
  drone_deploy(s);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_ATV_SPACE_DEPLOY", "", 1000},
                                       {8, "TRANSIT_DRONE_SPACE_DEPLOY", "", 1000}}));
  EXPECT_EQ(record().drones[0].state, kCraftReady);
  EXPECT_EQ(g_craft[kAtvFirst].status, kCraftStatusAboard);
  team_deploy(0, s);
  EXPECT_TRUE(persons_in(earth_).empty());
}

// The drone is set down in front of the shuttle, holding, and taken back; a second drone is
// refused while one is aboard, and a shuttle finds only drones in its own region.
TEST_F(Surface, TheDroneIsSetDownAndTakenBack) {
  CraftRecord* s = shuttle_in(surface_, 0);
  drone_deploy(s);
  DynamicObject* drone = ship_craft_->drones[0];
  ASSERT_NE(drone, nullptr);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_DRONE_DEPLOY1 1 TRANSIT_DRONE_DEPLOY2 SC-1", "", 1000}}));
  EXPECT_EQ(drone->object_type, class_find_by_name("DRONE")->concrete_index);
  EXPECT_TRUE(linked(surface_, drone));
  EXPECT_EQ(drone->action, kActionWalkAhead);
  EXPECT_EQ(drone->order, kOrderHold);
  EXPECT_EQ(record().drones[0].state, kCraftDeployed);
  EXPECT_EQ(record().drones[0].location, kEarthLocation);
  EXPECT_EQ(record().shuttles[0].drone, kNoCarriedCraft);

  quiet();
  drone_deploy(s);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_MISSING_DRONE SC-1", "", 1000}}));

  // Shuttle 2, in space, finds no drone of its region.
  CraftRecord* other = shuttle_in(earth_, 1);
  record().shuttles[1].drone = kNoCarriedCraft;
  drone_retrieve(other, -1);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_DRONE_DISTANT", "", 1000}}));

  g_current_craft = s;
  quiet();
  drone_retrieve(s, -1);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-1 TRANSIT_RETRIEVED_DRONE 1", "", 1000}}));
  EXPECT_EQ(drone->state, kObjectVanished);
  EXPECT_EQ(ship_craft_->drones[0], nullptr);
  EXPECT_EQ(record().drones[0].state, kCraftReady);
  EXPECT_EQ(record().shuttles[0].drone, 0);
  quiet();
  drone_retrieve(s, 2);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-1 TRANSIT_DRONE_DOCK_CONFLICT", "", 1000}}));
}

// A drone that is not ready says why and stays aboard, and so does one that cannot be made.
TEST_F(Surface, ADroneNotReadySaysWhy) {
  CraftRecord* s = shuttle_in(surface_, 0);
  const int d = record().shuttles[0].drone;
  struct Row {
    int16_t state;
    const char* text;
  };
  for (const Row& row : {Row{kCraftDeployed, "TRANSIT_DRONE 1 TRANSIT_DRONE_DEPLOYED"},
                         Row{kCraftDestroyed, "TRANSIT_DRONE 1 TRANSIT_DRONE_DESTROYED"},
                         Row{kCraftOffline, "TRANSIT_DRONE 1 TRANSIT_DRONE_OFFLINE"}}) {
    SCOPED_TRACE(row.text);
    record().drones[d].state = row.state;
    quiet();
    drone_deploy(s);
    EXPECT_EQ(said(), (std::vector<Said>{{0, row.text, "", 1000}}));
    EXPECT_EQ(record().shuttles[0].drone, d);
    EXPECT_EQ(ship_craft_->drones[d], nullptr);
  }
  // A ready drone the factory cannot make (no class has its model) stays aboard, ready.
  record().drones[d].state = kCraftReady;
  ClassName& drone_class = g_class_names[class_find_by_name("DRONE")->concrete_index];
  char* model = drone_class.model_file;
  char other[] = "XDRONE.3DC";
  drone_class.model_file = other;
  quiet();
  drone_deploy(s);
  drone_class.model_file = model;
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_DRONE 1 TRANSIT_LAUNCH_NOT_READY", "", 1000}}));
  EXPECT_EQ(record().drones[d].state, kCraftReady);
  EXPECT_EQ(record().shuttles[0].drone, d);
  EXPECT_EQ(ship_craft_->drones[d], nullptr);
}

// The vehicle leaves a shuttle on the surface when ready and comes back onto it; the texts of
// a vehicle not ready or not aboard start "ATV"; only a recovery that took place is reported.
TEST_F(Surface, TheVehicleLeavesAndComesBack) {
  CraftRecord* s = shuttle_in(surface_, 0);
  record().atvs[0].state = kCraftOffline;
  atv_space_deploy(s);
  record().atvs[0].state = kCraftReady;
  record().shuttles[0].atv = kNoCarriedCraft;
  atv_space_deploy(s);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "ATVTRANSIT_LAUNCH_NOT_READY", "", 1000},
                                       {0, "ATVTRANSIT_NOT_ON_BOARD", "", 1000}}));
  record().shuttles[0].atv = 0;
  quiet();
  atv_space_deploy(s);
  CraftRecord* v = &g_craft[kAtvFirst];
  ASSERT_EQ(v->status, kCraftStatusInFlight);
  EXPECT_TRUE(linked(surface_, v));

  // A full shuttle refuses it: no report of a retrieval.
  record().shuttles[0].cargo[42] = 30000;
  quiet();
  atv_retrieve(s, -1);
  for (const Said& line : said()) EXPECT_EQ(line.text.find("TRANSIT_RETRIEVED_ATV"), std::string::npos);
  EXPECT_EQ(v->status, kCraftStatusInFlight);
  record().shuttles[0].cargo[42] = 0;

  quiet();
  atv_retrieve(s, -1);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-1 TRANSIT_RETRIEVED_ATV 1", "", 1000}}));
  EXPECT_EQ(v->status, kCraftStatusAboard);
  EXPECT_EQ(record().shuttles[0].atv, 0);
  quiet();
  atv_retrieve(s, -1);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC-1 TRANSIT_ATV_DOCK_CONFLICT", "", 1000}}));
  record().shuttles[0].atv = kNoCarriedCraft;
  quiet();
  atv_retrieve(s, 3);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "TRANSIT_ATV_DISTANT", "", 1000}}));
}

// The drone's minerals go unit by unit while they fit; the first that does not stops the
// loading with DYN_AI_FULL, and what moved stays moved. A mineral no item row names stays.
TEST_F(Surface, DroneCargoStopsAtTheFirstUnitThatDoesNotFit) {
  CraftRecord* s = shuttle_in(surface_, 0);
  const int d = record().shuttles[0].drone;
  ASSERT_GE(d, 0);
  DroneRecord& drone = record().drones[d];
  const int w42 = g_items_idx[42].Weight(), w43 = g_items_idx[43].Weight();
  ASSERT_GT(w42, 0);
  ASSERT_GT(w43, 0);
  for (int k = 0; k < kDroneSlots; ++k) {
    drone.minerals[k] = kNoItem;
    drone.amounts[k] = 0;
  }
  drone.minerals[0] = kNoItem;
  drone.amounts[0] = 7;
  drone.minerals[1] = 42;
  drone.amounts[1] = 2;
  drone.minerals[2] = 43;
  drone.amounts[2] = 30000;
  EXPECT_EQ(shuttle_drone_has_cargo(s), 1);
  const int free = record().ShuttleFreeCargo(0);
  ASSERT_GE(free, 2 * w42);
  const int fit = (free - 2 * w42) / w43;
  shuttle_load_drone_cargo(s);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC1: DYN_AI_FULL", "", 1000}}));
  EXPECT_EQ(drone.amounts[0], 7);
  EXPECT_EQ(drone.amounts[1], 0);
  EXPECT_EQ(record().shuttles[0].cargo[42], 2);
  EXPECT_EQ(record().shuttles[0].cargo[43], fit);
  EXPECT_EQ(drone.amounts[2], 30000 - fit);

  // What fits all goes.
  record().shuttles[0].cargo[43] = 0;
  drone.amounts[2] = 1;
  quiet();
  shuttle_load_drone_cargo(s);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "SC1: TRANSIT_DRONE_CARGO_LOADED", "", 1000}}));
  EXPECT_EQ(drone.amounts[2], 0);
  drone.amounts[0] = 0;
  EXPECT_EQ(shuttle_drone_has_cargo(s), 0);
}

// Three persons on the transporter stand at grid places (1, 0), (2, 0) and (0, 1) of three radii
// around the point, on the ground, materialising; the pad's cargo comes down in one pod.
TEST_F(Surface, TheTransporterBeamsPersonsAndCargoDown) {
  marines_on_transporter();
  ASSERT_EQ(record().AddTransporterItems(42, 5), 0);
  ASSERT_EQ(record().AddTransporterItems(60, 2), 0);
  const Vec3 p{100000, 200000, 7};
  DynamicObject* last = transporter_deploy(surface_, p);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "3 PEOPLE DEPLOYED", "", 1000}}));
  const std::vector<DynamicObject*> people = persons_in(surface_);
  ASSERT_EQ(people.size(), 3u);
  EXPECT_EQ(last, people.back());
  const int grid[3][2] = {{1, 0}, {2, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const DynamicObject* o = people[k];
    const int32_t s = 3 * o->radius;
    EXPECT_EQ(o->roster_slot, kMarines[k]);
    EXPECT_EQ(o->position.x, p.x + grid[k][0] * s);
    EXPECT_EQ(o->position.y, p.y + grid[k][1] * s);
    EXPECT_EQ(o->position.z, 45);
    EXPECT_EQ(o->action, kActionBeamDown);
    EXPECT_EQ(o->cloak_level, -127);
    EXPECT_EQ(o->craft_slot, -1);
    EXPECT_EQ(o->dynamic_id, 4105);
    EXPECT_EQ(o->speed, 0);
    EXPECT_EQ(record().Person(static_cast<int16_t>(kMarines[k]))->Post(), kPostAway);
  }
  DynamicObject* pod = of_class(surface_, class_find_by_name("CARGO2")->concrete_index);
  ASSERT_NE(pod, nullptr);
  EXPECT_EQ(pod->position.x, p.x);
  EXPECT_EQ(pod->position.z, 45);
  EXPECT_EQ(pod->order, kOrderHold);
  EXPECT_EQ(pod->action, kActionBeamDown);
  ASSERT_EQ(pod->cargo_count, 2);
  EXPECT_EQ(pod->cargo[0].item, 42);
  EXPECT_EQ(pod->cargo[0].count, 5);
  EXPECT_EQ(pod->cargo[1].item, 60);
  EXPECT_EQ(pod->cargo[1].count, 2);
  EXPECT_EQ(record().TransporterItemCount(42), 0);
}

// A beam-down with an empty pad makes no pod; with nobody and nothing it makes nothing.
TEST_F(Surface, AnEmptyPadMakesNoPod) {
  const int pod_type = class_find_by_name("CARGO2")->concrete_index;
  record().SetPersonPost(kTacticalOfficer, kPostOnStation);
  record().power[16] = 100;
  EXPECT_EQ(transporter_deploy(surface_, Vec3{}), nullptr);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "NOONE READY TO TRANSPORT", "", 1000}}));
  marines_on_transporter();
  EXPECT_NE(transporter_deploy(surface_, Vec3{}), nullptr);
  EXPECT_EQ(of_class(surface_, pod_type), nullptr);
}

// The beam-up takes the persons whose goal was dropped: those taken come up (with the seeded
// radiation and infection draws), one left behind is set down again, a dead one fades, and
// those still at work are left alone.
TEST_F(Surface, TheBeamUpByPersonState) {
  marines_on_transporter();
  transporter_deploy(surface_, Vec3{});
  std::vector<DynamicObject*> people = persons_in(surface_);
  ASSERT_EQ(people.size(), 3u);
  CrewMember* taken = record().Person(kMarines[0]);
  CrewMember* behind = record().Person(kMarines[1]);
  CrewMember* working = record().Person(kMarines[2]);
  people[0]->flags |= kObjectFlagGoalDropped;
  people[1]->flags |= kObjectFlagGoalDropped;
  behind->SetAwayLocation(99);  // elsewhere: the beam misses it
  // A dead person of the region.
  DynamicObject* dead = flying(surface_, "PERSONA", Vec3{});
  dead->roster_slot = 20;
  record().Person(20)->SetLife(0);

  // A seed whose first draw irradiates.
  unsigned seed = 1;
  for (;; ++seed) {
    crt_srand(seed);
    if (crt_rand() % 20 == 0) break;
  }
  crt_srand(seed);
  crt_rand();
  const bool infected = crt_rand() % 10 == 0;
  const int16_t flags = taken->Flags();
  crt_srand(seed);
  quiet();
  transporter_extract(surface_);
  EXPECT_EQ(said(), (std::vector<Said>{{0, "1 PERSON EXTRACTED", "", 1000}}));
  EXPECT_EQ(taken->Flags(), flags | kCrewRadiated | (infected ? kCrewInfected : 0));
  EXPECT_EQ(people[0]->action, kActionBeamUp);
  EXPECT_EQ(people[0]->cloak_level, 1);
  EXPECT_EQ(behind->Post(), kPostAway);
  EXPECT_EQ(people[1]->action, kActionBeamDown);
  EXPECT_EQ(people[1]->cloak_level, -127);
  EXPECT_EQ(working->Post(), kPostAway);
  people[2]->action = kActionHalt;
  EXPECT_EQ(dead->action, kActionBeamUp);
  EXPECT_EQ(dead->cloak_level, 1);
  transporter_extract(surface_);
  EXPECT_EQ(people[2]->action, kActionHalt) << "left alone";
}

// A craft's crew steps out on a grid of (0, 0), (1, 0), (2, 0) three radii from the craft, the
// first leading and the others escorting it, each leaving the crew list for the planet.
TEST_F(Surface, AnAwayTeamStepsOut) {
  CraftRecord* s = shuttle_in(surface_, 2);
  for (uint8_t& e : s->crew_aboard) e = kNoCrew;
  const int slots[] = {9, 17, 57};
  s->crew_aboard[3] = 9;
  s->crew_aboard[10] = 17;
  s->crew_aboard[40] = 57;
  s->crew_aboard[50] = 240;  // no roster slot: skipped
  team_deploy(5, s);
  ASSERT_EQ(persons_in(surface_).size(), 3u);
  // In the order they stepped out.
  std::vector<DynamicObject*> team;
  for (int slot : slots)
    for (DynamicObject* o : persons_in(surface_))
      if (o->roster_slot == slot) team.push_back(o);
  ASSERT_EQ(team.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const DynamicObject* o = team[n];
    const int32_t r = 3 * o->radius;
    EXPECT_EQ(o->roster_slot, slots[n]);
    EXPECT_EQ(o->position.x, s->position.x + n * r);
    EXPECT_EQ(o->position.y, s->position.y);
    EXPECT_EQ(o->position.z, 45);
    EXPECT_EQ(g_team_plan_map[static_cast<size_t>(slots[n])], 5);
    const CrewMember* person = record().Person(static_cast<int16_t>(slots[n]));
    EXPECT_EQ(person->Post(), kPostAway);
    EXPECT_EQ(person->AwayLocation(), kEarthLocation);
    EXPECT_EQ(person->CompartmentId(), kCompartmentPlanet);
    if (n == 0) {
      EXPECT_EQ(o->order, kOrderHold);
      EXPECT_EQ(o->action, kActionWalkAhead);
    } else {
      EXPECT_EQ(o->order, kOrderEscort);
      EXPECT_EQ(o->leader, team[0]);
    }
  }
  EXPECT_EQ(team[0]->dynamic_id, 4104);
  for (uint8_t e : s->crew_aboard) EXPECT_TRUE(e == kNoCrew || e == 240);
}

// Crew moves between a shuttle and its vehicle pass the record's answer back.
TEST_F(Surface, CrewMovesBetweenShuttleAndVehicle) {
  CraftRecord* s = shuttle_in(surface_, 0);
  const int16_t slot = kFirstFlightEngineer;
  record().SetPersonPost(slot, kPostShuttle);
  record().PlacePerson(slot, kCompartmentShuttleFirst);
  EXPECT_EQ(shuttle_crew_from_atv(s, slot), 0) << "not in the vehicle";
  EXPECT_EQ(shuttle_crew_to_atv(s, slot), 1);
  EXPECT_EQ(record().Person(slot)->CompartmentId(), kCompartmentAtvFirst + record().shuttles[0].atv);
  EXPECT_EQ(shuttle_crew_from_atv(s, slot), 1);
  EXPECT_EQ(record().Person(slot)->CompartmentId(), kCompartmentShuttleFirst);
}

}  // namespace
