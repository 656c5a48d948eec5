/*
 * Turns tab-separated tables into the binary images of the game's database records.
 * idx_build_records walks kIdxRecordNames, loads the .tsv of the same stem and hands its text to
 * idx_encode_table, which parses it into an IdxTable and picks an encoder by record name. The
 * encoders read fields by column name through RowView, which checks ranges, lengths and letters,
 * and append the records to a ByteWriter. A broken rule throws TableError, which idx_encode_table
 * turns into false and a message. Outputs are replaced only once all the work behind them has
 * succeeded.
 */
#include "idx_data.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "ship/databases.h"

// The order here is the order of the images that idx_build_records returns. A name added here also
// needs a branch in idx_encode_table and a .tsv with the same stem.
const char* const kIdxRecordNames[8] = {"systems.idx", "power.idx",  "items.idx",
                                        "weapons.idx", "planet.idx", "star.idx",
                                        "navdata.idx", "message.idx"};

namespace {

// A readable table: '#' lines and empty lines are comments, the first other line names the
// columns, every further line is one record with tab-separated fields.
struct IdxTable {
  std::string file;
  std::vector<std::string> columns;
  struct Row {
    // Line in the source text, counted from 1 with comments and empty lines included, so that
    // messages point at the right place.
    int line;
    std::vector<std::string> fields;
  };
  std::vector<Row> rows;
};

// Thrown only inside this file and caught by idx_encode_table.
struct TableError {
  std::string text;
};

// Being noreturn lets functions such as RowView::text end in this call without returning a value.
[[noreturn]] void fail(const IdxTable& t, int line, const std::string& why) {
  throw TableError{t.file + ":" + std::to_string(line) + ": " + why};
}

// Empty fields are kept, so the result has one entry more than the line has tabs: "a", tab, tab,
// "b" gives "a", "" and "b", and a trailing tab adds an empty last field. The column count check
// in parse_table_text depends on this.
std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.emplace_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

IdxTable parse_table_text(std::string file, std::string_view text) {
  IdxTable t;
  t.file = std::move(file);
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
    // Without a further newline the position moves past the end, which stops the loop after the
    // last line. Empty text still makes one pass and then fails for want of a header.
    pos = nl == text.npos ? text.size() + 1 : nl + 1;
    ++line_no;
    // The files are read in binary mode, so a CRLF ending leaves a '\r' that would otherwise
    // become part of the last field or column name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields = split_tabs(line);
    if (t.columns.empty()) {
      t.columns = std::move(fields);
      continue;
    }
    // RowView::text uses a column's index in the header as the index into the fields, so a row of
    // another length must not get through.
    if (fields.size() != t.columns.size())
      fail(t, line_no, std::to_string(fields.size()) + " fields, the header names " +
                           std::to_string(t.columns.size()));
    t.rows.push_back({line_no, std::move(fields)});
  }
  if (t.columns.empty()) fail(t, line_no, "no header line");
  return t;
}

// Typed access to one row. It keeps references to the table and the row, so both must outlive it;
// the encoders use it only while they work on that row.
class RowView {
 public:
  RowView(const IdxTable& t, const IdxTable::Row& r) : t_(t), r_(r) {}
  int line() const { return r_.line; }

  // Finds the column by its header name, so the columns may stand in any order and extra ones are
  // ignored. If a name occurs twice, the first column wins. A missing column is noticed only when
  // a row is read.
  const std::string& text(const char* column) const {
    for (size_t i = 0; i < t_.columns.size(); ++i)
      if (t_.columns[i] == column) return r_.fields[i];
    fail(t_, r_.line, std::string("no column \"") + column + "\"");
  }

  // Both bounds are inclusive. Callers choose them to fit the target field, which is what makes
  // their narrowing casts lossless.
  long long number(const char* column, long long lo, long long hi) const {
    const std::string& s = text(column);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole field must be digits with an optional minus: "+5", " 5" and "5 " are refused. A
    // value too big for long long also ends up here and is reported as not a number.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
      fail(t_, r_.line, std::string(column) + ": \"" + s + "\" is not a number");
    if (v < lo || v > hi)
      fail(t_, r_.line, std::string(column) + ": " + s + " outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
    return v;
  }

  // A text into a fixed field, NUL-terminated and zero-filled.
  template <size_t N>
  void copy(const char* column, char (&field)[N]) const {
    const std::string& s = text(column);
    // One byte is kept for the NUL, so a char[10] field takes at most 9 bytes of text. The length
    // counts bytes, so a multi-byte character uses up several.
    if (s.size() >= N)
      fail(t_, r_.line, std::string(column) + ": \"" + s + "\" longer than " +
                            std::to_string(N - 1) + " characters");
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), s.size());
  }

  // A single letter from the allowed set.
  char letter(const char* column, const char* allowed) const {
    const std::string& s = text(column);
    // Without the size test an empty field would pass, because s[0] would be '\0' and strchr finds
    // the terminator of allowed.
    if (s.size() != 1 || !std::strchr(allowed, s[0]))
      fail(t_, r_.line, std::string(column) + ": \"" + s + "\" is not one of " + allowed);
    return s[0];
  }

  [[noreturn]] void error(const std::string& why) const { fail(t_, r_.line, why); }

 private:
  const IdxTable& t_;
  const IdxTable::Row& r_;
};

void expect_rows(const IdxTable& t, size_t rows) {
  if (t.rows.size() != rows)
    fail(t, t.rows.empty() ? 1 : t.rows.back().line,
         std::to_string(t.rows.size()) + " rows, the database has " + std::to_string(rows));
  // A "row" or "code" first column must count from 0 so each line sits at its index.
  const std::string& first = t.columns[0];
  // With any other first column only the count is checked, not the order.
  if (first != "row" && first != "code") return;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    RowView r(t, t.rows[i]);
    if (r.number(first.c_str(), 0, 65535) != static_cast<long long>(i))
      r.error(first + " " + r.text(first.c_str()) + " out of order, expected " + std::to_string(i));
  }
}

// Shared path of the tables with fixed-size records: fill copies a row into a T, write appends its
// image to the buffer. The row count is checked after the loop, so a bad field is reported before
// a wrong count.
template <class T, class Fill, class Write>
void encode_fixed(const IdxTable& t, int rows, int record_size, std::vector<uint8_t>* out,
                  Fill fill, Write write) {
  ByteWriter w;
  for (const IdxTable::Row& row : t.rows) {
    // A fresh record for each row keeps values from leaking into the next one; encode_systems
    // needs this because it appends at part_count.
    T record{};
    fill(RowView(t, row), record);
    size_t before = w.pos();
    write(w, record);
    // Compares only what this row added. A write function out of step with its size constant would
    // shift the records that follow.
    if (w.pos() - before != static_cast<size_t>(record_size))
      RowView(t, row).error("record image has the wrong size");
  }
  expect_rows(t, static_cast<size_t>(rows));
  *out = w.data();
}

void encode_systems(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<SystemInfo>(t, kSystemRows, kSystemInfoSize, out,
                           [](const RowView& r, SystemInfo& s) {
                             r.copy("name", s.name);
                             s.repair_time = static_cast<uint16_t>(r.number("repair_time", 0, 65535));
                             // Item codes separated by spaces; an empty field gives a system
                             // without parts.
                             std::istringstream parts(r.text("parts"));
                             std::string code;
                             while (parts >> code) {
                               // Tested before the code is stored, so the index below stays inside
                               // parts.
                               if (s.part_count == kSystemPartsMax) r.error("more than 20 parts");
                               long long v = 0;
                               auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), v);
                               if (ec != std::errc() || end != code.data() + code.size() || v < 0 || v > 9999)
                                 r.error("parts: bad item code \"" + code + "\"");
                               s.parts[s.part_count++] = static_cast<uint16_t>(v);
                             }
                           },
                           write_system_info);
}

void encode_power(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<PowerInfo>(t, kPowerConsumers, kPowerInfoSize, out,
                          [](const RowView& r, PowerInfo& p) {
                            r.copy("name", p.name);
                            p.maximum = static_cast<uint16_t>(r.number("maximum", 0, 65535));
                            // The maximum must be read first, since it is the upper bound here:
                            // with a maximum of 40, a minimum of 41 is refused.
                            p.minimum = static_cast<uint16_t>(r.number("minimum", 0, p.maximum));
                          },
                          write_power_info);
}

void encode_items(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<ItemInfo>(t, kItemRows, kItemInfoSize, out,
                         [](const RowView& r, ItemInfo& i) {
                           r.copy("name", i.name);
                           // The upper bound is the largest int32_t, so the cast keeps the value.
                           i.base_price = static_cast<int32_t>(r.number("price", 0, 2147483647));
                           i.storage_location =
                               static_cast<uint8_t>(r.number("storage", 0, kStorageLocationMax));
                           r.copy("tech", i.technology);
                           r.copy("system", i.system_text);
                           i.weight = static_cast<uint16_t>(r.number("weight", 0, 65535));
                           i.restock = static_cast<uint16_t>(r.number("restock", 0, 65535));
                           i.stock_base = static_cast<uint16_t>(r.number("stock", 0, 65535));
                         },
                         write_item_info);
}

void encode_weapons(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<WeaponInfo>(t, kWeaponRows, kWeaponInfoSize, out,
                           [](const RowView& r, WeaponInfo& w) {
                             r.copy("name", w.name);
                             // The bounds here and below are the non-negative half of int16_t.
                             w.min_range = static_cast<int16_t>(r.number("min_range", 0, 32767));
                             w.max_range = static_cast<int16_t>(r.number("max_range", 0, 32767));
                             r.copy("guidance", w.guidance);
                             r.copy("blast", w.energy_blast);
                             w.picture_column = static_cast<int16_t>(r.number("pic_col", 0, 32767));
                             w.picture_row = static_cast<int16_t>(r.number("pic_row", 0, 32767));
                           },
                           write_weapon_info);
}

void encode_planets(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<PlanetInfo>(t, kLocations, kPlanetInfoSize, out,
                           [](const RowView& r, PlanetInfo& p) {
                             r.copy("name", p.name);
                             r.copy("system", p.system_name);
                             p.type = r.letter("type", "BGMW");
                             p.weather = r.letter("weather", "CMV");
                             p.temperature = r.letter("temperature", "CHT");
                             p.satellites = static_cast<uint8_t>(r.number("satellites", 0, 255));
                             p.lifeforms = static_cast<uint8_t>(r.number("lifeforms", 0, 100));
                             p.minerals = static_cast<uint8_t>(r.number("minerals", 0, 100));
                             r.copy("starstation", p.starstation);
                             r.copy("starbase", p.starbase);
                             p.tech_level = static_cast<uint8_t>(r.number("tech_level", 0, 255));
                             r.copy("class_level", p.class_level);
                             p.inflation_factor = static_cast<uint8_t>(r.number("inflation", 0, 255));
                             p.legality = static_cast<uint8_t>(r.number("legality", 0, 1));
                             // Chart positions must lie in a 640 by 480 area, counted from 0; 640
                             // and 480 themselves are refused.
                             p.chart_x = static_cast<int16_t>(r.number("chart_x", 0, 639));
                             p.chart_y = static_cast<int16_t>(r.number("chart_y", 0, 479));
                           },
                           write_planet_info);
}

void encode_stars(const IdxTable& t, std::vector<uint8_t>* out) {
  encode_fixed<StarInfo>(t, kStarRows, kStarInfoSize, out,
                         [](const RowView& r, StarInfo& s) {
                           r.copy("name", s.name);
                           r.copy("species", s.species);
                           r.copy("alliance", s.alliance);
                           r.copy("location", s.location);
                           s.planets = static_cast<uint8_t>(r.number("planets", 0, 255));
                           s.starstations = static_cast<uint8_t>(r.number("starstations", 0, 255));
                           s.starbases = static_cast<uint8_t>(r.number("starbases", 0, 255));
                           r.copy("chart_name", s.chart_name);
                           s.chart_x = static_cast<int16_t>(r.number("chart_x", 0, 639));
                           s.chart_y = static_cast<int16_t>(r.number("chart_y", 0, 479));
                         },
                         write_star_info);
}

// For texts handed on through c_str(): a NUL inside one would end it early and silently drop the
// rest.
void check_text(const RowView& r, const char* column) {
  if (r.text(column).find('\0') != std::string::npos) r.error(std::string(column) + " holds a NUL");
}

// Unlike the other tables this one has no fixed row count and no order check, so any number of
// rows is accepted, even none.
void encode_navdata(const IdxTable& t, std::vector<uint8_t>* out) {
  ByteWriter w;
  for (const IdxTable::Row& row : t.rows) {
    RowView r(t, row);
    check_text(r, "name");
    uint16_t id = static_cast<uint16_t>(r.number("id", 0, 65535));
    write_navdata_entry(w, r.text("name").c_str(), id);
  }
  *out = w.data();
}

void encode_messages(const IdxTable& t, std::vector<uint8_t>* out) {
  ByteWriter w;
  for (const IdxTable::Row& row : t.rows) {
    RowView r(t, row);
    check_text(r, "voice");
    check_text(r, "text");
    // The texts are formats of their own or arguments of one: at most one "%s", nothing else.
    const std::string& text = r.text("text");
    int fields = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // A '%' must be followed directly by 's'. "50% off", "%d", "%%" and a '%' at the very end
      // are all refused; "Hello %s" passes with fields at 1.
      if (text[i] != '%') continue;
      if (i + 1 < text.size() && text[i + 1] == 's') {
        ++fields;
        // Steps over the 's' as well, so the scan resumes behind the pair.
        ++i;
      } else {
        r.error("text: a '%' that is not \"%s\"");
      }
    }
    if (fields > 1) r.error("text: more than one \"%s\"");
    write_message_entry(w, r.text("voice").c_str(), text.c_str());
  }
  expect_rows(t, kMessageRows);
  *out = w.data();
}

}  // namespace

// The record name selects the encoder, and its stem names the table in messages: "items.idx"
// reports as "items.tsv". The text is parsed before the name is looked up, so a malformed table is
// reported ahead of an unknown name.
bool idx_encode_table(std::string_view record_name, std::string_view table_text,
                      std::vector<uint8_t>* out, std::string* error) {
  std::string name(record_name);
  std::string file = name.substr(0, name.find('.')) + ".tsv";
  // Encoding goes into a local image, so a failure leaves the caller's vector untouched.
  std::vector<uint8_t> image;
  try {
    IdxTable t = parse_table_text(file, table_text);
    if (name == "systems.idx") encode_systems(t, &image);
    else if (name == "power.idx") encode_power(t, &image);
    else if (name == "items.idx") encode_items(t, &image);
    else if (name == "weapons.idx") encode_weapons(t, &image);
    else if (name == "planet.idx") encode_planets(t, &image);
    else if (name == "star.idx") encode_stars(t, &image);
    else if (name == "navdata.idx") encode_navdata(t, &image);
    else if (name == "message.idx") encode_messages(t, &image);
    else throw TableError{"no database named " + name};
  } catch (const TableError& e) {
    // The error pointer may be null; the caller then learns only that it failed.
    if (error) *error = e.text;
    return false;
  }
  *out = std::move(image);
  return true;
}

// Stops at the first table that cannot be read or encoded and returns false with that table's
// message. The images gathered until then are dropped, so the caller gets the full set or keeps
// what out held.
bool idx_build_records(const std::string& idx_dir, std::vector<IdxRecordImage>* out,
                       std::string* error) {
  std::vector<IdxRecordImage> images;
  for (const char* name : kIdxRecordNames) {
    std::string base(name);
    std::string path = idx_dir + "/" + base.substr(0, base.find('.')) + ".tsv";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read " + path;
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    IdxRecordImage image{name, {}};
    if (!idx_encode_table(name, text.str(), &image.bytes, error)) return false;
    images.push_back(std::move(image));
  }
  *out = std::move(images);
  return true;
}
