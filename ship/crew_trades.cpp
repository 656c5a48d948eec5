// System engineers, flight engineers and medics: their stations, the engineers' repairs and
// decontamination, and the medics' treatment and search for the injured.
#include "crew.h"
#include "crew_common.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {

// Where each deck's decontamination team starts: deck 0 in the turbo shaft, which belongs
// to it, the others in their aft corridors.
constexpr int16_t kDeckStations[] = {kCompartmentTurboShaft, kCompartmentDeck2AftCorridor,
                                     kCompartmentDeck3AftCorridor, kCompartmentSdeckAftCorridor};

// Negative posts fail the test, so an empty post is not taken for a system.
bool on_system_post(int post) { return post >= 0 && post <= kPostLastSystem; }
bool on_deck_post(int post) { return post >= kPostFirstDeck && post <= kPostLastDeck; }

}  // namespace

// ---- System engineer ----

void SystemEngineer::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation) {
    SetStationNode(kCompartmentEngineering);
  } else if (new_post == kPostOffDuty) {
    SetStationNode(kCompartmentPersonnelQuarters2);
  } else if (on_system_post(new_post)) {
    // The post number itself names the system, and the station follows from it.
    SetStationBySystem(new_post);
  } else if (new_post >= kPostFirstDeck && new_post < kPostFirstDeck + 4) {
    // The range check keeps the index within the four entries: offset 2 selects the deck 3 aft
    // corridor.
    SetStationNode(kDeckStations[new_post - kPostFirstDeck]);
  }
}

// Work is done only at the station. A repair ends by posting the engineer back on station, while
// decontamination keeps the post and moves the station from one compartment to the next.
void SystemEngineer::Update() {
  if (Idle()) return;
  if (AtStation()) {
    if (on_system_post(post)) {
      // A nonzero result ends the assignment; until then each minute performs another step.
      if (location->RepairStepOf(post)) SetPost(kPostOnStation);
    } else if (on_deck_post(post)) {
      // Cleared before the search, so this compartment no longer counts as irradiated when the
      // next one is sought. If none is found, post and station stay unchanged.
      location->ClearFlags(kNodeIrradiated);
      if (ShipNode* next = location->FindByStatus(kNodeIrradiated, location->Id()))
        SetStationNode(next->Id());
    }
  }
  CrewMember::Update();
}

int16_t SystemEngineer::QuartersId(int16_t index) const {
  return quarters_at(kCrewQuarters, index);
}

int SystemEngineer::CanEnter(ShipNode* node) {
  // An engineer on a system or deck post may enter the assigned compartment without the base
  // class's checks; any other compartment still goes through them.
  if (post <= kPostLastDeck && node == station) return 1;
  return CrewMember::CanEnter(node);
}

void SystemEngineer::SetFlags(int16_t bits) {
  // Engineers on these posts do not pick up radiation. The comparison is exact, so kCrewRadiated
  // combined with another bit is passed on.
  if (bits == kCrewRadiated && post <= kPostLastDeck) return;
  CrewMember::SetFlags(bits);
}

// ---- Flight engineer ----

void FlightEngineer::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation) {
    SetStationNode(kCompartmentFlightDeck);
  } else if (new_post == kPostOffDuty) {
    SetStationNode(kCompartmentPersonnelQuarters2);
  } else if (new_post >= kPostReadyingInterceptor && new_post < kPostReadyingInterceptor + 4) {
    // The post's offset is also the interceptor's: offset 2 leads to kCompartmentInterceptorFirst
    // + 2.
    SetStationNode(
        static_cast<int16_t>(kCompartmentInterceptorFirst + new_post - kPostReadyingInterceptor));
  } else if (new_post >= kPostShuttleBayFirst && new_post <= kPostShuttleBayLast) {
    // All shuttle bay posts share this one compartment.
    SetStationNode(kCompartmentShuttleLaunchBay);
  }
}

int16_t FlightEngineer::QuartersId(int16_t index) const {
  return quarters_at(kCrewQuarters, index);
}

// ---- Medic ----

void Medic::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation)
    SetStationNode(kCompartmentMedibay);
  else if (new_post == kPostOffDuty)
    SetStationNode(kCompartmentPersonnelQuarters1);
}

void Medic::Update() {
  if (Idle()) return;
  if (location) {
    // Casualties at hand come before a search, even for a medic who is not at the station. The
    // planet is excluded.
    if ((location->Status() & kNodeCasualty) && location->Id() != kCompartmentPlanet) {
      TreatPatients();
    } else if (post == kPostSearching && AtStation()) {
      SearchFor(kNodeCasualty);
    }
  }
  CrewMember::Update();
}

int16_t Medic::QuartersId(int16_t index) const { return quarters_at(kPersonnelQuarters, index); }

// Heals one patient per call by 5 to 14 points. Anyone here below 100 life may be picked, with no
// preference for the worst hurt.
void Medic::TreatPatients() {
  if (!location) return;
  auto injured = [](const CrewMember& c) { return c.Life() < 100; };
  // With nobody injured there is no patient, and the healing draw is not made either.
  if (CrewMember* patient = pick_occupant(location, injured)) patient->Heal(5 + ship_draw(10));
}
