// The mission file writer (see mission_file_writer.h).
#include "mission_file_writer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "ai/ai.h"
#include "ai/script.h"

namespace {

// The rows of a tab-separated table's section ("" for a table without sections), comments
// and the column-name row left out.
std::vector<std::vector<std::string>> tsv_rows(const std::string& text, const std::string& section) {
  // Cells are kept as text. A trailing empty cell is dropped, because getline yields nothing after
  // the last tab, so callers test the row size before they index.
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::string current;
  bool header = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    if (line[0] == '[') {
      current = line;
      // Each section has its own column-name row, so the next plain line after a heading is
      // skipped again.
      header = true;
      continue;
    }
    // Rows before the first heading belong to the section "", which is how a table without
    // sections is read.
    if (current != section) continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::istringstream row(line);
    std::string cell;
    while (std::getline(row, cell, '\t')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Little-endian byte sink for the mission file. Values are cut to the field's width, so a negative
// number is stored as its two's complement: -1 as a 16-bit word becomes ff ff.
class Writer {
 public:
  void u8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  // Takes 64 bits so that unsigned values above the int range keep their bit pattern.
  void u32(int64_t v) {
    u16(static_cast<int>(v & 0xffff));
    u16(static_cast<int>((v >> 16) & 0xffff));
  }
  // Fills in an offset whose four bytes were reserved earlier.
  void patch32(size_t at, size_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
  // A signed 16-bit length, then the text and its NUL; an empty text is the length 0 and a NUL.
  void string(const std::string& s) {
    u16(static_cast<int>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    u8(0);
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

bool mission_world_read(const std::string& connect_tsv, const std::string& objects_tsv,
                        const std::string& classes_tsv, MissionWorld* world, std::string* error) {
  *world = MissionWorld{};
  // The row order matters: a region's position in this list is the index written to the file.
  for (const auto& row : tsv_rows(connect_tsv, "[regions]"))
    if (!row.empty()) world->regions.push_back(row[0]);
  for (const auto& row : tsv_rows(connect_tsv, "[navigation]")) {
    // The region name is in column 0, the id in column 1 and the item name in column 8; a row too
    // short to have the name is passed over.
    if (row.size() < 9) continue;
    int region = -1;
    for (size_t i = 0; i < world->regions.size(); ++i)
      if (world->regions[i] == row[0]) region = static_cast<int>(i);
    if (region < 0) {
      *error = "connect.tsv: navigation item " + row[8] + " in no region";
      return false;
    }
    // Names are the keys, so a later row with the same item name replaces the earlier one.
    world->nav[row[8]] = {region, std::atoi(row[1].c_str())};
  }
  // Column 0 is the number and column 1 the name; a row named "-" gets no entry.
  for (const auto& row : tsv_rows(objects_tsv, ""))
    if (row.size() > 1 && row[1] != "-") world->object_types[row[1]] = std::atoi(row[0].c_str());
  for (const auto& row : tsv_rows(classes_tsv, ""))
    if (row.size() > 1) world->classes[row[1]] = std::atoi(row[0].c_str());
  // Navigation items may be missing here; an unknown one is reported when a debris field names it.
  if (world->regions.empty() || world->object_types.empty() || world->classes.empty()) {
    *error = "the world tables name no regions, objects or classes";
    return false;
  }
  return true;
}

bool mission_file_bytes(const MissionSource& mission, const MissionWorld& world, const std::string& file_name,
                        std::vector<uint8_t>* out, std::string* error) {
  auto fail = [&](int line, const std::string& what) {
    *error = file_name + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  auto region_index = [&](const std::string& name) {
    for (size_t i = 0; i < world.regions.size(); ++i)
      if (world.regions[i] == name) return static_cast<int>(i);
    return -1;
  };
  // The image is built in a local writer and moved to *out at the end, so a failure leaves *out as
  // it was.
  Writer w;
  const size_t regions = world.regions.size();
  // The header has three 32-bit offsets (autogen, events, steps) and then one per region; with 3
  // regions it is 24 bytes long. The resize zeroes it, so a region without placed objects keeps
  // the offset 0.
  w.bytes.resize(12 + 4 * regions);

  // Autogen records by region, in the order the regions first appear.
  w.patch32(0, w.bytes.size());
  std::vector<int> autogen_regions;
  // All names are checked in this pass, before any record is written, so the lookups with at()
  // below find their class.
  for (const MissionAutogen& a : mission.autogen) {
    const int r = region_index(a.region);
    if (r < 0) return fail(a.line, "unknown region \"" + a.region + "\"");
    if (!world.classes.count(a.class_name)) return fail(a.line, "unknown class \"" + a.class_name + "\"");
    if (std::find(autogen_regions.begin(), autogen_regions.end(), r) == autogen_regions.end()) autogen_regions.push_back(r);
  }
  w.u16(static_cast<int>(autogen_regions.size()));
  for (int r : autogen_regions) {
    w.u16(r);
    int z = 0;
    // The count comes before the records in the file, so matching entries are counted in a pass of
    // their own. The comparison adds 1 or 0.
    for (const MissionAutogen& a : mission.autogen) z += region_index(a.region) == r;
    w.u16(z);
    for (const MissionAutogen& a : mission.autogen) {
      if (region_index(a.region) != r) continue;
      w.u32(a.minutes);
      w.u32(0);
      w.u16(a.chance);
      w.u16(a.race);
      w.u16(a.caste);
      w.u16(world.classes.at(a.class_name));
      w.u8(0), w.u8(0), w.u8(0);
      w.u8(a.intruder_mask);
      w.u16(a.boarding);
    }
  }
  // Debris fields by item, in the order the items first appear; a negative id ends them.
  std::vector<std::string> items;
  for (const MissionEncounter& e : mission.debris) {
    // Both names are resolved here, which the at() calls in the writing loop rely on.
    if (!world.nav.count(e.item)) return fail(e.line, "unknown navigation item \"" + e.item + "\"");
    if (!world.classes.count(e.class_name)) return fail(e.line, "unknown class \"" + e.class_name + "\"");
    if (std::find(items.begin(), items.end(), e.item) == items.end()) items.push_back(e.item);
  }
  for (const std::string& item : items) {
    const MissionWorld::Nav& nav = world.nav.at(item);
    w.u16(nav.id);
    w.u16(nav.region);
    int d = 0;
    for (const MissionEncounter& e : mission.debris) d += e.item == item;
    w.u16(d);
    for (const MissionEncounter& e : mission.debris) {
      if (e.item != item) continue;
      w.u16(e.chance);
      w.u16(e.race);
      w.u16(e.caste);
      w.u16(world.classes.at(e.class_name));
      w.u32(0);
    }
  }
  // No count of items precedes the debris fields, so this end mark is needed even when there are
  // none.
  w.u16(-1);

  // Timed events grouped by user-event number, in the order the numbers first appear.
  w.patch32(4, w.bytes.size());
  std::vector<int> numbers;
  for (const MissionEvent& e : mission.events)
    if (std::find(numbers.begin(), numbers.end(), e.number) == numbers.end()) numbers.push_back(e.number);
  w.u16(static_cast<int>(numbers.size()));
  for (int n : numbers) {
    w.u16(n);
    int k = 0;
    for (const MissionEvent& e : mission.events) k += e.number == n;
    w.u16(k);
    // The comma keeps both words under the one condition: minute first, then interval.
    for (const MissionEvent& e : mission.events)
      if (e.number == n) w.u32(e.minute), w.u32(e.interval);
  }

  // The scenario steps in source order.
  w.patch32(8, w.bytes.size());
  // The step count is 32 bits wide, unlike the 16-bit counts of the sections before it.
  w.u32(static_cast<int64_t>(mission.steps.size()));
  for (const MissionStep& st : mission.steps) {
    const int r = region_index(st.region);
    if (r < 0) return fail(st.line, "unknown region \"" + st.region + "\"");
    w.u32(st.id);
    w.u32(r);
    for (int32_t e : st.events) w.u32(e);
    for (int32_t m : st.minutes) w.u32(m);
    // The text list has no fixed length, so its count goes before the 16-bit text numbers.
    w.u32(static_cast<int64_t>(st.texts.size()));
    for (uint16_t t : st.texts) w.u16(t);
  }

  // The placed objects of each region, in source order.
  for (size_t r = 0; r < regions; ++r) {
    std::vector<const MissionObjectScript*> placed;
    // Each pass over the regions checks the objects again, so a bad object is reported in the
    // first pass, whichever region it belongs to.
    for (const MissionObjectScript& o : mission.objects) {
      // An object without a placement has no region and gets no entry in the file.
      if (o.place.region.empty()) continue;
      const int index = region_index(o.place.region);
      if (index < 0) return fail(o.place.line, "unknown region \"" + o.place.region + "\"");
      if (!world.object_types.count(o.place.class_name))
        return fail(o.place.line, "unknown object class \"" + o.place.class_name + "\"");
      // The emptiness test has to come first, as the second one reads byte 0.
      if (o.bytes.empty() || o.bytes[0] != kScriptStart) return fail(o.place.line, o.name + " has no start record");
      if (o.id < kScriptFlagIdFirst || o.id >= kScriptFlagIdFirst + kScriptFlagIds)
        return fail(o.place.line, o.name + ": a mission object's id lies in 2048-4095");
      // Keeps the script length, stored below as a 16-bit word, clear of the sign bit.
      if (o.bytes.size() > 32766) return fail(o.place.line, o.name + "'s script is too long");
      if (static_cast<size_t>(index) == r) placed.push_back(&o);
    }
    // Leaves the region's header offset at 0, the mark for no objects.
    if (placed.empty()) continue;
    w.patch32(12 + 4 * r, w.bytes.size());
    w.u16(static_cast<int>(placed.size()));
    for (const MissionObjectScript* o : placed) {
      const MissionPlacement& p = o->place;
      w.u16(o->id);
      for (const std::string& t : p.texts) w.string(t);
      w.u8(p.shield);
      w.u8(p.armour);
      for (int i : p.integrity) w.u8(i);
      w.u8(p.cloaked ? 1 : 0);
      w.u16(world.object_types.at(p.class_name));
      w.u8(p.race);
      w.u8(p.caste);
      w.u8(0);
      // The script goes last in the entry, with its length before it, because its size varies.
      w.u16(static_cast<int>(o->bytes.size()));
      w.bytes.insert(w.bytes.end(), o->bytes.begin(), o->bytes.end());
    }
  }
  *out = std::move(w.bytes);
  return true;
}
