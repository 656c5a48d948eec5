// The capital ship's sensor probes: the launch from a probe slot, the coverage of a region and
// its cache, the relay of a region's news, and the rebuilding of the slots from the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/ai.h"
#include "combat_fixture.h"
#include "world/launchers.h"
#include "world/names.h"
#include "world/orders.h"
#include "world/probes.h"

namespace {

constexpr int kProbeLong = 196;
constexpr int kProbeShort = 198;

class Probes : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    ship_craft_ = own_craft(kCraftCapitalShip, "DREADHULLMK2");
    ship_craft_->drive_available = 1;
    g_current_craft = ship_craft_;
    probe_slots_sync();  // as flight starts: the record's probes loaded and ready
    other_.locale_name = "ELSEWHERE";
  }
  void TearDown() override {
    for (ProbeSlot& slot : g_craft[kCraftCapitalShip].probes) probe_slot_init(&slot);
    g_craft[kCraftCapitalShip].status = kCraftStatusAboard;
    std::memset(g_text_buffer, 0, sizeof g_text_buffer);
    Combat::TearDown();
  }

  ProbeSlot& slot(int n) { return ship_craft_->probes[n]; }
  // Launches slot n and forgets what was said about it.
  DynamicObject* launched(int n) {
    DynamicObject* probe = probe_launch(n);
    posts_seen().clear();
    return probe;
  }
  int region_objects() const { return static_cast<int>(objects().size()); }

  CraftRecord* ship_craft_ = nullptr;
  RegionRecord other_{};
};

// A launch with power: the probe of the slot's item leaves tube 0 on patrol without a target,
// the slot navigates from the game minute with no jumps, the record marks the slot deployed
// and the navigator says so; the probe takes the slot's label and accepts orders.
TEST_F(Probes, ALaunchSendsTheSlotsProbeOnPatrolAndMarksTheSlotDeployed) {
  g_game_minutes = 4321;
  slot(2).jumps = 5;
  slot(2).hold = 1;
  const int before = region_objects();
  DynamicObject* probe = probe_launch(2);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(region_objects(), before + 1);
  EXPECT_EQ(probe->region, &region_);
  EXPECT_EQ(probe->object_type, item_class_index(197));
  EXPECT_EQ(probe->order, kOrderPatrol);
  EXPECT_EQ(probe->target, nullptr);
  const Vec3 tube = object_mount_point(ship_craft_, ship_craft_->object_class->tubes[0].position);
  EXPECT_EQ(probe->position.x, tube.x);
  EXPECT_EQ(probe->position.y, tube.y);
  EXPECT_EQ(probe->position.z, tube.z);

  EXPECT_EQ(slot(2).object, probe);
  EXPECT_EQ(slot(2).state, 2);
  EXPECT_EQ(slot(2).index, 2);
  EXPECT_EQ(slot(2).hold, 0);
  EXPECT_EQ(slot(2).jumps, 0);
  EXPECT_EQ(slot(2).launch_minute, 4321);
  EXPECT_EQ(ship_->probe_states[2], kCraftDeployed);
  ASSERT_EQ(posts_seen().size(), 1u);
  const SeenPost& said = posts_seen()[0];
  EXPECT_EQ(said.person, 4);
  EXPECT_EQ(said.text, "DHV82JNO");
  EXPECT_EQ(said.voices[0], "DHV82JNO.WAV");
  EXPECT_EQ(said.voices[1], "");
  EXPECT_EQ(said.duration, 500);
  EXPECT_EQ(said.colour, kColourMessage);
  EXPECT_EQ(said.type, 0);

  EXPECT_EQ(std::string(object_plain_name(probe)), std::string(g_class_names[probe->object_type].display_name) + " 3");
  EXPECT_EQ(object_accepts_orders(probe), 1);
}

// Without power for the launcher the comms officer refuses and the slot is untouched; a slot
// outside 0-9, an empty slot or one that holds no probe item launches nothing and says nothing.
TEST_F(Probes, ALaunchWithoutPowerOrProbeMakesNothing) {
  ship_craft_->drive_available = 0;
  const int before = region_objects();
  EXPECT_EQ(probe_launch(0), nullptr);
  ASSERT_EQ(posts_seen().size(), 1u);
  const SeenPost& said = posts_seen()[0];
  EXPECT_EQ(said.person, 3);
  EXPECT_EQ(said.text, "DHV83KCM");
  EXPECT_EQ(said.voices[0], "DHV83KCM.WAV");
  EXPECT_EQ(said.duration, 1000);
  EXPECT_EQ(said.colour, kColourMessage);
  EXPECT_EQ(said.type, 4);
  EXPECT_EQ(slot(0).object, nullptr);
  EXPECT_EQ(slot(0).state, 1);
  EXPECT_EQ(ship_->probe_states[0], kCraftReady);

  ship_craft_->drive_available = 1;
  posts_seen().clear();
  ship_->SetProbeSlot(7, 269);  // a missile with a class of its own, but no probe
  for (int n : {-1, 10, 6, 7}) {
    EXPECT_EQ(probe_launch(n), nullptr) << n;
    EXPECT_EQ(region_objects(), before) << n;
  }
  EXPECT_TRUE(posts_seen().empty());
  EXPECT_EQ(ship_->probe_states[7], kCraftReady);
  EXPECT_NE(item_class_index(269), 0) << "the missile has a class that a launcher would make";
}

// Probes add their items' coverage in their region; a held one, one elsewhere and one of an
// unknown item add nothing. The sum stays cached until an object enters or leaves, and with
// the capital ship not in flight it is 0 and nothing is cached.
TEST_F(Probes, CoverageSumsTheWatchingProbesAndStaysCachedUntilTheRegionChanges) {
  DynamicObject* long_range = launched(0);
  DynamicObject* short_range = launched(4);
  DynamicObject* held = launched(2);
  ASSERT_TRUE(long_range && short_range && held);
  ASSERT_EQ(slot(0).item, kProbeLong);
  ASSERT_EQ(slot(4).item, kProbeShort);
  slot(2).hold = 1;
  DynamicObject* away = launched(3);
  away->region = &other_;
  region_.coverage_cache = 0;
  EXPECT_EQ(region_probe_coverage(&region_), 150);
  EXPECT_EQ(region_.coverage_cache, 150);

  slot(0).state = 1;  // a state change alone leaves the cache
  slot(2).hold = 0;
  EXPECT_EQ(region_probe_coverage(&region_), 150);
  spawn("STINGRAY", Vec3{0, 500000, 0});  // an arrival clears it
  EXPECT_EQ(region_probe_coverage(&region_), 125) << "the short and the medium probe";

  slot(0).state = 3;
  slot(4).item = 9999;  // no kind: covers nothing
  region_.coverage_cache = 0;
  EXPECT_EQ(region_probe_coverage(&region_), 175);

  region_.coverage_cache = 0;
  for (uint8_t status : {kCraftStatusAboard, kCraftStatusDestroyed}) {
    ship_craft_->status = status;
    EXPECT_EQ(region_probe_coverage(&region_), 0) << int{status};
    EXPECT_EQ(region_.coverage_cache, 0) << int{status};
  }
  EXPECT_EQ(region_probe_coverage(nullptr), 0);
}

// A report is posted once, as it is written, by the system with no voice, only while the
// capital ship flies and a launched probe that is not held lies in the region.
TEST_F(Probes, AReportIsRelayedOnceWhileAProbeWatchesTheRegion) {
  std::strcpy(g_text_buffer, "100% %s %d DESTROYED");
  probe_report(kProbeReportDestroyed, &region_);
  EXPECT_TRUE(posts_seen().empty()) << "no probe";

  ASSERT_NE(launched(0), nullptr);
  ASSERT_NE(launched(1), nullptr);
  probe_report(kProbeReportDestroyed, &region_);
  ASSERT_EQ(posts_seen().size(), 1u) << "two probes watch, one post";
  const SeenPost& said = posts_seen()[0];
  EXPECT_EQ(said.person, 0);
  EXPECT_EQ(said.text, "100% %s %d DESTROYED");
  EXPECT_EQ(said.voices[0], "");
  EXPECT_EQ(said.duration, 500);
  EXPECT_EQ(said.colour, kColourMessage);
  EXPECT_EQ(said.type, 0);

  struct Case {
    const char* what;
    int hold0, hold1;
    bool away;
    uint8_t status;
    size_t posts;
  } cases[] = {
      {"the second watches", 1, 0, false, kCraftStatusInFlight, 1},
      {"both held", 1, 1, false, kCraftStatusInFlight, 0},
      {"both elsewhere", 0, 0, true, kCraftStatusInFlight, 0},
      {"the ship aboard", 0, 0, false, kCraftStatusAboard, 0},
      {"the ship destroyed", 0, 0, false, kCraftStatusDestroyed, 0},
  };
  for (const Case& c : cases) {
    posts_seen().clear();
    slot(0).hold = c.hold0;
    slot(1).hold = c.hold1;
    for (int n : {0, 1}) slot(n).object->region = c.away ? &other_ : &region_;
    ship_craft_->status = c.status;
    probe_report(kReportEntered, &region_);
    EXPECT_EQ(posts_seen().size(), c.posts) << c.what;
  }
  ship_craft_->status = kCraftStatusInFlight;
  slot(0).hold = slot(1).hold = 0;
  slot(0).state = 1;
  slot(1).state = 0;
  posts_seen().clear();
  for (int n : {0, 1}) slot(n).object->region = &region_;
  probe_report(kReportEntered, &region_);
  EXPECT_TRUE(posts_seen().empty()) << "neither slot navigates nor orbits";
}

// The sync rebuilds every slot the record does not keep deployed as ready with the record's
// item (destroying a probe still there); a deployed slot keeps its probe unless the record's
// item is gone. Slot 0's record is logged.
TEST_F(Probes, SyncRebuildsUndeployedSlotsAndDropsProbesWhoseItemIsGone) {
  DynamicObject* gone = launched(0);
  DynamicObject* kept = launched(1);
  DynamicObject* recalled = launched(2);
  ASSERT_TRUE(gone && kept && recalled);
  ship_->probe_slots[0] = kNoItem;  // deployed, but its item is gone
  ship_->probe_states[2] = kCraftReady;
  slot(5).state = 3;
  slot(5).jumps = 4;

  probe_slots_sync();
  EXPECT_NE(gone->state, kObjectAlive);
  EXPECT_EQ(slot(0).object, gone) << "a deployed slot is left as it was";
  EXPECT_EQ(slot(0).state, 2);
  EXPECT_EQ(kept->state, kObjectAlive);
  EXPECT_EQ(slot(1).object, kept);
  EXPECT_EQ(slot(1).state, 2);
  EXPECT_NE(recalled->state, kObjectAlive);
  EXPECT_EQ(slot(2).object, nullptr);
  for (int n : {2, 5, 6}) {
    EXPECT_EQ(slot(n).index, n);
    EXPECT_EQ(slot(n).item, ship_->ProbeSlotItem(static_cast<int16_t>(n)));
    EXPECT_EQ(slot(n).jumps, 0);
    EXPECT_EQ(slot(n).state, n == 6 ? 0 : 1) << "slot 6 holds no probe";
  }
  EXPECT_EQ(log_lines("probe 0 status is 10"), 1);
  EXPECT_EQ(log_lines("probe 0 itm is 9999"), 1);

  // Nothing without a craft in flight or a record.
  slot(5).state = 3;
  g_current_craft = nullptr;
  probe_slots_sync();
  g_current_craft = ship_craft_;
  g_player_ship = nullptr;
  probe_slots_sync();
  g_player_ship = ship_.get();
  EXPECT_EQ(slot(5).state, 3);
  EXPECT_EQ(log_lines("probe 0 status is 10"), 1);
}

}  // namespace
