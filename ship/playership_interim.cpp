// Interim player-record services until the record files and the interceptor operations are
// in: no commander's files load (every start is a new commander), a launch does nothing.
#include "playership.h"

// 1: failed, as for a commander without files.
int PlayerShip::LoadCurrent() { return 1; }

void PlayerShip::LaunchInterceptor(int16_t) {}
