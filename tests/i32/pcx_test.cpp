#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "i32/pcx.h"
#include "i32/winmain.h"
#include "tests/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

v_PcxHeader header_of(int width, int rows, int bytes_per_line, int version = 5) {
  v_PcxHeader h{};
  h.manufacturer = 10;
  h.version = uint8_t(version);
  h.encoding = 1;
  h.bits_per_pixel = 8;
  h.xmax = uint16_t(width - 1);
  h.ymax = uint16_t(rows - 1);
  h.color_planes = 1;
  h.bytes_per_line = uint16_t(bytes_per_line);
  return h;
}

// Header, the given image data, the marker byte and a palette whose entry i is (i, i, i) x 4.
Bytes pcx_file(const v_PcxHeader& h, const Bytes& body, bool with_palette = true) {
  ByteWriter writer;
  write_pcx_header(writer, h);
  Bytes out = writer.data();
  out.insert(out.end(), body.begin(), body.end());
  if (with_palette) {
    out.push_back(12);
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k) out.push_back(uint8_t(i * 4 + k));
  }
  return out;
}

struct Decoded {
  int result;
  v_Pcx pcx;
};

Decoded decode(const Bytes& file) {
  Decoded d{};
  d.result = v_PcxLoadFromMemory(file.data(), file.size(), &d.pcx);
  return d;
}

TEST(PcxHeader, ByteImageOffsets) {
  v_PcxHeader h = header_of(0x1234, 3, 0x0642);
  h.ymin = 0x0102;
  h.palette_type = 0xBEEF;
  ByteWriter writer;
  write_pcx_header(writer, h);
  const Bytes& image = writer.data();
  ASSERT_EQ(image.size(), kPcxHeaderBytes);
  EXPECT_EQ(image[1], 5);
  EXPECT_EQ(image[8], 0x33);
  EXPECT_EQ(image[9], 0x12);
  EXPECT_EQ(image[6], 0x02);
  EXPECT_EQ(image[7], 0x01);
  EXPECT_EQ(image[66], 0x42);
  EXPECT_EQ(image[67], 0x06);
  EXPECT_EQ(image[68], 0xEF);
  v_PcxHeader back{};
  ByteReader in(image);
  ASSERT_TRUE(read_pcx_header(in, &back));
  EXPECT_EQ(0, std::memcmp(&back, &h, sizeof h));
  ByteReader short_in(image.data(), 127);
  EXPECT_FALSE(read_pcx_header(short_in, &back));
}

TEST(PcxDecode, LiteralsRunsAndPalette) {
  // 3 x 2, bytes_per_line 4: a run of 3, a literal, then 4 literals.
  Decoded d = decode(pcx_file(header_of(3, 2, 4), {0xC3, 200, 7, 1, 2, 3, 0}));
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.pcx.image_size, 8u);
  EXPECT_EQ(Bytes(d.pcx.image, d.pcx.image + 8), (Bytes{200, 200, 200, 7, 1, 2, 3, 0}));
  EXPECT_EQ(d.pcx.palette[0], 0);
  EXPECT_EQ(d.pcx.palette[3 * 10], 10);      // 40 >> 2
  EXPECT_EQ(d.pcx.palette[3 * 10 + 2], 10);  // 42 >> 2
  EXPECT_EQ(d.pcx.palette[767], 63);  // (255 x 4 + 2) & 255, shifted
  v_PcxFree(&d.pcx);
}

TEST(PcxDecode, Version3RefusedAfterHeaderCopy) {
  Decoded d = decode(pcx_file(header_of(7, 1, 8, 3), {0xC8, 1}));
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.pcx.header.version, 3);
  EXPECT_EQ(d.pcx.header.xmax, 6);
  EXPECT_EQ(d.pcx.image, nullptr);
}

TEST(PcxDecode, RunOfZeroConsumesItsValueByte) {
  // 192 writes nothing and eats the 99; then 5 and 6 are the two pixels.
  Decoded d = decode(pcx_file(header_of(2, 1, 2), {192, 99, 5, 6}));
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.pcx.image[0], 5);
  EXPECT_EQ(d.pcx.image[1], 6);
  EXPECT_EQ(d.pcx.palette[3], 1);  // the palette is still found after one skipped byte
  v_PcxFree(&d.pcx);
}

TEST(PcxDecode, PaddedRowsOf642For640Wide) {
  Bytes body;
  for (int row = 0; row < 2; ++row)
    for (int left = 642; left > 0; left -= 63)
      body.insert(body.end(), {uint8_t(0xC0 | std::min(left, 63)), uint8_t(row + 1)});
  Decoded d = decode(pcx_file(header_of(640, 2, 642), body));
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(d.pcx.image_size, 1284u);
  EXPECT_EQ(d.pcx.image[641], 1);
  EXPECT_EQ(d.pcx.image[642], 2);
  EXPECT_EQ(d.pcx.image[1283], 2);
  v_PcxFree(&d.pcx);
}

TEST(PcxDecode, RunPastTheImageIsCut) {
  // A run of 10 into a 4-byte image: cut at 4, its value byte consumed, palette right after.
  Decoded d = decode(pcx_file(header_of(4, 1, 4), {0xCA, 9}));
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(Bytes(d.pcx.image, d.pcx.image + 4), (Bytes{9, 9, 9, 9}));
  EXPECT_EQ(d.pcx.palette[3], 1);
  v_PcxFree(&d.pcx);
}

TEST(PcxDecode, RunAcrossARowEndFillsTheNextRow) {
  Decoded d = decode(pcx_file(header_of(2, 2, 2), {0xC3, 4, 8}));
  ASSERT_EQ(d.result, 1);
  EXPECT_EQ(Bytes(d.pcx.image, d.pcx.image + 4), (Bytes{4, 4, 4, 8}));
  v_PcxFree(&d.pcx);
}

TEST(PcxDecode, CallerBufferIsReused) {
  uint8_t buffer[16] = {};
  v_Pcx pcx{};
  pcx.image = buffer;
  pcx.image_size = sizeof buffer;
  Bytes file = pcx_file(header_of(2, 1, 2), {3, 4});
  ASSERT_EQ(v_PcxLoadFromMemory(file.data(), file.size(), &pcx), 1);
  EXPECT_EQ(pcx.image, buffer);
  EXPECT_EQ(buffer[1], 4);
}

TEST(PcxDecode, BadFilesAreRefused) {
  v_PcxHeader upside_down = header_of(4, 1, 4);
  upside_down.ymin = 5;
  upside_down.ymax = 2;
  Bytes short_file = pcx_file(header_of(4, 1, 4), {});
  short_file.resize(100);
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"shorter than the header", short_file},
      {"rows reversed", pcx_file(upside_down, {0xC4, 1})},
      {"bytes_per_line 0", pcx_file(header_of(4, 1, 0), {0xC4, 1})},
      {"image data ends early", pcx_file(header_of(4, 2, 4), {0xC4, 1}, false)},
      {"run without its value byte", pcx_file(header_of(4, 1, 4), {1, 2, 0xC2}, false)},
      {"palette missing", pcx_file(header_of(4, 1, 4), {0xC4, 1}, false)},
      {"palette cut short", [] {
         Bytes f = pcx_file(header_of(4, 1, 4), {0xC4, 1});
         f.pop_back();
         return f;
       }()},
      {"extents far beyond the data", pcx_file(header_of(65535, 65535, 65535), {0xFF, 1})},
      {"version 3", pcx_file(header_of(4, 1, 4, 3), {0xC4, 1})},
  };
  // Refusals are said on the standard error stream only while no window takes the console
  // text; another test of this program may have opened one, so it is set aside meanwhile.
  struct WindowSetAside {
    HWND window = std::exchange(g_main_window, 0);
    ~WindowSetAside() { g_main_window = window; }
  } set_aside;
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    Decoded d = decode(c.file);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.result, 0) << c.what;
    EXPECT_EQ(d.pcx.image, nullptr) << c.what;  // nothing left allocated
    EXPECT_EQ(said.substr(0, 5), "PCX: ") << c.what << ": every refusal says why";
  }
  // A caller's buffer that is too small is refused, not overrun.
  uint8_t small[3];
  v_Pcx pcx{};
  pcx.image = small;
  pcx.image_size = sizeof small;
  Bytes file = pcx_file(header_of(4, 1, 4), {0xC4, 1});
  EXPECT_EQ(v_PcxLoadFromMemory(file.data(), file.size(), &pcx), 0);
  EXPECT_EQ(v_PcxLoadFromMemory(nullptr, 0, &pcx), 0);
}

TEST(PcxLoad, FileLoaderReadsPaletteFromTheEndWhenAsked) {
  // A folder of its own: another process may run this test at the same time.
  const std::filesystem::path dir = make_scratch_dir("vork_pcx");
  ASSERT_FALSE(dir.empty());
  const std::string path = (dir / "test.pcx").string();
  Bytes file = pcx_file(header_of(3, 1, 4), {1, 2, 3, 0});
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  v_Pcx pcx{};
  std::memset(pcx.palette, 0xAA, sizeof pcx.palette);
  ASSERT_EQ(v_PcxLoad(path.c_str(), &pcx, 0), 1);
  EXPECT_EQ(Bytes(pcx.image, pcx.image + 4), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(pcx.palette[3], 0xAA);  // not asked for
  ASSERT_EQ(v_PcxLoad(path.c_str(), &pcx, 1), 1);
  EXPECT_EQ(pcx.palette[3], 1);

  // A larger image next: the buffer grows to the new size.
  file = pcx_file(header_of(8, 2, 8), {0xD0, 6});
  f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  ASSERT_EQ(v_PcxLoad(path.c_str(), &pcx, 1), 1);
  EXPECT_EQ(pcx.image_size, 16u);
  EXPECT_EQ(pcx.image[15], 6);
  v_PcxFree(&pcx);

  EXPECT_EQ(v_PcxLoad((path + ".missing").c_str(), &pcx, 1), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
