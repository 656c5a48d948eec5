// Fuzz target for the texture cache's PCX readers: after a selector byte, the input is a
// picture, loaded through texture_load as the record "T.PCX" of library 3 (selector bit 0
// clear) or as a loose file (set), in mode 2 (bit 1 set: its palette is read) or mode 0. Any
// picture loads or is refused, never read outside its bounds; what loads has every row.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "render/animate.h"
#include "render/bitmap.h"
#include "tools/library_writer.h"

namespace {

// Loose files are read from the working directory: a temporary folder of this process's own,
// made once and removed at the exit.
std::filesystem::path g_folder;

void remove_folder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

bool in_own_folder() {
  static const bool done = [] {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "fuzz_texture_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return false;
    g_folder = pattern;
    std::atexit(remove_folder);
    return chdir(pattern.c_str()) == 0;
  }();
  return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::vector<uint8_t> picture(data + 1, data + size);
  const int mode = (selector & 2) ? 2 : 0;
  std::string error;
  std::vector<uint8_t> image = library_image({{"T.PCX", picture}}, LibraryFormat::kNew, &error);
  if (image.empty()) return 0;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  // Library 3 holds the picture only when it is not to be read as a loose file.
  std::vector<uint8_t> empty = library_image({{"E.DAT", {0}}}, LibraryFormat::kNew, &error);
  for (int id = 1; id <= 3; ++id) {
    std::vector<uint8_t>& lib = (id == 3 && !(selector & 1)) ? image : empty;
    if (MfsOpenLibraryStream(0, fmemopen(lib.data(), lib.size(), "rb"), "fuzz.res") != id) return 0;
  }
  if (selector & 1) {
    if (!in_own_folder()) return 0;
    FILE* f = std::fopen("T.PCX", "wb");
    if (!f) return 0;
    std::fwrite(picture.data(), 1, picture.size(), f);
    std::fclose(f);
  }
  if (const Bitmap* b = texture_load("T.PCX", mode)) {
    volatile uint8_t sink = b->rows[b->height - 1][(b->flags & kBitmapTwoBytes ? 2 : 1) * b->width - 1];
    (void)sink;
  }
  animate_free_all();
  MfsCloseAll();
  return 0;
}
