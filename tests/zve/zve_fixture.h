// Shared helpers of the terrain engine's tests: a fixture that puts the engine's, the 3D
// library's and the resource libraries' globals back around each test, libraries built in
// memory by the project's own writer, and the engine's fatal exit caught in-process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dfile.h"
#include "k3d/k3dmfs.h"
#include "tools/library_writer.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemfs.h"

class ZveTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    i_SetFatalExit(nullptr);
    zveResetGlobals();
    k3dResetMemFiles();
    MfsCloseAll();
    MfsSetLimits(256, 0);
    unsetenv("ZVELOG");
    unsetenv("USE_MFS");
    unsetenv("ZVE_TEXTURES");
  }

  // A library of the records, opened from memory; its id.
  int open_library(const std::vector<LibraryRecord>& records) {
    std::string error;
    images_.push_back(library_image(records, LibraryFormat::kNew, &error));
    EXPECT_TRUE(error.empty()) << error;
    std::vector<uint8_t>& image = images_.back();
    const int id = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "test.res");
    EXPECT_NE(id, 0);
    return id;
  }
  // The same as the engine library.
  void use_library(const std::vector<LibraryRecord>& records) {
    g_zve_engine_library = open_library(records);
  }
  // zve.cfg of the text, with further records beside it, read into the tables.
  void read_cfg(const std::string& text, std::vector<LibraryRecord> more = {}) {
    more.push_back(record("zve.cfg", text));
    use_library(more);
    zveReadConfig();
  }

  // The log to a scratch file; its text so far.
  void capture_log() { g_zve_log = std::tmpfile(); }
  std::string log_text() {
    std::string s;
    if (!g_zve_log) return s;
    std::fflush(g_zve_log);
    std::rewind(g_zve_log);
    for (int c; (c = std::fgetc(g_zve_log)) != EOF;) s += static_cast<char>(c);
    std::fseek(g_zve_log, 0, SEEK_END);
    return s;
  }

  static LibraryRecord record(const std::string& name, const std::string& text) {
    return {name, std::vector<uint8_t>(text.begin(), text.end())};
  }

  // The message of the fatal exit the action ends in, caught here; "" when it returns.
  static std::string fatal_message(const std::function<void()>& action) {
    struct Ended {
      std::string message;
    };
    i_SetFatalExit([](const char* message) { throw Ended{message}; });
    std::string message;
    try {
      action();
    } catch (const Ended& e) {
      message = e.message;
    }
    i_SetFatalExit(nullptr);
    return message;
  }

 private:
  std::deque<std::vector<uint8_t>> images_;  // what the library streams read
};

// A message as a death test's pattern: the regular expression's special characters escaped.
inline std::string zve_fatal_pattern(const std::string& message) {
  std::string out = "FATAL ERROR, ZVE: ";
  for (char c : message) {
    if (std::string("()[].*+?\\").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
