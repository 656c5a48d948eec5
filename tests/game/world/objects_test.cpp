/*
 * Packs small text tables into binary images, runs the class, region graph and sine table parsers
 * on them, and checks the globals they fill. Other tests patch, cut or lengthen a valid image and
 * compare the refusal text. A data error normally ends the process, so the fixture swaps in a
 * handler that throws, and the death tests put the default back. Results live in globals such as
 * g_class_records and g_regions, which the fixture frees after a test. The last tests read the
 * packed starter libraries instead and compare them with the tables in the source tree.
 */
#include "world/objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "shell/language.h"
#include "tools/connect_data.h"
#include "tools/objects_data.h"
#include "tools/sintab_data.h"
#include "tools/tsv_table.h"
#include "world_test_util.h"

namespace {

// The data-error exit turned into an exception, so one test can try many bad files.
struct DataError {
  std::string file, message;
};
// A null file name becomes an empty string, because constructing std::string from null is
// undefined. An error without a file therefore reads ": message" once refusal() has joined the two
// parts.
[[noreturn]] void throw_data_error(const char* file, const char* message) {
  throw DataError{file ? file : "", message};
}

// Handler and loaded tables are process-wide, so they are set up and released around each test.
// Tests that need the real exit must reset the handler themselves after SetUp has run.
class Loaders : public ::testing::Test {
 protected:
  void SetUp() override {
    objects_set_data_error(throw_data_error);
    language_clear();  // the messages are checked with their tokens untranslated
  }
  void TearDown() override {
    // Null selects the default handler, which exits with code 1, as DataErrorsExitWithCodeOne
    // relies on.
    objects_set_data_error(nullptr);
    objects_free();
    connect_free();
  }
};

// The message of the data error a parse ends in, or "" when it succeeds.
std::string refusal(const std::function<void()>& parse) {
  // Only DataError is caught, so another exception type still fails the test instead of passing
  // for a refusal.
  try {
    parse();
  } catch (const DataError& e) {
    return e.file + ": " + e.message;
  }
  return "";
}

// Lines starting with @ are settings rather than columns. The spent projectile class is given by
// name and loads as an index: DUD is the second row, so it becomes 1.
const char kClassHeader[] =
    "@item_class_base\t2\n@spent_projectile_class\tDUD\n"
    "id\tname\tmodel\ttype_flags\ttype\tflags\tdamage\tlifetime\tshield\tarmour\trespawn\tclose_in\tengage\t"
    "accel\tmax_speed\tlaunch_speed\tshot_speed\thyperdrive\tjump_ms\tturn_step\tturn_limit\tturnaround\t"
    "range\tgun_ms\treload_ms\taim_ms\tmin_launch\tmax_launch\tweapon_kind\tpods\tguns\ttubes\tbays\tturrets\n";
// Table cells hold position>aim pairs separated by semicolons, so SHIP's gun cell yields two guns.
// SHIP's numbers differ from column to column and table to table, so a swapped field or table
// shows up in the round-trip test. A dash stands for an empty cell.
const char kClassRows[] =
    "0\tSHIP\tSHIP.3DC\t0x1003\t24\t0x0008\t-5\t1000\t300\t400\t7\t8\t9\t10\t11\t12\t13\t14\t15\t1,2,3\t-4,5,-6\t"
    "16\t17\t18\t19\t20\t21\t22\t4\t9,9,9>8,8,8\t1,2,3>4,5,6; -1,-2,-3>-4,-5,-6\t5,5,5>6,6,6\t7,7,7>0,0,0\t"
    "7,8,9>10,11,12\n"
    "1\tDUD\t-\t0\t1\t0x0800\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t-\t-\t-\n"
    "2\tGUN\tGUN.3DC\t0x1400\t2\t0x4000\t50\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\t-\t0\t0\t0\t0\t0\t0\t0\t3\t-\t"
    "0,0,1>0,0,2\t-\t-\t-\n";

// A failed encoding is reported by EXPECT_TRUE but does not stop the caller, since ASSERT cannot
// be used in a function that returns a value.
std::vector<uint8_t> encoded_classes() {
  std::vector<uint8_t> b;
  std::string error;
  EXPECT_TRUE(encode_objects(std::string(kClassHeader) + kClassRows, &b, &error)) << error;
  return b;
}

// Region indices follow row order: Nulspace 0, SURF 1, A 2, B 3, LATE 4. SURF stands before the
// region holding its planet and LATE after, and A's navigation rows are out of id order. Several
// tests depend on these positions, and graph_offsets() depends on the exact name lengths.
const char kGraph[] =
    "[regions]\n"
    "locale\tsystem\tnebula\tfourth\tquadrant\tsurface\tclosed\tparent\tplanet_tex\tcloud_tex\tpalette\tfirst_id\n"
    "Nulspace\tNONE\t-\t-\t-\t0\t1\t-\t-\t-\t-\t0\n"
    "SURF\tSOL\t-\t-\tQ\t3\t0\tA\tT.PCX\tC.PCX\tP.PAL\t0\n"
    "A\tSOL\tNEB\tX\tQ\t0\t0\t-\t-\t-\t-\t10\n"
    "B\tSOL\tNEB\t-\tQ\t0\t0\t-\t-\t-\t-\t20\n"
    "LATE\tSOL\t-\t-\tQ\t9\t0\tB\tT2.PCX\tC.PCX\tP.PAL\t0\n"
    "[navigation]\n"
    "region\tid\ttype\tword2\tx\ty\tz\tleads_to\tname1\tname2\tint\tbyte\tinner\touter\tfurther\tname3\n"
    "A\t12\t10\t0\t7\t8\t9\t-\tDEBRIS\tD\t-\t-\t40\t50\t60\t-\n"
    "A\t10\t2\t0\t1\t2\t30000003\tSURF\tPLANET\tP\t-7\t200\t110\t250\t33\tRING\n"
    "A\t11\t4\t5\t-1\t-2\t-3\tB,Nulspace\tGATE\tJ\t-\t-\t-\t-\t-\t-\n"
    "B\t20\t1\t0\t0\t0\t0\tLATE\tWORLD\tP\t0\t0\t0\t0\t0\tRING\n";

std::vector<uint8_t> encoded_graph(const std::string& text = kGraph) {
  std::vector<uint8_t> b;
  std::string error;
  EXPECT_TRUE(encode_connect(text, &b, &error)) << error;
  return b;
}

// Every byte holds its own offset, so a field's value tells where it was read. For example damage
// 0x0100 comes from bytes 0 and 1, low byte first, and turret_count 0x7E7D from bytes 125 and 126.
TEST_F(Loaders, ClassRecordFieldsAtTheirOffsets) {
  uint8_t image[kClassRecordBytes];
  for (int i = 0; i < kClassRecordBytes; ++i) image[i] = static_cast<uint8_t>(i);
  ClassRecord r;
  read_class_record(image, &r);
  EXPECT_EQ(r.damage, 0x0100);
  EXPECT_EQ(r.eye.x, 0x05040302);
  EXPECT_EQ(r.eye.z, 0x0D0C0B0A);
  EXPECT_EQ(r.lifetime_ms, 0x11100F0E);
  EXPECT_EQ(r.type, 0x1918);
  EXPECT_EQ(r.respawn_minutes, 0x1F1E1D1C);
  EXPECT_EQ(r.rebuild_minutes, 0x23222120);
  EXPECT_EQ(r.max_speed, 0x3F3E3D3C);
  EXPECT_EQ(r.turn_step[0], 0x5150);
  EXPECT_EQ(r.turn_limit[2], 0x5B5A);
  EXPECT_EQ(r.blast_radius, 0x73727170);
  EXPECT_EQ(r.missile_max_range, 0x7B7A7978);
  EXPECT_EQ(r.weapon_kind, 124);
  EXPECT_EQ(r.turret_count, 0x7E7D);
  // Offsets from 128 up set the top bit of a byte, so this 16-bit value is negative and the
  // expected constant needs the same cast.
  EXPECT_EQ(r.gun_count, static_cast<int16_t>(0x8483));
  EXPECT_EQ(r.pod_count, static_cast<int16_t>(0x9695));
  // The bytes in the pointer places are not zero here, so null shows that the reader does not take
  // table pointers from the image.
  EXPECT_EQ(r.turrets, nullptr);
  EXPECT_EQ(r.pods, nullptr);
}

// The rebuild time is a later column: tables without it give 0, a table with it the value.
TEST_F(Loaders, RebuildTimeFromItsColumn) {
  std::string header = kClassHeader;
  // Inserting at size() - 1 puts the new column names before the header's closing newline, which
  // keeps them on the same line.
  header.insert(header.size() - 1, "\teye\trebuild");
  // Each row gains an eye ("-") and a rebuild time: 0, 45, 0.
  std::string with;
  int row = 0;
  for (char c : std::string(kClassRows)) {
    // The extra cells go in just before each newline. The counter is compared before it is raised,
    // so the second row, DUD, is the one that gets 45.
    if (c == '\n') with += row++ == 1 ? "\t-\t45" : "\t-\t0";
    with += c;
  }
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(encode_objects(header + with, &b, &error)) << error;
  objects_parse("objects.dat", b.data(), b.size());
  EXPECT_EQ(g_class_records[0].rebuild_minutes, 0);
  EXPECT_EQ(g_class_records[1].rebuild_minutes, 45);
  // The second parse runs over tables that are still loaded, so the 0 below also shows that the
  // earlier 45 is not carried over.
  const std::vector<uint8_t> without = encoded_classes();
  objects_parse("objects.dat", without.data(), without.size());
  EXPECT_EQ(g_class_records[1].rebuild_minutes, 0);
}

TEST_F(Loaders, ClassesRoundTripFromTheTable) {
  std::vector<uint8_t> b = encoded_classes();
  // Table fields hold junk in the file; a class without turrets still gets a null table.
  std::memset(&b[4 + 155 + 127], 0xEE, 4);
  // A record is 155 bytes and its turret pointer sits at offset 127, right after the two-byte
  // count at 125. With the four header bytes, class 0's pointer is at 131 and class 1's at 286.
  std::memset(&b[4 + 127], 0xEE, 4);
  objects_parse("objects.dat", b.data(), b.size());
  ASSERT_EQ(g_class_record_count, 3);
  EXPECT_EQ(g_item_class_base, 2);
  EXPECT_EQ(g_spent_projectile_class, 1);
  const ClassRecord& ship = g_class_records[0];
  EXPECT_EQ(ship.damage, -5);
  EXPECT_EQ(ship.lifetime_ms, 1000);
  EXPECT_EQ(ship.shield, 300);
  EXPECT_EQ(ship.armour, 400);
  EXPECT_EQ(ship.flags, kClassFlagSpins);
  EXPECT_EQ(ship.type, kClassTypeStartingObject);
  EXPECT_EQ(ship.respawn_minutes, 7);
  EXPECT_EQ(ship.ai_close_distance, 8);
  EXPECT_EQ(ship.ai_engage_distance, 9);
  EXPECT_EQ(ship.acceleration, 10);
  EXPECT_EQ(ship.max_speed, 11);
  EXPECT_EQ(ship.launch_speed, 12);
  EXPECT_EQ(ship.projectile_speed, 13);
  EXPECT_EQ(ship.hyperdrive_power, 14);
  EXPECT_EQ(ship.jump_time_ms, 15);
  EXPECT_EQ(ship.turn_step[2], 3);
  EXPECT_EQ(ship.turn_limit[0], -4);
  EXPECT_EQ(ship.fighter_turnaround, 16);
  EXPECT_EQ(ship.weapon_range, 17);
  EXPECT_EQ(ship.gun_interval_ms, 18);
  EXPECT_EQ(ship.tube_reload_ms, 19);
  EXPECT_EQ(ship.tube_aim_ms, 20);
  EXPECT_EQ(ship.missile_min_range, 21);
  EXPECT_EQ(ship.missile_max_range, 22);
  EXPECT_EQ(ship.weapon_kind, 4);
  // Each table read from its place in the file order pods, guns, tubes, bays, turrets.
  ASSERT_EQ(ship.pod_count, 1);
  EXPECT_EQ(ship.pods[0].position.x, 9);
  ASSERT_EQ(ship.gun_count, 2);
  // Index 1 reads the second pair of the cell, -1,-2,-3>-4,-5,-6, which also checks that signs
  // survive.
  EXPECT_EQ(ship.guns[1].position.y, -2);
  EXPECT_EQ(ship.guns[1].aim.z, -6);
  EXPECT_EQ(ship.tubes[0].aim.x, 6);
  EXPECT_EQ(ship.bays[0].position.z, 7);
  ASSERT_EQ(ship.turret_count, 1);
  EXPECT_EQ(ship.turrets[0].aim.z, 12);
  EXPECT_STREQ(g_class_names[0].model_file, "SHIP.3DC");
  EXPECT_STREQ(g_class_names[0].display_name, "SHIP");
  EXPECT_EQ(g_class_names[0].type_flags, 0x1003);

  const ClassRecord& dud = g_class_records[1];
  EXPECT_EQ(dud.turret_count, 0);
  EXPECT_EQ(dud.turrets, nullptr);
  EXPECT_EQ(dud.guns, nullptr);
  EXPECT_STREQ(g_class_names[1].model_file, "");
  // GUN follows a class with no tables at all, so its muzzle is right only if DUD took no bytes of
  // the table data.
  EXPECT_EQ(g_class_records[2].guns[0].aim.z, 2);
}

TEST_F(Loaders, NavigationItemsAreStoredById) {
  std::vector<uint8_t> b = encoded_graph();
  connect_parse("connect.dat", b.data(), b.size());
  ASSERT_EQ(g_region_count, 5);
  EXPECT_EQ(g_null_region, 0);  // "Nulspace" in any case
  const RegionRecord& a = g_regions[2];
  EXPECT_EQ(a.index, 2);
  ASSERT_EQ(a.nav_count, 3);
  // An item's slot is its id minus this first id, so debris with id 12 lands in slot 2 although it
  // comes first in the image.
  EXPECT_EQ(a.first_location_id, 10);
  // File order 12, 10, 11; stored 10, 11, 12.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.nav_items[i].id, 10 + i);
  EXPECT_STREQ(a.nav_items[0].name1, "PLANET");
  EXPECT_STREQ(a.nav_items[0].name3, "RING");
  EXPECT_EQ(a.nav_items[0].extra_int, -7);
  // 200 does not fit a signed byte, where it would read as -56, so this checks that the field is
  // unsigned.
  EXPECT_EQ(a.nav_items[0].extra_byte, 200);
  EXPECT_EQ(a.nav_items[0].inner_shell, 110);
  EXPECT_EQ(a.nav_items[0].outer_shell, 250);
  EXPECT_EQ(a.nav_items[0].further_word, 33);
  const NavItem& gate = a.nav_items[1];
  EXPECT_EQ(gate.type, 4);
  EXPECT_EQ(gate.word2, 5);
  EXPECT_EQ(gate.position.z, -3);
  ASSERT_EQ(gate.destination_count, 2);
  // Destinations are pointers into g_regions and keep the order of the cell "B,Nulspace", which is
  // regions 3 and 0.
  EXPECT_EQ(gate.destinations[0], &g_regions[3]);
  EXPECT_EQ(gate.destinations[1], &g_regions[0]);
  // An absent item name is a null pointer, while an absent region name such as nebula_name is an
  // empty string. Code that handles both must not treat them alike.
  EXPECT_EQ(gate.name3, nullptr);
  const NavItem& debris = a.nav_items[2];
  EXPECT_EQ(debris.destinations, nullptr);
  EXPECT_EQ(debris.inner_shell, 40);
  EXPECT_EQ(debris.further_word, 60);
}

TEST_F(Loaders, RegionNamesAndSurfaces) {
  std::vector<uint8_t> b = encoded_graph();
  connect_parse("connect.dat", b.data(), b.size());
  // Equal names share one stored copy.
  EXPECT_STREQ(g_regions[2].system_name, "SOL");
  // EXPECT_EQ on two char pointers compares addresses, so this tests sharing. EXPECT_STREQ would
  // pass for separate copies as well.
  EXPECT_EQ(g_regions[2].system_name, g_regions[3].system_name);
  EXPECT_EQ(g_regions[1].system_name, g_regions[4].system_name);
  EXPECT_EQ(g_regions[2].nebula_name, g_regions[3].nebula_name);
  EXPECT_EQ(g_regions[0].nebula_name, g_regions[3].fourth_name);  // empty names too
  EXPECT_STREQ(g_regions[0].nebula_name, "");
  // Looking up text that is already stored returns the existing copy, with the length passed
  // separately.
  EXPECT_EQ(connect_string("SOL", 3), g_regions[2].system_name);
  EXPECT_STREQ(g_regions[2].fourth_name, "X");
  EXPECT_EQ(g_regions[2].planet_texture, nullptr);  // space regions have none

  // SURF comes before the planet that leads to it: the type-2 item gives it kind 5.
  const RegionRecord& surf = g_regions[1];
  // SURF's own row says 3, but the planet item in region A is read later and overwrites it. For
  // LATE the order is reversed, so its own 9 is what remains.
  EXPECT_EQ(surf.surface_kind, 5);
  EXPECT_EQ(surf.planetary_item, &g_regions[2].nav_items[0]);
  EXPECT_EQ(surf.parent, &g_regions[2]);
  EXPECT_STREQ(surf.planet_texture, "T.PCX");
  EXPECT_STREQ(surf.palette_name, "P.PAL");
  // LATE comes after its planet item: its own byte replaces the kind, the item stays.
  const RegionRecord& late = g_regions[4];
  EXPECT_EQ(late.surface_kind, 9);
  EXPECT_EQ(late.planetary_item, &g_regions[3].nav_items[0]);
  EXPECT_EQ(g_regions[0].closed, 1);
}

TEST_F(Loaders, SineTableCopiesTheRecord) {
  std::vector<uint8_t> b = encode_sintab();
  sintab_parse("sintab", b.data(), b.size());
  int32_t want[kSintabEntries];
  sintab_compute(want);
  EXPECT_EQ(std::memcmp(g_sine_table, want, sizeof want), 0);
  // The record's 2052 bytes hold 513 four-byte entries, so 512 is the last one and carries the
  // largest positive 32-bit value.
  EXPECT_EQ(g_sine_table[512], 0x7FFFFFFF);
  // The size must match exactly: one byte too many is refused, and so is a table one entry short
  // at 2048 bytes.
  b.push_back(0);
  EXPECT_EQ(refusal([&] { sintab_parse("sintab", b.data(), b.size()); }), "sintab: the sine table is 2053 bytes, not 2052");
  EXPECT_EQ(refusal([&] { sintab_parse("sintab", b.data(), 2048); }), "sintab: the sine table is 2048 bytes, not 2052");
}

TEST_F(Loaders, EveryTruncationAndOverlengthIsRefused) {
  for (const auto& file : {std::pair{"objects.dat", encoded_classes()}, std::pair{"connect.dat", encoded_graph()}}) {
    const char* name = file.first;
    const std::vector<uint8_t>& bytes = file.second;
    auto parse = [name = name](const std::vector<uint8_t>& b) {
      if (std::strcmp(name, "objects.dat") == 0)
        objects_parse(name, b.data(), b.size());
      else
        connect_parse(name, b.data(), b.size());
    };
    // Cuts at every length from 0 to one byte short of the whole, so each read in the parser meets
    // the end of the data at some point.
    for (size_t n = 0; n < bytes.size(); ++n) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
      std::string message = refusal([&] { parse(cut); });
      // rfind with start 0 returns 0 only when the message begins with the file name, so this also
      // fails on the empty string of an accepted parse.
      EXPECT_EQ(message.rfind(std::string(name) + ": ", 0), 0u) << name << " cut to " << n << ": " << message;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(refusal([&] { parse(longer); }), std::string(name) + ": 1 bytes left over after the last item");
    // The untouched image must still load after all the refusals, which shows that a failed parse
    // leaves nothing behind that blocks a later one.
    EXPECT_EQ(refusal([&] { parse(bytes); }), "");
  }
}

// Little-endian patches of a valid image.
void put16(std::vector<uint8_t>& b, size_t at, int v) {
  // Negative values are stored as two's complement, so -1 writes FF FF and 30000 writes 30 75. The
  // caller must leave room for two bytes at the offset.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST_F(Loaders, BadClassCountsAndLengthsAreRefused) {
  // With 155-byte records this is 4 + 465 = 469, the byte named in the expected message for a
  // negative string length.
  const size_t names = 4 + 3 * kClassRecordBytes;  // first string of the side data
  struct Row {
    std::function<void(std::vector<uint8_t>&)> patch;
    const char* message;
  };
  // The class count is read as unsigned, so 0xFFFF is reported as 65535, while a gun count of the
  // same bits is reported as -1. Offsets 131 and 125 inside class 0 are its gun and turret counts.
  // A length of 0x7FFF passes the sign check and fails at 471, just after its own two bytes.
  const Row rows[] = {
      {[](auto& b) { put16(b, 0, 400); }, "objects.dat: 400 classes do not fit the "},
      {[](auto& b) { put16(b, 0, 0xFFFF); }, "objects.dat: 65535 classes do not fit"},
      {[](auto& b) { put16(b, 4 + 131, -1); }, "objects.dat: class 0: gun count -1 is negative"},
      {[](auto& b) { put16(b, 4 + 125, 30000); }, "objects.dat: truncated at byte"},
      {[&](auto& b) { put16(b, names, -2); }, "objects.dat: string length -2 at byte 469 is negative"},
      {[&](auto& b) { put16(b, names, 0x7FFF); }, "objects.dat: truncated at byte 471"},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> b = encoded_classes();
    r.patch(b);
    std::string message = refusal([&] { objects_parse("objects.dat", b.data(), b.size()); });
    EXPECT_EQ(message.rfind(r.message, 0), 0u) << message;
  }
  EXPECT_EQ(g_class_records, nullptr);  // nothing half-loaded is left behind
}

// Offsets in the encoded kGraph image.
struct GraphOffsets {
  size_t parent;       // SURF's parent index
  size_t a_items;      // A's first item block (the debris item, id 12)
  size_t planet;       // A's second block (the planet item, id 10)
  size_t planet_dest;  // the planet item's destination count
};

GraphOffsets graph_offsets(const std::vector<uint8_t>& b) {
  GraphOffsets o{};
  // A string takes two length bytes, its characters and one more byte, so "Nulspace" is 2 + 9 and
  // an empty name is 3. Changing a name in kGraph ahead of these fields moves the offsets.
  const size_t surf = 2 + (2 + 9) + (2 + 5) + 3 + 3 + 3 + 6;  // after Nulspace's block
  o.parent = surf + (2 + 5) + (2 + 4) + 3 + 3 + (2 + 2) + 2;
  // The bound i + 6 keeps the six-byte comparison inside the image and cannot wrap below zero on a
  // short one. Without a match a_items stays 0, which the test asserts against.
  for (size_t i = 0; i + 6 < b.size(); ++i)  // A: first id 10, 3 items, first id 12
    if (b[i] == 10 && b[i + 1] == 0 && b[i + 2] == 3 && b[i + 3] == 0 && b[i + 4] == 12 && b[i + 5] == 0)
      o.a_items = i + 4;
  // Debris block: id, type, word2, position, no destinations, two names, three words.
  o.planet = o.a_items + 2 + 2 + 2 + 12 + 2 + (2 + 7) + (2 + 2) + 6;
  // The count follows the id, type and word2 at two bytes each and a twelve-byte position: 6 + 12
  // = 18.
  o.planet_dest = o.planet + 18;
  return o;
}

TEST_F(Loaders, BadGraphCountsIndicesAndIdsAreRefused) {
  const std::vector<uint8_t> good = encoded_graph();
  const GraphOffsets o = graph_offsets(good);
  // These checks prove that the computed offsets hit the intended fields before anything is
  // patched: parent region 2, planet id 10 and one destination.
  ASSERT_NE(o.a_items, 0u);
  ASSERT_EQ(good[o.parent], 2);
  ASSERT_EQ(good[o.planet], 10);
  ASSERT_EQ(good[o.planet_dest], 1);
  auto at = [](size_t n) { return std::to_string(n); };
  struct Row {
    size_t offset;
    int value;
    std::string message;
  };
  // Limits are tried just past their ends: ids 9 and 13 around 10-12, and region 5 when the last
  // is 4. Patching the planet's id to 12 repeats the debris id that was read before it.
  const Row rows[] = {
      {0, -1, "region count -1 at byte 0 is negative"},
      {0, 30000, "region count 30000 at byte 0 does not fit the"},
      {2, 256, "name length 256 at byte 2 is outside 0-255"},
      {2, -1, "name length -1 at byte 2 is outside 0-255"},
      {o.parent, 5, "parent region 5 at byte " + at(o.parent) + " is not a region (0-4)"},
      {o.a_items, 13, "navigation id 13 at byte " + at(o.a_items) + " is outside region 2 (ids 10-12)"},
      {o.a_items, 9, "navigation id 9 at byte " + at(o.a_items) + " is outside region 2 (ids 10-12)"},
      {o.planet, 12, "navigation id 12 at byte " + at(o.planet) + " is given twice"},
      {o.planet_dest, 30000, "destination count 30000 at byte " + at(o.planet_dest) + " does not fit"},
      {o.planet_dest, -3, "destination count -3 at byte " + at(o.planet_dest) + " is negative"},
      {o.planet_dest + 2, 5, "destination 5 at byte " + at(o.planet_dest + 2) + " is not a region (0-4)"},
      {o.planet_dest + 2, -1, "destination -1 at byte " + at(o.planet_dest + 2) + " is not a region (0-4)"},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> b = good;
    put16(b, r.offset, r.value);
    std::string message = refusal([&] { connect_parse("connect.dat", b.data(), b.size()); });
    EXPECT_EQ(message.rfind("connect.dat: " + r.message, 0), 0u) << message;
  }
  EXPECT_EQ(g_regions, nullptr);
}

TEST_F(Loaders, MissingNullRegionEndsTheProgram) {
  std::string text = kGraph;
  // Replaces the eight characters of the name only, leaving the rest of the row. The gate's
  // destination is renamed as well, so that it still names a region in the table.
  text.replace(text.find("Nulspace\tNONE"), 8, "Nowhere");
  text.replace(text.find("B,Nulspace"), 10, "B,Nowhere");
  std::vector<uint8_t> b = encoded_graph(text);
  // This error carries no file name, hence the message starting with a bare colon.
  EXPECT_EQ(refusal([&] { connect_parse("connect.dat", b.data(), b.size()); }), ": NULLSPACE region not found");
  EXPECT_EQ(g_regions, nullptr);
}

using LoadersDeathTest = Loaders;

TEST_F(LoadersDeathTest, DataErrorsExitWithCodeOne) {
  // The throwing handler from SetUp must go, because EXPECT_EXIT needs the child process to really
  // exit.
  objects_set_data_error(nullptr);
  std::vector<uint8_t> b = encoded_classes();
  b.pop_back();
  EXPECT_EXIT(objects_parse("objects.dat", b.data(), b.size()), ::testing::ExitedWithCode(1),
              "objects.dat: truncated at byte");
  std::string text = kGraph;
  text.replace(text.find("Nulspace\tNONE"), 8, "Nowhere");
  text.replace(text.find("B,Nulspace"), 10, "B,Nowhere");
  std::vector<uint8_t> g = encoded_graph(text);
  // The anchored pattern checks that the default handler prints this message without a file name
  // in front.
  EXPECT_EXIT(connect_parse("connect.dat", g.data(), g.size()), ::testing::ExitedWithCode(1),
              "^NULLSPACE region not found\n$");
}

TEST_F(Loaders, StarterDataMatchesTheTables) {
  std::string objects, connect, error;
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/objects.tsv", &objects));
  ASSERT_TRUE(tsv_read_file(VORK_SOURCE_DIR "/data/connect.tsv", &connect));
  TsvDocument classes, graph;
  ASSERT_TRUE(tsv_parse(objects, &classes, &error));
  ASSERT_TRUE(tsv_parse(connect, &graph, &error));
  open_starter_libraries();

  objects_load("objects.dat");
  EXPECT_EQ(g_class_record_count, static_cast<int>(classes.sections[""].rows.size()));
  EXPECT_EQ(std::to_string(g_item_class_base), classes.settings["item_class_base"]);
  // The table gives this setting as a name while the loader keeps an index, so the comparison goes
  // through the class's display name.
  EXPECT_STREQ(g_class_names[g_spent_projectile_class].display_name, classes.settings["spent_projectile_class"].c_str());
  // The classes that the game looks up by name are there.
  for (const char* name : {"DREADHULL", "INTERCEPTOR", "SHUTTLE1", "ATV", "CARGO", "CARGO2", "CONTRAIL", "LASER6",
                           "TORP1", "ZERATHA", "FRAG0", "FRAG6"}) {
    int found = -1;
    for (int i = 0; i < g_class_record_count; ++i)
      if (std::strcmp(g_class_names[i].display_name, name) == 0) found = i;
    EXPECT_GE(found, 0) << name;
  }
  EXPECT_GE(g_class_record_count, g_item_class_base + 55);  // every launchable item position

  connect_load("connect.dat");
  EXPECT_EQ(g_region_count, static_cast<int>(graph.sections["regions"].rows.size()));
  int items = 0;
  for (int i = 0; i < g_region_count; ++i) items += g_regions[i].nav_count;
  EXPECT_EQ(items, static_cast<int>(graph.sections["navigation"].rows.size()));
  // ASSERT rather than EXPECT, because the next line uses the value as an index.
  ASSERT_GE(g_null_region, 0);
  EXPECT_STREQ(g_regions[g_null_region].locale_name, "NULSPACE");

  // Clearing the table first makes sure that the comparison sees what sintab_load() wrote and not
  // the result of an earlier parse.
  std::memset(g_sine_table, 0, sizeof g_sine_table);
  ASSERT_EQ(sintab_load(), 1);
  int32_t want[kSintabEntries];
  sintab_compute(want);
  EXPECT_EQ(std::memcmp(g_sine_table, want, sizeof want), 0);
  MfsCloseAll();
}

TEST_F(LoadersDeathTest, MissingRecordExitsWithCodeOne) {
  open_starter_libraries();
  // The throwing handler is still installed here, yet an exit is expected: a missing record does
  // not go through the data error handler.
  EXPECT_EXIT(objects_load("nothere.dat"), ::testing::ExitedWithCode(1), "ERROR_LOADING nothere.dat\n");
  EXPECT_EXIT(connect_load("nothere.dat"), ::testing::ExitedWithCode(1), "ERROR_LOADING nothere.dat\n");
  MfsCloseAll();
}

}  // namespace
