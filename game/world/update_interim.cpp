// Interim factory and region update until they are in: the factory makes nothing, and a
// region's frame moves its projectiles in a straight line until their life runs out and
// purges the spent and the dead; objects neither think nor move and nothing collides.
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"

namespace {

constexpr int32_t kVelocityPerMs = 32000;  // velocity units (1/32 world unit per second) per ms

int32_t moved(int32_t from, int32_t velocity, int ms) {
  return static_cast<int32_t>(from + static_cast<int64_t>(velocity) * ms / kVelocityPerMs);
}

}  // namespace

SpaceObject* object_launch(RegionRecord*, int, int, SpaceObject*, DynamicObject*, int, const char*) {
  return nullptr;
}

void region_update_objects(int frame_ms, RegionRecord* region) {
  for (Projectile* p = region->projectiles; p; p = static_cast<Projectile*>(p->next)) {
    p->frame_start_position = p->previous_position = p->position;
    if (p->life_ms == -2) continue;  // it hit the ground: a ground impact, not a miss
    if (p->life_ms != 0) {
      p->life_ms -= frame_ms;
      if (p->life_ms < 1) p->life_ms = -1;
    }
    if (p->life_ms < 1) continue;
    object_set_position(p, moved(p->position.x, p->velocity.x, frame_ms),
                        moved(p->position.y, p->velocity.y, frame_ms), moved(p->position.z, p->velocity.z, frame_ms));
    p->previous_position = p->position;
  }
  region_purge(region, 1);
}
