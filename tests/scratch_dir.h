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

// A scratch folder that is the working directory while the object lives; the old working
// directory comes back and the folder is removed at the end.
class ScratchWorkDir {
 public:
  explicit ScratchWorkDir(const std::string& prefix)
      : old_(std::filesystem::current_path()), dir_(make_scratch_dir(prefix)) {
    if (!dir_.empty()) std::filesystem::current_path(dir_);
  }
  ~ScratchWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ScratchWorkDir(const ScratchWorkDir&) = delete;
  ScratchWorkDir& operator=(const ScratchWorkDir&) = delete;
  // Empty when no folder could be made (the working directory is then unchanged).
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};
