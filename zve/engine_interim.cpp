// Interim parts of the engine that the tear-down calls: no tile map or object file exists
// yet, so there is nothing to free or close.
#include "zve/zve.h"

void zveFreeTileMap() {}
int zvePofClose() { return 0; }
