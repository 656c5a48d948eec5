// The save folder under two spellings brought together in the one the game makes.
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bundles.h"
#include "host/hostfile.h"
#include "inifile.h"
#include "saveset.h"

namespace fs = std::filesystem;

namespace {

bool named_as(const fs::path& path, const std::string& name) {
  return strcasecmp(path.filename().string().c_str(), name.c_str()) == 0;
}

// The entry of the folder named `name` in any letter case; empty when there is none.
fs::path entry_named(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (named_as(it->path(), name)) return it->path();
  return {};
}

// A name in the folder that nothing holds, for the older of two files of one name: "<name>.older",
// then "<name>.older2" and on.
fs::path free_older_name(const fs::path& folder, const std::string& name) {
  for (int n = 1; n < 100; ++n) {
    const std::string older = name + ".older" + (n > 1 ? std::to_string(n) : std::string());
    if (entry_named(folder, older).empty()) return folder / older;
  }
  return {};
}

bool save_file_moved(const fs::path& from, const fs::path& to, std::vector<std::string>* said) {
  std::error_code ec;
  if (!to.empty()) fs::rename(from, to, ec);
  if (to.empty() || ec) {
    said->push_back("The save folders' file " + from.string() + " is left where it is: it cannot be moved to " +
                    (to.empty() ? std::string("a free name") : to.string() + ": " + ec.message()));
    return false;
  }
  said->push_back("The save folders' file " + from.string() + " is now " + to.string());
  return true;
}

// Moves the file of another spelling's folder into the keeper. Of two files of one name, the
// newer keeps the name and the older is kept beside it under a name of its own.
void gather_file(const fs::path& file, const fs::path& keeper, std::vector<std::string>* said) {
  const std::string name = file.filename().string();
  const fs::path there = entry_named(keeper, name);
  if (there.empty()) {
    save_file_moved(file, keeper / name, said);
    return;
  }
  std::error_code ec_file, ec_there;
  const bool newer = fs::last_write_time(file, ec_file) > fs::last_write_time(there, ec_there);
  if (!newer || ec_file || ec_there) {
    save_file_moved(file, free_older_name(keeper, there.filename().string()), said);
    return;
  }
  if (save_file_moved(there, free_older_name(keeper, there.filename().string()), said)) save_file_moved(file, there, said);
}

void gather_in(const fs::path& parent, std::vector<std::string>* said) {
  std::vector<fs::path> spellings;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
    if (named_as(it->path(), kSaveFolder) && it->is_directory()) spellings.push_back(it->path());
  if (spellings.size() < 2) return;
  std::sort(spellings.begin(), spellings.end());
  fs::path keeper = spellings.front();
  for (const fs::path& s : spellings)
    if (s.filename() == kSaveFolder) keeper = s;
  for (const fs::path& other : spellings) {
    std::error_code same;
    if (other == keeper || fs::equivalent(other, keeper, same)) continue;
    said->push_back("The save folder is spelt both " + keeper.string() + " and " + other.string() +
                    ": the files of the second are brought into the first");
    std::vector<fs::path> files;
    for (fs::directory_iterator it(other, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) gather_file(file, keeper, said);
    std::error_code removed;
    if (!fs::remove(other, removed) || removed)
      said->push_back("The folder " + other.string() + " is kept: it is not empty");
  }
}

}  // namespace

std::vector<std::string> save_folders_gather() {
  std::vector<std::string> said;
  std::vector<fs::path> parents;
  for (const std::string& folder : save_folders()) {
    fs::path parent = fs::path(host_resolve_path(folder)).parent_path();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    bool seen = false;
    for (const fs::path& p : parents) seen = seen || fs::equivalent(p, parent, ec);
    if (!seen) parents.push_back(parent);
  }
  for (const fs::path& parent : parents) gather_in(parent, &said);
  return said;
}
