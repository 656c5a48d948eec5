// Fuzz target for the screens' animation files: the input is a whole file, opened from memory
// and, when it opens, every frame decoded into a buffer of exactly the frame's size, and the first
// again after the last. Any file is played or refused, never read or written outside its bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screens/anim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimFile* anim = anim_open_memory(data, size, "fuzz.smk");
  if (!anim) return 0;
  std::vector<uint8_t> frame(size_t(anim->width) * size_t(anim->height));
  anim_to_buffer(anim, frame.data());
  for (int f = 0; f <= anim->frame_count; ++f) {
    anim_do_frame(anim);
    anim_next_frame(anim);
  }
  volatile uint8_t sink = frame.back();
  (void)sink;
  anim_close(anim);
  return 0;
}
