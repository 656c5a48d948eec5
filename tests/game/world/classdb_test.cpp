/*
 * Checks that a class database keeps its content and links when written to bytes and read back,
 * that damaged images are refused with a set message, and that lookups and random picks follow the
 * parent links. Most tests go from fixture through image_of to read_image; raw_image builds bytes
 * without the database writer, so that it can produce broken ones. Lookups by type or name work on
 * the global class list, which must be installed or loaded first. The starter tests load that list
 * from the game's libraries, and the exit hooks let failures be compared as a code and a message.
 */
#include "world/classdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/crt.h"
#include "i32/bytes.h"
#include "shell/startup.h"
#include "tests/debug_log.h"
#include "world/objects.h"
#include "world_test_util.h"

namespace {

// With both hooks set, a failed read or lookup comes back through world_exit_of instead of ending
// the test process. The hooks and the loaded lists are global, so TearDown resets them for the
// next test. It also runs after tests that loaded nothing, so the free calls have to cope with
// empty lists.
class ClassDb : public ::testing::Test {
 protected:
  void SetUp() override {
    objects_set_data_error(data_error_as_exit);
    world_set_exit_hook(throw_world_exit);
  }
  void TearDown() override {
    objects_set_data_error(nullptr);
    world_set_exit_hook(nullptr);
    class_list_free();
    objects_free();
    MfsCloseAll();
  }
};

// A table that uses every kind of value:
//   0 BASE   abstract
//   1 SHIP   concrete 5, parent BASE, a variable of each tag
//   2 REFIT  concrete 6, parent SHIP (concrete): no variables of its own
//   3 EMPTY  abstract, parent BASE, no descendants
ClassDatabase fixture() {
  ClassDatabase db;
  // All four definitions are made at once because parents and class references point into this
  // vector; growing it later could move them.
  db.defs.assign(4, ClassDefinition{});
  const char* names[] = {"BASE", "SHIP", "REFIT", "EMPTY"};
  for (int i = 0; i < 4; ++i) {
    db.defs[i].name = db.text(names[i]);
    db.defs[i].id = static_cast<int16_t>(100 + i);
  }
  ClassDefinition& ship = db.defs[1];
  ship.concrete_index = 5;
  ship.parent_count = 1;
  ship.parents = db.class_array(1);
  ship.parents[0] = &db.defs[0];
  db.defs[2].concrete_index = 6;
  db.defs[2].parent_count = 1;
  db.defs[2].parents = db.class_array(1);
  db.defs[2].parents[0] = &ship;
  db.defs[3].parent_count = 1;
  db.defs[3].parents = db.class_array(1);
  db.defs[3].parents[0] = &db.defs[0];

  // Values are taken from db, and add_variable hangs them on a class under an id. The ids run from
  // 1 to 8 in the order added, which the round-trip test relies on.
  ClassValue* s = db.value(kClassValueShort);
  s->data.short_value = -7;
  db.add_variable(&ship, 1, s);
  ClassValue* ref = db.value(kClassValueClass);
  ref->data.class_ref = &db.defs[2];
  ClassValue* list = db.value(kClassValueList);
  list->count = 2;
  list->data.elements = db.value_array(2);
  // The same two values also stand as variables 1 and 8, so the writer has to put their content
  // out at each place they are used.
  list->data.elements[0] = s;
  list->data.elements[1] = ref;
  db.add_variable(&ship, 2, list);
  ClassValue* shorts = db.value(kClassValueShortArray);
  shorts->count = 3;
  shorts->data.shorts = db.short_array(3);
  shorts->data.shorts[0] = 1;
  shorts->data.shorts[1] = -2;
  shorts->data.shorts[2] = 3;
  db.add_variable(&ship, 3, shorts);
  ClassValue* st = db.value(kClassValueStruct);
  // An empty structure still carries its kind and a count of 0, which must survive the round trip.
  st->count = 0;
  st->data.elements = db.value_array(0);
  db.add_variable(&ship, 4, st);
  ClassValue* l = db.value(kClassValueLong);
  l->data.long_value = -100000;
  db.add_variable(&ship, 5, l);
  ClassValue* text = db.value(kClassValueString);
  // The count is the text length without the closing NUL: 5 for HELLO.
  text->count = 5;
  text->data.text = db.text("HELLO");
  db.add_variable(&ship, 6, text);
  ClassValue* empty = db.value(kClassValueString);
  // Nothing is filled in here, so this is the null string: count 0 and no text pointer.
  db.add_variable(&ship, 7, empty);
  db.add_variable(&ship, 8, ref);
  // This works from the parent links, so it comes after they are all set.
  class_build_descendants(&db);
  // The definitions must not be copied on the way out, since the links point into their buffer;
  // moving a vector keeps the buffer where it is.
  return db;
}

// Takes the definitions as a plain array and returns the file image. A write error is reported
// with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> image_of(const ClassDatabase& db) {
  ByteWriter w;
  std::string error;
  EXPECT_TRUE(class_database_write(w, db.defs.data(), static_cast<int>(db.defs.size()), &error)) << error;
  return w.data();
}

// There is no status to check: a bad image leaves through the exit hooks, so callers that expect
// one wrap the read in world_exit_of.
ClassDatabase read_image(const std::vector<uint8_t>& image) {
  ClassDatabase db;
  class_database_read("objclass.dat", image.data(), image.size(), &db);
  return db;
}

TEST_F(ClassDb, EveryValueKindSurvivesWriteReadWrite) {
  const std::vector<uint8_t> first = image_of(fixture());
  ClassDatabase db = read_image(first);
  // Equal bytes show that reading lost nothing the writer puts out. A mistake shared by reader and
  // writer would cancel out, which is why the fields are checked one by one below.
  EXPECT_EQ(image_of(db), first);

  ASSERT_EQ(db.defs.size(), 4u);
  const ClassDefinition& ship = db.defs[1];
  EXPECT_STREQ(ship.name, "SHIP");
  EXPECT_EQ(ship.id, 101);
  EXPECT_EQ(ship.concrete_index, 5);
  ASSERT_EQ(ship.parent_count, 1);
  EXPECT_EQ(ship.parents[0], &db.defs[0]);
  int ids[8], n = 0;
  // The bound on n keeps the loop from writing past ids if the list is longer than expected.
  for (ClassVariable* v = ship.variables; v && n < 8; v = v->next) ids[n++] = v->id;
  ASSERT_EQ(n, 8);  // in file order
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ids[i], i + 1);
  EXPECT_EQ(class_find_variable(&ship, 1)->value->data.short_value, -7);
  const ClassValue* list = class_find_variable(&ship, 2)->value;
  ASSERT_EQ(list->count, 2);
  // The reference must point into the newly read definitions, so the reader has to turn the stored
  // position back into a pointer.
  EXPECT_EQ(list->data.elements[1]->data.class_ref, &db.defs[2]);
  EXPECT_EQ(class_find_variable(&ship, 3)->value->data.shorts[1], -2);
  EXPECT_EQ(class_find_variable(&ship, 4)->value->count, 0);
  EXPECT_EQ(class_find_variable(&ship, 5)->value->data.long_value, -100000);
  EXPECT_STREQ(class_find_variable(&ship, 6)->value->data.text, "HELLO");
  const ClassValue* empty = class_find_variable(&ship, 7)->value;
  EXPECT_EQ(empty->count, 0);
  EXPECT_EQ(empty->data.text, nullptr);
  EXPECT_EQ(db.defs[2].variables, nullptr);  // its list starts with the end word
}

TEST_F(ClassDb, TheImageKeepsTheFileLayout) {
  ClassDatabase db;
  db.defs.assign(1, ClassDefinition{});
  db.defs[0].name = db.text("A");
  // The two bytes of this id differ, so a swapped byte order would show.
  db.defs[0].id = 0x1234;
  db.add_variable(&db.defs[0], 9, db.value(kClassValueString));  // the null string
  ClassValue* ref = db.value(kClassValueClass);
  // A value may refer to its own class; it is the parent links that must not form a cycle.
  ref->data.class_ref = &db.defs[0];
  db.add_variable(&db.defs[0], 10, ref);
  // Numbers here are 16-bit words, low byte first, so id 0x1234 becomes 34 12. Class positions
  // count from 1, which is why the first definition is written as 1. The name length leaves out
  // the NUL: A has length 1 and takes two bytes. A concrete index of 0 marks an abstract class.
  const std::vector<uint8_t> want = {
      1,    0,                // class count
      1,    0,    'A', 0,     // name: length, text, NUL
      0x34, 0x12,             // id
      0,    0,                // parent count
      0,    0,                // concrete index
      9,    0,    6,   0, 0, 0,  // variable 9: a string of length 0 and nothing after it
      10,   0,    7,   0, 1, 0,  // variable 10: the class at position 1
      0xFF, 0xFF};
  EXPECT_EQ(image_of(db), want);
}

TEST_F(ClassDb, DescendantsRecurseOnlyThroughAbstractParents) {
  ClassDatabase db = read_image(image_of(fixture()));
  const ClassDefinition &base = db.defs[0], &ship = db.defs[1], &refit = db.defs[2];
  ASSERT_EQ(base.descendant_count, 1);  // REFIT reaches BASE only through the concrete SHIP
  EXPECT_EQ(base.descendants[0], &ship);
  EXPECT_EQ(db.defs[3].descendant_count, 0);
  EXPECT_EQ(class_derives_from(&ship, &base), 1);
  EXPECT_EQ(class_derives_from(&refit, &ship), 1);
  // The answer agrees with the descendant list: REFIT is a child of SHIP, yet it does not count as
  // derived from BASE, because SHIP is concrete.
  EXPECT_EQ(class_derives_from(&refit, &base), 0);
  EXPECT_EQ(class_derives_from(&base, &ship), 0);
  // Variables are found through concrete parents all the same.
  EXPECT_EQ(class_find_variable(&refit, 5)->value->data.long_value, -100000);
  // A missing variable gives null, unlike a missing class, which ends the program. Callers can
  // therefore treat a variable as optional.
  EXPECT_EQ(class_find_variable(&refit, 99), nullptr);
}

// Builds an image by hand: class count, then per class (name, parents, words of variables).
struct RawClass {
  std::string name;
  std::vector<uint16_t> parents;
  std::vector<uint16_t> words;  // variable ids and values, then the end word
};
// Nothing is checked here, so parents and words can hold values that the reader must refuse. Every
// class gets id 0 and concrete index 0, and parents are positions counted from 1.
std::vector<uint8_t> raw_image(const std::vector<RawClass>& classes) {
  ByteWriter w;
  w.u16(static_cast<uint16_t>(classes.size()));
  for (const RawClass& c : classes) {
    w.u16(static_cast<uint16_t>(c.name.size()));
    // An empty name is a length of 0 with no NUL after it, the same form as the null string.
    if (!c.name.empty()) {
      w.bytes(c.name.data(), c.name.size());
      w.u8(0);
    }
    w.u16(0);  // id
    w.u16(static_cast<uint16_t>(c.parents.size()));
    w.u16(0);  // abstract
    for (uint16_t p : c.parents) w.u16(p);
    for (uint16_t word : c.words) w.u16(word);
  }
  return w.data();
}

TEST_F(ClassDb, CorruptFilesAreRefused) {
  std::vector<uint16_t> deep;  // a list in a list ... 34 deep
  // Each pass adds a list tag and a count of 1, so the next list is the single element of the one
  // before.
  for (int i = 0; i < 34; ++i) deep.insert(deep.end(), {kClassValueList, 1});
  deep.insert(deep.end(), {kClassValueShort, 0, 0xFFFF});
  // The variable id goes in front last, once the value is complete.
  deep.insert(deep.begin(), 1);
  std::vector<RawClass> chain;  // 35 classes, each the parent of the one before
  // Entry i names position i + 2 as its parent, the class right after it, and the last has none.
  // Class 34 thus lies 33 steps above class 1, one past the limit of 32.
  for (uint16_t i = 0; i < 35; ++i)
    chain.push_back({"C", i + 1 < 35 ? std::vector<uint16_t>{static_cast<uint16_t>(i + 2)} : std::vector<uint16_t>{},
                     {0xFFFF}});
  // The byte offsets follow from the layout: count, name length, A with its NUL, id, parent count
  // and concrete index fill bytes 0 to 11. A parent therefore starts at 12. Without parents the
  // variable id is at 12, its tag at 14 and its count or reference at 16. Lengths and counts are
  // signed, so 0xFFFF reads as -1 and 0x8000 as -32768.
  struct Case {
    std::vector<uint8_t> image;
    int code;
    const char* message;  // the start of the exit's message
  } cases[] = {
      {raw_image({{"A", {}, {1, 0, 0xFFFF}}}), 1, "Invalid class variable tag 0 in A(1)\n"},
      {raw_image({{"A", {}, {3, 8, 0, 0xFFFF}}}), 1, "Invalid class variable tag 8 in A(3)\n"},
      {raw_image({{"A", {2}, {0xFFFF}}}), 1, "objclass.dat: parent 2 at byte 12 is not a class (1-1)"},
      {raw_image({{"A", {0}, {0xFFFF}}}), 1, "objclass.dat: parent 0 at byte 12 is not a class"},
      {raw_image({{"A", {}, {1, kClassValueClass, 0, 0xFFFF}}}), 1, "objclass.dat: class reference 0 at byte 16"},
      {raw_image({{"A", {}, {1, kClassValueClass, 2, 0xFFFF}}}), 1, "objclass.dat: class reference 2 at byte 16"},
      {raw_image({{"A", {}, {1, kClassValueString, 0xFFFF, 0xFFFF}}}), 1, "objclass.dat: string length -1"},
      {raw_image({{"A", {}, {1, kClassValueList, 5000, 0xFFFF}}}), 1, "objclass.dat: element count 5000 at byte 16"},
      {raw_image({{"A", {}, {1, kClassValueShortArray, 0x8000, 0xFFFF}}}), 1, "objclass.dat: element count -32768"},
      {raw_image({{"A", {}, deep}}), 1, "objclass.dat: values nested deeper than 32"},
      {raw_image({{"A", {2}, {0xFFFF}}, {"B", {1}, {0xFFFF}}}), 1, "objclass.dat: class 1 (A) is its own ancestor"},
      {raw_image({{"A", {1}, {0xFFFF}}}), 1, "objclass.dat: class 1 (A) is its own ancestor"},
      {raw_image(chain), 1, "objclass.dat: class 34 (C): parents nested deeper than 32"},
      {{9, 0}, 1, "objclass.dat: 9 classes do not fit the 0 bytes left"},
  };
  for (const Case& c : cases) {
    ClassDatabase db;
    WorldExit e = world_exit_of([&] { class_database_read("objclass.dat", c.image.data(), c.image.size(), &db); });
    EXPECT_EQ(e.code, c.code) << c.message;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the expected text.
    EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
  }

  // Every cut of a good image, and one byte too many.
  const std::vector<uint8_t> good = image_of(fixture());
  // The bytes past the cut are still in memory, so an overrun would not crash; the reader has to
  // stop by the size it is given. Each cut, the empty image included, must end with a message that
  // names the file.
  for (size_t n = 0; n < good.size(); ++n) {
    ClassDatabase db;
    WorldExit e = world_exit_of([&] { class_database_read("objclass.dat", good.data(), n, &db); });
    EXPECT_EQ(e.code, 1) << n;
    EXPECT_EQ(e.message.rfind("objclass.dat: ", 0), 0u) << n << ": " << e.message;
  }
  std::vector<uint8_t> longer = good;
  // The image must end exactly at the last item, so even one spare byte is an error.
  longer.push_back(0);
  ClassDatabase db;
  EXPECT_EQ(world_exit_of([&] { class_database_read("objclass.dat", longer.data(), longer.size(), &db); }).message,
            "objclass.dat: 1 bytes left over after the last item");
}

TEST_F(ClassDb, LookupsThatFindNothingEndTheProgram) {
  // The lambdas below capture nothing and read g_class_defs when they run, so the database has to
  // be installed first.
  class_database_install(read_image(image_of(fixture())));
  EXPECT_EQ(class_by_type(6), &g_class_defs[2]);
  EXPECT_EQ(class_find_by_name("REFIT"), &g_class_defs[2]);
  // The list holds two elements, so index 2 is the first one past its end. Index 0 is in range
  // there, which means class_struct_at can refuse it only because of the value's kind.
  struct Case {
    std::function<void()> call;
    int code;
    const char* message;
  } cases[] = {
      {[] { class_by_type(99); }, 1, "No class found for 99()\n"},
      {[] { class_find_by_name("refit"); }, 1, "No class found for refit\n"},  // case counts
      {[] { class_list_at(class_find_variable(&g_class_defs[1], 2)->value, 2); }, -1,
       "Bounds overflow in Class list reference\n"},
      {[] { class_list_at(class_find_variable(&g_class_defs[1], 2)->value, -1); }, -1,
       "Bounds overflow in Class list reference\n"},
      // A structure is not a list, and the other way round.
      {[] { class_list_at(class_find_variable(&g_class_defs[1], 4)->value, 0); }, -1,
       "Bounds overflow in Class list reference\n"},
      {[] { class_struct_at(class_find_variable(&g_class_defs[1], 4)->value, 0); }, -1,
       "Element overflow in Class structure reference\n"},
      {[] { class_struct_at(class_find_variable(&g_class_defs[1], 2)->value, 0); }, -1,
       "Element overflow in Class structure reference\n"},
  };
  for (const Case& c : cases) {
    WorldExit e = world_exit_of(c.call);
    EXPECT_EQ(e.code, c.code) << c.message;
    EXPECT_EQ(e.message, c.message);
  }
  // Index 1 is the last valid one, and it still works after all the refused calls, so those left
  // the installed list usable.
  EXPECT_EQ(class_list_at(class_find_variable(&g_class_defs[1], 2)->value, 1)->data.class_ref, &g_class_defs[2]);
}

// ---- the starter class database ----

const char* const kNamedClasses[] = {"DREADHULL", "DREADHULLMK2", "ASTCOMHQ", "INTERCEPTOR", "SHUTTLE1", "ATV",   "CARGO", "CARGO2", "CONTRAIL",
                                     "FRAG0",     "FRAG1",       "FRAG2",    "FRAG3", "FRAG4", "FRAG5",  "FRAG6",
                                     "TORP1",     "LASER6"};

// Overriding SetUp hides the base version, so it is called explicitly; without it the exit hooks
// would be missing. The libraries are opened before the two loads that read records from them. The
// inherited TearDown releases everything.
class StarterClasses : public ClassDb {
 protected:
  void SetUp() override {
    ClassDb::SetUp();
    open_starter_libraries();
    class_list_load("objclass.dat");
    objects_load("objects.dat");
  }
  // Turns a name into an index in g_class_defs, the form class_random_concrete takes. An unknown
  // name ends in the exit hook, so no null enters the subtraction.
  int position(const char* name) { return static_cast<int>(class_find_by_name(name) - g_class_defs); }
};

TEST_F(StarterClasses, EveryObjectTypeAndNamedClassResolves) {
  for (int type = 0; type < g_class_record_count; ++type) {
    const char* name = g_class_names[type].display_name;
    // Types with an empty display name are passed over, because class_by_type does not return for
    // a type it cannot find.
    if (!*name) continue;
    const ClassDefinition* cls = class_by_type(type);
    EXPECT_STREQ(cls->name, name);
    EXPECT_EQ(cls->concrete_index, type);
  }
  for (const char* name : kNamedClasses) EXPECT_STREQ(class_find_by_name(name)->name, name);
}

TEST_F(StarterClasses, GunAndTurretListsMatchTheMountTables) {
  for (int type = 1; type < g_class_record_count; ++type) {
    if (!*g_class_names[type].display_name) continue;
    const ClassDefinition* cls = class_by_type(type);
    const ClassRecord& r = g_class_records[type];
    const ClassVariable* guns = class_find_variable(cls, kClassVarGuns);
    const ClassVariable* turrets = class_find_variable(cls, kClassVarTurrets);
    // A class without the variable counts as having no guns, so its record must also say 0. The
    // turrets are compared the same way.
    EXPECT_EQ(guns ? guns->value->count : 0, r.gun_count) << cls->name;
    EXPECT_EQ(turrets ? turrets->value->count : 0, r.turret_count) << cls->name;
    // The test on guns comes first because it may be null. Each entry must name a concrete class,
    // as index 0 marks an abstract one.
    for (int i = 0; guns && i < guns->value->count; ++i)
      EXPECT_NE(class_list_at(guns->value, i)->data.class_ref->concrete_index, 0) << cls->name;
  }
}

TEST_F(StarterClasses, DescendantsAndRandomPicks) {
  struct Group {
    const char* abstract;
    std::vector<const char*> descendants;
  } groups[] = {
      {"FIGHTERS", {"STINGRAY", "NIGHTWING", "RAIDER"}},
      {"HOSTILES", {"STINGRAY", "NIGHTWING", "HELLRAISER", "ZERATHA", "RAIDER"}},
      {"INSTALLATIONS", {"STATION", "BASE"}},
      {"CARGOPODS", {"CARGO"}},  // CARGO2 has only the concrete CARGO as parent
      {"DERELICTS", {}},
  };
  for (const Group& g : groups) {
    const ClassDefinition* cls = class_find_by_name(g.abstract);
    // ASSERT stops the test on a wrong count, before the loop could index past the descendants.
    // The names are compared in order as well, since a random pick depends on their positions.
    ASSERT_EQ(cls->descendant_count, static_cast<int>(g.descendants.size())) << g.abstract;
    for (size_t i = 0; i < g.descendants.size(); ++i) EXPECT_STREQ(cls->descendants[i]->name, g.descendants[i]);
  }
  EXPECT_EQ(class_derives_from(class_find_by_name("CARGO2"), class_find_by_name("CARGO")), 1);
  EXPECT_EQ(class_derives_from(class_find_by_name("CARGO2"), class_find_by_name("CARGOPODS")), 0);
  EXPECT_STREQ(class_find_variable(class_find_by_name("CARGO2"), 16)->value->data.text, "Cargo pod");

  // rand() from seed 1234: 4068, 213, 12761, 8758, 23056, 7717; only a pick among
  // descendants draws.
  struct Pick {
    int position;
    int type;
  } picks[] = {
      {position("HOSTILES"), 13},       // 4068 % 5 = 3: ZERATHA
      {position("STINGRAY"), 10},       // concrete: itself
      {position("DERELICTS"), 0},       // nothing to pick
      {position("FIGHTERS"), 10},       // 213 % 3 = 0: STINGRAY
      {position("INSTALLATIONS"), 9},   // 12761 % 2 = 1: BASE
      {position("HOSTILES"), 13},       // 8758 % 5 = 3: ZERATHA
      {-1, 0},
      {g_class_count, 0},
      {position("CARGOPODS"), 86},      // 23056 % 1: CARGO
      {position("WARSHIPS"), 13},       // 7717 % 2 = 1: ZERATHA
  };
  // The seed goes in right before the picks, so that the first draw is the 4068 named above.
  crt_srand(1234);
  for (const Pick& p : picks) EXPECT_EQ(class_random_concrete(p.position), p.type) << p.position;
}

TEST_F(StarterClasses, TheDebugLogListsTheAbstractClasses) {
  // SetUp has already loaded the list without this log. The lines are written during the load, so
  // the list is freed and loaded again with the log open.
  class_list_free();
  g_log_file = std::tmpfile();
  g_log_level = 3;
  class_list_load("objclass.dat");
  // The text is read before the close, because a temporary file is gone once it is closed.
  const std::string log = debug_log_text();
  std::fclose(g_log_file);
  g_log_file = nullptr;
  g_log_level = 0;
  EXPECT_NE(log.find("abstract class FIGHTERS (4) has 3 concrete subclasses:\nSTINGRAY (id = 25)\n"
                     "NIGHTWING (id = 26)\nRAIDER (id = 117)\nabstract class WARSHIPS (5)"),
            std::string::npos)
      << log;
  // Together with the FIGHTERS check this covers all three wordings: several subclasses, a single
  // one in the singular, and none.
  EXPECT_NE(log.find("abstract class CARGOPODS (12) has 1 concrete subclass:\nCARGO (id = 32)\n"), std::string::npos);
  EXPECT_NE(log.find("abstract class DERELICTS (14) has no concrete subclasses\n"), std::string::npos);
}

TEST_F(StarterClasses, WriteReadWriteKeepsTheRecord) {
  size_t size;
  const uint8_t* data = world_record("objclass.dat", &size);
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> record(data, data + size);
  // Starting from the shipped record instead of the fixture shows that the reader keeps every byte
  // of real data, with nothing reordered.
  EXPECT_EQ(image_of(read_image(record)), record);
}

using ClassDbDeathTest = ClassDb;

// Googletest runs suites whose names end in DeathTest before the others. The hooks that SetUp
// installed are removed first, so that the calls really exit. EXPECT_EXIT runs its statement in a
// child process, so this one lives on and can load the class list halfway through.
TEST_F(ClassDbDeathTest, TheExitsAndTheirCodes) {
  world_set_exit_hook(nullptr);
  objects_set_data_error(nullptr);
  open_starter_libraries();
  EXPECT_EXIT(class_list_load("nothere.dat"), ::testing::ExitedWithCode(1), "^Failed to open nothere.dat\n$");
  // The words are variable id 4, tag 9, a value and the end word, so the message names tag 9 and
  // A(4). Brackets are escaped below because the expected text is a regular expression.
  const std::vector<uint8_t> bad_tag = raw_image({{"A", {}, {4, 9, 0, 0xFFFF}}});
  EXPECT_EXIT(read_image(bad_tag), ::testing::ExitedWithCode(1), "Invalid class variable tag 9 in A\\(4\\)");
  const std::vector<uint8_t> cycle = raw_image({{"A", {1}, {0xFFFF}}});
  EXPECT_EXIT(read_image(cycle), ::testing::ExitedWithCode(1), "objclass.dat: class 1 \\(A\\) is its own ancestor");
  class_list_load("objclass.dat");
  const ClassValue* none = class_find_variable(class_find_by_name("DERELICTS"), kClassVarFighters)->value;
  // The list exists but is empty, so index 0 is already out of bounds.
  ASSERT_EQ(none->count, 0);
  // The program exits with -1; only the low 8 bits of a status reach the parent, which sees 255.
  EXPECT_EXIT(class_list_at(none, 0), ::testing::ExitedWithCode(255), "Bounds overflow in Class list reference");
  EXPECT_EXIT(class_find_by_name("NOSUCH"), ::testing::ExitedWithCode(1), "No class found for NOSUCH");
}

}  // namespace
