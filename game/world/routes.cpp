// Routes between regions: an iterative-deepening search over the jump connections, a
// reference-counted cache of the routes found (saved with the game), the next jump point of an
// object, the nearest friendly base and the course to the navigation chart's destination.
#include "world/routes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/savegame.h"

// Finds routes by a depth-first search repeated with a growing limit, so the first hit has the
// fewest hops. route_find_or_build looks through g_routes before it searches, and each route it
// returns carries one more holder, to be given back with route_release. Searches share two pieces
// of state: the visited bit in the regions' activity flags, which must be clear at the start, and
// g_route_hops, which the next search overwrites. Callers that need just the first jump take its
// object with first_hop_object and then release the route.
Route* g_routes = nullptr;
int g_route_hops = 0;

namespace {

constexpr int kRouteDepthLimit = 32;  // depths below it are searched: at most 31 hops
constexpr int kRouteNavigator = 4;
constexpr int kCourseMessageMs = 500;
constexpr int kCourseColour = 15;

bool is_jump(const NavItem& item) { return item.type == kNavJumpFirst || item.type == kNavJumpLast; }

RegionRecord* leads_to(const NavItem& item) { return item.destination_count > 0 ? item.destinations[0] : nullptr; }

// Looks for the target within depth hops of r. The visited bit marks the regions on the current
// path: it keeps the path from looping, and it is cleared on failure so that another branch may
// still pass through r. The start is marked too, so a target equal to the start is not found.
bool depth_search(RegionRecord* r, int hop, int depth, const RegionRecord* target, Route* route) {
  r->activity_flags |= kRegionRouteVisited;
  for (int i = 0; i < r->nav_count; ++i) {
    const NavItem& item = r->nav_items[i];
    RegionRecord* next = leads_to(item);
    if (!is_jump(item) || !next || (next->activity_flags & kRegionRouteVisited)) continue;
    if (next == target || (depth > 1 && depth_search(next, hop + 1, depth - 1, target, route))) {
      // The hops are filled from the last to the first while the calls return, each at its own
      // index. The item id is global: with a first_location_id of 40, item 3 is stored as 43, and
      // first_hop_object takes the 40 off again to get slot 3.
      route->hops[hop] = RouteHop{static_cast<int16_t>(r->first_location_id + i), r->index, next->index};
      return true;
    }
  }
  r->activity_flags &= static_cast<int16_t>(~kRegionRouteVisited);
  return false;
}

Route* new_route() {
  auto* route = new (std::nothrow) Route{};
  if (!route) out_of_memory("Connect", __LINE__);
  return route;
}

// The static object of the jump item of a route's first hop, if it lies in the region.
SpaceObject* first_hop_object(const Route& route, const RegionRecord* region) {
  const int slot = route.hops[0].item_id - region->first_location_id;
  return slot >= 0 && slot < region->nav_count ? region->nav_items[slot].static_object : nullptr;
}

int class_type(const DynamicObject* o) { return o->class_record ? o->class_record->type : 0; }

bool base_candidate(DynamicObject* o, DynamicObject* p, int a, int b, int c) {
  const int type = class_type(p);
  if (type != a && type != b && type != c) return false;
  if (p->state != kObjectAlive || p->derelict || object_is_capital_ship(p)) return false;
  return !object_is_hostile(o, p) && !object_is_hostile(p, o);
}

// The chart's name as the region's locale name: "POLARIS" names lose their sixth and seventh
// characters, a "Z" follows and every "-" goes.
std::string chart_locale_name(const char* name) {
  std::string copy(name ? name : "", name ? strnlen(name, kConnectNameMax) : 0);
  std::string upper = copy;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The two characters are counted from the start of the name with its dashes still in place, so
  // the dashes must go last: "Polaris-2" becomes "Polar-2", then "Polar-2Z", then "Polar2Z".
  if (upper.find("POLARIS") != std::string::npos && copy.size() > 5) copy.erase(5, 2);
  copy += 'Z';
  copy.erase(std::remove(copy.begin(), copy.end(), '-'), copy.end());
  return copy;
}

RegionRecord* region_by_locale(const std::string& name) {
  for (int i = 0; i < g_region_count; ++i) {
    const char* locale = g_regions[i].locale_name;
    if (locale && strcasecmp(locale, name.c_str()) == 0) return &g_regions[i];
  }
  return nullptr;
}

void navigator_report(const char* text, const char* voice) {
  const char* const voices[2] = {voice, nullptr};
  commlink_post(kRouteNavigator, text, voices, kCourseMessageMs, kCourseColour, 0);
}

void check_region(SaveReader& in, int16_t index, const char* what) {
  if (index < 0 || index >= g_region_count)
    in.fail(std::string("a route's ") + what + " " + std::to_string(index) + " is no region index");
}

}  // namespace

void route_marks_clear() {
  for (int i = 0; i < g_region_count; ++i) g_regions[i].activity_flags &= static_cast<int16_t>(~kRegionRouteVisited);
}

// A cached route serves one direction: A to B is no match for B to A. max_hops bounds a new search
// alone and is exclusive: 5 tries depths 1 to 4, while 32 or more tries 1 to 31, which keeps the
// hops within the 32 places of a Route.
Route* route_find_or_build(RegionRecord* from, RegionRecord* to, const char* label, int max_hops) {
  if (!from || !to) return nullptr;
  if (FILE* log = gfx_debug_log(0))
    i_fprintf(log, "%s Searching for route from %s to %s\n", label ? label : "", region_name(from), region_name(to));
  g_route_hops = kRouteNone;
  for (Route* r = g_routes; r; r = r->next)
    if (r->from_region == from->index && r->to_region == to->index) {
      // Routes that object_nearest_base finds are never released: the count stops at the top.
      if (r->references < INT16_MAX) ++r->references;
      g_route_hops = 0;
      return r;
    }
  Route* route = new_route();
  route->references = 1;
  route->from_region = from->index;
  route->to_region = to->index;
  const int limit = std::min(max_hops, kRouteDepthLimit);
  for (int depth = 1; depth < limit; ++depth)
    if (depth_search(from, 0, depth, to, route)) {
      g_route_hops = depth;
      route->next = g_routes;
      g_routes = route;
      return route;
    }
  g_route_hops = kRouteNone;
  delete route;
  return nullptr;
}

Route* route_find(RegionRecord* from, RegionRecord* to) {
  route_marks_clear();
  return route_find_or_build(from, to, "", kRouteDepthLimit);
}

void route_release(Route* route) {
  if (!route) return;
  // The value before the decrement decides: at 2 one holder remains and the route stays, at 1 it
  // is unlinked and freed. A route with a single holder therefore leaves the cache as soon as it
  // is released.
  if (route->references-- != 1) return;
  for (Route** at = &g_routes; *at; at = &(*at)->next)
    if (*at == route) {
      *at = route->next;
      break;
    }
  delete route;
}

void route_cache_free() {
  while (Route* r = g_routes) {
    g_routes = r->next;
    delete r;
  }
}

SpaceObject* object_route_jump_point(DynamicObject* object, RegionRecord* from, RegionRecord* to) {
  if (!from) return nullptr;
  route_marks_clear();
  Route* route = route_find_or_build(from, to, object_name(object), kRouteDepthLimit);
  object->route_hop = from->index;
  object->route_state = 0;
  if (!route) return nullptr;
  // The object is looked up before the release, which may free the route. It comes from the
  // region's navigation item, so the pointer stays usable once the route is gone.
  SpaceObject* jump_point = first_hop_object(*route, from);
  route_release(route);
  return jump_point;
}

DynamicObject* object_nearest_base(DynamicObject* o, int a, int b, int c) {
  int best = kRouteNone;
  DynamicObject* result = nullptr;
  for (RegionRecord* r = g_active_regions; r; r = r->next) {
    if (r->surface_kind != 0) continue;
    for (auto* p = r->objects; p; p = static_cast<DynamicObject*>(p->next)) {
      if (!base_candidate(o, p, a, b, c)) continue;
      if (p->region == o->region) return p;
      // A found route leaves the marks of its path set: each search starts clean.
      route_marks_clear();
      // best is passed as the exclusive limit: after a search that found 4 hops, the next new
      // search tries depths 1 to 3, so a newly built route must be shorter to replace the result.
      if (!route_find_or_build(o->region, p->region, object_name(o), best)) continue;
      result = p;
      best = std::min(best, g_route_hops);
      break;
    }
  }
  return result;
}

void set_course_to_region(RegionRecord* region, const char* name) {
  const std::string wanted = chart_locale_name(name);
  route_marks_clear();
  RegionRecord* destination = region_by_locale(wanted);
  CraftRecord* craft = g_current_craft;
  // A missing region, destination or craft is treated like a route that was not found: the
  // navigator reports it and the craft's fields stay as they were.
  Route* route = destination && region && craft ? route_find_or_build(region, destination, "DH", kRouteDepthLimit)
                                                : nullptr;
  if (!route) {
    navigator_report(translate("DHV82BNO"), "DHV82BNO.WAV");
    return;
  }
  craft->route_hop = region->index;
  craft->route_state = 0;
  craft->nav_object = nullptr;
  object_next_nav_object(craft);
  craft->hud_target = first_hop_object(*route, region);
  craft->nav_page = 1;
  craft->active_display = 1;
  craft->nav_display_on = 1;
  craft->nav_row = 0;
  craft->fly_to_target = 1;
  craft->control_mode &= static_cast<uint8_t>(~0x03);
  craft->route_destination = destination->index;
  craft->action = kActionCollide;
  craft->order = kOrderFlyTo;
  navigator_report(translate("DHV82ANO"), "DHV82ANO.WAV");
  route_release(route);
}

// ---- the save game's ROUTES section: an int16 count and the route blocks in cache order ----

void route_cache_save(SaveWriter& out) {
  int16_t count = 0;
  for (const Route* r = g_routes; r; r = r->next) ++count;
  out.i16(count);
  for (const Route* r = g_routes; r; r = r->next) write_route_block(out, *r);
}

void route_cache_load(SaveReader& in) {
  route_cache_free();
  const int count = in.count(in.i16(), kRouteBlockBytes, "route");
  // Appending at the tail keeps the saved order. Each route is linked before its block is read, so
  // route_cache_free can reach it whatever the read brings.
  Route** tail = &g_routes;
  for (int k = 0; k < count; ++k) {
    Route* route = new_route();
    *tail = route;
    tail = &route->next;
    read_route_block(in, route);
    if (route->references < 1) in.fail("a route without holders");
    check_region(in, route->from_region, "start");
    check_region(in, route->to_region, "destination");
    // The unused places are checked too: they hold 0, which passes as long as there is at least
    // one region.
    for (const RouteHop& hop : route->hops) {
      check_region(in, hop.region, "hop region");
      check_region(in, hop.leads_to, "hop destination");
    }
  }
}
