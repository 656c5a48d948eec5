// The HUD's shared marks: gauge pointers, system lamps and the interceptor's damage schematic.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "host/crt.h"
#include "ship/playership.h"
#include "shell/mainloop.h"
#include "tests/ship/idx_fixture.h"
#include "world/craft.h"

namespace {

// Draws HUD marks into a real framebuffer and checks the pixels they leave. The fixture opens the
// screen, fills it with a colour that none of the expected marks use, and points the global craft
// and ship at records it owns. Each test then changes a condition, blink phase, craft slot or view
// and reads back single pixels or the full set of drawn ones. Drawing adds to the frame, so a test
// clears it wherever an earlier mark could satisfy a later check.
constexpr int kHud = 15;  // HUD colour 7
constexpr int kBlank = 3;

class HudMarks : public ::testing::Test {
 protected:
  // All systems start at condition 100, so a lamp shows another colour only for a system the test
  // itself has lowered.
  void SetUp() override {
    gl_open();
    clip_reset();  // the whole screen, whatever window an earlier view left
    gl_clear(kBlank);
    craft_ = std::make_unique<CraftRecord>();
    craft_->hud_style_775 = 7;
    craft_->craft_slot = kInterceptorFirst;
    g_current_craft = craft_.get();
    use_starter_databases();
    ship_ = std::make_unique<PlayerShip>();
    for (ShipSystem& s : ship_->interceptors[0].systems) s.condition = 100;
    for (ShipSystem& s : ship_->systems) s.condition = 100;
    g_player_ship = ship_.get();
    g_blink = g_slow_blink = 0;
    g_view_state = 0;
    // A fixed seed makes random draws repeat from run to run, which matters to a test that samples
    // many frames.
    crt_srand(1);
  }
  // The globals are nulled before the records they point to go away, and the ship is destroyed
  // before its databases are freed. craft_ lives until the fixture itself is destroyed.
  void TearDown() override {
    g_current_craft = nullptr;
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    g_blink = g_slow_blink = 0;
    g_view_state = 0;
    gl_close();
  }
  // Rows come first in the framebuffer, so x and y swap places in the index.
  static int at(int x, int y) { return g_screen_rows[y][x]; }
  // The pixels not blank, as (x, y) pairs.
  static std::set<std::pair<int, int>> drawn() {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (at(x, y) != kBlank) s.insert({x, y});
    return s;
  }
  std::unique_ptr<CraftRecord> craft_;
  std::unique_ptr<PlayerShip> ship_;
};

using HudPixels = std::set<std::pair<int, int>>;

TEST_F(HudMarks, GaugePointersPointAtTheirClampedPlaceAndAPeggedOneBlinks) {
  struct Case {
    const char* what;
    void (*draw)(int moving);
    int moving;
    HudPixels pixels;
  } cases[] = {
      {"above", [](int x) { marker_above_hscale(x, 50, 0, 200); }, 100,
       {{100, 50}, {99, 49}, {100, 49}, {101, 49}, {98, 48}, {99, 48}, {100, 48}, {101, 48}, {102, 48}}},
      {"above, pegged at its max", [](int x) { marker_above_hscale(x, 50, 0, 200); }, 300,
       {{200, 50}, {199, 49}, {200, 49}, {201, 49}, {198, 48}, {199, 48}, {200, 48}, {201, 48}, {202, 48}}},
      {"below, pegged at its min", [](int x) { marker_below_hscale(x, 50, 10, 200); }, -5,
       {{10, 50}, {9, 51}, {10, 51}, {11, 51}, {8, 52}, {9, 52}, {10, 52}, {11, 52}, {12, 52}}},
      {"right of a scale, pointing left", [](int y) { marker_right_of_vscale(100, y, 0, 400); }, 60,
       {{100, 60}, {101, 60}, {101, 59}, {101, 61}, {102, 58}, {102, 59}, {102, 60}, {102, 61}, {102, 62}}},
      {"left of a scale, pointing right", [](int y) { marker_left_of_vscale(100, y, 0, 400, nullptr); }, 60,
       {{100, 60}, {99, 60}, {99, 59}, {99, 61}, {98, 58}, {98, 59}, {98, 60}, {98, 61}, {98, 62}}},
  };
  for (const Case& c : cases) {
    for (int blink : {0, 1}) {
      gl_clear(kBlank);
      g_blink = blink;
      c.draw(c.moving);
      // A case counts as pegged when its unclamped position is missing from the expected pixels:
      // 300 gives neither (300, 50) nor (100, 300), while 60 finds (100, 60). New cases must
      // therefore keep their apex on row 50 or column 100.
      const bool pegged = c.pixels.count({c.moving, 50}) == 0 && c.pixels.count({100, c.moving}) == 0;
      const HudPixels expected = pegged && blink == 1 ? HudPixels{} : c.pixels;
      EXPECT_EQ(drawn(), expected) << c.what << ", blink " << blink;
      // drawn() only tells blank from not blank, so the colour needs its own check.
      for (const auto& [x, y] : drawn()) EXPECT_EQ(at(x, y), kHud) << c.what;
    }
  }
}

TEST_F(HudMarks, APointersLabelIsBlackOnTheHudColourLeftOfIt) {
  marker_left_of_vscale(200, 100, 0, 400, "M ");
  int cells = 0, ink = 0;
  for (int y = 90; y <= 110; ++y)
    for (int x = 150; x < 198; ++x) {
      cells += at(x, y) == kHud;
      ink += at(x, y) == 0;
    }
  EXPECT_GT(ink, 5);
  EXPECT_GT(cells, ink);
  EXPECT_EQ(at(201, 100), kBlank) << "nothing right of the apex";
}

TEST_F(HudMarks, ConditionColoursAndTheGroupLamp) {
  struct Case {
    // The cases sit on both sides of each limit: 64 from 90 up, 95 from 6 to 89, and 79 at 5 or
    // below, which turns to 64 on the slow blink.
    int condition, slow_blink, colour;
  } cases[] = {{100, 0, 64}, {90, 0, 64}, {89, 0, 95}, {6, 0, 95}, {5, 0, 79}, {5, 1, 64}, {0, 0, 79}};
  for (const Case& c : cases) {
    g_slow_blink = c.slow_blink;
    EXPECT_EQ(condition_colour(c.condition), c.colour) << c.condition << " " << c.slow_blink;
  }
  g_slow_blink = 0;
  static const uint32_t kDot[] = {1, 0x80000000u};
  const int list[] = {3, 4, 7, 9};
  ship_->systems[7].condition = 50;
  system_group_lamp(10, 20, kDot, list);
  EXPECT_EQ(at(20, 40), 95) << "the lowest of the list, drawn doubled at (2x, 2y)";
  EXPECT_EQ(at(21, 41), 95);
  ship_->systems[4].status = kSystemUnderRepair;
  // Condition 1 alone would give 79, so reading 1 below proves that system 4's repair status wins
  // over a worse system later in the list.
  ship_->systems[9].condition = 1;
  system_group_lamp(10, 20, kDot, list);
  EXPECT_EQ(at(20, 40), 1) << "a system under repair first in the list decides at once";
  ship_->interceptors[0].systems[3].condition = 2;
  interceptor_system_lamp(30, 20, kDot, 3);
  EXPECT_EQ(at(60, 40), 79);
  craft_->craft_slot = kShuttleFirst;
  interceptor_system_lamp(40, 20, kDot, 3);
  EXPECT_EQ(at(80, 40), kBlank) << "a shuttle has no interceptor record";
  ship_->shuttles[0].systems[3].condition = 70;
  shuttle_system_lamp(40, 20, kDot, 3);
  EXPECT_EQ(at(80, 40), 95);
}

// The schematic's dots by view, unlit at integrity 0, and its shield bars by strength.
TEST_F(HudMarks, TheDamageSchematicShowsEachSystemsDotsAndTheShield) {
  ship_->interceptors[0].systems[8].condition = 50;
  craft_->shield_max = 125;
  // Full strength is 125 of 125; the later value of 10 is 8 % of the maximum.
  craft_->shield = 125;
  interceptor_damage_schematic(314, 411, 100);
  EXPECT_EQ(at(314 - 14, 411 + 1), 95) << "system 8's left dot";
  EXPECT_EQ(at(314 + 14 + 1, 411 + 1 + 1), 95) << "its right dot, 2x2";
  EXPECT_EQ(at(314, 411), 64) << "system 0, sound";
  EXPECT_EQ(at(288, 420), 101) << "the full shield's bar";
  EXPECT_EQ(at(341, 420), 101);

  gl_clear(kBlank);
  g_view_state = kViewCopilot;
  craft_->shield = 10;
  // System 8 is still at 50, which would read 95, so the 64 comes from the integrity of 0.
  interceptor_damage_schematic(163, 263, 0);
  EXPECT_EQ(at(163 - 13, 263 - 1), 64) << "unlit at integrity 0, at the rear view's offset";
  EXPECT_EQ(at(142, 280), 4) << "a weak shield";
  craft_->shield = 0;
  interceptor_damage_schematic(163, 263, 0);
  // 64 is neither the blank colour nor the weak shield's 4, so an empty shield is still painted.
  EXPECT_EQ(at(184, 280), 64) << "no shield";
}

// Below 90 % integrity the dots read a disturbed condition; from 90 on they read it as it is.
TEST_F(HudMarks, AWeakDisplayDisturbsTheDots) {
  // 91 lies just inside the sound band, so a small downward disturbance is enough to turn the dot
  // from 64 to 95.
  ship_->interceptors[0].systems[9].condition = 91;
  auto colours_over_frames = [&](int integrity) {
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
      damage_dots(314, 411, kDamageDots[9], integrity);
      seen.insert(at(314, 420));
    }
    return seen;
  };
  EXPECT_EQ(colours_over_frames(90), std::set<int>{64});
  EXPECT_EQ(colours_over_frames(89), (std::set<int>{64, 95}));
}

}  // namespace
