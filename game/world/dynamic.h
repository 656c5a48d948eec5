// The object records of space beyond the static SpaceObject: the Projectile (shots, contrail
// puffs, blast fragments) and the DynamicObject (ships, craft, bases, pods, persons, guided
// missiles: everything with AI), with the arrays a DynamicObject owns, their initialisers and
// release, and the small predicates, motion, navigation and cloak helpers every subsystem uses.
// Fields follow the record layout; the trailing comments give their byte offsets. Taken from
// the spare bytes: +298 the jam flags and +299 the cloak's shimmer on the radar scope.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"
#include "world/mesh.h"
#include "world/spaceobject.h"

struct HyperspaceAnomaly;
struct AttackerNode;
struct Bitmap;
struct ClassDefinition;
struct ClassValue;
struct ClassRecord;
struct DynamicObject;
struct HitFace;
struct TrailPoint;

// ---- the records ----

struct Projectile : SpaceObject {
  DynamicObject* owner = nullptr;          // +104 the launcher, or null
  Vec3 velocity;                           // +108 1/32 world unit per second
  ClassRecord* class_record = nullptr;     // +120 of its object type
  int32_t speed = 0;                       // +124 the class's shot speed (+ the owner's)
  int32_t launch_speed = 0;                // +128 x 10000 velocity units; a ship's cruise speed
  int32_t life_ms = 0;                     // +132 -1 expire now, -2 hit the ground
  int16_t damage = 0;                      // +136 delivered on a hit
  uint8_t reserved_138[2] = {};            // +138
  SpaceObject* touched = nullptr;          // +140 not collided with while immunity_ms runs
  int32_t immunity_ms = 0;                 // +144
  Vec3 spin_axis;                          // +148 2.30
  int32_t spin_rate = 0;                   // +160 0: the class's fixed turn rates
  Vec3 frame_start_position;               // +164 the collision sweep's start point
  Vec3 previous_position;                  // +176 at the end of the last motion step
  int32_t ground_motion = 0;               // +188 a walker's cycle, a vehicle's ground speed
  int32_t anim_frame = 0;                  // +192 the renderer's frame counter
  Bitmap* fragment_texture = nullptr;      // +192 of a blast fragment: the picture it shows
};
constexpr int kProjectileBytes = 196;

// Entries of the arrays that dynamic_init allocates, one per mount or list element.
struct TubeEntry {
  int32_t reload_ms = 0;                   // +0 0 ready
  int32_t lock_counter = 0;                // +4 0 no lock
  SpaceObject* locked_target = nullptr;    // +8
};
struct MagazineEntry {
  int16_t missiles_left = 0;
  int16_t missile_type = 0;                // object type
};
// Fighter states that the initialisers and the factory name.
constexpr int16_t kFighterInBay = 0;
constexpr int16_t kFighterOut = 1;         // launched: its craft is out
constexpr int16_t kFighterReturning = 2;
constexpr int16_t kFighterDocked = 3;      // docked and being readied
constexpr int16_t kFighterLost = 4;        // waiting for resupply
struct FighterEntry {
  int16_t state = kFighterInBay;           // +0
  int16_t fighter_type = 0;                // +2 object type
  DynamicObject* launched = nullptr;       // +4
  int32_t ready_minute = 0;                // +8 ready or resupply time, game minutes
  uint8_t spare = 0;                       // +12
};
struct TurretEntry {
  Matrix34 orientation;                    // +0 axis 0 along the mount's aim
  int32_t fire_timer = 0;                  // +48
  int32_t retarget_ms = 0;                 // +52
  SpaceObject* target = nullptr;           // +56
  int16_t projectile_type = 0;             // +60
};
struct CargoEntry {
  int16_t item = 0;
  int16_t count = 0;
};

// A node of an object's attacker list: objects in it count as hostile whatever the tables say.
struct AttackerNode {
  AttackerNode* next = nullptr;
  DynamicObject* object = nullptr;
};

// A temporary hit face of the shield: an effect face (its lifetime and two axes at +80, +84
// and +96), linked through the face's own link. Its quad is the first four points of the model
// it marks and the first again; a face kept in an object's list owns that index list and its
// corners.
constexpr int kHitMarkIndices = 5;
struct HitFace : MeshFace {
  int16_t own_indices[kHitMarkIndices + 1] = {};
  TexCoord own_uv[kHitMarkIndices - 1] = {};
};

// Bits of the cloak flags (533).
constexpr uint8_t kCloakOn = 0x02;      // switched on: the object is hidden
constexpr uint8_t kCloakDevice = 0x04;  // it has a cloaking device
// Bits of the object flag byte (555).
constexpr uint8_t kObjectCollidable = 0x01;  // this frame (the collision sweep's)
constexpr uint8_t kObjectArrived = 0x04;     // has had its script arrival
constexpr uint8_t kObjectPlayerLaunch = 0x08;
constexpr uint8_t kObjectBeamShown = 0x10;
constexpr uint8_t kObjectBeamHits = 0x20;
constexpr uint8_t kObjectBelowMark = 0x40;
constexpr uint8_t kObjectEmd = 0x80;
// Bits of the disabled flags (520).
constexpr uint8_t kObjectDisabled = 0x01;
constexpr uint8_t kObjectNotDisabledByHits = 0x02;
// Bit of the jam flags (298): its radar and displays are jammed.
constexpr uint8_t kObjectJammed = 0x80;

// Dynamic ids of the player's own objects at the start of a game.
constexpr int16_t kDynamicIdCapitalShip = 4099;
constexpr int16_t kDynamicIdStartInterceptor = 4100;

// Entries of DynamicObject::script_text: the portrait file, the display name, the model file,
// and the script itself.
constexpr int kScriptPortrait = 0;
constexpr int kScriptDisplayName = 1;
constexpr int kScriptModelFile = 4;
constexpr int kScriptBuffer = 5;

// Arrays a DynamicObject owns: every one is allocated with new[] (the script texts too),
// hit faces and attacker nodes with new; dynamic_free releases them all.
struct DynamicObject : Projectile {
  int16_t craft_slot = -1;                 // +196 0-28 in g_craft, else -1
  int16_t roster_slot = -1;                // +198 the person it stands for, else -1
  uint8_t order = 0;                       // +200 AI order
  uint8_t action = 0;                      // +201 AI action
  uint8_t maneuver = 0;                    // +202 AI manoeuvre
  uint8_t jink_steps = 0;                  // +203
  int32_t jink_timer = 0;                  // +204
  int32_t condition_freeze_ms = 0;         // +208
  SpaceObject* target = nullptr;           // +212
  DynamicObject* leader = nullptr;         // +216 flight leader, or a fighter's carrier
  DynamicObject* former_leader = nullptr;  // +220
  SpaceObject* goal = nullptr;             // +224 of the current order
  DynamicObject** proximity = nullptr;     // +228 proximity_length entries
  SpaceObject* ai_reference = nullptr;     // +232 the orbit centre while it orbits
  SpaceObject* nav_object = nullptr;       // +236 cache of object_next_nav_object
  DynamicObject* speed_match = nullptr;    // +240
  SpaceObject* tow = nullptr;              // +244 what it tows
  DynamicObject* towed_by = nullptr;       // +248
  SpaceObject* tow_next = nullptr;         // +252
  int32_t order_param = 0;                 // +256 resupply bits; the class type a sweep seeks
  int16_t ai_counter_260 = 0;              // +260
  int16_t ai_counter_262 = 0;              // +262
  int32_t think_ms = 0;                    // +264 until the next target search
  int32_t out_of_play_ms = 0;              // +268 docked time, or a dead object's respawn delay
  int32_t steer_distance = 0;              // +272
  int32_t ai_timer_276 = 0;                // +276
  int32_t ai_timer_280 = 0;                // +280
  int16_t maneuver_counter = 0;            // +284
  int16_t radar_contact = -1;              // +286 index of its radar contact, -1 none
  int16_t maneuver_state[5] = {};          // +288
  uint8_t jam_flags = 0;                   // +298 kObjectJammed
  uint8_t cloak_shimmer = 0;               // +299 the cloak's shimmer on the scope, 0 none
  Vec3 maneuver_point;                     // +300
  int32_t maneuver_value = 0;              // +312
  ClassRecord* object_class = nullptr;     // +316 the same class as class_record
  ClassDefinition* class_def = nullptr;    // +320 its objclass.dat definition
  int32_t jump_timer = 0;                  // +324
  int32_t gun_timer = 0;                   // +328 until the guns may fire again
  int16_t shield = 0;                      // +332
  int16_t shield_max = 0;                  // +334
  int16_t armour = 0;                      // +336
  int16_t armour_max = 0;                  // +338
  int16_t* bay_occupancy = nullptr;        // +340 one per fighter bay, -1 empty
  int16_t fighter_total = 0;               // +344 entries of fighters
  int16_t magazine_count = 0;              // +346 entries of magazines
  int16_t missile_total = 0;               // +348 half the magazines' sum at creation
  FighterEntry* fighters = nullptr;        // +350
  TubeEntry* tubes = nullptr;              // +354 one per missile tube of the class
  MagazineEntry* magazines = nullptr;      // +358
  TurretEntry* turrets = nullptr;          // +362 one per turret of the class
  CargoEntry* cargo = nullptr;             // +366 cargo_count entries
  int16_t* gun_types = nullptr;            // +370 the object type each gun fires
  // +374 the mission script's texts: portrait file, display name, two more, the model file,
  // and (+394, kScriptBuffer) the script buffer itself.
  char* script_text[6] = {};
  // The script's records are read in place: the buffer holds script_length bytes and one more,
  // the end byte 0xC3 that the mission loader appends (a script restored from a save has none).
  char* script_start_order = nullptr;      // +398 the running start-order record, or null
  char* script_handlers = nullptr;         // +402 the first scenario filter, or null
  char* script_field_406 = nullptr;        // +406 into the script buffer
  int16_t script_length = 0;               // +410 stored bytes of the script buffer
  int16_t mission_id = 0;                  // +412 the mission file's script id
  int16_t dynamic_id = 0;                  // +414
  int16_t owner_mission_id = 0;            // +416
  int16_t hull = 0;                        // +418 percent: the mean of its integrities
  int16_t lowest_condition = 0;            // +420 the hull's low-water mark
  int16_t hostile_hits = 0;                // +422
  int16_t group_id = 0;                    // +424 objects that break off together
  Vec3 formation_offset;                   // +426 from the leader
  HyperspaceAnomaly* anomaly = nullptr;              // +438 holds it while it jumps: it fires nothing
  Vec3 ai_aim_point;                       // +442
  Vec3 ai_target_point;                    // +454 z: the climb height leaving a planet
  RegionRecord* nav_region = nullptr;      // +466 region of the navigation goal
  RegionRecord* home_region = nullptr;     // +470 the last open-space region it entered
  int32_t scan_progress = 0;               // +474 up to 0x7fffff; 0x7fffffff complete
  int8_t cloak_level = 0;                  // +478 0 visible, 127 cloaked, < 0 decloaking
  uint8_t radar_display = 0;               // +479
  uint8_t shield_glow = 0;                 // +480 0-16
  uint8_t landed = 0;                      // +481
  int16_t route_hop = 0;                   // +482
  uint8_t route_state = 0;                 // +484
  int8_t alliance_override = -1;           // +485 -1 none
  uint8_t cargo_count = 0;                 // +486
  uint8_t blast_timer = 0;                 // +487 it does not move while this runs
  int32_t blast_size = 0;                  // +488
  uint8_t blast_kind = 0;                  // +492 0-7
  uint8_t sleep = 0;                       // +493 a script put it to sleep
  uint8_t ignore = 0;                      // +494 set and cleared by the scripts
  uint8_t slave = 0;                       // +495 set and cleared by the scripts
  int16_t patrol_region_count = 0;         // +496
  int16_t patrol_region_index = 0;         // +498
  int16_t patrol_route_count = 0;          // +500
  int16_t patrol_route_index = 0;          // +502
  int16_t* patrol_regions = nullptr;       // +504 region indices
  SpaceObject** patrol_route = nullptr;    // +508
  int32_t patrol_timer = 0;                // +512 patrol and sweep
  HitFace* hit_faces = nullptr;            // +516
  uint8_t disabled = 0;                    // +520 kObjectDisabled, kObjectNotDisabledByHits
  uint8_t halt_switch = 0;                 // +521 bit 0: told to stand still
  uint8_t weapon_hold = 0;                 // +522 bit 0: it fires nothing
  uint8_t fighter_hold = 0;                // +523
  uint8_t distress = 0;                    // +524 bit 0: it emits an SOS
  uint8_t script_events = 0;               // +525 cleared by the under-attack event
  uint8_t invulnerable = 0;                // +526 hits only drain the shields
  uint8_t hostility = 0;                   // +527
  uint8_t accepts_orders = 0;              // +528 class types 15 and 26
  int8_t integrity_drive = 0;              // +529 system 4 (condition bit 4)
  int8_t integrity_530 = 0;                // +530 system 2 (condition bit 2)
  int8_t integrity_531 = 0;                // +531 system 1 (condition bit 1)
  int8_t integrity_532 = 0;                // +532 system 8 (condition bit 8)
  uint8_t cloak_flags = 0;                 // +533 kCloakDevice, kCloakOn
  uint8_t pods_left = 0;                   // +534
  int8_t saved_535 = -1;                   // +535 only set and saved
  uint8_t height_offset_on = 0;            // +536 height_offset is added to the motion z
  int32_t height_offset = 0;               // +537 world units
  SpaceObject* home_base = nullptr;        // +541
  int32_t dock_stay_ms = 0;                // +545 -1 for good; 0 it vanishes on docking
  int16_t route_destination = -1;          // +549 region index, -1 none
  AttackerNode* attackers = nullptr;       // +551
  uint8_t object_flags = 0;                // +555 kObjectCollidable ... kObjectEmd
  int32_t waypoint_value = 0;              // +556
  int32_t last_waypoint_id = -1;           // +560
  uint8_t proximity_length = 0;            // +564
  Matrix34 blast_matrix;                   // +565 kept for the shockwave of a blast
  Vec3 beam_start;                         // +613
  Vec3 beam_end;                           // +625
  TrailPoint* last_trail = nullptr;        // +637 the latest trail point it laid
  // Kept in memory only: what its guided weapons are locked on, and the cloak command (bit 0:
  // cloak ordered off).
  SpaceObject* lock_target = nullptr;
  uint8_t cloak_command = 0;
  // Also in memory only: what its frame-time rates cut off below a whole unit or step in the
  // last frame, for the next (world/rates.h).
  int64_t recharge_rest = 0;  // the gun and turret recharge
  int64_t jump_rest = 0;      // the jump drive's charge
  int64_t scan_rest = 0;      // the scan of it
  int32_t pulse_ms = 0;       // its scan pulse's time toward the next step
  int64_t tumble_rest = 0;    // the fall of its tumble's rate
  int64_t brake_rest[3] = {}; // the brake's take of its velocity while it backs, by component
  int64_t landing_brake_rest[3] = {};  // the brake's take while it comes in to land
  int32_t nose_follow_ms = 0; // landing, its velocity's swing to its nose: the time toward the next
  int64_t travel_rest[3] = {}; // its move by its velocity, by axis: the part of a unit, in 1/32000
  int32_t hyperspace_ms = 0;  // its brake and turn as it opens a jump: the time toward the next step
};
constexpr int kDynamicObjectBytes = 641;

// Proximity list lengths: the base, what each weapon system adds, and the cap.
constexpr int kProximityBase = 6;
constexpr int kProximityPerWeapon = 2;
constexpr int kProximityMax = 24;
constexpr int32_t kScanComplete = 0x7fffffff;
constexpr int32_t kOwnerImmunityMs = 3000;

// ---- initialisers (on memory the caller allocated, or a g_craft entry) ----

// Clears the link and the flags, sets the flag bit of a base object, the model and its
// radius, the state alive and the structure intact.
void space_object_init(SpaceObject* object, RegionRecord* region, int object_type, Mesh* model, int race,
                       int caste);
// The base object with the class's model, race and caste from the owner (none: race 0, caste
// 0), then the projectile fields of the class. An object type outside the class table ends the
// program.
void projectile_init(Projectile* object, RegionRecord* region, int object_type, DynamicObject* owner);
// A DynamicObject of the class, with the arrays its class definition asks for. A g_craft
// entry first releases what it holds from an earlier flight. A turret or gun list whose
// length is not the class's mount count ends the program (DYNAMIC_CLASS_ERR1/2).
DynamicObject* dynamic_init(DynamicObject* object, RegionRecord* region, int object_type, DynamicObject* owner);
// Releases and clears every array and list the object owns.
void dynamic_free(DynamicObject* object);
// Exchanges the DynamicObject parts of two objects; each keeps its list link and craft slot.
void dynamic_swap(DynamicObject* a, DynamicObject* b);
// The object type that an element of a class's list variable names; anything but a class
// reference there ends the program as a data error.
int16_t class_ref_object_type(const ClassValue* value, const ClassDefinition* def, int var_id);

// ---- predicates and accessors ----

inline bool object_is_dynamic(const SpaceObject* o) { return (o->flags & kObjectFlagDynamic) != 0; }
// The class type of the object's class; 0 without one.
int object_class_type(const DynamicObject* o);

// Craft slots of g_craft: the capital ship, then the carried craft by kind, then the others.
constexpr int kCraftSlots = 29;
constexpr int kCraftCapitalShip = 0;
constexpr int kInterceptorFirst = 1;  // IC-1..IC-4
constexpr int kInterceptorLast = 4;
constexpr int kShuttleFirst = 5;      // SC-1..SC-4
constexpr int kShuttleLast = 8;
constexpr int kAtvFirst = 9;          // ATV-1..ATV-4
constexpr int kAtvLast = 12;
constexpr int kOtherCraftFirst = 13;
constexpr int kOtherCraftLast = 28;

inline bool object_is_own_craft(const DynamicObject* o) { return o->craft_slot >= 0; }
inline bool object_is_capital_ship(const DynamicObject* o) { return o->craft_slot == kCraftCapitalShip; }
inline bool object_is_interceptor(const DynamicObject* o) {
  return o->craft_slot >= kInterceptorFirst && o->craft_slot <= kInterceptorLast;
}
inline bool object_is_shuttle(const DynamicObject* o) {
  return o->craft_slot >= kShuttleFirst && o->craft_slot <= kShuttleLast;
}
inline bool object_is_atv(const DynamicObject* o) { return o->craft_slot >= kAtvFirst && o->craft_slot <= kAtvLast; }
bool object_is_base(const DynamicObject* o);
// The class can travel and leave a region.
bool class_is_mobile(int class_type);
bool class_is_type_12_to_15(int class_type);
// The system integrities a class type has: bit 1 the byte at 531, 2 at 530, 4 at 529 (the
// drive), 8 at 532.
int class_condition_systems(int class_type);
inline bool object_is_scripted(const DynamicObject* o) { return o->mission_id != 0; }
// It carries a mission script of its own.
inline bool object_has_script(const DynamicObject* o) { return o->script_text[kScriptBuffer] != nullptr; }
inline int object_id(const DynamicObject* o) { return o->mission_id != 0 ? o->mission_id : o->dynamic_id; }
inline void object_set_ids(DynamicObject* o, int mission_id, int dynamic_id) {
  o->mission_id = static_cast<int16_t>(mission_id);
  o->dynamic_id = static_cast<int16_t>(dynamic_id);
}
inline SpaceObject* object_target(const DynamicObject* o) { return o->target; }
inline void object_set_target(DynamicObject* o, SpaceObject* target) {
  o->target = target;
  o->nav_object = nullptr;
}
// It tows a DynamicObject whose towed-by link points back at it.
bool object_is_towing(const DynamicObject* o);
bool object_can_enable_emd(const DynamicObject* o);

// ---- motion and navigation ----

// Stores the position and the matrix translation; moves the radar contact with it.
void object_set_position(SpaceObject* object, int32_t x, int32_t y, int32_t z);
// The end of a motion step: orthonormal matrix, g_ai_position the position (and the
// previous position).
void object_commit_position(Projectile* object);
// Axis 0 along the direction, the others square to it (columns 0-2).
void matrix_from_direction(Matrix34* m, const Vec3& direction);
void matrix_orthonormalize(Matrix34* m);
// What to steer for next (cached in nav_object); the object itself when there is nothing.
SpaceObject* object_next_nav_object(DynamicObject* object);
// The entry object of a region: the object of its first navigation item, or null.
SpaceObject* region_entry_object(const RegionRecord* region);
// The world position of object_next_nav_object.
Vec3 object_nav_position(DynamicObject* object);
// Where a towed object sits behind its tower; without a tow, the object's own position.
Vec3 object_tow_position(const DynamicObject* object);
// Percent condition of the drive.
int object_drive_condition(const DynamicObject* object);
// Resets the waypoint plan of an own craft of slot 0-12.
void craft_waypoint_reset(const DynamicObject* object);

// ---- cloak ----

// When the object fires, is hit or collides: a cloak above 0 drops by 24 (to 1 at least).
void object_cloak_disturb(DynamicObject* object);
// A cloaking device switched on starts decloaking; one switched off hides the object again.
void object_cloak_update(DynamicObject* object);
