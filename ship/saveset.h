// The files of one save as a set: the world "save\player<c>.sav", the commander's record and
// crew lists "PLAYER<c>.CMD" and ".CML", his career log "PLAYER<c>.LOG" and the log's length
// "PLAYER<c>.LEN". A kill at any moment leaves either the old set or the new one in place,
// never the new world with the old record.
//
// How: every file of the set is written whole under its temporary name (the set gives it: the
// name and ".TMP") and synced, and so is every folder a temporary lies in. Then the set's list
// "PLAYER<c>.SET" names each temporary beside its file (or a file that goes): written as
// "PLAYER<c>.SET.TMP" and renamed, so it is there whole or not at all. Then each temporary is
// renamed over its file, and the list goes. The list is the moment the save happens:
// - killed before it, the old files are all in place and the temporaries are stale: the
//   start-up removes them (save_sets_tidy);
// - killed after it (between any two renames too), every new file is whole on disk: the next
//   start-up, or the commander's next load, puts the waiting ones in place (save_set_complete);
// - a list that cannot be completed (the folder became read-only) stays, and so does a damaged
//   one: nothing it names is renamed, and the commander's load refuses the slot with a word
//   instead of taking a mixed set. A list is damaged when it names anything but this slot's own
//   files, lacks what every set names (the log's length; the record with its crew lists, where
//   a file goes), or a file it puts in place is not the one listed (each line keeps the file's
//   size and checksum: a file already put in place is told from a missing temporary; the career
//   log put in place counts as listed while it only grew past the listed bytes) or does not load
//   as its own loader reads it. A list whose files are all in place is only removed.
// The career log grows in place between saves: the length file says how long it was when its
// set was saved, with the checksum of the log up to there, and what a game added since goes
// when that game's set is not saved (a failure told, a kill, the window closed: then at the next
// start). Only that log is cut, and only there: a log the checksum does not match, or a length
// file of an earlier build (the length alone), takes nothing back.
// A slot without a list has no save under way: its files load as they are.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a save that failed tells the player: the file as he finds it in the run folder, and why.
struct SaveFailure {
  std::string file;
  std::string reason;
  // The new set is the save, but a file of it could not be put in place: the commander's next
  // load or the next start puts it there. Otherwise the old set is kept whole.
  bool waiting = false;
  // The slot's files lie in another spelling of the save folder (savefolders.h): file names
  // where, reason why they were not brought together.
  bool apart = false;
};

// The files a set of commander slot c writes, each under a name of its own.
enum class SetFile { kWorld, kCrewLists, kRecord, kLog, kLogLength };
std::string save_set_file_path(int slot, SetFile file);
// The largest a file of the kind can be (bundles.h): a larger one is damaged, and is not read.
long long save_set_file_most(SetFile file);
// The name a file is written under before it replaces the file.
std::string save_temporary_path(const std::string& name);
// The folders a set writes into: the commanders' save folder in the home folder and the worlds'
// in the run folder, which may be one.
std::vector<std::string> save_folders();

class SaveSet {
 public:
  explicit SaveSet(int slot) : slot_(slot) {}
  int Slot() const { return slot_; }
  bool Empty() const { return files_.empty(); }
  // A file of the set: the bytes go to its temporary first, then replace it.
  void Add(SetFile file, std::vector<uint8_t> bytes);
  // A file that goes with the set (a saved game without a world or a log): only the world and
  // the log.
  void Remove(SetFile file);
  // Writes the set and puts it in place, the log's length with it. False with the failure when
  // the new set is not in place: before the list the old set stays whole and no temporary is
  // left; past the list (a rename refused) the set waits (failure->waiting).
  bool Commit(SaveFailure* failure);

 private:
  struct File {
    SetFile which;
    std::vector<uint8_t> bytes;
    bool goes;
  };
  void Put(File file);
  int slot_;
  std::vector<File> files_;
};

// The list of commander slot c's set while it is put in place.
std::string save_set_list_path(int slot);
// Puts in place the set of the slot whose list a kill or a refused rename left: true when no
// list is left. A damaged list (see above), or one larger than a set's list can be, is carried
// out in no part: false, with the list as the failure's file.
bool save_set_complete(int slot, SaveFailure* failure);
// The world loader's check of a waiting set's world, which the shell gives: ship/ cannot read a
// world. Without one a waiting world is checked by its listed size and checksum alone.
using WorldCheck = std::function<bool(const std::vector<uint8_t>& world)>;
void save_set_world_check(WorldCheck check);
// A slot whose set could not be completed at the start, and why.
struct WaitingSet {
  int slot;
  SaveFailure failure;
};
// At start-up: completes every slot's waiting set, removes the temporaries no set waits for (in
// the commander files' folder, the worlds' and SETUP.CFG's), and takes back from each career
// log what a game added past its set. The slots whose sets still wait, for the shell to tell.
// A slot whose files lie in another spelling of the save folder (savefolders.h) waits too.
std::vector<WaitingSet> save_sets_tidy();

// The length file a set writes for the log of these bytes.
std::vector<uint8_t> career_log_length_text(const std::vector<uint8_t>& log);
// At a game's start: a slot whose kept length does not mark the end of its log's saved part (none
// kept, a damaged one, an earlier build's, another log's) keeps the log's present length. A log
// or a length file that is there but cannot be read is told and left as it is, here and below.
void career_log_baseline(int slot);
// A road that changes the log outside a set (the clear, a new commander's first line) keeps its
// length at once: the log as it stands is the slot's.
void career_log_keep(int slot);
// Takes back what the slot's career log gained since its last set was saved (a set waiting to
// be put in place keeps it: the log goes with that set).
void career_log_take_back(int slot);

// Writes the bytes under the file's temporary name, through to the disk, renames it over the
// file and syncs the folder: the errno of a failure (the old file is then as it was), else 0.
int replace_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Test seam: asked before each step of a commit or a replace_file, numbered from 0 in each:
// writing a temporary, syncing a folder, writing the list, renaming the list into place,
// putting a file in place (renamed, or removed when it goes), removing the list.
// kStop stops the commit there as a killed program stops, a temporary being written left half
// written; kFail makes the step fail as a full disk would.
enum class SaveStepKind { kWrite, kSyncFolder, kWriteList, kPlaceList, kPlace, kRemoveList };
struct SaveStep {
  int number;
  SaveStepKind kind;
  std::string path;
};
enum class SaveStepAction { kGo, kStop, kFail };
void save_step_hook(std::function<SaveStepAction(const SaveStep& step)> hook);

// Takes back the set of the slot whose list went in place while no file it names was put in place
// yet (a file that goes with it is named only when it is there): the list goes, then its
// temporaries, and the old files stand as they were. False, with the list kept, when a file was
// put in place already or the list cannot be removed: then only the set's completion is whole.
bool save_set_take_back(int slot);
