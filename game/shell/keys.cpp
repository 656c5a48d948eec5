// Key codes, the injected-key ring, held keys and joystick 0.
#include "keys.h"

#include "cockpit/cockpit.h"
#include "host/joystick.h"
#include "i32/input.h"
#include "render/renderer.h"
#include "world/world.h"

namespace {

// Feeds the game its key codes and turns raw joystick readings into commands. next_key drains the
// ring filled by inject_key before it asks the keyboard. For the joystick, control_open takes the
// rest values, Poll reads and decodes, and joystick_buttons_update then acts on the new presses
// and the view hat, so it should run once after each Poll.
struct KeyRing {
  int slots[kInjectedKeySlots];
  int count;
  int write;
  int read;
};
KeyRing g_ring{};
bool g_key_repeated = false;  // of the last key next_key gave

}  // namespace

JoystickDevice g_joystick;
int g_joystick_held = 0;
int g_joystick_previous = 0;
int g_wormhole_pull = 0;

// Alt+Q, with modifier 2 and scan code 16, gives 16 + 200 = 216. The mask with 7 keeps higher
// flags such as the repeat mark out of the code.
int key_code_from_scan_entry(int entry) {
  if (!entry) return 0;
  return ((entry >> 8) & 0xff) + 100 * ((entry >> 16) & 7);
}

int next_key() {
  // Cleared first, so that an injected key never inherits the repeat mark of an earlier keyboard
  // key.
  g_key_repeated = false;
  if (g_ring.count > 0) {
    const int code = g_ring.slots[g_ring.read];
    g_ring.read = (g_ring.read + 1) % kInjectedKeySlots;
    --g_ring.count;
    return code;
  }
  const int entry = c_GetScanCode();
  g_key_repeated = ((entry >> 16) & kModRepeat) != 0;
  return key_code_from_scan_entry(entry);
}

bool key_repeated() { return g_key_repeated; }

void inject_key(int code) {
  if (g_ring.count >= kInjectedKeySlots) return;
  g_ring.slots[g_ring.write] = code;
  g_ring.write = (g_ring.write + 1) % kInjectedKeySlots;
  ++g_ring.count;
}

int key_held(int scan) { return c_GetKeyState(scan) ? 255 : 0; }

int key_presses(int scan) { return c_GetKeyPresses(scan); }

void forget_key_presses() { c_ForgetKeyPresses(); }

void keyboard_open() {
  g_ring.count = 0;
  g_ring.write = 0;
  g_ring.read = 0;
}

void keyboard_close() {}

// ---- Joystick ------------------------------------------------------------------------------

JoystickDevice::JoystickDevice() = default;

namespace {

// The platform's read: leaves the readout as it was when there is no joystick.
bool read_stick(JoystickReadout* out) {
  HostJoystickReading r;
  if (!host_joystick_read(&r)) return false;
  out->x = r.x;
  out->y = r.y;
  out->z = r.z;
  out->buttons = r.buttons;
  return true;
}

}  // namespace

// A hat direction arrives as a combination of button bits, so only an exact match of the whole
// word counts as one. Word 12 is hat1 direction 0, while 13 is buttons 1, 3 and 4.
void JoystickDevice::DecodeButtons(uint32_t word) {
  previous_hat1 = hat1;
  previous_hat2 = hat2;
  hat1 = kHatCentred;
  hat2 = kHatCentred;
  int b = static_cast<int>(word);
  int* hat = nullptr;
  int direction = 0;
  switch (word) {
    case 12: hat = &hat1; direction = 0; break;
    case 6: hat = &hat1; direction = 1; break;
    case 10: hat = &hat1; direction = 2; break;
    case 14: hat = &hat1; direction = 3; break;
    case 3: hat = &hat2; direction = 0; break;
    case 7: hat = &hat2; direction = 1; break;
    case 11: hat = &hat2; direction = 2; break;
    case 15: hat = &hat2; direction = 3; break;
    default: break;
  }
  if (hat) {
    *hat = direction;
    // Without this the combination's own bits would count as presses.
    b = g_joystick_previous & 8;  // button 4 stays held only when it was held before
  }
  g_joystick_held = b;
  new_presses = b & ~g_joystick_previous & (1 | 2 | 4 | 8);
  g_joystick_previous = b;
}

void JoystickDevice::Poll() {
  // When the read fails, the old readout is decoded again.
  attached = read_stick(&readout) ? 1 : 0;
  DecodeButtons(readout.buttons);
  axes[0].current = static_cast<int>(readout.x);
  axes[1].current = static_cast<int>(readout.y);
  axes[2].current = static_cast<int>(readout.z);
  // Integer division drops movements of less than 50 units; from a rest of 32767, full travel to
  // 65535 gives 655.
  axes[0].deflection = (axes[0].current - axes[0].rest) / 50;
  axes[1].deflection = (axes[1].current - axes[1].rest) / 50;
}

int JoystickDevice::Throttle() const {
  // Without a joystick there is no throttle reading at all (a zero axis would pin the
  // throttle above full and lock out the keyboard's throttle keys).
  if (!attached) return 0;
  return (65535 - axes[2].current) / 100;
}

int control_open() {
  g_joystick.attached = read_stick(&g_joystick.readout) ? 1 : 0;
  g_joystick.axes[0].rest = static_cast<int>(g_joystick.readout.x);
  g_joystick.axes[1].rest = static_cast<int>(g_joystick.readout.y);
  g_joystick.axes[2].rest = static_cast<int>(g_joystick.readout.z);
  return 1;
}

void joystick_buttons_update() {
  // Presses made while a question is open are lost, since the next poll overwrites them.
  if (g_pending_question) return;
  JoystickDevice& j = g_joystick;
  if (j.new_presses & 4) {
    if (player_craft_is_atv()) target_in_view();
    else target_nearest_hostile(0);
  }
  if (j.new_presses & 8) target_nearest_hostile(2);
  // Acts only when the direction changes, so a held hat switches once. Pushing the direction
  // already shown returns to the cockpit view.
  if (j.hat2 != kHatCentred && j.hat2 != j.previous_hat2) {
    if (j.hat2 == j.last_view) {
      select_cockpit_view(1);
      j.last_view = kHatCentred;
    } else {
      static const int kExternalMode[4] = {2, 5, 1, 3};
      set_external_view(kExternalMode[j.hat2], 1);
      j.last_view = j.hat2;
    }
  }
}
