// Fuzz target for the 3D library's two PCX loaders: the input is a picture, loaded from a disk
// file and as a library record, each twice into the same image record (with the palette, then
// into the buffer the first load left). Every picture loads or is refused, never read or
// decoded outside its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i32/console.h"
#include "i32/mfs.h"
#include "k3d/k3dobject.h"
#include "k3d/k3dmfs.h"
#include "k3d/k3dpcx.h"
#include "tools/library_writer.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*) { throw Refused{}; }

// The disk loader's file, in a temporary folder of this process's own, removed at the exit.
std::filesystem::path g_folder;

void remove_folder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

const std::string& picture_path() {
  static const std::string path = [] {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "fuzz_k3d_pcx_XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    std::atexit(remove_folder);
    return (g_folder / "PICTURE.PCX").string();
  }();
  return path;
}

// Reads every pixel the record claims: a size past the buffer shows here.
void touch(const v_Pcx& p) {
  unsigned sum = 0;
  for (size_t i = 0; p.image && i < p.image_size; ++i) sum += p.image[i];
  for (uint8_t c : p.palette) sum += c;
  if (sum == 0xFFFFFFFFu) __builtin_trap();
}

void load_twice(int (*loader)(const char*, v_Pcx*, int), const char* name) {
  v_Pcx pcx{};
  try {
    loader(name, &pcx, 1);
    touch(pcx);
    loader(name, &pcx, 0);
    touch(pcx);
  } catch (const Refused&) {
  }
  v_PcxFree(&pcx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(picture_path().c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  i_SetFatalExit(refuse);
  load_twice(k3dLoadPcxFile, picture_path().c_str());

  std::string error;
  std::vector<uint8_t> image =
      library_image({{"PICTURE.PCX", std::vector<uint8_t>(data, data + size)}},
                    LibraryFormat::kNew, &error);
  if (image.empty()) return 0;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  k3dSetMfsHandles(MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "fuzz.res"),
                   0);
  load_twice(k3dLoadPcxResource, "C:\\TEXTURES\\PICTURE.PCX");
  k3dResetGlobals();
  MfsCloseAll();
  return 0;
}
