// Order helpers of the world that the AI, the scripts and the destruction aftermath share.
#pragma once

struct DynamicObject;

struct SpaceObject;

// The object heads back to its owner (its base or carrier) with the order RTB.
void object_return_to_base(DynamicObject* object);
// Releases the object's patrol route; its count and index become 0.
void patrol_route_free(DynamicObject* object);
// An own craft or a person goes on with its waypoint plan.
void object_resume_waypoints(DynamicObject* object);
// Order TOW of the target, then of `next`; with no target the tow is let go.
void object_order_tow(DynamicObject* object, SpaceObject* target, SpaceObject* next);
