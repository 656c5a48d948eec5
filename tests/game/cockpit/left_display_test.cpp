/*
 * Checks what the left cockpit screen paints and which page, row and mount values it changes, by
 * running the drawing code against the in-memory screen. A test sets fields on a craft record,
 * makes that craft current where needed, calls draw() or a single page function, and then reads
 * g_screen_rows. Pixels are judged by counting a colour, by sampling single points, or by
 * comparing a box with the one reference() paints from expected text. Nearly all state is global,
 * so the LeftDisplay fixture saves the craft records it touches and resets the shared variables
 * around each test. LaunchList and TargetPage build on that fixture for the weapon list and the
 * target pages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "cockpit/left_display.h"
#include "gfx/effects.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "render/clipper.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "tests/game/world/transit_fixture.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"

namespace {

// The bridge's left screen.
constexpr int kLeftX0 = 442, kLeftX1 = 637, kLeftY0 = 326, kLeftY1 = 477;
// Its inset rectangle and centre.
constexpr int kInX0 = kLeftX0 + 2, kInX1 = kLeftX1 - 2, kInY0 = kLeftY0 + 2, kInY1 = kLeftY1 - 2;
// The divisions truncate. The inset runs from 444 to 635 and from 328 to 475, so the centre is
// 1079 / 2 = 539 and 803 / 2 = 401. Expected texts must use these same rounded values or they land
// a pixel off.
constexpr int kInCx = (kInX0 + kInX1) / 2, kInCy = (kInY0 + kInY1) / 2;

// Both corners are inclusive, and the box must lie on the screen because nothing here clips it.
int left_count(int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += g_screen_rows[y][x] == colour ? 1 : 0;
  return n;
}
int inset_count(int colour) { return left_count(colour, kInX0, kInY0, kInX1, kInY1); }

using Pixels = std::vector<uint8_t>;
// Copies row by row from the top left, inclusive at both ends. Two grabs compare equal only when
// their boxes have the same size, and reference() relies on this order when it writes the screen
// back.
Pixels grab(int x0, int y0, int x1, int y1) {
  Pixels p;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p.push_back(g_screen_rows[y][x]);
  return p;
}
// What a drawing leaves in the box on a cleared screen.
Pixels reference(int x0, int y0, int x1, int y1, const std::function<void()>& draw) {
  // The whole screen is kept because draw may paint anywhere. Putting it back lets a test call
  // this after its own drawing and still grab the real result. The clip window is not put back: it
  // stays as clip_reset() and draw leave it.
  const Pixels saved = grab(0, 0, g_screen_width - 1, g_screen_height - 1);
  gl_clear(0);
  clip_reset();
  draw();
  Pixels p = grab(x0, y0, x1, y1);
  // The single running index works only because these loops visit the pixels in the order grab()
  // pushed them.
  size_t k = 0;
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) g_screen_rows[y][x] = saved[k++];
  return p;
}

// The bytes of the own craft records these tests change, kept and put back.
struct CraftBytes {
  // A field that a test changes in one of the touched craft has to be listed here, in
  // craft_bytes() and in put_craft_bytes(); otherwise its value leaks into later tests. Of the
  // mounts only the first is kept, so tests that use others reset them themselves.
  int16_t craft_slot;
  uint8_t kinds[4], left_page, saved_left_page, left_column, left_row, launch_entries, armed, mount_names, object_flags;
  int32_t energy_pool;
  RegionRecord* region;
  WeaponMount mount;
};
// One craft of each kind. The position here is also the index into kept_, so the length must match
// that array and the loops to 4 in SetUp and TearDown.
constexpr int kTouchedCraft[] = {kCraftCapitalShip, kInterceptorFirst, kShuttleFirst, kAtvFirst};

// The values are listed in the order of the CraftBytes fields, so a new field must go in at the
// same place in both. A craft without mounts gets a default WeaponMount as a filler, which
// put_craft_bytes() then ignores.
CraftBytes craft_bytes(const CraftRecord& c) {
  return {c.craft_slot, {c.kind_capital_ship, c.kind_interceptor, c.kind_shuttle, c.kind_atv}, c.left_page,
          c.saved_left_page, c.left_column, c.left_row, c.launch_entries, c.armed, c.mount_names, c.object_flags,
          c.energy_pool, c.region, c.mounts ? c.mounts[0] : WeaponMount{}};
}
void put_craft_bytes(CraftRecord& c, const CraftBytes& b) {
  c.craft_slot = b.craft_slot;
  c.kind_capital_ship = b.kinds[0], c.kind_interceptor = b.kinds[1], c.kind_shuttle = b.kinds[2], c.kind_atv = b.kinds[3];
  c.left_page = b.left_page, c.saved_left_page = b.saved_left_page, c.left_column = b.left_column;
  c.left_row = b.left_row, c.launch_entries = b.launch_entries, c.armed = b.armed, c.mount_names = b.mount_names;
  c.object_flags = b.object_flags, c.energy_pool = b.energy_pool, c.region = b.region;
  if (c.mounts) c.mounts[0] = b.mount;
}

// The base fixture supplies the regions, the capital ship's craft record and the helper that
// creates other objects. This layer adds a cleared screen and known values for the globals these
// tests change.
class LeftDisplay : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    // The records are copied after the base set-up and put back before the base tear-down, so the
    // base fixture finds them as it left them.
    for (int i = 0; i < 4; ++i) kept_[i] = craft_bytes(g_craft[kTouchedCraft[i]]);
    gl_open();
    gl_clear(0);
    clip_reset();
    g_blink = g_slow_blink = 0;
    g_self_destruct_ms = 0;
    g_hud_hidden = 0;
    g_player_missile = nullptr;
    commlink_init();
    for (int32_t& n : g_craft_crew_counts) n = 0;
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) put_craft_bytes(g_craft[kTouchedCraft[i]], kept_[i]);
    g_view_state = kViewCockpit;
    g_player_missile = nullptr;
    g_self_destruct_ms = 0;
    for (int32_t& n : g_craft_crew_counts) n = 0;
    StarterRegions::TearDown();
  }
  // Draws the page of whatever g_current_craft points to, so a test that switches craft must set
  // that pointer first.
  static void draw() { left_mfd_draw(kLeftX0, kLeftX1, kLeftY0, kLeftY1); }
  // Interceptor 1 as the current craft, with power for its displays.
  CraftRecord* interceptor() {
    // Changes the shared record in place; TearDown undoes it. Each call also makes the interceptor
    // current, so a test that goes back to the capital ship has to set g_current_craft again.
    CraftRecord* c = &g_craft[kInterceptorFirst];
    c->craft_slot = kInterceptorFirst;
    c->kind_interceptor = 1;
    c->energy_pool = 0x7fffffff;
    c->region = earth_;
    g_current_craft = c;
    return c;
  }
  static ShipSystem& capital_system(int n) { return g_player_ship->systems[n]; }
  CraftBytes kept_[4] = {};
};

TEST_F(LeftDisplay, PageTableByCraftKind) {
  struct Case {
    bool capital;
    int page;
    int page_after, memory_after;
  };
  // Interceptor pages 4, 5 and 6 all turn into page 7 while the saved page keeps the number asked
  // for. Page 3 stays, as does page 4 on the capital ship. Out of range values such as 9 and -1
  // reset both bytes to 0 for either craft.
  const Case cases[] = {
      {false, 4, 7, 4}, {false, 5, 7, 5}, {false, 6, 7, 6}, {false, 3, 3, 3},  {true, 4, 4, 4},
      {true, 9, 0, 0},  {false, 9, 0, 0}, {true, -1, 0, 0}, {false, -1, 0, 0},
  };
  for (const Case& k : cases) {
    CraftRecord* c = k.capital ? ship_craft_ : interceptor();
    g_current_craft = c;
    // The page is an unsigned byte, so -1 is stored as 255. The checks below cast it back to a
    // signed byte so that the table can be written with plain negative numbers.
    c->left_page = static_cast<uint8_t>(k.page);
    c->saved_left_page = static_cast<uint8_t>(k.page);
    gl_clear(0);
    draw();
    EXPECT_EQ(static_cast<int8_t>(c->left_page), k.page_after) << k.page << " capital " << k.capital;
    EXPECT_EQ(static_cast<int8_t>(c->saved_left_page), k.memory_after) << k.page;
    if (k.page_after == 0 && k.page != 0) {
      // A rejected page must leave the inset blank: 192 by 148 pixels, all 28416 of them still
      // colour 0.
      EXPECT_EQ(inset_count(0), (kInX1 - kInX0 + 1) * (kInY1 - kInY0 + 1)) << "nothing drawn for " << k.page;
    }
  }
  // The interceptor's crew page shows the career page: its captions in colour 7.
  CraftRecord* c = interceptor();
  c->left_page = 4;
  gl_clear(0);
  draw();
  EXPECT_GT(inset_count(7), 0);
}

TEST_F(LeftDisplay, MalfunctionWithoutPowerAndSelfDestructTexts) {
  ship_craft_->left_page = kLeftPageFilter;
  ship_craft_->drive_available = 0;
  draw();
  // The comparison covers the outer frame and not just the inset, so a stray pixel in the
  // two-pixel border would also fail it.
  const Pixels malfunction = reference(kLeftX0, kLeftY0, kLeftX1, kLeftY1, [] {
    gl_fill_rect(kLeftX0, kLeftY0, kLeftX1, kLeftY1, 0, 1);
    drawfont_text(translate("MALFUNCTION"), (kLeftX0 + kLeftX1) / 2, (kLeftY0 + kLeftY1) / 2,
                  kDrawFontCentreX | kDrawFontCentreY, 1, 4);
  });
  EXPECT_EQ(grab(kLeftX0, kLeftY0, kLeftX1, kLeftY1), malfunction);
  // Power has to be back before the next part, or the malfunction text would be drawn again.
  ship_craft_->drive_available = 1;

  // Builds the expected two-line message: the upper text ends one pixel above the centre and the
  // lower one starts one pixel below it.
  auto texts = [](const char* above, int above_colour, const char* below, int below_colour) {
    return reference(kLeftX0, kLeftY0, kLeftX1, kLeftY1, [=] {
      gl_fill_rect(kLeftX0, kLeftY0, kLeftX1, kLeftY1, 0, 1);
      drawfont_text(translate(above), kInCx, kInCy - 1, kDrawFontCentreX | kDrawFontBottom, 1, above_colour);
      drawfont_text(translate(below), kInCx, kInCy + 1, kDrawFontCentreX, 1, below_colour);
    });
  };
  // The three times pin both borders. At 5000 ms the commit text still shows, one millisecond more
  // switches to the other pair of words, and by 7500 ms that pair has gone from colour 64 to 71.
  // The screen is not cleared between the draws, so each message must also wipe the one before it.
  g_self_destruct_ms = 5000;
  draw();
  EXPECT_EQ(grab(kLeftX0, kLeftY0, kLeftX1, kLeftY1), texts("HUD_DESTRUCT", 64, "HUD_COMMIT", 79));
  g_self_destruct_ms = 5001;
  draw();
  EXPECT_EQ(grab(kLeftX0, kLeftY0, kLeftX1, kLeftY1), texts("HUD_AUTO", 64, "HUD_DESTRUCT", 64));
  g_self_destruct_ms = 7500;
  draw();
  EXPECT_EQ(grab(kLeftX0, kLeftY0, kLeftX1, kLeftY1), texts("HUD_AUTO", 71, "HUD_DESTRUCT", 71));
}

TEST_F(LeftDisplay, EmdNoiseOverTheInset) {
  // The noise table is shared by the whole program, so it is copied out first and put back at the
  // end of the test.
  int16_t saved[kNoiseTableWords];
  std::memcpy(saved, g_noise_table, sizeof saved);
  // With every bit set, the noise must leave colour 15 in the inset wherever it is painted, so the
  // test does not depend on random contents.
  for (int16_t& w : g_noise_table) w = int16_t(0xffff);
  ship_craft_->left_page = static_cast<uint8_t>(-1);
  draw();
  EXPECT_EQ(inset_count(15), 0);
  ship_craft_->object_flags |= kObjectEmd;
  // Set again because the draw above has already reset the invalid page to 0.
  ship_craft_->left_page = static_cast<uint8_t>(-1);
  draw();
  EXPECT_GT(inset_count(15), 0);
  // Looks at the full height of the screen left of the frame, columns 0 to 441, where noise that
  // overran its rectangle would show.
  EXPECT_EQ(left_count(15, 0, 0, kLeftX0 - 1, g_screen_height - 1), 0) << "nothing outside";
  ship_craft_->object_flags &= ~kObjectEmd;
  std::memcpy(g_noise_table, saved, sizeof saved);
}

TEST_F(LeftDisplay, LampLabelsAreBoxedTextBitmaps) {
  // A label is an array of words: the first is the row count, followed by one 32-bit word a row
  // with the leftmost pixel in the top bit. The same pointer must come back for the same text.
  const uint32_t* nav = lamp_label("NAV");
  EXPECT_EQ(lamp_label("NAV"), nav) << "built once";
  EXPECT_NE(lamp_label("HULL"), nav);
  // Fatal on purpose, since the lines below read words 1 to 9.
  ASSERT_EQ(nav[0], 9u);
  EXPECT_EQ(nav[1], 0xffff8000u) << "top edge, 17 pixels";
  EXPECT_EQ(nav[9], 0xffff8000u);
  // Bits 31 and 15 are pixel columns 0 and 16, the two ends of the 17-pixel edge.
  for (int row = 2; row <= 8; ++row) EXPECT_EQ(nav[row] & 0x80008000u, 0x80008000u) << "sides";
  uint32_t inner = 0;
  // The mask covers columns 1 to 15, inside the box. The rows are merged because one row may well
  // be blank, while a label without any letter pixel would leave the result at zero.
  for (int row = 2; row <= 8; ++row) inner |= nav[row] & 0x7fff0000u;
  EXPECT_NE(inner, 0u) << "the letters";
}

// Each grid: one damaged system darkens its own lamp and no other.
TEST_F(LeftDisplay, LampGridsShowTheWorstCondition) {
  // Lamp positions are given in half-size units from the inset's corner and doubled to screen
  // pixels. The point (30, 56) is read at x = 2 * (222 + 30) = 504 and y = 2 * (164 + 56) = 440.
  auto lamp_pixel = [](int x, int y) { return g_screen_rows[2 * (kInY0 / 2 + y)][2 * (kInX0 / 2 + x)]; };
  // Capital ship: LAS (column 1, row 5) takes the worst of 24, 27, 49, 50; NAV (column 0,
  // row 1) is under repair.
  g_current_craft = ship_craft_;
  ship_craft_->left_page = kLeftPageStatus;
  capital_system(49).SetCondition(50);
  capital_system(2).SetStatus(kSystemUnderRepair);
  draw();
  // Colour 95 marks a damaged system, 1 one under repair and 64 a sound one.
  EXPECT_EQ(lamp_pixel(30, 56), 95);
  EXPECT_EQ(lamp_pixel(12, 16), 1);
  EXPECT_EQ(lamp_pixel(12, 6), 64) << "NRE";
  EXPECT_EQ(lamp_pixel(66, 56), 64) << "SP-2";

  struct Case {
    int view;
    int system;
    int column_x, row_y;  // the damaged lamp
    int other_x, other_y;  // a sound one
  };
  const Case cases[] = {
      {kViewCopilot, 13, 23, 36, 5, 0},   // HID: column 1, row 4 of the 15 lamps
      {kViewCockpit, 15, 53, 33, 2, 6},   // HULL: column 3, row 3 of the 16 lamps
      {kViewCockpit, 13, 36, 15, 53, 33}, // HID: column 2, row 1
  };
  CraftRecord* c = interceptor();
  c->left_page = kLeftPageStatus;
  InterceptorRecord& r = g_player_ship->interceptors[0];
  for (const Case& k : cases) {
    // Every system is made sound again first, so the damage of the previous case cannot light a
    // second lamp.
    for (ShipSystem& s : r.systems) s.SetCondition(100);
    r.systems[k.system].SetCondition(40);
    // The view chooses the lamp grid: 15 lamps in the copilot's seat, 16 in the cockpit. That is
    // why system 13 is looked for at two different places.
    g_view_state = k.view;
    gl_clear(0);
    draw();
    EXPECT_EQ(lamp_pixel(k.column_x, k.row_y), 95) << k.system;
    EXPECT_EQ(lamp_pixel(k.other_x, k.other_y), 64) << k.system;
  }
  // Shuttle: TRA (system 10) at column 3, row 1.
  CraftRecord* s = &g_craft[kShuttleFirst];
  s->craft_slot = kShuttleFirst;
  s->kind_shuttle = 1;
  s->energy_pool = 0x7fffffff;
  s->left_page = kLeftPageStatus;
  g_current_craft = s;
  g_player_ship->shuttles[0].systems[10].SetCondition(30);
  gl_clear(0);
  draw();
  EXPECT_EQ(lamp_pixel(54, 15), 95);
  EXPECT_EQ(lamp_pixel(3, 6), 64);
}

TEST_F(LeftDisplay, BarGaugeRamps) {
  struct Case {
    int percent, lit;
  };
  // Each of the 20 segments stands for five percent, rounded down: 4 lights none, 5 lights one and
  // 50 lights ten. Values outside 0 to 100 are held to an empty or a full bar.
  const Case cases[] = {{0, 0}, {4, 0}, {5, 1}, {50, 10}, {100, 20}, {130, 20}, {-20, 0}};
  for (int ramp = 0; ramp < 3; ++ramp)
    for (const Case& k : cases) {
      gl_clear(0);
      bar_gauge(100, 100, 5, k.percent, 1, 2, ramp);
      // Segments are two pixels apart and start two pixels right of the gauge's x, so the last is
      // at 102 + 38 = 140. The top and bottom rows are both checked to pin the height, which
      // counts the rows 100 to 105 inclusive.
      for (int i = 0; i < kBarSegments; ++i) {
        const int want = i < k.lit ? g_bar_ramps[ramp][i] : 64;
        EXPECT_EQ(g_screen_rows[100][102 + 2 * i], want) << ramp << " " << k.percent << " segment " << i;
        EXPECT_EQ(g_screen_rows[105][102 + 2 * i], want);
      }
    }
  const int red = 4, yellow = 14, green = 10;
  // These pin where the colours change. Ramp 0 goes from red through yellow to green as the value
  // rises, ramp 1 ends in red instead, and ramp 2 turns from yellow to green at segment 8.
  EXPECT_EQ(g_bar_ramps[0][4], red);
  EXPECT_EQ(g_bar_ramps[0][5], yellow);
  EXPECT_EQ(g_bar_ramps[0][15], green);
  EXPECT_EQ(g_bar_ramps[1][13], green);
  EXPECT_EQ(g_bar_ramps[1][18], red);
  EXPECT_EQ(g_bar_ramps[2][7], yellow);
  EXPECT_EQ(g_bar_ramps[2][8], green);
}

TEST_F(LeftDisplay, BarGaugeJitterOnlyForInterceptors) {
  g_current_craft = ship_craft_;
  // Jitter is detected through the random generator and not through pixels. With the same seed,
  // the next number after the gauge shows how many numbers the gauge has used.
  crt_srand(7);
  const int first = crt_rand();
  crt_srand(7);
  bar_gauge(100, 100, 5, 50, 0, 2, 0);
  EXPECT_EQ(crt_rand(), first) << "no draw for the capital ship";
  interceptor();
  g_player_ship->interceptors[0].systems[10].SetCondition(40);
  crt_srand(7);
  bar_gauge(100, 100, 5, 50, 0, 2, 0);
  crt_srand(7);
  // Skips the two numbers the damaged gauge is expected to take, so the one kept below is the
  // third in the sequence.
  crt_rand(), crt_rand();
  const int after_two = crt_rand();
  crt_srand(7);
  bar_gauge(100, 100, 5, 50, 0, 2, 0);
  EXPECT_EQ(crt_rand(), after_two) << "two draws when damaged";
}

// The rear seat's gauge page: the reactor's bar at half charge, the laser's empty, the pilot's
// fatigue; nothing in the other views.
TEST_F(LeftDisplay, InterceptorGaugePageInTheRearSeatOnly) {
  CraftRecord* c = interceptor();
  for (ShipSystem& s : g_player_ship->interceptors[0].systems) s.SetCondition(100);
  c->energy_pool = 0x4000;
  c->weapon_energy = 0;
  constexpr int x0 = 100, x1 = 320, y0 = 100, y1 = 170, h = 9;
  // Gauges are stacked nine rows apart, and the sample is taken one row below a gauge's top. Gauge
  // 1 is read at y = 111 and gauge 6 at y = 156; the columns follow the two-pixel step of
  // bar_gauge().
  auto segment = [&](int column_x, int gauge, int i) { return g_screen_rows[y0 + 1 + gauge * h + 1][column_x + 2 * (i + 1)]; };
  g_view_state = kViewCockpit;
  // A background other than 0 exposes any drawing, even in black. All 221 * 71 pixels must keep it
  // in the cockpit view.
  gl_clear(5);
  interceptor_status_page(x0, x1, y0, y1);
  EXPECT_EQ(left_count(5, x0, y0, x1, y1), (x1 - x0 + 1) * (y1 - y0 + 1));
  g_view_state = kViewCopilot;
  interceptor_status_page(x0, x1, y0, y1);
  for (int i = 0; i < kBarSegments; ++i) {
    EXPECT_EQ(segment(x0 + 50, 1, i), i < 10 ? g_bar_ramps[0][i] : 64) << "reactor " << i;
    EXPECT_EQ(segment(x0 + 50, 6, i), 64) << "laser " << i;
  }
  EXPECT_GT(left_count(111, x0, y0, x0 + 50, y1), 0) << "the captions";
}

TEST_F(LeftDisplay, OfficerListWrapsIntoThePilots) {
  g_view_state = kViewBridge;
  ship_craft_->left_page = kLeftPageCrew;
  struct Case {
    int list, row, list_after, row_after;
  };
  // List 0 has rows 0 to 8 and list 1 has rows 0 to 7. Stepping off either end of a list enters
  // the other one: row -1 of list 0 becomes row 7 of list 1, and row 8 of list 1 becomes row 0 of
  // list 0. A list number of -1 means the last row of the last list, and 2 the first row of the
  // first.
  const Case cases[] = {
      {0, -1, 1, 7}, {1, 8, 0, 0}, {1, -1, 0, 8}, {0, 9, 1, 0}, {-1, 3, 1, 7}, {2, 3, 0, 0}, {0, 4, 0, 4},
  };
  for (const Case& k : cases) {
    ship_craft_->left_column = static_cast<uint8_t>(k.list);
    ship_craft_->left_row = static_cast<uint8_t>(k.row);
    gl_clear(0);
    draw();
    EXPECT_EQ(ship_craft_->left_column, k.list_after) << k.list << "," << k.row;
    EXPECT_EQ(ship_craft_->left_row, k.row_after) << k.list << "," << k.row;
    // The second list has taller lines, 14 pixels against 12. For list 1, row 7, the box is looked
    // for at 328 + 19 + 7 * 14 = 445.
    const int spacing = k.list_after == 1 ? 14 : 12, top = kInY0 + 19 + k.row_after * spacing;
    EXPECT_EQ(g_screen_rows[top][kInX0 + 1], 7) << "the selection box";
  }
}

TEST_F(LeftDisplay, CrewLineOfAnEmptyPlaceDrawsNothing) {
  CrewMember* kept = g_player_ship->roster[3];
  g_player_ship->roster[3] = nullptr;
  // The last argument is the integrity. Either a missing crew member or an integrity of 0 must
  // suppress the whole line, so the full screen is counted both times.
  crew_state_line(3, "COMMS", 100, 100, 0, 100);
  EXPECT_EQ(left_count(0, 0, 0, g_screen_width - 1, g_screen_height - 1), g_screen_width * g_screen_height);
  g_player_ship->roster[3] = kept;
  crew_state_line(3, "COMMS", 100, 100, 0, 0);
  EXPECT_EQ(left_count(0, 0, 0, g_screen_width - 1, g_screen_height - 1), g_screen_width * g_screen_height)
      << "integrity 0";
  crew_state_line(3, "COMMS", 100, 100, 0, 100);
  // The colour may be either 15 or 8 here, so the two counts are added; what matters is that
  // something is drawn.
  EXPECT_GT(left_count(15, 100, 100, 200, 108) + left_count(8, 100, 100, 200, 108), 0);
}

TEST_F(LeftDisplay, CraftStatusRowsWrap) {
  g_view_state = kViewBridge;
  ship_craft_->left_page = kLeftPageCraft;
  // The argument is itself a format string whose %s takes the translated status word, so it must
  // hold exactly that one conversion.
  auto header = [](const char* text) {
    return reference(kInX0, kInY0, kInX1, kInY0 + 9, [=] {
      char s[64];
      std::snprintf(s, sizeof s, text, translate("HUD_STATUS"));
      drawfont_text(s, kInCx, kInY0 + 1, kDrawFontCentreX, 0, 4);
    });
  };
  // There are twelve rows, 0 to 11, for the craft carried. Row 12 wraps to the first interceptor
  // and -1, stored as 255, wraps to the last ATV. The header proves that the wrapped row is also
  // the one drawn.
  ship_craft_->left_row = 12;
  gl_clear(0);
  draw();
  EXPECT_EQ(ship_craft_->left_row, 0);
  EXPECT_EQ(grab(kInX0, kInY0, kInX1, kInY0 + 9), header("IC-1 %s:"));
  ship_craft_->left_row = static_cast<uint8_t>(-1);
  gl_clear(0);
  draw();
  EXPECT_EQ(ship_craft_->left_row, 11);
  EXPECT_EQ(grab(kInX0, kInY0, kInX1, kInY0 + 9), header("ATV-4 %s:"));
}

TEST_F(LeftDisplay, CraftStatusCodesAndColours) {
  PlayerShip& p = *g_player_ship;
  // Craft slots run through the kinds in order: 0 is the capital ship, 1 to 4 the interceptors, 5
  // to 8 the shuttles and 9 to 12 the ATVs. So shuttles[2] is checked as slot 7 and atvs[3] as
  // slot 12.
  p.interceptors[0].state = kCraftReady;
  g_craft_crew_counts[kInterceptorFirst] = 2;
  p.interceptors[1].state = kCraftReady;  // nobody aboard
  p.shuttles[2].state = kCraftDestroyed;
  p.atvs[3].state = 1;                    // no colour of its own
  p.atvs[0].state = kCraftStolen;
  struct Case {
    int slot, code, colour;
    const char* token;
  };
  // A ready craft with a crew count of 0 reads as unmanned, which is why slots 1 and 2 differ.
  // States without a text of their own, and slots outside the table such as 13 and -1, fall back
  // to the offline text in colour 4.
  const Case cases[] = {
      {0, kCraftDeployed, 15, "HUD_DEPLOYED"},        {1, kCraftReady, 10, "HUD_READY"},
      {2, kCraftUnmanned, 96, "HUD_UNMANNED"},        {7, kCraftDestroyed, 79, "HUD_DESTROYED"},
      {12, 1, 4, "HUD_OFFLINE"},                      {9, kCraftStolen, 4, "HUD_STOLEN"},
      {13, 0, 4, "HUD_OFFLINE"},                      {-1, 0, 4, "HUD_OFFLINE"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(craft_status(k.slot), k.code) << k.slot;
    EXPECT_EQ(craft_status_colour(k.slot), k.colour) << k.slot;
    EXPECT_STREQ(craft_status_text(k.slot), translate(k.token)) << k.slot;
  }
}

TEST_F(LeftDisplay, FilterMenuLightsAllAndNoneTogether) {
  ship_craft_->left_page = kLeftPageFilter;
  ship_craft_->radar_mode = kRadarModeOwnForces;
  ship_craft_->radar_filter = 0x20000;
  g_view_state = kViewBridge;
  draw();
  // Menu lines are 12 pixels apart, with text 8 pixels high, and a line counts as lit when its
  // strip holds any pixel of colour 111. Colour 68 marks an unlit one.
  auto lit = [](int k) { return left_count(111, kInX0, kInY0 + 20 + 12 * k, kInX1, kInY0 + 20 + 12 * k + 7) > 0; };
  auto unlit = [](int k) { return left_count(68, kInX0, kInY0 + 20 + 12 * k, kInX1, kInY0 + 20 + 12 * k + 7) > 0; };
  EXPECT_TRUE(unlit(0) && !lit(0));
  EXPECT_TRUE(lit(1));
  EXPECT_TRUE(lit(7) && lit(8)) << "ALL and NONE";
  EXPECT_TRUE(unlit(2) && unlit(6));
  // With no filter bits set, the two lines go dark together, just as they were lit together above.
  ship_craft_->radar_filter = 0;
  draw();
  EXPECT_FALSE(lit(7) || lit(8));
}

TEST_F(LeftDisplay, GameTimeAndCareerTimes) {
  char s[kGameTimeText];
  // The input is in minutes and the text is days, hours and minutes: 2880 + 180 + 4 = 3064 gives
  // 002:03:04.
  format_game_time(s, 2 * 1440 + 3 * 60 + 4);
  EXPECT_STREQ(s, "002:03:04");
  format_game_time(s, 0);
  EXPECT_STREQ(s, "000:00:00");
  // No step loaded: the theatre and the times show their dashes whatever the sequencer says.
  g_acm_state = 2;
  ship_craft_->left_page = kLeftPageCareer;
  draw();
  // Repeats the layout of the career page with its truncating divisions: x = 444 + 95 - 23 = 516
  // and y = 723 / 2 = 361. Below y, the theatre is at 16, the start at 24, the end at 32 and the
  // next step at 40.
  const int w = kInX1 - kInX0, x = kInX0 + w / 2 - w / 8, y = (kInY0 + kInY1 - 80) / 2;
  const Pixels dashes = reference(x, y + 24, kInX1, y + 31, [=] { drawfont_text("---:--:--", x, y + 24, 0, 0, 95); });
  EXPECT_EQ(grab(x, y + 24, kInX1, y + 31), dashes);
  // A loaded step in its second phase: the start shows 0, the end the time left, the next
  // step the step's own third time.
  AcmStep steps[1];
  steps[0].id = 5;
  steps[0].theatre_region = region_find("EARTHZ") ? region_find("EARTHZ")->index : 0;
  steps[0].minutes[2] = 1440 + 61;
  g_acm_steps = steps;
  g_acm_step_count = 1;
  ASSERT_TRUE(acm_set_step(0));
  // Ninety minutes from the ship's clock must show as 000:01:30. The third time of the step is
  // 1440 + 61 = 1501 minutes, hence 001:01:01 in the last line.
  g_acm_deadline = g_player_ship->Clock() + 90;
  draw();
  const Pixels times = reference(x, y + 16, kInX1, y + 47, [=] {
    drawfont_text(name_without_z(g_regions[steps[0].theatre_region].locale_name), x, y + 16, 0, 0, 95);
    drawfont_text("000:00:00", x, y + 24, 0, 0, 8);
    drawfont_text("000:01:30", x, y + 32, 0, 0, 79);
    drawfont_text("001:01:01", x, y + 40, 0, 0, 95);
  });
  EXPECT_EQ(grab(x, y + 16, kInX1, y + 47), times);
  // The step table is a local array, so the global pointer to it must be cleared before the
  // function returns.
  acm_set_step(-1);
  g_acm_steps = nullptr;
  g_acm_step_count = 0;
  g_acm_deadline = 0;
  g_acm_state = 0;
}

// ---- launch list ----

class LaunchList : public LeftDisplay {
 protected:
  // Fills the first interceptor's hardpoints from slot 0 and empties the rest, so no item of an
  // earlier call remains. The list may have at most kHardpoints items, as the copy does not check.
  // It changes only the slots, not the launch list built from them.
  void hardpoints(std::initializer_list<int> items) {
    uint16_t* h = g_player_ship->interceptors[0].hardpoints;
    for (int i = 0; i < kHardpoints; ++i) h[i] = kNoItem;
    int i = 0;
    for (int item : items) h[i++] = static_cast<uint16_t>(item);
  }
};

TEST_F(LaunchList, SameItemsMakeOneEntryAtTheLowestSlot) {
  interceptor();
  // Item 269 sits in slots 1, 3 and 4 and gives one entry with count 3 and first slot 1. Empty
  // slots are passed over, and the entries keep the order in which their items first appear.
  hardpoints({kNoItem, 269, 272, 269, 269, kNoItem, 275});
  launch_list_build(0);
  ASSERT_EQ(launch_list_size(), 3);
  EXPECT_EQ(g_launch_items[0], 269);
  EXPECT_EQ(g_launch_counts[0], 3);
  EXPECT_EQ(g_launch_first_slot[0], 1);
  EXPECT_EQ(g_launch_items[1], 272);
  EXPECT_EQ(g_launch_first_slot[1], 2);
  EXPECT_EQ(g_launch_items[2], 275);
  EXPECT_EQ(g_launch_first_slot[2], 6);
  // The end marker matters because entries of a longer earlier list can still lie behind it.
  EXPECT_EQ(g_launch_items[3], kLaunchListEnd);
  EXPECT_EQ(g_launch_counts[3], 0);
}

// An interceptor's launch page shows each weapon by its name after the family code: the whole
// name, MAULER ROCKET for the MAU MAULER ROCKET of the stores, where the capital ship's shows
// the code too.
TEST_F(LaunchList, AnInterceptorsPageShowsTheNameAfterItsFamilyCode) {
  CraftRecord* c = interceptor();
  hardpoints({270, 272});
  c->left_page = kLeftPageLaunch;
  draw();
  ASSERT_EQ(c->launch_entries, 2);
  // Guards the premise: if the stored name had no family code, the shortened text expected below
  // would prove nothing.
  ASSERT_STREQ(item_name(270), "MAU MAULER ROCKET");
  const int y = kInY0 + 1;
  const Pixels line = reference(kInX0, y, kInX1, y + 7, [=] {
    drawfont_text("1:", kInX0 + 1 + 14, y, kDrawFontRight, 0, 15);
    drawfont_text("1", kInX0 + 1 + 14, y, 0, 0, 2);
    drawfont_text("MAULER ROCKET", kInX0 + 1 + 32, y, 0, 0, 4);
  });
  EXPECT_EQ(grab(kInX0, y, kInX1, y + 7), line);
}

TEST_F(LaunchList, CyclingWrapsAndAnEmptyListResetsTheMount) {
  CraftRecord* c = interceptor();
  hardpoints({272, 269, 275, 277});
  launch_list_build(0);  // leaves slot 3 after the shorter list below
  // The list is now 269 at slot 0, 272 at slot 1 and 275 at slot 3, so cycling goes 0, 1, 3 and
  // back to 0. Nothing rebuilds the list here, so cycle_launch_item() has to do that itself; the
  // old list would have led to slot 2.
  hardpoints({269, 272, 269, 275});
  c->mounts[0].slot = kMountEmpty;
  c->armed = 0;
  cycle_launch_item();
  EXPECT_EQ(c->mounts[0].slot, 0);
  EXPECT_EQ(c->armed, 1);
  cycle_launch_item();
  EXPECT_EQ(c->mounts[0].slot, 1);
  cycle_launch_item();
  EXPECT_EQ(c->mounts[0].slot, 3);
  cycle_launch_item();
  EXPECT_EQ(c->mounts[0].slot, 0) << "back to the first";
  select_launch_item(275);
  EXPECT_EQ(c->mounts[0].slot, 3);
  hardpoints({});
  // A lock must not outlive the weapon it belonged to, so this checks that emptying the mount
  // clears the lock state as well.
  c->mounts[0].lock_state = 2;
  cycle_launch_item();
  EXPECT_EQ(c->mounts[0].slot, kMountEmpty);
  EXPECT_EQ(c->mounts[0].lock_state, 0);
}

TEST_F(LaunchList, SelectFallsBackToCycling) {
  CraftRecord* c = interceptor();
  hardpoints({269, 272});
  c->mounts[0].slot = 0;
  // Item 275 is not carried, so the call acts as one cycling step from slot 0 to slot 1.
  select_launch_item(275);
  EXPECT_EQ(c->mounts[0].slot, 1) << "the next item";
}

TEST_F(LaunchList, LockFilterKeepsTheLockedPair) {
  g_current_craft = ship_craft_;
  const uint16_t items[] = {269, 273, 272, 277, 273, 275};
  // Every launcher slot is emptied first, because items left from the set-up would add entries and
  // counts.
  for (int i = 0; i < kLauncherSlots; ++i) g_player_ship->SetLauncherSlot(static_cast<int16_t>(i), kNoItem);
  for (int i = 0; i < 6; ++i) g_player_ship->SetLauncherSlot(static_cast<int16_t>(i), items[i]);
  for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&ship_craft_->mounts[m]);
  EXPECT_EQ(launch_list_lock_filter(), 0);
  DynamicObject* target = theirs("STINGRAY", Vec3{0, 0, 100000});
  ship_craft_->hud_target = target;
  EXPECT_EQ(launch_list_lock_filter(), 0) << "no bay holds a lock";
  // The filter turns on only when an empty bay is locked on the very object that is the current
  // target. The steps around this one remove one condition at a time: no target, no lock, and a
  // bay that is already loaded.
  ship_craft_->mounts[2].locked_target = target;
  EXPECT_EQ(launch_list_lock_filter(), 1);
  ship_craft_->mounts[2].slot = 0;
  EXPECT_EQ(launch_list_lock_filter(), 0) << "the bay is loaded";
  ship_craft_->mounts[2].slot = kMountEmpty;
  // With the filter on, only 273 and 277 remain of the five different items. Item 273 is in slots
  // 1 and 4, so its count is 2.
  launch_list_build(launch_list_lock_filter());
  ASSERT_EQ(launch_list_size(), 2);
  EXPECT_EQ(g_launch_items[0], 273);
  EXPECT_EQ(g_launch_counts[0], 2);
  EXPECT_EQ(g_launch_items[1], 277);
  ship_craft_->mounts[2].locked_target = nullptr;
  ship_craft_->hud_target = nullptr;
}

TEST_F(LaunchList, NumberKeysPickTheLineTheyLabel) {
  g_current_craft = ship_craft_;
  for (int i = 0; i < kLauncherSlots; ++i) g_player_ship->SetLauncherSlot(static_cast<int16_t>(i), kNoItem);
  for (int i = 0; i < kMineSlots; ++i) g_player_ship->SetMineSlot(static_cast<int16_t>(i), kNoItem);
  g_player_ship->SetLauncherSlot(0, 269);
  g_player_ship->SetLauncherSlot(1, 272);
  g_player_ship->SetLauncherSlot(4, 275);
  g_player_ship->SetLauncherSlot(5, 277);
  for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&ship_craft_->mounts[m]);
  // Slots whose weapon is already in a bay are shown as bay lines after the free ones, not twice.
  // Two free slots and two loaded bays therefore make the four entries checked below.
  ship_craft_->mounts[3].slot = 4;  // bays hold 275 and 277
  ship_craft_->mounts[6].slot = 5;
  ship_craft_->mount_names = 1;
  ship_craft_->left_page = kLeftPageLaunch;
  draw();
  EXPECT_EQ(ship_craft_->launch_entries, 4);
  // The argument is the line counted from 0 and the result is a launcher slot, not a bay number.
  // Anything outside the lines shown gives -1.
  EXPECT_EQ(launch_slot_by_number(0), 0);
  EXPECT_EQ(launch_slot_by_number(1), 1);
  EXPECT_EQ(launch_slot_by_number(2), 4) << "the third line shows bay 3";
  EXPECT_EQ(launch_slot_by_number(3), 5) << "the fourth bay 6";
  EXPECT_EQ(launch_slot_by_number(4), -1);
  EXPECT_EQ(launch_slot_by_number(-1), -1);
  // The third line's key reads "3:" and its name is the item of bay 3's slot.
  const int y = kInY0 + 1 + 2 * 12;
  const Pixels line = reference(kInX0, y, kInX1, y + 7, [=] {
    drawfont_text("3:", kInX0 + 1 + 14, y, kDrawFontRight, 0, 15);
    drawfont_text(item_name(275), kInX0 + 1 + 32, y, 0, 0, 95);
  });
  EXPECT_EQ(grab(kInX0, y, kInX1, y + 7), line);
  ship_craft_->mount_names = 0;
  for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&ship_craft_->mounts[m]);
}

TEST_F(LaunchList, TenthKeyReadsZeroAndRowsStopAtTen) {
  g_current_craft = ship_craft_;
  for (int m = 0; m < kCapitalShipMounts; ++m) weapon_mount_reset(&ship_craft_->mounts[m]);
  std::vector<int> items;
  // Collects twelve different item codes that the launcher accepts. Each candidate is put into
  // slot 0 as a trial and then tested there, which is what the comma expression is for. They must
  // differ because equal items would merge into one line.
  for (int item = 0; item < kItemCodes && items.size() < 12; ++item)
    if (item_class_index(item) && !(g_player_ship->SetLauncherSlot(0, static_cast<uint16_t>(item)), capital_slot_selectable(0)))
      items.push_back(item);
  // Fatal because the next loop reads twelve elements.
  ASSERT_EQ(items.size(), 12u);
  for (int i = 0; i < 12; ++i) g_player_ship->SetLauncherSlot(static_cast<int16_t>(i), static_cast<uint16_t>(items[i]));
  for (int i = 0; i < kMineSlots; ++i) g_player_ship->SetMineSlot(static_cast<int16_t>(i), kNoItem);
  ship_craft_->left_page = kLeftPageLaunch;
  draw();
  EXPECT_EQ(ship_craft_->launch_entries, 10);
  const int y = kInY0 + 1 + 9 * 12;
  // Only the key's strip is compared, because the name beside it depends on which codes the search
  // found.
  const Pixels key = reference(kInX0, y, kInX0 + 15, y + 7, [=] {
    drawfont_text("0:", kInX0 + 1 + 14, y, kDrawFontRight, 0, 15);
  });
  EXPECT_EQ(grab(kInX0, y, kInX0 + 15, y + 7), key);
}

TEST_F(LaunchList, EmptyPageAndVehicleReload) {
  CraftRecord* c = interceptor();
  hardpoints({});
  c->left_page = kLeftPageLaunch;
  draw();
  EXPECT_EQ(c->launch_entries, 0);
  const Pixels empty = reference(kInX0, kInY0, kInX1, kInY1, [] {
    drawfont_text(translate("HUD_SLOTS_EMPTY1"), kInCx, kInCy - 1, kDrawFontCentreX | kDrawFontBottom, 1, 4);
    drawfont_text(translate("HUD_SLOTS_EMPTY2"), kInCx, kInCy + 1, kDrawFontCentreX, 1, 4);
  });
  EXPECT_EQ(grab(kInX0, kInY0, kInX1, kInY1), empty);

  CraftRecord* v = &g_craft[kAtvFirst];
  v->craft_slot = kAtvFirst;
  v->kind_atv = 1;
  g_current_craft = v;
  AtvRecord& atv = g_player_ship->atvs[0];
  for (uint16_t& s : atv.weapon_slots) s = kNoItem;
  // Three of item 283 in the hold and no hardpoint loaded: cycling moves them to slots 0, 1 and 2,
  // leaves slot 3 empty and the hold at 0, and then selects slot 0.
  atv.cargo[283] = 3;
  v->mounts[0].slot = kMountEmpty;
  cycle_launch_item();
  EXPECT_EQ(atv.weapon_slots[0], 283);
  EXPECT_EQ(atv.weapon_slots[2], 283);
  EXPECT_EQ(atv.weapon_slots[3], kNoItem);
  EXPECT_EQ(atv.cargo[283], 0);
  EXPECT_EQ(v->mounts[0].slot, 0);
  // With weapons on the hardpoints, cycling must leave the hold alone, so the count stays at 5.
  atv.weapon_slots[0] = 269;
  atv.cargo[283] = 5;
  cycle_launch_item();
  EXPECT_EQ(atv.cargo[283], 5) << "only when every hardpoint is empty";
}

// ---- target view ----

class TargetPage : public LeftDisplay {
 protected:
  // The target starts at the origin and with whatever scan progress it was created with. Each test
  // therefore calls scan() first, because the scan decides which page appears.
  void SetUp() override {
    LeftDisplay::SetUp();
    target_ = theirs("STINGRAY", Vec3{0, 0, 0});
    ship_craft_->hud_target = target_;
    ship_craft_->left_page = kLeftPageTarget;
  }
  void TearDown() override {
    // The ship's pointers to the target are cleared before the base fixture takes the world down,
    // so none is left pointing at an object that has gone.
    ship_craft_->hud_target = nullptr;
    ship_craft_->tow = nullptr;
    LeftDisplay::TearDown();
  }
  // Rounds up so that a percentage read back with truncation is not one short. For 98 the exact
  // value is 8220834.86; storing 8220835 reads as 98, while 8220834 would read as 97.
  void scan(int percent) { target_->scan_progress = static_cast<int32_t>((int64_t{0x7fffff} * percent + 99) / 100); }
  DynamicObject* target_ = nullptr;
};

TEST_F(TargetPage, ScanBarUntilNinetyNinePercent) {
  scan(98);
  ASSERT_EQ(object_scan_percent(target_), 98);
  draw();
  EXPECT_GT(inset_count(105), 0);
  EXPECT_GT(inset_count(111), 0);
  // The bar's full width is 191 - 8 = 183 pixels, so 98 percent gives 17934 / 100 = 179. The pixel
  // at that offset must still be lit and the one two further on must not.
  const int w = (kInX1 - kInX0 - 8) * 98 / 100;
  EXPECT_EQ(g_screen_rows[kInCy + 5][kInX0 + 4 + w], 105);
  EXPECT_NE(g_screen_rows[kInCy + 5][kInX0 + 4 + w + 2], 105);
  scan(99);
  gl_clear(0);
  draw();
  EXPECT_EQ(inset_count(105), 0);
  EXPECT_GT(left_count(0, kInX0, kInY0, kInX1, kInY1), 0);
}

TEST_F(TargetPage, PictureStaysInsideThePageAndLeavesTheProjection) {
  scan(100);
  target_->position = vec_add(ship_craft_->position, Vec3{0, 50000, 0});
  object_place_facing(target_, target_->position, ship_craft_->position);
  // Odd values on purpose: the picture needs a projection of its own, and the byte comparison
  // afterwards shows that the caller's has been put back. The clip window is checked the same way.
  g_view_window = ViewWindow{240, 320, 320, 240};
  const ViewWindow before = g_view_window;
  ClipWindow clip_before;
  clip_reset();
  clip_save(&clip_before);
  constexpr int kBackground = 37;
  gl_clear(kBackground);
  // Called directly so that only the page itself paints, which lets the count below treat any
  // changed pixel outside the inset as an error. The last argument is 0 for the picture and 1 for
  // the cargo manifest.
  left_mfd_target_page(kInX0, kInX1, kInY0, kInY1, 0);
  EXPECT_EQ(std::memcmp(&before, &g_view_window, sizeof before), 0);
  ClipWindow clip_after;
  clip_save(&clip_after);
  EXPECT_EQ(std::memcmp(&clip_before, &clip_after, sizeof clip_before), 0);
  // The model's faces (whatever their shades here) and the name over it, all inside the page.
  int inside = 0, outside = 0;
  for (int y = 0; y < g_screen_height; ++y)
    for (int x = 0; x < g_screen_width; ++x) {
      const bool in = x >= kInX0 && x <= kInX1 && y >= kInY0 && y <= kInY1;
      (in ? inside : outside) += g_screen_rows[y][x] != kBackground ? 1 : 0;
    }
  EXPECT_GT(inside, 2000) << "the model fills much of the page";
  EXPECT_EQ(outside, 0);
  // No model: the page says so.
  Mesh* model = target_->model;
  target_->model = nullptr;
  gl_clear(0);
  left_mfd_target_page(kInX0, kInX1, kInY0, kInY1, 0);
  // The mesh is only borrowed out of the object, so it goes back before anything else can use the
  // target.
  target_->model = model;
  const Pixels none = reference(kInX0, kInY0, kInX1, kInY1, [] {
    drawfont_text(translate("HUD_NO_TARGET"), kInCx, kInCy, kDrawFontCentreX | kDrawFontCentreY, 1, 4);
  });
  EXPECT_EQ(grab(kInX0, kInY0, kInX1, kInY1), none);
}

TEST_F(TargetPage, CargoManifestPages) {
  scan(100);
  ship_craft_->left_page = kLeftPageCargo;
  auto header = [](int page, int pages) {
    return reference(kInX0 + 30, kInY0 + 4, kInX1, kInY0 + 11, [=] {
      char s[64];
      std::snprintf(s, sizeof s, "%s %d/%d", translate("HUD_CARGO_MANIFEST"), page, pages);
      drawfont_text(s, kInX0 + 30, kInY0 + 4, 0, 0, 15);
    });
  };
  auto shown = [] { return grab(kInX0 + 30, kInY0 + 4, kInX1, kInY0 + 11); };
  // Replaces the target's cargo array, freeing the previous one, and keeps pointer and count in
  // step. Entry i holds item 100 + i with count i + 1. The final load(0) leaves the target without
  // an array.
  auto load = [&](int n) {
    delete[] target_->cargo;
    target_->cargo = n ? new CargoEntry[n] : nullptr;
    target_->cargo_count = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) target_->cargo[i] = CargoEntry{static_cast<int16_t>(100 + i), static_cast<int16_t>(i + 1)};
  };
  // The row byte serves as the page number here, counted from 0. With no cargo it must drop to 0
  // and the header reads 0/0.
  ship_craft_->left_row = 3;
  load(0);
  draw();
  EXPECT_EQ(shown(), header(0, 0));
  EXPECT_EQ(ship_craft_->left_row, 0);
  load(1);
  ship_craft_->left_row = static_cast<uint8_t>(-2);
  draw();
  EXPECT_EQ(shown(), header(1, 1));
  // rows a page: (147 - 15) / 9 = 14; 30 items make 3 pages, the page byte stops at the last.
  load(30);
  // Page 9 of three is held to the last one, index 2, where the header shows 3/3.
  ship_craft_->left_row = 9;
  draw();
  EXPECT_EQ(shown(), header(3, 3));
  EXPECT_EQ(ship_craft_->left_row, 2);
  // The last page lists ranks 29 and 30: counts 29 and 30.
  const int y = kInY0 + 4 + 11;
  const Pixels first = reference(kInX0, y, kInX0 + 30, y + 7, [=] {
    drawfont_text("29: ", kInX0 + 30, y, kDrawFontRight, 0, 15);
  });
  EXPECT_EQ(grab(kInX0, y, kInX0 + 30, y + 7), first);
  // A page too short for a row still lists one a page.
  gl_clear(0);
  ship_craft_->left_row = 4;
  // A height of 20 leaves (20 - 15) / 9 = 0 rows, which must be raised to 1. That gives 30 pages,
  // so page 4 is valid and stays.
  left_mfd_target_page(kInX0, kInX1, kInY0, kInY0 + 20, 1);
  EXPECT_EQ(ship_craft_->left_row, 4) << "30 pages of one row";
  load(0);
}

TEST_F(TargetPage, CaptureSightByTowState) {
  // The sight's part of the page, clear of the texts at the top and bottom and of the shield
  // and armour ramps at the sides.
  auto sight = [](int colour) { return left_count(colour, kInX0 + 12, kInY0 + 15, kInX1 - 12, kInY1 - 10); };
  scan(100);
  target_->position = vec_add(ship_craft_->position, Vec3{0, 50000, 0});
  // The ship holds the target in tow, but the target does not yet name who tows it. The sight
  // follows that second pointer: the box when it is null, the cross when it names another object,
  // and the box again when it names this ship.
  ship_craft_->tow = target_;
  target_->towed_by = nullptr;
  draw();
  EXPECT_GT(sight(11), 0) << "the box";
  EXPECT_EQ(sight(79), 0);
  EXPECT_GT(sight(3), 0) << "the brackets";
  DynamicObject* other = theirs("STINGRAY", Vec3{0, 0, 100000});
  target_->towed_by = other;
  gl_clear(0);
  draw();
  EXPECT_GT(sight(79), 0) << "the cross";
  target_->towed_by = ship_craft_;
  gl_clear(0);
  draw();
  EXPECT_EQ(sight(79), 0);
  EXPECT_GT(sight(11), 0) << "captured";
  target_->towed_by = nullptr;
}

}  // namespace
