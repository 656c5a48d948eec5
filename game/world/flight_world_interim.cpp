// Interim world services that the flight controls and the command keys call, until they are
// in: the dock command does nothing.
// An AI craft that reaches its orbit changes no orbit request.
#include "world/craft.h"
#include "world/docking.h"

void dock_command() {}

void craft_orbit_reached(DynamicObject*) {}

