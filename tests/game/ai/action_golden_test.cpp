// The golden flight: a patrol, two attackers on the capital ship and an escorted freighter
// docking with a base, flown 60 s over a table of frame times from 10 to 500 ms, the order level
// deciding whenever a craft's think timer runs out. Every 10th frame's positions, noses,
// velocities, AI codes and targets must equal the checked-in text (VORK_UPDATE_GOLDEN=1 rewrites
// it), the same when flown twice in one process; and the flight must do what it is for: the
// freighter docks, the escort keeps its place, the patrol reaches every point, each attacker
// breaks away twice, a trader leaves the region by the base, a tug brings a wreck to the base and
// lets it go there, and every craft has decided again and again, each time looking around it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/script.h"
#include "flight_world.h"
#include "maneuver_fixture.h"
#include "host/crt.h"
#include "world/alliance.h"
#include "world/orders.h"

namespace {

constexpr int kFrameTimes[] = {10, 16, 33, 50, 75, 100, 150, 250, 500, 40, 20, 60, 120, 200, 30};
constexpr int kFlightMs = 60000;
constexpr int kEvery = 10;
constexpr Vec3 kFormation{-3000, 3000, 0};
// The escort forms up in its first seconds; from then on it swings about its place by the
// speed control's overshoot (its approach term alone is 275,000 over the leader's speed), never
// farther than this. A fault in its steering sends it millions away.
constexpr int kFormingUpMs = 5000;
constexpr int32_t kEscortNear = 70000;
// The order level decides after 5 s and then every 4 to 10 s: at least 6 times a minute.
constexpr int kDecisionsAtLeast = 6;

const char* golden_path() { return VORK_SOURCE_DIR "/tests/game/ai/golden/action_flight.txt"; }

// The freighter's mission id: its docked event sets the docked flag of it.
constexpr int kFreighterId = 2100;
bool freighter_docked() { return script_flag_test(kFlagDocked, kFreighterId) != 0; }

struct Outcome {
  std::string text;
  bool docked = false;
  int32_t escort_worst = 0;  // the farthest the escort strayed from its place once formed up
  std::set<int> patrol_points;
  int breaks[2] = {};
  int fewest_decisions = 0;  // of any craft that stays the whole minute
  int unsearched = 0;        // craft whose decisions never looked around them
  bool left = false;         // the trader is gone
  bool towed = false;        // the wreck hung on the tug
  bool delivered = false;    // and was let go by the base, the tug holding there
};

Outcome fly() {
  Outcome out;
  reset_maneuver_globals();  // whatever the tests before left
  std::memset(g_race_relations, 0, sizeof g_race_relations);  // as the record was flown: sides by race alone
  crt_srand(3);
  script_flags_clear();
  waypoint_plans_reset();
  FlightWorld w;
  DynamicObject* base = w.add(&w.base, Vec3{}, Vec3{1000, 0, 0}, FlightWorld::kOwnRace, 6000);
  CraftRecord* ship = w.own(kCraftCapitalShip, &w.capital, Vec3{300000, 0, 0}, Vec3{300000, 1000, 0}, 3000);
  ship->order = kOrderHold;
  ship->action = kActionHalt;
  DynamicObject* attackers[2];
  for (int k = 0; k < 2; ++k) {
    const int32_t side = k == 0 ? 1 : -1;
    DynamicObject* a = w.add(&w.fighter, Vec3{300000, side * 150000, side * 20000}, Vec3{300000, 0, 0},
                             FlightWorld::kHostileRace, 400);
    a->order = kOrderSad;
    a->action = kActionPursue;
    a->maneuver = kManeuverFollow;
    object_set_target(a, ship);
    a->goal = ship;
    attackers[k] = a;
  }
  DynamicObject* freighter = w.add(&w.freighter, Vec3{-300000, 100000, 0}, Vec3{}, FlightWorld::kOwnRace, 800);
  object_set_ids(freighter, kFreighterId, 0);
  object_order_dock(freighter, base, 0, 0);
  freighter->dock_stay_ms = 0;
  DynamicObject* escort =
      w.add(&w.fighter, vec_add(freighter->position, kFormation), Vec3{}, FlightWorld::kOwnRace, 400);
  escort->order = kOrderEscort;
  escort->action = kActionEscort;
  escort->leader = freighter;
  escort->formation_offset = kFormation;
  // A trader leaving the region by way of the base: it goes once it gets there.
  DynamicObject* trader = w.add(&w.freighter, Vec3{-200000, -250000, 0}, Vec3{}, FlightWorld::kOwnRace, 800);
  trader->order = kOrderLeave;
  trader->action = kActionCollide;
  object_set_target(trader, base);
  // A tug bringing a wreck to the base, to let it go there and hold (parameter 1).
  DynamicObject* wreck = w.add(&w.freighter, Vec3{-100000, -300000, 0}, Vec3{}, FlightWorld::kOwnRace, 800);
  wreck->integrity_drive = 0;
  wreck->order = kOrderHold;
  wreck->action = kActionHalt;
  DynamicObject* tug = w.add(&w.fighter, Vec3{-150000, -320000, 0}, Vec3{}, FlightWorld::kOwnRace, 400);
  object_order_tow(tug, wreck, base);
  tug->order_param = 1;
  CraftRecord* patrol = w.own(1, &w.fighter, Vec3{0, 300000, 0}, Vec3{0, 400000, 0}, 400);
  patrol->order = kOrderNone;
  patrol->action = kActionWayfollow;
  WaypointPlan& plan = waypoint_plans_data()[1];
  const Vec3 points[] = {{0, 400000, 0}, {120000, 400000, 0}, {120000, 280000, 0}};
  for (int n = 0; n < 3; ++n) {
    plan.kind[n] = kWaypointPosition;
    plan.position[n] = points[n];
    plan.region[n] = &w.region;
    plan.action[n] = 201;
  }
  // The REPEAT slot lies on the first point: the patrol goes round.
  plan.kind[3] = kWaypointPosition;
  plan.position[3] = points[0];
  plan.region[3] = &w.region;
  plan.action[3] = kWaypointTaskRepeat;
  plan.progress = -1;

  std::map<const SpaceObject*, int> tags;
  for (const DynamicObject* o : {base, static_cast<DynamicObject*>(ship), attackers[0], attackers[1], freighter,
                                 escort, static_cast<DynamicObject*>(patrol), trader, wreck, tug})
    tags[o] = static_cast<int>(tags.size()) + 1;
  auto tag = [&tags](const SpaceObject* s) { return s && tags.count(s) ? tags[s] : 0; };

  uint8_t last_action[2] = {attackers[0]->action, attackers[1]->action};
  // A decision reloads the think timer: it rises.
  std::map<const DynamicObject*, std::pair<int32_t, int>> thinking;
  for (const DynamicObject* o : {base, static_cast<DynamicObject*>(ship), attackers[0], attackers[1], escort,
                                 static_cast<DynamicObject*>(patrol)})
    thinking[o] = {o->think_ms, 0};  // not the freighter, which docks and goes
  std::ostringstream text;
  int elapsed = 0;
  for (int frame = 0; elapsed < kFlightMs; ++frame) {
    const int ms = kFrameTimes[frame % std::size(kFrameTimes)];
    w.frame(ms);
    elapsed += ms;
    for (int k = 0; k < 2; ++k) {
      if (attackers[k]->action == kActionBreak && last_action[k] != kActionBreak) ++out.breaks[k];
      last_action[k] = attackers[k]->action;
    }
    if (plan.progress >= 0) out.patrol_points.insert(plan.progress);
    // Compared by address only: once gone the trader is freed.
    bool trader_here = false;
    for (const RenderItem* i = w.region.objects; i; i = i->next) trader_here |= i == trader;
    out.left |= !trader_here;
    out.towed |= wreck->towed_by == tug;
    out.delivered |= out.towed && !wreck->towed_by && !tug->tow && tug->order == kOrderHold;
    for (auto& [o, t] : thinking) {
      if (o->think_ms > t.first) ++t.second;
      t.first = o->think_ms;
    }
    const bool freighter_here = !freighter_docked();
    if (freighter_here && elapsed > kFormingUpMs) {
      const Vec3 place = vec_add(freighter->position, vec_rotate(kFormation, freighter->placement));
      const Vec3 d = vec_sub(escort->position, place);
      out.escort_worst = std::max<int32_t>(out.escort_worst, static_cast<int32_t>(vec_length(d.x, d.y, d.z)));
    }
    if (frame % kEvery != 0) continue;
    text << "frame " << frame << " t " << elapsed << "\n";
    for (const DynamicObject* o = w.region.objects; o; o = static_cast<const DynamicObject*>(o->next)) {
      const Vec3 nose = matrix_column(o->placement, 0);
      text << "  " << tag(o) << " p " << o->position.x << " " << o->position.y << " " << o->position.z << " n "
           << nose.x << " " << nose.y << " " << nose.z << " v " << o->velocity.x << " " << o->velocity.y << " "
           << o->velocity.z << " ai " << int{o->order} << " " << int{o->action} << " " << int{o->maneuver} << " t "
           << tag(o->target) << "\n";
    }
  }
  out.docked = freighter_docked();
  out.fewest_decisions = INT32_MAX;
  for (const auto& [o, t] : thinking) {
    out.fewest_decisions = std::min(out.fewest_decisions, t.second);
    out.unsearched += !o->proximity || !o->proximity[0];
  }
  out.text = text.str();
  script_flags_clear();
  waypoint_plans_reset();
  return out;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ActionGolden, FlightMatchesTheRecordAndFliesItsOrders) {
  const Outcome first = fly();
  const Outcome second = fly();
  EXPECT_EQ(first.text, second.text) << "the flight differs when flown again";
  if (const char* update = std::getenv("VORK_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(golden_path(), std::ios::binary) << first.text;
  }
  const std::string golden = read_file(golden_path());
  ASSERT_FALSE(golden.empty()) << golden_path();
  EXPECT_TRUE(first.text == golden) << "the flight no longer matches " << golden_path();

  EXPECT_TRUE(first.docked);
  EXPECT_LT(first.escort_worst, kEscortNear);
  EXPECT_EQ(first.patrol_points, (std::set<int>{0, 1, 2}));
  EXPECT_GE(first.breaks[0], 2);
  EXPECT_GE(first.breaks[1], 2);
  EXPECT_GE(first.fewest_decisions, kDecisionsAtLeast);
  EXPECT_EQ(first.unsearched, 0);
  EXPECT_TRUE(first.left);
  EXPECT_TRUE(first.towed);
  EXPECT_TRUE(first.delivered);
}

}  // namespace
