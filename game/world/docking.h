// Docking, capture and delivery: the player's dock command against the HUD target, the
// questions it may ask first (capture a disabled foreign ship, deliver what the craft tows),
// the end of a docking at headquarters or a station, and the docking range check that the
// orbit command shares.
#pragma once

struct DynamicObject;
struct SpaceObject;

// The object the player's last dock command acted on, or null.
extern DynamicObject* g_dock_target;

// One row of the station table: a name and whether it is a station (1) or a planet (0).
struct StationRow {
  const char* name;
  int station;
};
constexpr int kStationRows = 96;
extern const StationRow g_stations[kStationRows];
// The row of g_stations the last dock target matched.
extern int g_station_index;

// Kinds of dock target.
constexpr int kDockNone = 0;
constexpr int kDockHeadquarters = 1;
constexpr int kDockStationRow = 2;
constexpr int kDockCapitalShip = 4;
constexpr int kDockPlanetary = 5;
constexpr int kDockShuttle = 6;
constexpr int kDockAtv = 7;

// The player's dock command: docks with the target, or says why not.
void dock_command();
// What kind of place the object is to dock at (kDock*); a station-table row also sets
// g_station_index.
int dock_target_kind(const SpaceObject* object);
// 1 when the player's craft is near enough its HUD target to dock; 0 (saying so) when not, and
// 0 without a HUD target.
int dock_range_check();
// 1 (the flight officer saying so) when a hostile near the player's craft forbids docking at
// headquarters or a station; a disabled HUD target may still be docked with.
int dock_hostile_check();

// The questions a docking asks before it ends: 1 when asked.
int capture_question();
int delivery_question();
// 1 when the towed object may be delivered to the target.
int delivery_acceptable(const SpaceObject* towed, const SpaceObject* target);
// The answers (1 yes, 0 no) to the delivery and the capture question of a docking.
void dock_after_delivery(int yes);
void dock_after_capture(int yes);

// The end of a docking at headquarters or at a row of the station table: prisoners handed
// over, and the ship screens opened.
void dock_at_astcomhq();
void dock_at_station();
// The capital ship hands its prisoners over, 2 career points each.
void hand_over_prisoners();
