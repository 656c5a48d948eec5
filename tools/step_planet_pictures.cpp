// The planet pictures the terrain engine opens on entering a physical planet: each planet's
// ste\<gbm>.plt (512 x 256, each row one byte longer) with its ste\<gbmpal>.pal, or its
// ste\<gbm>.pcx of 1024 x 512, found in the data set the earlier steps wrote. The engine reads
// them at those sizes, so a picture of another size is refused here.
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build_steps.h"
#include "i32/pcx.h"
#include "terrain_data.h"
#include "zve/zvecfg.h"
#include "zve/zveplanet.h"

namespace fs = std::filesystem;

namespace {

// The file of the data set's ste\ folder whose name matches, whatever its case; empty when none.
fs::path find_picture(const fs::path& ste, const std::string& name) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(ste, ec))
    if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path();
  return {};
}

std::vector<uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string planet_picture_fault(const fs::path& ste, const ZvePhysicalPlanet& p) {
  const std::string planet = std::string("[physical_planet] ") + p.name + ": ";
  if (p.gbmstyle == 0) {
    const fs::path plt = find_picture(ste, std::string(p.gbm) + ".plt");
    if (plt.empty()) return planet + "no picture ste\\" + p.gbm + ".plt";
    const auto size = fs::file_size(plt);
    if (size != uint64_t(kZvePltBytes))
      return planet + "ste\\" + p.gbm + ".plt holds " + std::to_string(size) + " bytes, not " + std::to_string(kZvePltBytes);
    const fs::path pal = find_picture(ste, std::string(p.gbmpal) + ".pal");
    if (pal.empty() || fs::file_size(pal) < 768) return planet + "no palette ste\\" + p.gbmpal + ".pal of 768 bytes";
    return "";
  }
  if (p.gbmstyle == 1) {
    const fs::path pcx = find_picture(ste, std::string(p.gbm) + ".pcx");
    if (pcx.empty()) return planet + "no picture ste\\" + p.gbm + ".pcx";
    const std::vector<uint8_t> bytes = bytes_of(pcx);
    ByteReader in(bytes.data(), bytes.size());
    v_PcxHeader h{};
    if (!read_pcx_header(in, &h)) return planet + "ste\\" + p.gbm + ".pcx is no picture";
    const int width = int16_t(h.xmax) - int16_t(h.xmin) + 1, height = int16_t(h.ymax) - int16_t(h.ymin) + 1;
    if (h.version != 5 || width != kZvePcxGbmWidth || height != kZvePcxGbmHeight)
      return planet + "ste\\" + p.gbm + ".pcx is " + std::to_string(width) + " x " + std::to_string(height) +
             " of version " + std::to_string(h.version) + ", not 1024 x 512 of version 5";
    return "";
  }
  return planet + "gbmstyle " + std::to_string(p.gbmstyle) + " is not 0 or 1: no picture of its own";
}

bool step_planet_pictures(BuildContext& ctx) {
  std::vector<LibraryRecord> config;
  for (const LibraryRecord& r : ctx.libraries["ZVE.RES"]) {
    const std::string ext = fs::path(r.name).extension().string();
    if (strcasecmp(ext.c_str(), ".cfg") == 0 || strcasecmp(ext.c_str(), ".ini") == 0) config.push_back(r);
  }
  const std::string error = terrain_with_tables(config, [&]() -> std::string {
    for (int i = 0; i < g_zve_physical_planet_count; ++i)
      if (std::string fault = planet_picture_fault(ctx.out / "ste", g_zve_physical_planets[i]); !fault.empty())
        return fault;
    return "";
  });
  if (error.empty()) return true;
  ctx.fail("zve/zve.cfg: " + error);
  return false;
}
