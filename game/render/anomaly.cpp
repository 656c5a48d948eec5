// Hyperspace anomalies: the jump test and its fuel, the anomaly and its two glows, and the
// per-frame state machine that opens, holds and closes it.
#include "render/anomaly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "render/animate.h"
#include "shell/out_of_memory.h"
#include "ship/playership.h"
#include "world/craft.h"
#include "world/dynamic.h"
#include "world/launchers.h"
#include "world/mesh.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/rates.h"
#include "world/regions.h"

namespace {

constexpr const char* kModule = "ANOMALY";
constexpr int64_t kEntryRadii = 5;
constexpr int64_t kExitRadii = 10;
constexpr int64_t kExitRadiusMax = 1600000;
// How far beyond the exit point a ship must be to jump.
constexpr int64_t kJumpMargin = 800000;
constexpr int kEnmJumpCost = 10;

// A glow's record: the face and the index and coordinate lists it points at.
constexpr int kGlowIndices = 5;
constexpr uint32_t kGlowFlags = kFaceAnimated | kFaceDoubleSided | kFaceTextured;
constexpr int16_t kGlowFrame = 1;
constexpr int kGlowRadiusShift = 5;
constexpr int16_t kGlowTexelLast = 127;
struct GlowBlock : MeshFace {
  int16_t index_list[kGlowIndices] = {};
  TexCoord uv_list[kGlowIndices] = {};
};

// The glow's frame f: 0..15 show, 16 and above hide.
constexpr int kOpenFrame = 2;    // opening ends here
constexpr int kFlickerFrames = 3;
constexpr int kClosedFrame = 18;

void glow_free(RegionRecord* region, GlowNode* glow) {
  if (!glow) return;
  region_remove_effect(region, glow);
  delete static_cast<GlowBlock*>(glow);
}

int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX)); }

// The unit vector from a toward b, however far apart they lie.
Vec3 unit_toward(const Vec3& a, const Vec3& b) {
  int64_t d[3] = {int64_t{b.x} - a.x, int64_t{b.y} - a.y, int64_t{b.z} - a.z};
  while (std::max({std::llabs(d[0]), std::llabs(d[1]), std::llabs(d[2])}) >= (int64_t{1} << 30))
    for (int64_t& c : d) c /= 2;
  return vec_normalize(Vec3{int32_t(d[0]), int32_t(d[1]), int32_t(d[2])});
}

double distance(const Vec3& a, const Vec3& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The exit glow lies this far short of the navigation point.
int32_t exit_distance(const SpaceObject* nav) {
  return clamped(kExitRadii * std::min<int64_t>(nav ? nav->radius : 0, kExitRadiusMax));
}

// The capital ship pays the jump out of its stores; 1 once paid.
int pay_jump_fuel() {
  const int cost = enm_ready(&g_craft[kCraftCapitalShip]) ? kEnmJumpCost : jump_fuel_cost();
  if (cost <= 0 || !g_player_ship || g_player_ship->ItemCount(kItemFuel) < cost) return 0;
  g_player_ship->AddItems(kItemFuel, static_cast<int16_t>(-cost));
  return 1;
}

void set_frame(HyperspaceAnomaly* a, int f) {
  const auto state = static_cast<int16_t>(kGlowStateBase - f);
  if (a->entry_glow) a->entry_glow->start_state = state;
  if (a->exit_glow) a->exit_glow->start_state = state;
}

// Lets the object out of the anomaly: its link cleared and its speed back when it has none.
void release(DynamicObject* o, const HyperspaceAnomaly* a, bool announce) {
  if (o->anomaly != a) return;
  o->anomaly = nullptr;
  if (o->speed == 0 && o->class_record) o->speed = o->class_record->projectile_speed;
  if (!announce) return;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s leaving hyperspace\n", object_name(o));
}

void release_all(RegionRecord* region, const HyperspaceAnomaly* a, bool announce) {
  auto region_objects = [&](RegionRecord* r) {
    for (RenderItem* o = r->objects; o; o = o->next) release(static_cast<DynamicObject*>(o), a, announce);
  };
  region_objects(region);
  for (RegionRecord* r = g_active_regions; r; r = r->next)
    if (r != region) region_objects(r);
  // Own craft out of every list (aboard, between regions) keep no freed link either.
  for (CraftRecord& c : g_craft) release(&c, a, announce);
}

void anomaly_free(RegionRecord* region, HyperspaceAnomaly* a, bool announce) {
  glow_free(region, a->entry_glow);
  glow_free(region, a->exit_glow);
  a->entry_glow = a->exit_glow = nullptr;
  release_all(region, a, announce);
  delete a;
}

}  // namespace

SpaceObject* anomaly_geometry(DynamicObject* o, Vec3* position, Vec3* nav_point, Vec3* direction) {
  *position = o->position;
  SpaceObject* nav = object_next_nav_object(o);
  *nav_point = nav ? nav->position : o->position;
  if (nav && object_is_dynamic(nav)) {
    const HyperspaceAnomaly* other = static_cast<DynamicObject*>(nav)->anomaly;
    if (other && other->exit_glow) *nav_point = other->exit_glow->position;
  }
  *direction = unit_toward(*position, *nav_point);
  return nav;
}

int hyperjump_check(DynamicObject* o) {
  if (!o || object_in_surface_region(o)) return 0;
  Vec3 position, nav_point, direction;
  const SpaceObject* nav = anomaly_geometry(o, &position, &nav_point, &direction);
  if (!nav || nav == o) return 0;
  const Vec3 exit = vec_sub(nav_point, vec_scale_fixed(direction, exit_distance(nav)));
  if (!(distance(position, nav_point) > distance(exit, nav_point) + double(kJumpMargin))) return 0;
  if (!object_is_capital_ship(o)) return 1;
  return pay_jump_fuel();
}

HyperspaceAnomaly* anomaly_new(DynamicObject* o, int32_t duration_ms) {
  RegionRecord* region = o ? o->region : nullptr;
  if (!region) return nullptr;
  auto* a = new (std::nothrow) HyperspaceAnomaly();
  if (!a) out_of_memory(kModule, __LINE__);
  a->duration_ms = duration_ms;
  o->hyperspace_ms = 0;
  a->next = region->anomalies;
  region->anomalies = a;
  return a;
}

void anomaly_build_glows(HyperspaceAnomaly* anomaly, DynamicObject* o) {
  if (anomaly->state != kAnomalyCreated) return;
  anomaly->radius = o->radius;
  Vec3 position, nav_point, direction;
  const SpaceObject* nav = anomaly_geometry(o, &position, &nav_point, &direction);
  const Vec3 entry = vec_add(position, vec_scale_fixed(direction, clamped(kEntryRadii * o->radius)));
  const Vec3 exit = vec_sub(nav_point, vec_scale_fixed(direction, exit_distance(nav)));
  anomaly->entry_glow = anomaly_glow_new(o->region, anomaly, entry);
  anomaly->exit_glow = anomaly_glow_new(o->region, anomaly, exit);
  anomaly->state = kAnomalyGlowsBuilt;
}

GlowNode* anomaly_glow_new(RegionRecord* region, HyperspaceAnomaly* anomaly, const Vec3& position) {
  auto* glow = new (std::nothrow) GlowBlock();
  if (!glow) out_of_memory(kModule, __LINE__);
  glow->flags = kGlowFlags;
  glow->position = position;
  glow->radius = anomaly->radius >> kGlowRadiusShift;
  glow->count = kGlowIndices;
  glow->colour = kAnimHyper;
  glow->texture = kGlowFrame;
  glow->loop_count = 0;
  glow->start_state = kGlowStateBase;
  // The billboard's corners go to the four scratch records after the region mesh's vertices.
  const int first = region && region->group ? static_cast<uint16_t>(region->group->point_count) : 0;
  for (int k = 0; k < kGlowIndices; ++k) glow->index_list[k] = static_cast<int16_t>(first + k % 4);
  constexpr TexCoord corners[kGlowIndices] = {
      {0, 0}, {kGlowTexelLast, 0}, {kGlowTexelLast, kGlowTexelLast}, {0, kGlowTexelLast}, {0, 0}};
  std::copy(std::begin(corners), std::end(corners), glow->uv_list);
  glow->indices = glow->index_list;
  glow->uv = glow->uv_list;
  if (region) region_add_effect(region, glow);
  return glow;
}

void anomaly_update(RegionRecord* region, int frame_ms) {
  if (!region) return;
  for (HyperspaceAnomaly* a = region->anomalies; a; a = a->next) {
    int f = a->entry_glow ? kGlowStateBase - a->entry_glow->start_state : 0;
    const int32_t state = a->state;
    switch (state) {
      case kAnomalyCreated:
      case kAnomalyFinished:
        continue;
      case kAnomalyGlowsBuilt:
        f = kGlowHidden;
        break;
      case kAnomalyOpening:
        // The opening and the closing step a frame of the glow each 100 ms, so that a jump takes
        // the same time at every frame rate; the flicker of the open window is the picture's.
        for (int n = rate_steps(frame_ms, &a->step_ms); n > 0 && a->state == kAnomalyOpening; --n) {
          if (f <= kOpenFrame)
            a->state = kAnomalyOpen;
          else
            --f;
        }
        break;
      case kAnomalyOpen:
        f = f == 0 ? crt_rand() % kFlickerFrames : f - 1;
        a->elapsed_ms = static_cast<int32_t>(std::min<int64_t>(int64_t{a->elapsed_ms} + frame_ms, INT32_MAX));
        if (a->elapsed_ms >= a->duration_ms) {
          a->elapsed_ms = a->duration_ms;
          a->state = kAnomalyClosing;
        }
        break;
      case kAnomalyClosing:
        for (int n = rate_steps(frame_ms, &a->step_ms); n > 0 && a->state == kAnomalyClosing; --n) {
          if (f == kClosedFrame)
            a->state = kAnomalyFinished;
          else
            ++f;
        }
        break;
      default:
        break;
    }
    if (state > kAnomalyCreated) set_frame(a, f);
  }
  HyperspaceAnomaly** link = &region->anomalies;
  while (HyperspaceAnomaly* a = *link) {
    if (a->state != kAnomalyFinished) {
      link = &a->next;
      continue;
    }
    *link = a->next;
    anomaly_free(region, a, true);
  }
}

void anomalies_free(RegionRecord* region) {
  while (HyperspaceAnomaly* a = region->anomalies) {
    region->anomalies = a->next;
    anomaly_free(region, a, false);
  }
}
