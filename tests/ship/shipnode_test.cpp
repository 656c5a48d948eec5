// The compartments as the crew sees them: status bits, the store compartments' events,
// strength, and the searches over the tree of a new ship (also over a damaged one).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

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
  EXPECT_EQ(Room(9)->FindNodeOfPerson(300, 9), nullptr);
  EXPECT_EQ(id_of(Room(9)->FindNodeOfPerson(0, 9)), kCompartmentBridge);

  // An interceptor linked to a second bay closes a loop through the flight deck.
  link(48, 33);
  Add<Open<Medic>>(kCompartmentPlanet, kPostOffDuty, 57);
  Room(kCompartmentBridge)->KillAll(kCompartmentBridge);
  for (int16_t id = 1; id < kCompartmentPlanet; ++id)
    EXPECT_EQ(Room(id)->Occupants().Count(), 0) << id;
  EXPECT_EQ(Room(kCompartmentPlanet)->Occupants().Count(), 1);
}

// A search inside a walk over the same lists leaves the walk where it was.
TEST_F(Compartments, SearchesLeaveTheListCursorsAlone) {
  NodeList& shaft = Room(kCompartmentTurboShaft)->Neighbours();
  shaft.Rewind();
  shaft.Next();
  ASSERT_EQ(id_of(shaft.Current()), 16);
  EXPECT_EQ(id_of(Room(kCompartmentBridge)->FindById(kCompartmentEngineRoom, kCompartmentBridge)),
            kCompartmentEngineRoom);
  EXPECT_EQ(id_of(Room(kCompartmentMedibay)->FindByStatus(kNodeQuarters, kCompartmentMedibay)),
            kCompartmentDetentionHold);
  EXPECT_EQ(id_of(shaft.Current()), 16);
}

// The Part's links in their order, each made both ways: the neighbour lists of a new ship.
TEST_F(Compartments, LayoutIsATreeLinkedInOrder) {
  std::vector<std::pair<int16_t, int16_t>> links = {
      {2, 3},   {2, 4},   {4, 5},   {4, 6},   {4, 7},   {7, 8},   {7, 9},   {7, 10},  {7, 11},
      {7, 12},  {13, 14}, {14, 15}, {14, 16}, {16, 17}, {16, 18}, {16, 19}, {16, 20}, {16, 21},
      {22, 23}, {22, 26}, {22, 24}, {22, 25}, {22, 27}, {27, 28}, {27, 29}, {27, 30}, {27, 31},
      {31, 32}, {32, 33}, {32, 34}, {32, 35}, {32, 36}, {31, 37}, {38, 39}, {38, 40}, {40, 41},
      {40, 42}, {40, 43}, {40, 44}, {40, 45}, {40, 46}, {7, 1},   {16, 1},  {31, 1},  {40, 1}};
  for (int16_t i = 0; i < 4; ++i) links.push_back({int16_t(33 + i), int16_t(47 + i)});
  for (int16_t i = 0; i < 8; ++i) links.push_back({int16_t(51 + i), 41});
  std::vector<std::vector<int16_t>> expected(kCompartments);
  for (auto [a, b] : links) {
    expected[a].push_back(b);
    expected[b].push_back(a);
  }
  for (int16_t id = 0; id < kCompartments; ++id) {
    std::vector<int16_t> got;
    for (ShipNode* n : Room(id)->Neighbours()) got.push_back(n->Id());
    EXPECT_EQ(got, expected[id]) << "compartment " << id;
  }

  // From the turbo shaft every compartment but the two outer ones is reached exactly once.
  std::vector<int> reached(kCompartments, 0);
  std::vector<std::pair<ShipNode*, ShipNode*>> stack = {{Room(kCompartmentTurboShaft), nullptr}};
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    if (++reached[node->Id()] > 1) continue;
    for (ShipNode* n : node->Neighbours())
      if (n != parent) stack.push_back({n, node});
  }
  for (int16_t id = 0; id < kCompartments; ++id)
    EXPECT_EQ(reached[id], id == kCompartmentHull || id == kCompartmentPlanet ? 0 : 1) << id;
}

TEST_F(Compartments, KillAllEmptiesTheTreeAwayFromFrom) {
  // A vacant person in a compartment does not die, and must not stop the killing.
  auto* vacant = Make<Open<Intruder>>();
  Room(kCargoBay)->AddPerson(vacant);
  auto* away = Add<Open<Medic>>(kCompartmentPlanet, kPostAway, 57);

  // A destroyed craft kills its own compartment only.
  Room(kCompartmentInterceptorFirst)->KillAll(-1);
  EXPECT_TRUE(ship->Person(9)->IsDead());
  EXPECT_TRUE(ship->Person(10)->IsDead());
  EXPECT_FALSE(ship->Person(11)->IsDead());
  EXPECT_EQ(Room(kCompartmentInterceptorFirst)->Occupants().Count(), 0);

  // The loss of the ship kills from the bridge through the whole tree.
  Room(kCompartmentBridge)->KillAll(kCompartmentBridge);
  for (int16_t id = 0; id < kCompartmentPlanet; ++id)
    EXPECT_EQ(Room(id)->Occupants().Count(), 0) << id;
  EXPECT_EQ(vacant->Location(), nullptr);
  EXPECT_TRUE(vacant->IsVacant());
  for (int slot = 0; slot < kFirstGuest; ++slot)
    EXPECT_TRUE(ship->Person(static_cast<int16_t>(slot))->IsDead()) << slot;
  EXPECT_FALSE(away->IsDead());
  EXPECT_EQ(Room(kCompartmentPlanet)->Occupants().Count(), 1);
}

TEST_F(Compartments, OccupantsTakeAPostTogether) {
  Room(kCompartmentInterceptorFirst + 1)->SetOccupantsPost(kPostOnStation);
  EXPECT_EQ(ship->Person(11)->Post(), kPostOnStation);
  EXPECT_EQ(ship->Person(12)->Post(), kPostOnStation);
  EXPECT_EQ(ship->Person(13)->Post(), kPostPilot + 2);
}

namespace {

std::vector<uint8_t> record_of(const ShipNode& node) {
  ByteWriter w;
  node.Write(w);
  return w.data();
}

}  // namespace

// Every compartment's record and links, written and read back as the crew file's loader
// does, give the same compartments and the same bytes again.
TEST_F(Compartments, RecordsAndLinksRoundTrip) {
  EXPECT_EQ(record_of(*Room(kCompartmentBridge)),
            (std::vector<uint8_t>{'B', 'R', 'I', 'D', 'G', 'E', 0, 3, 0, 50, 0, 0, 0, 1, 0}));
  Room(kCompartmentGalley)->SetFlags(kNodeIrradiated);
  EXPECT_EQ(record_of(*Room(kCompartmentTroopDeploymentBay)),
            (std::vector<uint8_t>{'T', 'R', 'O', 'O', 'P', ' ', 'D', 'E', 'P', 'L', 'O', 'Y', 'M',
                                  'E', 'N', 'T', ' ', 'B', 'A', 'Y', 0, 42, 0, 200, 0, 0x40, 0,
                                  48, 0}));
  ByteWriter links;
  Room(kCompartmentTurboShaft)->WriteLinks(links);
  EXPECT_EQ(links.data(), (std::vector<uint8_t>{0x0e, 0x27, 1, 0, 7, 0, 0x0e, 0x27, 1, 0, 16, 0,
                                                0x0e, 0x27, 1, 0, 31, 0, 0x0e, 0x27, 1, 0, 40, 0}));

  ByteWriter file;
  for (ShipNode* node : *ship->node_list) node->Write(file);
  ByteWriter link_file;
  for (ShipNode* node : *ship->node_list) node->WriteLinks(link_file);

  std::vector<std::unique_ptr<ShipNode>> copies;
  ByteReader r(file.data());
  for (int16_t id = 0; id < kCompartments; ++id) {
    copies.emplace_back(ship->NewCompartment(id));
    ASSERT_TRUE(copies.back()->Read(r)) << id;
  }
  EXPECT_EQ(r.remaining(), 0u);
  ByteReader lr(link_file.data());
  while (lr.remaining() > 0) {
    ASSERT_EQ(lr.u16(), kNodeLinkRecord);
    const int16_t a = lr.i16();
    const int16_t b = lr.i16();
    copies[a]->AddNeighbour(copies[b].get());
  }

  ByteWriter again, links_again;
  for (auto& c : copies) c->Write(again);
  for (auto& c : copies) c->WriteLinks(links_again);
  EXPECT_EQ(again.data(), file.data());
  EXPECT_EQ(links_again.data(), link_file.data());
  for (int16_t id = 0; id < kCompartments; ++id) {
    ShipNode* original = Room(id);
    ShipNode* copy = copies[id].get();
    EXPECT_STREQ(copy->Name(), original->Name());
    EXPECT_EQ(copy->StaticFlags(), original->StaticFlags()) << id;
    EXPECT_EQ(copy->Capacity(), original->Capacity()) << id;
    EXPECT_EQ(copy->KeySystemId(), original->KeySystemId()) << id;
    EXPECT_EQ(copy->AlertPointer(), original->AlertPointer()) << id;
    EXPECT_EQ(copy->LifeSupport(), original->LifeSupport()) << id;
    EXPECT_EQ(typeid(*copy), typeid(*original)) << id;
  }
  EXPECT_EQ(copies[kCompartmentGalley]->StaticFlags(), kNodeIrradiated);
  EXPECT_EQ(ship->NewCompartment(kCompartments), nullptr);
  EXPECT_EQ(ship->NewCompartment(-1), nullptr);
}

TEST_F(Compartments, ReadRefusesABadRecord) {
  auto record = [](const std::string& name, size_t cut = 0) {
    ByteWriter w;
    w.bytes(name.c_str(), name.size() + 1);
    for (int16_t v : {7, 20, 0x8, -1}) w.i16(v);
    std::vector<uint8_t> bytes = w.data();
    bytes.resize(bytes.size() - cut);
    return bytes;
  };
  struct Case {
    std::string name;
    size_t cut;  // bytes missing at the end
    bool read;
  } cases[] = {
      {std::string(62, 'N'), 0, true},
      {"", 0, true},
      {std::string(63, 'N'), 0, false},  // longer than any name written
      {"GALLEY", 1, false},
      {"GALLEY", 9, false},  // ends inside the name
  };
  for (const Case& c : cases) {
    ShipNode node(5, 1, 0, "OLD", 2);
    node.AddNeighbour(Room(2));
    const std::vector<uint8_t> bytes = record(c.name, c.cut);
    ByteReader r(bytes);
    EXPECT_EQ(node.Read(r), c.read) << c.name.size() << " " << c.cut;
    EXPECT_EQ(node.Neighbours().Count(), 0);
    if (!c.read) continue;
    EXPECT_EQ(node.Name(), c.name);
    EXPECT_EQ(node.Id(), 7);
    EXPECT_EQ(node.Capacity(), 20);
    EXPECT_EQ(node.StaticFlags(), kNodeQuarters);
    EXPECT_EQ(node.KeySystemId(), -1);
  }
}

}  // namespace
