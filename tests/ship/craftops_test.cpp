// The shuttles, their vehicles and drones, and the transporter: launch and docking in the
// shuttle bay, losses and damage, teams and craft at a location, crew moves, cargo weights,
// the transporter's beam and the texts of the screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engineering_fixture.h"

namespace {

// Two numberings are in use. The shuttle bay, transporter and tactical computer numbers are system
// ids for SetCondition; launch control and transporter power index the ship's power array. The
// transporter thus has 6 for its condition and 16 for its power, and the two must not be mixed.
constexpr int16_t kShuttleBay = 46;
constexpr int16_t kTransporter = 6;
constexpr int16_t kTacticalComputer = 12;
constexpr int16_t kLaunchControl = 14;
constexpr int16_t kTransporterPower = 16;
constexpr int16_t kEarth = 10;  // NAVDATA id
constexpr int16_t kMars = 20;
constexpr int16_t kHeavyItem = 133;  // weight 250

// The helpers are public because the lambdas in the test tables reach them through a Craft&, which
// a derived test class may not do with protected members.
class Craft : public ShipWorld {
 public:
  void TearDown() override {
    // The tick phase is a global that the repair test changes; left alone it would shift the ready
    // times of later tests.
    g_tick_phase = 0;
    ShipWorld::TearDown();
  }

  ShuttleRecord& Shuttle(int n) { return ship->shuttles[n]; }
  ShipNode* Bay() { return Room(kCompartmentShuttleLaunchBay); }
  // Cabins and vehicle interiors are numbered in a row, so the craft's index is added to the first
  // compartment. Indexes count from 0, while the screen texts count from 1.
  ShipNode* Cabin(int n) { return Room(static_cast<int16_t>(kCompartmentShuttleFirst + n)); }
  ShipNode* Vehicle(int n) { return Room(static_cast<int16_t>(kCompartmentAtvFirst + n)); }

  // Looks in one direction only, from a to b. A link between two rooms is two entries, so tests
  // that care ask both ways.
  static bool Linked(ShipNode* a, ShipNode* b) {
    for (ShipNode* n : a->Neighbours())
      if (n == b) return true;
    return false;
  }
  // Counts the entries instead of stopping at the first, so that a link made twice shows as 2.
  static int Links(ShipNode* a, ShipNode* b) {
    int k = 0;
    for (ShipNode* n : a->Neighbours()) k += n == b;
    return k;
  }
  // Counts how many of a craft's own systems the node lists, comparing addresses and not ids. A
  // docked shuttle gives 12 in the bay, a docked vehicle 14, and a system listed twice would raise
  // the count.
  template <size_t N>
  static int Holds(ShipNode* node, const ShipSystem (&systems)[N]) {
    int k = 0;
    for (ShipSystem* s : node->Systems())
      for (const ShipSystem& own : systems) k += s == &own;
    return k;
  }

  // A person of the ship on a post, inside a compartment.
  void Put(int16_t slot, int16_t post, int16_t room) {
    ship->SetPersonPost(slot, post);
    ship->PlacePerson(slot, room);
  }
};

// ---- Launch and docking ----

TEST_F(Craft, AShuttleLaunchesWithOneOfItsCrewAboard) {
  // Being assigned is not enough: with three people on the shuttle's post but in the medibay the
  // launch is still refused. The crew lookup counts from 0, so place 2 is the third of them, slot
  // 59.
  EXPECT_STREQ(ship->LaunchShuttle(0), "SHUTTLE 1 HAS NO CREW ON BOARD");
  for (int16_t slot : {57, 58, 59}) Put(slot, kPostShuttle, kCompartmentMedibay);
  EXPECT_STREQ(ship->LaunchShuttle(0), "SHUTTLE 1 HAS NO CREW ON BOARD");
  EXPECT_EQ(ship->FindShuttleCrew(0, 2), 59);
  EXPECT_EQ(Shuttle(0).state, kCraftReady);

  // One person inside is enough. The launch takes the post from the two left behind, so the lookup
  // finds no second crew member afterwards.
  ship->PlacePerson(58, kCompartmentShuttleFirst);
  ASSERT_EQ(ship->LaunchShuttle(0), nullptr);
  EXPECT_EQ(Shuttle(0).state, kCraftDeployed);
  EXPECT_EQ(ship->PersonPost(58), kPostShuttle);
  EXPECT_NE(ship->PersonPost(57), kPostShuttle);
  EXPECT_NE(ship->PersonPost(59), kPostShuttle);
  EXPECT_EQ(ship->FindShuttleCrew(0, 1), kNoPerson);
  EXPECT_FALSE(Linked(Bay(), Cabin(0)));
  EXPECT_FALSE(Linked(Cabin(0), Bay()));
  // The carried vehicle leaves with its shuttle, links and systems included, while the next
  // shuttle's vehicle keeps its 14 systems in the bay.
  EXPECT_FALSE(Linked(Bay(), Vehicle(0)));
  EXPECT_EQ(Holds(Bay(), Shuttle(0).systems), 0);
  EXPECT_EQ(Holds(Bay(), ship->atvs[0].systems), 0);
  EXPECT_EQ(Holds(Bay(), ship->atvs[1].systems), 14);
  EXPECT_EQ(Posted(251, kTacticalOfficer), 1);

  // The tactical officer off station does not report.
  ship->SendOffDuty(kTacticalOfficer);
  Put(60, kPostShuttle + 1, kCompartmentShuttleFirst + 1);
  ASSERT_EQ(ship->LaunchShuttle(1), nullptr);
  // Still the one report of the first launch; the second succeeded without adding any.
  EXPECT_EQ(Posts(), 1);

  // A hijacker inside is crew enough.
  ship->AddIntruder(kCompartmentShuttleFirst + 2);
  EXPECT_EQ(ship->LaunchShuttle(2), nullptr);
}

TEST_F(Craft, ShuttleLaunchFailures) {
  struct Row {
    const char* why;
    std::function<void(Craft&)> set;
    const char* text;
  };
  // Makes a setter for shuttle 1's state, so that the table can list plain state numbers. Some
  // states share a text: 3 and 13 read as destroyed, 14 and 15 as not aboard.
  auto state = [](int16_t s) { return [s](Craft& t) { t.Shuttle(0).state = s; }; };
  const Row rows[] = {
      {"destroyed", state(3), "SHUTTLE 1 IS DESTROYED"},
      {"readying", state(7), "SHUTTLE 1 IS STILL READYING"},
      {"under repair", state(8), "SHUTTLE 1 IS UNDER REPAIR"},
      {"offline", state(9), "SHUTTLE 1 IS OFFLINE"},
      {"deployed", state(10), "SHUTTLE 1 IS ALREADY DEPLOYED"},
      {"lost with its crew", state(13), "SHUTTLE 1 IS DESTROYED"},
      {"left behind", state(14), "SHUTTLE 1 IS NOT ABOARD"},
      {"refitting", state(15), "SHUTTLE 1 IS NOT ABOARD"},
      {"stolen", state(16), "SHUTTLE 1 IS STOLEN"},
      {"no launch control", [](Craft& t) { t.ship->power[kLaunchControl] = 0; }, "LAUNCH CONTROL NEEDS POWER"},
      {"bay destroyed", [](Craft& t) { t.SetCondition(kShuttleBay, 14); }, "SHUTTLE LAUNCH BAY IS DESTROYED"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewShip();
    // With a crew member aboard, the row's own condition is the only thing that can stop the
    // launch.
    Put(57, kPostShuttle, kCompartmentShuttleFirst);
    row.set(*this);
    // Taken after the row's change, so the check covers only what the refused launch did. It must
    // leave state and links alone and post no report.
    const int16_t before = Shuttle(0).state;
    EXPECT_STREQ(ship->LaunchShuttle(0), row.text);
    EXPECT_EQ(Shuttle(0).state, before);
    EXPECT_TRUE(Linked(Bay(), Cabin(0)));
    EXPECT_EQ(Posts(), 0);
  }
  // The ship is still the last row's, with its bay destroyed, yet the text is about the shuttle:
  // the index is checked before the bay.
  EXPECT_STREQ(ship->LaunchShuttle(99), "SHUTTLE 100 IS NOT ABOARD");
}

// Docking puts the shuttle and its vehicle back into the bay; a destroyed vehicle is dropped.
TEST_F(Craft, DockingDropsADestroyedVehicle) {
  for (int n : {0, 1}) {
    Put(static_cast<int16_t>(57 + n), static_cast<int16_t>(kPostShuttle + n),
        static_cast<int16_t>(kCompartmentShuttleFirst + n));
    ASSERT_EQ(ship->LaunchShuttle(static_cast<int16_t>(n)), nullptr);
  }
  // The second vehicle is lost while its shuttle is out. The commands are cleared next so that the
  // launch reports don't count among those of the docking.
  ship->atvs[1].state = kCraftDestroyed;
  ship->command_list->Clear();
  ASSERT_EQ(ship->RecoverShuttle(0), nullptr);
  ASSERT_EQ(ship->RecoverShuttle(1), nullptr);
  EXPECT_EQ(Shuttle(0).state, kCraftReady);
  EXPECT_EQ(Shuttle(0).atv, 0);
  EXPECT_EQ(Shuttle(1).atv, kNoCarriedCraft);
  // Exactly one entry each way: docking has to restore what the launch removed without doubling
  // it.
  EXPECT_EQ(Links(Bay(), Cabin(0)), 1);
  EXPECT_EQ(Links(Cabin(0), Bay()), 1);
  EXPECT_TRUE(Linked(Bay(), Vehicle(0)));
  EXPECT_FALSE(Linked(Bay(), Vehicle(1)));
  EXPECT_EQ(Holds(Bay(), Shuttle(0).systems), 12);
  EXPECT_EQ(Holds(Bay(), ship->atvs[0].systems), 14);
  EXPECT_EQ(Holds(Bay(), ship->atvs[1].systems), 0);
  EXPECT_EQ(Posted(259, kTacticalOfficer), 1);
  EXPECT_EQ(Posted(260, kTacticalOfficer), 1);

  // Power is put back before the bay is destroyed, so each refusal has a single cause. Neither
  // adds a report, which leaves the two from the dockings.
  ship->power[kLaunchControl] = 0;
  EXPECT_STREQ(ship->RecoverShuttle(2), "LAUNCH CONTROL NEEDS POWER");
  ship->power[kLaunchControl] = 1;
  SetCondition(kShuttleBay, 10);
  EXPECT_STREQ(ship->RecoverShuttle(2), "SHUTTLE LAUNCH BAY IS DESTROYED");
  EXPECT_EQ(Posts(), 2);
}

// The bay's links and systems come back once, and not at all with the bay destroyed.
TEST_F(Craft, CraftAreLinkedToTheBayOnce) {
  // On a new ship these craft are already in the bay, so each call repeats a link that exists and
  // must add nothing.
  ship->LinkShuttleToBay(0);
  ship->LinkAtvToBay(0);
  ship->DockAtv(0);
  EXPECT_EQ(Links(Bay(), Cabin(0)), 1);
  EXPECT_EQ(Links(Vehicle(0), Bay()), 1);
  EXPECT_EQ(Holds(Bay(), Shuttle(0).systems), 12);
  EXPECT_EQ(Holds(Bay(), ship->atvs[0].systems), 14);

  ship->DestroyAtv(2);
  EXPECT_FALSE(Linked(Bay(), Vehicle(2)));
  SetCondition(kShuttleBay, 14);
  ship->LinkAtvToBay(2);
  EXPECT_FALSE(Linked(Bay(), Vehicle(2)));
  // DockAtv goes further than LinkAtvToBay: it makes the link even with the bay at 14, and turns
  // the destroyed vehicle back to ready.
  ship->DockAtv(2);
  EXPECT_TRUE(Linked(Bay(), Vehicle(2)));
  EXPECT_EQ(ship->atvs[2].state, kCraftReady);
  ship->drones[1].state = kCraftDestroyed;
  ship->SetDroneReady(1);
  EXPECT_EQ(ship->drones[1].state, kCraftReady);
}

// ---- Losses and damage ----

TEST_F(Craft, DestructionKillsTheOccupantsAndTheVehicle) {
  // One person each in the cabin, in the carried vehicle and in the bay next to them. The first
  // two die with the shuttle, the third only stands in a neighbouring room.
  Put(57, kPostShuttle, kCompartmentShuttleFirst);
  Put(58, kPostAtv, kCompartmentAtvFirst);
  Put(59, kPostOnStation, kCompartmentShuttleLaunchBay);
  ship->DestroyShuttle(0);
  EXPECT_TRUE(ship->Person(57)->IsDead());
  EXPECT_TRUE(ship->Person(58)->IsDead());
  EXPECT_FALSE(ship->Person(59)->IsDead()) << "the killing does not spread";
  EXPECT_EQ(Shuttle(0).state, kCraftDestroyed);
  EXPECT_EQ(ship->atvs[0].state, kCraftDestroyed);
  EXPECT_EQ(ship->drones[0].state, kCraftDestroyed);
  EXPECT_EQ(Shuttle(0).atv, kNoCarriedCraft);
  EXPECT_EQ(Shuttle(0).drone, kNoCarriedCraft);
  EXPECT_FALSE(Linked(Bay(), Cabin(0)));
  EXPECT_FALSE(Linked(Bay(), Vehicle(0)));
  EXPECT_EQ(Holds(Bay(), Shuttle(0).systems), 0);
  EXPECT_EQ(Holds(Bay(), ship->atvs[0].systems), 0);
  EXPECT_EQ(Posted(263, kTacticalOfficer), 1);

  // A vehicle on its own: only its record and occupants; a deployed carrier keeps its links.
  Put(60, kPostAtv + 3, kCompartmentAtvFirst + 3);
  // Vehicle and carrier are separated by hand first, so no shuttle is involved in this loss.
  ship->atvs[3].state = kCraftDeployed;
  Shuttle(3).atv = kNoCarriedCraft;
  ship->DestroyAtv(3);
  EXPECT_TRUE(ship->Person(60)->IsDead());
  EXPECT_EQ(ship->atvs[3].state, kCraftDestroyed);
  // Only the state is changed, without a launch, so the bay still has its links. The carrier
  // forgets the vehicle, but the links are taken away only when the carrier is aboard, as with
  // vehicle 3 in the test above.
  Shuttle(1).state = kCraftDeployed;
  ship->DestroyAtv(1);
  EXPECT_EQ(Shuttle(1).atv, kNoCarriedCraft);
  EXPECT_TRUE(Linked(Bay(), Vehicle(1)));
}

// A hit on the shuttle's hull hurts the people inside, loses cargo and damages the vehicle
// and drone it carries; the vehicle's amount is drawn before its system.
TEST_F(Craft, HullDamageReachesCargoVehicleAndDrone) {
  for (int16_t slot = 57; slot < 66; ++slot) Put(slot, kPostShuttle, kCompartmentShuttleFirst);
  // Only a positive count can shrink; zero and negative counts must come through unchanged.
  Shuttle(0).cargo[26] = 100;
  Shuttle(0).cargo[27] = 0;
  Shuttle(0).cargo[28] = -5;
  DroneRecord& drone = ship->drones[0];
  drone.minerals[0] = 50;
  drone.amounts[0] = 400;
  drone.minerals[1] = kNoItem;
  drone.amounts[1] = 300;

  // Where the draws stand after the hull's own damage and the injuries.
  const uint32_t seed = 2024;
  // Plays the same draws ahead of the real hit. The hull is a copy, so its damage uses up random
  // numbers without touching the ship, and one draw follows for each of the nine people. Any
  // change in the number or order of draws in the damage code breaks the values predicted here.
  crt_srand(seed);
  {
    ShipSystem hull = Shuttle(0).systems[kShuttleHull];
    hull.Damage(60);
    for (int k = 0; k < 9; ++k) crt_rand();  // one per person inside
  }
  // crt_rand gives 0 to 32767, so this is 0 to 19 and the cargo loses 20 to 39 percent. The
  // vehicle's amount comes out as 1 to 60 and its system as 0 to 13.
  const int cargo_draw = crt_rand() * 20 / 32768;
  const int first = crt_rand(), second = crt_rand();
  const int amount = first * 60 / 32768 + 1;
  const int system = second * 14 / 32768;
  ASSERT_NE(system, first * 14 / 32768) << "a seed where the order shows";

  crt_srand(seed);
  ship->DamageShuttleSystem(0, kShuttleHull, 60);
  EXPECT_EQ(Shuttle(0).systems[kShuttleHull].Condition(), 40);
  int hurt = 0;
  for (int16_t slot = 57; slot < 66; ++slot) hurt += ship->Person(slot)->Life() < 100;
  // Injury is a matter of chance for each person, so with this seed some of the nine are hurt, but
  // not all.
  EXPECT_GT(hurt, 0);
  EXPECT_LT(hurt, 9);
  EXPECT_EQ(Shuttle(0).cargo[26], 100 - (20 + cargo_draw));
  EXPECT_EQ(Shuttle(0).cargo[27], 0);
  EXPECT_EQ(Shuttle(0).cargo[28], -5);
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(ship->atvs[0].systems[i].Condition(), i == system ? 100 - amount : 100) << i;
  // The drone's loss lies in the same 20 to 39 percent: of 400 that is 80 to 156, leaving 244 to
  // 320.
  EXPECT_GE(drone.amounts[0], 400 - 400 * 39 / 100);
  EXPECT_LE(drone.amounts[0], 400 - 400 * 20 / 100);
  EXPECT_EQ(drone.minerals[0], 50);
  EXPECT_EQ(drone.amounts[1], 300) << "a slot without a mineral";

  // Another system: only itself; a destroyed drone keeps what it holds.
  NewShip();
  Shuttle(1).cargo[26] = 100;
  ship->drones[1].state = kCraftDestroyed;
  ship->drones[1].minerals[0] = 50;
  ship->drones[1].amounts[0] = 400;
  ship->DamageShuttleSystem(1, 4, 60);
  EXPECT_EQ(Shuttle(1).systems[4].Condition(), 40);
  EXPECT_EQ(Shuttle(1).cargo[26], 100);
  ship->DamageShuttleSystem(1, kShuttleHull, 60);
  EXPECT_EQ(ship->drones[1].amounts[0], 400);
  EXPECT_LT(Shuttle(1).cargo[26], 100);
  // System 12 is one past the shuttle's twelve, and there is no shuttle with index 4. Nothing is
  // checked afterwards; the calls only have to return.
  ship->DamageShuttleSystem(1, 12, 60);
  ship->DamageShuttleSystem(4, kShuttleHull, 60);
}

TEST_F(Craft, VehicleHullDamageAndDrones) {
  for (int16_t slot = 57; slot < 61; ++slot) Put(slot, kPostAtv + 2, kCompartmentAtvFirst + 2);
  ship->atvs[2].cargo[26] = 100;
  // More damage than the system has left stops at 0. The cargo loss here is higher than for the
  // shuttle, 33 to 65 percent.
  ship->DamageAtvSystem(2, 13, 250);
  EXPECT_EQ(ship->atvs[2].systems[13].Condition(), 0);
  EXPECT_LE(ship->atvs[2].cargo[26], 100 - 33);
  EXPECT_GE(ship->atvs[2].cargo[26], 100 - 65);
  ship->DamageAtvSystem(2, 14, 10);

  // A drone loses condition until a hit would leave 14 or less; then it is lost and dropped.
  ship->DamageDrone(1, 50);
  // From 100 the hits leave 50, then 15, which is just enough. One more point would make 14, so
  // the drone is destroyed and its shuttle no longer carries it.
  EXPECT_EQ(ship->drones[1].condition, 50);
  ship->DamageDrone(1, 35);
  EXPECT_EQ(ship->drones[1].condition, 15);
  EXPECT_EQ(ship->drones[1].state, kCraftReady);
  ship->DamageDrone(1, 1);
  EXPECT_EQ(ship->drones[1].state, kCraftDestroyed);
  EXPECT_EQ(Shuttle(1).drone, kNoCarriedCraft);
  ship->DamageDrone(2, 300);
  EXPECT_EQ(ship->drones[2].state, kCraftDestroyed);
  EXPECT_EQ(ship->drones[2].condition, 100) << "a destroying hit leaves the condition";
}

// ---- Teams, vehicles and drones at a location ----

TEST_F(Craft, TeamsGoDownAndComeBack) {
  Put(57, kPostShuttle + 1, kCompartmentShuttleFirst + 1);
  Put(58, kPostShuttle + 1, kCompartmentShuttleFirst + 1);
  // Only the low byte of the order becomes the mission: 0x0105 gives 5.
  Shuttle(1).order = 0x0105;
  ship->DeployShuttleTeam(1, kEarth);
  for (int16_t slot : {57, 58}) {
    const CrewMember* p = ship->Person(slot);
    EXPECT_EQ(p->CompartmentId(), kCompartmentPlanet);
    EXPECT_EQ(p->Post(), kPostAway);
    EXPECT_EQ(p->AwayLocation(), kEarth);
    EXPECT_EQ(p->AwayMission(), 5);
  }
  EXPECT_EQ(Cabin(1)->Occupants().Count(), 0);

  // Back: those of the shuttle at that location.
  ship->SetPersonPost(57, kPostShuttle + 1);
  ship->SetPersonPost(58, kPostShuttle + 1);
  ship->Person(58)->SetAwayLocation(kMars);
  ship->RecoverShuttleTeam(1, kEarth);
  EXPECT_EQ(ship->Person(57)->CompartmentId(), kCompartmentShuttleFirst + 1);
  EXPECT_EQ(ship->Person(58)->CompartmentId(), kCompartmentPlanet);

  // A vehicle's crew: those inside go out at its location, the others go off duty.
  Put(59, kPostAtv + 3, kCompartmentAtvFirst + 3);
  Put(60, kPostAtv + 3, kCompartmentShuttleLaunchBay);
  // No location is passed for a vehicle's team; it comes from the vehicle's record, so it must be
  // set before the team goes out.
  ship->atvs[3].location = kMars;
  ship->atvs[3].order = 2;
  ship->DeployAtvTeam(3);
  EXPECT_EQ(ship->Person(59)->CompartmentId(), kCompartmentPlanet);
  EXPECT_EQ(ship->Person(59)->AwayLocation(), kMars);
  EXPECT_EQ(ship->Person(59)->AwayMission(), 2);
  EXPECT_EQ(ship->PersonPost(60), kPostOffDuty);
  ship->SetPersonPost(59, kPostAtv + 3);
  // The vehicle's crew is at Mars, so a recovery at Earth moves nobody.
  ship->RecoverAtvTeam(3, kEarth);
  EXPECT_EQ(ship->Person(59)->CompartmentId(), kCompartmentPlanet);
  ship->RecoverAtvTeam(3, kMars);
  EXPECT_EQ(ship->Person(59)->CompartmentId(), kCompartmentAtvFirst + 3);
}

TEST_F(Craft, VehiclesAndDronesGoDownAndAreLoadedAgain) {
  ship->DeployAtv(2, kEarth);
  ship->DeployDrone(2, kEarth);
  EXPECT_EQ(ship->atvs[2].state, kCraftDeployed);
  EXPECT_EQ(ship->atvs[2].location, kEarth);
  EXPECT_EQ(ship->drones[2].state, kCraftDeployed);
  EXPECT_EQ(ship->drones[2].location, kEarth);
  EXPECT_EQ(Shuttle(2).atv, kNoCarriedCraft);
  EXPECT_EQ(Shuttle(2).drone, kNoCarriedCraft);
  ship->DeployAtv(2, kMars);  // nothing left to set down
  EXPECT_EQ(ship->atvs[2].location, kEarth);

  // The first argument is the vehicle or drone, the second the shuttle. Here 0 means loaded and 1
  // refused, the reverse of the crew moves, where 1 means moved.
  EXPECT_EQ(ship->LoadAtvOnShuttle(2, 1), 1) << "shuttle 2 carries one";
  EXPECT_EQ(ship->LoadAtvOnShuttle(1, 2), 1) << "vehicle 2 is not deployed";
  EXPECT_EQ(ship->LoadAtvOnShuttle(2, 2), 0);
  EXPECT_EQ(ship->atvs[2].state, kCraftReady);
  EXPECT_EQ(Shuttle(2).atv, 2);
  EXPECT_EQ(ship->LoadDroneOnShuttle(2, 2), 0);
  EXPECT_EQ(ship->drones[2].state, kCraftReady);
  // Loading also clears the drone's location. The same call again is refused, since the drone is
  // no longer deployed.
  EXPECT_EQ(ship->drones[2].location, 0);
  EXPECT_EQ(ship->LoadDroneOnShuttle(2, 2), 1);
  EXPECT_EQ(ship->LoadAtvOnShuttle(99, 2), 1);
  EXPECT_EQ(ship->LoadDroneOnShuttle(2, -1), 1);

  ship->SetDroneLocation(3, kMars);
  EXPECT_EQ(ship->drones[3].location, kMars);
  ship->ClearDroneLocation(3);
  EXPECT_EQ(ship->drones[3].location, 0);
}

// Free cargo counts 32-bit weights and stays negative for any overload, which refuses both a
// vehicle and a drone.
TEST_F(Craft, AnOverloadedShuttleRefusesVehicleAndDrone) {
  // A shuttle holds 2000; its vehicle takes 400 and its drone 150. With both set down the full
  // 2000 is free again.
  EXPECT_EQ(ship->ShuttleFreeCargo(0), 2000 - 400 - 150);
  EXPECT_EQ(ship->AtvFreeCargo(0), 500);
  ship->DeployAtv(0, kEarth);
  ship->DeployDrone(0, kEarth);
  EXPECT_EQ(ship->ShuttleFreeCargo(0), 2000);
  // Three items of 250 weigh 750 against the vehicle's 500, so its free space is -250 and not 0.
  ship->atvs[0].cargo[kHeavyItem] = 3;
  EXPECT_EQ(ship->AtvFreeCargo(0), 500 - 750);

  struct Row {
    int16_t count;
    int16_t free;
  };
  // 166 x 250 = 41500 would wrap to a positive 16-bit free space.
  const Row rows[] = {{7, 250}, {8, 0}, {9, -250}, {166, -32768}, {32767, -32768}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    Shuttle(0).cargo[kHeavyItem] = row.count;
    EXPECT_EQ(ship->ShuttleFreeCargo(0), row.free);
    EXPECT_EQ(ship->LoadAtvOnShuttle(0, 0), 1);
    // The drone needs 150, so it fits only in the first row, with 250 free. It is set down again
    // afterwards so that the next row starts with a deployed drone.
    EXPECT_EQ(ship->LoadDroneOnShuttle(0, 0), row.free >= 150 ? 0 : 1);
    ship->DeployDrone(0, kEarth);
  }
  EXPECT_EQ(ship->ShuttleFreeCargo(7), 0);
  EXPECT_EQ(ship->AtvFreeCargo(-1), 0);
}

// ---- Crew moves ----

TEST_F(Craft, AVehicleTakesFourAndAShuttleTwenty) {
  for (int16_t slot = 57; slot < 62; ++slot) Put(slot, kPostShuttle + 1, kCompartmentShuttleFirst + 1);
  for (int16_t slot = 57; slot < 61; ++slot) EXPECT_EQ(ship->MoveCrewToAtv(slot, 1), 1) << slot;
  EXPECT_EQ(ship->MoveCrewToAtv(61, 1), 0) << "a fifth";
  EXPECT_EQ(ship->Person(61)->CompartmentId(), kCompartmentShuttleFirst + 1);
  EXPECT_EQ(ship->Person(57)->CompartmentId(), kCompartmentAtvFirst + 1);
  EXPECT_EQ(ship->PersonPost(57), kPostAtv + 1);
  EXPECT_EQ(Vehicle(1)->Occupants().Count(), 4);

  // Back into the shuttle, post and all; not from outside the vehicle.
  EXPECT_EQ(ship->MoveCrewToShuttle(57, 1), 1);
  EXPECT_EQ(ship->Person(57)->CompartmentId(), kCompartmentShuttleFirst + 1);
  EXPECT_EQ(ship->PersonPost(57), kPostShuttle + 1);
  EXPECT_EQ(ship->MoveCrewToShuttle(57, 1), 0);
  // A person on another post moves without changing it.
  Put(62, kPostOnStation, kCompartmentShuttleFirst + 1);
  EXPECT_EQ(ship->MoveCrewToAtv(62, 1), 1);
  EXPECT_EQ(ship->PersonPost(62), kPostOnStation);

  // Twenty assigned to the shuttle: nobody more comes in from the vehicle.
  for (int16_t slot = 63; slot < 63 + 18; ++slot) ship->SetPersonPost(slot, kPostShuttle + 1);
  ASSERT_NE(ship->FindShuttleCrew(1, 19), kNoPerson);
  EXPECT_EQ(ship->MoveCrewToShuttle(58, 1), 0);

  // No vehicle aboard, or no such person or shuttle: refused.
  Shuttle(1).atv = kNoCarriedCraft;
  EXPECT_EQ(ship->MoveCrewToAtv(61, 1), 0);
  EXPECT_EQ(ship->MoveCrewToAtv(237, 0), 0);
  EXPECT_EQ(ship->MoveCrewToShuttle(255, 0), 0);
  EXPECT_EQ(ship->MoveCrewToAtv(61, 4), 0);
}

TEST_F(Craft, CrewLookups) {
  Put(60, kPostTransporter, kCompartmentTransporterRoom);
  ship->SetPersonPost(61, kPostTransporter);  // its earlier post counts too
  // The move gives a new post but keeps the last one as the earlier post, and the lookup accepts
  // either.
  ship->Person(61)->MoveTo(kPostOnStation, kCompartmentMedibay);
  EXPECT_EQ(ship->FindTransporterCrew(0), 60);
  EXPECT_EQ(ship->FindTransporterCrew(1), 61);
  EXPECT_EQ(ship->FindTransporterCrew(2), kNoPerson);
  // An intruder inside counts as the vehicle's crew without having its post. Indexes outside the
  // craft give kNoPerson.
  const int16_t intruder = ship->AddIntruder(kCompartmentAtvFirst + 1);
  EXPECT_EQ(ship->FindAtvCrew(1, 0), intruder);
  EXPECT_EQ(ship->FindAtvCrew(0, 0), kNoPerson);
  EXPECT_EQ(ship->FindAtvCrew(4, 0), kNoPerson);
  EXPECT_EQ(ship->FindShuttleCrew(-1, 0), kNoPerson);
}

// ---- The transporter ----

TEST_F(Craft, TheTransporterNeedsItsOfficerPowerAndComputer) {
  // The second row breaks everything at once to show that the officer is checked first.
  struct Row {
    const char* why;
    std::function<void(Craft&)> set;
    const char* text;
  };
  const Row rows[] = {
      {"officer off station", [](Craft& t) { t.ship->SendOffDuty(kTacticalOfficer); },
       "TACTICAL OFFICER NOT ON-STATION"},
      {"officer dead, and everything else wrong",
       [](Craft& t) {
         t.ship->KillPerson(kTacticalOfficer);
         t.SetCondition(kTransporter, 0);
         t.ship->power[kTransporterPower] = 0;
       },
       "TACTICAL OFFICER NOT ON-STATION"},
      {"transporter destroyed", [](Craft& t) { t.SetCondition(kTransporter, 14); }, "TRANSPORTER IS DESTROYED"},
      {"power below the minimum", [](Craft& t) { t.ship->power[kTransporterPower] = 4; }, "TRANSPORTER NEEDS POWER"},
      {"computer destroyed", [](Craft& t) { t.SetCondition(kTacticalComputer, 14); }, "TACTICAL COMPUTER IS DESTROYED"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewShip();
    // Somebody stands ready on the pad, so a refusal can't come from having nobody to move. The
    // pad count of 7 is a marker: a refused beam must not clear it.
    Put(60, kPostTransporter, kCompartmentTransporterRoom);
    ship->pad_counts[5] = 7;
    row.set(*this);
    EXPECT_STREQ(ship->BeamDown(kEarth), row.text);
    EXPECT_STREQ(ship->BeamUp(kEarth), row.text);
    EXPECT_EQ(ship->Person(60)->CompartmentId(), kCompartmentTransporterRoom);
    EXPECT_EQ(ship->pad_counts[5], 7);
  }
  // At the minimum it works.
  ship->power[kTransporterPower] = 5;
  SetCondition(kTacticalComputer, 15);
  EXPECT_STREQ(ship->BeamDown(kEarth), "1 PERSON DEPLOYED");
}

// Above condition 25 everyone arrives and nothing is drawn; at 25 or below each person
// survives with a draw of 9 in 10.
TEST_F(Craft, TheBeamKillsOnlyWhenTheTransporterIsWeak) {
  std::vector<int16_t> team;  // medics and marines
  for (int16_t slot = kFirstMedic; slot < kFirstMarine + kMarines; ++slot) team.push_back(slot);
  for (int condition : {26, 25, 15}) {
    SCOPED_TRACE(condition);
    NewShip();
    for (int16_t slot : team) Put(slot, kPostTransporter, kCompartmentTransporterRoom);
    // Has the transporter post but stands on the bridge, so he must be neither moved nor counted,
    // and no random number may be drawn for him.
    Put(17, kPostTransporter, kCompartmentBridge);  // not on the pad
    for (int code = 0; code < kPadCodes; ++code) ship->pad_counts[code] = 1;
    ship->pad_space = 100;
    SetCondition(kTransporter, condition);
    const uint32_t seed = 100u + static_cast<uint32_t>(condition);
    // Counts the expected deaths from the same seed. A draw of 0 to 3276 gives 0 after scaling and
    // kills, about one in ten. The next number is kept: if the beam draws once too often or too
    // seldom, the number after it won't match.
    crt_srand(seed);
    int expected_dead = 0;
    if (condition <= 25)
      for (size_t k = 0; k < team.size(); ++k) expected_dead += crt_rand() * 10 / 32768 == 0;
    const int after = crt_rand();
    crt_srand(seed);

    const std::string text = ship->BeamDown(kEarth);
    EXPECT_EQ(crt_rand(), after) << "one draw per person, only when weak";
    int dead = 0;
    for (int16_t slot : team) {
      const CrewMember* p = ship->Person(slot);
      if (p->IsDead()) {
        ++dead;
        continue;
      }
      EXPECT_EQ(p->CompartmentId(), kCompartmentPlanet);
      EXPECT_EQ(p->Post(), kPostAway);
      EXPECT_EQ(p->AwayLocation(), kEarth);
      EXPECT_EQ(p->AwayMission(), 0);
    }
    EXPECT_EQ(dead, expected_dead);
    if (condition <= 25) {
      EXPECT_GT(dead, 0);
      // With the two seeds used here some die but fewer than twenty, so both outcomes really
      // occur.
      EXPECT_LT(dead, 20);
    }
    EXPECT_EQ(text, dead > 0 ? "TRANSPORTER MALFUNCTION - " + std::to_string(dead) + " DEAD"
                             : std::to_string(team.size()) + " PEOPLE DEPLOYED");
    EXPECT_EQ(ship->Person(17)->CompartmentId(), kCompartmentBridge);
    // The pad's totals were filled with other values above, so this shows that a completed beam
    // empties the pad, deaths or not.
    for (int code = 0; code < kPadCodes; ++code) ASSERT_EQ(ship->pad_counts[code], 0);
    EXPECT_EQ(ship->pad_space, 1500);
  }
}

TEST_F(Craft, BeamingUpAndNobodyToMove) {
  EXPECT_STREQ(ship->BeamUp(kEarth), "NOONE READY TO TRANSPORT");
  EXPECT_STREQ(ship->BeamDown(kEarth), "NOONE READY TO TRANSPORT");
  // Taken before the extraction, since the room may hold people already; only the increase of
  // three matters.
  const int on_pad = Room(kCompartmentTransporterRoom)->Occupants().Count();

  // Waiting at the location: officers and visitors come on station, the crew off duty.
  const int16_t prisoner = ship->AddPrisoner(kCompartmentPlanet);
  ASSERT_GE(prisoner, 157);
  for (int16_t slot : {int16_t{4}, int16_t{60}, prisoner}) {
    Put(slot, kPostExtract, kCompartmentPlanet);
    ship->Person(slot)->SetAwayLocation(kEarth);
  }
  // Ready to be extracted, but at another location, so the first beam leaves this person and the
  // second takes only them.
  Put(61, kPostExtract, kCompartmentPlanet);
  ship->Person(61)->SetAwayLocation(kMars);
  EXPECT_STREQ(ship->BeamUp(kEarth), "3 PEOPLE EXTRACTED");
  EXPECT_EQ(ship->PersonPost(4), kPostOnStation);
  EXPECT_EQ(ship->PersonPost(60), kPostOffDuty);
  EXPECT_EQ(ship->PersonPost(prisoner), kPostOnStation);
  for (int16_t slot : {int16_t{4}, int16_t{60}, prisoner})
    EXPECT_EQ(ship->Person(slot)->CompartmentId(), kCompartmentTransporterRoom);
  EXPECT_EQ(ship->Person(61)->CompartmentId(), kCompartmentPlanet);
  EXPECT_EQ(Room(kCompartmentTransporterRoom)->Occupants().Count(), on_pad + 3);
  EXPECT_STREQ(ship->BeamUp(kMars), "1 PERSON EXTRACTED");
  EXPECT_STREQ(ship->BeamUp(kMars), "NOONE READY TO TRANSPORT");
}

// ---- Texts and repairs ----

TEST_F(Craft, TextsOfTheScreens) {
  ship->atvs[1].state = kCraftDeployed;
  ship->atvs[1].location = kEarth;
  Shuttle(1).atv = kNoCarriedCraft;
  Shuttle(3).atv = 2;  // carried by two: the first is named
  ship->atvs[3].state = kCraftDestroyed;
  ship->drones[1].state = kCraftDeployed;
  ship->drones[1].location = kMars;
  ship->drones[1].minerals[0] = 50;
  // A load of 500 reads as 50%, so the percentage is of 1000. The next drone is deployed without a
  // location, and its text is the percentage alone.
  ship->drones[1].amounts[0] = 500;
  ship->drones[2].state = kCraftDeployed;
  ship->drones[3].state = kCraftOffline;
  Shuttle(0).drone = kNoCarriedCraft;
  Shuttle(0).order = 6;
  Shuttle(1).order = 9;
  ship->atvs[0].order = 3;
  ship->atvs[2].order = -1;

  struct Row {
    // A function and not a ready text, so each one is asked for just before it is compared.
    std::function<const char*()> text;
    const char* expected;
  };
  const Row rows[] = {
      {[&] { return ship->AtvStatusText(0); }, "LOADED ON SHUTTLE 1"},
      {[&] { return ship->AtvStatusText(1); }, "DEPLOYED ON EARTH"},
      {[&] { return ship->AtvStatusText(2); }, "LOADED ON SHUTTLE 3"},
      {[&] { return ship->AtvStatusText(3); }, "DESTROYED"},
      {[&] { return ship->AtvStatusText(4); }, "UNKNOWN"},
      {[&] { return ship->DroneStatusText(0); }, "AVAILABLE"},
      {[&] { return ship->DroneStatusText(1); }, "MARS - 50% FULL"},
      {[&] { return ship->DroneStatusText(2); }, "0% FULL"},
      {[&] { return ship->DroneStatusText(3); }, "UNKNOWN"},
      {[&] { return ship->ShuttleOrderText(0); }, "EXTRACT CARGO"},
      {[&] { return ship->ShuttleOrderText(1); }, "UNKNOWN"},
      {[&] { return ship->ShuttleOrderText(2); }, "NONE"},
      {[&] { return ship->AtvOrderText(0); }, "SEARCH AND DESTROY"},
      {[&] { return ship->AtvOrderText(2); }, "UNKNOWN"},
      {[&] { return ship->AtvOrderText(-3); }, "UNKNOWN"},
  };
  for (const Row& row : rows) EXPECT_STREQ(row.text(), row.expected);
  ship->atvs[0].state = kCraftReady;
  Shuttle(0).atv = kNoCarriedCraft;
  EXPECT_STREQ(ship->AtvStatusText(0), "AVAILABLE");
  // The carrier is found by searching the shuttles, not by equal numbers: drone index 3 is on
  // shuttle index 2, shown as SHUTTLE 3.
  Shuttle(2).drone = 3;
  ship->drones[3].state = kCraftReady;
  EXPECT_STREQ(ship->DroneStatusText(3), "LOADED ON SHUTTLE 3");
}

TEST_F(Craft, RepairSupervisionOfShuttlesAndVehicles) {
  ShipSystem& s = Shuttle(2).systems[5];
  // The repair needs 30 with one engineer. Two halve it to 15, so from clock 500 the shuttle is
  // ready at 515. The tick phase can move this by one: phase 1 gives 514, phase 4 gives 515 again.
  UnderRepair(s, 40, 100, 30);
  Shuttle(2).state = kCraftEngineering;
  ship->AssignSystemEngineers(s.id, 2);
  ship->clock = 500;
  EXPECT_EQ(ship->ShuttleReadyTime(2), 515u);
  g_tick_phase = 1;
  EXPECT_EQ(ship->ShuttleReadyTime(2), 514u);
  g_tick_phase = 4;
  EXPECT_EQ(ship->ShuttleReadyTime(2), 515u);
  ship->ServiceShuttle(2);
  EXPECT_EQ(Shuttle(2).state, kCraftEngineering);
  // Without engineers the repair can't go on: servicing suspends the system and hands the shuttle
  // back as ready, and with no repair running the ready time is 0.
  ship->AssignSystemEngineers(s.id, 0);
  ship->ServiceShuttle(2);
  EXPECT_EQ(s.Status(), kSystemSuspended);
  EXPECT_EQ(Shuttle(2).state, kCraftReady);
  EXPECT_EQ(ship->ShuttleReadyTime(2), 0u);

  ShipSystem& v = ship->atvs[3].systems[13];
  UnderRepair(v, 40, 100, 30);
  ship->atvs[3].state = kCraftEngineering;
  // One engineer takes the full 30, so the vehicle is ready at 530. The clock is still 500 and the
  // tick phase still 4 from the shuttle's part.
  ship->AssignSystemEngineers(v.id, 1);
  EXPECT_EQ(ship->AtvReadyTime(3), 530u);
  ship->AssignSystemEngineers(v.id, 0);
  ship->ServiceAtv(3);
  EXPECT_EQ(ship->atvs[3].state, kCraftReady);
  EXPECT_EQ(ship->AtvReadyTime(3), 0u);
}

}  // namespace
