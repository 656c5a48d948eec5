// Interim hyperspace jumps until the anomalies are in: no object may jump, so none opens an
// anomaly. Only a loaded game brings anomalies: their glow nodes hold their points but are not
// linked into the region's group (nothing draws them), and the teardown frees both. Building
// an anomaly's glows puts them at its two ends and moves it from state 0 to 1.
#include <algorithm>
#include <new>

#include "render/renderer.h"
#include "shell/out_of_memory.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/objects.h"

namespace {

constexpr int64_t kEntryRadii = 5;
constexpr int64_t kExitRadii = 10;
constexpr int64_t kExitRadiusMax = 1600000;

int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX)); }

}  // namespace

int hyperjump_check(DynamicObject*) { return 0; }
Anomaly* anomaly_new(DynamicObject*, int32_t) { return nullptr; }

void anomaly_build_glows(Anomaly* anomaly, DynamicObject* o) {
  if (anomaly->state != kAnomalyCreated) return;
  anomaly->radius = o->radius;
  SpaceObject* nav = object_next_nav_object(o);
  Vec3 point = nav ? nav->position : o->position;
  if (nav && object_is_dynamic(nav)) {
    const Anomaly* other = static_cast<DynamicObject*>(nav)->anomaly;
    if (other && other->rear_glow) point = other->rear_glow->position;
  }
  const Vec3 direction = vec_normalize(vec_sub(point, o->position));
  const int64_t exit_back = kExitRadii * std::min<int64_t>(nav ? nav->radius : 0, kExitRadiusMax);
  anomaly->front_glow = anomaly_glow_new(
      o->region, anomaly, vec_add(o->position, vec_scale_fixed(direction, clamped(kEntryRadii * o->radius))));
  anomaly->rear_glow = anomaly_glow_new(o->region, anomaly, vec_sub(point, vec_scale_fixed(direction, clamped(exit_back))));
  anomaly->state = kAnomalyGlowsBuilt;
}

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
