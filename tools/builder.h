// The data builder: independent steps, each writing one output file or adding records
// to the resource libraries, run in the order of one list (tools/app/vorkdata.cpp).
// To add data: write `bool step_x(BuildContext&)` in a file of its own under tools/,
// declare it in build_steps.h and add one line to the list.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library_writer.h"

struct BuildContext {
  std::filesystem::path source;  // the readable sources (data/)
  std::filesystem::path out;     // the data set being written
  // Records of each library by file name, in the order added; written by the last step.
  std::map<std::string, std::vector<LibraryRecord>> libraries;
  int errors = 0;

  // Reports a failure (the build fails at the end, after every step has run).
  void fail(const std::string& what);
  // Adds a record to a declared library; refuses unknown libraries and records the
  // game could not read (above 0x40000 bytes).
  bool add_record(const std::string& library, const std::string& name, std::vector<uint8_t> data);
  // Writes a file of the data set.
  bool write_file(const std::string& name, const void* data, size_t size);
  bool write_text(const std::string& name, const std::string& text);
  // Reads a source file; false (and a failure) when it is missing.
  bool read_source(const std::filesystem::path& relative, std::string& text);
};

using BuildStepFn = bool (*)(BuildContext& ctx);
struct BuildStep {
  const char* name;
  BuildStepFn run;
};

// Runs every step in order; 0 when all succeeded.
int run_build_steps(BuildContext& ctx, const BuildStep* steps, size_t count);
