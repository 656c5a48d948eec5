// Transit sequences of the player's craft (launch, jumps, planetfall and orbit), the
// proximity warnings and the loss of the capital ship.
#pragma once
#include <cstdint>

// Non-zero while a transit sequence runs; the phase's time left in ms.
extern int g_transit_phase;
extern int32_t g_transit_timer;
constexpr int kTransitLaunch = 3;  // the launch from a station
constexpr int32_t kTransitLaunchMs = 5500;

// Every flight frame, whether or not a phase runs.
void transit_sequence_update();
// Ends the running phase at once: after a launch the view goes back to the cockpit.
void transit_phase_end();
// Every flight frame while no phase runs.
void transit_proximity_update();
// The answer yes to the question whether to return to space: the craft leaves the planet.
void transit_return_to_space();
// The capital ship is lost (the 12-second step's ship cycle lost its reactor).
void capital_ship_loss_start();
// The player's craft has just been destroyed and the view follows its record.
void craft_loss_camera_start();
