// The end of every flight frame: the display of the current view drawn over the scene, then
// the frame put on the screen behind the view's cockpit art, whose colour-0 pixels are its
// windows. Views without a display of their own get a caption and a heading line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "menus/menus.h"
#include "render/bitmap.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "ship/setupcfg.h"
#include "shell/language.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/objects.h"
#include "world/names.h"
#include "world/regions.h"

// draw_cockpit builds the display part of a frame: it resets the HUD shift and clip, then
// g_view_state selects a display routine or the plain caption. cockpit_present finishes the frame,
// choosing between a change of art, the whole frame under the art, and only the see-through spans.
// That choice rests on g_cockpit_type, the art wanted, and g_cockpit_art, the type last set up; a
// mismatch triggers a reload once the palette is not faded. g_cockpit_art_image owns the fitted
// bitmap between changes, and g_cockpit_redraw counts frames that must be shown whole.
int g_view_state = 0;
int g_hud_hidden = 0;
int g_cockpit_art = -1;
Bitmap* g_cockpit_art_image = nullptr;
int g_cockpit_redraw = 0;
int g_view_rect[4] = {};
int g_hud_shift_x = 0;
int g_hud_shift_y = 0;

// Indexed by cockpit type; null means the type has no art, and only 0, 1, 11, 12 and 16 name a
// file.
const char* const g_cockpit_art_names[kCockpitTypes] = {
    "intfwdn.pcx", "intrearn.pcx", nullptr, nullptr, nullptr, nullptr,       nullptr,
    nullptr,       nullptr,        nullptr, nullptr, "dhturret.pcx", "shfwdn.pcx", nullptr,
    nullptr,       nullptr,        "atvfwdn.pcx", nullptr, nullptr, nullptr, nullptr};

// Only the record of the type is dropped. The bitmap stays until change_art replaces it on a later
// cockpit_present.
void gfx_forget_cockpit_art() { g_cockpit_art = -1; }

void cockpit_art_free() {
  if (g_cockpit_art_image) bitmap_free(g_cockpit_art_image);
  g_cockpit_art_image = nullptr;
}

// Corners are inclusive. The arguments and g_view_rect run x0, x1, y0, y1, but clip_set takes x0,
// y0, x1, y1.
void set_view_rect(int x0, int x1, int y0, int y1) {
  g_view_rect[0] = x0, g_view_rect[1] = x1, g_view_rect[2] = y0, g_view_rect[3] = y1;
  clip_set(x0, y0, x1, y1);
}

// The box is measured from the longest text the field can hold and has inclusive corners: 40
// pixels wide at x 100, it spans 100..139, centred 80..119, right-aligned 60..99.
LayoutRect layout_text_box(const LayoutText& text) {
  constexpr int kFont = 0;
  const int width = drawfont_width(text.longest, kFont), height = drawfont_face(kFont).height;
  int x = text.x, y = text.y;
  if (text.flags & kDrawFontCentreX)
    x -= width / 2;
  else if (text.flags & kDrawFontRight)
    x -= width;
  if (text.flags & kDrawFontCentreY)
    y -= height / 2;
  else if (text.flags & kDrawFontBottom)
    y -= height;
  return {x, y, x + width - 1, y + height - 1};
}

int scale_x(int x) { return fixed_muldiv(x, g_screen_width, kScreenWidth); }
int scale_y(int y) { return fixed_muldiv(y, g_screen_height, kScreenHeight); }

namespace {

constexpr int kNoArtType = 9;
constexpr int kCaptionColour = 15;
constexpr int kCaptionFont = 0;

const char* art_name(int type) { return type >= 0 && type < kCockpitTypes ? g_cockpit_art_names[type] : nullptr; }

}  // namespace

// Art that cannot be loaded counts as none; each name is reported once.
Bitmap* cockpit_load_art(const char* name) {
  // Remembers just the last missing name, compared by address, so repeats stay silent until
  // another name fails.
  static const char* reported = nullptr;
  Bitmap* art = texture_load(name, 0);
  if (!art) {
    if (reported != name)
      if (FILE* log = gfx_debug_log(1)) std::fprintf(log, "cockpit art %s missing\n", name);
    reported = name;
    return nullptr;
  }
  Bitmap* fitted = gl_resample_image(g_screen_width, g_screen_height, art);
  if (!fitted) bitmap_free(art);
  return fitted;
}

namespace {

void change_art() {
  cockpit_art_free();
  if (const char* name = art_name(g_cockpit_type)) {
    g_cockpit_art_image = cockpit_load_art(name);
    gl_put_image(g_cockpit_art_image);
  }
  // Runs even without art, so that spans built for the previous cockpit do not stay in force.
  gl_build_see_through_spans(g_cockpit_art_image);
  gl_present();
  // Recorded even when the load failed; otherwise every frame would search for the file again and
  // end here.
  g_cockpit_art = g_cockpit_type;
}

// The art over the frame and the whole frame presented, when the view has art of its own.
bool present_whole_with_art() {
  // On true the art is laid over the frame but not yet shown: the caller must still call
  // gl_present.
  if (!g_cockpit_art_image || g_cockpit_type == kViewBridge) return false;
  gl_overlay_image(g_cockpit_art_image);
  return true;
}

// Appends to the caption, cut at its end.
template <class... Args>
void append(char (&caption)[kCaptionLength], const char* format, Args... args) {
  // A full caption leaves one byte, which takes the terminator, so further appends change nothing.
  const size_t used = std::strlen(caption);
  std::snprintf(caption + used, sizeof caption - used, format, args...);
}

const char* external_caption_start() {
  switch (g_external_view) {
    case kExternalLocked: return translate("COCKPIT_VIEW_LOCKED");
    case kExternalFloating: return translate("COCKPIT_VIEW_FLOATING");
    case kExternalStatic: return translate("COCKPIT_VIEW_STATIC");
    case kExternalSpectator: return "SPECTATOR VIEW";
    case kExternalTactical: return translate("COCKPIT_VIEW_TACTICAL");
    case kExternalInverseTactical: return translate("COCKPIT_VIEW_ITACTICAL");
    default: return "";
  }
}

// This also advances the message queues, phases and display times included, so a second call in
// one frame would run messages down too fast.
void draw_comms(int top) { commlink_draw(0, g_screen_width - 1, top, g_screen_height - 1); }

}  // namespace

void cockpit_present() {
  // Type 9 has no art. The former type is not kept here, so leaving the full view needs it set
  // again elsewhere.
  if (g_hud_hidden) g_cockpit_type = kNoArtType;
  if (g_cockpit_art != g_cockpit_type && !g_palette_faded) {
    change_art();
    return;
  }
  // The hovered craft's status panel comes and goes within the frame, outside the chain.
  if (g_menu_chain || g_panel_menu) {
    // Menus are drawn after the art so that they lie on top of it; without art they go into the
    // frame and the normal path below presents them.
    if (present_whole_with_art()) {
      update_menus();
      gl_present();
      return;
    }
    update_menus();
  }
  // A count of 2 gives two whole frames, then see-through ones. Menu frames over art return
  // earlier and do not use it up.
  if (g_cockpit_redraw > 0) {
    --g_cockpit_redraw;
    if (present_whole_with_art()) {
      gl_present();
      return;
    }
  }
  if (!gl_present_see_through()) return;
  palette_fade_in();
}

void cockpit_build_caption(char (&caption)[kCaptionLength]) {
  caption[0] = '\0';
  const char* craft = g_current_craft ? object_name(g_current_craft) : "";
  switch (g_view_state) {
    case 2: case 7: case 14: case 18:
      append(caption, "%s: %s", translate("COCKPIT_LEFT_VIEW"), craft);
      return;
    case 3: case 8: case 15: case 19:
      append(caption, "%s: %s", translate("COCKPIT_RIGHT_VIEW"), craft);
      return;
    case 6: case 13: case 17:
      append(caption, "%s: %s", translate("COCKPIT_REAR_VIEW"), craft);
      return;
    case kViewExternal: break;
    default: return;
  }
  append(caption, "%s", external_caption_start());
  SpaceObject* viewed = g_view_object;
  if (!viewed) return;
  append(caption, " %s %s", translate("COCKPIT_VIEW_OF"), object_name(viewed));
  // Guards the cast below, which is valid only for dynamic objects.
  if (!object_is_dynamic(viewed)) return;
  SpaceObject* steering = object_next_nav_object(static_cast<DynamicObject*>(viewed));
  if (steering && steering != viewed) append(caption, "(%s %s)", translate("COCKPIT_VIEW_TARGET"), object_name(steering));
}

// Column 0 of the matrix is the nose, with 1.0 as 1 << 30. Its z gives the pitch; x and y divided
// by the pitch's cosine give the cosine and sine of the heading. A full circle is 65536.
int cockpit_heading(const Matrix34& m) {
  // A nose at or past straight up doubles beyond 32 bits: the sine saturates there.
  const int32_t t = fixed_asin(static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{m.m[2][0]}, -INT32_MAX, INT32_MAX)));
  int32_t c = 0, s = 0;
  fixed_cos_sin(&c, &s, t, 30);
  if (c == 0) return 0;  // straight up or down: no heading to read
  constexpr int64_t kLimit = (int64_t{1} << 30) - 1;
  // Division can push the sine slightly past 1.0; the limit keeps its double within 32 bits.
  const int64_t a = std::clamp<int64_t>((int64_t{m.m[1][0]} << 30) / c, -kLimit, kLimit);
  const int64_t b = (int64_t{m.m[0][0]} << 30) / c;
  int32_t h = fixed_asin(static_cast<int32_t>(2 * a));
  // The arcsine covers only a half circle, so a negative cosine mirrors the angle: 0x1000 (22.5
  // degrees) becomes 0x7000 (157.5).
  if (b < 0) h = 0x8000 - h;
  h += 91;  // half a degree: the next step rounds to the nearest degree
  // The mask wraps negative angles: -16384 + 91 becomes 49243, which gives 270.
  int heading = ((h & 0xFFFF) * 360) >> 16;
  if (heading >= 360) heading -= 360;
  return heading;
}

// The viewed object must not be null; its region may be, which leaves the name empty and drops the
// altitude.
void cockpit_heading_line(char (&line)[kCaptionLength], const SpaceObject* viewed) {
  line[0] = '\0';
  const RegionRecord* region = viewed->region;
  append(line, "%s: %03d %s:%s", translate("HEADING"), cockpit_heading(viewed->placement), translate("REGION"),
         region ? region_name(region) : "");
  if (region && region->surface_kind)
    append(line, " %s: %d MSL", translate("ALTITUDE"), static_cast<int>(viewed->position.z));
}

void draw_cockpit(RegionRecord* region, const Matrix34& camera, int) {
  g_hud_shift_x = g_hud_shift_y = 0;
  set_view_rect(0, g_screen_width - 1, 0, g_screen_height - 1);
  switch (g_view_state) {
    case kViewCockpit: draw_interceptor_cockpit(camera); return;
    case kViewCopilot: draw_interceptor_rear_view(camera); return;
    case kViewBridge: draw_bridge(camera, region); return;
    case kViewTurret: draw_turret_view(camera); return;
    case kViewShuttle: draw_shuttle_cockpit(camera); return;
    case kViewAtv: draw_atv_cockpit(camera); return;
    default: break;
  }
  if (gfx_debug_log(2) && !g_hud_hidden && g_settings[kSettingSounds] != 0) sound_debug_overlay();
  char caption[kCaptionLength];
  cockpit_build_caption(caption);
  if (caption[0]) {
    drawfont_text(caption, 0, 0, 0, kCaptionFont, kCaptionColour);
    if (g_view_object) {
      char line[kCaptionLength];
      cockpit_heading_line(line, g_view_object);
      drawfont_text(line, 0, 8, 0, kCaptionFont, kCaptionColour);
    }
  }
  draw_comms(g_screen_height - kCommsTopFromBottom);
}

void draw_turret_view(const Matrix34& camera) {
  clip_reset();
  cockpit_click();
  set_view_rect(0, g_screen_width - 1, 0, g_screen_height - 1);
  CraftRecord* craft = g_current_craft;
  const int turret = craft ? craft->selected_turret : 0;
  // Turret numbers start at 1, with 0 for none: turret 2 is turrets[1]. Without a valid one, the
  // lamps and messages are still drawn.
  if (craft && craft->object_class && craft->turrets && turret >= 1 && turret <= craft->object_class->turret_count)
    draw_turret_hud(camera, &craft->turrets[turret - 1]);
  clip_reset();
  draw_cockpit_lamps(kTurretLamps);
  draw_comms(g_screen_height - kCommsTopFromBottom);
}
