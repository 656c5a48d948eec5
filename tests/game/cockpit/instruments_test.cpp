#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "gfx/circles.h"
#include "gfx/framebuffer.h"
#include "gfx/gauges.h"
#include "gfx/hudfont.h"
#include "render/anomaly.h"
#include "render/clipper.h"
#include "render/scene.h"
#include "shell/mainloop.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "tests/game/world/space_fixture.h"
#include "tests/ship/idx_fixture.h"

namespace {

std::vector<std::string>& heard() {
  static std::vector<std::string> list;
  return list;
}
void hear(const char* name, int voice) { heard().push_back(std::string(voice ? "voice " : "") + name); }

constexpr int kC = 320, kB = 240;  // boresight
constexpr int kInstrumentsHud = 10;           // HUD colour index 3
constexpr int32_t kOne = 0x3fffffff;
constexpr int32_t kUnit = 1 << 30;  // a roll cosine that maps ladder units exactly

// The player in an unarmed interceptor at the origin, level, over an empty frame with the
// boresight at the screen centre; the instruments' tones go to a list.
class Instruments : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    gl_open();
    gl_clear(0);
    clip_reset();
    saved_window_ = g_view_window;
    g_view_window = ViewWindow{240, 320, kC, kB};
    g_boresight_y = kB;
    g_hud_shift_x = g_hud_shift_y = 0;
    g_view_state = kViewCockpit;
    g_blink = g_slow_blink = 0;
    g_self_destruct_ms = 0;
    g_lamp_bits = 0;
    set_view_rect(0, 639, 0, 479);
    clip_reset();
    instruments_reset();
    instruments_set_sound_hook(hear);
    heard().clear();
    craft_ = own_craft(kInterceptorFirst, "INTERCEPTOR");
    g_current_craft = craft_;
    craft_->hud_style_775 = 3;
    matrix_identity(&craft_->placement);  // level, facing +x, at the origin
    roll(kUnit, 0);
  }
  void TearDown() override {
    instruments_set_sound_hook(nullptr);
    instruments_reset();
    g_view_window = saved_window_;
    g_boresight_y = 0;
    g_blink = g_slow_blink = 0;
    g_self_destruct_ms = 0;
    g_view_state = 0;
    g_ladder_centre = ScreenPoint{};
    set_view_rect(0, 0, 0, 0);
    gl_close();
    StarterSpace::TearDown();
  }
  void roll(int32_t c, int32_t s) {
    craft_->view_ints[2] = c;
    craft_->view_ints[3] = s;
  }
  // A world vector along the craft's forward, right and up axes.
  Vec3 along(int32_t forward, int32_t right, int32_t up) const {
    const Vec3 f = vec_scale_fixed(matrix_column(craft_->placement, 0), forward);
    const Vec3 r = vec_scale_fixed(matrix_column(craft_->placement, 1), right);
    const Vec3 u = vec_scale_fixed(matrix_column(craft_->placement, 2), up);
    return vec_add(vec_add(f, r), u);
  }
  static uint8_t px(int x, int y) { return g_screen_rows[y][x]; }
  // The pixels of a rectangle of the frame.
  static std::vector<uint8_t> area(int x0, int y0, int x1, int y1) {
    std::vector<uint8_t> out;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.push_back(px(x, y));
    return out;
  }
  // Whether the rectangle shows exactly what the text alone draws there.
  static bool shows(const char* text, int x, int y, int flags, int colour, int x0, int y0, int x1, int y1) {
    const std::vector<uint8_t> drawn = area(x0, y0, x1, y1);
    const std::vector<uint8_t> saved = area(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    const ClipWindow clip = g_clip_window;
    gl_clear(0);
    clip_reset();
    drawfont_text(text, x, y, flags, 0, colour);
    const std::vector<uint8_t> expected = area(x0, y0, x1, y1);
    for (int row = 0; row < kScreenHeight; ++row)
      std::memcpy(g_screen_rows[row], saved.data() + size_t(row) * kScreenWidth, kScreenWidth);
    clip_restore(&clip);
    bool lit = false;
    for (uint8_t p : expected) lit = lit || p != 0;
    return lit && drawn == expected;
  }
  static bool blank(int x0, int y0, int x1, int y1) {
    for (uint8_t p : area(x0, y0, x1, y1))
      if (p) return false;
    return true;
  }

  CraftRecord* craft_ = nullptr;
  ViewWindow saved_window_{};
};

// ---- the ladder ----

TEST_F(Instruments, RungLabelsReadTheirAngleAndThePoleTexts) {
  struct Case {
    int rung;
    const char* label;
  } const cases[] = {{0, "0"}, {30, "30"}, {-60, "60"}, {100, "80"}, {-120, "60"}, {-90, "UP"}, {90, "DN"}};
  static const char kTexts[] = "HUD_PL_UP UP\nHUD_PL_DOWN DN\n";
  FILE* f = fmemopen(const_cast<char*>(kTexts), sizeof kTexts - 1, "r");
  language_load_stream(f);
  std::fclose(f);
  for (const Case& k : cases) {
    gl_clear(0);
    // The pitch that brings the rung onto the boresight row.
    craft_->view_shorts[0] = static_cast<int16_t>(-182 * k.rung);
    draw_pitch_ladder(0, 0, 639, 479);
    const int w = drawfont_width(k.label, 0) / 2 + 2;
    for (int side : {-1, 1}) {
      const int x = kC + side * 60;
      EXPECT_TRUE(shows(k.label, x, kB, 9, kInstrumentsHud, x - w, kB - 4, x + w, kB + 4)) << k.rung << " side " << side;
    }
  }
  language_clear();
}

TEST_F(Instruments, TheHorizonRungRollsWithTheCraft) {
  draw_pitch_ladder(0, 0, 639, 479);
  for (int x = 20; x <= 44; ++x) {
    EXPECT_EQ(px(kC + x, kB), kInstrumentsHud) << x;
    EXPECT_EQ(px(kC - x, kB), kInstrumentsHud) << x;
  }
  EXPECT_EQ(px(kC + 19, kB), 0);
  EXPECT_EQ(px(kC + 45, kB), 0);
  // The 10 degree rung below the horizon lies 59 rows down at this focal length.
  EXPECT_EQ(px(kC + 44, kB + 59), kInstrumentsHud);

  gl_clear(0);
  roll(0, kUnit);  // a quarter roll: the rungs stand upright
  draw_pitch_ladder(0, 0, 639, 479);
  for (int y = 20; y <= 44; ++y) {
    EXPECT_EQ(px(kC, kB + y), kInstrumentsHud) << y;
    EXPECT_EQ(px(kC, kB - y), kInstrumentsHud) << y;
  }
  EXPECT_EQ(px(kC + 30, kB), 0);
}

TEST_F(Instruments, DashedLadderLinesShowEveryOtherSixteenthPair) {
  g_ladder_centre = ScreenPoint{100, 100};
  clip_set(0, 0, 639, 479);
  ladder_line(0, 0, 160, 0, kUnit, 0, 1);
  // Pieces 0-1/16, 3/16-5/16, 7/16-9/16, 11/16-13/16, 15/16-1 of 160 px.
  for (int x : {100, 110, 130, 150, 170, 190, 210, 230, 250, 260}) EXPECT_EQ(px(x, 100), kInstrumentsHud) << x;
  for (int x : {115, 125, 160, 200, 240, 245}) EXPECT_EQ(px(x, 100), 0) << x;
  gl_clear(0);
  clip_set(300, 200, 639, 479);
  ladder_line(0, 0, 150, 0, kUnit, 0, 0);     // both ends left of the window
  ladder_line(0, -50, 250, -50, kUnit, 0, 0);  // both above it
  EXPECT_TRUE(blank(0, 0, 639, 479));
  ladder_line(0, 150, 250, 150, kUnit, 0, 0);
  EXPECT_EQ(px(300, 250), kInstrumentsHud);
  EXPECT_EQ(px(299, 250), 0);
}

TEST_F(Instruments, TheFlightPathMarkerAndTheLadderCentre) {
  craft_->velocity = along(kOne / 10 * 9, kOne / 10 * 9 / 10, 0);  // 1 in 10 to the right
  draw_pitch_ladder(0, 0, 639, 479);
  const int mx = g_ladder_centre.x;
  EXPECT_NEAR(mx, kC + 32, 1);
  EXPECT_EQ(g_ladder_centre.y, kB);
  EXPECT_EQ(px(mx + 4, kB), kInstrumentsHud);  // the circle
  for (int x = 5; x <= 10; ++x) EXPECT_EQ(px(mx + x, kB), kInstrumentsHud);
  EXPECT_EQ(px(mx, kB - 8), kInstrumentsHud);

  gl_clear(0);
  craft_->velocity = vec_negate(craft_->velocity);  // flying backwards: the lines only
  draw_pitch_ladder(0, 0, 639, 479);
  EXPECT_EQ(g_ladder_centre.x, mx);
  EXPECT_EQ(g_ladder_centre.y, kB);
  EXPECT_EQ(px(mx + 4, kB), 0);
  EXPECT_EQ(px(mx + 5, kB), kInstrumentsHud);
  EXPECT_EQ(px(mx + 3, kB + 2), 0);

  // Off the clip window, or beyond what the screen arithmetic holds: the boresight.
  for (const Vec3& v : {along(kOne / 2, kOne / 2, 0), along(1 << 10, kOne - 1, 0)}) {
    craft_->velocity = v;
    g_ladder_centre = ScreenPoint{};
    clip_set(200, 100, 440, 380);
    draw_pitch_ladder(200, 100, 440, 380);
    EXPECT_EQ(g_ladder_centre.x, kC);
    EXPECT_EQ(g_ladder_centre.y, kB);
  }
}

TEST_F(Instruments, GroundWarningChevronsBlinkThenGrowAndSpeak) {
  g_frame_ms = 100;
  g_ground_warning = -1000;  // k = 50: at the boresight, blinking, silent
  draw_pitch_ladder(0, 0, 639, 479);
  EXPECT_EQ(px(kC + 5, kB + 5), 0);
  EXPECT_EQ(g_ground_warning, 0);
  g_blink = 1;
  g_ground_warning = 1000;
  draw_pitch_ladder(0, 0, 639, 479);
  EXPECT_EQ(px(kC + 5, kB + 5), kInstrumentsHud);
  EXPECT_EQ(px(kC - 5, kB + 5), kInstrumentsHud);
  EXPECT_EQ(px(kC + 9, kB + 10), 0);
  EXPECT_TRUE(heard().empty());

  // k = 51: size 18 from offset -1, the voice at most every 500 ms.
  std::vector<int> spoken;
  for (int frame = 0; frame < 7; ++frame) {
    gl_clear(0);
    heard().clear();
    g_ground_warning = 1020;
    draw_pitch_ladder(0, 0, 639, 479);
    if (!heard().empty()) spoken.push_back(frame);
    EXPECT_EQ(px(kC + 9, kB + 10), kInstrumentsHud);  // on the outer chevron, from one left of the centre
  }
  EXPECT_EQ(spoken, (std::vector<int>{0, 5}));
  g_ground_warning = 1020;
  heard().clear();
  gl_clear(0);
  craft_->selected_turret = 1;  // no ladder drawn: the warning stays
  draw_pitch_ladder(0, 0, 639, 479);
  EXPECT_EQ(g_ground_warning, 1020);
  EXPECT_TRUE(blank(0, 0, 639, 479));
  craft_->selected_turret = 0;
}

// ---- tapes ----

TEST_F(Instruments, HeadingReadoutWrapsAtNorth) {
  struct Case {
    int heading;
    const char* reads;
  } const cases[] = {{-91, "0"}, {-92, "359"}, {0, "0"}, {16384, "90"}, {-16384 - 91, "270"}};
  for (const Case& k : cases) {
    gl_clear(0);
    draw_heading_tape(320, 100, 100, k.heading);
    EXPECT_TRUE(shows(k.reads, 320, 100, 8, kInstrumentsHud, 312, 100, 328, 106)) << k.heading;
  }
}

TEST_F(Instruments, TheTargetMarkSitsAtItsBearingOrPinnedAndBlinking) {
  DynamicObject* t = spawn("STINGRAY", along(5000, 881, 0));  // 10 degrees right
  craft_->hud_target = t;
  draw_heading_tape(320, 100, 100, 0);
  int apex = -1;
  for (int x = 321; x < 420; ++x)
    if (px(x, 111) && apex < 0) apex = x;
  EXPECT_NEAR(apex, 352, 1);  // 32 px out
  EXPECT_EQ(px(apex - 2, 113), kInstrumentsHud);

  gl_clear(0);
  t->position = along(0, -5000, 0);  // 90 degrees left, beyond the tape
  draw_heading_tape(320, 100, 100, 0);
  EXPECT_EQ(px(220, 111), kInstrumentsHud);
  gl_clear(0);
  g_slow_blink = 1;
  draw_heading_tape(320, 100, 100, 0);
  EXPECT_EQ(px(220, 111), 0);
  craft_->hud_target = nullptr;
}

// The tape names the course (FPP) only while the craft flies it: under the autopilot or its AI,
// or across hyperspace. F in DIRECT flight gives the AI a target that nothing flies, and the
// craft goes where the pilot steers it.
TEST_F(Instruments, TheTapeNamesTheCourseOnlyWhileTheCraftFliesIt) {
  DynamicObject* t = spawn("STINGRAY", along(50000, 0, 0));
  object_set_target(craft_, t);
  craft_->fly_to_target = 1;
  char line[128];
  std::snprintf(line, sizeof line, "%s %s", translate("HUD_FPP"), object_name(t));
  HyperspaceAnomaly jump;
  struct Case {
    const char* helm;
    uint8_t control_mode;
    HyperspaceAnomaly* anomaly;
    bool named;
  } const cases[] = {{"direct", 0, nullptr, false},
                     {"autopilot", 1, nullptr, true},
                     {"AI", 3, nullptr, true},
                     {"direct, across hyperspace", 0, &jump, true}};
  for (const Case& k : cases) {
    gl_clear(0);
    craft_->control_mode = k.control_mode;
    craft_->anomaly = k.anomaly;
    draw_heading_tape(320, 100, 100, 0);
    if (k.named)
      EXPECT_TRUE(shows(line, 320, 97, 10, kInstrumentsHud, 200, 80, 440, 97)) << k.helm;
    else
      EXPECT_TRUE(blank(200, 80, 440, 97)) << k.helm;
  }
  craft_->anomaly = nullptr;
  craft_->control_mode = 0;
  craft_->fly_to_target = 0;
  object_set_target(craft_, nullptr);
}

TEST_F(Instruments, SpeedReadsItsMagnitudeAndBlinksWhenBackwardsOrClamped) {
  craft_->velocity = along(-3500500, 0, 0);  // reads -3500
  draw_speed_tape(220, 100, 80);
  EXPECT_TRUE(shows("3500", 220, 100, 9, kInstrumentsHud, 205, 96, 235, 104));
  gl_clear(0);
  g_slow_blink = 1;
  draw_speed_tape(220, 100, 80);
  EXPECT_TRUE(blank(205, 94, 236, 106));

  gl_clear(0);
  g_slow_blink = 0;
  craft_->velocity = along(2000500, 0, 0);
  craft_->throttle = 2000;
  draw_speed_tape(220, 100, 80);
  EXPECT_TRUE(shows("2000", 220, 100, 9, kInstrumentsHud, 205, 96, 235, 104));
  const int cell = 200 - drawfont_width("M ", 0);  // its blank first column
  EXPECT_EQ(px(cell, 100), 0);  // no speed-match label
  craft_->speed_match = craft_;
  draw_speed_tape(220, 100, 80);
  EXPECT_EQ(px(cell, 100), kInstrumentsHud);  // the "M " cell, filled in the HUD colour
  craft_->speed_match = nullptr;
}

TEST_F(Instruments, AltitudeOnlyOverASurface) {
  draw_altitude_tape(420, 100, 80);
  EXPECT_TRUE(blank(0, 0, 639, 479));
}

// ---- the countdown ----

TEST_F(Instruments, SelfDestructDigitsBoxesAndBeeps) {
  g_self_destruct_ms = 65432;  // 1:05:43
  draw_self_destruct();
  const int cy = kB + 5;
  std::vector<uint8_t> drawn = area(kC - 45, cy - 10, kC + 45, cy + 10);
  gl_clear(0);
  const std::pair<int, int> digits[] = {{kC - 37, 1}, {kC - 15, 0}, {kC, 5}, {kC + 22, 4}, {kC + 37, 3}};
  for (auto [x, d] : digits) gl_seven_segment(x, cy, 10, 18, d);
  const int colour = 83;
  for (int x : {kC - 26, kC + 11}) {
    disc_fill(x, cy - 5, 2, colour);
    disc_fill(x, cy + 5, 2, colour);
  }
  EXPECT_EQ(drawn, area(kC - 45, cy - 10, kC + 45, cy + 10));
  EXPECT_EQ(heard(), (std::vector<std::string>{"BAT2.WAV", "voice DHV15.WAV"}));

  heard().clear();
  g_self_destruct_ms = 65000;
  draw_self_destruct();
  EXPECT_TRUE(heard().empty());
  g_self_destruct_ms = 64400;
  draw_self_destruct();
  EXPECT_EQ(heard().size(), 2u);
  heard().clear();
  g_self_destruct_ms = 4000;
  draw_self_destruct();
  EXPECT_EQ(heard(), (std::vector<std::string>{"BAT2.WAV", "voice DHV31.WAV"}));

  struct Boxes {
    int32_t ms;
    int count, first_colour;
  } const boxes[] = {{10500, 5, 83}, {11000, 0, 0}, {65432, 0, 0}, {2500, 3, 64 + 9}, {0, 0, 0}};
  for (const Boxes& k : boxes) {
    gl_clear(0);
    g_self_destruct_ms = k.ms;
    draw_self_destruct();
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(px(kC + 100 + 2 * i, cy), i < k.count ? k.first_colour + i : 0) << k.ms << " box " << i;
  }

  gl_clear(0);
  g_self_destruct_ms = 120000;
  draw_self_destruct();
  drawn = area(kC - 45, cy - 10, kC + 45, cy + 10);
  gl_clear(0);
  g_self_destruct_ms = 250000;
  draw_self_destruct();
  EXPECT_EQ(drawn, area(kC - 45, cy - 10, kC + 45, cy + 10));  // both read 2:00:00
  gl_clear(0);
  g_view_state = kViewExternal;
  draw_self_destruct();
  EXPECT_TRUE(blank(0, 0, 639, 479));
}

// ---- weapon block, jump gauge, velocity box ----

TEST_F(Instruments, WeaponBlockNavigationAndEmptyLaunchers) {
  draw_weapon_status(240, 193, 376, 209, 296, 209);
  EXPECT_TRUE(shows("NAV", 240, 169, 6, kInstrumentsHud, 200, 160, 241, 169));
  EXPECT_TRUE(blank(200, 170, 241, 193));

  gl_clear(0);
  craft_->armed = 1;
  craft_->gun_selection = 5;
  WeaponMount mount;
  mount.slot = kMountEmpty;
  WeaponMount* const own = std::exchange(craft_->mounts, &mount);
  draw_weapon_status(240, 193, 376, 209, 296, 209);
  EXPECT_TRUE(shows("TAC", 240, 169, 6, kInstrumentsHud, 200, 160, 241, 169));
  EXPECT_TRUE(shows("LAS$050%", 240, 181, 6, kInstrumentsHud, 180, 172, 241, 181));
  EXPECT_TRUE(shows("HUD_NO_WEAPONS", 240, 193, 6, kInstrumentsHud, 140, 184, 241, 193));
  EXPECT_EQ(craft_has_loaded_mount(), 0);
  mount.slot = 0;
  EXPECT_EQ(craft_has_loaded_mount(), 1);
  craft_->armed = 0;
  EXPECT_EQ(craft_has_loaded_mount(), 0);
  craft_->mounts = own;
}

// The weapon block with the starter databases' names and a commander's record whose stores
// fill the launchers.
class WeaponBlock : public Instruments {
 protected:
  void SetUp() override {
    Instruments::SetUp();
    use_starter_databases();
    ASSERT_EQ(load_databases(0), 0);
    ship_ = std::make_unique<PlayerShip>();
    std::fill(std::begin(ship_->launcher_slots), std::end(ship_->launcher_slots), kNoItem);
    std::fill(std::begin(ship_->mine_slots), std::end(ship_->mine_slots), kNoItem);
    for (auto& i : ship_->interceptors) std::fill(std::begin(i.hardpoints), std::end(i.hardpoints), kNoItem);
    for (auto& a : ship_->atvs) std::fill(std::begin(a.weapon_slots), std::end(a.weapon_slots), kNoItem);
    g_player_ship = ship_.get();
    for (WeaponMount& m : mounts_) m.slot = kMountEmpty;
    for (int i = 0; i < 3; ++i) own_mounts_[i] = block_craft_[i]->mounts;
    craft_->mounts = mounts_;
    craft_->armed = 1;
    craft_->gun_selection = 5;
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) block_craft_[i]->mounts = own_mounts_[i];
    g_player_ship = nullptr;
    free_databases();
    Instruments::TearDown();
  }
  // The block as the interceptor's forward seat places it, over an empty frame.
  static void draw_block() {
    gl_clear(0);
    draw_weapon_status(240, 193, 376, 209, 296, 209);
  }
  // Whether the text stands right-aligned on the bottom line at (x, y), as the block draws.
  static bool at_anchor(const char* text, int x, int y, int colour) {
    return shows(text, x, y, 6, colour, x - drawfont_width(text, 0), y - drawfont_face(0).height, x, y);
  }
  static bool blank_left_of(int x, int y, int width) { return blank(x - width, y - drawfont_face(0).height, x, y); }
  // The craft these tests fly, whose own mounts come back afterwards.
  CraftRecord* const block_craft_[3] = {&g_craft[kInterceptorFirst], &g_craft[kCraftCapitalShip], &g_craft[kAtvFirst]};
  WeaponMount* own_mounts_[3] = {};
  std::unique_ptr<PlayerShip> ship_;
  WeaponMount mounts_[kCapitalShipMounts];
};

// Mount 0 loaded with a missile that suits a fighter in space: its family code apart from the
// rest of its name, the lock caption of each state, LOCK only on the blink, and a weapon that does
// not suit its target shown in the warning colour on the blink.
TEST_F(WeaponBlock, ALoadedMountShowsItsNameAndLockCaption) {
  ship_->interceptors[0].hardpoints[0] = 264;  // HAW HAWK MSL A, a space weapon
  ship_->interceptors[0].hardpoints[1] = 273;  // STR STRIKER HV, a ground weapon
  mounts_[0].slot = 0;
  craft_->hud_target = spawn("STINGRAY", Vec3{50000, 0, 0});
  ASSERT_EQ(craft_has_loaded_mount(), 1);
  const struct {
    int lock, blink;
    const char* caption;
    int colour;
  } cases[] = {{0, 0, "HUD_ML_SCAN", kInstrumentsHud}, {1, 0, "HUD_ML_TRACK", kInstrumentsHud},
               {2, 1, "HUD_ML_LOCK", 79}, {2, 0, nullptr, 0}, {3, 0, "HUD_ML_JAM", kInstrumentsHud}};
  for (const auto& k : cases) {
    mounts_[0].lock_state = static_cast<uint8_t>(k.lock);
    g_blink = k.blink;
    draw_block();
    EXPECT_TRUE(at_anchor("HAWK MSL A", 376, 209, kInstrumentsHud)) << k.lock;
    EXPECT_TRUE(at_anchor("HAW", 296, 209, kInstrumentsHud)) << k.lock;
    if (k.caption) EXPECT_TRUE(at_anchor(k.caption, 240, 193, k.colour)) << k.lock;
    else EXPECT_TRUE(blank_left_of(240, 193, 100)) << "LOCK is dark between blinks";
    EXPECT_TRUE(at_anchor("LAS$050%", 240, 181, kInstrumentsHud));
    EXPECT_TRUE(at_anchor("TAC", 240, 169, kInstrumentsHud));
  }
  mounts_[0].slot = 1;
  mounts_[0].lock_state = 0;
  for (int blink : {1, 0}) {
    g_blink = blink;
    draw_block();
    EXPECT_TRUE(at_anchor("STRIKER HV", 376, 209, kInstrumentsHud));
    if (blink) EXPECT_TRUE(at_anchor("STR", 296, 209, 4)) << "a ground weapon at a fighter";
    else EXPECT_TRUE(blank_left_of(296, 209, 24));
  }
}

// An ATV counts the hardpoints that carry mount 0's item.
TEST_F(WeaponBlock, AnAtvCountsItsHardpointsOfTheSameItem) {
  CraftRecord* atv = own_craft(kAtvFirst, "ATV");
  g_current_craft = atv;
  atv->hud_style_775 = 3;
  atv->mounts = mounts_;
  atv->armed = 1;
  atv->gun_selection = 5;
  uint16_t* slots = ship_->atvs[0].weapon_slots;
  slots[0] = slots[4] = slots[9] = 283;  // ROV ROVER GUN
  slots[2] = 278;
  mounts_[0].slot = 0;
  draw_block();
  EXPECT_TRUE(at_anchor("ROVER GUN X 3", 376, 209, kInstrumentsHud));
}

// The capital ship's gun line reads IOD, with PAD beside it while a PAD is aboard; with
// nothing loaded and empty launchers the block says so.
TEST_F(WeaponBlock, TheCapitalShipShowsIodAndPad) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  g_current_craft = ship;
  ship->hud_style_775 = 3;
  ship->mounts = mounts_;
  ship->armed = 1;
  ship->gun_selection = 7;
  draw_block();
  EXPECT_TRUE(at_anchor("IOD$070%", 240, 181, kInstrumentsHud));
  EXPECT_TRUE(at_anchor("HUD_NO_WEAPONS", 240, 193, kInstrumentsHud));
  EXPECT_TRUE(blank_left_of(288, 181, 24)) << "no PAD aboard";
  ship_->item_counts[340] = 1;
  draw_block();
  EXPECT_TRUE(at_anchor("PAD", 288, 181, kInstrumentsHud));
  ship_->launcher_slots[3] = 264;
  draw_block();
  EXPECT_TRUE(blank_left_of(240, 193, 100)) << "a loaded launcher is no empty block";
}

TEST_F(Instruments, JumpDotsFillAsTheChargeRuns) {
  ClassRecord* cls = craft_->object_class;
  const int32_t saved = cls->jump_time_ms;
  auto outlines = [] {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += px(100 + 10 * i, 100) == 0 ? 1 : 0;
    return n;
  };
  struct Case {
    int32_t capacity, counter;
    int outlines;
  } const cases[] = {{1000, 500, 5}, {1000, 1000, 10}, {1000, 0, 0}, {0, 500, 0}};
  for (const Case& k : cases) {
    gl_clear(0);
    cls->jump_time_ms = k.capacity;
    craft_->jump_timer = k.counter;
    draw_charge_dots(100, 100, 190, 100, 3);
    EXPECT_EQ(outlines(), k.outlines) << k.capacity << " " << k.counter;
    EXPECT_EQ(px(103, 100), kInstrumentsHud);  // every dot has its rim
  }
  HyperspaceAnomaly jump;
  craft_->anomaly = &jump;
  for (auto [elapsed, duration, n] : {std::tuple{300, 1000, 3}, std::tuple{300, 0, 0}}) {
    gl_clear(0);
    jump.elapsed_ms = elapsed;
    jump.duration_ms = duration;
    draw_charge_dots(100, 100, 190, 100, 3);
    EXPECT_EQ(outlines(), n);
  }
  craft_->anomaly = nullptr;
  cls->jump_time_ms = saved;
  gl_clear(0);
  craft_->armed = 1;  // a small craft in TAC mode shows none
  draw_charge_dots(100, 100, 190, 100, 3);
  EXPECT_TRUE(blank(90, 90, 200, 110));
  craft_->armed = 0;
}

TEST_F(Instruments, VelocityBoxPointersFollowTheInputsWithinTheirSides) {
  draw_velocity_box(244, 396, 30, 185);
  EXPECT_TRUE(blank(0, 0, 639, 479));
  craft_->velocity_box = 1;
  craft_->pitch_input = 500;     // A: the top of the right side
  craft_->throttle_input = -900;  // C: past the bottom of the left side, held there
  craft_->roll_input = 0;        // B: the centre column
  draw_velocity_box(244, 396, 30, 185);
  const int cx = (244 + 396) / 2, cy = (30 + 185 - 2) / 2;
  EXPECT_EQ(px(244, 30), kInstrumentsHud);
  EXPECT_EQ(px(244, cy), 0);  // the gap at the centre row
  EXPECT_EQ(px(cx, 185), 0);  // and at the centre column
  EXPECT_EQ(px(398, 30), kInstrumentsHud);
  EXPECT_EQ(px(242, 183), kInstrumentsHud);
  EXPECT_EQ(px(cx, 186), kInstrumentsHud);
  craft_->velocity_box = 0;
  craft_->pitch_input = craft_->throttle_input = 0;
}

}  // namespace
