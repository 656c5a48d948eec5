/*
 * Checks resource library access from the bottom up: how a path becomes a fixed-size key, how keys
 * compare, which misuses end the process, and how the cache and library ids behave. Libraries and
 * the cache are process-wide state, so each test that touches them starts with MfsCloseAll. Except
 * for the starter libraries, images are built in memory and opened through fmemopen, then go
 * through find and DerefLink like files on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "i32/mfs.h"

namespace {

std::string key_text(const MfsKey& k) {
  std::string s;
  for (uint8_t b : k) s += b ? char(b) : '.';
  return s;
}

}  // namespace

TEST(MfsKey, NameAndExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    const char* key;  // 16 bytes, '.' for zero
  } cases[] = {
      {"pics\\FOO.PCX", "FOO.....PCX....."},
      {"FOO.PCX", "FOO.....PCX....."},
      {"dir/sub:foo.pcx", "foo.....pcx....."},
      {"archive.tar.gz", "archive.gz......"},    // the dot of .tar is part of the name
      {"ABCDEFGHI.DAT", "ABCDEFGHDAT....."},     // a long name is cut at 8
      {"sintab", "sintab.........."},
      {"README.text", "README.t........"},       // no dot in the last 4: no extension
      {"a.b\\cdef", "cdef............"},          // the dot lies before the last separator
      {"X.", "X..............."},
      {"", "................"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_text(MfsNameKey(c.path)), c.key) << c.path;
}

TEST(MfsKey, ComparisonIgnoresLetterCaseOnly) {
  const MfsKey a = MfsNameKey("pics\\FOO.PCX"), b = MfsNameKey("foo.pcx"), c = MfsNameKey("FOO.PCY");
  // The keys differ only at index 10, the X against the Y of the extension, so 12 bytes tell them
  // apart and the first 8 do not.
  EXPECT_TRUE(MfsKeyEqual(a.data(), b.data(), 12));
  EXPECT_FALSE(MfsKeyEqual(a.data(), c.data(), 12));
  EXPECT_TRUE(MfsKeyEqual(a.data(), c.data(), 8));  // old format: the name alone
  // '@' (0x40) and '`' (0x60) differ only in bit 0x20, just as 'A' and 'a' do, so folding case by
  // masking that bit for every byte would wrongly match them.
  const uint8_t at[1] = {'@'}, bq[1] = {'`'};       // neighbours of the letters stay apart
  EXPECT_FALSE(MfsKeyEqual(at, bq, 1));
}

TEST(MfsDeathTest, LibraryIdsOutside1To16AreFatal) {
  MfsCloseAll();
  for (int id : {0, 17, -1}) {
    // The expected text is a regular expression matched against stderr, hence the escaped
    // parentheses.
    EXPECT_EXIT(MfsFindEntry(id, "FOO.PCX"), ::testing::ExitedWithCode(10),
                "Bad thread id in MfsFindEntry\\(" + std::to_string(id) + ", \"FOO.PCX\"\\)");
  }
  EXPECT_EXIT(MfsFindEntry(3, "FOO.PCX"), ::testing::ExitedWithCode(10), "called with closed library");
  EXPECT_EXIT(MfsAllocSlot(1, nullptr), ::testing::ExitedWithCode(10), "NULL slot passed to MfsAllocSlot");
}

TEST(MfsDeathTest, DerefWithoutCacheIsFatalAndNullSlotIsNull) {
  MfsCloseAll();
  EXPECT_EQ(DerefLink(1, nullptr), nullptr);
  MfsSlot slot;
  slot.record = 1;
  EXPECT_EXIT(DerefLink(1, &slot), ::testing::ExitedWithCode(10), "DerefLink without any cache memory!");
}

// A new-format library image of one record.
std::vector<uint8_t> one_record_library(const char* name, const std::vector<uint8_t>& data) {
  // Layout: header, record data, then one directory entry. With the data {1, 2, 3} the directory
  // starts 3 bytes after the header. The offsets hold only while the three header fields, 2 + 4 +
  // 4 bytes, add up to kMfsNewHeaderSize.
  std::vector<uint8_t> out;
  // Low byte first: 0x1234 is stored as 34 12.
  auto u16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t directory = uint32_t(kMfsNewHeaderSize + data.size());
  u16(1);
  u32(directory);
  u32(kMfsMagic);
  out.insert(out.end(), data.begin(), data.end());
  u32(kMfsNewHeaderSize);
  const MfsKey key = MfsNameKey(name);
  // The directory stores only the first 12 of the key's 16 bytes.
  out.insert(out.end(), key.begin(), key.begin() + 12);
  u16(0);
  u16(0);
  return out;
}

TEST(Mfs, CacheIsAtLeast256Kb) {
  MfsCloseAll();
  ASSERT_NE(MfsSetLimits(1, 0), nullptr);
  EXPECT_EQ(MfsCacheSize(), 256u * 1024);
  // The largest record a read takes fills it to its last byte.
  std::vector<uint8_t> big(kMfsMaxRecordSize);
  // As 7 is odd, the pattern runs through all 256 byte values before repeating, so data shifted by
  // a few bytes fails the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
  std::vector<uint8_t> image = one_record_library("BIG.DAT", big);
  // fmemopen reads straight from the vector, so image must stay alive and unresized while the
  // library is open.
  const int id = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "big.res");
  ASSERT_EQ(id, 1);
  MfsSlot* slot = MfsFindEntry(id, "BIG.DAT");
  ASSERT_NE(slot, nullptr);
  const uint8_t* data = DerefLink(id, slot);
  ASSERT_EQ(slot->size, kMfsMaxRecordSize);
  EXPECT_EQ(std::memcmp(data, big.data(), big.size()), 0);
  EXPECT_NE(MfsSetLimits(300, 0), nullptr);
  EXPECT_EQ(MfsCacheSize(), 300u * 1024);
  MfsFreeCache();
  EXPECT_EQ(MfsCacheSize(), 0u);
  EXPECT_EQ(DerefLink(1, nullptr), nullptr);
  MfsCloseAll();
}

TEST(Mfs, MissingLibraryGives0AndTheSlotIsReused) {
  MfsCloseAll();
  EXPECT_EQ(MfsOpenLibrary(0, "no_such_library.res"), 0);
  EXPECT_EQ(MfsOpenCount(), 0);
  // The next library that opens takes the place the missing one did not.
  std::vector<uint8_t> image = one_record_library("ONE.DAT", {1, 2, 3});
  EXPECT_EQ(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "one.res"), 1);
  EXPECT_EQ(MfsOpenLibrary(0, "no_such_library.res"), 0);
  EXPECT_EQ(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "two.res"), 2);
  EXPECT_EQ(MfsOpenCount(), 2);
  EXPECT_STREQ(MfsLibraryName(Get_Mfs_Lib(2)), "two.res");
  MfsCloseAll();
}

TEST(Mfs, OpensTheSixStarterLibraries) {
  MfsCloseAll();
  const std::string dir = std::string(VORK_BINARY_DIR) + "/data/";
  const char* names[] = {"DH3LIB1A.RES", "DH3LIB2.RES", "DH3LIB3.RES",
                         "DH3LIB4.RES", "DH3LIB5A.RES", "DH3LIB6.RES"};
  int expected = 1;
  for (const char* name : names) {
    // Names are resolved without regard to case, as the game asks for them.
    std::string lower = name;
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Ids must come out as 1 to 6 in order; a failed open gives 0 and takes no id, so the names
    // after it mismatch too.
    EXPECT_EQ(MfsOpenLibrary(0, (dir + lower).c_str()), expected++) << name;
  }
  EXPECT_EQ(MfsFindEntry(1, "NOTHERE.PCX"), nullptr);
  MfsCloseAll();
}
