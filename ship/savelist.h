// The list of a save set (saveset.h tells what a set is) and the length file of its career log:
// the lines a list keeps, and the reading and checking of a list a kill or a refused rename left,
// before anything it names is put in place. Inside ship/ only: the set's own code is its user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "saveset.h"

// False, with the failure told of the file by its error (EIO for none) and what more there is.
bool save_failed(SaveFailure* failure, const std::string& file, int error, bool waiting = false,
                 const std::string& more = {});

// What a log's length file says: the length, and the checksum of the log up to there. An
// earlier build's file gives the length alone: it takes nothing back.
struct KeptLog {
  // A length file is at most this long: the length, a blank, the checksum, a line end.
  static const long long kTextMost;
  long long length = -1;
  bool checked = false;
  uint64_t sum = 0;
  // A length file's bytes in either form; false for anything else (a number too large too).
  static bool Read(const std::vector<uint8_t>& bytes, KeptLog* kept);
  // Whether the length marks the end of the log its set saved within this log: an entry ends
  // there, and the bytes up to there are the ones its checksum was taken of.
  bool Holds(const std::vector<uint8_t>& log) const;
};

// A list of a slot's set.
class SaveList {
 public:
  enum class Outcome { kDone, kWaits, kDamaged };
  // A file the list names, in its order: one of the slot's own set, put in place or going.
  struct File {
    SetFile which = SetFile::kWorld;
    bool goes = false;
    bool sized = false;  // the size and checksum of what goes in place are given
    long long size = 0;
    uint64_t sum = 0;
    bool placed = false;  // found in place already
    std::string from;     // where its bytes were read: its temporary, or the file in place
    std::vector<uint8_t> bytes;
  };

  // The line a set writes for a file: put in place with the size and checksum of its bytes, so
  // that a completion tells the file already in place from one whose temporary is missing; or
  // going (only the world and the log may go).
  static std::string Line(int slot, SetFile file, bool goes, const std::vector<uint8_t>& bytes);
  // What no set lacks: the log's length, the record with its crew lists, and a record beside a
  // file that goes. Empty when the files are a set's.
  static std::string ShapeFault(const std::vector<std::pair<SetFile, bool>>& files);

  explicit SaveList(int slot);
  const std::string& Path() const { return path_; }
  // Reads the slot's list: kDone with Present() false when there is none. It waits when it is
  // there but cannot be read, and is damaged when a line is anything but one of the slot's own
  // files in the form a set writes (or an earlier build wrote), a file is named twice, the list
  // is larger than a set's can be, or it is no set's.
  Outcome Read(SaveFailure* failure);
  bool Present() const { return present_; }
  const std::vector<File>& Files() const { return files_; }
  // Reads each file the list puts in place and checks it as its own loader reads it, before
  // anything is renamed (savelist.cpp tells how): the world by the world check (saveset.h), none
  // checking it by its listed size and checksum alone.
  Outcome Check(const WorldCheck& world_check, SaveFailure* failure);

 private:
  int slot_;
  std::string path_;
  bool present_ = false;
  std::vector<File> files_;
};
