// The text of a source file of the starter data set (data/ in the source tree).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tools/tsv_table.h"

inline std::string data_source_text(const char* name) {
  std::string text;
  EXPECT_TRUE(tsv_read_file(std::string(VORK_SOURCE_DIR) + "/data/" + name, &text)) << name;
  return text;
}
