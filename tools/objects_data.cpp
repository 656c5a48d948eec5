// Encoder of "objects.dat". Each class row becomes a 155-byte class record image (the
// unassigned bytes and the five table fields are 0), followed after all records by the
// per-class names, type flags and mount tables, and the two trailing class indices.
#include "objects_data.h"

#include <cstring>

#include "tsv_table.h"

namespace {

struct Mount {
  int32_t v[6];
};

struct ClassRow {
  uint8_t image[kObjectsClassRecordBytes] = {};
  std::string model, name;
  uint16_t type_flags = 0;
  std::vector<Mount> mounts[5];  // pods, guns, tubes, bays, turrets: the file's order
};

// Mount table columns in file order, with the offset of each count in the record.
struct MountColumn {
  const char* column;
  int count_offset;
};
constexpr MountColumn kMountColumns[5] = {
    {"pods", 149}, {"guns", 131}, {"tubes", 137}, {"bays", 143}, {"turrets", 125}};

void put16(uint8_t* image, int offset, int64_t v) {
  image[offset] = static_cast<uint8_t>(v);
  image[offset + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* image, int offset, int64_t v) {
  put16(image, offset, v);
  put16(image, offset + 2, v >> 16);
}

int get16(const uint8_t* image, int offset) { return image[offset] | image[offset + 1] << 8; }
int32_t get32(const uint8_t* image, int offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(get16(image, offset)) |
                              static_cast<uint32_t>(get16(image, offset + 2)) << 16);
}

// Numeric fields of the class record: column, offset, width in bytes, range.
struct Field {
  const char* column;
  int offset;
  int width;
  int64_t min, max;
};
constexpr int64_t kI16Min = -32768, kI16Max = 32767, kI32Min = INT32_MIN, kI32Max = INT32_MAX;
constexpr Field kFields[] = {
    {"damage", 0, 2, kI16Min, kI16Max},       {"lifetime", 14, 4, kI32Min, kI32Max},
    {"shield", 18, 2, kI16Min, kI16Max},      {"armour", 20, 2, kI16Min, kI16Max},
    {"flags", 22, 2, 0, 0xFFFF},              {"type", 24, 2, 0, 27},
    {"respawn", 28, 4, kI32Min, kI32Max},     {"close_in", 36, 4, kI32Min, kI32Max},
    {"engage", 48, 4, kI32Min, kI32Max},      {"accel", 52, 4, kI32Min, kI32Max},
    {"max_speed", 60, 4, kI32Min, kI32Max},   {"launch_speed", 64, 4, kI32Min, kI32Max},
    {"shot_speed", 68, 4, kI32Min, kI32Max},  {"hyperdrive", 72, 4, kI32Min, kI32Max},
    {"jump_ms", 76, 4, kI32Min, kI32Max},     {"turnaround", 92, 4, kI32Min, kI32Max},
    {"range", 96, 4, kI32Min, kI32Max},       {"gun_ms", 100, 4, kI32Min, kI32Max},
    {"reload_ms", 104, 4, kI32Min, kI32Max},  {"aim_ms", 108, 4, kI32Min, kI32Max},
    {"min_launch", 116, 4, kI32Min, kI32Max}, {"max_launch", 120, 4, kI32Min, kI32Max},
    {"weapon_kind", 124, 1, 0, 255},
};
constexpr int kEyeOffset = 2;
// The blast radius of a guided weapon's strike sits in the record's unassigned int32 at +112.
constexpr int kBlastOffset = 112;
constexpr int kFlagsOffset = 22;
constexpr int kCruiseOffset = 64;
constexpr uint16_t kGuidedFlag = 0x4000;
// Columns that older tables lack: the class then gets 0.
constexpr Field kLaterFields[] = {{"rebuild", 32, 4, 0, kI32Max}, {"blast", kBlastOffset, 4, 0, kI32Max}};
// Three values about x, y, z, written "x,y,z" ("-" for 0,0,0).
constexpr Field kTriples[] = {{"turn_step", 80, 2, kI16Min, kI16Max},
                              {"turn_limit", 86, 2, kI16Min, kI16Max},
                              {"eye", kEyeOffset, 4, kI32Min, kI32Max}};

bool parse_mounts(const TsvRow& row, const char* column, std::vector<Mount>* out) {
  std::string cell;
  if (!row.text(column, &cell)) return false;
  for (const std::string& entry : tsv_split(cell, ';')) {
    size_t arrow = entry.find('>');
    if (arrow == std::string::npos) return row.fail(std::string(column) + ": '" + entry + "' is not x,y,z>x,y,z");
    std::vector<std::string> a = tsv_split(entry.substr(0, arrow), ',');
    std::vector<std::string> b = tsv_split(entry.substr(arrow + 1), ',');
    if (a.size() != 3 || b.size() != 3) return row.fail(std::string(column) + ": '" + entry + "' is not x,y,z>x,y,z");
    a.insert(a.end(), b.begin(), b.end());
    Mount m{};
    for (int i = 0; i < 6; ++i) {
      int64_t v;
      if (!tsv_number(a[static_cast<size_t>(i)], kI32Min, kI32Max, &v))
        return row.fail(std::string(column) + ": '" + a[static_cast<size_t>(i)] + "' is not a number");
      m.v[i] = static_cast<int32_t>(v);
    }
    out->push_back(m);
  }
  if (out->size() > 32767) return row.fail(std::string(column) + ": too many mounts");
  return true;
}

bool parse_class(const TsvRow& row, ClassRow* c) {
  int64_t v;
  for (const Field& f : kFields) {
    if (!row.number(f.column, f.min, f.max, &v)) return false;
    if (f.width == 1) c->image[f.offset] = static_cast<uint8_t>(v);
    if (f.width == 2) put16(c->image, f.offset, v);
    if (f.width == 4) put32(c->image, f.offset, v);
  }
  for (const Field& f : kLaterFields) {
    if (!row.has(f.column)) continue;
    if (!row.number(f.column, f.min, f.max, &v)) return false;
    put32(c->image, f.offset, v);
  }
  for (const Field& f : kTriples) {
    std::string cell;
    if (f.offset == kEyeOffset && !row.has(f.column)) continue;  // tables from before the eye point
    if (!row.text(f.column, &cell)) return false;
    std::vector<std::string> parts = tsv_split(cell, ',');
    if (parts.empty()) parts = {"0", "0", "0"};
    if (parts.size() != 3) return row.fail(std::string(f.column) + " is not x,y,z");
    for (int i = 0; i < 3; ++i) {
      if (!tsv_number(parts[static_cast<size_t>(i)], f.min, f.max, &v))
        return row.fail(std::string(f.column) + ": '" + parts[static_cast<size_t>(i)] + "' is out of range");
      if (f.width == 2) put16(c->image, f.offset + 2 * i, v);
      if (f.width == 4) put32(c->image, f.offset + 4 * i, v);
    }
  }
  if (!row.text("model", &c->model) || !row.text("name", &c->name)) return false;
  // A guided weapon without a cruise speed never thrusts, and one without a blast radius
  // strikes nothing: a table that gives blast radii must give both (older ones give neither).
  if (row.has("blast") && (get16(c->image, kFlagsOffset) & kGuidedFlag) &&
      (get32(c->image, kCruiseOffset) <= 0 || get32(c->image, kBlastOffset) <= 0))
    return row.fail("guided class " + c->name + " needs a launch_speed and a blast above 0");
  if (c->model.size() > 32767 || c->name.size() > 32767) return row.fail("name too long");
  if (!row.number("type_flags", 0, 0xFFFF, &v)) return false;
  c->type_flags = static_cast<uint16_t>(v);
  for (int t = 0; t < 5; ++t) {
    if (!parse_mounts(row, kMountColumns[t].column, &c->mounts[t])) return false;
    put16(c->image, kMountColumns[t].count_offset, static_cast<int64_t>(c->mounts[t].size()));
  }
  return true;
}

// A class given by index or by name (the first row of that name).
bool resolve_class(const TsvDocument& doc, const std::vector<ClassRow>& rows, const char* key, uint16_t* out,
                   std::string* error) {
  auto it = doc.settings.find(key);
  if (it == doc.settings.end()) {
    *error = std::string("no @") + key + " setting";
    return false;
  }
  int64_t v;
  if (tsv_number(it->second, 0, 0xFFFF, &v)) {
    *out = static_cast<uint16_t>(v);
    return true;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == it->second) {
      *out = static_cast<uint16_t>(i);
      return true;
    }
  }
  *error = std::string("@") + key + ": no class named " + it->second;
  return false;
}

}  // namespace

bool encode_objects(std::string_view table_text, std::vector<uint8_t>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(table_text, &doc, error)) return false;
  const TsvTable& table = doc.sections[""];
  if (table.rows.size() > 0xFFFF) {
    *error = "more than 65535 classes";
    return false;
  }
  std::vector<ClassRow> rows(table.rows.size());
  for (size_t i = 0; i < table.rows.size(); ++i) {
    TsvRow row(table, i, error);
    int64_t id;
    if (!row.number("id", 0, 0xFFFF, &id)) return false;
    if (id != static_cast<int64_t>(i)) return row.fail("id " + std::to_string(id) + " is not the row's index " + std::to_string(i));
    if (!parse_class(row, &rows[i])) return false;
  }
  uint16_t item_base = 0, spent = 0;
  if (!resolve_class(doc, rows, "item_class_base", &item_base, error)) return false;
  if (!resolve_class(doc, rows, "spent_projectile_class", &spent, error)) return false;

  LeBytes w;
  w.u16(static_cast<uint32_t>(rows.size()));
  w.u16(0);
  for (const ClassRow& c : rows) w.bytes.insert(w.bytes.end(), c.image, c.image + kObjectsClassRecordBytes);
  for (const ClassRow& c : rows) {
    w.str16(c.model);
    w.str16(c.name);
    w.u16(c.type_flags);
    for (const auto& table : c.mounts)
      for (const Mount& m : table)
        for (int32_t v : m.v) w.u32(static_cast<uint32_t>(v));
  }
  w.u16(item_base);
  w.u16(spent);
  *out = std::move(w.bytes);
  return true;
}
