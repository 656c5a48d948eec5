// Guided weapons in flight: 100 missiles homing on 100 targets that weave across their path,
// flown 20 s of 10 ms frames through the per-object update (lead pursuit, slices, contrails
// off). The same number of object frames as the busy region's 200 craft over 1000 frames, so
// its CPU time reads per object frame against BM_AiCraftFlight's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "reference.h"
#include "host/crt.h"
#include "tests/game/ai/flight_world.h"

namespace {

constexpr int kGuidedFrameMs = 10;
constexpr int kGuidedFrames = 20000 / kGuidedFrameMs;
constexpr int kMissiles = 100;

struct MissileField {
  FlightWorld w;
  ClassRecord missile{};
  std::vector<DynamicObject*> targets;

  MissileField() {
    crt_srand(4);
    missile.flags = kClassFlagGuided;
    missile.weapon_kind = 4;  // no contrail: the flight alone is timed
    missile.launch_speed = 300;
    missile.blast_radius = 30000;
    missile.lifetime_ms = 0;
    for (int n = 0; n < kMissiles; ++n) {
      const Vec3 at{n * 200000, 0, 0};
      DynamicObject* t = w.add(&w.fighter, vec_add(at, Vec3{0, 150000, 20000}), vec_add(at, Vec3{0, 300000, 0}),
                               FlightWorld::kOwnRace, 400);
      t->velocity = Vec3{0, 150000, 0};
      targets.push_back(t);
      DynamicObject* m = w.add(&missile, at, vec_add(at, Vec3{0, 1000, 0}), FlightWorld::kHostileRace, 40);
      m->launch_speed = missile.launch_speed;
      m->velocity = Vec3{0, 200000, 0};
      object_set_target(m, t);
    }
  }

  // The targets weave (moved by hand, not timed as AI), then every missile's update.
  void frame(int f) {
    g_frame_ms = kGuidedFrameMs;
    const int32_t side = (f / 100) % 2 ? 40000 : -40000;
    for (DynamicObject* t : targets) {
      t->velocity.x = side;
      const Vec3& v = t->velocity;
      object_set_position(t, t->position.x + v.x * kGuidedFrameMs / 32000, t->position.y + v.y * kGuidedFrameMs / 32000,
                          t->position.z);
    }
    for (DynamicObject* o = w.region.objects; o; o = static_cast<DynamicObject*>(o->next))
      if (o->object_class == &missile) dynamic_update(o, kGuidedFrameMs);
  }
};

void BM_GuidedMissiles(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<MissileField>();
    state.ResumeTiming();
    for (int f = 0; f < kGuidedFrames; ++f) field->frame(f);
    benchmark::DoNotOptimize(field->w.region.objects->position);
    state.PauseTiming();
    field.reset();
    state.ResumeTiming();
  }
  const double missile_frames = static_cast<double>(state.iterations()) * kGuidedFrames * kMissiles;
  state.SetItemsProcessed(static_cast<int64_t>(missile_frames));
  state.counters["us_per_missile_frame"] =
      benchmark::Counter(missile_frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GuidedMissiles)->Unit(benchmark::kMillisecond);
BENCHMARK_BESIDE(BM_GuidedMissiles, BM_AiCraftFlight);

}  // namespace
