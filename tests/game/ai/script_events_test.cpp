// The mission scripts' events on a small world: which handlers each event runs and how often,
// the flags they set, detection and its re-arming, the set-up of each start kind, the nesting
// and record limits, and handlers that spawn and remove objects while the events walk.
#include <gtest/gtest.h>

#include <string>

#include "ai/ai.h"
#include "ai/maneuver.h"
#include "ai/script.h"
#include "host/crt.h"
#include "tests/game/world/combat_fixture.h"
#include "tools/mission_script.h"
#include "world/combat.h"
#include "world/events.h"
#include "world/spawn.h"

namespace {

// n counts from 1, like flag1, flag2 and so on in the scripts: 1 gives kFlagUser1 itself and 3
// gives kFlagUser1 << 2. A 0 would shift by a negative count.
uint16_t user_flag(int n) { return static_cast<uint16_t>(kFlagUser1 << (n - 1)); }

// The flag table, the special object, the detector and the event queue are globals that outlast a
// test, so the fixture resets them around each one. A test builds objects with scripted(), calls
// an event function directly, then reads through flag() which handlers ran.
class ScriptEvents : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    script_flags_clear();
    g_script_special = nullptr;
    g_script_detector = nullptr;
  }
  void TearDown() override {
    script_flags_clear();
    g_script_special = nullptr;
    g_script_detector = nullptr;
    // Queued events can point at objects, as a reenable's event does at its detector, so the queue
    // is emptied before the base fixture's teardown.
    event_queue_free(&g_event_queue);
    Combat::TearDown();
  }
  // An object of ours with the mission id and the script assembled from the lines.
  DynamicObject* scripted(int id, const std::string& lines, const Vec3& at = Vec3{}, const char* cls = "STINGRAY") {
    DynamicObject* o = ours(cls, at);
    // Handlers that say self set their flags under this mission id, and flag() looks them up by
    // the same id. The second id stays 0.
    object_set_ids(o, id, 0);
    MissionSource m;
    std::string error;
    // The added object line repeats the mission id. This is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(mission_assemble("object x " + std::to_string(id) + "\n" + lines, "test.txt", &m, &error)) << error;
    // When assembling fails there may be no object, and back() on an empty list is undefined. The
    // object is then returned without a script, and the EXPECT above has already reported why.
    if (!m.objects.empty()) give_script_bytes(o, m.objects.back().bytes);
    return o;
  }
  static bool flag(int id, int n) { return script_flag_test(user_flag(n), id) != 0; }
  // The byte of the object's script at the offset.
  static uint8_t byte_at(const DynamicObject* o, int at) { return static_cast<uint8_t>(o->script_text[kScriptBuffer][at]); }
};

TEST_F(ScriptEvents, AConditionDropRunsTheFirstHandlerWhoseThresholdItCrosses) {
  struct Case {
    int old_value, new_value;
    // With the threshold at 50 a handler runs when the old value is above it and the new one at or
    // below it. 60 to 50 and 51 to 50 count as crossings; 50 to 40 starts on the threshold and
    // does not.
    bool runs;
  } cases[] = {{60, 40, true}, {50, 40, false}, {60, 50, true}, {51, 50, true}, {49, 10, false}};
  DynamicObject* o = scripted(2100, "on hull self 50\nflag1 1 self\n");
  for (const Case& c : cases) {
    // The flags stay set once a handler has run, so each case needs an empty table to be judged by
    // its own call.
    script_flags_clear();
    script_on_condition_drop(o, c.old_value, c.new_value);
    EXPECT_EQ(flag(2100, 1), c.runs) << c.old_value << " to " << c.new_value;
  }
  // Two matching handlers in the region: only the first in object and script order.
  DynamicObject* second = scripted(2101, "on hull 2100 50\nflag2 1 self\non hull 2100 70\nflag3 1 self\n",
                                   Vec3{5000, 0, 0});
  ASSERT_NE(second, nullptr);
  script_flags_clear();
  // A drop from 80 to 10 crosses 50 and 70, so the handlers of both objects match. The one of o
  // comes first in object order and is the only one run.
  script_on_condition_drop(o, 80, 10);
  EXPECT_TRUE(flag(2100, 1));
  EXPECT_FALSE(flag(2101, 2) || flag(2101, 3)) << "the dispatch ends at the first";
}

TEST_F(ScriptEvents, OnlyTheFirstDockedHandlerIsLookedAtAndTheFlagIsSetAnyway) {
  DynamicObject* o = scripted(2100, "on docked 2200\nflag1 1 self\non docked 2300\nflag2 1 self\n");
  // The second header names 2300, but the search stops at the first docked header, which wants
  // 2200. The docked flag does not depend on a match.
  script_on_docked(o, 2300);
  EXPECT_FALSE(flag(2100, 2)) << "the second header is never considered";
  EXPECT_TRUE(script_flag_test(kFlagDocked, 2100));
  // An id of -1 does not match the 2200 of the first header, so flag1 is still clear when the real
  // match follows.
  script_on_docked(o, -1);
  EXPECT_FALSE(flag(2100, 1));
  script_on_docked(o, 2200);
  EXPECT_TRUE(flag(2100, 1));
}

TEST_F(ScriptEvents, ARoutePointReportedTwiceInARowRunsItsHandlersOnce) {
  DynamicObject* o = scripted(2100, "on waypoint 11\nflag1 1 self\non waypoint 11\nflag2 1 self\n"
                                    "on waypoint 12\nflag3 1 self\n");
  // Unlike docking, this event runs both handlers of point 11, and it leaves 11 in
  // last_waypoint_id as the guard against a repeat.
  script_on_waypoint_reached(o, 11);
  EXPECT_TRUE(flag(2100, 1) && flag(2100, 2)) << "every handler of the point";
  // Without this clear the flags of the first report would hide whether the second one ran
  // anything.
  script_flags_clear();
  script_on_waypoint_reached(o, 11);
  EXPECT_FALSE(flag(2100, 1));
  // A negative id must not overwrite last_waypoint_id, or the next report of 11 would pass for a
  // new arrival.
  script_on_waypoint_reached(o, -5);
  EXPECT_EQ(o->last_waypoint_id, 11) << "a negative id is ignored";
  // Reaching 12 replaces the remembered 11, so the report of 11 that follows runs its handlers
  // again.
  script_on_waypoint_reached(o, 12);
  script_on_waypoint_reached(o, 11);
  EXPECT_TRUE(flag(2100, 3));
  EXPECT_TRUE(flag(2100, 1)) << "another point between clears the guard";
}

TEST_F(ScriptEvents, RegionsSignalsAndClearRegionsMatchTheirKeys) {
  DynamicObject* o = scripted(2100, "on region 3\nflag1 1 self\non signal 7\nflag2 1 self\non signal 7\nflag3 1 self\n");
  // Neither 2 nor -1 equals the header's key 3, so both calls must leave flag1 clear before the
  // matching one is made.
  script_on_region_entered(o, 2);
  script_on_region_entered(o, -1);
  EXPECT_FALSE(flag(2100, 1));
  script_on_region_entered(o, 3);
  EXPECT_TRUE(flag(2100, 1));
  script_signal(8);
  EXPECT_FALSE(flag(2100, 2));
  script_signal(7);
  EXPECT_TRUE(flag(2100, 2) && flag(2100, 3)) << "all headers of the key";

  // The test region is clear for o until a hostile joins it.
  RegionRecord* saved_regions = g_regions;
  const int saved_count = g_region_count;
  // The region table is swapped for the fixture's one region, whose index 0 is the key in "on
  // clear 0". Only EXPECTs stand between here and the restore, so a failed check cannot leave the
  // swapped table behind.
  g_regions = &region_;
  g_region_count = 1;
  region_.index = 0;
  DynamicObject* watcher = scripted(2101, "on clear 0\nflag4 1 self\n", Vec3{9000, 0, 0});
  script_check_region_clear();
  EXPECT_TRUE(flag(2101, 4));
  script_flags_clear();
  theirs("STINGRAY", Vec3{20000, 0, 0});
  // Checks the premise on its own, so a failure below points at the event and not at the test of
  // hostility.
  EXPECT_FALSE(region_is_clear_for(&region_, watcher));
  script_check_region_clear();
  EXPECT_FALSE(flag(2101, 4));
  // region_ belongs to the fixture, so the global must stop pointing at it before the fixture goes
  // away.
  g_regions = saved_regions;
  g_region_count = saved_count;
}

TEST_F(ScriptEvents, DestructionRunsEveryMatchingHandlerAndClearsGoalsRemovalTheFirst) {
  DynamicObject* victim = scripted(2100, "on destroyed self any\nflag1 1 self\non removal self\nflag2 1 self\n");
  DynamicObject* killer = theirs("STINGRAY", Vec3{5000, 0, 0});
  object_set_ids(killer, 2300, 0);
  // A header's id selects its owner (any: every owner), its killer id the killer.
  DynamicObject* mourner = scripted(2101,
                                    "on destroyed any 2300\nflag1 1 self\non destroyed any 2400\nflag2 1 self\n"
                                    "on destroyed any any\nflag3 1 self\non destroyed 2100 any\nflag6 1 self\n"
                                    "on removal any\nflag4 1 self\non removal any\nflag5 1 self\n",
                                    Vec3{9000, 0, 0});
  // The hunter has no script at all, which shows that clearing goals does not hang on finding a
  // handler to run.
  DynamicObject* hunter = ours("NIGHTWING", Vec3{12000, 0, 0});
  hunter->goal = victim;
  mourner->goal = victim;
  // Set by hand so that its later absence proves the events cleared it; otherwise the last check
  // would pass on a flag never set.
  script_flag_set(kFlagPresent, 2100);
  script_on_destroyed(victim, killer);
  script_on_removed(victim);
  EXPECT_TRUE(flag(2100, 1) && flag(2100, 2));
  EXPECT_TRUE(flag(2101, 1)) << "the killer's id";
  EXPECT_FALSE(flag(2101, 2)) << "another killer";
  EXPECT_TRUE(flag(2101, 3)) << "any killer";
  EXPECT_FALSE(flag(2101, 6)) << "the id 2100 selects the victim's own handlers";
  EXPECT_TRUE(flag(2101, 4));
  EXPECT_FALSE(flag(2101, 5)) << "removal runs the first handler of each owner";
  EXPECT_EQ(hunter->goal, nullptr) << "a goal is cleared without a handler too";
  EXPECT_EQ(mourner->goal, nullptr);
  EXPECT_TRUE(script_flag_test(kFlagDestroyed, 2100));
  EXPECT_FALSE(script_flag_test(kFlagPresent, 2100));
}

TEST_F(ScriptEvents, DetectionFiresOnceUntilReenabledAndSetsItsContext) {
  DynamicObject* o = scripted(2100, "on detect 2300\nflag1 1 self\nreenable 0\n");
  DynamicObject* seen = theirs("STINGRAY", Vec3{5000, 0, 0});
  object_set_ids(seen, 2300, 0);
  ASSERT_NE(o->proximity, nullptr);
  // The detection event reads the seen object from the proximity list, so filling the first slot
  // stands for a sighting.
  o->proximity[0] = seen;
  // A nonzero sleep lets the test see that a detection sets it back to 0.
  o->sleep = 1;
  const int32_t header = script_first_handler(o);
  ASSERT_GE(header, 0);
  script_on_detection(o);
  EXPECT_TRUE(flag(2100, 1));
  // The header's own opcode byte holds the arming: 27 is armed and 28 has fired. The change is
  // made in the object's script buffer, so it lasts until the handler is re-enabled.
  EXPECT_EQ(byte_at(o, header), 28) << "disarmed";
  EXPECT_EQ(o->sleep, 0);
  EXPECT_EQ(g_script_special, nullptr) << "the context is cleared after the handler";
  ASSERT_NE(g_event_queue, nullptr) << "reenable queued an RST event for the handler";
  // The event carries the header's offset, the same value script_reenable_handler takes below.
  EXPECT_EQ(g_event_queue->value, header);
  script_flags_clear();
  script_on_detection(o);
  EXPECT_FALSE(flag(2100, 1)) << "fired once";
  // One byte past the header is inside the record. Writing an opcode there would damage the
  // script, so an offset the handler walk does not reach is ignored.
  script_reenable_handler(o, header + 1);
  EXPECT_EQ(byte_at(o, header), 28) << "only at a header the walk finds";
  script_reenable_handler(o, header);
  EXPECT_EQ(byte_at(o, header), 27);
  script_on_detection(o);
  EXPECT_TRUE(flag(2100, 1));
}

TEST_F(ScriptEvents, ListDetectionByIdsItemsMasksAndClassTypes) {
  DynamicObject* target = theirs("STINGRAY", Vec3{5000, 0, 0});
  // The first two numbers of a list are bit masks by race and caste: race 10 is 1 << 10 = 1024 and
  // caste 2 is 1 << 2 = 4. Thus 2048 asks for race 11 and 8 for caste 3.
  target->race = 10;
  target->caste = 2;
  // Taken from the object itself, so the class type cases hold whatever number the class has; one
  // more gives the mismatch.
  const int type = object_class_type(target);
  struct Case {
    std::string lists;
    bool fires;
  } cases[] = {
      {"0 0 / / / /", false},                                            // nothing to look for
      {"1024 0 / / / /", true},                                          // race 10, no class types
      {"2048 0 / / / /", false},                                         // race 11
      {"1024 4 / / / /", true},                                          // and caste 2
      {"1024 8 / / / /", false},                                         // caste 3
      {"1024 0 / / / " + std::to_string(type) + " /", true},             // its class type
      {"1024 0 / / / " + std::to_string(type + 1) + " /", false},        // another class type
      {"0 0 / 2300 / / /", true},                                        // its id
      {"0 0 / / 5 / /", false},                                          // a second list alone
  };
  object_set_ids(target, 2300, 0);
  int id = 2100;
  for (const Case& c : cases) {
    // Each case gets its own object and id, from 2101 up, so a flag set by one case cannot satisfy
    // another.
    DynamicObject* o = scripted(++id, "on detect_list " + c.lists + "\nflag1 1 self\n");
    o->proximity[0] = target;
    script_on_detection(o);
    EXPECT_EQ(flag(id, 1), c.fires) << c.lists;
    // Retires this case's object before the next one is made.
    o->state = kObjectVanished;
  }
}

TEST_F(ScriptEvents, ArrivalWithoutTimerRunsEntryAndArrivalSeenAtOnce) {
  DynamicObject* o = scripted(2100, "start 0 random\non entry\nflag1 1 self\non arrival self\nflag2 1 self\n");
  // Set by hand so that the check below can show the set-up clearing it.
  o->flags |= kObjectFlagScripted;
  // With a start timer of 0 the whole arrival happens inside this call: the entry handler, the
  // arrival handler, and the present and arrived marks.
  script_object_setup(&region_, o);
  EXPECT_TRUE(flag(2100, 1) && flag(2100, 2));
  EXPECT_TRUE(script_object_present(o));
  EXPECT_TRUE(o->object_flags & kObjectArrived);
  EXPECT_FALSE(o->flags & kObjectFlagScripted);
  EXPECT_EQ(o->state, kObjectAlive);

  DynamicObject* waiting = scripted(2101, "start 5000 random\non entry\nflag1 1 self\n", Vec3{5000, 0, 0});
  // With 5000 on the timer the set-up only hides the object and stores the time. The entry handler
  // has not run when the call returns.
  script_object_setup(&region_, waiting);
  EXPECT_FALSE(flag(2101, 1));
  EXPECT_EQ(waiting->state, kObjectDocked) << "hidden until its timer runs out";
  EXPECT_EQ(waiting->out_of_play_ms, 5000);
}

// The start kinds place the object where the rules put it; the draws are the game's own.
TEST_F(ScriptEvents, EachStartKindPlacesTheObject) {
  DynamicObject* anchor = ours("BASE", Vec3{100000, 200000, 0});
  object_set_ids(anchor, 2300, 0);
  DynamicObject* target = ours("BASE", Vec3{-400000, 0, 0});
  object_set_ids(target, 2301, 0);

  // Kind 8: R = radii + rand % 500000 + distance x 31 + 500000, then y and z below R / 2.
  DynamicObject* near = scripted(2100, "start 0 near 2300 10 2301\njump 2301\n", Vec3{1, 1, 1});
  // The same seed is set twice: first to take the draws the set-up will make and work out the
  // place from them, then again so that the set-up makes the same ones. The order r1, y, z must
  // match the set-up's own.
  crt_srand(77);
  const int r1 = crt_rand();
  // The distance 10 gives 10 x 31 = 310. The draw is added whole, which agrees with the rule's
  // rand % 500000 while a draw stays below 500000.
  const int32_t range = anchor->radius + near->radius + r1 + 310 + 500000;
  const int32_t y = crt_rand() % (range / 2);
  const int32_t z = crt_rand() % (range / 2);
  // The offset is reckoned in the anchor's own frame and turned by its placement before it is
  // added to the world position.
  const Vec3 offset = vec_rotate(Vec3{range, y, z}, anchor->placement);
  crt_srand(77);
  script_object_setup(&region_, near);
  EXPECT_EQ(near->position.x, anchor->position.x + offset.x);
  EXPECT_EQ(near->position.y, anchor->position.y + offset.y);
  EXPECT_EQ(near->position.z, anchor->position.z + offset.z);
  EXPECT_EQ(near->maneuver, kManeuverFollow);
  EXPECT_EQ(near->goal, target) << "its start order ran: jump at 2301";

  // Kind 9: at the centre plus (0, r, 0), circling it.
  DynamicObject* orbit = scripted(2101, "start 0 orbit 2300 100 7 8 9\n");
  script_object_setup(&region_, orbit);
  EXPECT_EQ(orbit->position.x, 100000);
  // The distance 100 becomes 100 x 31 = 3100, added to the anchor's y: 200000 + 3100 = 203100.
  EXPECT_EQ(orbit->position.y, 200000 + 3100);
  EXPECT_EQ(orbit_centre(orbit), anchor);
  EXPECT_EQ(orbit_radius(orbit), 3100);
  EXPECT_EQ(orbit->order, kOrderStandardOrbit);
  EXPECT_EQ(orbit->action, kActionOrbit);
  EXPECT_EQ(orbit->maneuver, kManeuverFixedOrbit);
  EXPECT_EQ(orbit_tilt(orbit, 0), 8);
  EXPECT_EQ(orbit_tilt(orbit, 1), 9);

  // Kind 11: a twelfth of a turn times the angle, distance x 31 + the leader's radius.
  DynamicObject* wing = scripted(2102, "start 0 formation 2300 100 3\n");
  script_object_setup(&region_, wing);
  const int32_t d = 3100 + anchor->radius;
  // One step is 65536 / 12, cut to 5461, so three give 16383, one short of the exact quarter of
  // 16384. Hence the small tolerance on both axes.
  EXPECT_NEAR(wing->formation_offset.x, 0, 4) << "3 x 5461 is a quarter turn";
  EXPECT_NEAR(wing->formation_offset.y, d, 4);
  EXPECT_EQ(wing->leader, anchor);
  EXPECT_EQ(wing->order, kOrderEscort);
  EXPECT_EQ(wing->action, kActionEscort);

  // A leader or centre that is not found: placed at random, as kind 10.
  DynamicObject* lost = scripted(2103, "start 0 formation 2999 100 3\n");
  script_object_setup(&region_, lost);
  EXPECT_EQ(lost->leader, nullptr);
  EXPECT_EQ(lost->maneuver, kManeuverFollow);
}

// A block of another step is passed over by every event until that step is current; a block
// of every step joined after it is always walked.
TEST_F(ScriptEvents, EventsWalkOnlyTheBlocksOfTheCurrentStep) {
  scripted(2100, "filter 7\non signal 3\nflag1 1 self\non hit self\nflag3 1 self\n"
                 "filter 0 join\non signal 3\nflag2 1 self\non waypoint 11\nflag5 1 self\n"
                 "on signal 3\nflag6 1 self\n");
  DynamicObject* o = scripted(2101, "filter 7\non hit any\nflag4 1 self\n", Vec3{5000, 0, 0});
  acm_free();
  g_acm_steps = new AcmStep[1];
  g_acm_steps[0].id = 7;
  g_acm_step_count = 1;
  for (const int step : {-1, 7}) {
    // acm_set_step takes an index into the steps, not an id: index 0 is the step with id 7, and -1
    // leaves no step current.
    acm_set_step(step == 7 ? 0 : -1);
    script_flags_clear();
    script_signal(3);
    script_on_under_attack(o);
    EXPECT_EQ(flag(2100, 1), step == 7) << step;
    // flag6 shows that the walk goes on past the waypoint handler between the two signal handlers.
    EXPECT_TRUE(flag(2100, 2) && flag(2100, 6)) << step;
    EXPECT_EQ(flag(2101, 4), step == 7) << step;
  }
  acm_free();
}

// A handler that signals its own key: eight signals deep, then dropped. Fifty objects that
// signal each other: the event's record budget stops them.
TEST_F(ScriptEvents, SignalNestingAndTheRecordBudgetEndRunawayScripts) {
  // A delay of 0 runs the signal at once, from inside the handler, so each run nests one level
  // deeper until the limit drops the signal.
  DynamicObject* o = scripted(2100, "on signal 5\nflag1 1 self\nsignal 5 0\n");
  script_signal(5);
  EXPECT_TRUE(flag(2100, 1));
  // The log is buffered, so it is flushed before log_lines counts what was written.
  std::fflush(g_log_file);
  EXPECT_EQ(log_lines("Signal 5 dropped: signals nest 8 deep"), 1);
  // Takes the first runaway object out before the second half.
  o->state = kObjectVanished;

  // Each of the fifty handlers sends the key twice, so one walk starts up to 100 more. The nesting
  // limit alone would still allow a vast number of runs, and the record budget is what ends them.
  for (int n = 0; n < 50; ++n) scripted(2200 + n, "on signal 6\nsignal 6 0\nsignal 6 0\n", Vec3{10000 * (n + 1), 0, 0});
  script_signal(6);
  std::fflush(g_log_file);
  EXPECT_EQ(log_lines("Script event stopped after 100000 records"), 1);
  EXPECT_EQ(g_script_record_budget, kScriptEventRecords) << "the next event has its whole budget";
}

// Handlers that spawn and destroy objects, in every dispatcher: the walks end and read nothing
// freed.
TEST_F(ScriptEvents, HandlersThatSpawnAndRemoveObjectsDuringTheWalks) {
  // The handler adds an object to the region, then destroys and deactivates the object whose
  // script is running, all while the dispatcher is still walking.
  const std::string body =
      "create_hostile 10 0 25 2 self\ndestroy self 0 0\ndeactivate self\n";
  DynamicObject* o = scripted(2100, "start 0 random\non entry\n" + body + "on arrival any\n" + body + "on hit any\n" +
                                        body + "on hull any 90\n" + body + "on disabled any\n" + body +
                                        "on destroyed any\n" + body + "on removal any\n" + body +
                                        "on docked 2300\n" + body + "on waypoint 11\n" + body + "on region 2\n" + body +
                                        "on signal 4\n" + body + "on clear 0\n" + body);
  // Gives the region a current craft while the events run; the pointer is set back to null before
  // the purge below.
  g_current_craft = own_craft(13, "NIGHTWING", Vec3{-50000, 0, 0});
  scripted(2101, "on arrival any\n" + body + "on signal 4\n" + body, Vec3{40000, 0, 0});
  script_object_setup(&region_, o);
  script_on_under_attack(o);
  script_on_condition_drop(o, 100, 10);
  script_on_disabled(o);
  script_on_docked(o, 2300);
  script_on_waypoint_reached(o, 11);
  script_on_region_entered(o, 2);
  script_signal(4);
  script_on_destroyed(o, nullptr);
  script_on_removed(o);
  g_current_craft = nullptr;
  region_purge(&region_, 0);
  // No state is compared. The test passes by getting here, and a read of freed memory would show
  // as a crash or in a memory checker.
  SUCCEED();
}

}  // namespace
