// The engine's memory files over its two libraries, the class lists built from zve.cfg and
// the PCX reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/crt.h"
#include "i32/bytes.h"
#include "tests/zve/zve_fixture.h"

namespace {

using ZveMemFiles = ZveTest;

TEST_F(ZveMemFiles, LinesAndBytesOfARecord) {
  // Each record is read line by line (buffer of 64) until the end; a read of its whole size
  // and of one byte more follows on a fresh open.
  struct Row {
    const char* what;
    std::string record;
    std::vector<std::string> lines;
  } rows[] = {
      // CR LF reads as LF; the last byte is delivered like any other.
      {"A B CR LF C D LF", "AB\r\nCD\n", {"AB\n", "CD\n"}},
      {"a last line without its newline", "fog=5", {"fog=5"}},
      // The line holds the NUL and goes on after it.
      {"a NUL byte is no end", std::string("A\0B\nC", 5), {std::string("A\0B\n", 4), "C"}},
      {"a CR at the very end stays", "X\r", {"X\r"}},
      {"an empty record", "", {}},
      // A line longer than the buffer comes in pieces of 63.
      {"a long line", std::string(70, 'x') + "\n", {std::string(63, 'x'), std::string(7, 'x') + "\n"}},
  };
  for (const Row& r : rows) {
    reset();
    use_library({record("R.TXT", r.record)});
    K3dMemFile* f = MFSfopen("R.TXT", "r");
    ASSERT_NE(f, nullptr);
    char buffer[64];
    std::vector<std::string> got;
    for (const std::string& expected : r.lines) {
      std::memset(buffer, '#', sizeof buffer);
      ASSERT_EQ(zveMemGets(buffer, sizeof buffer, f), buffer) << r.what;
      // The expected bytes and the terminating NUL.
      got.push_back(std::string(buffer, expected.size()));
      EXPECT_EQ(buffer[expected.size()], 0) << r.what;
    }
    EXPECT_EQ(got, r.lines) << r.what;
    EXPECT_EQ(zveMemGets(buffer, sizeof buffer, f), nullptr) << r.what;
    EXPECT_EQ(zveMemGetc(f), 0) << r.what;
    zveMemClose(f);

    f = MFSfopen("R.TXT", "r");
    std::vector<char> all(r.record.size() + 1, '#');
    EXPECT_EQ(zveMemRead(all.data(), 1, r.record.size() + 1, f), 0u) << r.what;
    EXPECT_EQ(all.front(), '#') << "nothing copied by a short read: " << r.what;
    EXPECT_EQ(zveMemRead(all.data(), 1, r.record.size(), f), r.record.size()) << r.what;
    EXPECT_EQ(std::string(all.data(), r.record.size()), r.record) << r.what;
    zveMemClose(f);
  }
}

TEST_F(ZveMemFiles, ReadsAndPositions) {
  const std::string palette(767, 'p');
  use_library({record("SHORT.PAL", palette)});
  K3dMemFile* f = MFSfopen("C:\\DATA\\zve\\short.pal", "rb");
  uint8_t block[768];
  std::memset(block, 0xEE, sizeof block);
  EXPECT_EQ(zveMemRead(block, 768, 1, f), 0u);  // 768 bytes from 767
  EXPECT_EQ(block[0], 0xEE);
  EXPECT_EQ(zveMemRead(block, 3, 255, f), 765u);

  struct Row {
    int64_t position;
    int result;
    int64_t after;
  } rows[] = {{0, 0, 0}, {766, 0, 766}, {767, 0, 767}, {768, 1, 767}, {-1, 1, 767}};
  for (const Row& r : rows) {
    EXPECT_EQ(zveMemSetPos(f, &r.position), r.result) << r.position;
    int64_t at = -5;
    EXPECT_EQ(zveMemGetPos(f, &at), 0);
    EXPECT_EQ(at, r.after) << r.position;
  }
  EXPECT_EQ(zveMemClose(f), 0);
  EXPECT_EQ(f->_base, nullptr);
  EXPECT_EQ(f->slot, nullptr);
  EXPECT_EQ(f->_bufsize, 0u);
  // A closed file is no memory file.
  int64_t zero = 0;
  EXPECT_EQ(zveMemSetPos(f, &zero), 1);
  EXPECT_EQ(zveMemGetPos(f, &zero), 1);
}

TEST_F(ZveMemFiles, RecordsComeFromTheEngineLibraryThenTheTools) {
  capture_log();
  const int tools = open_library({record("TOOL.TXT", "tools"), record("BOTH.TXT", "tools")});
  use_library({record("BOTH.TXT", "engine")});
  g_zve_tools_library = tools;
  struct Row {
    const char* path;
    const char* text;
  } rows[] = {{"C:\\DATA\\zve\\both.txt", "engine"}, {"TOOL.TXT", "tools"}, {"x\\y\\tool.txt", "tools"}};
  for (const Row& r : rows) {
    K3dMemFile* f = MFSfopen(r.path, "rb");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f->_base), f->_bufsize), r.text) << r.path;
    zveMemClose(f);
  }
  EXPECT_NE(zve_log_text().find("$MFS$ link to both.txt established and de-referenced\n$MFS$ _ptr:"),
            std::string::npos)
      << zve_log_text();
  EXPECT_NE(zve_log_text().find(" _bufsize:6\n"), std::string::npos);
  // Without the tools library the record is not found.
  g_zve_tools_library = 0;
  EXPECT_EQ(fatal_message([] { MFSfopen("TOOL.TXT", "rb"); }),
            "MFSfopen(): could not get MFS link to: TOOL.TXT");
}

TEST_F(ZveMemFiles, SixtyFourFilesAtMostAreOpenAtOnce) {
  use_library({record("A.TXT", "a")});
  std::vector<K3dMemFile*> open;
  for (int i = 0; i < kZveMemFiles; ++i) open.push_back(MFSfopen("A.TXT", "r"));
  EXPECT_EQ(open.front(), &g_zve_mem_files[0]);
  EXPECT_EQ(open.back(), &g_zve_mem_files[kZveMemFiles - 1]);
  EXPECT_EQ(fatal_message([] { MFSfopen("A.TXT", "r"); }),
            "MFSfopen(): all 64 memory files are open, cannot open: A.TXT");
  // Once the oldest is closed, the ring goes on with it.
  reset();
  use_library({record("A.TXT", "a")});
  for (int i = 0; i < kZveMemFiles; ++i) MFSfopen("A.TXT", "r");
  zveMemClose(&g_zve_mem_files[0]);
  EXPECT_EQ(MFSfopen("A.TXT", "r"), &g_zve_mem_files[0]);
}

// ---- class lists ------------------------------------------------------------------------------

std::string object(const char* type, const char* class_word) {
  return std::string("[object]\ntype=") + type + "\nclass=" + class_word + "\ntechlev=1\n";
}

TEST_F(ZveMemFiles, ClassListsHoldTheObjectsOfEachClassWordInFileOrder) {
  struct Row {
    const char* what;
    std::string cfg;
    std::vector<int> counts;  // dynamic static nfleet airborne naval compound special
    std::vector<const char*> dynamic;
  } rows[] = {
      {"no [object] section", "[planet]\ntype=p\nclimate=c\nmap=m\n[end]\n", {0, 0, 0, 0, 0, 0, 0}, {}},
      {"every word",
       object("A", "naval") + object("B", "nfleet") + object("C", "airborne") +
           object("D", "compound") + object("E", "dynamic") + object("F", "static") +
           object("G", "special") + object("H", "dynamic") + "[end]\n",
       {2, 1, 1, 1, 1, 1, 1}, {"E", "H"}},
      // Found by name, in no list; the words match exactly.
      {"other words",
       object("X", "rover") + object("Y", "Dynamic") + object("W", "dynamics") +
           object("Z", "dynamic") + "[end]\n",
       {1, 0, 0, 0, 0, 0, 0}, {"Z"}},
      // The final word counts: dh_class= after class= takes the object out of its list.
      {"dh_class last", object("K", "static") + "dh_class=2\n" + object("L", "static") + "[end]\n",
       {0, 1, 0, 0, 0, 0, 0}, {}},
  };
  for (const Row& r : rows) {
    reset();
    read_cfg(r.cfg);
    for (int c = 0; c < kZveClassCount; ++c) {
      EXPECT_EQ(g_zve_class_counts[c], r.counts[c]) << r.what << " " << g_zve_class_words[c];
      EXPECT_EQ(g_zve_class_lists[c] == nullptr, r.counts[c] == 0) << r.what << " " << c;
    }
    for (size_t i = 0; i < r.dynamic.size(); ++i)
      EXPECT_STREQ(g_zve_class_lists[kZveDynamic][i]->type, r.dynamic[i]) << r.what;
  }
  // Out of every list, still found by its name.
  EXPECT_STREQ(zveFindObject("K")->object_class, "2");
}

TEST_F(ZveMemFiles, ShutdownFreesOnceAndMarksEverySlotEmpty) {
  read_cfg(object("A", "naval") + "[end]\n");
  g_zve_texture_slots[5] = {reinterpret_cast<uintptr_t>(std::malloc(16)), 0};
  zveShutdown();
  EXPECT_EQ(g_zve_objects, nullptr);
  EXPECT_EQ(g_zve_class_lists[kZveNaval], nullptr);
  EXPECT_EQ(g_zve_texture_slots[5].block, kZveNoPixels);
  EXPECT_EQ(g_zve_texture_slots[5].pixels, kZveNoPixels);
  EXPECT_EQ(g_zve_shut_down, 1);
  // A second call does nothing: what is held again stays held.
  g_zve_texture_slots[6] = {reinterpret_cast<uintptr_t>(std::malloc(16)), 0};
  zveShutdown();
  EXPECT_NE(g_zve_texture_slots[6].block, kZveNoPixels);
  std::free(reinterpret_cast<void*>(g_zve_texture_slots[6].block));
  g_zve_texture_slots[6] = {kZveNoPixels, kZveNoPixels};
}

TEST(ZveRandom, ScalesTheRunTimeGeneratorAndTruncates) {
  // The run-time generator from seed 1 gives 41, 18467, 6334, 26500, 19169.
  crt_srand(1);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(zveRandom(1000));
  EXPECT_EQ(got, (std::vector<int>{1, 563, 193, 808, 585}));
  // n itself only from the generator's top value.
  int top = 0;
  for (int i = 0; i < 200000; ++i) top = std::max(top, zveRandom(10));
  EXPECT_EQ(top, 10);
}

// ---- PCX ------------------------------------------------------------------------------------

std::vector<uint8_t> pcx(int version, int xmax, int ymax, const std::vector<uint8_t>& body) {
  v_PcxHeader h{};
  h.manufacturer = 10;
  h.version = uint8_t(version);
  h.encoding = 1;
  h.bits_per_pixel = 8;
  h.xmax = uint16_t(xmax);
  h.ymax = uint16_t(ymax);
  h.color_planes = 1;
  h.bytes_per_line = uint16_t(xmax + 1);
  ByteWriter w;
  write_pcx_header(w, h);
  std::vector<uint8_t> out = w.data();
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(ZveMemFiles, PcxPicturesDecodeTheirRunsIntoTheImage) {
  // 64 x 64 as rows of a run of 63 and one pixel.
  std::vector<uint8_t> rows;
  for (int y = 0; y < 64; ++y) rows.insert(rows.end(), {0xFF, uint8_t(y), 0x07});
  // A run past the last pixel is cut there; a pixel byte 0x0D 0x0A pair is no line end.
  const std::vector<uint8_t> cut = {0xC2, 0x0D, 0x0A, 0xC5, 9};
  std::vector<LibraryRecord> records = {{"TEX.PCX", pcx(5, 63, 63, rows)},
                                        {"CUT.PCX", pcx(5, 3, 0, cut)},
                                        {"ENDS.PCX", pcx(5, 3, 0, {5})},
                                        {"OLD.PCX", pcx(4, 1, 0, {1, 2})},
                                        {"EMPTY.PCX", pcx(5, 0, 0xFFFF, {1})},
                                        {"HUGE.PCX", pcx(5, 999, 999, {0xFF, 1})},
                                        {"TINY.PCX", std::vector<uint8_t>(100, 5)}};
  use_library(records);
  v_Pcx image{};
  ASSERT_EQ(zveLoadPcx("zve\\tex.pcx", &image), 1);
  ASSERT_EQ(image.image_size, 4096u);
  EXPECT_EQ(image.image[0], 0);
  EXPECT_EQ(image.image[62], 0);
  EXPECT_EQ(image.image[63], 7);
  EXPECT_EQ(image.image[64 * 9 + 5], 9);
  EXPECT_EQ(image.image[4095], 7);

  ASSERT_EQ(zveLoadPcx("CUT.PCX", &image), 1);
  ASSERT_EQ(image.image_size, 4u);
  EXPECT_EQ(std::vector<uint8_t>(image.image, image.image + 4), (std::vector<uint8_t>{0x0D, 0x0D, 0x0A, 9}));
  // Pixels the data does not reach are 0, in the buffer the last picture left.
  ASSERT_EQ(zveLoadPcx("ENDS.PCX", &image), 1);
  EXPECT_EQ(std::vector<uint8_t>(image.image, image.image + 4), (std::vector<uint8_t>{5, 0, 0, 0}));

  // Another version is decoded all the same, and reported as 0.
  EXPECT_EQ(zveLoadPcx("OLD.PCX", &image), 0);
  EXPECT_EQ(image.image_size, 2u);
  EXPECT_EQ(image.image[1], 2);

  // Refused: the image keeps what it had.
  for (const char* name : {"EMPTY.PCX", "HUGE.PCX", "TINY.PCX"}) {
    EXPECT_EQ(zveLoadPcx(name, &image), 0) << name;
    EXPECT_EQ(image.image_size, 2u) << name;
    EXPECT_EQ(image.header.version, 4) << name;
  }
  v_PcxFree(&image);
  for (const K3dMemFile& f : g_zve_mem_files) EXPECT_EQ(f.slot, nullptr);
  EXPECT_EQ(fatal_message([&] { zveLoadPcx("GONE.PCX", &image); }),
            "MFSfopen(): could not get MFS link to: GONE.PCX");
}

}  // namespace
