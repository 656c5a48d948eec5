// Interim parts of the engine that the tear-down calls: no placed objects, tile map, overlay
// pixels or object file exist yet, so there is nothing to free or close.
#include "zve/zve.h"

void zveRemoveAllObjects() {}
void zveFreeTileMap() {}
void zveFreeOverlayCache() {}
int zvePofClose() { return 0; }
