// The sights of the forward and turret views: the edge pointer towards an off-screen target,
// the missile reticle with its range ticks and lock marks, the guidance tunnel, the incoming-
// missile scope and the turret seat's overlay.
#include <cstdio>
#include <cstdlib>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "host/scripted_input.h"
#include "i32/state_marks.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "world/alliance.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/region_lists.h"
#include "world/regions.h"

namespace {

// Full scale of the missile reticle: it maps to the whole radius and to one full turn of the
// ticks, so a value equal to it lands back at the top.
constexpr int32_t kSightsFullRange = 3437500;
// Least depth that gets projected. Both callers of sights_project test against it first, which
// keeps its division away from zero and negative depths.
constexpr int kSightsNearZ = 512;
constexpr int kSightsWarning = 4;
constexpr int32_t kThreatRange = 781250;
constexpr int32_t kTunnelNear = 10000000;

int64_t sights_distance(const Vec3& a, const Vec3& b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
  return fixed_sqrt64(static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz));
}

// The projection of a view-space point in front of the eye, unclipped and bounded.
void sights_project(const Vec3& v, int* x, int* y) {
  // The half width scales both axes, so pixels are square. With a half width of 320, x 256 at
  // depth 512 lands 160 pixels right of the centre. The vertical term is subtracted because screen
  // rows grow downwards.
  const int64_t f = g_view_window.half_width;
  int64_t px = g_view_window.centre_x + f * v.x / v.z, py = g_view_window.centre_y - f * v.y / v.z;
  // Points near the edge of the cone's side project very far out; bounding them in 64 bits first
  // keeps the narrowing to int and the later clipping arithmetic small.
  auto bound = [](int64_t a) { return static_cast<int>(a < -0x7fff ? -0x7fff : a > 0x7fff ? 0x7fff : a); };
  *x = bound(px);
  *y = bound(py);
}

bool sights_in_view(int x, int y) {
  // The rectangle is held as left, right, top, bottom, unlike the x0, y0, x1, y1 order of
  // clip_set, and its edges count as inside.
  return x >= g_view_rect[0] && x <= g_view_rect[1] && y >= g_view_rect[2] && y <= g_view_rect[3];
}

const ClassRecord* mount_class(const CraftRecord* c, int mount) {
  // The suitability result doubles as an index into the class records. Zero or an index out of
  // range falls back to record 0, so callers get null just when the table is empty.
  const int k = weapon_suits_target(item_class_index(craft_mount_item(c, mount)), c->mounts[mount].locked_target);
  if (k > 0 && k < g_class_record_count) return &g_class_records[k];
  return g_class_record_count > 0 ? &g_class_records[0] : nullptr;
}

void lock_mark(int x, int y, int colour) {
  gl_line(x - 9, y, x - 3, y, colour, 1);
  gl_line(x + 3, y, x + 9, y, colour, 1);
  gl_line(x, y - 9, x, y - 3, colour, 1);
  gl_line(x, y + 3, x, y + 9, colour, 1);
}

}  // namespace

int fixed16_to_int(int32_t v) {
  // Widening first lets INT32_MIN be negated and the half be added without overflow. Negative
  // values are rounded by magnitude: 1.5 (0x18000) gives 2 and -1.5 gives -2, where adding a half
  // and shifting would give -1.
  const int64_t w = v;
  return static_cast<int>(w >= 0 ? (w + 0x8000) >> 16 : -((-w + 0x8000) >> 16));
}

void draw_target_pointer(int reference_row, const Matrix34& view, int x0, int y0, int x1, int y1) {
  CraftRecord* c = g_current_craft;
  const int hud = hud_colour();
  int colour = hud;
  // The colour is taken before any return below, so it is cleared even when no pointer gets drawn
  // and cannot colour a later frame's pointer.
  if (g_box_colour) {
    colour = g_box_colour & 0xff;
    g_box_colour = 0;
  }
  if (!c || !c->hud_target) return;
  reference_row += g_hud_shift_y;
  x0 += g_hud_shift_x, x1 += g_hud_shift_x, y0 += g_hud_shift_y, y1 += g_hud_shift_y;
  Vec3 v = view_point(view, object_world_position(c->hud_target));
  if (v.z < 0) {
    // For a target behind the eye just the depth changes sign, so left stays left and up stays up
    // in the projection. INT32_MIN has no positive counterpart and becomes the largest depth
    // instead.
    v.z = v.z == INT32_MIN ? INT32_MAX : -v.z;
    if (g_blink != 1) return;
  }
  if (v.z < kSightsNearZ) return;
  int px = 0, py = 0;
  sights_project(v, &px, &py);
  if (sights_in_view(px, py)) return;
  ClipWindow saved;
  // The early returns all lie above this save, so the restore at the end is always reached. Keep
  // new returns out of the part between them.
  clip_save(&saved);
  const int mid = g_screen_width / 2;
  clip_set(x0, y0, x1, y1);
  // A zero result means part of the line is left, with its ends in g_clip_line. They may come in
  // either order, hence the distance comparisons that tell them apart.
  if (!clip_line(px, py, mid, reference_row)) {
    int* l = g_clip_line;
    gl_line(l[0], l[1], l[2], l[3], colour, 1);
    // The inner end is the one nearer the centre of the line's far end.
    const bool first_inner = std::abs(l[0] - mid) + std::abs(l[1] - reference_row) <
                             std::abs(l[2] - mid) + std::abs(l[3] - reference_row);
    const int ix = first_inner ? l[0] : l[2], iy = first_inner ? l[1] : l[3];
    gl_line(ix - 2, iy, ix + 2, iy, hud, 1);
    gl_line(ix, iy - 2, ix, iy + 2, hud, 1);
  }
  // The marker's diagonals reach 12 pixels from its centre, so the line is clipped to a window
  // that much smaller. The full window is set again before drawing, and the marker then fits
  // inside it whole.
  clip_set(x0 + 12, y0 + 12, x1 - 12, y1 - 12);
  if (!clip_line(px, py, mid, g_boresight_y)) {
    int* l = g_clip_line;
    const bool first_outer = std::abs(l[0] - px) + std::abs(l[1] - py) <= std::abs(l[2] - px) + std::abs(l[3] - py);
    const int ex = first_outer ? l[0] : l[2], ey = first_outer ? l[1] : l[3];
    clip_set(x0, y0, x1, y1);
    gl_rect(ex - 6, ey - 6, ex + 6, ey + 6, colour, 1);
    gl_rect(ex - 5, ey - 5, ex + 5, ey + 5, colour, 1);
    if (g_slow_blink == 0) {
      gl_line(ex - 12, ey - 12, ex + 12, ey + 12, colour, 1);
      gl_line(ex - 12, ey + 12, ex + 12, ey - 12, colour, 1);
    }
    if (host_scripted_input_takes_marks())
      host_scripted_input_mark(mark_shown(kMarkPointerShown, ex - 6, ey - 6, ex + 6, ey + 6).c_str());
  }
  clip_restore(&saved);
}

void reticle_tick(int x, int y, int radius, int32_t value, int colour, int filled) {
  // The share of full range becomes a 16-bit angle: 859375 is a quarter of 3437500 and gives
  // 0x4000, pointing right. The product needs 64 bits, and larger values wrap round the dial.
  const int32_t angle = static_cast<int32_t>((int64_t{value} * 0x10000 / kSightsFullRange) & 0xffff);
  int32_t cs = 0, sn = 0;
  fixed_cos_sin(&cs, &sn, angle, 16);
  // Clockwise from the top: the sine runs right, the cosine up.
  const int64_t r = int64_t{radius} << 16, out = int64_t{radius + 8} << 16;
  // Turns an outward distance and a clockwise sideways offset, both 16.16, into a pixel. The two
  // parts are summed before rounding, so each coordinate is rounded once.
  auto at = [&](int64_t dist, int64_t side, int* px, int* py) {
    *px = x + fixed16_to_int(static_cast<int32_t>((dist * sn + side * cs) >> 16));
    *py = y - fixed16_to_int(static_cast<int32_t>((dist * cs - side * sn) >> 16));
  };
  int ax = 0, ay = 0, bx = 0, by = 0, qx = 0, qy = 0;
  // The apex sits on the circle and the base lies 8 pixels further out, 4 to either side, so the
  // triangle points inwards at the value.
  at(r, 0, &ax, &ay);
  at(out, int64_t{4} << 16, &bx, &by);
  at(out, -(int64_t{4} << 16), &qx, &qy);
  if (filled) {
    // Polygon corners take the row first, then the column.
    const PolygonCorner corners[3] = {{ay, ax}, {by, bx}, {qy, qx}};
    draw_polygon_2d(3, colour, corners);
  } else {
    gl_line(ax, ay, bx, by, colour, 1);
    gl_line(bx, by, qx, qy, colour, 1);
    gl_line(qx, qy, ax, ay, colour, 1);
  }
}

void draw_missile_reticle(int x, int y, int radius) {
  CraftRecord* c = g_current_craft;
  if (!craft_has_loaded_mount()) return;
  x += g_hud_shift_x, y += g_hud_shift_y;
  WeaponMount& first = c->mounts[0];
  const int suits = weapon_suits_target(item_class_index(craft_mount_item(c, 0)), first.locked_target);
  // Colour and ranges come from mount 0 alone. When its weapon does not suit the target, the
  // circle and ticks turn to the warning colour and follow the slow blink.
  const int hud = hud_colour(), colour = suits ? hud : kSightsWarning;
  const ClassRecord* k = mount_class(c, 0);
  const int32_t max_range = k ? k->missile_max_range : 0, min_range = k ? k->missile_min_range : 0;
  if (colour != kSightsWarning || g_slow_blink == 0) {
    // The circle grows with the weapon's maximum range: at radius 100, a range of 859375 gives 25
    // pixels. A range of 343750 would give 10 and is raised to 20 to stay readable.
    int64_t rho = int64_t{radius} * max_range / kSightsFullRange;
    if (rho > radius) rho = radius;
    if (rho < 20) rho = 20;
    circle_draw(x, y, static_cast<int>(rho), colour);
    // At full range this tick would wrap to the top of the dial and read as zero, so it is left
    // out.
    if (max_range < kSightsFullRange) reticle_tick(x, y, static_cast<int>(rho), max_range, colour, 0);
    reticle_tick(x, y, static_cast<int>(rho), min_range, colour, 0);
    if (first.locked_target) {
      int64_t d = sights_distance(object_world_position(first.locked_target), c->position);
      const bool capped = d >= kSightsFullRange;
      // Without the cap a distance of one and a quarter full ranges would wrap and read as a
      // quarter. Capped, the filled tick stands at the top and blinks; the cap also makes the cast
      // to 32 bits fit.
      if (capped) d = kSightsFullRange;
      if (!capped || g_slow_blink == 0) reticle_tick(x, y, static_cast<int>(rho), static_cast<int32_t>(d), colour, 1);
    }
  }
  const int mounts = object_is_capital_ship(c) ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m) {
    WeaponMount& mount = c->mounts[m];
    if (!mount.locked_target || mount.slot == kMountEmpty) continue;
    // Runs before the switch, so a first mount whose mark left the view goes back to scanning and
    // gets a new position in this same frame.
    if (m == 0 && mount.lock_state != kLockScan && !sights_in_view(mount.lock_x, mount.lock_y) && !object_is_atv(c))
      mount.lock_state = kLockScan;
    bool shown = true;
    // Scanning moves the mark and shows it steadily, tracking blinks slowly, a lock follows
    // g_blink, and other states show it steadily at its stored position.
    switch (mount.lock_state) {
      case kLockScan: {
        int32_t c1 = 0, s1 = 0, c2 = 0, s2 = 0;
        fixed_cos_sin(&c1, &s1, mount.scan_phase_1 & 0xffff, 5);
        fixed_cos_sin(&c2, &s2, mount.scan_phase_2 & 0xffff, 5);
        mount.lock_x = static_cast<int16_t>(x + 2 * c1 - 2 * s2);
        mount.lock_y = static_cast<int16_t>(y + c2 - s1);
        if (!g_hold) {
          // The angles use the low 16 bits, so wrapping at 32 bits causes no jump. At 64 units per
          // millisecond the first phase turns once in 1024 ms; at 29 the second takes about 2.26
          // s, so the wandering path is slow to repeat.
          mount.scan_phase_1 = wrap_add32(mount.scan_phase_1, wrap_mul32(64, g_frame_ms));
          mount.scan_phase_2 = wrap_add32(mount.scan_phase_2, wrap_mul32(29, g_frame_ms));
        }
        break;
      }
      case kLockTrack: shown = g_slow_blink == 0; break;
      case kLockLock: shown = g_blink == 1; break;
      default: break;
    }
    if (!shown) continue;
    const int mark = m == 0 ? hud : 95;
    lock_mark(mount.lock_x, mount.lock_y, mark);
    // A target that is not hostile gets its mark crossed out as a caution.
    if (g_blink == 1 && !object_is_hostile(c, mount.locked_target)) {
      gl_line(mount.lock_x - 8, mount.lock_y - 8, mount.lock_x + 8, mount.lock_y + 8, mark, 1);
      gl_line(mount.lock_x - 8, mount.lock_y + 8, mount.lock_x + 8, mount.lock_y - 8, mark, 1);
    }
  }
}

void draw_steering_tunnel(const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  if (!c || !c->fly_to_target || c->armed) return;
  SpaceObject* steering = object_next_nav_object(c);
  if (!steering || steering == c) return;
  const Vec3 at = object_nav_position(c);
  Vec3 p = view_point(view, at);
  int colour = 14;
  const bool behind = p.z < 0;
  if (behind) {
    colour = kSightsWarning;
    // Unlike the edge pointer, the whole point is negated here, so the frame appears at the spot
    // opposite a destination behind the craft.
    p = vec_negate(p);
  }
  const int64_t d = sights_distance(at, c->position);
  // Tested after the behind case, so nearness overrides the warning colour.
  if (d < kTunnelNear) colour = 8;
  if (p.z < kSightsNearZ) return;
  int x = 0, y = 0;
  sights_project(p, &x, &y);
  gl_rect(x - 48, y - 24, x + 48, y + 24, colour, 1);
  if (!behind) draw_target_box(steering, c->position, p, colour, kBoxOpenSquare, 0, 1);
  // The floor of 1 keeps the next division from dividing by zero at the destination.
  const int64_t per50 = d / 50 > 1 ? d / 50 : 1;
  // The offset grows as the distance shrinks and restarts every 24 pixels, which makes the frames
  // seem to move while closing in. At distance 50000000, per50 is 1000000 and the offset is 1000 %
  // 24 = 16.
  const int offset = static_cast<int>((1000000000 / per50) % 24);
  const int tx = g_view_window.centre_x, ty = g_view_window.centre_y;
  for (int k = 1; k <= 11; ++k) {
    // Each step goes a twelfth of the way from the destination to the view centre while the frame
    // grows. With offset 16, the first bracket has half sizes 112 and 56.
    const int fx = x + (tx - x) * k / 12, fy = y + (ty - y) * k / 12;
    const int hw = 48 + 48 * k + offset, hh = 24 + 24 * k + offset / 2;
    gl_bracket_box(fx - hw, fy - hh, fx + hw, fy + hh, colour, 1);
  }
}

void draw_threat_scope(int x0, int x1, int y0, int y1, const Matrix34& view) {
  CraftRecord* c = g_current_craft;
  const PolygonCorner corners[4] = {{y0, x0}, {y0, x1 + 1}, {y1 + 1, x1 + 1}, {y1 + 1, x0}};
  draw_polygon_2d(4, 0, corners);
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, w = (x1 - x0) / 2;
  gl_line(x0, cy, x1, cy, 64, 1);
  gl_line(cx, y0, cx, y1, 64, 1);
  circle_draw(cx, cy, w, 64);
  circle_draw(cx, cy, w / 2, 64);
  // The empty dial is already drawn, so it still shows without a craft or region.
  if (!c || !c->region) return;
  for (DynamicObject* o = c->region->objects; o; o = next_dynamic(o)) {
    if (!o->object_class || !(o->object_class->flags & kClassFlagGuided) || o->state != kObjectAlive) continue;
    if (o->owner == c || o->target != c) continue;
    const Vec3 off = vec_sub(o->position, c->position);
    // One component beyond the range already puts the whole distance beyond it, so such missiles
    // drop out before the length is worked out.
    if (std::llabs(int64_t{off.x}) > kThreatRange || std::llabs(int64_t{off.y}) > kThreatRange ||
        std::llabs(int64_t{off.z}) > kThreatRange)
      continue;
    const int64_t d = vec_length(off.x, off.y, off.z);
    if (d > kThreatRange) continue;
    // The horizontal direction in the view: right and forward.
    const Vec3 v = vec_rotate(off, view);
    const int64_t h = fixed_sqrt64(static_cast<uint64_t>(int64_t{v.x} * v.x) + static_cast<uint64_t>(int64_t{v.z} * v.z));
    // The radius shows the full distance, height included, while the direction is horizontal. With
    // w 40, distance 390625 gives 20 pixels, on the inner ring; a direction of 3 right and 4
    // forward then plots 12 right and 16 up. A missile exactly above or below has no direction and
    // plots at the centre.
    const int64_t r = w * d / kThreatRange;
    const int px = cx + static_cast<int>(h ? r * v.x / h : 0), py = cy - static_cast<int>(h ? r * v.z / h : 0);
    gl_line(px, py - 3, px + 3, py, 15, 1);
    gl_line(px + 3, py, px, py + 3, 15, 1);
    gl_line(px, py + 3, px - 3, py, 15, 1);
    gl_line(px - 3, py, px, py - 3, 15, 1);
  }
}

void draw_turret_elevation(int x, int half_height, int angle) {
  int a = angle & 0xffff;
  // Reads the 16-bit angle as signed, so 0xC000 becomes -0x4000, a quarter turn the other way.
  if (a > 0x7fff) a -= 0x10000;
  const int centre = g_view_window.centre_y, colour = hud_colour();
  // A quarter turn, 0x4000, maps to exactly half_height, and positive angles go down the screen.
  const int row = centre + a * 2 * half_height / 0x8000;
  char s[16];
  // A degree is about 182 of the 65536 units in a turn, so 0x4000 reads as 90. The sign shows just
  // in the row.
  std::snprintf(s, sizeof s, "%ld", std::labs(static_cast<long>(a / 182)));
  gl_rect(x - 9, row - 6, x + 9, row + 6, colour, 1);
  drawfont_text(s, x, row, kDrawFontCentreX | kDrawFontCentreY, 0, colour);
  const int lx = x - 12;
  gl_line(lx, centre - half_height, lx, centre + half_height, colour, 1);
  for (int deg = -90; deg <= 90; deg += 10) {
    const int r = centre + deg * 182 * 2 * half_height / 0x8000;
    gl_line(lx - 2, r, lx, r, colour, 1);
    // The tick is kept, but its label is dropped where it would crowd the readout box.
    if (r >= row - 6 && r <= row + 6) continue;
    std::snprintf(s, sizeof s, "%d", std::abs(deg));
    drawfont_text(s, lx - 4, r, kDrawFontRight | kDrawFontCentreY, 0, colour);
  }
}

void draw_turret_hud(const Matrix34& view, TurretEntry* turret) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  const int hud = hud_colour();
  auto designate = [&](SpaceObject* o) {
    if (!o || (object_type_flags(o) & 0x2)) return;
    const int n = object_is_dynamic(o) ? static_cast<DynamicObject*>(o)->radar_contact : -1;
    const int colour = radar_contact_colour_at(n);
    draw_target_box(o, c->position, view_point(view, object_world_position(o)), colour + 256, kBoxRectangle, 0, 1);
  };
  if (c->proximity) {
    for (int i = 0; i < c->proximity_length; ++i) designate(c->proximity[i]);
    if (c->proximity_length > 0) designate(c->hud_target);
  }
  clip_reset();
  const int w = g_screen_width, h = g_screen_height, cx = w / 2, cy = h / 2;
  if (g_hud_hidden && turret) {
    const Vec3 aim = matrix_column(turret->orientation, 0);
    // The sine table is 1.31: a 2.30 component doubled.
    const Vec3 level = vec_normalize(Vec3{aim.x, aim.y, 0});
    int heading = fixed_asin(wrap_mul32(level.y, 2));
    // The arcsine covers just the half turn with positive x, so the other half is mirrored: an
    // arcsine of 0x2000 with negative x becomes 0x6000, 135 degrees. Negative headings are wrapped
    // by the mask below.
    if (level.x < 0) heading = 0x8000 - heading;
    draw_heading_tape(cx, 10, 150, heading & 0xffff);
    draw_turret_elevation(20, 144, fixed_asin(wrap_mul32(aim.z, 2)));
  }
  const char* caption = c->selected_turret == 1   ? translate("HUD_FORE_TURRET")
                        : c->selected_turret == 2 ? translate("HUD_MID_TURRET")
                        : c->selected_turret == 3 ? translate("HUD_AFT_TURRET")
                                                  : nullptr;
  if (caption) drawfont_text(caption, w / 2, h - 29, kDrawFontBottom | kDrawFontRight, 0, hud);
  const int32_t r = turret ? turret->fire_timer : 0;
  const int32_t i = c->object_class ? c->object_class->gun_interval_ms : 0;
  // A class without a fire interval is always ready.
  const int64_t done = i > 0 ? i - (r > i ? i : r) : 1, span = i > 0 ? i : 1;
  // The brackets close in on the centre as the gun reloads. On a 640-pixel screen, with 500 of
  // 1000 ms left, they stand at 232 and 406; when ready, at 304 and 336.
  const int left = static_cast<int>(160 + (w / 2 - 16 - 160) * done / span);
  const int right = static_cast<int>(475 - (475 - (w / 2 + 16)) * done / span);
  gl_bracket_box(left, h / 2 - 16, right, h / 2 + 16, hud, 1);
  // While reloading, four diagonal strokes blink around the centre; when ready, a steady cross and
  // box replace them.
  if (r > 0 && i > 0) {
    if (g_blink != 1)
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) gl_line(cx + sx * 14, cy + sy * 14, cx + sx * 7, cy + sy * 7, hud, 1);
  } else {
    gl_line(cx, cy - 28, cx, cy - 2, hud, 1);
    gl_line(cx, cy + 28, cx, cy + 2, hud, 1);
    gl_rect(cx - 14, cy - 14, cx + 14, cy + 14, hud, 1);
  }
}
