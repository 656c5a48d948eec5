// Fuzz target for the save game loader: the input is a save game file, loaded into the starter
// world of the data set this build made. Any input loads, or ends in the format error or
// another world exit, never read outside its bounds and never leaking. A world that loads is
// played a little, so that a file which loads but would hang or crash the game is found too:
// a frame of every active region, a jump of the current craft, an interceptor launched and
// taken back aboard; then it is written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "fuzz/save_world.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "world/craftlaunch.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/regionchange.h"
#include "world/update.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }
int any_key() { return 'x'; }

constexpr int kFrameMs = 100;
constexpr int kLaunchControlConsumer = 14;
constexpr uint16_t kLaunchControlReady = 5;
constexpr int kJumpItemFirst = 4;  // jump gate, flux field, wormhole
constexpr int kJumpItemLast = 6;

// The first jump item of the region that leads somewhere, or null.
NavItem* jump_item(RegionRecord* region) {
  for (int i = 0; region && i < region->nav_count; ++i) {
    NavItem* item = &region->nav_items[i];
    if (item->type >= kJumpItemFirst && item->type <= kJumpItemLast && item->destinations) return item;
  }
  return nullptr;
}

void play() {
  g_frame_ms = kFrameMs;
  for (RegionRecord* r = g_active_regions; r; r = r->next) region_update_objects(kFrameMs, r);
  if (CraftRecord* craft = g_current_craft; craft && craft->region) {
    if (NavItem* item = jump_item(craft->region))
      region_transit(craft, item, nullptr);
    else
      region_transit(craft, nullptr, nullptr);
  }
  CraftRecord* ship = &g_craft[kCraftCapitalShip];
  if (ship->status != kCraftStatusInFlight || !ship->region) return;
  for (int slot = kInterceptorFirst; slot <= kInterceptorLast; ++slot) {
    CraftRecord* interceptor = &g_craft[slot];
    if (interceptor->status != kCraftStatusAboard) continue;
    if (craft_launch(interceptor, ship)) craft_recover(interceptor, ship);
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);  // "File %d is %s" for every library opened
  if (!save_world_open(VORK_DATA_DIR)) __builtin_trap();
  g_idx_library = 1;  // the databases of the commander record live in the first library
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world_set_exit_hook(refuse_exit);
  group_set_key_reader(any_key);
  // Every input starts from the same commander and the same random sequence.
  auto commander = std::make_unique<PlayerShip>();
  crt_srand(4);
  commander->NewCareer(0);
  commander->power[kLaunchControlConsumer] = kLaunchControlReady;
  g_player_ship = commander.get();
  try {
    if (load_game_image(data, size)) {
      play();
      save_game_image();
    }
  } catch (const Refused&) {
  }
  save_world_flush();
  g_player_ship = nullptr;
  return 0;
}
