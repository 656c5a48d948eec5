// Shared helpers of the terrain engine's tests: a fixture that puts the engine's globals back
// around each test, beside the 3D library's and the resource libraries' (whose fixture opens
// libraries from memory), and the engine's fatal exit caught in-process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "tests/k3d/k3d_fixture.h"
#include "tools/library_writer.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemfs.h"

class ZveTest : public K3dFilesTest {
 protected:
  void SetUp() override {
    K3dFilesTest::SetUp();
    reset_engine();
  }
  void TearDown() override {
    reset_engine();
    K3dFilesTest::TearDown();
  }
  // Everything back to the start, between the rows of a table.
  void reset() {
    reset_engine();
    restart();
  }
  static void reset_engine() {
    i_SetFatalExit(nullptr);
    zveResetGlobals();
    unsetenv("ZVELOG");
    unsetenv("USE_MFS");
    unsetenv("ZVE_TEXTURES");
  }

  // A library of the records, opened from memory, as the engine library.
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
  std::string zve_log_text() {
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
};
