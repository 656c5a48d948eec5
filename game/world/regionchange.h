// Moving objects between regions: the one way an object leaves a region and enters another,
// the jumps through navigation items and to named regions, and the player's jump commands.
#pragma once
#include "raster/fixmath.h"

struct DynamicObject;
struct NavItem;
struct RegionRecord;

// Moves the object out of `from` into `to` (either may be null), placed at the position and
// facing the point, its speed kept. What it tows comes along to its tow position.
void object_change_region(DynamicObject* object, const Vec3& position, const Vec3& facing, RegionRecord* from,
                          RegionRecord* to);
// Jumps the object through a jump item (types 4-6), or to the region of the name, or into null
// space when neither is given, and tells the player where the ship came out. 1 when the object
// was moved; 0 when the item leads nowhere or no region bears the name (which is logged).
int region_transit(DynamicObject* object, NavItem* item, const char* name);
// The player's hyperspace jump command.
void hsd_jump();
// With the debug log open: the player's craft jumps at once through its target when that
// stands for a jump point.
void jump_via_target_debug();

// The general speaker of those messages (no officer).
constexpr int kPersonGeneral = 0;
// A message of the transit and launch code: the text as given (already translated), one voice
// or none, the display time; the general colour, no question.
void transit_message(int person, const char* text, const char* voice, int ms);
