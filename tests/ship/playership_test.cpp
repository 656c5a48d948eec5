// The player record: its image (size, checksum span, offsets of a new career, the fields
// other code names by offset), a new career and a new ship, and the accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "host/crt.h"
#include "idx_fixture.h"
#include "image_diff.h"
#include "ship/reports.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/scrambler.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "ship/shipnode.h"

namespace {

// Database values a new ship reads, chosen so each item, consumer and location differs.
uint16_t restock_of(int code) { return code >= 341 ? (code == 357 ? 0 : 1) : static_cast<uint16_t>(code % 7); }
// The steps of 3 give each consumer its own maximum (consumer 0 has 10, consumer 3 has 19,
// consumer 17 has 61), so a power slot filled from the wrong consumer shows up in the image test.
uint16_t power_max_of(int i) { return static_cast<uint16_t>(10 + 3 * i); }
// Weapons in the weapon bays, other stores in the cargo bays, persons in quarters.
int storage_of(int code) { return code >= 341 ? 4 : code >= 257 && code <= 285 ? 2 + code % 2 : code % 2; }
// The factor runs 0 to 5 and repeats. The image test expects 100 + 10 * factor for a location, so
// location 0 gives 100 and location 5 gives 150.
uint8_t inflation_of(int loc) { return static_cast<uint8_t>(loc % 6); }

// The databases are global tables, not part of a record, so each test fills them before it makes
// its own player and releases them afterwards. Tests compute their expected values from the same
// helper functions that fill the tables here.
class PlayerShipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record source has to be chosen before the first PlayerShip is constructed, because that
    // constructor reads the tables. The loops below then overwrite single fields, and the tests
    // rely on later constructors leaving those changes in place.
    use_starter_databases();
    PlayerShip loader;  // loads the databases
    for (int code = 0; code < kItemRows; ++code) {
      ItemInfo& item = g_items_idx[code];
      item.restock = restock_of(code);
      // Weights run from 1 to 3. NewCareerInvariants repeats this formula to work out the occupied
      // storage, so the two must be changed together.
      item.weight = static_cast<uint16_t>(1 + code % 3);
      item.storage_location = static_cast<uint8_t>(storage_of(code));
    }
    for (int i = 0; i < kPowerConsumers; ++i) g_power_idx[i].maximum = power_max_of(i);
    for (int loc = 0; loc < kLocations; ++loc) g_planet_idx[loc].inflation_factor = inflation_of(loc);
  }
  void TearDown() override {
    PlayerShip::FreeDatabases();
    set_idx_record_source(nullptr);
  }

  // The generator is seeded after construction and directly before the career starts, so the draws
  // depend on the seed alone. The default slot 3 is the value the tests expect in profile_slot and
  // at +88 of the image.
  std::unique_ptr<PlayerShip> NewCareer(uint32_t seed, uint16_t slot = 3) {
    auto p = std::make_unique<PlayerShip>();
    crt_srand(seed);
    p->NewCareer(slot);
    return p;
  }

  // Goes through the writer rather than the object's memory, so the offsets in these tests are
  // those of the written record, whatever padding or pointer size the build uses.
  static std::vector<uint8_t> Image(const PlayerShip& p) { return image_of(p, write_player_ship); }
};

// Reads at most width bytes and cuts at the first NUL. Without a NUL, find gives npos and the
// whole field is returned. The caller must make sure that at + width lies inside the image.
std::string text_at(const std::vector<uint8_t>& v, size_t at, size_t width) {
  std::string s(reinterpret_cast<const char*>(&v[at]), width);
  return s.substr(0, s.find('\0'));
}

// Number of compartments whose system list holds the system.
int compartments_holding(PlayerShip& p, const ShipSystem* s) {
  // The comparison adds 0 or 1 for every list entry, so a system entered twice in one compartment
  // counts as 2, just like one entered in two compartments. The expected answer of 1 rules out
  // both.
  int n = 0;
  for (int id = 0; id < kCompartments; ++id) {
    SystemList& list = p.Compartment(static_cast<int16_t>(id))->Systems();
    for (int k = 0; k < list.Count(); ++k) n += list.ItemAt(k) == s;
  }
  return n;
}

// Counts by address, as for systems. A person without a location must give 0, which catches an
// occupant list that still holds somebody who was taken out.
int compartments_with_person(PlayerShip& p, const CrewMember* c) {
  int n = 0;
  for (int id = 0; id < kCompartments; ++id) {
    CrewList& list = p.Compartment(static_cast<int16_t>(id))->Occupants();
    for (int k = 0; k < list.Count(); ++k) n += list.ItemAt(k) == c;
  }
  return n;
}

// Every system and every person sits where it says it does, and only there.
void expect_consistent_ship(PlayerShip& p) {
  // A failed ASSERT leaves only this helper; the calling test carries on. The null checks come
  // first because the loops below go through these pointers.
  ASSERT_NE(p.node_list, nullptr);
  ASSERT_EQ(p.node_list->Count(), kCompartments);
  for (int id = 0; id < kAllSystems; ++id) {
    ShipSystem* s = p.System(static_cast<int16_t>(id));
    ASSERT_NE(s->node, nullptr) << "system " << id;
    EXPECT_EQ(compartments_holding(p, s), 1) << "system " << id;
    EXPECT_EQ(s->node_id, s->node->Id());
  }
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    CrewMember* c = p.Person(static_cast<int16_t>(slot));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(compartments_with_person(p, c), c->Location() ? 1 : 0) << "slot " << slot;
  }
}

}  // namespace

TEST_F(PlayerShipTest, ImageOfANewCareer) {
  auto p = NewCareer(4);
  const auto image = Image(*p);
  ASSERT_EQ(image.size(), static_cast<size_t>(kPlayerImageSize));
  // The data before the filler ends at +24316, which is 8 * 3039 + 4. Only together with the four
  // filler bytes does the length, 24320, divide by 8.
  EXPECT_EQ(kPlayerDataSize % 8, 0);

  struct Text { size_t at, width; const char* value; };
  const Text texts[] = {
      {0, 20, "<AVAILABLE>"}, {20989, 10, "ASTCOMHQ"}, {24153, 9, "EARTHZ"}, {24184, 12, "EARTH"},
      {24196, 12, ""},        {24208, 12, ""},         {24276, 20, " "},     {24296, 4, "MK2"},
  };
  for (const Text& t : texts) EXPECT_EQ(text_at(image, t.at, t.width), t.value) << "+" << t.at;

  struct Number { size_t at; int width; uint32_t value; };
  // Offsets in arrays are written as start + record size * index + field. The starts follow from
  // one another: 53 systems of 51 bytes from 5984 end at 8687, four shuttles of 1307 end at 13915,
  // four records of 1427 end at 19623, and four of 25 end at 19723. Changing the size of one
  // record therefore moves every offset after it.
  const Number numbers[] = {
      {20, 2, 0},           {22, 2, 0},           {24, 2, 0},           {30, 2, 1},
      {32, 2, 0},           {46, 4, 75000},       {50, 4, 75000},       {54, 2, 0},
      {70, 2, 0},           {72, 4, 0},           {80, 2, 0},           {82, 4, 136380},
      {86, 2, 420},         {88, 2, 3},           {90 + 2 * 12, 2, restock_of(12)},
      {90 + 2 * 357, 2, 0}, {810, 2, power_max_of(0)}, {810 + 2 * 3, 2, 5},
      {810 + 2 * 18, 2, 0}, {810 + 2 * 17, 2, power_max_of(17)},
      {856, 2, 269},        {856 + 2 * 5, 2, 277}, {856 + 2 * 10, 2, 275}, {856 + 2 * 19, 2, 272},
      {896, 2, 196},        {896 + 2 * 5, 2, 198}, {896 + 2 * 6, 2, 9999}, {916, 2, 284},
      {916 + 2 * 9, 2, 285}, {936, 2, 0},         {1618, 2, 1500},
      {2568 + 842, 2, 6},   {2568 + 850, 2, 1},   {2568 + 854 * 3 + 4, 2, 3},
      {2568 + 822, 2, 270}, {5984 + 51 * 14 + 16, 2, 14}, {5984 + 51 * 52 + 6, 1, 100},
      {8687 + 1303, 1, 0},  {8687 + 1307 * 2 + 1303, 1, 2}, {8687 + 1307 * 2 + 1304, 1, 2},
      {13915 + 1427 + 1405, 2, 283}, {19623, 2, 6}, {19623 + 25 * 3 + 2, 1, 100},
      {19723, 1, 0},        {19727, 2, 0},        {19729, 2, 100},      {19731, 2, 100},
      {19733, 2, 0},        {19735, 2, 999},      {19737, 2, 0},        {19739, 1, 0},
      {23159, 4, 100},      {23159 + 4 * 5, 4, 100 + 10u * inflation_of(5)},
      {23807 + 4 * 80, 4, 135660}, {24135, 2, 0}, {24137, 2, 0},        {24143, 4, 0},
      {24147, 2, 0},        {24149, 2, 0},        {24178, 4, 0},        {24220, 2, 1},
      {24224, 2, 6},        {24224 + 2 * 5, 2, 6}, {24224 + 2 * 6, 2, 9}, {24244, 2, 0},
      {24246, 2, 0},        {24248, 2, 0},        {24262, 1, 0},        {24263, 1, 1},
      {24265, 1, 3},        {24266, 2, 0},        {24268, 2, 6},        {24272, 4, 0},
      {24300, 4, 0},
  };
  for (const Number& n : numbers) {
    const uint32_t v = n.width == 4 ? le32(image, n.at) : n.width == 2 ? le16(image, n.at) : image[n.at];
    EXPECT_EQ(v, n.value) << "+" << n.at;
  }
  // The id depends on the draws, so only its range is checked. Each of its three parts is at most
  // 32767 * 30000 / 32768 = 29999, which gives 10000 + 3 * 29999 = 99997 as the upper end.
  const uint32_t id = le32(image, 26);
  EXPECT_GE(id, 10000u);
  EXPECT_LE(id, 99997u);
  // A seed is a draw scaled by 32767 / 32768, so even the largest draw, 32767, gives 32766.
  for (int loc = 0; loc < kMarketLocations; ++loc) EXPECT_LE(le32(image, 23483 + 4 * loc), 32766u);
}

// The record's checksum is the scrambler's byte sum over the data before the filler: a byte
// changed at either end of that span moves it, the filler and the checksum field do not.
TEST_F(PlayerShipTest, ChecksumCoversTheDataBeforeTheFiller) {
  auto p = NewCareer(7);
  // Writes a fresh image on each call, so changes made to the record between calls are seen.
  auto checksum = [&] {
    auto image = Image(*p);
    return scramble_checksum(image.data(), kPlayerDataSize);
  };
  const int32_t base = checksum();
  // The name starts with '<', 0x3C, so adding 2 gives 0x3E without wrapping the byte, and the sum
  // rises by exactly 2.
  p->name[0] = static_cast<char>(p->name[0] + 2);  // +0, the first byte summed
  EXPECT_EQ(checksum(), base + 2);
  // The timer takes four bytes from 24300 + 4 * 3 = 24312, low byte first. Adding 0x01000000
  // raises just its top byte, at +24315, by one.
  p->deck_timers[3] += 0x01000000;  // +24315, the last byte summed
  EXPECT_EQ(checksum(), base + 3);
  p->filler[0] = 0x5A;  // +24316
  p->checksum = 0x01020304;
  EXPECT_EQ(checksum(), base + 3);
}

// Fields that other code names by their offset in the record: each named member must lie
// at exactly that offset and width.
TEST_F(PlayerShipTest, FieldsNamedByOffsetElsewhere) {
  struct Row { size_t offset, width; const char* what; std::function<void(PlayerShip&)> mark; };
  // Each mark must change both the first and the last byte of its field compared with a freshly
  // constructed record, or the range found would be too short. A money value of 1, for example,
  // would change only +46, while 0x01020304 changes +46 to +49.
  const Row rows[] = {
      {20, 2, "career status", [](PlayerShip& p) { p.status = 0x0101; }},
      {24, 2, "rank", [](PlayerShip& p) { p.rank = 0x0104; }},
      {30, 2, "command craft", [](PlayerShip& p) { p.command_craft = 0x0102; }},
      {32, 2, "assignment", [](PlayerShip& p) { p.assignment = 0x0115; }},
      {46, 4, "money", [](PlayerShip& p) { p.money = 0x01020304; }},
      {54, 16, "medal counts", [](PlayerShip& p) { for (auto& m : p.medals) m = 0x0101; }},
      {70, 2, "scenario steps", [](PlayerShip& p) { p.scenario_steps = 0x0102; }},
      {72, 4, "career points", [](PlayerShip& p) { p.career_points = 0x01020304; }},
      {82, 4, "game clock", [](PlayerShip& p) { p.clock = 0x01020304; }},
      {2568 + 842, 2, "interceptor 0 state", [](PlayerShip& p) { p.interceptors[0].state = 0x0103; }},
      {2568 + 850, 2, "interceptor 0 mission", [](PlayerShip& p) { p.interceptors[0].mission = 0x0102; }},
      {5984 + 51 * 29, 4, "tractor beam system 29", [](PlayerShip& p) { p.systems[29].repair_start = 0x01020304; }},
      {8687 + 512, 4, "shuttle 0 tractor beam", [](PlayerShip& p) { p.shuttles[0].systems[10].repair_start = 0x01020304; }},
      {19723, 4, "upgrade levels", [](PlayerShip& p) { for (auto& u : p.upgrade_levels) u = 2; }},
      {19729, 2, "reactor rating", [](PlayerShip& p) { p.reactor_rating = 0x0164; }},
      {19733, 2, "flown craft slot", [](PlayerShip& p) { p.flown_craft_slot = 0x0101; }},
      {19735, 2, "scenario", [](PlayerShip& p) { p.scenario = 0x0363; }},
      {20989, 10, "docked station", [](PlayerShip& p) { std::memset(p.docked_station, 'S', 10); }},
      {24143, 4, "tow arrival", [](PlayerShip& p) { p.tow_arrival = 0x01020304; }},
      {24147, 2, "tow requests", [](PlayerShip& p) { p.tow_requests = 0x0101; }},
      {24149, 2, "tow state", [](PlayerShip& p) { p.tow_state = 0x0102; }},
      {24153, 9, "region", [](PlayerShip& p) { std::memset(p.region, 'R', 9); }},
      {24208, 12, "jump destination", [](PlayerShip& p) { std::memset(p.jump_destination, 'J', 12); }},
      {24266, 2, "pending minutes", [](PlayerShip& p) { p.pending_minutes = 0x0102; }},
      {24270, 2, "saved screen", [](PlayerShip& p) { p.saved_screen = 0x0114; }},
      {24276, 20, "ship name", [](PlayerShip& p) { std::memset(p.ship_name, 'N', 20); }},
      {24296, 4, "model text", [](PlayerShip& p) { std::memset(p.model, 'M', 4); }},
      {24300, 16, "deck timers", [](PlayerShip& p) { for (auto& t : p.deck_timers) t = 0x01010101; }},
      {24316, 4, "filler", [](PlayerShip& p) { std::memset(p.filler, 1, 4); }},
      {24320, 4, "checksum", [](PlayerShip& p) { p.checksum = 0x01020304; }},
  };
  PlayerShip base;
  const auto base_image = Image(base);
  for (const Row& row : rows) {
    // Each row starts from a fresh record, so marks do not add up. This needs two
    // default-constructed records to write identical images.
    PlayerShip marked;
    row.mark(marked);
    const auto range = diff_range(base_image, Image(marked));
    EXPECT_EQ(range.first, row.offset) << row.what;
    // The end of the range is one past the last differing byte. For money the range is 46 to 50.
    EXPECT_EQ(range.second, row.offset + row.width) << row.what;
  }
}

TEST_F(PlayerShipTest, ReadAfterWriteGivesTheSameRecordAndImage) {
  auto a = NewCareer(11);
  // The values set here lie far apart in the record, and -5 also shows that the sign survives
  // writing and reading.
  a->market_prices[100] = -5;
  a->mission_results[24][49] = 7;
  a->tow_arrival = 136500;
  a->drones[2].minerals[1] = 60;
  a->checksum = 0x12345678;
  const auto image = Image(*a);

  PlayerShip b;
  ByteReader in(image);
  ASSERT_TRUE(read_player_ship(in, b));
  EXPECT_EQ(in.remaining(), 0u);
  // Everything but the run-time links comes back; the links are not read, and a record
  // without them writes 0 where they were: the roster's (+1620) and the three lists' (+24250).
  const auto again = Image(b);
  ASSERT_EQ(again.size(), image.size());
  size_t differing = 0;
  // A byte may differ only by having become 0. Any field that comes back with another non-zero
  // value fails here, and the two loops further down pin where the links lie.
  for (size_t i = 0; i < image.size(); ++i) {
    if (again[i] == image[i]) continue;
    ++differing;
    ASSERT_EQ(again[i], 0) << "at +" << i;
  }
  EXPECT_GT(differing, 0u);
  // The roster's links take four bytes each. The space from 1620 up to the interceptors at 2568
  // holds 948 / 4 = 237 of them, for slots 0 to 236.
  for (size_t i = 1620; i < 1620 + 4 * kRosterSlots; ++i) ASSERT_EQ(again[i], 0) << "at +" << i;
  for (size_t i = 24250; i < 24262; ++i) ASSERT_EQ(again[i], 0) << "at +" << i;
  // With the links already 0, a second trip has nothing left to lose, so this time the images must
  // match byte for byte.
  PlayerShip once_more;
  ByteReader in_again(again);
  ASSERT_TRUE(read_player_ship(in_again, once_more));
  EXPECT_EQ(Image(once_more), again);
  EXPECT_STREQ(b.CommanderName(), "<AVAILABLE>");
  EXPECT_EQ(b.commander_id, a->commander_id);
  EXPECT_EQ(b.Clock(), kNewCareerClock);
  EXPECT_EQ(b.market_prices[100], -5);
  EXPECT_EQ(b.mission_results[24][49], 7);
  EXPECT_EQ(b.tow_arrival, 136500);
  EXPECT_EQ(b.drones[2].minerals[1], 60);
  EXPECT_EQ(b.shuttles[3].atv, 3);
  EXPECT_EQ(b.checksum, 0x12345678);
  EXPECT_EQ(std::memcmp(b.item_counts, a->item_counts, sizeof b.item_counts), 0);
  // Run-time links are not taken from the file.
  EXPECT_EQ(b.node_list, nullptr);
  EXPECT_EQ(b.Person(0), nullptr);
  EXPECT_EQ(b.systems[3].node, nullptr);
  EXPECT_EQ(b.systems[3].node_id, 3);

  // Text fields without their NUL are cut at their last byte; terminated ones keep all bytes.
  auto open_texts = image;
  struct Field { size_t at, width; const char* (PlayerShip::*text)() const; };
  const Field fields[] = {{0, 20, &PlayerShip::CommanderName}, {24184, 12, &PlayerShip::LocationName},
                          {24196, 12, &PlayerShip::Destination}, {24208, 12, &PlayerShip::JumpDestination}};
  for (const Field& f : fields) std::memset(&open_texts[f.at], 'X', f.width);
  std::memset(&open_texts[20989], 'D', 10);
  std::memset(&open_texts[24153], 'R', 9);
  std::memset(&open_texts[24276], 'N', 20);
  std::memset(&open_texts[24296], 'M', 4);
  PlayerShip d;
  ByteReader open_in(open_texts);
  ASSERT_TRUE(read_player_ship(open_in, d));
  // The reader has to put a NUL into the last byte, so a field of 12 X's comes back as 11. The
  // fields checked below are read directly, and strnlen keeps the count inside the field even if
  // the NUL were absent.
  for (const Field& f : fields) EXPECT_EQ(std::strlen((d.*f.text)()), f.width - 1) << "+" << f.at;
  EXPECT_EQ(strnlen(d.docked_station, sizeof d.docked_station), 9u);
  EXPECT_EQ(strnlen(d.region, sizeof d.region), 8u);
  EXPECT_EQ(strnlen(d.ship_name, sizeof d.ship_name), 19u);
  EXPECT_EQ(strnlen(d.model, sizeof d.model), 3u);

  // A short image is refused without reading past its end.
  ByteReader short_in(image.data(), image.size() - 10);
  PlayerShip c;
  EXPECT_FALSE(read_player_ship(short_in, c));
}

// A new career draws for the crew, then the ship's 81 market seeds (the first draws of the
// new ship: from seed 1 the first seed is 40), then whatever placing the crew takes, and last
// the three parts of the commander's id.
TEST_F(PlayerShipTest, NewCareerDrawsInItsOrder) {
  // No crew is created here, so the market seeds are the first draws and InitNewShip has to cope
  // with an empty roster. The first draw from seed 1 is 41, and 41 * 32767 / 32768 is cut to 40.
  crt_srand(1);
  PlayerShip ship;
  ship.InitNewShip();
  EXPECT_EQ(ship.market_seed[0], 40);

  crt_srand(77);
  PlayerShip steps;
  // Runs the two stages by hand and notes the generator state after each. Putting such a state
  // back with crt_srand continues the sequence from that point, so each part of the full career
  // from the same seed can be replayed on its own.
  steps.CreateCrew();
  const uint32_t after_crew = crt_rand_state();
  steps.InitNewShip();
  const uint32_t after_ship = crt_rand_state();
  auto p = NewCareer(77);
  crt_srand(after_crew);
  for (int loc = 0; loc < kMarketLocations; ++loc)
    ASSERT_EQ(p->market_seed[loc], crt_rand() * 32767 / 32768) << loc;
  crt_srand(after_ship);
  // Replaying from the state after the ship also proves that nothing else draws between the end of
  // InitNewShip and the id.
  int id = 10000;
  for (int i = 0; i < 3; ++i) id += crt_rand() * 30000 / 32768;
  EXPECT_EQ(p->commander_id, id);
}

TEST_F(PlayerShipTest, NewCareerInvariants) {
  for (uint32_t seed : {0u, 1u, 4u, 12345u, 0xFFFFFFFFu}) {
    auto p = NewCareer(seed, 33);
    EXPECT_GE(p->commander_id, 10000) << seed;
    EXPECT_LE(p->commander_id, 99997) << seed;
  }
  // The same seed gives the same career.
  EXPECT_EQ(NewCareer(99)->commander_id, NewCareer(99)->commander_id);

  // Both screens are cleared first, so the 11 and 2 expected below can only come from NewCareer.
  g_active_screen = g_return_screen = 0;
  auto p = NewCareer(4);
  EXPECT_EQ(p->Clock(), 136380);
  EXPECT_EQ(p->log_day_minutes, 420);
  EXPECT_EQ(p->profile_slot, 3);
  EXPECT_EQ(p->money, 75000u);
  EXPECT_EQ(p->ship_condition, 6);
  EXPECT_EQ(g_active_screen, 11);
  EXPECT_EQ(g_return_screen, 2);

  for (int n = 0; n < kCarriedCraft; ++n) {
    EXPECT_EQ(p->bay_interceptor[n], n);
    EXPECT_EQ(p->interceptors[n].mission, 1);
    EXPECT_EQ(p->interceptors[n].hardpoints[8], 271);
    EXPECT_EQ(p->shuttles[n].drone, n);
    EXPECT_EQ(p->shuttles[n].atv, n);
    EXPECT_EQ(p->atvs[n].state, kCraftReady);
    EXPECT_EQ(p->drones[n].state, kCraftReady);
  }

  // Stores come from the restock quantities, and the free space follows from them.
  int used[kStorageLocations] = {};
  for (int code = 0; code < kRestockedItems; ++code) {
    EXPECT_EQ(p->item_counts[code], restock_of(code)) << code;
    // Each item takes its count times its weight from its own location. Code 257 has 5 pieces of
    // weight 3 in location 3 and so takes 15 of the 250 there. Items from 341 up are counted too,
    // but none of the four spaces is charged for them.
    if (code < 341) used[storage_of(code)] += restock_of(code) * (1 + code % 3);
  }
  const int capacity[kStorageLocations] = {7500, 7500, 250, 250};
  for (int i = 0; i < kStorageLocations; ++i) EXPECT_EQ(p->storage_space[i], capacity[i] - used[i]);
  EXPECT_EQ(p->pad_space, 1500);

  // Life support reads the power of consumers 2 and 1.
  EXPECT_EQ(p->systems[5].power_level, &p->power[2]);
  EXPECT_EQ(p->systems[14].power_level, &p->power[1]);
  EXPECT_EQ(p->systems[6].power_level, nullptr);

  // Eight standing reports count as given.
  ASSERT_NE(p->check_list, nullptr);
  EXPECT_EQ(p->check_list->Count(), 8);
  EXPECT_EQ(p->IsCheckedFor(541, 0), 1);
  EXPECT_EQ(p->IsCheckedFor(542, 0), 0);
  EXPECT_EQ(p->command_list->Count(), 0);
}

TEST_F(PlayerShipTest, NewShipCompartmentsSystemsAndCrew) {
  auto p = NewCareer(4);
  expect_consistent_ship(*p);

  EXPECT_EQ(p->Compartment(0)->Neighbours().Count(), 0);
  EXPECT_EQ(p->Compartment(59)->Neighbours().Count(), 0);
  // The order of the neighbours is checked as well as the set, so the links have to be made in
  // this order.
  NodeList& shaft = p->Compartment(1)->Neighbours();
  ASSERT_EQ(shaft.Count(), 4);
  const int16_t aft_corridors[] = {7, 16, 31, 40};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(shaft.ItemAt(k)->Id(), aft_corridors[k]);
  EXPECT_STREQ(p->Compartment(42)->Name(), "TROOP DEPLOYMENT BAY");
  EXPECT_NE(dynamic_cast<EquipmentNode*>(p->Compartment(42)), nullptr);
  EXPECT_NE(dynamic_cast<ProvisionNode*>(p->Compartment(8)), nullptr);
  // Alert and life support pointers lead into the player record itself, or into the craft records
  // inside it. The record must therefore stay at its address as long as its compartments exist.
  EXPECT_EQ(p->Compartment(3)->AlertPointer(), &p->alert_state);
  EXPECT_EQ(p->Compartment(47)->AlertPointer(), nullptr);
  EXPECT_EQ(p->Compartment(47)->LifeSupport(), &p->interceptors[0].systems[9]);
  EXPECT_EQ(p->Compartment(57)->LifeSupport(), &p->atvs[2].systems[12]);
  EXPECT_EQ(p->systems[1].node_id, 3);
  EXPECT_EQ(p->systems[42].node_id, 37);
  EXPECT_EQ(p->interceptors[2].systems[0].node_id, 35);
  EXPECT_EQ(p->shuttles[1].systems[4].node_id, 41);
  EXPECT_EQ(p->atvs[3].systems[13].node_id, 41);

  struct Placement { int slot; int16_t compartment; int16_t post; };
  // Several rows sit on either side of a change: in compartment 11, slot 26 still has post 301
  // while slot 27 is off duty. An error of one in a slot range shows up there.
  const Placement placements[] = {
      {0, 3, 301},   {1, 30, 301},  {5, 6, 301},         {6, 17, 301},        {7, 18, 301},
      {9, 47, 302},  {10, 47, 306}, {15, 50, 305},       {16, 50, 309},
      {17, 11, 301}, {26, 11, 301}, {27, 11, kPostOffDuty}, {57, 9, 301},     {76, 9, kPostOffDuty},
      {77, 10, 301}, {87, 10, kPostOffDuty}, {97, 12, kPostOffDuty}, {116, 12, kPostOffDuty},
  };
  for (const Placement& pl : placements) {
    CrewMember* c = p->Person(static_cast<int16_t>(pl.slot));
    EXPECT_TRUE(c->IsActive()) << pl.slot;
    EXPECT_EQ(c->CompartmentId(), pl.compartment) << pl.slot;
    EXPECT_EQ(c->Post(), pl.post) << pl.slot;
    EXPECT_EQ(c->PersonId(), pl.slot);
  }
  EXPECT_NE(dynamic_cast<StarfirePilot*>(p->Person(16)), nullptr);
  EXPECT_NE(dynamic_cast<MarineTroop2*>(p->Person(97)), nullptr);
  // Guest slots hold real objects from the start, marked vacant and without a location, so code
  // may call a person's methods for every slot without a null check.
  for (int slot = kFirstGuest; slot < kRosterSlots; ++slot) {
    CrewMember* c = p->Person(static_cast<int16_t>(slot));
    EXPECT_FALSE(c->IsActive()) << slot;
    EXPECT_EQ(c->Flags() & kCrewVacant, kCrewVacant) << slot;
    EXPECT_EQ(c->Location(), nullptr) << slot;
  }
  EXPECT_STREQ(dynamic_cast<Guest*>(p->Person(kFirstGuest))->Name(), "- - -");
}

// A live record set up again must not touch the compartments it frees.
TEST_F(PlayerShipTest, InitNewShipTwiceAndNewCareerAgain) {
  auto p = NewCareer(4);
  p->Person(130)->PlaceIn(p->Compartment(9));  // a guest left somewhere
  p->alert_state = 3;
  // The old compartments are freed here while the persons still stand in them. Each person has to
  // be detached before that, and the guest, who gets no new place, must end up with a null
  // location.
  p->InitNewShip();
  expect_consistent_ship(*p);
  EXPECT_EQ(p->alert_state, 1);
  EXPECT_EQ(p->check_list->Count(), 8);
  EXPECT_EQ(p->Person(130)->Location(), nullptr);

  p->InitNewShip();
  expect_consistent_ship(*p);

  p->NewCareer(5);  // new persons replace the old ones without leaks
  expect_consistent_ship(*p);
  EXPECT_EQ(p->profile_slot, 5);
}

TEST_F(PlayerShipTest, ConstructionAndDestruction) {
  // Allocated with new because Destroy(1) at the end frees the record itself; a local object or a
  // unique_ptr would be freed twice.
  auto* p = new PlayerShip;
  for (CrewMember* c : p->roster) EXPECT_EQ(c, nullptr);
  EXPECT_EQ(p->command_list, nullptr);
  crt_srand(4);
  p->NewCareer(0);
  p->Destroy(0);  // releases the lists and persons, the record stays
  // Destroy(0) must also null the pointers it releases, since NewCareer is called on the same
  // record next and would otherwise meet dangling ones.
  EXPECT_EQ(p->node_list, nullptr);
  EXPECT_EQ(p->Person(236), nullptr);
  p->NewCareer(0);
  p->Destroy(1);  // and frees it (the sanitizer build checks that nothing leaks)
}

TEST_F(PlayerShipTest, SlotAccessorsCheckTheirIndex) {
  auto p = NewCareer(4);
  // Slot 3 starts at 5 and not at its consumer's maximum of 19, the same exception that the image
  // test lists at 810 + 2 * 3.
  EXPECT_EQ(p->PowerLevel(3), 5);
  EXPECT_EQ(p->PowerLevel(0), power_max_of(0));
  EXPECT_EQ(p->LauncherSlotItem(19), 272);
  EXPECT_EQ(p->ProbeSlotItem(6), kNoItem);
  EXPECT_EQ(p->MineSlotItem(9), 285);

  // Out of range: the field's empty value, and setters leave the record alone.
  const auto before = Image(*p);
  // 10 is the first index past the probe and mine slots and 20 the first past the launcher slots,
  // while 19 is the last valid launcher slot. The conditions below keep each value away from the
  // arrays in which it is valid, because a setter would then really change the record.
  for (int16_t bad : {int16_t(-1), int16_t(20), int16_t(10), int16_t(19), int16_t(32767)}) {
    if (bad >= kPowerSlots || bad < 0) {
      EXPECT_EQ(p->PowerLevel(bad), 0) << bad;
    }
    if (bad >= kLauncherSlots || bad < 0) {
      EXPECT_EQ(p->LauncherSlotItem(bad), kNoItem) << bad;
      p->SetLauncherSlot(bad, 1);
    }
    if (bad >= kProbeSlots || bad < 0) {
      EXPECT_EQ(p->ProbeSlotItem(bad), kNoItem) << bad;
      EXPECT_EQ(p->MineSlotItem(bad), kNoItem) << bad;
      p->SetProbeSlot(bad, 1);
      p->SetMineSlot(bad, 1);
    }
  }
  EXPECT_EQ(Image(*p), before);

  p->SetLauncherSlot(4, 257);
  EXPECT_EQ(p->LauncherSlotItem(4), 257);
  // The state is set to another value first, to show that filling a probe slot also makes that
  // probe ready.
  p->probe_states[7] = 10;
  p->SetProbeSlot(7, 197);
  EXPECT_EQ(p->ProbeSlotItem(7), 197);
  EXPECT_EQ(p->probe_states[7], kCraftReady);
  p->SetMineSlot(0, 285);
  EXPECT_EQ(p->MineSlotItem(0), 285);
  p->SetViolations(4);
  EXPECT_EQ(p->Violations(), 4);
}

TEST_F(PlayerShipTest, NavigationNames) {
  auto p = NewCareer(4);
  EXPECT_STREQ(p->LocationName(), "EARTH");
  p->SetLocationName("MARS");
  EXPECT_STREQ(p->LocationName(), "MARS");
  // A longer text is cut to the field and does not run into the next one.
  p->SetLocationName("A-VERY-LONG-LOCATION-NAME");
  // The field has 12 bytes, so 11 characters and the NUL fit. The destination starts right behind
  // it, and its still being empty shows that nothing ran over.
  EXPECT_STREQ(p->LocationName(), "A-VERY-LONG");
  EXPECT_STREQ(p->Destination(), "");

  p->ToggleDestination("VEGA");
  EXPECT_STREQ(p->Destination(), "VEGA");
  p->ToggleDestination("VEGA");
  EXPECT_STREQ(p->Destination(), "");
  p->ToggleDestination("VEGA");
  // Toggling clears only on the same name. Another name replaces the old one at once, without an
  // empty step between.
  p->ToggleDestination("RIGEL");
  EXPECT_STREQ(p->Destination(), "RIGEL");
  // A name longer than the field is kept cut, and the same name toggles it off again.
  p->ToggleDestination("ALPHA-CENTAURI");
  EXPECT_STREQ(p->Destination(), "ALPHA-CENTA");
  // The comparison has to allow for the cut: the field holds 11 characters and the argument 14, so
  // comparing the full texts would never match and the destination could not be switched off.
  p->ToggleDestination("ALPHA-CENTAURI");
  EXPECT_STREQ(p->Destination(), "");
  p->ClearDestination();
  EXPECT_STREQ(p->Destination(), "");

  p->ToggleJumpDestination("SOL");
  EXPECT_STREQ(p->JumpDestination(), "SOL");
  p->ToggleJumpDestination("SOL");
  EXPECT_STREQ(p->JumpDestination(), "");
}

TEST_F(PlayerShipTest, SystemById) {
  PlayerShip p;
  EXPECT_EQ(p.System(0), &p.systems[0]);
  EXPECT_EQ(p.System(52), &p.systems[52]);
  // Ids run through the ship and then its craft: 0 to 52 for the ship, 16 for each interceptor
  // from 53, 12 for each shuttle from 117, and 14 for each ATV from 165. The last one is 165 + 14
  // * 3 + 13 = 220, so 221 gives null.
  EXPECT_EQ(p.System(53 + 16 * 3 + 15), &p.interceptors[3].systems[15]);
  EXPECT_EQ(p.System(117 + 12 + 2), &p.shuttles[1].systems[2]);
  EXPECT_EQ(p.System(220), &p.atvs[3].systems[13]);
  EXPECT_EQ(p.System(221), nullptr);
  EXPECT_EQ(p.System(-1), nullptr);
}

// The game clock moves with the cycle: its first phase adds the minute, so five ticks from
// phase 0 make exactly one, and the minute comes at the start of each cycle.
TEST_F(PlayerShipTest, FiveTicksOfTheCycleMakeAGameMinute) {
  // The phase is global and outlives the record, so it is saved here and put back at the end. The
  // checks between use EXPECT, which does not leave the test, so the restore is always reached.
  const int phase = g_tick_phase;
  PlayerShip p;
  p.clock = 1000;
  p.ship_minutes = 7;
  g_tick_phase = 0;
  for (int k = 0; k < kTickPhases; ++k) p.Tick();
  EXPECT_EQ(p.clock, 1001);
  EXPECT_EQ(p.ship_minutes, 8);
  EXPECT_EQ(g_tick_phase, 0);
  // The phase is 0 again, so this single tick adds the next minute at once; the four ticks that
  // complete the cycle add none.
  p.Tick();
  EXPECT_EQ(p.clock, 1002);
  for (int k = 1; k < kTickPhases; ++k) p.Tick();
  EXPECT_EQ(p.clock, 1002);
  g_tick_phase = phase;
}
