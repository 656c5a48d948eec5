// The engine's start-up: its INI keys and the paths built from them, the log, the libraries
// it opens, its fatal exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "tests/scratch_dir.h"
#include "tests/zve/zve_fixture.h"

namespace fs = std::filesystem;

namespace {

using ZveStartup = ZveTest;

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ZveStartup, IniKeysGiveThePathsAndNames) {
  ScratchWorkDir dir("vork_zveini");
  ASSERT_FALSE(dir.path().empty());
  struct Row {
    const char* ini;
    const char* primary;
    const char* alternate;
    const char* library;
    const char* tools;
    // What the two paths open on this system.
    const char* primary_opened;
    const char* alternate_opened;
  } rows[] = {
      {"home=C:\\GAMES\\SPACE\ncdrom=D\nzvefiles=ZVE.RES\n", "C:\\GAMES\\SPACE\\", "D:\\",
       "ZVE.RES", "", "\\GAMES\\SPACE\\", "\\"},
      {"home=\\GAMES\ncdrom=E:\\\nzvefiles=ZVE.RES\n", "\\GAMES\\", "E:\\", "ZVE.RES", "",
       "\\GAMES\\", "\\"},
      // Without a leading backslash the first character is always the drive letter.
      {"home=GAMES\ncdrom=D\nzvefiles=Z\n", "G:\\AMES\\", "D:\\", "Z", "", "\\AMES\\", "\\"},
      {"home=C:\\X ; comment\ncdrom=D\nzvefiles=Z\n", "C:\\X\\", "D:\\", "Z", "", "\\X\\", "\\"},
      // The working directory and the data set as the builder's INI names them.
      {"[KESTRAVO]\r\nhome=.\r\ncdrom=../release/data\r\nCDROM=../release/data\r\n"
       "zvefiles=ZVE.RES\r\n",
       ".:\\", "../release/data:\\", "ZVE.RES", "", ".\\", "../release/data\\"},
      // One line, both keys, one value: the text after the line's first "=".
      {"home=\\A cdrom=B\nzvefiles=Z\n", "\\A cdrom=B\\", "\\A cdrom=B:\\", "Z", "",
       "\\A cdrom=B\\", "\\A cdrom=B\\"},
      {"home=\\H\ncdrom=D\nzvefiles=TERRAINLIBRARY.RES\ntoolsres=MY TOOLS.RES\t \n", "\\H\\",
       "D:\\", "TERRAINLIBRA", "MY TOOLS.RES\t", "\\H\\", "\\"},
      // A comment line is no key; a later line of a key replaces an earlier one.
      {"; home=\\NOT\nhome=\\A\nhome=\\B\ncdrom=D\nzvefiles=Z\n", "\\B\\", "D:\\", "Z", "",
       "\\B\\", "\\"},
  };
  for (const Row& r : rows) {
    reset();
    write_text("TEST.INI", r.ini);
    zveConfigure("TEST.INI");
    EXPECT_EQ(g_zve_primary_path, r.primary) << r.ini;
    EXPECT_EQ(g_zve_alternate_path, r.alternate) << r.ini;
    EXPECT_EQ(g_zve_library_name, r.library) << r.ini;
    EXPECT_EQ(g_zve_tools_name, r.tools) << r.ini;
    EXPECT_EQ(host_drive_path(g_zve_primary_path), r.primary_opened) << r.ini;
    EXPECT_EQ(host_drive_path(g_zve_alternate_path), r.alternate_opened) << r.ini;
  }
  // Each of the three keys is needed, and the refusal names the one missing; toolsres= is not.
  const struct {
    const char* ini;
    const char* missing;
  } incomplete[] = {{"cdrom=D\nzvefiles=Z\n", "home="}, {"home=\\H\nzvefiles=Z\n", "cdrom="}, {"home=\\H\ncdrom=D\n", "zvefiles="}};
  for (const auto& c : incomplete) {
    write_text("TEST.INI", c.ini);
    EXPECT_EQ(fatal_message([] { zveConfigure("TEST.INI"); }),
              std::string("zveConfigure(): .ini file incomplete: TEST.INI has no ") + c.missing + " line")
        << c.ini;
  }
  // dhtools.ini when the named file does not open, else the end.
  write_text("dhtools.ini", "home=\\T\ncdrom=D\nzvefiles=Z\n");
  zveConfigure("MISSING.INI");
  EXPECT_EQ(g_zve_primary_path, "\\T\\");
  fs::remove("dhtools.ini");
  EXPECT_EQ(fatal_message([] { zveConfigure("MISSING.INI"); }),
            "zveConfigure(): failed to open configuration file");
}

// A working directory with the INI and the engine library in data/ (the alternate path).
class ZveStartupFiles : public ZveStartup {
 protected:
  void SetUp() override {
    ZveStartup::SetUp();
    dir_ = std::make_unique<ScratchWorkDir>("vork_zvestart");
    ASSERT_FALSE(dir_->path().empty());
    write_text("KESTRAVO.INI", "[KESTRAVO]\r\nhome=.\r\ncdrom=data\r\nzvefiles=ZVE.RES\r\n");
    fs::create_directory("data");
    write("data/ZVE.RES", {record("zve.cfg", "[planet]\ntype=p\nclimate=c\nmap=m\n[end]\n")});
  }
  void TearDown() override {
    ZveStartup::TearDown();
    dir_.reset();
  }
  static void write(const std::string& path, const std::vector<LibraryRecord>& records) {
    std::string error;
    ASSERT_TRUE(write_library(path, records, LibraryFormat::kNew, &error)) << error;
  }
  std::unique_ptr<ScratchWorkDir> dir_;
};

TEST_F(ZveStartupFiles, ZvelogOneWritesTheLogAndOtherValuesNone) {
  for (const char* value : {"", "0", "01", "yes"}) {
    reset();
    if (*value) setenv("ZVELOG", value, 1);
    zveInitialize("KESTRAVO.INI");
    EXPECT_EQ(g_zve_planet_count, 1) << value;
    EXPECT_FALSE(fs::exists("zve.log")) << value;
    EXPECT_EQ(g_zve_log, nullptr) << value;
  }
  reset();
  setenv("ZVELOG", "1x", 1);
  setenv("ZVE_TEXTURES", "tex", 1);
  zveInitialize("KESTRAVO.INI");
  const int id = g_zve_engine_library;
  EXPECT_EQ(g_k3d_library_count, 1);  // no tools library: its id 0 is not handed on
  EXPECT_EQ(g_k3d_libraries[0], id);
  const std::string log = read_text("zve.log");
  size_t at = 0;
  for (const std::string& line : std::vector<std::string>{
           "\n\n---- ZVE LOGGING SYSTEM INITIALIZED ----\n\n", "Using Kivra3D library V3.5\n",
        "Using ZVE library V3.2g\n\n", "Free DPMI Memory: 0\n\n",
        "$CFG$  Primary ZVE Path: .:\\\n", "$CFG$  Alternate ZVE Path: data:\\\n",
        "$CFG$  ZVE Resource File: ZVE.RES\n", "$CFG$  ZVE Textures Path: tex\n",
        "$MFS$ library: \"ZVE.RES (" + std::to_string(id) +
            ")\" opened on alternate path: \"data:\\\"\n",
        "$MFS$  .cfg files will be read from MFS\n",
        "$MFS$ link to zve.cfg established and de-referenced\n"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

TEST_F(ZveStartupFiles, TheLibrariesAreLookedForWhereTheKeysSay) {
  // On the primary path it is found first; the tools library opens with no path before it.
  write("ZVE.RES", {record("zve.cfg", "[planet]\ntype=home\nclimate=c\nmap=m\n[end]\n")});
  write("TOOLS.RES", {record("t.txt", "t")});
  write_text("KESTRAVO.INI", "home=.\ncdrom=data\nzvefiles=ZVE.RES\ntoolsres=TOOLS.RES\n");
  setenv("ZVELOG", "1", 1);
  zveInitialize("KESTRAVO.INI");
  EXPECT_STREQ(g_zve_planets[0].type, "home");
  EXPECT_NE(g_zve_tools_library, 0);
  EXPECT_EQ(g_k3d_library_count, 2);
  EXPECT_EQ(g_k3d_libraries[0], g_zve_engine_library);
  EXPECT_EQ(g_k3d_libraries[1], g_zve_tools_library);
  const std::string log = read_text("zve.log");
  EXPECT_NE(log.find("$MFS$  library: \"TOOLS.RES (" + std::to_string(g_zve_tools_library) +
                     ")\" opened.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("$MFS$ library: \"ZVE.RES (" + std::to_string(g_zve_engine_library) +
                     ")\" opened on primary path: \".:\\\"\n"),
            std::string::npos)
      << log;

  // A tools library that does not open is no error; an engine library on neither path is.
  reset();
  fs::remove("ZVE.RES");
  fs::remove("TOOLS.RES");
  zveInitialize("KESTRAVO.INI");
  EXPECT_EQ(g_zve_tools_library, 0);
  EXPECT_EQ(g_zve_planet_count, 1);
  reset();
  fs::remove("data/ZVE.RES");
  EXPECT_EXIT(zveInitialize("KESTRAVO.INI"), ::testing::ExitedWithCode(1),
              fatal_pattern("MFSfopen(): cannot open MFS library: ZVE.RES"));
}

TEST_F(ZveStartupFiles, TheFatalExitClosesTheLogAndFreesTheEngine) {
  setenv("ZVELOG", "1", 1);
  zveInitialize("KESTRAVO.INI");
  EXPECT_EQ(fatal_message([] { zveFatalError("it broke"); }), "it broke");
  EXPECT_EQ(g_zve_log, nullptr);
  EXPECT_EQ(g_zve_planets, nullptr);
  EXPECT_EQ(g_zve_shut_down, 1);
  EXPECT_EQ(MfsCacheSize(), 0u);
  const std::string log = read_text("zve.log");
  EXPECT_NE(log.find("it broke\n\nFATAL ERROR ENCOUNTERED! CLOSING LOG ...\n"), std::string::npos)
      << log;
  // Through the program-wide exit: the message and exit code 1.
  EXPECT_EXIT(zveFatalError("it broke"), ::testing::ExitedWithCode(1),
              fatal_pattern("it broke"));
  // A log that cannot be made.
  fs::create_directory("zve.log.d");
  fs::remove("zve.log");
  fs::create_directory("zve.log");
  EXPECT_EXIT(
      {
        setenv("ZVELOG", "1", 1);
        zveInitialize("KESTRAVO.INI");
      },
      ::testing::ExitedWithCode(1), fatal_pattern("Cannot open ZVE LOG file"));
}

}  // namespace
