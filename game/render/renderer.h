// What the game shell uses of the space renderer: the frame of the flight view, the camera
// it leaves behind, the texture cache and the animations (render/bitmap.h, render/animate.h),
// the sky's set-up and release, the anomalies' frame, and the cockpit and external views.
#pragma once

#include "raster/fixmath.h"
#include "render/animate.h"
#include "render/bitmap.h"

struct RegionRecord;

// Renders one flight frame of the current view (sky, scene, cockpit and HUD) into the frame
// buffer and presents it.
void draw_all();
// The frame's world-to-camera transform (rows of 2.30 rotation, column 3 the translation): the
// sound listener and the HUD read it.
extern Matrix34 g_camera_matrix;
// One frame of a region's hyperspace anomalies.
void anomaly_update(RegionRecord* region, int frame_ms);

struct Anomaly;
struct DynamicObject;
// Non-zero when the object may open a hyperspace jump here and now.
int hyperjump_check(DynamicObject* object);
// The hyperspace anomaly of a jumping object, linked into its region; the object keeps it.
Anomaly* anomaly_new(DynamicObject* object, int32_t duration_ms);

void clouds_create();
void clouds_free();
void horizon_slots_clear();
void horizon_init();
void planet_init(int radius);
void planet_free();
void shockwave_init(int inner, int outer);

// A cockpit view of the current craft (1 forward, 2 left, 3 right, 4 rear): the external
// camera goes off.
void select_cockpit_view(int view);
// The external camera on the current craft: preset 0..6 places it (0-4 fixed angles, 5 the
// craft's target, 6 the selected object of a remote region), camera_mode 1..6 is its mode
// (7 steps through them).
void set_external_view(int preset, int camera_mode);

// The external camera as the view calls leave it; the renderer reads it every frame.
extern int g_external_camera;  // 1 while the external camera is in use
extern int g_external_view;    // its mode 1..6
extern int g_camera_distance;  // the eye's distance, thousandths of the viewed object's radius
extern int g_camera_yaw;       // 16-bit angles of the eye about the viewed object
extern int g_camera_pitch;
extern int g_camera_roll;

// The cockpit art to paint next; -1 makes the next cockpit draw paint it again.
extern int g_cockpit_art;

// The view as sound follows it: the current view (5 the external camera), whether the
// external camera is in use, and whether a remote region is shown instead of the craft's.
int view_state_now();
int external_camera_on();
int remote_region_shown();

// ---- what the world's regions and object_detach use ----

struct SpaceObject;

// The object the external camera looks at (null: the current craft).
extern SpaceObject* g_view_object;
// An object pointer of the scene drawer.
extern SpaceObject* g_scene_second_object;
// The step 0..7 of the space background's flash; the ageing counts it down.
extern int g_flash_step;
// Starts a background flash of kind 0..3 (0 a hit on the player's craft); returns the kind.
int screen_flash(int kind);
struct CraftRecord;
// Fills the craft's three jolt tables with rand() % (n + 1).
void craft_randomize_jolt(CraftRecord* craft, int n);
// Removes a departing object from the horizon-object slots.
void horizon_slots_forget(const SpaceObject* object);
// Frees the region's hyperspace anomalies, taking their glow nodes out of its group first.
void anomalies_free(RegionRecord* region);
