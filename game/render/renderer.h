// What the game shell uses of the space renderer: the frame of the flight view with its camera
// and view calls (render/scene.h), the texture cache and the animations (render/bitmap.h,
// render/animate.h), the sky's set-up and release, and the anomalies' frame.
#pragma once

#include <string>

#include "raster/fixmath.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "render/anomaly.h"
#include "render/clouds.h"
#include "render/scene.h"

struct RegionRecord;

void clouds_create();
void clouds_free();
void horizon_slots_clear();
void horizon_init();
void planet_init(int radius);
void planet_free();
// The files the planets and clouds of the region graph are drawn from, checked as their loads
// take them: "<file>: <fault>" for the first that is damaged, the file by its name in the run
// folder; DEFAULT.PLT and DEFAULT.CLD, which stand in for a missing one, must be there. "" when
// all are sound.
std::string planet_files_fault();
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
