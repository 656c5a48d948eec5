// Interim player-record services until the record files and the ship minute cycle are in: no
// commander's files load (every start is a new commander), the cycle's phases and the
// developer's commands do nothing.
#include "playership.h"

// 1: failed, as for a commander without files.
int PlayerShip::LoadCurrent() { return 1; }

int16_t PlayerShip::Tick() { return 0; }

void PlayerShip::DebugCommand(int) {}
