// One frame of a region: projectiles, then objects, then collisions and the purge, in that
// order; and the planet-entry camera sequence that a region's frame moves on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "render/renderer.h"
#include "shell/language.h"
#include "world/collision.h"
#include "world/combat.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/region_lists.h"
#include "world/update.h"

int g_entry_camera_state = 0;
RegionRecord* g_entry_camera_region = nullptr;
int32_t g_entry_camera_target = 0;

namespace {

constexpr int32_t kLifeExpired = -1;
constexpr int32_t kUpdateLifeHitGround = -2;
constexpr int64_t kFarLimit = 0x30000000;  // a projectile beyond this on any axis is lost
// The lost tow's message: from the tactical officer, a short notice.
constexpr int kTowOfficer = 8;
constexpr int kTowMessageMs = 500;
// The planet-entry camera: the pitch it turns toward, its rates and its nearest distance.
constexpr int64_t kPitchDown = 0x4000;
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kClimbPerSecond = 4500;
constexpr int64_t kYawPerSecond1 = 1820;
constexpr int64_t kYawPerSecond2 = 2730;
constexpr int64_t kYawPerSecond3 = 4550;
constexpr int64_t kPitchMs1 = 5000;
constexpr int64_t kPitchMs2 = 500;
constexpr int64_t kPitchMs3 = 2000;
constexpr int64_t kDescentMs = 5000;
constexpr int32_t kNearestDistance = 45000;

bool beyond_limit(const Vec3& p) {
  return std::llabs(p.x) > kFarLimit || std::llabs(p.y) > kFarLimit || std::llabs(p.z) > kFarLimit;
}

void update_projectile(Projectile* p, int ms) {
  p->frame_start_position = p->previous_position = p->position;
  if (p->life_ms != kUpdateLifeHitGround) {
    if (p->immunity_ms != 0) {
      p->immunity_ms = wrap_sub32(p->immunity_ms, ms);
      if (p->immunity_ms < 0) {
        p->immunity_ms = 0;
        p->touched = nullptr;
      }
    }
    if (p->life_ms != 0) {
      p->life_ms = wrap_sub32(p->life_ms, ms);
      if (p->life_ms < 1) {
        p->life_ms = kLifeExpired;
        if (FILE* log = gfx_debug_log(2))
          i_fprintf(log, "%s missed target\n", object_name(p->owner ? static_cast<SpaceObject*>(p->owner) : p));
      }
    }
    if (p->life_ms < 1) return;
    g_ai_position = p->position;
    // It still completes this frame's move.
    if (beyond_limit(g_ai_position) && p->state == kObjectAlive) object_destroy(p, nullptr, 0);
    object_free_motion(p, ms);
  }
  const ClassRecord* cls = p->class_record;
  if (p->life_ms == kUpdateLifeHitGround && !(cls && (cls->flags & kClassFlagInert)) && p->state == kObjectAlive &&
      g_spent_projectile_class < g_class_record_count) {
    // A ground impact.
    p->object_type = g_spent_projectile_class;
    p->class_record = &g_class_records[g_spent_projectile_class];
    p->life_ms = p->class_record->lifetime_ms;
    object_destroy(p, nullptr, 0);
  }
}

void lose_tow(DynamicObject* o) {
  if (object_is_capital_ship(o->towed_by)) {
    static const char* const kVoices[2] = {"DHV88ITO.WAV", nullptr};
    commlink_post(kTowOfficer, translate("DHV88ITO"), kVoices, kTowMessageMs, kColourMessage, kMessageNotice);
  }
  o->towed_by = nullptr;
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s lost tractor lock\n", object_name(o));
  radar_recolour_contact(o);
}

void update_object(DynamicObject* o, int ms) {
  if (!o->towed_by) {
    dynamic_update(o, ms);
    return;
  }
  // A towed object is moved by its tower.
  if (o->towed_by->tow != o) lose_tow(o);
}

int camera_step(int value, int64_t delta) { return static_cast<int>(value + delta); }

// True when the object is linked in the region's list. Every listed object names its region,
// and only the last one has no successor.
bool listed(const RegionRecord* region, const DynamicObject* x) {
  if (!x || x->region != region) return false;
  if (x->next) return true;
  for (const DynamicObject* o = region->objects; o; o = next_dynamic(o))
    if (o == x) return true;
  return false;
}

// Objects updated this frame that have since moved into a region whose update is still to
// come in this frame: that update passes them over. Only compared, never followed.
struct UpdatedAhead {
  const DynamicObject* object;
  const RegionRecord* region;
};
std::vector<UpdatedAhead> g_updated_ahead;

// True when the frame loop updates the region after this one in the current frame: it comes
// later in the active list and is marked for the update.
bool updated_later(const RegionRecord* now, const RegionRecord* region) {
  for (const RegionRecord* r = now->next; r; r = r->next)
    if (r == region) return (r->activity_flags & kRegionUpdated) != 0;
  return false;
}

bool updated_ahead(const RegionRecord* region, const DynamicObject* o) {
  return std::any_of(g_updated_ahead.begin(), g_updated_ahead.end(),
                     [&](const UpdatedAhead& u) { return u.object == o && u.region == region; });
}

// The objects of the region in list order, each once. An object may leave the region while it
// or another one is updated (a gate, a planet, docking): the walk stays in this region's list,
// never following an object into the list it went to, and takes up what was appended meanwhile.
void update_objects(int ms, RegionRecord* region) {
  // Marks for a region whose update this frame is over, or that has none, are spent.
  std::erase_if(g_updated_ahead, [&](const UpdatedAhead& u) {
    return u.region != region && !updated_later(region, u.region);
  });
  std::unordered_set<const DynamicObject*> done;
  DynamicObject* o = region->objects;
  while (o) {
    DynamicObject* const after = next_dynamic(o);
    if (done.insert(o).second && !updated_ahead(region, o)) update_object(o, ms);
    DynamicObject* next = listed(region, o) ? next_dynamic(o) : listed(region, after) ? after : nullptr;
    // The place in the list is lost only when both left: the first object not yet taken.
    if (!next && !listed(region, o))
      for (DynamicObject* d = region->objects; d && !next; d = next_dynamic(d))
        if (!done.count(d)) next = d;
    o = next;
  }
  std::erase_if(g_updated_ahead, [&](const UpdatedAhead& u) { return u.region == region; });
  for (const DynamicObject* d : done)
    if (d->region != region && d->region && updated_later(region, d->region) && listed(d->region, d))
      g_updated_ahead.push_back(UpdatedAhead{d, d->region});
}

}  // namespace

void region_update_objects(int ms, RegionRecord* region) {
  for (Projectile* p = region->projectiles; p; p = next_projectile(p)) update_projectile(p, ms);
  update_objects(ms, region);
  collision_sweep(region, region->objects, region->projectiles);
  region_purge(region, 1);
  for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) o->frame_start_position = o->previous_position;
  if (g_entry_camera_state != 0 && region == g_entry_camera_region) entry_camera_advance(ms);
}

void entry_camera_advance(int ms) {
  const int64_t t = ms;
  switch (g_entry_camera_state) {
    case 1:
      g_camera_distance = camera_step(g_camera_distance, kClimbPerSecond * t / kMsPerSecond);
      g_camera_pitch = camera_step(g_camera_pitch, -((g_camera_pitch + kPitchDown) * t / kPitchMs1));
      g_camera_yaw = camera_step(g_camera_yaw, kYawPerSecond1 * t / kMsPerSecond);
      break;
    case 2:
      g_camera_pitch = camera_step(g_camera_pitch, -((g_camera_pitch + kPitchDown) * t / kPitchMs2));
      g_camera_distance = camera_step(g_camera_distance, (int64_t{g_entry_camera_target} - g_camera_distance) * t /
                                                             kMsPerSecond);
      g_camera_distance = std::min(g_camera_distance, static_cast<int>(g_entry_camera_target));
      g_camera_yaw = camera_step(g_camera_yaw, kYawPerSecond2 * t / kMsPerSecond);
      break;
    case 3:
      g_camera_distance = camera_step(g_camera_distance, -(int64_t{g_camera_distance} * t / kDescentMs));
      if (g_camera_distance < kNearestDistance) {
        g_camera_distance = kNearestDistance;
        g_entry_camera_state = 0;
      }
      if (g_camera_distance < int64_t{g_entry_camera_target} * 7 / 8)
        g_camera_pitch = camera_step(g_camera_pitch, -(int64_t{g_camera_pitch} * t / kPitchMs3));
      g_camera_yaw = camera_step(g_camera_yaw, -(kYawPerSecond3 * t / kMsPerSecond));
      break;
    default: break;
  }
}
