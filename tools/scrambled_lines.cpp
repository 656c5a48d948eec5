/*
 * Packs text lines into length-prefixed scrambled records: append_scrambled_line builds one, and
 * write_scrambled_lines applies it to a list, stopping at the first line refused.
 */
#include "scrambled_lines.h"

#include "ship/scrambler.h"

bool append_scrambled_line(std::vector<uint8_t>* out, std::string_view text) {
  if (text.size() > kScrambledTextMax || text.find('\0') != std::string_view::npos) return false;
  // 13 characters pad to 16, so n is 20 with the checksum; an empty text gives n = 4.
  size_t padded = (text.size() + 7) / 8 * 8;
  std::vector<uint8_t> line(padded + 4, 0);
  for (size_t i = 0; i < text.size(); ++i) line[i] = static_cast<uint8_t>(text[i]);
  int n = static_cast<int>(line.size());
  uint32_t sum = static_cast<uint32_t>(scramble_block(line.data(), n, 1, 0));
  // Low byte first on every host.
  for (int i = 0; i < 4; ++i) line[padded + i] = static_cast<uint8_t>(sum >> (8 * i));
  out->push_back(static_cast<uint8_t>(n));
  out->insert(out->end(), line.begin(), line.end());
  return true;
}

bool write_scrambled_lines(const std::vector<std::string>& lines, std::vector<uint8_t>* out,
                           std::string* error) {
  // Lines before a refused one stay in out.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!append_scrambled_line(out, lines[i])) {
      if (error)
        *error = "line " + std::to_string(i + 1) + ": longer than " +
                 std::to_string(kScrambledTextMax) + " characters or holds a NUL";
      return false;
    }
  }
  return true;
}
