// Persons whose private state a test sets, and the swap that puts one in a roster slot of the
// player record in place of the person there.
#pragma once
#include "ship/crew.h"
#include "ship/playership.h"

struct OpenPilot : ScorpionPilot {
  using ScorpionPilot::dogfighting;
  using ScorpionPilot::level;
  using ScorpionPilot::life;
};
struct OpenResearchEngineer : ResearchEngineer {
  using ResearchEngineer::level;
};

// Replaces the person in the roster slot with one of class P in the same compartment, on the
// post.
template <class P>
P* replace_crew_person(PlayerShip& ship, int16_t slot, int16_t post) {
  CrewMember*& place = ship.roster[slot];
  const int16_t room = place->CompartmentId();
  if (place->Location()) place->Location()->RemovePerson(place);
  delete place;
  auto* p = new P;
  place = p;
  p->CrewMember::Activate(slot);
  p->PlaceIn(ship.Compartment(room));
  p->SetPost(post);
  return p;
}
