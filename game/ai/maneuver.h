// The roles the manoeuvre level and the motion step give to the general-purpose AI fields of a
// DynamicObject, and the surface lift, for the AI's own files and the tests. The operations
// themselves are declared in ai/ai.h.
#pragma once
#include <cstdint>

#include "world/dynamic.h"

// The smoothed turn angle of the last slice (the debug overlay's TURN).
inline int16_t& object_turn(DynamicObject* o) { return o->maneuver_counter; }
// FIXED ORBIT: the object circled, the radius of the circle, the tilt applied each slice about
// axis 0 and axis 1, and the spin angle accumulators about x, y and z.
inline SpaceObject*& orbit_centre(DynamicObject* o) { return o->ai_reference; }
inline int32_t& orbit_radius(DynamicObject* o) { return o->maneuver_value; }
inline int16_t& orbit_tilt(DynamicObject* o, int axis) { return o->maneuver_state[3 + axis]; }
inline int16_t& orbit_spin_angle(DynamicObject* o, int axis) { return o->maneuver_state[axis]; }
// AVOID COLLISION steers at this point (the collision sweep sets it).
inline Vec3& avoidance_point(DynamicObject* o) { return o->maneuver_point; }
// The height over the ground a flier holds when fast (0 or below: none), and the look-ahead's
// predicted clearance (0, or the worst shortfall below 3150 units, decaying toward 0).
inline int32_t& hold_altitude(DynamicObject* o) { return o->ai_timer_276; }
inline int32_t& predicted_clearance(DynamicObject* o) { return o->ai_timer_280; }

// The upward push of a flier's wings: the size of its forward speed x drive condition / 100,
// scaled by how level its wings are (the up axis's z, 2.30); 0 for a disabled object. Below
// kLiftHover gravity pulls.
constexpr int32_t kLiftHover = 85000;
int32_t wing_lift(int32_t forward_speed, int drive_condition, int32_t up_z);
int32_t surface_lift(const DynamicObject* object);
