// Alliances: who treats whom as an enemy or a friend. Two relation tables (castes, races), the
// attacker lists in which two objects are entered once they have fought, the engagement table
// of class types, the castes' default aggression, and the spawn kinds by which mission data
// names a race or a caste.
#pragma once
#include <cstdint>

struct DynamicObject;
struct SpaceObject;

constexpr int kCastes = 20;
constexpr int kRaces = 15;
constexpr int kClassTypes = 29;

// Race relation thresholds: below kRaceHostileBelow hostile, above kRaceAlliedAbove allied.
constexpr int kRaceHostileBelow = 66;
constexpr int kRaceAlliedAbove = 165;
// The race the race kinds 15-17 are measured against.
constexpr int kReferenceRace = 1;

// How each race sees each other race: row the race that looks, column the race looked at.
extern uint8_t g_race_relations[kRaces][kRaces];

// The caste the own craft and teams take (own_forces_set_caste); set by the scripts.
extern uint8_t g_player_caste;

// Builds the name tables, the races' relations (with a jitter drawn from rand()) and the
// other tables; with the debug log open, dumps the race relations into "alliance.txt".
void alliance_init();

// Enters each object in the other's attacker list, each only once (new nodes at the head);
// nothing when the other is null or not a dynamic object.
void object_mark_hostile(DynamicObject* object, SpaceObject* other);
// The default aggression of a caste; 0 outside 0-19.
int caste_default_aggression(int caste);

// 1 when the object treats the other as hostile; a race or caste byte outside the tables
// counts as neither hostile nor friendly.
int object_is_hostile(const DynamicObject* object, const SpaceObject* other);
// 1 when the object treats the other as a friend (by its own view of the other's race).
int object_is_friendly(const DynamicObject* object, const SpaceObject* other);
// The tables alone, in one direction, without attacker lists.
int relation_is_hostile(int race_a, int caste_a, int race_b, int caste_b);
// The engagement table entry: 1 when an attacker of the class type engages the target's.
int type_engagement(int attacker_type, int target_type);
// Whether the object's current order lets it take the target.
int order_accepts_target(const DynamicObject* object, const SpaceObject* target);

// Spawn kinds (16-bit, in mission data): races 0 and 18 any of 1-12; 15 allied to race 1,
// 16 neutral to it, 17 hostile to it; castes 20 civilian, 21 armed, 22 any; other values are
// that race or caste.
constexpr int kRaceKindAny = 0;
constexpr int kRaceKindAllied = 15;
constexpr int kRaceKindNeutral = 16;
constexpr int kRaceKindHostile = 17;
constexpr int kRaceKindAnyToo = 18;
constexpr int kCasteKindCivilian = 20;
constexpr int kCasteKindArmed = 21;
constexpr int kCasteKindAny = 22;

int race_pick(int race_kind);
int caste_pick(int caste_kind);
int race_matches(const SpaceObject* object, int race_kind);
int caste_matches(const SpaceObject* object, int caste_kind);
// Draws a caste and a race of the kinds for the object (caste 4 only ever with race 1).
void object_assign_race_caste(DynamicObject* object, int race_kind, int caste_kind);
