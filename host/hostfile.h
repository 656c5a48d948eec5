// File names of the game are Windows-style: backslashes and any letter case.
// Every file open of the program goes through this resolver, which turns the
// separators into '/' and matches each existing path component case-insensitively.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The Linux path for a game file name. Components that exist on disk under another
// letter case are replaced by their real spelling; the rest is kept as given, so a
// file about to be created lands where the name says.
std::string host_resolve_path(std::string_view name);

// fopen through the resolver.
FILE* host_fopen(std::string_view name, const char* mode);

// Reads the whole file into *bytes: 0, or the errno of the open or of a read that failed, with
// *bytes empty. Only ENOENT means the file is not there; any other is a file that cannot be read.
int host_read_file(std::string_view name, std::vector<uint8_t>* bytes);
// Test seam: asked with the resolved path before host_read_file opens the file (step 0) and
// before each of its reads (1, 2, ...); an errno fails that step as the system would, 0 lets
// it go. Null for none.
void host_read_fault_hook(std::function<int(const std::string& path, int step)> hook);

// A name in the drive form of the game's settings as a path here: a drive letter and its ':'
// are dropped ("E:\DATA" is "\DATA"); any other text before the first ":\" names a directory
// (".:\X" is ".\X", "../data:\X" is "../data\X"). Other names are kept as they are.
std::string host_drive_path(std::string_view name);

// True when the resolved name is an existing regular file.
bool host_file_exists(std::string_view name);
// True when the resolved name is an existing directory.
bool host_directory_exists(std::string_view name);

// Size of an existing file, or -1.
long long host_file_size(std::string_view name);

// The resolved name as an absolute path (the working directory before a relative one): where
// an open of the name looks, for messages that say so.
std::string host_full_path(std::string_view name);
// The resolved name as a player in the working directory finds it: relative to it ("save/x",
// "../data/ste/DEFAULT.PAL" for a relative name), an absolute one only when the file lies below
// it; for messages that name a file of the run.
std::string host_run_name(std::string_view name);
// What to tell the player about a name that did not open (errno_value as errno left it):
// "<name>: <reason> (looked for <absolute path>)".
std::string host_open_failure_text(std::string_view name, int errno_value);
// The same by the name in the run folder (host_run_name): "<run name>: <reason>".
std::string host_run_failure_text(std::string_view name, int errno_value);

// remove() through the resolver; 0 on success.
int host_remove(std::string_view name);
// rename() through the resolver: replaces an existing `to` in one step; 0 on success.
int host_rename(std::string_view from, std::string_view to);
// Creates the directory (its parent must exist); 0 on success or when it is there already;
// a file of that name fails it with ENOTDIR.
int host_make_directory(std::string_view name);
// Writes the directory's entries (a rename, a new file) through to the disk; 0 on success.
int host_sync_directory(std::string_view name);
// Cuts or extends the file to the size; 0 on success.
int host_truncate(std::string_view name, long long size);
// Writes what the stream buffers through to the disk; 0 on success.
int host_sync(FILE* f);
// 64-bit positions of an open stream: fseek's result (0 on success), and the position or -1.
int host_fseek64(FILE* f, int64_t offset, int whence);
int64_t host_ftell64(FILE* f);

// Owning FILE handle, closed when it goes out of scope.
struct HostFileCloser {
  void operator()(FILE* f) const { if (f) std::fclose(f); }
};
