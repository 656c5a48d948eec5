// The crew tests' world: a new ship with its compartments, systems and stores, and persons
// of any class whose private state a test can set. The persons belong to the fixture and
// are deleted through base pointers before the ship goes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/crt.h"
#include "idx_fixture.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"

// A person of class T with its state open to the test.
template <class T>
struct Open : T {
  using T::experience;
  using T::fatigue;
  using T::flags;
  using T::hunger;
  using T::kit1;
  using T::kit2;
  using T::level;
  using T::life;
  using T::post;
  using T::post_before;
  using T::post_previous;
  using T::recovery;
  using T::roster_slot;
  using T::weariness;
};

// A marine with its equipment open as well.
template <class T>
struct OpenMarine : Open<T> {
  using T::ammunition;
  using T::armour;
  using T::countdown;
  using T::gear;
  using T::supplies;
  using T::weapon;
};

class CrewWorld : public ::testing::Test {
 public:
  void SetUp() override {
    use_starter_databases();
    ship = std::make_unique<PlayerShip>();
    crt_srand(4);
    ship->NewCareer(0);
  }
  void TearDown() override {
    persons.clear();
    ship.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }

  ShipNode* Room(int16_t id) { return ship->Compartment(id); }

  // A new active person of class P (an Open<...>) placed in a compartment on a post.
  template <class P>
  P* Add(int16_t room, int16_t post, int16_t slot = 17) {
    auto* p = new P;
    persons.emplace_back(p);
    p->CrewMember::Activate(slot);
    p->PlaceIn(Room(room));
    p->SetPost(post);
    return p;
  }

  // A person of class P that is nowhere, vacant as the roster creates it.
  template <class P>
  P* Make() {
    auto* p = new P;
    persons.emplace_back(p);
    return p;
  }

  // A person of class P (an Open<...>) in place of the ship's own in a roster slot: active,
  // in a compartment, on a post, with the fatigue and life given. The ship owns it.
  template <class P>
  P* ReplacePerson(int16_t slot, int16_t room, int16_t post, int fatigue = 0, int life = 100) {
    CrewMember*& place = ship->roster[slot];
    if (place->Location()) place->Location()->RemovePerson(place);
    delete place;
    auto* p = new P;
    place = p;
    p->CrewMember::Activate(slot);
    p->PlaceIn(Room(room));
    p->SetPost(post);
    p->fatigue = static_cast<int8_t>(fatigue);
    p->life = static_cast<int8_t>(life);
    return p;
  }

  uint16_t Stock(int item) const { return ship->item_counts[item]; }

  // A system under repair from one condition to another in a number of steps.
  static ShipSystem& UnderRepair(ShipSystem& s, int from, int to, int steps) {
    s.condition = s.repair_base = static_cast<int8_t>(from);
    s.repair_target = static_cast<int8_t>(to);
    s.status = 4;
    s.steps_left = s.steps_total = static_cast<int16_t>(steps);
    return s;
  }

  std::unique_ptr<PlayerShip> ship;
  std::vector<std::unique_ptr<CrewMember>> persons;
};

constexpr int16_t kCargoBay = 20;  // nobody aboard a new ship is there
constexpr int kCombatEquipmentItem = 6;
constexpr int kProvisionsItem = 26;
