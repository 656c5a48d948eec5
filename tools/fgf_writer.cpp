/*
 * Parses the text source of a font and packs it into an FgfFont. fgf_from_file loads the text and
 * puts the path before any message; fgf_from_text does the work in two passes. The first walks the
 * lines, keeping the glyph whose art is being read in current, and collects the rows of '.' and
 * '#' per character. The second sizes one common block from the widest glyph and sets the bits.
 * The font is written only after the whole source has passed, so a bad source leaves it as it was.
 */
#include "fgf_writer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The whole text must be a number: "12x" is refused although 12 has by then been stored in out,
// and an empty text fails too.
bool parse_int(std::string_view s, int* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

struct Glyph {
  bool defined = false;
  int width = 0;
  std::vector<std::string> rows;
};

}  // namespace

bool fgf_from_text(std::string_view text, FgfFont* out, std::string* error) {
  int height = 0;
  std::vector<Glyph> glyphs(kFontGlyphs);
  Glyph* current = nullptr;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(line_no) + ": " + what;
    return false;
  };

  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;

    // Art is recognised before comments are cut, because '#' is ink here; cutting first would
    // shorten the row.
    if (!line.empty() && line.front() == '|') {
      if (!current) return fail("art row outside a glyph");
      if (line.size() < 2 || line.back() != '|') return fail("art row must end with '|'");
      std::string_view art = line.substr(1, line.size() - 2);
      if (art.find_first_not_of(".#") != std::string_view::npos)
        return fail("art rows hold only '.' and '#'");
      if (int(current->rows.size()) >= height) return fail("more art rows than the height");
      if (!current->rows.empty() && int(art.size()) != current->width)
        return fail("art rows of one glyph differ in width");
      if (art.size() > size_t(8 * kFontMaxBlockWidth)) return fail("glyph wider than 32 pixels");
      current->width = int(art.size());
      current->rows.emplace_back(art);
      continue;
    }
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // A keyword line ends the glyph before it, so a shortage of rows shows up only here, or after
    // the loop for the last glyph.
    if (current && int(current->rows.size()) != height) return fail("glyph needs height rows");
    current = nullptr;

    std::istringstream words{std::string(line)};
    std::string key, value;
    words >> key >> value;
    int n = 0;
    if (!parse_int(value, &n)) return fail("expected a number after '" + key + "'");
    if (key == "height") {
      if (height != 0) return fail("height given twice");
      if (n < 1 || n > kFontMaxHeight) return fail("height must be 1-64");
      height = n;
    } else if (key == "glyph") {
      if (height == 0) return fail("height must come first");
      if (n < kFontFirstCode || n >= kFontFirstCode + kFontGlyphs)
        return fail("character code must be 32-127");
      current = &glyphs[n - kFontFirstCode];
      if (current->defined) return fail("character defined twice");
      current->defined = true;
    } else {
      return fail("unknown keyword '" + key + "'");
    }
  }
  if (current && int(current->rows.size()) != height) return fail("glyph needs height rows");
  if (height == 0) return fail("no height");

  int block_width = 1;
  // Pixels round up to whole bytes: a width of 9 gives (9 + 7) / 8 = 2.
  for (const Glyph& g : glyphs) block_width = std::max(block_width, (g.width + 7) / 8);
  FgfFont& font = *out;
  font.block_width = uint8_t(block_width);
  font.height = uint8_t(height);
  const size_t block_bytes = size_t(block_width) * height;
  font.glyphs.assign(block_bytes * kFontGlyphs, 0);
  for (int c = 0; c < kFontGlyphs; ++c) {
    const Glyph& g = glyphs[c];
    font.widths[c] = uint8_t(g.width);
    int first = 0;
    while (first < int(g.rows.size()) && g.rows[first].find('#') == std::string::npos) ++first;
    if (first == int(g.rows.size())) first = 0;  // blank: nothing to place
    // The offset counts up from the bottom edge: with height 10 and the first ink in row 3 it is
    // 7. A blank or undefined character gets the full height.
    font.offsets[c] = uint8_t(height - first);
    uint8_t* block = font.glyphs.data() + c * block_bytes;
    // Rows are packed by the glyph's own width, not block_width, and the rest of the block stays
    // zero. Pixel 10 of a row lands in byte 1 as 0x80 >> 2 = 0x20, so the leftmost pixel is the
    // highest bit.
    const int row_bytes = (g.width + 7) / 8;
    for (int r = first; r < int(g.rows.size()); ++r)
      for (int i = 0; i < g.width; ++i)
        if (g.rows[r][i] == '#') block[(r - first) * row_bytes + i / 8] |= uint8_t(0x80 >> (i & 7));
  }
  return true;
}

bool fgf_from_file(const std::string& path, FgfFont* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!fgf_from_text(text.str(), out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}
