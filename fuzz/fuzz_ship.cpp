// Fuzz target for the untrusted readers of the player-ship library: the eight database
// parsers and the two line readers. The first byte picks the reader; the rest is its input.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/databases.h"
#include "ship/scrambler.h"

namespace {

template <class T, class Parse>
void fixed(const uint8_t* data, size_t size, int rows, Parse parse) {
  std::vector<T> table(static_cast<size_t>(rows));
  std::string error;
  parse(data, size, table.data(), &error);
}

template <class Reader>
void lines(const uint8_t* data, size_t size) {
  // fmemopen needs a writable buffer of at least one byte.
  std::vector<uint8_t> copy(data, data + size);
  copy.push_back(0);
  FILE* f = fmemopen(copy.data(), size, "rb");
  if (!f) return;
  Reader reader;
  reader.Attach(f);
  for (int i = 0; i < 64 && !reader.AtEnd(); ++i) reader.ReadLine();
  reader.Rewind();
  reader.FindLine("TITLE");
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] % 10;
  ++data;
  --size;
  switch (which) {
    case 0: fixed<SystemInfo>(data, size, kSystemRows, parse_systems_idx); break;
    case 1: fixed<PowerInfo>(data, size, kPowerConsumers, parse_power_idx); break;
    case 2: fixed<ItemInfo>(data, size, kItemRows, parse_items_idx); break;
    case 3: fixed<WeaponInfo>(data, size, kWeaponRows, parse_weapons_idx); break;
    case 4: fixed<PlanetInfo>(data, size, kLocations, parse_planet_idx); break;
    case 5: fixed<StarInfo>(data, size, kStarRows, parse_star_idx); break;
    case 6: {
      // An exact-size copy, so any read past the record is caught.
      std::vector<char> block(data, data + size);
      NameTree tree;
      std::string error;
      if (parse_navdata(block.data(), block.size(), &tree, &error)) tree.Lookup(1);
      break;
    }
    case 7: {
      std::vector<char> block(data, data + size);
      std::vector<MessageInfo> table(kMessageRows);
      std::string error;
      parse_messages(block.data(), block.size(), table.data(), &error);
      break;
    }
    case 8: lines<ScrambledLineReader>(data, size); break;
    case 9: lines<TextLineReader>(data, size); break;
  }
  return 0;
}
