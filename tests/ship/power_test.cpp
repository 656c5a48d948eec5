// The power budget of the capital ship, its alert state and the cloning facility.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engineering_fixture.h"
#include "ship/databases.h"

namespace {

using Power = ShipWorld;
using Levels = std::array<int, kPowerSlots>;

// Copies the ship's power slots into a std::array of int, so that a test can compare a whole
// allocation with one EXPECT_EQ instead of slot by slot.
Levels levels_of(const PlayerShip& p) {
  Levels l{};
  for (int i = 0; i < kPowerSlots; ++i) l[i] = p.power[i];
  return l;
}

// A new ship's allocation: every consumer at its maximum, 3 at 5 and the cloning at 0.
constexpr Levels kNewShip = {25, 15, 20, 5, 10, 8, 10, 20, 8, 5, 8, 8, 8, 15, 10, 5, 10, 10, 0};

TEST_F(Power, OutputsAndSums) {
  EXPECT_EQ(levels_of(*ship), kNewShip);
  // Half of the 200 is the reactor's and half the auxiliary's. The new allocation also adds up to
  // 200, so nothing is spare, and raising one consumer means shedding from others.
  EXPECT_EQ(ship->TotalPowerOutput(), 200);
  EXPECT_EQ(ship->TotalPowerAllocated(), 200);
  EXPECT_EQ(ship->PowerBalance(), 0);
  // The 94 counts the cloning facility's minimum of 10 although it is off on a new ship; the other
  // eighteen minimums add up to 84, the figure the shedding cases below turn on.
  EXPECT_EQ(ship->TotalMinimumPower(), 94);
  EXPECT_EQ(ship->TotalMaximumPower(), 230);
  SetCondition(38, 80);
  SetCondition(39, 60);
  SetCondition(42, 70);
  SetCondition(41, 50);
  // With the rating at 150 and the three conditions at 80, 60 and 70, the output is 150 * 60 / 100
  // = 90. System 41 is not among the three: at 50 it halves the auxiliary output instead.
  ship->reactor_rating = 150;
  EXPECT_EQ(ship->ReactorOutput(), 90);  // the weakest of the three reactor systems
  EXPECT_EQ(ship->AuxiliaryOutput(), 50);
}

// The direction of the change decides what happens below a consumer's minimum: a step down
// switches it off, while a step up or of 0 lifts it to the minimum. Consumer 0 has a minimum of
// 10, so 25 - 20 = 5 gives 0, but 0 + 5 = 5 gives 10.
TEST_F(Power, AdjustPowerClamps) {
  ship->reactor_rating = 1000;  // room for any allocation: nothing is shed
  struct Row {
    int consumer, start, n, want;
    const char* why;
  } rows[] = {
      {0, 25, -20, 0, "lowered below the minimum 10: off"},
      {0, 25, -10, 15, "lowered within the range"},
      {0, 25, -15, 10, "lowered to the minimum"},
      {0, 10, -1, 0, "lowered from the minimum: off"},
      {0, 0, 5, 10, "raised below the minimum: the minimum"},
      {0, 20, 20, 25, "raised above the maximum 25: the maximum"},
      {0, 20, 0, 20, "no change"},
      {18, 0, 0, 10, "no change from off: the minimum"},
      {3, 5, -1, 0, "the hyperspace device off"},
      {13, 12, 1, 13, "raised within the range"},
  };
  for (const Row& row : rows) {
    // The start level is written straight into the slot, past the clamping, so each row begins
    // from exactly its own figure whatever the row before left there.
    ship->power[row.consumer] = static_cast<uint16_t>(row.start);
    ship->AdjustPower(static_cast<int16_t>(row.consumer), row.n);
    EXPECT_EQ(ship->power[row.consumer], row.want) << row.why;
  }
  // Every adjustment balances the budget again.
  ship->reactor_rating = 0;
  // With the reactor at 0 the auxiliary's 100 units are all there is. A change of 0 is enough to
  // set off the balancing, which must shed until the balance is no longer negative.
  ship->AdjustPower(13, 0);
  EXPECT_GE(ship->PowerBalance(), 0);

  // The slots run from 0 to 18, so 19 and -1 lie just outside at either end. Such a call must
  // leave the whole allocation as it was, not just skip the one consumer.
  const Levels before = levels_of(*ship);
  ship->AdjustPower(19, 5);
  ship->AdjustPower(-1, 5);
  EXPECT_EQ(levels_of(*ship), before);
}

// Shedding takes two passes, both from the last consumer and both stopping as soon as the budget
// fits: first down to the minimums, then off. With 100 units, 17 to 1 at their minimums need 74
// and consumer 0 keeps its 25, 99 in all. With 50, the minimums' 84 falls to 48 once 17 to 10 are
// off. In an evacuation launch control's minimum of 5 is fitted in first: with 60 units, the
// others go down to 54 and it makes 59.
TEST_F(Power, BalancePowerShedsFromTheLast) {
  struct Row {
    int reactor, aux;
    uint16_t alert;
    int launch;  // consumer 14 before
    Levels want;
    const char* why;
  } rows[] = {
      {100, 100, kAlertGreen, 10, kNewShip, "balanced: nothing changes"},
      {90, 100, kAlertGreen, 10, {25, 15, 20, 5, 10, 8, 10, 20, 8, 5, 8, 8, 8, 15, 10, 5, 5, 5, 0},
       "10 short: 17 and 16 to their minimum; 18 is off and stays off"},
      {0, 100, kAlertGreen, 10, {25, 5, 5, 5, 5, 3, 5, 5, 3, 2, 3, 3, 3, 10, 5, 2, 5, 5, 0},
       "everything from 18 to 1 at its minimum"},
      {0, 84, kAlertGreen, 10, {10, 5, 5, 5, 5, 3, 5, 5, 3, 2, 3, 3, 3, 10, 5, 2, 5, 5, 0},
       "all at the minimum is just enough, 0 included"},
      {0, 50, kAlertGreen, 10, {10, 5, 5, 5, 5, 3, 5, 5, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "then off from 18 down"},
      {100, 100, kAlertGreen, 0, {25, 15, 20, 5, 10, 8, 10, 20, 8, 5, 8, 8, 8, 15, 0, 5, 10, 10, 0},
       "launch control off outside an evacuation stays off"},
      {100, 100, kAlertEvacuate, 0, {25, 15, 20, 5, 10, 8, 10, 20, 8, 5, 8, 8, 8, 15, 5, 5, 10, 10, 0},
       "evacuating: launch control gets its minimum from the spare power"},
      {80, 100, kAlertEvacuate, 0, {25, 15, 20, 5, 10, 8, 10, 20, 8, 5, 8, 8, 8, 10, 5, 2, 5, 5, 0},
       "evacuating: others cut to their minimum until it fits"},
      {0, 60, kAlertEvacuate, 0, {10, 5, 5, 5, 5, 3, 5, 5, 3, 2, 3, 3, 0, 0, 5, 0, 0, 0, 0},
       "evacuating: then 18 down to 6 off until it fits"},
      {0, 38, kAlertEvacuate, 3, {10, 5, 5, 5, 5, 3, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0},
       "evacuating: 5 down to 0 and launch control itself are never switched off for it"},
      {0, 20, kAlertEvacuate, 0, {10, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "evacuating without enough even then: launch control stays off, the rest is shed"},
  };
  for (const Row& row : rows) {
    // Balancing lowers consumers and does not give back what it took, so every row needs the full
    // allocation again. Launch control is overwritten after this loop, or the reset would undo the
    // row's own value.
    for (int i = 0; i < kPowerSlots; ++i) ship->power[i] = static_cast<uint16_t>(kNewShip[i]);
    ship->power[kConsumerLaunchControl] = static_cast<uint16_t>(row.launch);
    ship->reactor_rating = static_cast<uint16_t>(row.reactor);
    ship->aux_rating = static_cast<uint16_t>(row.aux);
    ship->alert_state = row.alert;
    ship->BalancePower();
    EXPECT_EQ(levels_of(*ship), row.want) << row.why;
    EXPECT_GE(ship->PowerBalance(), row.aux == 20 ? -20 : 0) << row.why;
  }
}

// Each limit is tested on both sides, and the lower condition belongs to the graver state: system
// 42 evacuates up to 25, is red up to 50 and yellow up to 75. The limits differ by system, and the
// last row shows one whose loss raises no alert at all.
TEST_F(Power, AlertStateThresholds) {
  struct Row {
    int system, condition;
    uint16_t want;
  } rows[] = {
      {42, 25, kAlertEvacuate}, {42, 26, kAlertRed},      {42, 50, kAlertRed},     {42, 51, kAlertYellow},
      {42, 75, kAlertYellow},   {42, 76, kAlertGreen},    {39, 15, kAlertEvacuate}, {39, 16, kAlertRed},
      {39, 50, kAlertRed},      {39, 51, kAlertYellow},   {39, 76, kAlertGreen},    {14, 0, kAlertEvacuate},
      {14, 1, kAlertRed},       {14, 25, kAlertRed},      {14, 26, kAlertYellow},   {14, 50, kAlertYellow},
      {14, 51, kAlertGreen},    {5, 0, kAlertEvacuate},   {5, 25, kAlertRed},       {5, 26, kAlertYellow},
      {5, 51, kAlertGreen},     {51, 10, kAlertEvacuate}, {51, 11, kAlertRed},      {51, 25, kAlertRed},
      {51, 26, kAlertYellow},   {51, 35, kAlertYellow},   {51, 36, kAlertGreen},    {52, 10, kAlertEvacuate},
      {52, 11, kAlertRed},      {52, 26, kAlertYellow},   {52, 36, kAlertGreen},    {20, 0, kAlertGreen},
  };
  for (const Row& row : rows) {
    // An evacuation is not lowered by an update, so without this reset a row that ends in one
    // would decide the result of the next.
    ship->alert_state = kAlertGreen;
    SetCondition(row.system, row.condition);
    ship->UpdateAlertState();
    EXPECT_EQ(ship->alert_state, row.want) << row.system << " at " << row.condition;
    // Back to 100, so that the next row's alert comes from its own system alone.
    SetCondition(row.system, 100);
  }

  // Radiation makes it red; hostile people aboard yellow, but not those on the planet.
  ship->alert_state = kAlertGreen;
  // No update is called here: irradiating and decontaminating a deck each bring the alert state up
  // to date themselves.
  ship->IrradiateDeck(2);
  EXPECT_EQ(ship->alert_state, kAlertRed);
  ship->DecontaminateDeck(2);
  EXPECT_EQ(ship->alert_state, kAlertGreen);
  CrewMember* intruder = ship->roster[kFirstIntruder];
  // The qualified name runs CrewMember's own Activate, even where the object's class overrides it.
  intruder->CrewMember::Activate(kFirstIntruder);
  intruder->PlaceIn(Room(kCargoBay));
  intruder->SetPost(kPostEscaped);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertYellow);
  // The intruder must be gone before the prisoner's cases, or he would hold the state at yellow
  // and hide their result.
  intruder->Vacate();
  CrewMember* prisoner = ship->roster[kFirstPrisoner];
  prisoner->CrewMember::Activate(kFirstPrisoner);
  prisoner->PlaceIn(Room(kCompartmentPlanet));
  prisoner->SetPost(kPostEscaped);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertGreen);
  prisoner->Vacate();
  prisoner->CrewMember::Activate(kFirstPrisoner);
  prisoner->PlaceIn(Room(kCompartmentDetentionHold));
  prisoner->SetPost(kPostDetained);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertGreen);  // held, not escaped
  // Same person, same room: the change of post alone turns green into yellow.
  prisoner->SetPost(kPostEscaped);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertYellow);
}

TEST_F(Power, EvacuationStaysUntilItIsEnded) {
  // Red before: the evacuation keeps it for its end.
  SetCondition(42, 40);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertRed);
  SetCondition(14, 0);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertEvacuate);
  SetCondition(14, 100);
  SetCondition(42, 100);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertEvacuate);
  // Ending the evacuation brings back the saved red although both systems are at 100 again; the
  // next update is what works out green from the conditions.
  ship->EndEvacuation();
  EXPECT_EQ(ship->alert_state, kAlertRed);
  ship->UpdateAlertState();
  EXPECT_EQ(ship->alert_state, kAlertGreen);

  // A commanded evacuation keeps the state too; the automatic one leaves it alone.
  ship->StartEvacuation();
  // This would start an evacuation by itself, but one is already on, so the green saved by the
  // command must survive the update.
  SetCondition(14, 0);
  ship->UpdateAlertState();
  ship->EndEvacuation();
  EXPECT_EQ(ship->alert_state, kAlertGreen);

  // A saved state that was never set, or is no alert state, ends as GREEN.
  for (uint16_t saved : {0, 4, 7}) {
    // Set directly and not through StartEvacuation, which would save the current state over the
    // value under test.
    ship->alert_state = kAlertEvacuate;
    ship->saved_alert_state = saved;
    ship->EndEvacuation();
    EXPECT_EQ(ship->alert_state, kAlertGreen) << saved;
  }
}

// ---- Cloning ----

class Cloning : public ShipWorld {
 protected:
  Officer* Medical() { return dynamic_cast<Officer*>(ship->roster[6]); }
  // One UpdateCloning call stands for one minute of the facility's work.
  void Minutes(int n) {
    for (int i = 0; i < n; ++i) ship->UpdateCloning();
  }
};

TEST_F(Cloning, ADeadMedicalOfficerIsClonedWhenThereIsPower) {
  // Emptied so that the message counts below cover this test's reports alone.
  ship->command_list->Clear();
  Medical()->Die();
  // The new ship's power is all given: the clone starts suspended.
  ship->UpdateCloning();
  EXPECT_EQ(Medical()->Flags(), kCrewDead | kCrewCloningSuspended);
  EXPECT_EQ(Medical()->Post(), kPostPatient);
  EXPECT_EQ(ship->power[kConsumerCloning], 0);
  Minutes(10);
  EXPECT_EQ(Medical()->Life(), 0);

  // Ten units for the facility: it resumes and grows the clone in 60 minutes.
  ship->AdjustPower(kConsumerCloning, 10);
  EXPECT_EQ(ship->power[kConsumerCloning], 10);
  Minutes(59);
  EXPECT_EQ(Medical()->Flags(), kCrewDead | kCrewCloning);
  EXPECT_EQ(Medical()->Life(), 90);
  ship->UpdateCloning();
  EXPECT_EQ(Medical()->Flags(), kCrewActive);
  EXPECT_EQ(Medical()->CompartmentId(), kCompartmentMedibay);
  EXPECT_EQ(Medical()->Post(), kPostPatient);
  EXPECT_EQ(Posts(), 0);  // the medical officer, the only one to report, is a patient
}

TEST_F(Cloning, SparePowerStartsAtOnceAndTooLittleSuspends) {
  ship->command_list->Clear();
  ship->reactor_rating = 120;  // 20 spare
  Medical()->Die();
  ship->UpdateCloning();
  EXPECT_EQ(Medical()->Flags(), kCrewDead | kCrewCloning);
  EXPECT_EQ(ship->power[kConsumerCloning], 10);

  // A pilot's clone grows while the medical officer, back at his post, reports.
  auto* pilot = dynamic_cast<Officer*>(ship->roster[9]);
  pilot->Die();
  pilot->HandleEvent(kCrewEventCloneStart);
  // One unit below the facility's minimum. The ship still has 220 - 209 = 11 to spare, yet the
  // clone is suspended: what counts for a clone already started is the facility's own allocation.
  ship->power[kConsumerCloning] = 9;
  ship->UpdateCloning();
  EXPECT_EQ(pilot->Flags(), kCrewDead | kCrewCloningSuspended);
  EXPECT_EQ(Posts(), 0);  // the medical officer is not at his post

  // Brings the medical officer back without waiting for his clone. He must also be on station,
  // since the reports 428 and 429 expected below come from him.
  Medical()->Restore();
  Medical()->SetPost(kPostOnStation);
  ship->power[kConsumerCloning] = 10;
  Minutes(59);
  EXPECT_EQ(pilot->Flags(), kCrewDead | kCrewCloning);
  ship->power[kConsumerCloning] = 5;
  ship->UpdateCloning();
  EXPECT_EQ(Posted(429, 6), 1);
  // The clone had grown for 59 minutes before the suspension, and this single minute completes it:
  // a suspension keeps the progress and does not count as growth.
  ship->power[kConsumerCloning] = 10;
  ship->UpdateCloning();
  EXPECT_EQ(pilot->Flags(), kCrewActive);
  EXPECT_EQ(pilot->CompartmentId(), kCompartmentMedibay);
  EXPECT_EQ(Posted(428, 6), 1);
}

TEST_F(Cloning, NoCloningWithoutTheComputerOrTheFacility) {
  for (int system : {kSystemMainComputer, kSystemCloning}) {
    // Leaves 20 units spare, so a lack of power cannot be the reason that no clone is started.
    ship->reactor_rating = 120;
    Medical()->Restore();
    SetCondition(system, 14);
    Medical()->Die();
    ship->UpdateCloning();
    // The dead flag alone: the clone is not even suspended, unlike when just the power is missing.
    EXPECT_EQ(Medical()->Flags(), kCrewDead) << system;
    SetCondition(system, 100);
  }
  // A clone growing stops when the main computer goes and the medical officer is away.
  ship->UpdateCloning();
  EXPECT_EQ(Medical()->Flags(), kCrewDead | kCrewCloning);
  SetCondition(kSystemMainComputer, 10);
  ship->UpdateCloning();
  EXPECT_EQ(Medical()->Flags(), kCrewDead | kCrewCloningSuspended);
}

}  // namespace
