// Fuzz target for the save game loader: the input is a save game file, loaded into the starter
// world of the data set this build made. Any input loads, or ends in the format error or
// another world exit, never read outside its bounds and never leaking; a world that loads is
// written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/save_world.h"
#include "world/fatal.h"
#include "world/groups.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }
int any_key() { return 'x'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);  // "File %d is %s" for every library opened
  if (!save_world_open(VORK_DATA_DIR)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world_set_exit_hook(refuse_exit);
  group_set_key_reader(any_key);
  try {
    if (load_game_image(data, size)) save_game_image();
  } catch (const Refused&) {
  }
  save_world_flush();
  return 0;
}
