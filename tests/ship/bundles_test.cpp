// Saved-game bundles and profile names: what is written comes back byte for byte, and a
// damaged bundle or names file is refused or read safely, never half-taken.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engineering_fixture.h"
#include "ship/bundles.h"
#include "ship/reports.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a names file by hand: a length byte, then that many characters, with no terminator or
// padding. {"ONE"} becomes 3, 'O', 'N', 'E'. The length is cut to one byte, so a name here must
// stay below 256 characters.
Bytes pro_of(const std::vector<std::string>& names) {
  Bytes b;
  for (const std::string& n : names) {
    b.push_back(static_cast<uint8_t>(n.size()));
    b.insert(b.end(), n.begin(), n.end());
  }
  return b;
}

ProfileNames names_of(const Bytes& bytes) {
  ByteReader r(bytes);
  return read_profile_names(r);
}

// Three slots are set and seven stay free; each is then read back from the writer's bytes. An
// empty name is a name of its own and must not turn into a free slot.
TEST(ProfileNames, RoundTripCutsAndFreeSlots) {
  ProfileNames p = free_profile_names();
  std::snprintf(p.names[0], sizeof p.names[0], "%s", "FIRST GAME");
  std::snprintf(p.names[3], sizeof p.names[3], "%s", "");
  std::snprintf(p.names[9], sizeof p.names[9], "%s", "A NAME OF THIRTY ONE CHARACTERS");
  ByteWriter w;
  write_profile_names(w, p);
  const ProfileNames back = names_of(w.data());
  EXPECT_STREQ(back.names[0], "FIRST GAME");
  EXPECT_STREQ(back.names[1], "<AVAILABLE>");
  EXPECT_STREQ(back.names[3], "");
  EXPECT_STREQ(back.names[9], "A NAME OF THIRTY ONE CHAR") << "written with 25 characters";
  EXPECT_EQ(std::strlen(back.names[9]), 25u);
  // Ten length bytes, 10 characters of "FIRST GAME", seven free slots of 11 characters each,
  // nothing for the empty name and 25 for the cut one: 122 bytes.
  EXPECT_EQ(w.data().size(), 10u + 10 + 11 * 7 + 25);

  EXPECT_TRUE(profile_name_free("<AVAILABLE>"));
  EXPECT_TRUE(profile_name_free("<BLANK>"));
  EXPECT_FALSE(profile_name_free(""));
  EXPECT_FALSE(profile_name_free("<BLANK"));
}

TEST(ProfileNames, DamagedFilesReadSafely) {
  // An over-long length byte keeps 31 characters and the next record stays in step.
  const std::string long_name(200, 'L');
  // The length byte says 200, so after keeping 31 characters the reader must still pass over the
  // other 169 to find "NEXT".
  ProfileNames p = names_of(pro_of({long_name, "NEXT"}));
  EXPECT_EQ(std::string(p.names[0]), std::string(31, 'L'));
  EXPECT_STREQ(p.names[1], "NEXT");
  EXPECT_STREQ(p.names[2], "<AVAILABLE>");
  // A record cut by the end of the file, and the missing ones, read as free.
  Bytes cut = pro_of({"ONE", "TWO"});
  // The third record promises nine characters and brings one.
  cut.push_back(9);
  cut.push_back('X');
  p = names_of(cut);
  EXPECT_STREQ(p.names[1], "TWO");
  EXPECT_STREQ(p.names[2], "<AVAILABLE>");
  EXPECT_STREQ(p.names[9], "<AVAILABLE>");
  // The older roster's word, and a NUL inside a name.
  p = names_of(pro_of({"<BLANK>", std::string("AB\0CD", 5)}));
  EXPECT_TRUE(profile_name_free(p.names[0]));
  EXPECT_STREQ(p.names[1], "AB");
  p = names_of({});
  for (const auto& name : p.names) EXPECT_STREQ(name, "<AVAILABLE>");
}

// The cut to 25 characters comes before the trailing blanks are dropped. In the last case 23
// letters and two blanks fill the 25, the Z falls away, and the blanks, now at the end, go too.
// Tabs and control characters at the end count as blanks; leading blanks stay.
TEST(ProfileNames, TypedNamesAreStoredWithoutTrailingBlanks) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"MY GAME", "MY GAME"},
      {"MY GAME   ", "MY GAME"},
      {"     ", ""},
      {"  LEAD", "  LEAD"},
      {"TAB\t\x01", "TAB"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY   Z", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"ABCDEFGHIJKLMNOPQRSTUVW  Z", "ABCDEFGHIJKLMNOPQRSTUVW"},
  };
  for (const auto& c : cases) EXPECT_EQ(stored_bundle_name(c.typed), c.stored) << c.typed;
}

class BundleFormat : public ShipWorld {
 protected:
  // The image and the crew lists come from the record, while log and save game are fixed here. The
  // save game holds a zero and 0xFF, so treating it as text would show.
  Bundle BundleOf(PlayerShip& p) {
    Bundle b = bundle_of_record(p);
    b.log = {"[JAN 1 2215]", "    08:00 - ASTCOM HQ", "    DREADHULL COMMISSIONED", " "};
    b.save_game = {'S', 'A', 'V', 0, 1, 2, 0xFF};
    return b;
  }
  static Bytes Encode(const Bundle& b) {
    ByteWriter w;
    write_bundle(w, b);
    return w.data();
  }
};

// The guest and the ticks make the record differ from a new ship's before it is bundled.
TEST_F(BundleFormat, EverySectionComesBackAndASecondWriteIsTheSame) {
  ship->RunTicks(30);
  ship->AddGuest("VISITOR", kCompartmentGalley);
  const Bundle b = BundleOf(*ship);
  const Bytes bytes = Encode(b);
  ASSERT_EQ(b.image.size(), static_cast<size_t>(kPlayerImageSize));

  Bundle back;
  std::unique_ptr<PlayerShip> record;
  std::string fault;
  ASSERT_TRUE(read_bundle(bytes, &back, &record, &fault)) << fault;
  ASSERT_TRUE(record);
  EXPECT_EQ(back.image, b.image);
  EXPECT_EQ(back.crew_lists, b.crew_lists);
  EXPECT_EQ(back.log, b.log);
  EXPECT_EQ(back.save_game, b.save_game);
  EXPECT_EQ(record->commander_id, ship->commander_id);
  EXPECT_EQ(record->Person(kFirstGuest)->Location() != nullptr, true);
  // The crew file's reader puts each list's entries in reverse order, so the second round
  // writes the first bundle again byte for byte.
  auto round = [&](const Bytes& in) {
    // Writes the bundle anew from the record that was read, not from the image beside it, so
    // whatever the record fails to take over shows as a difference. Log and save game are no part
    // of the record and are carried across by hand. A failed read gives empty bytes, which the
    // comparisons then reject.
    Bundle parts;
    std::unique_ptr<PlayerShip> taken;
    std::string why;
    EXPECT_TRUE(read_bundle(in, &parts, &taken, &why)) << why;
    if (!taken) return Bytes();
    Bundle out = BundleOf(*taken);
    out.log = parts.log;
    out.save_game = parts.save_game;
    return Encode(out);
  };
  const Bytes once = round(bytes);
  EXPECT_EQ(once.size(), bytes.size());
  EXPECT_EQ(round(once), bytes);

  // Without log or save game: only the end mark, and nothing after it.
  Bundle bare = b;
  // The same parts are read into again while they still hold the first log and save game, so the
  // empty results also show that a read replaces old contents.
  bare.log.clear();
  bare.save_game.clear();
  const Bytes bare_bytes = Encode(bare);
  // Twelve characters of the mark and its closing NUL make 13 bytes.
  const std::string tail(bare_bytes.end() - 13, bare_bytes.end());
  EXPECT_EQ(tail, std::string("<END OF LOG>", 13));
  ASSERT_TRUE(read_bundle(bare_bytes, &back, &record, &fault)) << fault;
  EXPECT_TRUE(back.log.empty());
  EXPECT_TRUE(back.save_game.empty());
}

// A record keeps at most 254 characters, so 300 become 254. The empty record counts, and the last
// one is left out because no NUL ends it. A bundle holding a record of exactly 254 must still be
// accepted.
TEST_F(BundleFormat, LogRecordsKeepTheirBound) {
  const std::string long_text(300, 'x');
  Bytes file;
  for (const std::string& r : {std::string("ONE"), long_text, std::string("")}) {
    file.insert(file.end(), r.begin(), r.end());
    file.push_back(0);
  }
  file.push_back('c');  // a record the file cut off
  const std::vector<std::string> records = read_log_records(file);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].size(), 254u);
  Bundle b = BundleOf(*ship);
  b.log = records;
  Bundle back;
  std::unique_ptr<PlayerShip> record;
  std::string fault;
  EXPECT_TRUE(read_bundle(Encode(b), &back, &record, &fault)) << fault;
  EXPECT_EQ(back.log, records);
}

TEST_F(BundleFormat, DamagedBundlesAreRefusedWhole) {
  const Bundle good = BundleOf(*ship);
  const Bytes bytes = Encode(good);
  // The sections follow one another as image, crew lists, log and save game. The log therefore
  // starts at lists_end, and log_end lies just behind the end mark's NUL.
  const size_t lists_end = kPlayerImageSize + good.crew_lists.size();
  const size_t log_end = bytes.size() - good.save_game.size();
  // Changes a field in a decoded copy and encodes the image again. The rows using it expect the
  // fault of the field, not of the checksum, so the image has to get past the checksum first.
  auto with_image = [&](const std::function<void(PlayerShip&)>& damage) {
    PlayerShip copy;
    ByteReader r(good.image);
    read_player_ship(r, copy);
    damage(copy);
    Bundle b = good;
    b.image = bundle_image(copy);
    return Encode(b);
  };
  struct Row {
    const char* what;
    Bytes data;
    const char* said;
  };
  Bytes checksum = bytes;
  checksum[500] ^= 0x20;
  const std::string log_end_mark("<END OF LOG>", 13);
  Bytes no_nul = Bytes(bytes.begin(), bytes.begin() + static_cast<long>(lists_end));
  no_nul.insert(no_nul.end(), 300, 'x');
  Bytes too_long = Bytes(bytes.begin(), bytes.begin() + static_cast<long>(lists_end));
  // One character over the bound of 254, with NUL and end mark in place, so only the length is at
  // fault.
  too_long.insert(too_long.end(), 255, 'x');
  too_long.push_back(0);
  too_long.insert(too_long.end(), log_end_mark.begin(), log_end_mark.end());
  Bytes no_end = Bytes(bytes.begin(), bytes.begin() + static_cast<long>(lists_end + 5));
  Bytes lists_mark = bytes;
  lists_mark[kPlayerImageSize] = 'Z';
  const Row rows[] = {
      {"empty", {}, "less than the record's"},
      {"cut in the image", Bytes(bytes.begin(), bytes.begin() + 24000), "less than the record's"},
      {"checksum", checksum, "checksum does not match"},
      {"record field", with_image([](PlayerShip& p) { p.systems[12].condition = 101; }), "system 12 has condition 101"},
      {"alert state", with_image([](PlayerShip& p) { p.alert_state = 9; }), "alert state is 9"},
      {"cut in the crew lists", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(lists_end - 40)),
       "the crew lists"},
      {"crew list mark", lists_mark, "the crew lists: error loading COMLST"},
      {"cut in the log", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(log_end - 3)),
       "the log ends inside a record"},
      {"log record without NUL", no_nul, "has no end"},
      {"log record of 255 characters", too_long, "has no end"},
      {"log without its end mark", no_end, "the log ends inside a record"},
      {"garbage", Bytes(30000, 0xA5), "checksum does not match"},
  };
  for (const Row& row : rows) {
    Bundle back;
    // Both outputs start out filled: a refused read must leave the parts as they were but clear
    // the record pointer.
    back.log = {"kept"};
    auto record = std::make_unique<PlayerShip>();
    std::string fault;
    EXPECT_FALSE(read_bundle(row.data, &back, &record, &fault)) << row.what;
    EXPECT_NE(fault.find(row.said), std::string::npos) << row.what << ": " << fault;
    EXPECT_FALSE(record) << row.what;
    EXPECT_EQ(back.log, std::vector<std::string>{"kept"}) << row.what << ": nothing taken";
  }
}

}  // namespace
