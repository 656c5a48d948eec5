// The tactical map's side panel over the starter world, read back from the frame buffer: the
// side bar's labels on the rectangles the clicks test, the readout's map position with its
// compass words, the OTS countdown caption and its voice, the daylight flag, and the hover
// list's lines (the bounded race and caste lookup, the notice past the 25th contact) drawn
// without touching the open-menu chain or the hold.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/left_display.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "menus/cockpit_click.h"
#include "menus/menus.h"
#include "menus/popup_menu.h"
#include "menus/tacops.h"
#include "menus/tacops_panel.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "ship/screennumbers.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/world.h"

namespace {

constexpr int kPanelItemHsd = 331;
constexpr int kLine = 12;

class TacopsPanel : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    tacops_reset();
    sidebar_reset();
    ASSERT_TRUE(radar_contacts_alloc());
    g_radar_count = 0;
    g_view_state = kViewTacticalMap;
    g_view_region = earth_;
    g_frame_ms = 20;
    g_lamp_bits = 0;
    g_slow_blink = 0;
    ship_craft_->hud_style_776 = 1;  // the readout on
    ship_craft_->hud_style_775 = 3;  // the HUD in colour 10
    ship_craft_->radar_mode = 0;
    for (ProbeSlot& p : ship_craft_->probes) p = ProbeSlot{};
    g_player_ship->item_counts[kPanelItemHsd] = 0;
    g_tacops_cursor_x = 320;
    g_tacops_cursor_y = 240;
    surface_kind_ = mars_->surface_kind;
    queued_voices();
  }
  void TearDown() override {
    mars_->surface_kind = surface_kind_;
    for (ProbeSlot& p : ship_craft_->probes) p = ProbeSlot{};
    tacops_reset();
    sidebar_reset();
    g_tacops_daylight = 0;
    g_view_region = nullptr;
    radar_contacts_free();
    g_radar_count = -1;
    g_frame_ms = 0;
    queued_voices();
    MenuWorld::TearDown();
  }
  static std::vector<uint8_t> picture() {
    std::vector<uint8_t> p;
    for (int y = 0; y < g_screen_height; ++y) p.insert(p.end(), g_screen_rows[y], g_screen_rows[y] + g_screen_width);
    return p;
  }
  // The pixels of rows y0..y1 between x0 and x1.
  static std::vector<uint8_t> band(const std::vector<uint8_t>& p, int x0, int x1, int y0, int y1) {
    std::vector<uint8_t> out;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.push_back(p[size_t(y) * size_t(g_screen_width) + size_t(x)]);
    return out;
  }
  // A contact in the display list at the cursor.
  static void contact_at_cursor(SpaceObject* o) {
    RadarContact& k = g_radar_contacts[g_radar_count];
    k.object = o;
    k.colour = 12;
    k.position = object_world_position(o);
    tacops_add_item(g_tacops_cursor_x, g_tacops_cursor_y, g_radar_count, 0, kTacopsItemContact, 0, 0, 0);
    ++g_radar_count;
  }
  uint8_t surface_kind_ = 0;
};

// Bottom up, HSD to MISCAM, one line apart from the line above the readout; each label stands
// on its own record's rectangle in the colour of what it stands for.
TEST_F(TacopsPanel, TheSideBarLabelsStandOnTheRectanglesTheClicksTest) {
  g_player_ship->item_counts[kPanelItemHsd] = 1;
  // PRB 9 ready, PRB 8 out without a probe object, the others empty.
  ship_craft_->probes[8].state = 1;
  ship_craft_->probes[7].state = 2;
  gl_clear(0);
  tacops_side_panel();
  const std::vector<uint8_t> shown = picture();
  const auto bar = sidebar_hotspots();
  ASSERT_EQ(bar.size(), 30u);
  // Space: two clock lines and the title below, then the side bar on the next line up.
  const int first = g_screen_height - 4 - 3 * kLine;
  std::vector<std::string> labels = {"HSD"};
  std::vector<int> colours = {has_hsd() ? 10 : 71};
  for (int n = 10; n >= 1; --n) {
    labels.push_back("PRB " + std::to_string(n));
    colours.push_back(n == 9 ? 10 : n == 8 ? 15 : 4);
  }
  const char* kinds[] = {"ATV-", "SC-", "IC-"};
  const int first_slot[] = {9, 5, 1};
  for (int k = 0; k < 3; ++k)
    for (int n = 4; n >= 1; --n) {
      labels.push_back(kinds[k] + std::to_string(n));
      colours.push_back(craft_status_colour(first_slot[k] + n - 1));
    }
  for (const char* top : {"DH", "PRIORITY", "ZOOM TO", "FLEET", "OPTIONS", "MISCAM"}) {
    labels.push_back(top);
    colours.push_back(std::string(top) == "FLEET" ? 8 : 15);
  }
  ASSERT_EQ(labels.size(), 29u);
  EXPECT_EQ(colours[0], 10) << "the drive aboard";
  gl_clear(0);
  for (size_t i = 0; i < labels.size(); ++i) {
    const CockpitHotspot& h = bar[i];
    EXPECT_EQ(h.x0, g_screen_width - 40) << labels[i];
    EXPECT_EQ(h.x1, g_screen_width - 1) << labels[i];
    EXPECT_EQ(h.y1, first - int(i) * kLine) << labels[i];
    EXPECT_EQ(h.y0, h.y1 - 6) << labels[i];
    drawfont_text(labels[i].c_str(), h.x0, h.y1, kDrawFontBottom, 0, colours[i]);
  }
  EXPECT_EQ(bar[29].id, kHotspotComms);
  EXPECT_EQ(bar[29].y0, 470) << "the commlink strip stays";
  const std::vector<uint8_t> expected = picture();
  const int top = bar[28].y1 - kLine + 1;
  EXPECT_EQ(band(shown, g_screen_width - 40, g_screen_width - 1, top, first),
            band(expected, g_screen_width - 40, g_screen_width - 1, top, first));
  // The mouse finds the buttons where the labels are.
  const CockpitHotspot* hsd = cockpit_hotspot_at(610, first - 2);
  ASSERT_NE(hsd, nullptr);
  EXPECT_EQ(hsd->id, kHotspotHsd);
  const CockpitHotspot* miscam = cockpit_hotspot_at(610, first - 28 * kLine);
  ASSERT_NE(miscam, nullptr);
  EXPECT_EQ(miscam->id, 50);
}

// The frame-rate line (Ctrl+V) and the version line keep clear of the readout's clock at the
// bottom right: on the map they stand in the screen's top right corner.
TEST_F(TacopsPanel, TheFrameRateLineKeepsClearOfTheClock) {
  const int16_t screen = g_active_screen;
  g_active_screen = kScreenFlight;
  gl_clear(0);
  tacops_side_panel();
  const std::vector<uint8_t> without = picture();
  for (const bool version : {false, true}) {
    SCOPED_TRACE(version ? "the version line" : "the frame-rate line");
    g_fps_display = version ? 0 : 1;
    g_version_line_ms = version ? 1000 : 0;
    gl_clear(0);
    tacops_side_panel();
    const std::vector<uint8_t> with = picture();
    int ink_below = 0, ink_top_right = 0;
    for (int y = 0; y < g_screen_height; ++y)
      for (int x = 0; x < g_screen_width; ++x) {
        const size_t at = size_t(y) * size_t(g_screen_width) + size_t(x);
        if (with[at] == without[at]) continue;
        if (y < kLine && x >= g_screen_width / 2) ++ink_top_right;
        else ++ink_below;
      }
    EXPECT_GT(ink_top_right, 0);
    EXPECT_EQ(ink_below, 0) << "nothing else changed, the clock least of all";
  }
  g_fps_display = 0;
  g_version_line_ms = 0;
  g_active_screen = screen;
}

// With the readout off the side bar starts at the bottom line and carries no labels.
TEST_F(TacopsPanel, WithTheReadoutOffTheButtonsMoveDownAndNothingIsWritten) {
  ship_craft_->hud_style_776 = 0;
  gl_clear(0);
  tacops_side_panel();
  const std::vector<uint8_t> shown = picture();
  EXPECT_EQ(sidebar_hotspots()[0].y1, g_screen_height - 4);
  EXPECT_EQ(sidebar_hotspots()[28].y1, g_screen_height - 4 - 28 * kLine);
  int ink = 0;
  for (uint8_t c : band(shown, g_screen_width - 40, g_screen_width - 1, 0, g_screen_height - 16)) ink += c != 0;
  EXPECT_EQ(ink, 0);
  // The panel bit revealed by hovering shows it again.
  g_lamp_bits = 1;
  tacops_side_panel();
  EXPECT_EQ(sidebar_hotspots()[0].y1, g_screen_height - 4 - 3 * kLine);
}

// What the map follows takes a line above the title, and SUL (the radar on the surface-to-air
// mode) blinks on the line the side bar starts on.
TEST_F(TacopsPanel, TrackingTakesALineAndSulBlinksBesideHsd) {
  auto sul_ink = [] {
    gl_clear(0);
    tacops_side_panel();
    const int y = sidebar_hotspots()[0].y1;
    int n = 0;
    for (uint8_t c : band(picture(), g_screen_width - 22, g_screen_width - 4, y - 8, y)) n += c == 15;
    return n;
  };
  g_tacops_follow = earth_->objects;
  tacops_side_panel();
  EXPECT_EQ(sidebar_hotspots()[0].y1, g_screen_height - 4 - 4 * kLine);
  EXPECT_EQ(sul_ink(), 0);
  ship_craft_->radar_mode = 3;
  EXPECT_GT(sul_ink(), 10);
  g_slow_blink = 1;
  EXPECT_EQ(sul_ink(), 0);
  g_tacops_follow = nullptr;
}

// A probe out in space names its region, or the object it flies to, left of its label; both
// in colour 14.
TEST_F(TacopsPanel, AProbeOutNamesWhereItIs) {
  DynamicObject probe;
  probe.region = mars_;
  ship_craft_->probes[0].state = 3;
  ship_craft_->probes[0].object = &probe;
  gl_clear(0);
  tacops_side_panel();
  const std::vector<uint8_t> shown = picture();
  const CockpitHotspot& h = sidebar_hotspots()[10];  // PRB 1
  gl_clear(0);
  drawfont_text(name_without_z(region_name(mars_)), g_screen_width - 42, h.y1, kDrawFontRight | kDrawFontBottom, 0, 14);
  drawfont_text("PRB 1", h.x0, h.y1, kDrawFontBottom, 0, 14);
  const std::vector<uint8_t> expected = picture();
  EXPECT_EQ(band(shown, 400, g_screen_width - 1, h.y1 - 8, h.y1), band(expected, 400, g_screen_width - 1, h.y1 - 8, h.y1));
}

// On a surface the fourth line up is the cursor's map position: north when the scaled x is not
// above 0, south when it is, east for a y above 0, else west; then the region without its Z.
TEST_F(TacopsPanel, TheMapPositionTakesItsCompassWordsFromTheSigns) {
  mars_->surface_kind = 1;
  g_view_region = mars_;
  struct Case {
    int32_t x, y;
    const char* text;
  };
  const Case cases[] = {
      {-31250000, 31250000, "00001000 HUD_L_SOUTH 00001000 HUD_L_EAST MARS"},
      {31250000, -31250000, "00001000 HUD_L_NORTH 00001000 HUD_L_WEST MARS"},
      {0, 0, "00000000 HUD_L_NORTH 00000000 HUD_L_WEST MARS"},
      {-31240, 31240, "00000000 HUD_L_NORTH 00000000 HUD_L_WEST MARS"},  // below one unit: 0
      {INT32_MIN, INT32_MAX, "00068719 HUD_L_SOUTH 00068719 HUD_L_EAST MARS"},
  };
  const int y = g_screen_height - 4 - 3 * kLine;
  for (const Case& c : cases) {
    g_tacops_cursor_world = Vec3{c.x, c.y, 0};
    gl_clear(0);
    tacops_side_panel();
    const std::vector<uint8_t> shown = picture();
    gl_clear(0);
    drawfont_text(c.text, g_screen_width - 4, y, kDrawFontRight | kDrawFontBottom, 0,
                  10);
    const std::vector<uint8_t> expected = picture();
    EXPECT_EQ(band(shown, 0, g_screen_width - 1, y - 8, y), band(expected, 0, g_screen_width - 1, y - 8, y)) << c.text;
  }
  EXPECT_EQ(sidebar_hotspots()[0].y1, g_screen_height - 4 - 5 * kLine) << "local time, clock, position, title";
}

// The caption counts down in seconds and hundredths; the end of the count readies the OTS and
// queues its voice once, even when a frame lands on zero exactly.
TEST_F(TacopsPanel, TheOtsCountdownEndsOnceWithItsVoice) {
  struct Step {
    int frame_ms;
    const char* caption;
    int state;
  };
  for (int start : {1500, 1040}) {
    g_tacops_ots_state = 1;
    g_tacops_ots_countdown = start;
    const std::vector<Step> steps =
        start == 1500 ? std::vector<Step>{{20, "001.48", 1}, {1000, "000.48", 1}, {500, "TACOPS_LAUNCH", 2},
                                          {500, "TACOPS_LAUNCH", 2}}
                      : std::vector<Step>{{35, "001.00", 1}, {1005, "TACOPS_LAUNCH", 2}};
    for (const Step& s : steps) {
      g_frame_ms = s.frame_ms;
      tacops_side_panel();
      EXPECT_STREQ(g_tacops_launch_caption, s.caption) << start;
      EXPECT_EQ(g_tacops_ots_state, s.state) << start;
    }
    EXPECT_EQ(g_tacops_ots_countdown, 0);
    EXPECT_EQ(queued_voices(), std::vector<std::string>{"DHV5.WAV"}) << start;
  }
  // Without a target point nothing counts or speaks.
  g_tacops_ots_state = 0;
  g_tacops_ots_countdown = -5;
  tacops_side_panel();
  EXPECT_EQ(g_tacops_ots_state, 0);
  EXPECT_TRUE(queued_voices().empty());
}

TEST_F(TacopsPanel, DaylightOnlyForASurfaceSeenCloser) {
  struct Case {
    uint8_t surface;
    int detail;
    int daylight;
  };
  const int detail = g_tacops_detail;
  g_view_region = mars_;
  for (const Case c : {Case{0, 2, 0}, Case{1, 0, 0}, Case{1, 1, 1}, Case{1, 2, 1}}) {
    mars_->surface_kind = c.surface;
    g_tacops_detail = c.detail;
    tacops_side_panel();
    EXPECT_EQ(g_tacops_daylight, c.daylight) << int(c.surface) << " " << c.detail;
  }
  g_tacops_detail = detail;
}

// One ship under the cursor: one line, item 1, in its radar colour, ZOOM TO first; race and
// caste beyond the tables read "---".
TEST_F(TacopsPanel, OneShipUnderTheCursorIsNamedWithItsOrderAndTarget) {
  auto* hq = static_cast<DynamicObject*>(earth_->objects);
  ASSERT_TRUE(object_is_dynamic(hq));
  ship_craft_->target = hq;
  ship_craft_->race = 200;
  ship_craft_->caste = 99;
  contact_at_cursor(ship_craft_);
  const std::vector<TacopsHoverLine> lines = tacops_hover_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].number, 1);
  const std::string& t = lines[0].text;
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t.substr(0, 2), "\x1b" "c");
  EXPECT_NE(t[2], 0);
  const std::string expected = "TACOPS_ZOOM_TO ---\t---\t" + std::string(object_plain_name(ship_craft_)) + "\t" +
                               object_order_name(ship_craft_) + "\t" + object_plain_name(hq) + "\t\tSHE:" +
                               std::to_string(ship_craft_->shield) + "\tHUL:" + std::to_string(ship_craft_->armour) +
                               "\tINT:" + std::to_string(ship_craft_->hull);
  EXPECT_EQ(t.substr(3), expected);
  // Targeting itself counts as no target.
  ship_craft_->target = ship_craft_;
  EXPECT_NE(tacops_hover_lines()[0].text.find("\t\t\tSHE:"), std::string::npos);
  ship_craft_->target = nullptr;
}

// Several items: ZOOM TO heads the list, then each in display-list order, all item 0; from the
// 26th contact on each is followed by the notice while more items remain.
TEST_F(TacopsPanel, PastTheTwentyFifthContactTheNoticeFollows) {
  std::vector<SpaceObject> statics(30);
  for (size_t i = 0; i < statics.size(); ++i) {
    statics[i].placement.m[0][3] = int32_t(i) * 10;
    statics[i].radius = 100;
    statics[i].region = earth_;
    contact_at_cursor(&statics[i]);
  }
  WaypointPlan* plans = waypoint_plans_get();
  ASSERT_NE(plans, nullptr);
  plans[1].action[2] = kWaypointTaskProceed;
  tacops_add_item(g_tacops_cursor_x, g_tacops_cursor_y, 1, 2, kTacopsItemWaypoint, 0, 0, 0);
  tacops_add_item(g_tacops_cursor_x + 1, g_tacops_cursor_y, 3, 0, kTacopsItemZone, 0, 0, 0);
  tacops_add_item(g_tacops_cursor_x, g_tacops_cursor_y + 1, 7, 0, kTacopsItemSurfaceObject, 0, 0, 50);
  const std::vector<TacopsHoverLine> lines = tacops_hover_lines();
  std::vector<std::string> texts;
  for (const TacopsHoverLine& l : lines) {
    EXPECT_EQ(l.number, 0) << l.text;
    texts.push_back(l.text.rfind("\x1b" "c", 0) == 0 ? l.text.substr(3) : l.text);
  }
  std::vector<std::string> expected = {"TACOPS_ZOOM_TO"};
  for (int i = 0; i < 30; ++i) {
    expected.push_back("\t\t" + std::string(object_name(&statics[size_t(i)])));
    if (i >= 25) expected.push_back("TACOPS_MORE_NOT_SHOWN");
  }
  expected.push_back(std::string("IC1\tWaypoint 3:\t") + waypoint_action_name(1, 2));
  expected.push_back("\t\tMISSION ZONE 3 ()");
  expected.push_back("\t\tCOMPOUND 7");
  EXPECT_EQ(texts, expected);
  waypoint_plans_reset();
}

// Drawn for the frame and gone in it: the chain, the current menu and the hold stay as they
// were; with a menu open, a button down or a drag under way there is no list.
TEST_F(TacopsPanel, TheHoverListComesAndGoesWithinTheFrame) {
  contact_at_cursor(ship_craft_);
  g_hold = 1;  // the palette's HOLD
  gl_clear(0);
  tacops_side_panel();
  const std::vector<uint8_t> with_list = picture();
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(g_menu_current, nullptr);
  EXPECT_EQ(g_hold, 1);
  int ink = 0;
  for (uint8_t c : band(with_list, 0, 590, 0, 400)) ink += c != 0;
  EXPECT_GT(ink, 200) << "the list's box is drawn";
  auto drawn = [&] {
    gl_clear(0);
    tacops_side_panel();
    int n = 0;
    for (uint8_t c : band(picture(), 0, 590, 0, 400)) n += c != 0;
    return n;
  };
  g_tacops_mouse_bits = 1;
  EXPECT_EQ(drawn(), 0) << "a button down";
  g_tacops_mouse_bits = 0;
  g_tacops_dragging = 1;
  EXPECT_EQ(drawn(), 0) << "a drag";
  g_tacops_dragging = 0;
  g_tacops_mouse_mode = kTacopsModeZoomClick;
  const int box = drawn();
  g_tacops_mouse_mode = kTacopsModeMap;
  g_tacops_flags |= kTacopsCamera;
  g_tacops_cursor_x = 100;
  g_tacops_cursor_y = g_screen_height - 131;
  g_tacops_items[0].x = 100;
  g_tacops_items[0].y = g_screen_height - 131;
  EXPECT_EQ(drawn(), 0) << "in the target camera window";
  g_tacops_flags &= ~kTacopsCamera;
  EXPECT_GT(drawn(), 200) << "the window closed";
  // The zoom-in box alone: its outline, no list.
  EXPECT_GT(box, 0);
  EXPECT_LT(box, 2 * (g_screen_width / 2 + g_screen_height / 2) + 8);
  g_hold = 0;
}

}  // namespace
