// Fuzz target for the terrain engine's zve.cfg parser: the input up to its first NUL byte is
// zve.cfg, the rest the file it may include, zveobj.cfg; both are records of the engine
// library. Both passes run and the class lists are built; every table is then read whole. A
// file the engine refuses ends through the fatal exit, which throws here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "tools/library_writer.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemfs.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }

// Reads what the tables hold: an entry past its record shows here.
void touch() {
  unsigned sum = 0;
  for (int c = 0; c < kZveClassCount; ++c)
    for (int i = 0; i < g_zve_class_counts[c]; ++i) sum += uint8_t(g_zve_class_lists[c][i]->type[0]);
  for (int i = 0; i < g_zve_physical_planet_count; ++i) {
    const ZvePhysicalPlanet& p = g_zve_physical_planets[i];
    for (const ZveRegion* r = p.regions; r; r = r->next) sum += std::strlen(r->name);
    for (int z = 0; z < p.mzone_count; ++z) sum += std::strlen(p.mzones[z].name);
    sum += zveFindPhysicalPlanet(p.name) != nullptr;
  }
  for (int i = 0; i < g_zve_planet_count; ++i)
    for (int m = 0; m < g_zve_planets[i].map_count; ++m) sum += std::strlen(g_zve_planets[i].maps[m]);
  for (int i = 0; i < g_zve_object_count; ++i)
    for (int k = 0; k < g_zve_objects[i].ioo_count; ++k) sum += g_zve_objects[i].ioo_x[k];
  for (int i = 0; i < g_zve_foreign_count; ++i) {
    const char* value = zveGetForeignValue(g_zve_foreign[i].name, "=");
    sum += value ? std::strlen(value) : 0;
  }
  if (sum == 0xFFFFFFFFu) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const uint8_t* end = data + size;
  std::string error;
  std::vector<uint8_t> image = library_image(
      {{"zve.cfg", std::vector<uint8_t>(data, nul ? nul : end)},
       {"zveobj.cfg", std::vector<uint8_t>(nul ? nul + 1 : end, end)}},
      LibraryFormat::kNew, &error);
  if (image.empty()) return 0;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  zveResetGlobals();
  g_zve_engine_library = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "ZVE.RES");
  g_zve_cfg_source = ZveCfgSource::kLibrary;
  i_SetFatalExit(refuse);
  try {
    zveReadConfig();
    touch();
  } catch (const Refused&) {
  }
  i_SetFatalExit(nullptr);
  zveResetGlobals();
  MfsCloseAll();
  return 0;
}
