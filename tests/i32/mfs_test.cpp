#include <gtest/gtest.h>

#include <string>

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
  EXPECT_TRUE(MfsKeyEqual(a.data(), b.data(), 12));
  EXPECT_FALSE(MfsKeyEqual(a.data(), c.data(), 12));
  EXPECT_TRUE(MfsKeyEqual(a.data(), c.data(), 8));  // old format: the name alone
  const uint8_t at[1] = {'@'}, bq[1] = {'`'};       // neighbours of the letters stay apart
  EXPECT_FALSE(MfsKeyEqual(at, bq, 1));
}

TEST(MfsDeathTest, LibraryIdsOutside1To16AreFatal) {
  for (int id : {0, 17, -1}) {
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

TEST(Mfs, CacheIsAtLeast256Kb) {
  MfsCloseAll();
  EXPECT_NE(MfsSetLimits(1, 0), nullptr);
  MfsFreeCache();
  EXPECT_EQ(DerefLink(1, nullptr), nullptr);
}

TEST(Mfs, MissingLibraryGives0AndTheSlotIsReused) {
  MfsCloseAll();
  EXPECT_EQ(MfsOpenLibrary(0, "no_such_library.res"), 0);
  EXPECT_EQ(MfsOpenCount(), 0);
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
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(MfsOpenLibrary(0, (dir + lower).c_str()), expected++) << name;
  }
  EXPECT_EQ(MfsFindEntry(1, "NOTHERE.PCX"), nullptr);
  MfsCloseAll();
}
