// The repair orders' enabling rules and the yard's repairs at a base on a new ship, with the
// system's SYSTEMS.IDX row, stores and market set case by case.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "engineering_fixture.h"
#include "repair_fixture.h"
#include "ship/databases.h"
#include "ship/repair_orders.h"

namespace {

constexpr int16_t kId = 0;  // BRIDGE CONSOLES, SYSTEMS.IDX row 0
constexpr uint16_t kUnit = 162;
constexpr uint16_t kPartA = 100;
constexpr uint16_t kPartB = 101;

class RepairOrders : public ShipWorld {
 protected:
  void SetUp() override {
    ShipWorld::SetUp();
    std::fill(std::begin(ship->item_counts), std::end(ship->item_counts), 0);
    std::fill(std::begin(ship->market_stock), std::end(ship->market_stock), 0);
    std::fill(std::begin(ship->market_prices), std::end(ship->market_prices), 0);
    ship->money = 100000;
    ship->pending_minutes = 0;
  }
  // Row 0 with these parts (the first the unit) and repair time; the system at a condition,
  // status and need per part.
  void Set(std::initializer_list<uint16_t> parts, int condition, int status, std::initializer_list<int> need,
           uint16_t rt = 4) {
    set_repair_case(*ship, kId, parts, condition, status, need, rt);
  }
  BaseRepairQuote Quote() {
    BaseRepairQuote q;
    EXPECT_TRUE(quote_base_repair(*ship, kId, &q));
    return q;
  }
};

TEST_F(RepairOrders, EnablingRules) {
  const struct {
    std::initializer_list<uint16_t> parts;
    int condition, status;
    std::initializer_list<int> need;
    std::initializer_list<std::pair<uint16_t, uint16_t>> stores;
    bool replace, repair;
    const char* what;
  } cases[] = {
      {{999}, 50, kSystemDamaged, {1}, {}, false, false, "cannot be replaced, only replaced: nothing"},
      {{999}, 50, kSystemUnderRepair, {1}, {}, false, true, "the same under repair may go on"},
      {{kUnit, kPartA}, 40, kSystemUnderRepair, {1, 3}, {}, false, true, "under repair: always repairable"},
      {{kUnit, kPartA}, 40, kSystemSuspended, {1, 3}, {}, false, true, "suspended: always repairable"},
      {{kUnit, kPartA}, 10, kSystemDestroyed, {1, 3}, {{kUnit, 1}, {kPartA, 3}}, true, false,
       "destroyed with a unit: only replaced"},
      {{kUnit, kPartA}, 10, kSystemNotScheduled, {1, 3}, {{kPartA, 3}}, false, false,
       "destroyed with a unit, waiting for engineers: still only replaced"},
      {{999, kPartA}, 10, kSystemDestroyed, {1, 3}, {{kPartA, 1}}, false, true, "destroyed without a unit: parts"},
      {{kUnit, kPartA}, 100, kSystemOperational, {1, 3}, {{kUnit, 1}, {kPartA, 3}}, false, false, "condition 100"},
      {{kUnit, kPartA}, 60, kSystemDamaged, {0, 3}, {{kUnit, 1}}, false, false, "no unit needed, part not stored"},
      {{kUnit, kPartA, kPartB}, 60, kSystemDamaged, {1, 3, 2}, {{kPartB, 1}}, false, true, "one needed part stored"},
      {{kUnit, kPartA}, 60, kSystemDamaged, {1, 0}, {}, false, true, "no spare part needed"},
      {{kUnit, kPartA}, 60, kSystemNotScheduled, {1, 3}, {}, false, true, "waiting for engineers"},
      {{kUnit, kPartA}, 60, kSystemDamaged, {1, 3}, {{kUnit, 1}}, true, false, "unit in stores"},
      {{996, kPartA}, 100, kSystemOperational, {0, 0}, {}, true, false, "994-998 always replaceable"},
  };
  for (const auto& c : cases) {
    Set(c.parts, c.condition, c.status, c.need);
    std::fill(std::begin(ship->item_counts), std::end(ship->item_counts), 0);
    for (auto [item, n] : c.stores) ship->item_counts[item] = n;
    EXPECT_EQ(ship->CanReplaceSystem(kId), c.replace) << c.what;
    EXPECT_EQ(ship->CanRepairWithParts(kId), c.repair) << c.what;
    EXPECT_FALSE(ship->CanSwapModel(kId)) << c.what;
  }
}

// The reactor core takes the installed model of component slot 0 as its unit, and swaps to
// another model the stores hold.
TEST_F(RepairOrders, ComponentSystemsReplaceWithTheInstalledModelAndSwapToAnother) {
  constexpr int16_t kCore = kSystemReactorCore;
  ShipSystem& s = Sys(kCore);
  s.SetCondition(50);
  s.UpdateStatus();
  s.part_damage[0] = 1;
  ship->upgrade_levels[0] = 2;
  EXPECT_FALSE(ship->CanReplaceSystem(kCore));
  EXPECT_FALSE(ship->CanSwapModel(kCore));
  ship->item_counts[component_item(0, 2)] = 1;
  EXPECT_TRUE(ship->CanReplaceSystem(kCore)) << "the installed model in stores";
  EXPECT_FALSE(ship->CanSwapModel(kCore)) << "only the installed model";
  ship->item_counts[336] = 1;
  EXPECT_TRUE(ship->CanSwapModel(kCore)) << "the seventh model";
  // An installed model outside the table (a bad record) has no unit to fit.
  ship->upgrade_levels[0] = 9;
  EXPECT_FALSE(ship->CanReplaceSystem(kCore));
  EXPECT_EQ(replacement_unit_item(*ship, 990), kNoReplacementUnit);
}

// The Part's cases of the yard's offer: times, costs, targets and what the repair takes.
TEST_F(RepairOrders, BaseOfferQuantities) {
  // RT 7: 210 minutes, 3500 labour and the unit's price.
  Set({kUnit, kPartA}, 30, kSystemDamaged, {1, 0}, 7);
  ship->market_prices[kUnit] = 1234;
  BaseRepairQuote q = Quote();
  EXPECT_EQ(q.replace_minutes, 210);
  EXPECT_EQ(q.replace_cost, 3500 + 1234);
  // Condition 50, RT 8, no part needed: 120 minutes to 100, 2000.
  Set({kUnit, kPartA}, 50, kSystemDamaged, {0, 0}, 8);
  q = Quote();
  EXPECT_EQ(q.avail, 0);
  EXPECT_EQ(q.missing, 0);
  EXPECT_EQ(q.repair_minutes, 120);
  EXPECT_EQ(q.target, 100);
  EXPECT_EQ(q.repair_cost, 2000);
  // Three of A needed and two on the market, B lacking: avail 2, missing 2, halfway.
  Set({kUnit, kPartA, kPartB}, 40, kSystemDamaged, {1, 3, 1}, 8);
  ship->market_stock[kPartA] = 2;
  ship->market_prices[kPartA] = 100;
  q = Quote();
  EXPECT_EQ(q.avail, 2);
  EXPECT_EQ(q.missing, 2);
  EXPECT_EQ(q.target, 40 + 60 / 2);
  EXPECT_EQ(q.repair_minutes, 8 * 30 * 60 * 2 / 100 / 4);
  EXPECT_EQ(q.repair_cost, 2 * 100 + q.repair_minutes * 500 / 30);
  ASSERT_TRUE(ship->RepairAtBase(kId, kRepairAtBaseParts, false));
  EXPECT_EQ(Sys(kId).Condition(), 70);
  EXPECT_EQ(Sys(kId).Status(), kSystemDamaged);
  EXPECT_EQ(ship->market_stock[kPartA], 0);
  EXPECT_EQ(Sys(kId).part_damage[1], 1);
  EXPECT_EQ(Sys(kId).part_damage[2], 1);
  EXPECT_EQ(Sys(kId).part_damage[0], 1) << "parts still missing: the unit's need stays";
  EXPECT_EQ(ship->money, 100000u - static_cast<uint32_t>(q.repair_cost));
  EXPECT_EQ(ship->pending_minutes, q.repair_minutes);
}

TEST_F(RepairOrders, BaseReplacementTakesTheUnitAndReleasesTheEngineers) {
  Set({kUnit, kPartA}, 30, kSystemUnderRepair, {1, 2}, 7);
  ship->market_stock[kUnit] = 1;
  ship->market_prices[kUnit] = 1000;
  ship->AssignSystemEngineers(kId, 2);
  ASSERT_EQ(ship->CountEngineersAt(kId), 2);
  ASSERT_TRUE(ship->RepairAtBase(kId, kRepairAtBaseReplace, false));
  EXPECT_EQ(Sys(kId).Condition(), 100);
  EXPECT_EQ(Sys(kId).Status(), kSystemOperational);
  EXPECT_EQ(ship->CountEngineersAt(kId), 0);
  EXPECT_EQ(Sys(kId).part_damage[0] + Sys(kId).part_damage[1], 0);
  EXPECT_EQ(ship->market_stock[kUnit], 0);
  EXPECT_EQ(ship->money, 100000u - 4500u);
  EXPECT_EQ(ship->pending_minutes, 210);
  // Nothing left to replace, and none on the market: refused, nothing changes.
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseReplace, false));
  EXPECT_EQ(ship->money, 100000u - 4500u);
}

TEST_F(RepairOrders, HeadquartersChargesNothingAndAShortPurseIsRefused) {
  Set({kUnit, kPartA}, 50, kSystemDamaged, {0, 0}, 8);
  ship->money = 1999;
  EXPECT_FALSE(base_repair_affordable(*ship, Quote().repair_cost, false));
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseParts, false));
  EXPECT_EQ(Sys(kId).Condition(), 50);
  EXPECT_EQ(ship->money, 1999u);
  EXPECT_TRUE(ship->RepairAtBase(kId, kRepairAtBaseParts, true));
  EXPECT_EQ(Sys(kId).Condition(), 100);
  EXPECT_EQ(ship->money, 1999u);
  ship->money = 2000;
  Set({kUnit, kPartA}, 50, kSystemDamaged, {0, 0}, 8);
  EXPECT_TRUE(ship->RepairAtBase(kId, kRepairAtBaseParts, false));
  EXPECT_EQ(ship->money, 0u);
  // Kinds other than 2 and 3 do nothing.
  Set({kUnit, kPartA}, 50, kSystemDamaged, {1, 0}, 8);
  EXPECT_FALSE(ship->RepairAtBase(kId, 1, true));
  EXPECT_EQ(Sys(kId).Condition(), 50);
}

TEST_F(RepairOrders, OffersTheYardDoesNotMakeAreRefused) {
  ship->market_stock[kPartA] = 5;
  ship->market_stock[kUnit] = 5;
  // Destroyed with a unit: too damaged to repair.
  Set({kUnit, kPartA}, 10, kSystemDestroyed, {1, 1});
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseParts, true));
  // No spare parts in the type.
  Set({999}, 50, kSystemDamaged, {1});
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseParts, true));
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseReplace, true));
  // Parts needed and none on the market.
  Set({kUnit, kPartB}, 50, kSystemDamaged, {1, 1});
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseParts, true));
  EXPECT_EQ(Sys(kId).Condition(), 50);
  EXPECT_EQ(ship->pending_minutes, 0);
}

TEST_F(RepairOrders, PendingMinutesKeepTheLongestAndHoldAtTheFieldsLimit) {
  ship->NoteBaseRepairTime(120);
  ship->NoteBaseRepairTime(90);
  EXPECT_EQ(ship->pending_minutes, 120);
  ship->NoteBaseRepairTime(40000);
  EXPECT_EQ(ship->pending_minutes, 32767);
  // A huge repair time and market: 64-bit products, no wrap into a small or negative figure.
  Set({999, kPartA}, 0, kSystemDestroyed, {0, 200}, 65535);
  ship->market_stock[kPartA] = 65535;
  ship->market_prices[kPartA] = std::numeric_limits<int32_t>::max();
  const BaseRepairQuote q = Quote();
  EXPECT_EQ(q.repair_minutes, int64_t{65535} * 30);
  EXPECT_EQ(q.repair_cost, int64_t{200} * std::numeric_limits<int32_t>::max() + q.repair_minutes * 500 / 30);
  ship->money = std::numeric_limits<uint32_t>::max();
  EXPECT_FALSE(ship->RepairAtBase(kId, kRepairAtBaseParts, false)) << "the cost passes any purse";
  EXPECT_EQ(ship->money, std::numeric_limits<uint32_t>::max());
  ship->pending_minutes = 0;
  EXPECT_TRUE(ship->RepairAtBase(kId, kRepairAtBaseParts, true));
  EXPECT_EQ(ship->pending_minutes, 32767);
}

}  // namespace
