// The list of a save set (saveset.h tells what a set is): the form of its lines and numbers, and
// the reading and checking of a list a kill or a refused rename left, before anything it names is
// put in place. Inside ship/ only: the set's own code is its one user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "saveset.h"

namespace save_list {

constexpr SetFile kSetFiles[] = {SetFile::kWorld, SetFile::kCrewLists, SetFile::kRecord, SetFile::kLog,
                                 SetFile::kLogLength};
// A number of a list or a length file: at most this many decimal digits, which a long long
// always holds.
constexpr size_t kNumberDigitsMost = 18;
// A checksum is written as this many hexadecimal digits.
constexpr size_t kChecksumDigits = 16;

// The world loader's check of a waiting set's world, as the shell gives it.
extern std::function<bool(const std::vector<uint8_t>&)> g_world_check;

uint64_t checksum_of(const uint8_t* data, size_t size);
std::string checksum_text(uint64_t sum);
// A number written by the set: decimal digits without a leading zero, not too many for a long
// long; -1 otherwise.
long long number_of(const std::string& text);
// A checksum as the set writes it: exactly its hexadecimal digits, in small letters.
bool checksum_of_text(const std::string& text, uint64_t* sum);
bool same_text_ignoring_case(const std::string& a, const std::string& b);

int error_now();
// False, with the failure told of the file by its errno (EIO for none) and what more there is.
bool failed(SaveFailure* failure, const std::string& file, int error, bool waiting = false,
            const std::string& more = {});

// Only the world and the log may go with a set.
bool may_go(SetFile file);
// The line a set writes: a file put in place with the size and checksum of its bytes, so that a
// completion tells the file already in place from one whose temporary is missing.
std::string list_line(int slot, SetFile file, bool goes, const std::vector<uint8_t>& bytes);
// What no set lacks: the log's length, the record with its crew lists, and a record beside a file
// that goes. Empty when the files are a set's.
std::string set_shape_fault(const std::vector<std::pair<SetFile, bool>>& files);

// What a log's length file says: the length, and the checksum of the log up to there. An
// earlier build's file gives no checksum: it takes nothing back.
struct KeptLog {
  long long length = -1;
  bool checked = false;
  uint64_t sum = 0;
};

// A length file's bytes in either form; false for anything else (a number too large too). The
// career log's length is the set's (saveset.cpp).
bool read_kept_log(const std::vector<uint8_t>& bytes, KeptLog* kept);

enum class Completion { kDone, kWaits, kDamaged };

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

// The files a list names; false when a line is anything but one of the slot's own files in the
// form a set writes (or an earlier build wrote), a file is named twice, the list is larger than a
// set's can be, or it is no set's. *damaged tells such a list from one that cannot be read.
bool read_list(int slot, const std::string& list, std::vector<Listed>* listed, SaveFailure* failure, bool* damaged);
// Reads each file the list puts in place and checks it as its own loader would, before anything
// is renamed (savelist.cpp tells how).
Completion check_listed(int slot, const std::string& list, std::vector<Listed>* listed, SaveFailure* failure);

}  // namespace save_list
