// The scene frame: one flight frame of the outside world, and the view calls.
#include "render/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/console.h"
#include "i32/input.h"
#include "menus/menus.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/region_draw.h"
#include "render/renderer.h"
#include "render/renderstate.h"
#include "render/tmap.h"
#include "render/transform.h"
#include "shell/flightcontrols.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/object_info.h"
#include "world/world.h"

// Builds and presents one flight frame, and holds the camera state that the view keys change
// between frames. The view calls only record choices such as seat, turret, mode, angles and
// distance; draw_all turns them into an eye and an orientation on its next run. It picks the
// region and viewed object first, then runs a cockpit or external placement, and only then
// converts g_camera_matrix to the world-to-camera transform that the sky, region and cockpit
// drawing share. Drawing goes from back to front, ending with the cockpit and the present.
// Placements therefore have to finish before the conversion, and nothing after it may read the
// matrix as an orientation.
Matrix34 g_camera_matrix;
Vec3 g_camera_position;
Vec3 g_view_offset;
Vec3 g_eye_point;
int g_specular_highlights = 1;  // the developer key's switch; no drawing reads it
int g_camera_yaw = 0;
int g_camera_pitch = 0;
int g_camera_roll = 0;
int g_camera_distance = 2000;
int g_external_camera = 0;
int g_external_view = kExternalLocked;
SpaceObject* g_view_object = nullptr;
SpaceObject* g_view_target = nullptr;
SpaceObject* g_scene_second_object = nullptr;
RegionRecord* g_spectator_region = nullptr;
Vec3 g_spectator_point;
Vec3 g_static_look_at;
int g_flash_step = 0;
uint8_t g_flash_ramp[8] = {16, 16, 16, 16, 16, 16, 16, 16};
int g_boresight_y = 0;
int g_cockpit_type = 0;
int g_perscan_state = 0;

namespace {

// Angles count 65536 to the full turn, so 0x4000 is a quarter turn and 0xc000 a quarter turn the
// other way.
constexpr int kAngleTurn = 0x10000;
constexpr int kSceneMessageMs = 1000;
// The external eye's distance after a view key, in thousandths of the viewed radius.
constexpr int kDefaultDistance = 2000;

// Cockpit views: the turn about the third axis, the boresight row (of 480; 0 the centre)
// and the extra pitch while the HUD is shown.
struct SeatView {
  int turn;
  int row;
  int pitch;
};
// Views not listed, the turret view 11 among them, fall to the default: no turn and a centred
// boresight.
SeatView seat_view(int state) {
  switch (state) {
    case 0:
    case 1: return {0, 107, -4186};
    case 2: case 7: case 14: case 18: return {0x4000, 0, 0};
    case 3: case 8: case 15: case 19: return {0xc000, 0, 0};
    case 4: return {0, 219, -728};
    case 6: case 13: case 17: return {0x8000, 0, 0};
    case 12: return {0, 156, -2730};
    case 16: return {0, 241, 0};
    default: return {0, 0, 0};
  }
}

// Flash kinds: the counter and the ramp bytes (-1 keeps the old byte).
struct Flash {
  int counter;
  int ramp[8];
};
// Every ramp starts with 16, the resting background, so step 0 shows the normal sky whichever
// flash ran last. The counter is the entry the flash starts on: kind 0 starts on entry 6, colour
// 79. Kinds with counter 6 do not use entry 7, hence its -1.
constexpr Flash kFlashes[4] = {
    {6, {16, 64, 65, 67, 70, 74, 79, -1}},
    {7, {16, 19, 175, 174, 172, 168, 164, 160}},
    {6, {16, 64, 67, 74, 85, 92, 95, -1}},
    {6, {16, 127, 126, 124, 120, 116, 112, -1}},
};

// The orientation part of m turned by yaw, pitch and roll about its third, second and first axes.
void turn_by_angles(Matrix34* m, int yaw, int pitch, int roll) {
  matrix_rotate_z(m, yaw);
  matrix_rotate_y(m, pitch);
  matrix_rotate_x(m, roll);
}

Matrix34 identity_turned(int yaw, int pitch, int roll) {
  Matrix34 m;
  matrix_identity(&m);
  turn_by_angles(&m, yaw, pitch, roll);
  return m;
}

// view_transform takes the translation from g_view_offset, so a placement that does not get here
// leaves the previous frame's eye in force.
void set_eye(const Vec3& eye) {
  g_view_offset = eye;
  g_eye_point = eye;
}

// With the default distance of 2000, an object of radius 500 is seen from 1000 units away, so
// large and small objects fill about the same part of the picture.
int32_t scaled_radius(const SpaceObject* o) { return fixed_muldiv(o->radius, g_camera_distance, 1000); }

// The person of a roster slot aboard and alive.
bool crew_alive(int16_t pilot) {
  if (pilot == kNoPerson || !g_player_ship) return false;
  const CrewMember* person = g_player_ship->Person(static_cast<int16_t>(kFirstPilot + pilot));
  return person && person->Life() != 0;
}

// Choosing the view already shown flips the HUD instead. Coming from an external view,
// g_view_state differs, so the first press only selects the seat and the second one toggles.
void toggle_or_select(int state) {
  if (g_view_state == state)
    g_hud_hidden = !g_hud_hidden;
  else
    g_view_state = state;
}

// The craft's attitude for the HUD from the camera orientation m.
void craft_attitude(CraftRecord* c, const Matrix34& m) {
  int16_t* angle = c->view_shorts;  // pitch, roll, heading
  int32_t* cs = c->view_ints;       // cos, sin of the pitch, the roll and the heading
  // The matrix holds 2.30 values; doubling gives the 1.31 sine that fixed_asin is fed here and
  // below.
  angle[0] = static_cast<int16_t>(fixed_asin(wrap_mul32(m.m[2][0], 2)));
  fixed_cos_sin(&cs[0], &cs[1], angle[0], 30);
  // The other matrix terms carry the pitch's cosine as a factor, so dividing by it leaves the
  // plain sines and cosines of roll and heading. Looking straight up or down the cosine is 0 and
  // the division impossible, so the last frame's values stay.
  if (cs[0] != 0) {
    constexpr int32_t kSineMax = 0x3fffffff;
    // Rounding can push the quotient to 1.0 or beyond, and 0x40000000 doubled would wrap to a
    // negative number. The clamp keeps the doubled sine at 0x7ffffffe or less.
    cs[3] = std::clamp(fixed_shl_div(m.m[2][1], cs[0], 30), -kSineMax, kSineMax);
    cs[2] = fixed_shl_div(m.m[2][2], cs[0], 30);
    cs[5] = std::clamp(fixed_shl_div(m.m[1][0], cs[0], 30), -kSineMax, kSineMax);
    cs[4] = fixed_shl_div(m.m[0][0], cs[0], 30);
  }
  angle[1] = static_cast<int16_t>(fixed_asin(wrap_mul32(cs[3], 2)));
  int heading = fixed_asin(wrap_mul32(cs[5], 2));
  // The arcsine covers only the half turn ahead. A negative cosine means the heading points to the
  // rear half, so it is mirrored: 0x2000 becomes 0x6000.
  if (cs[4] < 0) heading = 0x8000 - heading;
  angle[2] = static_cast<int16_t>(heading);
}

void cockpit_placement(CraftRecord* craft, const Vec3& e) {
  g_camera_position = object_world_position(craft);
  // e is the eye offset already negated by draw_all, so subtracting it moves the eye out to the
  // seat.
  set_eye(vec_sub(g_camera_position, e));
  // Has to come before the seat's pitch and turn below, or looking left would show on the HUD as a
  // change of heading.
  craft_attitude(craft, g_camera_matrix);
  const SeatView v = seat_view(g_view_state);
  if (v.row != 0 && !g_hud_hidden) {
    // Rows are given for a 480-line screen: row 107 on 960 lines becomes 214. A hidden HUD drops
    // both the offset row and the matching pitch, so the two stay in step.
    g_boresight_y = fixed_muldiv(v.row, g_screen_height, 480);
    if (v.pitch) matrix_rotate_y(&g_camera_matrix, v.pitch);
  } else {
    g_boresight_y = g_screen_height / 2;
  }
  if (v.turn) matrix_rotate_z(&g_camera_matrix, v.turn);
}

void locked_placement(SpaceObject* v) {
  // draw_all has already loaded the viewed object's orientation, so the angles add to it and the
  // camera turns with the object.
  turn_by_angles(&g_camera_matrix, g_camera_yaw, g_camera_pitch, g_camera_roll);
  // Column 0 is the viewing axis. Stepping back along it by the scaled radius keeps the object in
  // the centre of the picture at any angle.
  const Vec3 offset = vec_scale_fixed(matrix_column(g_camera_matrix, 0), scaled_radius(v));
  g_camera_position = object_world_position(v);
  set_eye(vec_sub(g_camera_position, offset));
}

void look_along(const Vec3& direction) {
  // Only the 3x3 part is replaced; view_matrix does not read column 3 of the axes.
  Matrix34 m;
  matrix_from_direction(&m, direction);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g_camera_matrix.m[i][j] = m.m[i][j];
}

// Modes 5 and 6: behind one object, looking past it at the other.
void tactical_placement(SpaceObject* v, bool inverse) {
  SpaceObject* t = nullptr;
  CraftRecord* craft = g_current_craft;
  if (v == craft)
    t = craft->target;
  else if (object_is_dynamic(v))
    t = object_next_nav_object(static_cast<DynamicObject*>(v));
  else
    return;  // no placement this frame
  g_view_target = t;
  // Without a second object in the same region there is no line to look along, so the view falls
  // back to the locked camera.
  if (!t || t == v || t->region != v->region) return locked_placement(v);
  SpaceObject* behind = inverse ? t : v;
  SpaceObject* ahead = inverse ? v : t;
  const Vec3 from = object_world_position(behind);
  const Vec3 gap = vec_sub(object_world_position(ahead), from);
  // Objects on top of each other have no direction between them.
  if (vec_length(gap.x, gap.y, gap.z) <= 10) return locked_placement(v);
  const Vec3 d = vec_normalize(gap);
  look_along(d);
  // Adds 4096, a sixteenth of a turn, to the pitch so the eye sits off the line between the
  // objects and the nearer one does not hide the other. The default pitch of -1024 gives 3072.
  const Matrix34 a = identity_turned(g_camera_yaw, (g_camera_pitch + 4096) % kAngleTurn, g_camera_roll);
  // Takes the direction into the camera's axes, turns it there by the angles and brings it back to
  // world axes. Only the eye's offset turns; the camera itself keeps looking parallel to the line
  // between the objects.
  const Vec3 o = vec_rotate(vec_unrotate(vec_unrotate(d, g_camera_matrix), a), g_camera_matrix);
  const Vec3 offset = vec_scale_fixed(o, fixed_muldiv(behind->radius, g_camera_distance, 1000));
  g_camera_position = from;
  set_eye(vec_sub(from, offset));
}

void external_placement(SpaceObject* v, RegionRecord** r) {
  switch (g_external_view) {
    case kExternalLocked: locked_placement(v); break;
    case kExternalFloating: {
      // Starts from the world's axes rather than the object's, so the object can turn while the
      // camera holds its bearing.
      const Matrix34 m = identity_turned(g_camera_yaw, g_camera_pitch, g_camera_roll);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g_camera_matrix.m[i][j] = m.m[i][j];
      const Vec3 offset = vec_scale_fixed(matrix_column(m, 0), scaled_radius(v));
      g_camera_position = object_world_position(v);
      set_eye(vec_sub(g_camera_position, offset));
      // look_along rebuilds the axes from the direction alone, so the roll angle has no effect
      // here unless the offset is too short to give a direction.
      if (vec_length(offset.x, offset.y, offset.z) > 10) look_along(vec_normalize(offset));
      break;
    }
    case kExternalStatic:
      g_static_look_at = object_world_position(v);
      // This mode reads g_camera_position as its eye and never writes it. The camera stays at the
      // point left by set_external_view or by the last placement, and only turns to follow the
      // object.
      look_along(vec_sub(g_static_look_at, g_camera_position));
      set_eye(g_camera_position);
      break;
    case kExternalSpectator: {
      const Matrix34 m = identity_turned(g_camera_yaw, g_camera_pitch, g_camera_roll);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g_camera_matrix.m[i][j] = m.m[i][j];
      g_camera_position = g_spectator_point;
      // The distance is used here as plain world units, since a free point has no radius to scale
      // by.
      set_eye(vec_sub(g_spectator_point, vec_scale_fixed(matrix_column(m, 0), g_camera_distance)));
      // A spectator mode without its region keeps showing the viewed object's.
      if (g_spectator_region) *r = g_spectator_region;
      break;
    }
    case kExternalTactical: tactical_placement(v, false); break;
    case kExternalInverseTactical: tactical_placement(v, true); break;
    default: break;
  }
}

// Runs once per frame, after the placement. A second call would treat the finished transform as an
// orientation.
void view_transform() { g_camera_matrix = view_matrix(g_camera_matrix, g_view_offset, true); }

void view_window_from_clip() {
  // The clip limits are inclusive, hence the + 1: columns 0 to 639 give a half width of 320. The
  // half sizes double as the centre, which holds for a window that starts at 0, 0.
  const int w = (g_clip_window.xmax + 1 - g_clip_window.xmin) >> 1;
  const int h = (g_clip_window.ymax + 1 - g_clip_window.ymin) >> 1;
  g_view_window = {h, w, w, h};
}

}  // namespace

void draw_all() {
  // The sky code prefers this region whenever it is set, so it is dropped as soon as another mode
  // is chosen.
  if (g_external_view != kExternalSpectator) g_spectator_region = nullptr;
  region_draw_frame_start();
  CraftRecord* craft = g_current_craft;
  // A remote region being shown takes precedence over the craft's own. The viewed object's region
  // or the spectator's may still replace it below.
  RegionRecord* r = g_view_region ? g_view_region : (craft ? craft->region : nullptr);
  if (!r) game_refuse(1, "NULL region in draw_all()");
  Vec3 e;
  SpaceObject* v = nullptr;
  if (g_external_camera && g_view_object) {
    v = g_view_object;
    if (v->region) r = v->region;
    // g_camera_matrix still holds last frame's world-to-camera transform, so each branch here has
    // to overwrite it with a fresh orientation.
    g_camera_matrix = v->placement;
  } else if (craft) {
    v = craft;
    const int t = craft->selected_turret;
    const ClassRecord& cls = g_class_records[craft->object_type];
    // Turrets are numbered from 1, with 0 for none, and index the tables as t - 1. Any number
    // without a mount or live turret data falls back to the class's eye point.
    if (t >= 1 && t <= 3 && t <= cls.turret_count && cls.turrets && craft->turrets) {
      e = vec_rotate(vec_negate(cls.turrets[t - 1].position), craft->placement);
      matrix_concat(&g_camera_matrix, craft->placement, craft->turrets[t - 1].orientation);
    } else {
      e = vec_rotate(vec_negate(cls.eye), craft->placement);
      g_camera_matrix = craft->placement;
    }
    // Class positions are in 32nds of a world unit: 320 moves the eye by 10. Shifting after the
    // rotation keeps the fraction until the end.
    e = {e.x >> 5, e.y >> 5, e.z >> 5};
  } else {
    matrix_identity(&g_camera_matrix);
  }
  if (!g_external_camera) {
    if (craft) cockpit_placement(craft, e);
  } else if (v) {
    external_placement(v, &r);
  }
  // Comes after the placement, because the external modes can change r.
  if (r != g_palette_region) {
    g_palette_region = r;
    if (r->surface_kind)
      palette_region_fog();
    else
      palette_load(nullptr, 0);
  }
  view_transform();
  clip_reset();
  // Has to follow clip_reset, as it derives the projection window from the clip limits.
  view_window_from_clip();
  // The bridge's scan display replaces the outside scene: the background is still filled, but
  // objects and sun glare are skipped.
  const int scene = !(g_view_state == kViewBridge && g_perscan_state);
  if (!r->surface_kind) {
    // The mask keeps the step inside the eight ramp entries.
    gl_fill_rect(0, 0, g_screen_width - 1, g_clip_window.ymax, g_flash_ramp[g_flash_step & 7], 0);
    if (scene) starfield_draw(g_camera_matrix, 0);
  } else {
    palette_daylight();
    if (!(r->surface_kind & 2)) {
      horizon_draw(0xbf, 0xbf, g_camera_matrix, 1, 0);
    } else {
      horizon_draw(0xfe, 0xf0, g_camera_matrix, 1, 0);
      // With a cloud layer a second pass adds only the glowing band along the horizon. It
      // brightens what is already there, so it has to follow the fill, and it asks for no stars
      // because the first pass drew them.
      horizon_draw(0xfe, 0xf0, g_camera_matrix, 0, 1);
    }
  }
  region_age_objects(r);
  g_draw_object_state = kObjectAlive;
  if (scene) {
    int flags = detail_flags(g_settings[r->surface_kind ? 18 : 19]);
    if (r->surface_kind) {
      flags |= kTmapFog;
      g_fog_enable = 1;
    } else {
      g_fog_enable = 0;
    }
    if (r->group) draw_region(r, r->group, 0, g_camera_matrix, g_camera_matrix, flags, 1);
    if (craft && craft->kind_capital_ship && !g_external_camera && (craft->object_flags & kObjectEmd))
      gl_static_noise(0, 0, g_screen_width - 1, g_screen_height - 1);
    // Has to follow the objects: it counts the sun-coloured pixels still left of the disc and
    // compares them with the count taken when the disc was drawn. A sun half covered by a ship
    // gets half the flare strength.
    sun_glare_draw();
  }
  if (g_log_file) {
    if ((g_settings[8] == 0 || g_log_level < 2) && g_external_camera && g_view_object && !g_hud_hidden)
      draw_ai_debug(g_view_object, 9, "SHIP");
    if ((g_mouse_buttons & 3) == 3) gl_shade_window(fixed_muldiv(g_mouse_x, 64, g_screen_width));
  }
  draw_cockpit(r, g_camera_matrix, scene);
  if (g_log_level > 4) draw_colour_tables();
  g_cockpit_type = g_view_state;
  cockpit_present();
}

void set_external_mode(int mode) {
  if (mode != kExternalStep) {
    g_external_view = mode;
    return;
  }
  const int m = g_external_view;
  // Stepping runs 1, 5, 2, 6 and back to 1; modes 3 and 4 also step to 1. If the external view is
  // not on screen, the first step keeps a mode from that cycle, so the key returns to the last one
  // used.
  const bool resumable = m == 1 || m == 2 || m == 5 || m == 6;
  if (g_view_state != kViewExternal && resumable) return;
  g_external_view = m == 1 ? 5 : m == 5 ? 2 : m == 2 ? 6 : 1;
}

void set_external_view(int preset, int mode) {
  CraftRecord* craft = g_current_craft;
  g_external_camera = 1;
  g_camera_distance = kDefaultDistance;
  g_view_object = craft;
  struct Angles {
    int yaw, pitch;
  };
  static constexpr Angles kPresets[5] = {{16, -1024}, {0x6000, -1024}, {0xa000, -1024}, {0x8000, -1024}, {0, 0xc400}};
  if (preset >= 0 && preset <= 4) {
    g_camera_yaw = kPresets[preset].yaw;
    g_camera_pitch = kPresets[preset].pitch;
  } else if (preset == 5) {
    // Only a fully scanned target can be viewed; otherwise the preset shows the current craft.
    SpaceObject* target = craft ? craft->target : nullptr;
    g_view_object = target && object_scan_percent(target) > 99 ? target : craft;
    g_camera_yaw = 16;
    g_camera_pitch = -1024;
    g_camera_roll = 0;
    if (!g_view_object) return;
  } else if (preset == 6 && g_view_region) {
    g_view_object = g_selected_object;
  }
  // The mode has to be set before g_view_state, because stepping checks whether the external view
  // was already showing.
  set_external_mode(mode);
  g_view_state = kViewExternal;
  if (!craft) return;
  Matrix34 m = craft->placement;
  turn_by_angles(&m, g_camera_yaw, g_camera_pitch, g_camera_roll);
  const Vec3 offset = vec_scale_fixed(matrix_column(m, 0), fixed_muldiv(craft->radius, g_camera_distance, 1000));
  // Gives static mode its eye, a point at the chosen angle from the craft. The other modes
  // overwrite it in the next frame.
  g_camera_position = vec_sub(object_world_position(craft), offset);
}

void select_cockpit_view(int seat) {
  // Once self-destruct is running, only seat 0 is accepted, and not from the bridge.
  if (g_self_destruct_ms != 0 && (seat != 0 || g_view_state == kViewBridge)) return;
  g_external_camera = 0;
  g_view_object = nullptr;
  CraftRecord* c = g_current_craft;
  if (!c) return;
  // Clears the turret too, so select_turret_view has to set its number after calling this.
  c->selected_turret = 0;
  if (c->kind_capital_ship) {
    static constexpr int kStates[5] = {-1, 4, 7, 8, 6};
    if (seat == 1) toggle_or_select(4);
    else if (seat >= 2 && seat <= 4) g_view_state = kStates[seat];
  } else if (c->kind_interceptor) {
    // Craft slots count from 1, the crew lists from 0.
    const int16_t n = static_cast<int16_t>(c->craft_slot - 1);
    if (seat == 1 || seat == 4) {
      const bool pilot = seat == 1;
      const int16_t person = !g_player_ship ? kNoPerson
                             : pilot        ? g_player_ship->InterceptorPilot(n)
                                            : g_player_ship->InterceptorCopilot(n);
      // An empty or dead seat posts a message and keeps g_view_state, though the external camera
      // is already off by then. The side views, seats 2 and 3, are not checked.
      if (!crew_alive(person)) {
        commlink_post(0, pilot ? translate("DRAW_ALL_PILOT_DEAD") : translate("DRAW_ALL_COPILOT_DEAD"), nullptr, kSceneMessageMs,
                      kColourMessage, kMessageNotice);
        return;
      }
    }
    g_external_camera = 0;
    if (seat == 1) toggle_or_select(0);
    else if (seat == 2) g_view_state = 2;
    else if (seat == 3) g_view_state = 3;
    else if (seat == 4) toggle_or_select(1);
  } else if (c->kind_shuttle || c->kind_atv) {
    const int base = c->kind_shuttle ? kViewShuttle : kViewAtv;
    // Shuttle and ATV views lie in a row from their base: forward, second seat, left, right.
    static constexpr int kOffsets[5] = {-1, 0, 2, 3, 1};
    if (seat == 1) toggle_or_select(base);
    else if (seat >= 2 && seat <= 4) g_view_state = base + kOffsets[seat];
  }
}

void select_turret_view(int turret) {
  CraftRecord* c = g_current_craft;
  if (!c || !c->kind_capital_ship) return;
  // select_cockpit_view(1) flips the HUD when the bridge is already showing, so the setting is
  // saved here and put back at the end.
  const int hud = g_hud_hidden;
  if (c->selected_turret == turret) {
    c->selected_turret = 0;
    select_cockpit_view(1);
  } else {
    const ClassRecord& cls = g_class_records[c->object_type];
    if (turret < 1 || turret > cls.turret_count || !cls.turrets || !c->turrets) return;
    craft_special_weapon_clear(c);
    select_cockpit_view(1);
    g_view_state = kViewTurret;
    c->selected_turret = static_cast<uint8_t>(turret);
    const MountEntry& mount = cls.turrets[turret - 1];
    // The turret starts out pointing from its mount toward the mount's aim point, whatever way it
    // was left.
    matrix_from_direction(&c->turrets[turret - 1].orientation, vec_sub(mount.aim, mount.position));
    player_craft_move(c, 100);
  }
  g_hud_hidden = hud;
}

int screen_flash(int kind) {
  // An unknown kind is handed back with no flash started.
  if (kind < 0 || kind > 3) return kind;
  const Flash& f = kFlashes[kind];
  g_flash_step = f.counter;
  for (int i = 0; i < 8; ++i)
    if (f.ramp[i] >= 0) g_flash_ramp[i] = static_cast<uint8_t>(f.ramp[i]);
  return kind;
}

void craft_randomize_jolt(CraftRecord* craft, int n) {
  // Values run from 0 to n inclusive, so n of 4 gives 0 to 4; n from 0 to 255 fits the bytes.
  for (auto& table : craft->jolt)
    for (uint8_t& b : table) b = static_cast<uint8_t>(crt_rand() % (n + 1));
}

// The planet whose daylight applies: the craft's region, or the remote one while the tactical
// map asks for its daylight; only a surface with an atmosphere (bit 2) and a planet has one.
int gfx_daylight_planet(long long* game_minutes, int* day_length) {
  if (g_view_region && !g_tacops_daylight) return 0;
  const RegionRecord* r = g_view_region ? g_view_region : g_current_craft ? g_current_craft->region : nullptr;
  if (!r || !(r->surface_kind & 4)) return 0;
  const int d = region_day_length(r);
  // Both outputs are written only when 1 is returned, so callers have to test the result first.
  if (d <= 0) return 0;
  *game_minutes = g_game_minutes;
  *day_length = d;
  return 1;
}

int view_state_now() { return g_view_state; }
int external_camera_on() { return g_external_camera; }
int remote_region_shown() { return g_view_region ? 1 : 0; }

void scene_reset() {
  matrix_identity(&g_camera_matrix);
  g_camera_position = g_view_offset = g_eye_point = g_spectator_point = g_static_look_at = Vec3{};
  g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
  g_camera_distance = kDefaultDistance;
  g_external_camera = 0;
  g_external_view = kExternalLocked;
  g_view_object = g_view_target = g_scene_second_object = nullptr;
  g_spectator_region = nullptr;
  g_flash_step = 0;
  for (uint8_t& b : g_flash_ramp) b = 16;
  g_boresight_y = g_cockpit_type = g_perscan_state = 0;
  // Makes the next draw_all load its palette again, even for the same region.
  g_palette_region = nullptr;
}

Matrix34 view_matrix(const Matrix34& axes, const Vec3& eye, bool orthonormal) {
  Matrix34 v;
  // Puts the viewing axis on camera depth. With identity axes and the eye at (2, 0, 0), the world
  // point (5, 0, 0) maps to (0, 0, 3), three units straight ahead.
  for (int j = 0; j < 3; ++j) {
    v.m[0][j] = axes.m[j][1];
    v.m[1][j] = axes.m[j][2];
    v.m[2][j] = axes.m[j][0];
  }
  if (orthonormal) matrix_orthonormalize(&v);
  // Uses the rows after they are made orthonormal, so the eye itself maps to the camera's origin.
  const Vec3 t = vec_rotate(vec_negate(eye), v);
  v.m[0][3] = t.x;
  v.m[1][3] = t.y;
  v.m[2][3] = t.z;
  return v;
}
