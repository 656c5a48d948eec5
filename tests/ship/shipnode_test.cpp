// The compartments as the crew sees them: status bits, the store compartments' events,
// strength, and the searches over the tree of a new ship (also over a damaged one).
#include <gtest/gtest.h>

#include <map>

#include "crew_fixture.h"

namespace {

using Compartments = CrewWorld;

int id_of(const ShipNode* node) { return node ? node->Id() : -1; }

TEST_F(Compartments, StatusBits) {
  auto* intruder = Add<Open<Intruder>>(kCargoBay, kPostEscaped, 197);
  // A lone hostile ends the scan before it counts as an occupant.
  EXPECT_EQ(Room(kCargoBay)->Status(), kNodeOperational | kNodeHostilePresent);
  intruder->Vacate();
  auto* hurt = Add<Open<Medic>>(kCargoBay, kPostOnStation, 57);
  hurt->life = 89;
  EXPECT_EQ(Room(kCargoBay)->Status(), kNodeOperational | kNodeOccupied | kNodeCasualty);
  hurt->life = 90;
  EXPECT_EQ(Room(kCargoBay)->Status(), kNodeOperational | kNodeOccupied);
  Add<Open<Intruder>>(kCargoBay, kPostEscaped, 198)->life = 10;  // hurt but hostile
  EXPECT_EQ(Room(kCargoBay)->Status(), kNodeOperational | kNodeOccupied | kNodeHostilePresent);

  // A detained prisoner is no threat; an escaped one is. A held intruder is no casualty.
  auto* held = Add<Open<Intruder>>(kCompartmentDetentionHold, kPostDetained, 199);
  held->life = 50;
  EXPECT_EQ(Room(kCompartmentDetentionHold)->Status(),
            kNodeQuarters | kNodeOperational | kNodeProvisions | kNodeOccupied);
  held->Vacate();
  auto* prisoner = Add<Open<Prisoner>>(kCompartmentDetentionHold, kPostDetained, 157);
  EXPECT_EQ(Room(kCompartmentDetentionHold)->Status() & kNodeHostilePresent, 0);
  prisoner->SetPost(kPostEscaped);
  EXPECT_EQ(Room(kCompartmentDetentionHold)->Status() & kNodeHostilePresent, kNodeHostilePresent);

  // Without power to its life support a compartment is not operational; craft compartments
  // run on their craft's own system.
  ship->power[2] = 0;
  EXPECT_FALSE(Room(kCompartmentEngineering)->IsOperational());
  EXPECT_TRUE(Room(kCompartmentBridge)->IsOperational());
  ship->interceptors[1].systems[9].SetCondition(14);
  EXPECT_FALSE(Room(48)->IsOperational());
  EXPECT_TRUE(Room(kCompartmentPlanet)->IsOperational());
}

TEST_F(Compartments, StoreCompartments) {
  ShipNode* bay = Room(kCompartmentTroopDeploymentBay);
  ShipNode* galley = Room(kCompartmentGalley);
  uint16_t& sets = ship->item_counts[kCombatEquipmentItem];
  uint16_t& meals = ship->item_counts[kProvisionsItem];
  auto* bay_space = static_cast<EquipmentNode*>(bay)->storage_space;
  auto* galley_space = static_cast<ProvisionNode*>(galley)->storage_space;
  ASSERT_NE(bay_space, nullptr);
  ASSERT_NE(galley_space, nullptr);

  sets = 1;
  const uint16_t space = *bay_space;
  EXPECT_EQ(bay->HandleEvent(kNodeEventIssue), kNodeEventIssue);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(*bay_space, space + 2);
  bay->HandleEvent(kNodeEventIssue);  // none left
  EXPECT_EQ(sets, 0);
  EXPECT_TRUE(bay->HasEquipment());    // the bay's bit is static
  bay->HandleEvent(kNodeEventTakeBack);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(*bay_space, space);
  *bay_space = 2;
  bay->HandleEvent(kNodeEventTakeBack);  // no room to store it
  EXPECT_EQ(sets, 1);

  meals = 2;
  galley->HandleEvent(kNodeEventIssue);
  EXPECT_EQ(meals, 1);
  galley->HandleEvent(kNodeEventIssue);  // the last one stays
  EXPECT_EQ(meals, 1);
  EXPECT_TRUE(galley->HasProvisions());
  meals = 0;
  EXPECT_FALSE(galley->HasProvisions());
  EXPECT_EQ(Room(kCompartmentBridge)->HandleEvent(kNodeEventIssue), kNodeEventIssue);
}

TEST_F(Compartments, StrengthAndNeighbours) {
  ship->systems[1].SetCondition(40);
  EXPECT_EQ(Room(kCompartmentBridge)->Strength(), 40);
  EXPECT_EQ(Room(2)->Strength(), 100);  // a corridor has no key system
  Room(kCompartmentBridge)->RemoveSystem(&ship->systems[1]);
  EXPECT_EQ(Room(kCompartmentBridge)->Strength(), -1);

  ship->systems[7].SetCondition(30);  // operations
  EXPECT_EQ(Room(4)->StrongestNeighbour(), nullptr);  // none stronger than the corridor
  EXPECT_EQ(Room(6)->StrongestNeighbour(), Room(4));
  EXPECT_EQ(Room(kCompartmentPlanet)->StrongestNeighbour(), nullptr);
  EXPECT_EQ(Room(kCompartmentPlanet)->RandomNeighbour(), nullptr);

  crt_srand(3);
  std::map<int, int> seen;
  for (int i = 0; i < 200; ++i) ++seen[Room(7)->RandomNeighbour()->Id()];
  EXPECT_EQ(seen.size(), 7u);
  for (int16_t id : {4, 8, 9, 10, 11, 12, 1}) EXPECT_GT(seen[id], 0) << id;
}

TEST_F(Compartments, Searches) {
  ShipNode* medibay = Room(kCompartmentMedibay);
  ShipNode* corridor = Room(kCompartmentDeck2AftCorridor);
  // The medibay's only neighbour is not medical; the search from it finds the medibay.
  EXPECT_EQ(medibay->FindByStatus(kNodeMedical, kCompartmentMedibay), medibay);
  // With the turbo shaft as where the walk came from, the shaft is tested, not entered.
  EXPECT_EQ(corridor->FindByStatus(kNodeMedical, kCompartmentTurboShaft), medibay);
  EXPECT_EQ(corridor->FindByStatus(kNodeMedical | kNodeQuarters, kCompartmentTurboShaft),
            nullptr);
  EXPECT_EQ(id_of(corridor->FindByStatus(kNodeQuarters, kCompartmentTurboShaft)),
            kCompartmentDetentionHold);
  Room(kCompartmentTurboShaft)->SetFlags(kNodeTraining);
  EXPECT_EQ(id_of(corridor->FindByStatus(kNodeTraining, kCompartmentTurboShaft)),
            kCompartmentTurboShaft);
  Room(kCompartmentTurboShaft)->ClearFlags(kNodeTraining);
  Room(9)->SetFlags(kNodeTraining);
  EXPECT_EQ(corridor->FindByStatus(kNodeTraining, kCompartmentTurboShaft), nullptr);
  EXPECT_EQ(id_of(corridor->FindByStatus(kNodeTraining, kCompartmentDeck2AftCorridor)), 9);

  struct Hop {
    int16_t from, to, hop;
  };
  for (const Hop& h : {Hop{3, 37, 2}, Hop{37, 3, 31}, Hop{42, 40, 40}, Hop{8, 8, -1},
                       Hop{3, 59, -1}, Hop{3, 0, -1}, Hop{47, 41, 33}}) {
    EXPECT_EQ(id_of(Room(h.from)->NextHop(h.to, h.from)), h.hop) << h.from << " to " << h.to;
  }
  EXPECT_EQ(Room(3)->FindById(3, 3), Room(3));
  EXPECT_EQ(Room(3)->FindById(58, 3), Room(58));
  EXPECT_EQ(Room(3)->FindById(59, 3), nullptr);
  EXPECT_EQ(Room(47)->FindNodeOfSystem(43, 47), Room(32));
  EXPECT_EQ(Room(47)->FindNodeOfSystem(kFirstShuttleSystemId + 5, 47), Room(41));
  EXPECT_EQ(Room(47)->FindNodeOfSystem(500, 47), nullptr);
}

TEST_F(Compartments, DecontaminationCuresTheOccupants) {
  auto* p = Add<Open<Medic>>(kCompartmentFitnessCenter, kPostOffDuty, 57);
  Room(kCompartmentFitnessCenter)->SetFlags(kNodeIrradiated);
  p->SetFlags(kCrewRadiated | kCrewInfected);
  Room(kCompartmentFitnessCenter)->ClearFlags(kNodeQuarters);  // another bit: no cure
  EXPECT_EQ(p->Flags() & kCrewRadiated, kCrewRadiated);
  Room(kCompartmentFitnessCenter)->ClearFlags(kNodeIrradiated);
  EXPECT_EQ(p->Flags(), kCrewActive | kCrewInfected);
  EXPECT_FALSE(Room(kCompartmentFitnessCenter)->IsIrradiated());
}

TEST_F(Compartments, RepairStepOfAnInstalledSystem) {
  ShipSystem& s = UnderRepair(ship->systems[29], 10, 70, 4);
  ShipNode* control = Room(28);
  EXPECT_EQ(Room(27)->RepairStepOf(29), 0);  // not installed there
  EXPECT_EQ(s.steps_left, 4);
  const int conditions[] = {25, 40, 55};
  for (int c : conditions) {
    EXPECT_EQ(control->RepairStepOf(29), 0);
    EXPECT_EQ(s.Condition(), c);
  }
  EXPECT_EQ(control->RepairStepOf(29), 1);
  EXPECT_EQ(s.Condition(), 70);
  EXPECT_EQ(s.Status(), 2);  // damaged
  EXPECT_EQ(s.steps_left, 0);
  EXPECT_EQ(control->RepairStepOf(29), 1);  // nothing left to do
}

// A damaged layout can close a loop; every search still ends.
TEST_F(Compartments, SearchesEndOnALoop) {
  auto link = [this](int16_t a, int16_t b) {
    Room(a)->AddNeighbour(Room(b));
    Room(b)->AddNeighbour(Room(a));
  };
  link(9, 11);
  link(11, 16);
  link(47, 48);
  EXPECT_EQ(Room(9)->FindById(59, 9), nullptr);
  EXPECT_EQ(Room(9)->NextHop(59, 9), nullptr);
  EXPECT_EQ(Room(9)->FindNodeOfSystem(500, 9), nullptr);
  EXPECT_EQ(Room(9)->FindByStatus(kNodeTraining, 9), nullptr);
  EXPECT_EQ(Room(9)->FindById(58, 9), Room(58));
  EXPECT_NE(Room(9)->NextHop(17, 9), nullptr);
}

}  // namespace
