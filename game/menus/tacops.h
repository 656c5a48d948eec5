// The tactical map: its state (one instance for the program), the display list of what can
// be clicked in the current frame, the zoom history, the 38-button command palette, the
// drawing of the overhead picture and the entry and exit of the map. What the rest of the
// program calls is declared in menus/menus.h; this is the map's own interface.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/fixmath.h"

struct DynamicObject;
struct PopupMenu;
struct RegionRecord;
struct SpaceObject;
struct Bitmap;
struct ZvePhysicalPlanet;
struct ZveRegion;

// ---- state ----

constexpr int32_t kTacopsFullScale = 0x3f000000;
constexpr int32_t kTacopsMinScale = 1024;
constexpr int kTacopsItems = 1024;
constexpr int kTacopsEntries = 22;
constexpr int kTacopsButtons = 38;
constexpr int kTacopsSpecialSlot = 20;  // the capital ship's special weapon
constexpr int kTacopsDepthLimit = 512;

// Bits of g_tacops_flags.
constexpr uint32_t kTacopsAllDesignators = 0x001;
constexpr uint32_t kTacopsRegionObjects = 0x002;
constexpr uint32_t kTacopsPlanetPicture = 0x004;
constexpr uint32_t kTacopsGrid = 0x010;
constexpr uint32_t kTacopsWaypoints = 0x020;
constexpr uint32_t kTacopsSweepRings = 0x040;
constexpr uint32_t kTacopsCamera = 0x080;
constexpr uint32_t kTacopsClouds = 0x100;

// Mouse modes.
constexpr int kTacopsModeMap = 0;
constexpr int kTacopsModePalette = 1;
constexpr int kTacopsModeZoomClick = 2;
constexpr int kTacopsModeBeamPoint = 3;
constexpr int kTacopsModeOtsTarget = 4;
constexpr int kTacopsModeWaypointObject = 5;
constexpr int kTacopsModeWaypointPlace = 6;

// Display item kinds.
constexpr int kTacopsItemContact = 0;
constexpr int kTacopsItemWaypoint = 1;
constexpr int kTacopsItemWaypointObject = 2;
constexpr int kTacopsItemZone = 3;
constexpr int kTacopsItemSurfaceObject = 4;

struct TacopsItem {
  int32_t x = 0, y = 0;
  int32_t index = 0;
  int32_t sub = 0;
  int32_t kind = 0;
  Vec3 world;
  int32_t spare = 0;
  int32_t hit = 0;
};

struct TacopsZoomNode {
  TacopsZoomNode* next = nullptr;
  Vec3 centre;
  int32_t yaw = 0, pitch = 0, roll = 0;
  int32_t scale = 0;
  RegionRecord* region = nullptr;
  SpaceObject* object = nullptr;
};

struct TacopsButton {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  const char* caption = "";
  uint8_t enabled = 0;
  uint8_t pressed = 0;
  int32_t colour = 0;
  uint8_t framed = 0;
};

extern int32_t g_tacops_scale;
extern Vec3 g_tacops_centre;
extern SpaceObject* g_tacops_follow;
extern Vec3 g_tacops_cursor_world;
extern TacopsZoomNode* g_tacops_zoom;
extern TacopsItem g_tacops_items[kTacopsItems];
extern int32_t g_tacops_item_count;
extern int32_t g_tacops_mouse_mode;
extern int8_t g_tacops_entry;
extern int8_t g_tacops_entry_count;
extern int32_t g_tacops_ots_slot;
extern uint8_t g_tacops_ots_state;
extern int32_t g_tacops_ots_countdown;
extern Vec3 g_tacops_ots_target;
extern uint8_t g_tacops_beam_armed;
extern Vec3 g_tacops_beam_point;
extern uint8_t g_tacops_leave_request;
extern char g_tacops_launch_caption[20];
extern char g_tacops_head_count[12];
extern char g_tacops_load[16];
extern int32_t g_tacops_first_use;
// The map's own camera angles as it was last left: the camera angles are shared with the
// outside views, which turn them meanwhile, and the map opens again as it was left.
struct TacopsAngles {
  int32_t yaw = 0, pitch = 0xc000, roll = 0;
};
extern TacopsAngles g_tacops_left_angles;
extern TacopsButton g_tacops_buttons[kTacopsButtons];

// Drawing state: the time since the map was entered (drives the reveals) and the title.
extern uint32_t g_tacops_elapsed_ms;
extern char g_tacops_title[64];
// The cursor and buttons the last frame sampled for the mouse pass.
extern int32_t g_tacops_cursor_x, g_tacops_cursor_y, g_tacops_mouse_bits;

// Back to the values of a fresh program (tests); frees the zoom history.
void tacops_reset();

// ---- display list, zoom history, palette ----

void tacops_add_item(int x, int y, int index, int sub, int kind, int32_t wx, int32_t wy, int32_t wz);
void tacops_zoom_push();
void tacops_zoom_free();
void tacops_zoom_out();
void tacops_zoom_in();
// The = key's zoom: as tacops_zoom_in, about the middle of the map instead of the pointer.
void tacops_zoom_in_middle();
// The label of selector entry type (0..21) into out (size bytes); other values leave out alone.
void tacops_craft_label(int type, char* out, size_t size);

void tacops_palette_build();
void tacops_palette_open();
int tacops_button_set(int button, const char* caption, int x, int y, int width, int height, int enabled, int framed,
                      int colour);
int tacops_button_hit(int button, int x, int y);
// The text a button shows (its caption, or a display field's caption completed by what the
// field stands for) into out (size bytes); kTacopsButtonText holds any.
constexpr int kTacopsButtonText = 96;
void tacops_button_text(int button, char* out, size_t size);
void tacops_button_draw(int button);
void tacops_button_action(int index);
void tacops_next_weapon_slot();
int tacops_waypoints_editable(int entry);
int tacops_entry_launchable(int entry);
int tacops_transporter_ready();
// The OTS launch (button 13).
void tacops_ots_launch();

// ---- drawing ----

// Full view: looking straight down on the region's origin from the full scale.
void tacops_full_view();
// The map camera from the angles, centre and scale into g_camera_matrix and g_view_offset.
void tacops_build_camera();
// The drawing flags of the region's objects: the detail setting of space (word 19) or of a
// surface (word 18, with flag 0x02).
int tacops_render_flags();
// The screen point of a world point; false when it lies nearer than 512 or outside the view.
bool tacops_project(const Vec3& world, int* sx, int* sy, Vec3* camera_space = nullptr);
// The held camera keys of one frame.
void tacops_camera_keys(int frame_ms);
// Who answers whether a key is held (tests); null for the keyboard.
void tacops_set_key_hook(int (*held)(int scan));
void tacops_draw_grid();
void tacops_draw_contacts(int surface);
void tacops_draw_waypoints();
void tacops_target_camera();
int tacops_surface_shows(const SpaceObject* object);
void tacops_no_link();
void tacops_plot(int x, int y, int colour);
// A waypoint's filled square +-3 in its colour with the number in colour 0 on it, centred in
// font 2.
void tacops_waypoint_square(int x, int y, int colour, char number);
Vec3 vec_divide(int32_t x, int32_t y, int32_t z, int32_t d);
void tacops_draw_label(const char* text, int dx, int dy, int32_t wx, int32_t wy, int32_t wz, int align, int font,
                       int colour, int maxlen);
int tacops_pick(Vec3* box_min, Vec3* box_max, int* hits);
int tacops_map_click();
int tacops_at_edge();
// 1 when the viewed region can still be observed (the link check of a frame).
int tacops_link_holds();

// ---- input: keys, mouse and the palette's selection menus ----

// Set by entering the map, by a handled map click and while a pop-up menu is open: the mouse
// waits until both buttons are up.
extern uint8_t g_tacops_wait_release;
// The drags under way: kTacopsDragPan (left button) and kTacopsDragTurn (right button).
constexpr int kTacopsDragPan = 1;
constexpr int kTacopsDragTurn = 2;
extern int g_tacops_dragging;
// The world point a pan grabbed; it stays under the cursor while the pan goes on.
extern Vec3 g_tacops_anchor;
// The target camera window's own angles and its distance in percent of the object's radius.
extern int32_t g_tacops_target_yaw, g_tacops_target_pitch, g_tacops_target_roll, g_tacops_target_zoom;

// What the mouse pass keeps from one frame to the next.
struct TacopsMouse {
  int32_t prev_x = -1, prev_y = -1;
  uint8_t left_down = 0, right_down = 0;    // the button was down in the last pass
  uint8_t left_moved = 0, right_moved = 0;  // the cursor moved during the drag: no click
  uint8_t window_press = 0;                 // the left press began in the target window
  int32_t window_drag = 0;                  // the drag under way began in the target window
  int32_t units = 1;                        // world units per pixel
  int32_t start_pitch = 0, start_yaw = 0, start_x = 0, start_y = 0;  // of a turn
  int32_t zoom_start = 0, zoom_start_y = 0;                          // of a two-button drag
};
extern TacopsMouse g_tacops_mouse;

// The remembered lines of the four selection menus (0: not used yet) and the length of the
// last action list shown.
extern int g_tacops_profile_item, g_tacops_craft_item, g_tacops_waypoint_item, g_tacops_action_item;
extern int g_tacops_action_count;

// Back to a fresh program's mouse state and menu lines.
void tacops_input_reset();
// One pass of the mouse over the map (the cursor and buttons tacops_draw sampled).
void tacops_mouse();
// 1 when the target camera window is shown and the cursor lies in it.
int tacops_in_target_window();
void tacops_pan_start();
void tacops_pan_drag(int x, int y);
void tacops_pan_end();
void tacops_turn_start();
void tacops_turn_drag(int x, int y);
void tacops_turn_end();
void tacops_zoom_drag_start();
void tacops_zoom_drag(int x, int y);

PopupMenu* tacops_profile_menu(PopupMenu* menu, int item);
PopupMenu* tacops_craft_menu(PopupMenu* menu, int item);
PopupMenu* tacops_waypoint_menu(PopupMenu* menu, int item);
PopupMenu* tacops_action_menu(PopupMenu* menu, int item);

// ---- the side panel (interim until it is in) ----

void tacops_side_panel();

// ---- the planet surface layer ----

// One tile of a physical planet in world units (2,040,000 x 100 / 32): a mission zone's side.
constexpr int64_t kTacopsTile = 6375000;
// The detail level is 1 at this scale or closer, 2 at the close scale or closer.
constexpr int32_t kTacopsMediumScale = 6375000;
constexpr int32_t kTacopsCloseScale = 199218;  // 2,040,000 x 100 / 1024
// The region flag of a wiped surface: its planet shows as "barren".
constexpr int16_t kTacopsBarrenFlag = 0x20;

extern int g_tacops_detail;                 // 0 far view .. 2 close view
extern int g_tacops_zone;                   // the current mission zone, -1 none
extern ZvePhysicalPlanet* g_tacops_planet;  // the physical planet of the surface view, looked up once per entry
// The layer of a surface region, drawn between the grid and the region's objects.
void tacops_surface_draw();
// The detail level of a map scale.
int tacops_detail_level(int32_t scale);
// The world point of tile position (a, b) on a planet of the half size (size x tile / 2).
struct TacopsTile {
  int64_t x, y;
};
TacopsTile tacops_tile_world(int64_t half, int64_t a, int64_t b);
// A region's "race/caste" label.
void tacops_region_label(const ZveRegion& region, char* out, size_t size);
// The colour of a surface object by its class name's second letter; -1 for a class not shown.
int tacops_object_colour(const char* class_name);
// The height picture "TacHgt", null before the first close view.
Bitmap* tacops_height_bitmap();
// The layer's state of a fresh program (the picture is kept).
void tacops_surface_reset();
// The far view puts the planet texture's square back from the pixels it wrote on the frame
// before while nothing it depends on changed (on by default; tests compare both ways).
extern bool g_tacops_picture_cache;
// The name of mission zone n of the shown planet ("" outside).
const char* tacops_zone_name(int zone);
