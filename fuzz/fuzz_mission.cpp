// Fuzz target for the mission file: the input stands in for the mission file of the starter
// world. Its zones and timed events are loaded, every region of space loads its objects, each
// scripted object is set up, and every event is raised for each of them; then the timed
// events run. A damaged file ends through the exit hook; nothing may read outside its bytes,
// loop or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ai.h"
#include "ai/script.h"
#include "fuzz/save_world.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/fatal.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }

constexpr size_t kMissionMax = 65536;

// Every event of the object, as the world raises them.
void raise_all(DynamicObject* o, RegionRecord* r) {
  script_on_arrival(o);
  script_on_arrival_seen(o);
  script_on_under_attack(o);
  script_on_condition_drop(o, 100, 10);
  script_on_disabled(o);
  script_on_docked(o, 2048);
  script_on_waypoint_reached(o, 11);
  script_on_region_entered(o, r->index);
  script_on_detection(o);
  script_on_destroyed(o, nullptr);
  script_on_removed(o);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);
  if (!save_world_open(VORK_DATA_DIR)) __builtin_trap();
  g_idx_library = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMissionMax) return 0;
  world_set_exit_hook(refuse_exit);
  auto commander = std::make_unique<PlayerShip>();
  crt_srand(4);
  commander->NewCareer(0);
  g_player_ship = commander.get();
  mission_file_set_source(data, size);
  try {
    mission_zones_load();
    std::vector<RegionRecord*> space;
    for (int i = 0; i < g_region_count; ++i)
      if (g_regions[i].surface_kind == 0) space.push_back(region_load(&g_regions[i], 1, 0));
    for (RegionRecord* r : space) {
      std::vector<DynamicObject*> scripted;
      for (RenderItem* i = r->objects; i; i = i->next)
        if (object_has_script(static_cast<DynamicObject*>(i))) scripted.push_back(static_cast<DynamicObject*>(i));
      for (DynamicObject* o : scripted) script_object_setup(r, o);
      for (DynamicObject* o : scripted) raise_all(o, r);
      for (DynamicObject* o : scripted) script_next_start_order(o);
    }
    for (int key = 0; key < 8; ++key) script_signal(key);
    script_check_region_clear();
    event_queue_run(&g_event_queue, static_cast<uint32_t>(g_player_ship->Clock()));
  } catch (const Refused&) {
  }
  mission_file_set_source(nullptr, 0);
  event_queue_free(&g_event_queue);
  mission_texts_free();
  script_flags_clear();
  save_world_flush();
  g_player_ship = nullptr;
  return 0;
}
