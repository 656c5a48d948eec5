// Working directory set-up for scripts/run.
#include "run_setup.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace {
const char kZveLibraryFile[] = "ZVE.RES";
}  // namespace

std::optional<std::string> ini_home(const std::string& ini) {
  std::istringstream scan(ini);
  std::string line;
  bool section = false;
  while (std::getline(scan, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (line[0] == '[') section = strcasecmp(line.c_str(), "[KESTRAVO]") == 0;
    else if (section && line.compare(0, 5, "home=") == 0) return line.substr(5);
  }
  return std::nullopt;
}

std::string ini_with_data_path(const std::string& existing, const std::string& data_path) {
  std::istringstream in(existing);
  std::string line, out, rest;
  bool in_section = false, have_section = false, written = false;
  // The player-ship library reads home= (where the player files go) and cdrom= (exact case)
  // from the same section; the data path reader takes every CDROM line whatever its case, so
  // cdrom= names the data path too and the upper-case line after it is the one that counts.
  const bool has_home = ini_home(existing).has_value();
  // The terrain engine takes home= and cdrom= too, and its library from zvefiles=.
  const std::string key = std::string(has_home ? "" : "home=.\r\n") + "cdrom=" + data_path +
                          "\r\nCDROM=" + data_path + "\r\nzvefiles=" + kZveLibraryFile + "\r\n";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {  // the game stops reading here: what follows is kept as it is
      rest = "\r\n" + existing.substr(std::min(existing.size(), size_t(in.tellg())));
      break;
    }
    if (line[0] == '[') {
      if (in_section && !written) {
        out += key;
        written = true;
      }
      in_section = strcasecmp(line.c_str(), "[KESTRAVO]") == 0;
      have_section |= in_section;
    } else if (in_section && (strncasecmp(line.c_str(), "CDROM", 5) == 0 ||
                              strncasecmp(line.c_str(), "zvefiles", 8) == 0) &&
               line.find('=') != std::string::npos) {
      if (!written) out += key;
      written = true;
      continue;
    }
    out += line + "\r\n";
  }
  if (in_section && !written) out += key;
  else if (!have_section) out += "[KESTRAVO]\r\n" + key;
  return out + rest;
}

bool setup_run_dir(const fs::path& run, const fs::path& data, std::string* error) {
  std::error_code ec;
  fs::create_directories(run, ec);
  if (ec) {
    *error = "cannot create " + run.string();
    return false;
  }
  // Relative, so that the path has no blanks from the checkout's location.
  std::string data_path = fs::relative(fs::absolute(data), fs::absolute(run), ec).generic_string();
  if (ec || data_path.empty()) data_path = fs::absolute(data).generic_string();
  if (data_path.find(' ') != std::string::npos) {
    *error = "the data path holds a blank, which the game cannot read: " + data_path;
    return false;
  }
  fs::path ini = run / "KESTRAVO.INI";
  std::string existing;
  if (std::ifstream f{ini, std::ios::binary}) {
    std::ostringstream s;
    s << f.rdbuf();
    existing = s.str();
  }
  // The commanders' files go into "save" in the home, spelt as the game makes it: made here when
  // the home is the run folder. A home elsewhere is left as it is (one that is not there is the
  // game's to tell), and no empty "save" stands here where a player would look for his files;
  // the game makes the folders it writes in.
  std::string home = ini_home(existing).value_or(".");
  std::replace(home.begin(), home.end(), '\\', '/');
  if (home.empty() || fs::weakly_canonical(run / home, ec) == fs::weakly_canonical(run, ec)) {
    fs::create_directories(run / "save", ec);
    if (ec) {
      *error = "cannot create " + (run / "save").string();
      return false;
    }
  }
  std::ofstream f(ini, std::ios::binary | std::ios::trunc);
  f << ini_with_data_path(existing, data_path);
  if (!f.flush()) {
    *error = "cannot write " + ini.string();
    return false;
  }
  for (const fs::directory_entry& e : fs::directory_iterator(data, ec)) {
    if (e.path().extension() != ".LNG") continue;
    fs::copy_file(e.path(), run / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + e.path().string();
      return false;
    }
  }
  // The planets' object files, which the scripts write into: an existing one keeps what
  // earlier runs added.
  if (fs::is_directory(data / "pof")) {
    fs::create_directories(run / "pof", ec);
    for (const fs::directory_entry& e : fs::directory_iterator(data / "pof", ec)) {
      if (e.path().extension() != ".pof") continue;
      fs::copy_file(e.path(), run / "pof" / e.path().filename(), fs::copy_options::skip_existing, ec);
      if (ec) {
        *error = "cannot copy " + e.path().string();
        return false;
      }
    }
    if (ec) {
      *error = "cannot list " + (data / "pof").string();
      return false;
    }
  }
  return true;
}
