// The text of a fixed-width character field of a record or table row: up to its first NUL, or
// the whole field when it is filled to the brim and has no terminator.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

inline std::string fixed_field_text(const char* field, size_t size) {
  return field ? std::string(field, strnlen(field, size)) : std::string();
}

// Whether the characters from begin to end hold a control character (below a blank, or DEL):
// then they are no text a screen can show.
inline bool holds_control_character(const char* begin, const char* end) {
  return std::any_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A text read from a file as a message quotes it: a byte that is no printable character (a
// control character, or any above the ASCII range, which a damaged field is full of) shows as
// its code, \xNN, so that a damaged name is never drawn as raw bytes.
inline std::string shown_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    }
  }
  return out;
}
