// The random draw of the player-ship library: R(n) = rand() * n / 32768, a number 0..n-1.
// Every call is one step of the game's own random sequence, so the order of calls is part
// of the behaviour.
#pragma once
#include "host/crt.h"

inline int ship_draw(int n) { return crt_rand() * n / 32768; }
