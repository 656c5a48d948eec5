// The tactical operations screen: the posts the crew list's arrows step through, the medical
// bay's list and treatments, and on the built starter pictures the hub's buttons under its
// sub-screens, the crew list's paging and location column, and a treatment given by clicks.
#include "screens/tactical.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "i32/input.h"
#include "i32/mfs.h"
#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "starter_fixture.h"
#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/engineering.h"
#include "ship/screennumbers.h"
#include "ship/inifile.h"
#include "tests/scratch_dir.h"
#include "tests/ship/crew_fixture.h"
#include "tools/screens_manifest.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kOff = kPostOffDuty;

// ---- Assignments ---------------------------------------------------------------------------

// A new ship that is the current one, made again for each case of a table.
class TacticalWorld : public CrewWorld {
 protected:
  // The base fixture is set up first, then the tab is put back to 1 because the stepping code
  // reads that global, and a first ship is made.
  void SetUp() override {
    CrewWorld::SetUp();
    g_tactical_tab = 1;
    Renew();
  }
  // The global is only a borrowed pointer to the ship the fixture owns, so it is cleared before
  // the base fixture is torn down and cannot be left pointing at a dead ship.
  void TearDown() override {
    g_player_ship = nullptr;
    g_tactical_tab = 1;
    CrewWorld::TearDown();
  }
  // Reseeding with the same number before the career is made gives each ship the same random
  // sequence, so table cases don't depend on the ones before them. Assigning the new ship destroys
  // the old one, so a person pointer taken before this call must not be used after it.
  void Renew() {
    crt_srand(4);
    ship = std::make_unique<PlayerShip>();
    ship->NewCareer(0);
    g_player_ship = ship.get();
  }
};

// Cases for next_assignment. Each starts from a roster cleared to off duty, so a seat or craft is
// full only when the case itself fills it.
class Assignments : public TacticalWorld {
 protected:
  void SetUp() override {
    TacticalWorld::SetUp();
    Fresh();
  }
  // Nobody holds or held a post the cases look at.
  void Fresh() {
    // A wholly new ship is needed, not just cleared posts, because cases also change craft states,
    // system conditions and flags.
    Renew();
    // Stops before the guests: those places and the ones after them are filled by the cases that
    // need them.
    for (int16_t slot = 0; slot < kFirstGuest; ++slot) ship->SetPersonPost(slot, kOff);
  }
  // The post the person of a slot on a tab steps to from a post.
  int16_t Step(int tab, int16_t slot, int16_t from, int direction) {
    // The tab is not a parameter of next_assignment but a global, so it has to be set before the
    // call. The result is only returned: the person stays on the post he started from, which is
    // why a caller that wants the step to count must store it.
    g_tactical_tab = tab;
    ship->SetPersonPost(slot, from);
    return next_assignment(slot, direction);
  }
  // Fills consecutive slots, so a case can bring a craft to one place below its limit and then add
  // the last person by hand.
  void Hold(int16_t first, int count, int16_t post) {
    for (int i = 0; i < count; ++i) ship->SetPersonPost(static_cast<int16_t>(first + i), post);
  }
};

// One sample slot for each kind of crew. The tab passed to Step has to match the slot: 2 for
// pilots, 5 for medics, 6 for marines, 4 for flight engineers, 1 for the officer.
constexpr int16_t kPilotA = kFirstPilot;
constexpr int16_t kPilotB = kFirstPilot + 1;
constexpr int16_t kMedic = kFirstMedic;
constexpr int16_t kMarine = kFirstMarine;
constexpr int16_t kFlightEngineer = kFirstFlightEngineer;
constexpr int16_t kKnownOfficer = kChiefEngineer;

// Checks the posts at the low end of the walk on each tab, with one person standing for the tab.
TEST_F(Assignments, OffDutyAndOnStationAreEveryonesEnds) {
  // The guest and the prisoner are added so that their tabs have someone in the first place to
  // step.
  ASSERT_NE(ship->AddGuest("ENVOY TALLIS", kCargoBay), kNoPerson);
  ASSERT_NE(ship->AddPrisoner(kCargoBay), kNoPerson);
  // Being ready would close the preparing post to the marine, and the detained step on tab 6 below
  // expects it open.
  ship->Person(kMarine)->ClearFlags(kCrewReady);
  for (int tab = 1; tab <= kTacticalTabs; ++tab) {
    // Tab 1 is tried with its second slot, the other tabs with their first; the assertion below
    // confirms that the chosen slot can be assigned at all.
    const int16_t slot = static_cast<int16_t>(tactical_first_slot(tab) + (tab == 1 ? 1 : 0));
    ASSERT_TRUE(tactical_assignable(*ship, slot)) << tab;
    EXPECT_EQ(Step(tab, slot, kOff, 1), kPostOnStation) << "tab " << tab;
    EXPECT_EQ(Step(tab, slot, kPostOnStation, -1), kOff) << "tab " << tab;
    // Between detained and the first vehicle lies the preparing post, which opens just for the
    // marines' tab, so the other tabs step straight over it.
    EXPECT_EQ(Step(tab, slot, kPostDetained, 1), tab == 6 ? kPostPreparing : kPostAtv) << "tab " << tab;
    EXPECT_EQ(ship->PersonFlags(slot) & kCrewTransferPending, 0) << "no evacuation, no transfer";
  }
}

// Each row makes one change to a common starting ship and takes one step. A closed post shows
// itself by the step landing on the next open one: with the first pilot seat held, the walk from
// on station ends at kPostPilot + 1.
TEST_F(Assignments, EachPostOpensByTabCraftAndCrewLimits) {
  // A null setup means the common starting ship is used as it is. The field to holds the post the
  // step must return, not a count of steps.
  const struct {
    const char* what;
    std::function<void(PlayerShip&)> setup;
    int tab;
    int16_t slot, from;
    int direction;
    int16_t to;
  } cases[] = {
      {"a pilot takes a free pilot seat", nullptr, 2, kPilotA, kPostOnStation, 1, kPostPilot},
      {"an officer is no pilot", nullptr, 1, kKnownOfficer, kPostOnStation, 1, kPostTransporter},
      {"a seat another pilot holds", [](PlayerShip& s) { s.SetPersonPost(kPilotB, kPostPilot); }, 2, kPilotA,
       kPostOnStation, 1, kPostPilot + 1},
      {"a seat another pilot held",
       [this](PlayerShip&) {
         // This pilot is off duty now but has the seat as his earlier post, and that alone keeps
         // it reserved. The pilot is replaced by a type that lets the test write post_before
         // directly.
         ReplacePerson<Open<NightwingPilot>>(kPilotB, kCompartmentFlightDeck, kOff)->post_before = kPostPilot;
       },
       2, kPilotA, kPostOnStation, 1, kPostPilot + 1},
      {"a seat of an interceptor away", [](PlayerShip& s) { s.interceptors[0].state = kCraftDeployed; }, 2, kPilotA,
       kPostOnStation, 1, kPostPilot + 1},
      {"the copilot seat beside a held pilot seat", [](PlayerShip& s) { s.SetPersonPost(kPilotB, kPostPilot + 3); }, 2,
       kPilotA, kPostPilot + 3, 1, kPostCopilot},
      {"readying, a flight engineer", nullptr, 4, kFlightEngineer, kPostOnStation, 1, kPostReadyingInterceptor},
      {"readying, a medic", nullptr, 5, kMedic, kPostOnStation, 1, kPostTransporter},
      {"one readying engineer leaves room",
       [](PlayerShip& s) { s.SetPersonPost(kFlightEngineer + 1, kPostReadyingInterceptor); }, 4, kFlightEngineer,
       kPostOnStation, 1, kPostReadyingInterceptor},
      {"two readying engineers are enough",
       [](PlayerShip& s) {
         // Fills the post with engineers 1 and 2, leaving engineer 0 as the one who steps. One of
         // them leaves the post open, as the row above shows; with two the step goes on to the
         // second interceptor's readying post.
         for (int i = 1; i <= 2; ++i) s.SetPersonPost(static_cast<int16_t>(kFlightEngineer + i), kPostReadyingInterceptor);
       },
       4, kFlightEngineer, kPostOnStation, 1, kPostReadyingInterceptor + 1},
      {"the transporter destroyed", [](PlayerShip& s) { s.systems[kSystemTransporter].condition = 0; }, 1,
       kKnownOfficer, kPostOnStation, 1, kPostShuttle},
      {"ten on the transporter", [](PlayerShip& s) { s.SetPersonPost(0, kPostTransporter); }, 1, kKnownOfficer,
       kPostOnStation, 1, kPostShuttle},
      {"a shuttle destroyed", [](PlayerShip& s) { s.shuttles[0].state = kCraftDestroyed; }, 1, kKnownOfficer,
       kPostTransporter, 1, kPostShuttle + 1},
      {"a shuttle deployed", [](PlayerShip& s) { s.shuttles[0].state = kCraftDeployed; }, 1, kKnownOfficer,
       kPostTransporter, 1, kPostShuttle + 1},
      {"searching, a marine", nullptr, 6, kMarine, kPostShuttle + 3, 1, kPostSearching},
      {"searching, a medic", nullptr, 5, kMedic, kPostShuttle + 3, 1, kPostPatient},
      {"preparing, a marine not ready", nullptr, 6, kMarine, kPostDetained, 1, kPostPreparing},
      {"preparing, a ready marine", [](PlayerShip& s) { s.Person(kMarine)->SetFlags(kCrewReady); }, 6, kMarine,
       kPostDetained, 1, kPostAtv},
      {"a vehicle its shuttle cannot carry out",
       [](PlayerShip& s) {
         // Vehicle 0 is tied to shuttle 2 here, so taking that shuttle offline closes kPostAtv
         // although the vehicle itself is untouched, and the step ends at kPostAtv + 1.
         s.shuttles[2].atv = 0;
         s.shuttles[2].state = kCraftOffline;
       },
       1, kKnownOfficer, kPostDetained, 1, kPostAtv + 1},
      {"a vehicle deployed", [](PlayerShip& s) { s.atvs[0].state = kCraftDeployed; }, 1, kKnownOfficer, kPostDetained,
       1, kPostAtv + 1},
      {"backward past the vehicles", nullptr, 1, kKnownOfficer, kPostAtv, -1, kPostDetained},
      {"backward from off duty", nullptr, 1, kKnownOfficer, kOff, -1, kPostAtv + 3},
  };
  // The order inside the loop matters: new ship, common starting state, the row's own change, then
  // the step.
  for (const auto& c : cases) {
    Fresh();
    // Nine of the ten transporter places taken by marines far down the roster.
    Hold(kFirstMarine + 30, 9, kPostTransporter);
    // Done before the row's setup, so that the row for a ready marine can set the flag again.
    ship->Person(kMarine)->ClearFlags(kCrewReady);
    // Comes last so it can build on the state above: the row that puts slot 0 on the transporter
    // makes 9 + 1 = 10 aboard, which closes it.
    if (c.setup) c.setup(*ship);
    EXPECT_EQ(Step(c.tab, c.slot, c.from, c.direction), c.to) << c.what;
  }
}

// Tries each limit from both sides: a shuttle still takes someone at 19 aboard and not at 20, a
// vehicle at 3 and not at 4.
TEST_F(Assignments, CrewLimitsOfTheShuttlesAndVehicles) {
  // The officer who steps is not among the 19, and Step puts him on the transporter post first, so
  // he does not count towards the shuttle's number.
  Hold(kFirstMarine, 19, kPostShuttle);
  EXPECT_EQ(Step(1, kKnownOfficer, kPostTransporter, 1), kPostShuttle) << "19 aboard";
  ship->SetPersonPost(kFirstMarine + 19, kPostShuttle);
  EXPECT_EQ(Step(1, kKnownOfficer, kPostTransporter, 1), kPostShuttle + 1) << "20 aboard";
  // Medics fill the vehicle, since the marines from the first part still hold the shuttle.
  Hold(kFirstMedic, 3, kPostAtv);
  EXPECT_EQ(Step(1, kKnownOfficer, kPostDetained, 1), kPostAtv) << "3 aboard";
  ship->SetPersonPost(kFirstMedic + 3, kPostAtv);
  EXPECT_EQ(Step(1, kKnownOfficer, kPostDetained, 1), kPostAtv + 1) << "4 aboard";
}

// A fixed post is one the arrows cannot leave: next_assignment then returns the post it was given,
// in both directions. For craft posts it takes both the right room and the craft being away, which
// is why several rows differ from a neighbour by the room or the state alone.
TEST_F(Assignments, PostsFixedByACraftAway) {
  const struct {
    const char* what;
    std::function<void(PlayerShip&)> setup;
    // The room is given apart from the post because a person can hold a seat without sitting in
    // it. The pilot of a launched interceptor who is still on the flight deck may be posted
    // elsewhere.
    int16_t post, room;
    bool fixed;
  } cases[] = {
      {"a pilot inside a launched interceptor", [](PlayerShip& s) { s.interceptors[1].state = kCraftDeployed; },
       kPostPilot + 1, kCompartmentInterceptorFirst + 1, true},
      {"a copilot inside a launched interceptor", [](PlayerShip& s) { s.interceptors[1].state = kCraftDeployed; },
       kPostCopilot + 1, kCompartmentInterceptorFirst + 1, true},
      {"a pilot of a launched interceptor left aboard",
       [](PlayerShip& s) { s.interceptors[1].state = kCraftDeployed; }, kPostPilot + 1, kCompartmentFlightDeck, false},
      {"a pilot inside an interceptor in its bay", nullptr, kPostPilot + 1, kCompartmentInterceptorFirst + 1, false},
      {"in an evacuation pod", nullptr, kPostEvacuationPod + 2, kCompartmentFlightDeck, true},
      {"away", nullptr, kPostAway, kCompartmentFlightDeck, true},
      {"escaped", nullptr, kPostEscaped, kCompartmentFlightDeck, true},
      {"a hijacker", nullptr, kPostHijacker + 3, kCompartmentFlightDeck, true},
      {"extracting", nullptr, kPostExtract, kCompartmentFlightDeck, true},
      {"inside a deployed shuttle", [](PlayerShip& s) { s.shuttles[2].state = kCraftDeployed; }, kPostShuttle + 2,
       kCompartmentShuttleFirst + 2, true},
      {"inside a shuttle in its bay", nullptr, kPostShuttle + 2, kCompartmentShuttleFirst + 2, false},
      {"inside a vehicle on an unavailable shuttle",
       [](PlayerShip& s) {
         // Vehicle 3 is put on shuttle 1 and that shuttle is destroyed, so whoever sits in the
         // vehicle is held there although the vehicle's own state has not changed.
         s.shuttles[1].atv = 3;
         s.shuttles[1].state = kCraftDestroyed;
       },
       kPostAtv + 3, kCompartmentAtvFirst + 3, true},
      {"inside a deployed vehicle", [](PlayerShip& s) { s.atvs[3].state = kCraftDeployed; }, kPostAtv + 3,
       kCompartmentAtvFirst + 3, true},
      {"inside a vehicle in its bay", nullptr, kPostAtv + 3, kCompartmentAtvFirst + 3, false},
  };
  for (const auto& c : cases) {
    Fresh();
    if (c.setup) c.setup(*ship);
    g_tactical_tab = 2;
    ship->SetPersonPost(kPilotA, c.post);
    // Placing comes after the post is set, and the assertion below makes sure he really is in the
    // room, since otherwise a row that expects a free post could pass for the wrong reason.
    ship->PlacePerson(kPilotA, c.room);
    ASSERT_EQ(ship->Person(kPilotA)->CompartmentId(), c.room) << c.what;
    // Both directions are tried on the same ship, which works because the step does not store its
    // result.
    for (int direction : {1, -1}) {
      const int16_t to = next_assignment(kPilotA, direction);
      // Compares two truths: the post came back unchanged exactly when the row says it is fixed.
      // For a free post any other result is accepted here; where it lands is the business of the
      // tables above.
      EXPECT_EQ(to == c.post, c.fixed) << c.what << " direction " << direction;
    }
  }
}

// With the evacuation alert on, on station, searching, preparing and the medibay drop out of the
// walk, while off duty, the pilots' seats, transporter, shuttles, detained and vehicles remain.
TEST_F(Assignments, AnEvacuationLeavesOnlyTheWaysOffTheShipAndMarksTheTransfer) {
  ship->alert_state = kAlertEvacuate;
  EXPECT_EQ(Step(1, kKnownOfficer, kOff, 1), kPostTransporter) << "ON-STATION skipped";
  // The mark is set by next_assignment itself as a side effect, even though the new post is only
  // returned.
  EXPECT_TRUE(ship->PersonFlags(kKnownOfficer) & kCrewTransferPending);
  EXPECT_EQ(Step(2, kPilotA, kOff, 1), kPostPilot) << "the seats stay open to pilots";
  EXPECT_EQ(Step(5, kMedic, kPostDetained, -1), kPostShuttle + 3) << "MEDIBAY skipped";
  EXPECT_EQ(Step(6, kMarine, kPostShuttle + 3, 1), kPostDetained) << "no SEARCHING, no PREP FOR COMBAT";
  EXPECT_EQ(Step(6, kMarine, kPostDetained, 1), kPostAtv);
  EXPECT_TRUE(ship->PersonFlags(kMarine) & kCrewTransferPending);
  // The walk is a ring: forward from the last vehicle comes back to off duty, which stays open
  // during an evacuation too.
  EXPECT_EQ(Step(1, kKnownOfficer, kPostAtv + 3, 1), kOff);
  // A person whose post is fixed is not marked.
  ship->interceptors[0].state = kCraftDeployed;
  ship->SetPersonPost(kPilotB, kPostPilot);
  ship->PlacePerson(kPilotB, kCompartmentInterceptorFirst);
  // Set by hand because this call does not go through Step.
  g_tactical_tab = 2;
  EXPECT_EQ(next_assignment(kPilotB, 1), kPostPilot);
  // This pilot has not been stepped before in this test, so a mark found here could only come from
  // the call above.
  EXPECT_EQ(ship->PersonFlags(kPilotB) & kCrewTransferPending, 0);
}

// Post codes can come from a file, so the walk must also end when it starts from a number that
// names no post.
TEST_F(Assignments, PostsFromADamagedRecordStillEndTheWalk) {
  // Unknown codes are never open; the walk ends at off duty or the first open post below.
  EXPECT_EQ(Step(1, kKnownOfficer, 500, 1), kOff);
  // Backward from far above the range, the unknown codes are passed over down to the first open
  // post, the last vehicle.
  EXPECT_EQ(Step(1, kKnownOfficer, 500, -1), kPostAtv + 3);
  EXPECT_EQ(Step(1, kKnownOfficer, -7, 1), kPostOnStation);
  EXPECT_EQ(Step(1, kKnownOfficer, -7, -1), kOff);
  EXPECT_EQ(Step(1, kKnownOfficer, kOff - 1, 1), kOff);
  // Slots outside the roster have nobody to step.
  EXPECT_EQ(next_assignment(kRosterSlots, 1), kOff);
  // One past the last slot and one below the first both give off duty, without a person being
  // looked up.
  EXPECT_EQ(next_assignment(-1, -1), kOff);
}

// ---- The medical bay -----------------------------------------------------------------------

class MedicalCare : public TacticalWorld {
 protected:
  // The person of a slot as a patient in the medibay with that life.
  void Admit(int16_t slot, int life = 60) {
    ship->SetPersonPost(slot, kPostPatient);
    ship->PlacePerson(slot, kCompartmentMedibay);
    ship->Person(slot)->SetLife(life);
  }
  // Copies the used part of the list into a vector, so that one comparison checks both who is
  // listed and in what order.
  std::vector<int> Listed() {
    MedicalList list;
    medical_list_build(*ship, &list);
    return std::vector<int>(list.slots, list.slots + list.count);
  }
};

// Being listed takes the patient's post together with the medibay as the room, or, for officers
// and pilots, being dead in any place. The people are admitted out of slot order on purpose of the
// comparison: the medic comes first and slot 0 last, yet the list must run by slot.
TEST_F(MedicalCare, TheListHoldsPatientsAndTheOfficersAndPilotsToClone) {
  EXPECT_TRUE(Listed().empty());
  Admit(kFirstMedic + 4);
  Admit(kFirstMarine + 2);
  // Dead in his bed, still on the medibay's post: nothing to do for a marine.
  ship->Person(kFirstMarine + 2)->ClearFlags(static_cast<int16_t>(~0));
  // The dead flag is set directly, so he keeps the post and the room that Admit gave him. He is
  // then left out because he is a dead marine and not because he lies elsewhere.
  ship->Person(kFirstMarine + 2)->SetFlags(kCrewDead);
  ship->KillPerson(kCombatOfficer);    // dead wherever he lies
  ship->KillPerson(kFirstPilot + 3);
  ship->SetPersonPost(kFirstMarine + 5, kPostPatient);  // on his way, not there yet
  const int16_t prisoner = ship->AddPrisoner(kCargoBay);
  const int16_t guest = ship->AddGuest("ENVOY TALLIS", kCargoBay);
  ASSERT_NE(prisoner, kNoPerson);
  ASSERT_NE(guest, kNoPerson);
  Admit(prisoner);
  Admit(guest);
  Admit(0);
  // Both marines are missing: the dead one, and the one who has the post but has not reached the
  // medibay.
  EXPECT_EQ(Listed(), (std::vector<int>{0, kCombatOfficer, kFirstPilot + 3, kFirstMedic + 4, guest, prisoner}));
  // Names are asked for slots whether or not they are listed, such as the medical officer and the
  // dead marine. Numbered names count from one, so kFirstMedic + 4 is MEDIC #5.
  const struct {
    int16_t slot;
    const char* name;
  } names[] = {{0, "CMDR HALLORAN"}, {kCombatOfficer, "COMBAT OFFICER"}, {kMedicalOfficer, "MEDICAL OFFICER"},
               {kFirstPilot + 3, "ROAMER"}, {kFirstMedic + 4, "MEDIC #5"}, {guest, "ENVOY TALLIS"},
               {prisoner, "PRISONER #1"}, {kFirstMarine + 2, "MARINE #3"}};
  // Slot 0 takes its name from the ship's name field, so it is set before the names are compared.
  std::snprintf(ship->name, sizeof ship->name, "%s", "CMDR HALLORAN");
  for (const auto& n : names) EXPECT_STREQ(medical_name(*ship, n.slot), n.name) << n.slot;
  // Releasing him empties the place, which changes its name to the vacant one and also takes it
  // out of the second list below.
  ship->ReleasePrisoner(prisoner);
  EXPECT_STREQ(medical_name(*ship, prisoner), "<VACANT>");
  // Cloning and suspended officers stay listed; a vacant place in the medibay is not.
  ship->Person(kFirstPilot + 3)->HandleEvent(kCrewEventCloneStart);
  ship->Person(kFirstPilot + 3)->HandleEvent(kCrewEventCloneSuspend);
  EXPECT_EQ(Listed(), (std::vector<int>{0, kCombatOfficer, kFirstPilot + 3, kFirstMedic + 4, guest}));
}

// How a hurt pilot comes into the bay: the crew list's arrows step his post to MEDIBAY (a hurt
// person goes there by himself only below 15 life), he walks there in the ship's minutes and is
// listed, and HEAL treats him. Back at 90 or more, rested, he goes back to his post by himself.
TEST_F(MedicalCare, AHurtPilotPostedToTheMedibayWalksThereAndIsHealed) {
  constexpr int16_t kPilot = kFirstPilot + 1;
  // HEAL needs the medical officer on station, so this is set up long before the treatment.
  ship->SetPersonPost(kMedicalOfficer, kPostOnStation);
  ship->SetPersonPost(kPilot, kPostOnStation);
  ship->Person(kPilot)->SetLife(71);
  g_tactical_tab = 2;
  int presses = 0;
  // Stepping back from on station passes off duty, comes round to the vehicles and then goes by
  // detained to MEDIBAY. The limit of 60 turns a walk that misses the post into a failed assertion
  // and not an endless loop.
  while (ship->PersonPost(kPilot) != kPostPatient && presses < 60) {
    // The step has to be stored by the caller, or the next press would start from the same post
    // again.
    ship->SetPersonPost(kPilot, next_assignment(kPilot, -1));
    ++presses;
  }
  ASSERT_EQ(ship->PersonPost(kPilot), kPostPatient) << "the arrows reach MEDIBAY";
  int minutes = 0;
  // Runs the ship one minute at a time and stops as soon as he arrives; after 30 minutes without
  // arrival the assertion below fails.
  for (; minutes < 30 && ship->Person(kPilot)->CompartmentId() != kCompartmentMedibay; ++minutes) ship->RunTicks(1);
  ASSERT_EQ(ship->Person(kPilot)->CompartmentId(), kCompartmentMedibay) << "he walks to the bay";
  EXPECT_EQ(Listed(), std::vector<int>{kPilot}) << "after " << minutes << " minutes";
  // Read again after the walk, because his life may have changed in the minutes that passed. The
  // expected value is then worked out from it: from 71 it would be 96.
  const int life = ship->Person(kPilot)->Life();
  EXPECT_TRUE(treatment_apply(*ship, kPilot, kTreatHeal));
  EXPECT_EQ(ship->Person(kPilot)->Life(), std::min(100, life + 25));
  EXPECT_EQ(ship->PersonPost(kPilot), kPostPatient) << "healed, still a patient";
}

// Each row gives the state of all four treatments, so a change that should close one of them is
// also checked for not disturbing the other three.
TEST_F(MedicalCare, EachTreatmentHasItsRule) {
  constexpr int16_t kPatient = kFirstMedic + 4;
  constexpr int16_t kDeadPilot = kFirstPilot + 3;
  // The starting state is a medical officer on station and one patient at 60 life. The four truths
  // are the expected buttons for the row's slot, which need not be that patient.
  const struct {
    const char* what;
    std::function<void(PlayerShip&)> change;
    int16_t slot;
    bool heal, clone, release, cure;
  } cases[] = {
      {"a wounded patient", nullptr, kPatient, true, false, true, false},
      {"whole again", [](PlayerShip& s) { s.Person(kPatient)->SetLife(100); }, kPatient, false, false, true, false},
      {"no medical supplies", [](PlayerShip& s) { s.AddItems(25, -s.ItemCount(25)); }, kPatient, false, false, true,
       false},
      {"the medical officer off station", [](PlayerShip& s) { s.SetPersonPost(kMedicalOfficer, kPostOffDuty); },
       kPatient, false, false, true, false},
      {"released already", [](PlayerShip& s) { s.SetPersonPost(kPatient, kPostOffDuty); }, kPatient, false, false,
       false, false},
      {"infected", [](PlayerShip& s) { s.Person(kPatient)->SetFlags(kCrewInfected); }, kPatient, true, false, true,
       true},
      {"infected, no drugs",
       [](PlayerShip& s) {
         s.Person(kPatient)->SetFlags(kCrewInfected);
         // Adding the negative of the present count empties the store exactly, whatever a new
         // career starts with. Without item 38 the cure closes, while healing, which uses item 25,
         // stays open.
         s.AddItems(38, -s.ItemCount(38));
       },
       kPatient, true, false, true, false},
      {"the medical officer treats himself off station",
       [](PlayerShip& s) {
         // His post is now patient, so he is off station, and still HEAL and CURE are open to him.
         // For another patient his absence closes HEAL, as an earlier row shows.
         s.SetPersonPost(kMedicalOfficer, kPostPatient);
         s.PlacePerson(kMedicalOfficer, kCompartmentMedibay);
         s.Person(kMedicalOfficer)->SetLife(40);
         s.Person(kMedicalOfficer)->SetFlags(kCrewInfected);
       },
       kMedicalOfficer, true, false, true, true},
      {"a dead pilot", [](PlayerShip& s) { s.KillPerson(kDeadPilot); }, kDeadPilot, false, true, false, false},
      {"a dead marine", [](PlayerShip& s) { s.KillPerson(kFirstMarine); }, kFirstMarine, false, false, false, false},
      {"a dead pilot, the facility destroyed",
       [](PlayerShip& s) {
         s.KillPerson(kDeadPilot);
         // A destroyed cloning facility closes cloning by itself, with the medical officer on
         // station.
         s.systems[kSystemCloning].condition = 0;
       },
       kDeadPilot, false, false, false, false},
      {"a dead pilot, the main computer destroyed",
       [](PlayerShip& s) {
         s.KillPerson(kDeadPilot);
         // The officer on station is enough for cloning without the main computer. The next row
         // takes both away, and only then does the button close.
         s.systems[kSystemMainComputer].condition = 0;
       },
       kDeadPilot, false, true, false, false},
      {"a dead pilot, the main computer destroyed and no medical officer",
       [](PlayerShip& s) {
         s.KillPerson(kDeadPilot);
         s.systems[kSystemMainComputer].condition = 0;
         s.SetPersonPost(kMedicalOfficer, kPostOffDuty);
       },
       kDeadPilot, false, false, false, false},
      {"a pilot cloning",
       [](PlayerShip& s) {
         s.KillPerson(kDeadPilot);
         // Once the cloning has begun the button closes, so it cannot be started twice.
         s.Person(kDeadPilot)->HandleEvent(kCrewEventCloneStart);
       },
       kDeadPilot, false, false, false, false},
      {"nobody in the place", [](PlayerShip& s) { s.ReleaseGuest(kFirstGuest); }, kFirstGuest, false, false, false,
       false},
  };
  for (const auto& c : cases) {
    Renew();
    ship->SetPersonPost(kMedicalOfficer, kPostOnStation);
    Admit(kPatient);
    // The change runs after the officer is posted and the patient admitted, so a row can undo
    // either of them.
    if (c.change) c.change(*ship);
    // The array is indexed by treatment number, so its order must be that of the treatments: heal,
    // clone, release, cure.
    const bool expected[kTreatments] = {c.heal, c.clone, c.release, c.cure};
    for (int t = 0; t < kTreatments; ++t)
      EXPECT_EQ(treatment_enabled(*ship, c.slot, t), expected[t]) << c.what << ", treatment " << t;
  }
}

// treatment_apply checks the rule again when it is called and returns false without using anything
// if the treatment no longer applies.
TEST_F(MedicalCare, TreatmentsUseTheStoresAndTestAgainOnClick) {
  constexpr int16_t kPatient = kFirstMedic + 4;
  ship->SetPersonPost(kMedicalOfficer, kPostOnStation);
  Admit(kPatient, 60);
  ship->Person(kPatient)->SetFlags(kCrewInfected);
  // Counted first because the expectations are differences; the assertions after it make sure
  // there is something to use up.
  const int supplies = ship->ItemCount(25), drugs = ship->ItemCount(38);
  ASSERT_GT(supplies, 0);
  ASSERT_GT(drugs, 0);
  EXPECT_TRUE(treatment_apply(*ship, kPatient, kTreatHeal));
  EXPECT_EQ(ship->Person(kPatient)->Life(), 85);
  EXPECT_EQ(ship->ItemCount(25), supplies - 1);
  // 85 + 25 would be 110, so life stops at 100, and the treatment still costs a full unit.
  EXPECT_TRUE(treatment_apply(*ship, kPatient, kTreatHeal));
  EXPECT_EQ(ship->Person(kPatient)->Life(), 100);
  // Refused at full life, so the supplies stay at two used, one for each heal that worked.
  EXPECT_FALSE(treatment_apply(*ship, kPatient, kTreatHeal)) << "whole: the stale button does nothing";
  EXPECT_EQ(ship->ItemCount(25), supplies - 2);
  EXPECT_TRUE(treatment_apply(*ship, kPatient, kTreatCure));
  EXPECT_EQ(ship->PersonFlags(kPatient) & kCrewInfected, 0);
  EXPECT_EQ(ship->ItemCount(38), drugs - 1);
  EXPECT_TRUE(treatment_apply(*ship, kPatient, kTreatRelease));
  EXPECT_EQ(ship->PersonPost(kPatient), kPostOffDuty);
  // A patient who died since the list was made is neither healed nor released.
  Admit(kPatient, 50);
  // He is killed after being admitted, as could happen between drawing the list and the click.
  // Healing must not bring him back, and the supplies checked at the end must not have moved.
  ship->KillPerson(kPatient);
  EXPECT_FALSE(treatment_apply(*ship, kPatient, kTreatHeal));
  EXPECT_FALSE(treatment_apply(*ship, kPatient, kTreatRelease));
  EXPECT_FALSE(treatment_apply(*ship, kPatient, kTreatClone)) << "a medic is not cloned";
  EXPECT_EQ(ship->Person(kPatient)->Life(), 0);
  EXPECT_EQ(ship->ItemCount(25), supplies - 2);
}

// Starting a clone also sees to the facility's power: an unpowered one is raised to its minimum if
// that much is free, otherwise the cloning begins suspended. A facility that already has power
// keeps its level.
TEST_F(MedicalCare, CloningStartsSuspendedWithoutPowerForTheFacility) {
  const int minimum = g_power_idx[kConsumerCloning].Minimum();
  ASSERT_GT(minimum, 0);
  const struct {
    const char* what;
    int level;     // the facility's power before
    bool starved;  // no free power
    int level_after;
    // Compared as a whole and not by a mask, so any other flag left on the person would fail the
    // case.
    int16_t flags;
  } cases[] = {
      {"unpowered, power to spare", 0, false, minimum, kCrewDead | kCrewCloning},
      {"unpowered, no power to spare", 0, true, 0, kCrewDead | kCrewCloningSuspended},
      {"powered, no power to spare", minimum + 2, true, minimum + 2, kCrewDead | kCrewCloning},
  };
  for (const auto& c : cases) {
    Renew();
    // Set first because the facility's own use is part of the balance that the next step works
    // from. The remainder is then taken up by consumer 0: with a balance of 50 and a minimum of
    // 10, a starved case adds 41 and leaves 9, the other adds 40 and leaves 10.
    ship->power[kConsumerCloning] = static_cast<uint16_t>(c.level);
    // Free power of exactly one unit short of the minimum, or of the minimum.
    ship->power[0] = static_cast<uint16_t>(ship->power[0] + ship->PowerBalance() - minimum + (c.starved ? 1 : 0));
    // Confirms the arithmetic above before the treatment relies on it.
    ASSERT_EQ(ship->PowerBalance() < minimum, c.starved) << c.what;
    ship->KillPerson(kFirstPilot);
    EXPECT_TRUE(treatment_apply(*ship, kFirstPilot, kTreatClone)) << c.what;
    EXPECT_EQ(ship->PersonFlags(kFirstPilot), c.flags) << c.what;
    EXPECT_EQ(ship->PowerLevel(kConsumerCloning), c.level_after) << c.what;
    EXPECT_EQ(ship->PersonPost(kFirstPilot), kPostPatient) << c.what;
  }
}

// ---- The screens ---------------------------------------------------------------------------

// The tactical pictures: the hub and its sub-screens run whole, or the crew list drawn alone.
class TacticalScreen : public StarterScreensTest {
 protected:
  // The page, tab and column choices are globals that outlast a screen, so each test starts them
  // from the same values.
  void SetUp() override {
    StarterScreensTest::SetUp();
    g_active_screen = kScreenTacticalOps;
    g_tactical_tab = 1;
    g_tactical_row_page = 0;
    g_tactical_locations = false;
  }
  // Undoes what ShowCrewList and the tests leave in the globals, before the base fixture goes, so
  // that the next test does not find another one's page or column.
  void TearDown() override {
    load_roster_tabs(0);
    free_font(&g_tactical_font);
    g_roster_page = 0;
    g_tactical_tab = 1;
    g_tactical_row_page = 0;
    g_tactical_locations = false;
    StarterScreensTest::TearDown();
  }
  // The crew list as its sub-screen shows it, without running its loop.
  void ShowCrewList(int tab) {
    // The font and the background come before the page, which writes its text with the one and
    // draws over the other.
    load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
    load_screen_background("tac-cre.pcx");
    load_roster_tabs(1);
    tactical_crew_page(tab);
  }
  // A click at (x, y) from the pass on.
  static void click_at(int pass, int now, int y, int x) {
    // Meant to be called on each pass: the button goes down on the given pass and up four passes
    // later, so two clicks in a script must lie more than four passes apart. The row comes before
    // the column in the arguments.
    if (now == pass) mouse_at(y, x, 1);
    if (now == pass + 4) mouse_at(y, x, 0);
  }
  // Gives the first hotspot of the layer with that id, or null. On the crew list layer 3 holds the
  // paging arrows, with ids 1 and -1, and layer 4 the step arrows, with slot * 2 for back and slot
  // * 2 + 1 for forward.
  static Hotspot* with_id(int layer, int id) {
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next)
      if (h->id == id) return h;
    return nullptr;
  }
  static int hotspots(int layer) {
    int n = 0;
    for (Hotspot* h = g_hotspot_layers[layer]; h; h = h->next) ++n;
    return n;
  }
  // A way out for the scripts: a plain hotspot in the corner that ends any loop with 20.
  static void add_exit() { rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr); }
};

constexpr int kButtonY = 450;
constexpr int kCrewX = 40, kLaunchX = 85, kLoadingX = 130, kMedicalX = 178;

TEST_F(TacticalScreen, TheHubsButtonsOpenEachSubScreenFromInsideAnother) {
  // Which sub-screen runs, pass by pass: the crew list has the tab strip, the
  // hub its plate, launch control its craft strip, the medical bay its status line.
  std::vector<std::string> seen;
  // Adds a name only when it differs from the last one, so a sub-screen sampled several times in a
  // row counts once.
  auto note = [&seen](const char* what) {
    if (seen.empty() || seen.back() != what) seen.emplace_back(what);
  };
  script_ = [&](int pass) {
    bool strip = false;
    // The crew list is known by the callback of its tab strip, not by pixels.
    for (const Hotspot* h = g_hotspot_layers[2]; h; h = h->next) strip = strip || h->callback == roster_tab_list;
    // Looks at passes 9, 19, 29 and so on, which keeps the samples off the passes where a button
    // goes down. After the click at 20, released at 24, the first look is at 29.
    if (pass % 10 == 9) {
      // The first match wins, so the order of the tests matters, and a picture that matches none
      // of them adds nothing. The count takes a colour, then top, left, bottom and right.
      if (strip) note("crew");
      else if (count(15, 15, 25, 38, 175) > 30) note("launch");  // its strip's INTERCEPTOR 1
      else if (count(15, 200, 200, 220, 440) > 30) note("other");  // the hub's plate or a title
      else if (count(254, 430, 320, 444, 620) > 50) note("medical");
    }
    click_at(20, pass, kButtonY, kCrewX);
    click_at(60, pass, kButtonY, kMedicalX);
    click_at(100, pass, kButtonY, kLoadingX);
    click_at(140, pass, kButtonY, kLaunchX);
    click_at(180, pass, kButtonY, kCrewX);
    // The way out is added one pass before it is clicked, and on a single pass so that it is not
    // added again and again.
    if (pass == 220) add_exit();
    click_at(221, pass, 5, 5);
  };
  EXPECT_EQ(tactical_screen(), kScreenFlight);
  EXPECT_EQ(seen, (std::vector<std::string>{"other", "crew", "medical", "launch", "crew"}));
  EXPECT_EQ(g_return_screen, kScreenTacticalOps);
  EXPECT_EQ(g_palette_filter, nullptr);
}

TEST_F(TacticalScreen, TheTacticalComputerDestroyedTurnsTheHubRedWithoutButtons) {
  // Starts at a value no count can give, so a script that does not reach its look cannot pass as
  // zero buttons.
  int buttons = -1;
  bool red = false;
  g_player_ship->systems[kSystemTacticalComputer].condition = 0;
  script_ = [&](int pass) {
    if (pass == 5) {
      buttons = hotspots(1);
      // The filter has to be looked at while the screen runs, since it is gone again after
      // leaving.
      red = g_palette_filter == palette_filter_red;
    }
    // A click where the crew button would be must have no effect on the destroyed hub.
    click_at(10, pass, kButtonY, kCrewX);
    if (pass == 30) add_exit();
    click_at(31, pass, 5, 5);
  };
  EXPECT_EQ(tactical_screen(), kScreenFlight);
  EXPECT_EQ(buttons, 0);
  EXPECT_TRUE(red);
  EXPECT_EQ(g_palette_filter, nullptr) << "taken away on leaving";
  // Whole, the hub has its four buttons.
  g_player_ship->systems[kSystemTacticalComputer].condition = 100;
  // The count of passes would otherwise run on from the first screen, and the script's pass 5
  // would not come again.
  passes_ = 0;
  script_ = [&](int pass) {
    if (pass == 5) buttons = hotspots(1);
    if (pass == 6) add_exit();
    click_at(7, pass, 5, 5);
  };
  EXPECT_EQ(tactical_screen(), kScreenFlight);
  EXPECT_EQ(buttons, 4);
}

TEST_F(TacticalScreen, TheGuestsTabPagesTenRowsAtATime) {
  // Forty guests make exactly four pages of ten, so the last page is full and its down arrow must
  // still be grey.
  for (int i = 0; i < 40; ++i) ASSERT_NE(g_player_ship->AddGuest("VISITOR", kCargoBay), kNoPerson);
  ShowCrewList(7);
  // The block of 535 columns centred on 310; the arrows 5 left of it.
  const TacticalCrewPage& p = g_tactical_pages[6];
  // Half of 535 is 267 in whole numbers, and 310 - 267 = 43. The table of pages is counted from 0,
  // so tab 7 is entry 6.
  ASSERT_EQ(p.left_x, 43);
  // The arrow is 16 wide and ends 5 before the block, which gives 43 - 16 - 5 = 22. The first row
  // lies 42 below the header at 90, so the up arrow is at 132 and the down arrow at 152.
  constexpr int kArrowX = 43 - 16 - 5, kUpY = 90 + 42, kDownY = 90 + 62;
  for (int page = 0; page < 4; ++page) {
    EXPECT_EQ(g_tactical_row_page, page);
    EXPECT_TRUE(shows(g_arrow_images[0][page > 0 ? 1 : 0], kUpY, kArrowX)) << page;
    EXPECT_TRUE(shows(g_arrow_images[1][page < 3 ? 1 : 0], kDownY, kArrowX)) << page;
    // A greyed arrow has no hotspot at all, so paging past either end is not possible by a click.
    EXPECT_EQ(with_id(3, 1) != nullptr, page < 3) << page;
    EXPECT_EQ(with_id(3, -1) != nullptr, page > 0) << page;
    // Ten rows of step arrows, two each.
    EXPECT_EQ(hotspots(4), 20) << page;
    // Pressed on the first three pages, so the loop ends with page 3 still showing for the checks
    // after it.
    if (page < 3) press(with_id(3, 1));
  }
  // Each row page steps the guests of its own ten places.
  EXPECT_NE(with_id(4, (kFirstGuest + 39) * 2 + 1), nullptr);
  // Guest 29 belongs to places 20 to 29 on page 2, so he has no arrow here and gets one after the
  // press on the up arrow.
  EXPECT_EQ(with_id(4, (kFirstGuest + 29) * 2 + 1), nullptr);
  press(with_id(3, -1));
  EXPECT_EQ(g_tactical_row_page, 2);
  EXPECT_NE(with_id(4, (kFirstGuest + 29) * 2 + 1), nullptr);
  // Another tab starts at its first page; the same tab keeps its page.
  tactical_crew_page(7);
  EXPECT_EQ(g_tactical_row_page, 2);
  tactical_crew_page(6);
  EXPECT_EQ(g_tactical_row_page, 0);
  EXPECT_EQ(g_roster_page, 6) << "the strip counts the tab as shown";
}

TEST_F(TacticalScreen, TheLocationToggleSwapsTheLastColumn) {
  ShowCrewList(1);
  const TacticalCrewPage& p = g_tactical_pages[0];
  // The last column is the rightmost 170 of the block's 535, so it begins 365 from the left edge.
  const int last_left = p.left_x + 535 - 170, last_right = p.left_x + 535;
  const int rows_top = p.header_y + 42, rows_bottom = rows_top + 9 * 20;
  // The copy is 211 wide, 41 more than the column, so it also takes in the toggle, which starts 5
  // to the right of it. The same area is compared after each press.
  const std::vector<int> posts = screen_rows(p.header_y, last_left, rows_bottom - p.header_y + 1, 211);
  EXPECT_EQ(count(252, rows_top, last_left, rows_bottom, last_right), 0) << "no places in the post column";
  EXPECT_GT(hotspots(4), 0);
  // The toggle beside the column's second header line.
  Hotspot* toggle = g_hotspot_layers[2];
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->top, p.header_y + 14);
  EXPECT_EQ(toggle->left, last_right + 5);
  // One press replaces the posts with the places and takes the step arrows away with them.
  press(toggle);
  EXPECT_TRUE(g_tactical_locations);
  EXPECT_GT(count(252, rows_top, last_left, rows_bottom, last_right), 200) << "the places, in green";
  EXPECT_EQ(hotspots(4), 0) << "no step arrows while the places show";
  EXPECT_NE(screen_rows(p.header_y, last_left, rows_bottom - p.header_y + 1, 211), posts);
  // The head of the layer is fetched again and the earlier pointer is not used, since the press
  // redraws the page and may have made its hotspots anew.
  press(g_hotspot_layers[2]);
  EXPECT_FALSE(g_tactical_locations);
  // Two presses must bring back the very same pixels, which also shows that nothing of the places
  // is left behind.
  EXPECT_EQ(screen_rows(p.header_y, last_left, rows_bottom - p.header_y + 1, 211), posts);
}

TEST_F(TacticalScreen, TheArrowsSetAPilotsSeatAndAMarineSearching) {
  constexpr int16_t kPilot = kFirstPilot + 2, kMarine = kFirstMarine + 3;
  // Takes the pilots out of their seats, so the first seat is free and one press from on station
  // lands there.
  for (int16_t slot = kFirstPilot; slot < kFirstPilot + kPilots; ++slot) g_player_ship->SetPersonPost(slot, kOff);
  g_player_ship->SetPersonPost(kPilot, kPostOnStation);
  ShowCrewList(2);
  // The third pilot is on row 2, and rows are 20 high, so his line starts at 90 + 42 + 40 = 172.
  const std::vector<int> before = screen_rows(90 + 42 + 2 * 20, 0, 20, 640);
  press(with_id(4, kPilot * 2 + 1));
  EXPECT_EQ(g_player_ship->PersonPost(kPilot), kPostPilot);
  EXPECT_STREQ(g_player_ship->PostText(kPilot), "IC1 PILOT");
  EXPECT_NE(screen_rows(90 + 42 + 2 * 20, 0, 20, 640), before) << "the row shows the seat";
  press(with_id(4, kPilot * 2));
  EXPECT_EQ(g_player_ship->PersonPost(kPilot), kPostOnStation);
  g_player_ship->SetPersonPost(kMarine, kPostShuttle + 3);
  // The post was changed behind the page's back, so the page is shown again before its arrows are
  // used.
  tactical_crew_page(6);
  press(with_id(4, kMarine * 2 + 1));
  EXPECT_EQ(g_player_ship->PersonPost(kMarine), kPostSearching);
  // Dead persons have no arrows.
  g_player_ship->KillPerson(kMarine);
  // Going to another tab and back builds the marines' page anew after the death.
  tactical_crew_page(1);
  tactical_crew_page(6);
  EXPECT_EQ(with_id(4, kMarine * 2 + 1), nullptr);
  // The next marine still has his arrow, so the missing one is due to the death and not to an
  // empty page.
  EXPECT_NE(with_id(4, (kMarine + 1) * 2 + 1), nullptr);
}

TEST_F(TacticalScreen, TheMedicalBayListsHealsAndSaysWhenItIsEmpty) {
  // The screen is run directly here and not from the hub, so the test loads the font itself.
  load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
  script_ = [](int pass) {
    if (pass == 2) add_exit();
    click_at(3, pass, 5, 5);
  };
  EXPECT_EQ(medical_bay_screen(), kScreenFlight);
  // The picture stays on the screen after the loop ends, so it can be examined then.
  EXPECT_GT(count(254, 200, 40, 216, 280), 30) << "MEDIBAY IS EMPTY";
  EXPECT_EQ(count(250, 52, 40, 88, 470), 0) << "no header";
  // A wounded engineer in the medibay: the header and his row, which a click selects and a
  // click on HEAL treats.
  constexpr int16_t kPatient = kFirstSystemEngineer + 2;
  g_player_ship->SetPersonPost(kMedicalOfficer, kPostOnStation);
  g_player_ship->SetPersonPost(kPatient, kPostPatient);
  g_player_ship->PlacePerson(kPatient, kCompartmentMedibay);
  g_player_ship->Person(kPatient)->SetLife(50);
  const int supplies = g_player_ship->ItemCount(25);
  int treated_life = -1, rows = -1;
  bool selected = false;
  // Reset so that the second script's pass numbers start from the beginning of its own screen.
  passes_ = 0;
  script_ = [&](int pass) {
    if (pass == 2) rows = hotspots(3);
    // Rows start at 100 and are 16 high, so 105 falls in the first one. A patient has to be
    // selected before HEAL can work on him, which is why this click comes ten passes earlier.
    click_at(5, pass, 105, 100);  // the row
    // A selected row is marked by a bar in this colour, so well over a thousand pixels are
    // expected where plain text would give far fewer.
    if (pass == 12) selected = count(254, 98, 50, 114, 460) > 1000;
    click_at(15, pass, 160, 550);  // HEAL
    // Looked at after the click has been released at pass 19 and before the way out is added.
    if (pass == 22) treated_life = g_player_ship->Person(kPatient)->Life();
    if (pass == 23) add_exit();
    click_at(24, pass, 5, 5);
  };
  EXPECT_EQ(medical_bay_screen(), kScreenFlight);
  EXPECT_EQ(rows, 1) << "the one row; both arrows greyed";
  EXPECT_TRUE(selected);
  EXPECT_EQ(treated_life, 75);
  EXPECT_EQ(g_player_ship->ItemCount(25), supplies - 1);
  EXPECT_GT(count(250, 52, 40, 88, 470), 100) << "the header";
  EXPECT_EQ(count(254, 200, 40, 216, 280), 0);
  EXPECT_EQ(g_medical_selected, -1) << "a treatment drops the selection";
}

// The commander's files, written and read back as a career goes on: the wounded crewman the
// record brings is listed, healed by clicks, and the next save keeps his life and the stores.
TEST_F(TacticalScreen, AHealInTheMedicalBayIsKeptInTheCommandersFiles) {
  ScratchWorkDir work("vork_medical");
  ASSERT_FALSE(work.path().empty());
  // The files under the scratch folder, with no minute of the cycle left to complete.
  struct Restore {
    char* home;
    int phase;
    ~Restore() {
      free(g_home_dir);
      g_home_dir = home;
      g_tick_phase = phase;
    }
  } restore{g_home_dir, g_tick_phase};
  // The copy is allocated because the restorer frees it. A dot is enough as the path, since the
  // scratch folder is the working folder for the length of the test.
  g_home_dir = strdup(".");
  g_tick_phase = 0;
  constexpr int16_t kPatient = kFirstMedic + 6;
  g_player_ship->SetPersonPost(kMedicalOfficer, kPostOnStation);
  g_player_ship->SetPersonPost(kPatient, kPostPatient);
  g_player_ship->PlacePerson(kPatient, kCompartmentMedibay);
  g_player_ship->Person(kPatient)->SetLife(40);
  const int supplies = g_player_ship->ItemCount(25);
  // Success is 1 for Save but 0 for Load, so the two assertions must not be made alike.
  ASSERT_EQ(g_player_ship->Save(0), 1);
  // Made on the heap because it takes the place of the current ship and has to live on after this
  // function returns.
  auto* loaded = new PlayerShip;
  ASSERT_EQ(loaded->Load(0), 0);
  // The old ship is ended before the global is changed to the loaded one, so what follows can come
  // only from the files.
  g_player_ship->Destroy(1);
  g_player_ship = loaded;
  MedicalList list;
  medical_list_build(*loaded, &list);
  int row = -1;
  // His row depends on who else the record brings to the medibay, so it is looked up and not
  // assumed.
  for (int i = 0; i < list.count; ++i)
    if (list.slots[i] == kPatient) row = i;
  ASSERT_GE(row, 0) << "the record brings him to the medibay";
  load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
  script_ = [row](int pass) {
    // The same layout as for a single patient: row 0 is clicked at 105, row 2 at 100 + 32 + 5 =
    // 137.
    click_at(5, pass, 100 + row * 16 + 5, 100);
    click_at(15, pass, 160, 550);  // HEAL
    if (pass == 23) add_exit();
    click_at(24, pass, 5, 5);
  };
  EXPECT_EQ(medical_bay_screen(), kScreenFlight);
  ASSERT_EQ(g_player_ship->Save(0), 1);
  // A third ship reads the second save, so the values checked come from the file and not from the
  // ship that was healed: 40 + 25 = 65 life and one unit of supplies less.
  PlayerShip saved;
  ASSERT_EQ(saved.Load(0), 0);
  EXPECT_EQ(saved.Person(kPatient)->Life(), 65);
  EXPECT_EQ(saved.ItemCount(25), supplies - 1);
  EXPECT_EQ(saved.PersonPost(kPatient), kPostPatient) << "healed, not released";
}

}  // namespace
