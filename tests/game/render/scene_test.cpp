// The scene frame: the view calls of the keys and sequences (external modes and presets,
// cockpit seats, turrets), the camera's placements, the attitude it leaves for the HUD, the
// background flash, the palette per shown region, and whole frames of the starter world caught
// through the present hook.
#include "render/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "cockpit/layout_tables.h"
#include "gfx/framebuffer.h"
#include "gfx/effects.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "render/animate.h"
#include "render/backdrop.h"
#include "render/bitmap.h"
#include "render/clipper.h"
#include "render/meshdraw.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "render/region_draw.h"
#include "render/renderstate.h"
#include "render/transform.h"
#include "shell/datapath.h"
#include "shell/flightcontrols.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "tests/debug_log.h"
#include "tests/game/render/scene_fixture.h"
#include "tests/game/world/space_fixture.h"
#include "tests/ship/idx_fixture.h"
#include "tools/models_data.h"
#include "world/collision.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/object_info.h"
#include "world/regions.h"
#include "world/transit.h"

namespace {

struct ScenePost {
  int person;
  std::string text;
  bool voiced;
  int duration, colour, type;
};
std::vector<ScenePost> g_scene_posted;
void record_scene_post(int person, const char* text, const char* const* voices, int duration, int colour, int type) {
  g_scene_posted.push_back({person, text ? text : "", voices && (voices[0] || voices[1]), duration, colour, type});
}
void scene_no_dacs(int, int, const uint8_t*) {}

constexpr int kBridge = kViewBridge;
constexpr uint8_t kSpaceBlack = 16;

// The view calls and frames of one region of space with the starter classes: the player's
// craft is made there by each test.
class Scene : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    use_starter_databases();
    crt_srand(4);
    ship_ = std::make_unique<PlayerShip>();
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    gl_open();
    // The art an earlier frame loop kept: its see-through spans went with gl_close.
    cockpit_art_free();
    g_cockpit_art = -1;
    g_cockpit_redraw = 0;
    gl_set_present_hook(catch_frame);
    palette_set_dacs_hook(scene_no_dacs);
    commlink_set_post_hook(record_scene_post);
    presented_frames().clear();
    g_scene_posted.clear();
    scene_reset();
    region_draw_reset();
    flight_controls_reset();
    g_view_state = kBridge;
    g_hud_hidden = 0;
    g_self_destruct_ms = 0;
    g_view_region = nullptr;
    g_selected_object = nullptr;
    g_tick_count = 0;
    g_ageing_ticks_done = 0;
    saved_data_path_ = g_data_path;
    g_data_path = VORK_BINARY_DIR "/data/";  // DEFAULT.PAL
    light_ = g_light_direction;
  }
  void TearDown() override {
    g_light_direction = light_;  // a frame points it at its sun
    g_data_path = saved_data_path_;
    scene_reset();
    region_draw_reset();
    g_view_state = 0;
    g_hud_hidden = 0;
    g_self_destruct_ms = 0;
    g_view_region = nullptr;
    g_selected_object = nullptr;
    g_tick_count = 0;
    g_ageing_ticks_done = 0;
    commlink_set_post_hook(nullptr);
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    cockpit_art_free();
    g_cockpit_art = -1;
    gl_close();
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    StarterSpace::TearDown();
  }

  // The player's craft of the slot, current, at the origin facing along x.
  CraftRecord* fly(int slot, const char* cls) {
    CraftRecord* c = own_craft(slot, cls);
    g_current_craft = c;
    return c;
  }
  // One frame; the frame the present hook caught.
  static const std::vector<uint8_t>& frame() {
    draw_all();
    EXPECT_FALSE(presented_frames().empty());
    return presented_frames().back();
  }

  std::unique_ptr<PlayerShip> ship_;
  std::string saved_data_path_;
  const Vec3* light_ = nullptr;
};

// ---- external camera modes and presets ----

TEST_F(Scene, ModeSevenResumesTheLastCameraFromACockpitAndStepsThroughThemOutside) {
  struct Case {
    int view_state, mode, expected;
  } cases[] = {
      // From a cockpit the last of modes 1, 2, 5 and 6 comes back.
      {kBridge, 1, 1}, {kBridge, 2, 2}, {kBridge, 5, 5}, {kBridge, 6, 6}, {kBridge, 3, 1}, {kBridge, 4, 1},
      // Outside: 1, 5, 2, 6 and back to 1; any other mode starts over at 1.
      {kViewExternal, 1, 5}, {kViewExternal, 5, 2}, {kViewExternal, 2, 6}, {kViewExternal, 6, 1},
      {kViewExternal, 3, 1}, {kViewExternal, 4, 1}, {kViewExternal, 0, 1},
  };
  for (const Case& c : cases) {
    g_view_state = c.view_state;
    g_external_view = c.mode;
    set_external_mode(kExternalStep);
    EXPECT_EQ(g_external_view, c.expected) << "view " << c.view_state << ", mode " << c.mode;
  }
  set_external_mode(kExternalSpectator);
  EXPECT_EQ(g_external_view, kExternalSpectator) << "other modes are stored as they are";
}

TEST_F(Scene, PresetsSetTheCameraAnglesAndPlaceTheEyeTwoRadiiOut) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  const double radii = 2.0 * ship->radius;
  struct Case {
    int preset, yaw, pitch, roll;
    double ahead;  // the eye's offset along the ship's nose, in radii (sign only: + ahead)
  } cases[] = {
      {0, 16, -1024, 77, -1}, {1, 0x6000, -1024, 77, +1}, {2, 0xa000, -1024, 77, +1},
      {3, 0x8000, -1024, 77, +1}, {4, 0, 0xc400, 77, 0},
  };
  for (const Case& c : cases) {
    scene_reset();
    g_view_state = kBridge;
    g_camera_roll = 77;  // presets 0-4 keep the roll
    set_external_view(c.preset, kExternalLocked);
    EXPECT_EQ(g_camera_yaw, c.yaw) << c.preset;
    EXPECT_EQ(g_camera_pitch, c.pitch) << c.preset;
    EXPECT_EQ(g_camera_roll, c.roll) << c.preset;
    EXPECT_EQ(g_external_camera, 1);
    EXPECT_EQ(g_camera_distance, 2000);
    EXPECT_EQ(g_view_object, ship);
    EXPECT_EQ(g_view_state, kViewExternal);
    EXPECT_EQ(g_external_view, kExternalLocked);
    const Vec3 e = vec_sub(g_camera_position, ship->position);
    EXPECT_NEAR(std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z), radii, radii / 200) << c.preset;
    if (c.ahead > 0) {
      EXPECT_GT(e.x, radii / 2) << c.preset << ": ahead of the nose, looking back";
    } else if (c.ahead < 0) {
      EXPECT_LT(e.x, -radii * 0.9) << c.preset << ": behind the ship";
    } else {
      EXPECT_GT(std::abs(e.z), radii * 0.9) << "the top view";
    }
  }
}

TEST_F(Scene, PresetFiveViewsTheTargetOnlyOnceItIsScanned) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  DynamicObject* target = spawn("STINGRAY", Vec3{50000, 0, 0});
  struct Case {
    SpaceObject* target;
    int32_t scan;
    SpaceObject* viewed;
  } cases[] = {
      {nullptr, 0, ship},
      {target, 0x7ffffe, ship},    // 99 %
      {target, 0x7fffff, target},  // the last step completes the scan
      {target, kScanComplete, target},
  };
  for (const Case& c : cases) {
    ship->target = c.target;
    target->scan_progress = c.scan;
    g_camera_roll = 77;
    set_external_view(5, kExternalStep);
    EXPECT_EQ(g_view_object, c.viewed) << c.scan;
    EXPECT_EQ(g_camera_yaw, 16);
    EXPECT_EQ(g_camera_pitch, -1024);
    EXPECT_EQ(g_camera_roll, 0);
  }
  // Preset 6 takes the selected object while a remote region is shown.
  ship->target = nullptr;
  g_selected_object = target;
  set_external_view(6, kExternalLocked);
  EXPECT_EQ(g_view_object, ship);
  g_view_region = &region_;
  set_external_view(6, kExternalLocked);
  EXPECT_EQ(g_view_object, target);
}

// ---- cockpit seats and turrets ----

TEST_F(Scene, EachCraftKindsSeatsSelectTheirViewsAndTheForwardSeatAgainTogglesTheHud) {
  struct Case {
    int slot;
    const char* cls;
    int seat_views[5];  // seats 0-4 from the external camera; -1: the view stays
    int toggles[2];     // seat, view in which selecting it again toggles the HUD
  } cases[] = {
      {kCraftCapitalShip, "DREADHULL", {-1, 4, 7, 8, 6}, {1, 4}},
      {kInterceptorFirst, "INTERCEPTOR", {-1, 0, 2, 3, 1}, {1, 0}},
      {kInterceptorFirst, "INTERCEPTOR", {-1, 0, 2, 3, 1}, {4, 1}},
      {kShuttleFirst, "SHUTTLE1", {-1, 12, 14, 15, 13}, {1, 12}},
      {kAtvFirst, "ATV", {-1, 16, 18, 19, 17}, {1, 16}},
  };
  for (const Case& c : cases) {
    CraftRecord* craft = fly(c.slot, c.cls);
    for (int seat = 0; seat <= 4; ++seat) {
      set_external_view(0, kExternalLocked);
      craft->selected_turret = 2;
      select_cockpit_view(seat);
      EXPECT_EQ(g_external_camera, 0);
      EXPECT_EQ(g_view_object, nullptr);
      EXPECT_EQ(craft->selected_turret, 0);
      EXPECT_EQ(g_view_state, c.seat_views[seat] < 0 ? kViewExternal : c.seat_views[seat]) << c.cls << " seat " << seat;
      EXPECT_EQ(g_hud_hidden, 0);
    }
    g_view_state = c.toggles[1];
    select_cockpit_view(c.toggles[0]);
    EXPECT_EQ(g_hud_hidden, 1) << c.cls;
    select_cockpit_view(c.toggles[0]);
    EXPECT_EQ(g_hud_hidden, 0) << c.cls;
    EXPECT_EQ(g_view_state, c.toggles[1]);
    region_remove_object(&region_, craft, 0);
  }
  EXPECT_TRUE(g_scene_posted.empty()) << "the interceptor's crew is aboard and alive";
}

TEST_F(Scene, ASeatIsRefusedDuringTheSelfDestructAndWithoutItsLivingCrewman) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  g_self_destruct_ms = 90000;
  set_external_view(3, kExternalLocked);
  select_cockpit_view(1);
  EXPECT_EQ(g_external_camera, 1) << "refused";
  select_cockpit_view(0);
  EXPECT_EQ(g_external_camera, 0) << "seat 0 only leaves the camera";
  EXPECT_EQ(g_view_state, kViewExternal);
  g_view_state = kBridge;
  set_external_mode(kExternalLocked);
  g_external_camera = 1;
  select_cockpit_view(0);
  EXPECT_EQ(g_external_camera, 1) << "nothing at all from the bridge";
  g_self_destruct_ms = 0;
  region_remove_object(&region_, ship, 0);

  fly(kInterceptorFirst, "INTERCEPTOR");
  CrewMember* pilot = g_player_ship->Person(kFirstPilot);
  CrewMember* copilot = g_player_ship->Person(kFirstPilot + 1);
  struct Case {
    int pilot_life, copilot_life, seat;
    const char* posted;  // null: the seat is taken
  } cases[] = {
      {0, 100, 1, "DRAW_ALL_PILOT_DEAD"}, {100, 0, 4, "DRAW_ALL_COPILOT_DEAD"},
      {0, 100, 4, nullptr}, {100, 0, 1, nullptr}, {0, 0, 2, nullptr},
  };
  for (const Case& c : cases) {
    pilot->SetLife(c.pilot_life);
    copilot->SetLife(c.copilot_life);
    g_view_state = 3;
    g_scene_posted.clear();
    select_cockpit_view(c.seat);
    if (c.posted) {
      EXPECT_EQ(g_view_state, 3) << c.posted;
      ASSERT_EQ(g_scene_posted.size(), 1u);
      EXPECT_EQ(g_scene_posted[0].person, 0);
      EXPECT_EQ(g_scene_posted[0].text, c.posted);
      EXPECT_FALSE(g_scene_posted[0].voiced);
      EXPECT_EQ(g_scene_posted[0].duration, 1000);
      EXPECT_EQ(g_scene_posted[0].colour, 15);
      EXPECT_EQ(g_scene_posted[0].type, 4);
    } else {
      EXPECT_NE(g_view_state, 3) << "seat " << c.seat;
      EXPECT_TRUE(g_scene_posted.empty());
    }
  }
}

TEST_F(Scene, ATurretViewAimsTheTurretAndKeepsTheHudSetting) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  const ClassRecord& cls = g_class_records[ship->object_type];
  ASSERT_GE(cls.turret_count, 2);
  for (int hud : {0, 1}) {
    g_view_state = kBridge;
    g_hud_hidden = hud;
    ship->selected_turret = 0;
    select_turret_view(2);
    EXPECT_EQ(g_view_state, kViewTurret);
    EXPECT_EQ(ship->selected_turret, 2);
    EXPECT_EQ(g_hud_hidden, hud);
    // The flight model's first step stands the turret on its mount: it turns about the mount's
    // axis, and its guns point across it.
    const MountEntry& m = cls.turrets[1];
    const Vec3 aim = vec_normalize(vec_sub(m.aim, m.position));
    const Vec3 axis = matrix_column(ship->turrets[1].orientation, 2);
    EXPECT_NEAR(axis.x, aim.x, 1 << 16);
    EXPECT_NEAR(axis.y, aim.y, 1 << 16);
    EXPECT_NEAR(axis.z, aim.z, 1 << 16);
    const Vec3 guns = matrix_column(ship->turrets[1].orientation, 0);
    EXPECT_NEAR(vec_dot_fixed(guns.x, guns.y, guns.z, aim.x, aim.y, aim.z), 0, 1 << 16);
    select_turret_view(2);
    EXPECT_EQ(ship->selected_turret, 0) << "the same turret again: back to the bridge";
    EXPECT_EQ(g_view_state, kBridge);
    EXPECT_EQ(g_hud_hidden, hud);
  }
  region_remove_object(&region_, ship, 0);
  fly(kInterceptorFirst, "INTERCEPTOR");
  g_view_state = 0;
  select_turret_view(1);
  EXPECT_EQ(g_view_state, 0) << "only the capital ship has turrets";
}

// ---- the camera of a frame ----

TEST_F(Scene, TheAttitudeOfTheCraftForTheHud) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  constexpr double kTurn = 65536.0;
  struct Case {
    const char* name;
    Vec3 nose;  // facing along it, or rolled when roll is set
    int roll_turn;
    int pitch, roll, heading;
  } cases[] = {
      {"level along x", {1000, 0, 0}, 0, 0, 0, 0},
      {"heading 60 degrees", {500, 866, 0}, 0, 0, 0, int(60 / 360.0 * kTurn)},
      {"heading 135 degrees, beyond a right angle", {-707, 707, 0}, 0, 0, 0, 0x6000},
      {"heading -135 degrees", {-707, -707, 0}, 0, 0, 0, -0x6000},
      {"climbing 30 degrees", {866, 0, 500}, 0, int(30 / 360.0 * kTurn), 0, 0},
      {"rolled 45 degrees", {1000, 0, 0}, 0x2000, 0, 0x2000, 0},
  };
  for (const Case& c : cases) {
    object_place_facing(ship, Vec3{}, vec_scale(c.nose, 100));
    if (c.roll_turn) matrix_rotate_x(&ship->placement, c.roll_turn);
    frame();
    const int16_t* a = ship->view_shorts;
    const int32_t* cs = ship->view_ints;
    EXPECT_NEAR(a[0], c.pitch, 4) << c.name;
    // The roll's sign follows the lateral axis: up on the right is a positive roll.
    const int roll_sign = ship->placement.m[2][1] >= 0 ? 1 : -1;
    EXPECT_NEAR(a[1], roll_sign * c.roll, 4) << c.name;
    EXPECT_NEAR(static_cast<int16_t>(a[2]), static_cast<int16_t>(c.heading), 4) << c.name;
    // Cosine and sine of each, 2.30.
    auto near = [&](int32_t v, double expected) { EXPECT_NEAR(v / 1073741824.0, expected, 0.002) << c.name; };
    const double pi2 = 2 * 3.14159265358979 / kTurn;
    near(cs[0], std::cos(a[0] * pi2));
    near(cs[1], std::sin(a[0] * pi2));
    near(cs[4], std::cos(static_cast<int16_t>(a[2]) * pi2));
    near(cs[5], std::sin(static_cast<int16_t>(a[2]) * pi2));
    near(cs[3], std::sin(a[1] * pi2));
  }
}

TEST_F(Scene, TheBoresightAndTheSeatsTurn) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  object_place_facing(ship, Vec3{}, Vec3{1000, 0, 0});
  struct Case {
    int view, hud_hidden, boresight;
    Vec3 looking;  // the world direction of the camera's depth axis
  } cases[] = {
      {kBridge, 0, 219, {1, 0, 0}},   // pitched down a little: the depth axis still mostly x
      {kBridge, 1, 240, {1, 0, 0}},
      {6, 0, 240, {-1, 0, 0}},
      {7, 0, 240, {0, -1, 0}},  // the lateral axis, screen right, is +y here
      {8, 0, 240, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    g_view_state = c.view;
    g_hud_hidden = c.hud_hidden;
    frame();
    EXPECT_EQ(g_boresight_y, c.boresight) << c.view;
    const Vec3 depth{g_camera_matrix.m[2][0], g_camera_matrix.m[2][1], g_camera_matrix.m[2][2]};
    EXPECT_GT(vec_dot_fixed(depth.x, depth.y, depth.z, c.looking.x * kFixedOne30, c.looking.y * kFixedOne30,
                            c.looking.z * kFixedOne30),
              0x3f000000)
        << c.view;
    EXPECT_EQ(g_cockpit_type, c.hud_hidden ? 9 : c.view) << "a hidden HUD presents the whole frame";
  }
  // The bridge with its HUD is pitched so that the nose's direction shows on the boresight row.
  g_view_state = kBridge;
  g_hud_hidden = 0;
  frame();
  const double y = g_camera_matrix.m[1][0], z = g_camera_matrix.m[2][0];
  EXPECT_NEAR(240 - y * 320 / z, 219, 1.5);
}

TEST_F(Scene, TheTacticalCameraFallsBackToTheLockedOneWithoutADistinctTargetHere) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  DynamicObject* target = spawn("STINGRAY");
  RegionRecord other{};
  set_external_view(0, kExternalLocked);
  frame();
  const Vec3 locked = g_view_offset;
  struct Case {
    const char* name;
    SpaceObject* target;
    Vec3 at;
    RegionRecord* region;
    bool locked;
  } cases[] = {
      {"no target", nullptr, {}, &region_, true},
      {"the ship itself", ship, {}, &region_, true},
      {"on the same spot", target, {5, 5, 0}, &region_, true},
      {"in another region", target, {0, 80000, 0}, &other, true},
      {"away to the side", target, {0, 80000, 0}, &region_, false},
  };
  for (const Case& c : cases) {
    ship->target = c.target;
    object_place_facing(target, c.at, vec_add(c.at, Vec3{1000, 0, 0}));
    target->region = c.region;
    g_external_view = kExternalTactical;
    frame();
    EXPECT_EQ(g_view_target, c.target) << c.name;
    if (c.locked) {
      EXPECT_EQ(g_view_offset.x, locked.x) << c.name;
      EXPECT_EQ(g_view_offset.y, locked.y) << c.name;
    } else {
      // Behind the ship, looking past it at the target off to the side.
      EXPECT_LT(g_view_offset.y, 0) << c.name;
      EXPECT_GT(g_camera_matrix.m[2][1], 0x30000000) << c.name;
    }
  }
  target->region = &region_;
}

// ---- the background and the palette ----

TEST_F(Scene, AHitFlashStepsBackToTheSpaceBlackOneAgeingTickAFrame) {
  fly(kCraftCapitalShip, "DREADHULL");
  // A corner of the bridge's viewscreen, which the bridge's art leaves open.
  auto background = [] { return pixel_of(frame(), 4, 120); };
  EXPECT_EQ(background(), kSpaceBlack);
  EXPECT_EQ(screen_flash(0), 0);
  std::vector<int> seen{background()};
  for (int tick = 1; tick <= 7; ++tick) {
    ++g_tick_count;
    seen.push_back(background());
  }
  // A frame paints its background before it ages the region: each tick shows in the next frame.
  EXPECT_EQ(seen, (std::vector<int>{79, 79, 74, 70, 67, 65, 64, 16}));
  EXPECT_EQ(screen_flash(1), 1);
  EXPECT_EQ(background(), 160) << "planet entry starts at entry 7";
  EXPECT_EQ(screen_flash(3), 3);
  EXPECT_EQ(g_flash_step, 6);
  EXPECT_EQ(g_flash_ramp[7], 160) << "kind 3 keeps entry 7";
  EXPECT_EQ(screen_flash(4), 4);
  EXPECT_EQ(g_flash_step, 6) << "an unknown kind changes nothing";
  EXPECT_EQ(background(), 112);
}

// Frames of a space, a surface and the space again: DEFAULT.PAL, read from the data set,
// puts back a colour the test spoiled only when the shown region changes to space.
TEST_F(Scene, ThePaletteIsBuiltOncePerChangeOfTheShownRegion) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  RegionRecord surface{};
  surface.locale_name = "TESTLAND";
  surface.surface_kind = 7;
  surface.group = mesh_new();
  const PaletteRgb spoiled{1, 2, 3};
  std::vector<bool> rebuilt;
  for (RegionRecord* shown : {&region_, &region_, &surface, &surface, &region_, &region_}) {
    ship->region = shown;
    g_palette.entry[7] = spoiled;
    frame();
    EXPECT_EQ(g_palette_region, shown);
    const PaletteRgb now = g_palette.entry[7];
    rebuilt.push_back(now.r != spoiled.r || now.g != spoiled.g || now.b != spoiled.b);
  }
  EXPECT_EQ(rebuilt, (std::vector<bool>{true, false, false, false, true, false}));
  ship->region = &region_;
  mesh_free(surface.group);
}

// The bridge's personnel scan covers the view: the cockpit is drawn, the region is not.
TEST_F(Scene, ThePersonnelScanOnTheBridgeDrawsTheCockpitAndNoScene) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  object_place_facing(ship, Vec3{}, Vec3{1000, 0, 0});
  DynamicObject* ahead = spawn("STATION", Vec3{20000, 0, 0});
  SavedColourTables tables;
  identity_colour_tables();
  const uint8_t colour = static_cast<uint8_t>(ahead->model->elements ? static_cast<MeshFace*>(ahead->model->elements)->colour : 0);
  EXPECT_GT(pixels_of_colour(frame(), colour), 100);
  EXPECT_TRUE(ahead->flags & kFaceVisible);
  g_perscan_state = 1;
  ahead->flags &= ~kFaceVisible;
  const std::vector<uint8_t>& covered = frame();
  EXPECT_EQ(pixels_of_colour(covered, colour), 0);
  EXPECT_FALSE(ahead->flags & kFaceVisible) << "not even marked";
  // The scan's lines over the space black, and nothing below its last line.
  EXPECT_GT(pixels_of_colour(covered, kSpaceBlack), kScreenWidth * kScreenHeight * 3 / 4);
  for (size_t i = size_t(kScreenWidth) * 474; i < covered.size(); ++i) ASSERT_EQ(covered[i], kSpaceBlack) << i;
  EXPECT_EQ(g_cockpit_type, kBridge) << "the cockpit presented it";
  g_view_state = 8;
  EXPECT_GT(pixels_of_colour(frame(), kSpaceBlack), 0) << "only on the bridge";
  tables.restore();
}

// The region scene's drawing flags come from the detail word of the region's kind (word 19 in
// space, 18 on a surface); a surface adds fog and turns the vertex fog on, space turns it off.
// A shaded, textured box ahead shows them: with tables that give level L of its face colour
// as 20 + L and of its texel as 100 + L, a textured face shows in 100..163, a Gouraud-shaded
// one in more levels than its three faces' flat shades, and a fogged one (the fog full at
// every distance) in level 63 alone, which an untextured face's shaded colour meets again.
TEST_F(Scene, TheDetailWordGivesTheRegionsDrawingFlagsAndTheVertexFog) {
  constexpr uint8_t kFace = 200, kTexel = 201;
  // The bridge's panels and centre off: their lamp colours fall in the levels measured here.
  fly(kCraftCapitalShip, "DREADHULL")->hud_style_776 = kPanelCentreHidden;
  g_view_state = kBridge;
  g_hud_hidden = 1;  // the boresight at the centre, no extra pitch
  ModelSpec spec;
  spec.name = "DETAILBOX";
  spec.size[0] = spec.size[1] = spec.size[2] = 300;
  spec.colour = kFace;
  spec.texture = "DETAIL.PCX";
  spec.shaded = true;
  spec.distance_limit = 0x1fffffff;
  MeshPtr model(model_build(spec));
  Bitmap* texture = bitmap_create(8, 8, "DETAIL.PCX", kBitmapOpaque);
  for (int v = 0; v < 8; ++v) std::memset(texture->rows[v], kTexel, 8);
  model->texture_bitmaps[0] = texture;
  SpaceObject* box = mesh_add_object(group_);
  box->flags = kObjectFlagBase;
  box->model = model.get();
  box->state = kObjectAlive;
  box->radius = (model->radius + 31) / 32;
  box->region = &region_;
  box->position = Vec3{3000, 0, 0};
  matrix_identity(&box->placement);
  matrix_rotate_z(&box->placement, 0x1800);
  matrix_rotate_y(&box->placement, 0x1000);
  for (int r = 0; r < 3; ++r) box->placement.m[r][3] = r == 0 ? 3000 : 0;

  SavedColourTables tables;
  identity_colour_tables();
  constexpr uint8_t kFoggedFace = 90;  // a face colour mapped by its shade, then fogged in full
  for (int level = 0; level < 64; ++level) {
    g_shade_table_a[63][20 + level] = g_shade_table_b[63][20 + level] = kFoggedFace;
    g_shade_table_a[level][kFace] = g_shade_table_b[level][kFace] = static_cast<uint8_t>(20 + level);
    g_shade_table_a[level][kTexel] = g_shade_table_b[level][kTexel] = static_cast<uint8_t>(100 + level);
  }
  tmap_reference::link_level_rows();
  g_fog_start = 1;
  g_fog_end = 100;
  const int32_t terrain_limit = g_terrain_mesh.distance_limit;
  g_terrain_mesh.distance_limit = 0x1fffffff;  // a surface culls the region's items at the terrain's limit

  struct Row {
    int surface, word18, word19;
    bool textured, gouraud, fogged;
    int fog_enable;
  } rows[] = {
      {0, 4, 0, false, false, false, 0}, {0, 4, 1, false, true, false, 0}, {0, 0, 2, true, false, false, 0},
      {0, 0, 3, true, true, false, 0},   {0, 0, 4, true, true, false, 0},  {0, 4, 5, false, false, false, 0},
      {1, 0, 4, false, false, true, 1},  {1, 2, 0, true, false, true, 1},  {1, 3, 0, true, false, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("surface " + std::to_string(row.surface) + ", words " + std::to_string(row.word18) + " and " +
                 std::to_string(row.word19));
    region_.surface_kind = static_cast<uint8_t>(row.surface);
    g_palette_region = &region_;  // no palette to load
    g_settings[18] = row.word18;
    g_settings[19] = row.word19;
    g_fog_enable = 1 - row.fog_enable;
    std::memset(g_frame_buffer, 0, size_t(kScreenWidth) * kScreenHeight);  // a surface paints no background here
    const std::vector<uint8_t>& f = frame();
    EXPECT_EQ(g_fog_enable, row.fog_enable);
    // Pixels of each level of the face colour and of the texel.
    int face[64] = {}, texel[64] = {};
    for (uint8_t p : f) {
      if (p >= 20 && p < 84) ++face[p - 20];
      if (p >= 100 && p < 164) ++texel[p - 100];
    }
    if (row.fogged && !row.textured) {
      EXPECT_GT(pixels_of_colour(f, kFoggedFace), 1500);
      EXPECT_LT(std::accumulate(face, face + 64, 0) + std::accumulate(texel, texel + 64, 0), 20);
      continue;
    }
    const int* shown = row.textured ? texel : face;
    const int* other = row.textured ? face : texel;
    int drawn = 0, levels = 0, stray = 0;
    for (int level = 0; level < 64; ++level) {
      drawn += shown[level];
      levels += shown[level] >= 20;  // a star's few pixels are no level of the box
      stray += other[level];
    }
    EXPECT_GT(drawn, 1500);
    EXPECT_LT(stray, 20);
    if (row.fogged) {
      EXPECT_EQ(shown[63], drawn) << "fogged in full";
    } else if (row.gouraud) {
      EXPECT_GT(levels, 6);
    } else {
      EXPECT_LE(levels, 3) << "a flat shade for each face";
    }
  }
  g_settings[18] = g_settings[19] = 0;
  region_.surface_kind = 0;
  g_terrain_mesh.distance_limit = terrain_limit;
  clipper_reset();
  tables.restore();
  bitmap_free(texture);
}

// The bridge of a capital ship running its EMD shows the screen's static over the whole view;
// outside cameras, other craft and a ship without the EMD show none.
TEST_F(Scene, TheEmdShowsStaticOnTheCapitalShipsOwnViews) {
  CraftRecord* ship = fly(kCraftCapitalShip, "DREADHULL");
  g_view_state = kBridge;
  const std::vector<int16_t> pattern(g_noise_table, g_noise_table + kNoiseTableWords);
  std::fill(std::begin(g_noise_table), std::end(g_noise_table), int16_t(-1));  // every pixel of a streak
  const std::vector<uint8_t> calm = frame();
  // The static's pixels (kNoiseColour) that a frame has over the calm one, and the rows and
  // columns they reach.
  struct Static {
    int pixels = 0, top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  };
  auto static_of = [&](const std::vector<uint8_t>& f, Static* s) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (pixel_of(f, x, y) != kNoiseColour || pixel_of(calm, x, y) == kNoiseColour) continue;
        ++s->pixels;
        s->top = std::min(s->top, y);
        s->bottom = std::max(s->bottom, y);
        s->left = std::min(s->left, x);
        s->right = std::max(s->right, x);
      }
  };
  struct Row {
    const char* what;
    bool capital_ship, external, emd, noise;
  } rows[] = {
      {"the bridge with the EMD on", true, false, true, true},
      {"the EMD off", true, false, false, false},
      {"an outside camera", true, true, true, false},
      {"an interceptor", false, false, true, false},
  };
  for (const Row& row : rows) {
    ship->kind_capital_ship = row.capital_ship;
    ship->object_flags = static_cast<uint8_t>(row.emd ? ship->object_flags | kObjectEmd : ship->object_flags & ~kObjectEmd);
    g_external_camera = row.external;
    g_view_object = row.external ? ship : nullptr;
    Static s;
    for (int n = 0; n < 40; ++n) static_of(frame(), &s);
    if (!row.noise) {
      EXPECT_EQ(s.pixels, 0) << row.what;
      continue;
    }
    // Over the whole viewscreen at least: the bridge's art, when the data set has it, covers
    // the rest of the screen.
    EXPECT_GT(s.pixels, 40 * 1000) << row.what;
    EXPECT_LE(s.top, kBridgeView[0].y0) << row.what;
    EXPECT_GE(s.bottom, kBridgeView[0].y1) << row.what;
    EXPECT_EQ(s.left, 0) << row.what;
    EXPECT_EQ(s.right, kScreenWidth - 1) << row.what;
  }
  ship->kind_capital_ship = 1;
  ship->object_flags &= ~kObjectEmd;
  g_external_camera = 0;
  g_view_object = nullptr;
  std::copy(pattern.begin(), pattern.end(), g_noise_table);
}

// The jolt tables take fifteen draws of the game's generator in table order, each below n + 1.
TEST_F(Scene, TheJoltTablesTakeFifteenDrawsBelowNPlusOne) {
  CraftRecord* craft = fly(kCraftCapitalShip, "DREADHULL");
  for (int n : {10, 0, 3, 200}) {
    SCOPED_TRACE("n " + std::to_string(n));
    crt_srand(77);
    std::vector<int> want;
    for (int i = 0; i < 16; ++i) want.push_back(crt_rand() % (n + 1));
    crt_srand(77);
    craft_randomize_jolt(craft, n);
    std::vector<int> got;
    for (const auto& table : craft->jolt)
      for (uint8_t b : table) got.push_back(b);
    got.push_back(crt_rand() % (n + 1));  // the next draw is the sixteenth
    EXPECT_EQ(got, want);
    if (n == 10) {
      EXPECT_NE(std::find(got.begin(), got.end(), 10), got.end()) << "n itself comes up";
    }
  }
}

using SceneDeathTest = Scene;
TEST_F(SceneDeathTest, AFrameWithoutARegionEndsTheProgram) {
  EXPECT_EXIT(draw_all(), ::testing::ExitedWithCode(1), "NULL region in draw_all\\(\\)");
}

// ---- the starter world ----

// A new game of the starter data, frames caught through the present hook: the launch scene
// frames the capital ship from outside, the bridge then sees the station's neighbours, and a
// turn of the ship turns the picture.
class StarterScene : public ::testing::Test {
 protected:
  void SetUp() override {
    world_set_exit_hook(throw_world_exit);
    language_clear();
    starter_world_load();
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    ASSERT_EQ(sintab_load(), 1);
    use_starter_databases();
    crt_srand(4);
    ship_ = std::make_unique<PlayerShip>();
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    gl_open();
    // The art an earlier frame loop kept: its see-through spans went with gl_close.
    cockpit_art_free();
    g_cockpit_art = -1;
    g_cockpit_redraw = 0;
    gl_set_present_hook(catch_frame);
    palette_set_dacs_hook(scene_no_dacs);
    presented_frames().clear();
    scene_reset();
    region_draw_reset();
    std::memcpy(settings_, g_settings, sizeof settings_);
    light_ = g_light_direction;
    restart();
    tables_ = std::make_unique<SavedColourTables>();
    identity_colour_tables();
  }
  void TearDown() override {
    g_light_direction = light_;
    tables_->restore();
    flush_game();
    g_current_craft = nullptr;
    g_view_state = 0;
    g_transit_phase = 0;
    g_transit_timer = 0;
    g_save_slot = -1;
    std::memcpy(g_settings, settings_, sizeof settings_);
    scene_reset();
    region_draw_reset();
    palette_set_dacs_hook(nullptr);
    gl_set_present_hook(nullptr);
    cockpit_art_free();
    g_cockpit_art = -1;
    gl_close();
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    starter_world_free();
    animate_free_all();  // the textures the launch loaded stay cached otherwise
    world_set_exit_hook(nullptr);
  }
  static const std::vector<uint8_t>& frame() {
    draw_all();
    return presented_frames().back();
  }
  // A sky of stars alone over the region: no nebula band, no dust dots and no asteroids (the
  // debris field around the start is closed).
  static void bare_sky(RegionRecord* region) {
    region->nebula_name = nullptr;
    g_settings[25] = 0;
    for (int i = 0; i < region->nav_count; ++i)
      if (region->nav_items[i].type == kNavDebris) region->nav_items[i].outer_shell = 0;
  }
  // Pixels of the 3D view that are not the space black (the clock's corner left out).
  static int drawn_pixels(const std::vector<uint8_t>& f) {
    int n = 0;
    for (int y = 24; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) n += pixel_of(f, x, y) != kSpaceBlack;
    return n;
  }
  std::unique_ptr<PlayerShip> ship_;
  std::unique_ptr<SavedColourTables> tables_;
  int32_t sines_[kSineTableEntries] = {};
  int16_t settings_[kSettingsWords] = {};
  const Vec3* light_ = nullptr;
};

TEST_F(StarterScene, TheLaunchFramesTheCapitalShipThenTheBridgeSeesTheRegionAndTurnsWithTheShip) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  ASSERT_EQ(g_current_craft, ship);
  ASSERT_TRUE(g_settings[kSettingExitBits] & kExitLaunchFromStation);
  launch_from_station();
  EXPECT_EQ(g_transit_phase, kTransitLaunch);
  EXPECT_EQ(g_external_camera, 1);
  EXPECT_EQ(g_external_view, kExternalStatic);

  // The launch scene: the ship in the middle of the picture.
  const std::vector<uint8_t> launch = frame();
  const Vec3 c = vec_add(vec_rotate(ship->position, g_camera_matrix), matrix_column(g_camera_matrix, 3));
  EXPECT_GT(c.z, ship->radius);
  EXPECT_LT(std::abs(c.x), c.z / 50) << "centred across";
  EXPECT_LT(std::abs(c.y), c.z / 50) << "centred up and down";
  int hull_near_centre = 0;
  for (int y = 200; y < 280; ++y)
    for (int x = 280; x < 360; ++x) hull_near_centre += pixel_of(launch, x, y) != kSpaceBlack;
  EXPECT_GT(hull_near_centre, 800) << "the hull fills the middle";

  // The scene ends after 5.5 s of frames and the bridge looks out at the station's neighbours.
  g_frame_ms = 500;
  for (int i = 0; i < 11 && g_transit_phase; ++i) transit_sequence_update();
  EXPECT_EQ(g_transit_phase, 0);
  EXPECT_EQ(g_view_state, kViewBridge);
  EXPECT_EQ(g_external_camera, 0);
  for (RenderItem* f = ship->model->elements; f; f = f->next) f->flags &= ~kFaceVisible;
  const std::vector<uint8_t> bridge = frame();
  EXPECT_GT(drawn_pixels(bridge), 1000);
  RegionRecord* earth = ship->region;
  int seen = 0;
  for (const RenderItem* i = earth->group->elements; i; i = i->next) seen += (i->flags & kFaceVisible) != 0;
  EXPECT_GE(seen, 5) << "the gate, the panel, the guide line and the beacons";
  int hull_faces = 0;
  for (const RenderItem* f = ship->model->elements; f; f = f->next) hull_faces += (f->flags & kFaceVisible) != 0;
  EXPECT_EQ(hull_faces, 0) << "the ship is not drawn around its own bridge";

  // A quarter turn of the ship: a new picture.
  matrix_rotate_z(&ship->placement, 0x4000);
  const std::vector<uint8_t> turned = frame();
  int changed = 0;
  for (size_t i = 0; i < turned.size(); ++i) changed += turned[i] != bridge[i];
  EXPECT_GT(changed, 1000);
}

// A new game opens in a debris field: its horizon points carry asteroids around the ship. The
// bridge looks out at the stars (colours 17-47 here: 16 is the space black): a density of 2
// shows three times the stars of density 0,
// all at infinity, so that a turn of the ship moves them and a move does not.
TEST_F(StarterScene, TheBridgeShowsTheStarsOfTheDensityAtInfinity) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  launch_from_station();
  g_frame_ms = 500;
  for (int i = 0; i < 11 && g_transit_phase; ++i) transit_sequence_update();
  ASSERT_EQ(g_view_state, kViewBridge);
  // The start lies in the debris field, whose horizon points carry asteroids.
  const NavItem* field = region_location_containing(ship->region, ship->position);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->type, kNavDebris);
  crt_srand(61);
  horizon_init();  // as start-up does
  frame();
  int asteroids = 0;
  for (const Projectile* p = ship->region->projectiles; p; p = static_cast<const Projectile*>(p->next))
    asteroids += std::string(g_class_names[p->object_type].model_file).rfind("AST", 0) == 0;
  EXPECT_EQ(asteroids, kHorizonSlots) << "every point is placed anew around the ship, each with a rock";

  bare_sky(ship->region);
  crt_srand(61);
  horizon_init();  // as start-up does
  // Single pixels of the star colours on black.
  auto stars = [](const std::vector<uint8_t>& f) {
    int n = 0;
    for (int y = 24; y < kScreenHeight - 1; ++y)
      for (int x = 1; x < kScreenWidth - 1; ++x) {
        const int p = pixel_of(f, x, y);
        n += p > kSpaceBlack && p <= 47 && pixel_of(f, x - 1, y) == kSpaceBlack && pixel_of(f, x + 1, y) == kSpaceBlack &&
             pixel_of(f, x, y + 1) == kSpaceBlack;
      }
    return n;
  };
  g_settings[23] = 0;
  const std::vector<uint8_t> sparse = frame();
  g_settings[23] = 2;
  const std::vector<uint8_t> dense = frame();
  const int n0 = stars(sparse), n2 = stars(dense);
  EXPECT_GT(n0, 10);
  EXPECT_GT(n2 - n0, n0) << "about three times as many";
  EXPECT_LT(n2, 767);
  int star_pixels_kept = 0;
  for (size_t i = 0; i < sparse.size(); ++i)
    star_pixels_kept += sparse[i] > kSpaceBlack && sparse[i] <= 47 && dense[i] == sparse[i];
  EXPECT_GT(star_pixels_kept, n0 * 9 / 10) << "the first 255 stars are the same";
  // A move of 100,000 units leaves them where they are.
  ship->position.x += 100000;
  ship->placement.m[0][3] += 100000;
  const std::vector<uint8_t> moved = frame();
  int kept = 0;
  for (size_t i = 0; i < dense.size(); ++i) kept += dense[i] > kSpaceBlack && dense[i] <= 47 && moved[i] == dense[i];
  EXPECT_GT(kept, n2 * 8 / 10);
}

// Turned toward EARTH, the bridge sees the planet's picture on its square: a disc at EARTH's
// projected place, as wide as the planet's limb seen from its picture's camera (124 of the
// picture's 128 pixels of half width, on a square 36/32 of the radius).
TEST_F(StarterScene, TheBridgeTurnedTowardEarthSeesItsDiscAtItsPlaceAndSize) {
  const std::string data_path = g_data_path;
  g_data_path = VORK_BINARY_DIR "/data/";
  g_settings[kSettingPlanetTextures] = 1;
  g_settings[kSettingPlanetShading] = 0;
  planet_init(kPlanetRadius);
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  ASSERT_EQ(g_current_craft, ship);
  NavItem* earth = nullptr;
  for (int i = 0; i < ship->region->nav_count; ++i)
    if (std::string(ship->region->nav_items[i].name1) == "EARTH") earth = &ship->region->nav_items[i];
  ASSERT_NE(earth, nullptr);
  // The disc alone: EARTH's ring, drawn round the square, would widen its rows.
  struct RingBack {
    NavItem* item;
    int16_t outer;
    ~RingBack() { item->outer_shell = outer; }
  } ring_back{earth, earth->outer_shell};
  earth->outer_shell = earth->inner_shell;
  const Vec3 at = matrix_column(ship->placement, 3);
  Matrix34 facing;
  matrix_from_direction(&facing, vec_sub(earth->position, at));
  for (int j = 0; j < 3; ++j) {
    const Vec3 axis = matrix_column(facing, j);
    matrix_set_column(&ship->placement, j, axis.x, axis.y, axis.z);
  }
  bare_sky(ship->region);
  for (int n = 0; n < 2; ++n) frame();  // the second frame shows the picture the first drew
  const std::vector<uint8_t>& f = presented_frames().back();
  const Vec3 c = vec_add(vec_rotate(earth->position, g_camera_matrix), matrix_column(g_camera_matrix, 3));
  ASSERT_GT(c.z, 0);
  const ViewWindow& w = g_view_window;
  const int x = w.centre_x + int(int64_t{c.x} * w.half_width / c.z);
  const int y = w.centre_y - int(int64_t{c.y} * w.half_width / c.z);
  const double radius = 124.0 / 128 * kPlanetRadius / 32 * 36 / 32 * w.half_width / c.z;
  ASSERT_GT(radius, 35) << "70 to 130 pixels across";
  ASSERT_LT(radius, 65);
  ASSERT_TRUE(x > radius && x < kScreenWidth - radius && y > radius && y < kScreenHeight - radius) << x << "," << y;
  // The widest row of the disc and its centre, from the pixels that are not space.
  int widest = 0, centre = 0;
  for (int row = int(y - radius - 5); row <= int(y + radius + 5); ++row) {
    int left = -1, right = -1;
    for (int col = int(x - radius - 10); col <= int(x + radius + 10); ++col)
      if (pixel_of(f, col, row) != kSpaceBlack) {
        if (left < 0) left = col;
        right = col;
      }
    if (left >= 0 && right - left + 1 > widest) widest = right - left + 1, centre = (left + right) / 2;
  }
  EXPECT_NEAR(widest, 2 * radius, 2 * radius * 0.08);
  EXPECT_NEAR(centre, x, 3);
  EXPECT_NE(pixel_of(f, x, y), kSpaceBlack);
  planet_reset();
  g_data_path = data_path;
}

// A shot from the eye onto the capital ship's shielded hull leaves its mark where it struck: the
// shield's shimmer is drawn round the hit point, within the square that the mark's axes span in
// the plane of the struck plate, and nowhere beside the hull.
TEST_F(StarterScene, AShotOnTheShieldedHullShimmersOnTheStruckPlateRoundTheHitPoint) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  set_external_view(0, kExternalStep);
  bare_sky(ship->region);
  animate_init();
  ASSERT_EQ(animate_index_frames(), 1);
  // The first frame switches to the region's palette, which may rebuild the colour tables.
  frame();
  identity_colour_tables();
  // The shimmer's colours (those of its frames) win the glow blend over whatever lies behind
  // them.
  AnimationDesc* shimmer = &g_anim_table[kAnimShield];
  bool shimmer_colour[256] = {};
  for (int k = shimmer->first_frame; k <= shimmer->last_frame; ++k) {
    ASSERT_NE(animate_frame_load(shimmer, k), nullptr) << k;
    for (int y = 0; y < g_anim_frame.height; ++y)
      for (int x = 0; x < g_anim_frame.width; ++x) shimmer_colour[g_anim_frame.rows[y][x]] = true;
  }
  shimmer_colour[0] = false;
  for (int c = 0; c < 256; ++c) g_colour_level[c] = shimmer_colour[c] ? 63 : 0;
  const std::vector<uint8_t> before = frame();
  Projectile shot{};
  shot.radius = 100;
  shot.frame_start_position = g_view_offset;
  shot.previous_position = ship->position;
  ASSERT_EQ(hit_face_test(ship, &shot, ship->position, 0), 1);
  ASSERT_NE(g_pending_hit_mark, nullptr);
  object_keep_hit_mark(ship);
  ASSERT_NE(ship->hit_faces, nullptr);
  const HitFace& mark = *static_cast<const HitFace*>(ship->hit_faces);
  const std::vector<uint8_t>& f = frame();

  // The hit point and the corners the mark's axes span round it, on the screen.
  const ViewWindow& w = g_view_window;
  auto screen = [&](const Vec3& p) {
    const Vec3 c = vec_add(vec_rotate(p, g_camera_matrix), matrix_column(g_camera_matrix, 3));
    EXPECT_GT(c.z, 0);
    return std::pair<double, double>{w.centre_x + double(c.x) * w.half_width / c.z,
                                     w.centre_y - double(c.y) * w.half_width / c.z};
  };
  const Vec3 hit = g_last_hit_point;
  const Vec3 u = vec_rotate(mark.axis_u, ship->placement), v = vec_rotate(mark.axis_v, ship->placement);
  const std::pair<double, double> centre = screen(hit);
  const std::pair<double, double> corner[4] = {screen(vec_add(hit, u)), screen(vec_add(hit, v)), screen(vec_sub(hit, u)),
                                               screen(vec_sub(hit, v))};
  // Inside the quad (its corners in either winding), with a pixel's slack.
  auto inside = [&](double x, double y) {
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
      const auto& [ax, ay] = corner[k];
      const auto& [bx, by] = corner[(k + 1) % 4];
      const double length = std::hypot(bx - ax, by - ay);
      const double side = ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / length;
      if (std::abs(side) <= 1.5) continue;
      const int s = side > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    return true;
  };
  int count = 0, outside = 0;
  double sx = 0, sy = 0;
  for (int y = 24; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t c = pixel_of(f, x, y);
      if (!shimmer_colour[c] || c == pixel_of(before, x, y)) continue;
      ++count;
      sx += x;
      sy += y;
      outside += !inside(x + 0.5, y + 0.5);
    }
  ASSERT_GT(count, 50) << "the shimmer is drawn";
  EXPECT_EQ(outside, 0) << "in the plane of the struck plate";
  EXPECT_NEAR(sx / count, centre.first, 4) << "round the hit point";
  EXPECT_NEAR(sy / count, centre.second, 4);
}

// A ship in the blast of an explosion shows the shockwave ring around it from outside: the
// start-up's ring mesh, textured with the blast's frame of the data set, glowing over the
// picture.
TEST_F(StarterScene, TheShockwaveRingShowsAroundAShipFromOutside) {
  tables_->restore();
  init_gmap();
  shockwave_init(67108864, 134217728);
  ASSERT_NE(g_shield_mesh, nullptr);
  ASSERT_NE(g_shockwave_frames[1], nullptr) << "GFX\\shock2.g8 of library 3";
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  set_external_view(0, kExternalStep);
  ASSERT_EQ(g_view_object, ship);
  const std::vector<uint8_t> calm = frame();
  ship->blast_timer = 146;  // early: the ring a few times the hull's size
  ship->blast_kind = 1;
  ship->blast_size = 0x75000;
  ship->blast_matrix = ship->placement;
  const std::vector<uint8_t> blast = frame();
  int changed = 0;
  for (size_t i = 0; i < blast.size(); ++i) changed += blast[i] != calm[i];
  EXPECT_GT(changed, 2000);
  ship->blast_timer = 0;
  planet_reset();
}

// With the debug log open, the outside view of the capital ship carries its AI block: the
// caption in yellow and its name, model and id in white over the scene.
TEST_F(StarterScene, TheDebugLogShowsTheViewedShipsAiBlockOverTheScene) {
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  set_external_view(0, kExternalStep);
  ASSERT_EQ(g_view_object, ship);
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  FILE* const log_before = g_log_file;
  const int level_before = g_log_level;
  g_log_file = log;
  g_log_level = 1;
  // Every pixel the text's glyphs set shows in its colour in the frame; the scene fills the rest.
  auto inked = [](const std::vector<uint8_t>& f, int y, const std::string& text, int colour) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    drawfont_text(text.c_str(), 0, y, 0, 2, colour);
    int set = 0, wrong = 0;
    for (int r = y; r < y + 5; ++r)
      for (int c = 0; c < kScreenWidth; ++c)
        if (g_screen_rows[r][c]) {
          ++set;
          wrong += pixel_of(f, c, r) != colour;
        }
    return set > 0 && wrong == 0;
  };
  const std::string first = std::string(object_name(ship)) + "(" + ship->model->name + ")id:4099,way:0,state:";
  const std::vector<uint8_t> shown = frame();
  EXPECT_TRUE(inked(shown, 22, "SHIP", 14));
  EXPECT_TRUE(inked(shown, 38, first, 15)) << first;

  // Settings word 8 keeps the overlay off from log level 2.
  g_settings[8] = 1;
  g_log_level = 2;
  EXPECT_FALSE(inked(frame(), 38, first, 15));
  g_log_level = 1;
  EXPECT_TRUE(inked(frame(), 38, first, 15));
  g_log_file = log_before;
  g_log_level = level_before;
  std::fclose(log);
  EXPECT_FALSE(inked(frame(), 38, first, 15)) << "the log closed";
}

// With the game's own colour tables the hull shows in shades of grey: lit by the sun on one
// side, in shadow on another, and nowhere black.
TEST_F(StarterScene, TheLaunchShowsTheHullInLightAndShadow) {
  tables_->restore();
  init_gmap();
  crt_srand(1);  // the launch camera's side is drawn: the one the sun lights
  launch_from_station();
  const std::vector<uint8_t> launch = frame();
  const Vec3& light = *g_light_direction;
  EXPECT_NEAR(std::sqrt(double(light.x) * light.x + double(light.y) * light.y + double(light.z) * light.z),
              double(kFixedOne30), kFixedOne30 / 200)
      << "the sun's direction in the camera's space";
  std::vector<int> shades(256, 0);
  for (int y = 200; y < 280; ++y)
    for (int x = 280; x < 360; ++x) ++shades[pixel_of(launch, x, y)];
  int greys = 0;
  for (int c = 17; c < 64; ++c) greys += shades[c] > 20;
  EXPECT_GE(greys, 2) << "faces toward the sun and away from it";
  EXPECT_LT(shades[kSpaceBlack] + shades[0], 2000) << "the hull is not black";
}

}  // namespace
