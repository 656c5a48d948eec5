// Scratch folders of the tests: each a fresh folder of its own under $TMPDIR (the system's
// temporary folder when that is not set), so parallel runs never share one. The caller
// removes it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// A new empty folder whose name starts with the prefix; an empty path when none could be made.
inline std::filesystem::path make_scratch_dir(const std::string& prefix) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (root / (prefix + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}
