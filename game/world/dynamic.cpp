// The initialisers of the object records, the release of what a DynamicObject owns, and the
// exchange of two objects' DynamicObject parts.
#include "world/dynamic.h"

#include <new>
#include <utility>

#include "ai/ai.h"
#include "gfx/gfx_links.h"
#include "i32/console.h"
#include "shell/language.h"
#include "shell/out_of_memory.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/fatal.h"
#include "world/groups.h"
#include "world/objects.h"

namespace {

// Builds object records in layers and takes them apart again. dynamic_init runs projectile_init,
// which runs space_object_init, then sets the dynamic fields and fills the weapon arrays from the
// class record and the class definition. The arrays belong to the object and go in dynamic_free;
// class records, models and other objects are only pointed to. Bad class data or a failed
// allocation ends the program, so callers get no error to handle. dynamic_swap exchanges two
// finished objects while their places in lists and craft slots stay put.
constexpr const char* kModule = "dynamic";
constexpr int32_t kThinkMs = 5000;
constexpr int32_t kAiTimerStart = 2250;
constexpr int32_t kBlastSizeStart = 0x1ffff;
constexpr int16_t kFullCondition = 100;

// Arrays of the initialisers; a failed allocation ends the program.
template <class T>
T* dyn_allocate(int n, int line) {
  // The trailing parentheses zero the elements, so new entries start at 0 or null. Callers pass
  // counts above 0 only; a negative one would turn into a huge size.
  T* p = new (std::nothrow) T[static_cast<size_t>(n)]();
  if (!p) out_of_memory(kModule, line);
  return p;
}

// Takes the pointer by reference and nulls it, so a second release does nothing. The memory must
// come from new[], which also binds whoever fills script_text or cargo.
template <class T>
void release(T*& p) {
  delete[] p;
  p = nullptr;
}

// Valid types run from 0 to g_class_record_count - 1. The record is shared by every object of the
// class, so a write through the pointer reaches them all.
ClassRecord* class_record_of(int object_type) {
  if (!g_class_records || object_type < 0 || object_type >= g_class_record_count)
    world_fatalf(1, "No class record for object type %d\n", object_type);
  return &g_class_records[object_type];
}

// Gives an empty string for a missing model or name, so that log and error lines can print it.
const char* dyn_model_name(const SpaceObject* o) { return o->model && o->model->name ? o->model->name : ""; }

// Element k of a {count, class} pair.
const ClassValue* pair_at(const ClassValue* list, int i, int k) { return class_struct_at(class_list_at(list, i), k); }

// Ends the program, so the loops that follow a count check can rely on the list being long enough.
[[noreturn]] void class_list_error(const char* text, const SpaceObject* o) {
  world_fatalf(1, "%s %s\n", text, dyn_model_name(o));
}

void log_allocation(const char* what, const SpaceObject* o) {
  if (FILE* log = gfx_debug_log(4)) i_fprintf(log, "allocate %s for %s\n", what, dyn_model_name(o));
}

// The tube count comes from the class record, the magazines from a definition variable that lists
// {count, class} pairs. A class without the variable keeps its tubes but has no magazines.
void init_tubes(DynamicObject* o, const ClassRecord* cls) {
  if (cls->tube_count <= 0) return;
  log_allocation("missile tubes", o);
  o->tubes = dyn_allocate<TubeEntry>(cls->tube_count, __LINE__);
  const ClassVariable* var = class_find_variable(o->class_def, kClassVarMagazine);
  if (!var) return;
  // Added once however many magazines there are. The proximity list is allocated later from this
  // length, so the additions must come before that.
  o->proximity_length += kProximityPerWeapon;
  const ClassValue* list = var->value;
  o->magazine_count = list->count;
  if (list->count > 0) o->magazines = dyn_allocate<MagazineEntry>(list->count, __LINE__);
  int sum = 0;
  for (int i = 0; i < list->count; ++i) {
    MagazineEntry& m = o->magazines[i];
    m.missiles_left = pair_at(list, i, 0)->data.short_value;
    m.missile_type = class_ref_object_type(pair_at(list, i, 1), o->class_def, kClassVarMagazine);
    sum += m.missiles_left;
  }
  // Half the missiles of all magazines, rounded down: magazines of 6 and 5 make 11 and give 5.
  o->missile_total = static_cast<int16_t>(sum / 2);
}

void init_bays(DynamicObject* o, const ClassRecord* cls) {
  if (cls->bay_count <= 0) return;
  o->bay_occupancy = dyn_allocate<int16_t>(cls->bay_count, __LINE__);
  // The allocation leaves zeros, so the -1 has to be written into each bay.
  for (int i = 0; i < cls->bay_count; ++i) o->bay_occupancy[i] = -1;
  const ClassVariable* var = class_find_variable(o->class_def, kClassVarFighters);
  if (!var) return;
  o->proximity_length += kProximityPerWeapon;
  log_allocation("fighters", o);
  const ClassValue* list = var->value;
  int total = 0;
  // Adds up the group sizes first, because all fighters share one array.
  for (int i = 0; i < list->count; ++i) total += pair_at(list, i, 0)->data.short_value;
  o->fighter_total = static_cast<int16_t>(total);
  if (total <= 0) return;
  o->fighters = dyn_allocate<FighterEntry>(total, __LINE__);
  // Filled element by element, never past the total (a negative count cannot overrun it).
  int n = 0;
  for (int i = 0; i < list->count; ++i) {
    const int count = pair_at(list, i, 0)->data.short_value;
    const int16_t type = class_ref_object_type(pair_at(list, i, 1), o->class_def, kClassVarFighters);
    // k counts within a group while n runs on through the array: groups of 4 and 2 fill entries
    // 0-3 with the first type and 4-5 with the second.
    for (int k = 0; k < count && n < total; ++k, ++n) o->fighters[n].fighter_type = type;
  }
}

// Takes the class record writable, unlike the other initialisers, because it may clear the turret
// count for the whole class.
void init_turrets(DynamicObject* o, ClassRecord* cls) {
  if (cls->turret_count <= 0) return;
  const ClassVariable* var = class_find_variable(o->class_def, kClassVarTurrets);
  if (!var) {
    // Later code bounds the turret entries by this count, so the class loses its turrets.
    cls->turret_count = 0;
    return;
  }
  const ClassValue* list = var->value;
  // The loop below takes its bound from the class record but indexes the definition's list, so the
  // two counts must agree.
  if (list->count != cls->turret_count) class_list_error(translate("DYNAMIC_CLASS_ERR1"), o);
  log_allocation("turrets", o);
  o->turrets = dyn_allocate<TurretEntry>(cls->turret_count, __LINE__);
  for (int i = 0; i < cls->turret_count; ++i) {
    TurretEntry& t = o->turrets[i];
    const MountEntry& mount = cls->turrets[i];
    // The turret starts out facing from its mount towards the mount's aim point.
    matrix_from_direction(&t.orientation, vec_sub(mount.aim, mount.position));
    t.projectile_type = class_ref_object_type(class_list_at(list, i), o->class_def, kClassVarTurrets);
    // Counted for each turret, whereas guns, magazines and fighters add their share once.
    o->proximity_length += kProximityPerWeapon;
  }
}

void init_guns(DynamicObject* o, const ClassRecord* cls) {
  if (cls->gun_count <= 0) return;
  const ClassVariable* var = class_find_variable(o->class_def, kClassVarGuns);
  if (!var) return;
  o->proximity_length += kProximityPerWeapon;
  const ClassValue* list = var->value;
  // As with turrets, the list is read up to the class record's count and must match it.
  if (list->count != cls->gun_count) class_list_error(translate("DYNAMIC_CLASS_ERR2"), o);
  o->gun_types = dyn_allocate<int16_t>(cls->gun_count, __LINE__);
  for (int i = 0; i < cls->gun_count; ++i)
    o->gun_types[i] = class_ref_object_type(class_list_at(list, i), o->class_def, kClassVarGuns);
}

}  // namespace

// Turns a class reference from a definition into an object type. A missing value, a wrong tag or
// an empty reference ends the program; def and var_id serve only to name the culprit in that
// message.
int16_t class_ref_object_type(const ClassValue* v, const ClassDefinition* def, int var_id) {
  if (!v || v->tag != kClassValueClass || !v->data.class_ref)
    world_fatalf(1, "%s: variable %d names something that is not a class\n", def ? def->name : "", var_id);
  return v->data.class_ref->concrete_index;
}

void space_object_init(SpaceObject* o, RegionRecord* region, int object_type, Mesh* model, int race, int caste) {
  // Only clears the link and takes the object off no list, so a listed object must be unlinked
  // before it is initialised or the rest of its list is lost.
  o->next = nullptr;
  o->flags = 0;
  o->region = region;
  o->race = static_cast<uint8_t>(race);
  o->caste = static_cast<uint8_t>(caste);
  o->derelict = 0;
  o->model = model;
  o->flags |= kObjectFlagBase;
  // The model's radius is divided by 32: 3200 becomes 100. Without a model the radius is 0, and
  // range checks then measure to the object's centre.
  o->radius = model ? model->radius >> 5 : 0;
  o->placement = Matrix34{};
  o->object_type = static_cast<uint16_t>(object_type);
  o->state = kObjectAlive;
  o->structure = kStructureIntact;
  o->surface_object = nullptr;
}

void projectile_init(Projectile* o, RegionRecord* region, int object_type, DynamicObject* owner) {
  // Comes first so that a bad type ends the program before it is used as an index into
  // g_class_names.
  ClassRecord* cls = class_record_of(object_type);
  const char* model_file = g_class_names[object_type].model_file;
  Mesh* model = model_file && model_file[0] ? group_find(model_file) : nullptr;
  // Without an owner the race would be the region's default race, which the region records
  // do not keep: race 0.
  space_object_init(o, region, object_type, model, owner ? owner->race : 0, owner ? owner->caste : 0);
  o->flags |= kObjectFlagProjectile;
  o->owner = owner;
  o->class_record = cls;
  o->launch_speed = cls->launch_speed;
  o->life_ms = cls->lifetime_ms;
  o->damage = cls->damage;
  // A projectile takes on its owner's speed: 900 from the class and 150 from the owner make 1050.
  o->speed = owner ? wrap_add32(cls->projectile_speed, owner->speed) : cls->projectile_speed;
  // The owner is entered as already touched, together with the immunity time; without an owner
  // this is null.
  o->touched = owner;
  o->immunity_ms = kOwnerImmunityMs;
  o->velocity = Vec3{};
  o->spin_axis = Vec3{};
  o->spin_rate = 0;
  o->ground_motion = 0;
  o->anim_frame = 0;
  // Both earlier positions start at the present one, so no movement shows before the first frame.
  // Code that places the object afterwards has to set them as well.
  o->frame_start_position = o->position;
  o->previous_position = o->position;
}

// Resets the whole record and returns it. Only one of the player's own craft has its old arrays
// released first; for any other record the owned pointers are overwritten, so it must be new or
// already freed.
DynamicObject* dynamic_init(DynamicObject* o, RegionRecord* region, int object_type, DynamicObject* owner) {
  // An own craft is initialised again at every launch and load: what it held goes first.
  if (craft_index_of(o) >= 0) dynamic_free(o);

  // 1
  o->surface_object = nullptr;
  // Both list heads are nulled without deleting nodes. The attackers must be empty before the
  // owner's are copied in further down.
  o->hit_faces = nullptr;
  o->attackers = nullptr;
  o->route_state = 0;
  o->route_hop = 0;
  o->anim_frame = 0;
  // 2
  o->class_def = class_by_type(object_type);
  ClassRecord* cls = class_record_of(object_type);
  o->object_class = cls;
  // 3
  projectile_init(o, region, object_type, owner);
  o->home_region = region;
  // projectile_init marked the object as a projectile; that mark goes, and the dynamic one takes
  // its place.
  o->flags &= ~kObjectFlagProjectile;
  o->flags |= kObjectFlagDynamic;
  // 4
  if (owner) {
    o->height_offset_on = owner->height_offset_on;
    o->height_offset = owner->height_offset;
  }
  // 5
  o->saved_535 = -1;
  o->radar_contact = -1;
  o->maneuver = kManeuverFollow;
  o->maneuver_counter = 0;
  if (FILE* log = gfx_debug_log(4)) i_fprintf(log, "Init dynamic:%s(%s)\n", dyn_model_name(o), o->class_def->name);
  // 6
  o->anomaly = nullptr;
  // Both slots use -1 for none, as 0 is a valid roster slot. The craft slot is lost at every
  // initialisation and must be assigned again afterwards.
  o->roster_slot = -1;
  o->craft_slot = -1;
  o->order = kOrderStrike;
  o->action = kActionPursue;
  o->jink_steps = 0;
  o->jink_timer = 0;
  o->condition_freeze_ms = 0;
  o->target = nullptr;
  o->leader = nullptr;
  o->former_leader = nullptr;
  o->goal = nullptr;
  o->ai_reference = nullptr;
  o->nav_object = nullptr;
  o->speed_match = nullptr;
  o->lock_target = nullptr;
  o->cloak_command = 0;
  o->recharge_rest = o->jump_rest = o->scan_rest = o->tumble_rest = 0;
  o->brake_rest[0] = o->brake_rest[1] = o->brake_rest[2] = 0;
  o->landing_brake_rest[0] = o->landing_brake_rest[1] = o->landing_brake_rest[2] = 0;
  o->nose_follow_ms = 0;
  o->travel_rest[0] = o->travel_rest[1] = o->travel_rest[2] = 0;
  o->pulse_ms = 0;
  o->hyperspace_ms = 0;
  o->tow = nullptr;
  o->towed_by = nullptr;
  o->tow_next = nullptr;
  o->ai_counter_260 = 0;
  o->ai_counter_262 = 0;
  o->cargo_count = 0;
  o->cargo = nullptr;
  o->think_ms = kThinkMs;
  o->out_of_play_ms = 0;
  o->steer_distance = 0;
  o->ai_timer_280 = 0;
  o->ai_timer_276 = kAiTimerStart;
  o->maneuver_point = Vec3{};
  o->maneuver_value = 0;
  for (int16_t& s : o->maneuver_state) s = 0;
  for (char*& t : o->script_text) t = nullptr;
  o->script_start_order = nullptr;
  o->script_handlers = nullptr;
  o->script_field_406 = nullptr;
  o->script_length = 0;
  o->alliance_override = -1;
  o->hull = kFullCondition;
  o->lowest_condition = kFullCondition;
  o->hostile_hits = 0;
  o->shield_glow = 0;
  // The starting length, to which the weapon initialisers add. A class with magazines, three
  // turrets and guns adds kProximityPerWeapon five times: once, three times and once.
  o->proximity_length = kProximityBase;
  o->formation_offset = Vec3{};
  o->ai_aim_point = Vec3{};
  o->ai_target_point = Vec3{};
  o->nav_region = nullptr;
  o->scan_progress = kScanComplete;
  o->mission_id = 0;
  o->dynamic_id = 0;
  o->owner_mission_id = 0;
  // 7
  if (owner) {
    o->owner_mission_id = owner->mission_id;
    // The new object takes over its owner's enemies, so a launched fighter is hostile from the
    // start to whoever attacked its carrier.
    for (AttackerNode* n = owner->attackers; n; n = n->next) object_mark_hostile(o, n->object);
  }
  // 8
  o->cloak_level = 0;
  o->blast_timer = 0;
  o->blast_size = kBlastSizeStart;
  o->radar_display = 0;
  // 9-12: the arrays stay null unless the class and its definition ask for them.
  o->tubes = nullptr;
  o->magazines = nullptr;
  o->magazine_count = 0;
  o->missile_total = 0;
  o->bay_occupancy = nullptr;
  o->fighters = nullptr;
  o->fighter_total = 0;
  o->turrets = nullptr;
  o->gun_types = nullptr;
  // These four read class_def and object_class, and they extend proximity_length, so they stand
  // after the class lookup and before the proximity list is allocated.
  init_tubes(o, cls);
  init_bays(o, cls);
  init_turrets(o, cls);
  init_guns(o, cls);
  // 13
  if (o->proximity_length > kProximityMax) o->proximity_length = kProximityMax;
  // Allocated after the length has been capped, and every entry starts null.
  o->proximity = o->proximity_length > 0 ? dyn_allocate<DynamicObject*>(o->proximity_length, __LINE__) : nullptr;
  // 14
  o->pods_left = static_cast<uint8_t>(cls->pod_count);
  o->shield = o->shield_max = cls->shield;
  o->armour = o->armour_max = cls->armour;
  // Starts at a full interval rather than at 0.
  o->gun_timer = cls->gun_interval_ms;
  o->jump_timer = 0;
  o->landed = 0;
  o->patrol_region_count = o->patrol_region_index = 0;
  o->patrol_route_count = o->patrol_route_index = 0;
  o->patrol_regions = nullptr;
  o->patrol_route = nullptr;
  o->patrol_timer = 0;
  o->disabled = 0;
  o->halt_switch = 0;
  o->weapon_hold = 0;
  o->fighter_hold = 0;
  o->distress = 0;
  o->sleep = o->ignore = o->slave = 0;
  o->script_events = 0;
  o->invulnerable = 0;
  o->hostility = 0;
  // Objects of class types 15 and 26 accept orders.
  o->accepts_orders = (cls->type == 15 || cls->type == kClassTypeBase) ? 1 : 0;
  o->integrity_drive = o->integrity_530 = o->integrity_531 = o->integrity_532 = kFullCondition;
  o->cloak_flags = 0;
  o->route_destination = -1;
  o->home_base = nullptr;
  // With a stay of 0 object_dock_with makes the object vanish when it docks; any other value keeps
  // it as docked.
  o->dock_stay_ms = 0;
  o->order_param = 0;
  // Keeps the collidable bit as it stood before and clears all the others.
  o->object_flags &= kObjectCollidable;
  o->waypoint_value = 0;
  o->last_waypoint_id = -1;
  o->last_trail = nullptr;
  return o;
}

// Releases what the object owns and leaves the record itself, its target, leader and tow links
// alone. Every pointer is nulled, so a second call is harmless.
void dynamic_free(DynamicObject* o) {
  for (char*& t : o->script_text) release(t);
  // Nulled but not deleted: of the script fields only the texts are released here.
  o->script_start_order = o->script_handlers = o->script_field_406 = nullptr;
  o->script_length = 0;
  release(o->fighters);
  // Counts go to 0 with their arrays, so a loop bounded by the count does not enter freed memory.
  o->fighter_total = 0;
  release(o->magazines);
  o->magazine_count = 0;
  // Tubes, turrets, bays and guns are counted in the class record, which keeps its numbers. Code
  // that reads these arrays has to test the pointer.
  release(o->tubes);
  release(o->turrets);
  release(o->cargo);
  o->cargo_count = 0;
  release(o->proximity);
  o->proximity_length = 0;
  release(o->patrol_regions);
  o->patrol_region_count = 0;
  release(o->patrol_route);
  o->patrol_route_count = 0;
  release(o->bay_occupancy);
  release(o->gun_types);
  while (HitFace* face = o->hit_faces) {
    // The head moves on before the node is deleted, since the link is read from that node.
    o->hit_faces = static_cast<HitFace*>(face->next);
    delete face;
  }
  // Deletes the list nodes only; the attacking objects themselves are not touched.
  while (AttackerNode* node = o->attackers) {
    o->attackers = node->next;
    delete node;
  }
}

// Exchanges the contents of two objects but not their identity. Afterwards a pointer to a finds
// what b held, so outside references follow the record and not the contents. Only the
// DynamicObject part moves; anything a derived record adds stays where it was.
void dynamic_swap(DynamicObject* a, DynamicObject* b) {
  RenderItem* const link_a = a->next;
  RenderItem* const link_b = b->next;
  const int16_t slot_a = a->craft_slot;
  const int16_t slot_b = b->craft_slot;
  std::swap(*a, *b);
  // The links go back to their own records, or the lists that run through a and b would be
  // rearranged. The slots go back for the same reason: a record in slot 3 is still in slot 3 with
  // its new contents.
  a->next = link_a;
  b->next = link_b;
  a->craft_slot = slot_a;
  b->craft_slot = slot_b;
}
