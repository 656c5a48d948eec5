/*
 * Encodes small class tables together with one objects table and checks both outcomes. A sound
 * table goes through encode_classes to bytes, which class_database_read turns back into linked
 * definitions whose ids, counts and values are compared with the text. Tables with a broken row
 * must be refused with a message that names the fault. table() joins the header and four row
 * constants, so that a case replaces just the rows it is about.
 */
#include "tools/classes_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/classdb.h"

namespace {

// SHIP has two guns, split by the semicolon, and one turret, so its class needs two entries in
// variable 1 and one in variable 2; SHOT and POD have none.
const char kObjects[] =
    "id\tname\tmodel\tguns\tturrets\tpods\n"
    "0\t-\t-\t-\t-\t-\n"
    "1\tSHIP\tS.3DC\t1,0,0>2,0,0; 3,0,0>4,0,0\t5,5,5>6,6,6\t-\n"
    "2\tSHOT\tSHOT.3DC\t-\t-\t-\n"
    "3\tPOD\tPOD.3DC\t-\t-\t-\n";

const char kHeader[] = "id\tname\ttype\tparents\tvars\n";
const char kAll[] = "0\tALL\t-\t-\t-\n";
const char kShip[] = "1\tSHIP\tSHIP\tALL\t1=[@SHOT, @SHOT]; 2=[@SHOT]; 3=[{2, @SHOT}, {1, @POD}]\n";
const char kShot[] = "2\tSHOT\tSHOT\tALL\t-\n";
const char kPod[] = "3\tPOD\tPOD\tALL\t5=(1, -2); 6=-3; 7=70000L; 9=\"a b\"; 10={0x10, [2, @POD]}; 11=\"\"\n";

std::string table(const std::string& all = kAll, const std::string& ship = kShip, const std::string& shot = kShot,
                  const std::string& pod = kPod) {
  return kHeader + all + ship + shot + pod;
}

TEST(ClassesData, TheTableBecomesTheDatabase) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(encode_classes(table(), kObjects, &bytes, &error)) << error;
  ClassDatabase db;
  class_database_read("objclass.dat", bytes.data(), bytes.size(), &db);
  // Stops the test on a wrong count, since defs[3] below would read past the end.
  ASSERT_EQ(db.defs.size(), 4u);
  const ClassDefinition &all = db.defs[0], &ship = db.defs[1], &pod = db.defs[3];
  EXPECT_EQ(all.concrete_index, 0);
  EXPECT_EQ(ship.concrete_index, 1);  // the objects.tsv row
  EXPECT_EQ(pod.id, 3);
  EXPECT_EQ(all.descendant_count, 3);
  const ClassValue* magazine = class_find_variable(&ship, kClassVarMagazine)->value;
  ASSERT_EQ(magazine->count, 2);
  // The second entry of variable 3 is {1, @POD}: element 0 is the count, element 1 the class,
  // linked to the definition in db itself.
  EXPECT_EQ(magazine->data.elements[1]->data.elements[1]->data.class_ref, &pod);
  EXPECT_EQ(class_find_variable(&pod, 5)->value->data.shorts[1], -2);
  EXPECT_EQ(class_find_variable(&pod, 6)->value->data.short_value, -3);
  // The L suffix makes the value a long; 70000 without it is refused as no 16-bit number.
  EXPECT_EQ(class_find_variable(&pod, 7)->value->tag, kClassValueLong);
  EXPECT_EQ(class_find_variable(&pod, 7)->value->data.long_value, 70000);
  EXPECT_STREQ(class_find_variable(&pod, 9)->value->data.text, "a b");
  const ClassValue* st = class_find_variable(&pod, 10)->value;
  EXPECT_EQ(st->tag, kClassValueStruct);
  EXPECT_EQ(st->data.elements[0]->data.short_value, 16);
  EXPECT_EQ(st->data.elements[1]->data.elements[1]->data.class_ref, &pod);
  EXPECT_EQ(class_find_variable(&pod, 11)->value->data.text, nullptr);
}

TEST(ClassesData, TablesThatBreakARoleAreRefused) {
  struct Case {
    std::string classes;
    const char* message;  // part of the error
  } cases[] = {
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@SHOT]; 2=[@SHOT]\n"),
       "SHIP: its gun list (variable 1) has 1 entries, objects.tsv gives 2 guns"},
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@SHOT, @SHOT]\n"), "SHIP: its turret list (variable 2) has 0 entries"},
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@SHOT, @SHOT]; 2=@SHOT\n"), "SHIP: its turret list (variable 2) has no list"},
      // Inherited from an abstract parent by classes without guns.
      {table("0\tALL\t-\t-\t1=[@SHOT, @SHOT]\n"), "SHOT: its gun list (variable 1) has 2 entries, objects.tsv gives 0"},
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@ALL, @SHOT]; 2=[@SHOT]\n"), "SHIP: gun 0 is not a concrete class"},
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@SHOT, @SHOT]; 2=[@SHOT]; 3=[@SHOT]\n"),
       "SHIP: the magazine (variable 3) is not a list of {count, concrete class}"},
      {table(kAll, "1\tSHIP\tSHIP\tALL\t1=[@SHOT, @SHOT]; 2=[@SHOT]; 4=[{-1, @SHOT}]\n"),
       "SHIP: the fighter list (variable 4) is not a list"},
      {table(kAll, kShip, kShot, "3\tPOD\t-\tALL\t-\n"), "objects.tsv's POD has no concrete class"},
      {table(kAll, kShip, "2\tBULLET\tSHOT\tALL\t-\n"), "line 4: the class of objects.tsv's SHOT must carry its name"},
      {table(kAll, kShip, "2\tSHOT\tSHOT\tALL\t-\n3\tSHOT\tPOD\tALL\t-\n", ""), "class SHOT is given twice"},
      {table(kAll, kShip, kShot, "3\tPOD\tPOD\tNONE\t-\n"), "line 5: no parent class NONE"},
      {table(kAll, kShip, kShot, "3\tPOD\tPOD\tALL\t5=@NONE\n"), "line 5: no class NONE"},
      {table(kAll, kShip, kShot, "4\tPOD\tPOD\tALL\t-\n"), "line 5: id 4 is not the row's index 3"},
      {table("0\tALL\t-\tSHOT\t-\n"), "objclass.dat: class 1 (ALL) is its own ancestor"},
      {table(kAll, kShip, kShot, "3\tPOD\tPOD\tALL\t5=[1, 2\n"), "line 5: expected ',' or the closing bracket"},
      {table(kAll, kShip, kShot, "3\tPOD\tPOD\tALL\t5=70000\n"), "line 5: expected a 16-bit number"},
      {table(kAll, kShip, kShot, "3\tPOD\tPOD\tALL\t32768=1\n"), "line 5: expected a variable id 0-32767"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(encode_classes(c.classes, kObjects, &bytes, &error)) << c.message;
    // Looks for the text anywhere in the error, so a case may leave out what stands before it.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
