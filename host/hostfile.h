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
// file about to be created lands where the name says. Of several spellings the one that holds
// the rest is taken; else one that cannot be looked into (no permission, a loop of links),
// which may hold it: a name is never taken for absent while such a spelling stands.
std::string host_resolve_path(std::string_view name);

// fopen through the resolver, opened without waiting on what it opens (a named pipe would wait
// for its other end).
FILE* host_fopen(std::string_view name, const char* mode);

// Failures of a read that no errno names: something that is no regular file is there (a folder
// says EISDIR), or a file larger than its kind can be, which is not read.
constexpr int kHostNotAFile = 0x10001;
constexpr int kHostTooLarge = 0x10002;
// The reason for an errno or for those: strerror's text, "is not a file", "damaged".
std::string host_error_text(int error);

// What a read of a whole file found: error 0, the file read; ENOENT, it is not there (the only
// absence); any other, it is there and was not read: the errno of its open or of a read, or one
// of the two above. size is the file's size once known, else -1.
struct FileRead {
  int error = 0;
  long long size = -1;
  bool ok() const { return error == 0; }
  bool absent() const;
  // strerror's text, "is not a file", or "damaged: <size> bytes".
  std::string reason() const;
};
// Reads the whole file into *bytes (empty on any failure). It is opened without waiting on it (a
// named pipe would wait for a writer for ever), and only a regular file of at most `most` bytes is
// read.
FileRead host_read_file(std::string_view name, std::vector<uint8_t>* bytes, long long most);
// The same file opened and its kind and size checked: what host_read_file finds before its first
// read; read through, what it finds at its end, keeping none of the bytes.
FileRead host_check_file(std::string_view name, long long most, bool read_through = false);
// Test seam: asked with the resolved path before a file is opened for reading (step 0) and before
// each read of host_read_file (1, 2, ...); an errno fails that step as the system would, 0 lets
// it go. Null for none.
void host_read_fault_hook(std::function<int(const std::string& path, int step)> hook);

// The names in a folder given by its path on disk ("" the working directory), sorted, "." and
// ".." left out: 0, or the errno of a folder that cannot be listed (*names then empty).
int host_folder_entries(const std::string& folder, std::vector<std::string>* names);
// Those of them spelt as `name` in any letter case.
int host_folder_entries_named(const std::string& folder, std::string_view name, std::vector<std::string>* names);

// A name in the drive form of the game's settings as a path here: a drive letter and its ':'
// are dropped ("E:\DATA" is "\DATA"); any other text before the first ":\" names a directory
// (".:\X" is ".\X", "../data:\X" is "../data\X"). Other names are kept as they are.
std::string host_drive_path(std::string_view name);

// True when the resolved name is an existing regular file.
bool host_file_exists(std::string_view name);
// True when anything is there by the resolved name (a file of any kind), or may be: its lookup
// failed otherwise than by its absence. Only a name nothing holds is free.
bool host_name_taken(std::string_view name);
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
// What to tell the player about a name that did not open (errno_value as errno left it, or a
// host code above): "<name>: <reason> (looked for <absolute path>)".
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
