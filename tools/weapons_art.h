// The ordnance picture sheet "weapons.pcx" as screen-art text, drawn from the weapons table: a
// 111 x 45 cell per weapon at its picture column and row, the three probes and the empty slot.
#pragma once
#include <span>
#include <string>

struct WeaponInfo;

// Empty with the fault in *error when a weapon's cell lies off the sheet or two share one.
std::string weapons_art_text(std::span<const WeaponInfo> weapons, std::string* error);
