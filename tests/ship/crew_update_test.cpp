// The persons' game minute on a new ship's compartments: healing and tiring, meals,
// treatment, the trades' work, marines' preparation and fights, escapes and cloning. Every
// scenario starts from a fixed seed, so it gives the same result on every run.
#include <gtest/gtest.h>

#include "crew_fixture.h"

namespace {

using CrewMinute = CrewWorld;

// The same patient minute is run with life to regain and without. At life 99 five of the recovery
// points buy the missing point, while at life 100 they must stay unspent. Fatigue drops from 40 to
// 39 in both rows, so resting does not depend on healing.
TEST_F(CrewMinute, APatientAtFullLifeOnlyRests) {
  struct Row {
    int life;
    int want_life;
    bool recovery_used;  // five points of recovery for one of life
  };
  for (const Row& row : {Row{100, 100, false}, Row{99, 100, true}}) {
    // The seed is set again for each row, and Vacate at the end takes the patient out of the
    // medibay, so both rows meet the same draws in the same surroundings.
    auto* p = Add<Open<SystemEngineer>>(kCompartmentMedibay, kPostPatient);
    p->life = static_cast<int8_t>(row.life);
    p->fatigue = 40;
    p->recovery = 5;   // with at most 2 more, too little for the ten of the daily gain
    p->weariness = 5;
    crt_srand(11);
    p->Update();
    EXPECT_EQ(p->Life(), row.want_life);
    // A minute adds at most 2 points to the 5 set above. Unspent recovery therefore ends between 5
    // and 7, and spent recovery between 0 and 2, so comparing with 5 tells the two apart for any
    // draw.
    EXPECT_EQ(p->Recovery() < 5, row.recovery_used) << p->Recovery();
    EXPECT_EQ(p->FatigueFactor(), 39);  // weariness rests the patient either way
    EXPECT_EQ(p->Post(), kPostPatient);
    p->Vacate();
  }
}

// Fatigue 101 must come back as 100 and take one point of life, 80 to 79. Recovery has to fall
// from 10 to below 3 in the same minute, so its points are spent even though life ends lower.
// Three seeds show that the result does not hang on one draw.
TEST_F(CrewMinute, FatigueIsCappedAndCostsLife) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    auto* p = Make<Open<FlightEngineer>>();
    p->Activate(40);  // nowhere aboard
    p->life = 80;
    p->fatigue = 101;
    p->recovery = 10;
    crt_srand(seed);
    p->Update();
    EXPECT_EQ(p->FatigueFactor(), 100);
    EXPECT_EQ(p->Life(), 79);
    EXPECT_LT(p->Recovery(), 3);
  }
}

TEST_F(CrewMinute, TheCommanderNeverTiresOrHungers) {
  auto* c = Add<Open<Commander>>(kCompartmentBridge, kPostOnStation, 0);
  crt_srand(5);
  // Both values are raised again before each Update, so every one of the thirty minutes has to
  // clear them by itself. One minute that left them standing would fail the test.
  for (int minute = 0; minute < 30; ++minute) {
    c->fatigue = 60;
    c->hunger = 700;
    c->Update();
    EXPECT_EQ(c->FatigueFactor(), 0);
    EXPECT_EQ(c->Hunger(), 0);
  }
}

// Each row after the first breaks one condition: a single missing point of life, a single point of
// fatigue, or a pending transfer. Any one of them keeps the officer off duty in the quarters, so
// fitness here means exactly 100 and 0.
TEST_F(CrewMinute, AnOffDutyOfficerReturnsOnlyWhenFullyFit) {
  struct Row {
    int life, fatigue;
    int16_t flags;
    bool to_station;
  };
  const Row rows[] = {
      {100, 0, kCrewActive, true},
      {99, 0, kCrewActive, false},
      {100, 1, kCrewActive, false},
      {100, 0, kCrewActive | kCrewTransferPending, false},
  };
  for (const Row& row : rows) {
    auto* o = Add<Open<ChiefEngineer>>(kCompartmentOfficersQuarters, kPostOffDuty, 1);
    o->life = static_cast<int8_t>(row.life);
    o->fatigue = static_cast<int8_t>(row.fatigue);
    // The field is written directly and whole, so kCrewActive has to be part of every row's value.
    o->flags = row.flags;
    crt_srand(3);
    o->Update();
    EXPECT_EQ(o->Post(), row.to_station ? kPostOnStation : kPostOffDuty) << row.life;
    EXPECT_EQ(o->StationId(), row.to_station ? kCompartmentEngineering
                                             : kCompartmentOfficersQuarters);
    o->Vacate();
  }
}

// Hunger changes only the station, not the post: the engineer stays off duty while going to eat.
// Update picks the galley, and the calls of StepTowardStation do the walking.
TEST_F(CrewMinute, AHungryPersonWalksToTheGalleyAndEats) {
  auto* p = Add<Open<SystemEngineer>>(kCompartmentPersonnelQuarters2, kPostOffDuty);
  p->hunger = 480;
  crt_srand(21);
  p->Update();
  EXPECT_EQ(p->Post(), kPostOffDuty);
  ASSERT_EQ(p->StationId(), kCompartmentGalley);

  for (int step = 0; step < 3; ++step) p->StepTowardStation();
  ASSERT_EQ(p->CompartmentId(), kCompartmentGalley);
  const uint16_t provisions = Stock(kProvisionsItem);
  int minutes = 0;
  // The minute of the meal depends on the draws, so the loop waits for hunger to fall below
  // kCrewHungry and gives up after 60 minutes. It stops at the first meal, which is why exactly
  // one unit of provisions may be gone.
  while (p->Hunger() >= kCrewHungry && minutes < 60) {
    p->Update();
    ++minutes;
  }
  EXPECT_LT(p->Hunger(), kCrewHungry) << "no meal in an hour";
  EXPECT_EQ(Stock(kProvisionsItem), provisions - 1);
  EXPECT_EQ(p->CompartmentId(), kCompartmentGalley);
}

// Radiation moves the engineer to the patient post, with the old post kept in PreviousPost. That
// value is what leads back to Engineering after the cure, so the trip must not overwrite it.
TEST_F(CrewMinute, ARadiatedPersonIsSentToTheMedibay) {
  auto* p = Add<Open<SystemEngineer>>(kCompartmentEngineering, kPostOnStation);
  p->SetFlags(kCrewRadiated);
  ASSERT_EQ(p->Flags() & kCrewRadiated, kCrewRadiated);
  crt_srand(8);
  p->Update();
  EXPECT_EQ(p->Post(), kPostPatient);
  EXPECT_EQ(p->StationId(), kCompartmentMedibay);
  EXPECT_EQ(p->PreviousPost(), kPostOnStation);
  // On the way it is not sent again.
  p->StepTowardStation();
  p->Update();
  EXPECT_EQ(p->PreviousPost(), kPostOnStation);

  // Cured there in time, and back to the post once fit.
  for (int step = 0; step < 8; ++step) p->StepTowardStation();
  ASSERT_EQ(p->CompartmentId(), kCompartmentMedibay);
  // The loop ends as soon as the patient post is left. The flag and post checks below then tell a
  // real cure from a mere timeout at 120 minutes.
  for (int minute = 0; minute < 120 && p->Post() == kPostPatient; ++minute) p->Update();
  EXPECT_EQ(p->Flags() & kCrewRadiated, 0);
  EXPECT_EQ(p->Post(), kPostOnStation);
  EXPECT_EQ(p->StationId(), kCompartmentEngineering);
}

TEST_F(CrewMinute, ExperienceAndDeathWhateverTheDraws) {
  struct Row {
    int16_t post;
    int level, experience, life;
    // A want_experience_below of 120 doubles as a marker that experience must not change at all;
    // any other value is a true upper limit. The death row never reaches either check.
    int want_level;  // the experience then lies below want_experience_below
    int want_experience_below;
    bool dies;
    const char* why;
  } rows[] = {
      {kPostOnStation, 50, 120, 100, 51, 3, false, "120 points make a level"},
      {kPostPatient, 50, 119, 100, 50, 120, false, "patients learn nothing"},
      {kPostOffDuty, 50, 119, 100, 50, 120, false, "nor do people off duty"},
      {kPostOnStation, 100, 119, 100, 100, 120, false, "level 100 is the top"},
      {kPostOnStation, 50, 0, 0, 0, 0, true, "life 0 is death"},
  };
  for (const Row& row : rows) {
    // Six seeds per row stand in for the random gain. On duty, 120 points turn into level 51 and
    // leave fewer than 3 over, whatever was drawn in that minute.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << row.why << ", seed " << seed);
      auto* p = Make<Open<FlightEngineer>>();
      p->Activate(40);  // nowhere aboard
      p->post = row.post;
      p->level = static_cast<uint8_t>(row.level);
      p->experience = static_cast<int16_t>(row.experience);
      p->life = static_cast<int8_t>(row.life);
      crt_srand(seed);
      p->Update();
      EXPECT_EQ(p->IsDead(), row.dies);
      if (row.dies) continue;
      EXPECT_EQ(p->Level(), row.want_level);
      // With 119 points at the start, a single point gained would show here, so the exact
      // comparison proves that the post or the top level blocks learning.
      if (row.want_experience_below == 120) {
        EXPECT_EQ(p->experience, row.experience);
      } else {
        EXPECT_LT(p->experience, row.want_experience_below);
      }
    }
  }
}

// One rule of the walk at a time, each with an outcome that no draw can change.
TEST_F(CrewMinute, WhereThePersonGoesNext) {
  // The rows come in pairs on either side of a limit: fatigue 85 stays and 86 leaves, 10 returns
  // to work and 11 rests on. When a limit changes, both rows of its pair have to move together.
  struct Row {
    const char* why;
    int16_t room;      // where the engineer is
    int16_t post;      // the post, taken with MoveTo from `previous` when there is one
    int16_t previous;  // kNoPost: none
    int life, fatigue, hunger;
    int16_t want_post, want_station, want_previous;
  } rows[] = {
      {"hungry but fit on duty: no walk to the galley", kCompartmentEngineering, kPostOnStation, kNoPost,
       100, 0, 500, kPostOnStation, kCompartmentEngineering, kNoPost},
      {"hungry and weak: off to the galley", kCompartmentEngineering, kPostOnStation, kNoPost, 40, 0, 500,
       kPostOffDuty, kCompartmentGalley, kPostOnStation},
      {"fatigue 85 keeps working", kCompartmentEngineering, kPostOnStation, kNoPost, 100, 85, 0,
       kPostOnStation, kCompartmentEngineering, kNoPost},
      {"fatigue 86 goes to quarters", kCompartmentEngineering, kPostOnStation, kNoPost, 100, 86, 0,
       kPostOffDuty, kCompartmentPersonnelQuarters2, kPostOnStation},
      {"rested at fatigue 10: back to the post", kCompartmentPersonnelQuarters2, kPostOffDuty,
       kPostOnStation, 100, 10, 0, kPostOnStation, kCompartmentEngineering, kNoPost},
      {"fatigue 11 rests on in quarters, the post kept", kCompartmentPersonnelQuarters2, kPostOffDuty,
       kPostOnStation, 100, 11, 0, kPostOffDuty, kCompartmentPersonnelQuarters2, kPostOnStation},
      {"not rested away from quarters: off duty for good", kCompartmentGalley, kPostOffDuty,
       kPostOnStation, 100, 20, 0, kPostOffDuty, kCompartmentPersonnelQuarters2, kNoPost},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // A person with a previous post is first added on that post and then moved with MoveTo, so
    // that PreviousPost is filled by the class itself and not by hand.
    auto* p = Add<Open<SystemEngineer>>(row.room, row.previous != kNoPost ? row.previous : row.post);
    if (row.previous != kNoPost) p->MoveTo(row.post, row.room);
    p->life = static_cast<int8_t>(row.life);
    p->fatigue = static_cast<int8_t>(row.fatigue);
    p->hunger = static_cast<uint16_t>(row.hunger);
    crt_srand(9);
    p->Update();
    EXPECT_EQ(p->Post(), row.want_post);
    // Only the station is checked, since the person has not walked yet. Where the post is left for
    // a while, want_previous says whether there is a way back to it.
    EXPECT_EQ(p->StationId(), row.want_station);
    EXPECT_EQ(p->PreviousPost(), row.want_previous);
    p->Vacate();
  }
}

// This is the post on which ADeckTeamCleansCompartmentAfterCompartment has an engineer clean
// irradiated compartments. SetFlags drops a request for kCrewRadiated alone there, but the same
// bit passes when it comes together with another flag.
TEST_F(CrewMinute, AnEngineerOnADeckPostIsNotRadiated) {
  auto* e = Add<Open<SystemEngineer>>(kCompartmentBridge, kPostFirstDeck + 1);
  e->SetFlags(kCrewRadiated);
  EXPECT_EQ(e->Flags() & kCrewRadiated, 0);
  e->SetFlags(kCrewRadiated | kCrewInfected);  // only the exact request is refused
  EXPECT_EQ(e->Flags() & kCrewRadiated, kCrewRadiated);
}

TEST_F(CrewMinute, NoAirDrivesPeopleOut) {
  // Engineering's life support fails; the off-duty engineer there leaves for the nearest
  // compartment with air.
  auto* p = Add<Open<SystemEngineer>>(kCompartmentEngineering, kPostOffDuty);
  // At condition 0 this system takes the whole compartment out of operation, which is what costs
  // life and drives people out. It stays at 0 for the second half of the test as well.
  ship->systems[5].SetCondition(0);
  ASSERT_FALSE(Room(kCompartmentEngineering)->IsOperational());
  crt_srand(2);
  p->Update();
  EXPECT_LT(p->Life(), 100);
  EXPECT_EQ(p->StationId(), 27);  // deck 3 mid corridor, on life support 14
  p->Vacate();

  // On duty, only the badly hurt leave.
  for (int life : {100, 20}) {
    auto* e = Add<Open<SystemEngineer>>(kCompartmentEngineering, kPostOnStation);
    e->life = static_cast<int8_t>(life);
    crt_srand(2);
    e->Update();
    EXPECT_EQ(e->StationId(), life < 25 ? 27 : kCompartmentEngineering) << life;
    EXPECT_EQ(e->Post(), life < 25 ? kPostOffDuty : kPostOnStation) << life;
    e->Vacate();
  }
}

// The marine is added on the preparing post with a countdown of -1. The first Update already
// leaves 14, so that minute counts too, and the fifteenth hands over the set.
TEST_F(CrewMinute, AMarinePreparesForFifteenMinutes) {
  auto* m = Add<OpenMarine<MarineTroop1>>(kCompartmentTroopDeploymentBay, kPostPreparing, 77);
  ASSERT_EQ(m->Countdown(), -1);
  const uint16_t sets = Stock(kCombatEquipmentItem);
  crt_srand(6);
  for (int minute = 1; minute <= 14; ++minute) {
    m->Update();
    EXPECT_EQ(m->Countdown(), 15 - minute);
    EXPECT_EQ(m->Flags() & kCrewReady, 0) << "minute " << minute;
  }
  // One Update does several things together: it takes a set from stock, fills armour and
  // ammunition, raises kCrewReady and moves the marine on to kPostReadyToDeploy with Operations as
  // station.
  m->Update();
  EXPECT_EQ(m->Flags() & kCrewReady, kCrewReady);
  EXPECT_EQ(Stock(kCombatEquipmentItem), sets - 1);
  EXPECT_EQ(m->Armour(), 100);
  EXPECT_EQ(m->Ammunition(), 10);
  EXPECT_EQ(m->Post(), kPostReadyToDeploy);
  EXPECT_EQ(m->StationId(), kCompartmentOperations);

  // Off duty again, the equipment goes back to the bay.
  m->SetPost(kPostOffDuty);
  m->StepTowardStation();
  ASSERT_NE(m->CompartmentId(), kCompartmentTroopDeploymentBay);
  // The marine still carries the set, so Update turns it back to the bay before it may go to
  // quarters. The step before this matters: inside the bay the set would be handed in at once, and
  // the way back would not be seen.
  m->Update();
  EXPECT_EQ(m->StationId(), kCompartmentTroopDeploymentBay);
  for (int step = 0; step < 3; ++step) m->StepTowardStation();
  ASSERT_EQ(m->CompartmentId(), kCompartmentTroopDeploymentBay);
  m->Update();
  EXPECT_EQ(m->Flags() & kCrewReady, 0);
  EXPECT_EQ(Stock(kCombatEquipmentItem), sets);
  EXPECT_EQ(m->StationId(), kCompartmentTroopQuarters1);
}

// A marine on station without equipment takes the preparing post by itself and keeps its old post
// in PreviousPost. Once equipped it returns there, unlike the marine of the test above, which goes
// on to kPostReadyToDeploy.
TEST_F(CrewMinute, AMarineOnAnOrdinaryPostFetchesEquipmentAndReturns) {
  auto* m = Add<OpenMarine<MarineTroop2>>(kCompartmentOperations, kPostOnStation, 97);
  crt_srand(12);
  m->Update();
  EXPECT_EQ(m->Post(), kPostPreparing);
  EXPECT_EQ(m->PreviousPost(), kPostOnStation);
  EXPECT_EQ(m->StationId(), kCompartmentTroopDeploymentBay);
  for (int step = 0; step < 8; ++step) m->StepTowardStation();
  ASSERT_EQ(m->CompartmentId(), kCompartmentTroopDeploymentBay);
  // The countdown was never started by a SetPost: the set comes at once.
  m->Update();
  EXPECT_EQ(m->Flags() & kCrewReady, kCrewReady);
  EXPECT_EQ(m->Post(), kPostOnStation);
  EXPECT_EQ(m->StationId(), kCompartmentOperations);

  // Hurrying takes four minutes off a running countdown.
  auto* h = Add<OpenMarine<MarineTroop2>>(kCompartmentTroopDeploymentBay, kPostPreparing, 98);
  h->countdown = 9;
  h->HandleEvent(kCrewEventHurry);
  EXPECT_EQ(h->HandleEvent(kCrewEventCountdown), 5);
  // Taking 4 from 3 would give -1, the value of a countdown that has not begun, so hurrying has to
  // stop at 0.
  h->countdown = 3;
  h->HandleEvent(kCrewEventHurry);
  EXPECT_EQ(h->Countdown(), 0);
}

// Adding the escaped intruder is enough to mark the cargo bay with kNodeHostilePresent. The marine
// must then hit only the intruder, while the intruder may hit the marine or the guest, hence the
// either-or check.
TEST_F(CrewMinute, MarinesFightHostilesAndHostilesFightBack) {
  auto* m = Add<OpenMarine<MarineTroop1>>(kCargoBay, kPostSearching, 77);
  auto* guest = Add<Open<Guest>>(kCargoBay, kPostOffDuty, 117);
  auto* intruder = Add<Open<Intruder>>(kCargoBay, kPostEscaped, 197);
  ASSERT_TRUE(Room(kCargoBay)->Status() & kNodeHostilePresent);
  crt_srand(14);
  m->Update();
  EXPECT_LT(intruder->Life(), 100);
  EXPECT_EQ(guest->Life(), 100);  // only the hostile one
  intruder->Update();
  EXPECT_TRUE(m->Life() < 100 || guest->Life() < 100);

  // Fought until one side is down; the dead leave the compartment.
  for (int round = 0; round < 100 && intruder->IsActive() && m->IsActive(); ++round) {
    m->Update();
    // The marine strikes first in each round and may have killed the intruder, so the intruder
    // acts only if still active.
    if (intruder->IsActive()) intruder->Update();
  }
  EXPECT_FALSE(intruder->IsActive() && m->IsActive());
  // Having no location and being dead must go together, which covers both ways the fight can end.
  EXPECT_EQ(intruder->IsDead(), intruder->Location() == nullptr);
}

TEST_F(CrewMinute, APrisonerEscapesAWeakHold) {
  struct Row {
    int condition;  // of the hold's system; -1 a hold without it
    bool escapes;
  };
  // A system at condition 0 and a hold with no system at all count the same: the prisoner gets out
  // and turns hostile. Level and seed are equal in all rows, so only the hold makes the
  // difference.
  for (const Row& row : {Row{0, true}, Row{-1, true}, Row{100, false}}) {
    auto* p = Add<Open<Prisoner>>(kCompartmentDetentionHold, kPostDetained, 157);
    ShipSystem& hold = ship->systems[19];
    if (row.condition < 0)
      Room(kCompartmentDetentionHold)->RemoveSystem(&hold);
    else
      hold.SetCondition(row.condition);
    p->level = 1;
    crt_srand(17);
    p->Update();
    EXPECT_EQ(p->Post(), row.escapes ? kPostEscaped : kPostDetained) << row.condition;
    EXPECT_EQ((p->Flags() & kCrewHostile) != 0, row.escapes);
    p->Vacate();
    // The system goes back into the hold so that the last row can set it to 100 and find it
    // working there.
    if (row.condition < 0) Room(kCompartmentDetentionHold)->AddSystem(&hold);
  }
}

TEST_F(CrewMinute, AnEscapedIntruderSabotagesOrWanders) {
  // Alone in the bridge, with no one to attack.
  CrewList& bridge = Room(kCompartmentBridge)->Occupants();
  while (bridge.Count() > 0) bridge.ItemAt(0)->Vacate();
  auto* intruder = Add<Open<Intruder>>(kCompartmentBridge, kPostEscaped, 197);
  int damaged_minutes = 0;
  crt_srand(23);
  // The intruder walks within its own Update, with no StepTowardStation here, so leaving the
  // bridge ends the loop. The 200 minutes are only a limit.
  for (int minute = 0; minute < 200 && intruder->CompartmentId() == kCompartmentBridge; ++minute) {
    int total_before = 0;
    for (int id = 0; id < 5; ++id) total_before += ship->systems[id].Condition();
    intruder->Update();
    int total_after = 0;
    for (int id = 0; id < 5; ++id) total_after += ship->systems[id].Condition();
    // The comparison adds 1 for each minute in which the summed condition of systems 0 to 4 fell,
    // so this counts minutes with damage and not the amount.
    damaged_minutes += total_after < total_before;
  }
  EXPECT_GT(damaged_minutes, 0);
  // The bridge grew weaker than its corridor, so the intruder walked there.
  EXPECT_EQ(intruder->CompartmentId(), 2);
}

TEST_F(CrewMinute, AMedicTreatsTheInjuredAndSearches) {
  auto* medic = Add<Open<Medic>>(kCargoBay, kPostSearching, 57);
  auto* hurt = Add<Open<FlightEngineer>>(kCargoBay, kPostOnStation, 37);
  hurt->life = 50;
  crt_srand(30);
  medic->Update();
  // One minute of treatment has to bring life from 50 to between 55 and 64. The patient's own
  // Update is not called, so the whole gain comes from the medic.
  EXPECT_GT(hurt->Life(), 54);
  EXPECT_LT(hurt->Life(), 65);

  // With nobody hurt here, the search moves on to a casualty elsewhere.
  hurt->life = 100;
  auto* far = Add<Open<FlightEngineer>>(kCompartmentResearchLab, kPostOnStation, 38);
  far->life = 50;
  medic->Update();
  EXPECT_EQ(medic->StationId(), kCompartmentResearchLab);
}

// The post number 31 is also the index of the system to repair. Its condition rises from 40 to 100
// in three equal parts of (100 - 40) / 3 = 20, giving 60, 80 and 100. The Update that completes
// the repair also puts the engineer back on station.
TEST_F(CrewMinute, AnEngineerRepairsThenReturnsToStation) {
  ShipSystem& s = UnderRepair(ship->systems[31], 40, 100, 3);
  auto* e = Add<Open<SystemEngineer>>(kCompartmentEngineering, 31);
  ASSERT_TRUE(e->AtStation());
  crt_srand(31);
  e->Update();
  EXPECT_EQ(s.Condition(), 60);
  e->Update();
  EXPECT_EQ(s.Condition(), 80);
  EXPECT_EQ(e->Post(), 31);
  e->Update();
  EXPECT_EQ(s.Condition(), 100);
  EXPECT_EQ(e->Post(), kPostOnStation);
}

TEST_F(CrewMinute, ADeckTeamCleansCompartmentAfterCompartment) {
  for (int16_t id : {13, 14, 15}) Room(id)->SetFlags(kNodeIrradiated);
  auto* p = Add<Open<Medic>>(15, kPostOffDuty, 57);
  p->SetFlags(kCrewRadiated);
  auto* e = Add<Open<SystemEngineer>>(kCompartmentDeck2AftCorridor, kPostFirstDeck + 1);
  ASSERT_EQ(e->StationId(), kCompartmentDeck2AftCorridor);
  crt_srand(40);
  e->Update();
  EXPECT_EQ(e->StationId(), 14);
  // Each round walks first and then works, because a compartment is cleaned by an Update. The
  // medic in compartment 15 is never updated, so losing the radiation is the engineer's doing.
  for (int minute = 0; minute < 10; ++minute) {
    e->StepTowardStation();
    e->Update();
  }
  for (int16_t id : {13, 14, 15}) EXPECT_FALSE(Room(id)->IsIrradiated()) << id;
  EXPECT_EQ(p->Flags() & kCrewRadiated, 0);  // cleaned with the quarters
}

// ---- Cloning ----

TEST_F(CrewMinute, ADeadOfficerIsClonedInSixtySteps) {
  auto* o = dynamic_cast<Officer*>(ship->Person(6));
  ASSERT_NE(o, nullptr);
  const int base_level = o->BaseLevel();
  o->Die();
  o->HandleEvent(kCrewEventCloneStart);
  EXPECT_EQ(o->Flags(), kCrewDead | kCrewCloning);
  EXPECT_EQ(o->Post(), kPostPatient);

  crt_srand(50);
  for (int step = 1; step <= 30; ++step) ASSERT_EQ(o->HandleEvent(kCrewEventCloneStep), 0);
  // Life 50 after 30 steps and 90 after 59 fit ten points for every six full steps: 30 / 6 = 5 and
  // 59 / 6 = 9 with the fraction dropped.
  EXPECT_EQ(o->Life(), 50);
  o->HandleEvent(kCrewEventCloneSuspend);
  EXPECT_EQ(o->Flags(), kCrewDead | kCrewCloningSuspended);
  // Steps sent while suspended must not count. If these ten did, the sixtieth step would come too
  // early and the loop after the resume would meet a 1.
  for (int step = 0; step < 10; ++step) EXPECT_EQ(o->HandleEvent(kCrewEventCloneStep), 0);
  o->Update();  // the dead do nothing, cloning or not
  EXPECT_EQ(o->Life(), 50);
  o->HandleEvent(kCrewEventCloneResume);
  for (int step = 31; step < 60; ++step) ASSERT_EQ(o->HandleEvent(kCrewEventCloneStep), 0);
  EXPECT_EQ(o->Life(), 90);
  EXPECT_EQ(o->HandleEvent(kCrewEventCloneStep), 1);
  EXPECT_EQ(o->Flags(), kCrewActive);
  EXPECT_EQ(o->Life(), 100);
  EXPECT_EQ(o->Level(), base_level);
  EXPECT_EQ(o->Post(), kPostPatient);
  EXPECT_EQ(o->PreviousPost(), kNoPost);
  EXPECT_EQ(o->PersonId(), 6);

  // A cloned pilot gets its base ratings back.
  auto* pilot = dynamic_cast<Pilot*>(ship->Person(12));
  // The rating is read before Restore raises it to 100, so the last check can show that cloning
  // brings back the earlier number and not the raised one.
  const int dogfighting = pilot->Dogfighting();
  pilot->Restore();
  EXPECT_EQ(pilot->Dogfighting(), 100);
  pilot->Die();
  pilot->HandleEvent(kCrewEventCloneStart);
  int steps = 0;
  while (pilot->HandleEvent(kCrewEventCloneStep) == 0 && steps < 100) ++steps;
  // Only calls that returned 0 are counted; the sixtieth returns 1 and ends the loop, which leaves
  // 59.
  EXPECT_EQ(steps, 59);
  EXPECT_EQ(pilot->Dogfighting(), dogfighting);
}

}  // namespace
