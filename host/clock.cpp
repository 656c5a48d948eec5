#include "clock.h"

#include <chrono>
#include <thread>

namespace {
HostClockFn g_clock_override = nullptr;
HostSleepFn g_sleep_override = nullptr;
const auto g_clock_start = std::chrono::steady_clock::now();
}  // namespace

uint32_t host_time_ms() {
  if (g_clock_override) return g_clock_override();
  auto d = std::chrono::steady_clock::now() - g_clock_start;
  // Start at 1 so that a first reading is never mistaken for "no reading yet".
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + 1;
}

void host_sleep_ms(uint32_t ms) {
  if (g_sleep_override) {
    g_sleep_override(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void host_set_clock(HostClockFn clock, HostSleepFn sleep) {
  g_clock_override = clock;
  g_sleep_override = sleep;
}
