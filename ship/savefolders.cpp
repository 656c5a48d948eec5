// The save folder under several spellings: each slot's files brought into the one the game makes
// as one set, or left where they are and the slot refused.
#include "savefolders.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bundles.h"
#include "host/hostfile.h"

namespace {

std::function<int(const std::string& from, const std::string& to)> g_rename_hook;
// Why a slot's move failed at the last gather: the file and the rename's reason.
std::map<int, SaveFailure> g_not_moved;

// A spelling of the save folder in its parent.
struct Spelling {
  std::string name;
  std::string path;
  int error = 0;  // why it cannot be looked into; 0 for a folder
  bool link = false;
  dev_t device = 0;
  ino_t inode = 0;
};

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder == "." ? name : folder + "/" + name;
}

// The spellings of the save folder in a parent that are folders, or cannot be looked into (a
// link to nothing and a file of that name hold nothing), and which of the folders is the one the
// game makes: spelt "save", else the first (-1 for none).
std::vector<Spelling> spellings_in(const std::string& parent, int* keeper) {
  std::vector<Spelling> found;
  std::vector<std::string> names;
  *keeper = -1;
  if (host_folder_entries_named(parent, kSaveFolder, &names) != 0) return found;
  for (const std::string& name : names) {
    Spelling s;
    s.name = name;
    s.path = in_folder(parent, name);
    struct stat st;
    if (stat(s.path.c_str(), &st) != 0) {
      s.error = errno ? errno : EIO;
      if (s.error == ENOENT || s.error == ENOTDIR) continue;
    } else if (!S_ISDIR(st.st_mode)) {
      continue;
    } else {
      s.device = st.st_dev;
      s.inode = st.st_ino;
    }
    struct stat lst;
    s.link = lstat(s.path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    found.push_back(s);
  }
  for (size_t i = 0; i < found.size(); ++i)
    if (found[i].error == 0 && (*keeper < 0 || found[i].name == kSaveFolder)) *keeper = static_cast<int>(i);
  return found;
}

// The folders that hold the save folders, once each.
std::vector<std::string> save_parents() {
  std::vector<std::string> parents;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& folder : save_folders()) {
    const std::string path = host_resolve_path(folder);
    const size_t cut = path.find_last_of('/');
    const std::string parent = cut == std::string::npos ? std::string(".") : cut == 0 ? "/" : path.substr(0, cut);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0) continue;
    bool known = false;
    for (const auto& [device, inode] : seen) known = known || (device == st.st_dev && inode == st.st_ino);
    if (known) continue;
    seen.emplace_back(st.st_dev, st.st_ino);
    parents.push_back(parent);
  }
  return parents;
}

// The files of the slot among a folder's names.
std::vector<std::string> slot_files(const std::vector<std::string>& names, int slot) {
  std::vector<std::string> files;
  for (const std::string& name : names)
    if (commander_slot_file(name, slot)) files.push_back(name);
  return files;
}

// The slot's file a player knows it by: the record, else the first.
std::string named_file(const std::vector<std::string>& files) {
  for (const std::string& name : files)
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".CMD") == 0) return name;
  return files.front();
}

int rename_told(const std::string& from, const std::string& to) {
  if (const int error = g_rename_hook ? g_rename_hook(from, to) : 0) return error;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno ? errno : EIO;
}

// Moves the slot's files from one spelling into the keeper, all or none: a rename that fails
// puts back those moved before it. 0, or the errno of the rename that failed with *failure its
// file and why; *split when a file could not be put back.
int move_slot(const std::string& from, const std::string& into, const std::vector<std::string>& files,
              SaveFailure* failure, std::vector<std::string>* said) {
  for (size_t i = 0; i < files.size(); ++i) {
    const int error = rename_told(in_folder(from, files[i]), in_folder(into, files[i]));
    if (error == 0) continue;
    const std::string reason = host_error_text(error);
    *failure = SaveFailure{host_run_name(in_folder(from, files[i])), "not moved into " + host_run_name(into) + ": " + reason,
                           true, true};
    for (size_t k = i; k-- > 0;) {
      const int back = rename_told(in_folder(into, files[k]), in_folder(from, files[k]));
      if (back == 0) continue;
      said->push_back("The file " + in_folder(into, files[k]) + " cannot be put back into " + from + ": " +
                      host_error_text(back) + ": this commander's files lie in both folders");
      failure->reason += "; its files lie in both folders";
    }
    return error;
  }
  return 0;
}

void gather_in(const std::string& parent, std::vector<std::string>* said, std::vector<std::string>* failed) {
  int k = -1;
  const std::vector<Spelling> spellings = spellings_in(parent, &k);
  if (spellings.size() < 2) return;
  auto fail = [&](const std::string& line) {
    said->push_back(line);
    if (failed) failed->push_back(line);
  };
  for (const Spelling& s : spellings)
    if (s.error)
      fail("The save folder " + s.path + " cannot be looked into: " + host_error_text(s.error) +
           ": it is left as it is, and no file it may hold is taken for absent");
  if (k < 0) return;
  const Spelling& keeper = spellings[static_cast<size_t>(k)];
  std::vector<std::string> kept;
  if (const int error = host_folder_entries(keeper.path, &kept)) {
    fail("The save folder " + keeper.path + " cannot be listed: " + host_error_text(error) +
         ": no other spelling is brought into it");
    return;
  }
  for (const Spelling& other : spellings) {
    if (&other == &keeper || other.error || (other.device == keeper.device && other.inode == keeper.inode)) continue;
    said->push_back("The save folder is spelt both " + keeper.path + " and " + other.path +
                    ": the files of the second are brought into the first");
    std::vector<std::string> names;
    if (const int error = host_folder_entries(other.path, &names)) {
      fail("The save folder " + other.path + " cannot be listed: " + host_error_text(error) + ": it is left as it is");
      continue;
    }
    std::vector<bool> of_slot(names.size(), false);
    for (int slot = 0; slot < kCommanderSlots; ++slot) {
      const std::vector<std::string> files = slot_files(names, slot);
      if (files.empty()) continue;
      for (size_t i = 0; i < names.size(); ++i) of_slot[i] = of_slot[i] || commander_slot_file(names[i], slot);
      const std::vector<std::string> there = slot_files(kept, slot);
      if (!there.empty()) {
        fail("Commander slot " + std::to_string(slot) + " has files in both " + other.path + " and " + keeper.path +
             ": two saves of one commander, both left as they are");
        continue;
      }
      SaveFailure failure;
      if (move_slot(other.path, keeper.path, files, &failure, said) != 0) {
        g_not_moved[slot] = failure;
        fail("Commander slot " + std::to_string(slot) + "'s files are left in " + other.path + ": " + failure.file +
             " " + failure.reason);
        continue;
      }
      said->push_back("Commander slot " + std::to_string(slot) + "'s files are now in " + keeper.path);
      kept.insert(kept.end(), files.begin(), files.end());
    }
    for (size_t i = 0; i < names.size(); ++i) {
      if (of_slot[i]) continue;
      std::vector<std::string> same;
      for (const std::string& n : kept)
        if (n.size() == names[i].size() && strcasecmp(n.c_str(), names[i].c_str()) == 0) same.push_back(n);
      const std::string from = in_folder(other.path, names[i]);
      if (!same.empty()) {
        said->push_back("The file " + from + " is left where it is: " + in_folder(keeper.path, same.front()) +
                        " has its name");
        continue;
      }
      if (const int error = rename_told(from, in_folder(keeper.path, names[i]))) {
        said->push_back("The file " + from + " is left where it is: " + host_error_text(error));
        continue;
      }
      kept.push_back(names[i]);
    }
    // A link is never removed: the folder it leads to is the player's. A folder goes only empty.
    if (other.link) {
      said->push_back("The save folder " + other.path + " is a link: it is kept");
    } else if (rmdir(other.path.c_str()) != 0) {
      said->push_back("The save folder " + other.path + " is kept: " + host_error_text(errno ? errno : EIO));
    }
  }
}

}  // namespace

std::vector<std::string> save_folders_gather(std::vector<std::string>* failed) {
  std::vector<std::string> said;
  g_not_moved.clear();
  for (const std::string& parent : save_parents()) gather_in(parent, &said, failed);
  return said;
}

bool save_folders_slot_apart(int slot, SaveFailure* failure) {
  if (!commander_slot_ok(slot)) return false;
  for (const std::string& parent : save_parents()) {
    int k = -1;
    const std::vector<Spelling> spellings = spellings_in(parent, &k);
    if (spellings.size() < 2 || k < 0) continue;
    const Spelling& keeper = spellings[static_cast<size_t>(k)];
    std::vector<std::string> names;
    host_folder_entries(keeper.path, &names);
    const std::vector<std::string> there = slot_files(names, slot);
    for (const Spelling& other : spellings) {
      if (&other == &keeper || other.error || (other.device == keeper.device && other.inode == keeper.inode)) continue;
      // One that cannot be listed is no set of the slot's: what the game looks for in it cannot
      // be read.
      if (host_folder_entries(other.path, &names) != 0) continue;
      const std::vector<std::string> here = slot_files(names, slot);
      if (here.empty()) continue;
      SaveFailure said;
      if (const auto moved = g_not_moved.find(slot); moved != g_not_moved.end()) said = moved->second;
      else if (!there.empty())
        said = SaveFailure{host_run_name(in_folder(other.path, named_file(here))) + " AND " +
                               host_run_name(in_folder(keeper.path, named_file(there))),
                           "two saves of one commander", true, true};
      else
        said = SaveFailure{host_run_name(in_folder(other.path, named_file(here))),
                           "not in " + host_run_name(keeper.path) + " yet: the next start moves it there", true, true};
      if (failure) *failure = said;
      return true;
    }
  }
  return false;
}

std::vector<std::string> save_folder_spellings() {
  std::vector<std::string> paths;
  for (const std::string& parent : save_parents()) {
    std::vector<std::string> names;
    host_folder_entries_named(parent, kSaveFolder, &names);
    for (const std::string& name : names) paths.push_back(in_folder(parent, name));
  }
  return paths;
}

void save_folders_rename_hook(std::function<int(const std::string& from, const std::string& to)> hook) {
  g_rename_hook = std::move(hook);
}
