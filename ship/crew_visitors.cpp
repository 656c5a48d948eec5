// People aboard who are not crew: guests, prisoners and intruders. An escaped one attacks
// the crew, sabotages systems or wanders toward the strongest compartment; a prisoner
// escapes from a weak detention hold.
#include <cstring>

#include "crew.h"
#include "crew_common.h"
#include "shipdraw.h"
#include "shipnode.h"
#include "shipsystem.h"

namespace {

// Copies a name into the fixed field: at most 19 characters, the rest of the field zero.
void set_name(char (&field)[kGuestNameSize], const char* text) {
  std::memset(field, 0, sizeof field);
  if (text) std::memcpy(field, text, strnlen(text, sizeof field - 1));
}

}  // namespace

// ---- NonCrewMember ----

void NonCrewMember::Update() {
  if (Idle()) return;
  if (post == kPostEscaped && location && location->Id() != kCompartmentPlanet) {
    if (!AttackCrew() && !Sabotage()) Wander();
  }
  CrewMember::Update();
}

int16_t NonCrewMember::QuartersId(int16_t) const { return -1; }

int16_t NonCrewMember::HostileWhenEscaped() const {
  return static_cast<int16_t>(post == kPostEscaped ? flags | kCrewHostile : flags);
}

int NonCrewMember::AttackCrew() {
  if (!location) return 0;
  auto crew = [](const CrewMember& c) { return (c.Flags() & kCrewHostile) == 0; };
  CrewMember* victim = pick_occupant(location, crew);
  if (!victim) return 0;
  victim->Injure(static_cast<uint8_t>(5 + ship_draw(46)));
  return 1;
}

int NonCrewMember::Sabotage() {
  if (ship_draw(10) != 0 || !location) return 0;
  SystemList& systems = location->Systems();
  const int n = systems.Count();
  if (n == 0) return 0;
  const int amount = 10 + ship_draw(41);
  systems.ItemAt(ship_draw(n))->Damage(amount);
  return 1;
}

int NonCrewMember::Wander() {
  if (!AtStation() || ship_draw(5) != 0) return 0;
  MoveToStrongestNeighbour();
  return 1;
}

// ---- Guest ----

void Guest::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation || new_post == kPostOffDuty)
    SetStationNode(kCompartmentPersonnelQuarters1);
}

int16_t Guest::QuartersId(int16_t index) const { return quarters_at(kPersonnelQuarters, index); }

int16_t Guest::Flags() const { return HostileWhenEscaped(); }

void Guest::Activate(int16_t slot, const char* guest_name) {
  set_name(name, guest_name);
  CrewMember::Activate(slot);
  level = static_cast<uint8_t>(35 + ship_draw(46));
}

void Guest::Vacate() {
  set_name(name, "- - -");
  CrewMember::Vacate();
}

void Guest::Save(ByteWriter& w) const {
  w.bytes(name, sizeof name);
  CrewMember::Save(w);
}

bool Guest::Load(ByteReader& r) {
  if (r.remaining() < kGuestRecordSize) {
    r.skip(kGuestRecordSize);
    return false;
  }
  r.bytes(name, sizeof name);
  name[sizeof name - 1] = '\0';  // a stored name without its end is cut at 19 characters
  return CrewMember::Load(r);
}

// ---- Prisoner ----

void Prisoner::SetPost(int16_t new_post) {
  CrewMember::SetPost(new_post);
  if (new_post == kPostOnStation || new_post == kPostOffDuty)
    SetStationNode(kCompartmentDetentionHold);
}

void Prisoner::Update() {
  if (Idle()) return;
  if (location && location->Id() == kCompartmentDetentionHold && post != kPostEscaped) {
    // A hold without its system holds nobody: it counts as condition 0.
    const ShipSystem* hold = location->Systems().ItemAt(0);
    const int condition = hold ? hold->Condition() : 0;
    if (condition * 50 * crt_rand() / 32768 < level) SetPost(kPostEscaped);
  }
  NonCrewMember::Update();
}

int16_t Prisoner::QuartersId(int16_t index) const { return quarters_at(kPrisonerQuarters, index); }

int16_t Prisoner::Flags() const { return HostileWhenEscaped(); }
