// What the game shell uses of the space renderer: the frame of the flight view with its camera
// and view calls (render/scene.h), the texture cache and the animations (render/bitmap.h,
// render/animate.h), the sky's set-up and release, and the anomalies' frame.
#pragma once

#include "raster/fixmath.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "render/scene.h"

struct RegionRecord;

// One frame of a region's hyperspace anomalies.
void anomaly_update(RegionRecord* region, int frame_ms);

struct DynamicObject;
struct MeshFace;

// A hyperspace anomaly of a jumping object, in its region's anomaly list, with the two glow
// nodes it shows (effect faces pushed onto the front of the region's group list). Fields in
// the order of the record.
struct Anomaly {
  Anomaly* next = nullptr;
  MeshFace* front_glow = nullptr;          // the entry glow
  MeshFace* rear_glow = nullptr;           // the exit glow
  int32_t counter = 0;                     // ms spent open
  int32_t duration_ms = 0;
  int32_t radius = 0;
  int16_t save_number = 0;                 // 1, 2, ... in list order while a save game is written or read
  int32_t state = 0;                       // kAnomalyCreated ... kAnomalyFinished; glows exist from 1 on
  int16_t word = 0;
};
constexpr int32_t kAnomalyCreated = 0;
constexpr int32_t kAnomalyGlowsBuilt = 1;
constexpr int32_t kAnomalyOpening = 2;  // the jumping ship faces the entry glow
constexpr int32_t kAnomalyOpen = 3;
constexpr int32_t kAnomalyClosing = 4;
constexpr int32_t kAnomalyFinished = 5;
// A glow node of the anomaly at the point, with the anomaly's radius, for the region.
MeshFace* anomaly_glow_new(RegionRecord* region, Anomaly* anomaly, const Vec3& position);

// Once per anomaly, when its ship has slowed down: the entry glow a few ship radii ahead of
// the ship, the exit glow short of where it steers; state 0 becomes 1.
void anomaly_build_glows(Anomaly* anomaly, DynamicObject* object);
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

// The cockpit art to paint next; -1 makes the next cockpit draw paint it again.
extern int g_cockpit_art;
// Specular highlights on the models; a developer key toggles them.
extern int g_specular_highlights;

// The view as sound follows it: the current view (5 the external camera), whether the
// external camera is in use, and whether a remote region is shown instead of the craft's.
int view_state_now();
int external_camera_on();
int remote_region_shown();

// ---- what the world's regions and object_detach use ----

struct SpaceObject;

// An object pointer of the scene drawer.
extern SpaceObject* g_scene_second_object;
// Removes a departing object from the horizon-object slots.
void horizon_slots_forget(const SpaceObject* object);
// Frees the region's hyperspace anomalies, taking their glow nodes out of its group first.
void anomalies_free(RegionRecord* region);
