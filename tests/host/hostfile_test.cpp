#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// A spelling that cannot be looked into (a link that leads round to itself, which fails for every
// user, as a folder without permission fails for one) may hold a name: one the exact spelling
// lacks is looked for there, and its read says why, never that it is not there. A name the exact
// spelling holds is found in it.
TEST_F(Resolver, ASpellingThatCannotBeLookedIntoIsNoAbsence) {
  const std::string r = root.string();
  fs::create_directories(root / "save");
  std::ofstream(root / "save" / "player0.sav") << "w";
  fs::create_symlink("SAVE", root / "SAVE");
  std::vector<std::string> names{"x"};
  EXPECT_EQ(host_folder_entries(r + "/SAVE", &names), ELOOP);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(host_folder_entries_named(r, "Save", &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"SAVE", "save"}));

  EXPECT_EQ(host_resolve_path(r + "\\save\\PLAYER0.CMD"), r + "/SAVE/PLAYER0.CMD");
  EXPECT_TRUE(host_name_taken(r + "\\save\\PLAYER0.CMD"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(host_read_file(r + "\\save\\PLAYER0.CMD", &bytes, 100).error, ELOOP);
  EXPECT_EQ(host_resolve_path(r + "\\SAVE\\PLAYER0.SAV"), r + "/save/player0.sav");
  EXPECT_TRUE(host_read_file(r + "\\SAVE\\PLAYER0.SAV", &bytes, 100).ok());

  // A link to nothing and a file of that name hold nothing: the name is free.
  fs::remove(root / "SAVE");
  fs::create_symlink("gone", root / "SAVE");
  std::ofstream(root / "Save") << "a file";
  EXPECT_EQ(host_resolve_path(r + "\\save\\PLAYER0.CMD"), r + "/save/PLAYER0.CMD");
  EXPECT_FALSE(host_name_taken(r + "\\save\\PLAYER0.CMD"));
  EXPECT_TRUE(host_read_file(r + "\\save\\PLAYER0.CMD", &bytes, 100).absent());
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
// is its own errno with nothing read, never a file that ends there. Something that is no regular
// file is refused at once, a named pipe without waiting for a writer; a file larger than the
// bound is refused before any read.
TEST_F(Resolver, AFileIsReadWholeOrItsFailureIsToldByItsErrno) {
  const std::string r = root.string();
  std::vector<uint8_t> bytes{1};
  for (size_t size : {size_t(0), size_t(4096), size_t(10000)}) {
    std::vector<uint8_t> written(size);
    for (size_t i = 0; i < size; ++i) written[i] = uint8_t(i * 7);
    std::ofstream(root / "Data" / "WORLD.SAV", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(size));
    const FileRead read = host_read_file(r + "/data/world.sav", &bytes, 10000);
    EXPECT_TRUE(read.ok()) << size << ": " << read.reason();
    EXPECT_EQ(read.size, static_cast<long long>(size));
    EXPECT_EQ(bytes, written) << size;
    EXPECT_TRUE(host_check_file(r + "/data/world.sav", 10000).ok()) << size;
  }

  ASSERT_EQ(mkfifo((root / "Data" / "PIPE").c_str(), 0600), 0);
  std::ofstream(root / "Data" / "LARGE.SAV").close();
  fs::resize_file(root / "Data" / "LARGE.SAV", 3'000'000'000ull);  // no disk taken: nothing written
  const std::string long_name(NAME_MAX + 1, 'x');
  const struct {
    const char* what;
    std::string name;
    int error;
    const char* reason;
  } rows[] = {
      {"not there", r + "/data/gone.sav", ENOENT, "No such file or directory"},
      {"a folder", r + "/data/sfx", EISDIR, "Is a directory"},
      {"a path through a file", r + "/kestravo.ini/world.sav", ENOTDIR, "Not a directory"},
      {"a name too long", r + "/data/" + long_name, ENAMETOOLONG, "File name too long"},
      {"a named pipe", r + "/data/pipe", kHostNotAFile, "is not a file"},
      {"a device", "/dev/zero", kHostNotAFile, "is not a file"},
      {"larger than its kind", r + "/data/large.sav", kHostTooLarge, "damaged: 3000000000 bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    int asked = 0;
    host_read_fault_hook([&asked](const std::string&, int) { return ++asked, 0; });
    bytes.assign(3, 1);
    // The read and the check of the file; one that waits (a pipe opened for reading waits for a
    // writer) is let go by one.
    auto pending = std::make_shared<std::promise<std::pair<FileRead, FileRead>>>();
    auto done = pending->get_future();
    std::thread([&row, pending, &bytes] {
      const FileRead read = host_read_file(row.name, &bytes, 1'000'000);
      pending->set_value({read, host_check_file(row.name, 1'000'000)});
    }).detach();
    for (int let_go = 0; done.wait_for(std::chrono::seconds(5)) != std::future_status::ready; ++let_go) {
      if (let_go == 0) ADD_FAILURE() << "the read waits";
      std::ofstream(root / "Data" / "PIPE").close();
    }
    const auto [read, checked] = done.get();
    host_read_fault_hook(nullptr);
    EXPECT_EQ(read.error, row.error) << read.reason();
    EXPECT_EQ(read.reason(), row.reason);
    EXPECT_EQ(read.absent(), row.error == ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(asked, 2) << "refused before any read: the read's open and the check's";
    EXPECT_EQ(checked.error, row.error);
  }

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
    EXPECT_EQ(host_read_file(r + "/data/world.sav", &bytes, 10000).error, f.error) << f.step;
    host_read_fault_hook(nullptr);
    EXPECT_TRUE(bytes.empty()) << f.step;
    EXPECT_EQ(asked.size(), size_t(f.step + 1)) << f.step;
    EXPECT_EQ(asked.back(), r + "/Data/WORLD.SAV") << "asked by the path the file has";
  }
  EXPECT_TRUE(host_read_file(r + "/data/world.sav", &bytes, 10000).ok()) << "the hook gone";
  EXPECT_EQ(bytes.size(), 10000u);
  EXPECT_EQ(host_read_file(r + "/data/world.sav", &bytes, 9999).reason(), "damaged: 10000 bytes");
}

// A file opened to write does not wait on a named pipe without a reader either.
TEST_F(Resolver, AFileOpensWithoutWaiting) {
  ASSERT_EQ(mkfifo((root / "PIPE").c_str(), 0600), 0);
  for (const char* mode : {"rb", "ab", "r+b", "wb"}) {
    SCOPED_TRACE(mode);
    auto pending = std::make_shared<std::promise<bool>>();
    std::future<bool> done = pending->get_future();
    const std::string name = root.string() + "/pipe";
    std::thread([name, mode, pending] {
      FILE* f = host_fopen(name, mode);
      if (f) std::fclose(f);
      pending->set_value(true);
    }).detach();
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits";
      // Its other end lets it go.
      if (FILE* other = std::fopen((root / "PIPE").c_str(), mode[0] == 'r' && mode[1] != '+' ? "wb" : "rb"))
        std::fclose(other);
      done.wait();
    }
  }
  std::unique_ptr<FILE, HostFileCloser> f(host_fopen(root.string() + "/data/new.txt", "wb"));
  ASSERT_TRUE(f);
  EXPECT_EQ(std::fputs("new", f.get()), 1);
  f.reset();
  f.reset(host_fopen(root.string() + "/data/new.txt", "ab"));
  EXPECT_EQ(std::fputs("er", f.get()), 1);
  f.reset();
  std::ifstream in(root / "Data" / "new.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "newer");
}
