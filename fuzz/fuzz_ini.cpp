// INI reader: any bytes as kestravo.ini, then the path builder over what it gave.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/datapath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> text(data, data + size);
  FILE* f = fmemopen(text.data(), text.size(), "rb");
  std::vector<std::string> paths = ini_cdrom_paths(f);
  std::fclose(f);
  for (const std::string& p : paths) {
    g_data_path = p;
    data_file_path(int(size % 10), p.c_str());
    data_file_path(1, "DEFAULT.PAL");
  }
  g_data_path.clear();
  return 0;
}
