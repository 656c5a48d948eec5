// Helpers of the map and texture tests: a small zve.cfg of one climate with its textures and
// two objects, map file images made field by field, and a scratch folder that both map paths
// of the engine name.
#pragma once
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "i32/bytes.h"
#include "k3d/k3dobject.h"
#include "tests/scratch_dir.h"
#include "tests/zve/zve_fixture.h"
#include "tools/pcx_writer.h"
#include "zve/zvemap.h"
#include "zve/zveplanet.h"

namespace zvetest {

// The climate "temperate": rock granite, soil loam, vegetation grass, water sea; a pad of id
// 1024 and a 128 x 128 runway of id 2048; the object types LACE and ASTBASE.
inline const char kTerrainCfg[] =
    "[climate]\ntype=temperate\nplanet=terran\npalette=earth\n"
    "rock=granite\nsoil=loam\nvegetation=grass\nwater=sea\n"
    "[texture]\nname=granite\ntransition=gran\nbase=32\nmapto=grey\n"
    "[texture]\nname=loam\ntransition=loam\nbase=32\nmapto=brown\n"
    "[texture]\nname=grass\ntransition=grass\nbase=32\nmapto=green\n"
    "[texture]\nname=sea\ntransition=sea\nbase=32\nmapto=blue\nbase=48\nmapto=green\n"
    "[texture]\nid=1024\nname=pad\nbase=32\nmapto=grey\n"
    "[texture]\nid=2048\nname=runway\nsize=7\nbase=32\nmapto=grey\n"
    "[object]\ntype_id=1\ntype=LACE\nclass=naval\ntechlev=1\n"
    "extents=-1 -1 -1 1 1 1 2 2 2\n"
    "[object]\ntype_id=2\ntype=ASTBASE\nclass=compound\ntechlev=1\n"
    "extents=-1 -1 -1 1 1 1 2 2 2\n"
    "[end]\n";

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void put_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A placed object of the type at a map position (16.16), with its frame's axes set.
inline PlacedObject object_at(const char* type, int32_t x, int32_t y, int32_t id) {
  PlacedObject o{};
  std::snprintf(o.type, sizeof o.type, "%s", type);
  k3dInitializeFrame3D(o.frame, x, y, 3 << 13);
  o.id = id;
  o.race = 7;
  o.caste = 2;
  o.skill = 3;
  return o;
}
// Cell (x, y)'s centre in map units.
inline int32_t centre(int cell) { return (cell << kZveCellShift) + (1 << (kZveCellShift - 1)); }

// A map file: the header (its counts as given), maps whose cells hold the given patterns,
// the objects in the version's record size (189 bytes below version 4, without caste and
// skill) and, from version 3, the extended texture records.
struct MapFile {
  ZveMapHeader header{};
  std::vector<PlacedObject> objects;
  std::vector<ZveExtTexture> extended;

  explicit MapFile(uint32_t version = 5, const char* name = "test") {
    header.magic = kZveMapMagic;
    header.version = version;
    std::snprintf(header.name, sizeof header.name, "%s", name);
    std::memcpy(header.second_name, "second", 7);
    header.unknown[0] = 11, header.unknown[1] = 22, header.unknown[2] = 33;
    header.reserved[0] = 0x5A, header.reserved[1006] = 0xA5;
  }
  std::vector<uint8_t> bytes(bool set_counts = true) const {
    ZveMapHeader h = header;
    if (set_counts) {
      h.object_count = uint32_t(objects.size());
      h.ext_count = uint32_t(extended.size());
    }
    ByteWriter w;
    write_zve_header(w, h);
    std::vector<uint8_t> height(kZveMapCells), colour(kZveMapCells);
    std::vector<uint16_t> texture(kZveMapCells);
    for (int i = 0; i < kZveMapCells; ++i) {
      height[size_t(i)] = uint8_t(i % 53);
      texture[size_t(i)] = uint16_t(i * 7 % 3328);
      colour[size_t(i)] = uint8_t(i / 256);
    }
    write_zve_maps(w, height.data(), texture.data(), colour.data());
    for (const PlacedObject& o : objects) {
      ByteWriter ow;
      write_zve_object(ow, o);
      // The two words after the fields held pointers when written; the reader ignores them.
      std::vector<uint8_t> record = ow.data();
      std::fill(record.begin() + 189, record.end(), 0xEE);
      const bool old = zveObjectBytes(h.version) != kZveObjectRecordBytes;
      w.bytes(record.data(), old ? 181 : kZveObjectRecordBytes);
      if (old) w.bytes(record.data() + 189, 8);
    }
    if (h.version >= 3)
      for (const ZveExtTexture& e : extended) write_zve_ext_texture(w, e);
    return w.data();
  }
};

// The engine on the built data set: its library, its tables and its map folder, placing objects.
class StarterDataTest : public ZveTest {
 protected:
  static std::filesystem::path data_dir() { return std::filesystem::path(VORK_BINARY_DIR) / "data"; }
  void open_data() {
    reset();
    MfsSetLimits(256, 0);
    g_zve_engine_library = MfsOpenLibrary(0, (data_dir() / "ZVE.RES").c_str());
    ASSERT_NE(g_zve_engine_library, 0);
    ASSERT_EQ(fatal_message([] { zveReadConfig(); }), "");
    g_zve_primary_path = g_zve_alternate_path = data_dir().string() + ":\\";
    g_zve_place_objects = 1;
  }
};

// A test of the maps: the tables of kTerrainCfg read, the climate current, and a scratch
// folder whose zve/ is where both map paths look.
class ZveMapTest : public ZveTest {
 protected:
  void SetUp() override {
    ZveTest::SetUp();
    dir_ = make_scratch_dir("vork_zvemap");
    ASSERT_FALSE(dir_.empty());
    std::filesystem::create_directories(dir_ / "zve");
    start();
  }
  void TearDown() override {
    ZveTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The tables read again from library records beside zve.cfg; the paths and climate set.
  // The whole engine starts afresh, as after a fatal exit.
  void start(std::vector<LibraryRecord> records = {}) {
    reset();
    read_cfg(kTerrainCfg, std::move(records));
    g_zve_primary_path = dir_.string() + ":\\";
    g_zve_alternate_path = dir_.string() + ":\\";
    g_zve_current_climate = zveFindClimate("temperate", "terran");
    g_zve_place_objects = 1;
  }
  std::filesystem::path map_path(const std::string& name) { return dir_ / "zve" / (name + ".zve"); }
  void put_map(const std::string& name, const MapFile& map) { put_bytes(map_path(name), map.bytes()); }

  std::filesystem::path dir_;
};

// A PCX record of a square picture whose pixels the function gives.
template <typename Pixel>
LibraryRecord pcx_record(const std::string& name, int width, int height, Pixel pixel) {
  PcxPicture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels[size_t(y * width + x)] = uint8_t(pixel(x, y));
  return {name, pcx_encode(p)};
}

}  // namespace zvetest
