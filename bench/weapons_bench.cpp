// The weapon decisions of one frame (guns, tubes and turrets) of 100 armed objects of two
// hostile sides in one region, each with eight hostile neighbours in its proximity list and a
// target among them, the timers counted down as the AI does; beside a plain loop that only
// measures each object's distance to its neighbours. The region has no group, so the shots
// fired are made and dropped at once; the missiles lock but never find a target in range.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/ai.h"
#include "raster/fixmath.h"
#include "reference.h"
#include "tools/sintab_data.h"
#include "world/dynamic.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"
#include "world/weapons.h"

namespace {

constexpr int kWeaponObjects = 100;
constexpr int kNeighbours = 8;
constexpr int kWeaponFrameMs = 10;
constexpr int kArmed = 1, kShot = 2, kMissile = 3, kClasses = 4;

struct WeaponsFrame {
  RegionRecord region{};
  ClassRecord classes[kClasses]{};
  ClassName names[kClasses]{};
  MountEntry guns[2] = {{Vec3{400, 60, 0}, Vec3{100000, 60, 0}}, {Vec3{400, -60, 0}, Vec3{100000, -60, 0}}};
  MountEntry turrets[2] = {{Vec3{0, 0, 300}, Vec3{0, 0, 100000}}, {Vec3{0, 0, -300}, Vec3{0, 0, -100000}}};
  MountEntry tubes[1] = {{Vec3{300, 0, -40}, Vec3{100000, 0, -40}}};
  std::vector<DynamicObject*> objects;
  ClassRecord* saved_records = g_class_records;
  ClassName* saved_names = g_class_names;
  int saved_count = g_class_record_count;

  WeaponsFrame() {
    sintab_compute(g_sine_table);
    region_record_clear(&region);
    region.locale_name = "BENCH";
    ClassRecord& armed = classes[kArmed];
    armed.type = 22;
    armed.weapon_range = 60000;
    armed.gun_interval_ms = 300;
    armed.tube_reload_ms = 4000;
    armed.gun_count = 2;
    armed.guns = guns;
    armed.turret_count = 2;
    armed.turrets = turrets;
    armed.tube_count = 1;
    armed.tubes = tubes;
    classes[kShot].lifetime_ms = 3000;
    classes[kShot].launch_speed = 240;
    classes[kMissile].tube_aim_ms = 600;
    classes[kMissile].missile_min_range = 0x7ffff000;  // out of every bracket
    classes[kMissile].missile_max_range = 0x7fffffff;
    names[kMissile].type_flags = kSideSpace;
    g_class_records = classes;
    g_class_names = names;
    g_class_record_count = kClasses;

    for (int i = 0; i < kWeaponObjects; ++i) {
      auto* o = new DynamicObject;
      o->flags = kObjectFlagBase | kObjectFlagDynamic;
      o->state = kObjectAlive;
      o->object_type = kArmed;
      o->class_record = o->object_class = &armed;
      o->region = &region;
      o->race = static_cast<uint8_t>(1 + i % 2);
      o->radius = 200;
      o->hull = 100;
      object_place_facing(o, Vec3{(i % 10) * 8000, (i / 10) * 8000, (i % 3) * 5000}, Vec3{40000, 40000, 5000});
      o->frame_start_position = o->previous_position = o->position;
      o->gun_types = new int16_t[2]{kShot, kShot};
      o->turrets = new TurretEntry[2];
      for (int n = 0; n < 2; ++n) o->turrets[n].projectile_type = kShot;
      o->tubes = new TubeEntry[1];
      o->magazines = new MagazineEntry[1]{{10, kMissile}};
      o->magazine_count = 1;
      o->proximity_length = kNeighbours;
      o->proximity = new DynamicObject*[kNeighbours]();
      o->gun_timer = i * 7 % armed.gun_interval_ms;
      region_add_object(&region, o, nullptr);
      objects.push_back(o);
    }
    for (int i = 0; i < kWeaponObjects; ++i)
      for (int k = 0; k < kNeighbours; ++k) objects[i]->proximity[k] = objects[(i + 1 + 2 * k) % kWeaponObjects];
    for (DynamicObject* o : objects) object_set_target(o, o->proximity[0]);
  }
  ~WeaponsFrame() {
    g_active_regions = nullptr;
    region_unload(&region);
    g_class_records = saved_records;
    g_class_names = saved_names;
    g_class_record_count = saved_count;
  }
};

int32_t count_down(int32_t t) { return t > kWeaponFrameMs ? t - kWeaponFrameMs : 0; }

void BM_WeaponDecisions(benchmark::State& state) {
  WeaponsFrame bench;
  g_active_regions = &bench.region;
  for (auto _ : state) {
    for (DynamicObject* o : bench.objects) {
      o->gun_timer = count_down(o->gun_timer);
      for (int n = 0; n < 2; ++n) {
        o->turrets[n].fire_timer = count_down(o->turrets[n].fire_timer);
        o->turrets[n].retarget_ms = count_down(o->turrets[n].retarget_ms);
      }
      if (o->tubes[0].lock_counter > 0) o->tubes[0].lock_counter += kWeaponFrameMs;
      g_ai_steer_point = g_ai_nav_point = o->target->position;
      object_fire_weapons(o);
      object_tubes_engage(o);
      object_turrets_fire(o);
    }
    benchmark::DoNotOptimize(bench.objects.front()->gun_timer);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWeaponObjects);
}
BENCHMARK(BM_WeaponDecisions)->Unit(benchmark::kMicrosecond);
BENCHMARK_BESIDE(BM_WeaponDecisions, BM_WeaponDecisionsPlainDistances);

// The reference: every object's distance to each of its neighbours, nothing else.
void BM_WeaponDecisionsPlainDistances(benchmark::State& state) {
  WeaponsFrame bench;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const DynamicObject* o : bench.objects)
      for (int k = 0; k < kNeighbours; ++k) {
        const Vec3 d = vec_sub(o->proximity[k]->position, o->position);
        sum += vec_length(d.x, d.y, d.z);
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWeaponObjects);
}
BENCHMARK(BM_WeaponDecisionsPlainDistances)->Unit(benchmark::kMicrosecond);

}  // namespace
