// Launch control of the tactical hub: the readiness of one carried craft at a time, chosen on a
// strip of twelve (interceptors, shuttles and vehicles 1-4), its systems, its assignment and,
// for an interceptor, the flight engineers readying it, the automatic arming and the pilot and
// copilot taken from the combat pilots' roster. The rules work on the record given and change
// it at once; the page only shows them.
#pragma once
#include <cstddef>
#include <cstdint>

class PlayerShip;

constexpr int kLaunchEntries = 12;  // strip order: interceptors, shuttles, vehicles 1-4
constexpr int kLaunchKindInterceptor = 1;
constexpr int kLaunchKindShuttle = 2;
constexpr int kLaunchKindAtv = 3;
constexpr int kLaunchReadyingEngineers = 2;
constexpr int16_t kLaunchReadyingCountdown = 30;

struct LaunchEntry {
  int kind;   // 1 interceptor, 2 shuttle, 3 ATV
  int craft;  // 0-3
};
// Entry e of the strip (taken modulo 12).
LaunchEntry launch_entry(int e);

// One step of the assignment: an interceptor's mission modulo 7 (unassigned steps to 1), a
// shuttle's order modulo 9, a vehicle's modulo 4.
int16_t next_launch_mission(int16_t mission);
int16_t next_shuttle_order(int16_t order);
int16_t next_atv_order(int16_t order);
void step_launch_assignment(PlayerShip& ship, LaunchEntry entry);
// The assignment's text.
const char* launch_assignment_text(const PlayerShip& ship, LaunchEntry entry);

// The arming toggle: MANUAL (12) becomes AUTO (11), anything else MANUAL.
uint8_t next_arming_mode(uint8_t mode);

// Whether the craft shows only its DESTROYED status (an interceptor also when its crew ejected).
bool launch_craft_destroyed(const PlayerShip& ship, LaunchEntry entry);
// "%d%%" of interceptor n's charge; "N/A" for a shuttle or vehicle, whose line has no charge of
// its own to show.
void launch_reactor_text(const PlayerShip& ship, LaunchEntry entry, char* out, size_t size);

// Flight engineers readying interceptor n (0-2), and those free to (active, on station or off
// duty).
int launch_readying_engineers(const PlayerShip& ship, int n);
int launch_available_engineers(const PlayerShip& ship);
// Sends the first free engineer (on station before off duty) to ready interceptor n; an
// offline craft starts readying. False when two already ready it or none is free.
bool launch_add_engineer(PlayerShip& ship, int n);
// The first engineer readying interceptor n goes back on station; false when none does.
bool launch_remove_engineer(PlayerShip& ship, int n);

// What a click on pilot i (0-7) of the roster did to interceptor n.
enum class LaunchSeat { kNone, kPilot, kCopilot };
// An available pilot takes the pilot seat when it is free, else the copilot seat when that one
// is; nothing otherwise.
LaunchSeat launch_assign_pilot(PlayerShip& ship, int n, int pilot);
// Sends the pilot (or copilot) of interceptor n off duty; false when the seat is empty.
bool launch_remove_pilot(PlayerShip& ship, int n, bool copilot);
// The call sign in the seat, or "<VACANT>".
const char* launch_seat_text(const PlayerShip& ship, int n, bool copilot);

// The roster row's text in place of the ratings: "- - CLONING - -", "- - DEAD - -" or null.
const char* launch_pilot_condition(const PlayerShip& ship, int pilot);

// The ids of the page's arrow buttons (layer 2; the strip is id 0). The pilot rows are layer 3
// with the pilot number as id.
enum LaunchButton {
  kLaunchAddEngineer = 1,
  kLaunchRemoveEngineer,
  kLaunchStepAssignment,
  kLaunchToggleArm,
  kLaunchRemovePilot,
  kLaunchRemoveCopilot
};

// The page's pictures from the front-end library, and freeing them; each starts the page's
// state afresh (entry 0, no portrait).
void launch_images_load();
void launch_images_free();
// The page: redraws the whole of entry e.
void show_launch_entry(int e);
// The entry shown, and the pilot whose portrait is shown (-1 none).
int launch_current_entry();
int launch_portrait_shown();
