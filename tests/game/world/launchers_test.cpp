// Launcher slots and magazines of the own craft, their power questions, the capital ship's
// special devices, the persons aboard the small craft and the fleet command link, with a new
// commander's record and the capital ship flying in EARTHZ.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "cockpit/cockpit.h"
#include "ship/databases.h"
#include "tests/debug_log.h"
#include "transit_fixture.h"
#include "world/launchers.h"
#include "world/names.h"

namespace {

// An officer whose experience level a test sets.
template <class T>
struct Trained : T {
  // Derives from the person class so that the test can write its inherited level field directly.
  // The cast keeps the low eight bits, so n must lie in 0 to 255.
  void train(int n) { this->level = static_cast<uint8_t>(n); }
};

// The link state is a global that fleet_command_update compares with its new result, so it is
// cleared before and after each test; a 1 left behind would turn the next test's first update into
// a loss of the link.
class Launchers : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    g_fleet_link = 0;
  }
  void TearDown() override {
    g_fleet_link = 0;
    StarterRegions::TearDown();
  }
  // Follows the global pointer on every call, so it must not be used while a test has
  // g_player_ship set to null.
  PlayerShip& record() { return *g_player_ship; }
  template <class T>
  void officer(int16_t slot, int level, bool on_station) {
    // Puts a new person in the slot instead of changing the one there, so a repeated call undoes
    // an earlier level or post.
    replace_person<Trained<T>>(slot, on_station ? kPostOnStation : kPostOffDuty)->train(level);
  }
  // Every device's needs met with room to spare: the officers trained and on station, every
  // consumer at 10, every system whole, every special item in store.
  void devices_ready() {
    // The device test calls this again after each thing it breaks, so every value a break touches
    // must be set here: officer levels and posts, power, system conditions and item counts.
    officer<ChiefEngineer>(kChiefEngineer, 100, true);
    officer<FlightOfficer>(kFlightOfficer, 100, true);
    officer<NavigationOfficer>(kNavigationOfficer, 100, true);
    officer<ResearchEngineer>(kResearchEngineer, 100, true);
    officer<TacticalOfficer>(kTacticalOfficer, 100, true);
    // Ten cannot be lowered: hsd_ready already refuses when consumer 3 has 9.
    for (uint16_t& p : record().power) p = 10;
    for (ShipSystem& s : record().systems) s.SetCondition(100);
    // 331, 333, 337 and 340 are the items listed in kDevices; 334 and 335 are the weapon and
    // decoder that capital_slot_item asks for.
    for (int item : {331, 333, 334, 335, 337, 340}) record().item_counts[item] = 1;
  }
  // The messages posted since the last flush: text and first voice.
  static std::vector<std::pair<std::string, std::string>> posted() {
    std::vector<std::pair<std::string, std::string>> list;
    for (const SeenPost& r : posts_seen()) {
      // These fields are expected to be the same in every post, so they are checked here and the
      // tests compare text and first voice alone.
      EXPECT_EQ(r.person, 0);
      EXPECT_EQ(r.voices[1], "");
      EXPECT_EQ(r.duration, 1000);
      EXPECT_EQ(r.colour, 15);
      EXPECT_EQ(r.type, 0);
      list.emplace_back(r.text, r.voices[0]);
    }
    return list;
  }
  static std::vector<std::string> reasons() {
    std::vector<std::string> list;
    // The else belongs to the inner if. A null must be the last entry or be followed by another
    // null, so reasons at 0 and 2 with a null at 1 fail at i = 1. Testing for the last index first
    // keeps i + 1 inside the array.
    for (int i = 0; i < kFleetReasons; ++i)
      if (g_fleet_reasons[i]) list.emplace_back(g_fleet_reasons[i]);
      else EXPECT_TRUE(i == kFleetReasons - 1 || !g_fleet_reasons[i + 1]) << "nulls follow the reasons";
    return list;
  }
};

// ---- slots and mounts ----

TEST_F(Launchers, SlotsMapOntoTheRecordsOfEachCraftKind) {
  // Each store gets its own range of thousands, so a code shows both the array and the index it
  // was read from: 3009 can only be hardpoint 9 of interceptor 1.
  for (int s = 0; s < kLauncherSlots; ++s) record().launcher_slots[s] = static_cast<uint16_t>(1000 + s);
  for (int s = 0; s < kMineSlots; ++s) record().mine_slots[s] = static_cast<uint16_t>(2000 + s);
  for (int s = 0; s < kHardpoints; ++s) {
    record().interceptors[1].hardpoints[s] = static_cast<uint16_t>(3000 + s);
    record().atvs[2].weapon_slots[s] = static_cast<uint16_t>(4000 + s);
    // Shuttle cargo is filled so that a lookup taking cargo for launcher slots would give 5
    // instead of the expected -1.
    record().shuttles[0].cargo[s] = 5;
  }
  // Craft 1-4 are the interceptors, 5-8 the shuttles and 9-12 the ATVs, so craft 11 reads atvs[2].
  // On the capital ship slots 0-19 are launchers and 20-29 mines: slot 29 is mine slot 9, code
  // 2009.
  struct Row {
    int craft, slot, code;
  } rows[] = {
      {0, 0, 1000},  {0, 19, 1019}, {0, 20, 2000}, {0, 29, 2009}, {0, 30, -1},   {0, -1, -1},
      {2, 0, 3000},  {2, 9, 3009},  {2, 10, -1},   {2, -1, -1},   {11, 0, 4000}, {11, 9, 4009},
      {11, 10, -1},  {5, 0, -1},    {8, 3, -1},    {13, 0, -1},   {28, 9, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "craft " << r.craft << " slot " << r.slot);
    const CraftRecord* c = &g_craft[r.craft];
    EXPECT_EQ(craft_slot_code(c, r.slot), r.code);
    // The two lookups report a missing slot differently: the code is -1, the item kNoItem.
    EXPECT_EQ(craft_slot_item(c, r.slot), r.code < 0 ? kNoItem : r.code);
  }
  EXPECT_EQ(craft_launchers_empty(&g_craft[5], 1, 1), 1) << "a shuttle has no launchers";
  // The second argument asks about launchers, the third about mines. An interceptor's loaded
  // hardpoints are found even with both at 0.
  EXPECT_EQ(craft_launchers_empty(&g_craft[2], 0, 0), 0);
  for (int s = 0; s < kHardpoints; ++s) record().interceptors[1].hardpoints[s] = kNoItem;
  EXPECT_EQ(craft_launchers_empty(&g_craft[2], 1, 1), 1);

  // The capital ship's launchers and mines are asked for apart.
  for (uint16_t& s : record().launcher_slots) s = kNoItem;
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 1, 0), 1);
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 1, 1), 0);
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 0, 1), 0);
  // One loaded launcher, here the last, is enough to make the launchers count as not empty.
  record().launcher_slots[19] = 257;
  for (uint16_t& s : record().mine_slots) s = kNoItem;
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 1, 0), 0);
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 0, 1), 1);
  // With neither kind asked for the capital ship counts as empty, although launcher 19 is loaded.
  EXPECT_EQ(craft_launchers_empty(ship_craft_, 0, 0), 1);

  // ship_ still owns the record, so clearing the global loses nothing, and the pointer can be put
  // back from it before TearDown runs.
  g_player_ship = nullptr;
  EXPECT_EQ(craft_slot_code(ship_craft_, 0), -1);
  g_player_ship = ship_.get();
}

// A mount names its slot by a signed byte; the capital ship lays mines from 20-29.
TEST_F(Launchers, MountsFireLoadAndReloadTheirSlots) {
  // The item follows the slot number, so a mount on slot 5 must give 262 and one on slot 19 must
  // give 276.
  for (int s = 0; s < kLauncherSlots; ++s) record().launcher_slots[s] = static_cast<uint16_t>(257 + s % 20);
  for (int s = 0; s < kMineSlots; ++s) record().mine_slots[s] = 283;
  for (uint16_t& h : record().interceptors[0].hardpoints) h = 284;
  // The slot, not the mount's own number, decides what is fired: mounts 1, 6 and 8 all lay mines
  // because they name 29, 20 and 25. Slot 0x80 reads as -128 in a signed byte and fires nothing.
  // The shuttle row shows that the kind comes from the slot number alone, since it is a missile
  // mount without an item.
  struct Row {
    int craft, mount, slot, kind, item;
  } rows[] = {
      {0, 0, 5, kMountFiresMissile, 262},  {0, 3, 19, kMountFiresMissile, 276}, {0, 8, 25, kMountFiresMine, 283},
      {0, 1, 29, kMountFiresMine, 283},    {0, 6, 20, kMountFiresMine, 283},
      {0, 2, 30, kMountFiresNothing, kNoItem},
      {0, 4, kMountEmpty, kMountFiresNothing, kNoItem}, {0, 5, 0x80, kMountFiresNothing, kNoItem},
      {1, 0, 9, kMountFiresMissile, 284},  {1, 0, 10, kMountFiresNothing, kNoItem},
      {5, 0, 0, kMountFiresMissile, kNoItem},  // a shuttle's slot holds nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "craft " << r.craft << " mount " << r.mount << " slot " << r.slot);
    CraftRecord* c = &g_craft[r.craft];
    // The slot stays in the mount after the loop, and the reloads further down depend on it.
    c->mounts[r.mount].slot = static_cast<uint8_t>(r.slot);
    EXPECT_EQ(craft_mount_kind(c, r.mount), r.kind);
    EXPECT_EQ(craft_mount_item(c, r.mount), r.item);
  }
  // Mounts count from 0, so kCapitalShipMounts is the first index past the last one.
  EXPECT_EQ(craft_mount_kind(ship_craft_, kCapitalShipMounts), kMountFiresNothing) << "no such mount";
  EXPECT_EQ(craft_mount_item(&g_craft[1], 1), kNoItem);

  // With nothing in store the reloads empty the slots fired; a hardpoint is spent.
  g_craft[1].mounts[0].slot = 9;
  // Mounts 0, 8 and 2 still name slots 5, 25 and 30. Their reloads must therefore empty launcher 5
  // and mine slot 25 - 20 = 5, and do nothing for slot 30, which does not exist.
  for (uint16_t& n : record().item_counts) n = 0;
  craft_mount_reload(ship_craft_, 0);
  craft_mount_reload(ship_craft_, 8);
  craft_mount_reload(ship_craft_, 2);
  craft_mount_reload(&g_craft[1], 0);
  EXPECT_EQ(record().launcher_slots[5], kNoItem);
  EXPECT_EQ(record().mine_slots[5], kNoItem);
  // Launcher 4 was loaded with 257 + 4 = 261; together with mine slot 4 it shows that the
  // neighbours of a fired slot are left alone.
  EXPECT_EQ(record().launcher_slots[4], 261) << "only the mount's own slot";
  EXPECT_EQ(record().mine_slots[4], 283);
  EXPECT_EQ(record().interceptors[0].hardpoints[9], kNoItem);
  EXPECT_EQ(record().interceptors[0].hardpoints[8], 284);
}

// An item's class is the base of the item classes plus the item's place in the list, and 0 stands
// for an item that makes no class.
TEST_F(Launchers, ItemsMakeTheClassesOfTheirPlaceInTheList) {
  // The places below are relative to this base: item 284 at place 40 makes class 71, item 196 at
  // place 52 makes class 83.
  ASSERT_EQ(g_item_class_base, 31);
  const std::pair<int, int> items[] = {{284, 40}, {257, 1}, {281, 26}, {334, 27}, {283, 39}, {285, 41},
                                       {196, 52}, {198, 54}};
  for (const auto& [item, place] : items) EXPECT_EQ(item_class_index(item), g_item_class_base + place) << item;
  for (int item : {999, 0, 9999, -1, 286, 199}) EXPECT_EQ(item_class_index(item), 0) << item;
  // The count is lowered to 71, which makes class 71 of item 284 the first one outside the table.
  // It is a global, so the old value must go back before other code looks up classes.
  const int count = g_class_record_count;
  g_class_record_count = g_item_class_base + 40;
  EXPECT_EQ(item_class_index(284), 0) << "a class beyond the table makes nothing";
  g_class_record_count = count;

  EXPECT_STREQ(item_name(196), "INFO_PLR");
  EXPECT_STREQ(item_name(197), "INFO_PMR");
  EXPECT_STREQ(item_name(198), "INFO_PSR");
  EXPECT_STREQ(item_name(334), g_items_idx[334].Name());
  // Weapon names are indexed from item 257, so item 285 is entry 285 - 257 = 28, while item 334
  // above is looked up under its own number.
  EXPECT_STREQ(item_name(257), g_weapons_idx[0].Name());
  EXPECT_STREQ(item_name(285), g_weapons_idx[28].Name());
  // An item without a name gives this text and not a null pointer. That includes 333, which the
  // device tests do keep in store.
  for (int item : {286, 310, 333, 9999}) EXPECT_STREQ(item_name(item), "INFO_NONE") << item;
}

// The capital ship's slot 20 is the random weapon while the weapon and its decoder are in
// store; a slot may be picked when its class suits targets on the ground and in space.
TEST_F(Launchers, TheRandomWeaponSlotAndTheSelectableSlots) {
  // Both counts must be above 0, but they need not match: 3 weapons and 2 decoders still give item
  // 334.
  struct Row {
    int weapon, decoder, item;
  } rows[] = {{0, 0, kNoItem}, {1, 0, kNoItem}, {0, 1, kNoItem}, {1, 1, 334}, {3, 2, 334}};
  for (const Row& r : rows) {
    record().item_counts[334] = static_cast<uint16_t>(r.weapon);
    record().item_counts[335] = static_cast<uint16_t>(r.decoder);
    EXPECT_EQ(capital_slot_item(20), r.item) << r.weapon << r.decoder;
  }
  record().launcher_slots[2] = 257;
  EXPECT_EQ(capital_slot_item(2), 257);
  // For this lookup slot 20 is the end of the list. It does not go on into the mines, as
  // craft_slot_code does from slot 20.
  EXPECT_EQ(capital_slot_item(21), kNoItem);

  // Item 257 in slot 2 makes the class at base + 1, so changing this entry's flags changes what
  // the slot check sees. The reference points into a global table, which is why the flags are
  // saved and written back at the end.
  ClassName& side = g_class_names[g_item_class_base + 1];
  const uint16_t flags = side.type_flags;
  // Both 0x1000 and 0x400 must be set. Either one alone is refused, and a further bit, as in
  // 0x1c00, does no harm.
  const std::pair<uint16_t, int> sides[] = {{0x1000, 0}, {0x400, 0}, {0x1400, 1}, {0x1c00, 1}};
  for (const auto& [f, selectable] : sides) {
    side.type_flags = f;
    EXPECT_EQ(capital_slot_selectable(2), selectable) << f;
  }
  EXPECT_EQ(capital_slot_selectable(-1), 0);
  record().launcher_slots[2] = kNoItem;
  EXPECT_EQ(capital_slot_selectable(2), 0);
  side.type_flags = flags;
}

// The magazine holds one missile per loaded slot; fired entries bring the slots in line.
TEST_F(Launchers, MagazinesAreBuiltFromTheSlotsAndSyncedAfterAMissile) {
  for (uint16_t& s : record().launcher_slots) s = kNoItem;
  // Item 284 makes a class and 999 does not; both count as loaded slots.
  record().launcher_slots[0] = 284;
  record().launcher_slots[7] = 999;  // no class
  delete[] ship_craft_->magazines;  // the class's, from its start
  // A magazine of the wrong length with stale entries shows that the refresh builds a new one with
  // an entry per launcher slot. It is allocated with new[] to match the delete[] used for the
  // array before it.
  ship_craft_->magazines = new MagazineEntry[3]{{5, 9}, {5, 9}, {5, 9}};
  ship_craft_->magazine_count = 3;
  craft_refresh_launchers(ship_craft_);
  ASSERT_EQ(ship_craft_->magazine_count, 20);
  // The total is not a count of the loaded entries: two of them hold a missile here.
  EXPECT_EQ(ship_craft_->missile_total, 10);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const MagazineEntry& m = ship_craft_->magazines[i];
    // Entry 7 has its missile because the slot is not empty, yet its type stays 0 because item 999
    // makes no class.
    EXPECT_EQ(m.missiles_left, i == 0 || i == 7 ? 1 : 0);
    EXPECT_EQ(m.missile_type, i == 0 ? g_item_class_base + 40 : 0);
  }

  // The last argument is the craft's slot, which ties the flying object to interceptors[2] of the
  // record.
  auto* ic = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{0, -300000, 0}, kInterceptorFirst + 2));
  uint16_t* hardpoints = record().interceptors[2].hardpoints;
  // The even hardpoints 0, 2, 4, 6 and 8 are loaded, which gives the five missiles expected below.
  for (int s = 0; s < kHardpoints; ++s) hardpoints[s] = s % 2 ? kNoItem : 257;
  craft_refresh_launchers(ic);
  ASSERT_EQ(ic->magazine_count, 10);
  EXPECT_EQ(ic->missile_total, 5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ic->magazines[i].missiles_left, i % 2 ? 0 : 1) << i;
  // An entry set to 0 stands for a missile that has been fired. The sync must then clear hardpoint
  // 4 and leave the other loaded ones as they are; its result is the number of entries in the
  // magazine.
  ic->magazines[4].missiles_left = 0;
  EXPECT_EQ(craft_sync_launchers(ic), 10);
  for (int s = 0; s < kHardpoints; ++s) EXPECT_EQ(hardpoints[s], s % 2 || s == 4 ? kNoItem : 257) << s;

  // On the capital ship a fired slot is reloaded during the sync. With the stores at 0 there is
  // nothing to put in, so the slot ends empty.
  for (uint16_t& n : record().item_counts) n = 0;
  ship_craft_->magazines[0].missiles_left = 0;
  EXPECT_EQ(craft_sync_launchers(ship_craft_), 20);
  EXPECT_EQ(record().launcher_slots[0], kNoItem) << "reloaded, from empty stores";
  EXPECT_EQ(record().launcher_slots[7], 999) << "its entry still holds its missile";

  // A shuttle has no magazine of launchers.
  CraftRecord* shuttle = &g_craft[kShuttleFirst];
  shuttle->craft_slot = kShuttleFirst;
  craft_refresh_launchers(shuttle);
  EXPECT_EQ(shuttle->magazines, nullptr);
  EXPECT_EQ(craft_sync_launchers(shuttle), 0);
}

// ---- power ----

// A small craft powers anything while its drive is engaged, else only what its pool covers
// at 5000 a unit (never the guns' 7 x 5 units: the pool holds at most 32767). The capital ship
// raises a consumer's allocation from its balance.
TEST_F(Launchers, PowerRequestsAndTheGunSalvo) {
  auto* ic = static_cast<CraftRecord*>(flying(earth_, "INTERCEPTOR", Vec3{0, -300000, 0}, kInterceptorFirst));
  ic->drive_engaged = 0;
  // The request must be below the whole quotient 32767 / 5000 = 6. So 5 units pass and 6 do not,
  // although 6 x 5000 = 30000 would fit in the pool.
  ic->energy_pool = 32767;
  ic->gun_selection = 4;
  ic->weapon_energy = 30000;
  ic->gun_timer = 0;
  EXPECT_EQ(craft_power_request(ic, 1, 5), 1) << "5 below 32767 / 5000";
  EXPECT_EQ(craft_power_request(ic, 1, 6), 0);
  // Consumer 7 counts each unit seven times, so 5 units become 35, far above the limit of 6.
  EXPECT_EQ(craft_power_request(ic, 7, 5), 0);
  EXPECT_EQ(craft_gun_salvo_cost(ic), 0) << "drive off: no guns";
  ic->drive_engaged = 1;
  // The costs here fit 3000 for each step of gun_selection: 4 gives 12000, and 10 on the capital
  // ship gives 30000.
  EXPECT_EQ(craft_gun_salvo_cost(ic), 12000);
  // One unit short of the cost refuses the whole salvo; there is no partial one.
  ic->weapon_energy = 11999;
  EXPECT_EQ(craft_gun_salvo_cost(ic), 0);
  // The energy is restored first, so that the running gun timer is the sole cause of the next 0.
  ic->weapon_energy = 12000;
  ic->gun_timer = 1;
  EXPECT_EQ(craft_gun_salvo_cost(ic), 0);
  ic->gun_timer = 0;
  ic->gun_selection = 0;
  EXPECT_EQ(craft_gun_salvo_cost(ic), 0);

  record().power[7] = 2;
  record().BalancePower();
  // The salvo needs 5 units for consumer 7, which has 2, so at least 3 must be free in the balance
  // or the raise below cannot happen.
  ASSERT_GE(record().PowerBalance(), 3);
  ASSERT_EQ(record().PowerLevel(7), 2);
  // The capital ship is gated by drive_available, whereas the interceptor above was gated by
  // drive_engaged.
  ship_craft_->drive_available = 0;
  EXPECT_EQ(craft_power_request(ship_craft_, 7, 5), 0);
  ship_craft_->drive_available = 1;
  ship_craft_->gun_selection = 10;
  ship_craft_->weapon_energy = 30000;
  ship_craft_->gun_timer = 0;
  // Energy exactly equal to the cost is enough.
  EXPECT_EQ(craft_gun_salvo_cost(ship_craft_), 30000);
  EXPECT_EQ(record().PowerLevel(7), 5) << "asking for the salvo raised the allocation";
  const int balance = record().PowerBalance();
  // One unit more than the allocation and the whole balance can cover is refused, and the refusal
  // must leave the allocation at 5 instead of raising it part of the way.
  EXPECT_EQ(craft_power_request(ship_craft_, 7, 5 + balance + 1), 0);
  EXPECT_EQ(record().PowerLevel(7), 5);
}

// For a craft with two such systems the condition is their mean, cut to a whole number: (41 + 50)
// / 2 = 45 for the capital ship and (20 + 31) / 2 = 25 for the ATV. Interceptors and shuttles have
// one, taken as it is. Slot 13 is past the carried craft and gives 0.
TEST_F(Launchers, SystemsHealthAndEmdCondition) {
  record().systems[12].SetCondition(41);
  record().systems[13].SetCondition(50);
  record().interceptors[1].systems[2].SetCondition(33);
  record().shuttles[2].systems[8].SetCondition(44);
  record().atvs[3].systems[11].SetCondition(20);
  record().atvs[3].systems[4].SetCondition(31);
  const std::pair<int, int> emd[] = {{0, 45}, {2, 33}, {7, 44}, {12, 25}, {13, 0}};
  for (const auto& [slot, condition] : emd) {
    g_craft[slot].craft_slot = static_cast<int16_t>(slot);
    EXPECT_EQ(craft_emd_condition(&g_craft[slot]), condition) << slot;
  }
  // One system above the rest puts the mean between 50 and 51, which shows that the fraction is
  // dropped. Craft 6 is shuttle 1.
  for (ShipSystem& s : record().shuttles[1].systems) s.SetCondition(50);
  record().shuttles[1].systems[0].SetCondition(61);
  EXPECT_EQ(craft_systems_health(6), 50) << "610 / 12";
  EXPECT_EQ(craft_systems_health(13), 0);
  EXPECT_EQ(craft_systems_health(-1), 0);
}

// ---- special devices ----

struct DeviceCase {
  // One row per device, used by both device tests: the check to call and the item without which it
  // must refuse.
  const char* name;
  int (*ready)(const CraftRecord*);
  int item;
};
// The order matters: the device test reads its list of breaks by the same index.
constexpr DeviceCase kDevices[] = {
    {"hsd", hsd_ready, 331}, {"enm", enm_ready, 337}, {"tmcd", tmcd_ready, 333}, {"random weapon", random_weapon_ready, 340}};

TEST_F(Launchers, EachDeviceNeedsItsItemOfficersPowerAndSystems) {
  devices_ready();
  // The log must be closed for the whole test, because an open log makes the devices ready
  // whatever is broken.
  DebugLogClosed closed;
  using Break = std::pair<const char*, std::function<void()>>;
  // Builds an action to run later, so slot and n are captured by value; they are gone once this
  // function has returned.
  auto level = [this](int16_t slot, int n) {
    return [this, slot, n] {
      // The officer's class is a template argument and must be known at compile time, hence the
      // switch. Any slot not named becomes a ResearchEngineer, so a level break for another
      // officer needs a case of its own.
      switch (slot) {
        case kChiefEngineer: officer<ChiefEngineer>(slot, n, true); break;
        case kFlightOfficer: officer<FlightOfficer>(slot, n, true); break;
        case kNavigationOfficer: officer<NavigationOfficer>(slot, n, true); break;
        default: officer<ResearchEngineer>(slot, n, true); break;
      }
    };
  };
  auto off = [this](int16_t slot) { return [this, slot] { record().SendOffDuty(slot); }; };
  auto power = [this](int consumer, int n) { return [this, consumer, n] { record().power[consumer] = static_cast<uint16_t>(n); }; };
  auto system = [this](int id, int c) { return [this, id, c] { record().systems[id].SetCondition(c); }; };
  // One list per device, in the order of kDevices. The values are ones that must still be refused:
  // condition 50 is too low for the first device, 15 for the second and 25 on system 13 for the
  // last. For the second device both officers' levels are lowered in one step, since one trained
  // officer would keep it ready.
  const std::vector<Break> breaks[] = {
      {{"RE level", level(kResearchEngineer, 74)}, {"FO off", off(kFlightOfficer)}, {"RE off", off(kResearchEngineer)},
       {"NO off", off(kNavigationOfficer)}, {"power 3", power(3, 9)}, {"power 6", power(6, 4)},
       {"system 2", system(2, 50)}, {"system 40", system(40, 50)}, {"system 39", system(39, 50)},
       {"system 42", system(42, 50)}, {"system 38", system(38, 50)}},
      {{"FO and NO level", [=] { level(kFlightOfficer, 49)(); level(kNavigationOfficer, 49)(); }},
       {"FO off", off(kFlightOfficer)}, {"NO off", off(kNavigationOfficer)}, {"power 3", power(3, 4)},
       {"power 6", power(6, 4)}, {"system 2", system(2, 15)}, {"system 40", system(40, 15)},
       {"system 39", system(39, 15)}, {"system 42", system(42, 15)}, {"system 38", system(38, 15)}},
      {{"RE level", level(kResearchEngineer, 74)}, {"CE level", level(kChiefEngineer, 74)},
       {"RE off", off(kResearchEngineer)}, {"CE off", off(kChiefEngineer)}, {"TO off", off(kTacticalOfficer)},
       {"power 7", power(7, 4)}, {"power 4", power(4, 4)}, {"system 20", system(20, 50)}},
      {{"power 9", power(9, 4)}, {"power 7", power(7, 4)}, {"power 4", power(4, 4)}, {"system 13", system(13, 25)}},
  };
  for (int d = 0; d < 4; ++d) {
    const DeviceCase& device = kDevices[d];
    SCOPED_TRACE(device.name);
    EXPECT_EQ(device.ready(ship_craft_), 1);
    EXPECT_EQ(device.ready(&g_craft[kInterceptorFirst]), 0) << "the capital ship's alone";
    EXPECT_EQ(device.ready(nullptr), 0);
    for (const Break& b : breaks[d]) {
      SCOPED_TRACE(b.first);
      // One thing is broken, then everything is restored and the device must be ready again. This
      // ties the refusal to that single break and keeps it from leaking into the next.
      b.second();
      EXPECT_EQ(device.ready(ship_craft_), 0);
      devices_ready();
      EXPECT_EQ(device.ready(ship_craft_), 1);
    }
    record().item_counts[device.item] = 0;
    EXPECT_EQ(device.ready(ship_craft_), 0) << "without the item";
    devices_ready();
  }
  // The ENM needs one of its two officers trained.
  level(kFlightOfficer, 49)();
  EXPECT_EQ(enm_ready(ship_craft_), 1);
  level(kNavigationOfficer, 49)();
  // Level 49 was too low in the list above, so 50 is the lowest level that serves.
  level(kFlightOfficer, 50)();
  EXPECT_EQ(enm_ready(ship_craft_), 1);
}

// The open log makes every device ready but the one not in store; the cloak detection only for
// the craft the player flies, and only from log level 2.
TEST_F(Launchers, TheDebugLogOverridesTheDeviceChecks) {
  // With conditions of 10 and no power the checks would fail on their own, so a 1 below can come
  // only from the open log.
  for (ShipSystem& s : record().systems) s.SetCondition(10);
  for (uint16_t& p : record().power) p = 0;
  for (int item : {331, 333, 337, 340}) record().item_counts[item] = 1;
  for (const DeviceCase& device : kDevices) {
    SCOPED_TRACE(device.name);
    EXPECT_EQ(device.ready(ship_craft_), 1);
    EXPECT_EQ(device.ready(&g_craft[kInterceptorFirst]), 0);
    record().item_counts[device.item] = 0;
    EXPECT_EQ(device.ready(ship_craft_), 0);
    // The item goes back in store, because the log level checks after the loop need it there.
    record().item_counts[device.item] = 1;
  }
  g_log_level = 1;
  EXPECT_EQ(hsd_ready(ship_craft_), 1);
  EXPECT_EQ(tmcd_ready(ship_craft_), 0) << "log level 1";
  g_log_level = 2;
  // The craft passed in is still the capital ship. What changes is the craft the player flies, and
  // tmcd_ready looks at both.
  g_current_craft = &g_craft[kInterceptorFirst];
  EXPECT_EQ(tmcd_ready(ship_craft_), 0) << "not the player's craft";
  g_current_craft = ship_craft_;

  // The devices the player has: in the capital ship, with the item or the log open.
  for (int item : {331, 333, 337}) record().item_counts[item] = 0;
  EXPECT_EQ(has_hsd() + has_enm() + has_tmcd(), 3);
  {
    // The log is closed for this block alone. It is open again at the check after the block, so
    // the 0 there is due to the craft and not to a closed log.
    DebugLogClosed closed;
    EXPECT_EQ(has_hsd() + has_enm() + has_tmcd(), 0);
    record().item_counts[333] = 1;
    EXPECT_EQ(has_tmcd(), 1);
    EXPECT_EQ(has_hsd(), 0);
    g_current_craft = &g_craft[kInterceptorFirst];
    EXPECT_EQ(has_tmcd(), 0);
  }
  EXPECT_EQ(has_hsd(), 0) << "not in the capital ship";
  g_current_craft = ship_craft_;
}

// The first test that fails says why, in this order, from the ship with its alarm.
TEST_F(Launchers, TheRandomWeaponCheckSaysTheFirstReason) {
  // The test starts with every need unmet, and each step then removes the one reason just
  // reported. The log is left open, which shows that this check, unlike the ready functions, is
  // not overridden by it.
  for (uint16_t& p : record().power) p = 0;
  // 99 is one below the level that passes, and off duty keeps the station reason waiting behind
  // the level reason.
  officer<ChiefEngineer>(kChiefEngineer, 99, false);
  officer<ResearchEngineer>(kResearchEngineer, 99, false);
  officer<TacticalOfficer>(kTacticalOfficer, 99, false);
  // The steps capture this pointer by reference, so the first one can switch the later checks to
  // the capital ship.
  const CraftRecord* craft = &g_craft[kInterceptorFirst];
  using Step = std::pair<const char*, std::function<void()>>;
  // Each text is the reason expected before its action runs, so the order of the rows is the order
  // of the checks. Raising a level keeps the officer off duty, and going on station later changes
  // the post without replacing the trained person.
  const Step steps[] = {
      {"RANDOM WEAPON MUST BE DEPLOYED FROM THE DH", [&] { craft = ship_craft_; }},
      {"WE DO NOT HAVE THE RANDOM WEAPON", [&] { record().item_counts[334] = 1; }},
      {"WE DO NOT HAVE THE RANDOM DECODER", [&] { record().item_counts[335] = 1; }},
      {"RESEARCH ENGINEER UNABLE TO ARM THE WEAPON", [&] { officer<ResearchEngineer>(kResearchEngineer, 100, false); }},
      {"CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON", [&] { officer<ChiefEngineer>(kChiefEngineer, 100, false); }},
      {"TACTICAL OFFICER UNABLE TO DEPLOY THE WEAPON", [&] { officer<TacticalOfficer>(kTacticalOfficer, 100, false); }},
      {"RESEARCH ENGINEER IS NOT ON STATION", [&] { record().SetPersonPost(kResearchEngineer, kPostOnStation); }},
      {"CHIEF ENGINEER IS NOT ON STATION", [&] { record().SetPersonPost(kChiefEngineer, kPostOnStation); }},
      {"TACTICAL OFFICER IS NOT ON STATION", [&] { record().SetPersonPost(kTacticalOfficer, kPostOnStation); }},
      {"WEAPONS SYSTEMS NEEDS MORE POWER", [&] { record().power[7] = 5; }},
      {"TACTICAL SYSTEMS NEEDS MORE POWER", [&] { record().power[4] = 5; }},
  };
  for (const Step& s : steps) {
    // Clears the previous step's message, so the comparison proves that one call posts exactly one
    // reason.
    flush_posts();
    EXPECT_EQ(random_weapon_check(craft), 0) << s.first;
    EXPECT_EQ(posted(), (std::vector<std::pair<std::string, std::string>>{{s.first, "ALARM.WAV"}}));
    s.second();
  }
  flush_posts();
  EXPECT_EQ(random_weapon_check(craft), 1);
  EXPECT_TRUE(posted().empty());
}

// A jump costs by the drive's component (system 39) and what system 40's adds; none with a
// system of the jump below 20, components beyond the lists cost nothing.
TEST_F(Launchers, JumpFuelCostSumsTheTwoComponents) {
  for (ShipSystem& s : record().systems) s.SetCondition(100);
  // The rows fit 30 less 5 per drive step plus 25 less 5 per booster step: drive 3 and booster 2
  // cost 15 + 15 = 30. Drive 7 is past its list and leaves the booster's 25; booster 5 is past its
  // own and leaves the drive's 30.
  struct Row {
    int drive, booster, cost;
  } rows[] = {{0, 0, 55}, {1, 0, 50}, {6, 0, 25}, {0, 4, 35}, {6, 4, 5}, {3, 2, 30}, {7, 0, 25}, {0, 5, 30}, {255, 255, 0}};
  for (const Row& r : rows) {
    record().upgrade_levels[0] = static_cast<uint8_t>(r.drive);
    record().upgrade_levels[1] = static_cast<uint8_t>(r.booster);
    EXPECT_EQ(jump_fuel_cost(), r.cost) << r.drive << " " << r.booster;
  }
  // Back to the basic components, whose cost of 30 + 25 = 55 is expected below whenever the jump
  // is possible.
  record().upgrade_levels[0] = record().upgrade_levels[1] = 0;
  for (int id : {2, 40, 39, 42, 38}) {
    record().systems[id].SetCondition(19);
    EXPECT_EQ(jump_fuel_cost(), 0) << id;
    // 20 is the lowest condition that works. The system stays at 20 for the rest of the loop,
    // which does not disturb the later ones.
    record().systems[id].SetCondition(20);
    EXPECT_EQ(jump_fuel_cost(), 55) << id;
  }
}

// ---- persons aboard ----

// A person counts for a craft when posted to it and seated in it; an interceptor needs two,
// and a craft that is not ready counts nobody. A new career seats a pilot and a copilot in each
// interceptor.
TEST_F(Launchers, CrewCountsSeatPostAndReadiness) {
  PlayerShip& p = record();
  // Craft that are not ready count nobody, so all of them are made ready before the baseline is
  // taken.
  for (int n = 0; n < kCarriedCraft; ++n) p.interceptors[n].state = p.shuttles[n].state = p.atvs[n].state = kCraftReady;
  craft_crews_count();
  // Entry 0 counts those aboard the capital ship and entries 1 to 12 the carried craft. Later
  // checks are differences from this number.
  const int32_t everyone = g_craft_crew_counts[0];
  ASSERT_GT(everyone, 100);
  for (int k = 1; k < kCraftCrewCounts; ++k) ASSERT_EQ(g_craft_crew_counts[k], k <= 4 ? 2 : 0) << k;

  // Sets post and compartment together, since a person counts for a small craft only when both
  // name it.
  auto seat = [&](int slot, int post, int compartment) {
    p.SetPersonPost(static_cast<int16_t>(slot), static_cast<int16_t>(post));
    p.PlacePerson(static_cast<int16_t>(slot), static_cast<int16_t>(compartment));
  };
  seat(kFirstPilot + 3, kPostCopilot + 1, kCompartmentGalley);  // posted, not seated: counted nowhere
  seat(kFirstFlightEngineer, kPostShuttle + 2, kCompartmentShuttleFirst + 2);
  seat(kFirstFlightEngineer + 1, kPostAtv + 3, kCompartmentAtvFirst + 3);
  seat(kFirstFlightEngineer + 2, kPostAtv + 3, kCompartmentAtvFirst + 3);
  seat(kFirstFlightEngineer + 3, kPostPilot + 2, kCompartmentInterceptorFirst + 2);  // no pilot: aboard
  craft_crews_count();
  // Interceptor 1 has lost its pilot to the galley, and the one person left is below the two it
  // needs.
  EXPECT_EQ(interceptor_crew_count(1), 0) << "one person in an interceptor";
  EXPECT_EQ(craft_crew_count(3), 2);
  EXPECT_EQ(interceptor_crew_count(2), 2);
  EXPECT_EQ(shuttle_crew_count(2), 1);
  EXPECT_EQ(craft_crew_count(7), 1);
  EXPECT_EQ(atv_crew_count(3), 2);
  // The three engineers seated in the shuttle and the ATV leave the count aboard. The fourth still
  // counts there, because an interceptor does not take a flight engineer into its crew.
  EXPECT_EQ(g_craft_crew_counts[0], everyone - 3);
  // Indexes outside 0 to 3 for a kind, and outside 1 to 12 for craft_crew_count, give 0. Craft 0
  // is among them, so the count aboard is not to be had from that function.
  EXPECT_EQ(interceptor_crew_count(4) + shuttle_crew_count(-1) + atv_crew_count(4) + craft_crew_count(13) +
                craft_crew_count(0),
            0);

  // Three different states other than ready have the same effect. The crews of these craft are not
  // added to the count aboard, which falls by the dead engineer alone.
  p.interceptors[0].state = kCraftReadying;
  p.shuttles[2].state = kCraftDeployed;
  p.atvs[3].state = kCraftOffline;
  p.roster[kFirstSystemEngineer]->SetLife(0);  // the dead count nowhere
  craft_crews_count();
  EXPECT_EQ(interceptor_crew_count(0) + shuttle_crew_count(2) + atv_crew_count(3), 0);
  EXPECT_EQ(interceptor_crew_count(2), 2);
  EXPECT_EQ(g_craft_crew_counts[0], everyone - 3 - 1);

  // Each sum takes the first and last slot of a group and the slots just outside it. The groups
  // follow on without gaps: 17-36, 37-56, 57-76, 77-116 and 117-156.
  EXPECT_EQ(person_is_system_engineer(17) + person_is_system_engineer(36), 2);
  EXPECT_EQ(person_is_system_engineer(16) + person_is_system_engineer(37), 0);
  EXPECT_EQ(person_is_flight_engineer(37) + person_is_flight_engineer(56) + person_is_flight_engineer(57), 2);
  EXPECT_EQ(person_is_medic(57) + person_is_medic(76) + person_is_medic(77), 2);
  EXPECT_EQ(person_is_marine(77) + person_is_marine(116) + person_is_marine(117), 2);
  EXPECT_EQ(person_is_guest(117) + person_is_guest(156) + person_is_guest(157) + person_is_guest(255), 2);
}

// ---- fleet command ----

class Fleet : public Launchers {
 protected:
  // Everything the link needs: authority, the bridge officers on station, the computers
  // whole and the tactical and navigation systems powered.
  void link_ready() {
    PlayerShip& p = record();
    // These are the lowest values the link accepts, as the tests below show: rank 3, a condition
    // of 89 or a power of 0 each give a reason against it.
    p.rank = 4;
    p.status = kCareerActive;
    for (int16_t slot : {int16_t{kFirstOfficer}, kCommsOfficer, kTacticalOfficer}) p.SetPersonPost(slot, kPostOnStation);
    for (int id : {2, 3, 4, 12}) p.systems[id].SetCondition(90);
    p.power[4] = p.power[6] = 1;
  }
  // A craft the player launched, and one of another's, both of a base in the region.
  void fleet() {
    DynamicObject* base = flying(earth_, "BASE", Vec3{0, 900000, 0});
    // The two craft share type, base and order and differ in the launch flag, so a difference in
    // who is sent home can come only from that flag.
    launched_ = flying(earth_, "NIGHTWING", Vec3{0, 500000, 0});
    launched_->object_flags |= kObjectPlayerLaunch;
    other_ = flying(earth_, "NIGHTWING", Vec3{0, 600000, 0});
    for (DynamicObject* o : {launched_, other_}) {
      o->owner = base;
      o->order = kOrderSad;
    }
  }
  // Both pointers are null until fleet() has run.
  DynamicObject* launched_ = nullptr;
  DynamicObject* other_ = nullptr;
};

TEST_F(Fleet, TheLinkComesOnlineAndGoesDownWithTheCommsOfficer) {
  link_ready();
  fleet();
  DebugLogClosed closed;
  // 5 is a marker: the update sets the count to -1 when the link changes and leaves it alone
  // otherwise.
  g_radar_count = 5;
  flush_posts();
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 1);
  EXPECT_TRUE(reasons().empty());
  EXPECT_EQ(g_radar_count, -1);
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, std::string>>{{"FLEET COMMAND AND CONTROL LINK ONLINE", "ALARM.WAV"}}));
  g_radar_count = 5;
  flush_posts();
  fleet_command_update();
  EXPECT_TRUE(posted().empty()) << "no change, no message";
  EXPECT_EQ(g_radar_count, 5);

  // Losing an officer brings the link down like losing the authority does, but the orders of the
  // launched craft must survive it.
  record().SendOffDuty(kCommsOfficer);
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 0);
  EXPECT_EQ(reasons(), std::vector<std::string>{"THE COMMS OFFICER IS NOT ON STATION"});
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, std::string>>{{"FLEET COMMAND AND CONTROL LINK LOST", "ALARM.WAV"}}));
  EXPECT_EQ(g_radar_count, -1);
  EXPECT_EQ(launched_->order, kOrderSad) << "nobody is sent home";
}

// Losing the authority while the link is up sends every craft the player launched home; with
// the link already down nobody. A guest who bears the alter ego's name holds the authority.
TEST_F(Fleet, LosingAuthorityWithTheLinkUpSendsThePlayersCraftHome) {
  link_ready();
  fleet();
  DebugLogClosed closed;
  fleet_command_update();
  ASSERT_EQ(g_fleet_link, 1);
  record().rank = 3;
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 0);
  EXPECT_EQ(reasons(), std::vector<std::string>{"YOU DO NOT HAVE FLEET COMMAND AUTHORITY"});
  EXPECT_EQ(launched_->order, kOrderReturnToBase);
  EXPECT_EQ(other_->order, kOrderSad);
  // The order is set back by hand, so a second sending home would show.
  launched_->order = kOrderSad;
  fleet_command_update();
  EXPECT_EQ(launched_->order, kOrderSad) << "the link was down already";

  // The rank is still 3, so the authority regained below can come only from this guest.
  const int16_t guest = record().AddGuest("valen Orth", kCompartmentLibrary);
  ASSERT_EQ(guest, kFirstGuest);
  flush_posts();
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 1);
  EXPECT_EQ(posted(), (std::vector<std::pair<std::string, std::string>>{{"FLEET COMMAND AND CONTROL LINK ONLINE", "ALARM.WAV"}}));
  record().roster[guest]->SetLife(0);
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 0) << "a dead guest holds nothing";

  // A court martial pending takes the link too, and sends the craft home.
  record().roster[guest]->SetLife(50);
  fleet_command_update();
  ASSERT_EQ(g_fleet_link, 1);
  // The status alone does not count against the link; a hearing is pending once
  // court_martial_minute is set as well.
  record().status = kCareerCourtMarshalled;
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 1) << "no hearing set";
  ship_craft_->court_martial_minute = 4000;
  fleet_command_update();
  EXPECT_EQ(reasons(), std::vector<std::string>{"A COURTMARTIAL HEARING IS PENDING"});
  EXPECT_EQ(launched_->order, kOrderReturnToBase);
  ship_craft_->court_martial_minute = 0;
}

// Unlike random_weapon_check, which stops at the first failure, the update collects all the
// reasons in a fixed order. Every need is unmet here, the conditions by a single point.
TEST_F(Fleet, EveryReasonInItsOrder) {
  PlayerShip& p = record();
  p.rank = 0;
  p.status = kCareerCourtMarshalled;
  ship_craft_->court_martial_minute = 1;
  for (int16_t slot : {int16_t{kFirstOfficer}, kCommsOfficer, kTacticalOfficer}) p.SendOffDuty(slot);
  for (int id : {2, 3, 4, 12}) p.systems[id].SetCondition(89);
  p.power[4] = p.power[6] = 0;
  {
    DebugLogClosed closed;
    fleet_command_update();
    EXPECT_EQ(g_fleet_link, 0);
    EXPECT_EQ(reasons(), (std::vector<std::string>{
                             "YOU DO NOT HAVE FLEET COMMAND AUTHORITY", "A COURTMARTIAL HEARING IS PENDING",
                             "YOUR ALTER-EGO IS NOT ON THE BRIDGE", "THE COMMS OFFICER IS NOT ON STATION",
                             "THE TACTICAL OFFICER IS NOT ON STATION", "MAIN COMPUTER IS NOT OPERATIONAL",
                             "COMMLINK COMPUTER IS NOT OPERATIONAL", "TACTICAL COMPUTER IS NOT OPERATIONAL",
                             "NAVITRON COMPUTER IS NOT OPERATIONAL", "TACTICAL SYSTEMS NEED POWER",
                             "NAVIGATION SYSTEMS NEED POWER"}));
    EXPECT_TRUE(posted().empty()) << "it was down";

    // From another craft only one reason, and no message.
    g_fleet_link = 1;
    // The link was just set up by hand, so this update brings it down. In the capital ship that
    // would post the loss; from another craft it must stay silent, and the other reasons are not
    // listed.
    g_current_craft = &g_craft[kInterceptorFirst];
    fleet_command_update();
    EXPECT_EQ(g_fleet_link, 0);
    EXPECT_EQ(reasons(), std::vector<std::string>{"YOU MUST SWITCH TO THE DH"});
    EXPECT_TRUE(posted().empty());
    g_current_craft = ship_craft_;
  }
  // Nothing has been repaired, so the access comes from the open log alone, and the update must
  // also clear the reasons left from before.
  fleet_command_update();
  EXPECT_EQ(g_fleet_link, 2) << "full access with the log open";
  EXPECT_TRUE(reasons().empty());
  ship_craft_->court_martial_minute = 0;
}

}  // namespace
