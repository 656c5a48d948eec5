// Interim cockpit services until the cockpit and HUD are in: no message window, no targets.
#include "cockpit.h"

int g_pending_question = 0;

void commlink_init(int) {}
void target_in_view() {}
void target_nearest_hostile(int) {}
