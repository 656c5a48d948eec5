// Encoder of "connect.dat". Navigation rows are written under their region in the order
// of the table (the game stores them by id); the ids of a region must be its first
// location id onwards without gaps.
#include "connect_data.h"

#include <map>

#include "tsv_table.h"

namespace {

// The message in name_cell spells this number out, so the two change together.
constexpr int kNameMax = 255;
// A planetary item (types 1-3) keeps this far from every other item of its region: the
// planet's radius is 4,194,304, and no craft may arrive or start within its approach.
constexpr int64_t kPlanetClearance = 10000000;
// Cells are checked as signed numbers before the casts to unsigned: -1 passes and is cast to
// 0xFFFFFFFF.
constexpr int64_t kI16Min = -32768, kI16Max = 32767, kI32Min = INT32_MIN, kI32Max = INT32_MAX;

bool name_cell(const TsvRow& row, const char* column, std::string* out) {
  if (!row.text(column, out)) return false;
  if (out->size() > kNameMax) return row.fail(std::string(column) + " is longer than 255 characters");
  return true;
}

// Turns a region's name into its position in the regions table, counted from 0, which is how the
// image refers to regions.
bool region_ref(const TsvRow& row, const std::map<std::string, int>& index, const std::string& name, int* out) {
  auto it = index.find(name);
  if (it == index.end()) return row.fail("no region named '" + name + "'");
  *out = it->second;
  return true;
}

// Appends one item's record, whose length depends on its type and its destinations. A failure can
// leave half a record in w, which is harmless because encode_connect then drops the whole buffer.
bool encode_nav(const TsvRow& row, const std::map<std::string, int>& index, LeBytes& w) {
  int64_t id, type, word2, x, y, z;
  if (!row.number("id", kI16Min, kI16Max, &id) || !row.number("type", kI16Min, kI16Max, &type) ||
      !row.number("word2", kI16Min, kI16Max, &word2) || !row.number("x", kI32Min, kI32Max, &x) ||
      !row.number("y", kI32Min, kI32Max, &y) || !row.number("z", kI32Min, kI32Max, &z))
    return false;
  std::string leads_to, name1, name2;
  if (!row.text("leads_to", &leads_to) || !name_cell(row, "name1", &name1) || !name_cell(row, "name2", &name2))
    return false;
  std::vector<std::string> dest = tsv_split(leads_to, ',');
  w.u16(static_cast<uint32_t>(id));
  w.u16(static_cast<uint32_t>(type));
  w.u16(static_cast<uint32_t>(word2));
  w.u32(static_cast<uint32_t>(x));
  w.u32(static_cast<uint32_t>(y));
  w.u32(static_cast<uint32_t>(z));
  // The count goes ahead of the indices: with A in row 0 and B in row 1, "B,A" is written as 2, 1,
  // 0.
  w.u16(static_cast<uint32_t>(dest.size()));
  for (const std::string& d : dest) {
    int r;
    if (!region_ref(row, index, d, &r)) return false;
    w.u16(static_cast<uint32_t>(r));
  }
  w.str16(name1);
  w.str16(name2);
  int64_t inner, outer, further;
  // Types 1-3 carry a number, a byte, three 16-bit values and a third name; type 10 carries the
  // three values alone; other types end after name2. The extra columns are read only for the types
  // that write them, and the order of the writes is the layout of the record.
  if (type >= 1 && type <= 3) {
    int64_t extra_int, extra_byte;
    std::string name3;
    if (!row.number("int", kI32Min, kI32Max, &extra_int) || !row.number("byte", 0, 255, &extra_byte) ||
        !row.number("inner", kI16Min, kI16Max, &inner) || !row.number("outer", kI16Min, kI16Max, &outer) ||
        !row.number("further", kI16Min, kI16Max, &further) || !name_cell(row, "name3", &name3))
      return false;
    w.u32(static_cast<uint32_t>(extra_int));
    w.u8(static_cast<uint32_t>(extra_byte));
    w.u16(static_cast<uint32_t>(inner));
    w.u16(static_cast<uint32_t>(outer));
    w.u16(static_cast<uint32_t>(further));
    w.str16(name3);
  } else if (type == 10) {
    if (!row.number("inner", kI16Min, kI16Max, &inner) || !row.number("outer", kI16Min, kI16Max, &outer) ||
        !row.number("further", kI16Min, kI16Max, &further))
      return false;
    w.u16(static_cast<uint32_t>(inner));
    w.u16(static_cast<uint32_t>(outer));
    w.u16(static_cast<uint32_t>(further));
  }
  return true;
}

// Every planetary item of one region's rows at least kPlanetClearance from each other item.
bool planets_clear(const TsvTable& navs, const std::vector<size_t>& rows, std::string* error) {
  struct Item {
    std::string name;
    int64_t type, x, y, z;
  };
  // Filled in step with rows, so items[i] came from rows[i] and a failure can name the right line.
  std::vector<Item> items;
  for (size_t k : rows) {
    TsvRow row(navs, k, error);
    Item item;
    if (!row.number("type", kI16Min, kI16Max, &item.type) || !row.number("x", kI32Min, kI32Max, &item.x) ||
        !row.number("y", kI32Min, kI32Max, &item.y) || !row.number("z", kI32Min, kI32Max, &item.z) ||
        !row.text("name1", &item.name))
      return false;
    items.push_back(item);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].type < 1 || items[i].type > 3) continue;
    // Runs over the whole list, not from i + 1, because the outer loop skips items of other types:
    // one listed before a planet is compared only here.
    for (size_t j = 0; j < items.size(); ++j) {
      if (j == i) continue;
      // Two 32-bit coordinates can lie almost 4.3e9 apart, and the square of that, about 1.8e19,
      // would overflow int64_t, hence the doubles.
      const double dx = double(items[i].x - items[j].x), dy = double(items[i].y - items[j].y),
                   dz = double(items[i].z - items[j].z);
      // Squares are compared, so no root is needed. An item exactly at the limit passes: offsets
      // of 6,000,000 and 8,000,000 give 1e14, which is not below 1e14.
      if (dx * dx + dy * dy + dz * dz < double(kPlanetClearance) * double(kPlanetClearance))
        return TsvRow(navs, rows[i], error)
            .fail("planetary item " + items[i].name + " lies within " + std::to_string(kPlanetClearance) + " of " +
                  items[j].name);
    }
  }
  return true;
}

}  // namespace

// Works in passes: index the region names, group the navigation rows by region, then write region
// by region. *out is assigned only at the end, so a failed call leaves it as it was.
bool encode_connect(std::string_view table_text, std::vector<uint8_t>* out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(table_text, &doc, error)) return false;
  const TsvTable& regions = doc.sections["regions"];
  const TsvTable& navs = doc.sections["navigation"];
  // Keeps the count and every region index within a signed 16-bit value; the highest index is
  // 32766.
  if (regions.rows.size() > static_cast<size_t>(kI16Max)) {
    *error = "more than 32767 regions";
    return false;
  }

  // Complete before anything is written, since a parent or a destination may be a region further
  // down the table.
  std::map<std::string, int> index;
  for (size_t i = 0; i < regions.rows.size(); ++i) {
    TsvRow row(regions, i, error);
    std::string locale;
    if (!name_cell(row, "locale", &locale)) return false;
    if (!index.emplace(locale, static_cast<int>(i)).second) return row.fail("region '" + locale + "' given twice");
  }
  // The navigation rows of each region, in table order.
  std::vector<std::vector<size_t>> nav_rows(regions.rows.size());
  // A row whose region is unknown fails here, so no navigation row is silently left out.
  for (size_t i = 0; i < navs.rows.size(); ++i) {
    TsvRow row(navs, i, error);
    std::string region;
    int r;
    if (!row.text("region", &region) || !region_ref(row, index, region, &r)) return false;
    nav_rows[static_cast<size_t>(r)].push_back(i);
  }

  LeBytes w;
  w.u16(static_cast<uint32_t>(regions.rows.size()));
  for (size_t i = 0; i < regions.rows.size(); ++i) {
    TsvRow row(regions, i, error);
    // The order of these names is the order of the strings in the image, not that of the table's
    // columns.
    static const char* const kNames[] = {"locale", "system", "nebula", "fourth", "quadrant"};
    for (const char* column : kNames) {
      std::string s;
      if (!name_cell(row, column, &s)) return false;
      w.str16(s);
    }
    int64_t surface, closed, first_id;
    if (!row.number("surface", 0, 255, &surface) || !row.number("closed", 0, 255, &closed) ||
        !row.number("first_id", kI16Min, kI16Max, &first_id))
      return false;
    w.u8(static_cast<uint32_t>(surface));
    w.u8(static_cast<uint32_t>(closed));
    // The surface byte just written tells whether this block follows: with 0 the record goes
    // straight on to first_id, and the four columns are not read.
    if (surface != 0) {
      std::string parent, planet, cloud, palette;
      int p;
      if (!row.text("parent", &parent) || !region_ref(row, index, parent, &p) ||
          !name_cell(row, "planet_tex", &planet) || !name_cell(row, "cloud_tex", &cloud) ||
          !name_cell(row, "palette", &palette))
        return false;
      w.u16(static_cast<uint32_t>(p));
      w.str16(planet);
      w.str16(cloud);
      w.str16(palette);
    }
    const std::vector<size_t>& mine = nav_rows[i];
    // One flag for each id the region may use. With as many rows as slots, ids that are all in
    // range and all different must fill every slot. For first_id 40 and three rows, 40, 41 and 42
    // pass in any order, 43 gives slot 3 and fails, and a second 41 finds its flag set.
    std::vector<char> seen(mine.size(), 0);
    for (size_t k : mine) {
      TsvRow nav(navs, k, error);
      int64_t id;
      if (!nav.number("id", kI16Min, kI16Max, &id)) return false;
      int64_t slot = id - first_id;
      if (slot < 0 || slot >= static_cast<int64_t>(mine.size()) || seen[static_cast<size_t>(slot)])
        return nav.fail("id " + std::to_string(id) + " is not one of the region's free ids " +
                        std::to_string(first_id) + ".." + std::to_string(first_id + static_cast<int64_t>(mine.size()) - 1));
      seen[static_cast<size_t>(slot)] = 1;
    }
    // A region without navigation rows still writes its first_id, followed by a count of 0.
    w.u16(static_cast<uint32_t>(first_id));
    w.u16(static_cast<uint32_t>(mine.size()));
    for (size_t k : mine) {
      TsvRow nav(navs, k, error);
      if (!encode_nav(nav, index, w)) return false;
    }
    // Distances are compared within one region only. By now encode_nav has accepted each row, so
    // what can still fail here is the spacing.
    if (!planets_clear(navs, mine, error)) return false;
  }
  *out = std::move(w.bytes);
  return true;
}
