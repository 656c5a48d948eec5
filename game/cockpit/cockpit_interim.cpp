// Interim cockpit services until the cockpit and HUD are in: no art and no HUD over the scene
// (only the clock), no message window (a posted message goes to the debug log and the post
// hook, an interceptor pilot's radio call to the debug log), no targets, no launch list, no
// radar contacts to move or recolour.
#include "cockpit.h"

#include <algorithm>
#include <cstdio>

#include "gfx/framebuffer.h"
#include "gfx/gfx_links.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "render/renderer.h"
#include "shell/mainloop.h"
#include "ship/datetext.h"
#include "i32/console.h"

int g_pending_question = 0;
int g_view_state = 0;
int g_hud_hidden = 0;
int g_cockpit_art = -1;

void gfx_forget_cockpit_art() { g_cockpit_art = -1; }

void draw_cockpit(RegionRecord*, const Matrix34&, int) {
  constexpr int kFont = 1, kColourText = 15, kMargin = 8;
  char text[48];
  const int seconds = (kMinuteMs - std::clamp(g_minute_ms, 0, kMinuteMs)) / 1000;
  std::snprintf(text, sizeof text, "%s:%02d", date_time_text(static_cast<uint32_t>(g_game_minutes)),
                std::min(seconds, 59));
  drawfont_text(text, g_screen_width - kMargin, kMargin, kDrawFontRight, kFont, kColourText);
}

void cockpit_present() {
  gl_present();
  if (g_palette_faded) palette_fade_in();
}

namespace {
CommlinkPostHook g_post_hook = nullptr;

const char* voice_or_dash(const char* const* voices, int i) { return voices && voices[i] ? voices[i] : "-"; }
}  // namespace

void commlink_init(int) {}

void commlink_post(int person, const char* text, const char* const* voices, int duration, int colour,
                   int type) {
  if (FILE* log = gfx_debug_log(1))
    i_fprintf(log, "commlink %d: %s [%s %s] %d ms, colour %d, type %d\n", person, text ? text : "",
              voice_or_dash(voices, 0), voice_or_dash(voices, 1), duration, colour, type);
  if (g_post_hook) g_post_hook(person, text, voices, duration, colour, type);
}

int commlink_draw(int, int, int, int) { return 0; }
void commlink_flush() { g_pending_question = 0; }
void commlink_set_post_hook(CommlinkPostHook hook) { g_post_hook = hook; }

void target_in_view() {}
void target_nearest_hostile(int) {}
void select_launch_item(int) {}

SpaceObject* g_tracked_object = nullptr;

int g_radar_count = 0;
void radar_contact_move(int, const Vec3&) {}
void radar_recolour_contact(SpaceObject*) {}

void pilot_radio_message(int craft_slot, const char* text) {
  constexpr int kFirstInterceptor = 1;
  constexpr int kLastInterceptor = 4;
  if (craft_slot < kFirstInterceptor || craft_slot > kLastInterceptor) return;
  if (FILE* log = gfx_debug_log(1)) i_fprintf(log, "radio IC-%d: %s\n", craft_slot, text ? text : "");
}
