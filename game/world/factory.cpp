// The object factory: everything one object releases into space is made, placed at its
// mount, given its first velocity and linked into the region here.
#include <strings.h>

#include <cstdlib>
#include <new>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "gfx/gfx_links.h"
#include "host/crt.h"
#include "i32/console.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "sound/dhsound.h"
#include "world/classdb.h"
#include "world/collision.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/objects.h"
#include "world/regions.h"
#include "world/update.h"

// Turns a launch request into an object in a region: object_launch picks a helper by kind, and the
// helper checks the mount number against the launcher's class, creates the object, places it and
// links it in. Gunfire and turret shots are projectiles and return straight from their helpers,
// which handle the cloak themselves; missiles, fighters, pods and named objects pass through a
// shared ending in object_launch. Placement comes before any velocity taken from the object's own
// forward axis. A null result means that nothing was launched.
DynamicObject* g_player_missile = nullptr;

namespace {

constexpr const char* kFactoryModule = "dynamic";
constexpr int32_t kLaunchSpeedUnit = 10000;  // a class's launch speed is in these velocity units
constexpr int32_t kPodSpeedUnit = 1000;      // a pod's launch speed is in these
// Dividing by 32 through a shift; kModelPerWorld is the same ratio for the opposite direction, so
// the two must agree.
constexpr int kModelShift = 5;               // model units to world units
constexpr int32_t kNamedAimAhead = 0x100000;
constexpr int kModelPerWorld = 32;
// Power 10 gives 12/12, the class's full value, and power 0 gives 2/12, a sixth of it.
constexpr int kTurretPowerBase = 2;          // shots are (power + 2) / 12 of the class's
constexpr int kTurretPowerDivisor = 12;
// Power 10 gives the full interval and power 0 gives 8/18 of it, so a weaker setting fires weaker
// shots more often.
constexpr int kTurretTimerBase = 8;          // the timer is (power + 8) / 18 of the interval
constexpr int kTurretTimerDivisor = 18;
constexpr int32_t kShotLifeMax = 32767;      // a turret shot's life is a 16-bit value
constexpr int32_t kShotLifeMin = -32768;
constexpr int32_t kDhv13Ms = 4000;
constexpr uint8_t kCargoCaste = 19;
constexpr const char* kCargoClass = "CARGO";
constexpr const char* kLoadedCargoClass = "CARGO2";

// Guided missiles that become the player's missile.
bool is_guided_kind(uint8_t kind) { return kind == 3 || kind == 4 || kind == 10; }

// Null for an index outside the class table or when no table is loaded, so callers test the result
// instead of the index.
const ClassRecord* class_of(int object_type) {
  return g_class_records && object_type >= 0 && object_type < g_class_record_count ? &g_class_records[object_type]
                                                                                   : nullptr;
}

bool in_table(int n, const MountEntry* table, int count) { return table && n >= 0 && n < count; }

// A model-unit point of the launcher's frame in world units.

Vec3 forward_times(const SpaceObject* o, int32_t speed) {
  // Column 0 of the placement is the forward axis, so the object must have its final facing before
  // this is called.
  return vec_scale_fixed(matrix_column(o->placement, 0), speed);
}

// The g_craft record of the launcher, when it is one.
CraftRecord* own_craft(const DynamicObject* o) {
  const int i = craft_index_of(o);
  return i >= 0 ? &g_craft[i] : nullptr;
}

bool is_capital_ship(const DynamicObject* o) {
  const CraftRecord* c = own_craft(o);
  return c && object_is_capital_ship(c);
}

int32_t launcher_speed(const DynamicObject* o) {
  return static_cast<int32_t>(vec_length(o->velocity.x, o->velocity.y, o->velocity.z));
}

Projectile* new_projectile(RegionRecord* region, int type, DynamicObject* launcher) {
  auto* p = new (std::nothrow) Projectile;
  if (!p) out_of_memory(kFactoryModule, __LINE__);
  projectile_init(p, region, type, launcher);
  return p;
}

DynamicObject* new_dynamic(RegionRecord* region, int type, DynamicObject* launcher) {
  auto* o = new (std::nothrow) DynamicObject;
  if (!o) out_of_memory(kFactoryModule, __LINE__);
  return dynamic_init(o, region, type, launcher);
}

// Links a shot; one the region cannot take is freed.
Projectile* link_shot(RegionRecord* region, Projectile* p) {
  // On success the region holds the shot; on failure it is already deleted and the caller must not
  // touch its pointer again.
  if (region_add_projectile(region, p)) return p;
  delete p;
  return nullptr;
}

// Called only once a shot is linked, so one the region refused neither disturbs the cloak nor
// makes the target dodge.
void shot_fired(DynamicObject* launcher, SpaceObject* target) {
  object_cloak_disturb(launcher);
  if (target && object_is_dynamic(target)) object_start_jink(static_cast<DynamicObject*>(target));
}

void log_launch(const DynamicObject* o, const DynamicObject* launcher, const SpaceObject* target) {
  FILE* log = gfx_debug_log(0);
  if (!log) return;
  // One name at a time: the names share one buffer.
  i_fprintf(log, "%s launched from ", object_name(o));
  if (target)
    i_fprintf(log, "%s at %s\n", object_name(launcher), object_name(target));
  else
    i_fprintf(log, "%s\n", object_name(launcher));
}

SpaceObject* gunfire(RegionRecord* region, int n, SpaceObject* target, DynamicObject* launcher) {
  const ClassRecord* cls = launcher->object_class;
  // A class with guns but without a gun list has no gun types to fire.
  if (!cls || !in_table(n, cls->guns, cls->gun_count) || !launcher->gun_types) return nullptr;
  // Added to the timer rather than assigned, so a remainder carries over: -20 with an interval of
  // 500 becomes 480. It is charged before the shot is linked, so a refused shot costs the interval
  // too.
  launcher->gun_timer = wrap_add32(launcher->gun_timer, cls->gun_interval_ms);
  const MountEntry& mount = cls->guns[n];
  Vec3 aim = mount.aim;
  const CraftRecord* craft = own_craft(launcher);
  // On these craft the guns swivel: the vector from mount to aim point is turned by gun_aim and
  // then added back to the mount, so the muzzle stays where it is and only the direction changes.
  if (craft && (object_is_capital_ship(craft) || object_is_atv(craft)))
    aim = vec_add(mount.position, vec_rotate(vec_sub(mount.aim, mount.position), craft->gun_aim));
  Projectile* p = new_projectile(region, launcher->gun_types[n], launcher);
  object_mount_place(launcher, p, mount.position, aim);
  // The launcher's own velocity is not added; a launch speed of 3 gives 30000 along the shot's
  // forward axis.
  p->velocity = forward_times(p, wrap_mul32(p->launch_speed, kLaunchSpeedUnit));
  if (!link_shot(region, p)) return nullptr;
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s gunfire\n", object_name(launcher));
  shot_fired(launcher, target);
  return p;
}

// Multiplies in 64 bits so that a large value cannot overflow before the division. With power 4,
// base 2 and divisor 12, a value of 100 becomes 600 / 12 = 50.
int32_t scaled(int32_t value, int power, int base, int divisor) {
  return static_cast<int32_t>(int64_t{value} * (power + base) / divisor);
}

// The aimed kind leads its target and may decline to fire; the other kind fires along the turret's
// present orientation and needs no target. Mount n comes from the class and turret n from the
// launcher, so both arrays must use the same numbering.
SpaceObject* turret_shot(RegionRecord* region, int kind, int n, SpaceObject* target, DynamicObject* launcher) {
  const ClassRecord* cls = launcher->object_class;
  if (!cls || !in_table(n, cls->turrets, cls->turret_count) || !launcher->turrets) return nullptr;
  TurretEntry& turret = launcher->turrets[n];
  const int type = turret.projectile_type;
  const ClassRecord* shot_class = class_of(type);
  if (!shot_class) return nullptr;
  const Vec3 start = object_mount_point(launcher, cls->turrets[n].position);
  const bool capital = is_capital_ship(launcher);

  Projectile* p = nullptr;
  if (kind == kLaunchTurretAimed) {
    if (!target) return nullptr;
    Vec3 velocity;
    // Only projectiles and dynamic objects have their velocity read for the lead; any other target
    // keeps the default.
    if (target->flags & (kObjectFlagProjectile | kObjectFlagDynamic)) velocity = static_cast<Projectile*>(target)->velocity;
    Vec3 point;
    int32_t time_ms = 0;
    // Refuses when no intercept exists or the flight would outlast the shot, such as 4000 ms
    // against a lifetime of 3000. This happens before the projectile is allocated and the fire
    // timer is set, so refusing costs nothing.
    if (!intercept_point(&point, &time_ms, object_world_position(target), velocity, start,
                         wrap_mul32(shot_class->launch_speed, kLaunchSpeedUnit)) ||
        time_ms > shot_class->lifetime_ms)
      return nullptr;
    p = new_projectile(region, type, launcher);
    object_place_facing(p, start, point);
    if (!capital) turret.fire_timer = cls->gun_interval_ms;
  } else {
    // The turret's forward axis is relative to the launcher, so the launcher's placement turns it
    // into a world direction.
    const Vec3 direction = vec_rotate(matrix_column(turret.orientation, 0), launcher->placement);
    p = new_projectile(region, type, launcher);
    // object_place_facing takes a point to look at, not a direction, hence the sum with the start
    // position.
    object_place_facing(p, start, vec_add(start, direction));
    turret.fire_timer = cls->gun_interval_ms;
  }

  if (capital) {
    // own_craft cannot be null here, because is_capital_ship already required a craft record.
    const int power = own_craft(launcher)->weapon_selection;
    p->damage = static_cast<int16_t>(scaled(p->damage, power, kTurretPowerBase, kTurretPowerDivisor));
    // Capped, not wrapped: a long life must not turn into one that has already run out.
    const int32_t life = scaled(p->life_ms, power, kTurretPowerBase, kTurretPowerDivisor);
    p->life_ms = life > kShotLifeMax ? kShotLifeMax : life < kShotLifeMin ? kShotLifeMin : life;
    // Replaces the full interval that the unaimed branch set above.
    turret.fire_timer = scaled(cls->gun_interval_ms, power, kTurretTimerBase, kTurretTimerDivisor);
  }
  // An interval of 0 gives the retarget timer nothing to add.
  if (kind == kLaunchTurretAimed && cls->gun_interval_ms > 0)
    turret.retarget_ms = wrap_add32(turret.retarget_ms, crt_rand() % cls->gun_interval_ms);

  // Squares up the axes before the forward one is read for the velocity.
  matrix_orthonormalize(&p->placement);
  p->velocity = forward_times(p, wrap_mul32(p->launch_speed, kLaunchSpeedUnit));
  if (!link_shot(region, p)) return nullptr;
  if (FILE* log = gfx_debug_log(2)) i_fprintf(log, "%s turret open fire\n", object_name(launcher));
  shot_fired(launcher, target);
  return p;
}

// The missile's class comes from the caller; the tube supplies only position and aim.
DynamicObject* missile(RegionRecord* region, int n, SpaceObject* target, DynamicObject* launcher, int type) {
  const ClassRecord* cls = launcher->object_class;
  if (!cls || !in_table(n, cls->tubes, cls->tube_count)) return nullptr;
  DynamicObject* m = new_dynamic(region, type, launcher);
  const MountEntry& tube = cls->tubes[n];
  object_mount_place(launcher, m, tube.position, tube.aim);
  // The launcher's speed is added as a plain length along the missile's own forward axis, whatever
  // direction the launcher is moving in: 200 plus 300 gives 500.
  m->velocity = forward_times(m, wrap_add32(launcher_speed(launcher), m->object_class->projectile_speed));
  object_set_target(m, target);
  // Only a guided missile fired by the player's craft at a target is remembered, and a later one
  // replaces it.
  if (launcher == g_current_craft && target && is_guided_kind(m->object_class->weapon_kind)) g_player_missile = m;
  if (g_current_craft && object_is_capital_ship(g_current_craft) && target == g_current_craft)
    queue_voice("DHV13.WAV", kDhv13Ms);
  if (target && object_is_dynamic(target))
    pilot_radio_message(static_cast<DynamicObject*>(target)->craft_slot, translate("PILOT_DETECT_INCOMING"));
  pilot_radio_message(launcher->craft_slot, translate("PILOT_MISSILE_LAUNCH"));
  region_add_object(region, m, launcher);
  log_launch(m, launcher, target);
  return m;
}

DynamicObject* fighter(RegionRecord* region, int kind, int n, SpaceObject* target, DynamicObject* launcher) {
  const ClassRecord* cls = launcher->object_class;
  if (!cls || !cls->bays || cls->bay_count <= 0) return nullptr;
  // Fighter n must be one the launcher carries.
  if (!launcher->fighters || n < 0 || n >= launcher->fighter_total) return nullptr;
  // Fighters share the bays in turn: with three bays, fighter 5 leaves from bay 2.
  const MountEntry& bay = cls->bays[n % cls->bay_count];
  DynamicObject* f = new_dynamic(region, launcher->fighters[n].fighter_type, launcher);
  if (kind == kLaunchFormation) {
    // The escort's offset is the bay's position in world units, left unrotated and so still in the
    // launcher's own frame.
    f->leader = f->former_leader = launcher;
    f->formation_offset =
        Vec3{bay.position.x >> kModelShift, bay.position.y >> kModelShift, bay.position.z >> kModelShift};
    f->action = kActionEscort;
  }
  object_mount_place(launcher, f, bay.position, bay.aim);
  // Leaves at exactly the launcher's velocity, with no launch speed added.
  f->velocity = launcher->velocity;
  object_set_target(f, target);
  f->goal = target;
  region_add_object(region, f, launcher);
  log_launch(f, launcher, target);
  return f;
}

// Pod mount n of the launcher, while it has pods left.
const MountEntry* pod_mount(const DynamicObject* launcher, int n) {
  const ClassRecord* cls = launcher->object_class;
  // Pods are used from the top down: with four mounts and two pods left, only mounts 0 and 1 are
  // valid. The count is only read here.
  if (!cls || !in_table(n, cls->pods, cls->pod_count) || n >= launcher->pods_left) return nullptr;
  return &cls->pods[n];
}

DynamicObject* escape_pod(RegionRecord* region, int n, DynamicObject* launcher) {
  const MountEntry* mount = pod_mount(launcher, n);
  if (!mount) return nullptr;
  const ClassVariable* var = class_find_variable(launcher->class_def, kClassVarPods);
  // A class without the pod list gets length 0, so every launch is refused below. Entry n of the
  // list names the pod class for mount n.
  const int length = var && var->value ? var->value->count : 0;
  if (n >= length) {
    if (FILE* log = gfx_debug_log(0))
      i_fprintf(log, "LAUNCH_POD from %s: bounds overflow in class list reference (%d of %d)\n",
                object_name(launcher), n, length);
    return nullptr;
  }
  const int type = class_ref_object_type(class_list_at(var->value, n), launcher->class_def, kClassVarPods);
  DynamicObject* pod = new_dynamic(region, type, launcher);
  object_mount_place(launcher, pod, mount->position, mount->aim);
  // A launcher speed of 500 and a launch speed of 2 give 500 + 2000 = 2500 along the pod's forward
  // axis.
  pod->velocity = forward_times(
      pod, wrap_add32(launcher_speed(launcher), wrap_mul32(pod->object_class->launch_speed, kPodSpeedUnit)));
  region_add_object(region, pod, launcher);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s launched escape unit\n", object_name(launcher));
  return pod;
}

// The first class after entry 0 whose model file is the name.
int class_by_model(const char* name) {
  if (!name || !g_class_names) return 0;
  for (int i = 1; i < g_class_record_count; ++i) {
    const char* model = g_class_names[i].model_file;
    if (model && strcasecmp(model, name) == 0) return i;
  }
  // 0 stands for not found, which is why the search starts at entry 1.
  return 0;
}

DynamicObject* named_object(RegionRecord* region, int kind, DynamicObject* launcher, const char* name) {
  const int type = class_by_model(name);
  if (type == 0) return nullptr;
  DynamicObject* o = new_dynamic(region, type, launcher);
  // Radii are in world units while mounts are in model units. Radii of 10 and 6 give 16 * 32 =
  // 512, which object_mount_point shifts back to 16, so the two spheres just touch.
  const int32_t r = wrap_mul32(kModelPerWorld, wrap_add32(launcher->radius, o->radius));
  const int32_t side = kind == kLaunchNamedAhead ? 1 : -1;
  // The aim point lies on the same side as the object but far out, so one placed behind faces away
  // from the launcher.
  object_mount_place(launcher, o, Vec3{wrap_mul32(side, r), 0, 0}, Vec3{side * kNamedAimAhead, 0, 0});
  o->velocity = launcher->velocity;
  region_add_object(region, o, launcher);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "%s created\n", object_name(o));
  return o;
}

DynamicObject* cargo_pod(RegionRecord* region, int kind, int n, DynamicObject* launcher) {
  const MountEntry* mount = pod_mount(launcher, n);
  if (!mount) return nullptr;
  // The result is used without a test, so the class database must contain both cargo classes.
  const int type = class_find_by_name(kind == kLaunchCargo ? kCargoClass : kLoadedCargoClass)->concrete_index;
  DynamicObject* pod = new_dynamic(region, type, launcher);
  // Set after dynamic_init, so these values replace whatever caste and race it gave the pod.
  pod->caste = kCargoCaste;
  pod->race = 0;
  object_mount_place(launcher, pod, mount->position, mount->aim);
  region_add_object(region, pod, launcher);
  if (FILE* log = gfx_debug_log(0)) i_fprintf(log, "Cargo units detected\n");
  return pod;
}

}  // namespace

// Rotates in model units and shifts afterwards, so the rotation works with the finer unit. A point
// 320 model units ahead ends up 10 world units ahead; the shift rounds negative values down, so
// -33 becomes -2.
Vec3 object_mount_point(const SpaceObject* launcher, const Vec3& model_point) {
  const Vec3 turned = vec_rotate(model_point, launcher->placement);
  return vec_add(launcher->position, Vec3{turned.x >> kModelShift, turned.y >> kModelShift, turned.z >> kModelShift});
}

// Both points go through the same transform, so the object faces along the line from mount to aim
// as the launcher is currently turned.
void object_mount_place(const SpaceObject* launcher, SpaceObject* object, const Vec3& mount, const Vec3& aim) {
  object_place_facing(object, object_mount_point(launcher, mount), object_mount_point(launcher, aim));
  matrix_orthonormalize(&object->placement);
}

SpaceObject* object_launch(RegionRecord* region, int kind, int n, SpaceObject* target, DynamicObject* launcher,
                           int object_type, const char* name) {
  DynamicObject* made = nullptr;
  switch (kind) {
    case kLaunchGunfire: return gunfire(region, n, target, launcher);
    case kLaunchTurretShot:
    case kLaunchTurretAimed: return turret_shot(region, kind, n, target, launcher);
    case kLaunchMissile: made = missile(region, n, target, launcher, object_type); break;
    case kLaunchFighter:
    case kLaunchFormation: made = fighter(region, kind, n, target, launcher); break;
    case kLaunchEscapePod: made = escape_pod(region, n, launcher); break;
    case kLaunchNamedAhead:
    case kLaunchNamedBehind: made = named_object(region, kind, launcher, name); break;
    case kLaunchCargo:
    case kLaunchCargoLoaded: made = cargo_pod(region, kind, n, launcher); break;
    default: return nullptr;
  }
  if (!made) return nullptr;
  object_cloak_disturb(launcher);
  // The random roll is about x, the forward axis, so the heading still agrees with the velocity
  // the helper has set.
  if (made->object_class->turn_step[0] != 0) matrix_rotate_x(&made->placement, crt_rand());
  g_radar_count = -1;
  return made;
}
