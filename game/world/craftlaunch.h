// Launch and recovery of the own craft: what the frame loop and docking ask of it.
#pragma once

struct CraftRecord;
struct DynamicObject;

// Once a frame: the landing delays of the interceptors in flight.
void interceptor_return_timers();
// What selecting interceptor n or shuttle n (0-3) does: launch it, switch into it or call it
// back. The 12-second step runs it for a stolen craft.
void interceptor_command(int n);
void shuttle_command(int n);
// The same for all-terrain vehicle n (0-3).
void atv_command(int n);
// The carrier takes the craft back aboard: 1 when it is aboard, 0 when the carrier refused it.
int craft_recover(CraftRecord* craft, DynamicObject* carrier);
// The answer yes to the recovery question: the own craft the player's craft tows comes aboard.
void recover_towed_craft();
