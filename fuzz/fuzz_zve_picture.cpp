// Fuzz target for the terrain engine's planet pictures. The first byte selects: bit 0 a PCX
// picture (gbmstyle 1) instead of a .plt with its palette (gbmstyle 0, the palette the bytes
// after the first 131,328); bits 1-3 the planet's size less one, so that the tile map samples
// the picture at different steps. The input is written to a scratch folder's ste\, which both
// engine paths name; the tile map is built from what was read. A picture the engine refuses
// ends through the fatal exit, which throws here.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "fuzz/zve_library.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemfs.h"
#include "zve/zveplanet.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }

const char kCfg[] =
    "[planet]\ntype=t\nclimate=c\nmap=m0\nmap=m1\nmap=m2\nmap=m3\n"
    "[physical_planet]\nname=p\ntype=t\nsize=1\nseed=1\nfog=1\ntechlev=1\ndeflev=1\n"
    "gbm=pic\ngbmpal=pal\nmzone=z,1,1\n"
    "[end]\n";

std::string g_dir;

void write(const std::string& name, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((g_dir + "/ste/" + name).c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (g_dir.empty()) {
    char folder[] = "/tmp/fuzz_zve_picture_XXXXXX";
    if (!mkdtemp(folder)) return 0;
    g_dir = folder;
    std::string ste = g_dir + "/ste";
    mkdir(ste.c_str(), 0700);
    std::atexit([] { std::filesystem::remove_all(g_dir); });
  }
  const int selector = data[0];
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  std::remove((g_dir + "/ste/pic.plt").c_str());
  std::remove((g_dir + "/ste/pic.pcx").c_str());
  if (selector & 1) {
    write("pic.pcx", body, length);
  } else {
    const size_t picture = length < size_t(kZvePltBytes) ? length : size_t(kZvePltBytes);
    write("pic.plt", body, picture);
    write("pal.pal", body + picture, length - picture);
  }
  open_zve_library(kCfg);
  i_SetFatalExit(refuse);
  try {
    zveReadConfig();
    g_zve_primary_path = g_dir + ":\\";
    g_zve_alternate_path = g_dir + ":\\";
    ZvePhysicalPlanet* planet = &g_zve_physical_planets[0];
    planet->gbmstyle = selector & 1;
    planet->size = 1 + ((selector >> 1) & 7);
    zveLoadGlobalBitmap(planet);
    g_zve_current_planet = planet;
    g_zve_current_planet_type = &g_zve_planets[0];
    zveBuildTileMap(planet->size);
  } catch (const Refused&) {
  }
  i_SetFatalExit(nullptr);
  zveResetGlobals();
  MfsCloseAll();
  return 0;
}
