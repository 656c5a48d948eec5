// What the sky's two files share.
#pragma once
#include "raster/fixmath.h"

struct RegionRecord;

// The region whose sky is drawn: the remote view's, else the player's craft's; with
// spectator, the spectator camera's region over both.
RegionRecord* sky_region(bool spectator);
// The horizon points around the view point: re-placed when too far, mirrored ahead when far
// behind, and drawn as dust dots brighter than the threshold.
void horizon_dust_draw(RegionRecord* region, const Matrix34& view, int threshold);
