// Interim player-record services until the record files and the interceptor operations are
// in: no commander's files load (every start is a new commander), a launch does nothing.
#include "playership.h"

int PlayerShip::LoadCurrent() { return 0; }

void PlayerShip::LaunchInterceptor(int16_t) {}
