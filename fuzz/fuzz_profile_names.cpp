// Fuzz target for the profile names file: any input reads as ten bounded names, which write
// back and read again to the same names.
#include <cstdint>
#include <cstring>

#include "ship/bundles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  const ProfileNames names = read_profile_names(r);
  ByteWriter w;
  write_profile_names(w, names);
  ByteReader again(w.data());
  const ProfileNames back = read_profile_names(again);
  for (int i = 0; i < kBundleSlots; ++i)
    if (std::strncmp(back.names[i], names.names[i], kBundleNameWritten) != 0) __builtin_trap();
  return 0;
}
