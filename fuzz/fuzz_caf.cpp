// Fuzz target for the animation frame reader: the input is the record "iod00.CAF" of library 2,
// read through caf_read into the frame buffer, into a small buffer of the caller's (opaque and
// transparent) and through animate_frame_load, which sizes the frame bitmap. Any record is
// decoded or refused, never written or read outside its bounds. The frame buffer is made once,
// as the game makes it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "render/animate.h"
#include "tools/library_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::vector<uint8_t> image =
      library_image({{"iod00.CAF", std::vector<uint8_t>(data, data + size)}}, LibraryFormat::kNew, &error);
  if (image.empty()) return 0;
  MfsCloseAll();
  MfsSetLimits(256, 0);
  for (int id = 1; id <= kAnimLibrary; ++id)
    if (MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "fuzz.res") != id) return 0;
  animate_init();
  MfsSlot* slot = MfsFindEntry(kAnimLibrary, "iod00.CAF");
  int w = 0, h = 0;
  if (caf_read(nullptr, kAnimLibrary, slot, &w, &h, 0)) {
    volatile uint8_t sink = g_anim_pixels[size_t(w) * size_t(h) - 1];
    (void)sink;
  }
  std::vector<uint8_t> small(64 * 64, 0x55);
  caf_read(small.data(), kAnimLibrary, slot, &w, &h, 1, small.size());
  caf_read(small.data(), kAnimLibrary, slot, &w, &h, 0, small.size());
  if (animate_frame_load(&g_anim_table[0], 0)) {
    volatile uint8_t sink = g_anim_frame.rows[g_anim_frame.height - 1][g_anim_frame.width - 1];
    (void)sink;
  }
  MfsCloseAll();
  return 0;
}
