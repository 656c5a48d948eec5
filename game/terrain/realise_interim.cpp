// Interim keep-alive of realised surface objects until the terrain engine realises them: none
// is realised, so there is no life timer to refresh.
#include "terrain/terrain.h"

void realise_record_refresh(PlacedInstance*) {}
