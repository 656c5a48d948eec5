// The AI of a busy region: 200 craft (patrols, attackers on their targets, freighters and their
// escorts) flown 20 s of 20 ms frames from creation, the per-object update of every craft
// timed, the order level's decisions (after 5 s, then every 4 to 10 s per craft) included. The
// budget is 3 us per craft and frame on one core: 0.6 ms of a busy frame's 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/game/ai/flight_world.h"
#include "host/crt.h"

namespace {

constexpr int kFrameMs = 20;
constexpr int kFrames = 20000 / kFrameMs;
constexpr int kTargets = 10;
constexpr int kAttackersPerTarget = 6;
constexpr int kPatrols = 40;
constexpr int kConvoys = 45;  // a freighter and its escort each
constexpr int kCraft = kTargets * (1 + kAttackersPerTarget) + kPatrols + 2 * kConvoys;
static_assert(kCraft == 200);
constexpr int kPatrolPoints = 3;

struct BusyRegion {
  FlightWorld w;
  std::vector<std::unique_ptr<SpaceObject>> points;  // patrol points and the freighters' goals

  SpaceObject* point(const Vec3& at) {
    points.push_back(std::make_unique<SpaceObject>());
    SpaceObject* p = points.back().get();
    p->region = &w.region;
    p->radius = 2000;
    p->state = kObjectAlive;
    matrix_identity(&p->placement);
    object_set_position(p, at.x, at.y, at.z);
    return p;
  }

  BusyRegion() {
    crt_srand(4);
    for (int t = 0; t < kTargets; ++t) {
      const Vec3 at{t * 400000, 0, 0};
      DynamicObject* target = w.add(&w.capital, at, vec_add(at, Vec3{0, 1000, 0}), FlightWorld::kOwnRace, 3000);
      target->order = kOrderHold;
      target->action = kActionHalt;
      for (int k = 0; k < kAttackersPerTarget; ++k) {
        const Vec3 from = vec_add(at, Vec3{(k - 3) * 30000, 150000 + k * 10000, (k % 2) * 20000});
        DynamicObject* a = w.add(&w.fighter, from, at, FlightWorld::kHostileRace, 400);
        a->order = kOrderSad;
        a->action = kActionPursue;
        object_set_target(a, target);
        a->goal = target;
      }
    }
    for (int p = 0; p < kPatrols; ++p) {
      const Vec3 at{p * 100000, -300000, 0};
      DynamicObject* o = w.add(&w.fighter, at, vec_add(at, Vec3{1000, 0, 0}), FlightWorld::kOwnRace, 400);
      o->order = kOrderPatrol;
      o->action = kActionCollide;
      o->patrol_route = new SpaceObject*[kPatrolPoints];
      o->patrol_route_count = kPatrolPoints;
      for (int n = 0; n < kPatrolPoints; ++n)
        o->patrol_route[n] = point(vec_add(at, Vec3{(n % 2) * 150000, -n * 120000, 0}));
    }
    for (int c = 0; c < kConvoys; ++c) {
      const Vec3 at{c * 90000, 600000, 0};
      DynamicObject* f = w.add(&w.freighter, at, vec_add(at, Vec3{0, 1000, 0}), FlightWorld::kOwnRace, 800);
      f->order = kOrderFlyTo;
      f->action = kActionCollide;
      object_set_target(f, point(vec_add(at, Vec3{0, 2000000, 0})));
      DynamicObject* e = w.add(&w.fighter, vec_add(at, Vec3{-3000, 3000, 0}), at, FlightWorld::kOwnRace, 400);
      e->order = kOrderEscort;
      e->action = kActionEscort;
      e->leader = f;
      e->formation_offset = Vec3{-3000, 3000, 0};
    }
  }

  // One frame of every craft as the region update runs it, without the collision sweep.
  void frame() {
    g_frame_ms = kFrameMs;
    for (DynamicObject* o = w.region.objects; o; o = static_cast<DynamicObject*>(o->next))
      if (!o->towed_by) dynamic_update(o, kFrameMs);
    for (DynamicObject* o = w.region.objects; o; o = static_cast<DynamicObject*>(o->next))
      o->frame_start_position = o->previous_position;
  }
};

void BM_AiCraftFlight(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto region = std::make_unique<BusyRegion>();
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) region->frame();
    benchmark::DoNotOptimize(region->w.region.objects->position);
    state.PauseTiming();
    region.reset();
    state.ResumeTiming();
  }
  const double craft_frames = static_cast<double>(state.iterations()) * kFrames * kCraft;
  state.SetItemsProcessed(static_cast<int64_t>(craft_frames));
  state.counters["us_per_craft_frame"] =
      benchmark::Counter(craft_frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AiCraftFlight)->Unit(benchmark::kMillisecond);

}  // namespace
