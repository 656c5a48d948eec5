#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "i32/mfs.h"
#include "shell/datapath.h"
#include "shell/shutdown.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> paths_of(const std::string& ini) {
  FILE* f = fmemopen(const_cast<char*>(ini.data()), ini.size(), "rb");
  std::vector<std::string> out = ini_cdrom_paths(f);
  std::fclose(f);
  return out;
}

// A working directory of its own for each test.
class DataPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd = fs::current_path();
    root = fs::temp_directory_path() / ("vork_paths_" + std::to_string(::getpid()));
    fs::create_directories(root / "work" / "STE");
    fs::current_path(root / "work");
  }
  void TearDown() override {
    free_data_paths();
    fs::current_path(cwd);
    fs::remove_all(root);
  }
  void write_ini(const std::string& text) { std::ofstream("KESTRAVO.INI", std::ios::binary) << text; }
  fs::path cwd, root;
};

}  // namespace

TEST(Ini, DataPathLines) {
  struct Case {
    const char* ini;
    std::vector<std::string> paths;
  } cases[] = {
      {"[KESTRAVO]\ncdrom = /data/game\n", {"/DATA/GAME\\"}},
      {"[kestravo]\r\nCDROM=../release/data\r\n", {"../RELEASE/DATA\\"}},
      {"[KESTRAVO]\nCDROM=/A\nCDROM=/B\\\n", {"/A\\", "/B\\"}},  // the last one is used
      {"[KESTRAVO]\nCDROM=/GAME DATA/\n", {"/GAME\\"}},            // cut at the blank
      {"[KESTRAVO]\nCDROM=\tdir\there\n", {"DIR\\"}},              // tabs are blanks
      {"[KESTRAVO]\nCDROM=\n", {}},                                // nothing after '='
      {"[KESTRAVO]\nCDROM /x\n", {}},                              // no '='
      {"\n[KESTRAVO]\nCDROM=/x\n", {}},                            // a blank line ends reading
      {"[KESTRAVO]\n\nCDROM=/x\n", {}},
      {"CDROM=/x\n[OTHER]\nCDROM=/y\n", {}},                       // outside the section
      {"[KESTRAVO]\n;CDROM=/x\n", {}},                             // a comment
      {"[KESTRAVO] \nCDROM=/x\n", {}},                             // the header must be exact
      {"[OTHER]\nCDROM=/y\n[KESTRAVO]\nCDROMPATH=/z\n", {"/Z\\"}}, // "begins with CDROM"
      // A drive letter means nothing on Linux: it is dropped and the rest is the path.
      {"[KESTRAVO]\ncdrom = e:\n", {".\\"}},
      {"[KESTRAVO]\nCDROM=C:\\GAME\n", {"\\GAME\\"}},
      {"[KESTRAVO]\nCDROM=D\n", {"D\\"}},
      {"[KESTRAVO]\nCDROM=/x", {"/X\\"}},                          // last line without a break
  };
  for (const auto& c : cases) EXPECT_EQ(paths_of(c.ini), c.paths) << c.ini;
}

TEST(Ini, VeryLongLinesAreCutAt1023) {
  std::string ini = "[KESTRAVO]\nCDROM=/" + std::string(1100, 'a') + "\n";
  auto paths = paths_of(ini);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].size(), 1023u - 6 + 1);  // the line's value plus the backslash
  // A line of exactly 1023 characters ends at its own line break: the next line is read.
  for (const char* end : {"\n", "\r\n"}) {
    ini = "[KESTRAVO]\nCDROM=/" + std::string(1023 - 7, 'a') + end + "CDROM=/b\n";
    paths = paths_of(ini);
    ASSERT_EQ(paths.size(), 2u) << end;
    EXPECT_EQ(paths[0].size(), 1023u - 6 + 1);
    EXPECT_EQ(paths[1], "/B\\");
  }
}

TEST_F(DataPaths, LocalFilesWinAndMatchWithoutRegardToCase) {
  write_ini("[KESTRAVO]\nCDROM=" + (root / "cd").string() + "\n");
  fs::create_directories(root / "cd");
  std::ofstream("STE/Default.Pal") << "p";
  std::ofstream("Local.Res") << "r";
  data_paths_init();
  std::string cd = (root / "cd").string();
  for (char& c : cd) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    int folder;
    const char* name;
    std::string path;
  } cases[] = {
      {1, "DEFAULT.PAL", ".\\ste\\DEFAULT.PAL"},
      {1, "default.pal", ".\\ste\\default.pal"},
      {0, "DEFAULT.PAL", cd + "\\DEFAULT.PAL"},
      {7, "zqlogo.pcx", cd + "\\pics\\zqlogo.pcx"},
      {0, "LOCAL.RES", ".\\LOCAL.RES"},
      {0, "..\\secret", ""},  // names do not climb out of the folders
      {9, "X", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(data_file_path(c.folder, c.name), c.path) << c.name;
  EXPECT_STREQ(find_local_file("default.PAL"), ".\\ste\\default.PAL");
  EXPECT_EQ(find_local_file("NONE.PAL"), nullptr);
  // One buffer: two calls in one expression both show the second result.
  const char* a = data_file_path(1, "DEFAULT.PAL");
  const char* b = data_file_path(0, "LOCAL.RES");
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, ".\\LOCAL.RES");
  // Too long to fit the buffer gives an empty path.
  EXPECT_STREQ(data_file_path(0, std::string(1100, 'n').c_str()), "");
}

TEST_F(DataPaths, NoPathMeansTheWorkingDirectory) {
  write_ini("[KESTRAVO]\nHOME=x\n");
  data_paths_init();
  EXPECT_EQ(g_data_path, ".\\");
  EXPECT_STREQ(data_file_path(3, "A.MAP"), ".\\zve\\A.MAP");
}

TEST_F(DataPaths, LocalCopiesReachTheResourceLibraries) {
  write_ini("[KESTRAVO]\n");
  std::ofstream("STE/Loose.Dat") << "loose";
  data_paths_init();
  MfsCloseAll();
  MfsSetLimits(256, 0);
  // A library of no records: the local file supplies the record.
  const uint8_t empty[10] = {0, 0, 10, 0, 0, 0, 0x32, 0x42, 0x49, 0x4C};
  static uint8_t image[10];
  std::memcpy(image, empty, 10);
  const int id = MfsOpenLibraryStream(0, fmemopen(image, sizeof image, "rb"), "empty.res");
  ASSERT_EQ(id, 1);
  MfsSlot* slot = MfsFindEntry(id, "LOOSE.DAT");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->source, -1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(DerefLink(id, slot)), slot->size), "loose");
  MfsCloseAll();
}

TEST_F(DataPaths, FailuresEndTheProgram) {
  // Each refusal names the file as it lies in the run folder, never by a path from the root.
  EXPECT_EXIT(data_paths_init(), ::testing::ExitedWithCode(255),
              "^Could not open kestravo.ini\n"
              "KESTRAVO.INI: No such file or directory: it names the folder of the game's data \\(its "
              "CDROM line\\)\n$");
  write_ini("[KESTRAVO]\nCDROM=../no/such/folder\n");
  // The path's line goes to the standard output; the child sends it where the death test looks.
  auto unreachable = [] {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    data_paths_init();
  };
  EXPECT_EXIT(unreachable(), ::testing::ExitedWithCode(1),
              "CDROM path: '../NO/SUCH/FOLDER\\\\'\nCannot access the CDROM\n"
              "The data path '../NO/SUCH/FOLDER.' from the CDROM line of KESTRAVO.INI cannot be "
              "listed: No such file or directory \\(looked for ../NO/SUCH/FOLDER/\\)\n$");
}

TEST(ShutdownDeathTest, ResourceFatalExitRunsTheQuickShutdown) {
  MfsSetHooks(nullptr, game_mfs_fatal_hook);
  EXPECT_EXIT(
      {
        MfsFindEntry(17, "X");
      },
      ::testing::ExitedWithCode(10), "Bad thread id");
  // What the hook does, seen from this process.
  g_shutdown_done = 0;
  g_quick_exit = 0;
  game_quick_shutdown();
  EXPECT_EQ(g_quick_exit, 1);
  EXPECT_EQ(g_shutdown_done, 1);
  game_shutdown();  // later calls return at once
  MfsSetHooks(nullptr, nullptr);
}
