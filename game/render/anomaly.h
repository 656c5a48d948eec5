// Hyperspace anomalies: the glowing entry and exit points a jumping ship opens in its region,
// whether a jump may start (the capital ship pays its fuel here), and the frame-by-frame
// opening, flicker and closing that ends with the anomaly's removal.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct DynamicObject;
struct MeshFace;
struct RegionRecord;
struct SpaceObject;

// A glow is a face of the region's effect list: an animated billboard of the "hyper" frames.
using GlowNode = MeshFace;

// A hyperspace anomaly of a jumping object, in its region's anomaly list. Fields in the order
// of the record.
struct HyperspaceAnomaly {
  HyperspaceAnomaly* next = nullptr;
  GlowNode* entry_glow = nullptr;  // null until built
  GlowNode* exit_glow = nullptr;
  int32_t elapsed_ms = 0;          // spent open
  int32_t duration_ms = 0;
  int32_t radius = 0;              // the jumping object's, when the glows were built
  int16_t save_number = 0;         // 1, 2, ... in list order while a save game is written or read
  int32_t state = 0;               // kAnomalyCreated ... kAnomalyFinished; glows exist from 1 on
  int16_t word = 0;
  // In memory only: the time toward the next step of its opening or closing (world/rates.h).
  int32_t step_ms = 0;
};
constexpr int32_t kAnomalyCreated = 0;
constexpr int32_t kAnomalyGlowsBuilt = 1;
constexpr int32_t kAnomalyOpening = 2;  // the jumping ship faces the entry glow
constexpr int32_t kAnomalyOpen = 3;
constexpr int32_t kAnomalyClosing = 4;
constexpr int32_t kAnomalyFinished = 5;

// The frame of the "hyper" animation a glow shows: its start state is kGlowStateBase - frame
// (frames 16 and above show nothing).
constexpr int kGlowStateBase = -128;
constexpr int kGlowHidden = 16;

// 1 when the object may open a jump now: not on a planet surface, and far enough beyond the
// exit point; the capital ship also pays the jump's fuel out of the stores.
int hyperjump_check(DynamicObject* object);
// A new anomaly at the head of the object's region's list (null without a region); the caller
// keeps it in the object's anomaly link.
HyperspaceAnomaly* anomaly_new(DynamicObject* object, int32_t duration_ms);
// Once per anomaly, when its ship has slowed down: the entry glow a few ship radii ahead of
// the ship, the exit glow short of where it steers; state 0 becomes 1.
void anomaly_build_glows(HyperspaceAnomaly* anomaly, DynamicObject* object);
// A glow of the anomaly at the point, pushed on the region's effect list.
GlowNode* anomaly_glow_new(RegionRecord* region, HyperspaceAnomaly* anomaly, const Vec3& position);
// One frame of the region's anomalies; a finished one is removed, its travellers let go.
void anomaly_update(RegionRecord* region, int frame_ms);
// The jump geometry: the object's position, the point it steers for (the exit glow of a
// jumping navigation object) and the unit direction there. The navigation object, or null.
SpaceObject* anomaly_geometry(DynamicObject* object, Vec3* position, Vec3* nav_point, Vec3* direction);
// Frees the region's anomalies with their glows (teardown): the glows leave its effect list and
// no object keeps a link to them.
void anomalies_free(RegionRecord* region);
