// Readable data tables of the data builder: tab-separated text with a header line of
// column names, "#" comment lines, "@key<TAB>value" settings and "[name]" lines that start
// a new section (each with its own header). The encoders turn such tables into the exact
// byte images the game loads.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TsvTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // source line of each row, for messages

  // Column index by name, or -1.
  int column(std::string_view name) const;
};

struct TsvDocument {
  std::map<std::string, TsvTable> sections;  // "" holds the lines before any "[name]"
  std::map<std::string, std::string> settings;
};

// Parses the text; false with a message (naming the line) on a malformed table.
bool tsv_parse(std::string_view text, TsvDocument* out, std::string* error);

// Reads the whole file; false when it cannot be read.
bool tsv_read_file(const std::string& path, std::string* text);

// Row access with checked conversions; each failure sets the error (naming line and
// column) and returns false.
class TsvRow {
 public:
  TsvRow(const TsvTable& table, size_t row, std::string* error) : table_(table), row_(row), error_(error) {}
  bool text(std::string_view column, std::string* out) const;  // "-" reads as empty
  bool number(std::string_view column, int64_t min, int64_t max, int64_t* out) const;
  int line() const { return table_.lines[row_]; }
  bool has(std::string_view column) const { return table_.column(column) >= 0; }
  bool fail(const std::string& message) const;

 private:
  const TsvTable& table_;
  size_t row_;
  std::string* error_;
};

// Parses an integer (decimal, or hex with 0x, optional sign); false when it is not one or
// lies outside min..max.
bool tsv_number(std::string_view text, int64_t min, int64_t max, int64_t* out);

// Splits on a separator character, trimming blanks; an empty or "-" text gives no items.
std::vector<std::string> tsv_split(std::string_view text, char separator);

// Little-endian output for the byte images.
struct LeBytes {
  std::vector<uint8_t> bytes;
  void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(v); u16(v >> 16); }
  // An i16 length, the text and its NUL.
  void str16(std::string_view s) {
    u16(static_cast<uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    u8(0);
  }
};
