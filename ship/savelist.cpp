// The list of a save set: its lines' form, and the reading and checking of one left waiting.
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

namespace save_list {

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

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}
int error_now() { return errno ? errno : EIO; }

bool failed(SaveFailure* failure, const std::string& file, int error, bool waiting,
            const std::string& more) {
  if (failure) *failure = SaveFailure{host_run_name(file), std::strerror(error ? error : EIO) + more, waiting};
  return false;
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


bool list_damaged(SaveFailure* failure, const std::string& list, const std::string& why) {
  if (failure)
    *failure = SaveFailure{host_run_name(list), why + ": nothing it names was put in place"};
  return false;
}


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

}  // namespace save_list

void save_set_world_check(std::function<bool(const std::vector<uint8_t>& world)> check) {
  save_list::g_world_check = std::move(check);
}
