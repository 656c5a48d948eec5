// Interim until they are in: there is no cloud plane and no hyperspace anomaly update.
#include "render/backdrop.h"

#include "render/renderer.h"

void cloud_plane_draw(const Matrix34&) {}

void anomaly_update(RegionRecord*, int) {}
