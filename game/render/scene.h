// The scene frame: the camera of the flight view (cockpit seats, turrets and the six external
// modes), the globals it leaves for every renderer of the frame, the view-control calls of
// the keys, menus and sequences, and the two effects damage triggers (the background flash
// and the view jolt).
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct CraftRecord;
struct RegionRecord;
struct SpaceObject;

// The frame's camera. g_camera_matrix is the orientation while the frame is set up, then the
// world-to-camera transform (rows of 2.30 rotation, column 3 the translation).
extern Matrix34 g_camera_matrix;
extern Vec3 g_camera_position;  // the camera's reference point
extern Vec3 g_view_offset;      // the eye in world units
extern Vec3 g_eye_point;        // always the same as g_view_offset
extern int g_camera_yaw;        // 16-bit angles of the external eye
extern int g_camera_pitch;
extern int g_camera_roll;
extern int g_camera_distance;   // thousandths of the viewed object's radius (mode 4: world units)
extern int g_external_camera;   // 1 while an external camera is in use
extern int g_external_view;     // its mode 1..6
extern SpaceObject* g_view_object;  // what the external camera views (null: the current craft)
extern SpaceObject* g_view_target;  // the target the tactical modes frame
extern RegionRecord* g_spectator_region;
extern Vec3 g_spectator_point;
extern Vec3 g_static_look_at;
extern int g_flash_step;          // 0..7 into g_flash_ramp
extern uint8_t g_flash_ramp[8];   // palette indices of the space background
extern int g_boresight_y;         // the HUD's boresight row
extern int g_cockpit_type;        // the view state of the frame being presented
extern int g_perscan_state;       // the bridge's personnel scan display

// External camera modes.
constexpr int kExternalLocked = 1;
constexpr int kExternalFloating = 2;
constexpr int kExternalStatic = 3;
constexpr int kExternalSpectator = 4;
constexpr int kExternalTactical = 5;
constexpr int kExternalInverseTactical = 6;
constexpr int kExternalStep = 7;  // set_external_mode: the next mode

constexpr int kViewTurret = 11;

// World to camera for an eye at `eye` whose axes look along their first column: rows 0, 1, 2
// are the axes' columns 1, 2, 0 (made orthonormal when asked), then the eye's translation.
Matrix34 view_matrix(const Matrix34& axes, const Vec3& eye, bool orthonormal = false);

// Renders and presents one flight frame.
void draw_all();

// The external camera on the current craft (preset 0..6, mode 1..7); see the preset table in
// scene.cpp.
void set_external_view(int preset, int mode);
void set_external_mode(int mode);
// A cockpit seat of the current craft: 1 forward, 2 left, 3 right, 4 rear or second seat,
// 0 only leaves the external camera.
void select_cockpit_view(int seat);
// The view from turret 1..n of the capital ship; selecting it again goes back to the bridge.
void select_turret_view(int turret);
// Starts a background flash of kind 0..3; returns the kind.
int screen_flash(int kind);
// Fills the craft's three jolt tables with rand() % (n + 1).
void craft_randomize_jolt(CraftRecord* craft, int n);

// Back to the state of a fresh program (a game's start, tests).
void scene_reset();
