// The engineering tests' world: a new ship (the crew fixture's) with helpers to set system
// conditions and to read what the officers posted to the command list.
#pragma once
#include <gtest/gtest.h>

#include "crew_fixture.h"
#include "ship/reports.h"
#include "ship/engineering.h"

class ShipWorld : public CrewWorld {
 public:
  // A new ship in place of the one there, as the fixture starts it; the persons of the
  // test go with the old one.
  void NewShip() {
    persons.clear();
    ship = std::make_unique<PlayerShip>();
    crt_srand(4);
    ship->NewCareer(0);
  }
  ShipSystem& Sys(int id) { return ship->systems[id]; }
  void SetCondition(int id, int condition) {
    Sys(id).SetCondition(condition);
    Sys(id).UpdateStatus();
  }
  // Entries of the command list with a MESSAGE row from a source.
  int Posted(int id, int source) const {
    int n = 0;
    for (int i = 0; i < ship->command_list->Count(); ++i) {
      const CommandMessage* m = ship->command_list->ItemAt(i);
      n += m->id == id && m->source == source;
    }
    return n;
  }
  int Posts() const { return ship->command_list->Count(); }
  // The game's random state after one more draw from `state`, and the draw R(n) it gives.
  static int NextDraw(uint32_t state, int n) {
    crt_srand(state);
    const int d = crt_rand() * n / 32768;
    crt_srand(state);
    return d;
  }
};
