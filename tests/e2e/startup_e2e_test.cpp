// The real program, headless, in a fresh working directory on the starter data set, driven by
// scripted input through the window's own message path.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/build_steps.h"
#include "tools/library_writer.h"
#include "tools/run_setup.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vork_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    data_ = fs::path(VORK_BINARY_DIR) / "data";
    std::string error;
    ASSERT_TRUE(setup_run_dir(dir_, data_, &error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs vorkwin with the arguments and, when given, a script of input events.
  RunResult run(const std::string& args, const std::string& script = "") {
    std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORK_CONSOLE_ECHO=1 ";
    if (!script.empty()) {
      std::ofstream(dir_ / "input.txt") << script;
      env += "VORK_SCRIPTED_KEYS=input.txt ";
    }
    const std::string program = (fs::path(VORK_BINARY_DIR) / "game" / "vorkwin").string();
    const std::string command =
        "cd '" + dir_.string() + "' && " + env + "timeout 60 '" + program + "' " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  std::string file_text(const std::string& name) {
    std::ifstream f(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  fs::path dir_;
  fs::path data_;
};

// Space ends the logo (extra ones reach the menu, which ignores them); N starts a game, which
// is a stand-in screen so far; a key goes back to the menu; Q quits.
const char* const kNewGameAndQuit =
    "300 key Space\n500 key Space\n500 key Space\n500 key Space\n500 key Space\n"
    "500 key Space\n500 key Space\n500 key Space\n500 key Space\n500 key Space\n"
    "500 key Space\n500 key Space\n1000 key N\n1500 key Space\n1500 key Q\n";

TEST_F(ProgramRun, LogoMenuNewGameBackToMenuAndQuit) {
  const RunResult r = run("-D2", kNewGameAndQuit);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("NEW COMMANDER (NOT BUILT YET)"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir_ / "SETUP.CFG"));
  EXPECT_EQ(fs::file_size(dir_ / "SETUP.CFG"), 66u);

  // The start-up lines of the debug log, in order.
  const std::string log = file_text("vorklog.log");
  const std::vector<std::string> lines = {
      "MfsSetLimits(256,0)", "Resource files loaded ok", "Creating Setup File",
      "Detected Setup File OK", "Loading anim entries...", "done loading.", "randomising",
      "gl_open()", "Misc allocations", "init_gmap()", "Loading trigtable", "iam_init()",
      "alloc mtds", "new PLAYER", "alliance_init()", "palette_load()", "Initialise Commlink",
      "Initialise zve", "sound_init()", "keyboard_open()", "Initialise clouds",
      "Initialise debris", "Initialise stars", "Initialise planet", "Initialise shockwave",
      "set graphics mode", "control_open()", "init() completed", "-- Game shutting down --"};
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

TEST_F(ProgramRun, MenuBandClickQuits) {
  // After the logo times out, a press and release on the Q band (y 425..450, x > 430).
  const RunResult r = run("", "7000 press 500 440\n300 release 500 440\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(ProgramRun, LogLevelThreeListsTheAbstractClasses) {
  const RunResult r = run("-D3", "7000 press 500 440\n300 release 500 440\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string log = file_text("vorklog.log");
  EXPECT_NE(log.find("abstract class OBJECT (0) has "), std::string::npos) << log;
  EXPECT_NE(log.find(" has no concrete subclasses\n"), std::string::npos) << log;
}

TEST_F(ProgramRun, LanguageListExitsWithTen) {
  const RunResult r = run("-L?");
  EXPECT_EQ(r.exit_code, 10) << r.output;
  EXPECT_NE(r.output.find("1: English\n2: Deutsch\n3: Francais\n4: Espanol\n5: Italiano\n"),
            std::string::npos)
      << r.output;
}

TEST_F(ProgramRun, MissingLibraryNamesItAndExitsWithOne) {
  // A data folder of its own without DH3LIB3.RES.
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(data_))
    if (entry.is_regular_file() && entry.path().filename() != "DH3LIB3.RES")
      fs::copy_file(entry.path(), data / entry.path().filename());
  std::string error;
  ASSERT_TRUE(setup_run_dir(dir_, data, &error)) << error;
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Cannot open the resource library"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("DH3LIB3.RES"), std::string::npos) << r.output;
}

TEST_F(ProgramRun, CorruptLibraryEndsThroughTheLibraryExit) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(data_))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), data / entry.path().filename());
  std::ofstream(data / "DH3LIB2.RES", std::ios::binary | std::ios::trunc) << "xy";
  std::string error;
  ASSERT_TRUE(setup_run_dir(dir_, data, &error)) << error;
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 10) << r.output;
  EXPECT_NE(r.output.find("DH3LIB2.RES"), std::string::npos) << r.output;
}

TEST_F(ProgramRun, MissingSineTableEndsWithErrorLoading) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(data_))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), data / entry.path().filename());
  // Library 4 with the class table and the region graph but no sine table.
  BuildContext ctx;
  ctx.source = fs::path(VORK_SOURCE_DIR) / "data";
  ctx.out = data;
  ctx.libraries["DH3LIB4.RES"];
  ASSERT_TRUE(step_world_data(ctx));
  auto& records = ctx.libraries["DH3LIB4.RES"];
  std::erase_if(records, [](const LibraryRecord& r) { return r.name == "sintab"; });
  std::string error;
  ASSERT_TRUE(write_library((data / "DH3LIB4.RES").string(), records, LibraryFormat::kNew, &error));
  ASSERT_TRUE(setup_run_dir(dir_, data, &error)) << error;
  const RunResult r = run("");
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Error loading sintab\n"), std::string::npos) << r.output;
}

}  // namespace
