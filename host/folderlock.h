// One game at a time in a folder: the game holds a lock on its run folder while it runs, and a
// second copy started there finds it held. The lock is on the folder itself (flock on a
// descriptor opened on it), so a read-only folder locks too, and the kernel lets it go when the
// process ends, however it ends.
#pragma once
#include <string_view>

enum class FolderLock {
  kHeld,           // this process holds the folder, for the rest of its life
  kHeldElsewhere,  // another process holds it
  kNoLock,         // no lock can be taken there (errno in *error)
};

// Takes the lock on the folder (a game name, resolved as every file name is) without waiting.
// A second call for a folder this process holds answers kHeld again.
FolderLock host_lock_folder(std::string_view folder, int* error = nullptr);
