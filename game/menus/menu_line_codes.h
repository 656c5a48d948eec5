// The codes of a menu's lines in the order they were built, for menus whose lines depend on the
// state: a pick's item number gives the code of its line.
#pragma once
#include <string>

template <int N>
struct MenuLineCodes {
  int codes[N] = {};
  int built = 0;
  void Clear() { built = 0; }
  // Appends the line with its code; lines past N are left out.
  void Add(std::string& text, const std::string& line, int code) {
    if (built == N) return;
    text += line;
    codes[built++] = code;
  }
  // The code of item (1 first), 0 for an item no line was built for.
  int Code(int item) const { return item >= 1 && item <= built ? codes[item - 1] : 0; }
};
