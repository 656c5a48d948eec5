// Language file parser: any bytes as a language file, then lookups of its tokens.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> text(data, data + size);
  language_clear();
  if (!text.empty()) {
    FILE* f = fmemopen(text.data(), text.size(), "rb");
    language_load_stream(f);
    std::fclose(f);
    // Loading the same file over itself merges the texts.
    f = fmemopen(text.data(), text.size(), "rb");
    language_load_stream(f);
    std::fclose(f);
  }
  // Every prefix up to a blank or line break of the input as a token.
  std::string token;
  for (uint8_t c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == 0) {
      // Reading the whole text shows a text that is not terminated.
      if (std::strlen(translate(token.c_str())) == SIZE_MAX) __builtin_trap();
      token.clear();
    } else {
      token += char(c);
    }
  }
  return 0;
}
