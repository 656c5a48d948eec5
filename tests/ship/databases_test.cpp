/*
 * Tests how eight IDX records become the global ship, item, planet and message tables, and the
 * parsers and writers underneath. The fixture puts hooks under the loader: records come from
 * g_records, debug lines collect in g_notes, and the internal error becomes an exception that
 * load_error() turns into a log line. A test changes g_records, loads, then looks at the tables,
 * the log and stderr. Loaded tables outlive a load and are not fetched again, so they must be
 * freed before a changed record can take effect. The later suites call the parsers and field
 * writers directly on byte vectors, and the last test loads through a real library image.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "i32/mfs.h"
#include "idx_fixture.h"
#include "ship/databases.h"
#include "ship/errorlog.h"
#include "ship/playership.h"
#include "tools/idx_data.h"
#include "tools/library_writer.h"

namespace fs = std::filesystem;

namespace {

// Carries the loader's fatal message out of load_databases(). The message is copied into a string,
// so it does not depend on the caller's buffer while the stack unwinds.
struct DatabaseFatal {
  std::string message;
};
// Throwing is what lets a test go on after an internal error: control leaves the loader here and
// arrives in the catch of load_error().
void throwing_database_fatal(const char* message) { throw DatabaseFatal{message}; }

// The records the loader sees, by name, and how often each was asked for.
std::map<std::string, std::vector<uint8_t>> g_records;
// One total over all records, not a count for each name. SetUp() resets it, and a test may reset
// it again before the load it measures.
int g_fetches = 0;
// The lines the loader had for the debug log.
std::vector<std::string> g_notes;
void keep_note(const char* line) { g_notes.push_back(line); }

// Stands in for the library lookup and ignores the library number, so the 1 passed to
// load_databases() selects nothing here. For an unknown name it returns false and leaves the
// output as it was.
bool test_source(int, const char* name, std::vector<uint8_t>* out) {
  // Counted before the lookup, so a request for an absent record counts too.
  ++g_fetches;
  auto it = g_records.find(name);
  if (it == g_records.end()) return false;
  *out = it->second;
  return true;
}

class Databases : public ::testing::Test {
 protected:
  // The hooks must be in place before the first load. g_records is a copy of the starter records,
  // so a test can damage it without touching the source for the next one.
  void SetUp() override {
    old_ = fs::current_path();
    // The process id keeps test processes that run at the same time from sharing a directory, and
    // with it one KESTRAVO.LOG.
    dir_ = fs::temp_directory_path() / ("vork_idx_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);  // an internal error writes KESTRAVO.LOG here
    set_frontend_fatal_hook(throwing_database_fatal);
    set_idx_record_source(test_source);
    set_idx_note_sink(keep_note);
    g_records = starter_records();
    g_fetches = 0;
    g_notes.clear();
  }
  // The tables are globals, so they are freed here to let the next test start from null pointers;
  // the hooks go back to null for tests outside this fixture.
  void TearDown() override {
    PlayerShip::FreeDatabases();
    set_idx_note_sink(nullptr);
    set_idx_record_source(nullptr);
    set_frontend_fatal_hook(nullptr);
    // Leave the directory before removing it, since it is the current one until this line.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Runs a load and returns the first line of the log the internal error wrote, or an empty string
  // when the load succeeded. The expected texts are therefore compared with the file, not with the
  // exception's message.
  static std::string load_error() {
    try {
      load_databases(1);
    } catch (const DatabaseFatal& e) {
      std::ifstream in("KESTRAVO.LOG");
      std::string line;
      std::getline(in, line);
      // Each failure must be judged by its own log. A file left behind could supply the first line
      // for the next case.
      fs::remove("KESTRAVO.LOG");
      return line;
    }
    return "";
  }
  fs::path old_, dir_;
};

// Holds before the first load and again after a free. The message table itself remains after a
// free, so its rows are checked one by one for a null text.
void expect_all_free() {
  EXPECT_EQ(g_systems_idx, nullptr);
  EXPECT_EQ(g_power_idx, nullptr);
  EXPECT_EQ(g_items_idx, nullptr);
  EXPECT_EQ(g_weapons_idx, nullptr);
  EXPECT_EQ(g_planet_idx, nullptr);
  EXPECT_EQ(g_star_idx, nullptr);
  EXPECT_EQ(g_navdata_names, nullptr);
  EXPECT_EQ(g_navdata_block, nullptr);
  EXPECT_EQ(g_message_block, nullptr);
  for (const MessageInfo& m : g_message_table) EXPECT_EQ(m.text, nullptr);
}

// Gives the bytes a writer function produces for a single record, so the offset tests can index
// them directly. The writer is a parameter, which lets one helper serve all the record types.
template <class Write, class Record>
std::vector<uint8_t> image_of_record(Write write, const Record& record) {
  ByteWriter w;
  write(w, record);
  return w.data();
}

// Counts only "%s", stepping past both characters of each match. "DAMAGE TO %s" gives 1; a
// different conversion such as "%d" would give 0.
int count_fields(const char* text) {
  int n = 0;
  for (const char* p = std::strstr(text, "%s"); p; p = std::strstr(p + 2, "%s")) ++n;
  return n;
}

}  // namespace

// One fetch for each of the eight records makes 8. The repeated load adds none, and the load after
// the free fetches all of them again, which makes 16.
TEST_F(Databases, StarterDataLoadsOnceAndFreesCompletely) {
  expect_all_free();
  ASSERT_EQ(load_databases(1), 0);
  EXPECT_EQ(g_fetches, 8);
  // Kept to compare addresses: equal pointers after the second load show that the tables were not
  // rebuilt, which equal contents alone would not.
  const SystemInfo* systems = g_systems_idx;
  const char* messages = g_message_block;

  // A second load keeps the first tables and asks for nothing.
  EXPECT_EQ(load_databases(1), 0);
  EXPECT_EQ(g_fetches, 8);
  EXPECT_EQ(g_systems_idx, systems);
  EXPECT_EQ(g_message_block, messages);

  PlayerShip::FreeDatabases();
  expect_all_free();
  PlayerShip::FreeDatabases();  // a second free is harmless
  EXPECT_EQ(load_databases(1), 0);
  EXPECT_EQ(g_fetches, 16);
}

// Checks the starter data for agreement between tables, not just for being readable: parts with
// slots, weapons with items, planets with stars, and message formats with their row numbers.
TEST_F(Databases, StarterDataMakesSense) {
  ASSERT_EQ(load_databases(1), 0);
  EXPECT_STREQ(g_systems_idx[21].Name(), "CARGO BAY 1");
  EXPECT_STREQ(g_systems_idx[2].Name(), "NAVITRON COMPUTER");
  // Component systems name their component slot as the replacement unit.
  const int components[4][2] = {{39, 990}, {40, 991}, {51, 992}, {52, 993}};
  for (auto [row, code] : components) EXPECT_EQ(g_systems_idx[row].PartItem(0), code);
  for (int r = 0; r < kSystemRows; ++r) {
    EXPECT_GE(g_systems_idx[r].PartCount(), 2) << r;
    EXPECT_GT(g_systems_idx[r].RepairTime(), 0) << r;
  }
  EXPECT_STREQ(g_items_idx[26].Name(), "PROVISIONS");
  EXPECT_STREQ(g_items_idx[331].Name(), "HYPERION SUBSPACE DEVICE");
  for (int code : {58, 67, 71, 168, 225}) EXPECT_EQ(g_items_idx[code].StorageLocation(), 5);
  for (int code = 341; code <= 357; ++code) EXPECT_EQ(g_items_idx[code].StorageLocation(), 4);
  // Weapon rows start at item kFirstWeaponItem, so item 283 is found at 283 minus that constant.
  // Both tables must give it the same name.
  EXPECT_STREQ(g_weapons_idx[283 - kFirstWeaponItem].Name(), g_items_idx[283].Name());
  EXPECT_LE(g_power_idx[13].Minimum(), g_power_idx[13].Maximum());

  // Every planet lies in a star system, and the systems count their planets.
  std::map<std::string, int> planets;
  // Counts locations by star system name; a name seen for the first time starts at 0.
  for (int p = 0; p < kLocations; ++p) ++planets[g_planet_idx[p].SystemName()];
  for (int s = 0; s < kStarRows; ++s) {
    EXPECT_EQ(g_star_idx[s].PlanetCount(), planets[g_star_idx[s].name]) << g_star_idx[s].name;
    // Systems accounted for are taken out, so whatever is left in the map afterwards is a name
    // some planet uses and no star row has. A star with no planets is entered as 0 by the lookup
    // above and removed here as well.
    planets.erase(g_star_idx[s].name);
  }
  EXPECT_TRUE(planets.empty());
  EXPECT_STREQ(g_planet_idx[0].name, "EARTH");
  EXPECT_STREQ(g_planet_idx[0].starstation, "ASTCOMHQ");

  EXPECT_STREQ(g_navdata_names->Lookup(10), "EARTH");
  EXPECT_STREQ(g_navdata_names->Lookup(42), "CENTAURI");
  EXPECT_STREQ(g_navdata_names->Lookup(0), "UNKNOWN");

  // Rows 536-539 are formats for the system names of rows 450-502; no other text has a field.
  for (int row = 0; row < kMessageRows; ++row) {
    const MessageInfo& m = g_message_table[row];
    bool format = row >= 536 && row <= 539;
    // Exact in both directions: a format row that lost its field fails, and so does a plain text
    // that gained one.
    EXPECT_EQ(count_fields(m.Text()), format ? 1 : 0) << row;
    if (row >= 450 && row <= 502) {
      EXPECT_STRNE(m.Text(), "") << row;
    }
    EXPECT_LE(std::strlen(m.Text()), 127u) << row;
  }
  for (int row : {164, 165, 211, 263, 391, 402, 414, 428, 523, 545, 556, 564, 575, 576})
    EXPECT_STRNE(g_message_table[row].Voice(), "") << row;
}

// A record that is not there cannot be accessed; one that is there but does not read is damaged.
TEST_F(Databases, MissingOrDamagedRecordsEndInTheInternalError) {
  // The faults are negative so that they cannot be mistaken for a byte count. 0 is a real count,
  // used by the star.idx case that empties the record.
  constexpr int kMissing = -1, kStarRenamed = -2, kZeroed = -3;
  struct Case {
    const char* record;
    int keep;  // bytes left of the record, or one of the faults above
    const char* log;
    const char* why;  // the line before the logged one, which is printed too
  } cases[] = {
      {"systems.idx", kMissing, "KESTRAVO: unable to access SYSTEMS.IDX",
       "systems.idx is not a record of library 1 (not open)"},
      {"items.idx", 358 * 57 - 1, "KESTRAVO: ITEMS.IDX is damaged",
       "ITEMS.IDX: record of 20405 bytes, 358 rows of 57 need 20406"},
      {"star.idx", 0, "KESTRAVO: STAR.IDX is damaged", "STAR.IDX: record of 0 bytes"},
      {"message.idx", 1000, "KESTRAVO: MESSAGE.IDX is damaged", "MESSAGE.IDX: record of 1000 bytes ends in row"},
      // A location's star system that STAR.IDX lacks: the charts and markets could not find it.
      {"planet.idx", kStarRenamed, "KESTRAVO: PLANET.IDX is damaged",
       "PLANET.IDX row 0: its star system is no row of STAR.IDX"},
      // Records of their full size, every byte 0: each would read as unused rows, nameless
      // entries or empty messages.
      {"systems.idx", kZeroed, "KESTRAVO: SYSTEMS.IDX is damaged", "SYSTEMS.IDX: a record of zeros throughout"},
      {"power.idx", kZeroed, "KESTRAVO: POWER.IDX is damaged", "POWER.IDX: a record of zeros throughout"},
      {"items.idx", kZeroed, "KESTRAVO: ITEMS.IDX is damaged", "ITEMS.IDX: a record of zeros throughout"},
      {"weapons.idx", kZeroed, "KESTRAVO: WEAPONS.IDX is damaged", "WEAPONS.IDX: a record of zeros throughout"},
      {"planet.idx", kZeroed, "KESTRAVO: PLANET.IDX is damaged", "PLANET.IDX: a record of zeros throughout"},
      {"star.idx", kZeroed, "KESTRAVO: STAR.IDX is damaged", "STAR.IDX: a record of zeros throughout"},
      {"navdata.idx", kZeroed, "KESTRAVO: NAVDATA.IDX is damaged", "NAVDATA.IDX: a record of zeros throughout"},
      {"message.idx", kZeroed, "KESTRAVO: MESSAGE.IDX is damaged", "MESSAGE.IDX: a record of zeros throughout"},
  };
  // Each case damages a fresh copy of the starter records, so exactly one record is bad at a time
  // and the message can only come from that one.
  for (const Case& c : cases) {
    g_records = starter_records();
    std::vector<uint8_t>& record = g_records[c.record];
    if (c.keep == kStarRenamed) record[10] = 'X';  // row 0's star system SOL becomes XOL
    else if (c.keep == kZeroed) std::fill(record.begin(), record.end(), 0);
    else if (c.keep == kMissing) g_records.erase(c.record);
    else record.resize(static_cast<size_t>(c.keep));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_error(), c.log) << c.record;
    const std::string said = testing::internal::GetCapturedStderr();
    // Only the start is compared, because an expected text may stop before a detail, as "ends in
    // row" does before the row number.
    EXPECT_EQ(said.substr(0, std::strlen(c.why)), c.why) << said;
    // The newlines on both sides require the logged text to be a whole line of its own, printed
    // after the explaining line.
    EXPECT_NE(said.find("\n" + std::string(c.log) + "\n"), std::string::npos) << said;
    // Tables read before the failure are still loaded, and a loaded table is not fetched again.
    // Without this free, a later case that damages one of them would go unnoticed.
    PlayerShip::FreeDatabases();
  }
  // A navigation name that runs off the end of its record.
  g_records = starter_records();
  // The byte removed is the second of the last entry's two-byte id, so the last entry no longer
  // fits in the record.
  g_records["navdata.idx"].pop_back();
  EXPECT_EQ(load_error(), "KESTRAVO: NAVDATA.IDX is damaged");
  // The tables before the failing one stay loaded; the next load fetches only the rest.
  EXPECT_NE(g_star_idx, nullptr);
  EXPECT_EQ(g_navdata_names, nullptr);
  g_records = starter_records();
  g_fetches = 0;
  EXPECT_EQ(load_databases(1), 0);
  // The two fetches are navdata.idx, which failed, and message.idx, which comes after it in the
  // load order. The other six tables were kept.
  EXPECT_EQ(g_fetches, 2);
}

// A record is taken as its layout reads it: unused rows (no name), a navigation entry without
// its name and bytes behind the last message, each with a line for the debug log. What cannot be
// held safely is refused all the same, in an unused row too.
TEST_F(Databases, RecordsAreTakenAsTheirLayoutReadsThem) {
  using Records = std::map<std::string, std::vector<uint8_t>>;
  using Bytes = std::vector<uint8_t>;
  // Clears one row of a fixed-size table. A cleared name is what marks a row as unused, and the
  // cases below then put single bad bytes back into such a row.
  auto zero_row = [](Records& r, const char* record, int size, int row) {
    std::fill_n(r[record].begin() + static_cast<ptrdiff_t>(row) * size, size, 0);
  };
  auto navdata = [](const char* name, uint16_t id) {
    ByteWriter w;
    write_navdata_entry(w, name, id);
    return w.data();
  };
  // The rows of the locations in STAR.IDX's last system (XC1).
  auto xc1_locations = [](const Records& r) {
    std::vector<int> rows;
    const Bytes& planets = r.at("planet.idx");
    // The star system's name starts at byte 10 of a planet row and ends with a NUL, so it can be
    // compared in place.
    for (int p = 0; p < kLocations; ++p)
      if (std::strcmp(reinterpret_cast<const char*>(&planets[static_cast<size_t>(p) * kPlanetInfoSize + 10]), "XC1") == 0)
        rows.push_back(p);
    return rows;
  };
  // An entry added at the end starts at the old size, which is the offset the debug line must
  // report.
  const size_t navdata_size = starter_records().at("navdata.idx").size();
  // A change to the records with what the loader must say about it. A refusal and a debug line can
  // both be expected, since rows noted before the refusal have already reached the sink.
  struct Case {
    const char* what;
    std::function<void(Records&)> change;
    std::string said;  // the refusal's first line; "" when the tables load
    std::string note;  // the last line for the debug log; "" for none
    std::function<void()> check = [] {};
  } cases[] = {
      {"bytes behind the last message",
       [](Records& r) { r["message.idx"].insert(r["message.idx"].end(), {'X', 0, 'Y'}); }, "",
       "MESSAGE.IDX: 3 bytes behind row 580 are not read",
       [] { EXPECT_STREQ(g_message_table[536].Text(), "DAMAGE TO %s"); }},
      {"zeros behind the last message", [](Records& r) { r["message.idx"].resize(r["message.idx"].size() + 40); }, "",
       "MESSAGE.IDX: 40 bytes behind row 580 are not read"},
      {"a navigation entry without its name at the end",
       [&](Records& r) {
         const Bytes entry = navdata("", 7);
         r["navdata.idx"].insert(r["navdata.idx"].end(), entry.begin(), entry.end());
       },
       "", "NAVDATA.IDX: entry at " + std::to_string(navdata_size) + " has no name",
       [] {
         EXPECT_STREQ(g_navdata_names->Lookup(7), "");
         EXPECT_STREQ(g_navdata_names->Lookup(10), "EARTH");
       }},
      // The first entry of an id is the one its lookups find, named or not.
      {"a navigation entry without its name first",
       [&](Records& r) {
         const Bytes entry = navdata("", 10);
         r["navdata.idx"].insert(r["navdata.idx"].begin(), entry.begin(), entry.end());
       },
       "", "NAVDATA.IDX: entry at 0 has no name",
       [] {
         EXPECT_STREQ(g_navdata_names->Lookup(10), "");
         EXPECT_STREQ(g_navdata_names->Lookup(42), "CENTAURI");
       }},
      {"an unused system row", [&](Records& r) { zero_row(r, "systems.idx", kSystemInfoSize, 3); }, "",
       "SYSTEMS.IDX row 3: unused, without its name",
       [] {
         EXPECT_STREQ(idx_system_name(3), "SYSTEM 3");
         EXPECT_STREQ(idx_system_name(2), "NAVITRON COMPUTER");
       }},
      {"an unused power row", [&](Records& r) { zero_row(r, "power.idx", kPowerInfoSize, 13); }, "",
       "POWER.IDX row 13: unused, without its name", [] { EXPECT_STREQ(idx_consumer_name(13), "CONSUMER 13"); }},
      {"an unused item row", [&](Records& r) { zero_row(r, "items.idx", kItemInfoSize, 26); }, "",
       "ITEMS.IDX row 26: unused, without its name",
       [] {
         EXPECT_STREQ(idx_item_name(26), "ITEM 26");
         EXPECT_STREQ(idx_item_name(331), "HYPERION SUBSPACE DEVICE");
       }},
      {"an unused weapon row", [&](Records& r) { zero_row(r, "weapons.idx", kWeaponInfoSize, 5); }, "",
       "WEAPONS.IDX row 5: unused, without its name", [] { EXPECT_STREQ(idx_weapon_name(5), "WEAPON 5"); }},
      // Its letters, chart position and star system are a location's: an unused row has none.
      {"an unused location row", [&](Records& r) { zero_row(r, "planet.idx", kPlanetInfoSize, 80); }, "",
       "PLANET.IDX row 80: unused, without its name"},
      {"a location row without its name, its other fields as they were",
       [](Records& r) {
         // A zero first byte empties the name and leaves the rest of the row filled. The type
         // letter at byte 30 is changed as well, to show that such a row still loads as unused.
         r["planet.idx"][80 * kPlanetInfoSize] = 0;
         r["planet.idx"][80 * kPlanetInfoSize + 30] = 'Q';
       },
       "", "PLANET.IDX row 80: unused, without its name"},
      {"an unused star row whose locations are unused too",
       [&](Records& r) {
         // The locations must be cleared along with their star: a named location whose system is
         // no longer in STAR.IDX refuses the load, as the first refusal case below shows. Their
         // own notes come before the star's, which is the last one.
         for (int p : xc1_locations(r)) zero_row(r, "planet.idx", kPlanetInfoSize, p);
         zero_row(r, "star.idx", kStarInfoSize, 24);
       },
       "", "STAR.IDX row 24: unused, without its name"},
      // Refused: what the screens would find no way to, or would index by.
      {"an unused star row a location still names", [&](Records& r) { zero_row(r, "star.idx", kStarInfoSize, 24); },
       "PLANET.IDX row " + std::to_string(xc1_locations(starter_records()).front()) +
           ": its star system is no row of STAR.IDX",
       "STAR.IDX row 24: unused, without its name"},
      {"an unused item row whose storage location is out of range",
       [&](Records& r) {
         zero_row(r, "items.idx", kItemInfoSize, 26);
         // Byte 35 is the storage location. The row has no name, yet 6 is refused just as in a row
         // in use.
         r["items.idx"][26 * kItemInfoSize + 35] = 6;
       },
       "ITEMS.IDX row 26: bad storage location", ""},
      {"an unused system row of more than 20 parts",
       [&](Records& r) {
         zero_row(r, "systems.idx", kSystemInfoSize, 3);
         // Byte 62 is the low byte of the part count. The part list has 20 entries, so 21 would
         // reach beyond it.
         r["systems.idx"][3 * kSystemInfoSize + 62] = 21;
       },
       "SYSTEMS.IDX row 3: more than 20 parts", ""},
      {"an unused row's text without its terminator",
       [&](Records& r) {
         zero_row(r, "items.idx", kItemInfoSize, 26);
         // The text at byte 36 is three bytes long, so three letters leave no room for its NUL.
         std::fill_n(r["items.idx"].begin() + 26 * kItemInfoSize + 36, 3, 'A');
       },
       "ITEMS.IDX row 26: text without its terminator", ""},
      {"a location without its star system", [](Records& r) { r["planet.idx"][80 * kPlanetInfoSize + 10] = 0; },
       "PLANET.IDX row 80: a location without its star system", ""},
  };
  for (const Case& c : cases) {
    g_records = starter_records();
    c.change(g_records);
    g_notes.clear();
    testing::internal::CaptureStderr();
    const std::string log = load_error();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.said.empty()) {
      EXPECT_EQ(log, "") << c.what << ": " << said;
      // The check reads the global tables, so it runs only when the load succeeded.
      if (log.empty()) c.check();
    } else {
      EXPECT_NE(log, "") << c.what;
      EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.what;
    }
    if (c.note.empty()) {
      EXPECT_EQ(g_notes, std::vector<std::string>{}) << c.what;
    } else {
      // Only the last debug line is compared, because a case may clear several rows and produce
      // one line for each. The empty check keeps back() from being called on an empty vector.
      EXPECT_EQ(g_notes.empty() ? "" : g_notes.back(), c.note) << c.what;
    }
    PlayerShip::FreeDatabases();
  }
}

// Calls the parsers without the loader, so the error string is seen exactly as the parser makes
// it. The size error shows the sum: 95 rows of 106 bytes need 10070, and one byte less is refused.
TEST(DatabaseParse, FixedTablesCheckSizeAndTexts) {
  const std::vector<uint8_t>& systems = starter_records().at("systems.idx");
  const std::vector<uint8_t>& items = starter_records().at("items.idx");
  std::vector<SystemInfo> sys(kSystemRows);
  std::vector<ItemInfo> its(kItemRows);
  std::string error;
  EXPECT_TRUE(parse_systems_idx(systems.data(), systems.size(), sys.data(), &error)) << error;
  EXPECT_FALSE(parse_systems_idx(systems.data(), systems.size() - 1, sys.data(), &error));
  EXPECT_EQ(error, "SYSTEMS.IDX: record of 10069 bytes, 95 rows of 106 need 10070");

  // The offset counts from the start of row 3, and the bytes overwrite what the starter data has
  // there. Sixty-two letters at offset 0 fill the system name up to the part count at 62, leaving
  // no NUL.
  struct Case {
    size_t offset;  // into the record of row 3
    std::vector<uint8_t> bytes;
    const char* error;
  } system_cases[] = {
      {0, std::vector<uint8_t>(62, 'A'), "SYSTEMS.IDX row 3: text without its terminator"},
      {62, {21, 0}, "SYSTEMS.IDX row 3: more than 20 parts"},
  };
  for (const Case& c : system_cases) {
    // A fresh copy for each case, so that an earlier bad byte cannot be the one reported.
    std::vector<uint8_t> bad = systems;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + 3 * kSystemInfoSize + c.offset);
    EXPECT_FALSE(parse_systems_idx(bad.data(), bad.size(), sys.data(), &error));
    EXPECT_EQ(error, c.error);
  }
  Case item_cases[] = {
      {36, {'A', 'B', 'C'}, "ITEMS.IDX row 3: text without its terminator"},
      {39, std::vector<uint8_t>(11, 'S'), "ITEMS.IDX row 3: text without its terminator"},
      {35, {6}, "ITEMS.IDX row 3: bad storage location"},
      // A text is text: a byte below the blank is no character the screens draw.
      {0, {'A', 0x01, 'B', 0}, "ITEMS.IDX row 3: a text with a control character in it"},
  };
  for (const Case& c : item_cases) {
    std::vector<uint8_t> bad = items;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + 3 * kItemInfoSize + c.offset);
    EXPECT_FALSE(parse_items_idx(bad.data(), bad.size(), its.data(), &error));
    EXPECT_EQ(error, c.error);
  }
  // A location is what the info screen and the charts show of it.
  const std::vector<uint8_t>& planets = starter_records().at("planet.idx");
  std::vector<PlanetInfo> places(kLocations);
  EXPECT_TRUE(parse_planet_idx(planets.data(), planets.size(), places.data(), &error)) << error;
  // Numbers wider than a byte are stored low byte first: E0 01 at offset 79 is a vertical chart
  // position of 480, which is refused as off the screen. The 101 and the 2 are each one above the
  // highest value accepted.
  Case planet_cases[] = {
      {10, {0}, "PLANET.IDX row 3: a location without its star system"},
      {37, {'X'}, "PLANET.IDX row 3: a type, weather or temperature letter the info screen does not know"},
      {41, {101}, "PLANET.IDX row 3: a percentage above 100"},
      {67, {2}, "PLANET.IDX row 3: a legality other than 0 or 1"},
      {79, {0xE0, 0x01}, "PLANET.IDX row 3: a chart position off the screen"},
  };
  for (const Case& c : planet_cases) {
    std::vector<uint8_t> bad = planets;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + 3 * kPlanetInfoSize + c.offset);
    EXPECT_FALSE(parse_planet_idx(bad.data(), bad.size(), places.data(), &error));
    EXPECT_EQ(error, c.error);
  }
  // A longer record is fine: only rows x size bytes are read.
  std::vector<uint8_t> longer = items;
  longer.resize(longer.size() + 9, 0xEE);
  EXPECT_TRUE(parse_items_idx(longer.data(), longer.size(), its.data(), &error));
}

TEST(DatabaseParse, NavdataEntriesMustLieInsideTheRecord) {
  // Packs the entries one after another as name, NUL and two-byte id, with nothing between them.
  // Cutting bytes off the end therefore damages only the last entry.
  auto record = [](std::initializer_list<std::pair<const char*, uint16_t>> entries) {
    ByteWriter w;
    for (auto [name, id] : entries) write_navdata_entry(w, name, id);
    return std::string(w.data().begin(), w.data().end());
  };
  std::string good = record({{"DELTA", 40}, {"ALPHA", 10}, {"OMEGA", 90}, {"ALPHA TWO", 10}});
  {
    // Keys go in as 40, 10, 90 and 10 again, so the tree gets a smaller key, a larger one and a
    // duplicate. 11 was not inserted and gives the fallback text.
    NameTree tree;
    std::string error;
    // The last entry ends exactly at the record's end.
    ASSERT_TRUE(parse_navdata(good.data(), good.size(), &tree, &error)) << error;
    EXPECT_STREQ(tree.Lookup(40), "DELTA");
    EXPECT_STREQ(tree.Lookup(10), "ALPHA");  // the first inserted of a key wins
    EXPECT_STREQ(tree.Lookup(90), "OMEGA");
    EXPECT_STREQ(tree.Lookup(11), "UNKNOWN");
  }
  // The cuts move backwards through the last entry: half its id, the whole id, the NUL, then two
  // letters of "ALPHA TWO".
  struct Case {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"id cut to one byte", good.substr(0, good.size() - 1)},
      {"id missing", good.substr(0, good.size() - 2)},
      {"name without its NUL", good.substr(0, good.size() - 3)},
      {"name cut short", good.substr(0, good.size() - 5)},
  };
  for (const Case& c : bad) {
    NameTree tree;
    std::string error;
    EXPECT_FALSE(parse_navdata(c.bytes.data(), c.bytes.size(), &tree, &error)) << c.what;
    EXPECT_NE(error.find("runs past the record"), std::string::npos) << c.what;
    // DELTA is the first entry and is whole in each cut record, so its absence shows that the
    // record is checked to its end before anything goes into the tree.
    EXPECT_STREQ(tree.Lookup(40), "UNKNOWN") << c.what;  // nothing was inserted
  }
  NameTree empty;
  // A record of no bytes simply has no entries and is accepted. The error pointer may be null
  // here, as there is nothing to report.
  EXPECT_TRUE(parse_navdata("", 0, &empty, nullptr));
}

TEST(DatabaseParse, MessagesNeedAll581Pairs) {
  ByteWriter w;
  // The voice file comes first and the text second. Row 0 has both empty, which must still count
  // as a row and not as the end of the table.
  for (int i = 0; i < kMessageRows; ++i) write_message_entry(w, i ? "V.WAV" : "", i ? "TEXT" : "");
  std::string block(w.data().begin(), w.data().end());
  std::vector<MessageInfo> table(kMessageRows);
  std::string error;
  ASSERT_TRUE(parse_messages(block.data(), block.size(), table.data(), &error)) << error;
  EXPECT_STREQ(table[0].Voice(), "");
  EXPECT_STREQ(table[580].Text(), "TEXT");
  EXPECT_STREQ(table[580].Voice(), "V.WAV");

  std::vector<MessageInfo> untouched(kMessageRows);
  // From the last byte alone up to the whole block. An empty record is refused here, unlike for
  // the navigation names, because a fixed number of rows is required.
  for (size_t cut : {size_t{1}, size_t{6}, block.size() / 2, block.size()}) {
    std::string shorter = block.substr(0, block.size() - cut);
    EXPECT_FALSE(parse_messages(shorter.data(), shorter.size(), untouched.data(), &error)) << cut;
    EXPECT_NE(error.find("ends in row"), std::string::npos);
    // Even the half record has its first rows complete, yet row 0 stays null: the table is filled
    // only once all the rows are known to be there.
    EXPECT_EQ(untouched[0].text, nullptr);  // nothing filled in
  }
}

// Pins each field to its byte offset with values whose bytes differ, so a shifted field or a
// swapped byte order shows up. The round trip below could not see an error made alike in reader
// and writer.
TEST(DatabaseRecords, ImagesHaveTheFieldOffsets) {
  SystemInfo s{};
  std::strcpy(s.name, "HULL");
  s.part_count = 2;
  s.parts[0] = 992;
  s.parts[19] = 0x1234;
  s.repair_time = 0xBEEF;
  std::vector<uint8_t> img = image_of_record(write_system_info, s);
  ASSERT_EQ(img.size(), static_cast<size_t>(kSystemInfoSize));
  EXPECT_EQ(img[62], 2);
  EXPECT_EQ(img[64] | img[65] << 8, 992);
  // The last of the 20 parts lies at 64 + 19 * 2 = 102, directly before the repair time at 104,
  // which ends the 106-byte row.
  EXPECT_EQ(img[102] | img[103] << 8, 0x1234);
  EXPECT_EQ(img[104] | img[105] << 8, 0xBEEF);

  ItemInfo it{};
  it.base_price = -2;
  it.storage_location = 3;
  it.weight = 0x0102;
  it.restock = 0x0304;
  it.stock_base = 0x0506;
  img = image_of_record(write_item_info, it);
  ASSERT_EQ(img.size(), static_cast<size_t>(kItemInfoSize));
  // The price takes four bytes, 31 to 34. For -2 these are FE FF FF FF, so the first and last byte
  // show both the order and the sign.
  EXPECT_EQ(img[31], 0xFE);
  EXPECT_EQ(img[34], 0xFF);
  EXPECT_EQ(img[35], 3);
  EXPECT_EQ(img[50], 2);
  EXPECT_EQ(img[53], 4);
  EXPECT_EQ(img[55], 6);

  PlanetInfo p{};
  p.type = 'W';
  p.weather = 'C';
  p.temperature = 'T';
  p.tech_level = 9;
  p.inflation_factor = 4;
  p.legality = 1;
  p.chart_x = 300;
  p.chart_y = -1;
  img = image_of_record(write_planet_info, p);
  ASSERT_EQ(img.size(), static_cast<size_t>(kPlanetInfoSize));
  EXPECT_EQ(img[30], 'W');
  EXPECT_EQ(img[37], 'C');
  EXPECT_EQ(img[38], 'T');
  EXPECT_EQ(img[62], 9);
  EXPECT_EQ(img[66], 4);
  EXPECT_EQ(img[67], 1);
  // 300 does not fit in one byte, so both are put together again: 0x2C + 0x01 * 256.
  EXPECT_EQ(img[77] | img[78] << 8, 300);
  EXPECT_EQ(img[79], 0xFF);

  StarInfo st{};
  st.planets = 3;
  st.starbases = 1;
  st.chart_x = 0x0A0B;
  st.chart_y = 7;
  img = image_of_record(write_star_info, st);
  ASSERT_EQ(img.size(), static_cast<size_t>(kStarInfoSize));
  EXPECT_EQ(img[57], 3);
  EXPECT_EQ(img[59], 1);
  EXPECT_EQ(img[69], 0x0B);
  EXPECT_EQ(img[71], 7);

  WeaponInfo wi{};
  wi.min_range = 5;
  wi.max_range = 60;
  wi.picture_column = 2;
  wi.picture_row = 9;
  img = image_of_record(write_weapon_info, wi);
  ASSERT_EQ(img.size(), static_cast<size_t>(kWeaponInfoSize));
  EXPECT_EQ(img[18], 5);
  EXPECT_EQ(img[20], 60);
  EXPECT_EQ(img[40], 2);
  EXPECT_EQ(img[42], 9);

  PowerInfo pw{};
  pw.maximum = 25;
  pw.minimum = 10;
  img = image_of_record(write_power_info, pw);
  ASSERT_EQ(img.size(), static_cast<size_t>(kPowerInfoSize));
  EXPECT_EQ(img[25], 25);
  EXPECT_EQ(img[27], 10);
}

TEST(DatabaseRecords, StarterRecordsRoundTripExactly) {
  // Reading every record and writing it again gives the same bytes.
  auto round_trip = [](const char* name, int rows, int size, auto read, auto write, auto blank) {
    const std::vector<uint8_t>& rec = starter_records().at(name);
    ByteWriter w;
    for (int i = 0; i < rows; ++i) {
      // The reader is given one row's bytes only, so a read function cannot take its values from
      // the next row.
      ByteReader r(rec.data() + static_cast<size_t>(i) * size, static_cast<size_t>(size));
      auto record = blank;
      read(r, record);
      write(w, record);
    }
    // Comparing whole vectors also checks the length: the record must be exactly rows times size
    // bytes, with nothing behind the last row.
    EXPECT_EQ(w.data(), rec) << name;
  };
  round_trip("systems.idx", kSystemRows, kSystemInfoSize, read_system_info, write_system_info, SystemInfo{});
  round_trip("power.idx", kPowerConsumers, kPowerInfoSize, read_power_info, write_power_info, PowerInfo{});
  round_trip("items.idx", kItemRows, kItemInfoSize, read_item_info, write_item_info, ItemInfo{});
  round_trip("weapons.idx", kWeaponRows, kWeaponInfoSize, read_weapon_info, write_weapon_info, WeaponInfo{});
  round_trip("planet.idx", kLocations, kPlanetInfoSize, read_planet_info, write_planet_info, PlanetInfo{});
  round_trip("star.idx", kStarRows, kStarInfoSize, read_star_info, write_star_info, StarInfo{});
}

TEST(DatabaseLibrary, LoadsFromTheBuildersLibrary) {
  // The records as the data builder writes them into library 1, read back through the
  // game's library reader.
  std::vector<LibraryRecord> records;
  for (const auto& [name, bytes] : starter_records()) records.push_back({name, bytes});
  std::string error;
  // Static, because the stream opened below reads from this buffer in place and the library keeps
  // that stream open beyond the call.
  static std::vector<uint8_t> image;
  image = library_image(records, LibraryFormat::kNew, &error);
  ASSERT_TRUE(error.empty()) << error;
  // Closes what earlier tests in the same process may have left open, so the library opened below
  // is the only one.
  MfsCloseAll();
  MfsSetLimits(256, 0);
  int id = MfsOpenLibraryStream(0, fmemopen(image.data(), image.size(), "rb"), "DH3LIB1A.RES");
  ASSERT_NE(id, 0);
  // With no test source set, the loader fetches its records through the library reader, using the
  // id just returned instead of the fixture's 1.
  set_idx_record_source(nullptr);
  ASSERT_EQ(load_databases(id), 0);
  EXPECT_STREQ(g_items_idx[26].Name(), "PROVISIONS");
  EXPECT_STREQ(g_message_table[536].Text(), "DAMAGE TO %s");
  free_databases();
  MfsCloseAll();
  MfsFreeCache();
}
