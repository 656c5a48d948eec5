// Interim docking until it is in: no dock command has named a target, so the answers to the
// delivery and capture questions find nothing to deliver or capture.
#include "world/docking.h"

DynamicObject* g_dock_target = nullptr;

void dock_after_delivery(int) {}
void dock_after_capture(int) {}
