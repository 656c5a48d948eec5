// Fuzz target: the PCX decoder from memory, into its own buffer and into a caller's buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "i32/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  v_Pcx pcx{};
  if (v_PcxLoadFromMemory(data, size, &pcx)) {
    volatile uint8_t sink = pcx.image[pcx.image_size - 1];
    (void)sink;
  }
  v_PcxFree(&pcx);

  std::vector<uint8_t> buffer(4096);
  v_Pcx reuse{};
  reuse.image = buffer.data();
  reuse.image_size = buffer.size();
  v_PcxLoadFromMemory(data, size, &reuse);
  return 0;
}
