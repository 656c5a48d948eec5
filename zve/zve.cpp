// Start-up, INI keys, log, fatal exit and tear-down of the terrain engine.
#include "zve/zve.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "i32/input.h"
#include "i32/mfs.h"
#include "k3d/k3dmfs.h"
#include "zve/zvecfg.h"
#include "zve/zveengine.h"
#include "zve/zvemap.h"
#include "zve/zvemfs.h"
#include "zve/zvepof.h"

FILE* g_zve_log = nullptr;
std::string g_zve_primary_path;
std::string g_zve_alternate_path;
std::string g_zve_library_name;
std::string g_zve_tools_name;
int g_zve_engine_library = 0;
int g_zve_tools_library = 0;
ZveTextureSlot g_zve_texture_slots[kZveTextureSlots];
PlacedObject* g_zve_object_grid[kZveGridSide * kZveGridSide];
int g_zve_place_objects = 0;
int g_zve_shut_down = 0;

namespace {

constexpr int kIniLineMax = 254;
constexpr int kMfsCacheKb = 128;

// Both words of every slot to the marker.
void clear_texture_slots() {
  for (ZveTextureSlot& slot : g_zve_texture_slots) slot = {kZveNoPixels, kZveNoPixels};
}

// A line ending in CR LF as a text-mode read gives it: ending in LF.
void drop_carriage_return(char* line) {
  const size_t n = std::strlen(line);
  if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
    line[n - 2] = '\n';
    line[n - 1] = 0;
  }
}

void open_log() {
  const char* flag = std::getenv("ZVELOG");
  if (!flag || flag[0] != '1' || g_zve_log) return;
  g_zve_log = host_fopen("zve.log", "w");
  if (!g_zve_log) zveFatalError("Cannot open ZVE LOG file");
  zveLog("\n\n---- ZVE LOGGING SYSTEM INITIALIZED ----\n\n");
}

// The library under the path, or 0; the path's drive form is opened through the host.
int open_library(int hint, const std::string& path) {
  MfsSetLimits(kMfsCacheKb, 0);
  return MfsOpenLibrary(hint, host_drive_path(path).c_str());
}

}  // namespace

void zveLog(const char* text) {
  if (!g_zve_log || !text) return;
  std::fputs(text, g_zve_log);
  std::fflush(g_zve_log);
}

void zveLogf(const char* format, ...) {
  if (!g_zve_log) return;
  va_list ap;
  va_start(ap, format);
  i_vfprintf(g_zve_log, format, ap);
  va_end(ap);
  std::fflush(g_zve_log);
}

int zveRandom(int n) { return static_cast<int>(crt_rand() / double(kCrtRandMax) * n); }

void zveConfigure(const char* ini_name) {
  std::string name = ini_name ? ini_name : "";
  std::unique_ptr<FILE, HostFileCloser> ini(host_fopen(name, "r"));
  if (!ini) ini.reset(host_fopen(name = "dhtools.ini", "r"));
  if (!ini) zveFatalError("zveConfigure(): failed to open configuration file");
  zveReadIniKeys(ini.get(), host_run_name(name).c_str());
}

void zveReadIniKeys(FILE* ini, const char* ini_name) {
  std::string cdrom, home, library;
  bool have_cdrom = false, have_home = false, have_library = false;
  char drive = 0;
  g_zve_tools_name.clear();
  char line[kIniLineMax + 1];
  while (std::fgets(line, sizeof line, ini)) {
    drop_carriage_return(line);
    if (line[0] == ';') continue;
    if (char* comment = std::strchr(line, ';')) *comment = 0;
    const char* eq = std::strchr(line, '=');
    // Keys match anywhere in the line and share its one value.
    std::string value;
    if (eq) {
      char copy[sizeof line];
      std::strcpy(copy, eq + 1);
      value = zveTrimValue(copy);
    }
    if (std::strstr(line, "cdrom=")) {
      cdrom = value;
      have_cdrom = true;
    }
    if (std::strstr(line, "home=")) {
      // Without a leading backslash the first character is the drive letter.
      drive = 0;
      home = value;
      if (!home.empty() && home[0] != '\\') {
        drive = home[0];
        home.erase(0, 1);
      }
      have_home = true;
    }
    if (std::strstr(line, "zvefiles=")) {
      library = value.substr(0, kZveLibraryNameMax);
      have_library = true;
    }
    if (std::strstr(line, "toolsres=")) g_zve_tools_name = value.substr(0, kZveToolsNameMax);
  }
  // Which line is missing, in the words of the file.
  if (!have_cdrom || !have_home || !have_library)
    zveFatalErrorf("zveConfigure(): .ini file incomplete: %s has no %s line", ini_name,
                   !have_home ? "home=" : !have_cdrom ? "cdrom=" : "zvefiles=");
  g_zve_library_name = library;

  std::string rest = home;
  if (!rest.empty() && rest[0] == ':') rest.erase(0, 1);
  if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  g_zve_primary_path = drive ? std::string(1, drive) + ":\\" + rest : "\\" + rest;
  if (g_zve_primary_path.back() != '\\') g_zve_primary_path += '\\';

  g_zve_alternate_path = cdrom;
  if (g_zve_alternate_path.find(':') == std::string::npos) g_zve_alternate_path += ':';
  if (g_zve_alternate_path.back() != '\\') g_zve_alternate_path += '\\';

  if (!g_zve_log) return;
  zveLog("ZVE terrain engine configuration\n");
  zveLogf("Using Kivra3D library V%s\n", kZveK3dVersion);
  zveLogf("Using ZVE library V%s\n\n", kZveLibraryVersion);
  zveLogf("Free DPMI Memory: %ld\n\n", 0L);
  zveLogf("$CFG$  Primary ZVE Path: %s\n", g_zve_primary_path.c_str());
  zveLogf("$CFG$  Alternate ZVE Path: %s\n", g_zve_alternate_path.c_str());
  zveLogf("$CFG$  ZVE Resource File: %s\n", g_zve_library_name.c_str());
  if (const char* textures = std::getenv("ZVE_TEXTURES"))
    zveLogf("$CFG$  ZVE Textures Path: %s\n", textures);
}

void zveInitialize(const char* ini_name) {
  open_log();
  zveConfigure(ini_name);

  if (g_zve_tools_library == 0 && !g_zve_tools_name.empty()) {
    g_zve_tools_library = open_library(0, g_zve_tools_name);
    if (g_zve_tools_library)
      zveLogf("$MFS$  library: \"%s (%d)\" opened.\n", g_zve_tools_name.c_str(),
              g_zve_tools_library);
  }
  if (g_zve_engine_library == 0) {
    const char* name = g_zve_library_name.c_str();
    g_zve_engine_library = open_library(0, g_zve_primary_path + name);
    if (g_zve_engine_library) {
      zveLogf("$MFS$ library: \"%s (%d)\" opened on primary path: \"%s\"\n", name,
              g_zve_engine_library, g_zve_primary_path.c_str());
    } else {
      g_zve_engine_library = open_library(128, g_zve_alternate_path + name);
      if (!g_zve_engine_library)
        zveFatalErrorf("MFSfopen(): cannot open MFS library: %s (looked for %s and %s)", name,
                       host_run_name(host_drive_path(g_zve_primary_path + name)).c_str(),
                       host_run_name(host_drive_path(g_zve_alternate_path + name)).c_str());
      zveLogf("$MFS$ library: \"%s (%d)\" opened on alternate path: \"%s\"\n", name,
              g_zve_engine_library, g_zve_alternate_path.c_str());
    }
  }
  k3dSetMfsHandles(g_zve_engine_library, g_zve_tools_library);
  zveReadConfig();
  // A planet's object file of another version would end every game at its first launch: it is
  // refused here, before the game starts.
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const std::string fault = zvePofVersionFault(g_zve_physical_planets[i].name);
    if (!fault.empty()) zveFatalError(("zveInitialize(): " + fault).c_str());
  }
}

void zveReadConfig() {
  K3dMemFile* cfg = zveCfgOpen("zve.cfg", "r");
  if (!cfg) zveFatalError("zveConfigure: failed to open configuration file");

  clear_texture_slots();
  std::fill(std::begin(g_zve_object_grid), std::end(g_zve_object_grid), nullptr);
  zveFreeTables();

  zveParseCfg1(cfg);
  // Zero-filled blocks: the counts, extents, tag colours, pairs, ids and transition names that
  // the second pass only adds to start empty.
  auto allocate = [](auto*& table, int count) {
    using Record = std::remove_reference_t<decltype(*table)>;
    if (count == 0) return;
    table = static_cast<Record*>(std::calloc(size_t(count), sizeof(Record)));
    if (!table) zveFatalError("zveConfigure: out of memory");
  };
  allocate(g_zve_planets, g_zve_planet_count);
  allocate(g_zve_physical_planets, g_zve_physical_planet_count);
  allocate(g_zve_climates, g_zve_climate_count);
  allocate(g_zve_textures, g_zve_texture_count);
  allocate(g_zve_objects, g_zve_object_count);
  allocate(g_zve_foreign, g_zve_foreign_count);

  zveParseCfg2(cfg);
  zveBuildClassLists();
  zveCfgClose(cfg);
}

void zveFatalErrorf(const char* format, ...) {
  char message[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  zveFatalError(message);
}

// The display goes back to text mode in the shutdown that the program-wide exit runs, which
// knows the mode the display is in.
void zveFatalError(const char* message) {
  // The message may live in what the tear-down frees.
  const std::string text = message ? message : "";
  t_RestoreTimer();
  c_MouseClose();
  if (g_zve_log) {
    std::fprintf(g_zve_log, "%s\n", text.c_str());
    std::fputs("\nFATAL ERROR ENCOUNTERED! CLOSING LOG ...\n", g_zve_log);
    std::fclose(g_zve_log);
    g_zve_log = nullptr;
  }
  MfsFreeCache();
  zveShutdown();
  i_FatalExit(text.c_str());
}

void zveShutdown() {
  if (g_zve_shut_down) return;
  zveFreeTables();
  zveRemoveAllObjects();
  zveFreeTextureSlots();
  zveFreeTileMap();
  zveFreeOverlayCache();
  zvePofClose();
  // The map sections and extended textures too, so that nothing is left when a test or the
  // builder starts the engine again.
  zveFreeMaps();
  g_zve_shut_down = 1;
}

void zveResetGlobals() {
  g_zve_shut_down = 0;
  zveShutdown();
  g_zve_shut_down = 0;
  zveResetMapGlobals();
  zveResetEngineGlobals();
  for (K3dMemFile& f : g_zve_mem_files) zveMemClose(&f);
  g_zve_next_mem_file = 0;
  g_zve_cfg_source = ZveCfgSource::kUndecided;
  if (g_zve_log && g_zve_log != stdout && g_zve_log != stderr) std::fclose(g_zve_log);
  g_zve_log = nullptr;
  g_zve_primary_path.clear();
  g_zve_alternate_path.clear();
  g_zve_library_name.clear();
  g_zve_tools_name.clear();
  g_zve_engine_library = 0;
  g_zve_tools_library = 0;
  std::fill(std::begin(g_zve_object_grid), std::end(g_zve_object_grid), nullptr);
  g_zve_place_objects = 0;
}
