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
#include "savefolders.h"
#include "savelist.h"
#include "setupcfg.h"

namespace {

constexpr const char* kListExtension = ".SET";
constexpr const char* kTemporarySuffix = ".TMP";
constexpr const char* kLogLengthExtension = ".LEN";
constexpr const char* kWorldFileFormat = "save\\player%d.sav";

using Completion = SaveList::Outcome;

std::function<SaveStepAction(const SaveStep&)> g_step_hook;
WorldCheck g_world_check;

// The hook's answer for the next step of a commit or a replacement.
SaveStepAction step_action(int* number, SaveStepKind kind, const std::string& path) {
  const SaveStep step{(*number)++, kind, path};
  return g_step_hook ? g_step_hook(step) : SaveStepAction::kGo;
}

int error_now() { return errno ? errno : EIO; }

bool ends_with_ignoring_case(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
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

// A file of the slot's career log read whole: the log, or its length file. One that is there but
// cannot be read is told, and the caller leaves it as it is.
FileRead read_log_file(int slot, SetFile file, std::vector<uint8_t>* bytes) {
  const std::string path = save_set_file_path(slot, file);
  const FileRead read = host_read_file(path, bytes, save_set_file_most(file));
  // A path through a file is a save folder that is none: the roster tells that, where the
  // commanders' files are looked for.
  if (!read.ok() && !read.absent() && read.error != kHostTooLarge && read.error != ENOTDIR)
    tell_career_log_fault(CareerLogFault::kNotRead, host_run_name(path) + ": " + read.reason());
  return read;
}

// The slot's career log as it stands (empty without one); false when it is there but cannot be
// read, with why.
bool read_log(int slot, std::vector<uint8_t>* log, FileRead* why = nullptr) {
  const FileRead read = read_log_file(slot, SetFile::kLog, log);
  if (why) *why = read;
  return read.ok() || read.absent();
}

// The slot's length file; false when there is none or it is damaged, and when it cannot be read
// (*unread).
bool kept_log(int slot, KeptLog* kept, bool* unread = nullptr) {
  std::vector<uint8_t> bytes;
  const FileRead read = read_log_file(slot, SetFile::kLogLength, &bytes);
  if (unread) *unread = !read.ok() && !read.absent() && read.error != kHostTooLarge;
  return read.ok() && KeptLog::Read(bytes, kept);
}

// Whether a set of the slot waits, or its files lie in another spelling of the save folder: then
// its log and length go with that set.
bool set_waits(int slot) {
  return host_name_taken(save_set_list_path(slot)) || save_folders_slot_apart(slot, nullptr);
}

Completion complete_set(int slot, SaveFailure* failure) {
  if (!commander_slot_ok(slot)) return Completion::kDone;
  // Files in two spellings of the folder are no set to complete or write to.
  if (save_folders_slot_apart(slot, failure)) return Completion::kWaits;
  SaveList list(slot);
  host_remove(save_temporary_path(list.Path()));
  if (const Completion read = list.Read(failure); read != Completion::kDone || !list.Present()) return read;
  if (const Completion checked = list.Check(g_world_check, failure); checked != Completion::kDone) return checked;
  for (const SaveList::File& f : list.Files()) {
    if (f.placed) continue;
    const std::string name = save_set_file_path(slot, f.which);
    if (!place_file(name, f.goes)) {
      save_failed(failure, name, error_now(), true);
      return Completion::kWaits;
    }
    host_sync_directory(folder_of(name));
  }
  if (host_remove(list.Path()) != 0) {
    save_failed(failure, list.Path(), error_now(), true);
    return Completion::kWaits;
  }
  return Completion::kDone;
}

// Keeps the log's length as it stands, unless only_when_lost and the kept one still holds; none
// while a set waits, whose own length goes in place with it, nor while the log or its length
// file cannot be read.
void keep_log_length(int slot, bool only_when_lost) {
  if (!commander_slot_ok(slot) || set_waits(slot)) return;
  std::vector<uint8_t> log;
  if (!read_log(slot, &log)) return;
  bool unread = false;
  if (KeptLog kept; kept_log(slot, &kept, &unread) && only_when_lost && kept.Holds(log)) return;
  if (unread) return;
  replace_file(save_set_file_path(slot, SetFile::kLogLength), career_log_length_text(log));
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
  // Only the world and the log may go with a set.
  if (file == SetFile::kWorld || file == SetFile::kLog) Put(File{file, {}, true});
}

bool SaveSet::Commit(SaveFailure* failure) {
  if (files_.empty()) return true;
  const std::string list = save_set_list_path(slot_);
  const std::string list_temporary = save_temporary_path(list);
  if (!commander_slot_ok(slot_)) return save_failed(failure, list, EINVAL);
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
  else if (FileRead unread; !read_log(slot_, &log, &unread)) {
    if (failure) *failure = SaveFailure{host_run_name(save_set_file_path(slot_, SetFile::kLog)), unread.reason()};
    return false;
  }
  Put(File{SetFile::kLogLength, career_log_length_text(log), false});
  // What the set writes, its completion reads back.
  std::vector<std::pair<SetFile, bool>> shape;
  for (const File& f : files_) shape.emplace_back(f.which, f.goes);
  if (!SaveList::ShapeFault(shape).empty()) return save_failed(failure, list, EINVAL);

  std::vector<std::string> names;
  for (const File& f : files_) names.push_back(save_set_file_path(slot_, f.which));
  // A folder where a file of the set goes would refuse its rename past the list, for good.
  for (const std::string& name : names)
    if (host_directory_exists(name)) return save_failed(failure, name, EISDIR);
  for (const std::string& name : names)
    if (const std::string folder = folder_of(name); !folder.empty() && host_make_directory(folder) != 0)
      return save_failed(failure, name, error_now());
  if (const std::string folder = folder_of(list); !folder.empty() && host_make_directory(folder) != 0)
    return save_failed(failure, list, error_now());

  auto drop_temporaries = [&] {
    for (const std::string& name : names) host_remove(save_temporary_path(name));
    host_remove(list_temporary);
  };
  int step = 0;
  bool past_list = false;
  auto stopped = [&] { return save_failed(failure, list, EINTR, past_list, " (stopped on purpose)"); };

  std::set<std::string> folders;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].goes) continue;
    const std::string temporary = save_temporary_path(names[i]);
    const SaveStepAction action = step_action(&step, SaveStepKind::kWrite, temporary);
    const int error = write_as_told(temporary, files_[i].bytes, action);
    if (action == SaveStepAction::kStop) return stopped();
    if (error != 0) {
      drop_temporaries();
      return save_failed(failure, names[i], error);
    }
    folders.insert(folder_of(temporary));
  }
  // The temporaries' entries reach the disk before the list that names them.
  for (const std::string& folder : folders) {
    SaveStepAction action;
    if (sync_as_told(&step, folder, &action)) continue;
    if (action == SaveStepAction::kStop) return stopped();
    drop_temporaries();
    return save_failed(failure, folder.empty() ? "." : folder, EIO);
  }

  std::string listing;
  for (const File& f : files_) listing += SaveList::Line(slot_, f.which, f.goes, f.bytes) + "\n";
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
    return save_failed(failure, list, error);
  }

  // Past the list the new set is the save: what a refused rename leaves, the next load of the
  // commander or the next start-up puts in place.
  past_list = true;
  folders.clear();
  for (size_t i = 0; i < files_.size(); ++i) {
    action = step_action(&step, SaveStepKind::kPlace, names[i]);
    if (action == SaveStepAction::kStop) return stopped();
    const bool placed = action == SaveStepAction::kGo && place_file(names[i], files_[i].goes);
    if (!placed) return save_failed(failure, names[i], action == SaveStepAction::kFail ? EIO : error_now(), true);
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

void career_log_baseline(int slot) { keep_log_length(slot, true); }

void career_log_keep(int slot) { keep_log_length(slot, false); }

void career_log_take_back(int slot) {
  if (!commander_slot_ok(slot) || set_waits(slot)) return;
  KeptLog kept;
  std::vector<uint8_t> log;
  const std::string path = save_set_file_path(slot, SetFile::kLog);
  if (!kept_log(slot, &kept)) return;
  if (FileRead read = read_log_file(slot, SetFile::kLog, &log); !read.ok() || !kept.Holds(log)) return;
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
  if (!commander_slot_ok(slot)) return false;
  SaveList list(slot);
  if (list.Read(nullptr) != Completion::kDone || !list.Present()) return false;
  // A temporary gone, or a file that went, was put in place already: then only the set's end is whole.
  for (const SaveList::File& f : list.Files()) {
    const std::string name = save_set_file_path(slot, f.which);
    if (!host_file_exists(f.goes ? name : save_temporary_path(name))) return false;
  }
  if (host_remove(list.Path()) != 0) return false;
  host_sync_directory(folder_of(list.Path()));
  for (const SaveList::File& f : list.Files())
    if (!f.goes) host_remove(save_temporary_path(save_set_file_path(slot, f.which)));
  return true;
}

void save_set_world_check(WorldCheck check) { g_world_check = std::move(check); }

long long save_set_file_most(SetFile file) {
  switch (file) {
    case SetFile::kWorld:
      return kWorldMost;
    case SetFile::kCrewLists:
      return kCrewListsMost;
    case SetFile::kRecord:
      return kPlayerImageSize;
    case SetFile::kLog:
      return kCareerLogMost;
    case SetFile::kLogLength:
      return KeptLog::kTextMost;
  }
  return 0;
}
