// Readable data tables: parsing and checked cell access.
#include "tsv_table.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Tabs are deliberately left alone: stripping them from a whole line would lose its empty first or
// last cells. Carriage returns go because tsv_read_file reads in binary mode.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line with n tabs gives n + 1 cells, empty ones included.
std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    cells.emplace_back(trim(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return cells;
}

}  // namespace

int TsvTable::column(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return static_cast<int>(i);
  return -1;
}

bool tsv_parse(std::string_view text, TsvDocument* out, std::string* error) {
  *out = TsvDocument{};
  // This pointer stays valid while sections are added, because std::map does not move its
  // elements.
  TsvTable* table = &out->sections[""];
  int line_no = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    // A repeated [name] goes on filling the same table under its first header, and [] returns to
    // the unnamed one.
    if (line.front() == '[' && line.back() == ']') {
      table = &out->sections[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    std::vector<std::string> cells = split_tabs(line);
    if (line.front() == '@') {
      if (cells.size() != 2) {
        *error = "line " + std::to_string(line_no) + ": a setting is @name<TAB>value";
        return false;
      }
      // Settings belong to the whole document, not to the current section; a repeated key keeps
      // its last value.
      out->settings[cells[0].substr(1)] = cells[1];
      continue;
    }
    if (table->columns.empty()) {
      table->columns = std::move(cells);
      continue;
    }
    // TsvRow::text indexes a row by its header column without a bounds check, so each row must
    // have the header's width.
    if (cells.size() != table->columns.size()) {
      *error = "line " + std::to_string(line_no) + ": " + std::to_string(cells.size()) + " cells, the header has " +
               std::to_string(table->columns.size());
      return false;
    }
    // rows and lines grow together, so one index serves both.
    table->rows.push_back(std::move(cells));
    table->lines.push_back(line_no);
  }
  return true;
}

bool tsv_read_file(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

bool tsv_number(std::string_view text, int64_t min, int64_t max, int64_t* out) {
  std::string s(text);
  if (s.empty()) return false;
  // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base: 0x1F reads as 31 and 010 as 8. The end pointer then
  // exposes trailing characters, as in 12x.
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

std::vector<std::string> tsv_split(std::string_view text, char separator) {
  std::vector<std::string> items;
  text = trim(text);
  if (text.empty() || text == "-") return items;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    // Empty items between separators are kept: "a,,b" split on a comma gives three.
    items.emplace_back(trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return items;
}

// The result is false in every case, so that callers can report and return in one statement.
bool TsvRow::fail(const std::string& message) const {
  *error_ = "line " + std::to_string(line()) + ": " + message;
  return false;
}

bool TsvRow::text(std::string_view column, std::string* out) const {
  int c = table_.column(column);
  if (c < 0) return fail("no column " + std::string(column));
  const std::string& cell = table_.rows[row_][static_cast<size_t>(c)];
  *out = cell == "-" ? std::string() : cell;
  return true;
}

bool TsvRow::number(std::string_view column, int64_t min, int64_t max, int64_t* out) const {
  std::string cell;
  if (!text(column, &cell)) return false;
  // An empty or "-" cell means 0, but only where 0 is allowed: it passes for 0..10 and fails for
  // 1..10.
  if (cell.empty()) {
    if (min > 0 || max < 0) return fail(std::string(column) + " is empty");
    *out = 0;
    return true;
  }
  if (!tsv_number(cell, min, max, out))
    return fail(std::string(column) + " '" + cell + "' is not a number in " + std::to_string(min) + ".." +
                std::to_string(max));
  return true;
}
