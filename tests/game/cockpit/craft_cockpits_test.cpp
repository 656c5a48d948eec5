// The small craft's seats: the panel lamps in both blink phases, the flight mode text, the
// readouts' colour bands, the layouts' view windows, shifts and full-view screens, and every
// seat drawing only through the windows of its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <span>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "tests/game/world/transit_fixture.h"
#include "tests/tools/starter_cockpit_art.h"
#include "tools/build_steps.h"
#include "tools/screen_art.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "terrain/terrain.h"
#include "world/regions.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCleared = 254;  // a colour no display draws
constexpr int kTouched[] = {kCraftCapitalShip, kInterceptorFirst, kShuttleFirst, kAtvFirst};

using Pixels = std::vector<uint8_t>;
Pixels grab(const LayoutRect& r) {
  Pixels p;
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) p.push_back(g_screen_rows[y][x]);
  return p;
}
int count(const LayoutRect& r, int colour) {
  int n = 0;
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) n += g_screen_rows[y][x] == colour;
  return n;
}
bool untouched(const LayoutRect& r) { return count(r, kCleared) == (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1); }

class CraftCockpits : public StarterRegions {
 public:
  using StarterRegions::ship_craft_;

 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    for (int i = 0; i < 4; ++i) kept_[i] = g_craft[kTouched[i]];
    kept_interceptor_ = g_player_ship->interceptors[0];
    kept_shuttle_ = g_player_ship->shuttles[0];
    kept_atv_ = g_player_ship->atvs[0];
    gl_open();
    gl_clear(kCleared);
    clip_reset();
    g_blink = g_slow_blink = 0;
    g_hud_hidden = 0;
    g_external_camera = 0;
    g_self_destruct_ms = 0;
    g_joystick.mode_a = -1;
    g_view_state = kViewCockpit;
    g_tracked_object = nullptr;
    g_box_colour = 0;
    instruments_reset();
    commlink_flush();
    matrix_identity(&camera_);
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) g_craft[kTouched[i]] = kept_[i];
    g_player_ship->interceptors[0] = kept_interceptor_;
    g_player_ship->shuttles[0] = kept_shuttle_;
    g_player_ship->atvs[0] = kept_atv_;
    g_current_craft = nullptr;
    g_hud_hidden = 0;
    g_view_state = kViewCockpit;
    g_joystick.mode_a = -1;
    commlink_flush();
    StarterRegions::TearDown();
  }

 public:
  // Own craft slot n as the current craft, of its kind, in space, with full energy and shields.
  CraftRecord* craft(int slot) {
    CraftRecord* c = &g_craft[slot];
    c->craft_slot = static_cast<int16_t>(slot);
    c->kind_capital_ship = slot == kCraftCapitalShip;
    c->kind_interceptor = slot == kInterceptorFirst;
    c->kind_shuttle = slot == kShuttleFirst;
    c->kind_atv = slot == kAtvFirst;
    c->region = earth_;
    c->hud_style_775 = 3;
    c->drive_engaged = 1;
    c->energy_pool = 32767;
    c->weapon_energy = 30000;
    c->shield = c->shield_max = c->shield_setting = 1000;
    c->armour = c->armour_max = 500;
    c->hud_target = nullptr;
    c->tow = nullptr;
    c->warn_shots = c->warn_aimed = c->warn_locks = 0;
    c->object_flags = 0;
    g_current_craft = c;
    return c;
  }
  InterceptorRecord& ic() { return g_player_ship->interceptors[0]; }
  void interceptor_systems(int condition) {
    for (ShipSystem& s : ic().systems) s.condition = static_cast<int8_t>(condition);
  }
  static void phases(int slow, int fast) { g_slow_blink = slow, g_blink = fast; }

  CraftRecord kept_[4];
  InterceptorRecord kept_interceptor_;
  ShuttleRecord kept_shuttle_;
  AtvRecord kept_atv_;
  Matrix34 camera_;
};

// Each lamp against its condition, in both phases of the blink it follows.
TEST_F(CraftCockpits, LampsLightByTheirConditionsInBothBlinkPhases) {
  struct Case {
    const char* what;
    int slot;
    CockpitLamp lamp;
    std::function<void(CraftCockpits&, CraftRecord*)> set;
    int slow0, slow1;  // colour with g_slow_blink 0 and 1 (fast blink lit)
    int fast0;         // colour with g_blink 0 and the slow phase 0
  };
  const Case cases[] = {
      {"TRK", kInterceptorFirst, CockpitLamp::kTrack, [](auto&, CraftRecord* c) { c->warn_shots = 1; }, 79, 79, 79},
      {"TRK off", kInterceptorFirst, CockpitLamp::kTrack, [](auto&, CraftRecord*) {}, 71, 71, 71},
      {"LCK", kInterceptorFirst, CockpitLamp::kLock, [](auto&, CraftRecord* c) { c->warn_aimed = 2; }, 79, 71, 79},
      {"LNH", kInterceptorFirst, CockpitLamp::kLaunch, [](auto&, CraftRecord* c) { c->warn_locks = 1; }, 79, 79, 71},
      {"EMD", kInterceptorFirst, CockpitLamp::kEmd, [](auto&, CraftRecord* c) { c->object_flags = kObjectEmd; }, 10, 71, 10},
      {"IFF without target", kInterceptorFirst, CockpitLamp::kIff, [](auto&, CraftRecord*) {}, 71, 71, 71},
      {"IFF on a friend", kInterceptorFirst, CockpitLamp::kIff,
       [](auto& t, CraftRecord* c) { c->hud_target = t.ship_craft_; }, 10, 71, 10},
      {"spare", kInterceptorFirst, CockpitLamp::kSpare, [](auto&, CraftRecord*) {}, 71, 71, 71},
      {"damage at 25", kInterceptorFirst, CockpitLamp::kDamage, [](auto& t, CraftRecord*) { t.ic().systems[4].condition = 25; }, 79, 71, 79},
      {"damage at 26", kInterceptorFirst, CockpitLamp::kDamage, [](auto& t, CraftRecord*) { t.ic().systems[4].condition = 26; }, 95, 71, 95},
      {"damage at 89", kInterceptorFirst, CockpitLamp::kDamage, [](auto& t, CraftRecord*) { t.ic().systems[15].condition = 89; }, 95, 71, 95},
      {"damage at 90", kInterceptorFirst, CockpitLamp::kDamage, [](auto& t, CraftRecord*) { t.ic().systems[15].condition = 90; }, 71, 71, 71},
      {"shuttle damage reads its 12 systems", kShuttleFirst, CockpitLamp::kDamage,
       [](auto&, CraftRecord*) { g_player_ship->shuttles[0].systems[11].condition = 20; }, 79, 71, 79},
      {"ATV damage reads its 14 systems", kAtvFirst, CockpitLamp::kDamage,
       [](auto&, CraftRecord*) { g_player_ship->atvs[0].systems[13].condition = 50; }, 95, 71, 95},
      {"fuel 19", kInterceptorFirst, CockpitLamp::kFuel, [](auto& t, CraftRecord*) { t.ic().reactor_charge = 19; }, 79, 71, 79},
      {"fuel 20", kInterceptorFirst, CockpitLamp::kFuel, [](auto& t, CraftRecord*) { t.ic().reactor_charge = 20; }, 95, 71, 95},
      {"fuel 64", kInterceptorFirst, CockpitLamp::kFuel, [](auto& t, CraftRecord*) { t.ic().reactor_charge = 64; }, 95, 71, 95},
      {"fuel 65", kInterceptorFirst, CockpitLamp::kFuel, [](auto& t, CraftRecord*) { t.ic().reactor_charge = 65; }, 71, 71, 71},
      {"damage warning at health 15", kInterceptorFirst, CockpitLamp::kDamageWarning,
       [](auto& t, CraftRecord*) { t.interceptor_systems(15); }, 79, 71, 79},
      {"damage warning at health 16", kInterceptorFirst, CockpitLamp::kDamageWarning,
       [](auto& t, CraftRecord*) { t.interceptor_systems(16); }, 71, 71, 71},
      {"launchers empty", kInterceptorFirst, CockpitLamp::kLaunchersEmpty,
       [](auto& t, CraftRecord*) { for (uint16_t& h : t.ic().hardpoints) h = 9999; }, 79, 79, 79},
      {"a launcher loaded", kInterceptorFirst, CockpitLamp::kLaunchersEmpty,
       [](auto& t, CraftRecord*) { for (uint16_t& h : t.ic().hardpoints) h = 9999; t.ic().hardpoints[3] = 273; }, 71, 71, 71},
      {"gun system at 9", kInterceptorFirst, CockpitLamp::kGunSystem, [](auto& t, CraftRecord*) { t.ic().systems[11].condition = 9; }, 4, 71, 4},
      {"gun system at 10", kInterceptorFirst, CockpitLamp::kGunSystem, [](auto& t, CraftRecord*) { t.ic().systems[11].condition = 10; }, 71, 71, 71},
      {"TRB towing", kShuttleFirst, CockpitLamp::kTowBeam, [](auto& t, CraftRecord* c) { c->tow = t.ship_craft_; }, 10, 10, 10},
      {"TRB free", kShuttleFirst, CockpitLamp::kTowBeam, [](auto&, CraftRecord*) {}, 71, 71, 71},
      {"ATV gun energy 49", kAtvFirst, CockpitLamp::kGunEnergy, [](auto&, CraftRecord* c) { c->weapon_energy = 49; }, 4, 71, 4},
      {"ATV gun energy 50", kAtvFirst, CockpitLamp::kGunEnergy, [](auto&, CraftRecord* c) { c->weapon_energy = 50; }, 71, 71, 71},
  };
  for (const Case& k : cases) {
    interceptor_systems(100);
    for (ShipSystem& s : g_player_ship->shuttles[0].systems) s.condition = 100;
    for (ShipSystem& s : g_player_ship->atvs[0].systems) s.condition = 100;
    ic().reactor_charge = 100;
    for (uint16_t& h : ic().hardpoints) h = 273;
    CraftRecord* c = craft(k.slot);
    k.set(*this, c);
    phases(0, 1);
    EXPECT_EQ(cockpit_lamp_colour(k.lamp), k.slow0) << k.what;
    phases(1, 1);
    EXPECT_EQ(cockpit_lamp_colour(k.lamp), k.slow1) << k.what << " in the slow blink";
    phases(0, 0);
    EXPECT_EQ(cockpit_lamp_colour(k.lamp), k.fast0) << k.what << " in the fast blink's dark phase";
  }
  // The A/P lamp follows the fast blink.
  CraftRecord* c = craft(kInterceptorFirst);
  c->control_mode = 1;
  phases(0, 1);
  EXPECT_EQ(autopilot_lamp(), 1);
  phases(0, 0);
  EXPECT_EQ(autopilot_lamp(), 0);
}

// A craft without a record of its kind (a kind flag on a slot outside the kind's records, the
// capital ship) reads no record: its record lamps stay dark.
TEST_F(CraftCockpits, ACraftOfAnotherKindKeepsTheRecordLampsDark) {
  interceptor_systems(5);
  ic().reactor_charge = 5;
  for (int slot : {kCraftCapitalShip, 20}) {
    CraftRecord* c = craft(slot == 20 ? kInterceptorFirst : slot);
    c->craft_slot = static_cast<int16_t>(slot);
    c->kind_interceptor = 1;
    for (CockpitLamp lamp : {CockpitLamp::kDamage, CockpitLamp::kFuel, CockpitLamp::kGunSystem})
      EXPECT_EQ(cockpit_lamp_colour(lamp), kLampDark) << slot;
    EXPECT_EQ(craft_interceptor_record(c), nullptr);
  }
  craft(kInterceptorFirst)->craft_slot = 20;
  EXPECT_EQ(damage_warning_lamp(), 0);
  g_current_craft = nullptr;
  EXPECT_EQ(cockpit_lamp_colour(CockpitLamp::kTrack), kLampDark);
}

TEST_F(CraftCockpits, TheFlightModeTextTakesTheFirstRuleThatApplies) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->surface_kind, 0);
  struct Case {
    bool drive, on_surface;
    uint8_t action, landed, hover;
    const char* text;
  } cases[] = {
      {false, true, kActionLand, 1, 0, "XXXX"}, {true, true, kActionLand, 1, 0, "LAND"},
      {true, true, 0, 1, 1, "TAXI"},           {true, false, kActionLand, 1, 1, "VTOL"},
      {true, true, 0, 0, 0, "FTOL"},           {true, true, 0, 0, 3, "BRAKE"},
      {true, false, 0, 0, 2, "----"},
  };
  for (const Case& k : cases) {
    CraftRecord* c = craft(kInterceptorFirst);
    c->drive_engaged = k.drive;
    c->region = k.on_surface ? surface : earth_;
    c->action = k.action, c->landed = k.landed, c->hover = k.hover;
    EXPECT_STREQ(flight_mode_text(), k.text);
  }
  for (auto [mode, text] : {std::pair{0, "HAT: VIEW"}, {1, "HAT: TGT"}, {-1, ""}}) {
    g_joystick.mode_a = mode;
    EXPECT_STREQ(hat_mode_text(), text);
  }
}

// A/B is the pilot's forward thrust key and R/R his retro. The landing's dust bit, in the byte
// of the forward thrust key, lights neither: it stays set from a touch-down on, and A/B stood on
// the panel for the rest of the flight.
TEST_F(CraftCockpits, TheThrustTextFollowsThePilotsThrustKeysOnly) {
  constexpr uint8_t kLandingDust = 0x02;
  const std::span<const LayoutText> texts = kInterceptorTexts;
  size_t thrust = texts.size();
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i].role == TextRole::kThrust) thrust = i;
  ASSERT_LT(thrust, texts.size());
  struct Case {
    uint8_t forward, retro;
    const char* text;
  } cases[] = {
      {0, 0, nullptr},           {kForwardThrustKey, 0, "A/B"}, {kLandingDust, 0, nullptr},
      {kLandingDust | kForwardThrustKey, 0, "A/B"}, {kLandingDust, 1, "R/R"}, {kForwardThrustKey, 1, "A/B"},
  };
  for (const Case& k : cases) {
    CraftRecord* c = craft(kInterceptorFirst);
    c->forward_thrust = k.forward;
    c->retro_thrust = k.retro;
    EXPECT_STREQ(thrust_text(c), k.text) << int(k.forward) << " " << int(k.retro);
    gl_clear(kCleared);
    clip_reset();
    draw_cockpit_texts(texts, thrust, thrust + 1, 0);
    int ink = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) ink += g_screen_rows[y][x] != kCleared;
    EXPECT_EQ(ink > 0, k.text != nullptr) << int(k.forward) << " " << int(k.retro) << " on the panel";
  }
}

TEST_F(CraftCockpits, ReadoutsShowTheirBandsAndZeroMaximaShowZero) {
  struct Band {
    int value, slow0, slow1;
  };
  for (const Band& b : {Band{19, 79, 0}, Band{0, 79, 0}, Band{20, 95, 95}, Band{64, 95, 95}, Band{65, 10, 10}}) {
    g_slow_blink = 0;
    EXPECT_EQ(percent_readout_colour(b.value), b.slow0) << b.value;
    g_slow_blink = 1;
    EXPECT_EQ(percent_readout_colour(b.value), b.slow1) << b.value;
  }
  for (auto [value, colour] : {std::pair{14, 79}, {15, 95}, {89, 95}, {90, 10}}) {
    g_slow_blink = 1;
    EXPECT_EQ(system_readout_colour(value), colour) << value;
  }
  // Energy of 19 % and 20 % from the pool.
  CraftRecord* c = craft(kInterceptorFirst);
  c->energy_pool = 6554;
  EXPECT_EQ(craft_percents(c).energy, 20);
  c->energy_pool = 6553;
  EXPECT_EQ(craft_percents(c).energy, 19);
  // No maximum: everything against it reads 0.
  c->shield_max = 0, c->armour_max = 0;
  const CraftPercents p = craft_percents(c);
  EXPECT_EQ(p.shield, 0);
  EXPECT_EQ(p.shield_setting, 0);
  EXPECT_EQ(p.armour, 0);
  // Drawn: the forward panel's shield gauge all in 64, its readout "000" on black.
  g_slow_blink = 0;
  draw_interceptor_cockpit(camera_);
  const LayoutRect gauge = gauge_box(kInterceptorGauges[2]);
  EXPECT_EQ(count(gauge, 10) + count(gauge, 95), 0);
  EXPECT_GT(count(gauge, 64), 150);
  const LayoutRect box = kInterceptorReadouts[2].box;
  EXPECT_EQ(count(box, kCleared), 0);
  EXPECT_GT(count(box, 10) + count(box, 95) + count(box, 79), 0) << "no digits";
  EXPECT_EQ(count(box, 10), 0) << "000 is below 20";
}

// Energy at 19 % blinks its forward readout between 79 and black; at 20 % it is steady 95.
TEST_F(CraftCockpits, TheEnergyReadoutBlinksBelowTwentyPercent) {
  const LayoutRect box = kInterceptorReadouts[0].box;
  CraftRecord* c = craft(kInterceptorFirst);
  struct Case {
    int32_t pool;
    int slow, colour;
  } cases[] = {{6553, 0, 79}, {6553, 1, 0}, {6554, 0, 95}, {6554, 1, 95}};
  for (const Case& k : cases) {
    c->energy_pool = k.pool;
    g_slow_blink = k.slow;
    gl_clear(kCleared);
    draw_interceptor_cockpit(camera_);
    for (int colour : {10, 79, 95})
      EXPECT_EQ(count(box, colour) > 0, colour == k.colour) << k.pool << " " << k.slow << " " << colour;
  }
}

TEST_F(CraftCockpits, TheViewWindowAndHudShiftFollowTheLayout) {
  struct Case {
    int view;
    int hidden;
    int window[4];
    int shift;
  } cases[] = {
      {kViewCockpit, 0, {220, 420, 30, 193}, 0},   {kViewCockpit, 1, {220, 420, 170, 333}, 140},
      {kViewCopilot, 0, {245, 395, 30, 193}, 0},   {kViewCopilot, 1, {220, 420, 170, 333}, 140},
      {kViewShuttle, 0, {0, 639, 0, 240}, 0},      {kViewShuttle, 1, {0, 639, 84, 324}, 84},
      {kViewAtv, 0, {203, 432, 104, 257}, 0},      {kViewAtv, 1, {203, 432, 104, 257}, 0},
  };
  for (const Case& k : cases) {
    craft(k.view == kViewShuttle ? kShuttleFirst : k.view == kViewAtv ? kAtvFirst : kInterceptorFirst);
    g_view_state = k.view;
    g_hud_hidden = k.hidden;
    draw_cockpit(earth_, camera_, 1);
    EXPECT_EQ((std::vector<int>(g_view_rect, g_view_rect + 4)), (std::vector<int>(k.window, k.window + 4)))
        << k.view << " " << k.hidden;
    EXPECT_EQ(g_hud_shift_y, k.shift) << k.view << " " << k.hidden;
  }
}

// In the full view the right display takes the radar corner only when it is selected or the
// radar is off.
TEST_F(CraftCockpits, TheFullViewShowsTheRightDisplayOnlyWhenSelectedOrTheRadarIsOff) {
  CraftRecord* c = craft(kInterceptorFirst);
  g_hud_hidden = 1;
  c->left_display_on = 0;
  auto corner = [&](int radar, int right, int select) {
    c->radar_display_on = static_cast<uint8_t>(radar), c->nav_display_on = static_cast<uint8_t>(right);
    c->small_craft_display = static_cast<uint8_t>(select);
    gl_clear(kCleared);
    crt_srand(7);
    draw_interceptor_cockpit(camera_);
    return grab(kInterceptorFullRadar);
  };
  const Pixels scope_only = corner(1, 0, 0);
  EXPECT_EQ(corner(1, 1, 0), scope_only) << "radar on, not selected";
  EXPECT_NE(corner(1, 1, 1), scope_only) << "selected";
  corner(0, 1, 0);
  EXPECT_FALSE(untouched(kInterceptorFullRadar)) << "radar off";
  corner(0, 0, 0);
  EXPECT_TRUE(untouched(kInterceptorFullRadar));
  EXPECT_TRUE(untouched(kInterceptorFullLeftDisplay));
  c->left_display_on = 1;
  corner(0, 0, 0);
  EXPECT_FALSE(untouched(kInterceptorFullLeftDisplay));
}

TEST_F(CraftCockpits, DisplayIntegrityFlickersOnlyBelowTwentyFive) {
  craft(kInterceptorFirst);
  crt_srand(11);
  for (auto [condition, low, high] : {std::tuple{100, 100, 100}, {9, 0, 0}, {17, 0, 17}}) {
    ic().systems[10].condition = static_cast<int8_t>(condition);
    int zeros = 0;
    for (int i = 0; i < 300; ++i) {
      const int v = interceptor_display_integrity();
      EXPECT_TRUE(v == low || v == high) << condition << " " << v;
      zeros += v == 0;
    }
    const bool flickers = zeros > 0 && zeros < 300;
    EXPECT_EQ(flickers, condition == 17) << condition << " " << zeros;
  }
}

// The rear seat's dial and its readouts hold still with system 13 sound and shake without it.
TEST_F(CraftCockpits, TheRearDialJittersOnlyWithSystemThirteenDamaged) {
  CraftRecord* c = craft(kInterceptorFirst);
  g_view_state = kViewCopilot;
  c->shield = 600;  // 60 %
  auto dial = [&](uint32_t seed) {
    gl_clear(kCleared);
    crt_srand(seed);
    draw_interceptor_rear_view(camera_);
    Pixels p = grab(kInterceptorRearDial);
    const Pixels r = grab(kInterceptorRearReadouts[2].box);
    p.insert(p.end(), r.begin(), r.end());
    return p;
  };
  ic().systems[13].condition = 100;
  const Pixels still = dial(1);
  for (uint32_t seed : {2u, 3u, 4u, 5u}) EXPECT_EQ(dial(seed), still) << seed;
  EXPECT_EQ(count(kInterceptorRearDial, kCleared), 0) << "the box is blacked first";
  EXPECT_GT(count(kInterceptorRearDial, 64 + 10 * 10 / 34), 0) << "the shield ring's first tenth";
  ic().systems[13].condition = 40;
  int moved = 0;
  for (uint32_t seed : {2u, 3u, 4u, 5u}) moved += dial(seed) != still;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(c->nav_display_on, 1) << "the normal rear seat turns the right display on";
}

// The shuttle's full view moves the whole centre 84 rows; it never has a reticle or a weapon
// status.
TEST_F(CraftCockpits, TheShuttleCentreMovesWholeAndHasNoWeaponSights) {
  CraftRecord* c = craft(kShuttleFirst);
  g_view_state = kViewShuttle;
  // The centre: the view window and the texts below it, 84 rows down in the full view.
  auto frame = [&](int hidden, int armed) {
    g_hud_hidden = hidden;
    c->armed = static_cast<uint8_t>(armed);
    gl_clear(kCleared);
    crt_srand(3);
    instruments_reset();  // a ground warning shows once
    draw_shuttle_cockpit(camera_);
    // The charge dots show only while unarmed, in every craft.
    const int* d = kShuttleHud.charge_dots;
    const int s = hidden ? kShuttleFullViewShift : 0;
    gl_fill_rect(d[0] - d[4], d[1] - d[4] + s, d[2] + d[4], d[3] + d[4] + s, kCleared, 0);
    return grab({0, 0, 639, 259 + 84});
  };
  EXPECT_EQ(frame(0, 1), frame(0, 0));
  const Pixels full = frame(1, 1);
  EXPECT_EQ(full, frame(1, 0));
  // The centre's texts and tapes, 84 rows down: the rows above the moved window are the same as
  // the normal layout's rows 84 higher, across the instruments' columns.
  const Pixels normal = frame(0, 0);
  const LayoutRect centre = {170, 60, 470, 200};
  int differ = 0;
  for (int y = centre.y0; y <= centre.y1; ++y)
    for (int x = centre.x0; x <= centre.x1; ++x)
      differ += normal[size_t(y) * 640 + size_t(x)] != full[size_t(y + 84) * 640 + size_t(x)];
  EXPECT_EQ(differ, 0);
  gl_clear(kCleared);
  frame(1, 0);
  for (const LayoutLamp& l : kShuttleLamps) EXPECT_TRUE(untouched(l.box)) << "no panel in the full view";
}

TEST_F(CraftCockpits, TheAtvFullViewWithEverySwitchOffDrawsNoScreenAndNoPanel) {
  CraftRecord* c = craft(kAtvFirst);
  g_view_state = kViewAtv;
  c->small_craft_display = 1;
  c->radar_display_on = c->nav_display_on = c->left_display_on = 0;
  g_hud_hidden = 1;
  draw_atv_cockpit(camera_);
  for (const LayoutRect& r : {kAtvRadar, kAtvLeftDisplay, kAtvThreatScope}) EXPECT_TRUE(untouched(r));
  for (const LayoutLamp& l : kAtvLamps) EXPECT_TRUE(untouched(l.box));
  for (const SegmentGauge& g : kAtvGauges) EXPECT_TRUE(untouched(gauge_box(g)));
  EXPECT_FALSE(untouched(kAtvView)) << "the centre stays";
  gl_clear(kCleared);
  c->left_display_on = 1;
  draw_atv_cockpit(camera_);
  EXPECT_FALSE(untouched(kAtvLeftDisplay));
  EXPECT_TRUE(untouched(kAtvRadar));
}

// ---- every seat draws only through the windows of its picture ----

class CockpitCoverage : public CraftCockpits {
 protected:
  void SetUp() override {
    CraftCockpits::SetUp();
    ASSERT_NO_FATAL_FAILURE(draw_starter_cockpit_art(&art_));
    BuildContext ctx;
    ctx.source = fs::path(VORK_SOURCE_DIR) / "data";
    // The HUD's own texts, at their real lengths.
    std::string hud;
    ASSERT_TRUE(ctx.read_source("lang/english/hud.txt", hud));
    std::string records;
    for (size_t at = 0, end; at < hud.size(); at = end + 1) {
      end = hud.find('\n', at);
      if (end == std::string::npos) end = hud.size();
      std::string line = hud.substr(at, end - at);
      if (line.empty() || line[0] == '#') continue;
      if (const size_t tab = line.find('\t'); tab != std::string::npos) line[tab] = ' ';
      records += line + "\n";
    }
    FILE* f = fmemopen(records.data(), records.size(), "r");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    ASSERT_STREQ(translate("HUD_NO_WEAPONS"), "NO WEAPONS");
  }
  // Everything a panel can show: every lamp lit, both displays on, a message in the window.
  void light_everything(CraftRecord* c) {
    phases(0, 1);
    c->warn_shots = c->warn_aimed = c->warn_locks = 1;
    c->object_flags = kObjectEmd;
    c->hud_target = ship_craft_;
    c->tow = ship_craft_;
    c->weapon_energy = 10;
    c->control_mode = 1 | 2;
    c->forward_thrust = 1;
    c->armed = 1;
    c->small_craft_display = 1;
    c->radar_display_on = c->nav_display_on = c->left_display_on = 1;
    interceptor_systems(5);
    ic().reactor_charge = 5;
    for (uint16_t& h : ic().hardpoints) h = 9999;
    for (ShipSystem& s : g_player_ship->shuttles[0].systems) s.condition = 5;
    for (ShipSystem& s : g_player_ship->atvs[0].systems) s.condition = 5;
    g_joystick.mode_a = 0;
    commlink_post(0, "A MESSAGE FROM THE BRIDGE THAT RUNS ACROSS THE WHOLE WINDOW", nullptr, 60000, 15, 0);
  }
  // The pixels (x, y, colour) one text of a table draws alone over a cleared frame. The range
  // readout draws the speed's too, both anchored at their text's bottom: the range keeps the
  // rows above its anchor, the speed the rows from there on. An instrument's anchor draws none.
  static std::vector<std::tuple<int, int, int>> text_ink(std::span<const LayoutText> texts, size_t i, int shift) {
    size_t first = i;
    int y_min = 0, y_max = 479;
    if (texts[i].role == TextRole::kSpeed && i > 0) {
      first = i - 1;
      y_min = texts[first].y + shift;
    } else if (texts[i].role == TextRole::kRange) {
      y_max = texts[i].y + shift - 1;
    }
    if (texts[i].role == TextRole::kRange || texts[i].role == TextRole::kSpeed) {
      EXPECT_NE(texts[first].flags & kDrawFontBottom, 0) << "the range split at its anchor";
    }
    gl_clear(kCleared);
    clip_reset();
    draw_cockpit_texts(texts, first, first + 1, shift);
    std::vector<std::tuple<int, int, int>> ink;
    for (int y = y_min; y <= y_max; ++y)
      for (int x = 0; x < 640; ++x)
        if (g_screen_rows[y][x] != kCleared) ink.emplace_back(x, y, g_screen_rows[y][x]);
    return ink;
  }
  // Pixels drawn over a cleared frame outside the picture's windows, over several frames.
  std::string outside(const char* art, const std::function<void()>& draw) {
    const ScreenArtItem* item = art_.find(art);
    if (!item) return std::string("no picture ") + art;
    for (int frame = 0; frame < 8; ++frame) {
      gl_clear(kCleared);
      clip_reset();
      draw();
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          if (g_screen_rows[y][x] != kCleared && item->picture.pixels[size_t(y) * 640 + size_t(x)] != 0)
            return std::string(art) + " drawn at (" + std::to_string(x) + "," + std::to_string(y) + ") in colour " +
                   std::to_string(g_screen_rows[y][x]);
    }
    return "";
  }
  ScreenArt art_;
};

// Each seat's texts draw too, each in the lit seat or over a surface (the visibility), and
// only through the picture's windows.
TEST_F(CockpitCoverage, EverySeatDrawsOnlyThroughItsPicturesWindows) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  ASSERT_NE(surface, nullptr);
  struct Seat {
    const char* art;
    int slot, view;
    std::span<const LayoutText> texts;
  } seats[] = {
      {"intfwdn.pcx", kInterceptorFirst, kViewCockpit, kInterceptorTexts},
      {"intrearn.pcx", kInterceptorFirst, kViewCopilot, kInterceptorRearTexts},
      {"shfwdn.pcx", kShuttleFirst, kViewShuttle, kShuttleTexts},
      {"atvfwdn.pcx", kAtvFirst, kViewAtv, kAtvTexts},
      {"dhturret.pcx", kCraftCapitalShip, kViewTurret, {}},
  };
  for (const Seat& s : seats) {
    SCOPED_TRACE(s.art);
    CraftRecord* c = craft(s.slot);
    light_everything(c);
    c->selected_turret = 1;
    g_view_state = s.view;
    EXPECT_EQ(outside(s.art, [&] { draw_cockpit(earth_, camera_, 1); }), "");
    const ScreenArtItem* art = art_.find(s.art);
    ASSERT_NE(art, nullptr);
    std::vector<bool> drew(s.texts.size());
    for (RegionRecord* region : {c->region, surface}) {
      c->region = region;
      for (size_t i = 0; i < s.texts.size(); ++i) {
        int under_art = 0;
        for (auto [x, y, colour] : text_ink(s.texts, i, 0)) {
          drew[i] = true;
          under_art += art->picture.pixels[size_t(y) * 640 + size_t(x)] != 0;
        }
        EXPECT_EQ(under_art, 0) << "text " << i << " at (" << s.texts[i].x << "," << s.texts[i].y << ")";
      }
    }
    for (size_t i = 0; i < s.texts.size(); ++i)
      EXPECT_TRUE(drew[i] || s.texts[i].role == TextRole::kInstrument)
          << "text " << i << " at (" << s.texts[i].x << "," << s.texts[i].y << ") draws nothing";
    commlink_flush();
  }
}

// The scene is drawn behind the whole cockpit (here the cleared colour stands for it): in the ATV
// it shows in the view window alone, where the picture's windows round it let the dashboard's
// displays through; the full view, which has no picture, leaves the rest of the scene as it is.
TEST_F(CockpitCoverage, TheAtvShowsTheSceneInItsViewWindowAlone) {
  const ScreenArtItem* art = art_.find("atvfwdn.pcx");
  ASSERT_NE(art, nullptr);
  CraftRecord* c = craft(kAtvFirst);
  g_view_state = kViewAtv;
  auto in_view = [](int x, int y) {
    return x >= kAtvView.x0 && x <= kAtvView.x1 && y >= kAtvView.y0 && y <= kAtvView.y1;
  };
  for (int lit : {0, 1}) {
    if (lit) light_everything(c);
    gl_clear(kCleared);
    clip_reset();
    draw_cockpit(earth_, camera_, 1);
    int scene_in_view = 0, scene_beside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (g_screen_rows[y][x] != kCleared || art->picture.pixels[size_t(y) * 640 + size_t(x)] != 0) continue;
        ++(in_view(x, y) ? scene_in_view : scene_beside);
      }
    EXPECT_EQ(scene_beside, 0) << "lit " << lit;
    EXPECT_GT(scene_in_view, count(kAtvView, kCleared) / 2) << "lit " << lit;
    commlink_flush();
  }
  g_hud_hidden = 1;
  gl_clear(kCleared);
  draw_cockpit(earth_, camera_, 1);
  EXPECT_TRUE(untouched({0, 330, 639, 460})) << "the full view's scene below the centre";
}

// No text of an interceptor seat is hidden: every pixel a text writes alone keeps its colour
// when the whole seat is drawn (nothing drawn later, no readout's black box, covers it) and lies
// in a window of the seat's picture; in both layouts, in two states that together show every
// text (each draws in one of them at least), the longer ones at their longest (BRAKE, DIRECT,
// A/P, HAT: VIEW, a visibility of 200 km).
TEST_F(CockpitCoverage, EveryTextOfTheInterceptorSeatsStaysInSight) {
  RegionRecord* surface = region_load(region_find("EARTHP"), 1, 1);
  ASSERT_NE(surface, nullptr);
  const double old_visibility = g_planetary_visibility;
  g_planetary_visibility = 200.0;
  struct Seat {
    const char* art;
    int view;
    std::span<const LayoutText> texts, full_texts;
    int full_shift;
  } seats[] = {
      {"intfwdn.pcx", kViewCockpit, kInterceptorTexts, kInterceptorTexts, kInterceptorFullViewShift},
      {"intrearn.pcx", kViewCopilot, kInterceptorRearTexts, kInterceptorRearFullTexts, 0},
  };
  for (const Seat& seat : seats) {
    const ScreenArtItem* art = art_.find(seat.art);
    ASSERT_NE(art, nullptr);
    for (int full : {0, 1}) {
      const std::span<const LayoutText> texts = full ? seat.full_texts : seat.texts;
      std::vector<bool> drew(texts.size());
      for (int state : {0, 1}) {
        SCOPED_TRACE(std::string(seat.art) + (full ? " full view" : "") + " state " + std::to_string(state));
        CraftRecord* c = craft(kInterceptorFirst);
        light_everything(c);
        c->hover = 3;
        g_joystick.mode_a = 0;
        if (state == 1) {
          c->region = surface;
          c->drive_engaged = 0;
          c->control_mode = 0;
          c->armed = 0;
          c->forward_thrust = 0;
          c->retro_thrust = 1;
          g_joystick.mode_a = 1;
        }
        g_hud_hidden = full;
        g_view_state = seat.view;
        const int shift = full ? seat.full_shift : 0;
        for (size_t i = 0; i < texts.size(); ++i) {
          const std::vector<std::tuple<int, int, int>> ink = text_ink(texts, i, shift);
          if (!ink.empty()) drew[i] = true;
          gl_clear(kCleared);
          clip_reset();
          draw_cockpit(earth_, camera_, 1);
          int under_art = 0, covered = 0;
          for (auto [x, y, colour] : ink) {
            if (!full && art->picture.pixels[size_t(y) * 640 + size_t(x)] != 0) ++under_art;
            else if (g_screen_rows[y][x] != colour) ++covered;
          }
          EXPECT_EQ(under_art, 0) << "text " << i << " at (" << texts[i].x << "," << texts[i].y << ")";
          EXPECT_EQ(covered, 0) << "text " << i << " at (" << texts[i].x << "," << texts[i].y << ")";
        }
        commlink_flush();
      }
      for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(drew[i] || texts[i].role == TextRole::kInstrument)
            << seat.art << (full ? " full view" : "") << ": text " << i << " at (" << texts[i].x << ","
            << texts[i].y << ") draws in neither state";
    }
  }
  g_planetary_visibility = old_visibility;
}

}  // namespace
