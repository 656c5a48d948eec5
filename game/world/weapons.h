// Weapon use of the own craft: what the player's weapon release uses of it.
#pragma once

struct CraftRecord;
struct Matrix34;

// One frame of the capital ship's special weapon (the beam) along the aim matrix.
void random_weapon_fire(CraftRecord* craft, const Matrix34& aim);
