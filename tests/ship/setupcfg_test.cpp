// SETUP.CFG: words outside their ranges and files of another size are put right, each fault
// named once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ship/screennumbers.h"
#include "host/hostfile.h"
#include "ship/setupcfg.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<int16_t> defaults() { return {g_setup_defaults, g_setup_defaults + kSettingsWords}; }

TEST(SetupCfgCheck, BadWordsTakeTheirDefaultsWithALineEach) {
  struct Case {
    const char* what;
    int word;
    int16_t value;
    const char* said;  // "" when the value is kept
  } cases[] = {
      {"language 9 is the last", 0, 9, ""},
      {"language 10", 0, 10,
       "SETUP.CFG word 0 (language) is 10, outside 0-9: the default 0 is used\n"},
      {"language -1", 0, -1,
       "SETUP.CFG word 0 (language) is -1, outside 0-9: the default 0 is used\n"},
      {"trails 5", 2, 5, ""},
      {"trails 6", 2, 6,
       "SETUP.CFG word 2 (Flight Path Trails) is 6, outside 0-5: the default 5 is used\n"},
      {"no current commander", 13, 99, ""},  // a career ended: Continue starts none
      {"profile slot 12", 13, 12,
       "SETUP.CFG word 13 (current profile slot) is 12, outside 0-9: the default 0 is used\n"},
      {"visibility 6", 29, 6, ""},
      {"visibility extreme", 29, 32767,
       "SETUP.CFG word 29 (Planetary Visibility) is 32767, outside 0-6: the default 1 is used\n"},
      {"collisions 2", 32, 2,
       "SETUP.CFG word 32 (collisions between ships) is 2, outside 0-1: the default 1 is used\n"},
      {"exit bits known", 15, 0x6001, ""},
      {"exit bits unknown", 15, 0x0100,
       "SETUP.CFG word 15 (exit options) is 0x0100, which holds bits of no meaning: the default 0 "
       "is used\n"},
      {"gamma has no range", 1, -5, ""},
      {"unread word", 3, 12345, ""},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> words = defaults();
    words[size_t(c.word)] = c.value;
    testing::internal::CaptureStderr();
    const bool replaced = setup_cfg_check(words.data(), kSetupCfgBytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
    EXPECT_EQ(replaced, *c.said != 0) << c.what;
    EXPECT_EQ(words[size_t(c.word)], *c.said ? g_setup_defaults[c.word] : c.value) << c.what;
  }
}

TEST(SetupCfgCheck, FilesOfAnotherSize) {
  struct Case {
    long long bytes;
    const char* said;
    size_t words_kept;
  } cases[] = {
      {0, "SETUP.CFG has 0 bytes, 66 expected: words 0 to 32 take their defaults\n", 0},
      {33, "SETUP.CFG has 33 bytes, 66 expected: words 16 to 32 take their defaults\n", 16},
      {64, "SETUP.CFG has 64 bytes, 66 expected: words 32 to 32 take their defaults\n", 32},
      {100, "SETUP.CFG has 100 bytes, 66 expected: the bytes after the 66th are ignored\n", 33},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> words(kSettingsWords, 0);  // all in range, none the default 140 gamma
    testing::internal::CaptureStderr();
    EXPECT_TRUE(setup_cfg_check(words.data(), c.bytes)) << c.bytes;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.bytes;
    for (size_t i = 0; i < kSettingsWords; ++i)
      EXPECT_EQ(words[i], i < c.words_kept ? 0 : g_setup_defaults[i]) << c.bytes << " word " << i;
  }
}

class SetupCfgFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(work_.path().empty());
    std::memcpy(g_settings, g_setup_defaults, sizeof g_settings);
  }
  void TearDown() override { std::memcpy(g_settings, g_setup_defaults, sizeof g_settings); }
  ScratchWorkDir work_{"vork_setupcfg"};
};

TEST_F(SetupCfgFile, AFileThatIsPutRightIsWrittenBackAndSaysSoOnce) {
  std::vector<uint8_t> bytes(40, 0);
  bytes[2 * 18] = 9;  // Planetary Object Rendering 9
  std::ofstream("SETUP.CFG", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 40);
  testing::internal::CaptureStderr();
  read_setup_cfg();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "SETUP.CFG has 40 bytes, 66 expected: words 20 to 32 take their defaults\n"
            "SETUP.CFG word 18 (Planetary Object Rendering) is 9, outside 0-3: the default 3 is "
            "used\n");
  EXPECT_EQ(g_settings[1], 0) << "a word the file held whole is kept";
  EXPECT_EQ(g_settings[18], 3);
  EXPECT_EQ(g_settings[29], g_setup_defaults[29]);
  EXPECT_EQ(fs::file_size("SETUP.CFG"), 66u);
  testing::internal::CaptureStderr();
  read_setup_cfg();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "put right once";
  EXPECT_EQ(g_settings[18], 3);
}

TEST_F(SetupCfgFile, AMissingFileLeavesTheWordsClearedAndSendsToTheOptions) {
  const int16_t screen = g_active_screen;
  g_active_screen = 20;
  read_setup_cfg();
  EXPECT_EQ(g_settings[0], -1);
  for (int i = 1; i < kSettingsWords; ++i) EXPECT_EQ(g_settings[i], 0) << i;
  EXPECT_EQ(g_active_screen, 7);
  EXPECT_FALSE(fs::exists("SETUP.CFG")) << "the caller writes the defaults";

  // A good file is taken word for word.
  std::vector<uint8_t> bytes(kSetupCfgBytes, 0);
  for (int i = 0; i < kSettingsWords; ++i) bytes[2 * size_t(i)] = uint8_t(g_setup_defaults[i] & 0xff);
  bytes[2 * 1] = 0x2c, bytes[2 * 1 + 1] = 0x01;  // gamma 300
  bytes[2 * 13] = 7;
  bytes[2 * 15 + 1] = 0x20;  // the commander changed
  std::ofstream("SETUP.CFG", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), kSetupCfgBytes);
  g_active_screen = 20;
  testing::internal::CaptureStderr();
  read_setup_cfg();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_settings[1], 300);
  EXPECT_EQ(g_settings[13], 7);
  EXPECT_EQ(g_settings[15], 0x2000);
  EXPECT_EQ(g_settings[18], 3);
  EXPECT_EQ(g_active_screen, 20);
  g_active_screen = screen;
}

// A write that fails says why to its caller, which tells the player, and leaves the old file as
// it was and the screen where it is: flight goes on with the settings in memory. A folder where
// the file goes, and a write cut short (a file-size limit, a full disk): the new file is written
// beside the old one and renamed over it only once whole.
TEST_F(SetupCfgFile, AWriteThatFailsKeepsTheOldBytesAndTheScreen) {
  ASSERT_EQ(write_setup_cfg(), 0);
  std::ifstream in("SETUP.CFG", std::ios::binary);
  const std::string old_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(old_bytes.size(), 66u);
  g_settings[kSettingProfileSlot] = 4;
  const int16_t screen = g_active_screen;
  g_active_screen = 20;
  int error = 0;
  // (Standard error is not captured: the limit holds for the file that would take it.)
  with_file_size_limit(10, [&] { error = write_setup_cfg(); });
  EXPECT_EQ(error, EFBIG);
  std::ifstream again("SETUP.CFG", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), old_bytes);
  EXPECT_FALSE(fs::exists("SETUP.CFG.TMP"));
  EXPECT_EQ(g_active_screen, 20) << "the game is not sent to the options";

  fs::remove("SETUP.CFG");
  fs::create_directories("SETUP.CFG/in the way");
  testing::internal::CaptureStderr();
  EXPECT_NE(write_setup_cfg(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller tells it, in the window";
  EXPECT_EQ(g_active_screen, 20);
  EXPECT_FALSE(fs::exists("SETUP.CFG.TMP"));
  EXPECT_EQ(g_settings[kSettingProfileSlot], 4) << "the settings in memory stay";
  // Nor does the next read take them back to the file's, until a write is through.
  read_setup_cfg();
  EXPECT_EQ(g_settings[kSettingProfileSlot], 4);
  fs::remove_all("SETUP.CFG");
  ASSERT_EQ(write_setup_cfg(), 0);
  g_settings[kSettingProfileSlot] = 5;
  read_setup_cfg();
  EXPECT_EQ(g_settings[kSettingProfileSlot], 4) << "read from the file again";
  g_active_screen = screen;
}

// A settings file that cannot be written is still read (only a user other than root is refused
// a write).
TEST_F(SetupCfgFile, AReadOnlyFileIsRead) {
  g_settings[1] = 300;
  ASSERT_EQ(write_setup_cfg(), 0);
  fs::permissions("SETUP.CFG", fs::perms::owner_read);
  g_settings[1] = 0;
  const int16_t screen = g_active_screen;
  g_active_screen = 20;
  read_setup_cfg();
  fs::permissions("SETUP.CFG", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(g_settings[1], 300);
  EXPECT_EQ(g_active_screen, 20);
  g_active_screen = screen;
}

// A settings file that is there but cannot be read (a named pipe, which no read waits on; a
// folder) is told, and the game goes on with the defaults: no write replaces it, and no read
// takes them back, until a write goes through. One larger than a settings file can be is
// damaged: the defaults replace it.
TEST_F(SetupCfgFile, ASettingsFileThatCannotBeReadIsToldAndKept) {
  const int16_t screen = g_active_screen;
  const struct {
    const char* what;
    std::function<void()> make;
    int error;
    const char* said;
  } rows[] = {
      {"a named pipe", [] { ASSERT_EQ(mkfifo("SETUP.CFG", 0600), 0); }, kHostNotAFile, "is not a file"},
      {"a folder", [] { fs::create_directory("SETUP.CFG"); }, EISDIR, "Is a directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all("SETUP.CFG");
    row.make();
    g_active_screen = 20;
    g_settings[kSettingProfileSlot] = 4;
    testing::internal::CaptureStderr();
    read_setup_cfg();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("SETUP.CFG cannot be read: ") + row.said +
                  ": the game goes on with the default settings, and the file is left as it is\n");
    EXPECT_EQ(g_settings[kSettingProfileSlot], g_setup_defaults[kSettingProfileSlot]);
    EXPECT_EQ(g_active_screen, 20) << "not sent to the options as for a missing file";
    g_settings[kSettingProfileSlot] = 6;
    EXPECT_EQ(write_setup_cfg(), row.error);
    read_setup_cfg();
    EXPECT_EQ(g_settings[kSettingProfileSlot], 6) << "the settings in memory stay";
    EXPECT_FALSE(fs::is_regular_file("SETUP.CFG")) << "not replaced";
    EXPECT_FALSE(fs::exists("SETUP.CFG.TMP"));
    fs::remove_all("SETUP.CFG");
    ASSERT_EQ(write_setup_cfg(), 0);
  }
  std::ofstream("SETUP.CFG", std::ios::binary) << std::string(kSetupCfgMost + 1, '\1');
  testing::internal::CaptureStderr();
  read_setup_cfg();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SETUP.CFG is damaged: 4097 bytes: the defaults are used\n");
  EXPECT_EQ(fs::file_size("SETUP.CFG"), 66u);
  EXPECT_EQ(g_settings[1], g_setup_defaults[1]);
  g_active_screen = screen;
}

}  // namespace
