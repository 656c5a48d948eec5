// One ship system: its texts and colours, the repair plan and its steps, and damage with the
// part lottery, on the starter SYSTEMS table.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/crt.h"
#include "idx_fixture.h"
#include "ship/databases.h"
#include "ship/shipsystem.h"

namespace {

class SystemRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    use_starter_databases();
    ASSERT_EQ(load_databases(0), 0);
  }
  void TearDown() override {
    free_databases();
    set_idx_record_source(nullptr);
  }
  static ShipSystem Fresh(int type, int condition = 100) {
    ShipSystem s;
    s.Init(static_cast<int16_t>(type), static_cast<int16_t>(type));
    s.SetCondition(condition);
    s.UpdateStatus();
    return s;
  }
  // Under repair from a condition to a target in a number of steps.
  static ShipSystem UnderRepair(int type, int from, int to, int steps) {
    ShipSystem s = Fresh(type, from);
    s.SetStatus(kSystemUnderRepair);
    s.repair_from = s.repair_base = static_cast<int8_t>(from);
    s.repair_target = static_cast<int8_t>(to);
    s.steps_left = s.steps_total = static_cast<int16_t>(steps);
    return s;
  }
  static std::vector<uint8_t> Image(const ShipSystem& s) {
    ByteWriter w;
    write_ship_system(w, s);
    return w.data();
  }
  static std::array<int, 6> Parts(const ShipSystem& s) {
    std::array<int, 6> a{};
    for (int i = 0; i < 6; ++i) a[i] = s.part_damage[i];
    return a;
  }
};

TEST_F(SystemRecord, StatusTextsColoursAndProgress) {
  struct Row {
    int status, condition, from, target;
    const char* text;
    const char* repair;
    int colour, percent;
  } rows[] = {
      {1, 100, 0, 0, "OPERATIONAL", "NOT SCHEDULED", 12, 0},
      {2, 89, 0, 0, "DAMAGED", "NOT SCHEDULED", 11, 0},
      {1, 90, 0, 0, "OPERATIONAL", "NOT SCHEDULED", 12, 0},
      {3, 14, 0, 0, "DESTROYED", "NOT SCHEDULED", 10, 0},
      {2, 15, 0, 0, "DAMAGED", "NOT SCHEDULED", 11, 0},
      {4, 55, 40, 70, "UNDER REPAIR", "SCHEDULED", 14, 50},
      {4, 70, 70, 70, "UNDER REPAIR", "SCHEDULED", 14, 100},  // nothing left to gain
      {5, 40, 40, 100, "SUSPENDED", "SUSPENDED", 5, 0},
      {0, 40, 0, 0, "UNKNOWN", "NOT SCHEDULED", 5, 0},
      {9, 95, 0, 0, "UNKNOWN", "NOT SCHEDULED", 12, 0},
  };
  for (const Row& row : rows) {
    ShipSystem s = Fresh(0, row.condition);
    s.SetStatus(row.status);
    s.repair_from = static_cast<int8_t>(row.from);
    s.repair_target = static_cast<int8_t>(row.target);
    EXPECT_STREQ(s.StatusText(), row.text) << row.status;
    EXPECT_STREQ(s.RepairStateText(), row.repair) << row.status;
    EXPECT_EQ(s.StatusColour(), row.colour) << row.status << " " << row.condition;
    EXPECT_EQ(s.RepairPercent(), row.percent) << row.status;
  }

  struct Parse {
    const char* text;
    int condition;
  } parses[] = {{"75", 75}, {"100%", 100}, {"0", 0}, {"1234", 123}, {"x9", 0}, {"", 0}};
  for (const Parse& p : parses) {
    ShipSystem s = Fresh(0, 50);
    s.part_damage[3] = 2;
    s.ParseCondition(p.text);
    EXPECT_EQ(s.Condition(), p.condition) << p.text;
    EXPECT_EQ(s.part_damage[3], 0) << p.text;
  }
}

TEST_F(SystemRecord, UpdateStatusThresholds) {
  struct Row {
    int condition, status;
  } rows[] = {{0, 3}, {14, 3}, {15, 2}, {89, 2}, {90, 1}, {100, 1}};
  for (const Row& row : rows) {
    ShipSystem s = Fresh(0, row.condition);
    EXPECT_EQ(s.Status(), row.status) << row.condition;
    EXPECT_EQ(s.IsDestroyed(), row.condition < 15);
    EXPECT_EQ(s.IsOperational(), row.condition >= 90);
  }
}

TEST_F(SystemRecord, PlanRepairSteps) {
  constexpr int kType = 24;
  g_systems_idx[kType].repair_time = 10;
  struct Row {
    int condition, target, steps_before;
    int used, missing, kind;
    int want_steps, want_target;
    const char* why;
  } rows[] = {
      {40, 0, 0, 1, 0, 1, 360, 100, "spare parts, all at hand"},
      {40, 0, 0, 1, 0, 2, 180, 100, "a replacement unit is half the work"},
      {40, 0, 0, 1, 0, 3, 180, 100, "so is a swap"},
      {40, 0, 0, 2, 2, 1, 180, 70, "half the parts: half the gain"},
      {40, 0, 0, 1, 2, 1, 120, 60, "a third of the parts"},
      {40, 0, 0, 0, 3, 1, 0, 0, "no parts at hand: no plan"},
      {40, 70, 50, 1, 0, 1, 230, 100, "more parts for a repair under way"},
      {41, 0, 0, 1, 0, 2, 177, 100, "halved steps round down"},
  };
  for (const Row& row : rows) {
    ShipSystem s = Fresh(kType, row.condition);
    s.repair_target = static_cast<int8_t>(row.target);
    s.steps_left = static_cast<int16_t>(row.steps_before);
    s.SetRepairKind(row.kind);
    s.PlanRepair(row.used, row.missing);
    EXPECT_EQ(s.StepsLeft(), row.want_steps) << row.why;
    EXPECT_EQ(s.steps_total, row.want_steps) << row.why;
    EXPECT_EQ(s.repair_target, row.want_target) << row.why;
    if (row.used > 0) {
      EXPECT_EQ(s.repair_from, row.condition) << row.why;
      EXPECT_EQ(s.repair_base, row.condition) << row.why;
    }
  }

  ShipSystem s = Fresh(kType, 40);
  s.SetRepairKind(1);
  s.PlanRepair(1, 0);
  s.SetCondition(70);  // partly repaired when the extension comes
  s.ExtendRepair(25);
  EXPECT_EQ(s.StepsLeft(), 385);
  EXPECT_EQ(s.steps_total, 385);
  EXPECT_EQ(s.repair_base, 70);  // the next steps start from here
}

TEST_F(SystemRecord, RepairStepsInterpolateAndEndAtTheTarget) {
  ShipSystem s = UnderRepair(31, 40, 85, 4);
  s.SetRepairKind(1);
  const int want[] = {51, 62, 73, 85};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.RepairStep(), i == 3 ? 1 : 0) << i;
    EXPECT_EQ(s.Condition(), want[i]) << i;
  }
  EXPECT_EQ(s.Status(), 2);  // 85 is still damaged
  EXPECT_EQ(s.repair_target, 0);
  EXPECT_EQ(s.steps_total, 0);
  EXPECT_EQ(s.RepairKind(), 0);
  // Nothing to do: finished, nothing changes.
  EXPECT_EQ(s.RepairStep(), 1);
  EXPECT_EQ(s.Condition(), 85);

  // A target of 0 ends at once; the status follows the condition.
  ShipSystem wrecked = UnderRepair(31, 10, 0, 30);
  EXPECT_EQ(wrecked.RepairStep(), 1);
  EXPECT_EQ(wrecked.Condition(), 0);
  EXPECT_EQ(wrecked.Status(), 3);

  // A saved image with steps left but no stretch ends at its target instead of dividing.
  ShipSystem odd = UnderRepair(31, 40, 95, 5);
  odd.steps_total = 0;
  EXPECT_EQ(odd.RepairStep(), 1);
  EXPECT_EQ(odd.Condition(), 95);
  EXPECT_EQ(odd.Status(), 1);
}

TEST_F(SystemRecord, DamageLowersConditionAndARepairsTarget) {
  crt_srand(5);
  ShipSystem s = Fresh(0, 60);
  const std::vector<uint8_t> before = Image(s);
  s.Damage(0);
  EXPECT_EQ(Image(s), before);
  s.Damage(-5);
  EXPECT_EQ(Image(s), before);
  EXPECT_EQ(crt_rand_state(), 5u);  // no draw taken

  s.Damage(50);
  EXPECT_EQ(s.Condition(), 10);
  EXPECT_EQ(s.Status(), 3);
  s.Damage(50);
  EXPECT_EQ(s.Condition(), 0);

  // Under repair the plan falls with the condition, so the repair ends lower; the status
  // stays that of the repair.
  ShipSystem r = UnderRepair(0, 50, 100, 2);
  r.Damage(30);
  EXPECT_EQ(r.Condition(), 20);
  EXPECT_EQ(r.Status(), 4);
  EXPECT_EQ(r.repair_target, 70);
  EXPECT_EQ(r.repair_from, 20);
  EXPECT_EQ(r.repair_base, 20);
  r.RepairStep();
  r.RepairStep();
  EXPECT_EQ(r.Condition(), 70);
  r.SetStatus(5);
  r.repair_target = 10;
  r.Damage(30);
  EXPECT_EQ(r.repair_target, 0);
  EXPECT_EQ(r.Status(), 5);
}

TEST_F(SystemRecord, ATypeOutsideTheTableHasNoPartsAndNoRepairTime) {
  // Only a damaged saved image holds such a type.
  for (int type : {-1, kSystemRows, 30000}) {
    ShipSystem s = Fresh(type);
    crt_srand(3);
    s.Damage(30);
    EXPECT_EQ(s.Condition(), 70) << type;
    EXPECT_EQ(crt_rand_state(), 3u) << type;
    for (uint8_t d : s.part_damage) EXPECT_EQ(d, 0) << type;
    s.SetRepairKind(kRepairSpareParts);
    s.PlanRepair(1, 0);
    EXPECT_EQ(s.StepsLeft(), 0) << type;
  }
}

TEST_F(SystemRecord, FirstDamageAlwaysBreaksAPart) {
  for (int type = 0; type < kSystemRows; ++type) {
    const SystemInfo& info = g_systems_idx[type];
    ShipSystem s = Fresh(type);
    crt_srand(static_cast<uint32_t>(type));
    s.Damage(1);
    int broken = 0;
    for (int i = 1; i < kPartDamageEntries; ++i) broken += s.part_damage[i];
    EXPECT_EQ(broken, info.PartCount() > 1 ? 1 : 0) << info.Name();
    EXPECT_EQ(s.part_damage[0], info.PartCount() > 1 && info.PartItem(0) != 999 ? 1 : 0) << info.Name();
  }
}

TEST_F(SystemRecord, SeededPartLottery) {
  // BRIDGE CONSOLES: unit 162, parts 239 (1 ticket), 96 (5), 102 (1), 228 (1), 90 (5).
  crt_srand(7);
  ShipSystem s = Fresh(0);
  s.Damage(40);  // 13 tickets: (40 x 13 + 140) / 150 = 4 drawn
  EXPECT_EQ(Parts(s), (std::array<int, 6>{1, 1, 1, 1, 0, 1}));
  s.Damage(40);  // 9 tickets left: 3 drawn
  EXPECT_EQ(Parts(s), (std::array<int, 6>{1, 1, 2, 1, 0, 3}));
  s.Damage(1);  // parts already broken: no forced draw
  EXPECT_EQ(Parts(s), (std::array<int, 6>{1, 1, 2, 1, 0, 3}));
  EXPECT_EQ(crt_rand_state(), 1333266977u);

  // A part never takes more units than its tickets, however hard the hits.
  ShipSystem worn = Fresh(0);
  for (int hit = 0; hit < 20; ++hit) worn.Damage(100);
  EXPECT_EQ(Parts(worn), (std::array<int, 6>{1, 1, 5, 1, 1, 5}));

  // A cargo bay has no replacement unit (999): its parts break, entry 0 stays clear.
  ShipSystem bay = Fresh(21);
  bay.Damage(30);
  EXPECT_EQ(bay.part_damage[0], 0);
}

}  // namespace
