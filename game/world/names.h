// Names of objects: what log lines, messages and displays call an object; and the scoring of
// kills into the player record.
#pragma once
#include <cstdint>
#include <cstdio>

struct DynamicObject;
struct SpaceObject;

// The display name with the race and caste prefix; "" for null. The text lives in a buffer
// of its own, valid until the next call.
const char* object_name(const SpaceObject* object);
// The display name without the prefix.
const char* object_plain_name(const SpaceObject* object);
// An object's name copied out of the shared buffer, for a line that names several objects.
struct ObjectNameCopy {
  char text[64];
  explicit ObjectNameCopy(const SpaceObject* object) { std::snprintf(text, sizeof text, "%s", object_name(object)); }
};

// Bases captured by the commander in the current game.
extern int g_bases_captured;

// Career points for a destroyed object, by its class, race and caste and who killed it.
void kill_merit(DynamicObject* victim, SpaceObject* killer);
// The object stands for a navigation item of a planetary body (kinds 1-3), or of a jump point
// (kinds 4-6).
int object_at_planetary_location(const SpaceObject* object);
int object_at_jump_location(const SpaceObject* object);
struct NavItem;
struct RegionRecord;
// The navigation item a static object stands for, or null (for any other object too).
NavItem* object_location(const SpaceObject* object);
// The global id of the first item of a loaded region that leads to the surface region; 0 when
// there is none or the region is no surface.
int surface_region_nav_id(const RegionRecord* region);

// The name tables of races and castes, translated from their tokens (alliance_init builds them
// first).
void name_tables_init();
// The name of a race 0-14 (race 14 has none: ""), "" outside the table.
const char* race_name(int race);
// The name of a caste 0-19 or of the caste kinds 20-22, "" outside.
const char* caste_name(int caste);
