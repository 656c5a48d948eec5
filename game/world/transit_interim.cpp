// Interim transit until the transit sequences are in: none ever runs, nothing comes near
// enough to warn of, and the loss of the capital ship starts no sequence.
#include "world/transit.h"

int g_transit_phase = 0;
int32_t g_transit_timer = 0;

void transit_sequence_update() {}
void transit_proximity_update() {}
void capital_ship_loss_start() {}
