// Interim player-record services until the record files are in: no commander's files load
// (every start is a new commander).
#include "playership.h"

// 1: failed, as for a commander without files.
int PlayerShip::LoadCurrent() { return 1; }
