// Joystick 0 over SDL.
#include "joystick.h"

#include "host_sdl.h"

namespace {

// With a source set, host_joystick_read hands it the whole read and SDL is not touched. Otherwise
// stick() supplies the device, and each read updates SDL before taking its axes and buttons.
HostJoystickFn g_source = nullptr;
SDL_Joystick* g_stick = nullptr;
bool g_tried = false;

SDL_Joystick* stick() {
  if (g_tried) return g_stick;
  // Set before the attempt, so a failed one is not repeated either.
  g_tried = true;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
  if (SDL_NumJoysticks() > 0) g_stick = SDL_JoystickOpen(0);
  return g_stick;
}

uint32_t axis(SDL_Joystick* j, int n, uint32_t missing) {
  if (n >= SDL_JoystickNumAxes(j)) return missing;
  // SDL's -32768..32767 becomes 0..65535: a centred 0 reads 32768.
  return static_cast<uint32_t>(static_cast<int>(SDL_JoystickGetAxis(j, n)) + 32768);
}

}  // namespace

bool host_joystick_read(HostJoystickReading* out) {
  if (g_source) return g_source(out);
  SDL_Joystick* j = stick();
  if (!j) return false;
  SDL_JoystickUpdate();
  HostJoystickReading r;
  r.x = axis(j, 0, 32768);
  r.y = axis(j, 1, 32768);
  r.z = axis(j, 2, 65535);
  const int n = SDL_JoystickNumButtons(j);
  // The limit of 32 keeps the shift inside the 32-bit word.
  for (int b = 0; b < n && b < 32; ++b)
    if (SDL_JoystickGetButton(j, b)) r.buttons |= 1u << b;
  *out = r;
  return true;
}

int host_joystick_present() {
  HostJoystickReading r;
  return host_joystick_read(&r) ? 1 : 0;
}

void host_joystick_set_source(HostJoystickFn fn) { g_source = fn; }
