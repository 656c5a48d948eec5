// The flight instruments drawn over the scene each frame. The attitude values come from the
// scene frame (pitch, roll cosine and sine in the craft record), the boresight from the view;
// everything draws in the HUD colour unless a rule says otherwise.
#include "cockpit/instruments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"
#include "gfx/hudfont.h"
#include "render/anomaly.h"
#include "render/clipper.h"
#include "render/scene.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "sound/dhsound.h"
#include "terrain/terrain.h"
#include "world/craft.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"

// These values outlive a single draw call. draw_pitch_ladder sets the ladder centre before it
// draws the rungs, and ladder_line and ladder_label turn everything about that point, so it must
// be set before either is used.
ScreenPoint g_ladder_centre;
// A non-zero value asks for the ground chevrons. ground_chevrons clears it after drawing, so the
// warning has to be raised again for every frame in which it should show.
int32_t g_ground_warning = 0;
// Milliseconds left before the ground sound may play again; counted down by the frame time and
// held at zero.
int32_t g_ground_voice_ms = 0;
int g_guns_ready_last = 0;
// The countdown value at which the last self-destruct beep sounded, not a timer of its own.
int32_t g_destruct_beep_ms = 0;

namespace {

constexpr int kColourWarning = 4;
constexpr int kColourLock = 79;
constexpr int kFont = 0;
constexpr int kFlagsCentre = kDrawFontCentreX | kDrawFontCentreY;   // 9
constexpr int kFlagsBottomRight = kDrawFontBottom | kDrawFontRight;  // 6
constexpr int kFlagsCentreAbove = kDrawFontBottom | kDrawFontCentreX;  // 10
constexpr uint32_t kGroundVoiceVolume = 0x4fff4fff;
constexpr uint32_t kReadyToneVolume = 0x7fff7fff;
constexpr int32_t kGroundVoiceRepeatMs = 500;
constexpr int32_t kDestructShownMaxMs = 120000;
constexpr int kItemPad = 340;
constexpr int kAtvHardpoints = 10;
constexpr int kTurnUnits = 0x10000;
// A full turn is 65536 units, so 10 degrees is 65536 / 36, or 1820 after rounding down.
constexpr int kDegreeUnits10 = 1820;  // 10 degrees of a 16-bit turn

// While a hook is set, it receives the sound name with 0 for effects and 1 for voices, and nothing
// is played or queued. Source, volume and lifetime are not passed on.
InstrumentSoundHook g_sound_hook = nullptr;

void sound(const char* name, SpaceObject* source, uint32_t volume) {
  if (g_sound_hook) g_sound_hook(name, 0);
  else play_sound(name, nullptr, source, volume);
}
void voice(const char* name, int lifetime) {
  if (g_sound_hook) g_sound_hook(name, 1);
  else queue_voice(name, lifetime);
}

int sx(int x) { return x + g_hud_shift_x; }
int sy(int y) { return y + g_hud_shift_y; }
int boresight_x() { return g_view_window.centre_x; }
// Using half the window width as focal length puts a direction 45 degrees to the side exactly half
// a width from the centre.
int focal() { return g_view_window.half_width; }

void text(const char* s, int x, int y, int flags, int colour) { drawfont_text(s, x, y, flags, kFont, colour); }

bool inside_clip(int64_t x, int64_t y) {
  const ClipWindow& w = g_clip_window;
  return x >= w.xmin && x <= w.xmax && y >= w.ymin && y <= w.ymax;
}

// The projection of a 2.30 direction (a forward, b right, e up) about the boresight; false when
// the point does not fit the screen's arithmetic.
bool project(int32_t a, int32_t b, int32_t e, int flip_y, int64_t* x, int64_t* y) {
  *x = boresight_x() + int64_t{focal()} * b / a;
  *y = g_boresight_y - flip_y * (int64_t{focal()} * e / a);
  // The check is made in 64 bits, before callers narrow to int. With a focal length of 160, a = 33
  // and b = 1 << 30, x comes to about 5.2 billion, which no 32-bit int holds. The caller must make
  // sure that a is not zero.
  return *x > -0x8000 && *x < 0x8000 && *y > -0x8000 && *y < 0x8000;
}

int32_t region_is_surface(const CraftRecord* c) { return c->region && c->region->surface_kind != 0; }

// ---- the centre display ----

// Returns whether the marker was shown; the ladder centre follows it.
bool flight_path_marker(const CraftRecord* c, int colour, ScreenPoint* centre) {
  // Turned into the craft's own axes, x is forward, y right and z up, which is the order project
  // expects.
  const Vec3 v = vec_normalize(vec_unrotate(c->velocity, c->placement));
  int64_t x = 0, y = 0;
  // The margin of 32 around zero keeps the division in project away from motion that is purely
  // sideways or vertical.
  if (v.x > 32) {
    if (!project(v.x, v.y, v.z, 1, &x, &y) || !inside_clip(x, y)) return false;
    circle_draw(static_cast<int>(x), static_cast<int>(y), 4, colour);
  } else if (v.x < -32) {
    // Flying backwards, the mark goes to the point directly opposite the motion: negated a and b
    // with the flipped y give the mirrored position. The circle is left out here, so the wings and
    // fin alone tell the two cases apart.
    if (!project(-v.x, -v.y, v.z, -1, &x, &y) || !inside_clip(x, y)) return false;
  } else {
    return false;
  }
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  gl_line(px + 5, py, px + 10, py, colour, 1);
  gl_line(px - 10, py, px - 5, py, colour, 1);
  gl_line(px, py - 8, px, py - 5, colour, 1);
  *centre = ScreenPoint{px, py};
  // Every false return leaves *centre untouched, so the caller's default, the boresight, stays in
  // force.
  return true;
}

void ground_chevrons(int colour) {
  // The repeat timer runs down even in frames without a warning, so it must come before the early
  // return.
  g_ground_voice_ms = std::max(g_ground_voice_ms - g_frame_ms, 0);
  if (!g_ground_warning) return;
  const int c = boresight_x(), b = g_boresight_y;
  ClipWindow saved;
  clip_save(&saved);
  clip_set(c - 50, g_view_rect[2], c + 50, g_view_rect[3]);
  const int k = std::abs(g_ground_warning / 20);
  // The gap closes as the warning grows: 600 gives k = 30 and tips 20 pixels from the centre, and
  // 1000 makes them meet. From 1020 on g is negative, which turns on the sound and the larger
  // chevrons. At a gap of zero or less the chevrons blink.
  int g = 50 - k;
  const bool shown = g > 0 || g_blink == 1;
  int size = 9;
  if (g < 0) {
    if (g_ground_voice_ms == 0) {
      sound("DHV15.WAV", nullptr, kGroundVoiceVolume);
      g_ground_voice_ms = kGroundVoiceRepeatMs;
    }
    size = 18;
    // Pinning g at -1 keeps the three strokes of each chevron at offsets -1 to 1, however large
    // the warning gets.
    g = -1;
  }
  if (shown) {
    for (int i = g; i <= g + 2; ++i) {
      gl_line(c + i, b, c + size + i + 1, b + size + 1, colour, 1);
      gl_line(c + i, b, c + size + i, b - size, colour, 1);
      gl_line(c - i, b, c - size - i - 1, b + size + 1, colour, 1);
      gl_line(c - i, b, c - size - i, b - size, colour, 1);
    }
  }
  clip_restore(&saved);
  g_ground_warning = 0;
}

void gun_sight(CraftRecord* c, int gun_colour) {
  const int bx = boresight_x(), b = g_boresight_y;
  // A craft in aim mode, or an ATV, gets its sight where the gun points; the others get a small
  // fixed cross at the boresight.
  if (c->gun_aim_mode || object_is_atv(c)) {
    const Vec3 aim = matrix_column(c->gun_aim, 0);
    int64_t x = 0, y = 0;
    // Aim directions to the side or behind have no place on the screen and draw nothing.
    if (aim.x > 32 && project(aim.x, aim.y, aim.z, 1, &x, &y)) {
      clip_reset();
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      if (random_weapon_ready(c)) {
        circle_draw(px, py, 5, 150);
        circle_draw(px, py, 9, 153);
        circle_draw(px, py, 15, 159);
      } else {
        circle_draw(px, py, 5, gun_colour);
        circle_draw(px, py, 10, gun_colour);
        // Four diagonal strokes run from the corners of the outer circle to 2 pixels from the
        // middle, leaving the aim point itself open.
        for (int dx = -1; dx <= 1; dx += 2)
          for (int dy = -1; dy <= 1; dy += 2) gl_line(px + 10 * dx, py + 10 * dy, px + 2 * dx, py + 2 * dy, gun_colour, 1);
      }
    }
  } else if (b != 0) {
    gl_line(bx + 2, b, bx + 3, b, gun_colour, 1);
    gl_line(bx - 3, b, bx - 2, b, gun_colour, 1);
    gl_line(bx, b + 2, bx, b + 3, gun_colour, 1);
    gl_line(bx, b - 3, bx, b - 2, gun_colour, 1);
  }
}

void ready_tone(CraftRecord* c, int ready) {
  if (ready == g_guns_ready_last) return;
  // The state is stored before the tone's conditions are tested, so the tone marks a change to
  // ready. Entering aim mode with guns that were already ready stays silent.
  g_guns_ready_last = ready;
  if (ready && object_is_capital_ship(c) && c->gun_aim_mode) sound("BAT29.WAV", nullptr, kReadyToneVolume);
}

// The label of rung p (tens of degrees), null for the horizon's.
void rung_label(int p, char (&out)[16]) {
  if (p == -90) std::snprintf(out, sizeof out, "%s", translate("HUD_PL_UP"));
  else if (p == 90) std::snprintf(out, sizeof out, "%s", translate("HUD_PL_DOWN"));
  else std::snprintf(out, sizeof out, "%d", std::abs(p) > 90 ? 180 - std::abs(p) : std::abs(p));
}

void rungs(const CraftRecord* c, const ScreenPoint& centre) {
  const int gap = 20, bar = g_view_state == kViewCopilot ? 16 : 24;
  const int pitch = c->view_shorts[0];
  const int32_t rc = c->view_ints[2], rs = c->view_ints[3];
  int32_t pc = 0, ps = 0;
  fixed_cos_sin(&pc, &ps, pitch / 4, 15);
  // t is the slant of a bar: its length times the sine to cosine ratio. With bar = 24 and a ratio
  // of one half the inner end moves 12 pixels. A zero cosine gives flat bars instead of a division
  // by zero.
  const int t = pc == 0 ? 0 : static_cast<int>(int64_t{bar} * ps / pc);
  // o is how far the centre lies from the boresight along the ladder's own vertical axis.
  // Subtracting it from each rung cancels that part, so the flight path marker carries the ladder
  // sideways while rung heights stay tied to the boresight. In level flight a marker 30 pixels low
  // gives o = 30, and the rungs move back up by 30.
  const int o = fixed_mul30(centre.y - g_boresight_y, rc) - fixed_mul30(centre.x - boresight_x(), rs);
  const int reach = gap + bar;
  for (int p = -120; p <= 120; p += 10) {
    // One degree is 182 units and 19656 is 108 times 182, so rungs are evenly spaced with 108
    // degrees over twice the focal length. At pitch 0 and focal length 160, p = 10 lies 1820 * 320
    // / 19656 = 29 pixels below the horizon; positive p is below it and dashed.
    const int v = static_cast<int>((int64_t{pitch} + 182 * p) * 2 * focal() / 19656) - o;
    const int dashed = p > 0 ? 1 : 0;
    if (p == 0) {
      ladder_line(gap, v, reach, v, rc, rs, 0);
      ladder_line(-gap, v, -reach, v, rc, rs, 0);
    } else if (std::abs(p) == 90) {
      // At straight up and straight down a single bar without a gap, crossed by an upright stroke,
      // replaces the two halves.
      ladder_line(reach, v, -reach, v, rc, rs, dashed);
      ladder_line(0, v - bar, 0, v + bar, rc, rs, dashed);
    } else {
      // Below the horizon the bars slope towards it; beyond the vertical they slope back.
      const int inner = std::abs(p) < 90 ? v + t : v - t;
      // The end ticks point to the horizon: down for p = -30, up for p = 30. Beyond the vertical
      // the direction reverses, as with the slope.
      const int tick = (std::abs(p) < 90) == (p < 0) ? v + 8 : v - 8;
      ladder_line(gap, inner, reach, v, rc, rs, dashed);
      ladder_line(-gap, inner, -reach, v, rc, rs, dashed);
      ladder_line(reach, v, reach, tick, rc, rs, 0);
      ladder_line(-reach, v, -reach, tick, rc, rs, 0);
    }
    char label[16];
    rung_label(p, label);
    ladder_label(-reach - 16, v, rc, rs, label);
    ladder_label(reach + 16, v, rc, rs, label);
  }
}

// ---- tapes ----

int clamp_to(int v, int low, int high) { return std::clamp(v, low, high); }

// Text clipped off the rows of a readout box: above it when row lies above y, else below.
void text_off_box(const char* s, int x, int row, int y, int flags, int colour) {
  ClipWindow saved;
  clip_save(&saved);
  // The readout box reaches 6 pixels above and below y, so cutting at 7 lets a passing number
  // slide behind the box without touching its frame.
  if (row < y) clip_set(saved.xmin, saved.ymin, saved.xmax, std::min(saved.ymax, y - 7));
  else clip_set(saved.xmin, std::max(saved.ymin, y + 7), saved.xmax, saved.ymax);
  // Near the window's edge the cut can leave no rows at all, and then nothing is drawn.
  if (g_clip_window.ymin <= g_clip_window.ymax) text(s, x, row, flags, colour);
  clip_restore(&saved);
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 over 4000 gives -1,
// not 0. b must be positive.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The bearing of a direction in 16-bit angle units, 0 dead ahead, +-0x8000 behind.
int bearing(const CraftRecord* c, const Vec3& direction) {
  Vec3 d = vec_unrotate(direction, c->placement);
  // Height is dropped and the rest normalised again, so a target far above or below still gets its
  // true sideways angle.
  d.z = 0;
  d = vec_normalize(d);
  int angle = fixed_asin(wrap_mul32(d.y, 2));
  // The arcsine covers only the front half, so directions behind are folded over: 45 degrees right
  // of straight back gives 0x2000, which becomes 0x8000 - 0x2000 = 0x6000, or 135 degrees.
  if (d.x < 0) angle = (angle >= 0 ? 0x8000 : -0x8000) - angle;
  return angle;
}

const char* maneuver_caption(int code) {
  switch (code) {
    case 1: return "FOLLOW";
    case 2: return "YAW CORRECT";
    case 3: return "PITCH CORRECT";
    case 4: return "ROLL ALIGN";
    case 5: return "PITCH ALIGN";
    case 6: return "ROLL LEVEL";
    case 7: return "FIXED ORBIT";
    case 8: return "YAW ALIGN";
    case 9: return "AVOID COLLISION";
    default: return "UNKNOWN";
  }
}

void colon(int x, int y, int colour) {
  disc_fill(x, y - 5, 2, colour);
  disc_fill(x, y + 5, 2, colour);
}

}  // namespace

// ---- helpers ----

void ladder_line(int x0, int y0, int x1, int y1, int32_t c, int32_t s, int dashed) {
  const ScreenPoint& k = g_ladder_centre;
  // Ladder coordinates are turned by the roll about g_ladder_centre. c and s are 2.30 fractions,
  // so c = 1 << 30 with s = 0 leaves the offsets as they are.
  const int ax = k.x + fixed_mul30(x0, c) - fixed_mul30(y0, s), ay = k.y + fixed_mul30(x0, s) + fixed_mul30(y0, c);
  const int bx = k.x + fixed_mul30(x1, c) - fixed_mul30(y1, s), by = k.y + fixed_mul30(x1, s) + fixed_mul30(y1, c);
  const ClipWindow& w = g_clip_window;
  // Lines with both ends past the same edge are dropped early. One that might still cross the
  // window goes on to gl_line.
  if ((ax < w.xmin && bx < w.xmin) || (ax > w.xmax && bx > w.xmax) || (ay < w.ymin && by < w.ymin) ||
      (ay > w.ymax && by > w.ymax))
    return;
  const int colour = hud_colour();
  if (!dashed) {
    gl_line(ax, ay, bx, by, colour, 1);
    return;
  }
  // Dashes in sixteenths of the line, symmetric about its middle, so it looks the same from either
  // end. On a 32 pixel line they cover 0-2, 6-10, 14-18, 22-26 and 30-32.
  static constexpr int kPieces[5][2] = {{0, 1}, {3, 5}, {7, 9}, {11, 13}, {15, 16}};
  for (const auto& piece : kPieces) {
    const int from = piece[0], to = piece[1];
    gl_line(ax + (bx - ax) * from / 16, ay + (by - ay) * from / 16, ax + (bx - ax) * to / 16, ay + (by - ay) * to / 16,
            colour, 1);
  }
}

void ladder_label(int x, int y, int32_t c, int32_t s, const char* label) {
  const int px = g_ladder_centre.x + fixed_mul30(x, c) - fixed_mul30(y, s);
  const int py = g_ladder_centre.y + fixed_mul30(x, s) + fixed_mul30(y, c);
  const ClipWindow& w = g_clip_window;
  // The text is centred on its point, so the 10 pixel margin at the sides lets a label be partly
  // cut instead of vanishing whole.
  if (px < w.xmin - 10 || px > w.xmax + 10 || py < w.ymin || py > w.ymax) return;
  text(label, px, py, kFlagsCentre, hud_colour());
}

void heading_mark(int x, int y, int half_width, int height, int pixels_per_10_degrees, int kind,
                  const Vec3& direction) {
  const CraftRecord* c = g_current_craft;
  if (!c || kind < 0 || kind > 2) return;
  // A bearing of 5460 units, 30 degrees, at 32 pixels per 10 degrees lies 96 pixels from the
  // middle.
  int offset = static_cast<int>(int64_t{bearing(c, direction)} * pixels_per_10_degrees / kDegreeUnits10);
  if (offset < -half_width || offset > half_width) {
    // Marks beyond the tape's end are held there and blink, which tells them from marks that
    // really lie at the edge.
    if (g_slow_blink == 1) return;
    offset = clamp_to(offset, -half_width, half_width);
  }
  const int mx = x + offset, colour = hud_colour();
  switch (kind) {
    case 0:
      gl_line(mx, y, mx - 4, y + 4, colour, 1);
      gl_line(mx, y, mx + 4, y + 4, colour, 1);
      break;
    case 1:
      for (int i = 0; i <= 4; ++i) gl_line(mx - i, y + i, mx + i, y + i, colour, 1);
      break;
    default:
      // The height argument affects this bar alone; the open and filled arrowheads of kinds 0 and
      // 1 have a fixed size.
      gl_fill_rect(mx - 1, y, mx + 1, y + height - 1, colour, 1);
      break;
  }
}

// Returns the weapon's class itself when it suits and 0 when not, so class 0 can never suit. The
// rule depends on where the current craft is, not the target: over a surface a shared ground or
// surface flag is enough, elsewhere a shared space flag is needed and the weapon must not carry
// the ground flag.
int weapon_suits_target(int weapon_class, const SpaceObject* target) {
  if (!weapon_class || !target || !g_class_names || weapon_class < 0 || weapon_class >= g_class_record_count) return 0;
  const int w = g_class_names[weapon_class].type_flags, g = object_type_flags(target);
  const CraftRecord* c = g_current_craft;
  bool suits;
  if (c && region_is_surface(c)) suits = ((w & g) & kRadarFilterGround) || ((w & g) & kRadarFilterSurface);
  else suits = (w & g & kRadarFilterSpace) && !(w & kRadarFilterGround);
  return suits ? weapon_class : 0;
}

int craft_has_loaded_mount() {
  const CraftRecord* c = g_current_craft;
  if (!c || !c->armed || !c->mounts) return 0;
  const int mounts = object_is_capital_ship(c) ? kCapitalShipMounts : kCraftMounts;
  for (int m = 0; m < mounts; ++m)
    if (c->mounts[m].slot != kMountEmpty) return 1;
  return 0;
}

// ---- instruments ----

void draw_pitch_ladder(int x0, int y0, int x1, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c || c->selected_turret) return;
  const int colour = hud_colour();
  // The boresight is the default centre; flight_path_marker replaces it when its marker is
  // visible.
  ScreenPoint centre{boresight_x(), g_boresight_y};
  flight_path_marker(c, colour, &centre);
  ground_chevrons(colour);
  const int ready = craft_gun_salvo_cost(c) != 0 ? 1 : 0;
  gun_sight(c, ready ? colour : kColourWarning);
  ready_tone(c, ready);
  // The marker, chevrons, gun sight and ready tone above serve these craft too; the rungs alone
  // are left out for them.
  if ((!region_is_surface(c) && c->armed) || object_is_capital_ship(c) || object_is_atv(c)) return;
  g_ladder_centre = centre;
  ClipWindow saved;
  clip_save(&saved);
  clip_set(sx(x0), sy(y0), sx(x1), sy(y1));
  rungs(c, centre);
  clip_restore(&saved);
}

void draw_altitude_tape(int x, int y, int half_height) {
  CraftRecord* c = g_current_craft;
  if (!c || !region_is_surface(c)) return;
  y = sy(y);
  const int h = half_height, colour = hud_colour();
  const ClassRecord* cls = c->object_class;
  // The distance from the craft's centre to its underside is a 32nd of the class's close distance,
  // or the radius if the class gives none.
  const int64_t body = cls && cls->ai_close_distance != 0 ? cls->ai_close_distance / 32 : c->radius;
  const Vec3 p = c->position;
  // World units are divided by 9 for display, so a clearance of 90000 reads 10000. Contact with
  // the ground reads 0, not a negative height.
  const int64_t altitude = std::max<int64_t>((int64_t{p.z} - body - ground_height(p.x, p.y, p.z)) / 9, 0);
  char s[24];
  std::snprintf(s, sizeof s, "%ld", static_cast<long>(altitude));
  text(s, x, y, kFlagsCentre, colour);
  gl_rect(x - 16, y - 6, x + 16, y + 6, colour, 1);
  // Tick n stands for n x 1000 units; the tape runs 4 px per tick, rising upwards.
  const int64_t top = floor_div(altitude * 4 + int64_t{h} * 1000, 4000);
  int line_bottom = y;
  for (int64_t n = top;; --n) {
    const int row = static_cast<int>(y - (n * 1000 - altitude) * 4 / 1000);
    if (row > y + h) break;
    if (row < y - h) continue;
    // Ticks below zero altitude become slanted strokes that show the ground, and they do not
    // extend the scale line.
    if (n < 0) {
      gl_line(x + 19, row, x + 21, row + 2, colour, 1);
      continue;
    }
    line_bottom = std::max(line_bottom, row);
    gl_line(x + 19, row, x + 19 + (n % 5 == 0 ? 3 : 1), row, colour, 1);
    // Every tenth tick carries a number in tens of thousands, so tick 20 is labelled 2.
    if (n % 10 == 0) {
      std::snprintf(s, sizeof s, "%ld", static_cast<long>(n / 10));
      text_off_box(s, x + 15, row, y, kDrawFontRight | kDrawFontCentreY, colour);
    }
  }
  gl_line(x + 19, y - h, x + 19, line_bottom, colour, 1);
  ClipWindow saved;
  clip_save(&saved);
  clip_set(saved.xmin, std::max(saved.ymin, y - h), saved.xmax, std::min(saved.ymax, y + h));
  // The clearance is worked out again for a point ahead along the velocity, over the ground found
  // there. The products are taken in 64 bits because velocity times 1500 can exceed 32.
  const Vec3 ahead = vec_add(p, Vec3{static_cast<int32_t>(int64_t{c->velocity.x} * 1500 / 32000),
                                     static_cast<int32_t>(int64_t{c->velocity.y} * 1500 / 32000),
                                     static_cast<int32_t>(int64_t{c->velocity.z} * 1500 / 32000)});
  const int64_t over = int64_t{ahead.z} - body - ground_height(ahead.x, ahead.y, ahead.z);
  const int64_t q = over / 9;
  // The bar sits as far below the readout as the clearance ahead, at 4 pixels per 1000. Clamping
  // in 64 bits first keeps the cast to int in range; the clip window then hides what lies off the
  // tape.
  const int qrow = static_cast<int>(std::clamp<int64_t>(y + 4 * q / 1000, -0x4000, 0x4000));
  gl_fill_rect(x + 20, qrow + 1, x + 23, qrow + 12, colour, 1);
  const int64_t r = (over - predicted_clearance(c)) / 9;
  const int rrow = static_cast<int>(std::clamp<int64_t>(y + 4 * r / 1000, -0x4000, 0x4000));
  gl_line(x + 20, rrow, x + 23, rrow, colour, 1);
  clip_restore(&saved);
}

void draw_speed_tape(int x, int y, int half_height) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  x = sx(x), y = sy(y);
  const int h = half_height, colour = hud_colour();
  const int64_t forward = vec_unrotate(c->velocity, c->placement).x / 1000;
  const int64_t speed = std::clamp<int64_t>(forward, -99999, 99999);
  // A negative or cut-off speed makes the readout blink, because the box prints the absolute value
  // and cannot show either by itself.
  const bool flagged = forward < 0 || speed != forward;
  const bool hidden = flagged && g_slow_blink == 1;
  char s[24];
  if (!hidden) {
    std::snprintf(s, sizeof s, "%ld", static_cast<long>(std::abs(speed)));
    text(s, x, y, kFlagsCentre, colour);
    gl_rect(x - 16, y - 6, x + 16, y + 6, colour, 1);
  }
  gl_line(x - 19, y - h, x - 19, y + h, colour, 1);
  // Tick n stands for n x 100 units, 6 px apart.
  const int64_t top = floor_div(speed * 6 + int64_t{h} * 100, 600);
  for (int64_t n = top;; --n) {
    const int row = static_cast<int>(y - (n * 100 - speed) * 6 / 100);
    if (row > y + h) break;
    if (row < y - h) continue;
    gl_line(x - 19, row, x - 19 + (n % 5 == 0 ? 3 : 1), row, colour, 1);
    if (n % 10 != 0) continue;
    // A label whose rows, 3 to each side, would touch the readout box is skipped, except while the
    // box is in its dark blink and leaves the space free.
    if (row + 3 >= y - 6 && row - 3 <= y + 6 && !hidden) continue;
    std::snprintf(s, sizeof s, "%ld", static_cast<long>(std::abs(n) / 10));
    text(s, x - 15, row, kDrawFontCentreY, colour);
  }
  const int64_t pointer = y - (int64_t{c->throttle} - speed) * 6 / 100;
  // Clamped to the same limits the marker uses, so the marker finds nothing to move and stays
  // steady at the ends instead of blinking.
  const int row = static_cast<int>(std::clamp<int64_t>(pointer, y - h, y + h));
  marker_left_of_vscale(x - 20, row, y - h, y + h, c->speed_match ? "M " : nullptr);
}

void draw_heading_tape(int x, int y, int half_width, int heading) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  x = sx(x), y = sy(y);
  const int w = half_width, colour = hud_colour();
  // Adding 91 units, half a degree, makes the division round to the nearest degree. Negative
  // headings are moved up by a full turn so that the readout runs from 0 to 359.
  int h = heading + 91;
  if (h < 0) h += kTurnUnits;
  const int degrees = static_cast<int>(int64_t{h} * 360 / kTurnUnits);
  char s[kNameLength + 32];
  std::snprintf(s, sizeof s, "%d", degrees);
  text(s, x, y, kDrawFontCentreX, colour);
  SpaceObject* steering = object_next_nav_object(c);
  // The course the craft flies: its AI's only while the autopilot or the AI has the helm (or the
  // craft crosses hyperspace toward it); in DIRECT flight the craft goes where it is steered.
  const bool flown = (c->control_mode & 3) != 0 || c->anomaly;
  if (!c->selected_turret && flown && steering && steering != c) {
    std::snprintf(s, sizeof s, "%s %s", translate("HUD_FPP"), object_name(steering));
    text(s, x, y - 3, kFlagsCentreAbove, colour);
  }
  gl_rect(x - 9, y - 2, x + 9, y + 8, colour, 1);
  gl_line(x - w, y + 10, x + w, y + 10, colour, 1);
  const int count = w / 12, step = degrees % 10;
  // Ten degrees take 32 pixels. At 47 degrees the step is 7, so 50 stands 9 pixels to the right
  // and 40 stands 22 to the left.
  const int right = x + (10 - step) * 32 / 10, left = x - step * 32 / 10;
  ClipWindow saved;
  clip_save(&saved);
  // Each side's numbers are clipped at the edge of the readout box, so they slide under it without
  // running into the heading.
  clip_set(std::max(saved.xmin, x + 9), saved.ymin, std::min(saved.xmax, x + w), saved.ymax);
  for (int k = 0; k < count; ++k) {
    const int value = (degrees / 10 + 1 + k) * 10 % 360;
    std::snprintf(s, sizeof s, "%d", value);
    text(s, right + 32 * k, y, kDrawFontCentreX, colour);
  }
  clip_restore(&saved);
  clip_set(std::max(saved.xmin, x - w), saved.ymin, std::min(saved.xmax, x - 9), saved.ymax);
  for (int k = 0; k < count; ++k) {
    // The second 360 brings negative remainders back into range: at 5 degrees with k = 1 the value
    // is -10, shown as 350.
    const int value = ((degrees / 10 - k) * 10 % 360 + 360) % 360;
    std::snprintf(s, sizeof s, "%d", value);
    text(s, left - 32 * k, y, kDrawFontCentreX, colour);
  }
  clip_restore(&saved);
  for (int k = 0; k <= count; ++k) gl_line(left - 32 * k, y + 8, left - 32 * k, y + 9, colour, 1);
  for (int k = 0; k < count; ++k) gl_line(right + 32 * k, y + 8, right + 32 * k, y + 9, colour, 1);
  const Vec3 from = c->position;
  if (steering && steering != c) heading_mark(x, y + 11, w, 6, 32, 1, vec_sub(object_world_position(steering), from));
  if (c->hud_target) heading_mark(x, y + 11, w, 6, 32, 0, vec_sub(object_world_position(c->hud_target), from));
  WaypointPlan* plan = object_waypoint_plan(c);
  if (!plan) return;
  const int next = plan->progress + 1;
  RegionRecord* region = waypoint_region(plan, next);
  const Vec3 at = waypoint_position(plan, c, next);
  // Bearing and distance are given for a waypoint in the craft's own region; for any other, the
  // region's name takes their place.
  if (region && region == c->region) {
    heading_mark(x, y + 11, w, 6, 32, 2, vec_sub(at, from));
    const Vec3 d = vec_sub(at, from);
    char distance[kDistanceText];
    // The unsigned length is capped before the cast, as a larger one would turn negative.
    format_distance(distance, "R:", static_cast<int32_t>(std::min<uint32_t>(vec_length(d.x, d.y, d.z), 0x7fffffff)));
    std::snprintf(s, sizeof s, "%s", distance);
  } else if (region && region->surface_kind) {
    std::snprintf(s, sizeof s, "%s", region_name(region));
  } else {
    std::snprintf(s, sizeof s, "$(%s)$", name_without_z(region ? region_name(region) : nullptr));
  }
  text(s, x + w, y + 28, kFlagsBottomRight | kDrawFontBackground, colour << 16);
  // Waypoints are numbered from one for the pilot: progress 0 heads for index 1, shown as WP 2.
  std::snprintf(s, sizeof s, "WP %d", plan->progress + 2);
  text(s, x + w, y + 21, kFlagsBottomRight, colour);
}

void draw_weapon_status(int x1, int y1, int x2, int y2, int x3, int y3) {
  CraftRecord* c = g_current_craft;
  if (!c) return;
  x1 = sx(x1), y1 = sy(y1), x2 = sx(x2), y2 = sy(y2), x3 = sx(x3), y3 = sy(y3);
  const int colour = hud_colour();
  if (!c->armed) {
    text("NAV", x1, y1 - 24, kFlagsBottomRight, colour);
    return;
  }
  char s[kNameLength + 16];
  if (craft_has_loaded_mount()) {
    const int item = craft_mount_item(c, 0);
    if (object_is_atv(c)) {
      int same = 0;
      // For an ATV the count covers the hardpoints holding the same item as mount 0.
      for (int k = 0; k < kAtvHardpoints; ++k) same += craft_slot_item(c, k) == item ? 1 : 0;
      std::snprintf(s, sizeof s, "%s X %d", item_name(item), same);
    } else {
      std::snprintf(s, sizeof s, "%s", item_name(item));
    }
    // The name is split by position: the first three characters are the short form, the fourth is
    // skipped and the rest goes to the second place. The rest must be drawn before the next line
    // cuts the string.
    if (std::strlen(s) > 4) text(s + 4, x2, y2, kFlagsBottomRight, colour);
    s[std::min<size_t>(std::strlen(s), 3)] = '\0';
    // A weapon that does not suit the target, or has no target, blinks in the warning colour.
    if (weapon_suits_target(item_class_index(item), c->hud_target)) text(s, x3, y3, kFlagsBottomRight, colour);
    else if (g_blink == 1) text(s, x3, y3, kFlagsBottomRight, kColourWarning);
    switch (c->mounts[0].lock_state) {
      case 0: text(translate("HUD_ML_SCAN"), x1, y1, kFlagsBottomRight, colour); break;
      case 1: text(translate("HUD_ML_TRACK"), x1, y1, kFlagsBottomRight, colour); break;
      case 2:
        if (g_blink == 1) text(translate("HUD_ML_LOCK"), x1, y1, kFlagsBottomRight, kColourLock);
        break;
      case 3: text(translate("HUD_ML_JAM"), x1, y1, kFlagsBottomRight, colour); break;
      default: break;
    }
  } else if (craft_launchers_empty(c, 1, 1)) {
    text(translate("HUD_NO_WEAPONS"), x1, y1, kFlagsBottomRight, colour);
  }
  const bool capital = object_is_capital_ship(c);
  std::snprintf(s, sizeof s, capital ? "IOD$%03d%%" : "LAS$%03d%%", c->gun_selection * 10);
  text(s, x1, y1 - 12, kFlagsBottomRight, colour);
  if (capital && g_player_ship && g_player_ship->ItemCount(kItemPad) >= 1)
    text("PAD", x1 + 48, y1 - 12, kFlagsBottomRight, colour);
  text("TAC", x1, y1 - 24, kFlagsBottomRight, colour);
}

void draw_charge_dots(int x0, int y0, int x1, int y1, int radius) {
  CraftRecord* c = g_current_craft;
  if (!c || (!object_is_capital_ship(c) && c->armed)) return;
  x0 = sx(x0), y0 = sy(y0), x1 = sx(x1), y1 = sy(y1);
  int64_t n = 0;
  if (c->anomaly) {
    // Progress in tenths: 3500 of 10000 ms gives n = 3. A zero duration leaves n at 0 instead of
    // dividing by it.
    if (c->anomaly->duration_ms != 0) n = int64_t{10} * c->anomaly->elapsed_ms / c->anomaly->duration_ms;
  } else if (c->object_class && c->object_class->jump_time_ms != 0) {
    n = int64_t{10} * c->jump_timer / c->object_class->jump_time_ms;
  }
  const int colour = hud_colour();
  const int dx = (x1 - x0) / 9, dy = (y1 - y0) / 9;
  // Ten dots need nine gaps, and half of the leftover pixels go before the first dot to centre the
  // row: a span of 98 gives gaps of 10 and a start 4 pixels in.
  int x = x0 + ((x1 - x0) % 9) / 2, y = y0 + ((y1 - y0) % 9) / 2;
  for (int i = 0; i < 10; ++i, x += dx, y += dy) {
    // Completed tenths are drawn as open rings, so the row of filled dots empties as the jump
    // advances.
    if (i < n) circle_draw(x, y, radius, colour);
    else disc_fill(x, y, radius, colour);
  }
}

void draw_self_destruct() {
  if (g_view_state != kViewCockpit && g_view_state != kViewCopilot && g_view_state != kViewBridge) return;
  CraftRecord* c = g_current_craft;
  const int32_t count = g_self_destruct_ms;
  // With no countdown running, the place goes to the caption of the current maneuver, subject to
  // the tests below.
  if (count <= 0) {
    if (!c || !((c->hud_mode & 1) || (g_lamp_bits & 1)) || !(c->control_mode & 1) || !g_log_file) return;
    text(maneuver_caption(c->maneuver), g_screen_width - 1, 193, kFlagsBottomRight, hud_colour());
    return;
  }
  // A count above the last beep's means a new countdown. The mark returns to the two-minute
  // maximum, so a countdown starting at 60000 beeps at once and then each time more than 1000 ms
  // have passed.
  if (count > g_destruct_beep_ms) g_destruct_beep_ms = kDestructShownMaxMs;
  if (g_destruct_beep_ms - count > 1000) {
    sound("BAT2.WAV", c, kVolumeFromDistance);
    voice(count < 5000 ? "DHV31.WAV" : "DHV15.WAV", 500);
    g_destruct_beep_ms = count;
  }
  const int cx = boresight_x(), cy = g_boresight_y + 5;
  int boxes, colour;
  // In the last ten seconds one frame disappears per second and the colour falls within each
  // second: 7500 gives 8 frames and colour 64 + 9 = 73.
  if (count <= 10000) {
    boxes = count / 1000 + 1;
    colour = 64 + (count % 1000) * 19 / 1000;
  } else {
    // Frames build up during the second before that: 10500 gives 5. From 11000 up the result is
    // zero or negative and the loop draws none.
    boxes = 10 - (count - 10000) / 100;
    colour = 83;
  }
  for (int k = 0; k < boxes; ++k) gl_rect(cx - 100 - 2 * k, cy - 20 - 2 * k, cx + 100 + 2 * k, cy + 20 + 2 * k, colour + k, 1);
  char digits[16];
  if (count >= kDestructShownMaxMs) std::snprintf(digits, sizeof digits, "20000");
  else std::snprintf(digits, sizeof digits, "%01d%02d%02d", count / 60000, (count / 1000) % 60, (count / 10) % 100);
  int x = cx - 37;
  for (int i = 0; i < 5; ++i) {
    gl_seven_segment(x, cy, 10, 18, digits[i] - '0');
    if (i == 0 || i == 2) {
      colon(x + 11, cy, colour);
      x += 22;
    } else {
      x += 15;
    }
  }
}

void draw_velocity_box(int x0, int x1, int y0, int y1) {
  CraftRecord* c = g_current_craft;
  if (!c || !c->velocity_box) return;
  x0 = sx(x0), x1 = sx(x1), y0 = sy(y0), y1 = sy(y1);
  const int colour = hud_colour();
  const int cx = (x0 + x1) / 2, cy = (y0 + y1 - 2) / 2;
  for (int x : {x0, x1}) {
    gl_line(x, y0, x, cy - 1, colour, 1);
    gl_line(x, cy + 1, x, y1 - 2, colour, 1);
  }
  gl_line(x0, y1, cx - 1, y1, colour, 1);
  gl_line(cx + 1, y1, x1, y1, colour, 1);
  // Velocity is measured against the reference velocity, then turned into the craft's axes, so
  // equal velocities put the three velocity pointers at the middle.
  const Vec3 r = vec_unrotate(vec_sub(c->velocity, c->velocity_reference), c->placement);
  const int64_t half_y = cy - y0, half_x = cx - x0;
  // A value equal to its scale reaches the end of the box: a pitch input of 250 out of 500 lies
  // halfway up. The clamp matches the markers' limits, so they do not blink when pegged.
  auto row = [&](int64_t value, int64_t scale) { return static_cast<int>(std::clamp<int64_t>(cy - value * half_y / scale, y0, y1 - 2)); };
  auto col = [&](int64_t value, int64_t scale) { return static_cast<int>(std::clamp<int64_t>(cx + value * half_x / scale, x0, x1)); };
  // On each of the three scales, the pointer outside the box shows the pilot's input and the one
  // inside shows the velocity.
  marker_right_of_vscale(x1 + 1, row(c->pitch_input, 500), y0, y1 - 2);
  marker_left_of_vscale(x1 - 1, row(r.z, 450000), y0, y1 - 2, nullptr);
  marker_right_of_vscale(x0 + 1, row(r.x, 100000), y0, y1 - 2);
  marker_left_of_vscale(x0 - 1, row(c->throttle_input, 500), y0, y1 - 2, nullptr);
  marker_above_hscale(col(r.y, 640000), y1 - 1, x0, x1);
  marker_below_hscale(col(c->roll_input, 500), y1 + 1, x0, x1);
}

// Clears the state kept between frames; the sound hook is left in place.
void instruments_reset() {
  g_ladder_centre = ScreenPoint{};
  g_ground_warning = 0;
  g_ground_voice_ms = 0;
  g_guns_ready_last = 0;
  g_destruct_beep_ms = 0;
}

// Passing null brings back normal playback.
void instruments_set_sound_hook(InstrumentSoundHook hook) { g_sound_hook = hook; }
