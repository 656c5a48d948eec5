// Interim cockpit services until the cockpit and HUD are in: no message window, no targets,
// no radar contacts to move.
#include "cockpit.h"

int g_pending_question = 0;

void commlink_init(int) {}
void target_in_view() {}
void target_nearest_hostile(int) {}

SpaceObject* g_tracked_object = nullptr;

int g_radar_count = 0;
void radar_contact_move(int, const Vec3&) {}
