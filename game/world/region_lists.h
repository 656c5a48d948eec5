// The regions' own walks over their lists, shared by regions.cpp and detach.cpp; other
// subsystems iterate through region_first_object / region_next_object.
#pragma once
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"

// The links of the dynamic-object and projectile lists hold only records of that list's kind.
inline DynamicObject* next_dynamic(const DynamicObject* o) { return static_cast<DynamicObject*>(o->next); }
inline Projectile* next_projectile(const Projectile* p) { return static_cast<Projectile*>(p->next); }
inline TrailPoint* next_trail(const TrailPoint* t) { return static_cast<TrailPoint*>(t->next); }

// Calls f for every dynamic object of every active region.
template <class F>
void for_each_active_dynamic(F f) {
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    for (DynamicObject* o = r->objects; o; o = next_dynamic(o)) f(o);
}
