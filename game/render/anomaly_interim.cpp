// Interim hyperspace jumps until the anomalies are in: no object may jump, so none opens an
// anomaly. Only a loaded game brings anomalies: their glow nodes hold their points but are not
// linked into the region's group (nothing draws them), and the teardown frees both.
#include <new>

#include "render/renderer.h"
#include "shell/out_of_memory.h"
#include "world/mesh.h"
#include "world/objects.h"

int hyperjump_check(DynamicObject*) { return 0; }
Anomaly* anomaly_new(DynamicObject*, int32_t) { return nullptr; }

MeshFace* anomaly_glow_new(RegionRecord*, Anomaly* anomaly, const Vec3& position) {
  auto* glow = new (std::nothrow) MeshFace();
  if (!glow) out_of_memory("Anomaly", __LINE__);
  glow->position = position;
  glow->radius = anomaly->radius;
  return glow;
}

void anomalies_free(RegionRecord* region) {
  while (Anomaly* a = region->anomalies) {
    region->anomalies = a->next;
    delete a->front_glow;
    delete a->rear_glow;
    delete a;
  }
}
