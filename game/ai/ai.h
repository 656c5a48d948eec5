// What the world uses of the AI pilots and the mission scripts: the codes of the three AI
// levels that the world writes, the hold order, the waypoint plans of the own craft, and the
// scripts' mission objects.
#pragma once
#include <cstdint>

struct DynamicObject;
struct RegionRecord;
struct SpaceObject;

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
// Turns every object waypoint that names the object into a position waypoint at its last
// position.
void waypoints_forget_object(const SpaceObject* object);

// The mission scripts' detected object, or null.
extern SpaceObject* g_detected_object;
// Reads the region's mission objects from the mission file and links them into it.
void mission_objects_load(RegionRecord* region);
// Sets up the script of a script-driven object when its region is loaded.
void script_object_setup(RegionRecord* region, DynamicObject* object);
// One frame of the scenario sequencer.
void acm_update();
// The scripts' check for cleared regions, run by the 12-second step of the frame loop.
void script_check_region_clear();

// The AI's debug overlays of the flight view: an object's state in rows from row, titled,
// and the colour tables.
void draw_ai_debug(SpaceObject* object, int row, const char* title);
void draw_colour_tables();
