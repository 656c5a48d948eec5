/*
 * Builds a small table of hand-made ship classes in memory and checks how objects are initialised
 * from it, swapped, freed and classified. The fixture fills class records, names and a class
 * database, points the global tables at them, and takes everything down again after each test.
 * Most tests then initialise an object of one fixture class and compare its fields and arrays with
 * the lists given to that class. Fatal data errors arrive as exceptions through the exit hook, so
 * their code and message can be checked too. The predicate tests at the end need no tables and set
 * the fields they depend on by hand.
 */
#include "world/dynamic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/language.h"
#include "world/alliance.h"
#include "world/classdb.h"
#include "world/craft.h"
#include "world/groups.h"
#include "world/objects.h"
#include "world/world.h"
#include "world_test_util.h"

namespace {

// Object types of the fixture classes, each its class record's index.
enum : int {
  // Starting at 1 leaves index 0 for a blank class. kTypes therefore counts that blank as well,
  // which makes it both the table size and the first object type outside the table.
  kUnarmed = 1,
  kShot,           // a gun's projectile
  kGunner,         // 2 guns with a gun list
  kGunsNoList,     // 2 guns, no gun list
  kTubes,          // a tube, magazines of 3 and 2 missiles
  kCarrier,        // 2 bays, fighters 2 x kUnarmed and 1 x kGunner; a base
  kTurrets,        // 3 turrets with a turret list
  kTurretsNoList,  // 2 turrets, no turret list
  kHeavy,          // every weapon system, 8 turrets
  kBadTurrets,     // 2 turrets, a list of 1
  kBadGuns,        // 2 guns, a list of 3
  kBadReference,   // a tube whose magazine names a number where its class belongs
  kFewerFighters,  // a bay, fighters 2 x kUnarmed and -1 x kGunner: 1 in all
  kTypes
};

// Owns the storage behind the global class tables. The globals hold raw pointers into records_ and
// names_, so neither vector may be resized once SetUp has run. Changing a field of a record in
// place is fine, and the code under test does so too.
class Dynamic : public ::testing::Test {
 protected:
  // The order matters: records_ must have its full size before mounts() writes into it, and
  // db.defs before ref() takes addresses of its elements. The database is handed over only when
  // all variables are in it.
  void SetUp() override {
    language_clear();  // messages are checked with their tokens untranslated
    // A fatal error would otherwise end the test program. With the hook it unwinds to
    // world_exit_of, which gives the test the exit code and the message.
    world_set_exit_hook(throw_world_exit);
    // Value-initialised records are all zero, so a class has only the mounts and numbers that are
    // set explicitly below.
    records_.assign(kTypes, ClassRecord{});
    names_.assign(kTypes, ClassName{const_cast<char*>(""), const_cast<char*>(""), 0});
    // Turret i sits at (10 i, 0, 0) and aims along x.
    for (int i = 0; i < 8; ++i) mounts_[i] = MountEntry{{10 * i, 0, 0}, {10 * i + 100000, 0, 0}};

    ClassDatabase db;
    db.defs.assign(kTypes, ClassDefinition{});
    // The id and the concrete index equal the table index, so a class has one number for its
    // definition, its record and its name. The generated names, such as CLASS6 for kCarrier, are
    // checked by later tests.
    for (int t = 0; t < kTypes; ++t) {
      db.defs[t].name = db.text("CLASS" + std::to_string(t));
      db.defs[t].id = static_cast<int16_t>(t);
      db.defs[t].concrete_index = static_cast<int16_t>(t);
    }
    db.defs[0].concrete_index = 0;
    // Makes a list of n references to kShot, one per gun or turret. Passing an n that differs from
    // the mount count is how the mismatching classes are made.
    auto shots = [&](int n) {
      std::vector<ClassValue*> v;
      for (int i = 0; i < n; ++i) v.push_back(ref(db, kShot));
      return list(db, v);
    };
    // The numbers after the type are turrets, guns, tubes, bays and pods, in that order.
    mounts(kGunner, 0, 2, 0, 0, 0);
    db.add_variable(&db.defs[kGunner], kClassVarGuns, shots(2));
    mounts(kGunsNoList, 0, 2, 0, 0, 0);
    mounts(kTubes, 0, 0, 1, 0, 0);
    // Two magazines for a single tube: the length of the magazine list is independent of the
    // number of tubes.
    db.add_variable(&db.defs[kTubes], kClassVarMagazine, list(db, {pair(db, 3, kShot), pair(db, 2, kShot)}));
    mounts(kCarrier, 0, 0, 0, 2, 2);
    db.add_variable(&db.defs[kCarrier], kClassVarFighters, list(db, {pair(db, 2, kUnarmed), pair(db, 1, kGunner)}));
    mounts(kTurrets, 3, 0, 0, 0, 0);
    db.add_variable(&db.defs[kTurrets], kClassVarTurrets, shots(3));
    mounts(kTurretsNoList, 2, 0, 0, 0, 0);
    // The only class with guns, turrets, a tube and a bay together. It drives the proximity length
    // past its cap and gives the release tests every kind of class-driven array to free.
    mounts(kHeavy, 8, 2, 1, 1, 0);
    db.add_variable(&db.defs[kHeavy], kClassVarGuns, shots(2));
    db.add_variable(&db.defs[kHeavy], kClassVarTurrets, shots(8));
    db.add_variable(&db.defs[kHeavy], kClassVarMagazine, list(db, {pair(db, 4, kShot)}));
    db.add_variable(&db.defs[kHeavy], kClassVarFighters, list(db, {pair(db, 1, kUnarmed)}));
    mounts(kBadTurrets, 2, 0, 0, 0, 0);
    db.add_variable(&db.defs[kBadTurrets], kClassVarTurrets, shots(1));
    mounts(kBadGuns, 0, 2, 0, 0, 0);
    db.add_variable(&db.defs[kBadGuns], kClassVarGuns, shots(3));
    mounts(kBadReference, 0, 0, 1, 0, 0);
    // The same number node serves as both elements of the pair, so the second one, where a class
    // reference belongs, has the tag of a short.
    ClassValue* number = db.value(kClassValueShort);
    db.add_variable(&db.defs[kBadReference], kClassVarMagazine,
                    list(db, {list(db, {number, number}, kClassValueStruct)}));
    mounts(kFewerFighters, 0, 0, 0, 1, 0);
    db.add_variable(&db.defs[kFewerFighters], kClassVarFighters,
                    list(db, {pair(db, 2, kUnarmed), pair(db, -1, kGunner)}));
    // The database is moved from here, so nothing may be added to db after this line.
    class_database_install(std::move(db));

    // The values set from here on are the ones the field tests expect to find copied into an
    // object, such as shield 300 or launch speed 5.
    ClassRecord& shot = records_[kShot];
    shot.damage = 40;
    shot.lifetime_ms = 2000;
    shot.launch_speed = 5;
    shot.projectile_speed = 2400000;
    ClassRecord& carrier = records_[kCarrier];
    carrier.type = kClassTypeBase;
    carrier.shield = 300;
    carrier.armour = 400;
    carrier.gun_interval_ms = 250;
    carrier.pod_count = 2;
    records_[kBadTurrets].type = 15;
    // These two classes need model names because the mismatch messages identify a class by its
    // model file.
    names_[kBadTurrets].model_file = const_cast<char*>("BADT.3DC");
    names_[kBadGuns].model_file = const_cast<char*>("BADG.3DC");
    add_model("BADT.3DC", 640);
    add_model("BADG.3DC", 0);
    // The globals only borrow this storage. TearDown sets them back to null before the vectors are
    // destroyed.
    g_class_records = records_.data();
    g_class_names = names_.data();
    g_class_record_count = kTypes;
  }

  // Objects go first, while the class records they point to still exist, then the craft records,
  // the class tables and the models. The exit hook stays in place until the end, so a fatal error
  // during the cleanup would still throw.
  void TearDown() override {
    for (DynamicObject* o : heap_) {
      // dynamic_free releases what the object holds and delete the object itself, so both are
      // needed, in this order.
      dynamic_free(o);
      delete o;
    }
    craft_records_free();
    // g_craft is global and outlives the fixture. Without the reset the next test would start with
    // the slots, ids and ranges set by this one.
    for (CraftRecord& c : g_craft) c = CraftRecord();
    g_class_records = nullptr;
    g_class_names = nullptr;
    g_class_record_count = 0;
    class_list_free();
    // The flags are cleared first so that no group counts as in use when the loop below flushes
    // them one by one until none is left. The cast is needed because ~ works on an int.
    for (Mesh* g = g_groups; g; g = g->next) g->flags &= static_cast<uint16_t>(~(kGroupInUse | kGroupKept));
    while (group_flush_one()) {
    }
    world_set_exit_hook(nullptr);
  }

  // The reference holds the address of an element of db.defs, so that container must not grow
  // after the first call.
  static ClassValue* ref(ClassDatabase& db, int type) {
    ClassValue* v = db.value(kClassValueClass);
    v->data.class_ref = &db.defs[static_cast<size_t>(type)];
    return v;
  }
  // The tag separates a real list from a struct, which has the same layout of a count and an
  // element array. pair() uses the struct tag.
  static ClassValue* list(ClassDatabase& db, const std::vector<ClassValue*>& elements, int16_t tag = kClassValueList) {
    ClassValue* v = db.value(tag);
    v->count = static_cast<int16_t>(elements.size());
    v->data.elements = db.value_array(v->count);
    for (size_t i = 0; i < elements.size(); ++i) v->data.elements[i] = elements[i];
    return v;
  }
  // A {count, class} element of a magazine or fighter list.
  static ClassValue* pair(ClassDatabase& db, int count, int type) {
    ClassValue* n = db.value(kClassValueShort);
    n->data.short_value = static_cast<int16_t>(count);
    return list(db, {n, ref(db, type)}, kClassValueStruct);
  }
  // Sets all five kinds of mount at once, so a second call for the same type replaces the first. A
  // count of 0 comes with a null pointer. All kinds share the array mounts_, so no count may
  // exceed its 8 entries.
  void mounts(int type, int turrets, int guns, int tubes, int bays, int pods) {
    ClassRecord& r = records_[static_cast<size_t>(type)];
    r.turret_count = static_cast<int16_t>(turrets);
    r.turrets = turrets ? mounts_ : nullptr;
    r.gun_count = static_cast<int16_t>(guns);
    r.guns = guns ? mounts_ : nullptr;
    r.tube_count = static_cast<int16_t>(tubes);
    r.tubes = tubes ? mounts_ : nullptr;
    r.bay_count = static_cast<int16_t>(bays);
    r.bays = bays ? mounts_ : nullptr;
    r.pod_count = static_cast<int16_t>(pods);
    r.pods = pods ? mounts_ : nullptr;
  }
  // Registers an otherwise empty model under a name, so that a class with this model file finds
  // it. The radius is in model units, not world units.
  static void add_model(const char* name, int radius) {
    Mesh* m = mesh_new();
    mesh_set_name(m, name);
    m->radius = radius;
    group_register(m);
  }
  // A heap object released by the fixture.
  DynamicObject* heap_object() {
    // The vector owns the object from the start, so it is released even when initialising it
    // throws. Growing the vector moves only the pointers, and those handed out earlier stay valid.
    heap_.push_back(new DynamicObject);
    return heap_.back();
  }
  DynamicObject* make(int type, DynamicObject* owner = nullptr) {
    return dynamic_init(heap_object(), &region_, type, owner);
  }

  std::vector<ClassRecord> records_;
  std::vector<ClassName> names_;
  MountEntry mounts_[8];
  // Starts zeroed for each test, because the framework makes a new fixture object every time.
  // Tests may change its fields freely.
  RegionRecord region_{};
  std::vector<DynamicObject*> heap_;
};

// Each row names one class and the arrays it must get. An array that the class doesn't call for
// must be null, not merely empty.
TEST_F(Dynamic, ArraysAndProximityLengthFollowTheClass) {
  struct Row {
    const char* what;
    int type;
    int proximity;
    bool tubes;
    int magazines, missiles;
    bool bays;
    int fighters;
    bool turrets, gun_types;
  };
  // The proximity length starts at 6 and gains 2 for guns with a list, 2 for tubes, 2 for fighters
  // and 2 per turret with a list, up to 24. Three turrets give 6 + 6 = 12. kHeavy would reach 6 +
  // 2 + 2 + 2 + 16 = 28 and is cut to 24.
  const Row rows[] = {
      {"unarmed", kUnarmed, 6, false, 0, 0, false, 0, false, false},
      {"guns with a list", kGunner, 8, false, 0, 0, false, 0, false, true},
      {"guns without a list: no array, no bonus", kGunsNoList, 6, false, 0, 0, false, 0, false, false},
      {"3 + 2 missiles: half the sum, rounded down", kTubes, 8, true, 2, 2, false, 0, false, false},
      {"fighter list", kCarrier, 8, false, 0, 0, true, 3, false, false},
      {"2 per turret", kTurrets, 12, false, 0, 0, false, 0, true, false},
      {"turrets without a list", kTurretsNoList, 6, false, 0, 0, false, 0, false, false},
      {"6 + 2 + 2 + 2 + 16, capped", kHeavy, 24, true, 1, 2, true, 1, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const DynamicObject* o = make(r.type);
    EXPECT_EQ(o->proximity_length, r.proximity);
    ASSERT_NE(o->proximity, nullptr);
    // The address sanitizer would also catch an array shorter than the reported length here, as
    // every slot is read.
    for (int i = 0; i < r.proximity; ++i) EXPECT_EQ(o->proximity[i], nullptr);
    EXPECT_EQ(o->tubes != nullptr, r.tubes);
    EXPECT_EQ(o->magazine_count, r.magazines);
    EXPECT_EQ(o->magazines != nullptr, r.magazines > 0);
    EXPECT_EQ(o->missile_total, r.missiles);
    EXPECT_EQ(o->bay_occupancy != nullptr, r.bays);
    EXPECT_EQ(o->fighter_total, r.fighters);
    EXPECT_EQ(o->fighters != nullptr, r.fighters > 0);
    EXPECT_EQ(o->turrets != nullptr, r.turrets);
    EXPECT_EQ(o->gun_types != nullptr, r.gun_types);
  }
  // SetUp gave this class 2 turrets. Initialising an object writes to the shared class record, so
  // each later object of the class has none either.
  EXPECT_EQ(records_[kTurretsNoList].turret_count, 0) << "the class loses its turrets for good";
}

TEST_F(Dynamic, EntriesAreFilledFromTheLists) {
  const DynamicObject* carrier = make(kCarrier);
  EXPECT_EQ(carrier->bay_occupancy[0], -1);
  EXPECT_EQ(carrier->bay_occupancy[1], -1);
  // The list of 2 x kUnarmed and 1 x kGunner expands in list order to one entry per fighter.
  const int16_t want[] = {kUnarmed, kUnarmed, kGunner};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(carrier->fighters[i].fighter_type, want[i]);
    EXPECT_EQ(carrier->fighters[i].state, kFighterInBay);
    EXPECT_EQ(carrier->fighters[i].launched, nullptr);
  }
  const DynamicObject* tubes = make(kTubes);
  // The magazines keep their full loads of 3 and 2, although missile_total is only 2, half of
  // their sum.
  EXPECT_EQ(tubes->magazines[0].missiles_left, 3);
  EXPECT_EQ(tubes->magazines[1].missiles_left, 2);
  EXPECT_EQ(tubes->magazines[1].missile_type, kShot);
  EXPECT_EQ(tubes->tubes[0].reload_ms, 0);
  const DynamicObject* turrets = make(kTurrets);
  // For turret i the aim is (10 i + 100000, 0, 0) - (10 i, 0, 0) = (100000, 0, 0), so all three
  // must face along x. The tolerance leaves room for rounding in the fixed-point normalisation.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(turrets->turrets[i].projectile_type, kShot);
    // Axis 0 along the aim (x), from the mount's aim point minus its position.
    EXPECT_NEAR(turrets->turrets[i].orientation.m[0][0], kFixedOne30, 1 << 16);
    EXPECT_EQ(turrets->turrets[i].orientation.m[1][0], 0);
  }
  const DynamicObject* gunner = make(kGunner);
  EXPECT_EQ(gunner->gun_types[0], kShot);
  EXPECT_EQ(gunner->gun_types[1], kShot);
}

// One list is too short (1 for 2 turrets) and the other too long (3 for 2 guns), so a mismatch in
// either direction is covered. Turrets and guns have their own message tokens.
TEST_F(Dynamic, AListThatDoesNotMatchItsMountsEndsTheProgram) {
  for (int type : {kBadTurrets, kBadGuns}) {
    // The object is taken from the fixture before the call because dynamic_init throws and returns
    // nothing. TearDown then frees whatever part of it was set up.
    DynamicObject* o = heap_object();
    const WorldExit e = world_exit_of([&] { dynamic_init(o, &region_, type, nullptr); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.message, type == kBadTurrets ? "DYNAMIC_CLASS_ERR1 BADT.3DC\n" : "DYNAMIC_CLASS_ERR2 BADG.3DC\n");
  }
}

// A class file can say anything: a count that takes back fighters never fills more entries
// than the total, and a number where a class belongs is a data error, not a pointer.
TEST_F(Dynamic, ListsThatMakeNoSenseAreHandledSafely) {
  // The total is 2 - 1 = 1, yet the first pair alone asks for two entries. Filling has to stop at
  // the total, or the second entry would land behind the array.
  const DynamicObject* o = make(kFewerFighters);
  EXPECT_EQ(o->fighter_total, 1);
  EXPECT_EQ(o->fighters[0].fighter_type, kUnarmed);

  DynamicObject* bad = heap_object();
  const WorldExit e = world_exit_of([&] { dynamic_init(bad, &region_, kBadReference, nullptr); });
  EXPECT_EQ(e.code, 1);
  // This error names the class by its definition name, here CLASS12, and the variable by number,
  // unlike the mount errors, which give the model file.
  EXPECT_EQ(e.message, "CLASS" + std::to_string(kBadReference) + ": variable 3 names something that is not a class\n");
}

TEST_F(Dynamic, FieldsStartAsTheTableSays) {
  DynamicObject* o = heap_object();
  // All eight low bits are set so that the check below can tell which of them survive
  // initialisation.
  o->object_flags = 0xff;
  // The position is set before the call because initialisation copies it into the frame start and
  // previous positions, which are checked below.
  o->position = Vec3{1, 2, 3};
  // Left from an earlier life of the record: the fields whose initial value is also the
  // constructor's must be written again.
  o->craft_slot = o->roster_slot = o->radar_contact = o->route_destination = 5;
  o->alliance_override = o->saved_535 = 5;
  o->last_waypoint_id = 5;
  dynamic_init(o, &region_, kCarrier, nullptr);
  EXPECT_EQ(o->flags, kObjectFlagBase | kObjectFlagDynamic);
  EXPECT_EQ(o->state, kObjectAlive);
  EXPECT_EQ(o->structure, kStructureIntact);
  EXPECT_EQ(o->region, &region_);
  EXPECT_EQ(o->home_region, &region_);
  EXPECT_EQ(o->object_class, &records_[kCarrier]);
  EXPECT_EQ(o->class_record, &records_[kCarrier]);
  EXPECT_STREQ(o->class_def->name, "CLASS6");
  EXPECT_EQ(o->object_flags, kObjectCollidable) << "bit 0 is kept";
  EXPECT_EQ(o->craft_slot, -1);
  EXPECT_EQ(o->roster_slot, -1);
  EXPECT_EQ(o->order, 1);
  EXPECT_EQ(o->action, 7);
  EXPECT_EQ(o->maneuver, 1);
  EXPECT_EQ(o->think_ms, 5000);
  EXPECT_EQ(o->ai_timer_276, 2250);
  EXPECT_EQ(o->radar_contact, -1);
  EXPECT_EQ(o->saved_535, -1);
  EXPECT_EQ(o->alliance_override, -1);
  EXPECT_EQ(o->route_destination, -1);
  EXPECT_EQ(o->last_waypoint_id, -1);
  EXPECT_EQ(o->scan_progress, 0x7fffffff);
  EXPECT_EQ(o->blast_size, 0x1ffff);
  EXPECT_EQ(o->hull, 100);
  EXPECT_EQ(o->lowest_condition, 100);
  EXPECT_EQ(o->integrity_drive, 100);
  EXPECT_EQ(o->integrity_532, 100);
  // Shield, armour, gun timer and pods come from the carrier's class record. The current value and
  // the maximum start equal.
  EXPECT_EQ(o->shield, 300);
  EXPECT_EQ(o->shield_max, 300);
  EXPECT_EQ(o->armour, 400);
  EXPECT_EQ(o->armour_max, 400);
  EXPECT_EQ(o->gun_timer, 250);
  EXPECT_EQ(o->pods_left, 2);
  EXPECT_EQ(o->accepts_orders, 1) << "class type 26";
  EXPECT_EQ(o->frame_start_position.z, 3);
  EXPECT_EQ(o->previous_position.y, 2);
  EXPECT_EQ(o->immunity_ms, 3000);
  EXPECT_EQ(make(kUnarmed)->accepts_orders, 0);
}

// The owner gets distinct values in each inherited field, so a field copied from the wrong place
// shows up.
TEST_F(Dynamic, AnOwnerPassesOnItsIdsHeightAttackersAndSpeed) {
  DynamicObject* owner = make(kGunner);
  DynamicObject* enemy = make(kUnarmed);
  object_mark_hostile(owner, enemy);
  owner->mission_id = 77;
  owner->height_offset_on = 1;
  owner->height_offset = 500;
  owner->speed = 1000;
  owner->race = 3;
  owner->caste = 4;
  DynamicObject* o = make(kShot, owner);
  EXPECT_EQ(o->owner, owner);
  EXPECT_EQ(o->touched, owner);
  EXPECT_EQ(o->owner_mission_id, 77);
  // The owner's id goes into a field of its own. The new object doesn't take over the mission id
  // itself.
  EXPECT_EQ(o->mission_id, 0);
  EXPECT_EQ(o->height_offset_on, 1);
  EXPECT_EQ(o->height_offset, 500);
  EXPECT_EQ(o->race, 3);
  EXPECT_EQ(o->caste, 4);
  EXPECT_EQ(o->speed, 2400000 + 1000);
  ASSERT_NE(o->attackers, nullptr);
  // The new object gets its own entry for the owner's enemy, and the enemy gets one for the new
  // object, at the head of its list.
  EXPECT_EQ(o->attackers->object, enemy);
  EXPECT_EQ(o->attackers->next, nullptr);
  EXPECT_EQ(enemy->attackers->object, o) << "the entries are mutual";
}

TEST_F(Dynamic, AProjectileWithoutOwner) {
  auto p = std::make_unique<Projectile>();
  p->position = Vec3{5, 6, 7};
  // Race and caste must still come out as 0 when the region holds a non-zero surface kind.
  region_.surface_kind = 7;
  projectile_init(p.get(), &region_, kShot, nullptr);
  EXPECT_EQ(p->flags, kObjectFlagBase | kObjectFlagProjectile);
  EXPECT_EQ(p->race, 0) << "the region keeps no default race";
  EXPECT_EQ(p->caste, 0);
  EXPECT_EQ(p->speed, 2400000) << "the class speed alone";
  EXPECT_EQ(p->launch_speed, 5);
  EXPECT_EQ(p->life_ms, 2000);
  EXPECT_EQ(p->damage, 40);
  EXPECT_EQ(p->owner, nullptr);
  EXPECT_EQ(p->immunity_ms, 3000);
  EXPECT_EQ(p->model, nullptr);
  EXPECT_EQ(p->radius, 0);
  EXPECT_EQ(p->previous_position.x, 5);
}

TEST_F(Dynamic, TheModelGivesRadiusAndName) {
  auto p = std::make_unique<Projectile>();
  // The turret list of this class doesn't match its mounts, which ends dynamic_init.
  // projectile_init gets through with the same class, so it can serve as the one with a model.
  projectile_init(p.get(), &region_, kBadTurrets, nullptr);
  ASSERT_NE(p->model, nullptr);
  EXPECT_STREQ(p->model->name, "BADT.3DC");
  // The conversion divides by 32: 640 / 32 = 20.
  EXPECT_EQ(p->radius, 20) << "640 model units are 20 world units";
}

TEST_F(Dynamic, AnObjectTypeOutsideTheTableEndsTheProgram) {
  auto p = std::make_unique<Projectile>();
  // With valid types from 0 to kTypes - 1, kTypes is the nearest value that must be refused.
  const WorldExit e = world_exit_of([&] { projectile_init(p.get(), &region_, kTypes, nullptr); });
  EXPECT_EQ(e.code, 1);
  EXPECT_EQ(e.message, "No class record for object type " + std::to_string(kTypes) + "\n");
}

// Run under the address sanitizer, these leak nothing: a craft record releases what its last
// flight held, and dynamic_free releases everything a heap object holds.
TEST_F(Dynamic, InitialisingACraftAgainReleasesWhatItHeld) {
  CraftRecord& craft = g_craft[3];
  // kHeavy comes first because it has arrays that kCarrier lacks. A turret array left over from
  // the first life would show as a non-null pointer after the second call.
  dynamic_init(&craft, &region_, kHeavy, nullptr);
  DynamicObject* enemy = make(kUnarmed);
  object_mark_hostile(&craft, enemy);
  craft.script_text[1] = new char[8]();
  dynamic_init(&craft, &region_, kCarrier, nullptr);
  EXPECT_EQ(craft.attackers, nullptr);
  EXPECT_EQ(craft.script_text[1], nullptr);
  EXPECT_EQ(craft.turrets, nullptr);
  EXPECT_EQ(craft.fighter_total, 3);
  // The third call makes the record give up the carrier's bays and fighters as well. TearDown
  // releases what this last one allocates.
  dynamic_init(&craft, &region_, kHeavy, nullptr);
}

TEST_F(Dynamic, FreeReleasesAndClearsEverything) {
  DynamicObject* o = make(kHeavy);
  DynamicObject* enemy = make(kUnarmed);
  object_mark_hostile(o, enemy);
  // The members that initialisation leaves empty are filled by hand. Arrays come from new[] and
  // the hit faces from plain new, two of them in a chain, so the whole list has to be followed.
  o->cargo = new CargoEntry[2]();
  o->cargo_count = 2;
  o->patrol_regions = new int16_t[3]();
  o->patrol_region_count = 3;
  o->patrol_route = new SpaceObject*[2]();
  o->patrol_route_count = 2;
  o->hit_faces = new HitFace;
  o->hit_faces->next = new HitFace;
  for (char*& t : o->script_text) t = new char[4]();
  // This pointer leads into script_text[5] and owns nothing. It must be cleared along with the
  // text, and never be deleted itself.
  o->script_start_order = o->script_text[5] + 1;
  dynamic_free(o);
  for (char* t : o->script_text) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(o->script_start_order, nullptr);
  EXPECT_EQ(o->fighters, nullptr);
  EXPECT_EQ(o->magazines, nullptr);
  EXPECT_EQ(o->tubes, nullptr);
  EXPECT_EQ(o->turrets, nullptr);
  EXPECT_EQ(o->cargo, nullptr);
  EXPECT_EQ(o->cargo_count, 0);
  EXPECT_EQ(o->proximity, nullptr);
  EXPECT_EQ(o->patrol_regions, nullptr);
  EXPECT_EQ(o->patrol_route, nullptr);
  EXPECT_EQ(o->bay_occupancy, nullptr);
  EXPECT_EQ(o->gun_types, nullptr);
  EXPECT_EQ(o->hit_faces, nullptr);
  EXPECT_EQ(o->attackers, nullptr);
  dynamic_free(o);  // twice is harmless
}

// The contents of the two objects change places, but what ties each to its place stays: its link
// in the object list, the slot number and the fields only a CraftRecord has.
TEST_F(Dynamic, SwapKeepsTheLinkAndTheCraftSlot) {
  CraftRecord& craft = g_craft[kShuttleFirst];
  craft.craft_slot = kShuttleFirst;
  SpaceObject next_of_craft, next_of_object;
  craft.next = &next_of_craft;
  craft.radar_range = 12;
  DynamicObject* o = make(kCarrier);
  o->next = &next_of_object;
  o->mission_id = 55;
  o->position = Vec3{9, 9, 9};
  // Remembers the address of the array so that the test can tell a handed-over array from a copy
  // with equal contents.
  DynamicObject* const* carrier_proximity = &o->proximity[0];
  region_.index = 4;
  RegionRecord other{};
  craft.region = &other;

  dynamic_swap(o, &craft);
  EXPECT_EQ(craft.next, &next_of_craft);
  EXPECT_EQ(o->next, &next_of_object);
  EXPECT_EQ(craft.craft_slot, kShuttleFirst);
  EXPECT_EQ(o->craft_slot, -1);
  EXPECT_EQ(craft.mission_id, 55);
  EXPECT_EQ(craft.flags, kObjectFlagBase | kObjectFlagDynamic);
  EXPECT_EQ(craft.region, &region_);
  EXPECT_EQ(o->region, &other);
  EXPECT_EQ(craft.position.x, 9);
  EXPECT_EQ(&craft.proximity[0], carrier_proximity) << "the arrays change hands";
  // The craft was never initialised and had no array to give. The carrier's array now belongs to
  // the craft and is released with the craft records.
  EXPECT_EQ(o->proximity, nullptr);
  EXPECT_EQ(craft.radar_range, 12) << "the craft's extension stays";
}

TEST(ObjectPredicates, ClassConditionSystemsByType) {
  struct Row {
    int type, mask;
  };
  // The mask has four bits, so 15 means all four systems and 14 all but the lowest. Types 3, 4 and
  // 8 have no row here, while the loop below covers every type from 0 to 28.
  const Row rows[] = {{0, 0},   {1, 2},   {2, 0},   {5, 12},  {6, 12},  {7, 14},  {9, 14},  {10, 10},
                      {11, 15}, {12, 12}, {13, 8},  {14, 14}, {15, 14}, {16, 15}, {17, 15}, {18, 14},
                      {19, 14}, {20, 13}, {21, 15}, {22, 14}, {23, 14}, {24, 15}, {25, 15}, {26, 15},
                      {27, 12}, {28, 0}};
  for (const Row& r : rows) EXPECT_EQ(class_condition_systems(r.type), r.mask) << "type " << r.type;
  for (int t = 0; t <= 28; ++t) {
    const bool mobile = (t >= 5 && t <= 9) || (t >= 18 && t <= 24) || t == 27;
    EXPECT_EQ(class_is_mobile(t), mobile) << t;
    EXPECT_EQ(class_is_type_12_to_15(t), t >= 12 && t <= 15) << t;
  }
}

TEST(ObjectPredicates, IdsSlotsAndTowing) {
  DynamicObject o;
  object_set_ids(&o, 12, 4099);
  EXPECT_EQ(object_id(&o), 12) << "the mission id first";
  EXPECT_TRUE(object_is_scripted(&o));
  // With a mission id of 0 the second id takes its place.
  object_set_ids(&o, 0, 4099);
  EXPECT_EQ(object_id(&o), 4099);
  struct Row {
    int slot;
    bool own, capital, interceptor, shuttle, atv;
  };
  // Slot 0 is the capital ship, 1 to 4 are interceptors, 5 to 8 shuttles and 9 to 12 ATVs. Both
  // ends of each range are tested. Slot 13 is an own craft of none of these kinds, and -1 is no
  // own craft.
  const Row rows[] = {{-1, false, false, false, false, false}, {0, true, true, false, false, false},
                      {1, true, false, true, false, false},    {4, true, false, true, false, false},
                      {5, true, false, false, true, false},    {8, true, false, false, true, false},
                      {9, true, false, false, false, true},    {12, true, false, false, false, true},
                      {13, true, false, false, false, false}};
  for (const Row& r : rows) {
    o.craft_slot = static_cast<int16_t>(r.slot);
    EXPECT_EQ(object_is_own_craft(&o), r.own) << r.slot;
    EXPECT_EQ(object_is_capital_ship(&o), r.capital) << r.slot;
    EXPECT_EQ(object_is_interceptor(&o), r.interceptor) << r.slot;
    EXPECT_EQ(object_is_shuttle(&o), r.shuttle) << r.slot;
    EXPECT_EQ(object_is_atv(&o), r.atv) << r.slot;
  }
  DynamicObject towed;
  towed.flags = kObjectFlagBase | kObjectFlagDynamic;
  o.tow = &towed;
  EXPECT_FALSE(object_is_towing(&o)) << "the towed object does not point back";
  towed.towed_by = &o;
  EXPECT_TRUE(object_is_towing(&o));
  SpaceObject rock;
  rock.flags = kObjectFlagBase;
  o.tow = &rock;
  EXPECT_FALSE(object_is_towing(&o)) << "only a dynamic object is towed";
  o.target = &rock;
  o.nav_object = &rock;
  object_set_target(&o, &towed);
  EXPECT_EQ(object_target(&o), &towed);
  // Setting a target also drops the navigation object that was selected before.
  EXPECT_EQ(o.nav_object, nullptr);
}

TEST(ObjectPredicates, WhoMayEnableEmd) {
  ClassRecord fighter{};
  fighter.type = 22;
  ClassRecord freighter{};
  freighter.type = 15;
  // Returns an object that may enable it, by value, so each row starts afresh and changes only
  // what it is about. Its hull of 50 sits exactly on the limit, which the row with 49 crosses.
  auto ready = [&] {
    DynamicObject o;
    o.object_class = &fighter;
    o.state = kObjectAlive;
    o.hull = 50;
    // This caste alone isn't enough, as the meek row shows. The base object passes because of its
    // craft slot.
    o.caste = 1;  // default aggression 1
    o.craft_slot = 2;
    return o;
  };
  struct Row {
    const char* what;
    void (*change)(DynamicObject&);
    bool may;
  };
  const Row rows[] = {
      {"an interceptor", [](DynamicObject&) {}, true},
      {"the capital ship", [](DynamicObject& o) { o.craft_slot = 0; }, true},
      {"a scripted object", [](DynamicObject& o) { o.craft_slot = -1; o.mission_id = 3; }, true},
      {"an aggressive caste", [](DynamicObject& o) { o.craft_slot = -1; o.caste = 12; }, true},
      {"a meek caste", [](DynamicObject& o) { o.craft_slot = -1; }, false},
      {"a shuttle", [](DynamicObject& o) { o.craft_slot = 5; }, false},
      {"dead", [](DynamicObject& o) { o.state = 3; }, false},
      {"disabled", [](DynamicObject& o) { o.disabled = kObjectNotDisabledByHits; }, false},
      {"hull below 50", [](DynamicObject& o) { o.hull = 49; }, false},
      {"cloaked", [](DynamicObject& o) { o.cloak_level = -3; }, false},
  };
  for (const Row& r : rows) {
    DynamicObject o = ready();
    r.change(o);
    EXPECT_EQ(object_can_enable_emd(&o), r.may) << r.what;
  }
  DynamicObject o = ready();
  // Only the class differs from the object that passes, so the refusal comes from the class type.
  o.object_class = &freighter;
  EXPECT_FALSE(object_can_enable_emd(&o)) << "class type 15";
}

}  // namespace
