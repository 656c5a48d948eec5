// What the renderer and the view calls ask of an object: how far it has been scanned, its
// name for logs, whether a location type is a planetary body; and the object the menus and the
// tactical map act on.
#pragma once

#include "world/names.h"

struct SpaceObject;

// 0..100; 100 for objects without a scan of their own.
int object_scan_percent(const SpaceObject* object);
// Location types 1-3 are planetary bodies.
bool location_type_is_planetary(int type);

extern SpaceObject* g_selected_object;
