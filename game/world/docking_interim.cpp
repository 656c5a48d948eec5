// Interim docking until it is in: no dock command has named a target.
#include "world/docking.h"

DynamicObject* g_dock_target = nullptr;
