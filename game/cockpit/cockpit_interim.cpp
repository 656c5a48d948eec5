// Interim cockpit services until the launch list is in: no launch list, so no launcher slot
// to select or step through.
#include "cockpit.h"

int g_cockpit_text_offset = 0;

void select_launch_item(int) {}
int launch_slot_by_number(int) { return -1; }
void cycle_launch_item() {}
