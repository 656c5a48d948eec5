// Weapon use of armed objects: the gun and missile decision against an object's target, the
// missile tubes that lock on and fire, the turrets that choose their own targets, the missile
// suitability rules, and the capital ship's beam, which the craft's fire routine runs. Every
// shot is made by object_launch. The AI runs these once per frame for every armed object; it
// also counts the timers down (0 means ready or unlocked).
#pragma once
#include <cstdint>

struct CraftRecord;
struct DynamicObject;
struct Matrix34;
struct RegionRecord;
struct SpaceObject;

// Side flags of the class side table that say where a missile may be used.
constexpr uint16_t kSideGround = 0x0400;
constexpr uint16_t kSideAir = 0x0800;
constexpr uint16_t kSideSpace = 0x1000;

// The distance when either object is missing.
constexpr int32_t kFarDistance = 0x3fffffff;
// A cloak level above this hides an object from whoever cannot see cloaked objects.
constexpr int kCloakLevelVisibleMax = 125;
// Gun timer after a missile launch, and the wait of a turret whose search found nobody.
constexpr int32_t kMissileGunPauseMs = 3000;
constexpr int32_t kTurretRetargetMs = 300;
// The one cooldown all beams share between two hit marks.
constexpr int32_t kBeamMarkMs = 250;
extern int32_t g_beam_cooldown;
// The beams' damage below a whole unit, carried from frame to frame.
extern int64_t g_beam_damage_rest;

// Distance between the centres less both radii; kFarDistance when either is null.
int32_t object_distance(const SpaceObject* a, const SpaceObject* b);
// 1 when a missile of the type may be used against targets with those side flags in the region.
int missile_suits_flags(const RegionRecord* region, int missile_type, unsigned target_flags);
// The same for a target in its own region.
int missile_suits_target(int missile_type, const SpaceObject* target);
// The object sees cloaked targets (class flag 14 on a class that is no station).
bool object_sees_cloaked(const DynamicObject* object);
// Its cloak keeps it from firing (cloak flags set without a cloaking device).
bool object_cloak_forbids_fire(const DynamicObject* object);

// The per-frame gun and missile decision against the object's target.
void object_fire_weapons(DynamicObject* object);
// The AI's missile launch from the tubes at the target at that distance.
void object_missile_attack(DynamicObject* object, SpaceObject* target, int32_t distance);
// Per-frame tube control: fire at locked targets, lock hostile neighbours.
void object_tubes_engage(DynamicObject* object);
// Tube engagement modes.
constexpr int kTubeFire = 0;  // fires once locked
constexpr int kTubeLock = 1;  // only takes the target as the tube's locked target
void tube_engage(DynamicObject* object, int tube, SpaceObject* target, int mode);
// Per-frame turret control, and the test whether turret n may engage the candidate.
void object_turrets_fire(DynamicObject* object);
int turret_target_check(const DynamicObject* object, const SpaceObject* candidate, int turret);

// One frame of the capital ship's special weapon (the beam) along the aim matrix.
void random_weapon_fire(CraftRecord* craft, const Matrix34& aim);
