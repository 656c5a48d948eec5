// The files of one save written beside the old ones and put in place together (saveset.h says
// how a kill at any moment is met).
#include "saveset.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "bundles.h"
#include "host/hostfile.h"
#include "inifile.h"
#include "playership.h"
#include "savelist.h"
#include "setupcfg.h"

namespace {

// The list's form, reading and checking (savelist.h).
using save_list::check_listed;
using save_list::checksum_of;
using save_list::checksum_text;
using save_list::Completion;
using save_list::error_now;
using save_list::failed;
using save_list::KeptLog;
using save_list::list_line;
using save_list::Listed;
using save_list::may_go;
using save_list::read_kept_log;
using save_list::read_list;
using save_list::same_text_ignoring_case;
using save_list::set_shape_fault;

constexpr const char* kListExtension = ".SET";
constexpr const char* kTemporarySuffix = ".TMP";
constexpr const char* kLogLengthExtension = ".LEN";
constexpr const char* kWorldFileFormat = "save\\player%d.sav";
// A log's length file: the length, a blank, the checksum of the log up to there and a line end
// ("293 0123456789abcdef\n"). An earlier build wrote the length alone ("293\n").
constexpr size_t kLogLengthTextMax = save_list::kNumberDigitsMost + 1 + save_list::kChecksumDigits + 1;

std::function<SaveStepAction(const SaveStep&)> g_step_hook;

// The hook's answer for the next step of a commit or a replacement.
SaveStepAction step_action(int* number, SaveStepKind kind, const std::string& path) {
  const SaveStep step{(*number)++, kind, path};
  return g_step_hook ? g_step_hook(step) : SaveStepAction::kGo;
}

bool ends_with_ignoring_case(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && same_text_ignoring_case(text.substr(text.size() - end.size()), end);
}

// The folder part of a game name ("" for the working directory).
std::string folder_of(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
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

// The slot's length file; false when there is none or it does not read.
bool kept_log(int slot, KeptLog* kept) {
  const std::string path = save_set_file_path(slot, SetFile::kLogLength);
  std::vector<uint8_t> bytes;
  return host_file_size(path) <= static_cast<long long>(kLogLengthTextMax) && read_file_bytes(path, &bytes) &&
         read_kept_log(bytes, kept);
}

// Whether the log ends an entry at the length: its last text is the entry's closing " ". A log
// of no length is a set's without a log.
bool entry_ends_at(const std::vector<uint8_t>& log, size_t length) {
  if (length == 0) return true;
  if (length < 2 || length > log.size() || log[length - 1] != '\0' || log[length - 2] != ' ') return false;
  return length == 2 || log[length - 3] == '\0';
}

// Whether the kept length marks the end of the log its set saved within this log: an entry ends
// there, and the bytes up to there are the ones its checksum was taken of.
bool kept_log_holds(const KeptLog& kept, const std::vector<uint8_t>& log) {
  return kept.checked && kept.length <= static_cast<long long>(log.size()) &&
         entry_ends_at(log, static_cast<size_t>(kept.length)) &&
         checksum_of(log.data(), static_cast<size_t>(kept.length)) == kept.sum;
}

// The slot's career log as it stands (empty without one); false when it is there but cannot be
// read.
bool read_log(int slot, std::vector<uint8_t>* log) {
  const std::string path = save_set_file_path(slot, SetFile::kLog);
  log->clear();
  return !host_file_exists(path) || read_file_bytes(path, log);
}

Completion complete_set(int slot, SaveFailure* failure) {
  if (!commander_slot_ok(slot)) return Completion::kDone;
  const std::string list = save_set_list_path(slot);
  host_remove(save_temporary_path(list));
  if (!host_file_exists(list)) return Completion::kDone;
  std::vector<Listed> listed;
  bool damaged = false;
  if (!read_list(slot, list, &listed, failure, &damaged)) return damaged ? Completion::kDamaged : Completion::kWaits;
  if (const Completion checked = check_listed(slot, list, &listed, failure); checked != Completion::kDone)
    return checked;
  for (const Listed& l : listed) {
    if (l.placed) continue;
    const std::string name = save_set_file_path(slot, l.file);
    if (!place_file(name, l.goes)) {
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

// Keeps the log's length as it stands, unless only_when_lost and the kept one still holds; none
// while a set waits, whose own length goes in place with it.
void keep_log_length(int slot, bool only_when_lost) {
  if (!commander_slot_ok(slot) || host_file_exists(save_set_list_path(slot))) return;
  std::vector<uint8_t> log;
  if (!read_log(slot, &log)) return;
  if (KeptLog kept; only_when_lost && kept_log(slot, &kept) && kept_log_holds(kept, log)) return;
  replace_file(save_set_file_path(slot, SetFile::kLogLength), career_log_length_text(log));
}

}  // namespace

namespace save_list {

bool read_kept_log(const std::vector<uint8_t>& bytes, KeptLog* kept) {
  if (bytes.empty() || bytes.size() > kLogLengthTextMax || bytes.back() != '\n') return false;
  const std::string text(bytes.begin(), bytes.end() - 1);
  const size_t blank = text.find(' ');
  kept->length = number_of(text.substr(0, blank));
  kept->checked = blank != std::string::npos;
  if (kept->checked && !checksum_of_text(text.substr(blank + 1), &kept->sum)) return false;
  return kept->length >= 0;
}

}  // namespace save_list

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

std::vector<std::string> save_folders() { return {save_folder_path(), kSaveFolder}; }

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
  const File* staged_log = nullptr;
  for (const File& f : files_)
    if (f.which == SetFile::kLog) staged_log = &f;
  std::vector<uint8_t> log;
  if (staged_log) log = staged_log->bytes;
  else if (!read_log(slot_, &log)) return failed(failure, save_set_file_path(slot_, SetFile::kLog), error_now());
  Put(File{SetFile::kLogLength, career_log_length_text(log), false});
  // What the set writes, its completion reads back.
  std::vector<std::pair<SetFile, bool>> shape;
  for (const File& f : files_) shape.emplace_back(f.which, f.goes);
  if (!set_shape_fault(shape).empty()) return failed(failure, list, EINVAL);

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
  for (const File& f : files_) listing += list_line(slot_, f.which, f.goes, f.bytes) + "\n";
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
  // A list that stays (a folder not synced) is completed again at the next start or load of the
  // commander, which finds its files in place, the log maybe grown since, and only removes it.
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

std::vector<uint8_t> career_log_length_text(const std::vector<uint8_t>& log) {
  const std::string text = std::to_string(log.size()) + " " + checksum_text(checksum_of(log.data(), log.size())) + "\n";
  return {text.begin(), text.end()};
}

void career_log_baseline(int slot) { keep_log_length(slot, true); }

void career_log_keep(int slot) { keep_log_length(slot, false); }

void career_log_take_back(int slot) {
  if (!commander_slot_ok(slot) || host_file_exists(save_set_list_path(slot))) return;
  KeptLog kept;
  std::vector<uint8_t> log;
  const std::string path = save_set_file_path(slot, SetFile::kLog);
  if (!kept_log(slot, &kept) || !host_file_exists(path) || !read_log(slot, &log) || !kept_log_holds(kept, log)) return;
  if (kept.length == 0) host_remove(path);
  else if (static_cast<long long>(log.size()) > kept.length) host_truncate(path, kept.length);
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
