// Fuzz target for the commander's record files: the input is the plain record image (its first
// 24,324 bytes, scrambled here with a good checksum so that the field checks are reached)
// followed by the crew-list file. Both are written as slot 0's pair and loaded into a new
// record; a pair that loads is written again. Any input loads or is refused, never read
// outside its bounds and never leaking.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "ship/databases.h"
#include "ship/inifile.h"
#include "ship/playership.h"

namespace fs = std::filesystem;

namespace {

fs::path g_save;

void put(const fs::path& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every refusal is reported on the standard error stream: -close_fd_mask=2 quiets them.
  std::freopen("/dev/null", "w", stdout);
  MfsSetLimits(256, 0);
  if (MfsOpenLibrary(0, VORK_DATA_DIR "/DH3LIB1A.RES") != 1) __builtin_trap();
  g_idx_library = 1;
  char pattern[] = "/tmp/vork_fuzz_player_XXXXXX";
  if (!mkdtemp(pattern)) __builtin_trap();
  g_home_dir = strdup(pattern);
  g_save = fs::path(pattern) / "SAVE";
  fs::create_directory(g_save);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t image_size = size < static_cast<size_t>(kPlayerImageSize) ? size : kPlayerImageSize;
  std::vector<uint8_t> image(data, data + image_size);
  auto record = std::make_unique<PlayerShip>();
  if (image.size() == static_cast<size_t>(kPlayerImageSize)) record->ScrambleImage(image.data(), 1);
  put(g_save / "PLAYER0.CMD", image.data(), image.size());
  put(g_save / "PLAYER0.CML", data + image_size, size - image_size);
  if (record->Load(0) == 0) {
    ByteWriter w;
    record->WriteCrewLists(w);
    record->WriteImage(w);
  }
  return 0;
}
