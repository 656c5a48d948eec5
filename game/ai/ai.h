// What the world uses of the AI pilots: the codes of the three AI levels that the world
// writes, the hold order and the waypoint plans of the own craft.
#pragma once
#include <cstdint>

struct DynamicObject;

// AiOrder (200).
constexpr uint8_t kOrderStrike = 1;   // what every object starts with
constexpr uint8_t kOrderHold = 12;
// AiAction (201).
constexpr uint8_t kActionCollide = 2;
constexpr uint8_t kActionPursue = 7;
constexpr uint8_t kActionHalt = 14;
// AiManeuver (202).
constexpr uint8_t kManeuverNone = 0;
constexpr uint8_t kManeuverFollow = 1;

// Order HOLD, action HALT, manoeuvre NONE; no target (nor navigation object), no route.
void object_order_hold(DynamicObject* object);
// Empties waypoint plan n: every waypoint empty, current index -1.
void waypoint_plan_reset(int n);
