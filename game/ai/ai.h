// What the world uses of the AI pilots and the mission scripts: the codes of the three AI
// levels that the world writes, the per-object update, the orders the world gives, the
// waypoint plans of the own craft, the cargo tally, and the scripts' mission objects and
// events.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/fixmath.h"

struct Bitmap;
struct ClassRecord;
struct DynamicObject;
struct Mesh;
struct RegionRecord;
struct SpaceObject;
struct WaypointPlan;

// The alive state of an object's state byte (0x80, read signed).
constexpr int8_t kAiAlive = -128;

// The codes of the three AI levels with their display names, one list per level, so that no
// code is added without its name (object_order_name and the others read the lists; the names
// are the program's own and never translated). Each entry: constant, code, name.

// AiOrder (200). Code 18 has no order and reads "UNKNOWN".
#define AI_ORDER_CODES(X)                                                     \
  X(kOrderReturnToBase, 0, "DOCK") /* RTB or SUPPLY by the object's fields */ \
  X(kOrderStrike, 1, "STRIKE")     /* what every object starts with */        \
  X(kOrderCapture, 2, "CAPTURE")                                              \
  X(kOrderEscort, 3, "ESCORT")                                                \
  X(kOrderSad, 4, "SAD") /* search and destroy */                             \
  X(kOrderSead, 5, "SEAD")                                                    \
  X(kOrderCap, 6, "CAP")                                                      \
  X(kOrderPatrol, 7, "PATROL")                                                \
  X(kOrderLay, 8, "LAY")     /* lays a mine at each patrol point */           \
  X(kOrderSweep, 9, "SWEEP") /* hunts objects of a class type between legs */ \
  X(kOrderSar, 10, "SAR")                                                     \
  X(kOrderRecover, 11, "RECOVER")                                             \
  X(kOrderHold, 12, "HOLD")                                                   \
  X(kOrderFlyTo, 13, "FLYTO")                                                 \
  X(kOrderJump, 14, "JUMP")                                                   \
  X(kOrderStandardOrbit, 15, "STANDARD ORBIT")                                \
  X(kOrderEnterAtmosphere, 16, "ENTER ATMOSPHERE")                            \
  X(kOrderTargetLock, 17, "OTS TARGET LOCK")                                  \
  X(kOrderGetDrone, 19, "GET DRONE")                                          \
  X(kOrderGetTeam, 20, "GET TEAM")                                            \
  X(kOrderGetAtv, 21, "GET ATV")                                              \
  X(kOrderDeployCargo, 22, "DEPLOY CARGO")                                    \
  X(kOrderDeployDrone, 23, "DEPLOY DRONE")                                    \
  X(kOrderDeployTeam, 24, "DEPLOY TEAM")                                      \
  X(kOrderDeployAtv, 25, "DEPLOY ATV")                                        \
  X(kOrderLeave, 26, "LEAVE")                                                 \
  X(kOrderTow, 27, "TOW")                                                     \
  X(kOrderNone, 28, "NONE")                                                   \
  X(kOrderBailOut, 29, "BAIL OUT")

// AiAction (201).
#define AI_ACTION_CODES(X)                       \
  X(kActionDrift, 0, "DRIFT")                    \
  X(kActionBreak, 1, "BREAK")                    \
  X(kActionCollide, 2, "COLLIDE")                \
  X(kActionEnterOrbit, 3, "ENTER ORBIT")         \
  X(kActionOrbit, 4, "ORBIT")                    \
  X(kActionEscort, 5, "ESCORT")                  \
  X(kActionWayfollow, 6, "WAYFOLLOW")            \
  X(kActionPursue, 7, "PURSUE")                  \
  X(kActionTargetSearch, 8, "TARGET SEARCH")     \
  X(kActionLeavePlanet, 9, "LEAVE PLANET")       \
  X(kActionDeployTeam, 10, "DEPLOY TEAM")        \
  X(kActionLevelOut, 11, "LEVEL OUT")            \
  X(kActionBeamUp, 12, "BEAM UP")                \
  X(kActionBeamDown, 13, "BEAM DOWN")            \
  X(kActionHalt, 14, "HALT")                     \
  X(kActionLand, 15, "LAND")                     \
  X(kActionWait, 16, "WAIT")                     \
  X(kActionTakeoff, 17, "TAKEOFF")               \
  X(kActionWalkAhead, 18, "WALK AHEAD")          \
  X(kActionWalkPause, 19, "WALK PAUSE")          \
  X(kActionWalkTurnLeft, 20, "WALK TURN LEFT")   \
  X(kActionWalkTurnRight, 21, "WALK TURN RIGHT") \
  X(kActionWalkRevBack, 22, "WALK REV BACK")     \
  X(kActionWalkRevLeft, 23, "WALK REV LEFT")     \
  X(kActionWalkRevRight, 24, "WALK REV RIGHT")   \
  X(kActionLandingOps, 25, "LANDING OPS")

// AiManeuver (202). NONE, YAW CORRECT and PITCH CORRECT do nothing at the manoeuvre level. The
// names are padded to 13 characters so that they line up in the debug overlay; the one longer
// name is kept whole.
#define AI_MANEUVER_CODES(X)                                                                    \
  X(kManeuverNone, 0, "NONE         ")                                                          \
  X(kManeuverFollow, 1, "FOLLOW       ")                                                        \
  X(kManeuverYawCorrect, 2, "YAW CORRECT  ")                                                    \
  X(kManeuverPitchCorrect, 3, "PITCH CORRECT")                                                  \
  X(kManeuverRollAlign, 4, "ROLL ALIGN   ")  /* bank until the point lies in the pitch plane */ \
  X(kManeuverPitchAlign, 5, "PITCH ALIGN  ") /* raise or lower the nose to the point */         \
  X(kManeuverRollLevel, 6, "ROLL LEVEL   ")  /* bring the wings level */                        \
  X(kManeuverFixedOrbit, 7, "FIXED ORBIT  ") /* circle the orbit centre, placed directly */     \
  X(kManeuverYawAlign, 8, "YAW ALIGN    ")   /* turn the nose sideways toward the point */      \
  X(kManeuverAvoidCollision, 9, "AVOID COLLISION")

#define AI_CODE_CONSTANT(constant, code, name) constexpr uint8_t constant = code;
AI_ORDER_CODES(AI_CODE_CONSTANT)
AI_ACTION_CODES(AI_CODE_CONSTANT)
AI_MANEUVER_CODES(AI_CODE_CONSTANT)
#undef AI_CODE_CONSTANT

// Actions 22-24 walk back.
constexpr uint8_t kActionWalkBackFirst = kActionWalkRevBack;
constexpr uint8_t kActionWalkBackLast = kActionWalkRevRight;

// The display names of the object's codes: constant texts, "UNKNOWN" (the manoeuvre's padded
// to 13 characters) for a code of no list. Order 0 reads "RTB" when the object docks with its
// launch platform, else "SUPPLY" when it has an order parameter, else "DOCK".
const char* object_order_name(const DynamicObject* object);
const char* object_action_name(const DynamicObject* object);
const char* object_maneuver_name(const DynamicObject* object);

// ---- the manoeuvre level, steering and motion ----

// A turn demand limited by the class turn rate: the measure is cut to factor x rate in place,
// and the result is that value negated when side is negative. The action level's turns use
// the same rule.
int32_t turn_clamp(int32_t* measure, int32_t side, int32_t rate, int32_t factor);
// The manoeuvre level: the frame cut into slices (below 76 ms of 30 ms or more each, else of
// 75 ms or more), each turning the object toward g_ai_steer_point by its manoeuvre code.
void ai_maneuver_substeps(DynamicObject* object, int frame_ms);
void ai_maneuver_step(DynamicObject* object, int slice_ms);
// The motion of one frame: thrust along the nose, flight over a surface, touch-down and
// hyperspace travel, into g_ai_position.
void object_motion_step(DynamicObject* object, int frame_ms);
// The object's move over a frame of ms by the velocity: velocity x ms / 32000 on each axis, the
// part of a unit below the whole carried to its next frame, so that a second moves it as far
// in frames of 10 ms as of 100 ms: cut frame by frame, short frames would lose more of it, and
// in 10-ms frames a velocity below 3200 on an axis would not move it at all.
Vec3 object_travel(DynamicObject* object, const Vec3& velocity, int ms);
// One slice (at most 50 ms) of a flier's look-ahead for the ground: warning, pull-up and
// altitude hold.
void terrain_lookahead_step(DynamicObject* object, int slice_ms);
// The brake of an object that is not moving forward.
void object_velocity_damp(DynamicObject* object, int frame_ms);
// Turns the object's up axis toward `up` over a frame of ms, as a craft comes in to land and as
// it stands: by the length of their cross product x ms / 4,000,000, at most 4096 (22.5
// degrees), and never past `up`. In a frame longer than some 40 ms that turn is larger than
// the angle itself, and would swing the craft over to a tilt the other way.
void object_settle_on(DynamicObject* object, const Vec3& up, int frame_ms);
// No touch-down sound plays while this runs (ms); the last direct-turn angle of the viewed
// object (the debug overlay's).
extern int32_t g_clunk_timer;
extern int32_t g_ai_steer_angle;

// One frame of an object's AI: its timers, orders, actions and manoeuvres, its motion and its
// fire decisions. The region update runs it for every object that nothing tows; a tower runs
// it for what it tows.
void dynamic_update(DynamicObject* object, int frame_ms);
// Sees every object the update runs for (tests watch the region update's order); null for
// nobody.
using DynamicUpdateHook = void (*)(DynamicObject* object, int frame_ms);
void dynamic_update_set_hook(DynamicUpdateHook hook);
// The action level: one frame of where the object steers, how far it still has to go, whether
// it has arrived and what it does next; it then hands over to the speed control and the
// manoeuvres. frame_ms is the clamped frame time (10-500).
void ai_action_step(DynamicObject* object, int frame_ms);
// Limits *rate to factor x the turn limit and returns it, negated when sign is negative.
int32_t object_turn_rate(int32_t* rate, int32_t sign, int32_t turn_limit, int32_t factor);
// The ground and transporter actions, one frame each.
void action_deploy_team(DynamicObject* object, int frame_ms);
void action_level_out(DynamicObject* object, int frame_ms);
void action_beam_up(DynamicObject* object, int frame_ms);
void action_beam_down(DynamicObject* object, int frame_ms);
void action_land(DynamicObject* object, int frame_ms);
void action_walk_ahead(DynamicObject* object, int frame_ms);
void action_walk_pause(DynamicObject* object, int frame_ms);
void action_walk_turn_left(DynamicObject* object, int frame_ms);
void action_walk_turn_right(DynamicObject* object, int frame_ms);
void action_walk_rev_back(DynamicObject* object, int frame_ms);
void action_walk_rev_left(DynamicObject* object, int frame_ms);
void action_walk_rev_right(DynamicObject* object, int frame_ms);
void action_landing_ops(DynamicObject* object, int frame_ms);
// A shuttle's crew places that a team is put down from.
constexpr int kShuttleCrewPlaces = 20;
// The WAYFOLLOW action of one frame (a shuttle whose team is out resumes its plan at once).
void ai_wayfollow(DynamicObject* object, int frame_ms);
// "<name> has left <region>" into g_text_buffer, relayed where a probe watches the region.
void object_report_left(DynamicObject* object);
// What arriving means by the order, once the object touched what it flew to (reached may be
// null); the descent into a planet's surface region (1 when the object left for it); and the
// task of the plan's next waypoint (1 when the plan may move on).
void object_arrive(DynamicObject* object, SpaceObject* reached);
int object_enter_planet(DynamicObject* object, SpaceObject* body, int32_t range, WaypointPlan* plan);
int waypoint_task_run(DynamicObject* object, WaypointPlan* plan);

// The working state of the one object being updated, valid only inside its update: its new
// position, the point it steers at, its navigation point, and the request that its speed
// demand be cleared when it commits (the motion step clears it and sets it once it has applied
// the thrust).
extern Vec3 g_ai_position;
extern Vec3 g_ai_steer_point;
extern Vec3 g_ai_nav_point;
extern int g_ai_zero_speed;
// The world's up direction (2.30).
extern Vec3 g_world_up;

// A jinking craft that is shot at starts a jink (class type 22 only, while jinking is on and
// no jink runs).
void object_start_jink(DynamicObject* object);
// The condition in percent that scales the object's weapon recharge.
int object_weapon_condition(const DynamicObject* object);
// The scan pulse (the radar state byte) rises by 1 each 100 ms of the object's updates from
// its start and ends after 32. Its weight in a scan of the object over the next ms: the sum of
// (pulse + 1) over those ms, as the updates will step it.
int64_t scan_pulse_weight(const DynamicObject* object, int ms);
// This frame, the guided weapon's target breaks its lock: it is fully cloaked, or its EMD beats
// one draw of the generator (drawn only while the EMD runs). The weapon then flies unguided.
bool guided_lock_jammed(const DynamicObject* weapon);
// 1 for class types 5-9 (what a tractor crushes instead of towing).
int class_is_type_5_to_9(const ClassRecord* cls);

// The order level: the decision an object takes when its think timer runs out.
void ai_order_step(DynamicObject* object);
// Order ESCORT of the leader (none: the escort links are released).
void object_order_escort(DynamicObject* object, DynamicObject* leader);
// The object gives up its attack: home when it has one (passing the lead of its flight), else
// it flees the region.
void object_break_off(DynamicObject* object);
// Every object of every region in the group breaks off.
void group_break_off(int group_id);
// A mobile object flees: home when its home lives, else out of the region (the order given is
// not used; the order becomes LEAVE).
void object_flee(DynamicObject* object, int order);
// A mobile object leaves its region for a random planetary body (order LEAVE); one standing on
// a surface halts searching instead, and one with no body flees.
void object_leave_region(DynamicObject* object);
// A tug's standing task: tow a disabled object of its region to a base, else go home.
void object_tow_disabled_to_base(DynamicObject* object);
// The lead of the object's flight passes to a wingman.
void flight_pass_lead(DynamicObject* object);
// The static object of a random navigation item of the object's region of the wanted kinds
// (types 4-6, types 1-3), or null.
SpaceObject* object_random_nav_object(DynamicObject* object, int want_jumps, int want_planets);

// ---- services of the later AI levels ----

// One frame of a guided weapon that holds its lock, or of an orbit-to-surface weapon over its
// planet: thrust, lead pursuit, the target's EMD answer, the player's warnings, and the strike
// (the entry under the spectator camera when its order is ENTER ATMOSPHERE and it comes within
// range of the planet of nav_region, the fall over ai_target_point, the blasts and the wipe).
void guided_weapon_step(DynamicObject* object, int frame_ms);
// The nearest weapon homing on the player's craft this frame: its distance to its steering
// point (kThreatRangeNone: none; the frame loop resets it) and its position.
constexpr int32_t kThreatRangeNone = 0x3fffffff;
extern int32_t g_closest_threat_range;
extern Vec3 g_closest_threat_position;
// The proximity list: the objects nearest to the object.
void object_update_proximity(DynamicObject* object);
// The nearest enemy of the searcher within the range of the reference object (0 unlimited),
// among those that target the reference (flag 2) or the searcher (flag 4); null for none.
constexpr int kNearestTargetsReference = 2;
constexpr int kNearestTargetsSearcher = 4;
constexpr int32_t kRangeUnlimited = 0x3fffffff;
DynamicObject* object_nearest_enemy(DynamicObject* searcher, SpaceObject* reference, int32_t range, int flags);
// Launches up to n fighters (at least one) of the class type (0 any) and object type (0 any)
// from the carrier's ready bays at the target (null none): the leader of the launch (a craft
// already on the target included), or null. With a target, readied bays come back first, and
// two craft on it already or an idle craft sent instead launch nothing.
DynamicObject* object_launch_fighters(DynamicObject* carrier, SpaceObject* target, int class_type, int class_index,
                                      int n);
// A base or carrier answers a hostile with the defenders wanted of class types 9, 18, 19, 22,
// 23, 24, 21 and 20 (in that order in counts, which it counts down): craft on the hostile
// already and idle ones first, then new launches. Always 0.
constexpr int kDefenderKinds = 8;
int object_launch_defenders(DynamicObject* carrier, DynamicObject* hostile, int* counts);
// The mission scripts' detection event of an object that searched for targets.
void script_on_detection(DynamicObject* object);
// Orders SAD (a non-negative route destination region is kept) and STRIKE (at the target and
// marked hostile both ways; null: target and goal cleared). The object itself as the target
// does nothing.
void object_order_sad(DynamicObject* object, int route_destination);
void object_order_strike(DynamicObject* object, SpaceObject* target);
// A carrier sends a tug for each disabled fighter of its bays that nobody tows.
void object_launch_tugs(DynamicObject* object);
// The order is PATROL, LAY, SWEEP or SAR; a searching order (SAD, SEAD, CAP or a patrol order).
bool object_order_is_patrol(int order);
bool object_order_is_search(int order);
// Shields, armour and integrities back to full, the disabled bit and the low-water mark cleared.
void object_repair_full(DynamicObject* object);
// The mission scripts' arrival of an object: whether it was present already, its first
// arrival, and each arrival seen; the next start order of its script.
bool script_object_present(DynamicObject* object);
void script_on_arrival(DynamicObject* object);
void script_on_arrival_seen(DynamicObject* object);
void script_next_start_order(DynamicObject* object);

// The hull condition (418) is the mean of the system integrities the class has (none: 0);
// unless the condition freeze runs, the lowest condition (420) follows it down.
void object_update_condition(DynamicObject* object);

// The shared tally of cargo by item code: cleared, an object's cargo added, and written over
// an object's hold (its non-zero entries).
constexpr int kCargoTallyItems = 358;
// Person and special codes: they never travel with cargo.
constexpr int kPersonItemFirst = 341;
constexpr int kPersonItemLast = 357;
extern int16_t g_cargo_tally[kCargoTallyItems];
void cargo_tally_clear();
// The tally's count of an item (0 outside the codes).
int cargo_tally_count(int item);
void cargo_tally_add(const DynamicObject* object);
// Clears the counts of the items first..last (last at most the tally's end).
void cargo_tally_clear_range(int first, int last);
void cargo_tally_to_hold(DynamicObject* object);
// Adds count units of an item to the tally (saturating; nothing outside the codes).
void cargo_tally_add_item(int item, int count);

// The object takes the load of a living cargo object: an AI object or the capital ship all of
// it, a shuttle or vehicle what its free weight holds (posting its report), other own craft
// nothing; an emptied cargo pod vanishes.
void object_load_cargo(DynamicObject* craft, SpaceObject* cargo);
// A shuttle unloads its whole cargo into a new cargo pod on hold behind it.
void object_shuttle_drop_cargo(DynamicObject* shuttle);
// Order HOLD, action HALT, manoeuvre NONE; no target (nor navigation object), no route.
void object_order_hold(DynamicObject* object);
// Order DOCK with the partner: the object heads for it (climbing off a surface first when the
// partner is not on one) at its cruise speed, to stay docked for the minutes (0 vanish on
// docking, -1 for good); a non-zero parameter becomes the order parameter.
void object_order_dock(DynamicObject* object, DynamicObject* partner, int minutes, int parameter);
// The object's target search after it came into a region: its proximity list and the hostiles
// around it.
void object_search_targets(DynamicObject* object);
// A landed craft lifts off the surface.
void object_take_off(DynamicObject* object);
// The waypoint plans: the capital ship's (0), one per craft slot 1-12 and the ground teams'
// (13-22). A waypoint is empty, a position (with its region) or an object. The tactical map
// works on the selected waypoint; the craft flies to the one after its progress index. Fields
// in the order of the record.
constexpr int kWaypointPlans = 23;
constexpr int kWaypoints = 8;
constexpr uint8_t kWaypointNone = 0;
constexpr uint8_t kWaypointPosition = 1;
constexpr uint8_t kWaypointObject = 2;
// Task codes of a waypoint: 200 an empty slot, 201 proceed, 202 wait, 211 the plan starts
// again.
constexpr uint8_t kWaypointTaskEmpty = 200;
constexpr uint8_t kWaypointTaskProceed = 201;
constexpr uint8_t kWaypointTaskWait = 202;
constexpr uint8_t kWaypointTaskRepeat = 211;
struct WaypointPlan {
  Vec3 position[kWaypoints];
  SpaceObject* object[kWaypoints] = {};
  RegionRecord* region[kWaypoints] = {};
  uint8_t terrain[kWaypoints] = {};
  uint8_t kind[kWaypoints] = {};
  uint8_t action[kWaypoints] = {};
  int8_t selected = -1;         // the tactical map's waypoint; -1 none
  int8_t progress = -1;         // the last waypoint reached; -1 before the first
  int32_t reminder_minute = 0;  // the game minute after which the WAIT prompt may come again
};
// The array of the 23 plans.
WaypointPlan* waypoint_plans_data();
WaypointPlan* waypoint_plans_get();
// The waypoint plan an object follows, or null: an own craft's (slot 0-22) when its first
// waypoint is set, a mapped ground team's whatever it holds. A progress index below -1 is put
// back to -1.
WaypointPlan* object_waypoint_plan(DynamicObject* object);
// Moves the progress index on: 1 when it moved or the plan restarted at a REPEAT task, 0 when
// the next waypoint is the last one or empty.
int waypoint_advance(WaypointPlan* plan);
// The task code of the waypoint after the progress index (200 past the slots).
int waypoint_next_action(const WaypointPlan* plan);
// Where the object steers for waypoint n of the plan (at its own height), and the region of
// that waypoint (the object's region for an object waypoint). On a surface the waypoint's
// terrain flag is set once its point lies on the terrain map.
Vec3 waypoint_position(WaypointPlan* plan, const DynamicObject* object, int n);
RegionRecord* waypoint_region(const WaypointPlan* plan, int n);
void waypoint_set_region(WaypointPlan* plan, int n, RegionRecord* region);
// The name of a task code as the waypoint list shows it.
const char* waypoint_action_name(int code);
// The region of the plan's next waypoint (the one after the progress index), or null.
RegionRecord* waypoint_next_region(const WaypointPlan* plan);
// A walking person that ran into something turns away from it.
void object_walk_reverse(DynamicObject* object);
// Empties waypoint plan n: every slot empty (task 200), no selection, progress -1, reminder 0.
void waypoint_plan_reset(int n);
// Every plan empty and no ground team mapped to one.
void waypoint_plans_reset();
// The tactical map's edits of plan n (nothing, -1, "" or null for an index outside the plans).
// Insert puts an empty PROCEED waypoint after the selected one and returns its index (-1 when
// the last slot is used or the selection is the last slot); delete removes the selected
// waypoint; step moves the selection forward or back round the used slots.
int waypoint_insert(int plan);
void waypoint_delete(int plan);
void waypoint_step(int plan, bool forward);
// Sets the selected index; one outside -1..7 is ignored.
void waypoint_set_current(int plan, int index);
int waypoint_current(int plan);
// The number of slots before the first empty one.
int waypoint_count(int plan);
// The tasks plan n allows, in cycling order, ending with a 0 byte.
const uint8_t* waypoint_action_list(int plan);
// Steps the selected waypoint's task through the plan's list (an empty slot becomes PROCEED).
void waypoint_cycle_action(int plan, bool forward);
const char* waypoint_action_name(int plan, int n);
const char* waypoint_current_action_name(int plan);
// The selected waypoint goes to the object, or to the point's x and y at height 45000, in
// the region; nothing without a selection.
void waypoint_set_object(RegionRecord* region, int plan, SpaceObject* object);
void waypoint_set_position(RegionRecord* region, int plan, Vec3 point);
// The task code of waypoint n of the plan of the object's craft slot (200 when it has none).
int object_waypoint_action(const DynamicObject* object, int n);
// The size of waypoint n on the tactical map.
int32_t waypoint_extent(int plan, int n);
// Turns every object waypoint that names the object into a position waypoint at its last
// position.
void waypoints_forget_object(const SpaceObject* object);
// The waypoint plan of each roster slot's away-team member; kNoTeamPlan none (any entry of
// 23 or more means none).
constexpr int kTeamPlanSlots = 237;
constexpr uint8_t kNoTeamPlan = 255;
extern std::array<uint8_t, kTeamPlanSlots> g_team_plan_map;

// Texture n of a model, loaded on first use and kept in the model; null for a negative n or
// one the model does not name.
Bitmap* mesh_texture(Mesh* mesh, int n);

// The object a detection handler of a mission script detected (script id 4115), or null.
extern SpaceObject* g_script_special;
// The script flags of the mission ids 2048-4095 (entry id - 2048), saved with the game and
// cleared for a new one.
constexpr int kScriptFlagIdFirst = 2048;
constexpr int kScriptFlagIds = 2048;
extern uint16_t g_script_flags[kScriptFlagIds];
void script_flags_clear();
// The mission scripts' user signal with the key: the handlers that listen for it run.
void script_signal(int key);
// The name a mission script gave the speaker of its last message, or null.
extern const char* g_external_speaker_name;
// A mission zone of the mission file: the settings of its region's automatic wing generator.
struct MissionZone {
  int32_t interval_minutes;
  int32_t word_4;
  uint16_t wing_probability;  // out of 65535
  uint16_t region_index;
  uint16_t race_kind;
  uint16_t caste_kind;
  uint16_t class_id;
  uint8_t bytes_18[3];
  uint8_t intruder_mask;
  uint16_t intruder_probability;  // out of 65535
};
// The scenario steps of the current mission file, loaded and freed once per game.
void acm_load();
void acm_free();
// Loads the mission zones, debris fields and timed events of the current mission file.
void mission_zones_load();
// Reads the region's mission objects from the mission file and links them into it (an
// object whose id the region holds already is passed over). A missing or damaged file ends
// the program (SCRIPT_BAD_MISSION; SCRIPT_BAD_ACM for the zones).
void mission_objects_load(RegionRecord* region);
// 1 when an object of the region has the script id.
bool region_has_mission_object(RegionRecord* region, int id);
// Bytes that stand in for every mission file (the fuzz target's input); null: the libraries.
void mission_file_set_source(const uint8_t* data, size_t size);
// Sets up the script of a script-driven object when its region is loaded.
void script_object_setup(RegionRecord* region, DynamicObject* object);
// A scenario step: its id (the scripts' step filters compare against it), the region where it
// plays, the user events of its start, of the ends of its first two phases and of its
// reminders, the three phases' lengths in game minutes, and the mission texts of its
// career-log entry (owned by the step; null when it has none).
struct AcmStep {
  int32_t id = 0;
  int32_t theatre_region = 0;
  int32_t start_event = 0;
  int32_t phase1_event = 0;
  int32_t phase2_event = 0;
  int32_t reminder_event = 0;
  int32_t minutes[3] = {};
  int32_t text_count = 0;
  uint16_t* texts = nullptr;
};
// The loaded steps (an array from new[]), the current one, and the countdown in ms to the next
// reminder while a phase waits.
extern AcmStep* g_acm_steps;
extern int g_acm_step_count;
extern AcmStep* g_acm_step;
extern int32_t g_acm_reminder_ms;
constexpr int kAcmNone = 0;
constexpr int kAcmArriving = 1;
constexpr int kAcmRunning = 2;
constexpr int kAcmResolved = 3;
// Reads the step section of the current mission file (a damaged one ends the program,
// SCRIPT_BAD_ACM): the steps in a new[] array and their number.
int mission_steps_read(AcmStep** steps);
// One frame of the scenario sequencer, and its state: 0 none, 1 not arrived, 2 running,
// 3 resolved; the scripts' permission to skip the scenario (set by a script, cleared when a
// step starts); the game minute at which the waiting phase ends (0 now).
void acm_update();
extern int g_acm_state;
extern uint8_t g_acm_skip_enabled;
extern int32_t g_acm_deadline;
// The scenario steps of the mission loaded, and the index of the current one (-1 none).
int acm_step_count();
int acm_step_index();
// Makes step `index` current (-1: none); false, with nothing changed, for an index that is
// neither -1 nor a loaded step.
bool acm_set_step(int index);
// The id of the current step, -1 when none is current.
int acm_current_step_id();
// Writes one entry to the commander's career log: the headquarters line with the game time,
// then a line per mission text (an id without a text gives an empty line).
void career_log_write(const uint16_t* ids, int count);
// The scripts' check for cleared regions, run by the 12-second step of the frame loop.
void script_check_region_clear();
// The script id of an object in a region, -1 when none.
int script_object_id(RegionRecord* region, const SpaceObject* object);
// The docked event of an object with the key of what it docked with.
void script_on_docked(DynamicObject* object, int dock_key);
// The region-entered event of an object, with the index of the region it came into.
void script_on_region_entered(DynamicObject* object, int region_index);
// A patrolling object reached the point with that script id.
void script_on_waypoint_reached(DynamicObject* object, int script_id);
// The events of hits and destruction: the first hostile hit (it clears the script events
// byte), a change of the lowest condition, the fall to 15 or below, destruction by a killer
// (or none) and the removal of a destroyed or vanished object.
void script_on_under_attack(DynamicObject* object);
void script_on_condition_drop(DynamicObject* object, int old_value, int new_value);
void script_on_disabled(DynamicObject* object);
void script_on_destroyed(DynamicObject* object, SpaceObject* killer);
void script_on_removed(DynamicObject* object);
// The cargo and resupply operations: missile tubes rearmed, fighters readied.
void object_rearm_tubes(DynamicObject* object);
void object_ready_fighters(DynamicObject* object);

// The AI's debug overlays of the flight view. draw_ai_debug writes the block of an object from
// text line `line` (a line is two pixel rows) under its caption: its AI state and, for a block
// above line 10, its class panel and the blocks of its leader and its navigation object.
// draw_class_debug writes a class panel at the right; draw_colour_tables paints the three
// colour tables over the top left.
void draw_ai_debug(SpaceObject* object, int line, const char* caption);
void draw_class_debug(const ClassRecord* cls);
void draw_colour_tables();

// Texture n (0-based) of a model, loaded by its name on first use and kept in the model; null
// for a negative n, one past the model's textures, or a texture that is nowhere.
Bitmap* mesh_texture(Mesh* mesh, int n);
