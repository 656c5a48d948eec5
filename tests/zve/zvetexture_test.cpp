// Terrain textures: ids to slots, loading with the colour remap, transitions and overlays,
// the slots' 64 KB rule, image faults, the texture folder on disk, and palettes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/zve/zve_map_fixture.h"

namespace {

using namespace zvetest;

using Pixel = std::function<int(int x, int y)>;

// Pictures whose every pixel tells where it came from, in the ramps the descriptors remap.
const Pixel kGranite = [](int x, int y) { return 32 + (x + y) % 16; };
// Varies by column alone and stays in 32 to 47, so a picture read with rows and columns swapped
// does not match.
const Pixel kLoam = [](int x, int) { return 32 + x % 16; };
// Varies by row alone, which tells it from loam under any mix-up of the axes.
const Pixel kGrass = [](int, int y) { return 32 + y % 16; };
const Pixel kSea = [](int x, int y) { return 32 + (3 * x + y) % 32; };  // both of its ramps
// The left eight columns use 48 to 63, the second of the two ramps sea remaps. The rest is 0,
// which lets the base show through when this is laid over it.
const Pixel kSeaLeftBand = [](int x, int y) { return x < 8 ? 48 + y % 16 : 0; };
const Pixel kPad = [](int x, int) { return 5 + x % 10; };               // colours 0-15
// Drawn at 128 x 128, where the doubled y makes neighbouring rows differ by 2 and so reveals a
// wrong row length.
const Pixel kRunway = [](int x, int y) { return 32 + (x + 2 * y) % 16; };

std::vector<LibraryRecord> texture_records() {
  return {pcx_record("granite.pcx", 64, 64, kGranite), pcx_record("loam.pcx", 64, 64, kLoam),
          pcx_record("grass.pcx", 64, 64, kGrass),     pcx_record("sea.pcx", 64, 64, kSea),
          pcx_record("pad.pcx", 64, 64, kPad),         pcx_record("runway.pcx", 128, 128, kRunway),
          pcx_record("sealn.pcx", 64, 64, kSeaLeftBand), pcx_record("seatn.pcx", 64, 64, kSeaLeftBand)};
}

class ZveTextures : public ZveMapTest {
 protected:
  void SetUp() override {
    ZveMapTest::SetUp();
    start(texture_records());
  }
  // The same tables over other records (a changed cfg text first when given).
  void start_with(std::vector<LibraryRecord> records, const std::string& cfg = kTerrainCfg) {
    // The reset comes first because a loaded slot keeps its pixels, and a replaced picture would
    // otherwise not be read. The climate is set again after the tables are read, since texture
    // names are looked up through it. Tests also call this after a fatal error, to go on from
    // fresh tables.
    reset();
    read_cfg(cfg, std::move(records));
    g_zve_primary_path = dir_.string() + ":\\";
    g_zve_current_climate = zveFindClimate("temperate", "terran");
  }
};

// Works out the expected pixels without the loader, row after row, with the remap applied to the
// source colour.
std::vector<uint8_t> picture(int side, const Pixel& pixel, const std::function<int(int)>& remap) {
  std::vector<uint8_t> out(size_t(side) * size_t(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) out[size_t(y * side + x)] = uint8_t(remap(pixel(x, y)));
  return out;
}
int same(int p) { return p; }
// Moves the ramp 32 to 47 onto 192 to 207, so 35 becomes 195.
int brown(int p) { return p - 32 + 192; }
int green(int p) { return p - 32 + 160; }
// Splits at 48 because sea has two ramps: 33 becomes 225, while 50 becomes 162.
int sea(int p) { return p < 48 ? p - 32 + 224 : p - 48 + 160; }

TEST_F(ZveTextures, IdsGiveTheirSlotsPixels) {
  // Starts from plain remapped loam and overwrites the left eight columns with the sea band after
  // sea's own remap. In row 5 the overlay's 53 becomes 165, so the overlay takes the colours of
  // sea and not those of loam.
  std::vector<uint8_t> loam_with_sea = picture(64, kLoam, brown);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 8; ++x) loam_with_sea[size_t(y * 64 + x)] = uint8_t(160 + y % 16);
  struct Row {
    int id;
    int slot;
    std::vector<uint8_t> pixels;
    const char* fatal;
  } rows[] = {
      {0, 0, picture(64, kGranite, same), ""},
      {341, 341, picture(64, kLoam, brown), ""},
      {0x1155, 341, picture(64, kLoam, brown), ""},  // bits above 12 dropped
      {682, 682, picture(64, kGrass, green), ""},    // mapto=green: 32-47 become 160-175
      {1023, 1023, picture(64, kSea, sea), ""},      // two pairs, each its ramp
      {343, 343, loam_with_sea, ""},                 // soil, left neighbour water: sea's "ln"
      {1024, 1024, picture(64, kPad, same), ""},     // pairs left at (0, 0) keep 0-15
      {2048, 2048, picture(128, kRunway, same), ""},
      {3328, 0, {}, "zveGetTerrainTexture(): invalid TextureId 3328"},
      {0xFFFF, 0, {}, "zveGetTerrainTexture(): invalid TextureId 65535"},
      {2049, 0, {}, "zveGetTerrainTexture: texture descriptor not found! ID = 2049\n"},
  };
  // An id below 1024 is five two-bit terrain numbers: 341 is five ones, 682 five twos and 1023
  // five threes. 343 is 341 with the lowest pair turned to 3, which makes that neighbour water
  // while the base stays loam. For larger ids the low 12 bits count, so 0x1155 falls on 0x155 =
  // 341, but a fatal message prints the id as it was passed.
  for (const Row& r : rows) {
    uint8_t* pixels = nullptr;
    EXPECT_EQ(fatal_message([&] { pixels = zveGetTerrainTexture(r.id); }), r.fatal) << r.id;
    // A fatal error leaves the call half done, so the tables are started afresh before the next
    // row.
    if (*r.fatal) {
      start_with(texture_records());
      continue;
    }
    ASSERT_NE(pixels, nullptr) << r.id;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels), g_zve_texture_slots[r.slot].pixels) << r.id;
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + r.pixels.size()), r.pixels) << r.id;
    // A second request must return the same address, which shows that the slot is reused and not
    // loaded again.
    EXPECT_EQ(zveGetTerrainTexture(r.id), pixels) << r.id << " is kept";
  }
}

TEST_F(ZveTextures, NamesAndDescriptorsOfIds) {
  struct Row {
    int id;
    const char* name;        // zveTextureName
    const char* transition;  // zveTransitionName, ids below 1024
  } rows[] = {{0, "granite", "gran"}, {343, "loam", "loam"}, {682, "grass", "grass"}, {1023, "sea", "sea"},
              {1024, "pad", nullptr}, {2048, "runway", nullptr}, {1500, nullptr, nullptr}};
  // For 343 both names are those of the base terrain; the water neighbour does not show in them.
  for (const Row& r : rows) {
    const char* name = zveTextureName(r.id);
    EXPECT_STREQ(name ? name : "(null)", r.name ? r.name : "(null)") << r.id;
    if (r.id < 1024) {
      EXPECT_STREQ(zveTransitionName(r.id), r.transition) << r.id;
    }
  }
  // A terrain name leads back to the id made of that terrain alone, so loam gives 341 and not a
  // transition such as 343. An unknown name gives 0xFFFF, which is not a valid texture id.
  EXPECT_EQ(zveTextureIdByName("loam"), 341);
  EXPECT_EQ(zveTextureIdByName("sea"), 1023);
  EXPECT_EQ(zveTextureIdByName("runway"), 2048);
  EXPECT_EQ(zveTextureIdByName("nosuch"), 0xFFFF);
  EXPECT_STREQ(zveFindTextureDescriptor(343)->name, "loam");
  EXPECT_EQ(fatal_message([] { zveFindTextureDescriptor(1500); }),
            "ZVE configuration error! Texture Descriptor not found: 1500");
  start_with(texture_records());
  // With no climate there is nothing to search: the name lookup answers null, while the descriptor
  // lookup is fatal and its message ends without an id.
  g_zve_current_climate = nullptr;
  EXPECT_EQ(zveTextureName(0), nullptr);
  EXPECT_EQ(fatal_message([] { zveFindTextureDescriptor(0); }), "ZVE configuration error! Texture Descriptor not found: ");
}

TEST_F(ZveTextures, SlotPixelsNeverCrossA64KbBoundary) {
  ZveTextureDesc d{};
  // The size is the power of two of the side, so 6 means 64 x 64 and 4096 bytes. Size 8 takes
  // 65536 bytes and fits just when it starts exactly on a 64 KB boundary.
  for (int size = 0; size <= 8; ++size) {
    d.size = size;
    const int slot = 3000 + size;
    ASSERT_EQ(zveAllocTexture(slot, &d), 1) << size;
    const uintptr_t p = g_zve_texture_slots[slot].pixels;
    const uintptr_t bytes = uintptr_t(1) << (2 * size);
    EXPECT_EQ(g_zve_texture_slots[slot].block, p) << size;
    // The first and last byte must agree in all bits above the lower 16. 4096 bytes from 0x1F000
    // end at 0x1FFFF and pass; from 0x1F800 they would end at 0x207FF and cross.
    EXPECT_EQ(p >> 16, (p + bytes - 1) >> 16) << size;
    // Written whole, as the sanitizer build checks.
    std::memset(reinterpret_cast<void*>(p), 0xAB, bytes);
  }
  EXPECT_EQ(fatal_message([&] { zveAllocTexture(3000, &d); }), "zveAllocTexture(): trying to realloc existing texture");
  start_with(texture_records());
  // Size 9 needs 262144 bytes, more than 64 KB, so no address can satisfy the rule.
  d.size = 9;
  EXPECT_EQ(fatal_message([&] { zveAllocTexture(3100, &d); }), "zveAllocTexture(): 64k boundary crossed");
}

TEST_F(ZveTextures, ImagesOfTheWrongSize) {
  std::vector<LibraryRecord> records = texture_records();
  // Replaces the record of the same name in place; a name not in the list changes nothing.
  auto replace = [&](const LibraryRecord& r) {
    for (LibraryRecord& old : records)
      if (old.name == r.name) old = r;
  };
  // A texture not of its descriptor's size is fatal with its name and sizes.
  replace(pcx_record("loam.pcx", 64, 32, kLoam));
  start_with(records);
  EXPECT_EQ(fatal_message([] { zveGetTerrainTexture(341); }),
            "zveGetTerrainTexture(): texture loam is 64 x 32, its descriptor's size is 64 x 64");

  // An overlay that is not 64 x 64 counts as missing: the transition is its base alone.
  records = texture_records();
  replace(pcx_record("sealn.pcx", 32, 32, kSeaLeftBand));
  start_with(records);
  // The missing overlay is reported on standard output and not as an error, so capture has to
  // begin before the texture is asked for.
  testing::internal::CaptureStdout();
  const uint8_t* t = zveGetTerrainTexture(343);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::vector<uint8_t>(t, t + 4096), picture(64, kLoam, brown));
  EXPECT_NE(said.find("Overlay not found: sealn\n"), std::string::npos) << said;

  // A transition base under 64 x 64 is fatal; a larger one gives its first 64 x 64 pixels.
  std::string cfg = kTerrainCfg;
  // The size line goes in just before loam's name and so lands in its section. With size 5 the 32
  // x 32 picture matches its descriptor and passes the loader's own check, which leaves the
  // transition to refuse it.
  const size_t loam = cfg.find("name=loam\n");
  records = texture_records();
  replace(pcx_record("loam.pcx", 32, 32, kLoam));
  start_with(records, cfg.substr(0, loam) + "size=5\n" + cfg.substr(loam));
  EXPECT_EQ(fatal_message([] { zveGetTerrainTexture(343); }),
            "zveCreateTransitionTexture(): base texture loam is smaller than 64 x 64");
  replace(pcx_record("loam.pcx", 128, 128, kLoam));
  start_with(records, cfg.substr(0, loam) + "size=7\n" + cfg.substr(loam));
  t = zveGetTerrainTexture(343);
  std::vector<uint8_t> expected = picture(128, kLoam, brown);
  // The base is taken as the first 4096 bytes in order, which in a picture 128 wide are its first
  // 32 rows and not its upper left corner. The band is then laid on as if rows were 64 long: byte
  // 130 is column 2 of row 2 and becomes 162.
  expected.resize(4096);
  for (int i = 0; i < 4096; ++i)
    if (i % 64 < 8) expected[size_t(i)] = uint8_t(160 + i / 64 % 16);
  EXPECT_EQ(std::vector<uint8_t>(t, t + 4096), expected);
}

TEST_F(ZveTextures, ATransitionOutOfMemoryIsFatalOnBothPaths) {
  g_zve_texture_alloc = [](size_t, size_t) -> void* { return nullptr; };
  // A plain texture that gets no memory returns null and leaves its slot marked empty. A
  // transition in the same state ends the program.
  EXPECT_EQ(zveGetTerrainTexture(341), nullptr);
  EXPECT_EQ(g_zve_texture_slots[341].pixels, kZveNoPixels);
  // The base cannot be had.
  EXPECT_EQ(fatal_message([] { zveGetTerrainTexture(343); }), "Out off memory while allocating texture buffer");
  // The base is there, the transition's own slot cannot be had.
  start_with(texture_records());
  // Loads the base while memory can still be had, so the failing allocator set next meets the
  // transition's own slot alone.
  ASSERT_NE(zveGetTerrainTexture(341), nullptr);
  g_zve_texture_alloc = [](size_t, size_t) -> void* { return nullptr; };
  EXPECT_EQ(fatal_message([] { zveCreateTransitionTexture(343); }), "Out off memory while allocating texture buffer");
  start_with(texture_records());
  EXPECT_EQ(fatal_message([] { zveCreateTransitionTexture(1024); }), "zveCreateTransitionTexture(): invalid TextureId");
}

TEST_F(ZveTextures, OverlaysAreCachedSixteenAtATime) {
  std::vector<LibraryRecord> records = texture_records();
  // Each overlay is filled with its own number, so a single pixel tells which one an entry holds.
  for (int i = 0; i < 17; ++i)
    records.push_back(pcx_record("ov" + std::to_string(i) + ".pcx", 64, 64, [i](int, int) { return i; }));
  start_with(records);
  // With all pairs zero the colours stay as they are, so ov16 can be recognised by the value 16.
  const int32_t base[4] = {}, mapto[4] = {};
  uint8_t* first = zveGetOverlayByName("ov0", base, mapto);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(zveGetOverlayByName("ov0", base, mapto), first);
  // The repeated request was served from the cache and did not move the index on; after sixteen
  // different overlays it is back at 0.
  EXPECT_EQ(g_zve_next_overlay, 1);
  for (int i = 1; i < 16; ++i) zveGetOverlayByName(("ov" + std::to_string(i)).c_str(), base, mapto);
  EXPECT_EQ(g_zve_next_overlay, 0);
  // The seventeenth takes the first entry's pixels over.
  EXPECT_EQ(zveGetOverlayByName("ov16", base, mapto), first);
  // The pointer got for ov0 now shows ov16. A caller must finish with an overlay's pixels before
  // sixteen others have been loaded.
  EXPECT_EQ(first[0], 16);
  EXPECT_STREQ(g_zve_overlays[0].name, "ov16");
  // A missing record ends the program in the library front end.
  EXPECT_EQ(fatal_message([&] { zveGetOverlayByName("nosuch", base, mapto); }),
            "MFSfopen(): could not get MFS link to: nosuch.pcx");
}

TEST_F(ZveTextures, TheTextureFolderOnDiskReplacesTheLibrary) {
  for (const LibraryRecord& r : texture_records()) put_bytes(dir_ / r.name, r.data);
  // The library is left empty, so whatever loads from here on must have come from the folder.
  start_with({});
  setenv("ZVE_TEXTURES", (dir_.string() + "\\").c_str(), 1);
  std::filesystem::remove(dir_ / "sealn.pcx");
  const uint8_t* t = zveGetTerrainTexture(343);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(t, t + 4096), picture(64, kLoam, brown)) << "a missing overlay is none";
  const int32_t none[4] = {};
  // On disk a missing overlay gives null, whereas the library ends the program for a missing
  // record. A missing base texture, as grass below, is fatal here too.
  EXPECT_EQ(zveGetOverlayByName("sealn", none, none), nullptr);
  std::filesystem::remove(dir_ / "grass.pcx");
  EXPECT_EQ(fatal_message([] { zveGetTerrainTexture(682); }),
            "texture file not found: " + dir_.string() + "\\grass.pcx\n");
}

TEST_F(ZveTextures, PalettesOfSevenHundredAndSixtyEightBytes) {
  std::vector<uint8_t> good(768), short_one(700, 9);
  for (size_t i = 0; i < good.size(); ++i) good[i] = uint8_t(i % 64);
  start_with({{"earth.pal", good}, {"short.pal", short_one}});
  uint8_t buffer[768] = {};
  // The library knows the record as earth.pal, so the drive and folders of the path are dropped
  // before the lookup.
  EXPECT_EQ(zveReadPalette("C:\\GAMES\\zve\\earth.pal", buffer), 1);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 768), good);
  uint8_t untouched[768];
  std::fill(std::begin(untouched), std::end(untouched), 42);
  EXPECT_EQ(zveReadPalette("short.pal", untouched), 0);
  // A record of 700 bytes is refused before anything is copied to the start of the buffer, so the
  // caller's old colours stay there.
  EXPECT_EQ(untouched[0], 42);
  EXPECT_EQ(fatal_message([&] { zveReadPalette("none.pal", buffer); }), "MFSfopen(): could not get MFS link to: none.pal");
}

}  // namespace
