// Routes between regions: the jump points that lead an object from region to region.
#pragma once
#include <cstdint>

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// The jump-point object of the first hop from `from` toward `to`, or null. Sets the object's
// route hop index to from's index and its route state to 0.
SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to);

// A route found between two regions: the jump items to take, hop by hop. Fields in the order
// of the record.
constexpr int kRouteHopsMax = 32;
struct RouteHop {
  int16_t item_id = 0;        // global id of the jump item to take
  int16_t region = 0;         // index of the region it lies in
  int16_t leads_to = 0;       // index of the region it leads to
};
struct Route {
  Route* next = nullptr;      // the cache g_routes
  int16_t references = 0;     // freed when the last holder lets go
  int16_t from_region = 0;
  int16_t to_region = 0;
  int16_t spare = 0;
  RouteHop hops[kRouteHopsMax];  // hops beyond the route's length are 0
};
// The cache of routes found, newest first; saved with the game.
extern Route* g_routes;
// Frees every cached route.
void route_cache_free();

// The hop count of the latest route search: the depth that succeeded, 0 for a cached route,
// kRouteNone when none was found.
constexpr int kRouteNone = 33;
extern int g_route_hops;

// The route between two regions: a cached one with one more holder, or one found by searching
// with fewer than max_hops (and at most 31) hops; null when there is none. Every region's
// visited mark must be clear; a found route leaves the marks of its path set.
Route* route_find_or_build(RegionRecord* from, RegionRecord* to, const char* label, int max_hops);
// route_find_or_build with every mark cleared first, no label and 32 hops.
Route* route_find(RegionRecord* from, RegionRecord* to);
// One holder less; the last one unlinks and frees it.
void route_release(Route* route);
// Clears every region's visited mark.
void route_marks_clear();

// The nearest object of one of three class types, alive, not derelict, at peace with the
// object both ways and not the capital ship: one in the object's own region at once, else the
// one with the shortest route (routes found stay cached). Null when there is none.
DynamicObject* object_nearest_base(DynamicObject* object, int type_a, int type_b, int type_c);
// The navigation chart's destination: the player's craft on course from the region to the
// region the chart names, with the navigator's report either way.
void set_course_to_region(RegionRecord* region, const char* name);
