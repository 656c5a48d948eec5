// Data path from KESTRAVO.INI, the local folder listings and the path builder.
#include "datapath.h"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/mfs.h"
#include "shutdown.h"

const char* const g_data_folders[kDataFolderCount] = {
    "", "ste\\", "anim\\", "zve\\", "pof\\", "save\\", "scripts\\", "pics\\", "sfx\\"};
std::string g_data_path;
char g_path_buffer[kPathBufferSize];

namespace {

constexpr int kIniLineMax = 1023;

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};
// The names in each local folder, compared without regard to case.
std::set<std::string, CaseLess> g_local_files[kDataFolderCount];

// One INI line: ends at a line feed or the end of the file, carriage returns dropped,
// tabs as blanks, cut at 1023 characters (the rest is the next line). False at the end.
bool read_ini_line(FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') continue;
    line += c == '\t' ? ' ' : char(c);
    if (line.size() == kIniLineMax) {
      // A line of exactly the limit keeps its own line end; only a longer one goes on as the
      // next line.
      while ((c = std::fgetc(f)) == '\r') {
      }
      if (c != '\n' && c != EOF) std::ungetc(c, f);
      return true;
    }
  }
  return any;
}

// The path text of a CDROM line's value, in the data path's form.
std::string cdrom_value(const std::string& line) {
  size_t eq = line.find('=');
  size_t start = line.find_first_not_of(' ', eq + 1);
  if (start == std::string::npos) return {};
  std::string value = line.substr(start, line.find(' ', start) - start);
  // A drive letter means nothing here: it is dropped and the rest is the path.
  value = host_drive_path(value);
  if (value.empty()) value = ".";
  if (value.back() != '\\' && value.back() != '/') value += '\\';
  return value;
}

bool name_escapes(const char* name) {
  std::string_view n(name);
  size_t start = 0;
  while (start <= n.size()) {
    size_t end = n.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = n.size();
    if (n.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Joins the parts into g_path_buffer; "" when they do not fit.
const char* put_path(const std::string& a, const char* b, const char* c) {
  size_t la = a.size(), lb = std::strlen(b), lc = std::strlen(c);
  if (la + lb + lc >= kPathBufferSize) {
    g_path_buffer[0] = 0;
    return g_path_buffer;
  }
  std::memcpy(g_path_buffer, a.data(), la);
  std::memcpy(g_path_buffer + la, b, lb);
  std::memcpy(g_path_buffer + la + lb, c, lc + 1);
  return g_path_buffer;
}

// 0 when the folder can be listed, else the errno of the failure.
int list_error(const std::string& path) {
  std::string p = host_resolve_path(path);
  DIR* d = opendir(p.empty() ? "." : p.c_str());
  if (!d) return errno ? errno : ENOENT;
  closedir(d);
  return 0;
}

bool g_data_path_from_ini = false;

}  // namespace

std::vector<std::string> ini_cdrom_paths(FILE* ini) {
  std::vector<std::string> paths;
  std::string line;
  bool in_section = false;
  while (read_ini_line(ini, line)) {
    if (line.empty()) break;  // an empty line ends the reading
    if (line[0] == ';') continue;
    for (char& ch : line) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (line[0] == '[') {
      in_section = line == "[KESTRAVO]";
      continue;
    }
    if (in_section && line.compare(0, 5, "CDROM") == 0 && line.find('=') != std::string::npos) {
      std::string value = cdrom_value(line);
      if (!value.empty()) paths.push_back(value);
    }
  }
  return paths;
}

void data_paths_list_local(int folder) {
  g_local_files[folder].clear();
  std::string dir = host_resolve_path(std::string(".\\") + g_data_folders[folder]);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) g_local_files[folder].insert(e->d_name);
  closedir(d);
}

void data_paths_init() {
  // Only read here, so a read-only INI does as well.
  std::unique_ptr<FILE, HostFileCloser> ini(host_fopen("kestravo.ini", "rb"));
  if (!ini) {
    const int error = errno;
    game_refuse(-1, std::string("Could not open kestravo.ini\nKESTRAVO.INI: ") + std::strerror(error) +
                        ": it names the folder of the game's data (its CDROM line)");
  }
  g_data_path.clear();
  for (const std::string& path : ini_cdrom_paths(ini.get())) {
    i_printf("CDROM path: '%s'\n", path.c_str());
    if (const int error = list_error(path)) {
      game_refuse(1, "Cannot access the CDROM\nThe data path '" + path +
                         "' from the CDROM line of KESTRAVO.INI cannot be listed: " + std::strerror(error) +
                         " (looked for " + host_run_name(path) + ")");
    }
    g_data_path = path;
  }
  ini.reset();
  g_data_path_from_ini = !g_data_path.empty();
  if (g_data_path.empty()) g_data_path = ".\\";
  for (int i = 0; i < kDataFolderCount; ++i) data_paths_list_local(i);
  // The resource libraries take local copies from these folders.
  MfsSetHooks(find_local_file, game_mfs_fatal_hook);
}

const char* data_file_path(int folder, const char* name) {
  if (folder < 0 || folder >= kDataFolderCount || !name || name_escapes(name)) {
    g_path_buffer[0] = 0;
    return g_path_buffer;
  }
  if (g_local_files[folder].count(name)) return put_path(".\\", g_data_folders[folder], name);
  return put_path(g_data_path.empty() ? ".\\" : g_data_path, g_data_folders[folder], name);
}

const char* find_local_file(const char* name) {
  if (!name || name_escapes(name)) return nullptr;
  for (int i = 0; i < kDataFolderCount; ++i)
    if (g_local_files[i].count(name)) return put_path(".\\", g_data_folders[i], name);
  return nullptr;
}

const char* data_path_origin() {
  return g_data_path_from_ini ? "the data path comes from the CDROM line of KESTRAVO.INI"
                              : "KESTRAVO.INI names no data path: the working directory is used";
}

void free_data_paths() {
  for (auto& tree : g_local_files) tree.clear();
  g_data_path.clear();
  g_data_path_from_ini = false;
}
