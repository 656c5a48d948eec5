#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/crt.h"
#include "host/fixed_field.h"
#include "host/hostfile.h"

namespace fs = std::filesystem;

TEST(Crt, RandMatchesTheRuntimeSequence) {
  crt_srand(1);
  // The first values the run time's generator gives after srand(1).
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(crt_rand(), e);
  crt_srand(0);
  EXPECT_EQ(crt_rand(), 38);
  EXPECT_EQ(crt_rand_state(), 2531011u);
}

// A record's text field ends at its first NUL, or at its size when filled to the brim: the
// bytes after it never join the text.
TEST(FixedField, EndsAtItsNulOrItsSize) {
  const struct {
    char field[4];
    char next[4];
  } record = {{'A', 'B', 'C', 'D'}, {'X', 'Y', 'Z', 0}};
  EXPECT_EQ(fixed_field_text(record.field, sizeof record.field), "ABCD");
  const char shorter[6] = {'A', 'B', 0, 'C', 'D', 0};
  EXPECT_EQ(fixed_field_text(shorter, sizeof shorter), "AB");
  EXPECT_EQ(fixed_field_text(record.field, 0), "");
  EXPECT_EQ(fixed_field_text(nullptr, 4), "");
}

class Resolver : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vork_resolver_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data" / "SFX");
    std::ofstream(root / "Data" / "SFX" / "Boom.WAV") << "x";
    std::ofstream(root / "KESTRAVO.INI") << "y";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(Resolver, MatchesEveryComponentCaseInsensitively) {
  const std::string r = root.string();
  struct Case {
    std::string in, out;
  } cases[] = {
      {r + "\\data\\sfx\\boom.wav", r + "/Data/SFX/Boom.WAV"},
      {r + "/DATA/sfx/BOOM.wav", r + "/Data/SFX/Boom.WAV"},
      {r + "/kestravo.ini", r + "/KESTRAVO.INI"},
      // A missing file keeps its own spelling under the real folder.
      {r + "\\data\\new.sav", r + "/Data/new.sav"},
      {r + "/nothere/File.TXT", r + "/nothere/File.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(host_resolve_path(c.in), c.out) << c.in;
  EXPECT_TRUE(host_file_exists(r + "\\DATA\\sfx\\boom.wav"));
  EXPECT_EQ(host_file_size(r + "/kestravo.ini"), 1);
  EXPECT_FALSE(host_file_exists(r + "/data"));  // a folder is not a file
}

// A folder spelt two ways on disk: a name under either spelling finds a file in the folder that
// holds it, whichever spelling that folder has; a new file goes where its own spelling exists.
TEST_F(Resolver, AFileIsFoundInWhicheverSpellingOfItsFolderHoldsIt) {
  const std::string r = root.string();
  fs::create_directories(root / "save");
  fs::create_directories(root / "SAVE");
  std::ofstream(root / "SAVE" / "PLAYER0.CMD") << "c";
  std::ofstream(root / "save" / "player0.sav") << "w";
  struct Case {
    std::string in, out;
  } cases[] = {
      {r + "\\save\\PLAYER0.CMD", r + "/SAVE/PLAYER0.CMD"},
      {r + "\\Save\\player0.cmd", r + "/SAVE/PLAYER0.CMD"},
      {r + "\\SAVE\\player0.sav", r + "/save/player0.sav"},
      {r + "\\data\\..\\SAVE\\PLAYER0.SAV", r + "/Data/../save/player0.sav"},
      {r + "\\SAVE\\new.txt", r + "/SAVE/new.txt"},
      {r + "\\save\\new.txt", r + "/save/new.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(host_resolve_path(c.in), c.out) << c.in;
}

TEST_F(Resolver, FullPathsAndOpenFailuresNameWhereTheProgramLooked) {
  const fs::path old = fs::current_path();
  fs::current_path(root);
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::string in, out;
  } cases[] = {
      {"kestravo.ini", cwd + "/KESTRAVO.INI"},
      {".\\data\\sfx\\boom.wav", cwd + "/Data/SFX/Boom.WAV"},
      {"data\\ste\\DEFAULT.PAL", cwd + "/Data/ste/DEFAULT.PAL"},
      {"/abs/x", "/abs/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(host_full_path(c.in), c.out) << c.in;
  EXPECT_EQ(host_open_failure_text("ENGLISH.LNG", ENOENT),
            "ENGLISH.LNG: No such file or directory (looked for " + cwd + "/ENGLISH.LNG)");
  // A file of the run as a player in its folder finds it: below the folder by the way there.
  EXPECT_EQ(host_run_name(".\\data\\sfx\\boom.wav"), "Data/SFX/Boom.WAV");
  // Data beside the run folder, as KESTRAVO.INI names it: relative, never from the root.
  fs::current_path(root / "Data");
  EXPECT_EQ(host_run_name("..\\DATA\\sfx\\boom.wav"), "../Data/SFX/Boom.WAV");
  EXPECT_EQ(host_run_name(".\\..\\data\\sfx\\"), "../Data/SFX/");
  EXPECT_EQ(host_run_failure_text("..\\data\\sfx\\gone.wav", ENOENT), "../Data/SFX/gone.wav: No such file or directory");
  fs::current_path(root);
  EXPECT_EQ(host_run_name(cwd + "/kestravo.ini"), "KESTRAVO.INI");
  EXPECT_EQ(host_run_name("/abs/x"), "/abs/x");
  EXPECT_EQ(host_run_name(cwd + "x/y"), cwd + "x/y") << "a folder beside the run's that begins alike";
  fs::current_path(old);
}

// A folder is made through the resolver; a file where it is to be says "not a directory" (mkdir
// alone would say "exists" as if the folder were there), and a file is cut to a size.
TEST_F(Resolver, FoldersAreMadeAndFilesCut) {
  const std::string r = root.string();
  EXPECT_EQ(host_make_directory(r + "\\data"), 0) << "there already, under another spelling";
  EXPECT_EQ(host_make_directory(r + "/save"), 0);
  EXPECT_TRUE(fs::is_directory(root / "save"));
  EXPECT_EQ(host_sync_directory(r + "/SAVE"), 0);
  errno = 0;
  EXPECT_EQ(host_make_directory(r + "/kestravo.ini"), -1);
  EXPECT_EQ(errno, ENOTDIR);
  std::ofstream(root / "Data" / "LOG") << "0123456789";
  EXPECT_EQ(host_truncate(r + "/data/log", 4), 0);
  EXPECT_EQ(host_file_size(r + "/Data/LOG"), 4);
}

// A whole file is read through the resolver, whatever its size against the read's block; only a
// file that is not there says ENOENT. Any other failure, of the open or of a read at any point,
// is its own errno with nothing read, never a file that ends there.
TEST_F(Resolver, AFileIsReadWholeOrItsFailureIsToldByItsErrno) {
  const std::string r = root.string();
  std::vector<uint8_t> bytes{1};
  for (size_t size : {size_t(0), size_t(4096), size_t(10000)}) {
    std::vector<uint8_t> written(size);
    for (size_t i = 0; i < size; ++i) written[i] = uint8_t(i * 7);
    std::ofstream(root / "Data" / "WORLD.SAV", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(size));
    EXPECT_EQ(host_read_file(r + "/data/world.sav", &bytes), 0) << size;
    EXPECT_EQ(bytes, written) << size;
  }
  EXPECT_EQ(host_read_file(r + "/data/gone.sav", &bytes), ENOENT);
  EXPECT_EQ(host_read_file(r + "/data/sfx", &bytes), EISDIR) << "a folder is read, and fails";

  // The 10000-byte file fails at its open, at its first read or at its third (its last) read.
  const struct {
    int step, error;
  } faults[] = {{0, EACCES}, {1, EIO}, {3, EIO}};
  for (const auto& f : faults) {
    std::vector<std::string> asked;
    host_read_fault_hook([&asked, f](const std::string& path, int step) {
      asked.push_back(path);
      return step == f.step ? f.error : 0;
    });
    bytes.assign(3, 1);
    EXPECT_EQ(host_read_file(r + "/data/world.sav", &bytes), f.error) << f.step;
    host_read_fault_hook(nullptr);
    EXPECT_TRUE(bytes.empty()) << f.step;
    EXPECT_EQ(asked.size(), size_t(f.step + 1)) << f.step;
    EXPECT_EQ(asked.back(), r + "/Data/WORLD.SAV") << "asked by the path the file has";
  }
  EXPECT_EQ(host_read_file(r + "/data/world.sav", &bytes), 0) << "the hook gone";
  EXPECT_EQ(bytes.size(), 10000u);
}
