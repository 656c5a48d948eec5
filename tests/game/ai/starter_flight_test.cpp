// The first minute of a new game in the starter world, flown as the frame loop flies it: the
// world built by restart from the built starter data, every region of space updated each
// frame. The traffic near headquarters must be something a player can watch and follow: the
// freighter and its escort dock, but not at once; no craft outruns the player's own craft at
// full throttle; none leaves the region's neighbourhood; none runs into a base. The real
// program seeds the generator from the clock, so every new game must hold to it: the flight
// is flown for many seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "ship/playership.h"
#include "ship/setupcfg.h"
#include "tests/game/world/space_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/ship/idx_fixture.h"
#include "world/collision.h"
#include "world/names.h"
#include "world/regions.h"

namespace {

constexpr int kStarterFlightMs = 60000;
constexpr unsigned kSeeds = 64;
// The freighter must be seen on its way: it docks after this long, and within the minute.
constexpr int kDockNotBeforeMs = 10000;
// The player's craft at full throttle in space (throttle 1500 x 1000, in velocity units of
// 1/32000 world unit per ms); every other craft must stay within it.
constexpr int64_t kPlayerFullSpeed = 1500000;
// The region's neighbourhood: the box around its navigation items and where every craft
// starts, widened by the capital ship's start offset from headquarters.
constexpr int64_t kExtentMargin = 1000000;

bool is_base(const DynamicObject* o) {
  const int16_t type = o->class_record ? o->class_record->type : 0;
  return type == kClassTypeBase || type == kClassTypeStation;
}
// Thrust-driven and not a guided weapon.
bool is_craft(const DynamicObject* o) {
  const ClassRecord* cls = o->class_record;
  return cls && (cls->flags & kClassFlagAiFlight) && !(cls->flags & kClassFlagGuided);
}

// What the flight saw through its hooks.
struct Seen {
  const DynamicObject* freighter = nullptr;
  const DynamicObject* escort = nullptr;
  int elapsed = 0;
  int docked_ms = -1;
  int escort_docked_ms = -1;
  std::vector<std::string> rams;
};
Seen g_seen;

std::string who(const DynamicObject* o) {
  const char* role = o == g_seen.freighter ? " (the freighter)" : o == g_seen.escort ? " (its escort)" : "";
  return std::string(object_name(o)) + role;
}

// The docked events of the freighter and its escort, by the docked flags of their ids.
void note_docked(int freighter_id, int escort_id) {
  if (g_seen.docked_ms < 0 && script_flag_test(kFlagDocked, freighter_id)) g_seen.docked_ms = g_seen.elapsed;
  if (g_seen.escort_docked_ms < 0 && script_flag_test(kFlagDocked, escort_id))
    g_seen.escort_docked_ms = g_seen.elapsed;
}
// Runs after the frame's moves, before the collision sweep: a craft whose path this frame
// touches a base, by the sweep's own contact test, has run into it (whether or not the sweep
// then lets the pair bounce).
void seen_contacts(RegionRecord*, DynamicObject* objects, Projectile*) {
  for (DynamicObject* a = objects; a; a = static_cast<DynamicObject*>(a->next)) {
    if (!is_craft(a) || a->state != kObjectAlive) continue;
    for (DynamicObject* b = objects; b; b = static_cast<DynamicObject*>(b->next))
      if (is_base(b) && swept_sphere_test(a, b, 0))
        g_seen.rams.push_back(who(a) + " ran into " + object_name(b) + " at " + std::to_string(g_seen.elapsed) +
                              " ms");
  }
}

struct Box {
  int64_t lo[3] = {INT64_MAX, INT64_MAX, INT64_MAX}, hi[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
  void grow(const Vec3& p) {
    const int64_t c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
  }
  bool holds(const Vec3& p, int64_t margin) const {
    const int64_t c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k)
      if (c[k] < lo[k] - margin || c[k] > hi[k] + margin) return false;
    return true;
  }
};

struct FrameTable {
  const char* name;
  std::vector<int> ms;
};
void PrintTo(const FrameTable& t, std::ostream* out) { *out << t.name; }

// One flight's findings: when the freighter and its escort docked, the fastest craft, and
// the first fault.
struct FlightOutcome {
  int docked_ms = -1;
  int escort_docked_ms = -1;
  int64_t top = 0;
  std::string fastest;
  std::string fault;
};

class StarterTraffic : public ::testing::TestWithParam<FrameTable> {
 protected:
  void SetUp() override { ASSERT_FALSE(work_.path().empty()); }
  void TearDown() override { end(); }

  // A new game started with the seed: the world restart builds from the starter data.
  void begin(unsigned seed) {
    running_ = true;
    std::copy(g_sine_table, g_sine_table + kSineTableEntries, sines_);
    reset_space_globals();
    world_set_exit_hook(throw_world_exit);
    language_clear();
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    use_starter_databases();
    starter_world_load();
    ASSERT_EQ(sintab_load(), 1);
    ship_ = std::make_unique<PlayerShip>();
    crt_srand(seed);
    ship_->NewCareer(0);
    g_player_ship = ship_.get();
    g_save_slot = 0;
    g_seen = Seen{};
    collision_sweep_set_hook(seen_contacts);
    restart();  // the scratch folder holds no save: a new game
  }
  // Also after a failed start: the test program goes on with the next test.
  void end() {
    if (!running_) return;
    running_ = false;
    collision_sweep_set_hook(nullptr);
    g_seen = Seen{};
    flush_game();
    g_current_craft = nullptr;
    starter_world_free();
    std::copy(sines_, sines_ + kSineTableEntries, g_sine_table);
    g_player_ship = nullptr;
    ship_.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
    g_save_slot = -1;
    g_view_state = 0;
    g_player_model = nullptr;
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
    reset_space_globals();
    world_set_exit_hook(nullptr);
  }

  // One frame of the world as the frame loop runs it: every region of space.
  static void frame(int ms) {
    g_frame_ms = ms;
    for (RegionRecord* r = g_active_regions; r; r = r->next) {
      if (r->surface_kind != 0) continue;
      region_update_objects(ms, r);
      anomaly_update(r, ms);
    }
  }
  static std::vector<DynamicObject*> objects(RegionRecord* r) {
    std::vector<DynamicObject*> list;
    for (RenderItem* i = r->objects; i; i = i->next) list.push_back(static_cast<DynamicObject*>(i));
    return list;
  }

  // The first minute of the new game, frame by frame from the table.
  FlightOutcome fly(const std::vector<int>& table) {
    FlightOutcome out;
    RegionRecord* earth = region_find("EARTHZ");
    if (!g_current_craft || g_current_craft->region != earth) {
      out.fault = "the game does not start in EARTHZ";
      return out;
    }
    Box extent;
    for (int i = 0; i < earth->nav_count; ++i) extent.grow(earth->nav_items[i].position);
    for (const DynamicObject* o : objects(earth)) {
      if (!is_craft(o)) continue;
      extent.grow(o->position);
      if (o->class_def && std::strcmp(o->class_def->name, "LACE") == 0) g_seen.freighter = o;
    }
    for (DynamicObject* o : objects(earth)) {
      if (g_seen.freighter && o->leader == g_seen.freighter) g_seen.escort = o;
      // The bases keep their bays shut: their defenders chase the hostiles far off, which the
      // target tests cover; this flight watches the traffic.
      o->fighter_hold |= 1;
    }
    if (!g_seen.freighter || !g_seen.escort) {
      out.fault = "no starter freighter with an escort";
      return out;
    }
    // By their ids: the two are freed once they have docked.
    const int freighter_id = object_id(g_seen.freighter);
    const int escort_id = object_id(g_seen.escort);
    for (size_t n = 0; out.fault.empty() && g_seen.elapsed < kStarterFlightMs; ++n) {
      const int ms = table[n % table.size()];
      frame(ms);
      g_seen.elapsed += ms;
      note_docked(freighter_id, escort_id);
      // Walked in place and named only when a finding needs it: a list and a name per craft
      // and frame were a fifth of this test's time.
      for (RenderItem* i = earth->objects; i; i = i->next) {
        const DynamicObject* o = static_cast<DynamicObject*>(i);
        if (!is_craft(o) || o->state != kObjectAlive) continue;
        const auto at = [&] { return who(o) + " at " + std::to_string(g_seen.elapsed) + " ms"; };
        const int64_t speed = vec_length(o->velocity.x, o->velocity.y, o->velocity.z);
        if (speed > out.top) {
          out.top = speed;
          out.fastest = at();
        }
        if (!extent.holds(o->position, kExtentMargin) && out.fault.empty())
          out.fault = at() + " left the region at " + std::to_string(o->position.x) + " " +
                      std::to_string(o->position.y) + " " + std::to_string(o->position.z);
      }
      if (!g_seen.rams.empty() && out.fault.empty()) out.fault = g_seen.rams.front();
    }
    out.docked_ms = g_seen.docked_ms;
    out.escort_docked_ms = g_seen.escort_docked_ms;
    return out;
  }

  ScratchWorkDir work_{"vork_starter_traffic"};
  std::unique_ptr<PlayerShip> ship_;
  int32_t sines_[kSineTableEntries] = {};
  bool running_ = false;
};

// What a flight broke, or nothing.
std::string fault_of(const FlightOutcome& out) {
  if (!out.fault.empty()) return out.fault;
  if (out.docked_ms < 0) return "the freighter has not docked";
  if (out.docked_ms <= kDockNotBeforeMs)
    return "the freighter docked too soon to be seen, at " + std::to_string(out.docked_ms) + " ms";
  if (out.escort_docked_ms < 0) return "the escort has not docked with the freighter";
  if (out.top > kPlayerFullSpeed) return out.fastest + " flies at " + std::to_string(out.top);
  return "";
}

// Every new game holds to it, whatever the seed.
TEST_P(StarterTraffic, TheFreighterAndItsEscortDockInViewAndNoCraftOutrunsThePlayerLeavesOrRamsABase) {
  std::string faults;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    begin(seed);
    const std::string fault = fault_of(fly(GetParam().ms));
    end();
    if (!fault.empty()) faults += "\n  seed " + std::to_string(seed) + ": " + fault;
  }
  EXPECT_TRUE(faults.empty()) << faults;
}

// 60, 30, 4 and 2 frames a second, and frame times from the shortest to the longest in turn.
INSTANTIATE_TEST_SUITE_P(FrameTimes, StarterTraffic,
                         ::testing::Values(FrameTable{"Steady16ms", {16}}, FrameTable{"Steady33ms", {33}},
                                           FrameTable{"Steady250ms", {250}}, FrameTable{"Steady500ms", {500}},
                                           FrameTable{"From10To500ms",
                                                      {10, 16, 33, 50, 75, 100, 150, 250, 500, 40, 20, 60, 120, 200, 30}}),
                         [](const ::testing::TestParamInfo<FrameTable>& info) { return info.param.name; });

}  // namespace
