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
#include "setupcfg.h"

namespace {

constexpr const char* kListExtension = ".SET";
constexpr const char* kTemporarySuffix = ".TMP";
constexpr const char* kLogLengthExtension = ".LEN";
constexpr const char* kWorldFileFormat = "save\\player%d.sav";
constexpr SetFile kSetFiles[] = {SetFile::kWorld, SetFile::kCrewLists, SetFile::kRecord, SetFile::kLog,
                                 SetFile::kLogLength};
// A number of a list or a length file: at most this many decimal digits, which a long long
// always holds.
constexpr size_t kNumberDigitsMost = 18;
// A checksum is written as this many hexadecimal digits.
constexpr size_t kChecksumDigits = 16;
// A log's length file: the length, a blank, the checksum of the log up to there and a line end
// ("293 0123456789abcdef\n"). An earlier build wrote the length alone ("293\n").
constexpr size_t kLogLengthTextMax = kNumberDigitsMost + 1 + kChecksumDigits + 1;

std::function<SaveStepAction(const SaveStep&)> g_step_hook;
std::function<bool(const std::vector<uint8_t>&)> g_world_check;

// 64-bit FNV-1a: tells a file the set wrote from any other.
uint64_t checksum_of(const uint8_t* data, size_t size) {
  uint64_t sum = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) sum = (sum ^ data[i]) * 0x100000001b3ull;
  return sum;
}

std::string checksum_text(uint64_t sum) {
  char text[kChecksumDigits + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
  return text;
}

// A number written by the set: decimal digits without a leading zero, not too many for a long
// long; -1 otherwise.
long long number_of(const std::string& text) {
  if (text.empty() || text.size() > kNumberDigitsMost || (text.size() > 1 && text[0] == '0')) return -1;
  long long n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A checksum as the set writes it: exactly its hexadecimal digits, in small letters.
bool checksum_of_text(const std::string& text, uint64_t* sum) {
  if (text.size() != kChecksumDigits) return false;
  *sum = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    *sum = *sum << 4 | static_cast<uint64_t>(digit);
  }
  return true;
}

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

// A list's line names a file put in place beside its temporary, or a file that goes alone.
std::string list_line(int slot, SetFile file, bool goes) {
  const std::string name = save_set_file_path(slot, file);
  return (goes ? std::string() : save_temporary_path(name)) + "\t" + name;
}

// The line a set writes: a file put in place with the size and checksum of its bytes, so that a
// completion tells the file already in place from one whose temporary is missing.
std::string list_line(int slot, SetFile file, bool goes, const std::vector<uint8_t>& bytes) {
  if (goes) return list_line(slot, file, goes);
  return list_line(slot, file, goes) + "\t" + std::to_string(bytes.size()) + "\t" +
         checksum_text(checksum_of(bytes.data(), bytes.size()));
}

// The longest list a set of the slot writes: each of its files once, put in place.
long long list_size_most(int slot) {
  long long most = 0;
  for (const SetFile file : kSetFiles)
    most += static_cast<long long>(list_line(slot, file, false).size() + 2 + kNumberDigitsMost + kChecksumDigits + 1);
  return most;
}

// What a log's length file says: the length, and the checksum of the log up to there. An
// earlier build's file gives no checksum: it takes nothing back.
struct KeptLog {
  long long length = -1;
  bool checked = false;
  uint64_t sum = 0;
};

// A length file's bytes in either form; false for anything else (a number too large too).
bool read_kept_log(const std::vector<uint8_t>& bytes, KeptLog* kept) {
  if (bytes.empty() || bytes.size() > kLogLengthTextMax || bytes.back() != '\n') return false;
  const std::string text(bytes.begin(), bytes.end() - 1);
  const size_t blank = text.find(' ');
  kept->length = number_of(text.substr(0, blank));
  kept->checked = blank != std::string::npos;
  if (kept->checked && !checksum_of_text(text.substr(blank + 1), &kept->sum)) return false;
  return kept->length >= 0;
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

enum class Completion { kDone, kWaits, kDamaged };

bool list_damaged(SaveFailure* failure, const std::string& list, const std::string& why) {
  if (failure)
    *failure = SaveFailure{host_run_name(list), why + ": nothing it names was put in place"};
  return false;
}

// A file a list names, in its order: one of the slot's own set, put in place or going.
struct Listed {
  SetFile file = SetFile::kWorld;
  bool goes = false;
  bool sized = false;  // the size and checksum of what goes in place are given
  long long size = 0;
  uint64_t sum = 0;
  bool placed = false;          // found in place already
  std::string from;             // where its bytes were read: its temporary, or the file in place
  std::vector<uint8_t> bytes;
};

// What no set lacks: the log's length, the record with its crew lists, and a record beside a file
// that goes. Empty when the files are a set's.
std::string set_shape_fault(const std::vector<std::pair<SetFile, bool>>& files) {
  auto put = [&](SetFile which) {
    for (const auto& [file, goes] : files)
      if (file == which && !goes) return true;
    return false;
  };
  bool any_goes = false;
  for (const auto& f : files) any_goes = any_goes || f.second;
  if (!put(SetFile::kLogLength)) return "it names no length of the log";
  if (put(SetFile::kRecord) != put(SetFile::kCrewLists))
    return "it names the record or the crew lists without the other";
  if (any_goes && !put(SetFile::kRecord)) return "it removes a file without a record beside it";
  return {};
}

// Splits a line at its tabs.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  for (size_t at = 0;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// The files a list names; false when a line is anything but one of the slot's own files in the
// form a set writes (or an earlier build wrote), a file is named twice, the list is larger than a
// set's can be, or it is no set's.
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
    const std::vector<std::string> fields = fields_of(text.substr(at, end - at));
    at = end + 1;
    const bool sized = fields.size() == 4;
    bool known = false;
    if (fields.size() == 2 || sized)
      for (const SetFile file : kSetFiles)
        for (const bool goes : {false, true}) {
          if (known || (goes && (sized || !may_go(file))) ||
              !same_text_ignoring_case(fields[0] + "\t" + fields[1], list_line(slot, file, goes)))
            continue;
          known = seen.insert(file).second;
          Listed l;
          l.file = file;
          l.goes = goes;
          l.sized = sized;
          if (sized) {
            l.size = number_of(fields[2]);
            known = known && l.size >= 0 && checksum_of_text(fields[3], &l.sum);
          }
          if (known) listed->push_back(l);
        }
    if (!known)
      return list_damaged(failure, list,
                          "line " + std::to_string(number) + " names no file of this commander's save, or one twice");
  }
  std::vector<std::pair<SetFile, bool>> files;
  int sized = 0;
  for (const Listed& l : *listed) {
    files.emplace_back(l.file, l.goes);
    sized += l.sized ? 1 : 0;
  }
  if (const std::string fault = set_shape_fault(files); !fault.empty()) return list_damaged(failure, list, fault);
  int put = 0;
  for (const Listed& l : *listed) put += l.goes ? 0 : 1;
  if (sized != 0 && sized != put) return list_damaged(failure, list, "its lines are of two forms");
  return true;
}

// Reads each file the list puts in place, from its temporary or, when that is gone, from the
// file it was put in place as, and checks it as its own loader would, before anything is
// renamed: a temporary missing where the file is not the listed one, or a file that does not
// load, makes the list damaged.
Completion check_listed(int slot, const std::string& list, std::vector<Listed>* listed, SaveFailure* failure) {
  auto damaged = [&](const std::string& why) {
    list_damaged(failure, list, why);
    return Completion::kDamaged;
  };
  for (Listed& l : *listed) {
    if (l.goes) continue;
    const std::string name = save_set_file_path(slot, l.file);
    const std::string temporary = save_temporary_path(name);
    l.placed = !host_file_exists(temporary);
    l.from = l.placed ? name : temporary;
    const std::string missing = "the temporary of " + host_run_name(name) + " is missing";
    // An earlier build's list cannot tell a file it put in place from one whose temporary went.
    if (l.placed && (!l.sized || !host_file_exists(name))) return damaged(missing);
    const std::string not_listed = l.placed ? missing : host_run_name(temporary) + " is not the file it lists";
    // The career log grows in place as the game goes on: put in place, it holds the listed bytes
    // at its start.
    const bool grows = l.placed && l.file == SetFile::kLog;
    // A file of another size is not read at all.
    const long long size = host_file_size(l.from);
    if (l.sized && (grows ? size < l.size : size != l.size)) return damaged(not_listed);
    if (!read_file_bytes(l.from, &l.bytes)) {
      failed(failure, l.from, error_now(), true);
      return Completion::kWaits;
    }
    if (grows) l.bytes.resize(std::min(l.bytes.size(), static_cast<size_t>(l.size)));
    const bool as_listed =
        l.size == static_cast<long long>(l.bytes.size()) && l.sum == checksum_of(l.bytes.data(), l.bytes.size());
    if (l.sized && !as_listed) return damaged(not_listed);
  }
  auto find = [&](SetFile which) -> const Listed* {
    for (const Listed& l : *listed)
      if (l.file == which && !l.goes) return &l;
    return nullptr;
  };
  auto does_not_load = [&](const Listed& l, const std::string& why) {
    return damaged(host_run_name(l.from) + " does not load" + (why.empty() ? std::string() : ": " + why));
  };
  const Listed* record = find(SetFile::kRecord);
  const Listed* lists = find(SetFile::kCrewLists);
  if (record && lists) {
    auto trial = std::make_unique<PlayerShip>();
    ByteReader r(lists->bytes);
    std::string fault;
    bool in_lists = false;
    if (!trial->TakeImageAndLists(record->bytes, r, &fault, &in_lists))
      return does_not_load(in_lists ? *lists : *record, fault);
  }
  if (const Listed* world = find(SetFile::kWorld); world && g_world_check && !g_world_check(world->bytes))
    return does_not_load(*world, "");
  KeptLog kept;
  if (const Listed* length = find(SetFile::kLogLength); length && !read_kept_log(length->bytes, &kept))
    return does_not_load(*length, "");
  return Completion::kDone;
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

void save_set_world_check(std::function<bool(const std::vector<uint8_t>& world)> check) {
  g_world_check = std::move(check);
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
