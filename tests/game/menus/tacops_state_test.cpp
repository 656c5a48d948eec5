// The tactical map's state: the zoom history (push, pop to a larger view, out, in, forgetting
// an object), the display list's bound, the selector labels and wrap, and the entry and exit
// that free the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "gfx/palette.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "render/scene.h"
#include "world/craft.h"
#include "world/object_info.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// Drives the tactical map's state functions through their global variables, with no world loaded
// and nothing drawn. The fixture puts the map and the view, selection and camera globals into a
// known state around each test. Its helpers build a zoom history through the real push and read
// the linked list back from the head, newest first, as plain vectors. Tests then set the globals,
// call one step and compare scale, history and selection. Because the state is global, a test that
// points it at local records must keep them alive while they are in use.
class TacopsState : public ::testing::Test {
 protected:
  void SetUp() override {
    tacops_reset();
    g_palette_faded = 1;  // entering the map fades nothing out here
    g_view_region = nullptr;
    g_view_object = nullptr;
    g_selected_object = nullptr;
    g_current_craft = nullptr;
    g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
    g_view_state = 0;
  }
  void TearDown() override {
    tacops_reset();
    g_palette_faded = 0;
    g_selected_object = nullptr;
    g_view_region = nullptr;
    g_view_state = 0;
  }

  // A history of the scales given, newest first, each node following the object given (none
  // when null).
  static void history(const std::vector<int32_t>& scales, const std::vector<SpaceObject*>& objects = {}) {
    // Starting from an empty list lets a test call this repeatedly, as the table of zoom steps
    // does, without nodes carried over from the row before.
    tacops_zoom_free();
    // Pushing puts a node at the head, so the vector is walked from its end and scales[0] goes in
    // last. The test-then-decrement form also copes with an empty vector, where an unsigned index
    // counted down from size - 1 would wrap.
    for (size_t i = scales.size(); i-- > 0;) {
      g_tacops_follow = i < objects.size() ? objects[i] : nullptr;
      g_tacops_scale = scales[i];
      // Centre and yaw differ for each index, so no two nodes hold the same view. The globals keep
      // the values of the newest entry afterwards; a test that needs its own scale or centre has
      // to set it after this call.
      g_tacops_centre = Vec3{static_cast<int32_t>(i), 0, 0};
      g_camera_yaw = static_cast<int32_t>(100 + i);
      tacops_zoom_push();
    }
    // With nothing followed, later pushes are not merged into the newest node by the same-object
    // rule.
    g_tacops_follow = nullptr;
  }
  static std::vector<int32_t> scales() {
    std::vector<int32_t> list;
    for (const TacopsZoomNode* n = g_tacops_zoom; n; n = n->next) list.push_back(n->scale);
    return list;
  }
  // Nodes that follow nothing appear as null, so the size of this list is also the number of nodes
  // in the history.
  static std::vector<const SpaceObject*> objects() {
    std::vector<const SpaceObject*> list;
    for (const TacopsZoomNode* n = g_tacops_zoom; n; n = n->next) list.push_back(n->object);
    return list;
  }
};

TEST_F(TacopsState, StartsWithItsInitialValues) {
  EXPECT_EQ(g_tacops_flags, 0x7fu);
  EXPECT_EQ(g_tacops_contact_filter, 0x7f7ff9u);
  EXPECT_EQ(g_tacops_scale, 0x3f000000);
  EXPECT_EQ(g_tacops_ots_slot, -1);
  EXPECT_EQ(g_tacops_entry_count, 22);
  EXPECT_STREQ(g_tacops_head_count, "??");
  EXPECT_STREQ(g_tacops_load, "100%");
  EXPECT_EQ(g_tacops_zoom, nullptr);
}

TEST_F(TacopsState, ZoomStepsAndHistory) {
  struct Row {
    const char* name;
    std::vector<int32_t> before;  // history, newest first
    int32_t scale;
    void (*step)();
    int32_t scale_after;
    std::vector<int32_t> after;
  };
  // A pop discards nodes until one is larger than the current scale or the list is empty. From
  // 5000 with {3000, 4000, 9000, 20000}, the first two are dropped, 9000 becomes the scale and
  // only 20000 remains. Zooming in halves as integers, so 641 gives 320, below the 640 that
  // zooming in from 640 or less sets.
  const Row rows[] = {
      {"out at the full scale re-enters the full view", {2048, 4096}, 0x3f000000, tacops_zoom_out, 0x3f000000, {}},
      {"out pops to the newest larger view, skipping smaller ones",
       {3000, 4000, 9000, 20000},
       5000,
       tacops_zoom_out,
       9000,
       {20000}},
      {"out without history doubles", {}, 5000, tacops_zoom_out, 10000, {}},
      {"out just below full doubles past it (the draw clamps)", {}, 0x3f000000 - 2, tacops_zoom_out, 0x7dfffffc, {}},
      {"pop stops at an empty history", {100, 200}, 5000, tacops_zoom_pop, 200, {}},
      {"pop of an equal scale goes on", {5000, 6000}, 5000, tacops_zoom_pop, 6000, {}},
      {"in above 640 pushes and halves", {}, 2000, tacops_zoom_in, 1000, {2000}},
      {"in at 641 pushes", {}, 641, tacops_zoom_in, 320, {641}},
      {"in at 640 sets 640 and pushes nothing", {}, 640, tacops_zoom_in, 640, {}},
      {"in below 640 sets 640", {}, 100, tacops_zoom_in, 640, {}},
  };
  for (const Row& r : rows) {
    history(r.before);
    // Set after the history is built, because building it overwrites the scale with the newest
    // entry's.
    g_tacops_scale = r.scale;
    r.step();
    EXPECT_EQ(g_tacops_scale, r.scale_after) << r.name;
    EXPECT_EQ(scales(), r.after) << r.name;
  }
}

TEST_F(TacopsState, PopRestoresTheWholeViewButNotTheRegion) {
  SpaceObject a;
  RegionRecord other{}, shown{};
  g_view_region = &other;
  g_tacops_centre = Vec3{1, 2, 3};
  g_camera_yaw = 10, g_camera_pitch = 20, g_camera_roll = 30;
  g_tacops_scale = 8000;
  g_tacops_follow = &a;
  // The followed object lies in a different region from the one in view, which shows which of the
  // two the node records.
  a.region = &shown;
  tacops_zoom_push();
  ASSERT_NE(g_tacops_zoom, nullptr);
  EXPECT_EQ(g_tacops_zoom->region, &shown) << "the followed object's region";
  g_tacops_centre = Vec3{};
  g_camera_yaw = g_camera_pitch = g_camera_roll = 0;
  g_tacops_follow = nullptr;
  // Smaller than the 8000 just pushed, so the pop accepts that node.
  g_tacops_scale = 1000;
  tacops_zoom_pop();
  EXPECT_EQ(g_tacops_centre.z, 3);
  EXPECT_EQ(g_camera_yaw, 10);
  EXPECT_EQ(g_camera_pitch, 20);
  EXPECT_EQ(g_camera_roll, 30);
  EXPECT_EQ(g_tacops_scale, 8000);
  EXPECT_EQ(g_tacops_follow, &a);
  // The node holds the followed object's region, yet popping leaves the viewed region alone.
  EXPECT_EQ(g_view_region, &other);
  g_view_region = nullptr;
}

TEST_F(TacopsState, PushingTwiceWhileFollowingOneObjectKeepsOneNode) {
  SpaceObject a, b;
  g_tacops_follow = &a;
  tacops_zoom_push();
  tacops_zoom_push();
  EXPECT_EQ(objects().size(), 1u);
  g_tacops_follow = &b;
  tacops_zoom_push();
  g_tacops_follow = nullptr;
  tacops_zoom_push();
  // The count so far is one for a, one for b and two with nothing followed. The jump to a scale
  // below pushes the current view first, which makes five.
  tacops_zoom_push();
  EXPECT_EQ(objects().size(), 4u) << "nothing followed: every push is kept";
  tacops_zoom_to(777);
  EXPECT_EQ(g_tacops_scale, 777);
  EXPECT_EQ(objects().size(), 5u);
}

TEST_F(TacopsState, ForgettingAnObjectFreesItsNodesWhereverTheyLie) {
  SpaceObject a, b, c;
  // The object a sits at the head, in the middle and at the tail, so unlinking is tried at each
  // position. The two neighbouring entries for a merge into one node when pushed.
  history({1, 2, 3, 4, 5, 6}, {&a, &a, &b, &a, &c, &a});
  g_selected_object = &a;
  g_tacops_follow = &a;
  tacops_forget_object(&a);
  EXPECT_EQ(scales(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(objects(), (std::vector<const SpaceObject*>{&b, &c}));
  EXPECT_EQ(g_selected_object, nullptr);
  EXPECT_EQ(g_tacops_follow, nullptr);
  g_selected_object = &c;
  g_tacops_follow = &c;
  tacops_forget_object(&b);
  EXPECT_EQ(objects(), (std::vector<const SpaceObject*>{&c}));
  EXPECT_EQ(g_selected_object, &c) << "another object's selection stays";
  EXPECT_EQ(g_tacops_follow, &c);
  tacops_forget_object(&c);
  EXPECT_EQ(g_tacops_zoom, nullptr);
}

TEST_F(TacopsState, TheDisplayListStopsAt1024Items) {
  // The last of the 1025 calls must be dropped without writing past the end, so slot 1023 still
  // holds x 1023 and y 1024.
  for (int i = 0; i < 1025; ++i) tacops_add_item(i, i + 1, i, 0, kTacopsItemContact, 0, 0, 0);
  EXPECT_EQ(g_tacops_item_count, 1024);
  EXPECT_EQ(g_tacops_items[1023].x, 1023);
  EXPECT_EQ(g_tacops_items[1023].y, 1024);
  EXPECT_EQ(g_tacops_items[1023].hit, 0);
}

TEST_F(TacopsState, SelectorLabels) {
  const std::pair<int, const char*> rows[] = {
      {0, "DH"},        {1, "IC1"},       {4, "IC4"},        {5, "SC1"},         {8, "SC4"},
      {9, "ATV1"},      {12, "ATV4"},     {13, "SC1 TEAM"},  {16, "SC4 TEAM"},   {17, "ATV1 TEAM"},
      {20, "ATV4 TEAM"}, {21, "TRANS TEAM"}, {-1, "untouched"}, {22, "untouched"},
  };
  for (const auto& [type, label] : rows) {
    // Refilled for each row, so a type outside 0 to 21 is seen to leave the buffer as it was.
    char out[16] = "untouched";
    tacops_craft_label(type, out, sizeof out);
    EXPECT_STREQ(out, label) << type;
  }
  // Four bytes leave room for three characters and the terminator.
  char small[4] = "";
  tacops_craft_label(21, small, sizeof small);
  EXPECT_STREQ(small, "TRA") << "cut to the buffer";
}

// Button 21 steps back and button 23 steps forward through entries 0 to 21.
TEST_F(TacopsState, TheSelectorWrapsBothWays) {
  g_tacops_entry = 0;
  tacops_button_action(21);
  EXPECT_EQ(g_tacops_entry, 21);
  tacops_button_action(23);
  EXPECT_EQ(g_tacops_entry, 0);
  tacops_button_action(23);
  EXPECT_EQ(g_tacops_entry, 1);
  tacops_button_action(21);
  tacops_button_action(21);
  EXPECT_EQ(g_tacops_entry, 21);
}

TEST_F(TacopsState, EnteringResetsTheViewOnceAndFreesTheHistoryEveryTime) {
  g_tacops_centre = Vec3{5, 6, 7};
  g_tacops_scale = 5000;
  tacops_enter(0);
  EXPECT_EQ(g_tacops_scale, 0x3f000000) << "the first entry resets the view";
  EXPECT_EQ(g_camera_pitch, 0xc000);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
  EXPECT_EQ(g_tacops_first_use, 1);
  history({1, 2});
  // Must follow the history call, which changes both centre and scale.
  g_tacops_centre = Vec3{5, 6, 7};
  g_tacops_scale = 5000;
  g_tacops_ots_state = 2;
  g_tacops_beam_armed = 1;
  tacops_add_item(1, 1, 0, 0, 0, 0, 0, 0);
  tacops_enter(0);
  EXPECT_EQ(g_tacops_scale, 5000) << "later entries keep the view";
  EXPECT_EQ(g_tacops_centre.x, 5);
  EXPECT_EQ(g_tacops_zoom, nullptr);
  EXPECT_EQ(g_tacops_ots_state, 0);
  EXPECT_EQ(g_tacops_beam_armed, 0);
  EXPECT_EQ(g_tacops_item_count, 0);
  EXPECT_EQ(g_tacops_wait_release, 1);
  tacops_enter(1);
  EXPECT_EQ(g_tacops_scale, 0x3f000000) << "asked for: the full view again";
}

// Alt+S opens the map as it was last left, looking the way the player turned it: the outside
// views turn the same camera angles meanwhile. The first opening looks straight down.
TEST_F(TacopsState, TheMapOpensAgainLookingAsItWasLeft) {
  RegionRecord region{};
  // These angles differ from the map's own in yaw, pitch and roll, so an angle that is not
  // restored on opening shows up.
  const auto outside_view_turns = [] {
    g_camera_yaw = 0x1234;
    g_camera_pitch = 0x2000;
    g_camera_roll = 0x8000;
  };
  const auto angles = [] { return std::vector<int>{g_camera_yaw, g_camera_pitch, g_camera_roll}; };
  outside_view_turns();
  g_view_region = &region;
  tacops_open_taclink();
  EXPECT_EQ(angles(), (std::vector<int>{0, 0xc000, 0})) << "the first opening";
  g_camera_yaw = 0x100;
  g_camera_pitch = 0xb000;
  g_tacops_scale = 5000;
  tacops_leave();
  outside_view_turns();
  g_view_region = &region;
  tacops_open_taclink();
  EXPECT_EQ(angles(), (std::vector<int>{0x100, 0xb000, 0}));
  EXPECT_EQ(g_tacops_scale, 5000);
  // Left from the outside view of an object (F10 on the map), the map keeps its own angles.
  DynamicObject object;
  // While an object is viewed from outside, the camera angles belong to that view, so leaving must
  // not store them over the map's 0x100 and 0xb000.
  g_view_object = &object;
  outside_view_turns();
  tacops_leave();
  g_view_object = nullptr;
  g_view_region = &region;
  tacops_open_taclink();
  EXPECT_EQ(angles(), (std::vector<int>{0x100, 0xb000, 0}));
  tacops_leave();
}

// Run under the sanitizer build this also shows that no node outlives its history.
TEST_F(TacopsState, AThousandEntriesAndExitsLeaveNoNode) {
  for (int i = 0; i < 1000; ++i) {
    // Alternates between keeping the last view and asking for the full one.
    tacops_enter(i % 2);
    // Well above 640, so that zooming in pushes a node too, beside the direct push and the jump to
    // a scale.
    g_tacops_scale = 100000;
    tacops_zoom_push();
    tacops_zoom_in();
    tacops_zoom_to(5000);
    tacops_leave();
    EXPECT_EQ(g_tacops_zoom, nullptr);
  }
}

}  // namespace
