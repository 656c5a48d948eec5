// Interim transit until the transit sequences are in: none ever runs, nothing comes near
// enough to warn of, the loss of the capital ship starts no sequence, and the loss of the
// player's craft only turns the external camera on it.
#include "render/renderer.h"
#include "world/transit.h"

int g_transit_phase = 0;
int32_t g_transit_timer = 0;

void transit_sequence_update() {}
void transit_proximity_update() {}
void capital_ship_loss_start() {}

void craft_loss_camera_start() {
  constexpr int kSideView = 3;
  constexpr int kLockedCamera = 1;
  set_external_view(kSideView, kLockedCamera);
}
