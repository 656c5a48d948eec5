// The files of one save written beside the old ones and put in place together (saveset.h says
// how a kill at any moment is met).
#include "saveset.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "bundles.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "inifile.h"

namespace {

constexpr const char* kMarkExtension = ".SET";
constexpr const char* kMarkTemporary = ".TMP";
constexpr const char* kSetupTemporary = "SETUP.CFG.TMP";
constexpr int kSetSlots = kCommanderSlots;

std::function<SaveStepAction(int)> g_step_hook;

SaveStepAction step_action(int step) { return g_step_hook ? g_step_hook(step) : SaveStepAction::kGo; }

bool same_text(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && same_text(text.substr(text.size() - end.size()), end);
}

// The folder part of a game name ("" for the working directory).
std::string folder_of(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

std::string file_part(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// "player<slot>." in any letter case: the only files a mark of the slot may put in place.
bool slot_file(const std::string& name, int slot) {
  const std::string prefix = "player" + std::to_string(slot) + ".";
  const std::string file = file_part(name);
  return file.size() > prefix.size() && same_text(file.substr(0, prefix.size()), prefix);
}

void sync_folder(const std::string& name) { host_sync_directory(folder_of(name)); }

bool failed(SaveFailure* failure, const std::string& file, int error, const std::string& more = {}) {
  if (failure) *failure = SaveFailure{host_run_name(file), std::strerror(error ? error : EIO) + more};
  return false;
}

// The pairs {temporary, name} a mark lists; lines that do not read are left out.
std::vector<std::pair<std::string, std::string>> mark_lines(const std::vector<uint8_t>& bytes, int slot) {
  std::vector<std::pair<std::string, std::string>> lines;
  const std::string text(bytes.begin(), bytes.end());
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string temporary = line.substr(0, tab), name = line.substr(tab + 1);
    if (!slot_file(name, slot) || temporary.size() <= name.size() || !same_text(temporary.substr(0, name.size()), name) ||
        !ends_with(temporary, kMarkTemporary))
      continue;
    lines.emplace_back(std::move(temporary), std::move(name));
  }
  return lines;
}

bool slot_ok(int slot) { return slot >= 0 && slot < kSetSlots; }

}  // namespace

void save_set_step_hook(std::function<SaveStepAction(int step)> hook) { g_step_hook = std::move(hook); }

std::string save_set_mark_path(int slot) { return commander_file_path(slot, kMarkExtension); }

void SaveSet::Add(const std::string& name, const std::string& temporary, std::vector<uint8_t> bytes) {
  files_.push_back(File{name, temporary, std::move(bytes)});
}

bool SaveSet::Commit(SaveFailure* failure) {
  if (files_.empty()) return true;
  const std::string mark = save_set_mark_path(slot_);
  const std::string mark_temporary = mark + kMarkTemporary;
  if (!slot_ok(slot_)) return failed(failure, mark, EINVAL);
  // A set of this slot that a kill interrupted goes first.
  if (!save_set_complete(slot_, failure)) return false;
  std::vector<std::string> names;
  for (const File& f : files_) names.push_back(f.name);
  names.push_back(mark);
  for (const std::string& name : names)
    if (const std::string folder = folder_of(name); !folder.empty() && host_make_directory(folder) != 0)
      return failed(failure, name, errno);

  auto drop_temporaries = [&] {
    for (const File& f : files_) host_remove(f.temporary);
    host_remove(mark_temporary);
  };
  // Writes a temporary; a kill leaves it half written.
  auto write = [&](const std::string& path, const std::vector<uint8_t>& bytes, SaveStepAction action) {
    if (action == SaveStepAction::kKill) {
      const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
      write_file_synced(path, half);
      return 0;
    }
    return action == SaveStepAction::kFail ? EIO : write_file_synced(path, bytes);
  };
  auto killed = [&] { return failed(failure, mark, EINTR, " (stopped on purpose)"); };

  int step = 0;
  for (const File& f : files_) {
    const SaveStepAction action = step_action(step++);
    const int error = write(f.temporary, f.bytes, action);
    if (action == SaveStepAction::kKill) return killed();
    if (error != 0) {
      drop_temporaries();
      return failed(failure, f.name, error);
    }
  }
  std::string listing;
  for (const File& f : files_) listing += f.temporary + "\t" + f.name + "\n";
  SaveStepAction action = step_action(step++);
  int error = write(mark_temporary, std::vector<uint8_t>(listing.begin(), listing.end()), action);
  if (action == SaveStepAction::kKill) return killed();
  if (error == 0) {
    action = step_action(step++);
    if (action == SaveStepAction::kKill) return killed();
    if (action == SaveStepAction::kFail) error = EIO;
    else if (host_rename(mark_temporary, mark) != 0) error = errno ? errno : EIO;
  }
  if (error != 0) {
    drop_temporaries();
    return failed(failure, mark, error);
  }
  sync_folder(mark);

  // Past the mark the new set is the save: what a refused rename leaves, the next start-up
  // completes.
  for (const File& f : files_) {
    action = step_action(step++);
    if (action == SaveStepAction::kKill) return killed();
    if (action == SaveStepAction::kFail || host_rename(f.temporary, f.name) != 0)
      return failed(failure, f.name, action == SaveStepAction::kFail ? EIO : errno,
                    ": it is put in place at the next start");
  }
  for (const File& f : files_) sync_folder(f.name);
  action = step_action(step++);
  if (action == SaveStepAction::kKill) return killed();
  // A mark that stays lists temporaries that are gone: the next completion only removes it.
  if (action == SaveStepAction::kGo) host_remove(mark);
  return true;
}

bool save_set_complete(int slot, SaveFailure* failure) {
  if (!slot_ok(slot)) return true;
  const std::string mark = save_set_mark_path(slot);
  host_remove(mark + kMarkTemporary);
  if (!host_file_exists(mark)) return true;
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(mark, &bytes)) return failed(failure, mark, errno);
  for (const auto& [temporary, name] : mark_lines(bytes, slot)) {
    if (!host_file_exists(temporary)) continue;
    if (host_rename(temporary, name) != 0) return failed(failure, name, errno);
    sync_folder(name);
  }
  if (host_remove(mark) != 0) return failed(failure, mark, errno);
  return true;
}

void save_sets_tidy(const std::string& world_folder) {
  std::set<int> waiting;
  for (int slot = 0; slot < kSetSlots; ++slot) {
    SaveFailure f;
    if (save_set_complete(slot, &f)) continue;
    waiting.insert(slot);
    i_report("The last save of commander slot %d did not finish and cannot be completed: %s: %s\n", slot,
             f.file.c_str(), f.reason.c_str());
  }
  namespace fs = std::filesystem;
  std::set<fs::path> folders;
  for (const std::string& name : {home_file_path("SAVE"), world_folder}) {
    std::error_code ec;
    folders.insert(fs::weakly_canonical(host_resolve_path(name), ec));
  }
  for (const fs::path& folder : folders) {
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (!ends_with(file, ".tmp") && !ends_with(file, ".new")) continue;
      for (int slot = 0; slot < kSetSlots; ++slot)
        if (slot_file(file, slot) && !waiting.count(slot)) stale.push_back(it->path());
    }
    for (const fs::path& file : stale) {
      std::error_code removed;
      fs::remove(file, removed);
    }
  }
  host_remove(kSetupTemporary);
}

namespace {

// The log's size as the last save left it (-1: no log).
struct LogMark {
  int slot = -1;
  long long size = -1;
};
LogMark g_log_mark;

}  // namespace

void career_log_mark(int slot) {
  g_log_mark = LogMark{slot, slot_ok(slot) ? host_file_size(career_log_path(slot)) : -1};
}

void career_log_take_back(int slot) {
  if (!slot_ok(slot) || slot != g_log_mark.slot) return;
  const std::string path = career_log_path(slot);
  const long long size = host_file_size(path);
  if (size < 0 || size == g_log_mark.size) return;
  if (g_log_mark.size < 0) host_remove(path);
  else if (size > g_log_mark.size) host_truncate(path, g_log_mark.size);
}
