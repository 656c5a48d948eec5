// The quarters that each class of person tries, in order of preference, when it looks for a
// place to rest (QuartersId); the lists are shared by the class families' sources.
#pragma once
#include <cstddef>
#include <cstdint>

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
