// The bridge: the system and status columns' lamps and lines, the panels by the panel byte and
// the peek bits, the countdown and the full view, and the personnel scan's rows, columns and
// mouse states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/left_display.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "i32/input.h"
#include "render/bitmap.h"
#include "render/scene.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "shell/mainloop.h"
#include "ship/screennumbers.h"
#include "shell/language.h"
#include "shell/startup.h"
#include "tests/game/world/transit_fixture.h"
#include "world/objects.h"

namespace {

constexpr int kBridgeCleared = 254;  // a colour nothing on the bridge draws

int bridge_count(const LayoutRect& r, int colour) {
  int n = 0;
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) n += g_screen_rows[y][x] == colour;
  return n;
}
int bridge_drawn(const LayoutRect& r) { return (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) - bridge_count(r, kBridgeCleared); }

// The box of system column line n (1-based): the label left of x 29, and one to the right of it.
LayoutRect system_label(int line, int x0 = 0, int x1 = 28) {
  const int y = 118 + 15 * (line - 1);
  return {x0, y, x1, y + 6};
}
// Status column line n (0-based, growing upwards): right end at x 430, bottom at its row.
LayoutRect status_line(int n, int x0 = 360) {
  const int bottom = 307 - 13 * n;
  return {x0, bottom - 8, 430, bottom - 1};
}

class Bridge : public StarterRegions {
 public:
  using StarterRegions::earth_;

 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    kept_ = *ship_craft_;
    cockpit_art_free();  // the art an earlier frame loop kept would cover the labels
    g_cockpit_art = -1;
    gl_open();
    gl_clear(kBridgeCleared);
    clip_reset();
    g_blink = g_slow_blink = 0;
    g_hud_hidden = 0;
    g_self_destruct_ms = 0;
    g_lamp_bits = 0;
    g_perscan_state = 0;
    g_mouse_buttons = 0;
    g_mouse_pos[0] = g_mouse_pos[1] = 0;  // the frame's click reveals the panel a pointer hovers over
    g_view_state = kViewBridge;
    instruments_reset();
    commlink_flush();
    matrix_identity(&camera_);
    CraftRecord* c = ship_craft_;
    c->kind_capital_ship = 1;
    c->region = earth_;
    c->hud_style_776 = 3;
    c->radar_display_on = c->left_display_on = 1;
    c->armed = 0;
    c->gun_selection = c->weapon_selection = 0;
    c->p_key_mode = c->gun_aim_mode = 0;
    c->drive_engaged = 0;
    c->shield = c->shield_max = c->shield_setting = 1000;
    c->armour = c->armour_max = 500;
    c->hud_target = nullptr;
    c->tow = nullptr;
    c->cloak_level = 0;
    c->cloak_timer = c->radiation = 0;
    c->warn_shots = c->warn_aimed = c->warn_locks = 0;
    c->object_flags = 0;
    c->control_mode = 0;
    g_current_craft = c;
  }
  void TearDown() override {
    cockpit_art_free();
    *ship_craft_ = kept_;
    g_current_craft = nullptr;
    g_hud_hidden = 0;
    g_hud_shift_y = 0;
    g_perscan_state = 0;
    g_lamp_bits = 0;
    g_mouse_buttons = 0;
    g_self_destruct_ms = 0;
    g_view_state = kViewCockpit;
    commlink_flush();
    StarterRegions::TearDown();
  }
  void draw() {
    gl_clear(kBridgeCleared);
    clip_reset();
    draw_bridge(camera_, earth_);
  }
  // Draws with the debug log closed, which would otherwise report every device aboard and ready.
  void draw_without_log() {
    FILE* log = g_log_file;
    g_log_file = nullptr;
    draw();
    g_log_file = log;
  }
  static void phases(int slow, int fast) { g_slow_blink = slow, g_blink = fast; }
  CraftRecord* ship() { return ship_craft_; }

  CraftRecord kept_;
  Matrix34 camera_;
};

// Each label of the system column in its colour: by the gun and turret power, the TAC mode,
// the shield setting, the arming of the turrets, the drive, the devices aboard, the target's
// distress call and the warnings.
TEST_F(Bridge, SystemColumnLabelsTakeTheirColours) {
  struct Case {
    const char* what;
    int line, x0, x1;  // the label's box
    std::function<void(Bridge&, CraftRecord*)> set;
    int colour;
  };
  const Case cases[] = {
      {"NRE drive off", 1, 0, 28, [](auto&, CraftRecord*) {}, 71},
      {"NRE drive on", 1, 0, 28, [](auto&, CraftRecord* c) { c->drive_engaged = 1; }, 10},
      {"SHE setting 0 at full charge", 3, 0, 28, [](auto&, CraftRecord* c) { c->shield_setting = 0; }, 79},
      {"SHE set and charged", 3, 0, 28, [](auto&, CraftRecord*) {}, 10},
      {"SHE charge 25", 3, 0, 28, [](auto&, CraftRecord* c) { c->shield = 25; }, 79},
      {"IOD no gun power", 4, 0, 28, [](auto&, CraftRecord*) {}, 71},
      {"IOD power in TAC mode", 4, 0, 28, [](auto&, CraftRecord* c) { c->gun_selection = 5, c->armed = 1; }, 10},
      {"IOD power outside TAC mode", 4, 0, 28, [](auto&, CraftRecord* c) { c->gun_selection = 5; }, 79},
      {"PTA no power", 5, 0, 28, [](auto&, CraftRecord* c) { c->p_key_mode = 1, c->armed = 1; }, 71},
      {"PTA not armed", 5, 0, 28, [](auto&, CraftRecord* c) { c->weapon_selection = 4, c->armed = 1; }, 71},
      {"PTA armed in TAC mode", 5, 0, 28,
       [](auto&, CraftRecord* c) { c->weapon_selection = 4, c->p_key_mode = 1, c->armed = 1; }, 10},
      {"PTA armed outside TAC mode", 5, 0, 28, [](auto&, CraftRecord* c) { c->weapon_selection = 4, c->p_key_mode = 1; }, 79},
      {"ARM 26", 6, 0, 28, [](auto&, CraftRecord* c) { c->armour = 26; }, 10},
      {"ARM 25", 6, 0, 28, [](auto&, CraftRecord* c) { c->armour = 25; }, 79},
      {"TRB towing", 9, 0, 28, [](auto& t, CraftRecord* c) { c->tow = t.earth_->objects; }, 111},
      {"HSD absent", 10, 0, 28, [](auto&, CraftRecord*) {}, 71},
      {"HSD aboard", 10, 0, 28, [](auto&, CraftRecord*) { g_player_ship->item_counts[331] = 1; }, 96},
      {"ENM absent", 10, 34, 54, [](auto&, CraftRecord*) {}, 71},
      {"ENM aboard", 10, 34, 54, [](auto&, CraftRecord*) { g_player_ship->item_counts[337] = 1; }, 96},
      {"SOS a disabled target", 11, 34, 53,
       [](auto& t, CraftRecord* c) { c->hud_target = t.earth_->objects, t.earth_->objects->disabled = 1; }, 71},
      {"SOS a distress call", 11, 34, 53,
       [](auto& t, CraftRecord* c) { c->hud_target = t.earth_->objects, t.earth_->objects->distress = 1; }, 10},
      {"TRK", 13, 0, 28, [](auto&, CraftRecord* c) { c->warn_shots = 1; }, 79},
      {"LCK", 13, 34, 53, [](auto&, CraftRecord* c) { c->warn_aimed = 1; }, 79},
      {"LNH", 13, 59, 78, [](auto&, CraftRecord* c) { c->warn_locks = 1; }, 79},
      {"LNH off", 13, 59, 78, [](auto&, CraftRecord*) {}, 71},
  };
  const CraftRecord start = *ship();
  DynamicObject* other = earth_->objects;
  ASSERT_NE(other, nullptr);
  for (const Case& k : cases) {
    *ship() = start;
    g_player_ship->item_counts[331] = g_player_ship->item_counts[337] = 0;
    other->disabled = other->distress = 0;
    k.set(*this, ship());
    draw_without_log();
    const LayoutRect box = system_label(k.line, k.x0, k.x1);
    EXPECT_GT(bridge_count(box, k.colour), 0) << k.what;
    EXPECT_EQ(bridge_count(box, k.colour), bridge_drawn(box)) << k.what << ": another colour in the label";
  }
  other->disabled = other->distress = 0;
}

// SRE's bar shows the charge level the ship's systems update derives, the solar reactor's sun
// power 0-100: a segment of its 20 for every 5, whatever the energy pool (the nuclear output).
TEST_F(Bridge, SreBarShowsTheChargeLevel) {
  constexpr int kUnlit = 64;
  struct Case {
    int charge, pool, lit;
  } cases[] = {{0, 100, 0}, {4, 0, 0}, {5, 0, 1}, {9, 32767, 1}, {50, 0, 10}, {99, 0, 19}, {100, 0, 20},
               {150, 0, 20}, {-3, 100, 0}};
  for (const Case& k : cases) {
    ship()->sun_power = k.charge;
    ship()->energy_pool = k.pool;
    draw_without_log();
    int lit = 0;
    for (int i = 0; i < kBarSegments; ++i) {
      const int x = 52 + 2 * i, y = 118 + 15;
      if (i < k.lit) {
        EXPECT_EQ(g_screen_rows[y][x], g_bar_ramps[0][i]) << "charge " << k.charge << " segment " << i;
      } else {
        EXPECT_EQ(g_screen_rows[y][x], kUnlit) << "charge " << k.charge << " segment " << i;
      }
      lit += g_screen_rows[y][x] != kUnlit;
    }
    EXPECT_EQ(lit, k.lit) << "charge " << k.charge;
  }
}

TEST_F(Bridge, SosLampReadsTheDistressByteAndFatalCountsLauncherSlotZero) {
  DynamicObject* target = earth_->objects;
  ASSERT_NE(target, nullptr);
  CraftRecord* c = ship();
  c->hud_target = target;
  target->disabled = kObjectDisabled;
  target->distress = 0;
  EXPECT_EQ(target_sos_lamp(), 0) << "a disabled ship calls no help";
  target->distress = 1;
  EXPECT_EQ(target_sos_lamp(), 1);
  phases(1, 0);
  EXPECT_EQ(target_sos_lamp(), 0) << "dark in the slow blink";
  target->distress = target->disabled = 0;

  struct Case {
    const char* what;
    int mount;
    uint8_t slot, lock;
    bool armed;
    int fatal;
  } const cases[] = {
      {"bay mount on slot 0", 1, 0, 2, true, 1},
      {"last bay mount", 8, 12, 2, true, 1},
      {"empty mount", 1, kMountEmpty, 2, true, 0},
      {"mount 0 does not count", 0, 3, 2, true, 0},
      {"no lock", 2, 3, 1, true, 0},
      {"outside TAC mode", 1, 0, 2, false, 0},
  };
  for (const Case& k : cases) {
    for (int i = 0; i < kCapitalShipMounts; ++i) weapon_mount_reset(&c->mounts[i]);
    c->armed = k.armed;
    c->mounts[k.mount].slot = k.slot;
    c->mounts[k.mount].lock_state = k.lock;
    c->mounts[k.mount].locked_target = target;
    EXPECT_EQ(fatal_lock_state(), k.fatal) << k.what;
  }
  for (int i = 0; i < kCapitalShipMounts; ++i) weapon_mount_reset(&c->mounts[i]);
}

TEST_F(Bridge, FuelLevelIsLogarithmicAndTurretReadinessCountsDown) {
  struct Case {
    int units, open, level;
  } const cases[] = {
      {0, 0, 0}, {0, -5, 0}, {-1, 0, 0}, {1, 0, 5}, {25000, 0, 100}, {40000, 0, 100}, {100, 0, 48}, {0, 20000, 11},
  };
  for (const Case& k : cases)
    EXPECT_EQ(bridge_fuel_level(k.units, k.open), k.level) << k.units << " units and " << k.open;
  // 5 + 95 ln 2 / ln 25000, truncated.
  EXPECT_EQ(bridge_fuel_level(2, 0), int(5 + 95 * std::log(2.0) / std::log(25000.0)));

  CraftRecord* c = ship();
  ASSERT_NE(c->object_class, nullptr);
  ASSERT_GT(c->object_class->turret_count, 0) << "the capital ship's class has turrets";
  const int32_t interval = c->object_class->gun_interval_ms;
  c->turrets[0].fire_timer = 0;
  EXPECT_EQ(bridge_turret_readiness(c, 0), 100);
  c->turrets[0].fire_timer = interval / 2;
  if (interval > 0) {
    EXPECT_EQ(bridge_turret_readiness(c, 0), 100 - (interval / 2) * 100 / interval);
  }
  c->object_class->gun_interval_ms = 0;
  EXPECT_EQ(bridge_turret_readiness(c, 0), 100) << "no fire interval reads ready";
  c->object_class->gun_interval_ms = interval;
  c->turrets[0].fire_timer = 0;
  EXPECT_EQ(bridge_turret_readiness(c, c->object_class->turret_count), 0) << "no such turret";
}

// The cloak line blinks in its last ten seconds: at 10000 ms it shows only in the slow blink's
// second phase, at 10001 in both.
TEST_F(Bridge, CloakLineBlinksInItsLastTenSeconds) {
  CraftRecord* c = ship();
  c->cloak_level = 127;
  g_player_ship->item_counts[kItemCloakUnit] = 0;  // only the unit in use is left
  struct Case {
    int32_t ms;
    int slow;
    bool shown;
  } const cases[] = {{10000, 0, false}, {10000, 1, true}, {10001, 0, true}, {10001, 1, true}};
  const LayoutRect line = status_line(0, 404);  // right of the pitch ladder
  for (const Case& k : cases) {
    c->cloak_timer = k.ms;
    phases(k.slow, 1);
    draw_without_log();
    EXPECT_EQ(bridge_count(line, hud_colour()) > 0, k.shown) << k.ms << " ms, slow blink " << k.slow;
  }
  // Two more units give two minutes more: the line shows 02:10 in every phase.
  g_player_ship->item_counts[kItemCloakUnit] = 2;
  c->cloak_timer = 10000;
  phases(0, 1);
  draw_without_log();
  EXPECT_GT(bridge_count(line, hud_colour()), 0) << "units aboard count";
  c->cloak_level = 0;
  draw_without_log();
  EXPECT_GT(bridge_count(line, hud_colour()), 0) << "CLOAK --:-- uncloaked";
}

// The panel byte and the peek bits switch the craft list, the system column and the centre;
// a countdown takes the centre and the status column but leaves the lists.
TEST_F(Bridge, PanelsFollowThePanelByteThePeekBitsAndTheCountdown) {
  const LayoutRect dh = {600, 131, 639, 138};
  const LayoutRect labels = {0, 118, 28, 320};
  const LayoutRect status = {330, 180, 430, 306};
  struct Case {
    uint8_t panels, peek;
    int32_t countdown;
    bool list, column, centre;
  } const cases[] = {
      {3, 0, 0, true, true, true},    {0, 0, 0, false, false, true},  {1, 0, 0, true, false, true},
      {2, 0, 0, false, true, true},   {4, 0, 0, false, false, false}, {4, 4, 0, false, false, true},
      {0, 3, 0, true, true, true},    {7, 0, 0, true, true, false},   {3, 0, 5000, true, true, false},
  };
  for (const Case& k : cases) {
    ship()->hud_style_776 = k.panels;
    g_lamp_bits = k.peek;
    g_self_destruct_ms = k.countdown;
    draw_without_log();
    const std::string what = "panel byte " + std::to_string(k.panels) + " peek " + std::to_string(k.peek) +
                             " countdown " + std::to_string(k.countdown);
    EXPECT_EQ(bridge_count(dh, 15) > 0, k.list) << what;
    EXPECT_EQ(bridge_drawn(labels) > 0, k.column) << what;
    EXPECT_EQ(bridge_drawn(status) > 0, k.centre) << what;
  }
}

// The normal layout lays the art over the frame, its colour 0 leaving the scene; the full view
// draws no art and moves the screens down to row 344.
TEST_F(Bridge, TheFullViewDrawsNoArtAndLowersTheScreens) {
  Bitmap* art = bitmap_create(g_screen_width, g_screen_height, "test bridge", 0);
  ASSERT_NE(art, nullptr);
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) art->rows[y][x] = (y >= 118 && y <= 319) ? 0 : 33;
  g_cockpit_art_image = art;
  ship()->hud_style_776 = 0;
  draw_without_log();
  EXPECT_EQ(bridge_count({0, 90, 639, 117}, 33), 640 * 28) << "the art above the viewscreen";
  EXPECT_EQ(bridge_count({0, 120, 639, 317}, 33), 0) << "colour 0 lets the scene through";
  const LayoutRect between = {220, 326, 419, 343};
  EXPECT_GT(bridge_drawn(between) - bridge_count(between, 33), 0) << "the scope from row 326";
  g_hud_hidden = 1;
  draw_without_log();
  EXPECT_EQ(bridge_count({0, 0, 639, 479}, 33), 0) << "no art in the full view";
  EXPECT_EQ(bridge_drawn({442, 326, 637, 343}), 0) << "no screen above row 344";
  EXPECT_GT(bridge_drawn({442, 344, 637, 477}), 0);
  EXPECT_EQ(g_hud_shift_y, 22);
}

// A pilot's radio call shows on the line of his craft in the craft list, in both layouts: the
// full view moves the list and the call down together.
TEST_F(Bridge, APilotsRadioLineSitsOnItsCraftsLineInBothLayouts) {
  constexpr int kCommsConsumer = 5, kPilotPerson = kFirstPilot + 1, kInterceptor = 2;
  ship_->roster[kFirstPilot + 1]->SetPost(static_cast<int16_t>(kPostPilot + kInterceptor));
  ship_->PlacePerson(kFirstPilot + 1, static_cast<int16_t>(kCompartmentInterceptorFirst + kInterceptor));
  ship_->power[kCommsConsumer] = 2;
  g_active_screen = kScreenFlight;
  ship()->hud_style_776 = 1 | 4;  // the craft list alone
  // Art that lets everything through, so that only the texts are drawn.
  g_cockpit_art_image = bitmap_create(g_screen_width, g_screen_height, "test bridge", 0);
  ASSERT_NE(g_cockpit_art_image, nullptr);
  // The runs of drawn rows in the columns between the message window (rows 0-8) and the
  // list's clock line (its last): one run per text line.
  auto lines = [](int x0, int x1) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 9; y < 300; ++y) {
      bool drawn = false;
      for (int x = x0; x <= x1; ++x) drawn = drawn || g_screen_rows[y][x] != kBridgeCleared;
      if (!drawn) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.emplace_back(y, y);
    }
    return runs;
  };
  for (int hidden : {0, 1}) {
    g_hud_hidden = hidden;
    commlink_post(kPilotPerson, "ON THE LINE", nullptr, 500, 15, 0);
    draw_without_log();
    const auto call = lines(480, 619);
    const auto list = lines(621, 639);  // DH, IC-1 ... AV-4
    ASSERT_EQ(call.size(), 1u) << "layout " << hidden;
    ASSERT_GT(list.size(), 3u) << "layout " << hidden;
    EXPECT_EQ(call[0], list[1 + kInterceptor]) << "layout " << hidden;
    commlink_flush();
  }
  g_active_screen = 0;
}

// The fly-to line over the heading tape (at row 123) ends at row 120, above the viewscreen's
// first row (118): with the art laid over the frame it shows whole on the panel above, each pixel
// as the line draws alone.
TEST_F(Bridge, TheFlyToLineAboveTheHeadingTapeShowsWhole) {
  SpaceObject* goal = nullptr;
  for (SpaceObject* o = earth_->objects; o && !goal; o = static_cast<SpaceObject*>(o->next))
    if (o != ship() && object_name(o) && *object_name(o)) goal = o;
  ASSERT_NE(goal, nullptr);
  ship()->target = goal;
  ship()->control_mode = 1;  // the autopilot flies the course
  ASSERT_EQ(object_next_nav_object(ship()), goal);
  Bitmap* art = bitmap_create(g_screen_width, g_screen_height, "test bridge", 0);
  ASSERT_NE(art, nullptr);
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) art->rows[y][x] = (y >= 118 && y <= 319) ? 0 : 33;
  g_cockpit_art_image = art;
  char line[128];
  std::snprintf(line, sizeof line, "%s %s", translate("HUD_FPP"), object_name(goal));
  gl_clear(kBridgeCleared);
  clip_reset();
  drawfont_text(line, 320, 120, kDrawFontCentreX | kDrawFontBottom, 0, hud_colour());
  std::vector<std::pair<int, int>> ink;
  for (int y = 100; y < 121; ++y)
    for (int x = 0; x < 640; ++x)
      if (g_screen_rows[y][x] != kBridgeCleared) ink.emplace_back(x, y);
  ASSERT_GT(ink.size(), 20u);
  ship()->hud_style_776 = 0;  // the centre alone
  draw_without_log();
  int lost = 0, above_view = 0;
  for (auto [x, y] : ink) {
    lost += g_screen_rows[y][x] != hud_colour();
    above_view += y < 118;
  }
  EXPECT_GT(above_view, 0);
  EXPECT_EQ(lost, 0) << "of " << ink.size() << " pixels of \"" << line << "\"";
  ship()->target = nullptr;
  ship()->control_mode = 0;
}

// ---- the personnel scan ----

TEST_F(Bridge, ScanCursorStepsAndWrapsIntoColumns) {
  struct Case {
    int y, next_line_x, next_line_y, next_section_x, next_section_y;
  } const cases[] = {
      {1, 272, 7, 272, 1},       {469, 272, 475, 472, 1},   {470, 472, 1, 472, 1},
      {449, 272, 455, 272, 449}, {450, 272, 456, 472, 1},
  };
  for (const Case& k : cases) {
    int x = 272, y = k.y;
    perscan_next_line(x, y);
    EXPECT_EQ(x, k.next_line_x) << "line from row " << k.y;
    EXPECT_EQ(y, k.next_line_y) << "line from row " << k.y;
    x = 272, y = k.y;
    perscan_next_section(x, y);
    EXPECT_EQ(x, k.next_section_x) << "section from row " << k.y;
    EXPECT_EQ(y, k.next_section_y) << "section from row " << k.y;
  }
}

TEST_F(Bridge, ScanClosesOnAClickButNotOnTheOneThatOpenedIt) {
  struct Step {
    int buttons, state;
  } const steps[] = {{1, 1}, {1, 1}, {0, 2}, {0, 2}, {2, 2}, {1, 3}, {1, 3}, {0, 0}};
  g_perscan_state = 1;
  for (const Step& s : steps) {
    g_mouse_buttons = s.buttons;
    draw_without_log();
    EXPECT_EQ(g_perscan_state, s.state) << "buttons " << s.buttons;
  }
  g_perscan_state = 7;
  draw_without_log();
  EXPECT_EQ(g_perscan_state, 1) << "an unknown state starts again";
}

// The crew in fixed rows (groups at rows 1, 58, 109, 232 and 355, the last line at 469, blank
// for empty slots); the packed sections on the right with their empty texts; nothing of the
// bridge besides.
TEST_F(Bridge, ScanListsTheCrewInFixedRowsAndThePackedSections) {
  auto row_drawn = [](int y, int x0, int x1) { return bridge_drawn({x0, y, x1, y}) > 0; };
  auto rows_blank = [](int y0, int y1, int x0, int x1) { return bridge_drawn({x0, y0, x1, y1}) == 0; };
  g_perscan_state = 2;
  draw_without_log();
  // The new career has its whole crew aboard: each group's lines run without a gap to its end,
  // then 3 blank rows more than a line's own.
  const int group_rows[] = {1, 58, 109, 232, 355}, group_size[] = {9, 8, 20, 20, 20};
  for (int g = 0; g < 5; ++g) {
    const int last = group_rows[g] + 6 * (group_size[g] - 1);
    EXPECT_TRUE(row_drawn(group_rows[g], 1, 270)) << "group " << g << " starts at row " << group_rows[g];
    EXPECT_TRUE(row_drawn(last, 1, 270)) << "group " << g << " ends at row " << last;
    EXPECT_TRUE(rows_blank(last + 5, last + 8, 1, 270)) << "the gap after group " << g;
  }
  EXPECT_TRUE(rows_blank(474, 479, 0, 639)) << "nothing below the last line at 469";
  EXPECT_GT(bridge_count({1, 1, 80, 5}, 15), 0) << "the commander's title in white";
  EXPECT_EQ(bridge_count({590, 131, 639, 138}, 15), 0) << "nothing of the bridge";

  // An empty roster slot leaves its line blank, and the next keeps its row.
  CrewMember* pilot = g_player_ship->roster[9];
  g_player_ship->roster[9] = nullptr;
  draw_without_log();
  EXPECT_TRUE(rows_blank(58, 62, 1, 270)) << "the empty pilot slot";
  EXPECT_TRUE(row_drawn(64, 1, 270)) << "the next pilot at row 64";
  g_player_ship->roster[9] = pilot;

  // Marines aboard: their header, then one line each from row 7. Without them: the header, an
  // empty row, the empty text at row 13 and two row steps before the guests' header at 25.
  EXPECT_TRUE(row_drawn(1, 272, 470)) << "marines header";
  EXPECT_TRUE(row_drawn(7, 272, 470)) << "the first marine";
  CrewMember* marines[40];
  for (int i = 0; i < 40; ++i) marines[i] = g_player_ship->roster[77 + i], g_player_ship->roster[77 + i] = nullptr;
  draw_without_log();
  EXPECT_TRUE(row_drawn(1, 272, 470)) << "marines header";
  EXPECT_TRUE(rows_blank(7, 12, 272, 470)) << "the empty row";
  EXPECT_TRUE(row_drawn(13, 272, 470)) << "PERSCAN_NO_MARINES";
  EXPECT_TRUE(rows_blank(19, 24, 272, 470)) << "two row steps";
  EXPECT_TRUE(row_drawn(25, 272, 470)) << "the guests' header";
  for (int i = 0; i < 40; ++i) g_player_ship->roster[77 + i] = marines[i];
}

// A person without a compartment name, inactive or without a post draws nothing.
TEST_F(Bridge, ScanSkipsPersonsWithoutPlaceOrPost) {
  int slot = -1;
  for (int s = 0; s <= 8 && slot < 0; ++s)
    if (perscan_person_line(1, 1, 1, s)) slot = s;
  ASSERT_GE(slot, 0);
  CrewMember* m = g_player_ship->Person(static_cast<int16_t>(slot));
  ShipNode* place = m->Location();
  m->ClearLocation();
  gl_clear(kBridgeCleared);
  EXPECT_EQ(perscan_person_line(1, 1, 1, slot), 0);
  EXPECT_EQ(bridge_drawn({0, 0, 639, 10}), 0);
  m->SetLocation(place);
  EXPECT_EQ(perscan_person_line(1, 1, 1, 300), 0) << "a slot past the roster";
  EXPECT_EQ(perscan_person_line(1, 1, 1, -1), 0);
}

// Life and fatigue read as "%03d", out-of-range values included.
TEST_F(Bridge, ScanNumbersReadAsThreeDigits) {
  int slot = -1;
  for (int s = 0; s <= 8 && slot < 0; ++s)
    if (perscan_person_line(1, 1, 1, s)) slot = s;
  ASSERT_GE(slot, 0);
  CrewMember* m = g_player_ship->Person(static_cast<int16_t>(slot));
  const int life = m->Life();
  auto block = [](int x0, int x1) {
    std::vector<uint8_t> b;
    for (int y = 100; y <= 104; ++y) b.insert(b.end(), &g_screen_rows[y][x0], &g_screen_rows[y][x1] + 1);
    return b;
  };
  for (int value : {0, 7, 42, 100, 127, -5, -128}) {
    m->SetLife(value);
    gl_clear(kBridgeCleared);
    ASSERT_EQ(perscan_person_line(0, 100, 100, slot), 1);
    const auto drawn = block(88, 110);
    char text[16];
    std::snprintf(text, sizeof text, "%03d", value);
    gl_clear(kBridgeCleared);
    drawfont_text(text, 110, 100, kDrawFontRight, 2, m->LifeColour());
    EXPECT_EQ(drawn, block(88, 110)) << text;
  }
  m->SetLife(life);
}

}  // namespace
