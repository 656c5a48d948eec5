// Interim answers of the world to sound until the space objects, craft records and views
// exist: no objects or craft, the cockpit view unless the external camera is on. The settings
// come from the settings words, the overlay's text from the built-in font, the width from the
// frame buffer.
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "render/renderer.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"

namespace {
void object_position(const SpaceObject*, int32_t out[3]) { out[0] = out[1] = out[2] = 0; }
SpaceObject* craft_slot_object(int) { return nullptr; }
int craft_state(const CraftRecord*, SoundCraftState*) { return 0; }
const CraftRecord* current_craft() { return nullptr; }
int view_state() { return 0; }
int external_camera() { return g_external_camera; }
int view_region_set() { return 0; }
int settings_word(int n) { return n >= 0 && n < kSettingsWords ? g_settings[n] : 0; }
void draw_text(const char* text, int x, int y, int flags, int font, int colour) {
  drawfont_text(text, x, y, flags, font, colour);
}
int screen_width() { return g_screen_width; }
}  // namespace

const SoundWorld g_sound_world_default = {
    object_position, craft_slot_object, craft_state,  current_craft, view_state,
    external_camera, view_region_set,   settings_word, draw_text,    screen_width,
};
