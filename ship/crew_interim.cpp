// Interim crew classes: activation, vacating, placing and the quarters lists.
#include <cstring>

#include "crew_interim.h"
#include "host/crt.h"
#include "shipnode_interim.h"

namespace {
// Scales a rand value in 0..32767 to 0..n-1: for n = 15 a rand of 16384 gives 7.
int draw(int n) { return crt_rand() * n / 32768; }

template <size_t N>
int16_t pick(const int16_t (&list)[N], int16_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? list[index] : -1;
}
}  // namespace

// Starts a fresh post. The two older posts are wiped, so nothing remains to return to after this
// call.
void CrewMember::SetPost(int16_t new_post) {
  post = new_post;
  post_previous = post_before = -1;
}

void CrewMember::Activate(int16_t slot) {
  life = 100;
  fatigue = 0;
  // Gives 5 to 19. Officer::Activate overwrites it later with its own draw, but this draw is still
  // consumed.
  level = static_cast<uint8_t>(5 + draw(15));
  flags = kCrewActive;
  recovery = weariness = 0;
  hunger = 0;
  experience = 0;
  radio_silent = 0;
  away_mission = away_location = 0;
  // The pointer is dropped without RemovePerson, so someone still listed in a compartment has to
  // go through Vacate first.
  location = station = nullptr;
  location_id = station_id = -1;
  post = post_previous = post_before = -1;
  roster_slot = slot;
  kit1 = kit2 = 100;
}

void CrewMember::Vacate() {
  // Must come before ClearLocation, which loses the pointer needed to reach the compartment's
  // list.
  if (location) location->RemovePerson(this);
  life = fatigue = 0;
  level = 0;
  flags = kCrewVacant;
  post = kPostOffDuty;
  post_previous = post_before = -1;
  ClearLocation();
  ClearStation();
}

void CrewMember::PlaceIn(ShipNode* node) {
  node->AddPerson(this);
  // Only the station pair is written directly here; location has its own setter, SetLocation.
  station = node;
  station_id = node->Id();
}

void CrewMember::SetLocation(ShipNode* node) {
  location = node;
  // Pointer and id change together, so -1 stands for nowhere whenever the pointer is null.
  location_id = node ? node->Id() : -1;
}

void CrewMember::ClearLocation() { SetLocation(nullptr); }

void CrewMember::ClearStation() {
  station = nullptr;
  station_id = -1;
}

void Officer::Activate(int16_t slot) {
  CrewMember::Activate(slot);
  mark = 0;
  // Has to follow the base call, which sets level as well. Both fields get the same value, 15 to
  // 25.
  level = base_level = static_cast<uint8_t>(15 + draw(11));
}

void Officer::Vacate() { CrewMember::Vacate(); }

void Pilot::Activate(int16_t slot) {
  // These two draws, 5 to 15 each, precede the level draws in Officer::Activate; reordering them
  // changes which random number lands in which rating.
  dogfighting = base_dogfighting = static_cast<uint8_t>(5 + draw(11));
  bombing = base_bombing = static_cast<uint8_t>(5 + draw(11));
  sorties = kills = 0;
  Officer::Activate(slot);
}

void Marine::Activate(int16_t slot) {
  countdown = 0;
  CrewMember::Activate(slot);
}

void Guest::Vacate() {
  // Five characters and the terminator, well within the 20 bytes of name.
  std::strcpy(name, "- - -");
  CrewMember::Vacate();
}

int16_t Officer::QuartersId(int16_t i) const {
  // The closing -1 is an ordinary entry: index 7 returns it from the list, index 8 gets -1 from
  // the bounds check.
  static const int16_t list[] = {15, 9, 11, 10, 12, 45, 46, -1};
  return pick(list, i);
}
int16_t Pilot::QuartersId(int16_t i) const {
  static const int16_t list[] = {11, 9, 10, 12, 45, 46, 15, -1};
  return pick(list, i);
}
int16_t SystemEngineer::QuartersId(int16_t i) const {
  static const int16_t list[] = {11, 9, 10, 12, 45, 46, 15, -1};
  return pick(list, i);
}
int16_t FlightEngineer::QuartersId(int16_t i) const {
  static const int16_t list[] = {11, 9, 10, 12, 45, 46, 15, -1};
  return pick(list, i);
}
int16_t Medic::QuartersId(int16_t i) const {
  static const int16_t list[] = {9, 11, 10, 12, 45, 46, 15, -1};
  return pick(list, i);
}
int16_t MarineTroop1::QuartersId(int16_t i) const {
  static const int16_t list[] = {10, 12, 45, 46, 9, 11, 15, -1};
  return pick(list, i);
}
int16_t MarineTroop2::QuartersId(int16_t i) const {
  static const int16_t list[] = {12, 10, 45, 46, 9, 11, 15, -1};
  return pick(list, i);
}
// No quarters at any index; Intruder inherits this, while Guest and Prisoner supply lists.
int16_t NonCrewMember::QuartersId(int16_t) const { return -1; }
int16_t Guest::QuartersId(int16_t i) const {
  static const int16_t list[] = {9, 11, 10, 12, 45, 46, 15, -1};
  return pick(list, i);
}
int16_t Prisoner::QuartersId(int16_t i) const {
  static const int16_t list[] = {19, -1};
  return pick(list, i);
}
