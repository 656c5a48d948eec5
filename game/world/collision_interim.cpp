// Interim collision sweep until the collisions are in: nothing touches anything.
#include "world/collision.h"

namespace {
CollisionSweepHook g_sweep_hook = nullptr;
}

void collision_sweep(RegionRecord* region, DynamicObject* objects, Projectile* projectiles) {
  if (g_sweep_hook) g_sweep_hook(region, objects, projectiles);
}

void collision_sweep_set_hook(CollisionSweepHook hook) { g_sweep_hook = hook; }
