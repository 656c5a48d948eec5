// The blast of a destroyed object when its explosion begins: the shockwave that the renderer
// draws around it while it stands still, and the fragments that fly off in random directions.
#include <algorithm>
#include <cstdio>
#include <new>

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "ship/setupcfg.h"
#include "shell/out_of_memory.h"
#include "sound/dhsound.h"
#include "world/classdb.h"
#include "world/combat.h"
#include "world/dynamic.h"
#include "world/mesh.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/spawn.h"
#include "world/update.h"

namespace {

constexpr int kSettingFragments = 31;  // SETUP.CFG: explosion fragments, 0 none to 3 most
constexpr int kFragmentSettingMax = 3;
constexpr int kFragmentsPerStep = 5;
constexpr uint8_t kBlastTimerStart = 149;
constexpr uint8_t kRandomShockwave = 4;  // a class's weapon kind that picks its shockwave at random
// The blast size of each shockwave kind 1-8.
constexpr int32_t kBlastSizes[8] = {0x25000, 0x75000, 0x15000, 0x35000, 0x40000, 0x10000, 0x200000, 0x10000};
// Model radii (model units) above which a fragment takes the next size class FRAG1..FRAG6.
constexpr int32_t kFragmentSizeAbove[7] = {1000, 3000, 12000, 36000, 122000, 367000, 1224000};
constexpr int kFragmentSizes = 7;
// Fragment kinds by rand() & 3: a laser bolt, a torpedo, and two of the size class.
constexpr int kFragmentLaser = 0;
constexpr int kFragmentTorpedo = 1;
constexpr int kFragmentTextured = 3;
constexpr int32_t kSpinRange = 400000;
constexpr int32_t kSpinBase = 200000;


struct FragmentTypes {
  int laser, torpedo, size[kFragmentSizes];
};

FragmentTypes fragment_types() {
  FragmentTypes t{};
  t.laser = class_find_by_name("LASER6")->concrete_index;
  t.torpedo = class_find_by_name("TORP1")->concrete_index;
  for (int s = 0; s < kFragmentSizes; ++s) {
    char name[8];
    std::snprintf(name, sizeof name, "FRAG%d", s);
    t.size[s] = class_find_by_name(name)->concrete_index;
  }
  return t;
}

// The largest size class whose threshold the model's radius exceeds.
int size_class(int32_t model_radius) {
  int s = 0;
  for (int i = 0; i < kFragmentSizes; ++i)
    if (kFragmentSizeAbove[i] < model_radius) s = i;
  return s;
}

void make_fragment(DynamicObject* o, const FragmentTypes& types, int size, bool guided) {
  const Vec3 d = random_direction();
  const Vec3 offset = vec_scale_fixed(d, wrap_mul32(o->radius, 16));
  const int kind = crt_rand() & (guided ? 1 : 3);
  const int type = kind == kFragmentLaser ? types.laser : kind == kFragmentTorpedo ? types.torpedo : types.size[size];
  auto* p = new (std::nothrow) Projectile;
  if (!p) out_of_memory("dynamic", __LINE__);
  projectile_init(p, o->region, type, o);
  const int textures = o->model ? o->model->texture_count : 0;
  if (kind == kFragmentTextured && textures > 0) {
    p->flags |= kObjectFlagContrail;
    p->fragment_texture = mesh_texture(o->model, crt_rand() % textures);
  }
  p->flags |= kObjectFlagFalls;
  object_mount_place(o, p, offset, vec_add(offset, d));
  const int32_t model_radius = o->model ? o->model->radius : 0;
  const int32_t v = static_cast<int32_t>(int64_t{model_radius} * ((crt_rand() & 15) + 2) / 4);
  p->velocity = vec_add(o->velocity, vec_scale_fixed(matrix_column(p->placement, 0), wrap_mul32(v, kind + 1)));
  p->spin_rate = crt_rand() % kSpinRange + kSpinBase;
  p->spin_axis = random_direction();
  matrix_rotate_z(&p->placement, crt_rand());
  matrix_rotate_y(&p->placement, crt_rand());
  if (!region_add_projectile(o->region, p)) delete p;
}

}  // namespace

int blast_shockwave_kind(int type) {
  switch (type) {
    case 4: case 12: case 25: return 1;
    case 10: case 18: return 8;
    case 13: case 20: return 6;
    case 14: case 15: case 19: case 22: return 3;
    case 17: case 24: return 2;
    case 21: return 4;
    case 23: return 5;
    case 26: return 7;
    default: return 0;
  }
}

int blast_fragment_factor(int type) {
  switch (type) {
    case 4: case 12: case 13: case 14: case 18: case 19: case 20: return 1;
    case 22: return 2;
    case 10: case 15: case 17: case 21: case 23: return 3;
    case 24: return 4;
    case 25: case 26: return 5;
    default: return 0;
  }
}

void object_blast(DynamicObject* o) {
  play_preloaded_sound(g_sfx_explosion, o);
  const ClassRecord* c = o->class_record;
  const int type = c ? c->type : 0;
  if (type >= 5 && type <= 9) return;
  const bool guided = c && (c->flags & kClassFlagGuided);
  const bool random_shockwave = c && c->weapon_kind == kRandomShockwave;
  if ((!guided && !object_in_surface_region(o)) || random_shockwave) {
    const int k = random_shockwave ? (crt_rand() & 7) + 1 : blast_shockwave_kind(type);
    if (k > 0) {
      o->blast_timer = kBlastTimerStart;
      o->blast_kind = static_cast<uint8_t>(k - 1);
      o->blast_size = kBlastSizes[k - 1];
      o->blast_matrix = o->placement;
    }
  }
  if (g_entry_camera_state != 0) return;
  const int n = blast_fragment_factor(type);
  if (n == 0 || !o->region) return;
  const FragmentTypes types = fragment_types();
  const int size = size_class(o->model ? o->model->radius : 0);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s creating blast\n", object_name(o));
  // The setting counts only within the options it offers.
  const int setting = std::clamp<int>(g_settings[kSettingFragments], 0, kFragmentSettingMax);
  for (int i = n * setting * kFragmentsPerStep; i > 0; --i) make_fragment(o, types, size, guided);
}
