// The tactical map's input: the mouse pass over sequences of frames (clicks, drags, the target
// window, the palette), the key table, and the palette's selection menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "menus/menu_orders.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/scene.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "tests/game/world/transit_fixture.h"
#include "tests/raster/sine_fixture.h"
#include "world/craft.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

// Bits of the mouse state, so both buttons together are 1 + 2 = 3.
constexpr int kLeftDown = 1, kRightDown = 2, kBothDown = 3;
constexpr int32_t kInputScale = 100000000;
// The scale a two-button drag adds for each row. A drag of 479 rows adds 2109525101; from a scale
// of 1000000000 that would be 3109525101, past the 32-bit limit of 2147483647, so the result has
// to be clamped rather than wrapped.
constexpr int32_t kInputPerRow = 4404019;  // 0x7e000000 / 480

// The mouse as sampled in one frame. The buttons are a state, not an event: a press or release is
// the difference from the frame before, so a click takes two frames, the second with buttons 0.
struct InputFrame {
  int x, y, buttons;
};

// One frame as the loop runs it: the map's camera from this frame's view, the mouse sampled,
// then the key pass.
void input_frame(const InputFrame& f) {
  // An earlier frame may have moved, turned or zoomed the view. Rebuilding the matrix first makes
  // this frame's cursor position be read against the view as it stands now.
  tacops_build_camera();
  g_tacops_cursor_x = f.x;
  g_tacops_cursor_y = f.y;
  g_tacops_mouse_bits = f.buttons;
  tacops_mouse();
}

// The state between frames lives in globals, so a sequence may be split over several calls, and a
// button held at the end of one call is still held at the start of the next.
void input_frames(const std::vector<InputFrame>& frames) {
  for (const InputFrame& f : frames) input_frame(f);
}

class TacopsInput : public ::testing::Test {
 protected:
  // Much the same start as for the drawing tests, but in the full view at a scale of its own and
  // without a log file.
  void SetUp() override {
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    fill_sine_table();
    tacops_reset();
    close_all_menus();
    g_palette_faded = 1;
    gl_open();
    ASSERT_TRUE(radar_contacts_alloc());
    g_radar_count = 0;
    g_selected_object = nullptr;
    g_view_region = nullptr;
    g_current_craft = nullptr;
    g_view_object = nullptr;
    g_external_camera = 0;
    g_view_state = kViewTacticalMap;
    from_tacops = 0;
    log_ = g_log_file;
    // The Alt+X and Alt+Y rows of the key test expect that no debug log is open. The file is set
    // aside in log_ and handed back by TearDown.
    g_log_file = nullptr;
    tacops_full_view();
    // Leaves room both ways: halving to 50000000 or 25000000 and doubling to 200000000 all stay
    // clear of the limits, so a click's factor can be checked exactly.
    g_tacops_scale = kInputScale;
  }
  // The selected object and the contacts may be locals of a finished test, so the pointers to them
  // are dropped here before another test can use them.
  void TearDown() override {
    close_all_menus();
    g_log_file = log_;
    clear_recent_lists();  // a picked contact of the test's own goes on the observed list
    tacops_reset();
    radar_contacts_free();
    g_radar_count = -1;
    gl_close();
    g_palette_faded = 0;
    g_selected_object = nullptr;
    g_view_state = 0;
    g_view_region = nullptr;
    g_view_object = nullptr;
    g_external_camera = 0;
    g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
    from_tacops = 0;
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
  }
  int32_t sines_[kSineTableEntries] = {};
  FILE* log_ = nullptr;
};

// ---- the mouse over frame sequences ----

struct MouseCase {
  const char* name;
  std::function<void()> setup;
  std::vector<InputFrame> frames;
  std::function<void()> check;
};

// Goes through what each press, drag and release does by button, by place (map, target window,
// palette, screen edge) and by mouse mode. The recurring rule is that a button which has dragged
// makes no click when it is released.
TEST_F(TacopsInput, MouseSequences) {
  const MouseCase cases[] = {
      {"a click on empty map zooms in on the cursor", [] {},
       {{400, 300, kLeftDown}, {400, 300, 0}},
       [] {
         // Press and release at one point make a click, and the click halves the scale. The view
         // before it goes on the g_tacops_zoom list, so that zooming out can return to it.
         EXPECT_EQ(g_tacops_scale, kInputScale / 2);
         // A fatal assertion leaves only the function it stands in, here this lambda. It protects
         // the next line from a null pointer, and the remaining cases still run.
         ASSERT_NE(g_tacops_zoom, nullptr);
         EXPECT_EQ(g_tacops_zoom->scale, kInputScale);
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap);
         EXPECT_NE(g_tacops_centre.x, 0) << "the cursor's world point became the centre";
       }},
      {"the same click after a drag only pans", [] {},
       {{400, 300, kLeftDown}, {420, 300, kLeftDown}, {420, 300, 0}},
       [] {
         // Moving 20 columns with the button held made it a drag, so the release neither halves
         // the scale nor keeps an earlier view.
         EXPECT_EQ(g_tacops_scale, kInputScale);
         EXPECT_EQ(g_tacops_zoom, nullptr);
         EXPECT_NE(g_tacops_centre.y, 0) << "a drag to the right pans along the world's y";
         EXPECT_EQ(g_tacops_dragging, 0);
       }},
      {"a right click in palette mode only closes the palette", [] { tacops_palette_open(); },
       {{400, 300, kRightDown}, {400, 300, 0}},
       [] {
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap);
         // The click is used up by closing the palette. The same click in the next case doubles
         // the scale.
         EXPECT_EQ(g_tacops_scale, kInputScale);
       }},
      {"a right click elsewhere zooms out", [] { g_tacops_mouse_mode = kTacopsModeZoomClick; },
       {{400, 300, kRightDown}, {400, 300, 0}},
       [] {
         // Without a kept view to return to, zooming out doubles the scale; the click also ends
         // the zoom mode.
         EXPECT_EQ(g_tacops_scale, kInputScale * 2);
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap);
       }},
      {"a right drag across the screen turns a full circle and ends in mode 0",
       [] { g_tacops_mouse_mode = kTacopsModeZoomClick; },
       {{0, 100, kRightDown}, {320, 100, kRightDown}, {639, 100, kRightDown}, {639, 100, 0}},
       [] {
         // The screen's 639 columns are worth one circle. The angle is not wrapped, so it ends at
         // 0x10000 and not at 0. The row never changes, which is why the pitch keeps its full-view
         // value.
         EXPECT_EQ(g_camera_yaw, 0x10000);
         EXPECT_EQ(g_camera_pitch, 0xc000);
         EXPECT_EQ(g_tacops_scale, kInputScale) << "a drag is no click";
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap);
       }},
      {"a right drag down the screen turns the pitch by a full circle", [] {},
       {{100, 0, kRightDown}, {100, 479, kRightDown}, {100, 479, 0}},
       [] { EXPECT_EQ(g_camera_pitch, 0xc000 + 0x10000); }},
      {"a two-button drag of one row adds a row's scale and neither release clicks", [] {},
       {{320, 240, kRightDown}, {320, 240, kBothDown}, {320, 241, kBothDown}, {320, 241, kLeftDown}, {320, 241, 0}},
       [] {
         // The zoom counts from the frame where both buttons are down, so row 240 to 241 is one
         // step. The buttons come up in different frames, and neither release may count as a click
         // once the drag has zoomed.
         EXPECT_EQ(g_tacops_scale, kInputScale + kInputPerRow);
         EXPECT_EQ(g_tacops_zoom, nullptr);
         EXPECT_EQ(g_camera_yaw, 0);
       }},
      {"a right press during a pan starts the two-button drag there", [] {},
       {{320, 240, kLeftDown}, {330, 240, kLeftDown}, {330, 240, kBothDown}, {330, 241, kBothDown}, {330, 241, 0}},
       [] {
         // The pan had moved 10 columns before the right button joined. The new drag takes its
         // origin from that frame, so the earlier movement adds no scale and turns nothing.
         EXPECT_EQ(g_tacops_scale, kInputScale + kInputPerRow);
         EXPECT_EQ(g_camera_yaw, 0) << "no turn";
         EXPECT_EQ(g_tacops_zoom, nullptr) << "no click";
       }},
      {"a 479-row two-button drag from a far view clamps to the full scale",
       [] { g_tacops_scale = 1000000000; },
       {{320, 0, kLeftDown | kRightDown}, {320, 0, kBothDown}, {320, 479, kBothDown}, {320, 479, 0}},
       [] { EXPECT_EQ(g_tacops_scale, kTacopsFullScale) << "no wrap into a full zoom-in"; }},
      {"a 479-row two-button drag upwards clamps to the nearest scale", [] {},
       {{320, 479, kRightDown}, {320, 479, kBothDown}, {320, 0, kBothDown}, {320, 0, 0}},
       [] { EXPECT_EQ(g_tacops_scale, kTacopsMinScale); }},
      {"in the target window a right drag turns the target camera", [] { g_tacops_flags |= kTacopsCamera; },
       {{100, 400, kRightDown}, {200, 380, kRightDown}, {200, 380, 0}},
       [] {
         // 100 of 639 columns and -20 of 479 rows of a 0x10000 circle, roughly 10256 and -2736.
         // These are the same proportions as for the map camera, but they go to the target
         // camera's own angles.
         EXPECT_EQ(g_tacops_target_yaw, fixed_muldiv(0x10000, 100, 639));
         EXPECT_EQ(g_tacops_target_pitch, fixed_muldiv(0x10000, -20, 479));
         EXPECT_EQ(g_camera_yaw, 0) << "the map camera stays";
       }},
      {"in the target window a two-button drag zooms the target camera",
       [] { g_tacops_flags |= kTacopsCamera; },
       {{100, 400, kRightDown}, {100, 400, kBothDown}, {100, 410, kBothDown}, {100, 410, 0}},
       [] {
         // Ten rows down end at 140. In the next case forty rows up end at 100, the nearest the
         // target camera may come.
         EXPECT_EQ(g_tacops_target_zoom, 140);
         EXPECT_EQ(g_tacops_scale, kInputScale);
       }},
      {"the target camera never comes nearer than its radius", [] { g_tacops_flags |= kTacopsCamera; },
       {{100, 400, kRightDown}, {100, 400, kBothDown}, {100, 360, kBothDown}, {100, 360, 0}},
       [] { EXPECT_EQ(g_tacops_target_zoom, 100); }},
      {"a left press in the target window neither pans nor zooms", [] { g_tacops_flags |= kTacopsCamera; },
       {{100, 400, kLeftDown}, {150, 420, kLeftDown}, {150, 420, 0}},
       [] {
         // The window keeps a press that begins inside it. Even a movement of 50 columns with the
         // button down must not pan the map that lies behind.
         EXPECT_EQ(g_tacops_centre.x, 0);
         EXPECT_EQ(g_tacops_centre.y, 0);
         EXPECT_EQ(g_tacops_scale, kInputScale);
       }},
      {"a left click in the target window does not zoom", [] { g_tacops_flags |= kTacopsCamera; },
       {{100, 400, kLeftDown}, {100, 400, 0}},
       [] {
         // On open map this click would halve the scale and keep the earlier view, as the first
         // case shows.
         EXPECT_EQ(g_tacops_scale, kInputScale);
         EXPECT_EQ(g_tacops_zoom, nullptr);
       }},
      {"outside the window with the camera off the same press pans", [] {},
       {{100, 400, kLeftDown}, {150, 420, kLeftDown}, {150, 420, 0}},
       [] { EXPECT_NE(g_tacops_centre.y, 0); }},
      {"a release at x = 639 opens the palette", [] {},
       {{639, 240, kLeftDown}, {639, 240, 0}},
       [] {
         // In the last column the click is a request for the palette, so it must not zoom the map
         // as well.
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
         EXPECT_EQ(g_tacops_scale, kInputScale);
       }},
      {"a release on no button closes the palette", [] { tacops_palette_open(); },
       {{400, 300, kLeftDown}, {400, 300, 0}},
       [] {
         // A click beside the buttons is spent on closing the palette and does not reach the map
         // as a zoom.
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap);
         EXPECT_EQ(g_tacops_scale, kInputScale);
       }},
      {"a release on GRID toggles the grid and keeps the palette", [] { tacops_palette_open(); },
       {{190, 44, kLeftDown}, {190, 44, 0}},
       [] {
         // The grid is on after the reset, so one toggle clears the flag. The button is chosen by
         // the press: in the next case the release at (400, 300), away from the button, still acts
         // on GRID.
         EXPECT_EQ(g_tacops_flags & kTacopsGrid, 0u);
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
       }},
      {"a press on GRID released away from it still acts", [] { tacops_palette_open(); },
       {{190, 44, kLeftDown}, {400, 300, kLeftDown}, {400, 300, 0}},
       [] { EXPECT_EQ(g_tacops_flags & kTacopsGrid, 0u); }},
      {"a zoom-in click zooms on every press", [] { g_tacops_mouse_mode = kTacopsModeZoomClick; },
       {{320, 240, kLeftDown}, {320, 240, 0}, {320, 240, kLeftDown}, {320, 240, 0}},
       [] {
         // Two clicks quarter the scale. The mode stays set so that several zooms can follow each
         // other; a right click is what ends it.
         EXPECT_EQ(g_tacops_scale, kInputScale / 4);
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeZoomClick);
       }},
      {"the beam-down point follows the cursor until the click", [] { g_tacops_mouse_mode = kTacopsModeBeamPoint; },
       {{320, 240, 0}, {330, 240, 0}},
       [] {
         // No button is down in either frame: moving the cursor is enough to arm the point and
         // carry it along.
         EXPECT_EQ(g_tacops_beam_armed, 1);
         EXPECT_EQ(g_tacops_beam_point.x, g_tacops_cursor_world.x);
         EXPECT_EQ(g_tacops_beam_point.y, g_tacops_cursor_world.y);
         EXPECT_EQ(g_tacops_beam_point.z, 0);
         // Column 330 is right of the middle column 320, and columns run along world y, so the
         // point cannot be on the axis.
         EXPECT_NE(g_tacops_beam_point.y, 0);
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeBeamPoint);
       }},
      {"the click that places the beam-down point returns to the palette",
       [] { g_tacops_mouse_mode = kTacopsModeBeamPoint; },
       {{330, 240, kLeftDown}, {330, 240, 0}},
       [] { EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette); }},
      {"entering the map waits until both buttons are up", [] { g_tacops_wait_release = 1; },
       {{400, 300, kLeftDown}, {420, 300, kLeftDown}, {420, 300, 0}},
       [] {
         // The buttons were already down on entry. Neither the movement nor the release does
         // anything, except that the frame with both up clears the flag and lets the next press
         // count.
         EXPECT_EQ(g_tacops_centre.x, 0);
         EXPECT_EQ(g_tacops_scale, kInputScale) << "the release is no click";
         EXPECT_EQ(g_tacops_wait_release, 0);
       }},
  };
  for (const MouseCase& c : cases) {
    // The checks live in lambdas shared by one loop, so a failure would not say which case it
    // belongs to without this name.
    SCOPED_TRACE(c.name);
    // Mode, flags, kept views and drag state all survive a sequence, so each case starts over.
    // setup must come after these lines, or its own scale or mode would be lost.
    tacops_reset();
    tacops_full_view();
    g_tacops_scale = kInputScale;
    c.setup();
    input_frames(c.frames);
    c.check();
  }
}

// A pan keeps the grabbed world point under the cursor, whatever the camera's turn.
TEST_F(TacopsInput, APanKeepsTheGrabbedPointUnderTheCursor) {
  // An eighth of a circle of yaw and a pitch tilted away from straight down. Screen columns and
  // rows then no longer match the world axes, and a pan computed without the camera would drift
  // off the point.
  g_camera_yaw = 0x2000;
  g_camera_pitch = 0xb000;
  g_tacops_scale = 2000000;
  input_frame({200, 150, kLeftDown});
  // The press stores the world point under the cursor as the anchor. The copy is compared with
  // later frames, so it does not matter whether the pan changes the anchor itself.
  const Vec3 grabbed = g_tacops_anchor;
  for (const InputFrame& f : {InputFrame{260, 190, kLeftDown}, InputFrame{500, 400, kLeftDown}}) {
    input_frame(f);
    // input_frame built the matrix before the pan moved the centre. Projecting with that older
    // matrix would show the point where it was before this frame.
    tacops_build_camera();
    int sx = 0, sy = 0;
    ASSERT_TRUE(tacops_project(grabbed, &sx, &sy));
    EXPECT_NEAR(sx, f.x, 1);
    EXPECT_NEAR(sy, f.y, 1);
  }
}

// A press on one contact selects it and opens its menu; the map then waits for the release.
TEST_F(TacopsInput, APressOnOneContactSelectsItAndTheReleaseIsSwallowed) {
  SpaceObject a{};
  a.radius = 400;
  g_radar_contacts[0].object = &a;
  g_radar_count = 1;
  // The third argument is the index into g_radar_contacts, so this item stands for the object
  // stored just above.
  tacops_add_item(300, 200, 0, 0, kTacopsItemContact, 0, 0, 0);
  input_frame({300, 200, kLeftDown});
  EXPECT_EQ(g_selected_object, &a);
  EXPECT_EQ(from_tacops, 1) << "its order menu opened from the map";
  EXPECT_EQ(g_tacops_wait_release, 1);
  // Taken after the press, since selecting the contact has already brought the view to it. The
  // comparison is about the release alone.
  const int32_t scale = g_tacops_scale;
  // The menu must be gone before the release is fed in, so that it is the wait flag and not an
  // open menu that holds the map back.
  close_all_menus();
  input_frame({300, 200, 0});
  EXPECT_EQ(g_tacops_scale, scale) << "the release zooms nothing";
  EXPECT_EQ(g_tacops_mouse.left_down, 0);
}

// With a pop-up menu open the map leaves the mouse to it, and afterwards waits until both
// buttons are up before it takes a press again.
TEST_F(TacopsInput, AnOpenMenuMakesTheMapWaitForBothButtonsUp) {
  auto* menu = new PopupMenu;  // linked as the chain's top
  ASSERT_EQ(g_menu_chain, menu);
  g_tacops_cursor_x = 400, g_tacops_cursor_y = 300, g_tacops_mouse_bits = kLeftDown;
  // Goes through the key pass with no key, not through input_frame, because the check for an open
  // menu is what is wanted here. The left button is down, yet the pass only sets the wait flag.
  EXPECT_EQ(tacops_key(0), 0);
  EXPECT_EQ(g_tacops_wait_release, 1);
  EXPECT_EQ(g_tacops_dragging, 0) << "no pan began under the menu";
  close_all_menus();
  // The left button, then both, then only the right: at no moment are all buttons up, so changing
  // from one button to the other must not end the wait.
  input_frames({{420, 300, kLeftDown}, {420, 300, kLeftDown | kRightDown}, {420, 300, kRightDown}});
  EXPECT_EQ(g_tacops_centre.x, 0);
  EXPECT_EQ(g_tacops_dragging, 0);
  // The first frame with nothing pressed ends the wait. It is also a release of the right button,
  // which would zoom out if it were taken as a click.
  input_frame({420, 300, 0});
  EXPECT_EQ(g_tacops_scale, kInputScale) << "no release counts as a click";
  EXPECT_EQ(g_tacops_wait_release, 0);
  // A new press followed by 20 columns of movement is an ordinary pan again.
  input_frames({{420, 300, kLeftDown}, {440, 300, kLeftDown}});
  EXPECT_NE(g_tacops_dragging & kTacopsDragPan, 0) << "the next press is taken";
}

// The window covers columns 3 to 195 and rows 349 to 477, limits included. The first two rows are
// opposite corners, the next four lie one pixel outside each side, and the last is inside but has
// the camera switched off.
TEST_F(TacopsInput, TheTargetWindowNeedsTheCameraAndItsRectangle) {
  struct Row {
    uint32_t flags;
    int x, y, in;
  } rows[] = {
      {kTacopsCamera, 3, 349, 1},   {kTacopsCamera, 195, 477, 1}, {kTacopsCamera, 2, 400, 0},
      {kTacopsCamera, 196, 400, 0}, {kTacopsCamera, 100, 348, 0}, {kTacopsCamera, 100, 478, 0},
      {0, 100, 400, 0},
  };
  for (const Row& r : rows) {
    g_tacops_flags = r.flags;
    g_tacops_cursor_x = r.x, g_tacops_cursor_y = r.y;
    EXPECT_EQ(tacops_in_target_window(), r.in) << r.x << ", " << r.y << " flags " << r.flags;
  }
}

// ---- keys ----

TEST_F(TacopsInput, TheKeyTableReturnsZeroOrTheKey) {
  struct Row {
    const char* name;
    int key;
    std::function<void()> setup;
    int returned;
    std::function<void()> check;
  };
  RegionRecord region{};
  const Row rows[] = {
      {"Esc opens the palette", 1, [] {}, 0, [] { EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette); }},
      {"Esc in the palette leaves", 1, [] { g_tacops_mouse_mode = kTacopsModePalette; }, 0,
       [] { EXPECT_EQ(g_view_region, nullptr); }},
      {"Esc from a placing mode opens the palette", 1, [] { g_tacops_mouse_mode = kTacopsModeBeamPoint; }, 0,
       [] {
         // Esc goes back one stage at a time: from a placing mode to the palette, and only from
         // the palette out of the map. The region is still set here, unlike in the row before.
         EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
         EXPECT_NE(g_view_region, nullptr);
       }},
      {"- zooms out", 12, [] {}, 0, [] { EXPECT_EQ(g_tacops_scale, kInputScale * 2); }},
      {"= zooms in about the middle of the map, wherever the pointer lies", 13,
       [] { g_tacops_cursor_x = 630, g_tacops_cursor_y = 20; }, 0,
       [] {
         // The key zooms about the middle of the view, so a centre at 0 stays there although the
         // pointer is far to the upper right. A click zooms towards the pointer instead.
         EXPECT_EQ(g_tacops_scale, kInputScale / 2);
         EXPECT_EQ(g_tacops_centre.x, 0);
         EXPECT_EQ(g_tacops_centre.y, 0);
         ASSERT_NE(g_tacops_zoom, nullptr);
         EXPECT_EQ(g_tacops_zoom->scale, kInputScale) << "the view before it is kept for -";
       }},
      {"Enter toggles the region objects", 28, [] {}, 0,
       [] { EXPECT_EQ(g_tacops_flags & kTacopsRegionObjects, 0u); }},
      {"Space toggles every designator", 57, [] {}, 0,
       [] { EXPECT_EQ(g_tacops_flags & kTacopsAllDesignators, 0u); }},
      {"F1 leaves", 59, [] {}, 0, [] { EXPECT_EQ(g_view_region, nullptr); }},
      {"F9 leaves", 67, [] {}, 0, [] { EXPECT_EQ(g_view_region, nullptr); }},
      {"F5 from the external camera goes back to the map", 63,
       [] {
         g_external_camera = 1;
         // Only a non-null address is needed. No SpaceObject lies there, so this works just as
         // long as the key pass compares or clears the pointer and never reads through it.
         g_view_object = reinterpret_cast<SpaceObject*>(&g_tacops_items[0]);
         g_view_state = 0;
       },
       0,
       [] {
         EXPECT_NE(g_view_region, nullptr);
         EXPECT_EQ(g_view_object, nullptr);
         EXPECT_EQ(g_view_state, kViewTacticalMap);
       }},
      {"F10 without a selection does nothing", 68, [] {}, 0,
       [] { EXPECT_EQ(g_view_state, kViewTacticalMap); }},
      {"Left is the held camera's", 75, [] {}, 0, [] { EXPECT_EQ(g_tacops_scale, kInputScale); }},
      {"numpad 5 is the held camera's", 76, [] {}, 0, [] { EXPECT_EQ(g_tacops_scale, kInputScale); }},
      {"Alt+Q leaves", 216, [] {}, 0, [] { EXPECT_EQ(g_view_region, nullptr); }},
      {"Alt+S leaves", 231, [] {}, 0, [] { EXPECT_EQ(g_view_region, nullptr); }},
      {"Alt+Y does nothing without the debug log", 221, [] {}, 0, [] { EXPECT_NE(g_view_region, nullptr); }},
      {"Alt+X does nothing without the debug log", 245,
       [] { g_selected_object = reinterpret_cast<SpaceObject*>(&g_tacops_items[1]); }, 0,
       [] { EXPECT_EQ(g_selected_object, reinterpret_cast<SpaceObject*>(&g_tacops_items[1])); }},
      {"a digit goes on", 2, [] {}, 2, [] { EXPECT_NE(g_view_region, nullptr); }},
      {"W goes on", 17, [] {}, 17, [] {}},
      {"Shift+9 goes on", 110, [] {}, 110, [] {}},
      {"Alt+F1 goes on", 259, [] {}, 259, [] { EXPECT_NE(g_view_region, nullptr); }},
      {"no key", 0, [] {}, 0, [] { EXPECT_NE(g_view_region, nullptr); }},
      {"a code past the table", 246, [] {}, 246, [] {}},
      {"Ctrl+Esc goes on", 401, [] {}, 401, [] { EXPECT_EQ(g_tacops_mouse_mode, kTacopsModeMap); }},
      {"the exit button's request leaves at any key", 17, [] { g_tacops_leave_request = 1; }, 0,
       [] {
         // The request goes before the key: W, which is handed on in an earlier row, gives 0 here.
         // The flag has to be cleared too, or the map would be left again at the first key after
         // the next entry.
         EXPECT_EQ(g_view_region, nullptr);
         EXPECT_EQ(g_tacops_leave_request, 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tacops_reset();
    tacops_full_view();
    g_tacops_scale = kInputScale;
    // The rows that leave the map set this to null, so it is put back for each one.
    g_view_region = &region;
    g_view_state = kViewTacticalMap;
    g_external_camera = 0;
    g_view_object = nullptr;
    g_selected_object = nullptr;
    // tacops_key also runs the mouse pass. The pointer is parked in the middle with no button
    // down, so the only thing that acts is the key.
    g_tacops_cursor_x = 320, g_tacops_cursor_y = 240, g_tacops_mouse_bits = 0;
    r.setup();
    EXPECT_EQ(tacops_key(r.key), r.returned);
    r.check();
  }
  // Both may still point at things that are not valid objects after this test: a local region and
  // the address of a display item.
  g_selected_object = nullptr;
  g_view_region = nullptr;
}

// ---- the selection menus, on the starter world ----

class TacopsSelect : public StarterRegions {
 protected:
  // The base class comes first because earth_ is its region. TearDown goes the other way and
  // closes the map's menus and plans while that world still exists.
  void SetUp() override {
    StarterRegions::SetUp();
    tacops_reset();
    close_all_menus();
    gl_open();
    waypoint_plans_reset();
    g_view_region = earth_;
    // Entry 1 is the craft whose profile is interceptors[0] and whose waypoints are plan 1; the
    // tests below use those three together.
    g_tacops_entry = 1;
  }
  void TearDown() override {
    close_all_menus();
    waypoint_plans_reset();
    tacops_reset();
    g_view_region = nullptr;
    gl_close();
    StarterRegions::TearDown();
  }
  // The selectable lines of the open menu.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; g_menu_chain && i < g_menu_chain->count; ++i)
      if (g_menu_chain->items[size_t(i)].kind == kMenuItemSelectable) out.push_back(g_menu_chain->items[size_t(i)].text);
    return out;
  }
  // Gives entry 1 its waypoints. Their positions count from 0, so plan_of(5, 2) makes five and
  // puts the third one current. It adds to the plan, which SetUp has emptied.
  static void plan_of(int waypoints, int current) {
    for (int k = 0; k < waypoints; ++k) waypoint_insert(1);
    waypoint_set_current(1, current);
  }
};

TEST_F(TacopsSelect, TheProfileLineFollowsTheStoredProfileAndEachLineStoresItsProfile) {
  InterceptorRecord& ic = g_player_ship->interceptors[0];
  const int shown[][2] = {{1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 2}, {6, 3}, {0, 1}, {9, 1}, {32767, 1}};
  for (const auto& [profile, line] : shown) {
    ic.mission = static_cast<int16_t>(profile);
    ASSERT_NE(tacops_profile_menu(nullptr, 0), nullptr);
    EXPECT_EQ(g_tacops_profile_item, line) << "profile " << profile;
    close_all_menus();
  }
  const int stored[] = {0, 5, 6, 1, 2, 3, 4};
  for (int line = 1; line <= 7; ++line) {
    // 9 is stored by none of the lines, so each choice has to write its value to pass.
    ic.mission = 9;
    PopupMenu* menu = tacops_profile_menu(nullptr, 0);
    ASSERT_EQ(lines().size(), 7u);
    // The same function opens and answers: with a null menu it builds the list, and with the open
    // menu and a line it applies the choice and returns null. A line it does not know leaves the
    // menu open and returns it.
    EXPECT_EQ(tacops_profile_menu(menu, line), nullptr);
    EXPECT_EQ(ic.mission, stored[line - 1]) << "line " << line;
    EXPECT_EQ(g_menu_chain, nullptr) << "a choice closes the menus";
  }
}

TEST_F(TacopsSelect, SeadIsTheThirdProfileLineAndOutOfRangeLinesAreIgnored) {
  InterceptorRecord& ic = g_player_ship->interceptors[0];
  ic.mission = 1;
  PopupMenu* menu = tacops_profile_menu(nullptr, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(g_menu_chain, menu);
  EXPECT_EQ(menu->items[0].text, "SELECT PROFILE");
  // Just below the first line, just past the seventh, and a negative value.
  for (int item : {0, 8, -1}) {
    EXPECT_EQ(tacops_profile_menu(menu, item), menu);
    EXPECT_EQ(ic.mission, 1) << item;
  }
  tacops_profile_menu(menu, 3);
  EXPECT_EQ(ic.mission, 6);
  // Entry 5 has no profile, so no menu may be built. The earlier one was closed by the choice
  // above, which lets the empty chain below speak for this call.
  g_tacops_entry = 5;
  EXPECT_EQ(tacops_profile_menu(nullptr, 0), nullptr) << "only for an interceptor";
  EXPECT_EQ(g_menu_chain, nullptr);
}

TEST_F(TacopsSelect, SelectCraftRemembersItsLineFromTheFirstUse) {
  g_tacops_entry = 3;
  PopupMenu* menu = tacops_craft_menu(nullptr, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(g_tacops_craft_item, 4);
  const std::vector<std::string> shown = lines();
  ASSERT_EQ(shown.size(), 22u);
  EXPECT_EQ(shown[0], "DH");
  EXPECT_EQ(shown[21], "TRANS TEAM");
  // One past the 22 lines: the menu stays open and the entry is unchanged.
  EXPECT_EQ(tacops_craft_menu(menu, 23), menu);
  EXPECT_EQ(g_tacops_entry, 3);
  tacops_craft_menu(menu, 6);
  EXPECT_EQ(g_tacops_entry, 5);
  g_tacops_craft_item = 6;  // as the engine stores the pick
  g_tacops_entry = 0;
  ASSERT_NE(tacops_craft_menu(nullptr, 0), nullptr);
  EXPECT_EQ(g_tacops_craft_item, 6) << "afterwards it keeps the last choice";
}

TEST_F(TacopsSelect, SelectWaypointStepsByTheDifference) {
  EXPECT_EQ(tacops_waypoint_menu(nullptr, 0), nullptr) << "no current waypoint";
  EXPECT_EQ(g_menu_chain, nullptr);
  plan_of(5, 2);
  PopupMenu* menu = tacops_waypoint_menu(nullptr, 0);
  ASSERT_NE(menu, nullptr);
  // Waypoint positions count from 0, so position 2 is the third line.
  EXPECT_EQ(g_tacops_waypoint_item, 3);
  const std::vector<std::string> shown = lines();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], menu_entry_text((std::string("1:") + waypoint_action_name(1, 0)).c_str()));
  for (int item : {0, 6}) EXPECT_EQ(tacops_waypoint_menu(menu, item), menu);
  EXPECT_EQ(waypoint_current(1), 2);
  EXPECT_EQ(tacops_waypoint_menu(menu, 1), nullptr);
  // From position 2 the first line is two steps back. Going forward round five waypoints would
  // take three steps and end at the same place, so the result here fixes the position and not the
  // path.
  EXPECT_EQ(waypoint_current(1), 0) << "two steps back, not round the five";
  ASSERT_NE(tacops_waypoint_menu(nullptr, 0), nullptr);
  tacops_waypoint_menu(g_menu_chain, 5);
  EXPECT_EQ(waypoint_current(1), 4);
}

TEST_F(TacopsSelect, TheActionMenuCyclesByTheDifference) {
  EXPECT_EQ(tacops_action_menu(nullptr, 0), nullptr) << "no current waypoint";
  plan_of(2, 1);
  const uint8_t* list = waypoint_action_list(1);
  ASSERT_NE(list, nullptr);
  // The list ends with a 0 entry, so its length has to be counted. Line n of the menu stands for
  // list[n - 1].
  int count = 0;
  while (list[count]) ++count;
  PopupMenu* menu = tacops_action_menu(nullptr, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(g_tacops_action_count, count);
  EXPECT_EQ(g_tacops_action_item, 1) << "PROCEED, the list's first";
  ASSERT_EQ(lines().size(), size_t(count));
  EXPECT_EQ(lines()[3], menu_entry_text(waypoint_action_text(list[3])));
  EXPECT_EQ(tacops_action_menu(menu, count + 1), menu);
  tacops_action_menu(menu, 4);
  EXPECT_EQ(waypoint_plans_get()[1].action[1], list[3]);
  ASSERT_NE(tacops_action_menu(nullptr, 0), nullptr);
  EXPECT_EQ(g_tacops_action_item, 4);
  tacops_action_menu(g_menu_chain, 2);
  EXPECT_EQ(waypoint_plans_get()[1].action[1], list[1]);
  EXPECT_EQ(waypoint_plans_get()[1].action[0], list[0]) << "only the current waypoint";
}

// PLACE moves the current waypoint with the cursor until the click; TARGET gives it the object
// selected when the button is released.
TEST_F(TacopsSelect, PlaceAndTargetModesEndAtTheClickInThePalette) {
  plan_of(2, 1);
  tacops_full_view();
  g_tacops_scale = kInputScale;
  g_tacops_mouse_mode = kTacopsModeWaypointPlace;
  // No button is down: in this mode moving the cursor is enough to write position and region into
  // the current waypoint.
  input_frame({300, 200, 0});
  // Refers to the live plan, so the checks after later frames see what those frames changed.
  const WaypointPlan& plan = waypoint_plans_get()[1];
  EXPECT_EQ(plan.kind[1], kWaypointPosition);
  EXPECT_EQ(plan.position[1].x, g_tacops_cursor_world.x);
  EXPECT_EQ(plan.position[1].y, g_tacops_cursor_world.y);
  EXPECT_EQ(plan.region[1], earth_);
  input_frames({{350, 260, 0}, {350, 260, kLeftDown}, {350, 260, 0}});
  EXPECT_EQ(plan.position[1].y, g_tacops_cursor_world.y) << "it followed the cursor";
  EXPECT_NE(plan.position[1].y, 0);
  EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
  EXPECT_EQ(plan.kind[0], kWaypointNone) << "only the current waypoint";

  g_tacops_mouse_mode = kTacopsModeWaypointObject;
  // The click lands on empty map and picks nothing itself. The waypoint takes whatever is selected
  // when the button comes up, so the object is selected beforehand.
  g_selected_object = ship_craft_;
  input_frames({{500, 100, kLeftDown}, {500, 100, 0}});
  EXPECT_EQ(plan.kind[1], kWaypointObject);
  EXPECT_EQ(plan.object[1], ship_craft_);
  EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
  g_selected_object = nullptr;
}

// The palette's buttons open the menus at a release, each at the cursor.
TEST_F(TacopsSelect, ThePalettesButtonsOpenTheirMenus) {
  // The action menu refuses to open without a current waypoint, so the button needs a plan to work
  // on.
  plan_of(2, 0);
  tacops_full_view();
  tacops_palette_open();
  const TacopsButton& b = g_tacops_buttons[36];
  // The button's place is read from its rectangle after the palette has opened, so the test does
  // not depend on the layout.
  const int x = (b.x0 + b.x1) / 2, y = (b.y0 + b.y1) / 2;
  input_frames({{x, y, kLeftDown}, {x, y, 0}});
  ASSERT_NE(g_menu_chain, nullptr);
  EXPECT_EQ(g_menu_chain->items[0].text, "SELECT WAYPOINT ACTION");
  EXPECT_EQ(g_tacops_mouse_mode, kTacopsModePalette);
  close_all_menus();
  g_tacops_entry = 7;  // no profile for a shuttle
  // The entry was changed directly and not through the craft menu, so the palette has to be built
  // again before its button for the profile is read and pressed.
  tacops_palette_build();
  const TacopsButton& p = g_tacops_buttons[25];
  input_frames({{(p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2, kLeftDown}, {(p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2, 0}});
  EXPECT_EQ(g_menu_chain, nullptr);
}

}  // namespace
