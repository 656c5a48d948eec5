// The tactical radar scope, the designators in the 3D view, the weapon mounts' lock states and
// the sights of the forward and turret views; and the right multi-function display with its
// four pages. M is the frame's world-to-view transform (x right, y up, z forward); positions
// are screen pixels.
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct SpaceObject;
struct TurretEntry;

// The colour of the last designator drawn; the next edge pointer takes it and clears it.
extern int g_box_colour;

// Lock states of a weapon mount.
constexpr uint8_t kLockScan = 0;
constexpr uint8_t kLockTrack = 1;
constexpr uint8_t kLockLock = 2;
constexpr uint8_t kLockJam = 3;

// Designator styles: a rectangle, an open square, a cross, the gun lead's corner brackets.
constexpr int kBoxRectangle = 0;
constexpr int kBoxOpenSquare = 1;
constexpr int kBoxCross = 2;
constexpr int kBoxLeadBrackets = 3;

// The polar plot of a view-space point at radius R: 1 with (sx, sy) set when it is plotted.
int scope_project(int32_t x, int32_t y, int32_t z, int* sx, int* sy, int radius);
void draw_radar_scope(int x0, int x1, int y0, int y1, const Matrix34& view);
void draw_target_readouts(SpaceObject* object, int range_x, int range_y, int range_flags, int speed_x, int speed_y,
                          int speed_flags, int speed_colour);
// The screen boxes the designators' labels took in a frame. A designator drawn with a room
// shows its labels only where they cover none already there, else its box alone, so that a
// cluster of contacts on a far map reads as labels beside each other, not one block.
struct LabelRoom {
  struct Box {
    int x0, y0, x1, y1;
  };
  static constexpr int kBoxes = 512;
  Box boxes[kBoxes];
  int count = 0;
  // Takes the boxes when all of them are free and there is place to note them.
  bool Take(const Box* wanted, int n);
};

// The designator of an object at view-space point v seen from the viewer's world position;
// false when nothing was drawn (behind the eye, jammed this frame). A box drawn as a rectangle
// gives its left, top, right and bottom to square when asked; with a room its labels need
// space there.
bool draw_target_box(SpaceObject* object, const Vec3& viewer, const Vec3& v, int colour, int style, int scanned,
                     int ring, int* square = nullptr, LabelRoom* room = nullptr);
// The clip window becomes the 3D view.
void clip_to_view();
// The screen point of a view-space point when it lies inside the view's projection cone.
bool view_point_projects(const Vec3& v, int* sx, int* sy);
void weapon_lock_update(const Matrix34& view);
void draw_target_pointer(int reference_row, const Matrix34& view, int x0, int y0, int x1, int y1);
void draw_missile_reticle(int x, int y, int radius);
void reticle_tick(int x, int y, int radius, int32_t value, int colour, int filled);
// The nearest integer of a 16.16 value, halves away from zero.
int fixed16_to_int(int32_t v);
void draw_steering_tunnel(const Matrix34& view);
void draw_threat_scope(int x0, int x1, int y0, int y1, const Matrix34& view);
void draw_turret_hud(const Matrix34& view, TurretEntry* turret);
void draw_turret_elevation(int x, int half_height, int angle);
// The view-space point of a world position.
Vec3 view_point(const Matrix34& view, const Vec3& world);

// While the self-destruct runs, its texts centred on (cx, cy): 1 when they were drawn.
int draw_self_destruct_texts(int cx, int cy);

// Who hears the lock cues instead of the sound system (tests); null for the sound system.
using LockCueHook = void (*)(const char* name);
void scope_set_cue_hook(LockCueHook hook);

// ---- the right multi-function display ----

// Right-display pages.
constexpr int kRightPageRadar = 0;
constexpr int kRightPageRoute = 1;
constexpr int kRightPageProbes = 2;
constexpr int kRightPageLocation = 3;

void draw_right_display(int x0, int x1, int y0, int y1, const Matrix34& view);
void draw_radar_page(int x0, int x1, int y0, int y1, const Matrix34& view);
void draw_space_grid(int x0, int x1, int y0, int y1, int colour);
void draw_ground_contacts(int x0, int x1, int y0, int y1, const Matrix34& view);
void heading_needle(int cx, int cy, int edge_x, int colour);
void plot_pixel(int x, int y, int colour, int bounded);
void draw_jump_route(int x0, int x1, int y0, int y1);
void draw_waypoint_list(int x0, int x1, int y0, int y1);
void draw_probe_program(int x0, int x1, int y0);
void draw_location_page(int x0, int x1, int y0, int y1);
// The page the right display shows for the current craft, after the page byte was kept in range.
int right_display_page();
// The waypoint list's ETA in seconds of the last drawn list (0 none), and the route searches
// the route page has made.
extern int g_waypoint_eta_s;
extern int g_jump_route_searches;
