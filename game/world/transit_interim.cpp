// Interim transit until the transit sequences are in: of the scenes only the launch from a
// station runs (its outside camera, then back to the cockpit with the throttle low); nothing
// comes near enough to warn of, the loss of the capital ship starts no sequence, no craft leaves
// a planet on the player's answer, and the loss of the player's craft only turns the external
// camera on it.
#include "world/transit.h"

#include "cockpit/cockpit.h"
#include "gfx/palette.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "ship/playership.h"
#include "shell/mainloop.h"
#include "world/craft.h"
#include "world/dynamic.h"

int g_transit_phase = 0;
int32_t g_transit_timer = 0;

namespace {

// With less than this left of the launch, the camera holds still where it stands.
constexpr int32_t kLaunchStillMs = 5000;
constexpr int32_t kThrottleCapitalShip = 10;
constexpr int32_t kThrottleCraft = 100;

int cockpit_view_of(const CraftRecord* craft) {
  if (object_is_capital_ship(craft)) return kViewBridge;
  if (object_is_shuttle(craft)) return kViewShuttle;
  if (object_is_atv(craft)) return kViewAtv;
  return kViewCockpit;
}

}  // namespace

void transit_sequence_update() {
  if (!g_view_object) {
    transit_phase_end();
    return;
  }
  if (g_transit_phase == kTransitLaunch && g_transit_timer < kLaunchStillMs) {
    g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
    g_external_view = kExternalStatic;
  }
  if (g_transit_timer > 0) {
    g_transit_timer -= g_frame_ms;
    if (g_transit_timer <= 0) transit_phase_end();
  }
}

void transit_phase_end() {
  g_transit_timer = 0;
  if (!g_transit_phase) return;
  const int phase = g_transit_phase;
  g_transit_phase = 0;
  CraftRecord* craft = g_current_craft;
  if (phase != kTransitLaunch || !craft) return;
  if (g_player_ship && g_player_ship->assignment == kAssignmentArena)
    craft->control_mode = 0;
  else
    craft->throttle = object_is_capital_ship(craft) ? kThrottleCapitalShip : kThrottleCraft;
  g_external_camera = 0;
  g_view_object = nullptr;
  g_external_view = kExternalLocked;
  object_set_target(craft, nullptr);
  craft->hud_target = nullptr;
  craft->target_lock = 0;
  g_view_state = cockpit_view_of(craft);
  g_radar_count = -1;
  g_daylight_level = -1;
}

void transit_proximity_update() {}
void transit_return_to_space() {}
void capital_ship_loss_start() {}

void craft_loss_camera_start() {
  constexpr int kSideView = 3;
  constexpr int kLockedCamera = 1;
  set_external_view(kSideView, kLockedCamera);
}
