// The officers' duty checks over game minutes and the shift plans of the medics, the system
// engineers and the marines.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engineering_fixture.h"
#include "ship/reports.h"

namespace {

class Duty : public ShipWorld {
 protected:
  void SetUp() override {
    ShipWorld::SetUp();
    ship->command_list->Clear();
    // A new career carries the hyperspace device, which the research engineer reports once;
    // these tests count the duty reports alone.
    ship->item_counts[331] = 0;
  }

  template <class P>
  P* Replace(int16_t slot, int16_t room, int16_t post, int fatigue = 0, int life = 100) {
    return ReplacePerson<P>(slot, room, post, fatigue, life);
  }

  void VacateGroup(int first, int size) {
    for (int slot = first; slot < first + size; ++slot) ship->roster[slot]->Vacate();
  }
  int16_t Post(int slot) const { return ship->roster[slot]->Post(); }
  int CountPost(int first, int size, int16_t post) const {
    int n = 0;
    for (int slot = first; slot < first + size; ++slot) n += Post(slot) == post;
    return n;
  }
};

// ---- The report pairs ----

TEST_F(Duty, GoingOffDutyAndComingBackAreEachReportedOnce) {
  CrewMember* officer = ship->roster[kFlightOfficer];
  // A new ship counts the on-station reports as given.
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posts(), 0);

  officer->SetPost(kPostOffDuty);
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(164, kFlightOfficer), 1);
  EXPECT_EQ(ship->IsChecked(165), 1);
  ship->OfficerDutyChecks();  // the minute after, the on-station entry goes
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(164, kFlightOfficer), 1);
  EXPECT_EQ(ship->IsChecked(165), 0);

  officer->SetPost(kPostOnStation);  // still on the bridge
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(165, kFlightOfficer), 1);
  EXPECT_EQ(ship->IsChecked(164), 1);
  ship->OfficerDutyChecks();  // a minute later the unavailable entry clears
  EXPECT_EQ(ship->IsChecked(164), 0);
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(165, kFlightOfficer), 1);
  EXPECT_EQ(Posts(), 2);
}

TEST_F(Duty, AnOfficerOnTheWayToTheStationReportsNothing) {
  CrewMember* officer = ship->roster[kChiefEngineer];
  officer->SetPost(kPostOffDuty);
  ship->OfficerDutyChecks();
  ship->OfficerDutyChecks();
  ASSERT_EQ(Posts(), 1);

  officer->SetPost(kPostOnStation);
  ship->PlacePerson(kChiefEngineer, kCompartmentOfficersQuarters);
  for (int minute = 0; minute < 3; ++minute) ship->OfficerDutyChecks();
  EXPECT_EQ(Posts(), 1);
  EXPECT_EQ(ship->IsChecked(540), 1);
  EXPECT_EQ(ship->IsChecked(541), 0);

  ship->PlacePerson(kChiefEngineer, kCompartmentEngineering);
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(541, kChiefEngineer), 1);

  // A dead officer is not on duty at all.
  ship->KillPerson(kChiefEngineer);
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(540, kChiefEngineer), 1);
}

// ---- Reports on each officer's area ----

TEST_F(Duty, StoresRunningLowAreReportedByTheirThresholds) {
  Replace<Open<MedicalOfficer>>(kMedicalOfficer, kCompartmentMedibay, kPostOnStation)->level = 25;
  struct Family {
    uint16_t item;
    std::vector<int16_t> rows;
  };
  const Family families[] = {
      {6, {392, 391}},        {26, {418, 417, 416}},  {25, {421, 420, 419}}, {38, {424, 423, 422}},
      {71, {529, 526, 523}},  {67, {530, 527, 524}},  {58, {531, 528, 525}},
  };
  struct Row {
    uint16_t item;
    uint16_t count;
    std::vector<int16_t> checked;  // the item's reports left standing
  };
  // Each row is one minute, in this order: a report clears as the stock recovers. Running
  // out adds its report to those standing.
  const Row rows[] = {
      {6, 0, {392}},   {6, 9, {391}},   {6, 10, {}},     {6, 0, {392}},
      {26, 0, {418}},  {26, 24, {417}}, {26, 25, {416}}, {26, 99, {416}}, {26, 100, {}},
      {26, 1, {417}},  {25, 0, {421}},  {25, 2, {420}},  {25, 3, {419}},  {25, 5, {419}},
      {25, 6, {}},     {38, 1, {423}},  {38, 6, {}},     {38, 0, {424}},  {71, 0, {529}},
      {71, 24, {526}}, {71, 25, {523}}, {71, 49, {523}}, {71, 50, {}},    {67, 10, {527}},
      {67, 50, {}},    {58, 30, {525}}, {58, 0, {531, 525}},
  };
  for (const Row& r : rows) {
    ship->item_counts[r.item] = r.count;
    ship->OfficerDutyChecks();
    for (const Family& f : families) {
      if (f.item != r.item) continue;
      for (int16_t m : f.rows) {
        const bool standing = std::find(r.checked.begin(), r.checked.end(), m) != r.checked.end();
        EXPECT_EQ(ship->IsChecked(m), standing) << "item " << r.item << " at " << r.count << ", row " << m;
      }
    }
  }
  EXPECT_EQ(Posted(392, kCombatOfficer), 2);
  EXPECT_EQ(Posted(417, kMedicalOfficer), 2);

  // A medical officer of level 24 does not watch the stores yet.
  ship->check_list->Clear();
  Replace<Open<MedicalOfficer>>(kMedicalOfficer, kCompartmentMedibay, kPostOnStation)->level = 24;
  ship->item_counts[26] = 0;
  ship->OfficerDutyChecks();
  EXPECT_EQ(ship->IsChecked(418), 0);
}

TEST_F(Duty, DecksDevicesAndCommlinks) {
  Replace<Open<MedicalOfficer>>(kMedicalOfficer, kCompartmentMedibay, kPostOnStation)->level = 65;
  ship->IrradiateDeck(2);
  ship->item_counts[331] = 1;
  ship->item_counts[340] = 1;
  ship->interceptors[1].state = kCraftDeployed;
  ship->interceptors[1].systems[4].SetCondition(10);
  ship->shuttles[2].state = kCraftDeployed;
  ship->shuttles[2].systems[2].SetCondition(14);
  ship->atvs[0].state = kCraftDeployed;
  ship->atvs[0].systems[3].SetCondition(0);
  ship->atvs[3].systems[3].SetCondition(0);  // aboard: nobody is out there to lose
  ship->OfficerDutyChecks();
  ship->OfficerDutyChecks();
  EXPECT_EQ(Posted(408, kMedicalOfficer), 1);
  EXPECT_EQ(Posted(556, kResearchEngineer), 1);
  EXPECT_EQ(Posted(564, kResearchEngineer), 1);
  for (int m : {198, 203, 205}) EXPECT_EQ(Posted(m, kCommsOfficer), 1) << m;
  EXPECT_EQ(Posted(208, kCommsOfficer), 0);

  ship->DecontaminateDeck(2);
  ship->item_counts[331] = 0;
  ship->interceptors[1].state = kCraftReady;
  ship->OfficerDutyChecks();
  EXPECT_EQ(ship->IsChecked(408), 0);
  EXPECT_EQ(ship->IsChecked(198), 0);
  EXPECT_EQ(ship->IsChecked(203), 1);
  EXPECT_EQ(ship->IsChecked(556), 1);  // the devices' reports never clear

  // From level 64 down the decks are not watched.
  Replace<Open<MedicalOfficer>>(kMedicalOfficer, kCompartmentMedibay, kPostOnStation)->level = 64;
  ship->IrradiateDeck(0);
  ship->OfficerDutyChecks();
  EXPECT_EQ(ship->IsChecked(406), 0);
}

TEST_F(Duty, TheCombatOfficerHurriesMarinesPreparingForCombat) {
  using Troop = OpenMarine<MarineTroop1>;
  auto* preparing = Replace<Troop>(kFirstMarine, kCompartmentTroopDeploymentBay, kPostPreparing);
  auto* waiting = Replace<Troop>(kFirstMarine + 1, kCompartmentTroopDeploymentBay, kPostPreparing);
  preparing->countdown = 10;
  waiting->countdown = -1;  // not started
  ship->OfficerDutyChecks();
  EXPECT_EQ(preparing->Countdown(), 6);
  EXPECT_EQ(waiting->Countdown(), -1);
}

// ---- Shift plans ----

TEST_F(Duty, RestedMedicsRelieveTiredSearchers) {
  VacateGroup(kFirstMedic, kTradeGroupSize);
  for (int i = 0; i < 5; ++i)
    Replace<Open<Medic>>(kFirstMedic + i, kCompartmentMedibay, kPostSearching, 40);
  for (int i = 5; i < 7; ++i)
    Replace<Open<Medic>>(kFirstMedic + i, kCompartmentPersonnelQuarters1, kPostOffDuty, 15, 85);
  ship->RotateMedics();
  // Two searchers were relieved and three went off duty without a relief.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Post(kFirstMedic + i), kPostOffDuty) << i;
  for (int i = 5; i < 7; ++i) EXPECT_EQ(Post(kFirstMedic + i), kPostSearching) << i;

  // Relieved one for one, a team of more than five keeps searching.
  VacateGroup(kFirstMedic, kTradeGroupSize);
  for (int i = 0; i < 6; ++i) {
    Replace<Open<Medic>>(kFirstMedic + i, kCompartmentMedibay, kPostSearching, 40);
    Replace<Open<Medic>>(kFirstMedic + 6 + i, kCompartmentPersonnelQuarters1, kPostOffDuty);
  }
  ship->RotateMedics();
  EXPECT_EQ(CountPost(kFirstMedic, 6, kPostOffDuty), 6);
  EXPECT_EQ(CountPost(kFirstMedic + 6, 6, kPostSearching), 6);
}

TEST_F(Duty, ShiftClassesFollowPostAndFitness) {
  // A lone searching medic without relief: only a tired one goes off duty.
  struct Row {
    int fatigue, life;
    bool tired;
  } rows[] = {{25, 75, false}, {26, 100, true}, {0, 74, true}};
  for (const Row& row : rows) {
    VacateGroup(kFirstMedic, kTradeGroupSize);
    Replace<Open<Medic>>(kFirstMedic, kCompartmentMedibay, kPostSearching, row.fatigue, row.life);
    ship->RotateMedics();
    EXPECT_EQ(Post(kFirstMedic), row.tired ? kPostOffDuty : kPostSearching) << row.fatigue << " " << row.life;
  }

  // With nobody fit on station, rested medics make up the search team.
  VacateGroup(kFirstMedic, kTradeGroupSize);
  for (int i = 0; i < 6; ++i)
    Replace<Open<Medic>>(static_cast<int16_t>(kFirstMedic + i), kCompartmentPersonnelQuarters1, kPostOffDuty);
  ship->RotateMedics();
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostSearching), 5);
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostOnStation), 1);

  // A marine preparing for combat is on duty, so a tired one goes off duty.
  VacateGroup(kFirstMarine, kMarines);
  Replace<OpenMarine<MarineTroop1>>(kFirstMarine, kCompartmentTroopDeploymentBay, kPostPreparing, 30);
  ship->RotateMarines();
  EXPECT_EQ(Post(kFirstMarine), kPostOffDuty);

  // An engineer repairing a carried craft takes no part: nobody relieves him.
  const int16_t e = kFirstSystemEngineer;
  VacateGroup(e, kTradeGroupSize);
  Replace<Open<SystemEngineer>>(e, kCompartmentShuttleLaunchBay, kFirstShuttleSystemId, 30);
  Replace<Open<SystemEngineer>>(e + 1, kCompartmentPersonnelQuarters2, kPostOffDuty);
  ship->RotateSystemEngineers();
  EXPECT_EQ(Post(e), kFirstShuttleSystemId);
  EXPECT_EQ(Post(e + 1), kPostOnStation);
}

TEST_F(Duty, MedicsOfANewShipSendFiveSearching) {
  ship->RotateMedics();
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostSearching), 5);
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostOnStation), 5);
  // Tired medics on station go off duty, and rested ones fill up to ten fit on duty.
  for (int i = 0; i < 4; ++i)
    Replace<Open<Medic>>(static_cast<int16_t>(kFirstMedic + 10 + i), kCompartmentPersonnelQuarters1,
                         kPostOffDuty, 50);  // resting, not rested
  for (int slot = kFirstMedic; slot < kFirstMedic + 10; ++slot) {
    if (Post(slot) != kPostOnStation) continue;
    Replace<Open<Medic>>(static_cast<int16_t>(slot), kCompartmentMedibay, kPostOnStation, 26);
  }
  ship->RotateMedics();
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostSearching), 5);
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostOnStation), 5);
  EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostOffDuty), 10);
}

TEST_F(Duty, EngineersTakeOverTiredWorkersPosts) {
  VacateGroup(kFirstSystemEngineer, kTradeGroupSize);
  const int16_t e = kFirstSystemEngineer;
  Replace<Open<SystemEngineer>>(e, kCompartmentHull, 5, 26);  // tired at a repair
  Replace<Open<SystemEngineer>>(e + 1, kCompartmentEngineering, kPostOnStation);
  Replace<Open<SystemEngineer>>(e + 2, kCompartmentPersonnelQuarters2, kPostOffDuty);
  Replace<Open<SystemEngineer>>(e + 3, kCompartmentHull, kPostFirstDeck + 2, 0, 74);  // tired
  Replace<Open<SystemEngineer>>(e + 4, kCompartmentEngineering, kPostOnStation, 30);
  ship->RotateSystemEngineers();
  // Both tired workers are relieved, by the fit engineer on station and the rested one.
  EXPECT_EQ(Post(e), kPostOffDuty);
  EXPECT_EQ(Post(e + 3), kPostOffDuty);
  std::vector<int16_t> taken{Post(e + 1), Post(e + 2)};
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<int16_t>{5, kPostFirstDeck + 2}));
  EXPECT_EQ(Post(e + 4), kPostOffDuty);  // tired on station

  // Without anyone to relieve them, tired workers keep working.
  Replace<Open<SystemEngineer>>(e + 1, kCompartmentHull, 7, 90);
  Replace<Open<SystemEngineer>>(e + 2, kCompartmentHull, 8, 90);
  ship->RotateSystemEngineers();
  EXPECT_EQ(Post(e + 1), 7);
  EXPECT_EQ(Post(e + 2), 8);

  // A rested engineer relieves one of them.
  Replace<Open<SystemEngineer>>(e + 5, kCompartmentPersonnelQuarters2, kPostOffDuty);
  ship->RotateSystemEngineers();
  EXPECT_TRUE(Post(e + 5) == 7 || Post(e + 5) == 8) << Post(e + 5);
  EXPECT_EQ((Post(e + 1) == kPostOffDuty) + (Post(e + 2) == kPostOffDuty), 1);

  // Rested engineers come on station while fewer than ten are on duty or at work.
  VacateGroup(kFirstSystemEngineer, kTradeGroupSize);
  for (int i = 0; i < 12; ++i)
    Replace<Open<SystemEngineer>>(static_cast<int16_t>(e + i), kCompartmentPersonnelQuarters2, kPostOffDuty);
  Replace<Open<SystemEngineer>>(e + 12, kCompartmentHull, 9, 50);  // relieved first
  ship->RotateSystemEngineers();
  EXPECT_EQ(Post(e + 12), kPostOffDuty);
  EXPECT_EQ(CountPost(e, kTradeGroupSize, 9), 1);
  EXPECT_EQ(CountPost(e, kTradeGroupSize, kPostOnStation), 9);
  EXPECT_EQ(CountPost(e, kTradeGroupSize, kPostOffDuty), 10);  // 7 of them vacant
}

TEST_F(Duty, MarinesSearchOnlyWhileHostilesAreAboard) {
  const int m = kFirstMarine;
  ship->RotateMarines();
  EXPECT_EQ(CountPost(m, kMarines, kPostSearching), 0);
  EXPECT_EQ(Posts(), 0);

  const int16_t intruder = ship->AddIntruder(kCompartmentCargoBay1);
  ASSERT_NE(intruder, kNoPerson);
  ship->RotateMarines();
  ship->RotateMarines();
  EXPECT_EQ(CountPost(m, kMarines, kPostSearching), 5);
  EXPECT_EQ(CountPost(m, kMarines, kPostOnStation), 10);  // rested ones made up the ten
  EXPECT_EQ(Posted(394, kCombatOfficer), 1);
  EXPECT_EQ(Posted(395, kCombatOfficer), 1);
  EXPECT_EQ(Posted(393, kCombatOfficer) + Posted(396, kCombatOfficer), 0);

  // Gone again: the searchers carry on, the intruder report clears.
  ship->ReleaseIntruder(intruder);
  ship->RotateMarines();
  EXPECT_EQ(CountPost(m, kMarines, kPostSearching), 5);
  EXPECT_EQ(ship->IsChecked(394), 0);
  EXPECT_EQ(ship->IsChecked(395), 1);

  // Hostiles aboard and no fit marine to send.
  ship->check_list->Clear();
  for (int i = 0; i < kMarines; ++i)
    Replace<OpenMarine<MarineTroop1>>(static_cast<int16_t>(m + i), kCompartmentOperations,
                                      kPostOnStation, 50);
  ship->AddIntruder(kCompartmentCargoBay1);
  ship->RotateMarines();
  EXPECT_EQ(CountPost(m, kMarines, kPostOffDuty), kMarines);
  EXPECT_EQ(ship->IsChecked(396), 1);
  EXPECT_EQ(ship->IsChecked(395), 0);

  // Rested again: the search goes out, and the report that nobody could clears.
  for (int i = 0; i < 5; ++i)
    Replace<OpenMarine<MarineTroop1>>(static_cast<int16_t>(m + i), kCompartmentTroopQuarters1, kPostOffDuty);
  ship->RotateMarines();
  EXPECT_EQ(CountPost(m, kMarines, kPostSearching), 5);
  EXPECT_EQ(ship->IsChecked(396), 0);
  EXPECT_EQ(ship->IsChecked(395), 1);
}

TEST_F(Duty, EveryPlanEndsWhateverTheGroupsState) {
  for (bool fit_on_duty : {false, true}) {
    SCOPED_TRACE(fit_on_duty);
    // On station, at work and off duty in turn; all tired, or only those off duty, so that
    // nobody is rested.
    auto post_of = [](int slot, int16_t work) {
      const int16_t posts[] = {kPostOnStation, work, kPostOffDuty};
      return posts[slot % 3];
    };
    auto fatigue_of = [&](int16_t post) { return fit_on_duty && post != kPostOffDuty ? 0 : 40; };
    for (int16_t slot = kFirstMedic; slot < kFirstMedic + kTradeGroupSize; ++slot) {
      const int16_t post = post_of(slot, kPostSearching);
      Replace<Open<Medic>>(slot, kCompartmentMedibay, post, fatigue_of(post));
    }
    for (int16_t slot = kFirstSystemEngineer; slot < kFirstSystemEngineer + kTradeGroupSize; ++slot) {
      const int16_t post = post_of(slot, kSystemMainComputer);
      Replace<Open<SystemEngineer>>(slot, kCompartmentEngineering, post, fatigue_of(post));
    }
    for (int16_t slot = kFirstMarine; slot < kFirstMarine + kMarines; ++slot) {
      const int16_t post = post_of(slot, kPostSearching);
      Replace<OpenMarine<MarineTroop1>>(slot, kCompartmentOperations, post, fatigue_of(post));
    }
    ship->AddIntruder(kCompartmentCargoBay1);
    ship->RotateMedics();
    ship->RotateSystemEngineers();
    ship->RotateMarines();
    if (fit_on_duty) continue;
    // Nobody tired stays on station, and only the engineers keep working tired.
    EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostOnStation), 0);
    EXPECT_EQ(CountPost(kFirstMedic, kTradeGroupSize, kPostSearching), 0);
    EXPECT_EQ(CountPost(kFirstSystemEngineer, kTradeGroupSize, kPostOnStation), 0);
    EXPECT_EQ(CountPost(kFirstSystemEngineer, kTradeGroupSize, kSystemMainComputer), 6);
    EXPECT_EQ(CountPost(kFirstMarine, kMarines, kPostOffDuty), kMarines);
  }
}

}  // namespace
