// Interim planet surface layer of the tactical map until it is in: the far view (detail
// level 0) with no zone chosen, and nothing drawn.
#include "menus/tacops.h"

int g_tacops_detail = 0;
int g_tacops_zone = -1;
SpaceObject* g_tacops_planet = nullptr;

void tacops_surface_draw() {}

// No zone enters the display list yet, so none has a name.
const char* tacops_zone_name(int) { return ""; }
