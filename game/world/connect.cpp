// The region graph of "connect.dat": the regions with their navigation items, and the
// shared store of region and item names.
#include <strings.h>
#include <algorithm>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data_cursor.h"
#include "objects.h"
#include "regions.h"

// Parsing builds a whole graph in a local store, reading each region and its navigation items in
// file order, and only a finished graph is moved into the global store and published through these
// three globals. Regions, items and destinations refer to each other by raw pointer into arrays
// that the store owns. Names are kept once each in the same store. A new parse or connect_free
// therefore ends the life of every region, item, encounter and name pointer handed out before.
RegionRecord* g_regions = nullptr;
int g_region_count = 0;
int g_null_region = -1;

namespace {

using NameStore = std::set<std::string, std::less<>>;

// Everything the region graph owns; the globals point into it.
struct RegionStore {
  std::vector<RegionRecord> regions;
  // Each array has its own heap block, so growing the outer vector moves only the owners and
  // pointers into the arrays stay good.
  std::vector<std::unique_ptr<NavItem[]>> nav_arrays;
  std::vector<std::unique_ptr<RegionRecord*[]>> destination_arrays;
  std::vector<std::unique_ptr<NavEncounter[]>> encounter_arrays;
  NameStore names;
};
RegionStore g_region_store;

// Smallest blocks, for checking counts before anything is allocated.
constexpr size_t kMinNameBytes = 3;                          // length 0 and a NUL
// Five empty names, the surface and closed bytes, the first location id and the navigation count:
// 15 + 2 + 2 + 2 = 21 bytes.
constexpr size_t kMinRegionBytes = 5 * kMinNameBytes + 2 + 2 + 2;
constexpr size_t kMinNavBytes = 2 + 2 + 2 + 12 + 2 + 2 * kMinNameBytes;

// Equal texts share one pointer. Set nodes stay put on later inserts and when the set is moved, so
// the returned c_str() lasts as long as the store.
const char* store_name(NameStore& names, std::string_view text) {
  auto it = names.find(text);
  if (it == names.end()) it = names.emplace(text).first;
  return it->c_str();
}

// A name of connect.dat: an i16 length L (at most 255), then L bytes of text and a NUL.
const char* read_name(DataCursor& in, NameStore& names) {
  size_t at = in.pos();
  int len = in.i16();
  if (len < 0 || len > kConnectNameMax) in.fail("name length %d at byte %zu is outside 0-255", len, at);
  const char* text = reinterpret_cast<const char*>(in.take(static_cast<size_t>(len) + 1));
  // The text ends at the first NUL, though the cursor passes the full length: length 5 with "ab",
  // NUL, "cd" gives "ab" and uses 2 + 6 bytes.
  return store_name(names, std::string_view(text, strnlen(text, static_cast<size_t>(len))));
}

int read_region_index(DataCursor& in, int count, const char* what) {
  size_t at = in.pos();
  int index = in.i16();
  if (index < 0 || index >= count) in.fail("%s %d at byte %zu is not a region (0-%d)", what, index, at, count - 1);
  return index;
}

void read_nav_item(DataCursor& in, RegionStore& store, RegionRecord& region, std::vector<char>& filled) {
  const int region_count = static_cast<int>(store.regions.size());
  size_t at = in.pos();
  int id = in.i16();
  // Items may come in any order, as the id picks the slot: with first id 100 and 3 items, id 101
  // goes to slot 1 and 103 is refused.
  int slot = id - region.first_location_id;
  if (slot < 0 || slot >= region.nav_count)
    in.fail("navigation id %d at byte %zu is outside region %d (ids %d-%d)", id, at, region.index,
            region.first_location_id, region.first_location_id + region.nav_count - 1);
  // With exactly nav_count items read and no slot used twice, every slot ends up filled.
  if (filled[slot]) in.fail("navigation id %d at byte %zu is given twice", id, at);
  filled[slot] = 1;

  NavItem& item = region.nav_items[slot];
  item = NavItem{};
  item.id = static_cast<int16_t>(id);
  item.type = in.i16();
  item.word2 = in.i16();
  item.position.x = in.i32();
  item.position.y = in.i32();
  item.position.z = in.i32();
  int n = in.count16("destination count", 2);
  item.destination_count = static_cast<int16_t>(n);
  if (n > 0) {
    auto dest = std::make_unique<RegionRecord*[]>(static_cast<size_t>(n));
    // A destination may be a region not read yet; its address is already final because the region
    // array has its full size.
    for (int k = 0; k < n; ++k) dest[k] = &store.regions[read_region_index(in, region_count, "destination")];
    store.destination_arrays.push_back(std::move(dest));
    item.destinations = store.destination_arrays.back().get();
  }
  item.name1 = read_name(in, store.names);
  item.name2 = read_name(in, store.names);
  if (item.type >= kNavPlanetFirst && item.type <= kNavPlanetLast) {
    item.extra_int = in.i32();
    item.extra_byte = in.u8();
    item.inner_shell = in.i16();
    item.outer_shell = in.i16();
    item.further_word = in.i16();
    item.name3 = read_name(in, store.names);
    if (n > 0) {
      // Only the first destination counts as the planet's surface. If that region was read
      // earlier, the kind set here replaces its own byte.
      RegionRecord* surface = item.destinations[0];
      surface->planetary_item = &item;
      surface->surface_kind = kSurfaceKindForPlanetType[item.type];
    }
  } else if (item.type == kNavDebris) {
    item.inner_shell = in.i16();
    item.outer_shell = in.i16();
    item.further_word = in.i16();
  }
}

}  // namespace

// Reads at most length bytes, so the text needs no NUL within them.
const char* connect_string(const char* text, size_t length) {
  return store_name(g_region_store.names, std::string_view(text, strnlen(text, length)));
}

// The item gets a copy of the entries. Its former array stays in the store until the graph is
// replaced or freed, so the source may even be the item's current array.
void nav_encounters_set(NavItem* item, const NavEncounter* encounters, int count) {
  if (count <= 0 || !encounters) {
    item->encounters = nullptr;
    item->encounter_count = 0;
    return;
  }
  // The item's count is an int16_t: 40000 entries are cut to 32767.
  count = std::min(count, 0x7fff);
  auto copy = std::make_unique<NavEncounter[]>(static_cast<size_t>(count));
  std::copy(encounters, encounters + count, copy.get());
  g_region_store.encounter_arrays.push_back(std::move(copy));
  item->encounters = g_region_store.encounter_arrays.back().get();
  item->encounter_count = static_cast<int16_t>(count);
}

void connect_parse(const char* name, const uint8_t* data, size_t size) {
  DataCursor in(name, data, size);
  RegionStore store;
  int count = in.count16("region count", kMinRegionBytes);
  store.regions.resize(static_cast<size_t>(count));  // never resized again
  // All cleared before any is filled: a planetary item fills fields of the region it leads to.
  for (RegionRecord& region : store.regions) region_record_clear(&region);
  int null_region = -1;

  for (int i = 0; i < count; ++i) {
    RegionRecord& region = store.regions[i];
    region.index = static_cast<int16_t>(i);
    region.locale_name = read_name(in, store.names);
    region.system_name = read_name(in, store.names);
    region.nebula_name = read_name(in, store.names);
    region.fourth_name = read_name(in, store.names);
    region.quadrant_name = read_name(in, store.names);
    // The match ignores case, and the last region with this name wins.
    if (strcasecmp(region.locale_name, "nulspace") == 0) null_region = i;
    uint8_t surface = in.u8();
    // A planetary item of an earlier region may have set this region's kind already; the
    // region's own byte replaces it.
    region.surface_kind = surface;
    region.closed = in.u8();
    if (surface != 0) {
      region.parent = &store.regions[read_region_index(in, count, "parent region")];
      region.planet_texture = read_name(in, store.names);
      region.cloud_texture = read_name(in, store.names);
      region.palette_name = read_name(in, store.names);
    }
    region.first_location_id = in.i16();
    int nav_count = in.count16("navigation count", kMinNavBytes);
    region.nav_count = static_cast<int16_t>(nav_count);
    if (nav_count > 0) {
      store.nav_arrays.push_back(std::make_unique<NavItem[]>(static_cast<size_t>(nav_count)));
      region.nav_items = store.nav_arrays.back().get();
      std::vector<char> filled(static_cast<size_t>(nav_count), 0);
      for (int k = 0; k < nav_count; ++k) read_nav_item(in, store, region, filled);
    }
  }
  in.expect_end();
  if (null_region < 0) objects_data_error(nullptr, "NULLSPACE region not found");

  // The move hands over the heap blocks without relocating their elements, so the pointers between
  // regions, items and names made during the parse remain valid.
  g_region_store = std::move(store);
  g_regions = g_region_store.regions.data();
  g_region_count = count;
  g_null_region = null_region;
}

void connect_free() {
  g_region_store = RegionStore{};
  g_regions = nullptr;
  g_region_count = 0;
  g_null_region = -1;
}
