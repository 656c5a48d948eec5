// Whether what a screen shows keeps to the builder's table of the screens' texts
// (tools/screen_texts.h): every pixel in an entry only text takes (247-254, which no picture
// uses) lies in the box of a row for the screen's picture that lists its colour.
#pragma once
#include <algorithm>
#include <string>

#include "i32/fgemu.h"
#include "tools/screen_texts.h"

// The first such pixel outside the rows for the picture (a row's picture or overlay), as
// "colour C at (x, y)", or "" when every one lies in its rows.
inline std::string text_outside_rows(const std::string& picture) {
  auto names = [&picture](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), picture) != list.end();
  };
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int colour = fg_getpixel(x, y);
      if (colour < 247 || colour > 254) continue;
      bool listed = false;
      for (const ScreenTextRow& row : screen_text_rows()) {
        const TextBox& b = row.box;
        listed = (names(row.pictures) || names(row.overlays)) &&
                 std::find(row.colours.begin(), row.colours.end(), colour) != row.colours.end() && x >= b.x0 &&
                 x <= b.x1 && y >= b.y0 && y <= b.y1;
        if (listed) break;
      }
      if (!listed) return "colour " + std::to_string(colour) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return "";
}
