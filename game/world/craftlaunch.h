// Launch and recovery of the own craft: the carried craft leave their carrier as objects and
// come back as records, the per-craft commands, the landing clearance of the craft that return
// to the capital ship and the recovery of a towed craft.
#pragma once

struct CraftRecord;
struct DynamicObject;

// Launches the craft from its carrier (the capital ship for interceptors and shuttles, a shuttle
// for a vehicle): non-zero when it flies, 0 when refused (the player is told why).
int craft_launch(CraftRecord* craft, CraftRecord* carrier);
// The carrier takes the craft back aboard: 1 when it is aboard (or written off), 0 when the
// carrier refused it; a refused craft escorts its carrier.
int craft_recover(CraftRecord* craft, DynamicObject* carrier);

// What selecting interceptor n or shuttle n (0-3) does: launch it, switch into it or call it
// back. The 12-second step runs it for a stolen craft.
void interceptor_command(int n);
void shuttle_command(int n);
// The same for all-terrain vehicle n (0-3).
void atv_command(int n);
// The vehicle is ordered back onto the shuttle.
void atv_order_dock(DynamicObject* vehicle, DynamicObject* shuttle);

// Once a frame: the landing delays of the craft in flight.
void interceptor_return_timers();
// Own craft slot 1-8 asks to land in the capital ship: it lands at once, or holds for the delay
// that launch control and the bays ask for.
void interceptor_landing_request(int slot);
void interceptor_land(int slot);
// The player's answer Y to the recovery question: the capital ship takes the craft it tows.
void recover_towed_craft();
