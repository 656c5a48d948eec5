// The 3D library's scene pass: start and stop with the log, the render-mode switch, and the
// pass that culls, lights, fogs, depth-sorts and draws every registered instance as seen from
// a viewer frame. The host fills the scene settings below before a pass; nothing else sets them.
#pragma once
#include <cstdint>

#include "k3d/k3dclip.h"
#include "k3d/k3drecords.h"

constexpr int kK3dDrawListSize = 40000;

// Scene settings.
extern K3dInstance* g_k3d_viewer_instance;  // drawn from the inside, or null
extern float g_k3d_far;                      // world units
extern int32_t g_k3d_fog_range;              // 16.16
constexpr int32_t kK3dDefaultFogRange = 10 * 0x10000;
extern int32_t g_k3d_projection_shift;       // the screen scale is 2^shift
extern float g_k3d_specular_exponent;
extern int32_t g_k3d_no_sort;                // Direct3D mode: non-zero keeps the list's order
// The host's draw list (kK3dDrawListSize entries) and the count the last pass left in it.
extern K3dPolygon** g_k3d_draw_list;
extern int32_t g_k3d_draw_count;
// Timing of the passes: on when non-zero, with the milliseconds of each phase added up.
extern int32_t g_k3d_timing;
extern uint32_t g_k3d_transform_ms;
extern uint32_t g_k3d_draw_ms;

// The host's own drawing of a clipped polygon in software mode, in place of the rasteriser's
// (null: k3dPolyScan).
using K3dSceneDrawFn = void (*)(K3dWorkPolygon& work, int fogged);
extern K3dSceneDrawFn g_k3d_scene_draw;

constexpr int32_t kK3dModeSoftware = 0;
constexpr int32_t kK3dModeDirect3D = 2;
extern int32_t g_k3d_render_mode;

// Opens the log (forced, or when the environment has "k3dlog" in any case) and builds the
// trigonometric tables.
void k3dStart(int force_log);
// Closes the log, the first time only.
void k3dStop();
// 0 software, 2 the device (0 when it cannot start); other modes change nothing. 1 otherwise.
int k3dSetRenderMode(int32_t mode);
// Software mode only: the fog range becomes that part of the far distance.
void k3dSetFogRange(float factor);

// The first vertex at view z 0.8 or more lies within the far distance.
bool k3dPolygonVisible(const K3dPolygon& poly, const K3dPoint* view_points);
float k3dSpecular(const K3dPoint& normal, const K3dPoint& point, const K3dFrame& viewer);

void PolyScan(const K3dFrame& viewer, const K3dViewport& viewport);
// A line between two world points, cut at the near plane.
void k3dDrawLine3D(const K3dFrame& viewer, const K3dViewport& viewport, const K3dPoint& a,
                   const K3dPoint& b, int colour);

// The settings, the mode, the timing and the log's state back to the start (tests).
void k3dResetScene();
