// Order helpers that live with the object records: capture, the patrol, mine-laying and sweep
// legs, towing, return to base, the jump to another region, the return to a waypoint plan, the
// test whether the player may command an object, the steering primitives that turn an object,
// and the dropping of the references to an object that has cloaked fully. The AI, the in-flight
// menus, the command keys, the region change, launch and recovery and docking give the orders.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct CraftRecord;
struct DroneRecord;
struct DynamicObject;
struct SpaceObject;

// Time a captured object's condition stays frozen, and the resupply delay of the fighters it
// loses (game minutes).
constexpr int32_t kCaptureFreezeMs = 600000;
constexpr int32_t kLostFighterResupplyMinutes = 1800;
// Patrol and sweep timers.
constexpr int32_t kSweepHoldMs = 15000;
constexpr int32_t kPatrolPauseMs = 30000;
// The approach point lies this far from the destination, toward the craft.
constexpr int32_t kApproachDistance = 5500000;

// The captor takes the object over: its side, its freed links and the messages.
void object_capture(DynamicObject* object, DynamicObject* captor);

// A fresh patrol route over the navigation points of the object's region, shuffled.
void patrol_route_build(DynamicObject* object);
// Releases the object's patrol route; its count and index become 0.
void patrol_route_free(DynamicObject* object);
// One frame of the patrol, mine-laying and sweep orders.
void object_patrol_update(DynamicObject* object);

// Order TOW of the target, then of `next`; with no target the tow is let go.
void object_order_tow(DynamicObject* object, SpaceObject* target, SpaceObject* next);
// 1 when the confirmed tow links from the object lead back to it.
int tow_chain_is_cyclic(const DynamicObject* object);
// 1 when towing the stolen craft breaks it up (random in the middle of the hull range).
int tractor_destroys_craft(const CraftRecord* craft);

// The object heads back to its owner (its base or carrier, or the nearest friendly base) with
// the order RTB.
void object_return_to_base(DynamicObject* object);
// The object heads for the jump point's destination region.
void object_go_to_jump_point(DynamicObject* object, SpaceObject* jump_object);
// An own craft or a person goes on with its waypoint plan.
void object_resume_waypoints(DynamicObject* object);

// 1 when the player may give the object orders.
int object_accepts_orders(const SpaceObject* object);
// It is one of the capital ship's probes in flight.
bool object_is_carrier_probe(const DynamicObject* object);
// The record of a deployed drone of the capital ship, or null.
DroneRecord* object_drone_record(const DynamicObject* object);
// An own craft's destination point, and its approach point on the way to it.
void craft_set_approach_point(CraftRecord* craft, const Vec3& point);

// Turns the object (or only `vector`, when given) from direction `current` toward `target`
// about their cross product: the angle is the cross product's length / rate, at most
// `maximum`, signed by the target's side on axis 1-3 of the object unless `force` is 0 and
// the side is negative. Returns the signed angle.
int32_t object_rotate_toward(DynamicObject* object, int axis, const Vec3& target, const Vec3& current, int32_t rate,
                             int32_t maximum, int force, Vec3* vector);
// Turns the object's axis 2 toward the world's z axis; the angle turned (0 once level).
int32_t object_level_out(DynamicObject* object);

// Everyone who cannot see cloaked objects loses track of the object.
void object_clear_references(DynamicObject* object);
