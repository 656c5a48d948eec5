// The 3D library's PCX loaders, from disk and from the libraries, over the same pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "k3d/k3dpcx.h"
#include "tests/k3d/k3d_fixture.h"
#include "tests/scratch_dir.h"
#include "tools/pcx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adds a scratch directory to the library fixture, so that a test can give the same bytes to the
// disk loader as a file and to the resource loader as a library entry.
class K3dPcx : public K3dFilesTest {
 protected:
  void SetUp() override {
    K3dFilesTest::SetUp();
    dir_ = make_scratch_dir("vork_k3dpcx");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // The base class is torn down first, and the directory is removed only after that.
    K3dFilesTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Every call writes the same file name, so a returned path holds only the latest picture. The
  // stream is a temporary that closes at the end of its statement, so the bytes are written out
  // before the path is returned.
  std::string write_file(const Bytes& bytes) {
    const std::string path = (dir_ / "PICTURE.PCX").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

 private:
  std::filesystem::path dir_;
};

// A picture's file: the header with the extents given, the run-length data, and, unless
// left out, the palette marker and a palette whose first components are 252, 4, 255, 3.
Bytes pcx_file(int xmin, int ymin, int xmax, int ymax, int bytes_per_line, const Bytes& runs,
               int version = 5, bool palette = true) {
  v_PcxHeader h{};
  h.manufacturer = 10;
  h.version = uint8_t(version);
  h.encoding = 1;
  h.bits_per_pixel = 8;
  // The extents are inclusive: 0 to 2 is three pixels wide. The cast keeps the low 16 bits, so
  // 0xFFFF can be passed for an extent that reads as -1 when signed.
  h.xmin = uint16_t(xmin);
  h.ymin = uint16_t(ymin);
  h.xmax = uint16_t(xmax);
  h.ymax = uint16_t(ymax);
  h.color_planes = 1;
  h.bytes_per_line = uint16_t(bytes_per_line);
  ByteWriter w;
  write_pcx_header(w, h);
  Bytes out = w.data();
  out.insert(out.end(), runs.begin(), runs.end());
  // Without the palette the file ends right after the run data, which lets a row test data that
  // stops early.
  if (palette) {
    out.push_back(12);
    Bytes pal(768, 8);
    pal[0] = 252;
    pal[1] = 4;
    pal[2] = 255;
    pal[3] = 3;
    out.insert(out.end(), pal.begin(), pal.end());
  }
  return out;
}

Bytes pixels_of(const v_Pcx& p) {
  return p.image ? Bytes(p.image, p.image + p.image_size) : Bytes{};
}

TEST_F(K3dPcx, BothLoadersDecodeTheSamePictures) {
  PcxPicture odd;
  odd.width = 3;
  odd.height = 2;
  odd.pixels = {1, 2, 3, 4, 5, 6};
  const Bytes padded = pcx_encode(odd);  // rows of 4 bytes
  ASSERT_FALSE(padded.empty());
  // The byte 0xC0 | 10 starts a run of ten 9s. Four of the six pixels are filled by then, so only
  // two of the ten fit.
  const Bytes six = {1, 2, 3, 4, 0xC0 | 10, 9};  // the last run is 8 too long

  struct Row {
    const char* what;
    Bytes file;
    int disk;      // k3dLoadPcxFile's result
    int resource;  // k3dLoadPcxResource's
    Bytes pixels;  // empty: none allocated
  };
  // On success the disk loader returns 1 and the resource loader the picture's size in bytes, 6
  // for 3 x 2. The signed extents run from -1 to 1 on a single row, which gives 3.
  const Row rows[] = {
      {"3 x 2, the final run cut", pcx_file(0, 0, 2, 1, 3, six), 1, 6, {1, 2, 3, 4, 9, 9}},
      {"odd width, padded rows", padded, 1, 6, {1, 2, 3, 4, 5, 6}},
      {"version 4: decoded, then refused", pcx_file(0, 0, 2, 1, 3, six, 4), 0, 0,
       {1, 2, 3, 4, 9, 9}},
      {"signed extents", pcx_file(0xFFFF, 7, 1, 7, 3, {7, 8, 9}), 1, 3, {7, 8, 9}},
      {"data ending early", pcx_file(0, 0, 2, 1, 3, {1, 2}, 5, false), 1, 6, {1, 2, 0, 0, 0, 0}},
      {"xmax before xmin", pcx_file(5, 0, 2, 1, 3, six), 0, 0, {}},
      {"ymax before ymin", pcx_file(0, 1, 2, 0, 3, six), 0, 0, {}},
      {"rows shorter than the width", pcx_file(0, 0, 2, 1, 2, six), 0, 0, {}},
      {"more pixels than the data holds", pcx_file(0, 0, 32766, 32766, 32768, six), 0, 0, {}},
      {"no header", Bytes(100, 0), 0, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Libraries are searched in the order they were added, so without a restart the PICTURE.PCX of
    // the first row would be found for every later one.
    restart();
    use_library({{"PICTURE.PCX", r.file}});
    v_Pcx disk{}, resource{};
    EXPECT_EQ(k3dLoadPcxFile(write_file(r.file).c_str(), &disk, 1), r.disk);
    EXPECT_EQ(k3dLoadPcxResource("C:\\TEXTURES\\PICTURE.PCX", &resource, 1), r.resource);
    EXPECT_EQ(pixels_of(disk), r.pixels);
    EXPECT_EQ(pixels_of(resource), r.pixels);
    // Freed whatever the loaders returned: the version 4 row gives 0 and still leaves a decoded
    // image in the record.
    v_PcxFree(&disk);
    v_PcxFree(&resource);
  }
  EXPECT_EQ(g_k3d_mem_files[0].slot, nullptr);  // every memory file closed
}

TEST_F(K3dPcx, PaletteBuffersAndMissingFiles) {
  const Bytes file = pcx_file(0, 0, 2, 1, 3, {1, 2, 3, 4, 5, 6});
  // WIDE.PCX is 4 x 2 with all its pixels in one run, 0xC8 being a run of eight. It crosses from
  // the first row into the second, and its 8 bytes do not fit the 6-byte buffer it is loaded over
  // below.
  use_library({{"P.PCX", file}, {"WIDE.PCX", pcx_file(0, 0, 3, 1, 4, {0xC8, 1})}});
  const std::string path = write_file(file);

  v_Pcx disk{}, resource{};
  ASSERT_EQ(k3dLoadPcxFile(path.c_str(), &disk, 1), 1);
  ASSERT_EQ(k3dLoadPcxResource("P.PCX", &resource, 1), 6);
  // File components have eight bits and the record's palette six, so each is shifted right by two:
  // 255 gives 63, 4 gives 1 and 3 gives 0.
  for (const v_Pcx* p : {&disk, &resource}) {
    EXPECT_EQ(p->palette[0], 63);  // 252 >> 2
    EXPECT_EQ(p->palette[1], 1);
    EXPECT_EQ(p->palette[2], 63);
    EXPECT_EQ(p->palette[3], 0);
  }
  // Without the palette asked for, the record's palette stays.
  v_Pcx kept{};
  // A marker the file cannot produce: its first component would load as 63.
  kept.palette[0] = 42;
  k3dLoadPcxFile(path.c_str(), &kept, 0);
  k3dLoadPcxResource("P.PCX", &kept, 0);
  EXPECT_EQ(kept.palette[0], 42);
  v_PcxFree(&kept);

  // A buffer of the right size is decoded into; another is resized to the picture.
  uint8_t* own = disk.image;
  ASSERT_EQ(k3dLoadPcxFile(path.c_str(), &disk, 0), 1);
  EXPECT_EQ(disk.image, own);
  own = resource.image;
  ASSERT_EQ(k3dLoadPcxResource("P.PCX", &resource, 0), 6);
  EXPECT_EQ(resource.image, own);
  // 8 bytes are needed and the buffer has 6, so it is replaced or resized. The pointer saved in
  // own must not be used after this.
  ASSERT_EQ(k3dLoadPcxResource("WIDE.PCX", &resource, 0), 8);
  EXPECT_EQ(resource.image_size, 8u);
  EXPECT_EQ(pixels_of(resource), Bytes(8, 1));
  v_PcxFree(&disk);
  v_PcxFree(&resource);

  v_Pcx none{};
  EXPECT_EQ(k3dLoadPcxFile((path + ".gone").c_str(), &none, 1), 0);
  EXPECT_EQ(k3dLoadPcxResource("GONE.PCX", &none, 1), 0);
  // A file that is not found fails before any buffer is allocated, so there is nothing to free
  // here.
  EXPECT_EQ(none.image, nullptr);
}

}  // namespace
