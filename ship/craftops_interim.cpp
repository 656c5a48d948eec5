// Interim operations of the carried craft that the engineering uses: a craft's loss marks it
// destroyed, and damage to one of its systems is that system's own damage. Replaced when the
// interceptor and shuttle operations are built.
#include "playership.h"

void PlayerShip::DestroyInterceptor(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) interceptors[n].state = kCraftDestroyed;
}

void PlayerShip::DamageInterceptorSystem(int16_t n, int16_t s, int amount) {
  if (n < 0 || n >= kCarriedCraft || s < 0 || s >= kInterceptorSystems) return;
  interceptors[n].systems[s].Damage(amount > 100 ? 100 : amount);
}

void PlayerShip::DestroyShuttle(int16_t n) {
  if (n >= 0 && n < kCarriedCraft) shuttles[n].state = kCraftDestroyed;
}

void PlayerShip::DamageShuttleSystem(int16_t n, int16_t s, int amount) {
  if (n < 0 || n >= kCarriedCraft || s < 0 || s >= kShuttleSystems) return;
  shuttles[n].systems[s].Damage(amount);
}
