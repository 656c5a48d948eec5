// The terrain engine's library for a fuzz target: a zve.cfg of the target's own, written into
// a library once and opened as the engine's library, its configuration to be read from there.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "tools/library_writer.h"
#include "zve/zve.h"
#include "zve/zvecfg.h"
#include "zve/zvemfs.h"

inline void open_zve_library(const char* cfg) {
  static std::vector<uint8_t> library;
  if (library.empty()) {
    std::string error;
    library = library_image({{"zve.cfg", std::vector<uint8_t>(cfg, cfg + std::strlen(cfg))}}, LibraryFormat::kNew, &error);
  }
  MfsSetLimits(256, 0);
  g_zve_engine_library = MfsOpenLibraryStream(0, fmemopen(library.data(), library.size(), "rb"), "ZVE.RES");
  g_zve_cfg_source = ZveCfgSource::kLibrary;
}
