// What the renderer and the view calls ask of an object: how far it has been scanned and its
// name (world/names.h); and the object the menus and the tactical map act on.
#pragma once

#include "world/names.h"

struct SpaceObject;

extern SpaceObject* g_selected_object;
