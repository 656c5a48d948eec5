// The files of one save written beside the old ones and put in place together (saveset.h says
// how a kill at any moment is met).
#include "saveset.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "bundles.h"
#include "host/hostfile.h"
#include "inifile.h"
#include "setupcfg.h"

namespace {

constexpr const char* kListExtension = ".SET";
constexpr const char* kTemporarySuffix = ".TMP";
constexpr const char* kLogLengthExtension = ".LEN";
constexpr const char* kWorldFolder = "save";
constexpr const char* kWorldFileFormat = "save\\player%d.sav";
constexpr SetFile kSetFiles[] = {SetFile::kWorld, SetFile::kCrewLists, SetFile::kRecord, SetFile::kLog,
                                 SetFile::kLogLength};
// A log's length is written as decimal digits and a line end.
constexpr size_t kLogLengthTextMax = 20;

std::function<SaveStepAction(const SaveStep&)> g_step_hook;

// The hook's answer for the next step of a commit or a replacement.
SaveStepAction step_action(int* number, SaveStepKind kind, const std::string& path) {
  const SaveStep step{(*number)++, kind, path};
  return g_step_hook ? g_step_hook(step) : SaveStepAction::kGo;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool ends_with_ignoring_case(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && same_text_ignoring_case(text.substr(text.size() - end.size()), end);
}

// The folder part of a game name ("" for the working directory).
std::string folder_of(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

int error_now() { return errno ? errno : EIO; }

bool failed(SaveFailure* failure, const std::string& file, int error, bool waiting = false,
            const std::string& more = {}) {
  if (failure) *failure = SaveFailure{host_run_name(file), std::strerror(error ? error : EIO) + more, waiting};
  return false;
}

// Writes a file as the step's action has it: a stop leaves it half written, as a kill does.
int write_as_told(const std::string& path, const std::vector<uint8_t>& bytes, SaveStepAction action) {
  if (action == SaveStepAction::kStop) {
    write_file_synced(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
    return 0;
  }
  return action == SaveStepAction::kFail ? EIO : write_file_synced(path, bytes);
}

// Syncs the folder as the step's action has it: false when that failed.
bool sync_as_told(int* step, const std::string& folder, SaveStepAction* action) {
  *action = step_action(step, SaveStepKind::kSyncFolder, folder);
  if (*action == SaveStepAction::kStop) return false;
  return *action == SaveStepAction::kGo && host_sync_directory(folder) == 0;
}

// Writes the bytes under the temporary name and renames it over the path, each step as the hook
// tells: the errno of a failure, else 0; *stopped when a step was stopped as a kill stops it.
int write_and_place(int* step, SaveStepKind write, SaveStepKind place, const std::string& temporary,
                    const std::string& path, const std::vector<uint8_t>& bytes, bool* stopped) {
  SaveStepAction action = step_action(step, write, temporary);
  int error = write_as_told(temporary, bytes, action);
  *stopped = action == SaveStepAction::kStop;
  if (*stopped || error != 0) return error;
  action = step_action(step, place, path);
  *stopped = action == SaveStepAction::kStop;
  if (*stopped) return 0;
  if (action == SaveStepAction::kFail) return EIO;
  return host_rename(temporary, path) != 0 ? error_now() : 0;
}

// Puts a file of a set in place: its temporary renamed over it, or, when it goes, the file
// removed. False when that was refused.
bool place_file(const std::string& name, bool goes) {
  return goes ? !host_file_exists(name) || host_remove(name) == 0
              : host_rename(save_temporary_path(name), name) == 0;
}

// Only the world and the log may go with a set.
bool may_go(SetFile file) { return file == SetFile::kWorld || file == SetFile::kLog; }

std::string list_line(int slot, SetFile file, bool goes) {
  const std::string name = save_set_file_path(slot, file);
  return (goes ? std::string() : save_temporary_path(name)) + "\t" + name;
}

// The longest list a set of the slot writes: each of its files once, put in place.
long long list_size_most(int slot) {
  long long most = 0;
  for (const SetFile file : kSetFiles) most += static_cast<long long>(list_line(slot, file, false).size()) + 1;
  return most;
}

// The length the log had when the slot's set was saved; -1 when none is kept or it does not read.
long long kept_log_length(int slot) {
  std::vector<uint8_t> bytes;
  const std::string path = save_set_file_path(slot, SetFile::kLogLength);
  if (host_file_size(path) > static_cast<long long>(kLogLengthTextMax) || !read_file_bytes(path, &bytes)) return -1;
  long long length = 0;
  size_t at = 0;
  for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) length = length * 10 + (bytes[at] - '0');
  const bool whole = at > 0 && at + 1 == bytes.size() && bytes[at] == '\n';
  return whole ? length : -1;
}

std::vector<uint8_t> log_length_text(long long length) {
  const std::string text = std::to_string(length < 0 ? 0 : length) + "\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

enum class Completion { kDone, kWaits, kDamaged };

bool list_damaged(SaveFailure* failure, const std::string& list, const std::string& why) {
  if (failure)
    *failure = SaveFailure{host_run_name(list), why + ": nothing it names was put in place"};
  return false;
}

// The files a list names, in its order, each of the slot's own set; false when a line is anything
// else or the list is larger than a set's list can be.
struct Listed {
  SetFile file;
  bool goes;
};
bool read_list(int slot, const std::string& list, std::vector<Listed>* listed, SaveFailure* failure, bool* damaged) {
  *damaged = true;
  const long long size = host_file_size(list);
  if (size > list_size_most(slot)) return list_damaged(failure, list, "it is larger than a save's list");
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(list, &bytes)) {
    *damaged = false;
    return failed(failure, list, error_now(), true);
  }
  const std::string text(bytes.begin(), bytes.end());
  std::set<SetFile> seen;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    ++number;
    if (end == std::string::npos) return list_damaged(failure, list, "its last line has no end");
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    bool known = false;
    for (const SetFile file : kSetFiles)
      for (const bool goes : {false, true}) {
        if (known || (goes && !may_go(file)) || !same_text_ignoring_case(line, list_line(slot, file, goes))) continue;
        known = seen.insert(file).second;
        if (known) listed->push_back({file, goes});
      }
    if (!known)
      return list_damaged(failure, list,
                          "line " + std::to_string(number) + " names no file of this commander's save, or one twice");
  }
  return true;
}

Completion complete_set(int slot, SaveFailure* failure) {
  if (!commander_slot_ok(slot)) return Completion::kDone;
  const std::string list = save_set_list_path(slot);
  host_remove(save_temporary_path(list));
  if (!host_file_exists(list)) return Completion::kDone;
  std::vector<Listed> listed;
  bool damaged = false;
  if (!read_list(slot, list, &listed, failure, &damaged)) return damaged ? Completion::kDamaged : Completion::kWaits;
  for (const Listed& l : listed) {
    const std::string name = save_set_file_path(slot, l.file);
    // A temporary no longer there was put in place before the list stopped.
    const bool placed = (!l.goes && !host_file_exists(save_temporary_path(name))) || place_file(name, l.goes);
    if (!placed) {
      failed(failure, name, error_now(), true);
      return Completion::kWaits;
    }
    host_sync_directory(folder_of(name));
  }
  if (host_remove(list) != 0) {
    failed(failure, list, error_now(), true);
    return Completion::kWaits;
  }
  return Completion::kDone;
}

}  // namespace

void save_step_hook(std::function<SaveStepAction(const SaveStep& step)> hook) { g_step_hook = std::move(hook); }

std::string save_set_file_path(int slot, SetFile file) {
  switch (file) {
    case SetFile::kWorld: {
      char name[32];
      std::snprintf(name, sizeof name, kWorldFileFormat, slot);
      return name;
    }
    case SetFile::kCrewLists:
      return commander_file_path(slot, ".CML");
    case SetFile::kRecord:
      return commander_file_path(slot, ".CMD");
    case SetFile::kLog:
      return career_log_path(slot);
    case SetFile::kLogLength:
      return commander_file_path(slot, kLogLengthExtension);
  }
  return {};
}

std::string save_temporary_path(const std::string& name) { return name + kTemporarySuffix; }

std::vector<std::string> save_folders() { return {home_file_path("SAVE"), kWorldFolder}; }

std::string save_set_list_path(int slot) { return commander_file_path(slot, kListExtension); }

void SaveSet::Put(File file) {
  for (File& f : files_)
    if (f.which == file.which) {
      f = std::move(file);
      return;
    }
  files_.push_back(std::move(file));
}

void SaveSet::Add(SetFile file, std::vector<uint8_t> bytes) { Put(File{file, std::move(bytes), false}); }

void SaveSet::Remove(SetFile file) {
  if (may_go(file)) Put(File{file, {}, true});
}

bool SaveSet::Commit(SaveFailure* failure) {
  if (files_.empty()) return true;
  const std::string list = save_set_list_path(slot_);
  const std::string list_temporary = save_temporary_path(list);
  if (!commander_slot_ok(slot_)) return failed(failure, list, EINVAL);
  // A set of this slot still waiting goes in place first: this one follows it. A damaged list
  // is carried out in no part, and this set's own list replaces it.
  if (complete_set(slot_, failure) == Completion::kWaits) {
    if (failure) failure->waiting = false;
    return false;
  }
  // The log's length goes with the set: the staged log's, or the log's as it stands.
  long long log_length = host_file_size(save_set_file_path(slot_, SetFile::kLog));
  for (const File& f : files_)
    if (f.which == SetFile::kLog) log_length = f.goes ? 0 : static_cast<long long>(f.bytes.size());
  Put(File{SetFile::kLogLength, log_length_text(log_length), false});

  std::vector<std::string> names;
  for (const File& f : files_) names.push_back(save_set_file_path(slot_, f.which));
  // A folder where a file of the set goes would refuse its rename past the list, for good.
  for (const std::string& name : names)
    if (host_directory_exists(name)) return failed(failure, name, EISDIR);
  for (const std::string& name : names)
    if (const std::string folder = folder_of(name); !folder.empty() && host_make_directory(folder) != 0)
      return failed(failure, name, error_now());
  if (const std::string folder = folder_of(list); !folder.empty() && host_make_directory(folder) != 0)
    return failed(failure, list, error_now());

  auto drop_temporaries = [&] {
    for (const std::string& name : names) host_remove(save_temporary_path(name));
    host_remove(list_temporary);
  };
  int step = 0;
  bool past_list = false;
  auto stopped = [&] { return failed(failure, list, EINTR, past_list, " (stopped on purpose)"); };

  std::set<std::string> folders;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].goes) continue;
    const std::string temporary = save_temporary_path(names[i]);
    const SaveStepAction action = step_action(&step, SaveStepKind::kWrite, temporary);
    const int error = write_as_told(temporary, files_[i].bytes, action);
    if (action == SaveStepAction::kStop) return stopped();
    if (error != 0) {
      drop_temporaries();
      return failed(failure, names[i], error);
    }
    folders.insert(folder_of(temporary));
  }
  // The temporaries' entries reach the disk before the list that names them.
  for (const std::string& folder : folders) {
    SaveStepAction action;
    if (sync_as_told(&step, folder, &action)) continue;
    if (action == SaveStepAction::kStop) return stopped();
    drop_temporaries();
    return failed(failure, folder.empty() ? "." : folder, EIO);
  }

  std::string listing;
  for (size_t i = 0; i < files_.size(); ++i) listing += list_line(slot_, files_[i].which, files_[i].goes) + "\n";
  bool stop = false;
  int error = write_and_place(&step, SaveStepKind::kWriteList, SaveStepKind::kPlaceList, list_temporary, list,
                              std::vector<uint8_t>(listing.begin(), listing.end()), &stop);
  if (stop) return stopped();
  SaveStepAction action = SaveStepAction::kGo;
  if (error == 0 && !sync_as_told(&step, folder_of(list), &action)) {
    if (action == SaveStepAction::kStop) return stopped();
    // A list that may not be on disk must not have its files put in place: the old set stays.
    host_remove(list);
    error = EIO;
  }
  if (error != 0) {
    drop_temporaries();
    return failed(failure, list, error);
  }

  // Past the list the new set is the save: what a refused rename leaves, the next load of the
  // commander or the next start-up puts in place.
  past_list = true;
  folders.clear();
  for (size_t i = 0; i < files_.size(); ++i) {
    action = step_action(&step, SaveStepKind::kPlace, names[i]);
    if (action == SaveStepAction::kStop) return stopped();
    const bool placed = action == SaveStepAction::kGo && place_file(names[i], files_[i].goes);
    if (!placed) return failed(failure, names[i], action == SaveStepAction::kFail ? EIO : error_now(), true);
    folders.insert(folder_of(names[i]));
  }
  // A list that stays is completed again at the next load, which then only removes it.
  bool synced = true;
  for (const std::string& folder : folders) {
    synced = sync_as_told(&step, folder, &action) && synced;
    if (action == SaveStepAction::kStop) return stopped();
  }
  action = step_action(&step, SaveStepKind::kRemoveList, list);
  if (action == SaveStepAction::kStop) return stopped();
  if (synced && action == SaveStepAction::kGo) host_remove(list);
  return true;
}

bool save_set_complete(int slot, SaveFailure* failure) { return complete_set(slot, failure) == Completion::kDone; }

std::vector<WaitingSet> save_sets_tidy() {
  std::vector<WaitingSet> waiting;
  std::set<int> kept;
  for (int slot = 0; slot < kCommanderSlots; ++slot) {
    SaveFailure f;
    if (save_set_complete(slot, &f)) continue;
    waiting.push_back(WaitingSet{slot, f});
    kept.insert(slot);
  }
  namespace fs = std::filesystem;
  std::set<fs::path> folders;
  for (const std::string& name : save_folders()) {
    std::error_code ec;
    folders.insert(fs::weakly_canonical(host_resolve_path(name), ec));
  }
  for (const fs::path& folder : folders) {
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (!ends_with_ignoring_case(file, kTemporarySuffix) && !ends_with_ignoring_case(file, ".new")) continue;
      for (int slot = 0; slot < kCommanderSlots; ++slot)
        if (commander_slot_file(file, slot) && !kept.count(slot)) stale.push_back(it->path());
    }
    for (const fs::path& file : stale) {
      std::error_code removed;
      fs::remove(file, removed);
    }
  }
  for (int slot = 0; slot < kCommanderSlots; ++slot)
    if (!kept.count(slot)) career_log_take_back(slot);
  host_remove(save_temporary_path(kSetupCfgFile));
  return waiting;
}

void career_log_baseline(int slot) {
  if (!commander_slot_ok(slot) || kept_log_length(slot) >= 0) return;
  replace_file(save_set_file_path(slot, SetFile::kLogLength),
               log_length_text(host_file_size(save_set_file_path(slot, SetFile::kLog))));
}

void career_log_take_back(int slot) {
  if (!commander_slot_ok(slot) || host_file_exists(save_set_list_path(slot))) return;
  const long long length = kept_log_length(slot);
  const std::string log = save_set_file_path(slot, SetFile::kLog);
  const long long size = host_file_size(log);
  if (length < 0 || size < 0) return;
  if (length == 0) host_remove(log);
  else if (size > length) host_truncate(log, length);
}

int replace_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = save_temporary_path(path);
  int step = 0;
  bool stop = false;
  const int error = write_and_place(&step, SaveStepKind::kWrite, SaveStepKind::kPlace, temporary, path, bytes, &stop);
  if (stop) return EINTR;
  if (error != 0) {
    host_remove(temporary);
    return error;
  }
  // The rename reaches the disk with the folder's entries.
  SaveStepAction action;
  sync_as_told(&step, folder_of(path), &action);
  return 0;
}

bool save_set_take_back(int slot) {
  const std::string list = save_set_list_path(slot);
  std::vector<Listed> listed;
  bool damaged = false;
  if (!commander_slot_ok(slot) || !read_list(slot, list, &listed, nullptr, &damaged)) return false;
  // A temporary gone, or a file that went, was put in place already: then only the set's end is whole.
  for (const Listed& l : listed) {
    const std::string name = save_set_file_path(slot, l.file);
    if (!host_file_exists(l.goes ? name : save_temporary_path(name))) return false;
  }
  if (host_remove(list) != 0) return false;
  host_sync_directory(folder_of(list));
  for (const Listed& l : listed)
    if (!l.goes) host_remove(save_temporary_path(save_set_file_path(slot, l.file)));
  return true;
}
