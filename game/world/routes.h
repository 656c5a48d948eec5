// Routes between regions: the jump points that lead an object from region to region.
#pragma once

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// The jump-point object of the first hop from `from` toward `to`, or null. Sets the object's
// route hop index to from's index and its route state to 0.
SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to);
// The course of the player's craft from region R to the region of that name, as the
// navigation chart sets it.
void set_course_to_region(RegionRecord* region, const char* name);
