// The timed event queue: order of firing, the kinds, removal, and the automatic wing generator.
#include "world/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "shell/startup.h"
#include "ship/playership.h"
#include "script_probe.h"
#include "space_fixture.h"
#include "tests/ship/idx_fixture.h"
#include "world/alliance.h"
#include "world/spawn.h"

namespace {

// The mission id of the object that listens for the user events 1-6.
constexpr int kListener = 2300;

// Runs the global event queue against a world from the starter databases. A listener ship carries
// a script with handlers for user events 1 to 6, so an event that fires leaves a script flag the
// tests can read. The clock starts at kNow.
class Events : public StarterSpace {
 protected:
  void SetUp() override {
    StarterSpace::SetUp();
    use_starter_databases();
    alliance_init();
    ship_ = std::make_unique<PlayerShip>();
    ship_->NewCareer(0);
    ship_->clock = kNow;
    g_player_ship = ship_.get();
    script_flags_clear();
    DynamicObject* listener = spawn("NIGHTWING", Vec3{900000, 0, 0});
    object_set_ids(listener, kListener, 0);
    give_script_bytes(listener, signal_listener_script({1, 2, 3, 4, 5, 6}));
    // The generator switch is global. It is turned on for each test, and one test turns it off to
    // see that no wing appears.
    g_autogen = 1;
    g_reduced_sim = 0;
  }
  void TearDown() override {
    // The queue goes first, since its events point to objects that the base class is about to take
    // down.
    event_queue_free(&g_event_queue);
    script_flags_clear();
    // The global is cleared before the ship is destroyed, so it never points to a dead object.
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    // The relations are global too and would otherwise carry over into the next test.
    std::memset(g_race_relations, 0, sizeof g_race_relations);
    StarterSpace::TearDown();
  }
  // The user events whose handlers have run (each once at most is seen).
  static std::vector<int> user_events_signalled() {
    std::vector<int> list;
    // The flags of the six events are consecutive bits: event 3 tests kFlagUser1 shifted left by
    // 2. Flags stay set during a test, so the result grows with each run of the queue and is
    // sorted by number, not by time of firing.
    for (int k = 1; k <= 6; ++k)
      if (script_flag_test(static_cast<uint16_t>(kFlagUser1 << (k - 1)), kListener)) list.push_back(k);
    return list;
  }
  // Lists the events still waiting, in queue order, without running anything.
  static std::vector<int> queued_user_events() {
    std::vector<int> list;
    for (const TimedEvent* e = g_event_queue; e; e = e->next) list.push_back(e->user_event);
    return list;
  }
  static std::vector<int> queue_times() {
    std::vector<int> times;
    for (const TimedEvent* e = g_event_queue; e; e = e->next) times.push_back(e->time);
    return times;
  }
  // Moves the player's clock along with the queue, because code started by an event may read the
  // clock instead of the minute passed to the queue.
  void advance_to(int32_t minute) {
    ship_->clock = minute;
    event_queue_run(&g_event_queue, static_cast<uint32_t>(minute));
  }

  static constexpr int32_t kNow = 200000;
  std::unique_ptr<PlayerShip> ship_;
};

TEST_F(Events, EqualMinutesFireNewestFirstAndAPastTimeAtTheNextMinute) {
  // The arguments after the queue are a value, the number of the user event and a mask. The value
  // is the period for a cyclic event, and the mask selects the work of a resupply.
  event_add(kEventOneOff, nullptr, kNow + 2, &g_event_queue, 0, 1, 0);
  event_add(kEventOneOff, nullptr, kNow + 1, &g_event_queue, 0, 2, 0);
  event_add(kEventOneOff, nullptr, kNow + 2, &g_event_queue, 0, 3, 0);
  event_add(kEventOneOff, nullptr, kNow - 50, &g_event_queue, 0, 4, 0);
  // The queue is sorted by time on insertion. Event 4 lies 50 minutes in the past and is kept at
  // the head instead of being dropped.
  EXPECT_EQ(queue_times(), (std::vector<int>{kNow - 50, kNow + 1, kNow + 2, kNow + 2}));
  EXPECT_EQ(event_queue_has_user_event(g_event_queue, 3), 1);
  EXPECT_EQ(event_queue_has_user_event(g_event_queue, 9), 0);
  EXPECT_EQ(queued_user_events(), (std::vector<int>{4, 2, 3, 1})) << "among equal minutes the newest first";
  // Only event 4 is due. Running the queue stops at the first later time and leaves the rest in
  // place.
  advance_to(kNow);
  EXPECT_EQ(user_events_signalled(), std::vector<int>{4});
  advance_to(kNow + 1);
  EXPECT_EQ(user_events_signalled(), (std::vector<int>{2, 4}));
  advance_to(kNow + 2);
  EXPECT_EQ(user_events_signalled(), (std::vector<int>{1, 2, 3, 4}));
  // One-off events leave the queue when they fire, so nothing remains after the last of them.
  EXPECT_EQ(g_event_queue, nullptr);
}

TEST_F(Events, ACyclicEventComesBackEachPeriodAndAPeriodOfZeroEachMinute) {
  event_add(kEventCyclic, nullptr, kNow + 10, &g_event_queue, 30, 5, 0);
  advance_to(kNow + 10);
  ASSERT_NE(g_event_queue, nullptr);
  // The event fired at kNow + 10 and went back in with its period added: 10 + 30 = 40.
  EXPECT_EQ(g_event_queue->time, kNow + 40);
  EXPECT_EQ(g_event_queue->value, 30);
  EXPECT_EQ(g_event_queue->user_event, 5);
  event_queue_free(&g_event_queue);
  event_add(kEventCyclic, nullptr, kNow, &g_event_queue, 0, 6, 0);
  advance_to(kNow);  // must end
  EXPECT_EQ(user_events_signalled(), (std::vector<int>{5, 6}));
  ASSERT_NE(g_event_queue, nullptr);
  // A period of 0 counts as one minute. Put back at kNow itself, the event would be due again at
  // once and the run would never end.
  EXPECT_EQ(g_event_queue->time, kNow + 1);
}

TEST_F(Events, ResupplyAndRstDetectActOnTheirObjectAndGoWithIt) {
  // The two objects get different damage and different events, so the test can tell whether an
  // event touches anything but its own target.
  DynamicObject* ship = spawn("NIGHTWING");
  DynamicObject* other = spawn("BASE");
  ship->magazines[0].missiles_left = 0;
  ship->armour = 1;
  other->armour = 1;
  other->fighters[0].state = kFighterLost;
  event_add(kEventResupply, ship, kNow, &g_event_queue, 99, 0, kResupplyTubes | kResupplyRepair);
  // Its detection handler by id (header at 12) has fired.
  give_script_bytes(other, {kScriptStart, 0, 0, 0, 0, 10, kScriptStartEnd, kScriptFilter, 0, 0, 12, 0, 28, 6, 0, 1, 0x10, 122,
                            122});
  // The value 12 is the offset of the handler's header in the script buffer. The byte there starts
  // as 28 and is expected to be 27 after the event.
  event_add(kEventRstDetect, other, kNow, &g_event_queue, 12, 0, 0);
  // This event asks for fighters only, five minutes later, so the armour of the same object must
  // stay at 1 throughout.
  event_add(kEventResupply, other, kNow + 5, &g_event_queue, 0, 0, kResupplyFighters);
  event_add(kEventRegionUpdate, nullptr, kNow, &g_event_queue, 0, 0, 0);
  EXPECT_EQ(g_event_queue->value, 0) << "newest first; kinds 0 and 1 do nothing";
  advance_to(kNow);
  EXPECT_EQ(static_cast<uint8_t>(other->script_text[kScriptBuffer][12]), 27) << "armed again";
  EXPECT_EQ(ship->magazines[0].missiles_left, 3) << "rearmed";
  EXPECT_EQ(ship->armour, ship->armour_max) << "repaired";
  EXPECT_EQ(other->armour, 1) << "its resupply is not due";
  EXPECT_EQ(other->fighters[0].state, kFighterLost);
  advance_to(kNow + 5);
  EXPECT_EQ(other->fighters[0].state, kFighterInBay) << "its bays readied";
  EXPECT_EQ(other->armour, 1) << "and nothing else";
  event_add(kEventOneOff, other, kNow + 6, &g_event_queue, 0, 1, 0);
  event_add(kEventOneOff, nullptr, kNow + 6, &g_event_queue, 0, 2, 0);
  // The queue holds plain pointers to its targets, so an object's events must be removed when it
  // goes. The event without a target stays.
  event_queue_remove_object(&g_event_queue, other);
  ASSERT_NE(g_event_queue, nullptr);
  EXPECT_EQ(g_event_queue->user_event, 2);
  EXPECT_EQ(g_event_queue->next, nullptr);
  EXPECT_STREQ(event_kind_name(6), "RST detect");
  // 7 and -1 are the nearest values outside the known kinds, one past each end.
  EXPECT_STREQ(event_kind_name(7), "Unknown");
  EXPECT_STREQ(event_kind_name(-1), "Unknown");
}

// Adds a mission zone set up so that nothing prevents a wing: the player's capital ship is in the
// zone's region and both probabilities are at their maximum. Tests then take away one condition at
// a time.
class Autogen : public Events {
 protected:
  void SetUp() override {
    Events::SetUp();
    earth_ = region_find("EARTHZ");
    zone_.interval_minutes = 30;
    // The roll is a random number modulo 65535, at most 65534, so it is below this value every
    // time.
    zone_.wing_probability = 65535;
    zone_.region_index = static_cast<uint16_t>(earth_->index);
    zone_.race_kind = kRaceKindHostile;
    zone_.caste_kind = kCasteKindArmed;
    // The class id is an index into the definitions, obtained by subtracting the start of the
    // table from the pointer found.
    zone_.class_id = static_cast<uint16_t>(class_find_by_name("STINGRAY") - g_class_defs);
    zone_.intruder_mask = 3;
    zone_.intruder_probability = 65535;
    g_current_craft = &g_craft[kCraftCapitalShip];
    g_craft[kCraftCapitalShip].region = earth_;
  }
  void TearDown() override {
    // The region's count and flags were set by hand in some tests and have to be cleared before
    // the base class takes the world down.
    g_craft[kCraftCapitalShip].region = nullptr;
    earth_->object_count = 0;
    earth_->activity_flags = 0;
    Events::TearDown();
  }

 public:
  // Public because the table of changes in the last test reaches these through an Autogen pointer,
  // which protected access wouldn't allow from a derived test class.
  RegionRecord* earth_ = nullptr;
  MissionZone zone_{};

  // The objects linked into the region since its list began with `head`, the newest first.
  std::vector<DynamicObject*> linked_since(const DynamicObject* head) const {
    // New objects are linked in at the front, so walking from the current head to the old one
    // yields just the additions.
    std::vector<DynamicObject*> list;
    for (DynamicObject* o = earth_->objects; o && o != head; o = static_cast<DynamicObject*>(o->next)) list.push_back(o);
    return list;
  }
};

// More than 16 objects, or the region's own flag, make it busy: the wing waits a minute and
// nothing is drawn. Exactly 16 are not too many.
TEST_F(Autogen, ABusyRegionPostponesByAMinuteWithoutDrawing) {
  struct Row {
    int16_t objects, flags;
    bool busy;
  };
  for (const Row& r : {Row{16, 0, false}, Row{17, 0, true}, Row{0, 8, true}}) {
    SCOPED_TRACE(testing::Message() << r.objects << " objects, flags " << r.flags);
    earth_->object_count = r.objects;
    earth_->activity_flags = r.flags;
    const DynamicObject* head = earth_->objects;
    // Comparing the generator's state before and after shows whether any random number was drawn,
    // even one whose result went unused.
    const uint32_t state = crt_rand_state();
    autogen_wing(&zone_);
    EXPECT_EQ(crt_rand_state() == state, r.busy);
    EXPECT_EQ(linked_since(head).empty(), r.busy);
    ASSERT_NE(g_event_queue, nullptr);
    // A busy region tries again after a minute. Otherwise the zone's interval of 30 minutes
    // applies.
    EXPECT_EQ(g_event_queue->time, r.busy ? kNow + 1 : kNow + 30);
    EXPECT_EQ(g_event_queue->target, &zone_);
    event_queue_free(&g_event_queue);
  }
}

TEST_F(Autogen, AWingIsMadeAsDrawnAndIntrudersBoardWithIt) {
  const DynamicObject* head = earth_->objects;
  crt_srand(21);
  autogen_wing(&zone_);
  const std::vector<DynamicObject*> wing = linked_since(head);
  // The draws again, in the order of the generator: the roll, the offset's step and direction,
  // the point's item, the class, the count, the race, the caste.
  crt_srand(21);
  EXPECT_LT(crt_rand() % 65535, 65535);
  // Each call below uses up random numbers just as the generator did. Leaving one out or changing
  // the order would shift all later values and the test would fail.
  const Vec3 offset = random_offset(0x10000, 0x300000, 47);
  const Vec3 point = random_point_near_location(earth_);
  const int type = class_random_concrete(zone_.class_id);
  const int count = crt_rand() % 2 + 1;
  const int race = race_pick(kRaceKindHostile);
  const int caste = caste_pick(kCasteKindArmed);
  ASSERT_EQ(static_cast<int>(wing.size()), count);
  // The list is newest first and the leader is made first, so it is at the back.
  DynamicObject* leader = wing.back();
  for (const DynamicObject* o : wing) {
    EXPECT_EQ(o->object_type, type);
    EXPECT_EQ(o->race, race);
    EXPECT_EQ(o->caste, caste);
    EXPECT_EQ(o->target, nullptr);
  }
  EXPECT_TRUE(leader->position.x == point.x && leader->position.y == point.y && leader->position.z == point.z);
  // Its nose points at the offset from the point.
  const Vec3 nose = matrix_column(leader->placement, 0), ahead = vec_normalize(offset);
  // Two parallel unit vectors with 30 fraction bits give 2^60, so a product above 2^59 means an
  // angle under 60 degrees. The products need 64 bits.
  EXPECT_GT(int64_t{nose.x} * ahead.x + int64_t{nose.y} * ahead.y + int64_t{nose.z} * ahead.z, int64_t{1} << 59);
  EXPECT_EQ(leader->order, kOrderSad);
  if (count == 2) {
    EXPECT_EQ(wing[0]->order, kOrderEscort) << "the other escorts the leader";
  }
  EXPECT_TRUE(race != 1);
  // The intruders: the roll, the kind, the count.
  crt_rand();
  crt_rand();
  // The low two bits plus one give 1 to 4 intruders.
  const int intruders = (crt_rand() & 3) + 1;
  EXPECT_EQ(ship_->CountIntrudersAboard(), intruders);
  ASSERT_NE(g_event_queue, nullptr);
  EXPECT_EQ(g_event_queue->time, kNow + 30) << "again after the interval";
}

TEST_F(Autogen, NoWingWithoutThePlayerOrTheSwitchAndNoIntrudersWithoutAWing) {
  struct Row {
    const char* what;
    void (*set)(Autogen*);
  };
  const Row table[] = {
      {"generation off", [](Autogen*) { g_autogen = 0; }},
      {"the player elsewhere", [](Autogen*) { g_current_craft = nullptr; }},
      {"probability 0", [](Autogen* t) { t->zone_.wing_probability = 0; }},
      {"a zone class without craft", [](Autogen* t) { t->zone_.class_id = static_cast<uint16_t>(g_class_count); }},
  };
  for (const Row& row : table) {
    // Rebuilds the fixture by hand for every row, so a switch or zone field changed by one row
    // can't affect the next.
    Autogen::TearDown();
    Autogen::SetUp();
    row.set(this);
    const DynamicObject* head = earth_->objects;
    autogen_wing(&zone_);
    EXPECT_TRUE(linked_since(head).empty()) << row.what;
    EXPECT_EQ(ship_->CountIntrudersAboard(), 0) << row.what;
    ASSERT_NE(g_event_queue, nullptr);
    // The zone is queued again even when no wing was made, or a single miss would stop it for
    // good.
    EXPECT_EQ(g_event_queue->time, kNow + 30) << row.what;
  }
  // An interval of 0 is a minute: the run ends.
  zone_.interval_minutes = 0;
  event_queue_free(&g_event_queue);
  // The zone still has the invalid class of the last row, so only the timing is tested here, with
  // no wing made.
  event_add_autogen(&zone_, kNow, &g_event_queue);
  advance_to(kNow);
  ASSERT_NE(g_event_queue, nullptr);
  EXPECT_EQ(g_event_queue->time, kNow + 1);
}

}  // namespace
