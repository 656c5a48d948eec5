// The in-flight command keys on the capital ship and an interceptor of a bare region: what
// each key changes, the key loop's passes, questions and developer keys, the messages the keys
// post, and the larger keys (fly to target, clear target, designation, evacuation).
#include "shell/commandkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "render/scene.h"
#include "ship/crew.h"
#include "ship/screennumbers.h"
#include "shell/keys.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/game/shell/flight_keys_fixture.h"
#include "tests/game/shell/sounds_heard.h"

namespace {

// Key codes of the tests (scan code + 100 x Shift 1, Alt 2, Ctrl 4).
constexpr int kH = 35, kCtrlH = 435, kZ = 44, kShiftZ = 144, kCtrlZ = 444, kSemicolon = 39, kQuote = 40;
// The hundreds digit is the sum of the modifiers: kShiftCtrlA is 30 + 100 x (1 + 4) = 530, and
// kAltE is 18 + 100 x 2 = 218. kUnbound has to stay a key without an action, because a test relies
// on it to end a pass.
constexpr int kK = 37, kJ = 36, kL = 38, kCapsLock = 58, kR = 19, kV = 47, kShiftJ = 136, kBackslash = 43;
constexpr int kScrollLock = 70, kS = 31, kQ = 16, kUnbound = 88, kCtrlG = 434, kAltE = 218, kCtrlA = 430;
constexpr int kShiftCtrlA = 530, kCtrlE = 418, kF = 33, kX = 45, kD = 32, kShiftW = 117, kW = 17;
constexpr int kShiftE = 118, kShiftM = 150, kC = 46, kShiftV = 147, kT = 20, kE = 18, kAltC = 246;
constexpr int kPeriod = 52, kComma = 51, kDigit5 = 6, kCtrlComma = 451, kCtrlPeriod = 452;

// Puts the globals that the command keys read into a known state around every test. The craft and
// the crew come from FlightKeys; this class adds the surface region and the helper that queues
// keys and runs one pass.
class CommandKeys : public FlightKeys {
 protected:
  void SetUp() override {
    FlightKeys::SetUp();
    command_keys_reset();
    // The plans are global data that one test below fills in, so they are cleared on the way in
    // and again in TearDown. Otherwise the waypoint test's first assertion, that the ship has no
    // plan, would depend on the test order.
    waypoint_plans_reset();
    // The screen keys are refused from outside the bridge, so tests start on it and those that
    // need another view set it themselves.
    g_view_state = kViewBridge;
    // Makes surface_ count as a surface for the K key. No craft is in it until a table row asks
    // for it.
    surface_.surface_kind = 7;
  }
  void TearDown() override {
    waypoint_plans_reset();
    FlightKeys::TearDown();
  }
  // The keys, queued in one frame, and the frame's pass over them.
  static void press(std::initializer_list<int> keys) {
    // The whole list is queued before the single pass. press({a, b}) therefore tests two keys in
    // one frame, while two press calls test two frames. Keys that a pass leaves behind stay queued
    // and come first in the next press.
    for (int k : keys) inject_key(k);
    flight_command_keys();
  }
  // Needs at least one recorded post, since back() of an empty list is undefined. The reference
  // points into the list, so read it before pressing keys that may post again.
  static const SeenPost& last_post() { return posts_seen().back(); }

  // Belongs to the fixture, while the craft are globals that outlive it. A craft pointed here must
  // get its own region back before the test ends.
  RegionRecord surface_{};
};

// One key press on one craft: before sets the fields, key is pressed, check looks at the result.
// Both functions are plain pointers, so their lambdas can't capture anything and reach other craft
// through g_craft.
struct FieldCase {
  const char* what;
  // Index into g_craft: 0 is the capital ship, 1 the interceptor.
  int slot;
  // When true, the craft is moved into surface_ for this row, which changes the steps K takes
  // through the radar modes.
  bool surface;
  int key;
  // Must set every field its check depends on. The craft isn't reset between rows, so what an
  // earlier row left behind is still there.
  void (*before)(CraftRecord& c);
  void (*check)(const CraftRecord& c);
};

// Rows sit on the edges of each range as well as inside it. For K, a step that lands on 2 on a
// surface becomes 3: the interceptor goes 1 to 2 to 3 there, but 1 to 2 in space. Past 3 the
// interceptor on a surface goes to 0, while the capital ship goes to 2, which is again made 3.
const FieldCase kFieldCases[] = {
    {"H wraps from 7 to 0", 0, false, kH, [](CraftRecord& c) { c.hud_style_775 = 7; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hud_style_775, 0); }},
    {"H steps", 0, false, kH, [](CraftRecord& c) { c.hud_style_775 = 3; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hud_style_775, 4); }},
    {"H switching on disarms the special weapon", 0, false, kH,
     [](CraftRecord& c) { c.hud_style_775 = 0; c.special_weapon = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hud_style_775, 1); EXPECT_EQ(c.special_weapon, 0); }},
    {"H wrapping off keeps the special weapon", 0, false, kH,
     [](CraftRecord& c) { c.hud_style_775 = 7; c.special_weapon = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hud_style_775, 0); EXPECT_EQ(c.special_weapon, 1); }},
    {"Ctrl+H wraps the other style", 0, false, kCtrlH, [](CraftRecord& c) { c.hud_style_776 = 7; c.hud_style_775 = 2; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hud_style_776, 0); EXPECT_EQ(c.hud_style_775, 2); }},
    {"Z steps down", 0, false, kZ, [](CraftRecord& c) { c.radar_range = 11; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_range, 10); }},
    {"Z stops at 10", 0, false, kZ, [](CraftRecord& c) { c.radar_range = 10; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_range, 10); }},
    {"Shift+Z steps up", 0, false, kShiftZ, [](CraftRecord& c) { c.radar_range = 25; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_range, 26); }},
    {"Shift+Z stops at 26", 0, false, kShiftZ, [](CraftRecord& c) { c.radar_range = 26; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_range, 26); }},
    {"Ctrl+Z goes to 26", 0, false, kCtrlZ, [](CraftRecord& c) { c.radar_range = 12; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_range, 26); }},
    {"; stops at 0", 0, false, kSemicolon, [](CraftRecord& c) { c.gun_selection = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_selection, 0); }},
    {"; steps down", 0, false, kSemicolon, [](CraftRecord& c) { c.gun_selection = 5; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_selection, 4); }},
    {"' stops at 10", 0, false, kQuote, [](CraftRecord& c) { c.gun_selection = 10; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_selection, 10); }},
    {"' steps up", 0, false, kQuote, [](CraftRecord& c) { c.gun_selection = 9; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_selection, 10); }},
    {"K on another display makes the radar active", 0, false, kK,
     [](CraftRecord& c) { c.active_display = 2; c.radar_mode = 1; c.radar_display_on = 0; },
     [](const CraftRecord& c) {
       // The first K only brings the radar to the front, so the mode has to stay at 1. Stepping
       // the mode takes a press with the radar already active.
       EXPECT_EQ(c.active_display, 0); EXPECT_EQ(c.radar_mode, 1); EXPECT_EQ(c.radar_display_on, 1);
       // Choosing a display by hand also updates the saved one, the one D goes back to when it
       // leaves the weapons page.
       EXPECT_EQ(c.saved_active_display, 0);
     }},
    {"K in space steps 1 to 2", 1, false, kK, [](CraftRecord& c) { c.active_display = 0; c.radar_mode = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_mode, 2); }},
    {"K in space steps past 3 to 2", 1, false, kK, [](CraftRecord& c) { c.active_display = 0; c.radar_mode = 3; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_mode, 2); }},
    {"K on a surface steps past 3 to 0", 1, true, kK, [](CraftRecord& c) { c.active_display = 0; c.radar_mode = 3; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_mode, 0); }},
    {"K on a surface makes a 2 a 3", 1, true, kK, [](CraftRecord& c) { c.active_display = 0; c.radar_mode = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_mode, 3); }},
    {"K in the capital ship on a surface: past 3 to 2, made 3", 0, true, kK,
     [](CraftRecord& c) { c.active_display = 0; c.radar_mode = 3; },
     [](const CraftRecord& c) { EXPECT_EQ(c.radar_mode, 3); }},
    {"J makes the navigation display active", 0, false, kJ,
     [](CraftRecord& c) { c.active_display = 0; c.nav_page = 1; c.nav_display_on = 0; },
     [](const CraftRecord& c) {
       // As with K, the press that activates the display doesn't page it; the next row starts with
       // it active and goes from page 1 to 2.
       EXPECT_EQ(c.active_display, 1); EXPECT_EQ(c.nav_page, 1); EXPECT_EQ(c.nav_display_on, 1);
       EXPECT_EQ(c.saved_active_display, 1);
     }},
    {"J on the navigation display pages on", 0, false, kJ,
     [](CraftRecord& c) { c.active_display = 1; c.nav_page = 1; c.nav_column = 3; c.nav_row = 4; },
     [](const CraftRecord& c) { EXPECT_EQ(c.nav_page, 2); EXPECT_EQ(c.nav_column, 0); EXPECT_EQ(c.nav_row, 0); }},
    {"L makes the left display active", 0, false, kL, [](CraftRecord& c) { c.active_display = 0; c.left_page = 3; },
     [](const CraftRecord& c) { EXPECT_EQ(c.active_display, 2); EXPECT_EQ(c.left_page, 3); }},
    {"L on the left display pages on and saves the page", 0, false, kL,
     [](CraftRecord& c) { c.active_display = 2; c.left_page = 3; c.left_row = 2; },
     [](const CraftRecord& c) {
       // A new page starts with its cursor at the top, so row 2 of the old page must not carry
       // over. The saved page follows the page chosen by hand.
       EXPECT_EQ(c.left_page, 4); EXPECT_EQ(c.saved_left_page, 4); EXPECT_EQ(c.left_row, 0);
       EXPECT_EQ(c.saved_active_display, 2);
     }},
    {"CapsLock starts hover mode at the current velocity", 1, false, kCapsLock,
     [](CraftRecord& c) { c.hover = 0; c.velocity = Vec3{300, -20, 7}; c.hover_pitch = 9; c.gun_aim_mode = 1; },
     [](const CraftRecord& c) {
       // Hover starts from the craft's present x and y velocity, so switching it on causes no
       // jump. The stale pitch of 9 and the gun aiming are cleared; hover and gun aiming exclude
       // each other, as the ScrollLock row shows from the other side.
       EXPECT_EQ(c.hover, 1); EXPECT_EQ(c.hover_velocity.x, 300); EXPECT_EQ(c.hover_velocity.y, -20);
       EXPECT_EQ(c.hover_pitch, 0); EXPECT_EQ(c.gun_aim_mode, 0);
     }},
    {"CapsLock ends hover mode", 1, false, kCapsLock, [](CraftRecord& c) { c.hover = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.hover, 0); }},
    {"R steps the combat state 2 to 1", 0, false, kR, [](CraftRecord& c) { c.combat_state = 2; },
     [](const CraftRecord& c) { EXPECT_EQ(c.combat_state, 1); }},
    {"R steps the combat state 1 to 2", 0, false, kR, [](CraftRecord& c) { c.combat_state = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.combat_state, 2); }},
    {"V turns page 1 into 2", 0, false, kV, [](CraftRecord& c) { c.left_page = 1; c.left_display_on = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.left_page, 2); EXPECT_EQ(c.saved_left_page, 2); EXPECT_EQ(c.left_display_on, 1); }},
    {"V on the weapons page toggles its sub-mode", 0, false, kV,
     [](CraftRecord& c) { c.left_page = 3; c.weapons_submode = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.left_page, 3); EXPECT_EQ(c.weapons_submode, 1); }},
    {"V turns any other page into 1", 0, false, kV, [](CraftRecord& c) { c.left_page = 5; },
     [](const CraftRecord& c) { EXPECT_EQ(c.left_page, 1); EXPECT_EQ(c.saved_left_page, 1); }},
    {"Shift+J toggles the navigation display", 0, false, kShiftJ, [](CraftRecord& c) { c.nav_display_on = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.nav_display_on, 0); }},
    {"\\ toggles a small craft's display", 1, false, kBackslash, [](CraftRecord& c) { c.small_craft_display = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.small_craft_display, 1); }},
    {"\\ does nothing in the capital ship", 0, false, kBackslash, [](CraftRecord& c) { c.small_craft_display = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.small_craft_display, 0); }},
    {"ScrollLock aims the capital ship's guns and ends hover", 0, false, kScrollLock,
     [](CraftRecord& c) { c.gun_aim_mode = 0; c.hover = 1; c.selected_turret = 0; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_aim_mode, 1); EXPECT_EQ(c.hover, 0); }},
    {"ScrollLock does nothing with a turret selected", 0, false, kScrollLock,
     [](CraftRecord& c) { c.gun_aim_mode = 0; c.selected_turret = 1; },
     [](const CraftRecord& c) { EXPECT_EQ(c.gun_aim_mode, 0); }},
    {"S locks on a target", 0, false, kS, [](CraftRecord& c) { c.target_lock = 0; c.hud_target = &g_craft[1]; },
     [](const CraftRecord& c) { EXPECT_EQ(c.target_lock, 1); }},
    {"S without a target locks nothing", 0, false, kS, [](CraftRecord& c) { c.target_lock = 0; c.hud_target = nullptr; },
     [](const CraftRecord& c) { EXPECT_EQ(c.target_lock, 0); }},
};

// Runs every row of kFieldCases on the same two craft, putting back the things a row may leave
// that would change the outcome of a later one.
TEST_F(CommandKeys, EachKeyChangesItsFields) {
  for (const FieldCase& fc : kFieldCases) {
    SCOPED_TRACE(fc.what);
    CraftRecord& c = g_craft[fc.slot];
    // The keys act on g_current_craft, so it has to point at the row's craft before the press.
    g_current_craft = &c;
    RegionRecord* home = c.region;
    if (fc.surface) c.region = &surface_;
    fc.before(c);
    press({fc.key});
    fc.check(c);
    // Without this, later rows on the same craft would still be on the surface, and the global
    // craft would keep a pointer into a destroyed fixture.
    c.region = home;
    c.hud_target = nullptr;
    // A selected turret makes ScrollLock do nothing, so one left over could spoil a later row
    // without any visible reason.
    c.selected_turret = 0;
  }
}

TEST_F(CommandKeys, AKeyPressTakesOneStepOfTheThrottleAndTheDigitsItsTable) {
  ship_craft_->throttle = 40;
  // Two steps up and one down in one frame: 40 + 1 + 1 - 1 = 41.
  press({13, 13, 12});  // "=", "=", "-"
  EXPECT_EQ(ship_craft_->throttle, 41);
  press({kDigit5});
  // The digits look up a table and aren't tenths of full throttle: digit 5 gives 35 %, and 525 is
  // 35 % of 1500.
  EXPECT_EQ(ship_craft_->throttle, 525) << "35 % of full";
  ship_craft_->left_page = 8;
  press({kDigit5});
  EXPECT_EQ(ship_craft_->throttle, 525) << "the radar filter page has the digits";
}

TEST_F(CommandKeys, AllKeysOfAFrameAreTakenUntilOneWithoutAnAction) {
  ship_craft_->hud_style_775 = 0;
  press({kH, kH, kH});
  EXPECT_EQ(ship_craft_->hud_style_775, 3) << "three keys with actions, one frame";
  // The first H takes the style from 3 to 4. The unbound key is used up as well, so it doesn't
  // block the queue; the second H stays behind it.
  press({kH, kUnbound, kH});
  EXPECT_EQ(ship_craft_->hud_style_775, 4) << "the pass ends at the key without an action";
  flight_command_keys();
  EXPECT_EQ(ship_craft_->hud_style_775, 5) << "the key behind it waited for the next frame";
  // The queue is empty by now, so a further pass must change nothing.
  flight_command_keys();
  EXPECT_EQ(ship_craft_->hud_style_775, 5);
}

TEST_F(CommandKeys, WithTheQuitQuestionUpQThenYAnswersOnlyY) {
  // The key only posts the question. It starts to catch keys once the message window has shown it,
  // which is why step_until_asked has to run before an answer is tried.
  press({kKeyQuit});
  EXPECT_EQ(g_pending_question, 0) << "pending once the window has shown it";
  step_until_asked();
  ASSERT_EQ(g_pending_question, kQuestionQuit);
  const SeenPost& q = last_post();
  EXPECT_EQ(q.person, 0);
  EXPECT_EQ(q.text, "MAINLOOP_QUIT?");
  EXPECT_EQ(q.voices[0], "ALARM.WAV");
  EXPECT_EQ(q.duration, 0);
  EXPECT_EQ(q.colour, 271);
  EXPECT_EQ(q.type, kQuestionQuit);

  ship_craft_->hud_style_775 = 0;
  // While a question waits, a pass takes one key. The first pass uses up Q, which answers nothing,
  // and leaves Y for the call below; H must not be reached in either pass.
  press({kQ, kKeyYes, kH});
  EXPECT_EQ(g_pending_question, kQuestionQuit) << "Q is no answer";
  EXPECT_EQ(g_loop_exit, kLoopRuns);
  flight_command_keys();
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(g_loop_exit, kLoopEndGame);
  EXPECT_EQ(ship_craft_->hud_style_775, 0) << "one key a frame while a question waits";

  // The answer Y set this global to end the game, so it is put back before the N answer can be
  // judged.
  g_loop_exit = kLoopRuns;
  press({kKeyQuit, kKeyNo});
  EXPECT_EQ(g_pending_question, 0);
  EXPECT_EQ(g_loop_exit, kLoopRuns) << "N keeps the game";
}

TEST_F(CommandKeys, CtrlGDiscardsTheKeysQueuedBehindIt) {
  ship_craft_->hud_style_775 = 0;
  press({kCtrlG, kH, kH});
  // A key that merely ended the pass would leave both H presses for the next frame. This second
  // pass tells discarding from postponing.
  flight_command_keys();
  EXPECT_EQ(ship_craft_->hud_style_775, 0);
}

TEST_F(CommandKeys, ScreenKeysEndThePassAndSwitchOnlyWhereTheyMay) {
  ship_craft_->hud_style_775 = 0;
  // From the cockpit Alt+E is refused, yet it still ends the pass, so the H behind it isn't taken
  // in this frame.
  g_view_state = kViewCockpit;
  press({kAltE, kH});
  EXPECT_EQ(g_active_screen, kScreenFlight) << "not from outside the bridge";
  EXPECT_EQ(ship_craft_->hud_style_775, 0) << "but the pass ends";
  // Empties the queue; the H left there would otherwise be taken first by the next press.
  while (next_key()) {
  }
  g_view_state = kViewBridge;
  press({kAltE});
  EXPECT_EQ(g_active_screen, 18);
  EXPECT_EQ(g_return_screen, kScreenFlight);

  // The switch above left the flight screen, so it is set again to let the arena case show that
  // nothing changes.
  g_active_screen = kScreenFlight;
  g_player_ship->assignment = kAssignmentArena;
  press({kAltE});
  EXPECT_EQ(g_active_screen, kScreenFlight) << "not in the arena";
  // Puts in a leftover argument so that the check below can see Alt+C clear it.
  std::snprintf(g_screen_argument, sizeof g_screen_argument, "MARS");
  press({kAltC});
  EXPECT_EQ(g_active_screen, kScreenCommlink) << "the commlink also in the arena";
  EXPECT_STREQ(g_screen_argument, "");
}

TEST_F(CommandKeys, DeveloperKeysActOnlyWithTheDebugLogOpen) {
  // The open log is what enables the developer keys, so the handle is kept aside and put back. The
  // checks in between are EXPECTs, which go on after a failure, so the handle is restored even
  // then.
  FILE* log = g_log_file;
  g_log_file = nullptr;
  ship_craft_->hud_style_775 = 0;
  press({kCtrlA, kH});
  EXPECT_EQ(g_time_compression, 0);
  EXPECT_EQ(ship_craft_->hud_style_775, 1) << "taken without effect; the pass goes on";
  g_log_file = log;
  // Ctrl+A counts up from 0 and wraps after 2: 0, 1, 2, 0, 1. Shift+Ctrl+A mirrors this below
  // zero, wrapping after -2.
  const int8_t up[] = {1, 2, 0, 1};
  for (int8_t expected : up) {
    press({kCtrlA});
    EXPECT_EQ(g_time_compression, expected);
  }
  // The upward run ends on 1, so the downward run needs its start at 0 set again.
  g_time_compression = 0;
  const int8_t down[] = {-1, -2, 0};
  for (int8_t expected : down) {
    press({kShiftCtrlA});
    EXPECT_EQ(g_time_compression, expected);
  }
}

// The same key has four outcomes. An interceptor is lost at once; the capital ship asks a
// question, cancels a countdown that still has enough time left, or lets a late one run on.
TEST_F(CommandKeys, CtrlEDestroysAnInterceptorAndInTheCapitalShipAsksCancelsOrWaits) {
  g_current_craft = fighter_;
  press({kCtrlE});
  EXPECT_EQ(fighter_->status, kCraftStatusBailedOut) << "destroyed at once: its crew flies on in the pod";
  EXPECT_EQ(g_transit_phase, kTransitCraftLost) << "its loss is watched from outside";
  // Ends the phase that shows the lost interceptor, so that the capital ship's half starts from
  // normal flight.
  transit_phase_end();

  g_current_craft = ship_craft_;
  // Starts outside the bridge to show that the key itself changes the view before it asks.
  g_view_state = kViewCockpit;
  press({kCtrlE});
  EXPECT_EQ(ship_craft_->state, kObjectAlive);
  EXPECT_EQ(g_view_state, kViewBridge) << "to the bridge for the question";
  step_until_asked();
  EXPECT_EQ(g_pending_question, kQuestionEvacuation);
  const SeenPost& q = last_post();
  EXPECT_EQ(q.text, "MAINLOOP_AUTO_OR_MAN?");
  EXPECT_EQ(q.voices[0], "BEEP1.WAV");
  EXPECT_EQ(q.voices[1], "BEEP2.WAV");
  EXPECT_EQ(q.colour, 271);
  // Left pending, the question would catch the presses below as answers.
  g_pending_question = 0;

  // The limit is 5000 ms: at 5001 the key still stops the countdown and sets it to 0, at 5000 it
  // no longer can and the value stays. In neither case is a message posted.
  struct Countdown {
    int32_t before, after;
  } counts[] = {{6000, 0}, {5001, 0}, {5000, 5000}, {1, 1}};
  for (const Countdown& c : counts) {
    g_self_destruct_ms = c.before;
    const size_t posts = posts_seen().size();
    press({kCtrlE});
    EXPECT_EQ(g_self_destruct_ms, c.after) << c.before;
    EXPECT_EQ(posts_seen().size(), posts) << c.before;
  }
}

// One key press in the capital ship and the single message it must post.
struct MessageCase {
  const char* what;
  int key;
  void (*before)(CraftRecord& c);
  // Listed as person, text, the two voices, duration, colour and type. An empty voice string means
  // that none is expected in that place.
  SeenPost posted;
};

const MessageCase kMessageCases[] = {
    {"C without a target", kC, [](CraftRecord& c) { c.hud_target = nullptr; },
     {3, "MAINLOOP_COM_WHO?", {"", ""}, 1000, 15, 0}},
    {"C with a target", kC, [](CraftRecord& c) { c.hud_target = &g_craft[1]; },
     {3, "MAINLOOP_COM_NOTHING", {"", ""}, 1000, 15, 0}},
    {"Shift+V shows the crew", kShiftV, [](CraftRecord& c) { c.crew_display = 0; },
     {0, "MAINLOOP_CREW_SHOWN", {"BAT21.WAV", ""}, 1000, 15, 4}},
    {"Shift+V hides the crew", kShiftV, [](CraftRecord& c) { c.crew_display = 1; },
     {0, "MAINLOOP_CREW_HIDDEN", {"BAT21.WAV", ""}, 1000, 15, 4}},
    // Not among the actions' own messages: the officers' rule gives its person and voice.
    {"T that holds nothing with the first officer on station", kT,
     [](CraftRecord& c) {
       // Both the towed object and the HUD target have to be gone, or the tractor key would have
       // something to work on.
       c.tow = c.hud_target = nullptr;
       // The post is set here so that the row doesn't depend on how the crew was left; the
       // expected speaker and voice go with an officer on station.
       g_player_ship->SetPersonPost(1, kPostOnStation);
     },
     {8, "MAINLOOP_TRACTOR_FAIL", {"MAINLOOP_TRACTOR_FAIL.WAV", ""}, 500, 15, 4}},
};

// Presses each row's key in the capital ship and compares the one post that results, field by
// field.
TEST_F(CommandKeys, KeysPostTheirMessages) {
  for (const MessageCase& mc : kMessageCases) {
    SCOPED_TRACE(mc.what);
    mc.before(*ship_craft_);
    // Runs after before(), so a message caused by the setup is dropped too and the list holds just
    // what the key posts.
    flush_posts();
    press({mc.key});
    // An ASSERT, because last_post() below must not be called on an empty list.
    ASSERT_EQ(posts_seen().size(), 1u);
    const SeenPost& p = last_post();
    EXPECT_EQ(p.person, mc.posted.person);
    EXPECT_EQ(p.text, mc.posted.text);
    EXPECT_EQ(p.voices[0], mc.posted.voices[0]);
    EXPECT_EQ(p.voices[1], mc.posted.voices[1]);
    EXPECT_EQ(p.duration, mc.posted.duration);
    EXPECT_EQ(p.colour, mc.posted.colour);
    EXPECT_EQ(p.type, mc.posted.type);
  }
  g_pending_question = 0;
  ship_craft_->hud_target = nullptr;
}

// F over each state of the flight flag, the object target and the HUD target: on, F stops
// the flight and clears the object target, target or none (a flight whose target went is
// still a flight); off, it flies to the object target, else to the HUD target, and stays off
// with neither.
TEST_F(CommandKeys, FlyToTargetStopsAFlightAndElseFliesToTheTargetOrTheHudTarget) {
  // Two different pods, so that the checks can tell which of the two targets F took.
  DynamicObject* pod = spawn("CARGO", Vec3{200000, 0, 0});
  DynamicObject* marked = spawn("CARGO2", Vec3{-200000, 0, 0});
  // The values also index names[] below, so both have to keep the same order.
  enum Target { kNone, kPod, kMarked };
  struct Case {
    int flag;
    Target target, hud;
    int flag_after;
    Target target_after;
  };
  // Eight rows cover the combinations of flag on or off, object target or none, and HUD target or
  // none. In {0, kNone, kMarked, 1, kMarked} the flight is off and there is no object target, so F
  // takes the HUD target and makes it the object target.
  const Case cases[] = {
      {1, kPod, kMarked, 0, kNone}, {1, kPod, kNone, 0, kNone},      {1, kNone, kMarked, 0, kNone},
      {1, kNone, kNone, 0, kNone},  {0, kPod, kMarked, 1, kPod},     {0, kPod, kNone, 1, kPod},
      {0, kNone, kMarked, 1, kMarked}, {0, kNone, kNone, 0, kNone},
  };
  auto object = [&](Target t) -> DynamicObject* { return t == kPod ? pod : t == kMarked ? marked : nullptr; };
  const char* const names[] = {"none", "a pod", "another pod"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", target " << names[c.target] << ", HUD target "
                                    << names[c.hud]);
    ship_craft_->fly_to_target = static_cast<uint8_t>(c.flag);
    object_set_target(ship_craft_, object(c.target));
    ship_craft_->hud_target = object(c.hud);
    // Starts from no maneuver and from wayfollowing, so the change to follow and pursue can only
    // come from the key.
    ship_craft_->maneuver = kManeuverNone;
    ship_craft_->action = kActionWayfollow;
    press({kF});
    EXPECT_EQ(ship_craft_->fly_to_target, c.flag_after);
    EXPECT_EQ(ship_craft_->target, object(c.target_after));
    EXPECT_EQ(ship_craft_->hud_target, object(c.hud)) << "the craft's own target stays";
    if (c.flag_after) {
      EXPECT_EQ(ship_craft_->maneuver, kManeuverFollow);
      EXPECT_EQ(ship_craft_->action, kActionPursue);
    } else {
      EXPECT_EQ(ship_craft_->maneuver, kManeuverNone);
    }
  }
  // Lets go of the pods, so the global craft doesn't keep pointers to objects that last no longer
  // than the test.
  object_set_target(ship_craft_, nullptr);
  ship_craft_->hud_target = nullptr;
  ship_craft_->fly_to_target = 0;
}

TEST_F(CommandKeys, TargetKeysTakeTheContactsOfTheRegion) {
  // Moves the interceptor clear of the capital ship and makes it the third contact, next to the
  // two spawned below.
  object_place_facing(fighter_, Vec3{0, 5000, 0}, Vec3{0, 9000, 0});
  DynamicObject* ahead = spawn("CARGO", Vec3{200000, 1000, 0});
  DynamicObject* behind = spawn("CARGO2", Vec3{-100000, 0, 0});
  ship_craft_->active_display = 0;
  craft_radar_filter_place(ship_craft_, false);  // in space, as its launch left it
  std::vector<SpaceObject*> cycle;
  // Four presses for three contacts: the fourth has to land on the first again.
  for (int i = 0; i < 4; ++i) {
    press({kPeriod});
    cycle.push_back(ship_craft_->hud_target);
  }
  EXPECT_EQ(cycle[3], cycle[0]) << "round the three contacts and back";
  // The order of the contacts isn't part of the check, only that the first three presses reached
  // all of them. The casts give the list a single element type.
  for (SpaceObject* o : {static_cast<SpaceObject*>(fighter_), static_cast<SpaceObject*>(ahead),
                         static_cast<SpaceObject*>(behind)})
    EXPECT_NE(std::find(cycle.begin(), cycle.begin() + 3, o), cycle.begin() + 3);
  // The fourth press left the selection on cycle[0], so one step back wraps to cycle[2].
  press({kComma});
  EXPECT_EQ(ship_craft_->hud_target, cycle[2]) << "\",\" steps back";
  press({53});  // "/"
  EXPECT_EQ(ship_craft_->hud_target, ahead) << "the one nearest the heading";
}

TEST_F(CommandKeys, XLetsGoOfTheLockFirstAndThenOfTheTarget) {
  DynamicObject* pod = spawn("CARGO", Vec3{200000, 0, 0});
  ship_craft_->hud_target = pod;
  ship_craft_->target_lock = 1;
  object_set_target(ship_craft_, pod);
  ship_craft_->route_destination = 3;
  ship_craft_->mounts[0].locked_target = pod;
  ship_craft_->mounts[4].locked_target = pod;
  // A loaded slot, so that the reset to kMountEmpty can be seen.
  ship_craft_->mounts[4].slot = 7;
  // One press clears the object target, the route, the mounts' locks and the target lock together,
  // but leaves the HUD target. With the lock gone, the second press drops that too.
  press({kX});
  EXPECT_EQ(ship_craft_->target, nullptr);
  EXPECT_EQ(ship_craft_->route_destination, -1);
  EXPECT_EQ(ship_craft_->mounts[0].locked_target, nullptr);
  EXPECT_EQ(ship_craft_->mounts[4].slot, kMountEmpty) << "a mount on the target is reset";
  EXPECT_EQ(ship_craft_->target_lock, 0);
  EXPECT_EQ(ship_craft_->hud_target, pod) << "the first press only ends the lock";
  press({kX});
  EXPECT_EQ(ship_craft_->hud_target, nullptr);
}

TEST_F(CommandKeys, DDesignatesTheTargetToAMountShowsTheWeaponsPageAndEndsThePass) {
  DynamicObject* pod = spawn("CARGO", Vec3{200000, 0, 0});
  ship_craft_->hud_target = pod;
  // Page 1 and display 0 differ from the weapons page (3) and its display (2), so both the switch
  // and the saving of the old values show up.
  ship_craft_->left_page = 1;
  ship_craft_->active_display = 0;
  ship_craft_->hud_style_775 = 0;
  press({kD, kH});
  EXPECT_EQ(ship_craft_->mounts[1].locked_target, pod);
  EXPECT_EQ(ship_craft_->mounts[1].slot, kMountEmpty);
  EXPECT_EQ(ship_craft_->left_page, 3);
  EXPECT_EQ(ship_craft_->active_display, 2);
  EXPECT_EQ(ship_craft_->saved_left_page, 1);
  EXPECT_EQ(ship_craft_->saved_active_display, 0);
  EXPECT_EQ(ship_craft_->hud_style_775, 0) << "the pass ended";
  // Takes out the H that D left in the queue; otherwise it would come before the second D.
  while (next_key()) {
  }
  EXPECT_EQ(last_post().text, "DHV87MTO") << "D armed the weapons";
  flush_posts();  // the report's notice would take the next key
  // The weapons page is now showing, so D goes the other way and brings back the saved page 1 and
  // display 0.
  press({kD});
  EXPECT_EQ(ship_craft_->left_page, 1) << "on the weapons page D restores the pages";
  EXPECT_EQ(ship_craft_->active_display, 0);
}

TEST_F(CommandKeys, WArmsAndDisarmsButNotAShuttle) {
  ship_craft_->armed = 0;
  // A loaded mount, to show that disarming empties it.
  ship_craft_->mounts[2].slot = 4;
  press({kW});
  EXPECT_EQ(ship_craft_->armed, 1);
  press({kW});
  EXPECT_EQ(ship_craft_->armed, 0);
  EXPECT_EQ(ship_craft_->mounts[2].slot, kMountEmpty);
  press({kShiftW});
  EXPECT_EQ(ship_craft_->armed, 1);
  EXPECT_EQ(ship_craft_->left_page, 3) << "Shift+W shows the weapons page";
  EXPECT_EQ(ship_craft_->mounts[0].slot, kMountEmpty);

  CraftRecord* shuttle = own_craft(kShuttleFirst, "SHUTTLE1", Vec3{0, 9000, 0});
  g_current_craft = shuttle;
  // Both arming keys in one pass; neither may arm a shuttle.
  press({kW, kShiftW});
  EXPECT_EQ(shuttle->armed, 0);
}

TEST_F(CommandKeys, ShiftEEngagesAndDisengagesTheDrive) {
  // Availability and energy are given so that nothing but the key decides whether the drive
  // engages again.
  ship_craft_->drive_available = 1;
  ship_craft_->drive_engaged = 1;
  ship_craft_->drive_energy = 100;
  // Disengaging also has to cut the throttle, which needs a value other than 0 to be seen.
  ship_craft_->throttle = 700;
  press({kShiftE});
  EXPECT_EQ(ship_craft_->drive_engaged, 0);
  EXPECT_EQ(ship_craft_->throttle, 0);
  press({kShiftE});
  EXPECT_EQ(ship_craft_->drive_engaged, 1);
}

TEST_F(CommandKeys, ShiftMTogglesAnOfficersMuteOnTheCrewPage) {
  // Shift+M mutes an officer only with the left display active and on its crew page (4); the
  // cursor picks the officer, and row 1 stands for roster slot 2.
  ship_craft_->active_display = 2;
  ship_craft_->left_page = 4;
  ship_craft_->left_column = 0;
  ship_craft_->left_row = 1;  // the row of the officer of roster slot 2
  CrewMember* officer = g_player_ship->Person(2);
  ASSERT_NE(officer, nullptr);
  // Compared with the value afterwards, so the test holds whether the officer starts muted or not.
  const int muted = officer->RadioSilent();
  press({kShiftM});
  EXPECT_NE(officer->RadioSilent(), muted);
  EXPECT_EQ(ship_craft_->left_display_on, 1);

  ship_craft_->left_page = 1;
  press({kShiftM});
  EXPECT_EQ(ship_craft_->left_page, 8) << "elsewhere it shows the radar filter page";
  // Set to 2, not to the 1 shown before, to prove that the way back uses the saved page.
  ship_craft_->saved_left_page = 2;
  press({kShiftM});
  EXPECT_EQ(ship_craft_->left_page, 2) << "and from the filter page goes back";
}

TEST_F(CommandKeys, EMdThatIsTooWeakGoesOffAgainWithABeep) {
  SoundsHeard sounds;
  // Both systems are weakened, so that neither can keep the EMD on.
  g_player_ship->systems[12].SetCondition(10);  // the capital ship's EMD systems
  g_player_ship->systems[13].SetCondition(10);
  // Bits that have nothing to do with the EMD. The whole byte is compared, so a key that overwrote
  // the flags instead of changing its own bit would fail.
  const uint8_t other_bits = 0x11;
  ship_craft_->object_flags = other_bits;
  press({kE});
  EXPECT_EQ(ship_craft_->object_flags, other_bits) << "switched on, it went off again";
  EXPECT_EQ(sounds.take(), std::vector<std::string>{"BEEP1.WAV"});
  EXPECT_TRUE(posts_seen().empty()) << "no report of an EMD that did not stay on";

  // Starts with the EMD on although the systems are still weak: switching off must work silently
  // whatever their condition.
  ship_craft_->object_flags = other_bits | kObjectEmd;
  press({kE});
  EXPECT_EQ(ship_craft_->object_flags, other_bits);
  EXPECT_TRUE(sounds.take().empty()) << "switching it off makes no beep";
}

// Ctrl+, and Ctrl+. step the craft's waypoint plan back and on once the navigation display
// shows the waypoint list, and show the list in any case; without a plan (every new game)
// they only show it.
TEST_F(CommandKeys, CtrlCommaAndCtrlPeriodStepThePlanOnTheWaypointList) {
  // The loop below covers the case without a plan, so it would prove nothing if one were left
  // over.
  ASSERT_EQ(object_waypoint_plan(ship_craft_), nullptr);
  using Keys = std::initializer_list<int>;
  // The first row starts with the list hidden. In the others the first J activates the navigation
  // display on page 0 and the second pages to 1, so the list is already showing when the plan key
  // arrives.
  for (const Keys keys : {Keys{kCtrlComma, kCtrlPeriod, kH}, Keys{kJ, kJ, kCtrlPeriod, kH}, Keys{kJ, kJ, kCtrlComma, kH}}) {
    ship_craft_->active_display = 0;
    ship_craft_->nav_page = 0;
    ship_craft_->hud_style_775 = 0;
    press(keys);
    EXPECT_EQ(ship_craft_->active_display, 1);
    EXPECT_EQ(ship_craft_->nav_page, 1);
    EXPECT_EQ(ship_craft_->hud_style_775, 1) << "the key after them is taken in the same frame";
  }
  EXPECT_EQ(waypoint_advance(nullptr), 0);

  // Filling in the kinds is enough to give the capital ship a plan, as the assertion below
  // confirms. A progress of -1 is the start, before any step.
  WaypointPlan& plan = waypoint_plans_data()[kCraftCapitalShip];
  for (int k = 0; k < 3; ++k) plan.kind[k] = kWaypointPosition;
  plan.progress = -1;
  ASSERT_EQ(object_waypoint_plan(ship_craft_), &plan);
  ship_craft_->active_display = 0;
  press({kCtrlPeriod});
  EXPECT_EQ(plan.progress, -1) << "the first press shows the list";
  // With three waypoints progress runs from -1 to 1, one short of the last index 2; the third
  // press stays at 1.
  const int8_t on[] = {0, 1, 1};  // onto the last waypoint, and no further
  for (int8_t expected : on) {
    press({kCtrlPeriod});
    EXPECT_EQ(plan.progress, expected);
  }
  // Back from 1 to 0 and on to -1, the value the plan started with.
  const int8_t back[] = {0, -1};
  for (int8_t expected : back) {
    press({kCtrlComma});
    EXPECT_EQ(plan.progress, expected);
  }
  ship_craft_->nav_page = 2;
  press({kCtrlPeriod});
  EXPECT_EQ(plan.progress, -1) << "another navigation page only shows the list";
  EXPECT_EQ(ship_craft_->nav_page, 1);
}

}  // namespace

// Shift+Alt+P and Alt+Ctrl+P injure the copilot and the pilot seated in the interceptor flown:
// the pilots of those numbers, never the officers at the same roster places.
TEST_F(CommandKeys, ShiftAltPAndAltCtrlPInjureTheInterceptorsCopilotAndPilot) {
  // P has scan code 25: 25 + 100 x (1 + 2) = 325 for Shift+Alt, and 25 + 100 x (2 + 4) = 625 for
  // Alt+Ctrl.
  constexpr int kShiftAltP = 325, kAltCtrlP = 625;
  PlayerShip& p = *g_player_ship;
  // The interceptor's number among the interceptors, counted from 0. Its posts and its compartment
  // are both found by adding this number to a base value.
  const int16_t n = static_cast<int16_t>(fighter_->craft_slot - kInterceptorFirst);
  for (auto [pilot, post] : {std::pair{0, kPostPilot}, std::pair{1, kPostCopilot}}) {
    // A person is seated by two things that must agree: the post of this interceptor and a place
    // in its compartment.
    p.roster[kFirstPilot + pilot]->SetPost(static_cast<int16_t>(post + n));
    p.PlacePerson(static_cast<int16_t>(kFirstPilot + pilot), static_cast<int16_t>(kCompartmentInterceptorFirst + n));
  }
  // These are pilot numbers, not roster places: pilot 0 sits at roster place kFirstPilot + 0.
  const int16_t pilot = p.InterceptorPilot(n), copilot = p.InterceptorCopilot(n);
  // The numbers are used to index the roster below, so an empty seat has to stop the test here.
  ASSERT_NE(pilot, kNoPerson);
  ASSERT_NE(copilot, kNoPerson);
  auto life = [&](int slot) { return p.Person(static_cast<int16_t>(slot))->Life(); };
  const int pilot_life = life(kFirstPilot + pilot), copilot_life = life(kFirstPilot + copilot);
  // The officers whose roster places equal the bare pilot numbers. A key that forgot to add
  // kFirstPilot would injure them, which the last two checks would catch.
  const int officer_lives[] = {life(pilot), life(copilot)};
  g_current_craft = fighter_;
  press({kShiftAltP});
  // Only a drop is required, since the size of the injury isn't fixed here; the pilot must stay
  // unhurt by the copilot's key.
  EXPECT_LT(life(kFirstPilot + copilot), copilot_life);
  EXPECT_EQ(life(kFirstPilot + pilot), pilot_life);
  press({kAltCtrlP});
  EXPECT_LT(life(kFirstPilot + pilot), pilot_life);
  EXPECT_EQ(life(pilot), officer_lives[0]);
  EXPECT_EQ(life(copilot), officer_lives[1]);
}
