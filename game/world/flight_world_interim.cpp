// Interim world services that the flight controls and the command keys call, until they are
// in: the dock command does nothing.
#include "world/craft.h"
#include "world/docking.h"

void dock_command() {}
