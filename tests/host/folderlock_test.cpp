// The run folder's lock across processes: one holds a folder at a time, and its end, even by a
// kill, lets the folder go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/folderlock.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Another process that takes the folder's lock through the service and holds it until killed:
// its pid, once it answered whether it holds it.
pid_t holder(const fs::path& folder, bool* held) {
  int answer[2];
  if (pipe(answer) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    const char said = host_lock_folder(folder.string()) == FolderLock::kHeld ? 'y' : 'n';
    if (write(answer[1], &said, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(answer[1]);
  char said = 0;
  *held = read(answer[0], &said, 1) == 1 && said == 'y';
  close(answer[0]);
  return child;
}

// Whether a process of its own can lock the folder now, as a second game would.
bool another_can_lock(const fs::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(FolderLock, OneProcessHoldsAFolderUntilItEnds) {
  const fs::path folder = make_scratch_dir("vork_lock");
  ASSERT_FALSE(folder.empty());
  bool held = false;
  const pid_t first = holder(folder, &held);
  ASSERT_GT(first, 0);
  EXPECT_TRUE(held);
  EXPECT_EQ(host_lock_folder(folder.string()), FolderLock::kHeldElsewhere);
  EXPECT_EQ(host_lock_folder((folder / ".").string()), FolderLock::kHeldElsewhere) << "by another name";

  // Killed, the first lets the folder go; this process takes it, and holds it for good.
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(host_lock_folder(folder.string()), FolderLock::kHeld);
  EXPECT_EQ(host_lock_folder(folder.string()), FolderLock::kHeld) << "asked again";
  EXPECT_FALSE(another_can_lock(folder));

  int error = 0;
  EXPECT_EQ(host_lock_folder((folder / "not there").string(), &error), FolderLock::kNoLock);
  EXPECT_EQ(error, ENOENT);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
