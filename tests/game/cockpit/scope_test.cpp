/*
 * Tests the radar scope and the sights around it: contact dots and readouts, target boxes, the
 * edge pointer, weapon lock, missile reticle, threat scope and turret brackets. A test spawns
 * objects round a craft facing +x, builds the view transform with eye_of, calls one drawing or
 * update function, and then reads pixels, mount fields or recorded cues and posts. The contact
 * list and g_box_colour are globals that one drawing step leaves for a later one, so call order
 * matters. Frames are cleared between draws wherever old ink could satisfy or spoil a count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/layouts.h"
#include "cockpit/scope.h"
#include "gfx/framebuffer.h"
#include "render/clipper.h"
#include "render/scene.h"
#include "ship/playership.h"
#include "shell/mainloop.h"
#include "tests/game/posts_seen.h"
#include "tests/game/world/space_fixture.h"
#include "tests/ship/idx_fixture.h"
#include "world/launchers.h"

namespace {

// The list lives in a function so that the plain function cue, which carries no state of its own,
// can be installed as the hook and still reach it. It outlives a single test, hence the clear in
// SetUp.
std::vector<std::string>& cues() {
  static std::vector<std::string> list;
  return list;
}
void cue(const char* name) { cues().emplace_back(name); }

// The bridge scope's rectangle, the view above it.
constexpr int kScopeX0 = 220, kScopeX1 = 419, kScopeY0 = 326, kScopeY1 = 477;
// The margins are taken off before halving and the division truncates: (224 + 415) / 2 = 319 and
// (328 + 475) / 2 = 401. The expected dot positions are measured from this point.
constexpr int kScopeCx = (kScopeX0 + 4 + kScopeX1 - 4) / 2, kScopeCy = (kScopeY0 + 2 + kScopeY1 - 2) / 2;
constexpr int kViewBottom = 280;

// Corners are inclusive, so a 3 by 3 block filled with the colour counts 9.
int count(int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += g_screen_rows[y][x] == colour ? 1 : 0;
  return n;
}
int any_ink(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += g_screen_rows[y][x] != 0 ? 1 : 0;
  return n;
}

// The world-to-view transform of the craft's own eye, as the scene frame makes it.
Matrix34 eye_of(const SpaceObject* c) {
  // The rows of the view matrix are columns of the placement, which inverts its rotation. Column
  // 0, the craft's forward axis, becomes view z; columns 1 and 2 become view x and y. For the
  // craft facing +x, an object at (200000, 50000, 0) thus has a depth of 200000 and lies 50000 to
  // the side.
  Matrix34 v;
  for (int j = 0; j < 3; ++j) {
    v.m[0][j] = c->placement.m[j][1];
    v.m[1][j] = c->placement.m[j][2];
    v.m[2][j] = c->placement.m[j][0];
  }
  // The position is negated and then rotated, so this needs the three rows above filled first.
  // With it, the craft's own position maps to the view's origin.
  const Vec3 t = vec_rotate(vec_negate(c->position), v);
  v.m[0][3] = t.x, v.m[1][3] = t.y, v.m[2][3] = t.z;
  return v;
}

// The player in a powered interceptor at the origin facing +x, over an empty frame whose 3D
// view is the screen above row kViewBottom.
class Scope : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    gl_open();
    gl_clear(0);
    clip_reset();
    // The view window, rectangle and boresight are saved before they are overwritten, as TearDown
    // puts them back for other tests. The rectangle is set through set_view_rect, and clip_reset
    // follows it both here and there.
    saved_window_ = g_view_window;
    std::copy(std::begin(g_view_rect), std::end(g_view_rect), saved_rect_);
    saved_boresight_ = g_boresight_y;
    g_view_window = ViewWindow{150, 320, 320, 150};
    g_boresight_y = 150;
    g_view_state = kViewCockpit;
    g_hud_hidden = 0;
    g_blink = g_slow_blink = 0;
    g_self_destruct_ms = 0;
    g_target_label_mode = 0;
    g_box_colour = 0;
    g_view_region = nullptr;
    set_view_rect(0, 639, 0, kViewBottom);
    clip_reset();
    // The hooks record sounds and posts in lists the tests can compare. Both lists are emptied
    // first, so the counts a test expects start from zero.
    scope_set_cue_hook(cue);
    cues().clear();
    posts_seen().clear();
    commlink_set_post_hook(record_post_seen);
    craft_ = own_craft(kInterceptorFirst, "INTERCEPTOR");
    g_current_craft = craft_;
    craft_->drive_engaged = 1;
    craft_->radar_mode = kRadarModeSpace;
    craft_->radar_filter = kRadarFilterDefault;
    craft_->combat_state = 1;
    craft_->hud_style_775 = 3;
  }
  void TearDown() override {
    for (auto& [cls, flags] : saved_flags_) g_class_records[cls].flags = flags;
    for (auto& [cls, flags] : saved_types_) g_class_names[cls].type_flags = flags;
    scope_set_cue_hook(nullptr);
    commlink_set_post_hook(nullptr);
    posts_seen().clear();
    g_view_window = saved_window_;
    set_view_rect(saved_rect_[0], saved_rect_[1], saved_rect_[2], saved_rect_[3]);
    clip_reset();
    g_boresight_y = saved_boresight_;
    g_player_ship = nullptr;
    g_target_label_mode = 0;
    g_box_colour = 0;
    g_self_destruct_ms = 0;
    waypoint_route_reset();
    StarterSpace::TearDown();
  }
  void class_flags(int cls, uint16_t flags) {
    saved_flags_.emplace_back(cls, g_class_records[cls].flags);
    g_class_records[cls].flags = flags;
  }
  void type_flags(int cls, uint16_t flags) {
    saved_types_.emplace_back(cls, g_class_names[cls].type_flags);
    g_class_names[cls].type_flags = flags;
  }
  void scope() {
    // With the count at -1 contact_colour finds nothing, so a colour it finds afterwards comes
    // from a list that this draw filled in.
    g_radar_count = -1;
    draw_radar_scope(kScopeX0, kScopeX1, kScopeY0, kScopeY1, eye_of(craft_));
  }
  // A result of -1 means that the object is not in the contact list. Being listed is not the same
  // as being drawn, which dot_drawn checks.
  int contact_colour(const SpaceObject* o) const {
    for (int n = 0; n < g_radar_count; ++n)
      if (g_radar_contacts[n].object == o) return g_radar_contacts[n].colour;
    return -1;
  }
  // The scope's dot of an object: where it is plotted, and whether it was.
  bool dot(const SpaceObject* o, int* x, int* y) const {
    // Repeats the scope's plotting for one object, with a radius of 401 - 328 + 1 = 74 pixels. The
    // height is subtracted because screen rows grow downwards. x and y are written only when the
    // point projects.
    const Vec3 v = view_point(eye_of(craft_), o->position);
    int sx = 0, sy = 0;
    if (!scope_project(v.x, v.y, v.z, &sx, &sy, kScopeCy - (kScopeY0 + 2) + 1)) return false;
    *x = kScopeCx + sx, *y = kScopeCy - sy;
    return true;
  }
  // Asks for all nine pixels of a 3 by 3 block in the contact's own colour. Something drawn over
  // even one of them makes the answer false, so test objects need to be spaced apart on the scope.
  bool dot_drawn(const SpaceObject* o) const {
    int x = 0, y = 0;
    const int colour = contact_colour(o);
    return colour >= 0 && dot(o, &x, &y) && count(colour, x - 1, y - 1, x + 1, y + 1) == 9;
  }

  CraftRecord* craft_ = nullptr;
  ViewWindow saved_window_{};
  int saved_rect_[4] = {};
  int saved_boresight_ = 0;
  std::vector<std::pair<int, uint16_t>> saved_flags_, saved_types_;
};

// ---- the polar mapping ----

TEST_F(Scope, ProjectMapsTheOffAxisAngleToTheRadius) {
  const int saved_view = g_view_state;
  struct Case {
    int view;
    Vec3 v;
    int plotted, sx, sy;
  };
  constexpr int kR = 40;
  // The radius stands for the angle off the view axis: with kR = 40, abeam at 90 degrees gives 20
  // and straight behind at 180 gives 40. View 1 doubles both to 40 and 80. Points behind carry a
  // sideways offset of 100, because one exactly on the axis has no direction and is refused. The
  // origin itself is the exception: it is plotted at the centre.
  const Case cases[] = {
      {0, {0, 0, 0}, 1, 0, 0},
      {0, {3, 0, 100000}, 0, 0, 0},       // on the view axis
      {0, {4, 0, 100000}, 0, 0, 0},       // h = 4 still counts as on it
      {0, {5, 5, 5}, 0, 0, 0},            // too near to tell
      {0, {100000, 0, 0}, 1, kR / 2, 0},  // abeam right at half the radius
      {0, {0, 100000, 0}, 1, 0, kR / 2},  // straight up
      {0, {-100000, 0, 0}, 1, -kR / 2, 0},
      {0, {100, 0, -10000000}, 1, kR, 0},  // straight behind: on the rim
      {1, {100000, 0, 0}, 1, kR, 0},       // twice as wide in the rear seat
      {1, {100, 0, -10000000}, 1, 2 * kR, 0},
  };
  for (const Case& k : cases) {
    g_view_state = k.view;
    // -99 is far from any expected value, so a call that reports success without writing its
    // outputs fails the comparison.
    int sx = -99, sy = -99;
    EXPECT_EQ(scope_project(k.v.x, k.v.y, k.v.z, &sx, &sy, kR), k.plotted) << k.v.x << " " << k.v.y << " " << k.v.z;
    if (!k.plotted) continue;
    // The angles truncate: a few pixels short of the exact radius.
    EXPECT_NEAR(sx, k.sx, 4) << k.v.x << " " << k.v.z;
    EXPECT_NEAR(sy, k.sy, 4) << k.v.y;
  }
  g_view_state = saved_view;
}

// ---- the scope ----

TEST_F(Scope, PlotsContactsButNotNavigationObjectsNorTheCraft) {
  // The objects lie off the x axis on purpose: one straight ahead or behind would be refused by
  // scope_project and could show no dot.
  DynamicObject* ahead = spawn("STINGRAY", Vec3{200000, 50000, 0});
  DynamicObject* behind = spawn("STINGRAY", Vec3{-200000, 0, 30000});
  DynamicObject* beacon = spawn("CARGO", Vec3{200000, -60000, 0});
  // The flag is added to the class, not to the object. The beacon must still get a contact entry
  // and lack just the dot, so both are checked.
  type_flags(beacon->object_type, static_cast<uint16_t>(g_class_names[beacon->object_type].type_flags | 0x2));
  scope();
  EXPECT_TRUE(dot_drawn(ahead));
  EXPECT_TRUE(dot_drawn(behind));
  EXPECT_GE(contact_colour(beacon), 0) << "listed";
  EXPECT_FALSE(dot_drawn(beacon)) << "navigation objects belong to the right display";
  EXPECT_EQ(count(contact_colour(craft_), kScopeCx - 1, kScopeCy - 1, kScopeCx + 1, kScopeCy + 1), 0) << "the craft itself";
}

TEST_F(Scope, RadarModesSetTheDomainBitsAndCaption) {
  struct Case {
    uint8_t mode;
    uint8_t kept;
    uint32_t domain;
  };
  // An unknown mode such as 7 or 255 falls back to 2. The other domain constants are bits within
  // kRadarFilterPlace, which serves as the mask.
  const Case cases[] = {
      {0, 0, kRadarFilterSurface}, {1, 1, kRadarFilterGround}, {2, 2, kRadarFilterSpace},
      {3, 3, kRadarFilterPlace},   {7, 2, kRadarFilterSpace},  {255, 2, kRadarFilterSpace},
  };
  for (const Case& k : cases) {
    craft_->radar_mode = k.mode;
    // All domain bits start set, so the test sees that the mode clears those it does not want, and
    // that bits outside the mask stay as they were.
    craft_->radar_filter = kRadarFilterDefault | kRadarFilterPlace;
    scope();
    EXPECT_EQ(craft_->radar_mode, k.kept);
    EXPECT_EQ(craft_->radar_filter & kRadarFilterPlace, k.domain) << int{k.mode};
    EXPECT_EQ(craft_->radar_filter & ~kRadarFilterPlace, kRadarFilterDefault & ~kRadarFilterPlace);
  }
  // SUL blinks its caption, in 15, and drops single-target track.
  const int caption_box[4] = {kScopeX1 - 40, kScopeY1 - 12, kScopeX1 - 4, kScopeY1 - 2};
  craft_->radar_mode = kRadarModeOwnForces;
  craft_->target_lock = 1;
  gl_clear(0);
  scope();
  EXPECT_EQ(craft_->target_lock, 0);
  EXPECT_GT(count(15, caption_box[0], caption_box[1], caption_box[2], caption_box[3]), 0);
  gl_clear(0);
  // The same draw with the slow blink on must leave the caption's box without 15, which tells a
  // blinking caption from a steady one.
  g_slow_blink = 1;
  scope();
  EXPECT_EQ(count(15, caption_box[0], caption_box[1], caption_box[2], caption_box[3]), 0);
  g_slow_blink = 0;
  craft_->radar_mode = kRadarModeSpace;
  gl_clear(0);
  scope();
  EXPECT_GT(count(111, caption_box[0], caption_box[1], caption_box[2], caption_box[3]), 0) << "SPC in 111";
  // STT shows bottom left and keeps the scope to the target.
  DynamicObject* a = spawn("STINGRAY", Vec3{200000, 50000, 0});
  // The two objects mirror each other across the view axis, with equal range and class. A missing
  // dot for b can then come only from the lock on a.
  DynamicObject* b = spawn("STINGRAY", Vec3{200000, -50000, 0});
  craft_->hud_target = a;
  craft_->target_lock = 1;
  gl_clear(0);
  scope();
  EXPECT_GT(count(15, kScopeX0 + 4, kScopeY1 - 12, kScopeX0 + 30, kScopeY1 - 2), 0);
  EXPECT_TRUE(dot_drawn(a));
  EXPECT_FALSE(dot_drawn(b));
}

TEST_F(Scope, CloakingContactsShowByCombatState) {
  DynamicObject* ghost = spawn("STINGRAY", Vec3{200000, 50000, 0});
  // The flag is added to the class of the ghost; what then decides whether it shows is tried one
  // at a time: neither target nor shimmer, then target, then shimmer.
  class_flags(ghost->object_type, static_cast<uint16_t>(ghost->object_class->flags | kClassFlagRadar));
  craft_->combat_state = 0;
  scope();
  EXPECT_FALSE(dot_drawn(ghost)) << "no shimmer outside combat";
  craft_->hud_target = ghost;
  gl_clear(0);
  scope();
  EXPECT_TRUE(dot_drawn(ghost)) << "the target shows";
  craft_->hud_target = nullptr;
  ghost->cloak_shimmer = 10;
  gl_clear(0);
  scope();
  EXPECT_TRUE(dot_drawn(ghost));
  // In combat a shimmering class of type 12-15 gets a ring of radius c/2 in 95 - c.
  craft_->combat_state = 2;
  // For a shimmer c of 10 the ring has radius 5 and colour 85, so a box reaching 6 pixels from the
  // dot holds it. The type belongs to the class record that other objects may share, and it is put
  // back before the ASSERT, which could leave the test early.
  const int16_t type = ghost->object_class->type;
  ghost->object_class->type = 12;
  gl_clear(0);
  scope();
  ghost->object_class->type = type;
  int x = 0, y = 0;
  ASSERT_TRUE(dot(ghost, &x, &y));
  EXPECT_GT(count(85, x - 6, y - 6, x + 6, y + 6), 0);
}

TEST_F(Scope, TargetReadoutsAndPlaceholders) {
  // No target: the placeholders in the name colour.
  scope();
  EXPECT_GT(count(111, kScopeX0 + 4, kScopeY0 + 6, kScopeX0 + 40, kScopeY0 + 14), 0);
  EXPECT_GT(count(111, kScopeX1 - 50, kScopeY0 + 6, kScopeX1 - 4, kScopeY0 + 14), 0);
  // A near target closing on the craft: name on top, range in 79, speed in 4.
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 5000, 0});
  // The target is at positive x and the craft at the origin, so a negative x velocity closes the
  // distance and a positive one opens it. The sign picks the speed's colour, while the range
  // colour changes somewhere between 200000 and 2000000.
  t->velocity = Vec3{-50000, 0, 0};
  craft_->hud_target = t;
  gl_clear(0);
  scope();
  EXPECT_GT(count(111, kScopeX0 + 40, kScopeY0 + 2, kScopeX1 - 40, kScopeY0 + 6), 0) << "name";
  EXPECT_GT(count(79, kScopeX0 + 4, kScopeY0 + 6, kScopeX0 + 60, kScopeY0 + 14), 0) << "range";
  EXPECT_GT(count(4, kScopeX1 - 40, kScopeY0 + 6, kScopeX1 - 4, kScopeY0 + 14), 0) << "closing speed";
  // Far and opening: range in 95, speed in 95.
  t->position = Vec3{2000000, 50000, 0};
  t->velocity = Vec3{50000, 0, 0};
  gl_clear(0);
  scope();
  EXPECT_EQ(count(79, kScopeX0 + 4, kScopeY0 + 6, kScopeX0 + 60, kScopeY0 + 14), 0);
  EXPECT_GT(count(95, kScopeX0 + 4, kScopeY0 + 6, kScopeX0 + 60, kScopeY0 + 14), 0);
  EXPECT_EQ(count(4, kScopeX1 - 40, kScopeY0 + 6, kScopeX1 - 4, kScopeY0 + 14), 0);
}

TEST_F(Scope, UnpoweredAndSelfDestructTextsReplaceTheContacts) {
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 50000, 0});
  craft_->drive_engaged = 0;
  // Both the drive and the energy pool are taken away for the unpowered text. For the countdown
  // the drive alone is switched back on.
  craft_->energy_pool = 0;
  scope();
  EXPECT_GT(count(4, kScopeX0, kScopeY0, kScopeX1, kScopeY1), 0) << "MALFUNCTION";
  EXPECT_FALSE(dot_drawn(t));
  craft_->drive_engaged = 1;
  g_self_destruct_ms = 7000;  // colour 64 at whole seconds
  gl_clear(0);
  scope();
  EXPECT_GT(count(64, kScopeX0, kScopeY0, kScopeX1, kScopeY1), 0);
  EXPECT_FALSE(dot_drawn(t));
  EXPECT_EQ(count(79, kScopeX0, kScopeY0, kScopeX1, kScopeY1), 0);
  // At 7000 ms no 79 appears anywhere, and at 3000 ms it appears in the lower half. The second
  // line therefore belongs to the late part of the countdown, and it vanishes while g_blink is
  // set.
  g_self_destruct_ms = 3000;
  gl_clear(0);
  scope();
  EXPECT_GT(count(79, kScopeX0, kScopeCy, kScopeX1, kScopeY1), 0) << "COMMIT";
  g_blink = 1;
  gl_clear(0);
  scope();
  EXPECT_EQ(count(79, kScopeX0, kScopeCy, kScopeX1, kScopeY1), 0) << "COMMIT blinks";
}

// ---- designators ----

TEST_F(Scope, DesignatorRefusesWhatDoesNotProject) {
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 0, 0});
  // Each vector is a view-space point that fails one limit. Taking the 45-degree half-width of 320
  // pixels as the scale, the last one lies 45000 / 100000 * 320 = 144 rows below row 150: row 294
  // is still on the screen but past the 3D view's bottom row 280.
  const Vec3 cases[] = {
      {0, 0, 511},             // too near
      {0, 0, -5000},           // behind
      {0, 80000, 100000},      // above the view's height
      {100000, 0, 100000},     // beside the 90-degree cone
      {0, -45000, 100000},     // below the 3D view's bottom row
  };
  // The last case proves something only while the view ends at this row, so that is made a
  // precondition.
  ASSERT_EQ(g_view_rect[3], kViewBottom);
  for (const Vec3& v : cases) {
    gl_clear(0);
    g_box_colour = 0;
    draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 0, 1);
    // The colour must be stored before the point is refused, since draw_target_pointer uses it for
    // a target that has no box on the screen.
    EXPECT_EQ(g_box_colour, 14) << "the colour is kept for the pointer";
    EXPECT_EQ(any_ink(0, 0, 639, 479), 0) << v.x << " " << v.y << " " << v.z;
  }
  gl_clear(0);
  draw_target_box(nullptr, craft_->position, Vec3{0, 0, 100000}, 14, kBoxRectangle, 0, 1);
  EXPECT_EQ(any_ink(0, 0, 639, 479), 0);
}

TEST_F(Scope, DesignatorSizeLabelsAndRing) {
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 0, 0});
  const Vec3 v{0, 0, 100000};  // the view's centre (320, 150)
  // The first count relies on this: a radius of 17 or more gives 51 or more when tripled, which
  // falls back to the small box.
  ASSERT_GE(t->radius, 17);
  g_target_label_mode = 3;
  draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 1, 1);
  EXPECT_EQ(count(14, 0, 0, 639, 479), 32) << "a rectangle of half-size 4 and nothing more";
  EXPECT_EQ(count(14, 316, 146, 324, 154), 32);
  // Three times the radius, at least 2, and 2 again above 50; then doubled.
  const int radius = t->radius;
  // Worked through: 0 gives 0, raised to 2, doubled to 4; 1 gives 3, then 6; 16 gives 48, then 96;
  // 17 gives 51, which is above 50, so 2 and then 4.
  for (auto [r, half] : {std::pair{0, 4}, std::pair{1, 6}, std::pair{16, 96}, std::pair{17, 4}, std::pair{100, 4}}) {
    t->radius = r;
    gl_clear(0);
    draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 1, 1);
    // A one-pixel rectangle of half-size h has 8 * h pixels: 32 for 4 and 768 for 96. The exact
    // count also shows that no side is clipped and no label added, and the corner pixel below
    // shows that the box is centred.
    EXPECT_EQ(count(14, 0, 0, 639, 479), 8 * half) << "radius " << r;
    EXPECT_EQ(g_screen_rows[150 - half][320 - half], 14) << "radius " << r;
  }
  t->radius = radius;
  // Label modes: 0 name, race and numbers; 1 the numbers only; 2 the names only.
  int inked[4] = {};
  // The mode works as two bits: bit 0 hides the names below the box and bit 1 the numbers above
  // it. Mode 3 hides both, which leaves the 32 pixels of the bare box.
  for (int mode = 0; mode < 4; ++mode) {
    g_target_label_mode = mode;
    gl_clear(0);
    draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 1, 0);
    inked[mode] = count(14, 0, 0, 639, 479);
    EXPECT_EQ(count(14, 300, 156, 340, 175) > 0, !(mode & 1)) << "names below, mode " << mode;
    EXPECT_EQ(count(14, 300, 130, 315, 145) + count(14, 325, 130, 340, 145) > 0 || count(14, 318, 130, 322, 145) > 0,
              !(mode & 2))
        << "numbers, mode " << mode;
  }
  EXPECT_GT(inked[0], inked[1]);
  EXPECT_GT(inked[0], inked[2]);
  EXPECT_EQ(inked[3], 32);
  // A disabled object gets a ring in 9 when asked.
  g_target_label_mode = 3;
  // The ring needs both the disabled state and a last argument of 1. The second draw keeps the
  // state and passes 0, and 9 must not appear.
  t->disabled = kObjectDisabled;
  g_rotating_bit = 8;
  gl_clear(0);
  draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 1, 1);
  EXPECT_GT(count(9, 300, 130, 340, 170), 0);
  gl_clear(0);
  draw_target_box(t, craft_->position, v, 14, kBoxRectangle, 1, 0);
  EXPECT_EQ(count(9, 0, 0, 639, 479), 0);
  t->disabled = 0;
}

TEST_F(Scope, TargetGetsDesignatorAndLeadBrackets) {
  // The object is slightly off the axis: 2000 / 200000 * 320 is about 3 pixels to the side, so its
  // box stays within the central area counted below. The sideways velocity is what moves the
  // aiming point away from the target.
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 2000, 1000});
  t->velocity = Vec3{0, 30000, 0};
  craft_->hud_target = t;
  g_target_label_mode = 3;
  scope();
  const int colour = contact_colour(t);
  EXPECT_GT(count(colour, 300, 130, 340, 170), 0) << "the designator at the view's centre";
  EXPECT_GT(count(2, 0, 0, 639, kViewBottom), 0) << "lead brackets";
  // The value left over is the colour of the lead brackets, which a later pointer call would pick
  // up.
  EXPECT_EQ(g_box_colour, 2);
}

TEST_F(Scope, EdgePointerOnlyForATargetOutOfView) {
  DynamicObject* t = spawn("STINGRAY", Vec3{200000, 0, 0});
  craft_->hud_target = t;
  // The eye stays valid for the whole test although the target moves, because it depends on the
  // craft alone.
  const Matrix34 eye = eye_of(craft_);
  draw_target_pointer(30, eye, 200, 10, 440, 193);
  EXPECT_EQ(any_ink(0, 0, 639, 479), 0) << "in view: the designator covers it";
  t->position = Vec3{-100000, 300000, 20000};  // behind, well to one side
  g_box_colour = 14;
  draw_target_pointer(30, eye, 200, 10, 440, 193);
  EXPECT_EQ(any_ink(0, 0, 639, 479), 0) << "behind: only while the blink is on";
  // The call takes the colour and leaves 0 even when the blink keeps it from drawing. That is why
  // g_box_colour is set again before the next call.
  EXPECT_EQ(g_box_colour, 0) << "the colour is taken even so";
  g_blink = 1;
  g_box_colour = 14;
  draw_target_pointer(30, eye, 200, 10, 440, 193);
  EXPECT_GT(count(14, 200, 10, 440, 193), 0);
  EXPECT_EQ(any_ink(0, 194, 639, 479) + any_ink(0, 0, 199, 479) + any_ink(441, 0, 639, 479), 0)
      << "inside the rectangle";
  EXPECT_GT(count(hud_colour(), 200, 10, 440, 193), 0) << "the cross at the inner end";
}

// ---- weapon lock ----

class ScopeLock : public Scope {
 protected:
  void SetUp() override {
    Scope::SetUp();
    // The shift has to be zero for the target straight ahead to project to the exact pixel (320,
    // 150) that the tests compare with.
    g_hud_shift_x = g_hud_shift_y = 0;  // a bridge frame of an earlier test may have left them
    use_starter_databases();
    ship_ = std::make_unique<PlayerShip>();
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    weapon_class_ = item_class_index(kItem);
    ASSERT_GT(weapon_class_, 0);
    ClassRecord& k = g_class_records[weapon_class_];
    saved_ranges_ = {k.missile_min_range, k.missile_max_range};
    // These limits put the target at 200000 well within range, and a move to 600000 beyond the
    // maximum.
    k.missile_min_range = 10000;
    k.missile_max_range = 500000;
    // Weapon and target class are both given the space bit, so the weapon suits the target. The
    // reticle test takes the weapon's bit away to get the opposite case.
    type_flags(weapon_class_, static_cast<uint16_t>(g_class_names[weapon_class_].type_flags | kRadarFilterSpace));
    // The chain runs from mount 0 through its slot number 0 to this hardpoint and the item on it.
    // Emptying the hardpoint is how a test makes the weapon disappear.
    ship_->interceptors[0].hardpoints[0] = kItem;
    target_ = spawn("STINGRAY", Vec3{200000, 0, 0});
    type_flags(target_->object_type, static_cast<uint16_t>(g_class_names[target_->object_type].type_flags | kRadarFilterSpace));
    craft_->armed = 1;
    craft_->mounts[0] = WeaponMount{};
    craft_->mounts[0].slot = 0;
    craft_->mounts[0].locked_target = target_;
  }
  void TearDown() override {
    ClassRecord& k = g_class_records[weapon_class_];
    k.missile_min_range = saved_ranges_.first;
    k.missile_max_range = saved_ranges_.second;
    // The global pointer is cleared before the ship is destroyed, so it never points to a freed
    // object. The base tear-down comes last.
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    language_clear();
    Scope::TearDown();
  }
  WeaponMount& mount() { return craft_->mounts[0]; }
  void update() { weapon_lock_update(eye_of(craft_)); }

  static constexpr int kItem = 257;
  std::unique_ptr<PlayerShip> ship_;
  int weapon_class_ = 0;
  std::pair<int32_t, int32_t> saved_ranges_;
  DynamicObject* target_ = nullptr;
};

TEST_F(ScopeLock, ScanTrackLockAndBack) {
  // The pilot's lock call, as the English texts give it.
  const char kCall[] = "PILOT_LOCK 55,2\nPILOT_MSG55A Locked on.\nPILOT_MSG55B Got a lock.\n";
  // fmemopen takes a non-const buffer, but mode "r" only reads it, so the cast is harmless. The
  // size leaves out the terminating zero. The entry names number 55 with two variants, A and B,
  // and the check below accepts either text.
  FILE* texts = fmemopen(const_cast<char*>(kCall), sizeof kCall - 1, "r");
  ASSERT_NE(texts, nullptr);
  language_load_stream(texts);
  std::fclose(texts);
  // SCAN takes the target once it is within 8 px of the scan mark; the mark stays.
  mount().lock_x = 320 + 9, mount().lock_y = 150;
  update();
  EXPECT_EQ(mount().lock_state, kLockScan);
  mount().lock_x = 320 + 8, mount().lock_y = 150 - 8;
  update();
  EXPECT_EQ(mount().lock_state, kLockTrack);
  EXPECT_EQ(mount().lock_x, 328);
  // In range and in TAC mode: LOCK in one frame, with the cues once.
  update();
  EXPECT_EQ(mount().lock_state, kLockLock);
  EXPECT_EQ(mount().lock_x, 320);
  EXPECT_EQ(mount().lock_y, 150);
  EXPECT_EQ(cues(), std::vector<std::string>{"BAT30.WAV"});
  ASSERT_EQ(posts_seen().size(), 1u) << "the pilot calls the lock";
  EXPECT_TRUE(posts_seen()[0].text == "Locked on." || posts_seen()[0].text == "Got a lock.") << posts_seen()[0].text;
  update();
  EXPECT_EQ(mount().lock_state, kLockLock);
  EXPECT_EQ(cues().size(), 1u) << "once";
  // Out of range: TRACK, silently.
  target_->position = Vec3{600000, 0, 0};
  update();
  EXPECT_EQ(mount().lock_state, kLockTrack);
  EXPECT_EQ(cues().size(), 1u);
  target_->position = Vec3{200000, 0, 0};
  update();
  EXPECT_EQ(mount().lock_state, kLockLock);
  EXPECT_EQ(cues().size(), 2u);
  // NAV mode drops LOCK to TRACK.
  craft_->armed = 0;
  weapon_lock_update(eye_of(craft_));  // nothing happens unless the craft is armed
  EXPECT_EQ(mount().lock_state, kLockLock);
  // Jammed: back to SCAN.
  craft_->armed = 1;
  craft_->jam_flags = kObjectJammed;
  update();
  EXPECT_EQ(mount().lock_state, kLockScan);
  // One update would prove little, since the way from SCAN to LOCK takes two. The target is still
  // at the mark, so an unjammed craft would have locked within these four.
  for (int frame = 0; frame < 4; ++frame) {
    update();
    EXPECT_NE(mount().lock_state, kLockLock) << "a jammed craft never locks";
  }
  EXPECT_EQ(cues().size(), 2u);
  craft_->jam_flags = 0;
  // Out of the cone: mount 0 drops to SCAN.
  mount().lock_state = kLockTrack;
  target_->position = Vec3{-200000, 0, 0};
  update();
  EXPECT_EQ(mount().lock_state, kLockScan);
  // An emptied slot resets the mount.
  mount().lock_state = kLockTrack;
  ship_->interceptors[0].hardpoints[0] = kNoItem;
  // The mount is cleared as a whole: besides the state, its slot number and its target must go, or
  // it would still refer to a weapon that is no longer there.
  update();
  EXPECT_EQ(mount().slot, kMountEmpty);
  EXPECT_EQ(mount().locked_target, nullptr);
}

TEST_F(ScopeLock, CapitalShipCuesAndItsBayMounts) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "INTERCEPTOR");
  WeaponMount mounts[kCapitalShipMounts];
  // The ship's mounts are replaced by an array local to this test, so the pointer must be put back
  // before the array goes out of scope.
  WeaponMount* const own = std::exchange(ship->mounts, mounts);
  g_current_craft = ship;
  ship->armed = 1;
  ship_->launcher_slots[3] = kItem;
  // Mounts 0 and 4 share launcher slot 3 and start in TRACK, so one update locks both. They differ
  // in kind: 4 is a bay mount, with its own outline and its own rule outside the cone.
  for (int m : {0, 4}) {
    mounts[m].slot = 3;
    mounts[m].locked_target = target_;
    mounts[m].lock_state = kLockTrack;
  }
  const Matrix34 eye = eye_of(ship);
  weapon_lock_update(eye);
  EXPECT_EQ(mounts[0].lock_state, kLockLock);
  EXPECT_EQ(mounts[4].lock_state, kLockLock);
  EXPECT_GT(count(95, 316, 146, 324, 154), 0) << "the bay mount's outline";
  // Which cues sound depends on how the craft regards the target, so the test asks the game
  // instead of assuming it. Each of the two mounts sounds DHV5.WAV; a hostile target adds
  // BAT30.WAV straight after it, while any other target brings one post for each mount.
  const bool hostile = object_is_hostile(ship, target_) != 0;
  std::vector<std::string> expected{"DHV5.WAV", "DHV5.WAV"};
  if (hostile) expected = {"DHV5.WAV", "BAT30.WAV", "DHV5.WAV", "BAT30.WAV"};
  EXPECT_EQ(cues(), expected);
  if (!hostile) {
    ASSERT_EQ(posts_seen().size(), 2u);
    EXPECT_EQ(posts_seen()[0].text, "DHV83CCM");
    EXPECT_EQ(posts_seen()[0].voices[0], "DHV83CCM.WAV");
    EXPECT_EQ(posts_seen()[0].person, 3);
  }
  // Bay mounts keep their state out of the cone.
  target_->position = Vec3{-200000, 0, 0};
  weapon_lock_update(eye);
  // Both mounts see the same target behind the ship, so the difference comes from the mount's kind
  // alone.
  EXPECT_EQ(mounts[0].lock_state, kLockScan);
  EXPECT_EQ(mounts[4].lock_state, kLockLock);
  ship->mounts = own;
}

}  // namespace

namespace {

// ---- the sights ----

TEST(Sights, Fixed16RoundsHalvesAwayFromZero) {
  // Values are 16.16 fixed point: 0x8000 is one half and gives 1, 0x18000 is 1.5 and gives 2, and
  // the negatives mirror them. The two extremes guard against overflow: adding a half to
  // 0x7fffffff, or negating INT32_MIN, does not fit in 32 bits.
  const std::pair<int32_t, int> cases[] = {{0, 0},        {0x7fff, 0},   {0x8000, 1},    {0x18000, 2},
                                           {-0x7fff, 0},  {-0x8000, -1}, {-0x18000, -2}, {0x7fffffff, 32768},
                                           {INT32_MIN, -32768}};
  for (auto [v, n] : cases) EXPECT_EQ(fixed16_to_int(v), n) << v;
}

TEST_F(ScopeLock, ReticleColourFollowsTheWeaponsFit) {
  const int hud = hud_colour();
  draw_missile_reticle(320, 150, 70);
  EXPECT_GT(count(hud, 200, 60, 440, 240), 0);
  EXPECT_EQ(count(4, 200, 60, 440, 240), 0);
  // A weapon that does not suit the target: the reticle in 4, blinking with the slow blink.
  type_flags(weapon_class_, static_cast<uint16_t>(g_class_names[weapon_class_].type_flags & ~kRadarFilterSpace));
  gl_clear(0);
  draw_missile_reticle(320, 150, 70);
  EXPECT_GT(count(4, 200, 60, 440, 240), 0);
  gl_clear(0);
  g_slow_blink = 1;
  draw_missile_reticle(320, 150, 70);
  EXPECT_EQ(count(4, 200, 60, 440, 240), 0);
  // Unarmed: nothing.
  g_slow_blink = 0;
  // The slow blink is back at 0, so an empty screen comes from the unarmed state and not from the
  // blink.
  craft_->armed = 0;
  gl_clear(0);
  draw_missile_reticle(320, 150, 70);
  EXPECT_EQ(any_ink(0, 0, 639, 479), 0);
}

TEST_F(ScopeLock, ScanMarkWandersOnlyWhileTheWorldRuns) {
  mount().lock_state = kLockScan;
  g_frame_ms = 100;
  g_hold = 0;
  draw_missile_reticle(320, 150, 70);
  const int32_t p1 = mount().scan_phase_1, p2 = mount().scan_phase_2;
  // The phases start at 0 in a fresh mount and grow with the frame time: 100 ms adds 6400 and
  // 2900, which is 64 and 29 per millisecond. Under g_hold they must stand still.
  EXPECT_EQ(p1, 6400);
  EXPECT_EQ(p2, 2900);
  g_hold = 1;
  draw_missile_reticle(320, 150, 70);
  EXPECT_EQ(mount().scan_phase_1, p1);
  g_hold = 0;
  // The mark's point is the lock point the scan compares the target with.
  EXPECT_NEAR(mount().lock_x, 320, 2 * 32 * 2);
  EXPECT_NEAR(mount().lock_y, 150, 2 * 32);
}

TEST_F(Scope, ThreatScopePlotsMissilesAimedAtTheCraft) {
  // The missile is exactly on the view axis, where scope_project would refuse it. The threat scope
  // must plot it all the same.
  DynamicObject* missile = spawn("TORP1", Vec3{400000, 0, 0});
  ASSERT_TRUE(missile->object_class->flags & kClassFlagGuided);
  missile->state = kObjectAlive;
  missile->target = craft_;
  const Matrix34 eye = eye_of(craft_);
  draw_threat_scope(292, 340, 330, 376, eye);
  EXPECT_GT(count(64, 292, 330, 340, 376), 0) << "axes and circles";
  EXPECT_GT(count(15, 316, 330, 340, 353), 0) << "ahead, half-way out";
  // The missile still targets the craft here, so ownership alone must be enough to leave it out.
  missile->owner = craft_;
  gl_clear(0);
  draw_threat_scope(292, 340, 330, 376, eye);
  EXPECT_EQ(count(15, 292, 330, 340, 376), 0) << "its own";
  // The owner is cleared again so that the range of 800000 is the one reason left for the missile
  // not to show.
  missile->owner = nullptr;
  missile->position = Vec3{800000, 0, 0};
  gl_clear(0);
  draw_threat_scope(292, 340, 330, 376, eye);
  EXPECT_EQ(count(15, 292, 330, 340, 376), 0) << "out of range";
}

TEST_F(Scope, TurretBracketsCloseAsTheGunReloads) {
  TurretEntry turret;
  ClassRecord* cls = craft_->object_class;
  const int32_t saved = cls->gun_interval_ms;
  cls->gun_interval_ms = 1000;
  const int hud = hud_colour(), cx = 320, cy = 240;
  // The ready marks lie on the centre column, 16 to 28 pixels above and below it; the reload marks
  // lie on a diagonal from the centre. The areas do not overlap, so each count answers for one
  // state.
  auto ready_marks = [&] { return count(hud, cx, cy - 28, cx, cy - 16) + count(hud, cx, cy + 16, cx, cy + 28); };
  auto reload_marks = [&] { return count(hud, cx + 8, cy + 8, cx + 13, cy + 13); };
  turret.fire_timer = 0;
  draw_turret_hud(eye_of(craft_), &turret);
  EXPECT_GT(ready_marks(), 0);
  EXPECT_EQ(reload_marks(), 0);
  EXPECT_GT(count(hud, 296, 224, 304, 256), 0) << "the brackets closed on the centre";
  // A timer equal to the full interval is the start of the reload, with the brackets at their
  // widest, at column 160. At timer 0 they had closed to about column 300.
  turret.fire_timer = 1000;
  gl_clear(0);
  draw_turret_hud(eye_of(craft_), &turret);
  EXPECT_EQ(ready_marks(), 0);
  EXPECT_GT(reload_marks(), 0);
  EXPECT_GT(count(hud, 160, 224, 160, 256), 0) << "the brackets open wide";
  // No fire interval: always ready.
  cls->gun_interval_ms = 0;
  gl_clear(0);
  draw_turret_hud(eye_of(craft_), &turret);
  EXPECT_GT(ready_marks(), 0);
  cls->gun_interval_ms = saved;
}

}  // namespace
