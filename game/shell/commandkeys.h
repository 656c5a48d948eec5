// The in-flight command keys and the actions behind them that the frame loop, the menus and
// the flight controls call too.
#pragma once

struct CraftRecord;

// Key codes of the command keys (scan code + 100 x the modifiers).
constexpr int kKeyFireGuns = 28;     // Enter
constexpr int kKeyFireMissile = 57;  // Space
constexpr int kKeyArm = 17;          // W
constexpr int kKeyQuit = 216;        // Alt+Q
// Developer keys: they act only while the debug log is open.
constexpr int kKeyCargoField = 462;        // Ctrl+F4
constexpr int kKeyCargoFieldRemove = 662;  // Alt+Ctrl+F4

// Takes the keys pressed since the last frame and carries them out; once per flight frame,
// also while the world is on hold.
void flight_command_keys();

// The craft's shields drop (setting and charge 0) with the voice cues; nothing when both are 0.
void craft_shields_down(CraftRecord* craft);
// The capital ship's cloak goes off, keeping its level.
void craft_cloak_off(CraftRecord* craft);
// The craft lets go of what its tractor beam holds.
void tractor_release(CraftRecord* craft);
// The capital ship's engines stop.
void craft_engines_off(CraftRecord* craft);
// The capital ship powers down: EMD, shields, engines, tow and cloak off, then main power.
void drive_shutdown(CraftRecord* craft);
