// The head-up flight instruments the cockpit layouts and the bridge draw over the scene: the
// centre display (flight path marker, ground chevrons, pipper, rolled pitch ladder), the
// altitude, speed and heading tapes, the weapon block, the jump gauge, the self-destruct
// countdown and the relative-velocity box. Positions are design-grid pixels; each instrument
// adds the layout's HUD shift itself (the altitude tape only to y).
#pragma once
#include <cstdint>

#include "raster/fixmath.h"

struct CraftRecord;
struct Route;
struct SpaceObject;

struct ScreenPoint {
  int x = 0, y = 0;
};
// The point the ladder turns about: the flight path marker, else the boresight.
extern ScreenPoint g_ladder_centre;
// ms until the ground-warning voice may sound again.
extern int32_t g_ground_voice_ms;
// The guns' readiness in the last drawn frame.
extern int g_guns_ready_last;
// The self-destruct count at the last beep.
extern int32_t g_destruct_beep_ms;

void draw_pitch_ladder(int x0, int y0, int x1, int y1);
void draw_altitude_tape(int x, int y, int half_height);
void draw_speed_tape(int x, int y, int half_height);
void draw_heading_tape(int x, int y, int half_width, int heading);
void draw_weapon_status(int x1, int y1, int x2, int y2, int x3, int y3);
void draw_charge_dots(int x0, int y0, int x1, int y1, int radius);
void draw_self_destruct();
void draw_velocity_box(int x0, int x1, int y0, int y1);

// A line and a text in the ladder's rolled frame (c, s the roll's cosine and sine in 2.30).
void ladder_line(int x0, int y0, int x1, int y1, int32_t c, int32_t s, int dashed);
void ladder_label(int x, int y, int32_t c, int32_t s, const char* text);
// A compass mark below the heading tape for a world direction: kind 0 the target's V, 1 the
// steering object's triangle, 2 the waypoint's bar; pinned and blinking beyond the half width.
void heading_mark(int x, int y, int half_width, int height, int pixels_per_10_degrees, int kind,
                  const Vec3& direction);
// The weapon class when it suits the target's place and kind, else 0.
int weapon_suits_target(int weapon_class, const SpaceObject* target);
// 1 when the craft is armed and one of its mounts holds a launcher slot.
int craft_has_loaded_mount();

// Every instrument state back to start-up (the ground warning included).
void instruments_reset();
// Who hears the instruments' tones and voices instead of the sound system (tests); null for the
// sound system.
using InstrumentSoundHook = void (*)(const char* name, int voice);
void instruments_set_sound_hook(InstrumentSoundHook hook);

// ---- the waypoint page's cached route ----

struct JumpRouteCache {
  Route* route = nullptr;
  SpaceObject* craft = nullptr;  // the craft it was found for
  int from_region = -1;
  int to_region = -1;
};
extern JumpRouteCache g_jump_route;
// Releases the cached route and forgets its craft and region keys.
void waypoint_route_reset();
