// The departure's walk through the ship on the starter videos, with the pointer and its button
// driven pass by pass as the window's messages drive them: a press sets the button and counts,
// a release clears it, and nothing sets the button again while it stays down. Every press on a
// half must lead where that half leads, on the first press, however long it is held and
// whenever it comes; and no press is carried between flight and the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i32/input.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/screens.h"
#include "shell/datapath.h"
#include "shell/frontend.h"
#include "starter_fixture.h"

namespace {

constexpr int kWalkLeftX = 100, kWalkRightX = 500, kWalkY = 240;

// How a press is made: held for some passes (0: pressed and let go between two readings);
// crossing: the pointer over the other half until the pass of the press.
struct WalkPress {
  const char* name;
  int held_passes;
  bool crossing;
};

// The scripted walker of one walk.
struct Walker {
  std::string halves;
  WalkPress how{};
  size_t step = 0;
  int held = 0;       // passes the button stays down
  int waiting = 0;    // passes since the last press was let go
  std::string shown;  // the place seen last
  size_t systems_seen = 0;
};

class WalkTest : public StarterScreensTest {
 protected:
  void SetUp() override {
    g_data_path = VORK_BINARY_DIR "/data/";
    StarterScreensTest::SetUp();
    g_screen_procs = built_screen_procs();
    g_screen_procs.systems_hub = [] {
      // The press on the way here is no press on the systems' first screen.
      places_.push_back(g_mouse_buttons ? "systems, the button down" : "systems");
      return 0;
    };
    set_frontend_runner([](int screen) { screens_run_frontend(screen); });
    g_frontend_depth = 1;  // inside the dispatcher, which set the screens up
    g_active_screen = kScreenShipFirst;
    places_.clear();
  }
  void TearDown() override {
    g_frontend_depth = 0;
    set_frontend_runner(nullptr);
    g_screen_procs = built_screen_procs();
    g_location_index = 0;
    StarterScreensTest::TearDown();
  }

  // The place shown, by the two halves' ids: the hangar bay's left half launches (0).
  static std::string place_shown() {
    const Hotspot* right = g_hotspot_layers[1];
    if (!right || !right->next) return "";
    return right->next->id == 0 ? "bay" : "room";
  }

  // Walks the halves given ('L', 'R') with each press made the same way, then launches from the
  // bay; the places that followed, one after another.
  static std::vector<std::string> walk(const std::string& halves, WalkPress how) {
    places_.clear();
    walker_ = Walker{};
    walker_.halves = halves;
    walker_.how = how;
    g_mouse_x = kWalkRightX;
    g_mouse_y = kWalkY;
    g_mouse_buttons = 0;
    script_ = [](int) { walk_pass(); };
    EXPECT_EQ(ship_walk(), 2);
    script_ = nullptr;
    places_.push_back("launched");
    return places_;
  }

  static void walk_pass() {
    Walker& w = walker_;
    const std::string place = place_shown();
    const bool systems_since = places_.size() > w.systems_seen && places_.back().starts_with("systems");
    if (place != w.shown || systems_since) {
      w.shown = place;
      places_.push_back(place);
      w.systems_seen = places_.size();
    }
    if (w.held > 0) {
      // Still down, wherever the press led.
      if (--w.held == 0) g_mouse_buttons &= ~1;
      return;
    }
    const bool scripted = w.step < w.halves.size();
    // When the halves are walked: back to the bay and out.
    const char half = scripted ? w.halves[w.step] : place == "bay" ? 'L' : 'R';
    const int x = half == 'L' ? kWalkLeftX : kWalkRightX;
    const int other_x = half == 'L' ? kWalkRightX : kWalkLeftX;
    g_mouse_y = kWalkY;
    g_mouse_x = w.how.crossing ? other_x : x;
    // The press comes in the pass right after a frame was drawn, which takes the area away.
    if (++w.waiting < 4 || g_walk_area != 0) return;
    w.waiting = 0;
    g_mouse_x = x;
    g_mouse_press_x = x;
    g_mouse_press_y = kWalkY;
    ++g_mouse_presses;
    if (w.how.held_passes > 0) {
      g_mouse_buttons |= 1;
      w.held = w.how.held_passes;
    }
    ++w.step;
  }

  static inline std::vector<std::string> places_;
  static inline Walker walker_;
};

const WalkPress kWalkPresses[] = {
    {"a click between two readings", 0, false},
    {"a short press", 3, false},
    {"a press held over frames", 70, false},
    {"a press right after crossing", 3, true},
    {"a long press right after crossing", 70, true},
};

// At headquarters and at a starstation the bay's right half leads to the crew room, whose left
// half leads to the ship systems and back, and whose right half leads back to the bay.
TEST_F(WalkTest, EveryPressOnAHalfGoesWhereTheHalfLeadsAtHeadquartersAndAStation) {
  const std::vector<std::string> route = {"bay", "room", "systems", "room", "bay", "room", "bay", "launched"};
  for (int location : {1, 2}) {
    for (const WalkPress& how : kWalkPresses) {
      SCOPED_TRACE(std::string(how.name) + (location == 1 ? " at headquarters" : " at a station"));
      g_location_index = location;
      EXPECT_EQ(walk("RLRR", how), route);
    }
  }
}

// At a starbase the bay's right half leads to the ship systems and back to the bay.
TEST_F(WalkTest, EveryPressOnAHalfGoesWhereTheHalfLeadsAtAStarbase) {
  const std::vector<std::string> route = {"bay", "systems", "bay", "systems", "bay", "launched"};
  for (const WalkPress& how : kWalkPresses) {
    SCOPED_TRACE(how.name);
    g_location_index = 3;
    EXPECT_EQ(walk("RR", how), route);
  }
}

// Between flight and the screens: a button still down from flight is no press on the first
// screen, and the press that ends the screens is no press for the cockpit, though still down.
TEST_F(WalkTest, TheScreensForgetTheButtonHeldWhenTheyTakeOverAndWhenTheyHandOver) {
  constexpr int kCancelY = 450, kCancelX = 150;  // the options screen's CANCEL
  frontend_shutdown();
  g_frontend_depth = 0;
  g_return_screen = kScreenFlight;
  g_mouse_y = kCancelY;
  g_mouse_x = kCancelX;
  g_mouse_buttons = 1;
  ++g_mouse_presses;
  static int pressed_at;
  pressed_at = 0;
  script_ = [](int pass) {
    if (pass == 20) g_mouse_buttons = 0;
    if (pass >= 30 && pass % 30 == 0) {
      g_mouse_buttons = 1;
      ++g_mouse_presses;
      pressed_at = pass;
    }
  };
  // The screens' own idle routine comes with them; the script goes on in it.
  g_screen_procs.options = [] {
    g_idle_callback = [] {
      script_(++passes_);
      return screens_idle();
    };
    return options_screen();
  };
  screens_run_frontend(kScreenOptions);
  script_ = nullptr;
  EXPECT_EQ(pressed_at, 30) << "ended by the first new press";
  EXPECT_EQ(passes_, pressed_at);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_EQ(g_mouse_buttons, 0) << "the press is let go for flight";
  EXPECT_EQ(mouse_key(), 0);
  frontend_init();
}

}  // namespace
