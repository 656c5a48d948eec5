// The bridge's personnel scan over a full roster (every guest, prisoner and intruder place
// taken, so the right part runs into further columns), beside a memset of one frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "reference.h"
#include "render/scene.h"
#include "ship/playership.h"
#include "starter_records.h"
#include "world/craft.h"

namespace {

void BM_PersonnelScan(benchmark::State& state) {
  auto ship = starter_full_roster_ship();
  g_current_craft = &g_craft[kCraftCapitalShip];
  gl_open();
  Matrix34 camera{};
  for (auto _ : state) {
    g_perscan_state = kPerscanShown;
    draw_bridge(camera, nullptr);
    benchmark::DoNotOptimize(g_frame_buffer);
    benchmark::ClobberMemory();
  }
  g_perscan_state = kPerscanClosed;
  g_current_craft = nullptr;
  g_player_ship = nullptr;
  ship.reset();
  PlayerShip::FreeDatabases();
  set_idx_record_source(nullptr);
}
BENCHMARK(BM_PersonnelScan)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_PersonnelScan, BM_MemsetFrame);

}  // namespace
