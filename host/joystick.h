// Joystick 0 of the host: the first SDL joystick, opened on first use (no hot-plugging).
// Axes come as 0..65535 like the platform's joystick reading, buttons as bits (button 1 = 1).
#pragma once
#include <cstdint>

struct HostJoystickReading {
  uint32_t x = 0;        // stick left-right
  uint32_t y = 0;        // stick forward-back
  uint32_t z = 0;        // throttle; 65535 (no throttle) when the stick has no third axis
  uint32_t buttons = 0;  // bits 0..31 for buttons 1..32
};

// False, leaving *out unchanged, when there is no joystick 0.
bool host_joystick_read(HostJoystickReading* out);
// 1 when joystick 0 is attached.
int host_joystick_present();

// Tests put a fake device in place of SDL's (null restores SDL's).
using HostJoystickFn = bool (*)(HostJoystickReading* out);
void host_joystick_set_source(HostJoystickFn fn);
