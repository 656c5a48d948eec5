// The capital ship's engineering: engineers and repair orders, damage to the ship's systems
// and its effects, the engineering minute with its reports and leaks, and the decks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engineering_fixture.h"
#include "ship/databases.h"
#include "ship/errorlog.h"

namespace {

using Engineering = ShipWorld;

// ---- Engineers and repairs ----

TEST_F(Engineering, EngineersTakeAndLeavePosts) {
  // A new ship: system engineers 17-26 on station, 27-36 off duty.
  EXPECT_EQ(ship->CountAvailableSystemEngineers(), 20);
  ship->clock = 200000;
  // Ten engineers are on station in slots 17 to 26, so an order for nine takes 17 to 25 and leaves
  // 26 on station. The off-duty half is not touched while enough are on station.
  ship->AssignSystemEngineers(12, 9);
  for (int slot = 17; slot <= 36; ++slot)
    EXPECT_EQ(ship->Person(slot)->Post(), slot <= 25 ? 12 : slot == 26 ? kPostOnStation : kPostOffDuty) << slot;
  // The repair start is the ship's clock at the moment of the assignment, which is why the clock
  // is set to a known value first.
  EXPECT_EQ(Sys(12).RepairStart(), 200000);
  // With slot 26 off duty nobody is left on station. The number passed to the next order is the
  // total wanted, not an addition: nine are at work, so asking for 12 calls in three more, slots
  // 26, 27 and 28.
  ship->roster[26]->SetPost(kPostOffDuty);
  ship->AssignSystemEngineers(12, 12);  // on station first: none left, so off duty in slot order
  EXPECT_EQ(ship->Person(26)->Post(), 12);
  EXPECT_EQ(ship->Person(27)->Post(), 12);
  EXPECT_EQ(ship->Person(28)->Post(), 12);
  EXPECT_EQ(ship->CountEngineersAt(12), 12);
  // Fewer: the last slots go back to station.
  ship->AssignSystemEngineers(12, 2);
  EXPECT_EQ(ship->CountEngineersAt(12), 2);
  EXPECT_EQ(ship->Person(17)->Post(), 12);
  EXPECT_EQ(ship->Person(18)->Post(), 12);
  // Slot 28 was called in from off duty, yet on release it goes on station and not back to its
  // earlier post.
  EXPECT_EQ(ship->Person(28)->Post(), kPostOnStation);
  // A dead engineer is not available.
  ship->roster[29]->Die();
  // Engineers at work do not count as available: of 20, two are at post 12 and one is dead, which
  // leaves 17.
  EXPECT_EQ(ship->CountAvailableSystemEngineers(), 17);

  // Adding and removing sets the repair going or suspends it; deck posts have no system.
  ship->AddSystemEngineers(12, -2);
  // This call takes a change and not a total: two engineers less two leaves none, and a repair
  // without engineers is suspended. The first one added sets it going again.
  EXPECT_EQ(Sys(12).Status(), kSystemSuspended);
  ship->AddSystemEngineers(12, 1);
  EXPECT_EQ(Sys(12).Status(), kSystemUnderRepair);
  ship->AddSystemEngineers(297, 2);
  EXPECT_EQ(ship->CountEngineersAt(297), 2);

  // An engineer on station goes before an off-duty one of a lower slot.
  ASSERT_EQ(ship->Person(20)->Post(), kPostOnStation);
  // Slot 20 is on station and would be the next to go. Sending it off duty makes the order pass
  // over it and take 21, although 20 is the lower slot.
  ship->roster[20]->SetPost(kPostOffDuty);
  ship->AssignSystemEngineers(14, 1);
  EXPECT_EQ(ship->Person(20)->Post(), kPostOffDuty);
  EXPECT_EQ(ship->Person(21)->Post(), 14);
}

TEST_F(Engineering, RepairCompletionTimeDividesByTheEngineers) {
  // The completion time is the clock plus the steps left, shared among the engineers: 360 steps
  // give 150000 + 360 for one, + 180 for two and + 120 for three. With nobody at work there is no
  // completion time and the result is 0, which also avoids a division by zero.
  ship->clock = 150000;
  Sys(31).steps_left = 360;
  const int32_t want[] = {0, 150360, 150180, 150120};
  for (int engineers = 0; engineers <= 3; ++engineers) {
    ship->AssignSystemEngineers(31, engineers);
    EXPECT_EQ(ship->RepairCompletionTime(31), want[engineers]) << engineers;
  }
  // Ids below and above the range of systems also give 0, so a caller cannot tell them from a
  // repair without engineers by this value alone.
  EXPECT_EQ(ship->RepairCompletionTime(-1), 0);
  EXPECT_EQ(ship->RepairCompletionTime(221), 0);
  EXPECT_EQ(ship->System(221), nullptr);
}

TEST_F(Engineering, SparePartsComeFromStores) {
  // BRIDGE CONSOLES: unit 162, parts 239, 96, 102, 228, 90; repair time 3.
  ShipSystem& s = Sys(0);
  SetCondition(0, 40);
  // System 31 is the workshop. At 100 it adds no minutes to the plan, so the steps checked below
  // come from the parts alone.
  SetCondition(31, 100);
  // Entry 0 is the need for a whole unit and entries 1 to 5 are the needs for the single parts.
  // The parts needed are 1 + 3 + 2 = 6.
  s.part_damage[0] = 1;
  s.part_damage[1] = 1;  // 239
  s.part_damage[2] = 3;  // 96
  s.part_damage[5] = 2;  // 90
  ship->item_counts[239] = 5;
  ship->item_counts[96] = 1;
  ship->item_counts[90] = 0;
  s.SetRepairKind(kRepairSpareParts);
  const uint32_t state = crt_rand_state();
  ship->BeginRepair(0);
  // Each part is taken up to what the stores hold: one of 239, one of the three 96 and none of 90.
  // The unit need in entry 0 stays at 1 because parts are still missing.
  EXPECT_EQ(ship->item_counts[239], 4);
  EXPECT_EQ(ship->item_counts[96], 0);
  EXPECT_EQ((std::vector<int>{s.part_damage[0], s.part_damage[1], s.part_damage[2], s.part_damage[5]}),
            (std::vector<int>{1, 0, 2, 2}));
  // 2 parts of 6: the target rises by a third of 60, in 20 x 180 / 100 steps.
  EXPECT_EQ(s.repair_target, 60);
  EXPECT_EQ(s.StepsLeft(), 36);
  // Planning a repair does not start it. The status changes to under repair when engineers are
  // assigned.
  EXPECT_EQ(s.Status(), kSystemNotScheduled);
  EXPECT_EQ(crt_rand_state(), state);  // the chief engineer is at his post: no penalty

  // With every part at hand the unit need is cleared; a worn workshop and an absent chief
  // engineer add their minutes.
  ship->item_counts[96] = 2;
  // The needs left over are two of 96 and two of 90, so this stock covers them all and 9 - 2 = 7
  // of part 90 remain.
  ship->item_counts[90] = 9;
  SetCondition(31, 80);
  ship->roster[1]->SetPost(kPostOffDuty);
  // The penalty is 5 plus a draw from 0 to 20. It has to be worked out before the order, from the
  // same random state; NextDraw puts that state back, so the order draws the same number.
  const int penalty = 5 + NextDraw(crt_rand_state(), 21);
  s.SetStatus(kSystemUnderRepair);
  ship->BeginRepair(0);
  EXPECT_EQ(s.part_damage[0], 0);
  EXPECT_EQ(ship->item_counts[90], 7);
  // 40 left to gain: 40 x 180 / 100 = 72 more, then 20 and the penalty.
  EXPECT_EQ(s.StepsLeft(), 36 + 72 + 20 + penalty);
  // No repair step has run, so the condition is still 40. The second order counts its gain from
  // the earlier target of 60, and the steps of both orders add up.
  EXPECT_EQ(s.repair_target, 100);
  EXPECT_EQ(s.Status(), kSystemUnderRepair);  // kept

  // Nothing taken: no plan, no additions.
  const int steps = s.StepsLeft();
  // The workshop is still worn and the chief engineer still absent. An order that takes no parts
  // must skip their minutes as well, or repeated orders would lengthen the repair.
  ship->BeginRepair(0);
  EXPECT_EQ(s.StepsLeft(), steps);
}

TEST_F(Engineering, ReplacementUnitsAndComponentSwaps) {
  SetCondition(31, 100);
  struct Row {
    int system, condition, kind, level, swap;
    int unit_stock;    // stock of the unit (or new model) before
    int want_steps;    // 0: the order does nothing
    int want_level;
    const char* why;
  } rows[] = {
      // BRIDGE CONSOLES, repair time 3: (100 - 40) x 180 / 100 / 2.
      {0, 40, kRepairReplacementUnit, 0, 0, 2, 54, 0, "unit 162 fitted"},
      {0, 40, kRepairReplacementUnit, 0, 0, 0, 54, 0, "no unit in stock: the stock stays 0"},
      {43, 40, kRepairReplacementUnit, 0, 0, 0, 0, 0, "no unit (999)"},
      // REACTOR CORE, slot 0, repair time 2: (100 - 40) x 120 / 100 / 2.
      {39, 40, kRepairReplacementUnit, 2, 0, 1, 36, 2, "the installed model 170"},
      {39, 40, kRepairReplacementUnit, 7, 0, 1, 0, 7, "a level outside the 7 models"},
      // ENGINE, slot 1, repair time 2: capped at 50, (100 - 50) x 120 / 100 / 2.
      {40, 95, kRepairComponentSwap, 0, 1, 3, 30, 1, "swap 232 for 133"},
      {40, 70, kRepairComponentSwap, 0, 1, 3, 30, 1, "a damaged model is not returned"},
      {40, 95, kRepairComponentSwap, 0, 5, 3, 0, 0, "the chosen model is outside the 5"},
      {40, 95, kRepairComponentSwap, 9, 1, 3, 0, 9, "the installed level is outside"},
      {0, 95, kRepairComponentSwap, 0, 1, 3, 0, 0, "a system without a component"},
  };
  for (const Row& row : rows) {
    ShipSystem& s = Sys(row.system);
    // The rows share one ship and several use the same system, so the plan of the row before has
    // to be cleared first.
    s.Reset();
    SetCondition(row.system, row.condition);
    // The unit need makes a replacement use up stock. The need of 2 for a part shows whether the
    // order went through: a successful one clears it, a refused one leaves it.
    s.part_damage[0] = 1;
    s.part_damage[1] = 2;
    const int slot = row.system == 39 ? 0 : 1;
    ship->upgrade_levels[slot] = static_cast<uint8_t>(row.level);
    // The model to swap in is not an argument of BeginRepair. It is chosen through this global,
    // which has to be set before the order.
    g_swap_model = static_cast<uint8_t>(row.swap);
    const uint16_t old_item = component_item(slot, row.level);
    // This is the item the order would take from the stores: 162 for system 0, the chosen model
    // for a swap and the installed model otherwise.
    const uint16_t unit = row.system == 0 ? 162 : component_item(slot, row.kind == 3 ? row.swap : row.level);
    // A level outside the models may give a code that is not a cargo code, and such a code must
    // not be used as an index into the stock.
    if (unit < kCargoCodes) ship->item_counts[unit] = static_cast<uint16_t>(row.unit_stock);
    // Clearing the old model's stock lets the check below count exactly the one that is returned.
    // If old and new are the same item, clearing it would wipe out the stock just set.
    if (old_item < kCargoCodes && old_item != unit) ship->item_counts[old_item] = 0;
    s.SetRepairKind(row.kind);
    ship->BeginRepair(static_cast<int16_t>(row.system));

    EXPECT_EQ(s.StepsLeft(), row.want_steps) << row.why;
    EXPECT_EQ(ship->upgrade_levels[slot], row.want_level) << row.why;
    // A refused order leaves the status that followed from the condition: 1 for the rows at 95 and
    // 2 for those at 40.
    EXPECT_EQ(s.Status(), row.want_steps ? kSystemNotScheduled : (row.condition >= 90 ? 1 : 2)) << row.why;
    if (row.want_steps == 0) {
      EXPECT_EQ(s.part_damage[1], 2) << row.why;
      if (unit < kCargoCodes) {
        EXPECT_EQ(ship->item_counts[unit], row.unit_stock) << row.why;
      }
      continue;
    }
    EXPECT_EQ(s.part_damage[0] + s.part_damage[1], 0) << row.why;
    // The stock is unsigned, so taking a unit from 0 must leave 0 and not wrap round to a huge
    // count.
    EXPECT_EQ(ship->item_counts[unit], row.unit_stock > 0 ? row.unit_stock - 1 : 0) << row.why;
    if (row.kind == kRepairComponentSwap) {
      // A model goes back into the stores only from a condition of 90 up: the row at 95 returns
      // one, the row at 70 returns none. Both end at 50, since the cap applies to the fitted model
      // whatever the old one was like.
      EXPECT_EQ(ship->item_counts[old_item], row.condition >= 90 ? 1 : 0) << row.why;
      EXPECT_EQ(s.Condition(), std::min(row.condition, 50)) << row.why;
    }
  }

  // A unit that is not damaged is not used up, and a suspended repair stays suspended.
  ShipSystem& s = Sys(0);
  s.Reset();
  SetCondition(0, 40);
  s.SetStatus(kSystemSuspended);
  ship->item_counts[162] = 2;
  s.SetRepairKind(kRepairReplacementUnit);
  ship->BeginRepair(0);
  EXPECT_EQ(ship->item_counts[162], 2);
  // The steps do not depend on whether a unit was used: (100 - 40) x 180 / 100 / 2 = 54, as in the
  // first row of the table.
  EXPECT_EQ(s.StepsLeft(), 54);
  EXPECT_EQ(s.Status(), kSystemSuspended);
}

TEST_F(Engineering, RepairOfACraftSystemPutsTheCraftInTheWorkshop) {
  // Each interceptor has 16 systems with consecutive ids, so this is system 7 of interceptor 2.
  // The order must move that craft alone, which the check on interceptor 1 confirms.
  const int16_t id = kFirstInterceptorSystemId + 16 * 2 + 7;
  ShipSystem* s = ship->System(id);
  s->SetCondition(50);
  s->SetRepairKind(kRepairSpareParts);
  ship->BeginRepair(id);
  EXPECT_EQ(ship->interceptors[2].state, kCraftEngineering);
  EXPECT_EQ(ship->interceptors[1].state, kCraftReady);
  EXPECT_EQ(s->Status(), kSystemNotScheduled);
}

// ---- Damage to the ship's systems ----

TEST_F(Engineering, DamageSystemEffects) {
  using Check = std::function<void(PlayerShip&)>;
  // One hit: the system is set to a condition, damaged by an amount, and the surroundings are
  // compared with the state just before. The optional check covers effects beyond hurt people and
  // radiation.
  struct Row {
    int system, before, amount;
    int hurt_room;  // compartment whose occupants are hurt, -1 none
    int hot_room;   // compartment newly irradiated, -1 none
    Check check;
    const char* why;
  };
  auto slots_loaded = [](const uint16_t* slots, int first, int last) {
    int n = 0;
    for (int i = first; i <= last; ++i) n += slots[i] != kNoItem;
    return n;
  };
  // A compartment is irradiated only when the hit takes the condition across its limit. System 6
  // going from 65 to 64 does so, while from 60 to 50 it was already below and nothing new happens.
  // System 20 at 50 with a hit of 0 stays on the limit and does nothing.
  const Row rows[] = {
      {1, 100, 30, 3, -1, nullptr, "bridge"},
      {6, 70, 10, 5, 5, nullptr, "transporter below 65"},
      {6, 60, 10, 5, -1, nullptr, "transporter already below 65"},
      {6, 65, 1, 5, 5, nullptr, "transporter from 65 to 64"},
      {8, 100, 30, 9, -1, nullptr, "quarters"},
      {9, 100, 30, 10, -1, nullptr, "quarters"},
      {10, 100, 30, 11, -1, nullptr, "quarters"},
      {11, 100, 30, 12, -1, nullptr, "quarters"},
      {16, 100, 30, 15, -1, nullptr, "officers' quarters"},
      {17, 100, 30, 17, -1, nullptr, "medibay"},
      {19, 100, 30, 19, -1, nullptr, "detention hold"},
      {20, 55, 10, -1, 16, nullptr, "cloak below 50"},
      {20, 50, 0, -1, -1, nullptr, "cloak at 50"},
      {20, 50, 1, -1, 16, nullptr, "cloak from 50 to 49"},
      {38, 70, 10, -1, 37, nullptr, "coolant below 65"},
      {38, 65, 1, -1, 37, nullptr, "coolant from 65 to 64"},
      {39, 55, 10, -1, 37, nullptr, "core below 50"},
      {39, 50, 1, -1, 37, nullptr, "core from 50 to 49"},
      {40, 50, 6, -1, 37, nullptr, "engine from 45 up to 44"},
      {40, 45, 1, -1, 37, nullptr, "engine from 45 to 44"},
      {40, 44, 10, -1, -1, nullptr, "engine already at 44"},
      {42, 80, 10, -1, 37, nullptr, "reactor below 75"},
      {42, 75, 1, -1, 37, nullptr, "reactor from 75 to 74"},
      {43, 100, 30, 32, -1, nullptr, "flight deck"},
      {48, 100, 30, 42, -1, nullptr, "troop deployment bay"},
      {52, 40, 10, -1, 44, [](PlayerShip& p) { EXPECT_EQ(p.IsDeckIrradiated(3), 1); }, "shield below 35"},
      {52, 35, 1, -1, 44, nullptr, "shield from 35 to 34"},
      {25, 100, 40, 23, -1,
       [&](PlayerShip& p) {
         // Launcher A owns slots 0 to 9 and launcher B slots 10 to 19 of the same array, so a hit
         // on one must not reach into the other's range.
         EXPECT_GT(slots_loaded(p.launcher_slots, 0, 9), 0);
         EXPECT_LT(slots_loaded(p.launcher_slots, 0, 9), 10);
         EXPECT_EQ(slots_loaded(p.launcher_slots, 10, 19), 10);
       },
       "launcher A loses some missiles"},
      {25, 100, 90, 23, -1, [&](PlayerShip& p) { EXPECT_EQ(slots_loaded(p.launcher_slots, 0, 9), 0); },
       "launcher A destroyed"},
      {28, 100, 90, 26, -1,
       [&](PlayerShip& p) {
         // A hit of 90 leaves a condition of 10, which already counts as destroyed, so the whole
         // range is emptied and not only a part of it.
         EXPECT_EQ(slots_loaded(p.launcher_slots, 0, 9), 10);
         EXPECT_EQ(slots_loaded(p.launcher_slots, 10, 19), 0);
       },
       "launcher B destroyed"},
      {26, 100, 90, 24, -1, [&](PlayerShip& p) { EXPECT_EQ(slots_loaded(p.mine_slots, 0, 9), 0); },
       "mine layer destroyed"},
      {30, 100, 50, 29, -1,
       [&](PlayerShip& p) { EXPECT_LT(slots_loaded(p.probe_slots, 0, 9), 6); }, "probe launcher"},
      {30, 100, 90, 29, -1, [&](PlayerShip& p) { EXPECT_EQ(slots_loaded(p.probe_slots, 0, 9), 0); },
       "probe launcher destroyed"},
      {34, 100, 30, 33, -1,
       [](PlayerShip& p) {
         // System 15 of an interceptor is its hull, and it takes the full 30 of the bay's damage.
         // Only the craft belonging to that bay is hit.
         EXPECT_EQ(p.interceptors[0].systems[15].Condition(), 70);
         EXPECT_EQ(p.interceptors[1].systems[15].Condition(), 100);
       },
       "interceptor bay 1 hits its interceptor's hull"},
      {37, 100, 90, 36, -1,
       [](PlayerShip& p) {
         // System 37 is the fourth bay and holds interceptor 3. Pilots come two to a craft, so its
         // crew are pilots 3 x 2 = 6 and 7.
         EXPECT_EQ(p.interceptors[3].state, kCraftDestroyed);
         EXPECT_EQ(p.bay_interceptor[3], kFreeBay);
         EXPECT_EQ(p.bay_interceptor[2], 2);
         EXPECT_TRUE(p.roster[kFirstPilot + 6]->IsDead());  // the crew inside goes with it
         EXPECT_TRUE(p.roster[kFirstPilot + 7]->IsDead());
       },
       "interceptor bay 4 destroyed"},
      {46, 100, 30, 41, -1,
       [](PlayerShip& p) {
         EXPECT_EQ(p.shuttles[0].systems[11].Condition(), 70);
         EXPECT_EQ(p.shuttles[1].systems[11].Condition(), 100);  // deployed
         EXPECT_EQ(p.shuttles[2].systems[11].Condition(), 100);  // lost already
       },
       "shuttle bay hits the shuttles aboard"},
      {46, 100, 90, 41, -1,
       [](PlayerShip& p) {
         // The deployed shuttle keeps its state because only craft aboard are lost with the bay.
         EXPECT_EQ(p.shuttles[0].state, kCraftDestroyed);
         EXPECT_EQ(p.shuttles[1].state, kCraftDeployed);
         EXPECT_EQ(p.shuttles[3].state, kCraftDestroyed);
       },
       "shuttle bay destroyed"},
      {31, 100, 30, 30, -1,
       [](PlayerShip& p) {
         // The setup gives each of these repairs 10 steps and the hit of 30 adds 30. It adds them
         // only where a repair is under way and, for a craft's system, only if the craft is in the
         // workshop.
         EXPECT_EQ(p.systems[2].StepsLeft(), 40);
         EXPECT_EQ(p.System(kFirstInterceptorSystemId + 16 + 3)->StepsLeft(), 40);  // in the workshop
         EXPECT_EQ(p.System(kFirstShuttleSystemId + 12 + 3)->StepsLeft(), 10);       // not in it
         EXPECT_EQ(p.systems[4].StepsLeft(), 10);                                   // not under repair
       },
       "engineering sets repairs back"},
      {17, 100, 90, 17, -1, [](PlayerShip& p) { EXPECT_EQ(p.item_counts[338], 0); }, "specimen vault"},
      {18, 100, 90, -1, -1,
       [](PlayerShip& p) {
         // Three codes of the range survive the loss of this system. One of them, 338, is lost
         // with system 17 instead, as the row before shows.
         for (int code = 331; code <= 340; ++code)
           EXPECT_EQ(p.item_counts[code], code == 332 || code == 336 || code == 338 ? 1 : 0) << code;
       },
       "research lab"},
      {38, 100, 90, -1, 37,
       [](PlayerShip& p) { EXPECT_LE(p.TotalPowerAllocated(), p.TotalPowerOutput()); }, "coolant destroyed"},
      {41, 100, 100, -1, -1,
       [](PlayerShip& p) { EXPECT_LE(p.TotalPowerAllocated(), p.TotalPowerOutput()); }, "solar reactor destroyed"},
  };
  for (const Row& row : rows) {
    // Damage, deaths and lost stores would carry over into the next row, so each row starts from a
    // new ship.
    NewShip();
    // The surroundings are the same for each row: one shuttle away and one lost, an interceptor in
    // the workshop, and repairs both running and idle. A check can then tell what a hit reaches
    // from what it must leave alone.
    ship->shuttles[1].state = kCraftDeployed;
    ship->shuttles[2].state = kCraftDestroyed;
    for (int code = 331; code <= 340; ++code) ship->item_counts[code] = 1;
    for (int id : {2, 4}) Sys(id).steps_left = 10;
    Sys(2).SetStatus(kSystemUnderRepair);
    for (int16_t id : {kFirstInterceptorSystemId + 16 + 3, kFirstShuttleSystemId + 12 + 3}) {
      ship->System(id)->steps_left = 10;
      ship->System(id)->SetStatus(kSystemUnderRepair);
    }
    ship->interceptors[1].state = kCraftEngineering;
    SetCondition(row.system, row.before);
    // Nine extra people stand in the compartment at risk, so that with a chance of one in three
    // each, somebody is hit but hardly everybody.
    for (int k = 0; k < 9; ++k)
      if (row.hurt_room >= 0) Add<Open<FlightEngineer>>(static_cast<int16_t>(row.hurt_room), kPostOnStation, 37);

    int life_before[kRosterSlots], room_before[kRosterSlots];
    for (int slot = 0; slot < kRosterSlots; ++slot) {
      life_before[slot] = ship->roster[slot]->Life();
      room_before[slot] = ship->roster[slot]->CompartmentId();
    }
    bool hot_before[kCompartments];
    for (int16_t id = 0; id < kCompartments; ++id) hot_before[id] = Room(id)->IsIrradiated();
    // Each row has its own seed, so adding or moving rows does not change the outcome of the
    // others. System 1 with a hit of 30 gets 1000 + 31 + 30 = 1061.
    crt_srand(static_cast<uint32_t>(1000 + row.system * 31 + row.amount));

    ship->DamageSystem(static_cast<int16_t>(row.system), row.amount);

    EXPECT_EQ(Sys(row.system).Condition(), std::max(0, row.before - row.amount)) << row.why;
    int hurt = 0;
    for (const auto& p : persons) hurt += p->Life() < 100;
    EXPECT_LT(hurt, 9) << row.why << ": one in three is hit";
    // A hit on an interceptor's hull hurts the pilots inside too.
    const int cockpit = row.system >= 34 && row.system <= 37 ? row.system - 34 + kCompartmentInterceptorFirst : -1;
    for (int slot = 0; slot < kRosterSlots; ++slot)
      if (ship->roster[slot]->Life() < life_before[slot]) {
        ++hurt;
        // Anyone hurt must have been in the row's compartment when the hit fell. Pilots in the
        // cockpit of the bay's own interceptor are the exception, though they still count as hurt.
        if (room_before[slot] != cockpit) {
          EXPECT_EQ(row.hurt_room, room_before[slot]) << row.why << ": slot " << slot;
        }
      }
    EXPECT_EQ(hurt > 0, row.hurt_room >= 0) << row.why;
    for (int16_t id = 0; id < kCompartments; ++id) {
      const bool newly = Room(id)->IsIrradiated() && !hot_before[id];
      // A shield failure irradiates the whole of deck 3, compartments 38 to 46, while the other
      // systems irradiate a single compartment. Rooms that were irradiated before the hit are not
      // counted.
      const bool want = id == row.hot_room || (row.system == 52 && row.hot_room >= 0 && id >= 38 && id <= 46);
      EXPECT_EQ(newly, want) << row.why << ": compartment " << id;
    }
    if (row.check) row.check(*ship);
  }
}

TEST_F(Engineering, CargoBaysLoseTheirStores) {
  for (int system : {21, 22}) {
    // Systems 21 and 22 are the bays for storage locations 0 and 1, so 1 - location is the bay
    // that must stay as it is.
    const int location = system - 21;
    for (int amount : {30, 90}) {
      NewShip();
      int held = 0;
      for (int code = 0; code < kItemRows; ++code)
        if (g_items_idx[code].StorageLocation() == location && ship->item_counts[code] > 0) ++held;
      // With only a few kinds of stores, the partial loss checked below could by chance take all
      // or none of them.
      ASSERT_GT(held, 3);
      const uint16_t other_space = ship->storage_space[1 - location];
      crt_srand(77);
      ship->DamageSystem(static_cast<int16_t>(system), amount);
      int kept = 0;
      for (int code = 0; code < kItemRows; ++code)
        if (g_items_idx[code].StorageLocation() == location && ship->item_counts[code] > 0) ++kept;
      if (amount == 90) {
        EXPECT_EQ(kept, 0) << system;  // destroyed: everything goes
        // The storage space counts what is free, so an empty bay has the full 7500.
        EXPECT_EQ(ship->storage_space[location], 7500) << system;
      } else {
        EXPECT_GT(kept, 0) << system;
        EXPECT_LT(kept, held) << system;
        // A partial loss must also give its space back: more than 7500 - 5625 = 1875 has to be
        // free afterwards.
        EXPECT_GT(ship->storage_space[location], 7500 - 7500 * 3 / 4) << system;
      }
      EXPECT_EQ(ship->storage_space[1 - location], other_space) << system;
    }
  }
}

TEST_F(Engineering, DamageSystemLimitsAndTheCloningFacility) {
  // A system at 0 takes no damage and nothing happens around it.
  SetCondition(1, 0);
  Add<Open<FlightEngineer>>(kCompartmentBridge, kPostOnStation, 37);
  const uint32_t state = crt_rand_state();
  // An unchanged random state shows that nobody in the compartment was even rolled for.
  ship->DamageSystem(1, 50);
  EXPECT_EQ(crt_rand_state(), state);
  // Amounts above 100 count as 100; ids outside the ship's systems are ignored.
  ship->DamageSystem(42, 250);
  EXPECT_EQ(Sys(42).Condition(), 0);
  EXPECT_EQ(ship->alert_state, kAlertEvacuate);  // the alert follows every hit
  // The ship's own systems end at 52. Id 53 does exist, as the first one beyond them, but this
  // call must not damage it.
  ship->DamageSystem(53, 50);
  ship->DamageSystem(-1, 50);
  EXPECT_EQ(ship->System(53)->Condition(), 100);

  // The cloning facility destroyed: the clones die with it.
  auto* medical = dynamic_cast<Officer*>(ship->roster[6]);
  auto* pilot = dynamic_cast<Officer*>(ship->roster[9]);
  medical->Die();
  pilot->Die();
  medical->HandleEvent(kCrewEventCloneStart);
  pilot->HandleEvent(kCrewEventCloneStart);
  // One clone is growing and the other is suspended, so both states are covered. Afterwards the
  // flags must be exactly dead, with no trace of a clone left.
  pilot->HandleEvent(kCrewEventCloneSuspend);
  ship->DamageSystem(kSystemCloning, 100);
  EXPECT_EQ(medical->Flags(), kCrewDead);
  EXPECT_EQ(pilot->Flags(), kCrewDead);
}

// ---- The engineering minute ----

TEST_F(Engineering, ReactorLeakIrradiatesTheDecksInTurn) {
  SetCondition(42, 40);
  // Each entry keeps the first minute at which its deck was found irradiated, and -1 means not
  // yet.
  int irradiated_at[kDecks] = {-1, -1, -1, -1};
  for (int minute = 0; minute < 120; ++minute) {
    EXPECT_EQ(ship->EngineeringCheck(), 0);
    for (int deck = 0; deck < kDecks; ++deck)
      if (irradiated_at[deck] < 0 && ship->IsDeckIrradiated(deck)) irradiated_at[deck] = minute;
  }
  // The leak spreads by one deck each 30 minutes, in the order 2, 1, 0, 3. The counter stops at
  // 100, although 120 checks have run.
  EXPECT_EQ(irradiated_at[2], 0);
  EXPECT_EQ(irradiated_at[1], 30);
  EXPECT_EQ(irradiated_at[0], 60);
  EXPECT_EQ(irradiated_at[3], 90);
  EXPECT_EQ(ship->engineering_counter_b, 100);
  EXPECT_EQ(ship->alert_state, kAlertRed);

  // Mended to 50-89 the counter holds; at 90 it starts again.
  SetCondition(42, 70);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->engineering_counter_b, 100);
  SetCondition(42, 90);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->engineering_counter_b, 0);
  // 50 is not yet a leak.
  SetCondition(42, 50);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->engineering_counter_b, 0);
}

TEST_F(Engineering, CargoLeak) {
  // 49 is just below the limit of 50 for a leak. All three items must be held as well, so each
  // gets some stock.
  SetCondition(21, 49);
  for (uint16_t item : {85, 92, 94}) ship->item_counts[item] = 5;
  ship->command_list->Clear();
  for (int minute = 0; minute < 16; ++minute) {
    ship->EngineeringCheck();
    EXPECT_EQ(ship->IsDeckIrradiated(1), 1) << minute;  // from the first minute
    EXPECT_EQ(ship->item_counts[85], 5) << minute;
    // Minutes count from 0 and the check looks at the counter before raising it, so minute 13 is
    // the one that sees 13.
    EXPECT_EQ(Posted(545, 7), minute >= 13 ? 1 : 0) << minute;  // the warning at count 13
  }
  EXPECT_EQ(ship->engineering_counter_a, 16);
  for (int m : {542, 543, 544, 545}) EXPECT_EQ(Posted(m, 7), 1) << m;
  for (int m : {542, 543, 544}) EXPECT_EQ(ship->IsChecked(static_cast<int16_t>(m)), 1) << m;

  // At 16 the cargo is lost and the bay hit by 25 + R(25), the first draw of the minute.
  const int hit = 25 + NextDraw(crt_rand_state(), 25);
  // The hit lies between 25 and 49, so a bay at 49 ends between 0 and 24.
  ship->EngineeringCheck();
  for (uint16_t item : {85, 92, 94}) EXPECT_EQ(ship->item_counts[item], 0) << item;
  EXPECT_EQ(Sys(21).Condition(), std::max(0, 49 - hit));
  // Nothing held any more: the reports clear.
  ship->EngineeringCheck();
  for (int m : {542, 543, 544}) EXPECT_EQ(ship->IsChecked(static_cast<int16_t>(m)), 0) << m;

  // A mended bay clears the counter; with one of the three missing nothing leaks.
  SetCondition(21, 50);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->engineering_counter_a, 0);
  SetCondition(21, 40);
  // Item 92 stays at 0 from the loss above, so the set is incomplete: a report on the cargo still
  // stands, but the leak counter does not start.
  ship->item_counts[85] = 3;
  ship->item_counts[94] = 3;
  ship->EngineeringCheck();
  EXPECT_EQ(ship->engineering_counter_a, 0);
  EXPECT_EQ(ship->IsChecked(542), 1);
  EXPECT_EQ(ship->IsChecked(544), 0);
  // Mended, the bay's reports clear although the cargo is still there.
  SetCondition(21, 50);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->IsChecked(542), 0);
}

TEST_F(Engineering, ChiefEngineerReportsOncePerChange) {
  ship->command_list->Clear();
  const int16_t m = kSystemReportMessage[0];
  SetCondition(0, 60);
  ship->EngineeringCheck();
  // The second check finds the report's entry still standing and posts nothing. The checks that
  // follow run twice for the same reason.
  ship->EngineeringCheck();
  EXPECT_EQ(Posted(m, 1), 1);
  EXPECT_EQ(ship->IsCheckedFor(m, kReportDamaged), 1);

  // Under repair: reported once more.
  Sys(0).SetRepairKind(kRepairReplacementUnit);
  ship->item_counts[162] = 1;
  Sys(0).part_damage[0] = 1;
  ship->BeginRepair(0);
  // BeginRepair alone leaves the repair not scheduled. The engineer is what puts it under repair,
  // and that is the change being reported.
  ship->AddSystemEngineers(0, 1);
  ship->EngineeringCheck();
  ship->EngineeringCheck();
  EXPECT_EQ(Posted(m, 1), 2);
  EXPECT_EQ(ship->IsCheckedFor(m, kReportUnderRepair), 1);

  // Repaired: the reports clear and the repair is reported once, without a check entry.
  while (Sys(0).RepairStep() == 0) {
  }
  EXPECT_EQ(Sys(0).Condition(), 100);
  ship->EngineeringCheck();
  ship->EngineeringCheck();
  EXPECT_EQ(Posted(m, 1), 3);
  for (int16_t x : {kReportDamaged, kReportUnderRepair, kReportRepaired})
    EXPECT_EQ(ship->IsCheckedFor(m, x), 0) << x;
  // The three entries are one each for damaged, under repair and repaired, so no other system has
  // reported anything.
  EXPECT_EQ(Posts(), 3);

  // A suspended repair is not reported as repaired; a destroyed system is reported as such.
  const int16_t m5 = kSystemReportMessage[5];
  SetCondition(5, 10);
  Sys(5).SetStatus(kSystemUnderRepair);  // no engineers: suspended at the next check
  ship->EngineeringCheck();
  EXPECT_EQ(Sys(5).Status(), kSystemSuspended);
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportDestroyed), 1);
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportDamaged), 0);
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportUnderRepair), 0);
  // The entry is set by hand, as if the repair had been reported before it was suspended. The next
  // check must clear it without posting a repaired message.
  ship->AddCheckFor(m5, kReportUnderRepair);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportUnderRepair), 0);
  EXPECT_EQ(Posted(m5, 1), 1);
  // Mended out of destruction, it is reported as damaged, and could be destroyed again.
  SetCondition(5, 40);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportDestroyed), 0);
  EXPECT_EQ(ship->IsCheckedFor(m5, kReportDamaged), 1);
  EXPECT_EQ(Posted(m5, 1), 2);
  // The check ends with the alert state: whole again, the ship stands down.
  ASSERT_EQ(ship->alert_state, kAlertYellow);
  SetCondition(5, 100);
  ship->EngineeringCheck();
  EXPECT_EQ(ship->alert_state, kAlertGreen);

  // Without the chief engineer at his post nobody reports.
  ship->roster[1]->SetPost(kPostOffDuty);
  SetCondition(7, 50);
  ship->EngineeringCheck();
  EXPECT_EQ(Posted(kSystemReportMessage[7], 1), 0);
}

TEST_F(Engineering, ReactorLossEndsTheCheck) {
  struct Row {
    int reactor;
    int16_t result;
  } rows[] = {{14, kReactorLost}, {1, kReactorLost}, {0, 0}, {15, 0}};
  // The reactor is lost from 1 to 14. At 0 it is already destroyed and at 15 it still holds, and
  // in both cases the check runs on to the cargo leak, which raises its counter from 0 to 1.
  for (const Row& row : rows) {
    SetCondition(42, row.reactor);
    SetCondition(21, 30);  // a cargo leak would start if the check went on
    for (uint16_t item : {85, 92, 94}) ship->item_counts[item] = 1;
    ship->engineering_counter_a = ship->engineering_counter_b = 0;
    EXPECT_EQ(ship->EngineeringCheck(), row.result) << row.reactor;
    EXPECT_EQ(ship->engineering_counter_a, row.result ? 0 : 1) << row.reactor;
  }
}

// The front end's fatal exit, turned into something a test can catch.
struct EngineeringFatalExit {
  std::string message;
};

TEST_F(Engineering, AConditionAbove100IsAnInternalError) {
  namespace fs = std::filesystem;
  const fs::path old = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("vork_engineering_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The log is written under a relative name, so the test works in a directory of its own. The
  // process id in the name keeps test processes running at once apart.
  fs::current_path(dir);
  // The hook throws so that the check is left at the point of the error and control returns to the
  // test instead of ending the process.
  set_frontend_fatal_hook([](const char* message) { throw EngineeringFatalExit{message}; });
  SetCondition(42, 101);
  std::string fatal;
  try {
    ship->EngineeringCheck();
  } catch (const EngineeringFatalExit& e) {
    fatal = e.message;
  }
  std::stringstream log;
  // The log has to be read while its directory is still current. The old directory is restored
  // before the temporary one is removed.
  log << std::ifstream("KESTRAVO.LOG").rdbuf();
  set_frontend_fatal_hook(nullptr);
  fs::current_path(old);
  fs::remove_all(dir);
  EXPECT_EQ(fatal, "Internal Error logged in KESTRAVO.LOG");
  EXPECT_EQ(log.str(), "KESTRAVO: NUCLEAR SPACE REACTOR is above 100% at 04/05/3000 17:00\n");
}

// ---- Decks ----

TEST_F(Engineering, DecksAreIrradiatedAndCleanedWhole) {
  // First and last compartment of each deck, both included. Compartment 0 belongs to none of them
  // and must stay clean throughout.
  const int ranges[kDecks][2] = {{1, 12}, {13, 21}, {22, 37}, {38, 46}};
  for (int deck = 0; deck < kDecks; ++deck) {
    ship->IrradiateDeck(deck);
    for (int16_t id = 0; id < kCompartments; ++id)
      EXPECT_EQ(Room(id)->IsIrradiated(), id >= ranges[deck][0] && id <= ranges[deck][1]) << deck << " " << id;
    for (int other = 0; other < kDecks; ++other) EXPECT_EQ(ship->IsDeckIrradiated(other), other == deck);
    EXPECT_EQ(ship->alert_state, kAlertRed);
    // The deck is cleaned before the next one is irradiated, since the checks expect exactly one
    // irradiated deck in each round.
    ship->DecontaminateDeck(deck);
    EXPECT_EQ(ship->IsAnyDeckIrradiated(), 0);
    for (int16_t id = 0; id < kCompartments; ++id) EXPECT_FALSE(Room(id)->IsIrradiated()) << id;
    EXPECT_EQ(ship->alert_state, kAlertGreen);
  }
  EXPECT_EQ(ship->IsDeckIrradiated(4), 0);
  EXPECT_EQ(ship->IsDeckIrradiated(-1), 0);
  ship->IrradiateDeck(4);
  EXPECT_EQ(ship->IsAnyDeckIrradiated(), 0);

  // The deck search reaches everything below the root corridor, the docked craft too.
  Room(kCompartmentInterceptorFirst)->SetFlags(kNodeIrradiated);
  // Only the docked craft is flagged here, so the deck can count as irradiated only if the search
  // goes down into it.
  EXPECT_EQ(ship->IsDeckIrradiated(2), 1);
  ship->DecontaminateDeck(2);
  EXPECT_FALSE(Room(kCompartmentInterceptorFirst)->IsIrradiated());
}

TEST_F(Engineering, TheTurboShaftCountsForDeckZeroAlone) {
  Room(kCompartmentTurboShaft)->SetFlags(kNodeIrradiated);
  EXPECT_EQ(ship->IsDeckIrradiated(0), 1);
  for (int deck = 1; deck < kDecks; ++deck) EXPECT_EQ(ship->IsDeckIrradiated(deck), 0) << deck;
  // Cleaning the three other decks must leave the shaft irradiated, because it is cleaned with the
  // same deck it is counted for.
  for (int deck = 1; deck < kDecks; ++deck) ship->DecontaminateDeck(deck);
  EXPECT_TRUE(Room(kCompartmentTurboShaft)->IsIrradiated());
  ship->DecontaminateDeck(0);
  EXPECT_FALSE(Room(kCompartmentTurboShaft)->IsIrradiated());
}

TEST_F(Engineering, DecontaminationCuresAndTheMedicalOfficerReports) {
  ship->command_list->Clear();
  ship->IrradiateDeck(1);
  ship->IrradiateDeck(3);
  auto* sick = Add<Open<FlightEngineer>>(kCompartmentMedibay, kPostOnStation, 37);
  // The illness is set by hand, so only the cleaning of deck 1 can have cured it. The cure does
  // not wait for the rest of the ship, but the report does.
  sick->SetFlags(kCrewRadiated);
  ship->DecontaminateDeck(1);
  EXPECT_EQ(sick->Flags() & kCrewRadiated, 0);
  EXPECT_EQ(Posted(414, 6), 0);  // deck 3 still irradiated
  ship->DecontaminateDeck(3);
  EXPECT_EQ(Posted(414, 6), 1);
  // Deck 2 is the only irradiated one now, so cleaning it would bring a second report if the
  // medical officer were at his post. The count stays at 1 because he is not.
  ship->roster[6]->SetPost(kPostOffDuty);
  ship->IrradiateDeck(2);
  ship->DecontaminateDeck(2);
  EXPECT_EQ(Posted(414, 6), 1);
}

}  // namespace
