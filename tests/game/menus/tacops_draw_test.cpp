// The tactical map's drawing rules that need no world: the held camera keys, the projection's
// depth and frustum limits, the contacts entered into the display list, the pick and the map
// click, the screen edge, the link check and the lost-link picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/scope.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "menus/menu_orders.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "render/backdrop.h"
#include "render/clipper.h"
#include "render/scene.h"
#include "ship/setupcfg.h"
#include "tests/raster/sine_fixture.h"
#include "world/craft.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

std::set<int> g_keys;
// Plays the keyboard for tacops_set_key_hook: a scan code in g_keys reads 255 and one outside it
// 0. SetUp installs the hook and empties the set, so a test holds keys down just by assigning
// g_keys.
int held(int scan) { return g_keys.count(scan) ? 255 : 0; }

constexpr int kHome = 71, kPageUp = 73, kEnd = 79, kPageDown = 81, kPad5 = 76, kDown = 80, kUp = 72, kRight = 77,
              kShift = 42, kCtrl = 29;

class TacopsDraw : public ::testing::Test {
 protected:
  // Brings the shared globals to a known start. gtest skips the test body when the allocation
  // assertion here fails but still runs TearDown, so TearDown has to cope with a setup that
  // stopped halfway.
  void SetUp() override {
    // The table is a global that fill_sine_table overwrites, so the copy has to be taken first.
    // TearDown puts it back for tests that expect the earlier contents.
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    fill_sine_table();
    tacops_reset();
    g_keys.clear();
    tacops_set_key_hook(held);
    g_palette_faded = 1;
    gl_open();
    ASSERT_TRUE(radar_contacts_alloc());
    // contacts() and the drawing code count from here, so an empty list is 0. TearDown leaves -1
    // instead, the value this suite hands on to whatever runs next.
    g_radar_count = 0;
    g_selected_object = nullptr;
    g_view_region = nullptr;
    g_current_craft = nullptr;
    g_remote_view_region = nullptr;
    g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
    g_view_state = kViewTacticalMap;
    from_tacops = 0;
  }
  // Runs after the test body's locals are gone. Selected object, view region and current craft may
  // still hold addresses of such locals, which is why each is set back to null here.
  void TearDown() override {
    tacops_set_key_hook(nullptr);
    clear_recent_lists();  // a picked contact of the test's own goes on the observed list
    tacops_reset();
    radar_contacts_free();
    g_radar_count = -1;
    gl_close();
    g_palette_faded = 0;
    g_selected_object = nullptr;
    g_view_state = 0;
    g_view_region = nullptr;
    g_current_craft = nullptr;
    g_remote_view_region = nullptr;
    for (ProbeSlot& p : g_craft[kCraftCapitalShip].probes) p.object = nullptr;
    // The link test hangs a RegionRecord from its own stack on this shared craft record, so the
    // pointer must not outlive the test.
    g_craft[kCraftCapitalShip].region = nullptr;
    from_tacops = 0;
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
  }
  int32_t sines_[kSineTableEntries] = {};
  // A camera that puts every world point at the camera-space point (x, y, z).
  static void camera_at(int32_t x, int32_t y, int32_t z) {
    // The rotation part stays zero, so a world point's own coordinates drop out and only the
    // translation column is left. That lets a test dictate the depth directly: after camera_at(0,
    // 0, 512) every object projects to the same pixel at depth 512.
    g_camera_matrix = Matrix34{};
    g_camera_matrix.m[0][3] = x;
    g_camera_matrix.m[1][3] = y;
    g_camera_matrix.m[2][3] = z;
  }
  static SpaceObject* object_at(SpaceObject& o, int32_t x, int32_t y, int32_t radius) {
    // Clears what an earlier use left, flags included. World z is not a parameter and stays 0. The
    // object belongs to the caller, and the returned pointer is the same one, handy inside a
    // contacts() list.
    o = SpaceObject{};
    o.placement.m[0][3] = x;
    o.placement.m[1][3] = y;
    o.radius = radius;
    return &o;
  }
  static void contacts(const std::vector<SpaceObject*>& objects) {
    // Each call replaces the list from index 0. That index is what a display item refers to: an
    // item added with index 1 means the second object passed here. The objects must outlive the
    // use of the list, since it holds their addresses.
    g_radar_count = 0;
    for (SpaceObject* o : objects) {
      RadarContact& k = g_radar_contacts[g_radar_count++];
      k.object = o;
      // The drawing tests look for this colour in the frame buffer, both for a single marker pixel
      // and when counting label pixels.
      k.colour = 12;
      // Taken once, at the time of the call; an object moved later needs a new contacts() call for
      // the list to follow it.
      k.position = object_world_position(o);
    }
  }
};

TEST_F(TacopsDraw, HeldKeysAtFiftyMilliseconds) {
  struct Row {
    std::set<int> keys;
    int32_t scale;
    int32_t pitch;
  };
  // From 100000, one 50 ms pass moves the scale by 5000 for Home or End and by 25000 for Page Up
  // or Page Down, and the pitch by 500. Opposite keys do not cancel: Home with End gives End's
  // 95000, Page Up with Page Down gives Page Up's 125000, and Down with Up gives Down's +500.
  const Row rows[] = {
      {{kHome}, 105000, 0},        {{kPageUp}, 125000, 0}, {{kEnd}, 95000, 0},
      {{kPageDown}, 75000, 0},     {{}, 100000, 0},        {{kHome, kEnd}, 95000, 0},
      {{kPageUp, kPageDown}, 125000, 0}, {{kDown}, 100000, 500}, {{kUp}, 100000, -500},
      {{kDown, kUp}, 100000, 500},
  };
  for (const Row& r : rows) {
    g_keys = r.keys;
    // tacops_camera_keys changes both globals in place, so without this each row would start from
    // the result of the one before.
    g_tacops_scale = 100000;
    g_camera_pitch = 0;
    tacops_camera_keys(50);
    EXPECT_EQ(g_tacops_scale, r.scale) << r.keys.size();
    EXPECT_EQ(g_camera_pitch, r.pitch) << r.keys.size();
  }
}

TEST_F(TacopsDraw, NumpadFiveWinsOverEveryOtherKey) {
  g_keys = {kPad5, kPageUp, kDown, kRight, kShift};
  // The starting values all differ from the expected ones, so each has to be written by the reset.
  // A key applied on top of it would show as well: Down, for instance, would leave the pitch off
  // 0xc000.
  g_tacops_scale = 5000;
  g_tacops_centre = Vec3{1, 2, 3};
  g_camera_yaw = 77;
  tacops_camera_keys(50);
  EXPECT_EQ(g_tacops_scale, 0x3f000000);
  EXPECT_EQ(g_camera_pitch, 0xc000);
  EXPECT_EQ(g_camera_yaw, 0);
  EXPECT_EQ(g_tacops_centre.x, 0);
}

TEST_F(TacopsDraw, ShiftPansInTheGroundPlaneByTheScale) {
  tacops_full_view();
  g_tacops_scale = 100000;  // (100000 >> 16) + 1 = 2 units a step
  // The pan moves the centre along the camera's axes, so the matrix must be built from the full
  // view before the key pass uses it.
  tacops_build_camera();
  g_keys = {kShift, kRight};
  tacops_camera_keys(50);
  const Vec3 c = g_tacops_centre;
  // 50 ms make 500 steps of 2 units, 1000 in all. The check takes the length of the move, so it
  // does not tie Right to a particular world axis, and it allows 5 units for fixed-point rounding.
  EXPECT_NEAR(static_cast<double>(vec_length(c.x, c.y, c.z)), 2 * 500, 5) << "through the 2.30 axes";
  EXPECT_NEAR(c.z, 0, 1) << "looking straight down, a pan stays on the ground";
  EXPECT_EQ(g_tacops_scale, 100000) << "Shift pans instead of zooming";
}

// The region's objects are drawn at the detail of space's setting, or of the surface's with
// the surface flag when the region is a planet's surface.
TEST_F(TacopsDraw, TheRegionsObjectsTakeTheDetailSettingOfSpaceOrOfTheSurface) {
  // The settings are shared with the rest of the program. The checks in the loop are non-fatal, so
  // the restoring lines at the end are reached even when a row fails.
  const int16_t kept[2] = {g_settings[18], g_settings[19]};
  RegionRecord region{};
  g_view_region = &region;
  struct Row {
    uint8_t surface_kind;
    int16_t surface_word, space_word;
    int flags;
  };
  // The two words differ in each row, so reading the wrong one shows. Kind 0 follows the space
  // word, kinds 1 and 2 the surface word. Word 0 gives 0x00 in space but 0x02 on a surface, which
  // makes 0x02 the surface flag; it is also part of the 0x07 that surface word 3 gives.
  const Row rows[] = {{0, 4, 1, 0x01}, {0, 1, 4, 0x15}, {0, 3, 0, 0x00}, {1, 3, 1, 0x07}, {2, 0, 4, 0x02}};
  for (const Row& r : rows) {
    region.surface_kind = r.surface_kind;
    g_settings[18] = r.surface_word;
    g_settings[19] = r.space_word;
    EXPECT_EQ(tacops_render_flags(), r.flags) << int{r.surface_kind} << " " << r.surface_word << " " << r.space_word;
  }
  g_settings[18] = kept[0];
  g_settings[19] = kept[1];
}

TEST_F(TacopsDraw, ProjectionDepthAndFrustum) {
  struct Row {
    Vec3 c;
    bool shown;
    int sx, sy;
  };
  // The screen point is 320 + x * 320 / z and 240 - y * 320 / z: x 256 at depth 512 gives 320 +
  // 160 = 480, and y -100 at depth 1000 gives 240 + 32 = 272. Sideways the limit is |x| below z.
  // Upwards it is 4/3 of the depth, about 682.7 at 512, so y 682 counts as shown although its row,
  // -186, lies above the screen.
  const Row rows[] = {
      {{0, 0, 511}, false, 0, 0},    {{0, 0, 512}, true, 320, 240}, {{256, 0, 512}, true, 480, 240},
      {{512, 0, 512}, false, 0, 0},  {{-511, 0, 512}, true, 1, 240}, {{0, 682, 512}, true, 320, -186},
      {{0, 683, 512}, false, 0, 0},  {{0, -100, 1000}, true, 320, 272},
  };
  for (const Row& r : rows) {
    camera_at(r.c.x, r.c.y, r.c.z);
    int sx = -1, sy = -1;
    EXPECT_EQ(tacops_project(Vec3{}, &sx, &sy), r.shown) << r.c.x << " " << r.c.y << " " << r.c.z;
    // For a rejected point just the return value is fixed; the screen coordinates are left
    // unchecked.
    if (!r.shown) continue;
    EXPECT_EQ(sx, r.sx) << r.c.x << " " << r.c.y << " " << r.c.z;
    EXPECT_EQ(sy, r.sy) << r.c.x << " " << r.c.y << " " << r.c.z;
  }
}

TEST_F(TacopsDraw, ProjectionCameraSpaceIsTheViewPoint) {
  g_camera_yaw = 0x1234, g_camera_pitch = 0xc100, g_camera_roll = 0x0300;
  g_tacops_centre = Vec3{700000, -300000, 2000};
  g_tacops_scale = 80000000;
  tacops_build_camera();
  // The last two points sit at the ends of the 32-bit range, where sums can overflow.
  // tacops_project must give the same result there as view_point, whatever that result is.
  const Vec3 points[] = {{0, 0, 0}, {700000, -300000, 2000}, {-4000000, 12000000, 0},
                         {INT32_MAX, INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN}};
  for (const Vec3& w : points) {
    const Vec3 expected = view_point(g_camera_matrix, w);
    Vec3 c{1, 2, 3};
    int sx = -1, sy = -1;
    // The return value is ignored on purpose: the camera-space point has to be filled in even when
    // the projection rejects the point. Starting c at {1, 2, 3} exposes a value that was never
    // written.
    tacops_project(w, &sx, &sy, &c);
    EXPECT_EQ(c.x, expected.x) << w.x << " " << w.y << " " << w.z;
    EXPECT_EQ(c.y, expected.y) << w.x << " " << w.y << " " << w.z;
    EXPECT_EQ(c.z, expected.z) << w.x << " " << w.y << " " << w.z;
  }
}

// The map's camera looks along the turned x axis from the scale's distance behind the centre:
// the centre lies straight ahead at that depth, world y to the right and world z up.
TEST_F(TacopsDraw, TheCameraLooksAtTheCentreFromTheScalesDistance) {
  const int32_t yaw = g_camera_yaw, pitch = g_camera_pitch, roll = g_camera_roll;
  // With all angles zero the view runs along world x. The full view instead has pitch 0xc000,
  // three quarters of the 0x10000 circle, and looks straight down.
  g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
  g_tacops_centre = Vec3{5000000, -2000000, 300000};
  g_tacops_scale = 100000;
  tacops_build_camera();
  struct Row {
    Vec3 offset;
    Vec3 seen;  // in camera space
  } rows[] = {
      {{0, 0, 0}, {0, 0, 100000}},
      {{0, 1000, 0}, {1000, 0, 100000}},
      {{0, 0, 1000}, {0, 1000, 100000}},
      {{1000, 0, 0}, {0, 0, 101000}},
  };
  for (const Row& r : rows) {
    int sx, sy;
    Vec3 c;
    tacops_project(vec_add(g_tacops_centre, r.offset), &sx, &sy, &c);
    // World positions in the millions pass through a fixed-point matrix, so a few units of
    // rounding are allowed on each axis.
    EXPECT_NEAR(c.x, r.seen.x, 8) << r.offset.x << " " << r.offset.y << " " << r.offset.z;
    EXPECT_NEAR(c.y, r.seen.y, 8) << r.offset.x << " " << r.offset.y << " " << r.offset.z;
    EXPECT_NEAR(c.z, r.seen.z, 8) << r.offset.x << " " << r.offset.y << " " << r.offset.z;
  }
  g_camera_yaw = yaw, g_camera_pitch = pitch, g_camera_roll = roll;
  g_tacops_centre = Vec3{};
  g_tacops_scale = kTacopsFullScale;
}

TEST_F(TacopsDraw, AContactEntersTheDisplayListFromDepth512) {
  g_tacops_flags = 0;  // no designators: the plain marker
  SpaceObject a;
  contacts({object_at(a, 0, 0, 10)});
  camera_at(0, 0, 511);
  // At depth 511 the contact is one unit too near. It leaves no item, so the count of 1 after the
  // next call comes from that second call alone.
  tacops_draw_contacts(0);
  EXPECT_EQ(g_tacops_item_count, 0);
  camera_at(0, 0, 512);
  tacops_draw_contacts(0);
  ASSERT_EQ(g_tacops_item_count, 1);
  EXPECT_EQ(g_tacops_items[0].kind, kTacopsItemContact);
  EXPECT_EQ(g_tacops_items[0].x, 320);
  // Rows come first in g_screen_rows: this is row 240, column 320, the middle of the view, where
  // camera x and y of 0 project.
  EXPECT_EQ(g_screen_rows[240][320], 12) << "a pixel in the contact's colour";
}

// Every shown contact gets its designator; on the far view a cluster shares a few pixels, and
// a contact's labels show only where no earlier contact's stand: a second contact on the
// first one's spot adds its box alone, one apart from it shows its labels too.
TEST_F(TacopsDraw, AContactsLabelsShowWhereNoOtherContactsStand) {
  g_view_rect[0] = 0, g_view_rect[1] = 639, g_view_rect[2] = 0, g_view_rect[3] = 479;
  g_view_window = ViewWindow{240, 320, 320, 240};
  g_tacops_flags = kTacopsAllDesignators | kTacopsRegionObjects;
  // Looking along the world's z from a million units away: one pixel is 3125 units.
  camera_at(0, 0, 1000000);
  // camera_at leaves the rotation zero, which would put all three ships on one pixel. 0x40000000
  // is 1.0 in 2.30 fixed point, so world offsets now reach the screen unchanged.
  g_camera_matrix.m[0][0] = g_camera_matrix.m[1][1] = g_camera_matrix.m[2][2] = 0x40000000;
  // The range labels differ ("0.000", "0.003", ...): the world points are apart, the screen
  // points one.
  SpaceObject a, b, c;
  // Ships' radii: a small box each (3 x the radius is above 50, so 2, doubled).
  object_at(a, 0, 0, 1000);
  object_at(b, 100, 0, 1000);
  // At 3125 units a pixel, 700000 units are 224 pixels, so this ship stands at column 544, well
  // clear of the first one's labels. The 100 units of the second ship stay within the first one's
  // pixel.
  object_at(c, 700000, 0, 1000);
  // Draws the given ships on a black frame and returns a band of it, rows 200 to 279 and columns
  // 100 to 638. The contact list is replaced on each call, but the display list goes on growing.
  auto picture = [](const std::vector<SpaceObject*>& shown) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    contacts(shown);
    tacops_draw_contacts(0);
    std::vector<uint8_t> rows;
    for (int y = 200; y < 280; ++y) rows.insert(rows.end(), g_screen_rows[y] + 100, g_screen_rows[y] + 639);
    return rows;
  };
  const std::vector<uint8_t> alone = picture({&a});
  // Makes sure there is something to compare: were nothing drawn at all, the equality check below
  // would pass on two empty pictures.
  ASSERT_GT(std::count(alone.begin(), alone.end(), 12), 40) << "the box and the range above it";
  // The pictures can be identical because the second box falls on the very pixels of the first. A
  // second range text, with its different digits, would change some of them.
  EXPECT_EQ(picture({&a, &b}), alone) << "the second contact's labels would cover the first's";
  const std::vector<uint8_t> apart = picture({&a, &c});
  EXPECT_GT(std::count(apart.begin(), apart.end(), 12), std::count(alone.begin(), alone.end(), 12) + 20)
      << "apart, both contacts are labelled";
  // Nothing empties the display list between the pictures, so their contacts add up: one, then
  // two, then two more. Hiding a label must not drop the contact, or it could no longer be
  // clicked.
  EXPECT_EQ(g_tacops_item_count, 1 + 2 + 2) << "every contact is still in the display list";
}

TEST_F(TacopsDraw, PickWithinTenPixels) {
  g_tacops_cursor_x = 100, g_tacops_cursor_y = 100;
  // The limit is strict and measured as a distance: offsets of 6 and 8 pixels make exactly 10 and
  // miss, while 3 and 4 make 5 and hit. The two misses carry very large world x values, so the box
  // below would show at once if either were counted.
  tacops_add_item(109, 100, 1, 0, kTacopsItemZone, 1000, 0, 0);        // 9 px
  tacops_add_item(100, 91, 2, 0, kTacopsItemZone, -1000, 0, 0);        // 9 px
  tacops_add_item(110, 100, 3, 0, kTacopsItemZone, 50000000, 0, 0);    // 10 px
  tacops_add_item(106, 108, 4, 0, kTacopsItemZone, 60000000, 0, 0);    // exactly 10 px
  tacops_add_item(103, 104, 5, 0, kTacopsItemSurfaceObject, 0, 0, 200);  // 5 px: the nearest
  Vec3 lo, hi;
  int hits = 0;
  EXPECT_EQ(tacops_pick(&lo, &hi, &hits), 4);
  EXPECT_EQ(hits, 3);
  EXPECT_EQ(g_tacops_items[0].hit, 1);
  EXPECT_EQ(g_tacops_items[1].hit, 1);
  EXPECT_EQ(g_tacops_items[2].hit, 0);
  EXPECT_EQ(g_tacops_items[3].hit, 0);
  // The box spans the hits only, and a zone reaches 6375000 units to each side of its point. The
  // lowest x is therefore the second zone's, -1000 - 6375000, and the highest the first zone's,
  // 1000 + 6375000.
  EXPECT_EQ(lo.x, -1000 - 6375000);
  EXPECT_EQ(hi.x, 1000 + 6375000);
  EXPECT_EQ(lo.z, -6375000);
  // Cuts the list to the first two items, which both lie 9 pixels from the cursor.
  g_tacops_item_count = 2;
  EXPECT_EQ(tacops_pick(&lo, &hi, &hits), 0) << "a tie goes to the earlier item";
  g_tacops_cursor_x = 300;
  EXPECT_EQ(tacops_pick(&lo, &hi, &hits), -1);
  EXPECT_EQ(hits, 0);
}

TEST_F(TacopsDraw, ClickOnOverlappingContactsZoomsToFitOrWithShiftPicksTheNearer) {
  SpaceObject a, b;
  contacts({object_at(a, 1000, 0, 100), object_at(b, 3000, 0, 100)});
  tacops_add_item(200, 200, 0, 0, kTacopsItemContact, 0, 0, 0);
  tacops_add_item(203, 200, 1, 0, kTacopsItemContact, 0, 0, 0);
  // The cursor is 2 pixels from the first item and 1 from the second, so both are hits and the
  // second is the nearer.
  g_tacops_cursor_x = 202, g_tacops_cursor_y = 200;
  g_tacops_scale = 1000000;
  g_camera_yaw = 500;
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(g_selected_object, nullptr);
  // The contacts reach from 1000 - 100 to 3000 + 100. The box 900 to 3100 has its middle at 2000
  // and a side of 2200, which becomes the scale.
  EXPECT_EQ(g_tacops_centre.x, 2000);
  EXPECT_EQ(g_tacops_scale, 2200) << "the box's largest side";
  EXPECT_EQ(g_camera_yaw, 0);
  EXPECT_EQ(g_camera_pitch, 0xc000);
  ASSERT_NE(g_tacops_zoom, nullptr);
  EXPECT_EQ(g_tacops_zoom->scale, 1000000) << "the view before is kept";

  // Nothing has rebuilt the display list or moved the cursor, so this click meets the same two
  // hits; only the Shift key differs.
  g_keys = {kShift};
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(g_selected_object, &b) << "the nearer one";
  EXPECT_EQ(g_tacops_scale, 2200) << "Shift only selects";
  EXPECT_EQ(from_tacops, 0) << "two hits open no menu";
}

TEST_F(TacopsDraw, ClickOnOneContactFollowsItAndOpensItsMenu) {
  SpaceObject a;
  contacts({object_at(a, 5000, 7000, 400)});
  tacops_add_item(200, 200, 0, 0, kTacopsItemContact, 0, 0, 0);
  g_tacops_cursor_x = 200, g_tacops_cursor_y = 200;
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(g_selected_object, &a);
  EXPECT_EQ(g_tacops_follow, &a);
  EXPECT_EQ(g_tacops_centre.y, 7000);
  // A radius of 400 makes a box 800 wide, and a lone contact is shown at half of that. With
  // several hits the whole side is used instead.
  EXPECT_EQ(g_tacops_scale, 400) << "half the box's largest side";
  EXPECT_EQ(from_tacops, 1) << "the selected object's menu opened from the map";

  // The first click set this. Clearing it lets the Ctrl clicks show that they open no menu.
  from_tacops = 0;
  g_keys = {kCtrl};
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_NE(a.flags & kObjectFlagGoalDropped, 0u) << "Ctrl marks it for beam-up";
  EXPECT_EQ(from_tacops, 0);
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(a.flags & kObjectFlagGoalDropped, 0u) << "and again unmarks it";

  g_keys.clear();
  // With the palette up the contact is still picked, as the return value of 1 shows, but its order
  // menu stays closed.
  g_tacops_mouse_mode = kTacopsModePalette;
  EXPECT_EQ(tacops_map_click(), 1);
  EXPECT_EQ(from_tacops, 0) << "only in mode 0";
}

TEST_F(TacopsDraw, TheScreenEdgeIsTestedForEquality) {
  struct Row {
    int x, y, mode;
    int edge;
  };
  // The edge is met at exact coordinates, not from a limit outwards: columns 0, 1 and 638 count
  // and 639 does not, row 478 counts and 479 does not. In mode 1 even column 0 is no edge.
  const Row rows[] = {
      {0, 200, 0, 1},   {1, 200, 0, 1},   {2, 200, 0, 0},   {638, 200, 0, 1}, {639, 200, 0, 0},
      {300, 478, 0, 1}, {300, 479, 0, 0}, {300, 1, 0, 1},   {0, 200, 1, 0},
  };
  for (const Row& r : rows) {
    g_tacops_cursor_x = r.x, g_tacops_cursor_y = r.y;
    g_tacops_mouse_mode = r.mode;
    EXPECT_EQ(tacops_at_edge(), r.edge) << r.x << ", " << r.y << " mode " << r.mode;
  }
  g_tacops_mouse_mode = 0;
  g_tacops_cursor_x = 0;
  // The item lies right under the cursor, so the 0 returned by the click can only come from the
  // edge being tested before the pick.
  tacops_add_item(0, 200, 3, 0, kTacopsItemZone, 0, 0, 0);
  EXPECT_EQ(tacops_map_click(), 0) << "a click on the edge is no pick";
}

TEST_F(TacopsDraw, TheLinkHoldsWhileTheRegionCanBeObserved) {
  RegionRecord own{}, parent{}, remote{};
  CraftRecord& craft = g_craft[kCraftCapitalShip];
  craft.region = &own;
  g_current_craft = &craft;
  DynamicObject probe;
  struct Row {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so the test's local records
    // have to be passed in. Each row changes one thing that may keep the remote region observable.
    void (*set)(RegionRecord* view, RegionRecord* own, RegionRecord* parent, DynamicObject* probe);
    int holds;
  };
  const Row rows[] = {
      {"own region", [](RegionRecord*, RegionRecord*, RegionRecord*, DynamicObject*) { g_view_region = g_current_craft->region; }, 1},
      {"its surface", [](RegionRecord* v, RegionRecord* o, RegionRecord*, DynamicObject*) { v->parent = o; }, 1},
      {"opened by order 24", [](RegionRecord* v, RegionRecord*, RegionRecord*, DynamicObject*) { g_remote_view_region = v; }, 1},
      {"own craft there", [](RegionRecord* v, RegionRecord*, RegionRecord*, DynamicObject*) { v->activity_flags = kRegionOwnCraft; }, 1},
      {"a probe there",
       [](RegionRecord* v, RegionRecord*, RegionRecord*, DynamicObject* p) {
         // This row uses slot 9 and the next one slot 0. A probe's slot makes no difference; what
         // counts is whether its region is the one being viewed.
         p->region = v;
         g_craft[kCraftCapitalShip].probes[9].object = p;
       },
       1},
      {"a probe elsewhere",
       [](RegionRecord*, RegionRecord*, RegionRecord* elsewhere, DynamicObject* p) {
         p->region = elsewhere;
         g_craft[kCraftCapitalShip].probes[0].object = p;
       },
       0},
      {"nothing", [](RegionRecord*, RegionRecord*, RegionRecord*, DynamicObject*) {}, 0},
  };
  for (const Row& r : rows) {
    // Each row starts with no link at all, so the condition set by one row cannot hold the link
    // for the next.
    remote = RegionRecord{};
    g_view_region = &remote;
    g_remote_view_region = nullptr;
    for (ProbeSlot& p : craft.probes) p.object = nullptr;
    r.set(&remote, &own, &parent, &probe);
    EXPECT_EQ(tacops_link_holds(), r.holds) << r.name;
  }
  g_view_region = nullptr;
}

TEST_F(TacopsDraw, TheLostLinkPictureIsTheNoiseTableFromARandomWord) {
  tacops_no_link();
  const int rows = g_screen_height - 15;  // the message window below
  int match = -1;
  // The start word is random, so each one is tried until the whole picture fits. A wrong start
  // usually fails within a few pixels, as `same` ends both loops.
  for (int start = 0; start < kNoiseTableWords && match < 0; ++start) {
    bool same = true;
    // Word and bit carry on from one row to the next: the picture is a single run of bits, and a
    // row does not begin at a new word of its own.
    int word = start, bit = 0;
    for (int y = 0; y < rows && same; ++y)
      for (int x = 0; x < g_screen_width && same; ++x) {
        const int expect = (static_cast<uint16_t>(g_noise_table[word]) >> bit) & 1 ? 15 : 0;
        same = g_screen_rows[y][x] == expect;
        if (++bit == 16) bit = 0, word = (word + 1) % kNoiseTableWords;
      }
    if (same) match = start;
  }
  EXPECT_GE(match, 0) << "every pixel a bit of the table, low bit first, wrapping";
}

// The target camera window: black inside a white outline in the lower left; a selection in
// another region is dropped, and a dynamic object shows its bars and names.
TEST_F(TacopsDraw, TheTargetCameraWindow) {
  RegionRecord here{}, there{};
  g_view_region = &here;
  SpaceObject away;
  away.region = &there;
  g_selected_object = &away;
  // Colour 3 differs from the black inside and the white outline, so a pixel the window never
  // touched can be told from both.
  gl_clear(3);
  tacops_target_camera();
  EXPECT_EQ(g_selected_object, nullptr) << "a selection elsewhere is dropped";
  EXPECT_EQ(g_screen_rows[400][100], 0);
  EXPECT_EQ(g_screen_rows[348][100], 15) << "the outline a pixel outside";
  EXPECT_EQ(g_screen_rows[400][196], 15);
  EXPECT_EQ(g_screen_rows[400][197], 3) << "nothing beyond";
  g_view_region = nullptr;
}

// A waypoint's square with its number comes out as the plain fill and text would draw them,
// wholly inside the window, cut by any of its edges, or outside it; the pixels around stay.
TEST_F(TacopsDraw, TheWaypointSquareIsTheFillWithTheNumberOnIt) {
  const int w = g_screen_width, h = g_screen_height;
  // One copy kept for every case: a frame-sized allocation per case costs the sanitizer build
  // most of this test's time.
  const size_t bytes = size_t(w) * h;
  std::vector<uint8_t> got(bytes);
  // The whole screen, a small window of 41 by 31 pixels inside it, and one reaching 50 pixels past
  // the screen, where the square must still stop at the frame's own limits.
  const ClipWindow windows[] = {{0, w - 1, 0, h - 1}, {100, 140, 200, 230}, {-50, w + 50, -50, h + 50}};
  const char numbers[] = {'1', '4', '8', 'W', 'M', '_', '\0'};
  int cases = 0;
  for (const ClipWindow& c : windows) {
    std::vector<int> xs, ys;
    // The square reaches 3 pixels from its centre, so steps from -5 to 5 around an edge take it
    // from wholly inside to wholly outside. The middle of the window is included for the uncut
    // case.
    for (int e : {c.xmin, c.xmax, 0, w - 1, (c.xmin + c.xmax) / 2})
      for (int d = -5; d <= 5; ++d) xs.push_back(e + d);
    for (int e : {c.ymin, c.ymax, 0, h - 1, (c.ymin + c.ymax) / 2})
      for (int d = -5; d <= 5; ++d) ys.push_back(e + d);
    for (int x : xs)
      for (int y : ys)
        for (char number : numbers) {
          // All combinations would be 3 * 55 * 55 * 7 = 63525 frames; this keeps about one in
          // five. The check on `cases` after the loops guards against a filter that leaves next to
          // nothing.
          if ((x * 7 + y * 3 + number) % 5 != 0) continue;  // a spread of the combinations
          // Gives colours 10 to 17, none of them the background 0x55 or the number's colour 0, so
          // fill, text and surroundings stay distinct.
          const int colour = 10 + (x & 7);
          g_clip_window = c;
          gl_clear(0x55);
          tacops_waypoint_square(x, y, colour, number);
          std::memcpy(got.data(), g_frame_buffer, bytes);
          gl_clear(0x55);
          gl_fill_rect(x - 3, y - 3, x + 3, y + 3, colour, 1);
          // The '\0' entry makes this an empty text, which covers a square without a number.
          const char text[2] = {number, '\0'};
          drawfont_text(text, x, y, kDrawFontCentreX | kDrawFontCentreY, 2, 0);
          ASSERT_EQ(std::memcmp(got.data(), g_frame_buffer, bytes), 0) << "at " << x << "," << y << " number " << int(number) << " window " << c.xmin
                                  << ".." << c.xmax << " x " << c.ymin << ".." << c.ymax;
          ++cases;
        }
  }
  EXPECT_GT(cases, 1000);
  // The clip window is global; without this the last, oversized one would stay in force.
  clip_reset();
}

// The grid's screen lines are kept while the camera and the view stay: a frame drawn from
// them is the grid the renderer's 3D lines draw, and one with the camera turned, moved,
// zoomed or the grid still growing is drawn from new lines.
TEST_F(TacopsDraw, TheKeptGridIsTheGridOfTheRenderersLines) {
  constexpr int32_t kSpacing = 0x2000000;
  constexpr int kLines = 16, kRevealMs = 32;
  // The grid of the camera as the renderer draws its lines one by one.
  const auto renderer_grid = [] {
    gl_clear(0);
    // One more line on each side appears per 32 ms. At 300 ms reveal is 9, so the lines up to 9
    // from the centre are drawn; at 420 ms it is 13. At 2000 ms it is 62, enough for all 16.
    const int reveal = static_cast<int>(g_tacops_elapsed_ms / kRevealMs);
    const int32_t h = g_tacops_centre.z, edge = kLines * kSpacing;
    for (int i = -kLines; i <= kLines; ++i) {
      const int a = i < 0 ? -i : i;
      if (a > reveal) continue;
      const int colour = reveal - a < 16 ? 159 - (reveal - a) : 106;
      draw_line_3d(g_screen_vertices, nullptr, g_camera_matrix, Vec3{i * kSpacing, edge, h},
                   Vec3{i * kSpacing, -edge, h}, colour);
      draw_line_3d(g_screen_vertices, nullptr, g_camera_matrix, Vec3{edge, i * kSpacing, h},
                   Vec3{-edge, i * kSpacing, h}, colour);
    }
    return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  };
  const auto map_grid = [] {
    gl_clear(0);
    tacops_draw_grid();
    return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kFrameBufferBytes);
  };
  struct View {
    const char* what;
    int yaw, pitch, roll;
    int32_t scale;
    Vec3 centre;
    uint32_t elapsed_ms;
  };
  // Each view changes something from the one before: angles, scale, centre, height or elapsed
  // time. Lines wrongly kept from the previous view would therefore differ from the expected grid.
  const View views[] = {
      {"the full view", 0, 0xc000, 0, kTacopsFullScale, {}, 2000},
      {"turned", 0x0900, 0xc000, 0, kTacopsFullScale, {}, 2000},
      {"pitched to the horizon", 0x0900, 0xd800, 0x0100, kTacopsFullScale, {}, 2000},
      {"zoomed in off the centre", 0x0900, 0xd800, 0x0100, 90000000, {40000000, -70000000, 0}, 2000},
      {"raised", 0x0900, 0xd800, 0x0100, 90000000, {40000000, -70000000, 3000000}, 2000},
      {"growing", 0x0900, 0xd800, 0x0100, 90000000, {40000000, -70000000, 3000000}, 300},
      {"grown further", 0x0900, 0xd800, 0x0100, 90000000, {40000000, -70000000, 3000000}, 420},
  };
  g_tacops_flags = kTacopsGrid;
  g_view_window = ViewWindow{240, 320, 320, 240};
  clip_reset();
  for (const View& v : views) {
    g_camera_yaw = v.yaw, g_camera_pitch = v.pitch, g_camera_roll = v.roll;
    g_tacops_scale = v.scale;
    g_tacops_centre = v.centre;
    g_tacops_elapsed_ms = v.elapsed_ms;
    // Both drawings read the camera matrix, so it must be rebuilt after the angles, scale and
    // centre change and before either grid is drawn.
    tacops_build_camera();
    const std::vector<uint8_t> expected = renderer_grid();
    // These two checks rule out an empty match: some pixels must stay black and more than 1000
    // must belong to the grid.
    EXPECT_GT(std::count(expected.begin(), expected.end(), 0), 0) << v.what;
    EXPECT_LT(std::count(expected.begin(), expected.end(), 0), kFrameBufferBytes - 1000) << v.what << ": the grid shows";
    EXPECT_TRUE(map_grid() == expected) << v.what;
    // The first call has just made new lines for this view. The second finds nothing changed and
    // draws from the kept ones, and the picture must be the same.
    EXPECT_TRUE(map_grid() == expected) << v.what << ", from the kept lines";
  }
  g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
  g_tacops_centre = Vec3{};
  g_tacops_scale = kTacopsFullScale;
}

}  // namespace
