// The tactical map's frame: the overhead camera, the held camera keys, the grid, the region's
// objects, contacts and designators, the waypoint plans, the target camera window and the
// lost-link picture; and the picking of what lies under the cursor.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/circles.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "i32/input.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/animate.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/region_draw.h"
#include "render/renderstate.h"
#include "render/scene.h"
#include "render/transform.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/setupcfg.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr int kScanLeftShift = 42;

constexpr int32_t kGridSpacing = 0x2000000;
constexpr int kGridLines = 16;
constexpr int kGridRevealMs = 32;
constexpr int kFocal = 320;
constexpr int kPickRadiusSquared = 100;
constexpr int32_t kZoneHalfSize = 6375000;
constexpr int kSettingDetailSpace = 19;
constexpr int kSettingDetailSurface = 18;
constexpr uint32_t kBeamUpMark = kObjectFlagGoalDropped;
constexpr int kTopDownPitch = 0xc000;

// Held-key queries in this file go through this pointer, so a test can replace the keyboard with
// its own function; it starts as key_held, and tacops_set_key_hook puts that back when given null.
int (*g_held)(int scan) = key_held;

// A missing view region counts as space, so callers can ask before a region is set.
bool map_is_surface() { return g_view_region && g_view_region->surface_kind != 0; }

// The sum is formed in 64 bits because two coordinates near the ends of the 32-bit range would
// overflow when added. For example 2,000,000,000 and 2,100,000,000 give 2,050,000,000.
Vec3 box_middle(const Vec3& lo, const Vec3& hi) {
  return Vec3{saturate32((int64_t{lo.x} + hi.x) / 2), saturate32((int64_t{lo.y} + hi.y) / 2),
              saturate32((int64_t{lo.z} + hi.z) / 2)};
}

// Returns the longest edge of the box. A box spanning most of the 32-bit range has an edge longer
// than int32_t can hold, so the subtraction is done in 64 bits and the result is capped.
int32_t box_largest_side(const Vec3& lo, const Vec3& hi) {
  const int64_t side = std::max({int64_t{hi.x} - lo.x, int64_t{hi.y} - lo.y, int64_t{hi.z} - lo.z});
  return saturate32(side);
}

void top_down() {
  g_camera_yaw = 0;
  g_camera_pitch = kTopDownPitch;
  g_camera_roll = 0;
}

// Empty probe slots are skipped. One probe in the viewed region is enough for tacops_link_holds to
// keep the picture.
bool probe_in_view() {
  for (const ProbeSlot& slot : g_craft[kCraftCapitalShip].probes)
    if (slot.object && slot.object->region == g_view_region) return true;
  return false;
}

// Presents the finished frame with the HUD switched on whatever the player's setting, then puts
// the setting back. The cockpit type is not restored: it stays on the tactical map after the call.
void present_map() {
  const int hud = g_hud_hidden;
  g_hud_hidden = 0;
  g_cockpit_type = kViewTacticalMap;
  cockpit_present();
  g_hud_hidden = hud;
}

// The screen's whole area is the 3D view and the clip window, with the map's focal length.
void whole_screen_view() {
  clip_reset();
  g_view_rect[0] = 0;
  g_view_rect[1] = g_screen_width - 1;
  g_view_rect[2] = 0;
  g_view_rect[3] = g_screen_height - 1;
  g_view_window = ViewWindow{g_screen_height / 2, g_screen_width / 2, g_screen_width / 2, g_screen_height / 2};
}

// Surface regions show their objects at detail level 2 only, space regions at any level, and both
// need the region-objects flag. The clouds setting is shared with the other views, so the map's
// own clouds flag is swapped in around the call and the player's value is put back afterwards.
void draw_region_objects() {
  RegionRecord* r = g_view_region;
  if (!(g_tacops_flags & kTacopsRegionObjects) || !(g_tacops_detail == 2 || !map_is_surface()) || !r->group) return;
  const int16_t clouds = g_settings[kSettingClouds];
  g_settings[kSettingClouds] = (g_tacops_flags & kTacopsClouds) ? 1 : 0;
  draw_region(r, r->group, 0, g_camera_matrix, g_camera_matrix, tacops_render_flags(), 1);
  g_settings[kSettingClouds] = clouds;
}

// The grid's screen lines, kept while the camera and the view stay: projecting and clipping its
// 66 lines was half of a still map's frame.
struct GridKey {
  LineView view;
  int32_t height, reveal;
};
// The key is compared with memcmp, which also sees padding bytes. This assertion stops the build
// if a new field brings in padding, since equal keys could then compare as different.
static_assert(std::has_unique_object_representations_v<GridKey>);
struct GridLine {
  ScreenLine ends;
  int colour;
};
// The cached lines belong to the key stored beside them; valid stays false until the first grid is
// built, so a zeroed key can't match by chance.
struct GridLines {
  GridKey key;
  bool valid = false;
  std::vector<GridLine> lines;
};
GridLines g_grid_lines;

// The test for the current entry comes first, so the selected plan is drawn in 15 whichever group
// its number falls in. Plan 3, for example, is 10 normally and 15 while selected.
int plan_colour(int plan) {
  if (plan == g_tacops_entry) return 15;
  if (plan == 0) return 7;
  if (plan <= 4) return 10;
  if (plan <= 8) return 14;
  if (plan <= 12) return 9;
  return 4;
}

// Waypoint numbers are one digit.
static_assert(kWaypoints <= 9);

// A waypoint tied to an object follows that object's present position; if the object pointer is
// null, the stored position is used instead.
Vec3 waypoint_point(const WaypointPlan& plan, int n) {
  if (plan.kind[n] == kWaypointObject && plan.object[n]) return object_world_position(plan.object[n]);
  return plan.position[n];
}

// The waypoint square and the number drawn on it.
constexpr int kSquareHalf = 3, kSquareSide = 2 * kSquareHalf + 1, kSquareFont = 2;

// Per character, the bytes of each row of the square that its number inks, as drawfont_text
// centres it on the square's middle; fits is false for a character that reaches past the square.
struct SquareStamp {
  uint64_t ink[kSquareSide];
  bool fits;
};
struct SquareStamps {
  SquareStamp of[256];
};

// Builds the table once, on the first call, and returns the same one afterwards. Characters that
// don't fit the 7 by 7 square, and the terminating zero, are left with fits false, and
// tacops_waypoint_square then draws them with the ordinary fill and text calls.
const SquareStamps& square_stamps() {
  static const SquareStamps stamps = [] {
    SquareStamps t{};
    const int h = drawfont_face(kSquareFont).height;
    for (int c = 0; c < 256; ++c) {
      const char text[2] = {static_cast<char>(c), '\0'};
      const int w = drawfont_width(text, kSquareFont);
      // The number's top-left corner from the square's.
      const int gx = kSquareHalf - w / 2, gy = kSquareHalf - h / 2;
      SquareStamp& s = t.of[c];
      // A glyph 3 wide and 5 high would get gx = 3 - 1 = 2 and gy = 3 - 2 = 1, so it covers
      // columns 2 to 4 and rows 1 to 5. Anything starting below 0 or ending past 7 is rejected,
      // which also keeps the row index and the shift below in range.
      s.fits = c != 0 && gx >= 0 && gx + w <= kSquareSide && gy >= 0 && gy + h <= kSquareSide;
      if (!s.fits) continue;
      for (int r = 0; r < h; ++r)
        for (uint32_t bits = drawfont_glyph_row(text[0], kSquareFont, r); bits; bits &= bits - 1) {
          const int column = gx + std::countr_zero(bits);
          // One byte per pixel, placed so that byte 0 in memory is the leftmost column on either
          // byte order. Column 2 is bits 16 to 23 on a little-endian machine and bits 40 to 47 on
          // a big-endian one. The memcpy in tacops_waypoint_square depends on this layout.
          s.ink[gy + r] |= uint64_t{0xff} << (std::endian::native == std::endian::little ? 8 * column : 56 - 8 * column);
        }
    }
    return t;
  }();
  return stamps;
}

}  // namespace

// Space and surface have separate detail settings; a surface view also sets bit 0x02 on top of the
// flags derived from its setting.
int tacops_render_flags() {
  const bool surface = map_is_surface();
  int flags = detail_flags(g_settings[surface ? kSettingDetailSurface : kSettingDetailSpace]);
  if (surface) flags |= 0x02;
  return flags;
}

void tacops_set_key_hook(int (*held)(int scan)) { g_held = held ? held : key_held; }

// A zero divisor returns the vector unchanged. Otherwise each component is divided as an integer
// and truncates toward zero, so -7 / 2 gives -3.
Vec3 vec_divide(int32_t x, int32_t y, int32_t z, int32_t d) {
  if (d == 0) return Vec3{x, y, z};
  return Vec3{x / d, y / d, z / d};
}

void tacops_plot(int x, int y, int colour) { plot_clipped(x, y, colour); }

void tacops_waypoint_square(int x, int y, int colour, char number) {
  const char text[2] = {number, '\0'};
  // The fast path writes straight into the screen rows, so the clip window is cut down to the real
  // screen first; a window reaching past the screen would otherwise let it write outside the
  // buffer.
  const int xmin = std::max(g_clip_window.xmin, 0), xmax = std::min(g_clip_window.xmax, g_screen_width - 1);
  const int ymin = std::max(g_clip_window.ymin, 0), ymax = std::min(g_clip_window.ymax, g_screen_height - 1);
  const SquareStamp& stamp = square_stamps().of[static_cast<uint8_t>(number)];
  if (!g_frame_buffer || !stamp.fits || x - kSquareHalf < xmin || x + kSquareHalf > xmax || y - kSquareHalf < ymin ||
      y + kSquareHalf > ymax) {
    gl_fill_rect(x - kSquareHalf, y - kSquareHalf, x + kSquareHalf, y + kSquareHalf, colour, 1);
    drawfont_text(text, x, y, kDrawFontCentreX | kDrawFontCentreY, kSquareFont, 0);
    return;
  }
  // Most markers lie wholly in the window: each row is laid down once, square and number
  // together, instead of a fill and a text pass over the same pixels.
  const uint64_t fill = uint64_t{static_cast<uint8_t>(colour)} * 0x0101010101010101u;
  uint8_t* const* rows = g_screen_rows + (y - kSquareHalf);
  for (int r = 0; r < kSquareSide; ++r) {
    // The colour fills all eight bytes and the inked bytes are cleared to 0, which is the number's
    // colour. Only the first seven bytes are copied, so the pixel to the right of the square is
    // untouched.
    const uint64_t line = fill & ~stamp.ink[r];
    std::memcpy(rows[r] + x - kSquareHalf, &line, kSquareSide);
  }
}

// Column 0 of the rotated matrix is the viewing direction. The eye is set back from the centre
// along it by the map scale, so the scale is the distance from eye to centre and a smaller scale
// means a closer view. Run this after any change of angles, centre or scale, because
// tacops_project reads the matrix it leaves behind.
void tacops_build_camera() {
  Matrix34 m;
  matrix_identity(&m);
  matrix_rotate_z(&m, g_camera_yaw);
  matrix_rotate_y(&m, g_camera_pitch);
  matrix_rotate_x(&m, g_camera_roll);
  const Vec3 eye = vec_sub(g_tacops_centre, vec_scale_fixed(matrix_column(m, 0), g_tacops_scale));
  g_view_offset = eye;
  g_eye_point = eye;
  g_camera_matrix = view_matrix(m, eye);
}

// Turns a world point into camera space (x right, y up, z depth) and divides by depth. On false sx
// and sy are left untouched, but camera_space, when given, is already filled in.
bool tacops_project(const Vec3& world, int* sx, int* sy, Vec3* camera_space) {
  // Row by row in scalars: a whole Vec3 through memory stalled on its halves.
  const Matrix34& m = g_camera_matrix;
  const int32_t cz = wrap_add32(vec_rotate_row(m, 2, world.x, world.y, world.z), m.m[2][3]);
  const int32_t cx = wrap_add32(vec_rotate_row(m, 0, world.x, world.y, world.z), m.m[0][3]);
  const int32_t cy = wrap_add32(vec_rotate_row(m, 1, world.x, world.y, world.z), m.m[1][3]);
  if (camera_space) *camera_space = Vec3{cx, cy, cz};
  const int64_t z = cz;
  // Besides hiding points behind or almost at the eye, this limit keeps the divisor positive, both
  // for the divisions below and for callers that divide by the returned depth, such as the OTS
  // disc and the beam marker.
  if (z < kTacopsDepthLimit) return false;
  const int64_t x = cx, y = cy;
  // The focal length of 320 is half of a 640-pixel width, so a point with x equal to z would land
  // on column 320 + 320 = 640, just off the picture.
  if ((x < 0 ? -x : x) >= z) return false;
  const int64_t ys = y * 240 / kFocal;
  if ((ys < 0 ? -ys : ys) >= z) return false;
  *sx = static_cast<int>(320 + kFocal * x / z);
  *sy = static_cast<int>(240 - kFocal * y / z);
  return true;
}

// Without shift the keys turn and zoom the camera; with left shift the arrow keys move the centre
// instead. Opposite keys are tested in pairs, so holding both applies just the first. The pan uses
// the camera matrix of the previous frame, since tacops_draw rebuilds it after this call.
void tacops_camera_keys(int frame_ms) {
  if (g_held(kScanPad5)) {
    tacops_full_view();
    return;
  }
  // Angles change by 10 units per millisecond held, which makes the turning speed independent of
  // the frame rate.
  const int32_t step = frame_ms * 10;
  if (!g_held(kScanLeftShift)) {
    if (g_held(kScanDown)) g_camera_pitch += step;
    else if (g_held(kScanUp)) g_camera_pitch -= step;
    if (g_held(kScanRight)) g_camera_yaw += step;
    else if (g_held(kScanLeft)) g_camera_yaw -= step;
    if (g_held(kScanInsert)) g_camera_roll += step;
    else if (g_held(kScanDelete)) g_camera_roll -= step;
    int z = 0;
    if (g_held(kScanEnd)) z = -1;
    else if (g_held(kScanHome)) z = 1;
    else if (g_held(kScanPageUp)) z = 5;
    else if (g_held(kScanPageDown)) z = -5;
    // The scale changes by a proportion, so zooming feels the same near and far. Page Down over a
    // 20 ms frame gives -5 * 20 + 1000 = 900, that is 90 percent of the old scale. A very long
    // frame can bring the factor to zero or below; tacops_draw clamps the scale right after this
    // call.
    if (step != 0) g_tacops_scale = fixed_muldiv(g_tacops_scale, z * frame_ms + 1000, 1000);
    return;
  }
  // The pan step grows with the scale so the picture slides at a similar rate at every zoom. The +
  // 1 keeps it from becoming zero at scales below 65536, and the 64-bit product is capped before
  // it goes into a vector.
  const int32_t d = saturate32((int64_t{g_tacops_scale >> 16} + 1) * step);
  if (g_held(kScanDown)) g_tacops_centre = vec_add(g_tacops_centre, vec_unrotate(Vec3{0, d, 0}, g_camera_matrix));
  else if (g_held(kScanUp)) g_tacops_centre = vec_sub(g_tacops_centre, vec_unrotate(Vec3{0, d, 0}, g_camera_matrix));
  if (g_held(kScanRight)) g_tacops_centre = vec_add(g_tacops_centre, vec_unrotate(Vec3{d, 0, 0}, g_camera_matrix));
  else if (g_held(kScanLeft)) g_tacops_centre = vec_sub(g_tacops_centre, vec_unrotate(Vec3{d, 0, 0}, g_camera_matrix));
}

// The view holds if the craft is in the viewed region or its parent, if the region is the remote
// view, if it is flagged as having an own craft, or if a probe is there. With no craft or no
// region it answers 1, so tacops_draw can use g_current_craft directly when the answer is 0.
int tacops_link_holds() {
  CraftRecord* craft = g_current_craft;
  if (!craft || !g_view_region) return 1;
  RegionRecord* parent = g_view_region->parent;
  if (craft->region == g_view_region || (parent && craft->region == parent)) return 1;
  if (g_view_region == g_remote_view_region) return 1;
  if (g_view_region->activity_flags & kRegionOwnCraft) return 1;
  return probe_in_view() ? 1 : 0;
}

void tacops_no_link() {
  gl_clear(0);
  // The noise starts at a random word of the table on each call, so the picture flickers from
  // frame to frame. The table is read 16 bits per word, one bit per pixel, and wraps around at its
  // end.
  int word = crt_rand() % kNoiseTableWords;
  int bit = 0;
  for (int y = 0; y < g_screen_height; ++y) {
    uint8_t* row = g_screen_rows[y];
    for (int x = 0; x < g_screen_width; ++x) {
      if ((static_cast<uint16_t>(g_noise_table[word]) >> bit) & 1) row[x] = 15;
      if (++bit == 16) {
        bit = 0;
        word = word + 1 == kNoiseTableWords ? 0 : word + 1;
      }
    }
  }
  tacops_side_panel();
}

// First drops a vertical line from each contact to the height of the map centre, which shows how
// far above or below the grid plane it lies. The grid itself follows for space regions only;
// surface regions return before it.
void tacops_draw_grid() {
  const int reveal = static_cast<int>(g_tacops_elapsed_ms / kGridRevealMs);
  const bool surface = map_is_surface();
  const int32_t h = g_tacops_centre.z;
  if (g_tacops_flags & kTacopsAllDesignators) {
    for (int i = 0; i < g_radar_count; ++i) {
      const RadarContact& k = g_radar_contacts[i];
      if (surface && !tacops_surface_shows(k.object)) continue;
      draw_line_3d(g_screen_vertices, nullptr, g_camera_matrix, k.position, Vec3{k.position.x, k.position.y, h},
                   k.colour);
    }
  }
  if (surface) return;
  // The last grown step: the colours stay from there on.
  GridKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  key.view = line_view(g_camera_matrix);
  key.height = h;
  // The outermost line (16) reaches its final colour at step 32, which is 32 * 32 = 1024 ms after
  // the reveal began. Holding the key's step there lets the cached lines stay valid from then on,
  // where a running counter would rebuild them every 32 ms.
  key.reveal = std::min(reveal, kGridLines + 16);
  GridLines& memo = g_grid_lines;
  if (!memo.valid || std::memcmp(static_cast<const void*>(&key), static_cast<const void*>(&memo.key), sizeof key) != 0) {
    memo.key = key;
    memo.valid = true;
    memo.lines.clear();
    constexpr int32_t g = kGridSpacing;
    constexpr int32_t edge = kGridLines * g;
    for (int i = -kGridLines; i <= kGridLines; ++i) {
      const int a = i < 0 ? -i : i;
      // The grid grows outward from the middle: line i, on either side, appears at step |i|.
      if (a > reveal) continue;
      const int age = reveal - a;
      const int colour = age < 16 ? 159 - age : 106;
      for (const auto& [from, to] : {std::pair{Vec3{i * g, edge, h}, Vec3{i * g, -edge, h}},
                                     std::pair{Vec3{edge, i * g, h}, Vec3{-edge, i * g, h}}}) {
        ScreenLine ends[kScreenLinesMax];
        // The result is capped at the array size, so a larger returned count can't make the loop
        // below read past ends.
        const int n = std::min(line_3d_screen_ends(g_screen_vertices, nullptr, g_camera_matrix, from, to, ends,
                                                   kScreenLinesMax), kScreenLinesMax);
        for (int k = 0; k < n; ++k) memo.lines.push_back({ends[k], colour});
      }
    }
  }
  for (const GridLine& l : memo.lines) gl_draw_line(l.ends.x1, l.ends.y1, l.ends.x2, l.ends.y2, l.colour & 0xff, 0);
}

// Decides whether a surface view shows an object. Craft and roster objects, mining drones and
// whatever the capital ship owns show at every detail level; everything else needs the close view,
// the beam-up mark or to be the selected object. The grid's drop lines and the contact pass both
// ask here, so they agree on what is visible.
int tacops_surface_shows(const SpaceObject* object) {
  if (!object) return 0;
  if (object_is_dynamic(object)) {
    const auto* d = static_cast<const DynamicObject*>(object);
    if (d->craft_slot >= 0 || d->roster_slot >= 0) return 1;
    const int type = object_class_type(d);
    if (type == kClassTypeMiningDrone || d->owner == &g_craft[kCraftCapitalShip]) return 1;
  }
  if (g_tacops_detail == 2) return 1;
  return (object->flags & kBeamUpMark) || object == g_selected_object ? 1 : 0;
}

void tacops_draw_contacts(int surface) {
  CraftRecord* craft = g_current_craft;
  // Distances in the designators are measured from the craft, but only when it is in the viewed
  // region; otherwise the region's origin serves as reference.
  const Vec3 reference = craft && craft->region == g_view_region ? craft->position : Vec3{};
  clip_reset();
  int cross_x = g_tacops_cursor_x, cross_y = g_tacops_cursor_y;
  int sx = 0, sy = 0;
  Vec3 c;
  if (g_tacops_ots_state != 0 && tacops_project(g_tacops_ots_target, &sx, &sy, &c)) {
    const int cls = g_tacops_ots_slot >= 0 ? item_class_index(capital_slot_item(g_tacops_ots_slot)) : 0;
    const int32_t range = cls > 0 && cls < g_class_record_count ? g_class_records[cls].missile_max_range : 0;
    // The weapon's range projected at the target's depth, halved, plus 1 so a disc remains when
    // the range is 0 or far away. A range of 1,000,000 at depth 3,200,000 gives 100 / 2 + 1 = 51
    // pixels.
    const int r = fixed_muldiv(range, kFocal, c.z) / 2 + 1;
    const int colour = g_tacops_ots_state == 2 || g_slow_blink ? 15 : 4;
    disc_fill(sx, sy, r, colour | kSpanDither);
    circle_draw(sx, sy, r, colour);
  }
  // On the far views a cluster of contacts shares a few pixels: each designator's labels show
  // where no earlier one's stand.
  static LabelRoom labels;
  labels.count = 0;
  for (int i = 0; i < g_radar_count; ++i) {
    const RadarContact& k = g_radar_contacts[i];
    SpaceObject* o = k.object;
    if (!o || !tacops_project(k.position, &sx, &sy, &c)) continue;
    if (surface && !tacops_surface_shows(o)) continue;
    const bool marked = (o->flags & kBeamUpMark) != 0;
    const bool selected = o == g_selected_object;
    if (marked) {
      gl_line(sx - 3, sy - 3, sx + 3, sy + 3, 15, 1);
      gl_line(sx - 3, sy + 3, sx + 3, sy - 3, 15, 1);
    }
    if (selected) circle_draw(sx, sy, 5, 15);
    if (g_tacops_flags & kTacopsAllDesignators) {
      draw_target_box(o, reference, c, k.colour, 0x101, g_log_file ? 1 : 0, 1, nullptr, &labels);
    } else if ((g_tacops_flags & kTacopsRegionObjects) && (selected || marked)) {
      draw_target_box(o, reference, c, k.colour, 0x101, g_log_file ? 1 : 0, 1, nullptr, &labels);
      cross_x = sx, cross_y = sy;
    }
    // The world point is passed as zeros because tacops_pick looks up a contact's position through
    // its radar index. That index is good only until the radar list is built again.
    tacops_add_item(sx, sy, i, 0, kTacopsItemContact, 0, 0, 0);
    tacops_plot(sx, sy, k.colour);
    if (craft && craft->combat_state == 2 && (g_tacops_flags & kTacopsSweepRings) && object_is_dynamic(o)) {
      const auto* d = static_cast<const DynamicObject*>(o);
      const ClassRecord* cls = d->object_class;
      // The shimmer value serves as both radius and colour offset: at 10 the ring has radius 10
      // and colour 85. Zero draws no ring.
      if (cls && class_is_type_12_to_15(cls->type) && (cls->flags & kClassFlagRadar) && d->cloak_shimmer)
        circle_draw(sx, sy, d->cloak_shimmer, 95 - d->cloak_shimmer);
    }
  }
  if (g_tacops_beam_armed && tacops_project(g_tacops_beam_point, &sx, &sy, &c)) {
    // The marker shrinks with depth but never below radius 1: at depth 100,000 it is 11 pixels,
    // and beyond 1,000,000 it is 1.
    const int r = 1000000 / c.z + 1;
    circle_draw(sx, sy, r, 15);
    gl_line(sx + r, sy, sx + r + 25, sy, 15, 1);
    gl_line(sx - r, sy, sx - r - 25, sy, 15, 1);
    gl_line(sx, sy - r, sx, sy - r - 25, 15, 1);
    gl_line(sx, sy + r, sx, sy + r + 25, 15, 1);
  }
  if (g_tacops_mouse_mode == kTacopsModeWaypointObject) {
    gl_line(cross_x - 25, cross_y - 25, cross_x + 25, cross_y + 25, 15, 1);
    gl_line(cross_x - 25, cross_y + 25, cross_x + 25, cross_y - 25, 15, 1);
  }
}

// Draws nothing for a null text or a point that does not project. The text is copied first, cut to
// 127 characters and then to maxlen; a negative maxlen applies no further cut.
void tacops_draw_label(const char* text, int dx, int dy, int32_t wx, int32_t wy, int32_t wz, int align, int font,
                       int colour, int maxlen) {
  if (!text) return;
  int sx = 0, sy = 0;
  if (!tacops_project(Vec3{wx, wy, wz}, &sx, &sy)) return;
  char cut[128];
  const size_t length = strnlen(text, sizeof cut - 1);
  std::memcpy(cut, text, length);
  cut[length] = '\0';
  if (maxlen >= 0 && maxlen < static_cast<int>(sizeof cut)) cut[maxlen] = '\0';
  drawfont_text(cut, sx + dx, sy + dy, align, font, colour);
}

// Each plan takes two passes: the first projects its points and draws the connecting lines, the
// second draws the markers over them and enters them in the display list for picking. Waypoints
// off the screen still take part in the lines but get no marker.
void tacops_draw_waypoints() {
  WaypointPlan* plans = waypoint_plans_get();
  if (!plans) return;
  // The labels never change; formatting them every frame cost more than drawing them.
  static char plan_labels[kWaypointPlans][16];
  static const bool labels_made = [] {
    for (int p = 0; p < kWaypointPlans; ++p) tacops_craft_label(p, plan_labels[p], sizeof plan_labels[p]);
    return true;
  }();
  (void)labels_made;
  for (int p = 0; p < kWaypointPlans; ++p) {
    const WaypointPlan& plan = plans[p];
    const int colour = plan_colour(p);
    bool taken[kWaypoints] = {};
    bool shown[kWaypoints] = {};
    int px[kWaypoints] = {}, py[kWaypoints] = {};
    Vec3 point[kWaypoints];
    // The first empty task ends the plan. A waypoint in another region is skipped without ending
    // it, and because its taken entry stays false, no line is drawn across the gap to its
    // neighbours.
    for (int n = 0; n < kWaypoints && plan.action[n] != kWaypointTaskEmpty; ++n) {
      if (waypoint_region(&plan, n) != g_view_region || plan.kind[n] == kWaypointNone) continue;
      point[n] = waypoint_point(plan, n);
      taken[n] = true;
      shown[n] = tacops_project(point[n], &px[n], &py[n]);
      if (n > 0 && taken[n - 1]) {
        // Both ends on screen: the flat line is the same line; else the renderer clips it.
        if (shown[n - 1] && shown[n])
          gl_line(px[n - 1], py[n - 1], px[n], py[n], colour, 1);
        else
          draw_line_3d(g_screen_vertices, nullptr, g_camera_matrix, point[n - 1], point[n], colour);
        // Leg lengths are written out only for the current plan and only while its waypoints are
        // being placed; the label sits at the middle of the leg in world space.
        if (p == g_tacops_entry && g_tacops_mouse_mode == kTacopsModeWaypointPlace) {
          const Vec3 d = vec_sub(point[n], point[n - 1]);
          char text[kDistanceText];
          format_distance(text, nullptr, static_cast<int32_t>(std::min<uint32_t>(vec_length(d.x, d.y, d.z), INT32_MAX)));
          const Vec3 mid = box_middle(point[n - 1], point[n]);
          tacops_draw_label(text, 0, 0, mid.x, mid.y, mid.z, 0x109, 0, colour, -1);
        }
      }
    }
    bool labelled = false;
    const char* label = plan_labels[p];
    for (int n = 0; n < kWaypoints; ++n) {
      if (!shown[n]) continue;
      const int x = px[n], y = py[n];
      const bool object = plan.kind[n] == kWaypointObject;
      const char number = static_cast<char>('1' + n);
      if (object) {
        disc_fill(x, y, 3, colour);
        const char text[2] = {number, '\0'};
        drawfont_text(text, x, y, kDrawFontCentreX | kDrawFontCentreY, 2, 0);
      } else {
        tacops_waypoint_square(x, y, colour, number);
      }
      tacops_add_item(x, y, p, n, object ? kTacopsItemWaypointObject : kTacopsItemWaypoint, point[n].x, point[n].y,
                      point[n].z);
      // The waypoint after the plan's progress value gets the bracket: progress -1 marks the first
      // one and progress 2 the one numbered 4.
      const bool next = plan.progress == n - 1;
      if (next) gl_bracket_box(x - 5, y - 5, x + 5, y + 5, colour, 1);
      // The craft's label goes on the first waypoint shown, and also on the selected waypoint of
      // the current plan, so that plan can carry it twice.
      if (!labelled || (p == g_tacops_entry && plan.selected == n)) {
        drawfont_text(label, x, y + (next ? 9 : 7), kDrawFontCentreX, 0, colour);
        labelled = true;
      }
    }
  }
}

void tacops_target_camera() {
  const int x0 = 3, y0 = g_screen_height - 131, x1 = 195, y1 = g_screen_height - 3;
  ClipWindow saved;
  clip_save(&saved);
  clip_reset();
  gl_fill_rect(x0, y0, x1, y1, 0, 1);
  SpaceObject* o = g_selected_object;
  // Drawing this window also drops the selection when the selected object is no longer in the
  // viewed region, so the main map loses its highlight too.
  if (o && o->region != g_view_region) g_selected_object = o = nullptr;
  CraftRecord* craft = g_current_craft;
  const int hud = craft ? g_hud_colours[craft->hud_style_775 & (kHudColours - 1)] : 15;
  if (o && o->model) {
    Matrix34 turn;
    matrix_identity(&turn);
    matrix_rotate_z(&turn, g_tacops_target_yaw);
    matrix_rotate_y(&turn, g_tacops_target_pitch);
    matrix_rotate_x(&turn, g_tacops_target_roll);
    Matrix34 axes;
    // The window's own angles are applied on top of the object's placement, so the camera turns
    // with the object and keeps showing the same side of it.
    matrix_concat(&axes, o->placement, turn);
    // The zoom is a percentage of the object's radius: a radius of 2,000 at 300 puts the eye 6,000
    // away, so large and small objects fill the window alike.
    const int32_t distance = saturate32(int64_t{o->radius} * g_tacops_target_zoom / 100);
    const Vec3 pos = object_world_position(o);
    const Vec3 eye = vec_sub(pos, vec_scale_fixed(matrix_column(axes, 0), distance));
    const Matrix34 view = view_matrix(axes, eye);
    const ViewWindow saved_window = g_view_window;
    g_view_window = ViewWindow{(y1 - y0) / 2, (x1 - x0) / 2, (x0 + x1) / 2, (y0 + y1) / 2};
    clip_set(x0 - 1, y0 - 1, x1, y1);
    if (map_is_surface() && g_tacops_detail > 0) {
      horizon_draw(208, 240, view, 0, 0);
      horizon_draw(208, 240, view, 0, 1);
    }
    DynamicObject* d = object_is_dynamic(o) ? static_cast<DynamicObject*>(o) : nullptr;
    int cloak = d ? d->cloak_level : 0;
    // At level 127 the object isn't drawn at all. Other levels set a fog override of 255 - 2 *
    // |level|, so 100 gives 55; 0 and 1 draw it plainly. The override and the draw state are
    // global and must be put back before anything else is drawn.
    if (cloak != 127) {
      if (cloak == 1) cloak = 0;
      g_fog_override = cloak ? 255 - 2 * (cloak < 0 ? -cloak : cloak) : 0;
      Matrix34 m;
      matrix_concat(&m, view, o->placement);
      const int state = g_draw_object_state;
      g_draw_object_state = o->state;
      draw_object(o->region, d, o->model, 0, m, m, tacops_render_flags(), g_screen_vertices, nullptr);
      g_draw_object_state = state;
      g_fog_override = 0;
    }
    g_view_window = saved_window;
    clip_reset();
    if (craft && craft->shade_view) grey_panel(x0, y0, x1, y1);
  }
  const int cx = (x0 + x1) / 2;
  if (o && object_is_dynamic(o)) {
    auto* d = static_cast<DynamicObject*>(o);
    const int systems = class_condition_systems(object_class_type(d));
    const int8_t values[4] = {d->integrity_532, d->integrity_drive, d->integrity_530, d->integrity_531};
    static constexpr int kBits[4] = {8, 4, 2, 1};
    // Four signed 8-bit values take at most four characters each, so with three separators the
    // line needs 20 bytes with its terminator. Systems the class doesn't have show as dashes.
    char line[32] = "";
    size_t used = 0;
    for (int k = 0; k < 4; ++k) {
      const char* sep = k < 3 ? " " : "";
      if (systems & kBits[k])
        used += std::snprintf(line + used, sizeof line - used, "%03d%s", values[k], sep);
      else
        used += std::snprintf(line + used, sizeof line - used, "---%s", sep);
    }
    drawfont_text(line, cx, y0 + 14, kDrawFontCentreX | kDrawFontBottom, 0, d->hull < 10 ? 4 : hud);
    const int rows = (y1 - y0) - 10;
    // The upper bound is raised to at least 0 because std::clamp is undefined when the maximum
    // lies below the minimum. The bars are drawn only for a positive maximum, which also guards
    // their divisions.
    const int shield = std::clamp<int>(d->shield, 0, std::max<int>(0, d->shield_max));
    const int armour = std::clamp<int>(d->armour, 0, std::max<int>(0, d->armour_max));
    if (d->shield_max > 0) gl_ramp_line(x0 + 6, y1 - 8, rows * shield / d->shield_max, 0x40);
    if (d->armour_max > 0) gl_ramp_line(x1 - 8, y1 - 8, rows * armour / d->armour_max, 0x18);
    if (d->object_flags & kObjectEmd) drawfont_text("EMD", x1 - 12, y1 - 8, kDrawFontRight | kDrawFontBottom, 2, 15);
  }
  if (o) {
    drawfont_text(object_name(o), cx, y0 + 7, kDrawFontCentreX | kDrawFontBottom, 0, hud);
    if (object_is_dynamic(o)) {
      SpaceObject* nav = object_next_nav_object(static_cast<DynamicObject*>(o));
      if (nav && nav != o) {
        char text[96];
        std::snprintf(text, sizeof text, "(%s)", object_name(nav));
        drawfont_text(text, cx, y1 - 1, kDrawFontCentreX | kDrawFontBottom, 0, hud);
      }
    }
  }
  gl_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 15, 1);
  clip_restore(&saved);
}

// Counts only in the plain map mode, with no pop-up open and no drag under way, so a pan that runs
// to the border isn't taken for it. tacops_map_click ignores clicks here, and tacops_draw outlines
// a box at the top left.
int tacops_at_edge() {
  if (g_view_state != kViewTacticalMap || g_tacops_mouse_mode != kTacopsModeMap || g_menu_chain) return 0;
  if (g_tacops_dragging) return 0;
  const int x = g_tacops_cursor_x, y = g_tacops_cursor_y;
  return x <= 1 || y <= 1 || x == g_screen_width - 2 || y == g_screen_height - 2;
}

// Marks every item near the cursor, returns the index of the nearest and builds one world box
// around all of them. On equal distance the earlier item wins. With no hit it returns -1 and the
// box holds nothing usable, so check the result first.
int tacops_pick(Vec3* box_min, Vec3* box_max, int* hits) {
  for (TacopsItem& item : g_tacops_items) item.hit = 0;
  int count = 0, best = -1;
  int64_t best_d = 0;
  Vec3 lo, hi;
  WaypointPlan* plans = waypoint_plans_get();
  for (int i = 0; i < g_tacops_item_count && i < kTacopsItems; ++i) {
    TacopsItem& item = g_tacops_items[i];
    const int64_t dx = g_tacops_cursor_x - item.x, dy = g_tacops_cursor_y - item.y;
    const int64_t d = dx * dx + dy * dy;
    // The comparison is on squared distance, so the reach is just under 10 pixels: an offset of
    // (6, 7) gives 85 and hits, (6, 8) gives 100 and misses.
    if (d >= kPickRadiusSquared) continue;
    Vec3 centre = item.world;
    int32_t half = 0;
    switch (item.kind) {
      case kTacopsItemContact: {
        // This continue leaves the whole item, not just the switch, so a contact whose object is
        // gone is neither marked as hit nor counted.
        if (item.index < 0 || item.index >= g_radar_count || !g_radar_contacts[item.index].object) continue;
        const SpaceObject* o = g_radar_contacts[item.index].object;
        centre = object_world_position(o);
        half = o->radius;
        break;
      }
      case kTacopsItemWaypoint:
      case kTacopsItemWaypointObject: half = plans ? waypoint_extent(item.index, item.sub) : 0; break;
      case kTacopsItemZone: half = kZoneHalfSize; break;
      default:
        // A surface object's box takes the ground height as its half size; the ground may lie
        // below zero, and the box must not turn inside out.
        half = saturate32(item.world.z < 0 ? -int64_t{item.world.z} : item.world.z);
        break;
    }
    item.hit = 1;
    const Vec3 a{saturate32(int64_t{centre.x} - half), saturate32(int64_t{centre.y} - half), saturate32(int64_t{centre.z} - half)};
    const Vec3 b{saturate32(int64_t{centre.x} + half), saturate32(int64_t{centre.y} + half), saturate32(int64_t{centre.z} + half)};
    if (count == 0) {
      lo = a, hi = b;
    } else {
      lo = Vec3{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = Vec3{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    ++count;
    if (best < 0 || d < best_d) best = i, best_d = d;
  }
  if (box_min) *box_min = lo;
  if (box_max) *box_max = hi;
  if (hits) *hits = count;
  return best;
}

// Returns 1 when the click landed on something, even if shift then made it do nothing, and 0 when
// it is free for another use.
int tacops_map_click() {
  if (tacops_at_edge()) return 0;
  Vec3 lo, hi;
  int hits = 0;
  const int best = tacops_pick(&lo, &hi, &hits);
  if (best < 0) return 0;
  const bool shift = g_held(kScanLeftShift) != 0;
  const bool ctrl = g_held(kScanCtrl) != 0;
  const Vec3 middle = box_middle(lo, hi);
  const int32_t side = box_largest_side(lo, hi);
  // The pan anchor, the cursor's world point and the centre are moved together, so later panning
  // and zooming start from the new middle instead of the old one.
  auto centre_on = [&](const Vec3& p) {
    g_tacops_anchor = p;
    g_tacops_cursor_world = p;
    g_tacops_centre = p;
  };
  // Several items under the cursor can't be told apart, so the click zooms in on all of them and
  // selects nothing. Shift skips this and takes the nearest one.
  if (hits >= 2 && !shift) {
    centre_on(middle);
    tacops_zoom_to(side);
    g_tacops_follow = nullptr;
    top_down();
    return 1;
  }
  const TacopsItem item = g_tacops_items[best];
  WaypointPlan* plans = waypoint_plans_get();
  switch (item.kind) {
    case kTacopsItemContact: {
      // tacops_pick accepts a contact only with a valid index and a non-null object, which is why
      // neither is tested again here.
      SpaceObject* o = g_radar_contacts[item.index].object;
      g_selected_object = o;
      if (ctrl) {
        o->flags ^= kBeamUpMark;
      } else if (!shift) {
        centre_on(middle);
        g_tacops_follow = o;
        // For a single contact the box is its position plus and minus its radius, so half the side
        // is the radius: a radius of 500 gives a side of 1,000 and a zoom to 500.
        tacops_zoom_to(side / 2);
      }
      if (!ctrl && hits == 1 && g_tacops_mouse_mode == kTacopsModeMap) tacops_object_menu();
      break;
    }
    case kTacopsItemWaypoint:
    case kTacopsItemWaypointObject:
      if (item.kind == kTacopsItemWaypointObject && plans && item.index >= 0 && item.index < kWaypointPlans &&
          item.sub >= 0 && item.sub < kWaypoints)
        g_selected_object = plans[item.index].object[item.sub];
      g_tacops_entry = static_cast<int8_t>(item.index);
      waypoint_set_current(item.index, item.sub);
      // With shift held over several items the waypoint becomes current, but the mouse mode
      // changes only when it was the sole hit.
      if (hits == 1)
        g_tacops_mouse_mode = item.kind == kTacopsItemWaypoint ? kTacopsModeWaypointPlace : kTacopsModeWaypointObject;
      break;
    case kTacopsItemZone:
      if (shift) break;
      g_tacops_zone = item.index;
      centre_on(item.world);
      tacops_zoom_to(kZoneHalfSize);
      g_tacops_follow = nullptr;
      top_down();
      // The reveal animations run on this clock, so setting it to zero plays them again for the
      // newly chosen zone.
      g_tacops_elapsed_ms = 0;
      break;
    default:
      if (shift) break;
      centre_on(middle);
      tacops_zoom_to(side / 2);
      g_tacops_follow = nullptr;
      top_down();
      break;
  }
  return 1;
}

void tacops_draw(int frame_ms) {
  g_tacops_elapsed_ms += static_cast<uint32_t>(frame_ms);
  whole_screen_view();
  if (!tacops_link_holds()) {
    // When the link is lost the map falls back to the craft's own region and shows one frame of
    // noise in place of the map. The next frame passes the link check because the craft is in the
    // viewed region.
    g_view_region = g_current_craft->region;
    tacops_enter(1);
    g_selected_object = nullptr;
    g_tacops_cursor_world = g_tacops_centre;
    tacops_no_link();
    present_map();
    return;
  }
  RegionRecord* r = g_view_region;
  const bool surface = map_is_surface();
  if (r != g_palette_region) {
    g_palette_region = r;
    if (surface && g_tacops_detail > 0)
      palette_region_fog();
    else
      palette_load(nullptr, 0);
  }
  tacops_camera_keys(frame_ms);
  g_tacops_scale = std::clamp(g_tacops_scale, kTacopsMinScale, kTacopsFullScale);
  // A followed object overrides the centre, so any pan from the keys above has no effect while
  // following. This must come before the camera is built, or the view would trail the object by a
  // frame.
  if (g_tacops_follow) g_tacops_centre = object_world_position(g_tacops_follow);
  tacops_build_camera();
  if (!surface || g_tacops_detail == 0) {
    gl_fill_rect(0, 0, g_screen_width - 1, g_screen_height - 1, g_flash_ramp[g_flash_step & 7], 0);
    starfield_draw(g_camera_matrix, 0);
  } else {
    horizon_draw(228, 240, g_camera_matrix, 1, 0);
  }
  region_age_objects(r);
  g_draw_object_state = kObjectAlive;
  // The display list is rebuilt every frame. It must be emptied before the surface, contact and
  // waypoint passes add to it, and the radar contacts must be current before the grid and the
  // contacts read them.
  g_tacops_item_count = 0;
  radar_build_contacts(r);
  if (g_tacops_flags & kTacopsGrid) tacops_draw_grid();
  if (surface) tacops_surface_draw();
  draw_region_objects();
  sun_glare_draw();
  // A special weapon slot that can no longer be selected is dropped before the contacts are drawn,
  // so its target disc doesn't appear. The mouse returns to the palette only if it was choosing
  // that target.
  if (g_tacops_ots_slot >= 0 && !capital_slot_selectable(g_tacops_ots_slot)) {
    g_tacops_ots_slot = -1;
    g_tacops_ots_state = 0;
    if (g_tacops_mouse_mode == kTacopsModeOtsTarget) g_tacops_mouse_mode = kTacopsModePalette;
  }
  tacops_draw_contacts(surface);
  if (g_tacops_flags & kTacopsWaypoints) tacops_draw_waypoints();
  if (g_tacops_flags & kTacopsCamera) tacops_target_camera();
  tacops_side_panel();
  // The mouse is sampled after drawing, so tacops_mouse picks against the items of the frame just
  // drawn. The contact pass above still used the previous frame's cursor.
  g_tacops_cursor_x = g_mouse_pos[0];
  g_tacops_cursor_y = g_mouse_pos[1];
  g_tacops_mouse_bits = g_mouse_buttons;
  if (tacops_at_edge()) gl_rect(3, 13, 215, 99, 15, 1);
  present_map();
}
