// The horizon objects: 64 points kept in a box around the viewer. They show as soft dust dots
// that give a sense of motion, and near locations and on planet surfaces they carry the
// randomly spawned encounters, asteroids and ground objects.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ai/ai.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "host/crt.h"
#include "render/backdrop.h"
#include "render/renderer.h"
#include "render/sky_internal.h"
#include "render/transform.h"
#include "ship/setupcfg.h"
#include "shell/out_of_memory.h"
#include "terrain/terrain.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"

// Recycles a fixed set of random points and turns some of them into spawned objects.
// horizon_dust_draw finds the eye from the view matrix, sends points that left the range through
// horizon_object_place, mirrors those far behind and draws those far enough ahead. Placement picks
// a new point and, where the region allows, asks horizon_spawn for an object. The per-slot arrays
// share one index, and placement and drawing must work out the same range, or new points would
// fall outside it at once.
Vec3 g_horizon_points[kHorizonSlots];
SpaceObject* g_horizon_objects[kHorizonSlots];
uint8_t g_horizon_colours[kHorizonSlots];
int g_asteroid_class = -1;

// Indexed by pixel of the 2 x 2 dot, then by the quarter-pixel fraction, x + 4 * y with y counting
// upward. Fraction 0 puts the full weight of 12 on the lower left pixel; fraction 5 (one quarter
// right, one quarter up) spreads it 8, 2, 2, 0.
const int kDustWeights[4][16] = {
    {12, 11, 6, 2, 11, 8, 5, 2, 6, 5, 3, 1, 2, 2, 1, 0},  // lower left
    {0, 2, 6, 11, 0, 2, 5, 8, 0, 1, 3, 5, 0, 0, 1, 2},    // lower right
    {0, 0, 0, 0, 2, 2, 1, 0, 6, 5, 3, 1, 11, 8, 5, 2},    // upper left
    {0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 3, 5, 0, 2, 5, 8},     // upper right
};

namespace {

constexpr const char* kHorizonObjectsModule = "Horizon";
constexpr int32_t kRangeUnit = 983040;      // the horizon range of 100 percent
constexpr int32_t kRangeUnlocated = 3 * kRangeUnit;
constexpr int kSurfaceRangeDivisor = 20;
constexpr int kSettingHorizonObjects = 25;
constexpr int32_t kNearZ = 512;
constexpr const char* kAsteroidModel = "AST1A.3DC";
// Asteroid classes after the first that a horizon point may carry.
constexpr int kAsteroidPicks[9] = {0, 1, 2, 3, 5, 6, 8, 10, 11};
// The class database position of the ground objects a surface scatters.
constexpr int kGroundObjectsClass = 22;
constexpr int kRandomClassDraws = 16;
constexpr int32_t kFacingNear = 2097151;
constexpr int32_t kFacingFar = 4194303;
constexpr int kFacingSteps = 256;

bool is_surface(const RegionRecord* r) { return r && r->surface_kind != 0; }

// A location's horizon range in percent; 0 (none given, or nonsense) takes the ranges of
// open space.
int range_percent(const NavItem* location) { return location && location->further_word > 0 ? location->further_word : 0; }

// Draws again while a component is zero, so the vector handed to vec_normalize always has a
// length.
Vec3 random_star_direction() {
  int32_t c[3];
  do {
    for (int32_t& v : c) {
      v = crt_rand();
      if (crt_rand() & 1) v = -v;
    }
  } while (c[0] == 0 || c[1] == 0 || c[2] == 0);
  return vec_normalize(Vec3{c[0], c[1], c[2]});
}

Vec3 facing_point(const Vec3& at) { return vec_add(at, random_offset(kFacingNear, kFacingFar, kFacingSteps)); }

bool class_in_range(int type) { return type > 0 && type < g_class_record_count; }

// The index is kept after the first match. While no class matches it stays -1, the search runs
// again on the next call, and horizon_spawn creates nothing.
void find_asteroid_class() {
  if (g_asteroid_class >= 0) return;
  for (int i = 0; i < g_class_record_count; ++i) {
    const char* model = g_class_names[i].model_file;
    if (model && strcasecmp(model, kAsteroidModel) == 0) {
      g_asteroid_class = i;
      return;
    }
  }
}

// A concrete class of the selector that is not a "random" one, or 0.
int encounter_class(int selector) {
  // The draws are capped so that a selector yielding nothing but "random" entries ends with 0
  // instead of looping forever. Callers read 0 as no class, which is why class_in_range refuses it
  // too.
  for (int k = 0; k < kRandomClassDraws; ++k) {
    const int type = class_random_concrete(selector);
    if (!class_in_range(type)) return 0;
    const char* name = g_class_names[type].display_name;
    if (!name || std::strcmp(name, "random") != 0) return type;
  }
  return 0;
}

DynamicObject* encounter_spawn(RegionRecord* region, const Vec3& point, const NavEncounter& e) {
  const int type = encounter_class(e.class_index);
  if (!type) return nullptr;
  auto* o = new (std::nothrow) DynamicObject;
  if (!o) out_of_memory(kHorizonObjectsModule, __LINE__);
  dynamic_init(o, region, type, nullptr);
  region_add_object(region, o, nullptr);
  o->speed = 0;
  object_order_hold(o);
  o->race = static_cast<uint8_t>(race_pick(e.race_kind));
  o->caste = static_cast<uint8_t>(caste_pick(e.caste_kind));
  object_place_facing(o, point, facing_point(point));
  if (o->object_class && o->object_class->type == kClassTypeCargoPod) object_random_cargo(o, crt_rand() % 6, 1);
  return o;
}

// A still projectile of the type at the point facing the other, or null when the region
// cannot take it.
Projectile* scenery_spawn(RegionRecord* region, int type, const Vec3& at, const Vec3& facing) {
  auto* p = new (std::nothrow) Projectile;
  if (!p) out_of_memory(kHorizonObjectsModule, __LINE__);
  projectile_init(p, region, type, nullptr);
  p->speed = 0;
  object_place_facing(p, at, facing);
  // Once the region has taken the projectile it must not be deleted here; a refused one still
  // belongs to this function.
  if (region_add_projectile(region, p)) return p;
  delete p;
  return nullptr;
}

void mark_for_removal(SpaceObject* o) {
  o->state = kObjectVanished;
  static_cast<Projectile*>(o)->life_ms = -1;
}

void dust_dot(const Vec3& d, int colour, int threshold) {
  const int width = g_screen_width, height = g_screen_height;
  // Works in quarter pixels with a focal length of half the screen width. At width 640, d.x = 1010
  // and d.z = 10000 give sx = 129: 32 whole pixels right of the centre and a fraction of 1. The
  // shift rounds down and the mask gives the matching fraction, so negative positions work the
  // same way: -1 is pixel -1, fraction 3.
  const int32_t sx = fixed_muldiv(2 * width, d.x, d.z), sy = fixed_muldiv(2 * width, d.y, d.z);
  const int f = (sx & 3) + 4 * (sy & 3);
  const int x = width / 2 + (sx >> 2), y = height / 2 - (sy >> 2);
  // The last column and row are refused because the dot also covers x + 1 and y + 1.
  if (x < 0 || x >= width - 1 || y < 0 || y >= height - 1) return;
  const int px[4] = {x, x + 1, x, x + 1}, py[4] = {y + 1, y + 1, y, y};
  for (int k = 0; k < 4; ++k) {
    // Slot colours run from 16 to 47, so the index stays within 16..63. Colour 30 at fraction 5
    // gives 36, 21, 21 and 16.
    const int c = 16 + colour * kDustWeights[k][f] / 12;
    if (g_colour_level[c] > threshold) g_screen_rows[py[k]][px[k]] = static_cast<uint8_t>(c);
  }
}

}  // namespace

void horizon_slots_clear() {
  for (SpaceObject*& o : g_horizon_objects) o = nullptr;
}

// Needed before an object held by a slot is freed: horizon_object_place writes to the old object
// when it refills the slot.
void horizon_slots_forget(const SpaceObject* object) {
  for (SpaceObject*& o : g_horizon_objects)
    if (o == object) o = nullptr;
}

void horizon_init() {
  g_light_direction = &g_sun_camera;
  for (int i = 1; i < kStarCount; ++i) {
    g_stars[i] = random_star_direction();
    g_star_colours[i] = static_cast<uint8_t>(16 + crt_rand() % 32);
  }
  // With no region nothing is spawned, but placement still marks any object a slot holds, so the
  // slots must be null or point to live objects here.
  for (int i = 0; i < kHorizonSlots; ++i) horizon_object_place(nullptr, Vec3{}, i, nullptr);
}

void horizon_object_place(RegionRecord* region, const Vec3& centre, int slot, const NavItem* location) {
  const Vec3 direction = random_star_direction();
  g_horizon_colours[slot] = static_cast<uint8_t>(16 + crt_rand() % 32);
  const int percent = range_percent(location);
  int32_t base = percent ? static_cast<int32_t>(int64_t{kRangeUnit} * percent / 100) : kRangeUnlocated;
  if (is_surface(region)) base /= kSurfaceRangeDivisor;
  // At least 1, as the next line takes a remainder by base.
  base = std::max(std::abs(base) / 3, 1);
  // The distance is from one third to just under two thirds of the range. In space at 100 percent
  // that is 327680 to 655359 against a range of 983040, so a new point starts inside the box.
  Vec3 point = vec_add(centre, vec_scale_fixed(direction, base + crt_rand() % base));
  if (SpaceObject* old = g_horizon_objects[slot]) mark_for_removal(old);
  g_horizon_objects[slot] = nullptr;
  if (region) {
    if (is_surface(region)) {
      // A surface object only lends its position to the dot. The slot stays null, so placing the
      // slot again does not remove the object.
      if (SpaceObject* o = horizon_spawn(region, point, nullptr)) point = o->position;
    } else if (location) {
      g_horizon_objects[slot] = horizon_spawn(region, point, location);
    }
  }
  g_horizon_points[slot] = point;
}

SpaceObject* horizon_spawn(RegionRecord* region, const Vec3& point, const NavItem* location) {
  find_asteroid_class();
  if (g_asteroid_class < 0 || !region) return nullptr;
  // Entries are tried in order and the first that spawns wins. A failed roll or spawn moves on to
  // the next, and when none succeeds the point falls through to a ground object or an asteroid.
  if (location && location->encounters)
    for (int i = 0; i < location->encounter_count; ++i) {
      const NavEncounter& e = location->encounters[i];
      if (crt_rand() < e.chance)
        if (DynamicObject* o = encounter_spawn(region, point, e)) return o;
    }
  if (is_surface(region)) {
    if (!g_terrain_loaded) return nullptr;
    const int type = class_random_concrete(kGroundObjectsClass);
    if (!class_in_range(type)) return nullptr;
    const int32_t ground = ground_height(point.x, point.y, point.z);
    const Vec3 at{point.x, point.y, ground};
    Vec3 facing = facing_point(at);
    // Facing a point at the same height keeps the object level.
    facing.z = ground;
    return scenery_spawn(region, type, at, facing);
  }
  const int type = g_asteroid_class + kAsteroidPicks[crt_rand() % 9];
  if (!class_in_range(type)) return nullptr;
  return scenery_spawn(region, type, point, facing_point(point));
}

void horizon_dust_draw(RegionRecord* region, const Matrix34& view, int threshold) {
  // The view maps a world point to rotation times point plus translation, so undoing the rotation
  // on the negated translation gives the eye.
  const Vec3 eye = vec_unrotate(vec_negate(matrix_column(view, 3)), view);
  const bool surface = is_surface(region);
  const NavItem* location = region ? region_location_containing(region, eye) : nullptr;
  // With the setting off the points still run inside a location in space, because there they carry
  // the spawned objects.
  if (!g_settings[kSettingHorizonObjects] && !(region && !surface && location)) return;
  const int percent = range_percent(location);
  int32_t range = percent ? static_cast<int32_t>(int64_t{kRangeUnit} * percent / 100) : kRangeUnlocated;
  if (surface) range /= kSurfaceRangeDivisor;
  for (int i = 0; i < kHorizonSlots; ++i) {
    Vec3 d = vec_rotate(vec_sub(g_horizon_points[i], eye), view);
    // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow.
    if (std::abs(int64_t{d.x}) > range || std::abs(int64_t{d.y}) > range || d.z > range) {
      horizon_object_place(region, eye, i, location);
    } else if (-int64_t{d.z} > range / 2) {
      // Flipping only the depth in camera space brings the point back ahead with the same sideways
      // and vertical offset. With the open-space range of 2949120 this starts more than 1474560
      // behind the eye.
      d.z = -d.z;
      g_horizon_points[i] = vec_add(eye, vec_unrotate(d, view));
    } else if (d.z > kNearZ) {
      dust_dot(d, g_horizon_colours[i], threshold);
    }
  }
}
