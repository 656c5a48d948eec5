// The files of one save as a set: the world "save\player<c>.sav" and the commander's record
// and crew lists "PLAYER<c>.CMD" and ".CML". A kill at any moment leaves either the old set or
// the new one in place, never the new world with the old record.
//
// How: every file of the set is written whole beside its old one (its name and a temporary
// suffix) and synced. Then the set's mark "PLAYER<c>.SET" is made, listing the files: written as
// "PLAYER<c>.SET.TMP" and renamed, so it is there whole or not at all. Then each temporary is
// renamed over its file, and the mark goes. The mark is the moment the save happens:
// - killed before it, the old files are all in place and the temporaries are stale: the
//   start-up removes them (save_sets_tidy);
// - killed after it (between any two renames too), every new file is whole on disk: the
//   start-up renames the ones still waiting and the new set is complete (save_set_complete);
// - a mark that cannot be completed (the folder became read-only) stays, and the commander's
//   load refuses the slot with a word instead of taking a mixed set.
// Files written before sets existed have no mark and load as they always did.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a save that failed tells the player: the file as he finds it in the run folder, and why.
struct SaveFailure {
  std::string file;
  std::string reason;
};

class SaveSet {
 public:
  explicit SaveSet(int slot) : slot_(slot) {}
  int Slot() const { return slot_; }
  bool Empty() const { return files_.empty(); }
  // A file of the set: `bytes` go to `temporary` first, then replace `name`.
  void Add(const std::string& name, const std::string& temporary, std::vector<uint8_t> bytes);
  // Writes the set and puts it in place. False with the failure when the new set is not in
  // place: before the mark the old set stays whole and no temporary is left; past the mark
  // (a rename refused) the new set waits to be completed at the next start-up.
  bool Commit(SaveFailure* failure);

 private:
  struct File {
    std::string name, temporary;
    std::vector<uint8_t> bytes;
  };
  int slot_;
  std::vector<File> files_;
};

// The mark of commander slot c's set while it is put in place.
std::string save_set_mark_path(int slot);
// Completes the set of the slot that a kill left past its mark: true when no mark is left.
bool save_set_complete(int slot, SaveFailure* failure);
// At start-up: completes every slot's interrupted set (a slot whose set cannot be completed is
// told on the console) and removes the temporaries no set waits for, in the commander files'
// folder, in `world_folder` and SETUP.CFG's.
void save_sets_tidy(const std::string& world_folder);

// The career log goes with the save: a save that fails takes back what the log gained since
// the game began (career_log_mark at the world's load, and again after each save).
void career_log_mark(int slot);
void career_log_take_back(int slot);

// Test seam: asked before each step of a commit (writing file i, for i from 0; writing the
// mark; renaming the mark into place; renaming file i; removing the mark), numbered from 0.
// kKill stops the commit there as a killed program would, a file being written left half
// written; kFail makes the step fail as a full disk would.
enum class SaveStepAction { kGo, kKill, kFail };
void save_set_step_hook(std::function<SaveStepAction(int step)> hook);
