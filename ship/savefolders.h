// The save folder under several spellings in one folder ("SAVE" beside "save"): the game's names
// find a file in either, so a commander's files in two of them would be read as one mixed set.
// Each slot's files are brought into the spelling the game makes as a whole, or not at all.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "saveset.h"

// At start-up, before the tidy: where a folder holds the save folder under several spellings, a
// slot's files of another spelling ("PLAYER<c>.*", its list and temporaries with them) move into
// the one the game makes (the one spelt "save", else the first) when that holds none of the
// slot's; a rename that fails puts back the ones moved before it. A slot both hold, or whose move
// failed, stays as it is and is refused (save_folders_slot_apart). Another file moves when its
// name is free there. A spelling left empty is removed when it is a folder, never when it is a
// link; one that cannot be looked into is left alone, and the names it may hold are not taken for
// absent (hostfile.h). What was done and what was not, a line each; the failures also in *failed.
std::vector<std::string> save_folders_gather(std::vector<std::string>* failed = nullptr);

// Whether the slot's files lie in a spelling of the save folder beside the one the game makes:
// then none of its files is read or written as a set, and *failure says where and why (apart and
// waiting set): "SAVE/PLAYER0.CMD AND save/PLAYER0.CMD", "two saves of one commander"; or the
// file whose move failed and the rename's reason.
bool save_folders_slot_apart(int slot, SaveFailure* failure);

// Every spelling of the save folders (saveset.h save_folders) there is, as paths on disk.
std::vector<std::string> save_folder_spellings();

// Test seam: asked before each rename of the gather with its two paths; an errno fails it as the
// system would, 0 lets it go. Null for none.
void save_folders_rename_hook(std::function<int(const std::string& from, const std::string& to)> hook);
