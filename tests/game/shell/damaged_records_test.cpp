// Records of the starter data that still parse once damaged, but hold what the game cannot use:
// each is refused by the check its loader or start-up makes, with a line that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ai/script.h"
#include "host/fixed_field.h"
#include "i32/console.h"
#include "render/backdrop.h"
#include "render/planet.h"
#include "render/renderer.h"
#include "ship/databases.h"
#include "ship/errorlog.h"
#include "ship/playership.h"
#include "shell/startup.h"
#include "tests/scratch_dir.h"
#include "tools/library_writer.h"
#include "world/objects.h"
#include "zve/zve.h"
#include "zve/zvepof.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const fs::path kData = fs::path(VORK_BINARY_DIR) / "data";

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every byte of the file flipped by the mask.
void flip_bytes(const fs::path& path, uint8_t mask) {
  Bytes b = file_bytes(path);
  for (uint8_t& c : b) c ^= mask;
  write_bytes(path, b);
}

// A record of a starter library.
Bytes record(const char* library, const char* name) {
  for (const LibraryRecord& r : read_library((kData / library).string()))
    if (r.name == name) return r.data;
  ADD_FAILURE() << name << " is not in " << library;
  return {};
}

struct DataError {
  std::string text;
};
[[noreturn]] void throw_data_error(const char* file, const char* message) {
  throw DataError{std::string(file) + ": " + message};
}

// The sine table's refusal, as the start-up loader names the record.
std::string sintab_refusal(const Bytes& bytes) {
  objects_set_data_error(throw_data_error);
  std::string said;
  try {
    sintab_parse("sintab", bytes.data(), bytes.size());
  } catch (const DataError& e) {
    said = e.text;
  }
  objects_set_data_error(nullptr);
  return said;
}

std::string mission_texts_refusal(const Bytes& bytes) {
  std::string fault;
  const bool read = mission_texts_parse(bytes.data(), bytes.size(), 0, &fault);
  mission_texts_free();
  return read ? "" : "VORK0000.DAT: " + fault;
}

// PLANET.IDX read, then laid against the starter region graph as start-up does.
std::string planet_refusal(const Bytes& bytes) {
  std::vector<PlanetInfo> rows(kLocations);
  std::string error;
  if (!parse_planet_idx(bytes.data(), bytes.size(), rows.data(), &error)) return error;
  const Bytes graph = record("DH3LIB4.RES", "CONNECT.DAT");
  connect_parse("connect.dat", graph.data(), graph.size());
  PlanetInfo* kept = g_planet_idx;
  g_planet_idx = rows.data();
  const std::string fault = planet_regions_fault();
  g_planet_idx = kept;
  connect_free();
  return fault;
}

// The databases' records of the starter library; a case damages one.
std::map<std::string, Bytes> g_idx_records;  // by lower-case name

bool idx_record(int, const char* name, Bytes* out) {
  const auto it = g_idx_records.find(name);
  if (it == g_idx_records.end()) return false;
  *out = it->second;
  return true;
}

struct InternalError {};
[[noreturn]] void end_by_throwing(const char*) { throw InternalError{}; }

// The databases loaded as the player ship loads them, with the record's bytes in place of the
// starter data's: the lines the refusal shows before its own, or "" when they load.
std::string database_refusal(const std::string& name, const Bytes& bytes) {
  g_idx_records.clear();
  for (const LibraryRecord& r : read_library((kData / "DH3LIB1A.RES").string())) {
    std::string key = r.name;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (key.ends_with(".idx")) g_idx_records[key] = r.data;
  }
  g_idx_records[name] = bytes;
  PlayerShip::FreeDatabases();  // tables loaded before would be kept
  set_idx_record_source(idx_record);
  set_frontend_fatal_hook(end_by_throwing);
  i_ForgetReports();
  std::string said;
  testing::internal::CaptureStderr();
  try {
    load_databases(1);
  } catch (const InternalError&) {
    for (int i = 0; i < i_ReportsKept(); ++i) said += std::string(i_ReportKept(i)) + "\n";
  }
  testing::internal::GetCapturedStderr();
  i_ForgetReports();
  PlayerShip::FreeDatabases();
  set_frontend_fatal_hook(nullptr);
  set_idx_record_source(nullptr);
  return said;
}

// A working directory with the starter data's planet pictures and cloud layers in ste\ and the
// planets' object files in pof\, which a case damages.
class DamagedRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    fs::copy(kData / "ste", "ste");
    fs::copy(kData / "pof", "pof");
    primary_ = g_zve_primary_path;
    g_zve_primary_path.clear();
  }
  void TearDown() override { g_zve_primary_path = primary_; }

  // The first damaged file of the planets' and clouds', or of the regions' palettes, checked
  // over the starter graph.
  static std::string over_the_graph(std::string (*fault_of)()) {
    const Bytes graph = record("DH3LIB4.RES", "CONNECT.DAT");
    connect_parse("connect.dat", graph.data(), graph.size());
    const std::string fault = fault_of();
    connect_free();
    return fault;
  }
  static std::string planet_files_refusal() { return over_the_graph(planet_files_fault); }
  static std::string region_palettes_refusal() { return over_the_graph(region_palettes_fault); }

  ScratchWorkDir dir_{"vork_damaged"};
  std::string primary_;
};

TEST_F(DamagedRecords, EachIsRefusedByItsName) {
  ASSERT_EQ(planet_files_refusal(), "") << "the starter data is sound";
  ASSERT_EQ(zvePofVersionFault("earthp"), "");
  const Bytes sintab = record("DH3LIB4.RES", "SINTAB");
  const Bytes texts = record("DH3LIB4.RES", "VORK0000.DAT");
  const Bytes planets = record("DH3LIB1A.RES", "PLANET.IDX");
  ASSERT_EQ(sintab_refusal(sintab), "");
  ASSERT_EQ(mission_texts_refusal(texts), "");
  ASSERT_EQ(planet_refusal(planets), "");
  ASSERT_EQ(region_palettes_refusal(), "");
  ASSERT_EQ(database_refusal("planet.idx", planets), "");
  const Bytes systems = record("DH3LIB1A.RES", "SYSTEMS.IDX");
  // Where the first text of the mission's texts file starts (its two length bytes first).
  const size_t text1 = size_t(texts[24]) | size_t(texts[25]) << 8;

  struct Case {
    const char* what;
    std::function<std::string()> refusal;
    std::string said;
  } cases[] = {
      {"a zeroed sine table", [&] { return sintab_refusal(Bytes(sintab.size(), 0)); },
       "sintab: entry 1 is 0 where a sine table holds 6588387: not a sine table"},
      {"a sine table with one entry off",
       [&] {
         Bytes b = sintab;
         b[4 * 300 + 2] ^= 0x40;
         return sintab_refusal(b);
       },
       "sintab: entry 300 is 1704852435 where a sine table holds 1709046739: not a sine table"},
      {"a zeroed mission texts file", [&] { return mission_texts_refusal(Bytes(texts.size(), 0)); },
       "VORK0000.DAT: a count of 0 texts with " + std::to_string(texts.size() - 4) + " bytes after it"},
      {"a mission text with a control character",
       [&] {
         Bytes b = texts;
         b[text1 + 2] = 0x01;
         return mission_texts_refusal(b);
       },
       "VORK0000.DAT: text 1 holds a control character, not text"},
      {"a mission text longer than its length", [&] {
         Bytes b = texts;
         ++b[text1];
         return mission_texts_refusal(b);
       },
       "VORK0000.DAT: text 1 is not as long as its length says"},
      {"a zeroed PLANET.IDX", [&] { return planet_refusal(Bytes(planets.size(), 0)); },
       "PLANET.IDX: a record of zeros throughout"},
      {"headquarters' planet renamed",
       [&] {
         Bytes b = planets;
         b[2] = 'X';
         return planet_refusal(b);
       },
       "PLANET.IDX row 0 (EAXTH): its station ASTCOMHQ lies in region EARTHZ, but a departure from it would go to "
       "EAXTHZ"},
      // Names from the file are quoted as any text is shown: a byte that is no character by its
      // code, never drawn raw.
      {"headquarters' planet named in bytes of no character",
       [&] {
         Bytes b = planets;
         std::fill(b.begin(), b.begin() + 4, 0xFF);
         return planet_refusal(b);
       },
       "PLANET.IDX row 0 (\\xFF\\xFF\\xFF\\xFFH): its station ASTCOMHQ lies in region EARTHZ, but a departure "
       "from it would go to \\xFF\\xFF\\xFF\\xFFHZ"},
      // A record that is there but damaged is said to be, not to be out of reach.
      {"a PLANET.IDX record of zeros", [&] { return database_refusal("planet.idx", Bytes(planets.size(), 0)); },
       "PLANET.IDX: a record of zeros throughout\nKESTRAVO: PLANET.IDX is damaged\n"},
      {"a SYSTEMS.IDX record of zeros", [&] { return database_refusal("systems.idx", Bytes(systems.size(), 0)); },
       "SYSTEMS.IDX: a record of zeros throughout\nKESTRAVO: SYSTEMS.IDX is damaged\n"},
      {"a region's palette cut in half", [] {
         fs::resize_file("ste/EARTH.PAL", 384);
         return region_palettes_refusal();
       },
       "ste/EARTH.PAL: has 384 bytes, 768 needed"},
      {"a region's palette of bytes flipped", [] {
         flip_bytes("ste/MARS.PAL", 0xC0);
         return region_palettes_refusal();
       },
       "ste/MARS.PAL: entry 0 has a component above 63, which no palette of 6-bit colours holds"},
      {"a planet type the screens do not know",
       [&] {
         Bytes b = planets;
         b[kPlanetInfoSize + 30] = 'Q';
         return planet_refusal(b);
       },
       "PLANET.IDX row 1: a type, weather or temperature letter the info screen does not know"},
      {"a zeroed planet surface", [] {
         write_bytes("ste/EARTHTX.PLT", Bytes(kPltBytes, 0));
         return planet_files_refusal();
       },
       "ste/EARTHTX.PLT: the texel at row 0, column 0 is colour 0, not a planet colour (160-255)"},
      {"a planet surface cut in half", [] {
         fs::resize_file("ste/EARTHTX.PLT", kPltBytes / 2);
         return planet_files_refusal();
       },
       "ste/EARTHTX.PLT: has 65664 bytes, 131328 needed"},
      {"a planet surface with one byte flipped", [] {
         Bytes b = file_bytes("ste/EARTHTX.PLT");
         b[513 * 100 + 7] ^= 0xFF;
         write_bytes("ste/EARTHTX.PLT", b);
         return planet_files_refusal();
       },
       "ste/EARTHTX.PLT: the texel at row 100, column 7 is colour "},
      {"a cloud layer of bytes flipped", [] {
         flip_bytes("ste/CLOUDS1.CLD", 0xA5);
         return planet_files_refusal();
       },
       "ste/CLOUDS1.CLD: byte 0 is "},
      {"a picture of a planet cut short", [] {
         fs::resize_file("ste/MARSTX.pcx", 60000);
         return planet_files_refusal();
       },
       "ste/MARSTX.pcx: its runs end before its pixels"},
      {"no fall-back surface", [] {
         fs::remove("ste/DEFAULT.PLT");
         return planet_files_refusal();
       },
       "ste/DEFAULT.PLT: missing; every planet surface or cloud layer that is not there falls back to it"},
      {"a planet's object file of another version", [] {
         Bytes b = file_bytes("pof/earthp.pof");
         b[4] = 2;
         write_bytes("pof/earthp.pof", b);
         return zvePofVersionFault("earthp");
       },
       "pof/earthp.pof: Invalid .POF version 2 (this game's is 3), probably old or corrupted file"},
  };
  for (const Case& c : cases) {
    fs::remove_all("ste");
    fs::remove_all("pof");
    fs::copy(kData / "ste", "ste");
    fs::copy(kData / "pof", "pof");
    const std::string said = c.refusal();
    // A line that ends in the colour or byte it met: the start is what counts.
    EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.what;
    EXPECT_FALSE(said.empty()) << c.what;
  }
}

}  // namespace
