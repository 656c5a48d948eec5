// Interim renderer services until the space renderer is in: the sky has nothing to set up,
// the view calls only set the external camera's state, and the view that sound follows is
// the cockpit's unless the external camera is on.
#include "renderer.h"
#include "world/world.h"

int g_cockpit_art = -1;

void clouds_create() {}
void clouds_free() {}
void horizon_slots_clear() {}
void horizon_init() {}
void planet_init(int) {}
void planet_free() {}
void shockwave_init(int, int) {}

int g_external_camera = 0;
int g_external_view = 1;
int g_camera_distance = 2000;
int g_camera_yaw = 0;
int g_camera_pitch = 0;
int g_camera_roll = 0;

void select_cockpit_view(int) { g_external_camera = 0; }

void set_external_view(int preset, int camera_mode) {
  struct Angles {
    int yaw, pitch;
  };
  // Presets 0-4: behind, the two sides, ahead and from above. Without targets yet, preset 5
  // views the current craft as for an unscanned target.
  static const Angles kPresets[6] = {{16, -1024},     {0x6000, -1024}, {0xa000, -1024},
                                     {0x8000, -1024}, {0, 0xc400},     {16, -1024}};
  g_external_camera = 1;
  g_camera_distance = 2000;
  if (preset >= 0 && preset <= 5) {
    g_camera_yaw = kPresets[preset].yaw;
    g_camera_pitch = kPresets[preset].pitch;
    if (preset == 5) g_camera_roll = 0;
  }
  if (camera_mode != 7) g_external_view = camera_mode;
}

// Without the cockpit's view state: the external camera's view when it is on, else the cockpit.
int view_state_now() { return g_external_camera ? 5 : 0; }
int external_camera_on() { return g_external_camera; }
int remote_region_shown() { return g_view_region ? 1 : 0; }

// No horizon objects and no hyperspace anomalies exist yet.
SpaceObject* g_view_object = nullptr;
SpaceObject* g_scene_second_object = nullptr;
int g_flash_step = 0;
void horizon_slots_forget(const SpaceObject*) {}
void anomalies_free(RegionRecord*) {}
