// Transit sequences of the player's craft (the approach to a planet, the climb back to space,
// the launch from a station and the losses of the craft and of the capital ship), the orbit
// of the player's craft and the proximity warnings.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct DynamicObject;
struct NavItem;

// The running sequence (0 none) and the time left in its phase, in ms.
extern int g_transit_phase;
extern int32_t g_transit_timer;
// The current planet transit: where the craft starts and the point it flies toward.
extern Vec3 g_transit_points[2];
// Camera distance added per frame while the lost craft is watched.
extern int g_camera_step;
// The jump point, flux field or wormhole whose warning was said, while the player's craft stays
// within its close range: the warning is said once an approach.
extern const NavItem* g_close_warned;

constexpr int kTransitApproach = 1;
constexpr int kTransitClimb = 2;
constexpr int kTransitLaunch = 3;  // the launch from a station
constexpr int kTransitCraftLost = 5;
constexpr int kTransitCapitalShipLost = 6;
constexpr int32_t kTransitPlanetMs = 7000;
constexpr int32_t kTransitLaunchMs = 5500;
constexpr int32_t kTransitLossMs = 8000;

// Ranges of the proximity check (world units): announced, warned, acted on. Planetary items
// warn outside the range at which the approach starts, so that the capital ship can be put
// into orbit on its way in.
constexpr int32_t kPlanetNearRange = 10000000;
constexpr int32_t kPlanetCloseRange = 5000000;
constexpr int32_t kPlanetEnterRange = 4500000;
constexpr int32_t kItemNearRange = 300000;
constexpr int32_t kItemCloseRange = 200000;
constexpr int32_t kItemEnterRange = 100000;
// Beyond this distance from its region's origin a craft leaves the region.
constexpr uint32_t kRegionEdge = 805306368;
// A craft on a surface above this height climbs back to space.
constexpr int32_t kSurfaceCeiling = 1800000;
// The quiet time after a warning.
constexpr int32_t kProximityQuietMs = 5000;

// Every flight frame, whether or not a phase runs.
void transit_sequence_update();
// Ends the running phase at once with its final action; after phases 1-3 the view goes back to
// the cockpit.
void transit_phase_end();
// The player's craft was just destroyed and the view object is set to it.
void craft_loss_camera_start();
// The capital ship is lost (the ship cycle lost its reactor).
void capital_ship_loss_start();
// The approach of the player's craft to the planet whose centre is the point.
void planet_approach_start(const Vec3& planet);
// Planetfall of the player's craft at the end of the approach.
void player_enter_planet();
// The climb of the player's craft from a surface region to the region of space above it.
void transit_leave_planet();
// The answer yes to the question whether to return to space.
void transit_return_to_space();
// The orbit request of the player's craft: into an orbit of its HUD target, or out of it.
void orbit_command();
// Every flight frame while no phase runs.
void transit_proximity_update();
