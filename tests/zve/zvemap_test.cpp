// The map files and what the engine keeps of them: the record images, the window read and
// written, the map sections, the object grid and the extended-texture list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/zve/zve_map_fixture.h"

namespace {

using namespace zvetest;
using ZveMaps_ = ZveMapTest;

// Reads four bytes in file order, lowest first, without a bounds check, so at + 3 must lie inside
// b. A field narrower than four bytes is read together with its neighbours: a lone 0x77 in the
// fourth byte comes out as 0x77000000.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Compares the written record images instead of the structs, so members the record does not carry
// have no say. That lets an object chained through next in the grid equal the unlinked one it was
// read from.
bool same_object(const PlacedObject& a, const PlacedObject& b) {
  ByteWriter wa, wb;
  write_zve_object(wa, a);
  write_zve_object(wb, b);
  return wa.data() == wb.data();
}

// Every object of the window grid in row order, each with its cell.
struct Placed {
  // Borrowed from the grid: the pointer is dead once the objects are removed or another map is
  // read.
  PlacedObject* object;
  int x, y;
};
std::vector<Placed> window_objects() {
  std::vector<Placed> out;
  // A cell's index is y * 256 + x, so index 770 is x = 2, y = 3. Objects sharing a cell follow
  // each other in chain order.
  for (int i = 0; i < kZveMapCells; ++i)
    for (PlacedObject* o = g_zve_object_grid[i]; o; o = o->next) out.push_back({o, i % 256, i / 256});
  return out;
}

// Collects the keys in list order and checks the back links on the way. prev starts as null, so
// the head must have no previous record. A broken link is reported but does not stop the walk.
std::vector<uint32_t> keys(const ZveExtTexture* e) {
  std::vector<uint32_t> out;
  for (const ZveExtTexture* prev = nullptr; e; prev = e, e = e->next) {
    EXPECT_EQ(e->previous, prev);
    out.push_back(e->key);
  }
  return out;
}

// Fills the fields with values that differ from each other, so a field written at the wrong offset
// or in the wrong order shows up as a wrong word in the table below.
TEST(ZveRecords, ImagesHaveTheirSizesAndOffsets) {
  ZveMapHeader h{};
  h.magic = kZveMapMagic;
  h.version = 4;
  h.unknown[0] = 0x101, h.unknown[2] = 0x303;
  h.object_count = 0x222;
  // Nine bytes take the literal's NUL along and fill the field. It starts at 24, which puts the
  // extended count at 33: the record is packed, with no padding to align its words.
  std::memcpy(h.name, "abcdefgh", 9);
  h.ext_count = 0x333;
  std::memcpy(h.second_name, "second", 7);
  // The reserved bytes begin at 37 + 9 = 46, so index 1006 is byte 1052, the top byte of the word
  // read at 1049.
  h.reserved[1006] = 0x77;
  ByteWriter hw;
  write_zve_header(hw, h);
  const std::vector<uint8_t>& hb = hw.data();
  ASSERT_EQ(hb.size(), kZveHeaderBytes);

  PlacedObject o = object_at("LACE", 0x123456, 0x654321, 0x11);
  o.race = 0x22, o.caste = 0x33, o.skill = 0x44;
  ByteWriter ow;
  write_zve_object(ow, o);
  const std::vector<uint8_t>& ob = ow.data();
  ASSERT_EQ(ob.size(), kZveObjectRecordBytes);

  ZveExtTexture e{};
  e.id = 2048;
  e.key = 0x4455;
  e.corners[0] = {1, 2};
  e.corners[3] = {7, 8};
  ByteWriter ew;
  write_zve_ext_texture(ew, e);
  const std::vector<uint8_t>& eb = ew.data();
  ASSERT_EQ(eb.size(), kZveExtTextureBytes);

  // Text is checked as a little-endian word too: "LACE" is 4C 41 43 45 in the file and reads as
  // 0x4543414C. Frame offsets are written as 9 + n because the frame follows the nine-byte type.
  struct Row {
    const char* what;
    const std::vector<uint8_t>& image;
    size_t offset;
    uint32_t value;
  } rows[] = {
      {"magic", hb, 0, kZveMapMagic},       {"version", hb, 4, 4},
      {"first word", hb, 8, 0x101},         {"third word", hb, 16, 0x303},
      {"object count", hb, 20, 0x222},      {"name", hb, 24, 0x64636261},
      {"ext count", hb, 33, 0x333},         {"second name", hb, 37, 0x6f636573},
      {"reserved end", hb, 1049, 0x77000000},
      {"object type", ob, 0, 0x4543414c},   {"frame position x", ob, 9 + 112, 0x123456},
      {"frame position y", ob, 9 + 116, 0x654321},
      {"frame reserved", ob, 9 + 136, 0},   {"object id", ob, 173, 0x11},
      {"race", ob, 177, 0x22},              {"caste", ob, 181, 0x33},
      {"skill", ob, 185, 0x44},             {"pointer words", ob, 189, 0},
      {"second pointer word", ob, 193, 0},  {"ext id and descriptor", eb, 0, 2048},
      {"ext key", eb, 6, 0x4455},           {"first corner u", eb, 10, 1},
      {"first corner v", eb, 14, 2},        {"last corner v", eb, 38, 8},
  };
  for (const Row& r : rows) EXPECT_EQ(le32(r.image, r.offset), r.value) << r.what;

  // The maps follow the header at their offsets.
  MapFile file;
  file.objects.push_back(o);
  const std::vector<uint8_t> bytes = file.bytes();
  ASSERT_EQ(bytes.size(), kZveObjectsOffset + kZveObjectRecordBytes);
  // The fixture's maps are patterns of the cell index i: heights i % 53, textures i * 7 % 3328 in
  // two bytes each, colours the row i / 256. For i = 300 the texture is 2100, whose low byte is
  // 52, and the colour is 1.
  EXPECT_EQ(bytes[kZveHeightMapOffset + 300], 300 % 53);
  EXPECT_EQ(bytes[kZveTextureMapOffset + 2 * 300], 300 * 7 % 256);
  EXPECT_EQ(bytes[kZveColourMapOffset + 300], 1);
  EXPECT_EQ(bytes[kZveObjectsOffset + 173], 0x11);
}

TEST_F(ZveMaps_, TheWindowReadsWritesAndReadsBackEveryField) {
  MapFile file(5, "round");
  // The third object lies five units from the first, inside the same cell, with another cell's
  // object between them in the file. File order and grid order therefore differ, and the test can
  // tell which one is used.
  file.objects = {object_at("LACE", centre(3), centre(4), 1), object_at("ASTBASE", centre(200), centre(4), 2),
                  object_at("LACE", centre(3), centre(4) + 5, 3), object_at("NOSUCH", centre(0), centre(255), 4)};
  ZveTextureDesc* runway = zveFindTextureDescriptor(2048);
  // The keys are 9 + 255 = 264 and 8 + 255 = 263, falling on purpose: a reader that sorted the
  // records would be caught.
  file.extended = {zveExtendedTextureRecord(runway, 9, 1, 64, 0, 64), zveExtendedTextureRecord(runway, 8, 1, 0, 0, 64)};
  put_map("round", file);

  uint8_t* height = zveReadZveFile("round");
  // The reader fills the shared window and returns its height cells, so there is no buffer for the
  // caller to free, and the next read overwrites them.
  ASSERT_EQ(height, g_zve_window.height.cells);
  EXPECT_EQ(g_zve_window.height.at(5, 1), (256 + 5) % 53);
  EXPECT_EQ(g_zve_window.texture.at(5, 1), (256 + 5) * 7 % 3328);
  EXPECT_EQ(g_zve_window.colour.at(5, 255), 255);
  // Objects by cell in row order, one cell's in file order, descriptors found.
  std::vector<Placed> placed = window_objects();
  ASSERT_EQ(placed.size(), 4u);
  // For each grid position, the index of its object in file.objects: cell (3, 4) holds 0 and 2,
  // then come (200, 4) with 1 and (0, 255) with 3.
  const int order[] = {0, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(same_object(*placed[size_t(i)].object, file.objects[size_t(order[i])])) << i;
    EXPECT_EQ(placed[size_t(i)].object->descriptor, zveFindObject(file.objects[size_t(order[i])].type)) << i;
  }
  EXPECT_EQ(placed[3].x, 0);
  EXPECT_EQ(placed[3].y, 255);
  EXPECT_EQ(placed[3].object->descriptor, nullptr);
  // Extended records in file order, each with its descriptor.
  EXPECT_EQ(keys(g_zve_ext_textures), (std::vector<uint32_t>{9 + 255, 8 + 255}));
  EXPECT_EQ(g_zve_ext_textures->descriptor, runway);
  // The far corner is inclusive: origin 64 plus size 64 less 1 is 127.
  EXPECT_EQ(g_zve_ext_textures->corners[2].u, 127);

  // Written under the header's name, read again: the same bytes.
  ZveMapHeader h = file.header;
  std::memcpy(h.name, "copy", 5);
  // Stale on purpose. The writer must put the current version and the real counts into the
  // caller's header, as the checks after the call show.
  h.version = 4;
  h.object_count = 99;
  ASSERT_EQ(zveWriteZveFile(height, &h), 1);
  EXPECT_STREQ(g_zve_current_map, "copy");
  EXPECT_EQ(h.version, 5u);
  EXPECT_EQ(h.object_count, 4u);
  EXPECT_EQ(h.ext_count, 2u);
  std::vector<uint8_t> expected = file.bytes();
  // The name field starts at byte 24. The four written NULs and the literal's own one clear the
  // rest of its nine bytes, so nothing of "round" remains to differ.
  std::memcpy(expected.data() + 24, "copy\0\0\0\0", 9);
  // The writer takes objects from the grid, so the same cell's objects come together.
  expected.erase(expected.begin() + kZveObjectsOffset, expected.begin() + kZveObjectsOffset + 4 * kZveObjectRecordBytes);
  ByteWriter in_grid_order;
  for (int i : order) write_zve_object(in_grid_order, file.objects[size_t(i)]);
  expected.insert(expected.begin() + kZveObjectsOffset, in_grid_order.data().begin(), in_grid_order.data().end());
  EXPECT_EQ(file_bytes(map_path("copy")), expected);
  // A second generation: the written file is read and written once more, and apart from the name
  // the bytes must not change. This catches a loss that the first comparison with the fixture's
  // image could miss.
  zveReadZveFile("copy");
  ASSERT_EQ(window_objects().size(), 4u);
  ZveMapHeader again = h;
  std::memcpy(again.name, "again", 6);
  zveWriteZveFile(g_zve_window.height.cells, &again);
  EXPECT_EQ(file_bytes(map_path("again")).size(), expected.size());
  std::vector<uint8_t> a = file_bytes(map_path("again"));
  std::memcpy(a.data() + 24, "copy\0\0\0\0", 9);
  EXPECT_EQ(a, expected);
}

TEST_F(ZveMaps_, OldVersionsAndRefusedOnes) {
  // Version 2: 189-byte objects with caste and skill 0, no extended records though counted.
  MapFile v2(2, "old");
  v2.objects = {object_at("LACE", centre(1), centre(1), 5)};
  v2.header.object_count = 1;
  v2.header.ext_count = 3;
  put_bytes(map_path("old"), v2.bytes(false));
  // Leaves a record of an earlier map in the list first; without it the null check after the read
  // would pass even if the reader never cleared the list.
  zveMarkExtendedTexture(std::make_unique<ZveExtTexture>(zveExtendedTextureRecord(nullptr, 1, 1, 0, 0, 1)).get());
  zveReadZveFile("old");
  ASSERT_EQ(window_objects().size(), 1u);
  const PlacedObject& o = *window_objects()[0].object;
  EXPECT_EQ(o.id, 5);
  // No planet is entered yet, so this is the race stored in the file.
  EXPECT_EQ(o.race, 7);
  EXPECT_EQ(o.caste, 0);
  EXPECT_EQ(o.skill, 0);
  EXPECT_EQ(g_zve_ext_textures, nullptr) << "a file without records leaves none of another map";
  ZveMapSection* s = zveReadGlobalSection("old");
  EXPECT_EQ(s->version, 2u);
  EXPECT_STREQ(s->second_name, "        ");

  // The entered planet's race replaces the objects'.
  ZvePhysicalPlanet planet{};
  planet.dh_race = 12;
  // The global points at a local here, so it has to be reset before the test returns.
  g_zve_current_planet = &planet;
  zveReadZveFile("old");
  EXPECT_EQ(window_objects()[0].object->race, 12);
  g_zve_current_planet = nullptr;

  // The version is judged before the magic; the section reader never looks at the magic.
  struct Row {
    // An empty message in a row means that the reader accepts the file. The first two rows have
    // both a bad version and a bad magic, so the message tells which is checked first.
    uint32_t version, magic;
    const char* window;
    const char* section;
  } rows[] = {
      {1, 0, "zveReadZveFile(): invalid zvefile version", "zveReadGlobalSection(): invalid zvefile version"},
      {6, 0, "zveReadZveFile(): invalid zvefile version", "zveReadGlobalSection(): invalid zvefile version"},
      {5, 0x12345678, "zveReadZveFile(): not a valid .zve file", ""},
      {3, kZveMapMagic, "", ""},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string name = "v" + std::to_string(n++);
    MapFile f(r.version, name.c_str());
    f.header.magic = r.magic;
    put_map(name, f);
    // Each fatal error abandons the reader part way, so start() comes between attempts, and each
    // row uses a map name of its own.
    EXPECT_EQ(fatal_message([&] { zveReadZveFile(name.c_str()); }), r.window) << r.version;
    start();
    EXPECT_EQ(fatal_message([&] { zveReadGlobalSection(name.c_str()); }), r.section) << r.version;
    start();
  }
}

TEST_F(ZveMaps_, ShortFilesAndCountsPastTheEndAreFatalNamingTheFile) {
  MapFile good(5, "good");
  good.objects = {object_at("LACE", centre(1), centre(1), 1)};
  good.extended = {zveExtendedTextureRecord(zveFindTextureDescriptor(2048), 1, 1, 0, 0, 64)};
  // One object and one extended record, so the counts of 1 in the table are the true ones and the
  // first three rows fail by length alone.
  const std::vector<uint8_t> whole = good.bytes();
  struct Row {
    const char* what;
    // Cutting a single byte is already too much. The large counts test the size arithmetic:
    // 16777216 objects of 197 bytes are 3305111552 bytes, beyond a signed 32-bit number, and
    // 4294967295 extended records overflow 32 bits altogether. A wrapped total could look small
    // enough to fit.
    size_t keep;         // bytes of the good file kept
    uint32_t objects, ext;
    const char* said;
  } rows[] = {
      {"a header cut short", 1000, 1, 1, "is shorter than a map header"},
      {"maps cut short", kZveColourMapOffset, 1, 1, "fewer than its maps"},
      {"an object missing", whole.size() - 1, 1, 1, "fewer than its maps and the 1 objects and 1 extended"},
      {"objects counted past the end", whole.size(), 0x01000000, 1, "the 16777216 objects"},
      {"records counted past the end", whole.size(), 1, 0xFFFFFFFF, "4294967295 extended textures"},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(r.keep));
    // The two counts occupy bytes 20 to 23 and 33 to 36, so 37 bytes are needed to patch both.
    if (bytes.size() >= 37) {
      for (int i = 0; i < 4; ++i) bytes[size_t(20 + i)] = uint8_t(r.objects >> (8 * i));
      for (int i = 0; i < 4; ++i) bytes[size_t(33 + i)] = uint8_t(r.ext >> (8 * i));
    }
    put_bytes(map_path("cut"), bytes);
    for (bool section : {false, true}) {
      // The readers return different pointer types; the casts to void give both arms of the
      // conditional one type.
      const std::string said = fatal_message([&] { section ? (void)zveReadGlobalSection("cut") : (void)zveReadZveFile("cut"); });
      EXPECT_NE(said.find("cut.zve"), std::string::npos) << r.what << ": " << said;
      EXPECT_NE(said.find(r.said), std::string::npos) << r.what << ": " << said;
      start();
    }
  }
  // The control case: the same name with the uncut bytes reads without an error, so the failures
  // above come from the cuts and counts.
  put_bytes(map_path("cut"), whole);
  EXPECT_EQ(fatal_message([&] { zveReadZveFile("cut"); }), "");
}

TEST_F(ZveMaps_, ObjectsWithoutACellAreSkippedAndLoggedAndTypesEndInANul) {
  capture_log();
  MapFile file(5, "edges");
  PlacedObject long_type = object_at("LACE", centre(255), centre(0), 1);
  // The reader ends the type by overwriting its ninth byte, so "ASTBASEXY" comes back as
  // "ASTBASEX". The object is still placed.
  std::memcpy(long_type.type, "ASTBASEXY", 9);  // no NUL in its nine bytes
  // The values sit right at the borders. 256 << 19 is the first unit past the last column or row,
  // and -1 is the last one before the first; dividing -1 by the cell size would round it to cell 0
  // and let it in.
  file.objects = {object_at("LACE", -1, centre(0), 2), long_type, object_at("LACE", centre(0), 256 << 19, 3),
                  object_at("LACE", INT32_MIN, INT32_MAX, 4)};
  put_map("edges", file);
  zveReadZveFile("edges");
  std::vector<Placed> placed = window_objects();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_STREQ(placed[0].object->type, "ASTBASEX");
  EXPECT_EQ(placed[0].x, 255);
  const std::string log = zve_log_text();
  EXPECT_NE(log.find("edges.zve: object LACE at -1,262144 lies outside the map, skipped"), std::string::npos) << log;
  EXPECT_NE(log.find("object LACE at 262144,134217728 lies outside"), std::string::npos) << log;

  // Nothing is placed while placement is off.
  g_zve_place_objects = 0;
  zveReadZveFile("edges");
  EXPECT_TRUE(window_objects().empty());
}

TEST_F(ZveMaps_, AMissingMapFallsBackToDefault) {
  put_map("default", MapFile(5, "default"));
  std::string path;
  // The caller closes the returned file. path receives the name of the file that was really
  // opened, which is how the test sees the fallback.
  FILE* f = zveOpenMapFile("nosuch", &path);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(path, dir_.string() + ":\\zve\\default.zve");
  // A name holding ".zve" keeps it.
  put_map("kept", MapFile(5, "kept"));
  f = zveOpenMapFile("kept.zve", &path);
  std::fclose(f);
  EXPECT_EQ(path, dir_.string() + ":\\zve\\kept.zve");
  // The alternate path before the default.
  g_zve_primary_path = (dir_ / "none").string() + ":\\";
  f = zveOpenMapFile("kept", &path);
  std::fclose(f);
  EXPECT_EQ(path, dir_.string() + ":\\zve\\kept.zve");

  // With the default gone too, the error names the last file tried, not the map that was asked
  // for.
  std::filesystem::remove(map_path("default"));
  EXPECT_EQ(fatal_message([] { zveReadZveFile("nosuch"); }),
            "zveReadZveFile() File open error: " + dir_.string() + ":\\zve\\default.zve");
}

TEST_F(ZveMaps_, TheWriterRefusesNamesOutsideItsFolder) {
  // A ".." is refused anywhere in the name, even inside "x..y" where it is no folder. A single dot
  // is allowed, as "fine.zve" shows below, and that name gets no second extension.
  for (const char* name : {"..", "a\\b", "a/b", "c:x", "", "x..y"}) {
    ZveMapHeader h = MapFile(5, name).header;
    EXPECT_EQ(fatal_message([&] { zveWriteZveFile(g_zve_window.height.cells, &h); }),
              std::string("zveWriteZveFile(): invalid map name: ") + name);
    start();
  }
  ZveMapHeader h = MapFile(5, "fine.zve").header;
  zveWriteZveFile(g_zve_window.height.cells, &h);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "zve" / "fine.zve"));
}

TEST_F(ZveMaps_, SectionsCycleAndACachedMapIsNotReadAgain) {
  for (const char* name : {"m0", "m1", "m2", "m3", "m4"}) {
    MapFile f(5, name);
    f.objects = {object_at("LACE", centre(2), centre(3), 1)};
    put_map(name, f);
  }
  ZveMapSection* first = zveReadGlobalSection("m0");
  EXPECT_EQ(first, &g_zve_sections[0]);
  EXPECT_STREQ(first->name, "m0");
  EXPECT_STREQ(first->second_name, "second");
  EXPECT_EQ(first->grid_initialised, 1);
  // Section grids use the window's indexing, y * 256 + x.
  ASSERT_NE(first->grid[3 * 256 + 2], nullptr);
  EXPECT_EQ(first->grid[3 * 256 + 2]->id, 1);
  // Cached: found again with its file gone.
  std::filesystem::remove(map_path("m0"));
  EXPECT_EQ(zveReadGlobalSection("m0"), first);
  EXPECT_EQ(zveReadGlobalSection("m1"), &g_zve_sections[1]);
  EXPECT_EQ(zveReadGlobalSection("m2"), &g_zve_sections[2]);
  EXPECT_EQ(zveReadGlobalSection("m3"), &g_zve_sections[3]);
  // A hit does not advance the turn: after this one the next new map still takes section 0.
  EXPECT_EQ(zveReadGlobalSection("m1"), &g_zve_sections[1]);
  // The fifth map takes section 0 again, its objects replacing the first map's.
  EXPECT_EQ(zveReadGlobalSection("m4"), &g_zve_sections[0]);
  EXPECT_STREQ(g_zve_sections[0].name, "m4");
  // m0 had an object in this very cell, so a null next shows that it was removed and not just
  // pushed down the chain.
  EXPECT_EQ(g_zve_sections[0].grid[3 * 256 + 2]->next, nullptr);
}

TEST_F(ZveMaps_, TheGridKeepsOrderRemovesByIdentityAndFreesAll) {
  const PlacedObject a = object_at("LACE", 0, 0, 1), b = object_at("LACE", 0, 0, 2), c = object_at("LACE", 0, 0, 3);
  PlacedObject* pa = zveInsertObject(&a, 5, 6);
  PlacedObject* pb = zveInsertObject(&b, 5, 6);
  PlacedObject* pc = zveInsertObject(&c, 5, 6);
  // The grid keeps its own copy, so removal needs the pointer the insertion returned. After
  // zveRemoveObject that pointer must not be used again.
  EXPECT_NE(pa, &a);
  auto ids = [] {
    std::vector<int> out;
    for (PlacedObject* o = g_zve_object_grid[6 * 256 + 5]; o; o = o->next) out.push_back(o->id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
  // The middle of the chain goes first and then its head, since the two are unlinked differently:
  // one through its predecessor, the other through the grid cell.
  zveRemoveObject(pb, 5, 6);
  EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
  zveRemoveObject(pa, 5, 6);
  EXPECT_EQ(ids(), (std::vector<int>{3}));
  // An equal copy is not the object; nor is the object in another cell.
  EXPECT_EQ(fatal_message([&] { zveRemoveObject(const_cast<PlacedObject*>(&c), 5, 6); }),
            "zveRemoveObject(): Couldn't find zveObject at 5,6\n");
  start();
  // Inserted anew after start(); the earlier pointer is not reused.
  pc = zveInsertObject(&c, 5, 6);
  EXPECT_EQ(fatal_message([&] { zveRemoveObject(pc, 6, 5); }), "zveRemoveObject(): Couldn't find zveObject at 6,5\n");
  start();
  EXPECT_EQ(fatal_message([&] { zveInsertObject(&c, 256, 0); }), "zveInsertObject(): cell 256,0 lies outside the map");
  start();
  // Everything left is freed (the sanitizer build finds a leak).
  for (int i = 0; i < 50; ++i) zveInsertObject(&a, i % 256, i / 7);
  // The window check below cannot see a section's grid, so a leak here would show in the sanitizer
  // build alone. Cell (255, 255) is the last index, 65535.
  zveInsertSectionObject(&g_zve_sections[2], &a, 255, 255);
  zveRemoveAllObjects();
  EXPECT_TRUE(window_objects().empty());
}

TEST_F(ZveMaps_, ExtendedRecordsKeepKeyOrderAndTheLaterOfOneKey) {
  ZveTextureDesc* runway = zveFindTextureDescriptor(2048);
  // (5, 1) and (2, 0) come twice. The loop passes i as the u origin, so the surviving record tells
  // which call made it: 3 for (5, 1) and 6 for (2, 0). Seven calls leave five keys, each x + y *
  // 255.
  const int cells[][2] = {{5, 1}, {2, 0}, {9, 3}, {5, 1}, {0, 0}, {254, 254}, {2, 0}};
  for (int i = 0; i < 7; ++i) zveAddExtendedTexture(runway, cells[i][0], cells[i][1], i, 0, 64);
  EXPECT_EQ(keys(g_zve_ext_textures), (std::vector<uint32_t>{0, 2, 5 + 255, 9 + 3 * 255, 254 + 254 * 255}));
  EXPECT_EQ(zveFindExtendedTexture(5, 1, g_zve_ext_textures)->corners[0].u, 3);
  EXPECT_EQ(zveFindExtendedTexture(2, 0, g_zve_ext_textures)->corners[0].u, 6);
  const ZveExtTexture* r = zveFindExtendedTexture(9, 3, g_zve_ext_textures);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->id, 2048);
  EXPECT_EQ(r->descriptor, runway);
  // Added with i = 2 and size 64, so u runs from 2 to 65 and v from 0 to 63, both ends included,
  // going round the square from its origin.
  const ZveTexCoord corners[] = {{2, 0}, {65, 0}, {65, 63}, {2, 63}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r->corners[k].u, corners[k].u) << k;
    EXPECT_EQ(r->corners[k].v, corners[k].v) << k;
  }
  EXPECT_EQ(zveFindExtendedTexture(1, 1, g_zve_ext_textures), nullptr);
  // Column 255 of one row would share its key with column 0 of the next.
  EXPECT_EQ(fatal_message([&] { zveAddExtendedTexture(runway, 255, 0, 0, 0, 64); }),
            "zveAddExtendedTexture(): cell 255,0 outside 0..254");
}

TEST(ZveTransitions, NeighboursOfAHigherClassTakeTheCellsClassOnTheirFacingEdge) {
  // The map is 65536 cells of two bytes, 128 KB, and is kept off the stack.
  auto map = std::make_unique<TerrainMap<uint16_t>>();
  // Water everywhere, one rock cell at (10, 10), soil at (11, 10), a pad at (10, 11), and a
  // transition id left over at (50, 50).
  std::fill(std::begin(map->cells), std::end(map->cells), uint16_t(1023));
  map->at(10, 10) = 0;
  map->at(11, 10) = 341;
  map->at(10, 11) = 1024;
  // 1020 has its lowest pair of bits cleared, as if rock lay beside it, but its neighbours are
  // water. It must be reset before new transitions are derived, or old edges would pile up.
  map->at(50, 50) = 1023 - 3;
  zveDeriveTransitionsIn(*map);
  struct Row {
    int x, y;
    // A pure id repeats its class in five pairs of bits: 0, 341, 682 and 1023 are classes 0 to 3.
    // A transition replaces one pair with the neighbour's class, so water above rock is 1023 &
    // ~0xC0 = 831, and above soil 831 | 0x40 = 895.
    uint16_t id;
  } rows[] = {
      {10, 9, 1023 & ~0xC0},                // above the rock: bits 6-7 rock
      {11, 10, 341 & ~0x30},                // soil in the next column: bits 4-5 rock
      {9, 10, 1023 & ~0x03},                // the previous column: bits 0-1 rock
      {10, 10, 0},                          // the rock keeps its pure id
      {11, 9, (1023 & ~0xC0) | 0x40},       // above the soil: bits 6-7 soil
      {12, 10, (1023 & ~0x30) | 0x10},      // the soil's next column
      {11, 11, (1023 & ~0x0C) | 0x04},      // below the soil: bits 2-3 soil
      {10, 11, 1024},                       // a named texture is left alone
      {50, 50, 1023},                       // back to its pure id
  };
  for (const Row& r : rows) EXPECT_EQ(map->at(r.x, r.y), r.id) << r.x << "," << r.y;
  // The mask 0x33F clears bits 6 and 7. There is no transition when the neighbour is a named
  // texture, nor when its class is lower than the cell's, as with soil beside vegetation: the edge
  // belongs to the higher class.
  EXPECT_EQ(zveTransitionId(0, 2048, 0x33F), kZveNoTexture);
  EXPECT_EQ(zveTransitionId(682, 341, 0x33F), kZveNoTexture);
}

}  // namespace
