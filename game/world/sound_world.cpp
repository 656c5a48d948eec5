// The answers of the world to sound: object positions and the own craft, the view from the
// renderer's answers, the settings words, the overlay's text and the screen width.
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "render/renderer.h"
#include "ship/setupcfg.h"
#include "sound/dhsound.h"
#include "world/craft.h"
#include "world/objects.h"

namespace {

// Column 3 of each placement row holds the translation, so out receives x, y and z in row order.
void object_position(const SpaceObject* o, int32_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = o->placement.m[i][3];
}

// The result points into g_craft itself; a slot below 0 or from kCraftSlots up gives null instead
// of an address outside the array.
SpaceObject* craft_slot_object(int slot) { return slot >= 0 && slot < kCraftSlots ? &g_craft[slot] : nullptr; }

// Builds the answer in a local and copies it to out at the end. The craft is dereferenced at once,
// so c must not be null.
int craft_state(const CraftRecord* c, SoundCraftState* out) {
  SoundCraftState s;
  s.object = const_cast<CraftRecord*>(c);
  s.slot = c->craft_slot;
  s.is_atv = object_is_atv(c) ? 1 : 0;
  // Only bit 0 of forward_thrust counts, but any nonzero retro_thrust does: forward 2 with retro 0
  // gives 0, forward 3 gives 1.
  s.thrust_key = (c->forward_thrust & 1) || c->retro_thrust ? 1 : 0;
  s.beam_shown = c->object_flags & kObjectBeamShown ? 1 : 0;
  s.drive_engaged = c->drive_engaged;
  // A craft without a region reports kind 0, which the next line turns into on_surface 0.
  s.surface_kind = c->region ? c->region->surface_kind : 0;
  s.on_surface = s.surface_kind != 0 ? 1 : 0;
  s.held = c->anomaly ? 1 : 0;
  s.position = {c->position.x, c->position.y, c->position.z};
  s.velocity = {c->velocity.x, c->velocity.y, c->velocity.z};
  *out = s;
  return 1;
}

const CraftRecord* current_craft() { return g_current_craft; }
int settings_word(int n) { return n >= 0 && n < kSettingsWords ? g_settings[n] : 0; }
void draw_text(const char* text, int x, int y, int flags, int font, int colour) {
  drawfont_text(text, x, y, flags, font, colour);
}
int screen_width() { return g_screen_width; }

}  // namespace

// Entries are matched by position, so their order must follow the members of SoundWorld.
const SoundWorld g_sound_world_default = {
    object_position,   craft_slot_object,  craft_state,   current_craft, view_state_now,
    external_camera_on, remote_region_shown, settings_word, draw_text,     screen_width,
};
