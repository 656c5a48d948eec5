// Alliances: who treats whom as an enemy. So far the attacker lists, in which two objects are
// entered once they have fought, the castes' default aggression and the hostility test.
#pragma once
#include <cstdint>

struct DynamicObject;
struct SpaceObject;

constexpr int kCastes = 20;
constexpr int kRaces = 15;

// How each race sees each other race: row the race that looks, column the race looked at.
extern uint8_t g_race_relations[kRaces][kRaces];

// The caste the own craft and teams take (own_forces_set_caste); set by the scripts.
extern uint8_t g_player_caste;

// Enters each object in the other's attacker list, each only once (new nodes at the head);
// nothing when the other is null or not a dynamic object.
void object_mark_hostile(DynamicObject* object, SpaceObject* other);
// The default aggression of a caste; 0 outside 0-19.
int caste_default_aggression(int caste);

// Spawn kinds of races and castes that the launch of a stolen craft draws from.
constexpr int kRaceKindHostile = 17;  // a race hostile to the player's
constexpr int kCasteKindArmed = 21;
// Draws a caste and a race of the kinds for the object (caste 4 only ever with race 1).
void object_assign_race_caste(DynamicObject* object, int race_kind, int caste_kind);

// The engagement table entry for an attacker of one class type and a target of another:
// non-zero when guns are the weapon to use.
int type_engagement(int attacker_type, int target_type);

// 1 when the object treats the other as hostile.
int object_is_hostile(const DynamicObject* object, const SpaceObject* other);
