// The texture cache: colour remapping by mode, the opaque flag, the case-blind cache, the
// search order, 15-bit pictures, palettes, refused pictures and names.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/game/render/texture_fixture.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int cache_length() {
  int n = 0;
  for (const Bitmap* b = g_bitmap_list; b; b = b->next) ++n;
  return n;
}

bool palette_is(uint8_t value) {
  const uint8_t* p = &g_palette.entry[0].r;
  for (size_t i = 0; i < kPaletteBytes; ++i)
    if (p[i] != value) return false;
  return true;
}

class TextureLoad : public TextureCacheTest {
 protected:
  void SetUp() override {
    TextureCacheTest::SetUp();
    g_palette = Palette{};
  }
};

// Mode 0 moves 255 to 159 and the fog and daylight entries 160..254 to 16; mode 2 keeps every
// colour.
TEST_F(TextureLoad, RemapsFogColoursExceptInMode2) {
  struct Row {
    uint8_t in, mode0, mode2;
  };
  const Row rows[] = {{1, 1, 1},      {16, 16, 16},   {100, 100, 100}, {159, 159, 159},
                      {160, 16, 160}, {200, 16, 200}, {254, 16, 254},  {255, 159, 255}};
  std::vector<uint8_t> pixels;
  for (const Row& r : rows) pixels.push_back(r.in);
  const std::vector<uint8_t> picture = pcx8(int(pixels.size()), 1, pixels);
  open_libraries({}, {}, {{"M0.PCX", picture}, {"M2.PCX", picture}});
  const Bitmap* mode0 = texture_load("M0.PCX", 0);
  const Bitmap* mode2 = texture_load("M2.PCX", 2);
  ASSERT_NE(mode0, nullptr);
  ASSERT_NE(mode2, nullptr);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(mode0->rows[0][i], rows[i].mode0) << int(rows[i].in);
    EXPECT_EQ(mode2->rows[0][i], rows[i].mode2) << int(rows[i].in);
  }
}

// A picture without colour 0 is opaque (flag 4), one 0 pixel makes it transparent; the log says
// which, with the size.
TEST_F(TextureLoad, OpaqueFlagFollowsColour0) {
  std::vector<uint8_t> holed(16, 7);
  holed[13] = 0;
  open_libraries({}, {}, {{"FULL.PCX", pcx8(8, 2, 7)}, {"HOLE.PCX", pcx8(8, 2, holed)}});
  open_log();
  const Bitmap* full = texture_load("FULL.PCX", 0);
  const Bitmap* hole = texture_load("HOLE.PCX", 0);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(full->flags, kBitmapOpaque);
  EXPECT_EQ(hole->flags, 0);
  EXPECT_EQ(log_text(), "Opaque texture: FULL.PCX (8,2)loaded\nTransparent texture: HOLE.PCX (8,2)loaded\n");
  // Rows are width bytes apart in the picture's own pixels; the newest bitmap heads the cache.
  EXPECT_EQ(hole->rows[1] - hole->rows[0], 8);
  EXPECT_EQ(hole->rows[1][5], 0);
  EXPECT_EQ(g_bitmap_list, hole);
  EXPECT_EQ(hole->next, full);
}

// A name cached in another case is the cached bitmap, whatever the mode asked: the colours of
// the first load stay, and the second load reads no palette.
TEST_F(TextureLoad, CachedNameInAnotherCaseIsReturnedWhateverTheMode) {
  open_libraries({}, {}, {{"HULL.PCX", pcx8(4, 4, 200)}});
  Bitmap* first = texture_load("Hull.Pcx", 0);
  ASSERT_NE(first, nullptr);
  Bitmap* again = texture_load("HULL.PCX", 2);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->rows[0][0], 16);
  EXPECT_TRUE(palette_is(0));
  EXPECT_EQ(cache_length(), 1);
  EXPECT_STREQ(first->name, "Hull.Pcx");
}

// Libraries 3, 1 and 2, then the loose file, then the OBJTEX folder: each name below is in the
// places from its colour on, so its colour says where it was found.
TEST_F(TextureLoad, SearchesLibraries312ThenTheLooseFileThenObjtex) {
  ScratchWorkDir dir("vork_texture");
  ASSERT_FALSE(dir.path().empty());
  open_libraries({{"A.PCX", pcx8(2, 2, 1)}, {"B.PCX", pcx8(2, 2, 1)}},
                 {{"A.PCX", pcx8(2, 2, 2)}, {"B.PCX", pcx8(2, 2, 2)}, {"C.PCX", pcx8(2, 2, 2)}},
                 {{"A.PCX", pcx8(2, 2, 3)}});
  for (const char* name : {"A.PCX", "B.PCX", "C.PCX", "D.PCX"}) write_file(dir.path() / name, pcx8(2, 2, 4));
  for (const char* name : {"A.PCX", "B.PCX", "C.PCX", "D.PCX", "E.PCX"})
    write_file(dir.path() / "objtex" / name, pcx8(2, 2, 5));
  setenv("OBJTEX", (dir.path() / "objtex").c_str(), 1);
  struct Row {
    const char* name;
    int colour;  // 0: not found
  };
  for (const Row& r : {Row{"A.PCX", 3}, {"B.PCX", 1}, {"C.PCX", 2}, {"D.PCX", 4}, {"E.PCX", 5}, {"F.PCX", 0}}) {
    const Bitmap* b = texture_load(r.name, 0);
    if (!r.colour) {
      EXPECT_EQ(b, nullptr) << r.name;
      continue;
    }
    ASSERT_NE(b, nullptr) << r.name;
    EXPECT_EQ(b->rows[0][0], r.colour) << r.name;
  }
  // Without OBJTEX that step is skipped.
  animate_free_all();
  unsetenv("OBJTEX");
  EXPECT_EQ(texture_load("E.PCX", 0), nullptr);
  EXPECT_NE(texture_load("D.PCX", 0), nullptr);
}

// A three-plane loose file becomes 15-bit pixels (red in bits 10-14), flags 0x44 whatever its
// colours, rows two bytes per pixel apart; in a library, where it would be read at one byte per
// pixel, it is refused.
TEST_F(TextureLoad, ThreePlaneLooseFileBecomes15Bit) {
  ScratchWorkDir dir("vork_texture");
  ASSERT_FALSE(dir.path().empty());
  PcxPicture p;
  p.width = 3;
  p.height = 2;
  p.planes = 3;
  // Row by row: the red line, the green line, the blue line.
  p.pixels = {255, 0, 16, /**/ 0, 255, 40, /**/ 8, 0, 250,
              0, 7, 128,  /**/ 0, 8, 128,  /**/ 0, 9, 128};
  const std::vector<uint8_t> file = pcx_encode(p, 3);
  ASSERT_FALSE(file.empty());
  write_file(dir.path() / "RGB.PCX", file);
  open_libraries({}, {}, {{"RGBLIB.PCX", file}});

  const Bitmap* b = texture_load("RGB.PCX", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->flags, 0x44);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->rows[1] - b->rows[0], 6);
  EXPECT_EQ(b->size_mask, 11);
  auto pixel = [b](int x, int y) {
    uint16_t v;
    std::memcpy(&v, b->rows[y] + 2 * x, 2);
    return v;
  };
  EXPECT_EQ(pixel(0, 0), (31 << 10) | 1);
  EXPECT_EQ(pixel(1, 0), 31 << 5);
  EXPECT_EQ(pixel(2, 0), (2 << 10) | (5 << 5) | 31);
  EXPECT_EQ(pixel(0, 1), 0);  // black keeps the opaque flag of a 15-bit picture
  EXPECT_EQ(pixel(1, 1), (1 << 5) | 1);
  EXPECT_EQ(pixel(2, 1), (16 << 10) | (16 << 5) | 16);

  EXPECT_EQ(texture_load("RGBLIB.PCX", 0), nullptr);
  v_Pcx image{};
  EXPECT_EQ(pcx_library_read("RGBLIB.PCX", &image, 0), 0);
  EXPECT_EQ(image.image, nullptr);
}

// Mode 2 reads the picture's palette into g_palette: shifted to six bits for version 5, as it
// is for any other version (which is read all the same). Mode 0 leaves the palette alone.
// Rows are width bytes whatever the header's bytes per line says.
TEST_F(TextureLoad, PaletteByVersionAndRowsOfWidthBytes) {
  std::vector<uint8_t> v3 = pcx8(2, 2, std::vector<uint8_t>{1, 2, 3, 4}, 40);
  v3[1] = 3;
  PcxPicture padded;
  padded.width = 3;
  padded.height = 2;
  padded.pixels = {1, 2, 3, 4, 5, 6};
  open_libraries({}, {}, {{"V5.PCX", pcx8(2, 2, std::vector<uint8_t>{1, 2, 3, 4}, 40)}, {"V3.PCX", v3},
                          {"V5B.PCX", pcx8(2, 2, std::vector<uint8_t>{1, 2, 3, 4}, 50)},
                          {"PAD.PCX", pcx_encode(padded, 4)}});
  ASSERT_NE(texture_load("V5.PCX", 2), nullptr);
  EXPECT_TRUE(palette_is(40));
  ASSERT_NE(texture_load("V3.PCX", 2), nullptr);
  EXPECT_TRUE(palette_is((40 << 2) | (40 >> 4)));
  ASSERT_NE(texture_load("V5B.PCX", 0), nullptr);
  EXPECT_TRUE(palette_is((40 << 2) | (40 >> 4)));

  // Scan lines of 4 bytes (the fourth a 0 pad) read as rows of 3.
  const Bitmap* pad = texture_load("PAD.PCX", 2);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(0, std::memcmp(pad->rows[0], "\1\2\3", 3));
  EXPECT_EQ(0, std::memcmp(pad->rows[1], "\0\4\5", 3));
}

// Pictures whose data cannot hold what their header says are refused without reading past the
// record, and leave the palette and the cache as they were.
TEST_F(TextureLoad, RefusesBadPictures) {
  std::vector<uint8_t> good = pcx8(64, 64, std::vector<uint8_t>(64 * 64, 9));
  std::vector<uint8_t> backwards = good;
  backwards[8] = 0;  // xmax 0 below xmin 5
  backwards[4] = 5;
  std::vector<uint8_t> huge = good;
  huge[8] = huge[9] = huge[10] = huge[11] = 0xF0;  // 61441 x 61441 from 900 bytes
  std::vector<uint8_t> cut(good.begin(), good.begin() + 128 + 80);  // runs end early
  // A 2 x 1 picture without the palette block: fine in mode 0, refused where the palette is read.
  std::vector<uint8_t> no_palette(good.begin(), good.begin() + 128);
  no_palette[8] = 1;
  no_palette[9] = 0;
  no_palette[10] = no_palette[11] = 0;
  no_palette.push_back(7);
  no_palette.push_back(8);
  open_libraries({}, {}, {{"SHORT.PCX", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
                          {"BACK.PCX", backwards}, {"HUGE.PCX", huge}, {"CUT.PCX", cut},
                          {"NOPAL.PCX", no_palette}, {"NOPAL0.PCX", no_palette}});
  g_palette = Palette{};
  for (const char* name : {"SHORT.PCX", "BACK.PCX", "HUGE.PCX", "CUT.PCX"})
    for (int mode : {0, 2}) EXPECT_EQ(texture_load(name, mode), nullptr) << name << " mode " << mode;
  EXPECT_EQ(texture_load("NOPAL.PCX", 2), nullptr);
  EXPECT_TRUE(palette_is(0));
  EXPECT_EQ(cache_length(), 0);
  const Bitmap* b = texture_load("NOPAL0.PCX", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 2);
  EXPECT_EQ(b->rows[0][1], 8);
}

// Texture names come from model files: one that climbs out of the data folders, names a drive
// or starts at the root is found nowhere, even where such a file exists. A folder inside the
// name is fine.
TEST_F(TextureLoad, NamesThatLeaveTheDataFoldersAreNotFound) {
  ScratchWorkDir dir("vork_texture");
  ASSERT_FALSE(dir.path().empty());
  write_file(dir.path() / "X.PCX", pcx8(2, 2, 3));
  write_file(dir.path() / "C:X.PCX", pcx8(2, 2, 3));
  write_file(dir.path() / "STE" / "N.PCX", pcx8(2, 2, 3));
  fs::create_directories(dir.path() / "in");
  open_libraries({}, {}, {});
  EXPECT_NE(texture_load("X.PCX", 0), nullptr);
  EXPECT_NE(texture_load("STE\\N.PCX", 0), nullptr);
  const std::string absolute = (dir.path() / "X.PCX").string();
  std::string backslashed = absolute;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  for (const std::string& name : {std::string("in\\..\\X.PCX"), std::string("C:X.PCX"), absolute, backslashed})
    EXPECT_EQ(texture_load(name.c_str(), 0), nullptr) << name;
  fs::current_path(dir.path() / "in");
  EXPECT_EQ(texture_load("..\\X.PCX", 0), nullptr);
  EXPECT_EQ(texture_load("../X.PCX", 0), nullptr);
}

// With a test object flown only the OBJTEX folder is read, and a texture missing there ends the
// program.
TEST_F(TextureLoad, TestObjectModeReadsOnlyObjtex) {
  ScratchWorkDir dir("vork_texture");
  ASSERT_FALSE(dir.path().empty());
  open_libraries({}, {}, {{"T.PCX", pcx8(2, 2, 3)}, {"LIB.PCX", pcx8(2, 2, 3)}});
  write_file(dir.path() / "objtex" / "T.PCX", pcx8(2, 2, 5));
  setenv("OBJTEX", (dir.path() / "objtex").c_str(), 1);
  g_test_object = "TEST.3DC";
  const Bitmap* b = texture_load("T.PCX", 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rows[0][0], 5);
  EXPECT_EXIT(texture_load("LIB.PCX", 0), ::testing::ExitedWithCode(1), "Missing texture: .*objtex.LIB\\.PCX\n");
  unsetenv("OBJTEX");
  EXPECT_EXIT(texture_load("LIB.PCX", 0), ::testing::ExitedWithCode(1), "Missing texture: LIB\\.PCX\n");
}

// A loose picture that cannot be opened for writing still loads: textures are only read.
TEST_F(TextureLoad, ReadOnlyLooseFileLoads) {
  ScratchWorkDir dir("vork_texture");
  ASSERT_FALSE(dir.path().empty());
  const fs::path path = dir.path() / "RO.PCX";
  write_file(path, pcx8(2, 2, 6));
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The super-user writes through permissions; the immutable attribute stops even that.
  bool immutable = false;
  if (FILE* f = std::fopen(path.c_str(), "r+b")) {
    std::fclose(f);
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) close(fd);
    if (FILE* again = std::fopen(path.c_str(), "r+b")) {
      std::fclose(again);
      GTEST_SKIP() << "no way to make a file this process cannot write";
    }
  }
  open_libraries({}, {}, {});
  const Bitmap* b = texture_load("RO.PCX", 0);
  if (immutable) {
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rows[1][1], 6);
}

}  // namespace
