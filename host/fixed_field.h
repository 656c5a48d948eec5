// The text of a fixed-width character field of a record or table row: up to its first NUL, or
// the whole field when it is filled to the brim and has no terminator.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

inline std::string fixed_field_text(const char* field, size_t size) {
  return field ? std::string(field, strnlen(field, size)) : std::string();
}

// Whether the characters from begin to end hold a control character (below a blank, or DEL):
// then they are no text a screen can show.
inline bool holds_control_character(const char* begin, const char* end) {
  return std::any_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}
