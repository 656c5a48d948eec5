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

// The entries of `dir` spelt as `component` in another letter case.
std::vector<std::string> other_spellings_in_dir(const std::string& dir, const std::string& component) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d))
    if (strcasecmp(e->d_name, component.c_str()) == 0 && component != e->d_name) found.push_back(e->d_name);
  closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

// The parts from `i` on, resolved inside `out`: true when they name something that exists. Where
// a component has several spellings on disk (two folders "save" and "SAVE"), the one that holds
// the rest is taken; where none does, the exact spelling, else another. A missing component and
// the rest are kept as given.
bool resolve_parts(const std::vector<std::string>& parts, size_t i, std::string* out) {
  for (; i < parts.size() && (parts[i].empty() || parts[i] == "." || parts[i] == ".."); ++i) {
    if (parts[i].empty()) continue;  // leading or doubled separators
    if (!out->empty() && out->back() != '/') *out += '/';
    *out += parts[i];
  }
  if (i == parts.size()) return true;
  const std::string dir = out->empty() || out->back() == '/' ? *out : *out + "/";
  std::string taken;
  if (exists(dir + parts[i])) {
    taken = dir + parts[i];
    if (resolve_parts(parts, i + 1, &taken)) {
      *out = taken;
      return true;
    }
  }
  for (const std::string& real : other_spellings_in_dir(dir, parts[i])) {
    std::string tried = dir + real;
    const bool found = resolve_parts(parts, i + 1, &tried);
    if (found || taken.empty()) *out = tried;
    if (found) return true;
    if (taken.empty()) taken = tried;
  }
  if (!taken.empty()) {
    *out = taken;
    return false;
  }
  *out = dir + parts[i];
  for (size_t k = i + 1; k < parts.size(); ++k)
    if (!parts[k].empty()) *out += "/" + parts[k];
  return false;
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
  return std::string(name) + ": " + std::strerror(errno_value) + " (looked for " +
         host_full_path(name) + ")";
}

std::string host_run_failure_text(std::string_view name, int errno_value) {
  return host_run_name(name) + ": " + std::strerror(errno_value);
}

FILE* host_fopen(std::string_view name, const char* mode) {
  return std::fopen(host_resolve_path(name).c_str(), mode);
}

void host_read_fault_hook(std::function<int(const std::string& path, int step)> hook) {
  g_read_fault = std::move(hook);
}

int host_read_file(std::string_view name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  const std::string path = host_resolve_path(name);
  int step = 0;
  auto injected = [&path, &step] { return g_read_fault ? g_read_fault(path, step++) : 0; };
  if (const int error = injected()) return error;
  errno = 0;
  std::unique_ptr<FILE, HostFileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return errno ? errno : EIO;
  uint8_t block[4096];
  for (size_t n = sizeof block; n == sizeof block;) {
    // A read that fails is no end of the file: what came before it is not the file.
    if (const int error = injected()) {
      bytes->clear();
      return error;
    }
    n = std::fread(block, 1, sizeof block, f.get());
    if (std::ferror(f.get())) {
      bytes->clear();
      return errno ? errno : EIO;
    }
    bytes->insert(bytes->end(), block, block + n);
  }
  return 0;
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
