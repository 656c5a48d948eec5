// What the sources of the crew's class families share: the quarters each class tries, in
// order of preference, when it looks for a place to rest (QuartersId), and the random pick
// of one occupant of a compartment.
#pragma once
#include <cstddef>
#include <cstdint>

#include "crew.h"
#include "shipdraw.h"
#include "shipnode.h"

constexpr int16_t kOfficerQuarters[] = {15, 9, 11, 10, 12, 45, 46};
// Pilots, system engineers and flight engineers.
constexpr int16_t kCrewQuarters[] = {11, 9, 10, 12, 45, 46, 15};
// Medics and guests.
constexpr int16_t kPersonnelQuarters[] = {9, 11, 10, 12, 45, 46, 15};
constexpr int16_t kTroop1Quarters[] = {10, 12, 45, 46, 9, 11, 15};
constexpr int16_t kTroop2Quarters[] = {12, 10, 45, 46, 9, 11, 15};
constexpr int16_t kPrisonerQuarters[] = {19};

// Entry i of a list, -1 past its end.
template <size_t N>
int16_t quarters_at(const int16_t (&list)[N], int16_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? list[index] : -1;
}

// One of the occupants that pass the test, picked by one draw in occupant order; none (and
// no draw) when nobody passes.
template <class Test>
CrewMember* pick_occupant(ShipNode* node, Test passes) {
  CrewList& here = node->Occupants();
  int n = 0;
  for (int i = 0; i < here.Count(); ++i) n += passes(*here.ItemAt(i)) ? 1 : 0;
  if (n == 0) return nullptr;
  int k = ship_draw(n);
  for (int i = 0; i < here.Count(); ++i)
    if (passes(*here.ItemAt(i)) && k-- == 0) return here.ItemAt(i);
  return nullptr;
}
