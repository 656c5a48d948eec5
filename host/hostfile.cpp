#include "hostfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::function<int(const std::string& path, int step)> g_read_fault;

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// What a path names on disk: something, something that cannot be looked up (no permission, a loop
// of links, a name too long), or nothing (a path through a file names nothing either).
enum class Lookup { kAbsent, kBlocked, kFound };

Lookup look_up(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return Lookup::kFound;
  return errno == ENOENT || errno == ENOTDIR ? Lookup::kAbsent : Lookup::kBlocked;
}

// The parts from `i` on, resolved inside `out`: what the path found names. Where a component has
// several spellings on disk (two folders "save" and "SAVE"), the one that holds the rest is
// taken; where none does, one that cannot be looked into, else the exact spelling, else another.
// A missing component and the rest are kept as given.
Lookup resolve_parts(const std::vector<std::string>& parts, size_t i, std::string* out) {
  for (; i < parts.size() && (parts[i].empty() || parts[i] == "." || parts[i] == ".."); ++i) {
    if (parts[i].empty()) continue;  // leading or doubled separators
    if (!out->empty() && out->back() != '/') *out += '/';
    *out += parts[i];
  }
  if (i == parts.size()) return Lookup::kFound;
  const std::string dir = out->empty() || out->back() == '/' ? *out : *out + "/";
  auto as_given = [&](std::string path) {
    for (size_t k = i + 1; k < parts.size(); ++k)
      if (!parts[k].empty()) path += "/" + parts[k];
    return path;
  };
  std::string chosen;
  Lookup chosen_is = Lookup::kAbsent;
  bool any = false;
  // True when the spelling holds the rest; else it may be the one chosen.
  auto found_in = [&](const std::string& spelling) {
    std::string path = dir + spelling;
    Lookup is = look_up(path);
    if (is == Lookup::kAbsent) return false;
    if (is == Lookup::kFound) is = resolve_parts(parts, i + 1, &path);
    else path = as_given(path);
    if (is == Lookup::kFound) {
      *out = path;
      return true;
    }
    if (!any || (is == Lookup::kBlocked && chosen_is != Lookup::kBlocked)) {
      chosen = path;
      chosen_is = is;
      any = true;
    }
    return false;
  };
  if (found_in(parts[i])) return Lookup::kFound;
  std::vector<std::string> names;
  const int listed = host_folder_entries_named(dir, parts[i], &names);
  for (const std::string& real : names)
    if (real != parts[i] && found_in(real)) return Lookup::kFound;
  // A folder that cannot be listed may hold another spelling.
  if (listed != 0 && listed != ENOENT && listed != ENOTDIR) {
    if (!any) chosen = as_given(dir + parts[i]);
    chosen_is = Lookup::kBlocked;
    any = true;
  }
  *out = any ? chosen : as_given(dir + parts[i]);
  return chosen_is;
}

// Opens the resolved path to read it, as host_read_file does: the descriptor, or -1 with the
// failure in *read.
int open_to_read(const std::string& path, long long most, FileRead* read) {
  if (g_read_fault) {
    if (const int error = g_read_fault(path, 0)) {
      read->error = error;
      return -1;
    }
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    read->error = errno ? errno : EIO;
    if (fd >= 0) close(fd);
    return -1;
  }
  read->size = static_cast<long long>(st.st_size);
  if (S_ISDIR(st.st_mode)) read->error = EISDIR;
  else if (!S_ISREG(st.st_mode)) read->error = kHostNotAFile;
  else if (read->size > most) read->error = kHostTooLarge;
  if (read->error == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

std::string host_resolve_path(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || exists(path)) return path;

  std::vector<std::string> parts;
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  resolve_parts(parts, 0, &out);
  if (path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::string host_full_path(std::string_view name) {
  std::string path = host_resolve_path(name);
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  if (path.empty() || path == ".") return cwd;
  if (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  return std::string(cwd) + "/" + path;
}

std::string host_run_name(std::string_view name) {
  const std::string full = host_full_path(name);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return full;
  const std::string below = std::string(cwd) + "/";
  return full.compare(0, below.size(), below) == 0 ? full.substr(below.size()) : full;
}

std::string host_open_failure_text(std::string_view name, int errno_value) {
  return std::string(name) + ": " + host_error_text(errno_value) + " (looked for " +
         host_full_path(name) + ")";
}

std::string host_run_failure_text(std::string_view name, int errno_value) {
  return host_run_name(name) + ": " + host_error_text(errno_value);
}

FILE* host_fopen(std::string_view name, const char* mode) {
  const std::string m(mode);
  const bool plus = m.find('+') != std::string::npos;
  int flags = 0;
  switch (m.empty() ? 'r' : m[0]) {
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      flags = plus ? O_RDWR : O_RDONLY;
      break;
  }
  // Without waiting: a named pipe would wait for its other end for ever; a file is opened alike.
  const int fd = open(host_resolve_path(name).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

void host_read_fault_hook(std::function<int(const std::string& path, int step)> hook) {
  g_read_fault = std::move(hook);
}

std::string host_error_text(int error) {
  if (error == kHostNotAFile) return "is not a file";
  if (error == kHostTooLarge) return "damaged";
  return std::strerror(error);
}

bool FileRead::absent() const { return error == ENOENT; }

std::string FileRead::reason() const {
  if (error == kHostTooLarge) return host_error_text(error) + ": " + std::to_string(size) + " bytes";
  return host_error_text(error);
}

namespace {

// Reads the open file to its end, each block into *bytes when given: the failure, if any.
FileRead read_blocks(const std::string& path, int fd, long long most, FileRead read, std::vector<uint8_t>* bytes) {
  uint8_t block[4096];
  long long total = 0;
  for (int step = 1;; ++step) {
    // A read that fails is no end of the file: what came before it is not the file.
    int error = g_read_fault ? g_read_fault(path, step) : 0;
    ssize_t n = 0;
    if (!error) {
      do n = ::read(fd, block, sizeof block);
      while (n < 0 && errno == EINTR);
      if (n < 0) error = errno ? errno : EIO;
    }
    if (!error) {
      total += n;
      if (bytes) bytes->insert(bytes->end(), block, block + n);
      // A file that grew past its bound while it was read is as large as one that was.
      if (total > most) error = kHostTooLarge;
    }
    if (error) {
      read.error = error;
      if (error == kHostTooLarge) read.size = total;
      if (bytes) bytes->clear();
      break;
    }
    if (static_cast<size_t>(n) < sizeof block) {
      read.size = total;
      break;
    }
  }
  close(fd);
  return read;
}

}  // namespace

FileRead host_check_file(std::string_view name, long long most, bool read_through) {
  const std::string path = host_resolve_path(name);
  FileRead read;
  const int fd = open_to_read(path, most, &read);
  if (fd < 0) return read;
  if (read_through) return read_blocks(path, fd, most, read, nullptr);
  close(fd);
  return read;
}

FileRead host_read_file(std::string_view name, std::vector<uint8_t>* bytes, long long most) {
  bytes->clear();
  const std::string path = host_resolve_path(name);
  FileRead read;
  const int fd = open_to_read(path, most, &read);
  if (fd < 0) return read;
  return read_blocks(path, fd, most, read, bytes);
}

int host_folder_entries(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return errno ? errno : EIO;
  errno = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names->push_back(e->d_name);
    errno = 0;
  }
  const int error = errno;
  closedir(d);
  if (error) {
    names->clear();
    return error;
  }
  std::sort(names->begin(), names->end());
  return 0;
}

int host_folder_entries_named(const std::string& folder, std::string_view name, std::vector<std::string>* names) {
  const int error = host_folder_entries(folder, names);
  const std::string wanted(name);
  names->erase(std::remove_if(names->begin(), names->end(),
                              [&](const std::string& n) { return strcasecmp(n.c_str(), wanted.c_str()) != 0; }),
               names->end());
  return error;
}

std::string host_drive_path(std::string_view name) {
  const bool letter = name.size() >= 2 && name[1] == ':' &&
                      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (letter) return std::string(name.substr(2));
  const size_t colon = name.find(":\\");
  if (colon == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, colon)) + std::string(name.substr(colon + 1));
}

bool host_file_exists(std::string_view name) {
  struct stat st;
  return stat(host_resolve_path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool host_name_taken(std::string_view name) { return look_up(host_resolve_path(name)) != Lookup::kAbsent; }

bool host_directory_exists(std::string_view name) {
  struct stat st;
  return stat(host_resolve_path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long host_file_size(std::string_view name) {
  struct stat st;
  if (stat(host_resolve_path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

int host_remove(std::string_view name) {
  return std::remove(host_resolve_path(name).c_str());
}

int host_rename(std::string_view from, std::string_view to) {
  return std::rename(host_resolve_path(from).c_str(), host_resolve_path(to).c_str());
}

int host_make_directory(std::string_view name) {
  if (host_directory_exists(name)) return 0;
  const std::string path = host_resolve_path(name);
  // Something else of that name: mkdir's "exists" would hide that no folder is there.
  if (exists(path)) {
    errno = ENOTDIR;
    return -1;
  }
  return mkdir(path.c_str(), 0777);
}

int host_sync_directory(std::string_view name) {
  const std::string path = host_resolve_path(name);
  const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return -1;
  const int result = fsync(fd);
  close(fd);
  return result;
}

int host_truncate(std::string_view name, long long size) {
  return truncate(host_resolve_path(name).c_str(), static_cast<off_t>(size));
}

int host_sync(FILE* f) {
  if (std::fflush(f) != 0) return -1;
  return fsync(fileno(f));
}

int host_fseek64(FILE* f, int64_t offset, int whence) { return fseeko(f, static_cast<off_t>(offset), whence); }

int64_t host_ftell64(FILE* f) { return static_cast<int64_t>(ftello(f)); }
