// Fuzz target for the mission script interpreter: the input is one object's script, given to
// a craft of the starter world's Earth region beside a second scripted craft, and every
// handler the walk finds is run (and every byte is tried as a handler header too). A script
// may give orders, spawn, signal and end, but never read outside its bytes, loop or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ai/script.h"
#include "fuzz/save_world.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "world/dynamic.h"
#include "world/events.h"
#include "world/fatal.h"
#include "world/spawn.h"

namespace {

struct Refused {};
[[noreturn]] void refuse_exit(int, const char*) { throw Refused{}; }

constexpr int16_t kScriptedId = 2100;
constexpr int16_t kOtherId = 2101;
constexpr size_t kScriptMax = 30000;

DynamicObject* craft(RegionRecord* region, const Vec3& at, int16_t id) {
  const ClassDefinition* cls = class_find_by_name("STINGRAY");
  DynamicObject* o = spawn_object(region, cls->concrete_index, at, Vec3{at.x + 1000, at.y, at.z});
  object_set_ids(o, id, 0);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);
  if (!save_world_open(VORK_DATA_DIR)) __builtin_trap();
  g_idx_library = 1;  // the databases of the commander record live in the first library
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kScriptMax) return 0;
  world_set_exit_hook(refuse_exit);
  auto commander = std::make_unique<PlayerShip>();
  crt_srand(4);
  commander->NewCareer(0);
  g_player_ship = commander.get();
  RegionRecord* earth = region_find("EARTHZ");
  region_load(earth, 1, 0);
  DynamicObject* self = craft(earth, Vec3{0, 0, 0}, kScriptedId);
  DynamicObject* other = craft(earth, Vec3{20000, 0, 0}, kOtherId);
  self->target = other;
  char* buffer = new char[size + 1];
  if (size) std::memcpy(buffer, data, size);
  buffer[size] = static_cast<char>(kScriptEnd);
  self->script_text[kScriptBuffer] = buffer;
  self->script_length = static_cast<int16_t>(size);
  try {
    const ScriptView s = script_view(self);
    const int32_t filter = script_find_first_filter(s);
    self->script_handlers = filter >= 0 ? buffer + filter : nullptr;
    for (int32_t h = script_first_handler(self); h >= 0; h = script_next_handler(script_view(self), h))
      script_run_handler(self, h);
    for (int32_t at = 0; at < static_cast<int32_t>(size); ++at) script_run_handler(self, at);
  } catch (const Refused&) {
  }
  event_queue_free(&g_event_queue);
  mission_texts_free();
  script_flags_clear();
  save_world_flush();
  g_player_ship = nullptr;
  return 0;
}
