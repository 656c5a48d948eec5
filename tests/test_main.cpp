// The main of every test program. A program may run all its tests in one process, in any
// order, so nothing one test leaves behind may reach another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "tests/scratch_dir.h"

int main(int argc, char** argv) {
  // Headless, as the test presets run, unless the caller chose drivers: without a desktop SDL
  // picks a GL driver whose own library leaks, which the sanitizer build reports.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The tests' scratch folders go into one folder of this run, removed at the end. A death
  // test's child ends inside its test, past the removal of what it made; it inherits TMPDIR,
  // so its folders go with the rest.
  std::filesystem::path run_dir;
  if (!getenv("VORK_TEST_RUN_DIR")) {
    run_dir = make_scratch_dir("vork_test");
    if (!run_dir.empty()) {
      setenv("TMPDIR", run_dir.c_str(), 1);
      setenv("VORK_TEST_RUN_DIR", run_dir.c_str(), 1);
    }
  }
  // A death test's child starts the program afresh and runs that test alone. Forked from this
  // process instead, it would inherit what earlier tests left: an open window that takes the
  // console text, SDL's threads, memory the leak checker counts. Set before the flags are
  // read, so a command line can still choose otherwise.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!run_dir.empty()) {
    std::error_code ec;  // a folder that will not go fails no test
    std::filesystem::remove_all(run_dir, ec);
  }
  return result;
}
