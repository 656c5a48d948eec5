// The crew tables of one flight frame over a full roster (every guest, prisoner and intruder
// place taken): the persons aboard each small craft, then the fleet command link with its
// reasons; beside a plain loop that reads each person's life once.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/crt.h"
#include "reference.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/shipnode.h"
#include "starter_records.h"
#include "world/craft.h"
#include "world/launchers.h"

namespace {

struct CrewFrame {
  std::unique_ptr<PlayerShip> ship;
  CrewFrame() {
    ship = starter_full_roster_ship();
    for (int n = 0; n < kCarriedCraft; ++n) ship->shuttles[n].state = ship->atvs[n].state = kCraftReady;
    g_current_craft = &g_craft[kCraftCapitalShip];
  }
  ~CrewFrame() {
    g_current_craft = nullptr;
    g_player_ship = nullptr;
    ship.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }
};

void BM_CrewTablesOfAFrame(benchmark::State& state) {
  CrewFrame frame;
  for (auto _ : state) {
    craft_crews_count();
    fleet_command_update();
    benchmark::DoNotOptimize(g_craft_crew_counts[0]);
    benchmark::DoNotOptimize(g_fleet_reasons[0]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRosterSlots);
}
BENCHMARK(BM_CrewTablesOfAFrame)->Unit(benchmark::kNanosecond);
BENCHMARK_BESIDE(BM_CrewTablesOfAFrame, BM_CrewTablesPlainLives);

// The reference: each person's life, read once and summed.
void BM_CrewTablesPlainLives(benchmark::State& state) {
  CrewFrame frame;
  for (auto _ : state) {
    int sum = 0;
    for (const CrewMember* p : frame.ship->roster) sum += p->Life();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRosterSlots);
}
BENCHMARK(BM_CrewTablesPlainLives)->Unit(benchmark::kNanosecond);

}  // namespace
