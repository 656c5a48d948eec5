// The list of a save set: its lines' form, and the reading and checking of one left waiting; the
// career log's length file, whose numbers are written alike.
#include "savelist.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "bundles.h"
#include "host/hostfile.h"
#include "playership.h"

namespace {

constexpr SetFile kSetFiles[] = {SetFile::kWorld, SetFile::kCrewLists, SetFile::kRecord, SetFile::kLog,
                                 SetFile::kLogLength};
// A number of a list or a length file: at most this many decimal digits, which a long long
// always holds.
constexpr size_t kNumberDigitsMost = 18;
// A checksum is written as this many hexadecimal digits.
constexpr size_t kChecksumDigits = 16;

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

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Only the world and the log may go with a set.
bool may_go(SetFile file) { return file == SetFile::kWorld || file == SetFile::kLog; }

// A list's line names a file put in place beside its temporary, or a file that goes alone.
std::string name_line(int slot, SetFile file, bool goes) {
  const std::string name = save_set_file_path(slot, file);
  return (goes ? std::string() : save_temporary_path(name)) + "\t" + name;
}

// The longest list a set of the slot writes: each of its files once, put in place.
long long list_size_most(int slot) {
  long long most = 0;
  for (const SetFile file : kSetFiles)
    most += static_cast<long long>(name_line(slot, file, false).size() + 2 + kNumberDigitsMost + kChecksumDigits + 1);
  return most;
}

SaveList::Outcome list_damaged(SaveFailure* failure, const std::string& list, const std::string& why) {
  if (failure) *failure = SaveFailure{host_run_name(list), why + ": nothing it names was put in place"};
  return SaveList::Outcome::kDamaged;
}

// A list that cannot be read, or a file it names: the set waits.
SaveList::Outcome unread(SaveFailure* failure, const std::string& file, const FileRead& read) {
  if (failure) *failure = SaveFailure{host_run_name(file), read.reason(), true};
  return SaveList::Outcome::kWaits;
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

// Whether the log ends an entry at the length: its last text is the entry's closing " ". A log
// of no length is a set's without a log.
bool entry_ends_at(const std::vector<uint8_t>& log, size_t length) {
  if (length == 0) return true;
  if (length < 2 || length > log.size() || log[length - 1] != '\0' || log[length - 2] != ' ') return false;
  return length == 2 || log[length - 3] == '\0';
}

}  // namespace

bool save_failed(SaveFailure* failure, const std::string& file, int error, bool waiting, const std::string& more) {
  if (failure) *failure = SaveFailure{host_run_name(file), host_error_text(error ? error : EIO) + more, waiting};
  return false;
}

// ---- The log's length ----

const long long KeptLog::kTextMost = static_cast<long long>(kNumberDigitsMost + 1 + kChecksumDigits + 1);

bool KeptLog::Read(const std::vector<uint8_t>& bytes, KeptLog* kept) {
  if (bytes.empty() || static_cast<long long>(bytes.size()) > kTextMost || bytes.back() != '\n') return false;
  const std::string text(bytes.begin(), bytes.end() - 1);
  const size_t blank = text.find(' ');
  kept->length = number_of(text.substr(0, blank));
  kept->checked = blank != std::string::npos;
  if (kept->checked && !checksum_of_text(text.substr(blank + 1), &kept->sum)) return false;
  return kept->length >= 0;
}

bool KeptLog::Holds(const std::vector<uint8_t>& log) const {
  return checked && length <= static_cast<long long>(log.size()) && entry_ends_at(log, static_cast<size_t>(length)) &&
         checksum_of(log.data(), static_cast<size_t>(length)) == sum;
}

std::vector<uint8_t> career_log_length_text(const std::vector<uint8_t>& log) {
  const std::string text = std::to_string(log.size()) + " " + checksum_text(checksum_of(log.data(), log.size())) + "\n";
  return {text.begin(), text.end()};
}

// ---- The list ----

std::string SaveList::Line(int slot, SetFile file, bool goes, const std::vector<uint8_t>& bytes) {
  if (goes) return name_line(slot, file, goes);
  return name_line(slot, file, goes) + "\t" + std::to_string(bytes.size()) + "\t" +
         checksum_text(checksum_of(bytes.data(), bytes.size()));
}

std::string SaveList::ShapeFault(const std::vector<std::pair<SetFile, bool>>& files) {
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

SaveList::SaveList(int slot) : slot_(slot), path_(save_set_list_path(slot)) {}

SaveList::Outcome SaveList::Read(SaveFailure* failure) {
  files_.clear();
  present_ = false;
  std::vector<uint8_t> bytes;
  const FileRead read = host_read_file(path_, &bytes, list_size_most(slot_));
  // A path through a file (a save folder that is none) holds no list: the folder's own fault is
  // told where its files are read.
  if (read.absent() || read.error == ENOTDIR) return Outcome::kDone;
  present_ = true;
  if (read.error == kHostTooLarge) return list_damaged(failure, path_, "it is larger than a save's list");
  if (!read.ok()) return unread(failure, path_, read);
  const std::string text(bytes.begin(), bytes.end());
  std::set<SetFile> seen;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    ++number;
    if (end == std::string::npos) return list_damaged(failure, path_, "its last line has no end");
    const std::vector<std::string> fields = fields_of(text.substr(at, end - at));
    at = end + 1;
    const bool sized = fields.size() == 4;
    bool known = false;
    if (fields.size() == 2 || sized)
      for (const SetFile file : kSetFiles)
        for (const bool goes : {false, true}) {
          if (known || (goes && (sized || !may_go(file))) ||
              !same_text_ignoring_case(fields[0] + "\t" + fields[1], name_line(slot_, file, goes)))
            continue;
          known = seen.insert(file).second;
          File f;
          f.which = file;
          f.goes = goes;
          f.sized = sized;
          if (sized) {
            f.size = number_of(fields[2]);
            known = known && f.size >= 0 && checksum_of_text(fields[3], &f.sum);
          }
          if (known) files_.push_back(f);
        }
    if (!known)
      return list_damaged(failure, path_,
                          "line " + std::to_string(number) + " names no file of this commander's save, or one twice");
  }
  std::vector<std::pair<SetFile, bool>> shape;
  int sized = 0;
  int put = 0;
  for (const File& f : files_) {
    shape.emplace_back(f.which, f.goes);
    sized += f.sized ? 1 : 0;
    put += f.goes ? 0 : 1;
  }
  if (const std::string fault = ShapeFault(shape); !fault.empty()) return list_damaged(failure, path_, fault);
  if (sized != 0 && sized != put) return list_damaged(failure, path_, "its lines are of two forms");
  return Outcome::kDone;
}

// Reads each file the list puts in place, from its temporary or, when that is gone, from the
// file it was put in place as, and checks it as its own loader would, before anything is
// renamed: a temporary missing where the file is not the listed one, or a file that does not
// load, makes the list damaged; one that is there but cannot be read makes it wait.
SaveList::Outcome SaveList::Check(const WorldCheck& world_check, SaveFailure* failure) {
  auto damaged = [&](const std::string& why) { return list_damaged(failure, path_, why); };
  for (File& f : files_) {
    if (f.goes) continue;
    const std::string name = save_set_file_path(slot_, f.which);
    const std::string temporary = save_temporary_path(name);
    const std::string missing = "the temporary of " + host_run_name(name) + " is missing";
    // A file of another size is not read at all; the career log grows in place as the game goes
    // on: put in place, it holds the listed bytes at its start.
    const long long most = f.sized ? f.size : save_set_file_most(f.which);
    FileRead read = host_read_file(temporary, &f.bytes, most);
    f.placed = read.absent();
    f.from = f.placed ? name : temporary;
    // An earlier build's list cannot tell a file it put in place from one whose temporary went.
    if (f.placed && !f.sized) return damaged(missing);
    const bool grows = f.placed && f.which == SetFile::kLog;
    if (f.placed) read = host_read_file(name, &f.bytes, grows ? save_set_file_most(f.which) : most);
    if (f.placed && read.absent()) return damaged(missing);
    const std::string not_listed = f.placed ? missing : host_run_name(temporary) + " is not the file it lists";
    if (read.error == kHostTooLarge)
      return damaged(f.sized ? not_listed : host_run_name(f.from) + " does not load: " + read.reason());
    if (!read.ok()) return unread(failure, f.from, read);
    if (grows && static_cast<long long>(f.bytes.size()) < f.size) return damaged(not_listed);
    if (grows) f.bytes.resize(static_cast<size_t>(f.size));
    const bool as_listed =
        f.size == static_cast<long long>(f.bytes.size()) && f.sum == checksum_of(f.bytes.data(), f.bytes.size());
    if (f.sized && !as_listed) return damaged(not_listed);
  }
  auto find = [&](SetFile which) -> const File* {
    for (const File& f : files_)
      if (f.which == which && !f.goes) return &f;
    return nullptr;
  };
  auto does_not_load = [&](const File& f, const std::string& why) {
    return damaged(host_run_name(f.from) + " does not load" + (why.empty() ? std::string() : ": " + why));
  };
  const File* record = find(SetFile::kRecord);
  const File* lists = find(SetFile::kCrewLists);
  if (record && lists) {
    auto trial = std::make_unique<PlayerShip>();
    ByteReader r(lists->bytes);
    std::string fault;
    bool in_lists = false;
    if (!trial->TakeImageAndLists(record->bytes, r, &fault, &in_lists))
      return does_not_load(in_lists ? *lists : *record, fault);
  }
  if (const File* world = find(SetFile::kWorld); world && world_check && !world_check(world->bytes))
    return does_not_load(*world, "");
  KeptLog kept;
  if (const File* length = find(SetFile::kLogLength); length && !KeptLog::Read(length->bytes, &kept))
    return does_not_load(*length, "");
  return Outcome::kDone;
}
