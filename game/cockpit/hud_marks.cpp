// The HUD's small shared marks: the gauge pointers of the tapes and scales, the system lamps
// in their condition colours and the damage schematic of the interceptor's forward views.
#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "host/crt.h"
#include "ship/playership.h"
#include "shell/mainloop.h"
#include "world/craft.h"

namespace {

// Clamps the pointer's moving coordinate: false when a pegged pointer is in its dark blink.
bool pointer_shown(int* moving, int low, int high) {
  // The value from before the clamp tells a pegged pointer from a free one. A coordinate exactly
  // on low or high is left unchanged, so it counts as free and does not blink.
  const int before = *moving;
  clamp_int(moving, low, high);
  return *moving == before || g_blink != 1;
}

void lamp(int x, int y, const uint32_t* bitmap, int colour) { gl_bitmap32(2 * x, 2 * y, colour, bitmap, 1); }

}  // namespace

void marker_above_hscale(int x, int y, int min, int max) {
  if (!pointer_shown(&x, min, max)) return;
  // Three rows one, three and five pixels wide stack upwards from y, so the tip at (x, y) points
  // down at the scale.
  for (int i = 0; i <= 2; ++i) gl_line(x - i, y - i, x + i, y - i, hud_colour(), 1);
}

void marker_below_hscale(int x, int y, int min, int max) {
  if (!pointer_shown(&x, min, max)) return;
  for (int i = 0; i <= 2; ++i) gl_line(x - i, y + i, x + i, y + i, hud_colour(), 1);
}

void marker_right_of_vscale(int x, int y, int min, int max) {
  if (!pointer_shown(&y, min, max)) return;
  const int c = hud_colour();
  gl_line(x, y, x + 1, y, c, 1);
  gl_line(x + 1, y - 1, x + 1, y + 1, c, 1);
  gl_line(x + 2, y - 2, x + 2, y + 2, c, 1);
}

void marker_left_of_vscale(int x, int y, int min, int max, const char* label) {
  if (!pointer_shown(&y, min, max)) return;
  const int c = hud_colour();
  gl_line(x - 1, y, x, y, c, 1);
  gl_line(x - 1, y - 1, x - 1, y + 1, c, 1);
  gl_line(x - 2, y - 2, x - 2, y + 2, c, 1);
  if (label)
    drawfont_text(label, x, y, kDrawFontBackground | kDrawFontRight | kDrawFontCentreY, 0, (c & 0xff) << 16);
}

// Conditions of 90 and up give 64, and 6 to 89 give 95. Below 6 the result alternates between 64
// and 79 with the slow blink, so callers must ask again each frame.
int condition_colour(int condition) {
  if (condition >= 90) return 64;
  if (condition >= 6) return 95;
  return g_slow_blink == 1 ? 64 : 79;
}

// list[0] holds the number of entries and the system numbers follow it. A system under repair
// decides the colour at once, whatever the others' condition; otherwise the worst condition does.
// Conditions 95, 40 and 80 give 40, hence colour 95. An empty list keeps lowest at 100.
void system_group_lamp(int x, int y, const uint32_t* bitmap, const int* list) {
  if (!g_player_ship || !list) return;
  int lowest = 100;
  for (int i = 1; i <= list[0]; ++i) {
    const int system = list[i];
    if (system < 0 || system >= kShipSystems) continue;
    const ShipSystem& s = g_player_ship->systems[system];
    if (s.Status() == kSystemUnderRepair) {
      lamp(x, y, bitmap, 1);
      return;
    }
    if (s.Condition() < lowest) lowest = s.Condition();
  }
  lamp(x, y, bitmap, condition_colour(lowest));
}

void interceptor_system_lamp(int x, int y, const uint32_t* bitmap, int system) {
  const InterceptorRecord* r = craft_interceptor_record(g_current_craft);
  if (!r || system < 0 || system >= kInterceptorSystems) return;
  lamp(x, y, bitmap, condition_colour(r->systems[system].Condition()));
}

void shuttle_system_lamp(int x, int y, const uint32_t* bitmap, int system) {
  const ShuttleRecord* r = craft_shuttle_record(g_current_craft);
  if (!r || system < 0 || system >= kShuttleSystems) return;
  lamp(x, y, bitmap, condition_colour(r->systems[system].Condition()));
}

void damage_dots(int x, int y, const DamageDotRecord& record, int integrity) {
  int colour = 64;
  if (integrity != 0) {
    const InterceptorRecord* r = craft_interceptor_record(g_current_craft);
    int c = r && record.system >= 0 && record.system < kInterceptorSystems ? r->systems[record.system].Condition() : 100;
    // Below 90 integrity the reading is disturbed by a random amount on every call, so the dots
    // flicker. Integrity 50 gives a modulus of 50 / 4 + 1 = 13, a shift of 0 to 12 either way. The
    // clamp keeps the result a valid condition.
    if (integrity < 90) {
      const int random = crt_rand();
      const int d = random % ((100 - integrity) / 4 + 1);
      c += random & 1 ? d : -d;
      clamp_int(&c, 0, 100);
    }
    colour = condition_colour(c);
  }
  const int view = g_view_state == kViewCopilot ? 1 : 0;
  // The cap of 2 holds whatever count the record gives.
  for (int i = 0; i < record.count && i < 2; ++i) {
    const int dx = x + scale_x(record.dots[view][i].x), dy = y + scale_y(record.dots[view][i].y);
    gl_fill_rect(dx, dy, dx + 1, dy + 1, colour, 1);
  }
}

void interceptor_damage_schematic(int x, int y, int integrity) {
  for (const DamageDotRecord& record : kDamageDots) damage_dots(x, y, record, integrity);
  const CraftRecord* craft = g_current_craft;
  const int s = craft ? craft->shield : 0, m = craft ? craft->shield_max : 0;
  // An empty shield gives 64 and a weak one 4. From 25 up, the range to the maximum spreads over
  // 96 to 101: with a maximum of 100, 25 gives 96, 62 gives 98 and 100 gives 101. Testing m > 25
  // first keeps the divisor above zero.
  const int colour = s == 0 ? 64 : s >= 25 && m > 25 ? 96 + (s - 25) * 5 / (m - 25) : 4;
  const int view = g_view_state == kViewCopilot ? 1 : 0;
  // The bars come from their own layout table and do not move with x and y, unlike the dots.
  for (const LayoutRect& bar : kSchematicShieldBars[view])
    gl_fill_rect(scale_x(bar.x0), scale_y(bar.y0), scale_x(bar.x1), scale_y(bar.y1), colour, 1);
}
