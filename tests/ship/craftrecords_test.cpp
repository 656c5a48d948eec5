// Carried-craft records: image layouts, initial state, missions, readying, predicates,
// drone mining, and the location name tree.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/crt.h"
#include "image_diff.h"
#include "ship/craftrecords.h"
#include "ship/nametree.h"

namespace {

// Checks the byte images of ship systems and carried craft, and the rules their records follow.
// The layout tests set one field at a time in a new record and look at which bytes of the image
// moved, while the round trips write, read and write again. The other tests put records through
// initialising, missions, readying, patching up and mining, then check the state and the texts.
// Mining draws from the shared random generator, so those tests seed it first. The name tree tests
// stand apart from the records.
template <class R>
struct FieldAt {
  size_t offset;
  size_t width;
  std::function<void(R&)> mark;  // sets the field to a value with no zero byte
};

// Every marked field changes exactly the bytes at its offset, and the image has its size.
template <class R, class Writer>
void check_layout(const std::vector<FieldAt<R>>& rows, size_t size, Writer write) {
  // The unmarked record is what each row is compared with, so a mark has to differ from the
  // default in the first and last byte of its field. A zero byte in a mark would match a zeroed
  // field and make the range come out too short.
  const R base{};
  const auto base_image = image_of(base, write);
  // ASSERT leaves this void helper at once when the size is wrong, so no offsets are compared in
  // an image of the wrong length.
  ASSERT_EQ(base_image.size(), size);
  for (const auto& row : rows) {
    // Each row starts from a new record. A mark left over from an earlier row would widen the
    // range and blame the wrong field.
    R marked{};
    row.mark(marked);
    const auto range = diff_range(base_image, image_of(marked, write));
    EXPECT_EQ(range.first, row.offset) << "field at +" << row.offset;
    // The range ends one past the last changed byte: a two-byte field at +4 has to give 4 and 6.
    EXPECT_EQ(range.second, row.offset + row.width) << "field at +" << row.offset;
  }
}

// Writes, reads into a fresh record and writes again: the images must agree byte for byte.
template <class R, class Writer, class Reader>
R round_trip(const R& r, Writer write, Reader read) {
  const auto image = image_of(r, write);
  ByteReader in(image);
  R back{};
  read(in, back);
  // ok() catches a reader that wants more bytes than were written, and remaining() one that takes
  // fewer.
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(image_of(back, write), image);
  // The record goes back to the caller because equal images prove nothing about a field that
  // writer and reader both leave out. The callers check such values themselves.
  return back;
}

}  // namespace

TEST(ShipSystemImage, LayoutAndRoundTrip) {
  using S = ShipSystem;
  // Bytes 20 to 23 and 26 to 29 are missing from the rows because they hold the two links, which
  // have their own test below. The part damage ends at 30 + 21 = 51, and this is the stride of the
  // systems inside every craft image that holds them.
  check_layout<S>({{0, 4, [](S& s) { s.repair_start = 0x01020304; }},
                   {4, 2, [](S& s) { s.status = 0x0105; }},
                   {6, 1, [](S& s) { s.condition = 77; }},
                   {7, 1, [](S& s) { s.repair_from = 1; }},
                   {8, 1, [](S& s) { s.repair_target = 2; }},
                   {9, 1, [](S& s) { s.repair_base = 3; }},
                   {10, 2, [](S& s) { s.steps_left = 0x0203; }},
                   {12, 2, [](S& s) { s.steps_total = 0x0304; }},
                   {14, 2, [](S& s) { s.repair_kind = 0x0102; }},
                   {16, 2, [](S& s) { s.id = 0x0203; }},
                   {18, 2, [](S& s) { s.type = 0x0405; }},
                   {24, 2, [](S& s) { s.node_id = 0x0102; }},
                   {30, 21, [](S& s) { for (auto& d : s.part_damage) d = 9; }}},
                  kShipSystemImageSize, write_ship_system);

  ShipSystem s;
  // The id and the type are given different values, so a reader that swapped the two would be
  // noticed.
  s.Init(130, 70);
  s.condition = 42;
  s.part_damage[20] = 3;
  const ShipSystem back = round_trip(s, write_ship_system, read_ship_system);
  EXPECT_EQ(back.id, 130);
  EXPECT_EQ(back.type, 70);
  EXPECT_EQ(back.condition, 42);
  EXPECT_EQ(back.node_id, -1);
}

// The compartment (+20) and power level (+26) links: a live one is a token (the compartment's
// id + 1, or 1), a null one 0, whatever an image read before held there.
TEST(ShipSystemImage, LinksAreTokensOrZero) {
  ShipSystem s;
  s.Init(130, 70);
  uint16_t level = 7;
  s.SetPowerLevel(&level);
  // This pointer does not lead to a real compartment and must not be followed. The token has to
  // come from node_id, which is set on the next line.
  s.node = reinterpret_cast<ShipNode*>(&level);  // only its presence is written
  s.node_id = 4;
  auto image = image_of(s, write_ship_system);
  // Node id 4 gives the token 5 in the first four bytes, then comes the id itself as 4, 0, and the
  // power level link is written as 1.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 30),
            (std::vector<uint8_t>{5, 0, 0, 0, 4, 0, 1, 0, 0, 0}));
  // Only the link bytes are overwritten. The id at +24 between them stays 4, so the reader has to
  // drop both tokens and still keep the id.
  std::fill(image.begin() + 20, image.begin() + 24, 0xEE);  // stale tokens of another run
  std::fill(image.begin() + 26, image.begin() + 30, 0xEE);
  ByteReader in(image);
  ShipSystem back;
  read_ship_system(in, back);
  EXPECT_EQ(back.node, nullptr);
  EXPECT_EQ(back.power_level, nullptr);
  // Writing the record again shows that none of the 0xEE bytes were carried along: both links are
  // 0 and the id is still 4.
  image = image_of(back, write_ship_system);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 20, image.begin() + 30),
            (std::vector<uint8_t>{0, 0, 0, 0, 4, 0, 0, 0, 0, 0}));
}

TEST(CraftImages, InterceptorLayout) {
  using R = InterceptorRecord;
  // The systems start at +6 and take 51 bytes each, so the condition of system 15 lies at 6 + 15 *
  // 51 + 6 = 777. Sixteen of them end at 6 + 816 = 822, where the hardpoints begin.
  check_layout<R>({{0, 4, [](R& r) { for (auto& b : r.reserved0) b = 0xAB; }},
                   {4, 2, [](R& r) { r.index = 0x0102; }},
                   {6, 4, [](R& r) { r.systems[0].repair_start = 0x01020304; }},
                   {6 + 15 * 51 + 6, 1, [](R& r) { r.systems[15].condition = 5; }},
                   {822, 20, [](R& r) { for (auto& h : r.hardpoints) h = 0x0909; }},
                   {842, 2, [](R& r) { r.state = 0x0106; }},
                   {844, 2, [](R& r) { r.reactor_charge = 0x0164; }},
                   {846, 2, [](R& r) { r.readying_countdown = 0x011E; }},
                   {848, 1, [](R& r) { r.reserved848 = 11; }},
                   {849, 1, [](R& r) { r.arming_mode = 12; }},
                   {850, 2, [](R& r) { r.mission = 0x7FFF; }},
                   {852, 2, [](R& r) { r.reserved852 = 0x0101; }}},
                  kInterceptorImageSize, write_interceptor_record);
}

TEST(CraftImages, ShuttleLayout) {
  using R = ShuttleRecord;
  // System 10 lies at 2 + 10 * 51 = 512, and twelve systems end at 614. The fields are packed
  // without padding, so the order sits at the odd offset 617. The 341 cargo counts take 682 bytes,
  // from 619 up to the reactor charge at 1301.
  check_layout<R>({{0, 2, [](R& r) { r.index = 0x0103; }},
                   {2, 4, [](R& r) { r.systems[0].repair_start = 0x01020304; }},
                   // the tractor beam that the command keys read at +512
                   {512, 4, [](R& r) { r.systems[10].repair_start = 0x01020304; }},
                   {614, 2, [](R& r) { r.state = 0x010F; }},
                   {616, 1, [](R& r) { r.reserved616 = 100; }},
                   {617, 2, [](R& r) { r.order = 0x0108; }},
                   {619, 2, [](R& r) { r.cargo[0] = 0x0101; }},
                   {619 + 2 * 340, 2, [](R& r) { r.cargo[340] = 0x0101; }},
                   {1301, 2, [](R& r) { r.reactor_charge = 0x0164; }},
                   {1303, 1, [](R& r) { r.drone = 3; }},
                   {1304, 1, [](R& r) { r.atv = 2; }},
                   {1305, 2, [](R& r) { r.reserved1305[0] = r.reserved1305[1] = 1; }}},
                  kShuttleImageSize, write_shuttle_record);
}

TEST(CraftImages, AtvLayout) {
  using R = AtvRecord;
  // Fourteen systems from +2 end at 2 + 14 * 51 = 716. The cargo is marked as a whole here, and
  // its 682 bytes reach from 721 to the reactor charge at 1403.
  check_layout<R>({{0, 2, [](R& r) { r.index = 0x0103; }},
                   {2 + 13 * 51, 4, [](R& r) { r.systems[13].repair_start = 0x01020304; }},
                   {716, 2, [](R& r) { r.state = 0x010A; }},
                   {718, 1, [](R& r) { r.reserved718 = 100; }},
                   {719, 2, [](R& r) { r.order = 0x0103; }},
                   {721, 682, [](R& r) { for (auto& c : r.cargo) c = 0x0101; }},
                   {1403, 2, [](R& r) { r.reactor_charge = 0x0164; }},
                   {1405, 20, [](R& r) { for (auto& w : r.weapon_slots) w = 0x011B; }},
                   {1425, 2, [](R& r) { r.location = 0x0203; }}},
                  kAtvImageSize, write_atv_record);
}

TEST(CraftImages, DroneLayout) {
  using R = DroneRecord;
  // The minerals and their amounts are two arrays of five, one after the other, so slot k has its
  // mineral at 3 + 2k and its amount at 13 + 2k.
  check_layout<R>({{0, 2, [](R& r) { r.state = 0x0106; }},
                   {2, 1, [](R& r) { r.condition = 100; }},
                   {3, 10, [](R& r) { for (auto& m : r.minerals) m = 0x0F0F; }},
                   {13, 10, [](R& r) { for (auto& a : r.amounts) a = 0x0101; }},
                   {23, 2, [](R& r) { r.location = 0x0203; }}},
                  kDroneImageSize, write_drone_record);
}

TEST(CraftImages, InitialisedRecordsRoundTrip) {
  InterceptorRecord i;
  i.Init(2);
  i.SetMission(4);
  i.readying_countdown = 17;
  const auto ib = round_trip(i, write_interceptor_record, read_interceptor_record);
  EXPECT_EQ(ib.mission, 4);
  // Interceptor systems are numbered from 53 in blocks of 16, so craft 2 starts at 85 and its last
  // system is 100.
  EXPECT_EQ(ib.systems[15].id, 53 + 32 + 15);

  ShuttleRecord s;
  s.Init(3);
  s.cargo[340] = 12;
  s.drone = 1;
  const auto sb = round_trip(s, write_shuttle_record, read_shuttle_record);
  EXPECT_EQ(sb.cargo[340], 12);
  // Shuttle systems follow from 117 in blocks of 12. Craft 3 starts at 153 and its last system is
  // 164, just below the first ATV system at 165.
  EXPECT_EQ(sb.systems[11].id, 117 + 36 + 11);

  AtvRecord a;
  a.Init(1);
  a.location = 905;
  const auto ab = round_trip(a, write_atv_record, read_atv_record);
  EXPECT_EQ(ab.location, 905);
  // Types depend on the kind of craft and the place of the system, not on the craft's index: an
  // ATV's first system is type 81 whichever ATV it is.
  EXPECT_EQ(ab.systems[0].type, 81);

  DroneRecord d;
  d.Init();
  d.minerals[2] = 50;
  d.amounts[2] = 333;
  const auto db = round_trip(d, write_drone_record, read_drone_record);
  EXPECT_EQ(db.amounts[2], 333);

  // A short image fails without reading past its end.
  const auto image = image_of(s, write_shuttle_record);
  // The reader is told of one byte less than the image has, so the shortage only shows at the very
  // last field. The failure is seen in the reader's ok().
  ByteReader in(image.data(), image.size() - 1);
  ShuttleRecord partial{};
  read_shuttle_record(in, partial);
  EXPECT_FALSE(in.ok());
}

TEST(Interceptor, InitAndMissions) {
  InterceptorRecord r;
  // Set before Init on purpose, to show below that Init leaves the countdown alone.
  r.readying_countdown = 9;
  r.Init(1);
  EXPECT_EQ(r.state, kCraftReady);
  EXPECT_EQ(r.mission, kMissionUnassigned);
  EXPECT_STREQ(r.MissionText(), "UNASSIGNED");
  EXPECT_EQ(r.readying_countdown, 9);  // untouched by Init
  EXPECT_EQ(r.reactor_charge, 100);
  EXPECT_EQ(r.arming_mode, kCraftAuto);
  EXPECT_EQ(r.reserved848, kCraftAuto);
  // Craft 1 gets the ids 69 to 84, while the types run from 53 to 68 as for any other interceptor.
  for (int i = 0; i < kInterceptorSystems; ++i) {
    EXPECT_EQ(r.systems[i].id, 53 + 16 + i);
    EXPECT_EQ(r.systems[i].type, 53 + i);
    EXPECT_EQ(r.systems[i].Condition(), 100);
  }
  for (uint16_t h : r.hardpoints) EXPECT_EQ(h, kNoItem);

  // A preset-less mission keeps the hardpoints, and filling from it changes nothing.
  r.FillEmptyHardpoints();
  for (uint16_t h : r.hardpoints) EXPECT_EQ(h, kNoItem);
  // Mission 12 has neither a text nor a preset. SetMission still stores the number and leaves the
  // hardpoints as they were.
  r.SetMission(12);
  EXPECT_EQ(r.mission, 12);
  EXPECT_STREQ(r.MissionText(), "UNKNOWN");
  for (uint16_t h : r.hardpoints) EXPECT_EQ(h, kNoItem);

  r.SetMission(0);
  EXPECT_STREQ(r.MissionText(), "STRIKE");
  EXPECT_EQ(r.hardpoints[0], 259);
  EXPECT_EQ(r.hardpoints[9], 264);
  // A mission with a preset replaces what the last one loaded, as hardpoint 3 shows here.
  r.SetMission(6);
  EXPECT_STREQ(r.MissionText(), "S.E.A.D.");
  EXPECT_EQ(r.hardpoints[3], 265);
  r.hardpoints[1] = kNoItem;
  r.hardpoints[4] = 999;
  // The mission is written directly, because SetMission would load row 9 over the hardpoints and
  // leave no mixed set for the fill to work on.
  r.mission = 9;
  r.FillEmptyHardpoints();  // only the empty one takes row 9's item
  EXPECT_EQ(r.hardpoints[1], 272);
  EXPECT_EQ(r.hardpoints[4], 999);
  EXPECT_EQ(r.hardpoints[0], 264);
}

TEST(Interceptor, StartReadying) {
  struct Case {
    const char* what;
    std::function<void(InterceptorRecord&)> setup;
    int countdown;
    int state;
  };
  // The cases fix the order of the decisions. A system under repair comes first, even with the
  // charge at 0. Next, system 6 or 15 below condition 15, or a charge below 10, puts the craft
  // offline. Only a fit craft looks at the countdown: 0 makes it ready at once, and 15 starts the
  // readying.
  const Case cases[] = {
      {"fit, countdown", [](InterceptorRecord&) {}, 15, kCraftReadying},
      {"fit, no countdown", [](InterceptorRecord&) {}, 0, kCraftReady},
      {"under repair wins", [](InterceptorRecord& r) { r.systems[3].status = 4; r.reactor_charge = 0; }, 15, kCraftEngineering},
      {"system 15 destroyed", [](InterceptorRecord& r) { r.systems[15].condition = 14; }, 15, kCraftOffline},
      {"system 6 destroyed", [](InterceptorRecord& r) { r.systems[6].condition = 0; }, 15, kCraftOffline},
      {"system 15 just intact", [](InterceptorRecord& r) { r.systems[15].condition = 15; }, 15, kCraftReadying},
      {"other system destroyed", [](InterceptorRecord& r) { r.systems[8].condition = 0; }, 15, kCraftReadying},
      {"charge 9", [](InterceptorRecord& r) { r.reactor_charge = 9; }, 15, kCraftOffline},
      {"charge 10", [](InterceptorRecord& r) { r.reactor_charge = 10; }, 15, kCraftReadying},
  };
  for (const Case& c : cases) {
    InterceptorRecord r;
    r.Init(0);
    c.setup(r);
    r.StartReadying(c.countdown);
    EXPECT_EQ(r.state, c.state) << c.what;
    // The countdown is compared only where readying began. The other outcomes make no demand on
    // it.
    if (c.state == kCraftReadying) {
      EXPECT_EQ(r.readying_countdown, c.countdown) << c.what;
    }
  }
}

TEST(CraftPredicates, ByState) {
  // state, interceptor aboard, intact; shuttle/ATV/drone usable, available
  struct Row { int16_t state; int aboard, intact, usable, available; };
  // State 9 and state 13 split the classes. At 9 an interceptor is aboard and intact while the
  // other craft are not usable; at 13 it is neither, yet the others are usable and available.
  const Row rows[] = {
      {0, 1, 1, 1, 1},  {3, 0, 0, 0, 0},  {6, 1, 1, 1, 1},  {7, 1, 1, 1, 1},
      {8, 1, 1, 1, 1},  {9, 1, 1, 0, 0},  {10, 0, 1, 1, 0}, {13, 0, 0, 1, 1},
      {14, 0, 1, 1, 0}, {15, 0, 1, 1, 0}, {16, 0, 1, 1, 0},
  };
  for (const Row& row : rows) {
    InterceptorRecord i;
    i.state = row.state;
    ShuttleRecord s;
    s.state = row.state;
    AtvRecord a;
    a.state = row.state;
    DroneRecord d;
    d.state = row.state;
    EXPECT_EQ(i.IsAboard(), row.aboard) << row.state;
    EXPECT_EQ(i.IsIntact(), row.intact) << row.state;
    // One expected value serves all three classes, since shuttle, ATV and drone have to give the
    // same answer for a state.
    for (int usable : {s.IsUsable(), a.IsUsable(), d.IsUsable()}) EXPECT_EQ(usable, row.usable) << row.state;
    for (int avail : {s.IsAvailable(), a.IsAvailable(), d.IsAvailable()})
      EXPECT_EQ(avail, row.available) << row.state;
  }
}

TEST(CraftStatusText, FromTableAndOutOfRange) {
  ShuttleRecord s;
  // 16 is the highest state with a text. The bad values below include 17, the first one past it,
  // and -1, because the state is signed and has to be checked at both ends.
  s.state = 16;
  EXPECT_STREQ(s.StatusText(), "STOLEN");
  AtvRecord a;
  a.state = 10;
  EXPECT_STREQ(a.StatusText(), "DEPLOYED");
  DroneRecord d;
  d.state = 7;
  EXPECT_STREQ(d.StatusText(), "READYING");
  // A state from a damaged file has no text of its own.
  for (int16_t bad : {int16_t(-1), int16_t(17), int16_t(9999)}) {
    d.state = bad;
    EXPECT_STREQ(d.StatusText(), "UNKNOWN");
  }
}

TEST(CraftInit, ShuttleAtvDrone) {
  ShuttleRecord s;
  // Old cargo is put in first, so that the zero checked below is Init's work.
  s.cargo[5] = 3;
  s.Init(2);
  EXPECT_EQ(s.state, kCraftReady);
  EXPECT_EQ(s.reserved616, 100);
  EXPECT_EQ(s.reactor_charge, 100);
  EXPECT_EQ(s.cargo[5], 0);
  EXPECT_EQ(s.drone, kNoCarriedCraft);
  EXPECT_EQ(s.atv, kNoCarriedCraft);
  EXPECT_EQ(s.systems[0].id, 117 + 24);
  EXPECT_EQ(s.systems[0].type, 69);

  AtvRecord a;
  a.location = 77;
  a.Init(3);
  EXPECT_EQ(a.location, 77);  // untouched by Init
  EXPECT_EQ(a.weapon_slots[9], 283);
  // ATV systems are numbered from 165 in blocks of 14: craft 3 starts at 207 and its last system
  // is 220.
  EXPECT_EQ(a.systems[13].id, 165 + 42 + 13);
  EXPECT_EQ(a.systems[13].type, 94);

  DroneRecord d;
  d.Init();
  EXPECT_EQ(d.condition, 100);
  EXPECT_EQ(d.location, 0);
  for (int k = 0; k < kDroneSlots; ++k) {
    EXPECT_EQ(d.minerals[k], kNoItem);
    EXPECT_EQ(d.amounts[k], 0);
  }
  EXPECT_STREQ(d.FillText(), "0% FULL");
}

TEST(CraftPatchUp, RaisesToFifty) {
  ShuttleRecord s;
  s.Init(0);
  // One system lies below 50 and one above it. PatchUp raises to a floor, so 10 becomes 50 while
  // 60 is not lowered, and the reactor charge follows the same rule.
  s.systems[2].condition = 10;
  s.systems[3].condition = 60;
  s.reactor_charge = 20;
  s.PatchUp();
  EXPECT_EQ(s.systems[2].Condition(), 50);
  EXPECT_EQ(s.systems[3].Condition(), 60);
  EXPECT_EQ(s.reactor_charge, 50);
}

// The draws of a minute's mining, in their order: amount, slot, the mineral of an empty slot,
// then the repair chance. Three minutes from seed 12345 (worked out by the generator's rule).
TEST(Drone, MiningDrawsInItsOrder) {
  // The generator is shared, so one draw more or fewer in Mine, or a different order, shifts every
  // later draw and changes the figures below.
  crt_srand(12345);
  DroneRecord d;
  d.Init();
  d.state = kCraftDeployed;
  d.location = 3;
  d.condition = 50;
  for (int minute = 0; minute < 3; ++minute) d.Mine();
  // 9999 marks an empty slot. Slots 2 and 3 received minerals 82 and 85 with amounts 3 and 10, and
  // the repair chance raised the condition from 50 to 51.
  EXPECT_EQ(std::vector<int>(d.minerals, d.minerals + kDroneSlots), (std::vector<int>{9999, 9999, 82, 85, 9999}));
  EXPECT_EQ(std::vector<int>(d.amounts, d.amounts + kDroneSlots), (std::vector<int>{0, 0, 3, 10, 0}));
  EXPECT_EQ(d.condition, 51);
}

TEST(Drone, MiningKeepsMineralsDistinctAndHoldBounded) {
  crt_srand(4);
  DroneRecord d;
  d.Init();
  d.condition = 90;
  d.Mine();  // not deployed: nothing mined, condition may still rise
  for (int16_t a : d.amounts) EXPECT_EQ(a, 0);

  d.state = kCraftDeployed;
  d.location = 12;
  int minutes = 0;
  // The limit of 2000 minutes keeps the loop from running forever should the hold never fill. In
  // that case the FULL check after the loop reports it.
  for (; minutes < 2000 && std::string(d.FillText()) != "FULL"; ++minutes) {
    d.Mine();
    // The set is built anew each minute, so a mineral staying in its slot is no duplicate, but the
    // same mineral in two slots is.
    std::set<uint16_t> held;
    int sum = 0;
    for (int k = 0; k < kDroneSlots; ++k) {
      sum += d.amounts[k];
      if (d.minerals[k] == kNoItem) {
        EXPECT_EQ(d.amounts[k], 0);
        continue;
      }
      EXPECT_GE(d.minerals[k], 42);
      EXPECT_LE(d.minerals[k], 93);
      EXPECT_TRUE(held.insert(d.minerals[k]).second) << "mineral twice";
    }
    // ASSERT ends the test at the first overfull hold, where EXPECT could repeat the same failure
    // for every later minute.
    ASSERT_LE(sum, kDroneHold);
  }
  EXPECT_STREQ(d.FillText(), "FULL");
  EXPECT_EQ(d.condition, 100);  // repaired on the way, never past 100
  // A copy of the full drone is kept because one more minute of mining must not change a single
  // amount.
  const DroneRecord full = d;
  d.Mine();
  for (int k = 0; k < kDroneSlots; ++k) EXPECT_EQ(d.amounts[k], full.amounts[k]);
}

TEST(Drone, FillText) {
  DroneRecord d;
  d.Init();
  d.minerals[0] = 50;
  d.amounts[0] = 455;
  // Slot 1 still holds kNoItem from Init. Counting its 300 would make 755 and a higher percentage.
  d.amounts[1] = 300;  // an empty slot's amount does not count
  EXPECT_STREQ(d.FillText(), "45% FULL");
}

TEST(NameTree, InsertAndLookup) {
  NameTree empty;
  EXPECT_STREQ(empty.Lookup(0), "UNKNOWN");
  EXPECT_STREQ(empty.Lookup(7), "UNKNOWN");

  NameTree t;
  t.Insert("EARTH", 50);
  t.Insert("MARS", 20);
  t.Insert("VENUS", 80);
  t.Insert("SECOND EARTH", 50);  // same key: kept, the first one wins
  // 65 lies between 50 and 80, so finding it takes more than one comparison from the first key.
  // The lookup of 66 just below shows that a near miss does not return a neighbour.
  t.Insert("IO", 65);
  EXPECT_STREQ(t.Lookup(50), "EARTH");
  EXPECT_STREQ(t.Lookup(20), "MARS");
  EXPECT_STREQ(t.Lookup(80), "VENUS");
  EXPECT_STREQ(t.Lookup(65), "IO");
  EXPECT_STREQ(t.Lookup(66), "UNKNOWN");
  EXPECT_STREQ(t.Lookup(0), "UNKNOWN");
}

TEST(NameTree, SortedInputMakesAChainThatStillWorks) {
  // File order sorted by id degenerates into a chain; nothing may recurse over it.
  NameTree t;
  static const char* const names[] = {"A", "B", "C"};
  // The name follows from k % 3: 20000 leaves 2 and gets "C", 19999 leaves 1 and gets "B". The
  // tree is also destroyed at the end of this test, so freeing such a chain must not run out of
  // stack either.
  for (int k = 1; k <= 20000; ++k) t.Insert(names[k % 3], static_cast<uint16_t>(k));
  EXPECT_STREQ(t.Lookup(20000), "C");
  EXPECT_STREQ(t.Lookup(19999), "B");
  EXPECT_STREQ(t.Lookup(20001), "UNKNOWN");
}
