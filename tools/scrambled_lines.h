// Writer of scrambled lines (the scenario description files): each line is a length byte n,
// n - 4 scrambled bytes and the int32 checksum. The text is NUL-padded to whole 8-byte
// blocks, so no block of it shares bytes with the checksum and it reads back exactly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest text a scrambled line can carry (248 padded bytes + 4 checksum bytes <= 255).
constexpr size_t kScrambledTextMax = 248;

// Appends one line; false (nothing appended) for a text that is too long or holds a NUL.
bool append_scrambled_line(std::vector<uint8_t>* out, std::string_view text);

// A whole file of lines; false with the failing line's number in *error.
bool write_scrambled_lines(const std::vector<std::string>& lines, std::vector<uint8_t>* out,
                           std::string* error);
