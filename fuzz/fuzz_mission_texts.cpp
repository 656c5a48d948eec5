// Fuzz target for the mission texts file: the first byte picks the language (0-4), the rest
// is the file. Any input is taken or refused whole, never read outside its bounds and never
// leaking; every entry of a table taken reads back, no longer than the file (entries may share
// a text).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ai/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  constexpr int kLanguages = 5;
  if (mission_texts_parse(data + 1, size - 1, data[0] % kLanguages)) {
    for (int i = 0; i <= mission_text_count(); ++i)
      if (std::strlen(mission_text(i)) >= size) __builtin_trap();
  }
  mission_texts_free();
  return 0;
}
