// The names of the AI codes, and the debug overlays of the flight view drawn into a cleared
// frame buffer: an object's AI block (with its leader's and its navigation object's), the
// class panel and the colour tables.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "gfx/framebuffer.h"
#include "gfx/hudfont.h"
#include "gfx/palette.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

// ---- the names ----

TEST(AiCodeNames, EveryCodeHasItsNameAndAnyOtherReadsUnknown) {
  // The same object serves the three loops below. Each loop sets just the field that its name
  // function is tested on.
  DynamicObject o;
  const char* const orders[] = {
      nullptr,  // 0: by the object's fields (next test)
      "STRIKE", "CAPTURE", "ESCORT", "SAD", "SEAD", "CAP", "PATROL", "LAY", "SWEEP", "SAR", "RECOVER", "HOLD",
      "FLYTO", "JUMP", "STANDARD ORBIT", "ENTER ATMOSPHERE", "OTS TARGET LOCK",
      "UNKNOWN",  // 18 has no order
      "GET DRONE", "GET TEAM", "GET ATV", "DEPLOY CARGO", "DEPLOY DRONE", "DEPLOY TEAM", "DEPLOY ATV", "LEAVE",
      "TOW", "NONE", "BAIL OUT", "UNKNOWN", "UNKNOWN"};
  // The loop starts at 1 because order 0 has no fixed name and its slot in the table is a null
  // pointer. It runs two codes past BAIL OUT (29), so 30 and 31 check the first values beyond the
  // named ones.
  for (int code = 1; code < 32; ++code) {
    o.order = static_cast<uint8_t>(code);
    EXPECT_STREQ(object_order_name(&o), orders[code]) << code;
  }
  // A code far outside the table must still give a name, so a lookup that trusts the byte as an
  // index would fail here.
  o.order = 255;
  EXPECT_STREQ(object_order_name(&o), "UNKNOWN");

  const char* const actions[] = {"DRIFT",          "BREAK",          "COLLIDE",       "ENTER ORBIT",    "ORBIT",
                                 "ESCORT",         "WAYFOLLOW",      "PURSUE",        "TARGET SEARCH",  "LEAVE PLANET",
                                 "DEPLOY TEAM",    "LEVEL OUT",      "BEAM UP",       "BEAM DOWN",      "HALT",
                                 "LAND",           "WAIT",           "TAKEOFF",       "WALK AHEAD",     "WALK PAUSE",
                                 "WALK TURN LEFT", "WALK TURN RIGHT", "WALK REV BACK", "WALK REV LEFT", "WALK REV RIGHT",
                                 "LANDING OPS",    "UNKNOWN"};
  // Codes 0 to 25 have names. 26 is the first one past LANDING OPS and must already read UNKNOWN.
  for (int code = 0; code < 27; ++code) {
    o.action = static_cast<uint8_t>(code);
    EXPECT_STREQ(object_action_name(&o), actions[code]) << code;
  }
  o.action = 255;
  EXPECT_STREQ(object_action_name(&o), "UNKNOWN");

  // Padded to 13 characters; AVOID COLLISION keeps its 15.
  const char* const maneuvers[] = {"NONE         ", "FOLLOW       ", "YAW CORRECT  ", "PITCH CORRECT",
                                   "ROLL ALIGN   ", "PITCH ALIGN  ", "ROLL LEVEL   ", "FIXED ORBIT  ",
                                   "YAW ALIGN    ", "AVOID COLLISION", "UNKNOWN      ", "UNKNOWN      "};
  // Here the fallback is padded as well: codes 10 and 11 expect UNKNOWN followed by six blanks, 13
  // characters like the short names.
  for (int code = 0; code < 12; ++code) {
    o.maneuver = static_cast<uint8_t>(code);
    EXPECT_STREQ(object_maneuver_name(&o), maneuvers[code]) << code;
  }
  o.maneuver = 255;
  EXPECT_STREQ(object_maneuver_name(&o), "UNKNOWN      ");
}

// The rows pin down the choice: when home_base and owner are the same pointer, both null included,
// the name is RTB whatever order_param holds. When they differ, a nonzero order_param gives SUPPLY
// and zero gives DOCK. So 0x29 still reads RTB for the launcher, while 0x10 for another base reads
// SUPPLY.
TEST(AiCodeNames, OrderZeroReadsByTheDockTargetAndTheOrderParameter) {
  SpaceObject carrier, station;
  struct Row {
    const char* what;
    SpaceObject* home_base;
    SpaceObject* owner;
    int32_t order_param;
    const char* name;
  } rows[] = {
      {"home to its launcher", &carrier, &carrier, 0, "RTB"},
      {"home to its launcher for supplies", &carrier, &carrier, 0x29, "RTB"},
      {"neither home nor launcher", nullptr, nullptr, 0, "RTB"},
      {"to another base", &station, &carrier, 0, "DOCK"},
      {"to another base for supplies", &station, &carrier, 0x10, "SUPPLY"},
      {"to a base, launched by none", &station, nullptr, 0, "DOCK"},
      {"home unknown, launched by a carrier", nullptr, &carrier, 1, "SUPPLY"},
  };
  for (const Row& r : rows) {
    DynamicObject o;
    o.order = kOrderReturnToBase;
    o.home_base = r.home_base;
    o.owner = static_cast<DynamicObject*>(r.owner);
    o.order_param = r.order_param;
    EXPECT_STREQ(object_order_name(&o), r.name) << r.what;
  }
}

// ---- the overlays ----

constexpr int kFont = 2;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// A text line of the overlay: where it starts, its colour and its text.
struct Line {
  // The row is a pixel row of the frame buffer, not a text line number; draw_ai_debug takes line
  // numbers, which state_lines converts.
  int x, row, colour;
  std::string text;
};

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf. The result holds at most 511 characters; anything longer is cut by vsnprintf.
__attribute__((format(printf, 1, 2))) std::string format(const char* f, ...) {
  char text[512];
  va_list args;
  va_start(args, f);
  std::vsnprintf(text, sizeof text, f, args);
  va_end(args);
  return text;
}

// Tests build objects through the helpers, draw an overlay, then compare the frame buffer with one
// made from a list of expected lines. The fixture owns the objects, models and strings, so the raw
// pointers between them hold until the test is over. The globals that the overlay reads are saved
// in SetUp and put back in TearDown.
class AiOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    // The comparison covers the whole buffer, so a pixel left from an earlier test would count as
    // drawn.
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    clip_reset();
    view_region_ = g_view_region;
    current_craft_ = g_current_craft;
    steer_angle_ = g_ai_steer_angle;
    regions_ = g_regions;
    region_count_ = g_region_count;
    // With neither a view region nor a current craft the block is drawn as in space, which is what
    // state_lines expects. Tests that want a surface set these globals themselves.
    g_view_region = nullptr;
    g_current_craft = nullptr;
    g_ai_steer_angle = 0;
    space_.locale_name = "DEEP";
    // A nonzero surface_kind makes the altitude appear in place of the jump timer; space_ keeps
    // the zero it was initialised with.
    surface_.surface_kind = 7;
    surface_.locale_name = "GROUND";
  }
  void TearDown() override {
    g_view_region = view_region_;
    g_current_craft = current_craft_;
    g_ai_steer_angle = steer_angle_;
    // One test points g_regions at an array on its own stack, so the old pointer and count have to
    // come back before another test reads them.
    g_regions = regions_;
    g_region_count = region_count_;
    clip_reset();
    gl_close();
  }

  Mesh* model(const std::string& name) {
    // The mesh keeps a bare pointer to the characters. Each string has its own allocation, because
    // a short string stored directly in the vector could move its characters when the vector
    // grows.
    names_.push_back(std::make_unique<std::string>(name));
    models_.push_back(std::make_unique<Mesh>());
    models_.back()->name = names_.back()->data();
    return models_.back().get();
  }
  // A dynamic object of the model, alive in the region of space, without a class.
  DynamicObject* dynamic(const std::string& model_name, int32_t radius = 100) {
    // Separate allocation keeps the address fixed while more objects are added; tests hold several
    // of these pointers at once and link them to each other.
    objects_.push_back(std::make_unique<DynamicObject>());
    DynamicObject* o = objects_.back().get();
    o->flags = kObjectFlagBase | kObjectFlagDynamic;
    o->model = model(model_name);
    o->radius = radius;
    o->state = kObjectAlive;
    o->region = &space_;
    return o;
  }
  SpaceObject* still(const std::string& model_name, int32_t radius) {
    statics_.push_back(std::make_unique<SpaceObject>());
    SpaceObject* s = statics_.back().get();
    // Without the dynamic flag the object has no AI state to show, and draw_ai_debug gives it the
    // short form with "instance of" and the radius.
    s->flags = kObjectFlagBase;
    s->model = model(model_name);
    s->radius = radius;
    s->state = kObjectAlive;
    s->region = &space_;
    return s;
  }
  // The returned characters can be written to and live as long as the fixture, so they can be hung
  // on an object's script_text.
  char* text(const std::string& t) {
    names_.push_back(std::make_unique<std::string>(t));
    return names_.back()->data();
  }

  static std::vector<uint8_t> frame() { return std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kFrameBufferBytes); }
  // The frame the lines alone make, drawn in order into a cleared buffer.
  static std::vector<uint8_t> frame_of(const std::vector<Line>& lines) {
    // The expected lines are drawn into the same global buffer, so the frame under test is set
    // aside first and copied back at the end. That lets a test call shows without losing what it
    // drew.
    const std::vector<uint8_t> drawn = frame();
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    // Both sides use the game's own font, so the comparison tests text, place and colour, not the
    // shapes of the letters. Where lines overlap, the list order decides which one is on top.
    for (const Line& l : lines) drawfont_text(l.text.c_str(), l.x, l.row, 0, kFont, l.colour);
    std::vector<uint8_t> expected = frame();
    std::memcpy(g_frame_buffer, drawn.data(), drawn.size());
    return expected;
  }
  // The frame holds exactly the lines (over columns first..last); the first pixel that differs
  // is named.
  static ::testing::AssertionResult shows(const std::vector<Line>& lines, int first = 0, int last = kScreenWidth - 1) {
    const std::vector<uint8_t> drawn = frame(), expected = frame_of(lines);
    // The index runs over the whole buffer, including the bytes after the picture; a difference
    // there is reported with a y of kScreenHeight or more.
    for (size_t i = 0; i < drawn.size(); ++i) {
      const int x = static_cast<int>(i % kScreenWidth), y = static_cast<int>(i / kScreenWidth);
      // Columns outside first..last are skipped, which lets a test leave the class panel out of
      // its expected lines.
      if (x < first || x > last || drawn[i] == expected[i]) continue;
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(drawn[i]) << ", not "
                                           << int(expected[i]);
    }
    return ::testing::AssertionSuccess();
  }

  // The two lines of a block's state for the fields the test gives, in space.
  static std::vector<Line> state_lines(DynamicObject* o, int line, const char* caption) {
    return {{0, 2 * (line + 2), kYellow, caption},
            {0, 2 * (line + 10), kWhite,
             format("%s(%s)id:%d,way:%d,state:%s,%s,%s,RANGE: %d,SA:%d", object_name(o), o->model->name, object_id(o),
                    o->waypoint_value, object_order_name(o), object_action_name(o), object_maneuver_name(o),
                    o->steer_distance, g_ai_steer_angle)},
            {0, 2 * (line + 16), kWhite, "speed: 0,TURN 0,JUMP 0,JINK 0"}};
  }

  RegionRecord space_{}, surface_{};
  std::vector<std::unique_ptr<std::string>> names_;
  std::vector<std::unique_ptr<Mesh>> models_;
  std::vector<std::unique_ptr<DynamicObject>> objects_;
  std::vector<std::unique_ptr<SpaceObject>> statics_;
  RegionRecord* view_region_ = nullptr;
  CraftRecord* current_craft_ = nullptr;
  int32_t steer_angle_ = 0;
  RegionRecord* regions_ = nullptr;
  int region_count_ = 0;
};

TEST_F(AiOverlay, AnObjectWithoutAiShowsItsNameModelAndRadius) {
  SpaceObject* gate = still("GATE.3DC", 4096);
  draw_ai_debug(gate, 9, "SHIP");
  EXPECT_TRUE(shows({{0, 22, kYellow, "SHIP"},
                     {0, 38, kWhite, format("%s (instance of GATE.3DC), radius 4096", object_name(gate))}}));

  // The buffer is cleared between the two draws, or the first block would still be there when an
  // empty frame is expected.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  draw_ai_debug(nullptr, 9, "SHIP");
  EXPECT_TRUE(shows({})) << "no object, no block";
}

TEST_F(AiOverlay, TheBlockShowsTheStateInSpaceAndTheAltitudeOnASurface) {
  DynamicObject* o = dynamic("SCOUT.3DC", 250);
  object_set_ids(o, 0, 4321);
  o->order = kOrderPatrol;
  o->action = kActionCollide;
  o->maneuver = kManeuverAvoidCollision;
  o->waypoint_value = 3;
  o->steer_distance = 123456;
  // The steer angle shown as SA comes from this global and not from the object, so every block
  // drawn in one call shows the same value.
  g_ai_steer_angle = -1500;
  o->velocity = Vec3{3000, -4000, 12000};  // length 13000
  object_turn(o) = -75;
  o->jump_timer = 2500;
  o->jink_steps = 4;
  o->position = Vec3{5, 6, 9000};  // 1000 over the ground
  const std::string state = format("%s(SCOUT.3DC)id:4321,way:3,state:PATROL,COLLIDE,AVOID COLLISION,RANGE: 123456,SA:-1500",
                                   object_name(o));

  CraftRecord craft;
  // The view region decides between JUMP and ALT when it is set; otherwise the current craft's
  // region does, and with neither the block reads as in space. The object's own region stays
  // space_ in all rows, so it has no say.
  struct Row {
    const char* what;
    RegionRecord* view_region;
    RegionRecord* craft_region;  // null: no current craft
    const char* motion;
  } rows[] = {
      {"in space", nullptr, &space_, "speed: 13000,TURN -75,JUMP 2500,JINK 4"},
      {"without a craft", nullptr, nullptr, "speed: 13000,TURN -75,JUMP 2500,JINK 4"},
      {"the craft on a surface", nullptr, &surface_, "speed: 13000,TURN -75,ALT: 1000,JINK 4"},
      {"a remote view of a surface", &surface_, &space_, "speed: 13000,TURN -75,ALT: 1000,JINK 4"},
      {"a remote view of space", &space_, &surface_, "speed: 13000,TURN -75,JUMP 2500,JINK 4"},
  };
  for (const Row& r : rows) {
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    g_view_region = r.view_region;
    craft.region = r.craft_region;
    g_current_craft = r.craft_region ? &craft : nullptr;
    draw_ai_debug(o, 9, "SHIP");
    // Nothing but the caption, the state, the motion and the size: no class panel, leader or
    // target block.
    EXPECT_TRUE(shows({{0, 22, kYellow, "SHIP"}, {0, 38, kWhite, state}, {0, 50, kWhite, r.motion},
                       {0, 62, kWhite, "SIZE: 250"}}))
        << r.what;
  }
  // The craft is a local of this test, so the global lets go of it before it is destroyed.
  g_current_craft = nullptr;
}

TEST_F(AiOverlay, TheLinesThatApplyFollowInTheirOrderAndEightTrackedObjectsTakeTwoLines) {
  RegionRecord regions[2]{};
  // The route destination set below is 1, and the text "Navigating to" takes the locale name of
  // this region.
  regions[1].index = 1;
  regions[1].locale_name = "FAR SIDE";
  g_regions = regions;
  g_region_count = 2;

  DynamicObject* o = dynamic("HAULER.3DC", 700);
  SpaceObject* planet = still("PLANET.3DC", 9000);
  object_set_position(planet, 30000, 0, 40000);  // 50000 away
  o->ai_reference = planet;
  DynamicObject* carrier = dynamic("CARRIER.3DC");
  o->owner = carrier;
  o->script_text[kScriptPortrait] = text("PILOT7.PCX");
  DynamicObject* rock = dynamic("ROCK.3DC");
  o->touched = rock;
  o->route_destination = 1;
  SpaceObject* gate = still("GATE.3DC", 4096);
  o->nav_object = gate;  // the route's jump point, found already
  DynamicObject* tracked[10] = {};
  // Slots 2 and 7 stay null. Empty slots are passed over and do not count toward the six names of
  // a line, so the first line holds T0, T1, T3, T4, T5 and T6 and the second T8 and T9.
  for (int k = 0; k < 10; ++k)
    if (k != 2 && k != 7) tracked[k] = dynamic("T" + std::to_string(k) + ".3DC");
  o->proximity = tracked;
  o->proximity_length = 10;
  ClassRecord cls{};
  cls.turret_count = 3;
  o->object_class = &cls;
  // The middle turret is given no target. It adds no name, yet the number in brackets is still the
  // class's turret_count of 3.
  TurretEntry turrets[3];
  turrets[0].target = rock;
  turrets[2].target = carrier;
  o->turrets = turrets;
  DynamicObject* tug = dynamic("TUG.3DC");
  o->towed_by = tug;

  draw_ai_debug(o, 9, "SHIP");
  std::vector<Line> lines = state_lines(o, 9, "SHIP");
  const std::vector<Line> extra = {
      {0, 62, kWhite, format("ORBIT: %s, RANGE: 50000", object_name(planet))},
      {0, 74, kWhite, format("LAUNCH PLATFORM: %s", object_name(carrier))},
      {0, 86, kWhite, "PILOT: PILOT7.PCX"},
      {0, 98, kWhite, format("Last collided with:%s", object_name(rock))},
      {0, 110, kWhite, "Navigating to FAR SIDE"},
      {0, 122, kWhite, "Tracking: T0.3DC T1.3DC T3.3DC T4.3DC T5.3DC T6.3DC"},
      {0, 134, kWhite, "Tracking: T8.3DC T9.3DC"},
      {0, 146, kWhite, "SIZE: 700"},
      {0, 158, kWhite, "Turrets (3): ROCK.3DC CARRIER.3DC"},
      {0, 170, kWhite, format("TRACTORED BY: %s", object_name(tug))},
      // The route's jump point is its navigation object.
      {0, 222, kYellow, "TARGET"},
      {0, 238, kWhite, format("%s (instance of GATE.3DC), radius 4096", object_name(gate))},
  };
  lines.insert(lines.end(), extra.begin(), extra.end());
  // The class has been set, so its panel is drawn too, from column 500 on; the comparison ends at
  // 499.
  EXPECT_TRUE(shows(lines, 0, 499)) << "the class panel stands at the right";
  // The object belongs to the fixture and outlives these arrays and the class, which are on the
  // test's stack, so its pointers to them are cleared first.
  o->proximity = nullptr;
  o->turrets = nullptr;
  o->object_class = nullptr;
}

TEST_F(AiOverlay, TheLeaderAndTheTargetGetBlocksOfTheirOwnButNoneOfTheirs) {
  DynamicObject* o = dynamic("WING.3DC");
  DynamicObject* leader = dynamic("LEAD.3DC");
  DynamicObject* target = dynamic("FOE.3DC");
  o->leader = leader;
  object_set_target(o, target);
  o->order = kOrderEscort;
  // Their own leaders and targets are not shown.
  leader->leader = dynamic("TOP.3DC");
  object_set_target(leader, dynamic("FAR.3DC"));
  target->leader = dynamic("FOELEAD.3DC");
  // The target aims back at the object, so drawing that followed targets of targets would go round
  // between the two.
  object_set_target(target, o);

  draw_ai_debug(o, 9, "SHIP");
  std::vector<Line> lines;
  for (const auto& block : {state_lines(leader, 59, "LEADER"), state_lines(target, 109, "TARGET"), state_lines(o, 9, "SHIP")})
    lines.insert(lines.end(), block.begin(), block.end());
  // The size follows directly after the motion, at 2 * (line + 22), since no optional line applies
  // to these objects; 100 is the default radius of dynamic().
  for (int row : {62, 162, 262}) lines.push_back({0, row, kWhite, "SIZE: 100"});
  EXPECT_TRUE(shows(lines));

  // With nothing to fly to, an object navigates to itself: no TARGET block.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  o->leader = nullptr;
  object_set_target(o, nullptr);
  draw_ai_debug(o, 9, "SHIP");
  lines = state_lines(o, 9, "SHIP");
  lines.push_back({0, 62, kWhite, "SIZE: 100"});
  EXPECT_TRUE(shows(lines));
}

TEST_F(AiOverlay, TheClassPanelListsSeventeenValuesAtTheRight) {
  ClassRecord c{};
  c.damage = 40;
  c.flags = 0x4020;
  c.type = 22;
  // The two bytes are read as a signed little-endian word: 0xfff4 is 65524, and 65524 - 65536 =
  // -12.
  c.unassigned_26[0] = 0xf4;  // -12 in the value word
  c.unassigned_26[1] = 0xff;
  c.acceleration = -5;
  // Low byte first, these make 0x000f4240. All four bytes must be read, as the low two alone would
  // give 16960.
  const uint8_t deceleration[4] = {0x40, 0x42, 0x0f, 0x00};  // 1000000
  std::memcpy(c.unassigned_56, deceleration, 4);
  c.max_speed = 2000000000;
  c.launch_speed = 7000;
  // The panel shows this field as VMIN, and launch_speed as VCRS; the distinct values would reveal
  // a swap between the speeds.
  c.projectile_speed = 300;
  c.turn_step[0] = 1;
  c.turn_step[1] = 2;
  c.turn_step[2] = 3;
  // The limits are listed backwards, so 10, 20, 30 reads "RATES 30,20,10", while the turn steps
  // above keep their order in SPIN.
  c.turn_limit[0] = 10;
  c.turn_limit[1] = 20;
  c.turn_limit[2] = 30;
  c.weapon_range = 150000;
  c.gun_interval_ms = 250;
  c.tube_reload_ms = 8000;
  c.tube_aim_ms = 1500;
  c.missile_min_range = 1000;
  c.missile_max_range = 900000;
  draw_class_debug(&c);
  const char* const texts[] = {"ENERGY 40",  "FLAGS 4020",     "CLASS 22",      "VALUE -12",     "ACC -5",
                               "DEC 1000000", "VMAX 2000000000", "VMIN 300",      "VCRS 7000",     "SPIN 1,2,3",
                               "RATES 30,20,10", "GRANGE 150000", "TGCHARGE 250", "TMRELOAD 8000", "TMACQ 1500",
                               "MIN R 1000",  "MAX R 900000"};
  std::vector<Line> lines;
  // Row 12 * k puts ENERGY at row 0 and the seventeenth value, MAX R, at row 192.
  for (int k = 0; k < 17; ++k) lines.push_back({500, 12 * k, kWhite, texts[k]});
  EXPECT_TRUE(shows(lines));

  // A small flag word keeps two digits; the block of an object with the class shows the panel.
  std::memset(g_frame_buffer, 0, kFrameBufferBytes);
  c.flags = 0x8;
  DynamicObject* o = dynamic("GUN.3DC");
  o->object_class = &c;
  draw_ai_debug(o, 9, "SHIP");
  lines[1].text = "FLAGS 08";
  std::vector<Line> block = state_lines(o, 9, "SHIP");
  block.push_back({0, 62, kWhite, "SIZE: 100"});
  // The panel's lines go in front, so where the two might meet the block's text is the one drawn
  // last.
  block.insert(block.begin(), lines.begin(), lines.end());
  EXPECT_TRUE(shows(block));
  o->object_class = nullptr;
}

TEST_F(AiOverlay, LongNamesAreCutAtTheScreensEdge) {
  // Each name is far longer than a screen line, and the state line joins two of them, so both the
  // building of the text and its drawing are put under strain.
  DynamicObject* o = dynamic(std::string(300, 'M'));
  o->script_text[kScriptDisplayName] = text(std::string(400, 'N'));
  o->script_text[kScriptPortrait] = text(std::string(600, 'P'));
  DynamicObject* tracked[6] = {};
  for (DynamicObject*& t : tracked) t = dynamic(std::string(200, 'W'));
  o->proximity = tracked;
  o->proximity_length = 6;
  draw_ai_debug(o, 9, "SHIP");
  // The lines run into the last character's room and stop there: the bytes past the picture
  // stay clear.
  for (int row : {38, 62, 74}) {
    // Ink in the last eight columns shows that the text really reached the edge and was not cut
    // off earlier.
    int ink = 0;
    for (int y = row; y < row + 5; ++y)
      for (int x = kScreenWidth - 8; x < kScreenWidth; ++x) ink += g_screen_rows[y][x] != 0;
    EXPECT_GT(ink, 0) << row;
  }
  // The buffer is larger than the picture, so writing past the last row would land in these bytes
  // and show up as nonzero.
  const std::vector<uint8_t> all = frame();
  for (size_t i = size_t(kScreenWidth) * kScreenHeight; i < all.size(); ++i) ASSERT_EQ(all[i], 0) << i;
  o->proximity = nullptr;
}

TEST_F(AiOverlay, TheColourTablesArePaintedRowByRowFromColumnOne) {
  ColourTable a, b, brightness;
  // The tables are globals, so their contents are copied aside before the test patterns overwrite
  // them.
  std::memcpy(a, g_shade_table_a, sizeof a);
  std::memcpy(b, g_shade_table_b, sizeof b);
  std::memcpy(brightness, g_brightness_table, sizeof brightness);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 256; ++c) {
      // Each table gets its own pattern, wrapped to a byte, so a mixed-up table, row or column
      // gives a wrong pixel. Row 63, column 255 holds 318 - 256 = 62 here.
      g_shade_table_a[r][c] = static_cast<uint8_t>(r + c);
      g_shade_table_b[r][c] = static_cast<uint8_t>(r * 3 + c * 5 + 1);
      g_brightness_table[r][c] = static_cast<uint8_t>(255 - r - c);
    }
  // The filler is not zero, so a painted 0, such as the first entry of table a at pixel (1, 1),
  // can be told from a pixel never touched.
  std::memset(g_frame_buffer, 0xee, kFrameBufferBytes);
  draw_colour_tables();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // Pixels outside the four bands, and column 0 or columns past 256, must keep the filler.
      // Inside, the row within the band picks the table row: x = 11, y = 101 is column 10 of row 1
      // in table b, so 3 + 50 + 1 = 54. Rows 71 to 94 use no table and show the colour numbers
      // themselves.
      int want = 0xee;
      const int c = x - 1;
      if (c >= 0 && c < 256) {
        if (y >= 1 && y <= 64) want = (y - 1 + c) & 255;
        if (y >= 71 && y <= 94) want = c;
        if (y >= 100 && y <= 163) want = ((y - 100) * 3 + c * 5 + 1) & 255;
        if (y >= 180 && y <= 243) want = (255 - (y - 180) - c) & 255;
      }
      ASSERT_EQ(g_screen_rows[y][x], want) << x << ", " << y;
    }
  std::memcpy(g_shade_table_a, a, sizeof a);
  std::memcpy(g_shade_table_b, b, sizeof b);
  std::memcpy(g_brightness_table, brightness, sizeof brightness);
}

}  // namespace
