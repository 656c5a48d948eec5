// Interim view effects until the scene frame is in: a flash only starts the background's
// flash steps, and the view jolt of a hit fills the craft's jolt tables that nothing reads yet.
#include "host/crt.h"
#include "render/renderer.h"
#include "world/craft.h"

namespace {
constexpr int kFlashSteps = 7;
constexpr int kFlashKinds = 4;
}  // namespace

int screen_flash(int kind) {
  if (kind >= 0 && kind < kFlashKinds) g_flash_step = kFlashSteps;
  return kind;
}

void craft_randomize_jolt(CraftRecord* craft, int n) {
  const int range = n < 0 ? 1 : (n > 255 ? 256 : n + 1);
  for (auto& table : craft->jolt)
    for (uint8_t& b : table) b = static_cast<uint8_t>(crt_rand() % range);
}
