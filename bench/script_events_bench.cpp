// The script events of one busy frame: 200 scripted objects of eight handlers each in one
// region, 20 hits (each the under-attack and condition-drop events a hit raises; half of the
// drops cross the victim's threshold) and 5 signals that 5 objects each answer. Beside a plain
// loop over the same handler headers, visited as often and matched by the same keys, that runs
// no handler and keeps no list copy: the dispatchers' own cost is what the ratio shows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "reference.h"
#include "tests/game/ai/flight_world.h"
#include "tests/game/world/script_probe.h"
#include "tools/mission_script.h"

namespace {

constexpr int kScripted = 200;
constexpr int kFirstId = 2048;
constexpr int kHits = 20;
constexpr int kSignals = 5;
constexpr int kSignalKeys = kScripted / kSignals;  // each key is answered by kSignals objects
constexpr int kThreshold = 50;
constexpr uint8_t kOpSignal = 20, kOpHit = 21, kOpHull = 22;

struct ScriptedRegion {
  FlightWorld w;
  std::vector<DynamicObject*> victims;
  // Each header's length leads to the next, the last one's to the end byte.
  static const uint8_t* next_header(const uint8_t* p) { return p + 1 + script_i16(p + 1); }

  ScriptedRegion() {
    for (int i = 0; i < kScripted; ++i) {
      DynamicObject* o = w.add(&w.fighter, Vec3{i * 50000, 0, 0}, Vec3{i * 50000, 1000, 0}, FlightWorld::kOwnRace, 400);
      object_set_ids(o, kFirstId + i, 0);
      const std::string source = "object o" + std::to_string(i) + " " + std::to_string(kFirstId + i) +
                                 "\n"
                                 "on hit self\nflag1 1 self\n"
                                 "on hull self " + std::to_string(kThreshold) + "\nflag2 1 self\n"
                                 "on signal " + std::to_string(1 + i % kSignalKeys) + "\nflag3 1 self\n"
                                 "on waypoint 11\nflag4 1 self\n"
                                 "on region 3\nflag5 1 self\n"
                                 "on destroyed self any\nflag6 1 self\n"
                                 "on removal self\nflag7 1 self\n"
                                 "on docked 2048\nflag8 1 self\n";
      MissionSource m;
      std::string error;
      if (!mission_assemble(source, "bench.txt", &m, &error) || m.objects.empty()) std::abort();
      give_script_bytes(o, m.objects.back().bytes);
    }
    for (int h = 0; h < kHits; ++h) victims.push_back(nth(h * (kScripted / kHits) + 3));
    for (DynamicObject* o = static_cast<DynamicObject*>(w.region.objects); o; o = static_cast<DynamicObject*>(o->next)) {
      const ScriptView s = script_view(o);
      const int32_t first = script_first_handler(o);
      if (first < 0) std::abort();
      int count = 0;
      for (const uint8_t* p = s.start + first; *p != kScriptEnd; p = next_header(p)) ++count;
      if (s.start + first != reinterpret_cast<const uint8_t*>(o->script_handlers) + 5 || count != 8)
        std::abort();
    }
  }
  DynamicObject* nth(int n) {
    RenderItem* o = w.region.objects;
    for (int i = 0; i < n && o; ++i) o = o->next;
    return static_cast<DynamicObject*>(o);
  }
  // A hit's condition drop: every other one crosses the threshold.
  static int drop_to(int h) { return h % 2 ? kThreshold - 10 : kThreshold + 10; }
};

void BM_ScriptEventsOfAFrame(benchmark::State& state) {
  ScriptedRegion bench;
  for (auto _ : state) {
    for (int h = 0; h < kHits; ++h) {
      script_on_under_attack(bench.victims[h]);
      script_on_condition_drop(bench.victims[h], 100, ScriptedRegion::drop_to(h));
    }
    for (int k = 1; k <= kSignals; ++k) script_signal(k);
  }
  int raised = 0;
  for (int i = 0; i < kScripted; ++i) raised += script_flag_test(0xffff, kFirstId + i) != 0;
  if (raised == 0) state.SkipWithError("no handler ran");
  script_flags_clear();
  state.SetItemsProcessed(int64_t(state.iterations()) * (2 * kHits + kSignals));
}
BENCHMARK(BM_ScriptEventsOfAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_ScriptEventsOfAFrame, BM_ScriptEventsPlainHeaderWalk);

// The same header visits: a hit's event walks every object's headers up to its first match
// (the victim's own), its drop walks the objects up to the victim's crossed threshold, and a
// signal walks every header.
void BM_ScriptEventsPlainHeaderWalk(benchmark::State& state) {
  ScriptedRegion bench;
  auto id = [](const uint8_t* p) { return script_i16(p + 3); };
  auto next = ScriptedRegion::next_header;
  // The region's objects in order; each script's handlers follow its filter of every step.
  auto first = [](const RenderItem* o) {
    return reinterpret_cast<const uint8_t*>(static_cast<const DynamicObject*>(o)->script_handlers) + 5;
  };
  const RenderItem* objects = bench.w.region.objects;
  for (auto _ : state) {
    int matched = 0;
    for (int h = 0; h < kHits; ++h) {
      const DynamicObject* victim = bench.victims[h];
      for (const RenderItem* o = objects; o; o = o->next)
        for (const uint8_t* p = first(o); *p != kScriptEnd; p = next(p))
          if (p[0] == kOpHit && id(p) == kScriptIdSelf && o == victim) {
            ++matched;
            break;
          }
      const int to = ScriptedRegion::drop_to(h);
      bool found = false;
      for (const RenderItem* o = objects; o && !found; o = o->next)
        for (const uint8_t* p = first(o); *p != kScriptEnd && !found; p = next(p))
          found = p[0] == kOpHull && id(p) == kScriptIdSelf && o == victim && to <= static_cast<int8_t>(p[5]) &&
                  static_cast<int8_t>(p[5]) < 100;
      matched += found;
    }
    for (int k = 1; k <= kSignals; ++k)
      for (const RenderItem* o = objects; o; o = o->next)
        for (const uint8_t* p = first(o); *p != kScriptEnd; p = next(p)) matched += p[0] == kOpSignal && id(p) == k;
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (2 * kHits + kSignals));
}
BENCHMARK(BM_ScriptEventsPlainHeaderWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
