// The 3D library's library handles and memory files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "k3d/k3dmfs.h"
#include "tests/k3d/k3d_fixture.h"
#include "tests/scratch_dir.h"

namespace {

using K3dMemFiles = K3dFilesTest;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Takes _bufsize bytes from _base whatever the read position is, so it shows a file's whole
// contents even after reads. The "<null>" text lets a table row expect a failed open in the same
// column as the contents.
std::string text_of(K3dMemFile* f) {
  return f ? std::string(reinterpret_cast<const char*>(f->_base), f->_bufsize) : "<null>";
}

TEST_F(K3dMemFiles, OpenFindsTheBareNameInTheFirstLibraryHoldingIt) {
  const int first = open_library({{"NAME.3D", bytes("first")}, {"ONLY1.TXT", bytes("one")}});
  const int second = open_library({{"NAME.3D", bytes("second")}, {"ONLY2.TXT", bytes("two")}});
  // The order of the two handles is the search order. NAME.3D is in both libraries and has to come
  // from the first, while ONLY2.TXT is found only once the search goes on to the second.
  k3dSetMfsHandles(first, second);
  EXPECT_EQ(g_k3d_library_count, 2);

  struct Row {
    const char* path;
    const char* text;
  };
  const Row rows[] = {
      {"C:\\X\\Y\\NAME.3D", "first"},  // the key is the last component
      {"name.3d", "first"},
      {"D:\\ONLY2.TXT", "two"},        // not in the first, so from the second
      {"ONLY1.TXT", "one"},
      {"C:\\X\\MISSING.TXT", "<null>"},
  };
  for (const Row& r : rows) {
    K3dMemFile* f = k3dMFSfopen(r.path, "rb");
    EXPECT_EQ(text_of(f), r.text) << r.path;
    // A record belongs to the ring and not to the caller, so it can still be looked at after
    // k3dMFSfclose, which clears its fields and does not free the record itself.
    if (f) {
      EXPECT_NE(f->slot, nullptr);
      EXPECT_EQ(f->_ptr, f->_base);
      k3dMFSfclose(f);
      EXPECT_EQ(f->_base, nullptr);
      EXPECT_EQ(f->slot, nullptr);
      EXPECT_EQ(f->_bufsize, 0u);
    }
  }
  const std::string log = log_text();
  EXPECT_NE(log.find("K3DMFS:  got MFS handles (1,2)from external source\n"), std::string::npos);
  EXPECT_NE(log.find("$k3dMFS$ link to NAME.3D established and de-referenced\n"),
            std::string::npos);
  EXPECT_NE(log.find("k3dMFSfopen(): could not get data pointer from MFS for:MISSING.TXT\n"),
            std::string::npos);
}

TEST_F(K3dMemFiles, HandlesAreAppendedUpToSixtyFourAndUnopenedOnesAreSkipped) {
  // A handle of 0 means no library and takes no place in the list, so the count stays 0.
  k3dSetMfsHandles(0, 0);
  EXPECT_EQ(g_k3d_library_count, 0);
  // Ids of libraries that are not open are kept but passed over when searching.
  k3dSetMfsHandles(7, 99);
  const int id = use_library({{"A.TXT", bytes("a")}});
  EXPECT_EQ(text_of(k3dMFSfopen("A.TXT", "rb")), "a");
  // The list already holds 7, 99 and id. The calls for i = 3 to 63 append id 61 times more and
  // fill all 64 places, duplicates included. The last six calls, i = 64 to 69, find the list full
  // and are dropped with a log line.
  for (int i = 3; i < 70; ++i) k3dSetMfsHandles(id, 0);
  EXPECT_EQ(g_k3d_library_count, kK3dMaxLibraries);
  EXPECT_EQ(g_k3d_libraries[kK3dMaxLibraries - 1], id);
  EXPECT_NE(log_text().find("K3DMFS:  library handle 1 dropped, 64 held\n"), std::string::npos);
}

TEST_F(K3dMemFiles, AddLibraryOpensResourceFilesAndRecordsOtherNames) {
  const std::filesystem::path dir = make_scratch_dir("vork_k3dlib");
  ASSERT_FALSE(dir.empty());
  const std::string res = (dir / "objs.res").string();
  std::string error;
  ASSERT_TRUE(write_library(res, {{"BOX.3D", bytes("box")}}, LibraryFormat::kNew, &error))
      << error;
  EXPECT_EQ(k3dAddLibrary(res.c_str()), 1);
  EXPECT_EQ(text_of(k3dMFSfopen("BOX.3D", "rb")), "box");
  EXPECT_NE(log_text().find("K3DMFS:  MFS library \"" + res + " (1)\" opened\n"),
            std::string::npos);
  // A resource file that cannot be opened gives 0 and is not kept as a search path either: the
  // next name recorded below still gets number 1.
  EXPECT_EQ(k3dAddLibrary((dir / "none.res").c_str()), 0);
  EXPECT_EQ(g_k3d_library_count, 1);

  EXPECT_EQ(k3dAddLibrary("C:\\OBJECTS"), 1);
  // For a name that is not a resource file the result is the number of search paths held so far. A
  // longer name is cut to kK3dSearchPathMax characters and is still accepted.
  EXPECT_EQ(k3dAddLibrary(std::string(300, 'p').c_str()), 2);
  EXPECT_EQ(g_k3d_search_paths[1].size(), size_t(kK3dSearchPathMax));
  // Two paths are held already, so starting at 2 fills the list exactly and the next name is the
  // first one refused.
  for (int i = 2; i < kK3dMaxLibraries; ++i) k3dAddLibrary("P");
  EXPECT_EQ(k3dAddLibrary("ONE.MORE"), 0);
  EXPECT_EQ(k3dAddLibrary(res.c_str()), 0);  // the search-path count refuses libraries too
  std::filesystem::remove_all(dir);
}

TEST_F(K3dMemFiles, ReadsSeeksAndPositions) {
  use_library({{"F.TXT", bytes("ABCDE")}, {"LINES.TXT", bytes("AB\r\nCD\rX\n")},
               {"Z.TXT", bytes("Z")}, {"LONG.TXT", bytes("ABCDEF")}});
  K3dMemFile* f = k3dMFSfopen("F.TXT", "rb");
  ASSERT_NE(f, nullptr);
  char dst[8] = "#######";
  // The result is the number of bytes, not of items as with fread: two items of two bytes give 4.
  EXPECT_EQ(k3dMFSfread(dst, 2, 2, f), 4u);
  EXPECT_EQ(std::string(dst, 4), "ABCD");
  std::memcpy(dst, "#######", 8);
  // One byte of the five is left and two are asked for. A partial read is not made, so the buffer
  // and the position both have to stay as they were.
  EXPECT_EQ(k3dMFSfread(dst, 1, 2, f), 0u);  // short: nothing read, nothing moved
  EXPECT_STREQ(dst, "#######");
  int64_t pos = -1;
  EXPECT_EQ(k3dMFSfgetpos(f, &pos), 0);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(k3dMFSfread(dst, 1, 1, f), 1u);
  EXPECT_EQ(dst[0], 'E');
  EXPECT_EQ(k3dMFSfread(dst, size_t(1) << 40, size_t(1) << 40, f), 0u);  // size x count wraps

  struct Seek {
    long offset;
    int origin;
    int result;
    int64_t pos;  // after the call, from 3
  };
  // A result of 0 means moved and 1 means refused with the position kept. The file has 5 bytes, so
  // -2 from the end lands on 3 and -5 on 0, while -6 would fall before the start and 1 past the
  // end. Seeks from the start or from the current position are refused, even by offset 0.
  const Seek seeks[] = {
      {0, SEEK_SET, 1, 3}, {1, SEEK_CUR, 1, 3}, {-2, SEEK_END, 0, 3},
      {1, SEEK_END, 1, 3}, {-6, SEEK_END, 1, 3}, {-5, SEEK_END, 0, 0}, {0, SEEK_END, 0, 5},
  };
  for (const Seek& s : seeks) {
    // Each row starts from 3 again, so that a refused seek shows as an unchanged 3 and no row
    // depends on the one before it.
    const int64_t three = 3;
    ASSERT_EQ(k3dMFSfsetpos(f, &three), 0);
    EXPECT_EQ(k3dMFSfseek(f, s.offset, s.origin), s.result) << s.offset << " " << s.origin;
    k3dMFSfgetpos(f, &pos);
    EXPECT_EQ(pos, s.pos) << s.offset << " " << s.origin;
  }
  // Position 5, just after the last byte, is allowed, as the last seek above shows. 6 is the first
  // one refused.
  const int64_t past = 6;
  EXPECT_EQ(k3dMFSfsetpos(f, &past), 1);
  k3dMFSfclose(f);
  EXPECT_EQ(k3dMFSfgetpos(f, &pos), 1);
  EXPECT_EQ(k3dMFSfsetpos(f, &pos), 1);
  EXPECT_EQ(k3dMFSfread(dst, 1, 1, f), 0u);
  // A disk stream in place of a record is closed with it.
  K3dMemFile disk;
  disk.stream = std::tmpfile();
  k3dMFSfclose(&disk);
  EXPECT_EQ(disk.stream, nullptr);

  // CR LF comes as LF, a lone CR as itself, and the last byte is delivered.
  K3dMemFile* lines = k3dMFSfopen("LINES.TXT", "rb");
  char line[16];
  ASSERT_STREQ(k3dMFSfgets(line, sizeof line, lines), "AB\n");
  ASSERT_STREQ(k3dMFSfgets(line, sizeof line, lines), "CD\rX\n");
  EXPECT_EQ(k3dMFSfgets(line, sizeof line, lines), nullptr);
  K3dMemFile* z = k3dMFSfopen("Z.TXT", "rb");
  EXPECT_EQ(k3dMFSfgetc(z), 'Z');
  // The end of the data reads as 0 here, not as EOF, so a loop that waits for EOF would not stop.
  EXPECT_EQ(k3dMFSfgetc(z), 0);
  K3dMemFile* longer = k3dMFSfopen("LONG.TXT", "rb");
  // A size of 3 leaves room for two characters and the terminator. The rest of the line stays for
  // the next call, which ends at the end of the data without adding a newline.
  EXPECT_STREQ(k3dMFSfgets(line, 3, longer), "AB");
  EXPECT_STREQ(k3dMFSfgets(line, sizeof line, longer), "CDEF");
  EXPECT_EQ(k3dMFSfgets(line, sizeof line, longer), nullptr);
}

TEST_F(K3dMemFiles, TheRingRefusesToReuseAFileStillOpen) {
  use_library({{"A.TXT", bytes("a")}});
  K3dMemFile* first = k3dMFSfopen("A.TXT", "rb");
  EXPECT_EQ(first, &g_k3d_mem_files[0]);
  for (int i = 1; i < kK3dMemFiles; ++i) ASSERT_NE(k3dMFSfopen("A.TXT", "rb"), nullptr);
  // Every record is taken now, so the next turn of the ring meets the first file, still open. The
  // open fails and leaves that file's record and buffer alone.
  EXPECT_EQ(k3dMFSfopen("A.TXT", "rb"), nullptr);
  EXPECT_NE(log_text().find("k3dMFSfopen(): all 512 memory files are open, A.TXT not opened\n"),
            std::string::npos);
  EXPECT_EQ(text_of(first), "a");  // its buffer untouched
  k3dMFSfclose(first);
  EXPECT_EQ(k3dMFSfopen("A.TXT", "rb"), first);  // closed records are reused in turn
}

}  // namespace
