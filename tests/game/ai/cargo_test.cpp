// Cargo through the shared tally: holds, loading into the capital ship, shuttles, vehicles and
// interceptors, the shuttle's drop; the replenishment; tugs for disabled fighters.
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ship/craftrecords.h"
#include "ship/databases.h"
#include "tests/game/world/combat_fixture.h"
#include "world/craft.h"
#include "world/objects.h"

namespace {

// Fixture for tests that pass cargo through the one shared tally. Helpers and tested calls use the
// same counts, so a test that leaves entries behind would change what a later hold receives; the
// tally is therefore cleared before and after each test.
class AiCargo : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    cargo_tally_clear();  // the tally is shared: an earlier flight's scans leave theirs
  }
  void TearDown() override {
    cargo_tally_clear();
    // The shuttle test points this global at a craft of its own, and it must not carry over into
    // the next test.
    g_current_craft = nullptr;
    for (int slot = kCraftCapitalShip; slot <= kAtvLast; ++slot) g_craft[slot].status = kCraftStatusAboard;
    Combat::TearDown();
  }
  // A cargo pod holding the items.
  DynamicObject* pod(const std::vector<CargoEntry>& load) {
    DynamicObject* p = spawn("CARGO", Vec3{0, 5000, 0});
    // Cleared first so that counts a test has already set don't end up in the pod. The price is
    // that building a pod wipes the tally.
    cargo_tally_clear();
    for (const CargoEntry& e : load) set_tally(e.item, e.count);
    cargo_tally_to_hold(p);
    cargo_tally_clear();
    return p;
  }
  // Sets one tally count through a one-entry hold.
  void set_tally(int item, int count) {
    DynamicObject carrier;
    CargoEntry e{static_cast<int16_t>(item), static_cast<int16_t>(count)};
    carrier.cargo = &e;
    carrier.cargo_count = 1;
    // This adds to the count already there, so two calls for the same item sum up instead of the
    // second replacing the first.
    cargo_tally_add(&carrier);
    // The entry lives on the stack, so the carrier lets go of it before it is destroyed.
    carrier.cargo = nullptr;
  }
  // Copies the entries in stored order, so comparing the result checks the sequence as well as the
  // amounts.
  static std::vector<std::pair<int, int>> hold(const DynamicObject* o) {
    std::vector<std::pair<int, int>> list;
    for (int i = 0; i < o->cargo_count; ++i) list.emplace_back(o->cargo[i].item, o->cargo[i].count);
    return list;
  }
  static int weight(int item) { return g_items_idx[item].Weight(); }
  std::vector<std::string> post_texts() const {
    std::vector<std::string> texts;
    for (const SeenPost& p : posts_seen()) texts.push_back(p.text);
    return texts;
  }
};

TEST_F(AiCargo, TheHoldTakesTheTallysNonZeroEntriesInItemOrder) {
  DynamicObject* o = spawn("STINGRAY");
  set_tally(200, 3);
  set_tally(5, 7);
  // A negative count is non-zero too, so it must reach the hold.
  set_tally(357, -2);
  set_tally(358, 9);  // no such code
  set_tally(-1, 9);
  set_tally(5, 32767);
  cargo_tally_to_hold(o);
  // Item 5 received 7 and then 32767, and stays at 32767, the int16_t limit, instead of wrapping.
  // Codes 358 and -1 leave no entry.
  EXPECT_EQ(hold(o), (std::vector<std::pair<int, int>>{{5, 32767}, {200, 3}, {357, -2}})) << "counts saturate";
  // The upper bound may lie beyond the last code, 357. Item 200, the lower bound, is cleared as
  // well.
  cargo_tally_clear_range(200, 400);
  EXPECT_EQ(cargo_tally_count(200), 0);
  EXPECT_EQ(cargo_tally_count(357), 0);
  EXPECT_EQ(cargo_tally_count(5), 32767);
  cargo_tally_clear_range(-1, 10);
  EXPECT_EQ(cargo_tally_count(5), 32767) << "a negative first clears nothing";
  // Equal bounds still clear that one item, so both ends of the range are inclusive.
  cargo_tally_clear_range(5, 5);
  cargo_tally_to_hold(o);
  EXPECT_EQ(o->cargo_count, 0);
  EXPECT_EQ(o->cargo, nullptr) << "no entries: no hold";

  // 300 codes give the first 255.
  for (int item = 0; item < 300; ++item) set_tally(item, 1);
  cargo_tally_to_hold(o);
  ASSERT_EQ(o->cargo_count, 255);
  // The lowest codes win: entries 0 to 254 are kept, and items 255 to 299 are left out.
  EXPECT_EQ(o->cargo[254].item, 254);
}

TEST_F(AiCargo, TheCapitalShipTakesEachPodsLoadOnceWithoutItsStoresOrPersons) {
  CraftRecord* ship = own_craft(kCraftCapitalShip, "DREADHULL");
  ASSERT_GT(g_player_ship->ItemCount(1), 0) << "a new ship has stores";
  DynamicObject* first = pod({{10, 2}, {345, 1}});
  DynamicObject* second = pod({{10, 1}, {20, 4}});
  object_load_cargo(ship, first);
  object_load_cargo(ship, second);
  // Item 10 comes to 2 + 1 = 3, so the first pod is not counted again with the second load. Item
  // 345 is missing although its pod was emptied, and none of the ship's own stores appear.
  EXPECT_EQ(hold(ship), (std::vector<std::pair<int, int>>{{10, 3}, {20, 4}}));
  EXPECT_EQ(first->cargo_count, 0);
  EXPECT_NE(first->state, kObjectAlive) << "an emptied pod vanishes";
  EXPECT_NE(second->state, kObjectAlive);
  DynamicObject* dead = pod({{30, 1}});
  dead->state = kObjectDocked;
  object_load_cargo(ship, dead);
  EXPECT_EQ(hold(dead).size(), 1u) << "nothing from what is not alive";
}

TEST_F(AiCargo, AShuttleLoadsWhatItsFreeWeightHoldsAndAnInterceptorNothing) {
  const int item = 10;
  ASSERT_GT(weight(item), 0);
  CraftRecord* shuttle = own_craft(kShuttleFirst, "SHUTTLE1");
  shuttle->owner = own_craft(kCraftCapitalShip, "DREADHULL", Vec3{0, 0, 300000});
  ShuttleRecord& record = g_player_ship->shuttles[0];
  const int free = g_player_ship->ShuttleFreeCargo(0);
  // Whole units only: with 100 free and a weight of 30, 3 would fit. The pod gets two more than
  // fit, so exactly 2 must remain whatever the class data says.
  const int fits = free / weight(item);
  DynamicObject* p = pod({{item, static_cast<int16_t>(fits + 2)}});
  // The shuttle's table may already hold some of the item, so the checks below are relative to
  // this count.
  const int16_t before = record.cargo[item];
  shuttle->order = kOrderSad;
  object_load_cargo(shuttle, p);
  EXPECT_EQ(record.cargo[item], before + fits);
  EXPECT_EQ(hold(p), (std::vector<std::pair<int, int>>{{item, 2}})) << "the rest stays in the pod";
  EXPECT_EQ(p->state, kObjectAlive) << "a pod not emptied stays";
  EXPECT_EQ(post_texts(), (std::vector<std::string>{"SC1: DYN_AI_FULL"}));
  EXPECT_EQ(shuttle->order, kOrderReturnToBase) << "an AI shuttle goes home";

  // The player's own shuttle, already full, moves nothing and stays.
  flush_posts();
  // Being the current craft is what marks the shuttle as the player's, and the order set next must
  // survive the full hold.
  g_current_craft = shuttle;
  shuttle->order = kOrderSad;
  object_load_cargo(shuttle, p);
  EXPECT_EQ(hold(p), (std::vector<std::pair<int, int>>{{item, 2}}));
  EXPECT_EQ(post_texts(), (std::vector<std::string>{"SC1: DYN_AI_FULL"}));
  EXPECT_EQ(shuttle->order, kOrderSad);

  flush_posts();
  DynamicObject* empty = spawn("CARGO");
  object_load_cargo(shuttle, empty);
  // The shuttle is still full here, yet the message is about the empty pod.
  EXPECT_EQ(post_texts(), (std::vector<std::string>{"SC1: DYN_AI_EMPTY"}));

  // The shuttle drops its whole table into a new pod; a vehicle then loads what it can.
  object_shuttle_drop_cargo(shuttle);
  EXPECT_EQ(record.cargo[item], 0);
  DynamicObject* dropped = nullptr;
  for (RenderItem* i = region_.objects; i; i = i->next) {
    // The new pod is found by elimination, as the region still holds the two earlier ones.
    auto* x = static_cast<DynamicObject*>(i);
    if (x != p && x != empty && object_class_type(x) == kClassTypeCargoPod) dropped = x;
  }
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->order, kOrderHold);
  EXPECT_EQ(hold(dropped), (std::vector<std::pair<int, int>>{{item, before + fits}}));

  flush_posts();
  CraftRecord* ic = own_craft(kInterceptorFirst, "INTERCEPTOR");
  object_load_cargo(ic, p);
  // The pod keeps its 2 units as it vanishes, so nothing was transferred.
  EXPECT_EQ(hold(p).size(), 1u);
  EXPECT_NE(p->state, kObjectAlive) << "the pod vanishes with its cargo";
  EXPECT_TRUE(post_texts().empty());
}

TEST_F(AiCargo, ReplenishmentRepairsRearmsAndReadiesLostBays) {
  DynamicObject* o = spawn("NIGHTWING");
  o->shield = o->armour = 1;
  o->integrity_drive = 3;
  o->integrity_532 = 4;
  // Two flags are set together to show that repair clears only the first.
  o->disabled = kObjectDisabled | kObjectNotDisabledByHits;
  o->lowest_condition = 5;
  object_repair_full(o);
  EXPECT_EQ(o->shield, o->shield_max);
  EXPECT_EQ(o->armour, o->armour_max);
  EXPECT_EQ(o->integrity_drive, 100);
  EXPECT_EQ(o->integrity_532, 100);
  EXPECT_EQ(o->disabled, kObjectNotDisabledByHits);
  EXPECT_EQ(o->lowest_condition, 100);

  o->magazines[0].missiles_left = 0;
  o->magazines[1].missiles_left = 0;
  o->tubes[0].reload_ms = 900;
  o->tubes[0].lock_counter = 4;
  // Noted beforehand because rearming must leave the proximity list's length alone.
  const int list = o->proximity_length;
  object_rearm_tubes(o);
  EXPECT_EQ(o->magazines[0].missiles_left, 3);
  EXPECT_EQ(o->magazines[1].missiles_left, 2);
  EXPECT_EQ(o->tubes[0].reload_ms, 0);
  EXPECT_EQ(o->tubes[0].lock_counter, 0);
  EXPECT_EQ(o->proximity_length, list);

  DynamicObject* base = spawn("BASE");
  base->fighters[0].state = kFighterLost;
  base->fighters[0].ready_minute = 50;
  base->fighters[1].state = kFighterDocked;
  object_ready_fighters(base);
  EXPECT_EQ(base->fighters[0].state, kFighterInBay);
  EXPECT_EQ(base->fighters[0].ready_minute, 0);
  EXPECT_EQ(base->fighters[1].state, kFighterDocked) << "one being readied is left alone";
}

TEST_F(AiCargo, ACarrierSendsATugOnlyWhenNoHealthyFighterTows) {
  DynamicObject* base = spawn("BASE");
  base->race = kOurRace;
  // The test expects its tug from bay 6, so it first makes sure that an escape pod is based there.
  ASSERT_EQ(g_class_records[base->fighters[6].fighter_type].type, kClassTypeEscapePod);
  DynamicObject* hurt = spawn("STINGRAY", Vec3{0, 100000, 0});
  DynamicObject* helper = spawn("STINGRAY", Vec3{0, 101000, 0});
  hurt->disabled = kObjectDisabled;
  helper->tow = hurt;
  // The bay entries tie both fighters to the carrier: the disabled one is out, its helper
  // returning.
  base->fighters[0] = FighterEntry{kFighterOut, base->fighters[0].fighter_type, hurt, 0, 0};
  base->fighters[1] = FighterEntry{kFighterReturning, base->fighters[1].fighter_type, helper, 0, 0};
  object_launch_tugs(base);
  EXPECT_EQ(base->fighters[6].state, kFighterInBay) << "a healthy fighter tows it";

  helper->hull = 10;
  object_launch_tugs(base);
  EXPECT_EQ(base->fighters[6].state, kFighterInBay) << "a low hull alone is not the crippled mark";
  // This mark alone changes the outcome: the helper still has its tow, but no longer counts as
  // healthy.
  helper->derelict = 1;  // crippled
  object_launch_tugs(base);
  ASSERT_EQ(base->fighters[6].state, kFighterOut);
  DynamicObject* tug = base->fighters[6].launched;
  EXPECT_EQ(tug->order, kOrderTow);
  EXPECT_EQ(hurt->order, kOrderHold);
}

}  // namespace
