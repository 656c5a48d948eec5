// The text of a fixed-width character field of a record or table row: up to its first NUL, or
// the whole field when it is filled to the brim and has no terminator.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

inline std::string fixed_field_text(const char* field, size_t size) {
  return field ? std::string(field, strnlen(field, size)) : std::string();
}
