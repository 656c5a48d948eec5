// Libraries written by the builder's writer, read back through the game's reader.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "i32/mfs.h"
#include "tests/scratch_dir.h"
#include "tools/library_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A library image opened from memory; the id, or 0.
int open_image(const std::vector<uint8_t>& image, const char* name = "test.res") {
  // fmemopen() reads the given buffer without copying it, so each image must outlive its stream.
  // The copies are kept until the program ends, and the unique_ptr keeps each vector in place
  // while the list grows.
  static std::vector<std::unique_ptr<std::vector<uint8_t>>> keep;  // what the streams read
  keep.push_back(std::make_unique<std::vector<uint8_t>>(image));
  return MfsOpenLibraryStream(0, fmemopen(keep.back()->data(), keep.back()->size(), "rb"), name);
}

// A writer error is recorded as a test failure, but the image is still returned, so the caller
// carries on with whatever the writer gave.
std::vector<uint8_t> image_of(const std::vector<LibraryRecord>& records, LibraryFormat format) {
  std::string error;
  std::vector<uint8_t> image = library_image(records, format, &error);
  EXPECT_TRUE(error.empty()) << error;
  return image;
}

std::string deref_text(int id, const char* path) {
  MfsSlot* slot = MfsFindEntry(id, path);
  if (!slot) return "<none>";
  const uint8_t* data = DerefLink(id, slot);
  return std::string(reinterpret_cast<const char*>(data), slot->size);
}

// The local data folders of a test: names the finder knows, in a temporary folder.
fs::path g_local_dir;
// Matches names without regard to case. The result points into a static string, so it holds only
// until the next successful call. The folder must exist, since directory_iterator throws
// otherwise; make_local() creates it before installing this hook.
const char* test_find_local(const char* name) {
  static std::string found;
  for (const auto& e : fs::directory_iterator(g_local_dir))
    if (strcasecmp(e.path().filename().c_str(), name) == 0) return (found = e.path().string()).c_str();
  return nullptr;
}

// Each test starts with no library open, no hooks and the same limits, so ids count from 1 again.
// TearDown() drops the finder hook before it deletes the folder the finder lists.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    MfsCloseAll();
    MfsSetHooks(nullptr, nullptr);
    MfsSetLimits(256, 0);
  }
  void TearDown() override {
    MfsCloseAll();
    MfsSetHooks(nullptr, nullptr);
    if (!g_local_dir.empty()) fs::remove_all(g_local_dir);
    g_local_dir.clear();
  }
  // Adds a file to the local folder and installs the finder. The folder is created on the first
  // call of a test, with the process id in its name so that test processes running side by side do
  // not share it.
  void make_local(const std::string& name, const std::string& content) {
    if (g_local_dir.empty()) {
      g_local_dir = fs::temp_directory_path() / ("vork_local_" + std::to_string(::getpid()));
      fs::create_directories(g_local_dir);
    }
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the library code looks for it.
    std::ofstream(g_local_dir / name, std::ios::binary) << content;
    MfsSetHooks(test_find_local, nullptr);
  }
};

// The names cover a folder prefix, a missing extension, a stem of 9 characters, a plain name and a
// record without data.
const std::vector<LibraryRecord> kRecords = {
    {"pics\\FOO.PCX", bytes("foo picture")},
    {"sintab", bytes("sines")},
    {"LONGNAME9.DAT", bytes("nine")},
    {"X.DAT", bytes("x dat")},
    {"EMPTY.BIN", {}},
};

}  // namespace

TEST_F(Library, RoundTripsInBothFormats) {
  struct Case {
    const char* path;
    const char* new_format;  // what each format finds
    const char* old_format;
  } cases[] = {
      {"FOO.PCX", "foo picture", "foo picture"},
      {"foo.pcx", "foo picture", "foo picture"},
      {"art\\Foo.Pcx", "foo picture", "foo picture"},
      {"SINTAB", "sines", "sines"},
      {"longname9.dat", "nine", "nine"},   // 9 characters match the 8 stored
      {"LONGNAMEX.DAT", "nine", "nine"},
      {"X.DAT", "x dat", "x dat"},
      {"X.BIN", "<none>", "x dat"},        // the old format sees names only
      {"FOO.BMP", "<none>", "foo picture"},
      {"EMPTY.BIN", "", ""},
      {"MISSING.PCX", "<none>", "<none>"},
  };
  const int fresh = open_image(image_of(kRecords, LibraryFormat::kNew), "new.res");
  const int old = open_image(image_of(kRecords, LibraryFormat::kOld), "old.res");
  // Ids are given in the order of opening, so both libraries are open at once under ids 1 and 2.
  ASSERT_EQ(fresh, 1);
  ASSERT_EQ(old, 2);
  for (const auto& c : cases) {
    EXPECT_EQ(deref_text(fresh, c.path), c.new_format) << c.path;
    EXPECT_EQ(deref_text(old, c.path), c.old_format) << c.path;
  }
  EXPECT_STREQ(MfsLibraryName(Get_Mfs_Lib(old)), "old.res");
}

// A library keeps only the key of a name: upper case, no folder and a stem cut to 8 characters.
// "pics\\FOO.PCX" comes back as FOO.PCX and LONGNAME9.DAT as LONGNAME.DAT, with the records still
// in their written order.
TEST_F(Library, ReadBackGivesEveryRecordUnderItsKeyName) {
  const fs::path dir = make_scratch_dir("vork_readlib");
  ASSERT_FALSE(dir.empty());
  const std::string path = (dir / "edit.res").string();
  std::string error;
  ASSERT_TRUE(write_library(path, kRecords, LibraryFormat::kNew, &error)) << error;
  const std::vector<LibraryRecord> back = read_library(path);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"FOO.PCX", "foo picture"}, {"SINTAB", "sines"}, {"LONGNAME.DAT", "nine"},
      {"X.DAT", "x dat"},         {"EMPTY.BIN", ""}};
  ASSERT_EQ(back.size(), expected.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, expected[i].first) << i;
    EXPECT_EQ(std::string(back[i].data.begin(), back[i].data.end()), expected[i].second) << i;
  }
  // Written again, the records give the same image, so an edit changes only what it means to.
  EXPECT_EQ(image_of(back, LibraryFormat::kNew), image_of(kRecords, LibraryFormat::kNew));
  // A library that does not exist reads as an empty list instead of ending the program.
  EXPECT_TRUE(read_library((dir / "missing.res").string()).empty());
  fs::remove_all(dir);
}

// Repeated lookups of one entry return the same slot pointer, whatever the case of the name.
TEST_F(Library, SlotsAreStableAndNumbered) {
  const int id = open_image(image_of(kRecords, LibraryFormat::kNew));
  MfsSlot* a = MfsFindEntry(id, "sintab");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(MfsFindEntry(id, "FOO.PCX"), MfsFindEntry(id, "foo.pcx"));
  EXPECT_EQ(MfsFindEntry(id, "SINTAB"), a);
  // Source 0 marks data from the library itself. Number and record both count from 1, and "sintab"
  // is the second of kRecords.
  EXPECT_EQ(a->source, 0);
  EXPECT_EQ(a->number, 2);
  EXPECT_EQ(a->record, 2);
  EXPECT_EQ(a->size, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(MfsDerefName(id, "X.DAT")), 5), "x dat");
}

// Looking up 50 records in stored order may cost one key comparison each. A search that began at
// the first entry every time would need 1 + 2 + ... + 50 = 1275.
TEST_F(Library, InOrderLookupsCompareOneEntryEach) {
  std::vector<LibraryRecord> many;
  for (int i = 0; i < 50; ++i) many.push_back({"REC" + std::to_string(i) + ".DAT", bytes("r")});
  const int id = open_image(image_of(many, LibraryFormat::kNew));
  // The counter runs on across lookups, so only its difference is meaningful.
  const long before = MfsKeyCompares();
  for (const auto& r : many) ASSERT_NE(MfsFindEntry(id, r.name.c_str()), nullptr);
  EXPECT_EQ(MfsKeyCompares() - before, 50);
}

// Both libraries see the same two local files. Source -1 marks data taken from a local file, and
// the expected text shows that DerefLink() followed it.
TEST_F(Library, LocalCopyOverridesOnlyTheOldFormat) {
  make_local("X.DAT", "local x");
  make_local("ONLYHERE.TXT", "local only");
  const int fresh = open_image(image_of(kRecords, LibraryFormat::kNew));
  const int old = open_image(image_of(kRecords, LibraryFormat::kOld));
  struct Case {
    int id;
    const char* path;
    const char* text;
    int16_t source;
  } cases[] = {
      {fresh, "X.DAT", "x dat", 0},             // the new format's record wins
      {old, "X.DAT", "local x", -1},            // the old format's record gives way
      {fresh, "ONLYHERE.TXT", "local only", -1},  // a local file supplies a missing record
      {old, "ONLYHERE.TXT", "local only", -1},
  };
  for (const auto& c : cases) {
    MfsSlot* slot = MfsFindEntry(c.id, c.path);
    ASSERT_NE(slot, nullptr) << c.path;
    EXPECT_EQ(slot->source, c.source) << c.path;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(DerefLink(c.id, slot)), slot->size), c.text) << c.path;
  }
  // The old format's record keeps its slot and number; a local-only file gets one slot.
  MfsSlot* x = MfsFindEntry(old, "X.DAT");
  // X.DAT is the fourth of kRecords, so it has number 4 and sits at index 3 of the slot array,
  // although its data now comes from the local file.
  EXPECT_EQ(x->number, 4);
  EXPECT_EQ(x, &Get_Mfs_Lib(old)->slots[3]);
  MfsSlot* only = MfsFindEntry(fresh, "ONLYHERE.TXT");
  // The slot of a local-only file is shared: looking it up through either library gives the same
  // pointer.
  EXPECT_EQ(only, MfsFindEntry(old, "onlyhere.txt"));
  // Local-only files are numbered from kMfsFirstLocalNumber upwards.
  EXPECT_GE(only->number, kMfsFirstLocalNumber);
}

// The limit is inclusive. The first record has exactly kMfsMaxRecordSize bytes and loads; the
// second has one more and ends the process with exit code 10.
TEST_F(Library, RecordOf0x40000BytesIsReadOneMoreIsFatal) {
  std::vector<LibraryRecord> records = {{"BIG.DAT", std::vector<uint8_t>(kMfsMaxRecordSize, 7)},
                                        {"BIGGER.DAT", std::vector<uint8_t>(kMfsMaxRecordSize + 1, 8)}};
  const int id = open_image(image_of(records, LibraryFormat::kNew), "big.res");
  MfsSlot* big = MfsFindEntry(id, "BIG.DAT");
  const uint8_t* data = DerefLink(id, big);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(big->size, kMfsMaxRecordSize);
  // Checking the last byte shows that the record was read to its end.
  EXPECT_EQ(data[kMfsMaxRecordSize - 1], 7);
  // EXPECT_EXIT runs the call in a child process, so this test goes on after the exit. The message
  // counts records from 0: BIGGER.DAT, the second one, is "rec 1".
  EXPECT_EXIT(MfsDerefName(id, "BIGGER.DAT"), ::testing::ExitedWithCode(10),
              "File 'lib big.res, rec 1' to big to read into MFS buffer.");
  // A local file over the limit is refused the same way, even with a larger cache.
  make_local("HUGE.DAT", std::string(kMfsMaxRecordSize + 1, 'h'));
  // The larger cache shows that the size limit belongs to the record and does not grow with
  // MfsSetLimits().
  MfsSetLimits(1024, 0);
  EXPECT_EXIT(MfsDerefName(id, "HUGE.DAT"), ::testing::ExitedWithCode(10), "to big to read into MFS buffer");
}

TEST_F(Library, WriterRefusesRecordsWithTheSameKey) {
  std::string error;
  // Both stems are cut to ABCDEFGH once case is ignored, so the two names share a key and no image
  // is made.
  EXPECT_TRUE(library_image({{"ABCDEFGHI.DAT", {}}, {"abcdefghj.dat", {}}}, LibraryFormat::kNew, &error).empty());
  EXPECT_NE(error.find("same key"), std::string::npos);
  // Without the extension in the key, A.DAT and A.BIN clash in the old format; the new format
  // below accepts the pair.
  EXPECT_TRUE(library_image({{"A.DAT", {}}, {"A.BIN", {}}}, LibraryFormat::kOld, &error).empty());
  EXPECT_FALSE(library_image({{"A.DAT", {}}, {"A.BIN", {}}}, LibraryFormat::kNew, &error).empty());
}

namespace {
// Overwrites four bytes in place, low byte first; the vector must already reach at + 4.
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
}  // namespace

// Takes one good image, damages one aspect of it for each case, and expects opening to end the
// process with code 10 and a message for that kind of damage.
TEST(LibraryDeathTest, BadLibrariesAreRefused) {
  MfsSetLimits(256, 0);
  // The header takes 10 bytes, the two records 4 bytes each, and the two directory entries 20
  // bytes each, 58 in all. The record count starts at byte 0, the directory offset at byte 2, and
  // an entry begins with its record's offset.
  const std::vector<uint8_t> good = library_image(
      {{"A.DAT", bytes("aaaa")}, {"B.DAT", bytes("bbbb")}}, LibraryFormat::kNew, nullptr);
  // Directory at 18; entries at 18 and 38; record offsets 10 and 14.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    const char* message;
  };
  std::vector<Case> cases;
  // 7 bytes are fewer than the 10 of a full header.
  cases.push_back({"short header", {good.begin(), good.begin() + 7}, "Error reading header for library bad.res"});
  auto dir_past_end = good;
  put32(dir_past_end, 2, 1000);
  cases.push_back({"directory past the end", dir_past_end, "Error reading header records from library bad.res"});
  // Dropping one byte leaves 57, so the second directory entry is incomplete.
  cases.push_back({"truncated directory", {good.begin(), good.end() - 1}, "Error reading header records"});
  auto count_too_big = good;
  // The low byte of the count becomes 255, and 255 entries of 20 bytes need 5100 bytes where only
  // 40 follow.
  count_too_big[0] = 0xff;
  cases.push_back({"count that does not fit", count_too_big, "Error reading header records"});
  auto dir_in_header = good;
  put32(dir_in_header, 2, 4);
  cases.push_back({"directory inside the header", dir_in_header, "Error reading header records"});
  auto record_past_dir = good;
  // Offset 30 is still inside the file but beyond 18, where the records must end and the directory
  // begins.
  put32(record_past_dir, 18 + 20, 30);
  cases.push_back({"record past the directory", record_past_dir, "Bad record offsets in library bad.res"});
  auto descending = good;
  // The offsets are swapped to 14 and 10: each lies among the records, but together they run
  // backwards.
  put32(descending, 18, 14);
  put32(descending, 18 + 20, 10);
  cases.push_back({"descending offsets", descending, "Bad record offsets"});
  auto in_header = good;
  put32(in_header, 18, 2);
  cases.push_back({"record inside the header", in_header, "Bad record offsets"});
  for (const Case& c : cases)
    EXPECT_EXIT(open_image(c.image, "bad.res"), ::testing::ExitedWithCode(10), c.message) << c.what;
}

TEST_F(Library, EmptyAndZeroSizedRecordsAreFine) {
  // A library without records still opens and takes an id.
  EXPECT_EQ(open_image(image_of({}, LibraryFormat::kNew)), 1);
  // Equal offsets make a record of 0 bytes.
  const int id = open_image(image_of({{"A.DAT", {}}, {"B.DAT", {}}}, LibraryFormat::kNew));
  MfsSlot* a = MfsFindEntry(id, "A.DAT");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 0u);
  // Even a record of 0 bytes gives a usable pointer, so null cannot be read as a sign of
  // emptiness.
  EXPECT_NE(DerefLink(id, a), nullptr);
}

// Ids run from 1 to kMfsMaxLibraries, and 0 reports that nothing was opened. Neither a full table
// nor a missing file ends the process, unlike a damaged library.
TEST_F(Library, AtMost16LibrariesOpen) {
  const std::vector<uint8_t> image = image_of({{"A.DAT", bytes("a")}}, LibraryFormat::kNew);
  for (int id = 1; id <= kMfsMaxLibraries; ++id) EXPECT_EQ(open_image(image), id);
  EXPECT_EQ(open_image(image), 0);
  EXPECT_EQ(MfsOpenLibrary(0, "no_such_library.res"), 0);
  EXPECT_EQ(MfsOpenCount(), kMfsMaxLibraries);
  // The refused openings leave the last library in place and readable.
  EXPECT_EQ(deref_text(kMfsMaxLibraries, "A.DAT"), "a");
}
