// Fuzz target for the start-up loaders of the class table and the region graph: any input
// is either loaded or refused through the data-error exit, never read outside its bounds.
// The first byte picks the loader; the rest is the record image.
#include <cstddef>
#include <cstdint>

#include "world/objects.h"

namespace {

struct Refused {};
[[noreturn]] void refuse(const char*, const char*) { throw Refused{}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  objects_set_data_error(refuse);
  try {
    if (data[0] & 1)
      connect_parse("connect.dat", data + 1, size - 1);
    else
      objects_parse("objects.dat", data + 1, size - 1);
  } catch (const Refused&) {
  }
  objects_free();
  connect_free();
  return 0;
}
