// The millisecond clock and Sleep of the host.
#pragma once
#include <cstdint>

// Milliseconds since an arbitrary start; 32-bit, callers take differences.
uint32_t host_time_ms();
void host_sleep_ms(uint32_t ms);

// Tests replace the clock with their own; null restores the real one.
using HostClockFn = uint32_t (*)();
using HostSleepFn = void (*)(uint32_t);
void host_set_clock(HostClockFn clock, HostSleepFn sleep);
