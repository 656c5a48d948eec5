/*
 * Builds small tab-separated tables in memory, runs them through the object and region-graph
 * encoders, and checks the resulting bytes at fixed offsets; the sine table takes no input and is
 * checked against std::sin. The constant rows and the graph are valid inputs for the passing
 * tests, while the refusal tests change a detail of them and look for a fragment of the error
 * text. Multi-byte values are read back little-endian through two helpers that do no bounds
 * checks. The last test encodes the object and region tables of the source tree and compares
 * record counts with the parsed rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/connect_data.h"
#include "tools/objects_data.h"
#include "tools/sintab_data.h"
#include "tools/tsv_table.h"

namespace {

// The top byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would overflow a signed int.
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// The cast to 16 bits restores the sign: bytes FB FF combine to 0xFFFB and come back as -5.
int le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); }

const char kEncodersHeader[] =
    "id\tname\tmodel\ttype_flags\ttype\tflags\tdamage\tlifetime\tshield\tarmour\trespawn\tclose_in\tengage\t"
    "accel\tmax_speed\tlaunch_speed\tshot_speed\thyperdrive\tjump_ms\tturn_step\tturn_limit\tturnaround\t"
    "range\tgun_ms\treload_ms\taim_ms\tmin_launch\tmax_launch\tweapon_kind\tpods\tguns\ttubes\tbays\tturrets\n";

std::string class_table(const std::string& rows, const std::string& settings = "@item_class_base\t1\n@spent_projectile_class\tDUD\n") {
  return settings + kEncodersHeader + rows;
}

// The single numbers from respawn to max_launch run from 7 to 22, so a field written at a
// neighbour's offset reads back as a different number. A mount is two triples joined by '>', ';'
// separates mounts, and '-' is an empty list.
const char kEncodersShip[] =
    "0\tSHIP\tSHIP.3DC\t0x1003\t24\t0x0008\t-5\t1000\t300\t400\t7\t8\t9\t10\t11\t12\t13\t14\t15\t1,2,3\t-4,5,-6\t"
    "16\t17\t18\t19\t20\t21\t22\t4\t-\t1,2,3>4,5,6; -1,-2,-3>-4,-5,-6\t-\t-\t7,8,9>10,11,12\n";
const char kDud[] = "1\tDUD\t-\t0\t1\t0x0800\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t-\t-\t-\n";

TEST(SintabEncoder, MatchesTheSineWithinOneUnit) {
  std::vector<uint8_t> bytes = encode_sintab();
  // 2052 bytes are 513 four-byte entries; the last, index 512, stands at 512 * pi / 1024, a
  // quarter turn.
  ASSERT_EQ(bytes.size(), 2052u);
  for (int i = 0; i < kSintabEntries; ++i) {
    double want = std::sin(i * M_PI / 1024) * 2147483648.0;
    // The sine of a quarter turn scales to 2147483648, one more than int32_t holds, so the
    // expected value is capped.
    EXPECT_NEAR(le32(bytes, 4 * i), std::min(want, 2147483647.0), 1.0) << i;
    if (i > 0) {
      EXPECT_GT(le32(bytes, 4 * i), le32(bytes, 4 * (i - 1)));
    }
  }
  EXPECT_EQ(le32(bytes, 0), 0);
  EXPECT_EQ(le32(bytes, 4 * 512), 0x7FFFFFFF);
}

TEST(ObjectsEncoder, WritesTheRecordAtItsOffsets) {
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(encode_objects(class_table(std::string(kEncodersShip) + kDud), &b, &error)) << error;
  ASSERT_EQ(le16(b, 0), 2);
  const size_t r = 4;  // first record
  EXPECT_EQ(le16(b, r + 0), -5);
  EXPECT_EQ(le32(b, r + 14), 1000);
  EXPECT_EQ(le16(b, r + 22), 8);
  EXPECT_EQ(le16(b, r + 24), 24);
  EXPECT_EQ(le32(b, r + 28), 7);
  EXPECT_EQ(le32(b, r + 76), 15);
  // The turn vectors are three 16-bit numbers each: turn_step 1,2,3 ends at +84 and turn_limit
  // -4,5,-6 ends at +90.
  EXPECT_EQ(le16(b, r + 84), 3);
  EXPECT_EQ(le16(b, r + 90), -6);
  EXPECT_EQ(le32(b, r + 120), 22);
  EXPECT_EQ(b[r + 124], 4);
  EXPECT_EQ(le16(b, r + 125), 1);  // turrets
  EXPECT_EQ(le16(b, r + 131), 2);  // guns
  EXPECT_EQ(le16(b, r + 137), 0);
  EXPECT_EQ(le16(b, r + 149), 0);
  // Names, flags and mounts after both records: guns before turrets.
  size_t p = 4 + 2 * 155;
  // A name is a 16-bit length that leaves out the terminator, then the characters and a NUL, so
  // SHIP.3DC takes 2 + 9 bytes.
  EXPECT_EQ(le16(b, p), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[p + 2])), "SHIP.3DC");
  p += 2 + 9;
  EXPECT_EQ(le16(b, p), 4);
  p += 2 + 5;
  EXPECT_EQ(le16(b, p), 0x1003);
  p += 2;
  // Each mount is six 32-bit numbers, 24 bytes: +44 is the last number of the second gun (24 + 20)
  // and +48 the first of the turret.
  EXPECT_EQ(le32(b, p), 1);
  EXPECT_EQ(le32(b, p + 44), -6);
  EXPECT_EQ(le32(b, p + 48), 7);
  p += 3 * 24;
  // DUD: an empty model name, its name, flags, no mounts; then the item base and spent class.
  EXPECT_EQ(b.size(), p + 3 + 6 + 2 + 4);
  // The spent class is named in the settings but stored as a row index, here 1 for DUD.
  EXPECT_EQ(le16(b, b.size() - 4), 1);
  EXPECT_EQ(le16(b, b.size() - 2), 1);
}

TEST(ObjectsEncoder, RefusesMalformedTables) {
  struct Row {
    std::string text;
    const char* message;
  };
  std::string bad_number = kEncodersShip;
  // replace() throws when find() has no match, so the searched cell must stay in the ship's row.
  bad_number.replace(bad_number.find("\t300\t"), 5, "\t3x0\t");
  std::string bad_mount = kEncodersShip;
  bad_mount.replace(bad_mount.find("7,8,9>"), 6, "7,8>");
  const Row rows[] = {
      {class_table(bad_number + kDud), "line 4: shield '3x0'"},
      {class_table(bad_mount + kDud), "turrets"},
      {class_table(std::string(kDud)), "id 1 is not the row's index 0"},
      {class_table(std::string(kEncodersShip) + kDud, "@item_class_base\t1\n"), "no @spent_projectile_class"},
      {class_table(std::string(kEncodersShip) + kDud, "@item_class_base\t1\n@spent_projectile_class\tNOPE\n"), "NOPE"},
      {class_table(std::string(kEncodersShip) + "1\tDUD\n"), "2 cells"},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_FALSE(encode_objects(r.text, &b, &error));
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
}

// A guided weapon's cruise speed and blast radius: the blast lands at +112; a guided class
// without either is refused.
TEST(ObjectsEncoder, GuidedClassesCarryACruiseSpeedAndABlastRadius) {
  // The extra column goes in just before the header's closing newline.
  const std::string header = std::string(kEncodersHeader).insert(std::string(kEncodersHeader).size() - 1, "\tblast");
  auto table = [&](const std::string& cruise, const std::string& blast) {
    return "@item_class_base\t1\n@spent_projectile_class\tDUD\n" + header +
           "0\tTORP\tT.3DC\t0\t2\t0x4000\t0\t0\t0\t0\t0\t0\t0\t0\t0\t" + cruise +
           "\t0\t0\t0\t-\t-\t0\t0\t0\t0\t0\t0\t0\t3\t-\t-\t-\t-\t-\t" + blast + "\n" +
           "1\tDUD\t-\t0\t1\t0x0800\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t-\t-\t-\t0\n";
  };
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(encode_objects(table("300", "30000"), &b, &error)) << error;
  // The first record starts at byte 4, and launch_speed lies at +64 within it.
  EXPECT_EQ(le32(b, 4 + 64), 300);
  EXPECT_EQ(le32(b, 4 + 112), 30000);
  for (const auto& [cruise, blast] : {std::pair{"0", "30000"}, std::pair{"300", "0"}}) {
    EXPECT_FALSE(encode_objects(table(cruise, blast), &b, &error)) << cruise << " " << blast;
    EXPECT_NE(error.find("guided class TORP needs a launch_speed and a blast"), std::string::npos) << error;
  }
}

// Item 11 stands before item 10 so that table order and id order differ. PLANET leads to AS, the
// surface region whose parent is A.
const char kGraph[] =
    "[regions]\n"
    "locale\tsystem\tnebula\tfourth\tquadrant\tsurface\tclosed\tparent\tplanet_tex\tcloud_tex\tpalette\tfirst_id\n"
    "NULSPACE\t-\t-\t-\t-\t0\t1\t-\t-\t-\t-\t0\n"
    "A\tSOL\t-\t-\tQ\t0\t0\t-\t-\t-\t-\t10\n"
    "AS\tSOL\t-\t-\tQ\t7\t0\tA\tT.PCX\tC.PCX\tP.PAL\t0\n"
    "[navigation]\n"
    "region\tid\ttype\tword2\tx\ty\tz\tleads_to\tname1\tname2\tint\tbyte\tinner\touter\tfurther\tname3\n"
    "A\t11\t4\t1\t1\t2\t3\tNULSPACE,A\tGATE\tJ\t-\t-\t-\t-\t-\t-\n"
    "A\t10\t1\t0\t0\t0\t20000000\tAS\tPLANET\tP\t5\t6\t7\t8\t9\tRING\n";

TEST(ConnectEncoder, WritesRegionsAndItemsInTableOrder) {
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(encode_connect(kGraph, &b, &error)) << error;
  EXPECT_EQ(le16(b, 0), 3);
  // NULSPACE: name, four empty names, surface, closed, first id, no items.
  size_t p = 2;
  EXPECT_EQ(le16(b, p), 8);
  // The name takes 2 + 9 bytes, and each of the four empty names takes 3: a zero length and a NUL.
  p += 2 + 9 + 4 * 3;
  EXPECT_EQ(b[p], 0);
  EXPECT_EQ(b[p + 1], 1);
  EXPECT_EQ(le16(b, p + 2), 0);
  EXPECT_EQ(le16(b, p + 4), 0);
  p += 6;
  // A: names, surface 0, closed 0, first id 10, two items, the first with id 11.
  p += 4 + 6 + 3 + 3 + 4;
  EXPECT_EQ(le16(b, p + 2), 10);
  EXPECT_EQ(le16(b, p + 4), 2);
  EXPECT_EQ(le16(b, p + 6), 11);
  EXPECT_EQ(le16(b, p + 6 + 18), 2);  // two destinations
  // Destinations are stored as region indexes in table order: NULSPACE is 0 and A is 1.
  EXPECT_EQ(le16(b, p + 6 + 20), 0);
  EXPECT_EQ(le16(b, p + 6 + 22), 1);
}

TEST(ConnectEncoder, RefusesInconsistentGraphs) {
  struct Row {
    std::string from, to;
    const char* message;
  };
  // Each row replaces the first match of 'from' in a fresh copy of the graph. Region A has
  // first_id 10 and two items, hence the range 10..11; giving the gate id 10 collides with the
  // planet's.
  const Row rows[] = {
      {"NULSPACE,A", "NULSPACE,B", "no region named 'B'"},
      {"A\t11\t", "A\t12\t", "id 12 is not one of the region's free ids 10..11"},
      {"A\t11\t", "A\t10\t", "id 10 is not one of"},
      {"\tA\tT.PCX", "\t-\tT.PCX", "no region named ''"},
      {"GATE", std::string(256, 'G'), "name1 is longer than 255"},
      {"\t7\t8\t9\t", "\t7\t8x\t9\t", "outer"},
      // A planet 9,999,999 from the gate: a craft coming through it would be in its approach.
      {"\t20000000\tAS", "\t10000002\tAS", "planetary item PLANET lies within 10000000 of GATE"},
  };
  for (const Row& r : rows) {
    std::string text = kGraph;
    text.replace(text.find(r.from), r.from.size(), r.to);
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_FALSE(encode_connect(text, &b, &error)) << r.to;
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
}

TEST(DataTables, StarterTablesEncode) {
  std::string objects, connect, error;
  // The path is joined from adjacent literals, so VORK_SOURCE_DIR must itself be a string literal.
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/objects.tsv", &objects));
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/connect.tsv", &connect));
  std::vector<uint8_t> b;
  ASSERT_TRUE(encode_objects(objects, &b, &error)) << error;
  TsvDocument doc;
  ASSERT_TRUE(tsv_parse(objects, &doc, &error));
  // Rows of a table without section headings are found under the empty section name.
  EXPECT_EQ(le16(b, 0), static_cast<int>(doc.sections[""].rows.size()));
  ASSERT_TRUE(encode_connect(connect, &b, &error)) << error;
  ASSERT_TRUE(tsv_parse(connect, &doc, &error));
  EXPECT_EQ(le16(b, 0), static_cast<int>(doc.sections["regions"].rows.size()));
}

}  // namespace
