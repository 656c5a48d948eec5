// Routes between regions: the jump points that lead an object from region to region, and the
// nearest friendly base.
#pragma once
#include <cstdint>

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

// The jump-point object of the first hop from `from` toward `to`, or null. Sets the object's
// route hop index to from's index and its route state to 0.
SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to);
// The course of the player's craft from region R to the region of that name, as the
// navigation chart sets it.
void set_course_to_region(RegionRecord* region, const char* name);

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
// The nearest live friendly object of one of the three class types (not the capital ship),
// the object's own region first; null when there is none.
DynamicObject* object_nearest_base(DynamicObject* object, int type_a, int type_b, int type_c);
