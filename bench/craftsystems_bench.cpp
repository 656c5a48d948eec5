// One frame of the own craft's systems over all 29 records in flight, each scanning a target
// that is never finished (the capital ship, the carried craft by kind, the others with no
// block of their own); beside clearing a frame buffer.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/crt.h"
#include "reference.h"
#include "shell/mainloop.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "starter_records.h"
#include "world/craft.h"
#include "world/craftsystems.h"
#include "world/dynamic.h"
#include "world/world.h"

namespace {

// Works through the global craft records and g_player_ship, so only one may exist at a time.
struct SystemsFrame {
  std::unique_ptr<PlayerShip> ship;
  DynamicObject targets[kCraftSlots];

  SystemsFrame() {
    // Set before the ship is made, so that records looked up from here on come from the starter
    // source.
    set_idx_record_source(starter_record_source);
    ship = std::make_unique<PlayerShip>();
    // A fixed seed makes any draws by NewCareer repeat from run to run.
    crt_srand(4);
    ship->NewCareer(0);
    g_player_ship = ship.get();
    for (ShipSystem& s : ship->systems) s.SetCondition(80);
    for (InterceptorRecord& r : ship->interceptors)
      for (ShipSystem& s : r.systems) s.SetCondition(80);
    for (ShuttleRecord& r : ship->shuttles)
      for (ShipSystem& s : r.systems) s.SetCondition(80);
    craft_records_prepare();
    for (int i = 0; i < kCraftSlots; ++i) {
      CraftRecord& c = g_craft[i];
      // The reset comes first, as the fields below are set on top of it.
      craft_reset_state(&c);
      c.status = kCraftStatusInFlight;
      c.drive_engaged = 1;
      c.shield_max = 100;
      c.shield_setting = 80;
      matrix_identity(&c.placement);
      c.position = Vec3{i * 50000, 0, 0};
      DynamicObject& t = targets[i];
      t.flags = kObjectFlagBase | kObjectFlagDynamic;
      // Each target lies 80,000 along y from its own craft: craft 3 is at (150000, 0, 0) and its
      // target at (150000, 80000, 0).
      t.position = Vec3{i * 50000, 80000, 0};
      t.radius = 300;
      t.race = 10;
      c.hud_target = &t;
    }
    g_frame_ms = 20;
  }
  ~SystemsFrame() {
    // The craft records are global and outlive targets, so their pointers into it are cleared
    // first.
    for (CraftRecord& c : g_craft) c.hud_target = nullptr;
    craft_records_free();
    // Cleared before the ship is destroyed, so that the global does not point to a freed object.
    g_player_ship = nullptr;
    ship.reset();
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }
};

void BM_CraftSystemsFrame(benchmark::State& state) {
  SystemsFrame frame;
  for (auto _ : state) {
    // Starting each pass from zero keeps scans from adding up over the iterations and finishing.
    // These few stores are part of the measured time.
    for (DynamicObject& t : frame.targets) t.scan_progress = 0;
    for (CraftRecord& c : g_craft) craft_systems_update(&c);
    benchmark::DoNotOptimize(g_craft[kCraftCapitalShip].shield_energy);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCraftSlots);
}
BENCHMARK(BM_CraftSystemsFrame)->Unit(benchmark::kNanosecond);
BENCHMARK_BESIDE(BM_CraftSystemsFrame, BM_MemsetFrame);

}  // namespace
