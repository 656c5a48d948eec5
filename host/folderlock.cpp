// The run folder's lock (folderlock.h): an exclusive flock on a descriptor opened on the folder,
// kept open, and so held, until the process ends.
#include "folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include "hostfile.h"

namespace {

// The folders this process holds, by device and inode (one folder has many names), with their
// descriptors.
std::map<std::pair<dev_t, ino_t>, int> g_held;

FolderLock no_lock(int error_value, int* error) {
  if (error) *error = error_value;
  return FolderLock::kNoLock;
}

}  // namespace

FolderLock host_lock_folder(std::string_view folder, int* error) {
  const std::string path = host_resolve_path(folder.empty() ? "." : folder);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return no_lock(errno, error);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int failed = errno;
    close(fd);
    return no_lock(failed, error);
  }
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  if (g_held.count(key)) {
    close(fd);
    return FolderLock::kHeld;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failed = errno;
    close(fd);
    if (failed == EWOULDBLOCK) return FolderLock::kHeldElsewhere;
    return no_lock(failed, error);
  }
  g_held[key] = fd;
  return FolderLock::kHeld;
}
