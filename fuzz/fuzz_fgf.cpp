// Fuzz target: defining an FGF font from any bytes and drawing and measuring text in it.
// Block widths above 4 and heights above 64 end the program by design, so they are not fed.
#include <cstddef>
#include <cstdint>

#include "i32/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 2 && (data[0] > kFontMaxBlockWidth || data[1] > kFontMaxHeight)) return 0;
  int handle = v_DefineFont(data, size);
  if (handle) {
    char text[97];
    for (int i = 0; i < 96; ++i) text[i] = char(32 + i);
    text[96] = 0;
    v_FontText(nullptr, text, 0, 0, 15);
    v_FontText(nullptr, "\x01\xFF Mixed", 0, 0, 0);
    int w = 0, h = 0;
    v_FontTextStringMetrics(text, &w, &h);
    v_ReleaseFont(handle);
  }
  return 0;
}
