// Routes between regions: the jump points that lead an object from region to region, and the
// nearest friendly base.
#pragma once

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// The jump-point object of the first hop from `from` toward `to`, or null. Sets the object's
// route hop index to from's index and its route state to 0.
SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to);
// The nearest live friendly object of one of the three class types (not the capital ship),
// the object's own region first; null when there is none.
DynamicObject* object_nearest_base(DynamicObject* object, int type_a, int type_b, int type_c);
