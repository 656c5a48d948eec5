// The tactical radar scope, the designators drawn into the 3D view and the lock states of the
// weapon mounts. The scope plots each contact by its angle off the view axis: ahead at the
// centre, abeam at half the radius, astern on the rim.
#include "cockpit/scope.h"

#include <cstdio>
#include <cstdlib>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "gfx/circles.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "host/crt.h"
#include "host/scripted_input.h"
#include "i32/state_marks.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "sound/dhsound.h"
#include "world/alliance.h"
#include "world/collision.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

// Draws the tactical scope and, from the same pass, the designators in the 3D view.
// draw_radar_scope rebuilds the contact list, turns each contact into view space with view_point
// and maps it to the dial with scope_project. For the craft's HUD target it also prints the
// readouts and has draw_target_box mark the target and its lead point. weapon_lock_update then
// moves each mount's lock state on by one step. The routines share g_current_craft, the view
// window and one clip window, so a routine that changes the clip must restore it on each way out.
int g_box_colour = 0;
// Bit 0 hides the name, race and caste; bit 1 hides the shield, armour, hull and distance figures.
// So 0 shows everything and 3 draws the shape alone.
int g_target_label_mode = 0;

namespace {

constexpr int kScopeFont = 1;
constexpr int kLabelFont = 0;
constexpr int kScopeFlagsCentre = kDrawFontCentreX | kDrawFontCentreY;     // 9
constexpr int kScopeFlagsAbove = kDrawFontBottom | kDrawFontCentreX;       // 10
constexpr int kScopeFlagsBottomRight = kDrawFontBottom | kDrawFontRight;   // 6
constexpr int kScopeFlagsBottomLeft = kDrawFontBottom;                     // 2
constexpr int kScopeFlagsLeftMiddle = kDrawFontCentreY;                    // 1
constexpr int kScopeFlagsRightMiddle = kDrawFontRight | kDrawFontCentreY;  // 5
constexpr int kScopeNavigationBit = 0x2;
constexpr int kScopeNearZ = 512;
// From this distance on, the range readout changes from the caution colour to the far colour.
constexpr int32_t kScopeFarRange = 1000000;
constexpr int kScopeColourName = 111;
constexpr int kScopeColourWarning = 4;
constexpr int kScopeColourCaution = 79;
constexpr int kScopeColourFar = 95;
// Half-width in pixels of the square round a mount's lock point in which a scanned target is
// picked up, edges included.
constexpr int kScopeLockSnap = 8;
constexpr uint32_t kScopeCueVolume = 0x7fff7fff;
constexpr int kScopeCapitalSpeaker = 3;
constexpr int kScopeCueMs = 500;
constexpr int kScopeVoiceLifetime = 2000;
constexpr int32_t kScopeLaunchSpeedUnit = 10000;

// While set, the hook receives the names of cues and voices in place of the sound system, so
// nothing is played from here.
LockCueHook g_scope_cue_hook = nullptr;

void scope_cue(const char* name) {
  if (g_scope_cue_hook) g_scope_cue_hook(name);
  else play_sound(name, nullptr, nullptr, kScopeCueVolume);
}
void scope_voice(const char* name) {
  if (g_scope_cue_hook) g_scope_cue_hook(name);
  else queue_voice(name, kScopeVoiceLifetime);
}

void scope_text(const char* s, int x, int y, int flags, int font, int colour) { drawfont_text(s, x, y, flags, font, colour); }

// The texts round a designator, gathered so that they are drawn together or not at all.
struct TargetLabels {
  // The fullest case uses all five: name, race with caste, shield, armour and hull.
  static constexpr int kLabels = 5;
  // format_distance is given no buffer size, so each text needs at least kDistanceText characters.
  static constexpr size_t kText = kDistanceText + kNameLength;
  struct Label {
    char text[kText];
    int x, y, flags;
  };
  Label labels[kLabels];
  int count = 0;

  // A label at the anchor: a copy of text, or (text null) an empty one to write into.
  char* Add(const char* text, int x, int y, int flags) {
    // When the array is full the last label is overwritten, so the returned buffer is still one of
    // the array's own.
    Label& l = labels[count < kLabels ? count++ : kLabels - 1];
    // Copying through "%s" keeps a percent sign in a name from being read as a format.
    std::snprintf(l.text, sizeof l.text, "%s", text ? text : "");
    l.x = x, l.y = y, l.flags = flags;
    return l.text;
  }
  // Whether the labels' boxes are free in the room, which then holds them.
  bool FitIn(LabelRoom* room) const {
    LabelRoom::Box boxes[kLabels];
    const int height = drawfont_face(kLabelFont).height;
    for (int i = 0; i < count; ++i) {
      const Label& l = labels[i];
      const int width = drawfont_width(l.text, kLabelFont);
      // Turns the anchor into the left edge, following the same flags the text is drawn with; if
      // the two disagreed, the reserved box would not cover the text. Right-aligned at 100 with a
      // width of 20, the box runs from 80 to 99.
      const int x = l.flags & kDrawFontCentreX ? l.x - width / 2 : l.flags & kDrawFontRight ? l.x - width : l.x;
      const int y = l.flags & kDrawFontCentreY ? l.y - height / 2 : l.flags & kDrawFontBottom ? l.y - height : l.y;
      boxes[i] = {x, y, x + width - 1, y + height - 1};
    }
    return room->Take(boxes, count);
  }
  void Draw(int fill, int ink) const {
    for (int i = 0; i < count; ++i) scope_text(labels[i].text, labels[i].x, labels[i].y, labels[i].flags | fill, kLabelFont, ink);
  }
};

// Null and objects that are not dynamic count as unjammed, so callers need no test before the
// call.
bool scope_jammed(const SpaceObject* o) {
  return o && object_is_dynamic(o) && (static_cast<const DynamicObject*>(o)->jam_flags & kObjectJammed);
}

// Two int32 coordinates can lie further apart than an int32 holds, so the differences are taken in
// 64 bits. The root is capped at 0x7fffffff to stay positive after the cast.
int32_t scope_distance(const Vec3& a, const Vec3& b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
  const uint64_t sq = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz);
  const uint32_t r = fixed_sqrt64(sq);
  return r > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(r);
}

void black_polygon(int x0, int x1, int y0, int y1) {
  // Corners are given y first. The bounds passed in are inclusive, so the far corners go one pixel
  // beyond them.
  const PolygonCorner corners[4] = {{y0, x0}, {y0, x1 + 1}, {y1 + 1, x1 + 1}, {y1 + 1, x0}};
  draw_polygon_2d(4, 0, corners);
}

// a / b (|a| <= b) in the sine table's 1.31 scale.
int32_t scope_ratio(int64_t a, int64_t b) {
  // b must not be zero. Half gives 0x40000000; a ratio of exactly 1 gives 0x80000000, one more
  // than an int32 holds, which is why the next line caps it.
  const int64_t r = (std::llabs(a) << 31) / b;
  const int32_t m = static_cast<int32_t>(r > 0x7fffffff ? 0x7fffffff : r);
  return a < 0 ? -m : m;
}

// g_view_rect holds both x bounds before both y bounds, and all four edges count as inside.
bool inside_view(int64_t x, int64_t y) {
  return x >= g_view_rect[0] && x <= g_view_rect[1] && y >= g_view_rect[2] && y <= g_view_rect[3];
}

// The projection of a view-space point, without the cone test.
void project_point(const Vec3& v, int64_t* x, int64_t* y) {
  // half_width acts as the focal length, so a point 45 degrees to the side lands on the edge of
  // the view. v.z must not be zero; both callers make sure of that by passing in_cone first.
  const int64_t f = g_view_window.half_width;
  *x = g_view_window.centre_x + f * v.x / v.z;
  *y = g_view_window.centre_y - f * v.y / v.z;
}

// Accepts points at least kScopeNearZ ahead whose projection falls within the half-width and
// half-height of the window. Sideways the limit is |x| < z, as the focal length equals the
// half-width; vertically |y| is first scaled by width over height.
bool in_cone(const Vec3& v) {
  if (v.z < kScopeNearZ) return false;
  const int64_t f = g_view_window.half_width, h = g_view_window.half_height > 0 ? g_view_window.half_height : 1;
  if (std::llabs(int64_t{v.y}) * f / h >= v.z) return false;
  return std::llabs(int64_t{v.x}) < v.z;
}

// Only the first gun counts. The result is null when the craft has no class, no guns or a type
// outside the class table, so callers must test it.
const ClassRecord* first_gun_class(const CraftRecord* c) {
  if (!c->object_class || c->object_class->gun_count <= 0 || !c->gun_types) return nullptr;
  const int type = c->gun_types[0];
  if (type < 0 || type >= g_class_record_count) return nullptr;
  return &g_class_records[type];
}

// weapon_lock_update calls this only on the step from track to lock, so a held lock does not
// repeat its sounds. A capital ship gets a voice, then an alarm for a hostile target or a
// comm-link notice for any other; an interceptor gets a pilot message and the alarm. Other craft
// stay silent.
void lock_cues(CraftRecord* c, SpaceObject* target) {
  if (object_is_capital_ship(c)) {
    scope_voice("DHV5.WAV");
    if (object_is_hostile(c, target)) {
      scope_cue("BAT30.WAV");
    } else {
      const char* voices[2] = {"DHV83CCM.WAV", nullptr};
      commlink_post(kScopeCapitalSpeaker, translate("DHV83CCM"), voices, kScopeCueMs, kColourMessage, kMessageNotice);
    }
  } else if (object_is_interceptor(c)) {
    pilot_radio_message(c->craft_slot, translate("PILOT_LOCK"));
    scope_cue("BAT30.WAV");
  }
}

}  // namespace

// Returns 1 while the countdown runs, which tells draw_radar_scope to leave out the radar picture.
int draw_self_destruct_texts(int cx, int cy) {
  if (g_self_destruct_ms <= 0) return 0;
  // The colour follows the part of the current second that is left, within 64 to 78: at 7500 ms it
  // is 64 + 500 * 15 / 1000 = 71.
  const int colour = 64 + (g_self_destruct_ms % 1000) * 15 / 1000;
  if (g_self_destruct_ms > 5000) {
    // Bottom-aligned text ends at cy and top-aligned text starts there, so the two words meet at
    // the centre line.
    scope_text("AUTO", cx, cy, kScopeFlagsAbove, kScopeFont, colour);
    scope_text("DESTRUCT", cx, cy, kDrawFontCentreX, kScopeFont, colour);
  } else {
    scope_text("DESTRUCT", cx, cy, kScopeFlagsAbove, kScopeFont, colour);
    if (g_blink == 0) scope_text("COMMIT", cx, cy, kDrawFontCentreX, kScopeFont, kScopeColourCaution);
  }
  return 1;
}

void scope_set_cue_hook(LockCueHook hook) { g_scope_cue_hook = hook; }

// Rotates first, then adds the matrix's fourth column as the translation, so the view matrix must
// map world to view space.
Vec3 view_point(const Matrix34& view, const Vec3& world) { return vec_add(vec_rotate(world, view), matrix_column(view, 3)); }

// clip_set takes the left and top edges before the right and bottom ones, hence the crossed
// indices. Callers save the clip window beforehand.
void clip_to_view() { clip_set(g_view_rect[0], g_view_rect[2], g_view_rect[1], g_view_rect[3]); }

// The outputs are written only on success. The cone test must come first because the projection
// divides by v.z.
bool view_point_projects(const Vec3& v, int* sx, int* sy) {
  if (!in_cone(v)) return false;
  int64_t x = 0, y = 0;
  project_point(v, &x, &y);
  if (!inside_view(x, y)) return false;
  *sx = static_cast<int>(x);
  *sy = static_cast<int>(y);
  return true;
}

// Plots a direction as an angle and a distance from the centre, where 0x8000 is half a turn. The
// distance grows with the angle off the axis: with radius 48, a contact straight abeam has e =
// 0x4000 and lands 24 pixels out. Returns 1 only when the point fits the dial.
int scope_project(int32_t x, int32_t y, int32_t z, int* sx, int* sy, int radius) {
  if (x == 0 && y == 0 && z == 0) {
    *sx = *sy = 0;
    return 1;
  }
  const int64_t h = fixed_sqrt64(static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y));
  const int64_t l = fixed_sqrt64(static_cast<uint64_t>(int64_t{x} * x) + static_cast<uint64_t>(int64_t{y} * y) +
                                 static_cast<uint64_t>(int64_t{z} * z));
  // Too close to the axis or the viewer there is no usable bearing. This return leaves the outputs
  // unwritten and keeps zero out of the divisions below.
  if (h <= 4 || l <= 10) return 0;
  const int64_t ay = std::llabs(int64_t{y}), az = std::llabs(int64_t{z});
  // If a rounded root came out shorter than one of its legs, the ratio would pass 1; taking the
  // larger value prevents that.
  const int64_t hh = h < ay ? ay : h, ll = l < az ? az : l;
  int32_t b = fixed_asin(scope_ratio(y, hh));
  // The arcsine covers only the right half of the dial, so points on the left are mirrored across
  // the vertical axis.
  if (x < 0) b = 0x8000 - b;
  int32_t e = fixed_acos(scope_ratio(az, ll)) & 0xffff;
  // The arccosine was taken of |z|, so a contact astern is folded back into the outer half of the
  // dial.
  if (z < 0) e = 0x8000 - e;
  const int64_t r = int64_t{e} * radius / 32768;
  int32_t c = 0, s = 0;
  fixed_cos_sin(&c, &s, b, 16);
  int64_t px = (r * c) >> 16;
  const int64_t py = (r * s) >> 16;
  // The copilot's scope is twice as wide as it is high, so x is stretched here and the limit below
  // is doubled to match.
  if (g_view_state == kViewCopilot) px *= 2;
  *sx = static_cast<int>(px);
  *sy = static_cast<int>(py);
  const int64_t wide = g_view_state == kViewCopilot ? 2 * int64_t{radius} : radius;
  return std::llabs(px) <= wide && std::llabs(py) <= radius ? 1 : 0;
}

// Prints range and relative speed at the two anchors. The speed is the full length of the velocity
// difference, not the closing rate, and stays 0 for objects that are not dynamic.
void draw_target_readouts(SpaceObject* object, int range_x, int range_y, int range_flags, int speed_x, int speed_y,
                          int speed_flags, int speed_colour) {
  CraftRecord* c = g_current_craft;
  if (!object || !c) return;
  const Vec3 at = object_world_position(object);
  const int32_t d = scope_distance(at, c->position);
  int64_t speed = 0;
  if (object_is_dynamic(object)) {
    const Vec3 rv = vec_sub(static_cast<DynamicObject*>(object)->velocity, c->velocity);
    speed = vec_length(rv.x, rv.y, rv.z);
    const Vec3 u = vec_normalize(vec_sub(at, c->position));
    // Negative when the target's relative velocity points back along the line of sight, so the gap
    // is shrinking. A target ahead on +z with a relative z velocity of -5000 reads 5 in the
    // warning colour.
    const int64_t dot = int64_t{u.x} * rv.x + int64_t{u.y} * rv.y + int64_t{u.z} * rv.z;
    if (dot < 0) speed_colour = kScopeColourWarning;
  }
  char s[kDistanceText];
  format_distance(s, "", d);
  scope_text(s, range_x, range_y, range_flags, kLabelFont, d < kScopeFarRange ? kScopeColourCaution : kScopeColourFar);
  std::snprintf(s, sizeof s, "%ld", static_cast<long>(speed / 1000));
  scope_text(s, speed_x, speed_y, speed_flags, kLabelFont, speed_colour);
}

// Reserves all the boxes or none. They are tested against those already held, not against each
// other, and their edges are inclusive: a box ending at 99 leaves 100 free.
bool LabelRoom::Take(const Box* wanted, int n) {
  if (n < 0 || count + n > kBoxes) return false;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < count; ++k) {
      const Box& a = wanted[i];
      const Box& b = boxes[k];
      if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) return false;
    }
  // Stored only after every box has passed, so a refused set leaves the room unchanged.
  for (int i = 0; i < n; ++i) boxes[count++] = wanted[i];
  return true;
}

// Takes v in view space and viewer in world space. Returns false when nothing was drawn: no
// object, a jammed flicker or a point outside the view. Labels dropped for lack of room still
// count as success.
bool draw_target_box(SpaceObject* object, const Vec3& viewer, const Vec3& v, int colour, int style, int scanned,
                     int ring, int* square, LabelRoom* room) {
  if (!object) return false;
  // Skips about half the draws at random, so a jammed object's designator flickers.
  if (scope_jammed(object) && (crt_rand() & 4)) return false;
  g_box_colour = colour;
  int sx = 0, sy = 0;
  if (!view_point_projects(v, &sx, &sy)) return false;
  ClipWindow saved;
  clip_save(&saved);
  clip_to_view();
  const int ink = colour & 0xff, fill = (style | colour) & kDrawFontBackground;
  // Sizes outside 2 to 50 fall back to 2 before doubling: radius 10 gives a half-size of 60,
  // radius 17 gives 51 and so ends at 4.
  int s = 3 * object->radius;
  if (s < 2 || s > 50) s = 2;
  s *= 2;
  if (ring && object_is_dynamic(object) && (static_cast<DynamicObject*>(object)->disabled & kObjectDisabled))
    circle_draw(sx, sy, s + g_rotating_bit, 9);
  // The distance from the centre to the surrounding texts; shapes of another size replace it
  // below.
  int label = s + 2;
  switch (style & 0xff) {
    case kBoxOpenSquare: {
      // Each side stops one pixel short of the corner, which leaves the corners open.
      const int e = s + 1;
      gl_line(sx - e + 1, sy - e, sx + e - 1, sy - e, ink, 1);
      gl_line(sx - e + 1, sy + e, sx + e - 1, sy + e, ink, 1);
      gl_line(sx - e, sy - e + 1, sx - e, sy + e - 1, ink, 1);
      gl_line(sx + e, sy - e + 1, sx + e, sy + e - 1, ink, 1);
      label = s + 3;
      break;
    }
    case kBoxCross:
      gl_line(sx - 3, sy, sx + 3, sy, ink, 1);
      gl_line(sx, sy - 3, sx, sy + 3, ink, 1);
      label = 5;
      break;
    case kBoxLeadBrackets:
      // Draws four corners at 4 pixels, each with arms running 3 pixels inwards, so the middle row
      // and column stay clear.
      for (int cx : {-4, 4})
        for (int cy : {-4, 4}) {
          const int dx = cx < 0 ? 3 : -3, dy = cy < 0 ? 3 : -3;
          gl_line(sx + cx, sy + cy, sx + cx + dx, sy + cy, ink, 1);
          gl_line(sx + cx, sy + cy, sx + cx, sy + cy + dy, ink, 1);
        }
      // This shape leaves early without labels, so it has to restore the clip itself.
      clip_restore(&saved);
      return true;
    default:
      gl_rect(sx - s, sy - s, sx + s, sy + s, ink, 1);
      // Only this case fills square; a caller that reads the array must ask for a style that ends
      // up here.
      if (square) square[0] = sx - s, square[1] = sy - s, square[2] = sx + s, square[3] = sy + s;
      break;
  }
  // A full scan of 100 reveals race, caste and condition on dynamic objects; anything less shows
  // only the name and distance.
  const int scan = scanned ? 100 : object_scan_percent(object);
  TargetLabels labels;
  if (!(g_target_label_mode & 1)) labels.Add(object_display_name(object, 1), sx, sy + label + 1, kDrawFontCentreX);
  if (scan > 99 && object_is_dynamic(object)) {
    const auto* d = static_cast<const DynamicObject*>(object);
    if (!(g_target_label_mode & 1))
      std::snprintf(labels.Add(nullptr, sx, sy + label + 9, kDrawFontCentreX), TargetLabels::kText, "%s/%s",
                    race_name(d->race), caste_name(d->caste));
    if (!(g_target_label_mode & 2)) {
      char* shield = labels.Add(nullptr, sx - label, sy, kScopeFlagsRightMiddle);
      if (d->object_class && d->object_class->type == 10) {
        // This class shows its remaining life in place of the shield: 125000 ms reads 2:05.
        const int32_t seconds = d->life_ms / 1000;
        std::snprintf(shield, TargetLabels::kText, "%d%c%02d", static_cast<int>(seconds / 60),
                      g_slow_blink == 1 ? '$' : ':', static_cast<int>(seconds % 60));
      } else {
        std::snprintf(shield, TargetLabels::kText, "%d", d->shield);
      }
      std::snprintf(labels.Add(nullptr, sx + label, sy, kScopeFlagsLeftMiddle), TargetLabels::kText, "%d", d->armour);
      std::snprintf(labels.Add(nullptr, sx, sy - label, kScopeFlagsAbove), TargetLabels::kText, "%d", d->hull);
    }
  } else if (!(g_target_label_mode & 2)) {
    format_distance(labels.Add(nullptr, sx, sy - label + 1, kScopeFlagsAbove), "",
                    scope_distance(object_world_position(object), viewer));
  }
  // FitIn claims the space when it succeeds, so it runs once, just before drawing. Without a room
  // the labels are drawn regardless of overlap.
  if (!room || labels.FitIn(room)) labels.Draw(fill, ink);
  clip_restore(&saved);
  return true;
}

// Moves each mount with a target one step per call. Scan becomes track when the target nears the
// mount's lock point; after that, arming and range decide between track and lock. A fresh target
// therefore needs at least two calls to lock.
void weapon_lock_update(const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!craft_has_loaded_mount()) return;
  const int mounts = object_is_capital_ship(c) ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) {
    WeaponMount& mount = c->mounts[m];
    if (!mount.locked_target || mount.slot == kMountEmpty) continue;
    const int item = craft_mount_item(c, m);
    if (item == kNoItem) {
      weapon_mount_reset(&mount);
      continue;
    }
    SpaceObject* target = mount.locked_target;
    const Vec3 at = object_world_position(target);
    const int32_t d = scope_distance(at, c->position);
    const Vec3 v = view_point(view, at);
    const int weapon_class = item_class_index(item);
    int sx = 0, sy = 0;
    // Must come before the projection, which divides by v.z. Only the first mount falls back to
    // scanning here; the others keep their state.
    if (!weapon_suits_target(weapon_class, target) || !in_cone(v)) {
      if (m == 0) mount.lock_state = kLockScan;
      continue;
    }
    int64_t px = 0, py = 0;
    project_point(v, &px, &py);
    sx = static_cast<int>(px), sy = static_cast<int>(py);
    if (m != 0) {
      ClipWindow saved;
      clip_save(&saved);
      clip_to_view();
      gl_rect(sx - 2, sy - 2, sx + 2, sy + 2, kScopeColourFar, 1);
      clip_restore(&saved);
    }
    // Jamming takes the lock for this frame; the scan may find the target again next frame.
    if ((c->jam_flags & kObjectJammed) && mount.lock_state != kLockScan) {
      mount.lock_state = kLockScan;
      continue;
    }
    // Kept so that the cue below fires on the change to lock and not on each locked frame.
    const uint8_t before = mount.lock_state;
    switch (mount.lock_state) {
      case kLockScan:
        if (std::abs(sx - mount.lock_x) <= kScopeLockSnap && std::abs(sy - mount.lock_y) <= kScopeLockSnap)
          mount.lock_state = kLockTrack;
        break;
      case kLockLock:
        if (!c->armed) mount.lock_state = kLockTrack;
        [[fallthrough]];
      default: {
        const ClassRecord& k = g_class_records[weapon_class];
        // Both range limits are exclusive: with a maximum of 5000, a target at 4999 can lock and
        // one at 5000 only tracks.
        mount.lock_state = c->armed && k.missile_min_range < d && d < k.missile_max_range ? kLockLock : kLockTrack;
        // The lock point follows the target, so after a drop to scanning the search resumes where
        // the target was last tracked.
        mount.lock_x = static_cast<int16_t>(sx);
        mount.lock_y = static_cast<int16_t>(sy);
        if (before == kLockTrack && mount.lock_state == kLockLock) lock_cues(c, target);
        break;
      }
    }
  }
}

// The bounds are inclusive. A power failure or a running self-destruct ends the frame early, and
// then neither the contacts nor the mount locks are updated.
void draw_radar_scope(int x0, int x1, int y0, int y1, const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  ClipWindow saved;
  clip_save(&saved);
  clip_set(x0, y0, x1, y1);
  if (g_view_state == kViewBridge && !g_hud_hidden) gl_shade_rect(x0, x1, y0, y1, c->active_display == 0 ? 5 : 1);
  else black_polygon(x0, x1, y0, y1);
  // The clip_set calls in the contact loop add these margins back, so the numbers must change
  // together.
  x0 += 4, x1 -= 4, y0 += 2, y1 -= 2;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  if (!craft_power_request(c, 4, 5)) {
    scope_text(translate("MALFUNCTION"), cx, cy, kScopeFlagsCentre, kScopeFont, kScopeColourWarning);
    clip_restore(&saved);
    return;
  }
  if (draw_self_destruct_texts(cx, cy)) {
    clip_restore(&saved);
    return;
  }
  int radius = g_view_state == kViewCopilot ? 48 : cy - y0;
  RegionRecord* shown = hud_region();
  if (shown != c->region && g_blink == 1) gl_fill_rect(x0 + 1, y1 - 3, x0 + 3, y1 - 1, 15, 1);
  if (object_is_capital_ship(c)) radius -= 2;
  // The mode indexes both four-entry tables below, so values past the last one are reset first.
  if (c->radar_mode > kRadarModeOwnForces) c->radar_mode = kRadarModeSpace;
  static const char* const kCaptions[4] = {"AIR", "GND", "SPC", "SUL"};
  static const uint32_t kDomains[4] = {kRadarFilterSurface, kRadarFilterGround, kRadarFilterSpace, kRadarFilterPlace};
  // Swaps only the domain bits and keeps the rest of the filter.
  c->radar_filter = (c->radar_filter & ~kRadarFilterPlace) | kDomains[c->radar_mode];
  if (c->radar_mode != kRadarModeOwnForces) scope_text(kCaptions[c->radar_mode], x1 - 1, y1 - 1, kScopeFlagsBottomRight, kLabelFont, kScopeColourName);
  else if (g_slow_blink == 0) scope_text(kCaptions[c->radar_mode], x1 - 1, y1 - 1, kScopeFlagsBottomRight, kLabelFont, 15);
  // Cleared before the contact loop, where a held lock would hide every contact but the target.
  if (c->radar_mode == kRadarModeOwnForces) c->target_lock = 0;
  if (c->target_lock && g_slow_blink == 0) scope_text("STT", x0 + 1, y1 - 1, kScopeFlagsBottomLeft, kLabelFont, 15);
  const bool combat = c->combat_state == 2;
  const int grid = c->active_display == 0 ? (combat ? 1 : 24) : (combat ? 105 : 20);
  const bool wide = g_view_state == kViewCopilot;
  if (wide) {
    circle_draw_half(cx, cy, radius, grid);
    circle_draw_half(cx, cy, radius / 2, grid);
  } else {
    circle_draw(cx, cy, radius, grid);
    circle_draw(cx, cy, radius / 2, grid);
  }
  const int hspan = wide ? 2 * radius : radius;
  gl_line(cx - hspan, cy, cx + hspan, cy, grid, 1);
  gl_line(cx, cy - radius, cx, cy + radius, grid, 1);
  for (int q : {1, 3}) {
    // Places ticks midway between the centre, the inner ring and the rim: at radius 48 they sit 12
    // and 36 pixels out, or 24 and 72 sideways on the wide scope.
    const int tx = wide ? q * radius / 2 : q * radius / 4, ty = q * radius / 4;
    for (int sgn : {-1, 1}) {
      gl_line(cx + sgn * tx, cy - 2, cx + sgn * tx, cy + 2, grid, 1);
      gl_line(cx - 2, cy + sgn * ty, cx + 2, cy + sgn * ty, grid, 1);
    }
  }
  // Contacts are scaled to, and tested against, a radius one pixel larger than the drawn rim.
  ++radius;
  radar_build_contacts(shown);
  // Taken once because the loop can change c->hud_target; the whole frame must work with the same
  // target.
  SpaceObject* const target = c->hud_target;
  SpaceObject* const steering = object_next_nav_object(c);
  const int name_colour = g_hud_hidden ? hud_colour() : kScopeColourName;
  // A colour of -1 means the object was not plotted, so its blinking mark is left out.
  int steer_x = 0, steer_y = 0, target_x = 0, target_y = 0, steer_colour = -1, target_colour = -1;
  bool named = false;
  for (int n = 0; n < g_radar_count; ++n) {
    const RadarContact& k = g_radar_contacts[n];
    SpaceObject* o = k.object;
    const int flags = object_type_flags(o);
    if (c->target_lock && o != target) continue;
    if ((flags & kScopeNavigationBit) || !(static_cast<uint32_t>(flags) & c->radar_filter) || o == c) continue;
    const Vec3 v = view_point(view, k.position);
    int sx = 0, sy = 0;
    // A contact that misses the dial also gets no readouts, designator or lead brackets, even if
    // it is the target.
    if (!scope_project(v.x, v.y, v.z, &sx, &sy, radius)) continue;
    // Screen y grows downwards while the scope's y grows upwards.
    const int px = cx + sx, py = cy - sy;
    if (object_is_dynamic(o)) {
      const auto* d = static_cast<const DynamicObject*>(o);
      const ClassRecord* cls = d->object_class;
      if (cls && (cls->flags & kClassFlagRadar)) {
        // Outside combat, a contact of a radar-flagged class stays hidden unless it is the target
        // or is shimmering.
        if (c->combat_state == 0 && o != target && d->cloak_shimmer == 0) continue;
        if (combat && d->cloak_shimmer && class_is_type_12_to_15(cls->type))
          circle_draw(px, py, d->cloak_shimmer / 2, kScopeColourFar - d->cloak_shimmer);
      }
    }
    disc_fill(px, py, 2, k.colour);
    if (o == steering) steer_x = px, steer_y = py, steer_colour = k.colour;
    if (o != target) continue;
    target_x = px, target_y = py, target_colour = k.colour;
    scope_text(object_name(o), (x0 + x1) / 2, y0 + 1, kDrawFontCentreX, kLabelFont, name_colour);
    named = true;
    draw_target_readouts(o, x0 + 1, y0 + 8, kScopeFlagsLeftMiddle, x1 - 1, y0 + 8, kScopeFlagsRightMiddle, kScopeColourFar);
    const bool tunnel_owns = o == steering && c->fly_to_target && !c->armed;
    if (!tunnel_owns && !(scope_jammed(o) && (crt_rand() & 2))) {
      // The designator belongs to the 3D view, so the scope's clip is put aside for it and set
      // again afterwards.
      clip_restore(&saved);
      int square[4];
      if (draw_target_box(o, c->position, v, k.colour, kBoxRectangle, 0, 1, square) &&
          host_scripted_input_takes_marks())
        host_scripted_input_mark(
            mark_shown(kMarkDesignatorShown, square[0], square[1], square[2], square[3]).c_str());
      clip_set(x0 - 4, y0 - 2, x1 + 4, y1 + 2);
    }
    const ClassRecord* gun = first_gun_class(c);
    if (object_is_dynamic(o) && gun) {
      // Multiplied in 64 bits and capped, as intercept_point takes the speed as an int32.
      const int64_t speed = int64_t{gun->launch_speed} * kScopeLaunchSpeedUnit;
      Vec3 lead;
      int32_t ms = 0;
      if (intercept_point(&lead, &ms, k.position, static_cast<DynamicObject*>(o)->velocity, c->position,
                          static_cast<int32_t>(speed > 0x7fffffff ? 0x7fffffff : speed))) {
        clip_restore(&saved);
        draw_target_box(o, c->position, view_point(view, lead), 2, kBoxLeadBrackets, 0, 0);
        clip_set(x0 - 4, y0 - 2, x1 + 4, y1 + 2);
      }
    }
    // The first mount's target becomes the HUD target, which takes effect on the next frame.
    if (c->mounts && c->mounts[0].locked_target) c->hud_target = c->mounts[0].locked_target;
  }
  weapon_lock_update(view);
  // Drawn after the loop so that later contacts cannot cover the blinking marks.
  if (g_blink == 1) {
    if (steer_colour >= 0) circle_draw(steer_x, steer_y, 6, steer_colour);
    if (target_colour >= 0) disc_fill(target_x, target_y, 4, target_colour);
  }
  // Zeros appear only when there is no target at all; one that exists but was not plotted leaves
  // both readouts blank.
  if (!target) {
    scope_text("0000", x0 + 1, y0 + 8, kScopeFlagsLeftMiddle, kLabelFont, name_colour);
    scope_text("00000", x1 - 1, y0 + 8, kScopeFlagsRightMiddle, kLabelFont, name_colour);
  }
  // Read before gl_interference, which receives pointers to the jolt values and can change them.
  // Marks are reported only for an undisturbed picture.
  const bool steady = !(c->jam_flags & kObjectJammed) && c->jolt[0][0] == 0 && c->jolt[0][1] == 0;
  if (c->jam_flags & kObjectJammed) gl_static_noise(x0, y0, x1, y1);
  gl_interference(x0, y0, x1, y1, &c->jolt[0][0], &c->jolt[0][1]);
  clip_restore(&saved);
  if (steady && host_scripted_input_takes_marks()) {
    if (named) host_scripted_input_mark(mark_scope_target(object_name(target)).c_str());
    else if (!target) host_scripted_input_mark(kMarkScopeNoTarget);
  }
}
