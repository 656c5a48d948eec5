// The persons: life and death, marine equipment, posts and stations per class, the texts
// and colours of the roster screens, and the person records of the crew file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "crew_fixture.h"
#include "image_diff.h"

namespace {

using CrewState = CrewWorld;

// ---- Life and death ----

TEST_F(CrewState, InjureHealAndDeath) {
  // Each row gives the starting life and fatigue, one action, and the state expected after it. The
  // last field names the rule when a check fails.
  struct Row {
    int life, fatigue;
    std::function<void(CrewMember&)> act;
    int want_life, want_fatigue;
    int16_t want_flags;
    const char* why;
  };
  // Injure takes the hit from the life first and then looks at what is left. At 50 or below the
  // hit is added to the fatigue as well: 60 - 10 = 50 tires from 10 to 20, while 80 - 20 = 60
  // leaves the fatigue at 10. A life that reaches 0 means death, which also sets the fatigue to
  // 100.
  const Row rows[] = {
      {5, 10, [](CrewMember& c) { c.Injure(5); }, 0, 100, kCrewDead, "the hit reaches the life"},
      {5, 10, [](CrewMember& c) { c.Injure(4); }, 1, 14, kCrewActive, "weak: tires by the hit"},
      {80, 10, [](CrewMember& c) { c.Injure(20); }, 60, 10, kCrewActive, "above 50 no fatigue"},
      {60, 10, [](CrewMember& c) { c.Injure(10); }, 50, 20, kCrewActive, "at 50 tires"},
      {30, 95, [](CrewMember& c) { c.Injure(10); }, 20, 100, kCrewActive, "fatigue at most 100"},
      {95, 10, [](CrewMember& c) { c.Heal(10); }, 100, 10, kCrewActive, "heal to at most 100"},
      {40, 10, [](CrewMember& c) { c.Heal(10); }, 50, 10, kCrewActive, "heal"},
      {40, 10, [](CrewMember& c) { c.Die(); }, 0, 100, kCrewDead, "die"},
  };
  for (const Row& row : rows) {
    // Nobody else is in the cargo bay, so an occupant count of 0 after a death proves that this
    // person was taken off the list.
    auto* p = Add<Open<SystemEngineer>>(kCargoBay, kPostOnStation);
    p->life = static_cast<int8_t>(row.life);
    p->fatigue = static_cast<int8_t>(row.fatigue);
    row.act(*p);
    EXPECT_EQ(p->Life(), row.want_life) << row.why;
    EXPECT_EQ(p->FatigueFactor(), row.want_fatigue) << row.why;
    EXPECT_EQ(p->Flags(), row.want_flags) << row.why;
    if (row.want_flags == kCrewDead) {
      // The dead leave their compartment and go off duty.
      EXPECT_EQ(p->Location(), nullptr) << row.why;
      EXPECT_EQ(Room(kCargoBay)->Occupants().Count(), 0) << row.why;
      EXPECT_EQ(p->Post(), kPostOffDuty) << row.why;
    } else {
      EXPECT_EQ(p->Location(), Room(kCargoBay)) << row.why;
      p->Die();  // empties the room for the next row
    }
  }
}

TEST_F(CrewState, RestoreReviveAndReturnToDuty) {
  // A vacant place does not die.
  auto* vacant = Make<Open<Medic>>();
  // Without this rule a free place in the roster would turn into a dead person.
  vacant->Die();
  EXPECT_EQ(vacant->Flags(), kCrewVacant);

  // The three actions differ in what they leave behind. Restore gives life 100 and fatigue 0 but
  // keeps the recovery. Revive clears the recovery too, yet leaves the dead at life 0.
  // ReturnToDuty keeps the fatigue, 40 for the living and the 100 that dying set for the dead, and
  // it alone leaves the living infected and sends them back on station.
  struct Row {
    bool dead;
    std::function<void(CrewMember&)> act;
    int want_life, want_fatigue, want_recovery;
    int16_t want_flags;
    int16_t want_post;
  };
  // From life 30, fatigue 40, recovery 7, infected, searching; or dead and cloning.
  const Row rows[] = {
      {true, [](CrewMember& c) { c.Restore(); }, 100, 0, 7, kCrewActive, kPostOffDuty},
      {false, [](CrewMember& c) { c.Restore(); }, 100, 0, 7, kCrewActive, kPostSearching},
      {true, [](CrewMember& c) { c.Revive(); }, 0, 0, 0, kCrewActive, kPostOffDuty},
      {false, [](CrewMember& c) { c.Revive(); }, 100, 0, 0, kCrewActive, kPostSearching},
      {true, [](CrewMember& c) { c.ReturnToDuty(); }, 100, 100, 0, kCrewActive, kPostOffDuty},
      {false, [](CrewMember& c) { c.ReturnToDuty(); }, 100, 40, 0, kCrewActive | kCrewInfected,
       kPostOnStation},
  };
  int n = 0;
  for (const Row& row : rows) {
    // The rows have no text of their own, so the trace gives their index when a check fails.
    SCOPED_TRACE(n++);
    auto* p = Add<Open<Medic>>(kCompartmentMedibay, kPostSearching);
    p->life = 30;
    p->fatigue = 40;
    p->recovery = p->weariness = 7;
    p->hunger = 300;
    p->flags |= kCrewInfected;
    if (row.dead) {
      // The person dies first and is then marked as cloning, so that the action meets somebody who
      // is both dead and being cloned.
      p->Die();
      p->flags |= kCrewCloning;
    }
    row.act(*p);
    EXPECT_EQ(p->Life(), row.want_life);
    EXPECT_EQ(p->FatigueFactor(), row.want_fatigue);
    EXPECT_EQ(p->Recovery(), row.want_recovery);
    EXPECT_EQ(p->Flags(), row.want_flags);
    EXPECT_EQ(p->Post(), row.want_post);
    // None of the three actions may leave a previous post behind, or a later return would lead to
    // it.
    EXPECT_EQ(p->PreviousPost(), kNoPost);
    // Returning to duty also has to set the station that goes with the post. For a medic this is
    // the medibay, where the person already stands.
    if (row.want_post == kPostOnStation) {
      EXPECT_EQ(p->StationId(), kCompartmentMedibay);
    }
    p->Vacate();
  }
}

// ---- Marine equipment ----

TEST_F(CrewState, MarineDisarmCountsWhatIsLeft) {
  struct Row {
    int armour, weapon, gear, ammunition, supplies;
    int want;
  };
  // Three stocks in good order give 1 and two give 0. The first row has supplies, gear 15 and 3
  // rounds; with 2 rounds the ammunition no longer counts. The third row has no supplies, but
  // armour 15 takes their place where 14 did not.
  const Row rows[] = {
      {14, 0, 15, 3, 1, 1},     // supplies, gear and ammunition hold
      {14, 0, 15, 2, 1, 0},     // only two
      {15, 0, 15, 3, 0, 1},     // without supplies
      {100, 100, 100, 10, 1, 1},
      {0, 100, 0, 0, 1, 0},     // a weapon alone does not count
  };
  for (const Row& row : rows) {
    auto* m = Add<OpenMarine<MarineTroop1>>(kCompartmentOperations, kPostOnStation, 77);
    m->Arm();
    // The figures are set after Arm, so that Disarm judges the row's values and not whatever
    // arming gave the marine.
    m->SetEquipment(row.armour, row.weapon, row.gear, row.ammunition, row.supplies);
    EXPECT_EQ(m->Disarm(), row.want) << row.armour << " " << row.ammunition;
    EXPECT_EQ(m->Flags() & kCrewReady, 0);
    // Whatever the answer, the marine keeps nothing: all five stocks are down to 0.
    EXPECT_EQ(m->Armour() + m->Weapon() + m->Gear() + m->Ammunition() + m->Supplies(), 0);
  }
}

// The first draws of a seed: the one that picks the loss, and the one after it.
uint32_t seed_drawing(int loss, int second_of, int second) {
  // Tries seeds until the first two draws come out as asked. The search has no upper limit, so
  // loss must lie in 0 to 6 and second below second_of, or it never ends.
  for (uint32_t seed = 1;; ++seed) {
    crt_srand(seed);
    // A draw lies in 0 to 32767, so this scales it to 0 to 6: a draw of 16384 gives 114688 /
    // 32768, cut to 3. It has to match the way Injure picks its loss.
    const int k = crt_rand() * 7 / 32768;
    const int next = crt_rand() * second_of / 32768;
    // The generator is already two draws further on here, so the caller has to seed it again with
    // the result.
    if (k == loss && next == second) return seed;
  }
}

TEST_F(CrewState, MarineInjureLosesOneThingThenLife) {
  // Losses 1 to 5 take the hit from armour, weapon, first kit, second kit and gear in that order:
  // 100 - 8 = 92, and gear 20 - 8 = 12. Gear stops at 0 when the hit is larger. Supplies and
  // ammunition, losses 0 and 6, do not shrink by the hit but depend on a second draw.
  struct Row {
    int loss;         // which of the seven losses the draw picks
    int second_of, second;  // the draw that follows it
    int amount;
    int armour, weapon, kit1, kit2, gear, ammunition, supplies;
  };
  // Starting from armour 100, weapon 100, kits 100, gear 20, ammunition 1, supplies 1.
  const Row rows[] = {
      {0, 25, 0, 8, 100, 100, 100, 100, 20, 1, 0},   // supplies lost when the next draw is 0
      {0, 25, 1, 8, 100, 100, 100, 100, 20, 1, 1},   // kept otherwise
      {1, 25, 0, 8, 92, 100, 100, 100, 20, 1, 1},
      {2, 25, 0, 8, 100, 92, 100, 100, 20, 1, 1},
      {3, 25, 0, 8, 100, 100, 92, 100, 20, 1, 1},
      {4, 25, 0, 8, 100, 100, 100, 92, 20, 1, 1},
      {5, 25, 0, 8, 100, 100, 100, 100, 12, 1, 1},
      {5, 25, 0, 25, 100, 100, 100, 100, 0, 1, 1},   // the hit reaches the gear
      {6, 3, 0, 8, 100, 100, 100, 100, 20, 0, 1},    // one round lost when the next draw is 0
      {6, 3, 1, 8, 100, 100, 100, 100, 20, 1, 1},
  };
  for (const Row& row : rows) {
    auto* m = Add<OpenMarine<MarineTroop2>>(kCompartmentOperations, kPostOnStation, 97);
    // A life of 90 survives even the hit of 25, with 65 left, so no row ends in a death.
    m->life = 90;
    m->SetEquipment(100, 100, 20, 1, 1);
    // Seeded right before the hit. Anything drawing in between would use up the numbers that the
    // seed was chosen for.
    crt_srand(seed_drawing(row.loss, row.second_of, row.second));
    m->Injure(static_cast<uint8_t>(row.amount));
    SCOPED_TRACE(row.loss);
    EXPECT_EQ(m->Armour(), row.armour);
    EXPECT_EQ(m->Weapon(), row.weapon);
    EXPECT_EQ(m->Kit1(), row.kit1);
    EXPECT_EQ(m->Kit2(), row.kit2);
    EXPECT_EQ(m->Gear(), row.gear);
    EXPECT_EQ(m->Ammunition(), row.ammunition);
    EXPECT_EQ(m->Supplies(), row.supplies);
    // The life pays the full hit in each row, whatever the equipment lost: 82 after a hit of 8, 65
    // after one of 25.
    EXPECT_EQ(m->Life(), 90 - row.amount);
  }
}

// ---- Posts and stations ----

struct ClassRow {
  const char* name;
  std::function<CrewMember*(CrewWorld&)> make;
  // Both are compartment ids. A -1 stands for a class without a station of its own, where a post
  // leaves the station as it was.
  int16_t on_station, off_duty;  // their stations
  bool keeps_history_off_duty;
};

class CrewPosts : public CrewWorld {
 protected:
  template <class T>
  static ClassRow Row(const char* name, int16_t on_station, int16_t off_duty, bool keeps = false) {
    // The lambda captures nothing and names its return type, so that makers of different classes
    // all fit the one function type in ClassRow. The person belongs to the fixture, not to the
    // row.
    return {name, [](CrewWorld& w) -> CrewMember* { return w.Make<Open<T>>(); }, on_station,
            off_duty, keeps};
  }
  // One row for each class under test with its expected stations. Only the two troops keep their
  // post history when they go off duty.
  std::vector<ClassRow> Classes() {
    return {
        Row<Commander>("commander", 3, 15),
        Row<ChiefEngineer>("chief engineer", 30, 15),
        Row<FlightOfficer>("flight officer", 3, 15),
        Row<CommsOfficer>("comms officer", 3, 15),
        Row<NavigationOfficer>("navigation officer", 3, 15),
        Row<CombatOfficer>("combat officer", 6, 15),
        Row<MedicalOfficer>("medical officer", 17, 15),
        Row<ResearchEngineer>("research engineer", 18, 15),
        Row<TacticalOfficer>("tactical officer", 3, 15),
        Row<ScorpionPilot>("pilot", 32, 11),
        Row<SystemEngineer>("system engineer", 30, 11),
        Row<FlightEngineer>("flight engineer", 32, 11),
        Row<Medic>("medic", 17, 9),
        Row<MarineTroop1>("troop 1", 6, 10, true),
        Row<MarineTroop2>("troop 2", 6, 12, true),
        Row<Guest>("guest", 9, 9),
        Row<Prisoner>("prisoner", 19, 19),
        Row<Intruder>("intruder", -1, -1),
    };
  }
  // Activated and placed in the turbo shaft, whose station stays there until a post moves it.
  CrewMember* Place(const ClassRow& row) {
    // The row's maker returns a vacant person, so it has to be activated before it is placed.
    CrewMember* p = row.make(*this);
    p->Activate(17);
    p->PlaceIn(Room(kCompartmentTurboShaft));
    return p;
  }
};

TEST_F(CrewPosts, StationOfEveryPostByClass) {
  for (const ClassRow& row : Classes()) {
    CrewMember* p = Place(row);
    // The station a person starts from, and so the one expected wherever a row says -1.
    const int16_t shaft = kCompartmentTurboShaft;
    struct Post {
      int16_t post, station;
    };
    // The same person takes these posts one after another, so their order matters. The last one
    // sets no station and has to show the 58 left by the ATV post before it. Craft posts count up
    // with the craft: shuttle 2 is 51 + 2 = 53, ATV 3 is 55 + 3 = 58.
    const Post posts[] = {
        {kPostOnStation, row.on_station == -1 ? shaft : row.on_station},
        {kPostOffDuty, row.off_duty == -1 ? shaft : row.off_duty},
        {kPostTransporter, 5},
        {kPostShuttle + 2, 53},
        {kPostPatient, 17},
        {kPostDetained, 19},
        {kPostAtv + 3, 58},
        {kPostEscaped, 58},   // unchanged
    };
    for (const Post& post : posts) {
      p->SetPost(post.post);
      EXPECT_EQ(p->Post(), post.post) << row.name;
      EXPECT_EQ(p->StationId(), post.station) << row.name << " post " << post.post;
      // Checked with ASSERT because the next line goes through the pointer.
      ASSERT_NE(p->Station(), nullptr);
      EXPECT_EQ(p->Station()->Id(), p->StationId());
    }
    p->Vacate();
  }
}

TEST_F(CrewPosts, PostsOfTheTrades) {
  struct Row {
    std::function<CrewMember*(CrewWorld&)> make;
    int16_t post, station;
  };
  // Makers for the trades whose posts carry a number, each returning a vacant person owned by the
  // fixture.
  auto pilot = [](CrewWorld& w) -> CrewMember* { return w.Make<Open<LacePilot>>(); };
  auto system = [](CrewWorld& w) -> CrewMember* { return w.Make<Open<SystemEngineer>>(); };
  auto flight = [](CrewWorld& w) -> CrewMember* { return w.Make<Open<FlightEngineer>>(); };
  auto marine = [](CrewWorld& w) -> CrewMember* { return w.Make<Open<MarineTroop1>>(); };
  auto medic = [](CrewWorld& w) -> CrewMember* { return w.Make<Open<Medic>>(); };
  // The turbo shaft, compartment 1, is where everyone starts, so a station of 1 for posts such as
  // 310 and 300 means that it did not move. Pilot posts 302 to 305 and 306 to 309 both run over
  // the stations 47 to 50. For a system engineer a low post number is the id of the system to
  // repair, and the station is the compartment that holds it.
  const Row rows[] = {
      {pilot, 302, 47},  {pilot, 305, 50},  {pilot, 306, 47},  {pilot, 309, 50},
      {pilot, 310, 1},   // the evacuation pod keeps the station
      {system, 31, 30},  // the compartment holding system 31
      {system, 1, 3},    {system, 46, 41}, {system, 200, 41},  // a shuttle's system
      {system, 296, 1},  {system, 297, 16}, {system, 298, 31}, {system, 299, 40},
      {system, 300, 1},  // no role: unchanged
      {flight, 314, 47}, {flight, 317, 50}, {flight, 318, 41}, {flight, 325, 41},
      {marine, 340, 42}, {marine, 341, 6},  {marine, 331, 1},
      {medic, 331, 1},
  };
  for (const Row& row : rows) {
    CrewMember* p = row.make(*this);
    p->Activate(17);
    p->PlaceIn(Room(kCompartmentTurboShaft));
    p->SetPost(row.post);
    EXPECT_EQ(p->StationId(), row.station) << "post " << row.post;
    p->Vacate();
  }
}

TEST_F(CrewPosts, PostHistory) {
  for (const ClassRow& row : Classes()) {
    SCOPED_TRACE(row.name);
    CrewMember* p = Place(row);
    p->SetPost(kPostOnStation);
    // MoveTo pushes the current post into the history and takes the station from its caller, while
    // SetPost before it starts with no history.
    p->MoveTo(kPostTransporter, 5);
    EXPECT_EQ(p->Post(), kPostTransporter);
    EXPECT_EQ(p->PreviousPost(), kPostOnStation);
    EXPECT_EQ(p->PostBefore(), kNoPost);
    EXPECT_EQ(p->StationId(), 5);
    // The second move shifts the history by one: the transporter becomes the previous post and the
    // first post moves to the place before it.
    p->MoveTo(kPostPatient, 17);
    EXPECT_EQ(p->PreviousPost(), kPostTransporter);
    EXPECT_EQ(p->PostBefore(), kPostOnStation);

    // Off duty clears the history, except for the troops.
    p->SetPost(kPostOffDuty);
    // The troops still remember the transporter and the station here, and everybody else has
    // forgotten both.
    EXPECT_EQ(p->PreviousPost(), row.keeps_history_off_duty ? kPostTransporter : kNoPost);
    EXPECT_EQ(p->PostBefore(), row.keeps_history_off_duty ? kPostOnStation : kNoPost);

    // Back through the history: each return is a SetPost, which clears what is left.
    p->SetPost(kPostOnStation);
    p->MoveTo(kPostTransporter, 5);
    p->MoveTo(kPostPatient, 17);
    // The return takes up the transporter post again, and with it station 5. It does not step on
    // to the older entry, which is cleared.
    p->ReturnToPreviousPost();
    EXPECT_EQ(p->Post(), kPostTransporter);
    EXPECT_EQ(p->StationId(), 5);
    EXPECT_EQ(p->PreviousPost(), kNoPost);
    // With no history left, a return ends off duty.
    p->ReturnToPreviousPost();
    EXPECT_EQ(p->Post(), kPostOffDuty);

    // A transfer waits until it is taken up or cancelled.
    p->SetPost(kPostOnStation);
    p->AssignPost(kPostShuttle, 51);
    EXPECT_EQ(p->Flags() & kCrewTransferPending, kCrewTransferPending);
    // A second assignment while the first is pending is ignored, so the post stays with the
    // shuttle and the station stays 51.
    p->AssignPost(kPostAtv, 55);
    EXPECT_EQ(p->Post(), kPostShuttle);
    EXPECT_EQ(p->StationId(), 51);
    // Cancelling clears the flag and gives back the post held before the assignment.
    p->CancelTransfer();
    EXPECT_EQ(p->Flags() & kCrewTransferPending, 0);
    EXPECT_EQ(p->Post(), kPostOnStation);

    // Releasing a post takes it out of the history.
    p->MoveTo(kPostTransporter, 5);
    p->MoveTo(kPostPatient, 17);
    // The released post is not the current one, so the person stays a patient. The older entry
    // moves up into the gap, and the place behind it becomes empty.
    p->ReleasePost(kPostTransporter);
    EXPECT_EQ(p->Post(), kPostPatient);
    EXPECT_EQ(p->PreviousPost(), kPostOnStation);
    EXPECT_EQ(p->PostBefore(), kNoPost);
    // Releasing the current post falls back to the previous one. The next release finds the
    // history empty and ends off duty.
    p->ReleasePost(kPostPatient);
    EXPECT_EQ(p->Post(), kPostOnStation);
    p->ReleasePost(kPostOnStation);
    EXPECT_EQ(p->Post(), kPostOffDuty);
    p->Vacate();
  }
}

TEST_F(CrewPosts, QuartersAndSearchKinds) {
  auto* marine = Add<Open<MarineTroop2>>(kCompartmentBridge, kPostOnStation, 97);
  // Compartment 12 is the first choice of a second troop, the same one that the class table gives
  // as its off-duty station.
  EXPECT_EQ(marine->FindNode(kFindQuarters)->Id(), 12);
  EXPECT_EQ(marine->FindNode(kFindMeal)->Id(), kCompartmentGalley);
  EXPECT_EQ(marine->FindNode(kFindMedical)->Id(), kCompartmentMedibay);
  EXPECT_EQ(marine->FindNode(kFindOperational)->Id(), 2);  // the corridor next door
  // Kinds other than the search constants find nothing and return null, so a caller has to be
  // ready for that.
  for (int16_t kind : {0, 1, 2, 3, 5, 64, 0x7fff}) EXPECT_EQ(marine->FindNode(kind), nullptr);
  // Quarters that cannot be reached are passed over.
  Room(12)->RemoveNeighbour(Room(7));
  Room(7)->RemoveNeighbour(Room(12));
  // With 12 cut off the search goes on to 10, which is the off-duty station of the first troop.
  EXPECT_EQ(marine->FindNode(kFindQuarters)->Id(), 10);
  auto* prisoner = Add<Open<Prisoner>>(kCompartmentBridge, kPostOffDuty, 157);
  Room(19)->RemoveNeighbour(Room(16));
  Room(16)->RemoveNeighbour(Room(19));
  // A prisoner has no second choice: once 19 is cut off, there are no quarters to be found.
  EXPECT_EQ(prisoner->FindNode(kFindQuarters), nullptr);
  auto* intruder = Add<Open<Intruder>>(kCompartmentBridge, kPostEscaped, 197);
  // The -1 says that an intruder has no quarters at all, so the search returns null with nothing
  // cut off.
  EXPECT_EQ(intruder->QuartersId(0), -1);
  EXPECT_EQ(intruder->FindNode(kFindQuarters), nullptr);
}

TEST_F(CrewPosts, WalkingTowardTheStation) {
  // Counted before the engineer arrives, so the same number at the end shows that leaving the
  // bridge took the person off its list.
  const int on_bridge = Room(kCompartmentBridge)->Occupants().Count();
  auto* p = Add<Open<FlightEngineer>>(kCompartmentBridge, kPostOnStation, 37);
  ASSERT_EQ(p->StationId(), kCompartmentFlightDeck);
  // Bridge, deck 1 corridors, turbo shaft, deck 3 aft corridor, flight deck.
  const int16_t path[] = {2, 4, 7, 1, 31, 32, 32};
  // Each call moves one compartment. The path ends with 32 twice, because a step taken at the
  // station has to leave the person there.
  for (int16_t id : path) {
    p->StepTowardStation();
    EXPECT_EQ(p->CompartmentId(), id);
    // Whoever enters is added at the end of the occupant list, so the last entry has to be this
    // person.
    EXPECT_EQ(Room(id)->Occupants().ItemAt(Room(id)->Occupants().Count() - 1), p);
  }
  EXPECT_EQ(Room(kCompartmentBridge)->Occupants().Count(), on_bridge);

  // A full compartment stops the walk.
  p->SetPost(kPostOffDuty);
  ASSERT_EQ(p->StationId(), kCompartmentPersonnelQuarters2);
  std::vector<CrewMember*> crowd;
  // Fills the corridor next to the flight deck up to its limit, whatever that limit is. The way to
  // the quarters leads through it.
  while (Room(31)->HasRoom()) {
    auto* other = Make<Open<Medic>>();
    other->Activate(60);
    Room(31)->AddPerson(other);
    crowd.push_back(other);
  }
  // The step is refused and the person waits in 32, without looking for another way or getting
  // lost between the two lists.
  p->StepTowardStation();
  EXPECT_EQ(p->CompartmentId(), 32);
  // One person leaving is enough: the next step gets through to 31.
  crowd.back()->Vacate();
  p->StepTowardStation();
  EXPECT_EQ(p->CompartmentId(), 31);

  // Evacuation moves only under the evacuate alert.
  auto* q = Add<Open<Medic>>(kCompartmentBridge, kPostOnStation, 57);
  // Without the alert the call does nothing. With it the person moves a single compartment, from
  // the bridge to the corridor 2.
  q->CheckEvacuation();
  EXPECT_EQ(q->CompartmentId(), kCompartmentBridge);
  ship->alert_state = kAlertEvacuate;
  q->CheckEvacuation();
  EXPECT_EQ(q->CompartmentId(), 2);
}

TEST_F(CrewPosts, EnteringNeedsStrengthAndRoom) {
  struct Row {
    int16_t post;
    int condition;  // of the research lab's key system 18
    bool enters;
  };
  // The limit depends on the post. Someone on station enters down to a condition of 10, someone
  // off duty only from 25 up, and each limit is tested from both sides.
  const Row rows[] = {
      {kPostOnStation, 10, true}, {kPostOnStation, 9, false}, {kPostOffDuty, 25, true},
      {kPostOffDuty, 24, false},
  };
  for (const Row& row : rows) {
    auto* p = Add<Open<Medic>>(kCompartmentBridge, row.post, 57);
    ship->systems[18].SetCondition(row.condition);
    EXPECT_EQ(p->CanEnter(Room(kCompartmentResearchLab)), row.enters ? 1 : 0) << row.condition;
    p->Vacate();
  }
  // A system engineer always enters the station of its repair.
  ship->systems[18].SetCondition(5);
  // Post 18 is the repair of system 18, so the station is the lab itself. A condition of 5 would
  // keep others out, but a repair could never begin if it kept out the engineer as well.
  auto* e = Add<Open<SystemEngineer>>(kCompartmentBridge, 18, 17);
  ASSERT_EQ(e->StationId(), kCompartmentResearchLab);
  EXPECT_EQ(e->CanEnter(Room(kCompartmentResearchLab)), 1);
  // Once the engineer has an ordinary post the limit of 10 applies again, and 5 is too low.
  e->SetPost(kPostOnStation);
  EXPECT_EQ(e->CanEnter(Room(kCompartmentResearchLab)), 0);
}

// ---- Texts and colours ----

TEST_F(CrewState, StatusTextsAndColours) {
  struct Row {
    int16_t flags;
    int life, fatigue;
    int16_t post;
    const char* text;
    int status_colour, display_colour;
  };
  // The rows fix which condition wins. Radiation hides an infection unless the person is also
  // ready, when all three are shortened into one text. Cloning goes before dead, and active before
  // vacant. For a plain active person the status colour stays 10, while the display colour warns
  // of a low life, a high fatigue or a patient's post.
  const Row rows[] = {
      {kCrewActive | kCrewInfected | kCrewRadiated | kCrewReady, 100, 0, 301, "RA/IN/RD", 6, 6},
      {kCrewActive | kCrewRadiated | kCrewReady, 100, 0, 301, "RAD/RDY", 6, 6},
      {kCrewActive | kCrewInfected | kCrewRadiated, 100, 0, 301, "RADIATED", 6, 6},
      {kCrewActive | kCrewInfected | kCrewReady, 100, 0, 301, "INF/RDY", 6, 6},
      {kCrewActive | kCrewInfected, 100, 0, 301, "INFECTED", 6, 6},
      {kCrewActive | kCrewReady, 100, 0, 301, "READY", 10, 11},
      {kCrewDead | kCrewCloningSuspended, 0, 100, 333, "CLONING", 5, 5},
      {kCrewActive, 100, 0, kPostOffDuty, "ACTIVE", 10, 10},
      {kCrewActive, 50, 0, kPostOffDuty, "ACTIVE", 10, 14},   // the life's colour
      {kCrewActive, 100, 86, kPostOffDuty, "ACTIVE", 10, 12}, // the fatigue's colour
      {kCrewActive, 100, 0, kPostPatient, "ACTIVE", 10, 14},  // the post's colour
      {kCrewDead, 0, 100, kPostOffDuty, "DEAD", 8, 8},
      {kCrewVacant, 0, 0, kPostOffDuty, "VACANT", 7, 7},
      {kCrewVacant | kCrewActive, 100, 0, kPostOffDuty, "ACTIVE", 10, 10},
  };
  auto* p = Make<Open<Medic>>();
  for (const Row& row : rows) {
    // The fields are written directly, since the setters would apply their own rules and some of
    // these combinations would be hard to reach.
    p->flags = row.flags;
    p->life = static_cast<int8_t>(row.life);
    p->fatigue = static_cast<int8_t>(row.fatigue);
    p->post = row.post;
    EXPECT_STREQ(p->StatusText(), row.text) << row.flags;
    EXPECT_EQ(p->StatusColour(), row.status_colour) << row.text;
    EXPECT_EQ(p->DisplayColour(), row.display_colour) << row.text << " " << row.life;
  }
  struct Range {
    int value, life_colour, fatigue_colour;
  };
  // Both sides of each limit. The life's colour is 12 up to 14, 14 from 15 to 89 and 10 from 90.
  // The fatigue runs the other way: 10 up to 10, 14 from 11 to 85 and 12 from 86.
  for (const Range& r : {Range{14, 12, 14}, Range{15, 14, 14}, Range{89, 14, 12},
                         Range{90, 10, 12}, Range{10, 12, 10}, Range{11, 12, 14},
                         Range{85, 14, 14}, Range{86, 14, 12}}) {
    p->life = p->fatigue = static_cast<int8_t>(r.value);
    EXPECT_EQ(p->LifeColour(), r.life_colour) << r.value;
    EXPECT_EQ(p->FatigueColour(), r.fatigue_colour) << r.value;
  }
  const char* missions[] = {"NONE", "S & D", "PATROL", "REPAIR", "STRIKE", "UNKNOWN", "UNKNOWN"};
  // Code 5 is the first one past the texts and -1 lies below them. Both have to read UNKNOWN.
  const int16_t codes[] = {0, 1, 2, 3, 4, 5, -1};
  for (int i = 0; i < 7; ++i) {
    p->SetDeployParam(codes[i]);
    EXPECT_STREQ(p->AwayMissionText(), missions[i]);
  }
}

TEST_F(CrewState, NamesAndHostility) {
  const char* call_signs[] = {"SCORPION", "NIGHTWING", "HELLRAISER", "ROAMER",
                              "LACE",     "ROGUE",     "SHADOW",     "STARFIRE"};
  for (int i = 0; i < 8; ++i) {
    // The roster returns a plain crew member, so the cast also checks that slots 9 to 16 really
    // hold pilots, in the order of the call signs.
    auto* pilot = dynamic_cast<Pilot*>(ship->Person(static_cast<int16_t>(9 + i)));
    ASSERT_NE(pilot, nullptr);
    EXPECT_STREQ(pilot->Name(), call_signs[i]);
  }
  // Slot 0 has no name of its own and returns null, so code that shows officers' names has to
  // allow for it.
  EXPECT_EQ(dynamic_cast<Officer*>(ship->Person(0))->Name(), nullptr);
  for (int slot = 1; slot <= 8; ++slot) {
    auto* officer = dynamic_cast<Officer*>(ship->Person(static_cast<int16_t>(slot)));
    const std::string name = officer->Name();
    EXPECT_FALSE(name.empty());
    // Names may hold capitals and blanks only.
    for (char c : name) EXPECT_TRUE(c == ' ' || (c >= 'A' && c <= 'Z')) << name;
  }

  auto* guest = Make<Open<Guest>>();
  auto* prisoner = Make<Open<Prisoner>>();
  auto* intruder = Make<Open<Intruder>>();
  // The casts give both persons the one type that the list needs.
  for (CrewMember* p : {static_cast<CrewMember*>(guest), static_cast<CrewMember*>(prisoner)}) {
    p->Activate(130);
    p->SetPost(kPostOffDuty);
    EXPECT_EQ(p->Flags() & kCrewHostile, 0);
    // Guests and prisoners turn hostile through this post. The flag was still clear while they
    // were off duty.
    p->SetPost(kPostEscaped);
    EXPECT_EQ(p->Flags() & kCrewHostile, kCrewHostile);
  }
  EXPECT_EQ(intruder->Flags() & kCrewHostile, kCrewHostile);  // even vacant
}

TEST_F(CrewState, GuestNameIsCutToItsField) {
  auto* g = Make<Open<Guest>>();
  g->Activate(117, "AMBASSADOR OF THE OUTER RINGS");
  // The name is cut to 19 characters, which leaves one byte of its 20-byte field for the ending
  // zero.
  EXPECT_STREQ(g->Name(), "AMBASSADOR OF THE O");
  EXPECT_GE(g->Level(), 35);
  EXPECT_LE(g->Level(), 80);
  EXPECT_TRUE(g->IsActive());
  g->Vacate();
  EXPECT_STREQ(g->Name(), "- - -");
  // A null name is accepted and gives an empty one. The dashes belong only to a vacant place.
  g->Activate(117, nullptr);
  EXPECT_STREQ(g->Name(), "");
}

// ---- The person records ----

struct RecordRow {
  const char* name;
  std::function<CrewMember*(CrewWorld&)> make;
  // The common part takes 28 bytes, so the size is base_at + 28: 11 + 28 = 39 for a pilot, 20 + 28
  // = 48 for a guest.
  size_t size;
  size_t base_at;  // where the common part begins
};

std::vector<RecordRow> record_rows() {
  // The tag carries a class as a value without building a person of that class, and the lambda
  // gets the class back from the tag's type.
  auto make = [](auto tag) {
    using T = typename decltype(tag)::type;
    return [](CrewWorld& w) -> CrewMember* { return w.Make<Open<T>>(); };
  };
  return {
      {"system engineer", make(std::type_identity<SystemEngineer>{}), 28, 0},
      {"intruder", make(std::type_identity<Intruder>{}), 28, 0},
      {"officer", make(std::type_identity<MedicalOfficer>{}), 30, 2},
      {"pilot", make(std::type_identity<RoguePilot>{}), 39, 11},
      {"marine", make(std::type_identity<MarineTroop1>{}), 34, 6},
      {"guest", make(std::type_identity<Guest>{}), 48, 20},
  };
}

std::vector<uint8_t> record_of(const CrewMember& p) {
  // Tests compare persons through these bytes, which also covers fields that have no getter.
  ByteWriter w;
  p.Save(w);
  return w.data();
}

TEST_F(CrewState, RecordsRoundTripByteForByte) {
  for (const RecordRow& row : record_rows()) {
    SCOPED_TRACE(row.name);
    CrewMember* p = row.make(*this);
    p->Activate(151);
    // Each family fills the part that stands before the common one. A pilot takes the officer's
    // branch, while the system engineer and the intruder have no such part and skip them all.
    if (auto* officer = dynamic_cast<Officer*>(p)) {
      officer->Activate(12);  // a pilot's ratings too
      officer->SetMark(3);
    } else if (auto* marine = dynamic_cast<Marine*>(p)) {
      marine->Arm();
      marine->SetPost(kPostPreparing);
    } else if (auto* guest = dynamic_cast<Guest*>(p)) {
      guest->Activate(120, "TRADE ENVOY");
    }
    p->PlaceIn(Room(kCompartmentGalley));
    // Two moves fill the post history, and the setters below give other fields values of their
    // own, so a field lost on the way would show in the bytes.
    p->MoveTo(kPostShuttle, 51);
    p->MoveTo(kPostPatient, 17);
    p->SetDeployParam(3);
    p->SetAwayLocation(1042);
    p->SetLife(77);
    p->SetRadioSilent(1);

    const auto image = record_of(*p);
    // ASSERT, because the checks below index into the image by fixed offsets.
    ASSERT_EQ(image.size(), row.size);
    CrewMember* copy = row.make(*this);
    ByteReader r(image);
    ASSERT_TRUE(copy->Load(r));
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(record_of(*copy), image);
    // Load restores the compartment's id but not the link to it, so the location stays null until
    // the link is made again.
    EXPECT_EQ(copy->Location(), nullptr);  // linked again by the crew file's reader
    EXPECT_EQ(copy->CompartmentId(), kCompartmentGalley);
    EXPECT_EQ(copy->StationId(), kCompartmentMedibay);
    EXPECT_EQ(copy->Life(), 77);
    EXPECT_EQ(copy->Post(), kPostPatient);
    EXPECT_EQ(copy->PreviousPost(), kPostShuttle);
    EXPECT_EQ(copy->PersonId(), p->PersonId());

    // The common part's fields where the crew file keeps them.
    const size_t b = row.base_at;
    EXPECT_EQ(image[b + 0], p->Level());
    EXPECT_EQ(image[b + 1], 1);                                          // radio silence
    // Numbers of two bytes are stored low byte first. The away location 1042 is 0x0412, so its
    // bytes are 0x12 and 0x04, and both are needed to get it back.
    EXPECT_EQ(image[b + 2] | image[b + 3] << 8, kCompartmentGalley);   // location id
    EXPECT_EQ(image[b + 4] | image[b + 5] << 8, kCompartmentMedibay);  // station id
    EXPECT_EQ(image[b + 10] | image[b + 11] << 8, kPostPatient);
    EXPECT_EQ(image[b + 16] | image[b + 17] << 8, 1042);               // away location
    EXPECT_EQ(image[b + 18], 77);                                        // life
    EXPECT_EQ(image[b + 26] | image[b + 27] << 8, p->PersonId());

    // One byte short: refused, the person unchanged, the reader failed.
    CrewMember* fresh = row.make(*this);
    // Load has to be all or nothing: a short record must not leave a person half filled, so the
    // bytes from before are kept for comparison.
    const auto before = record_of(*fresh);
    ByteReader short_reader(image.data(), image.size() - 1);
    EXPECT_FALSE(fresh->Load(short_reader));
    EXPECT_FALSE(short_reader.ok());
    EXPECT_EQ(record_of(*fresh), before);
  }
}

TEST_F(CrewState, RecordPrefixesOfTheFamilies) {
  auto* pilot = Make<Open<ShadowPilot>>();
  // A fixed seed gives the same pilot on every run, should activating draw from the generator.
  crt_srand(9);
  pilot->Activate(15);
  const auto p = record_of(*pilot);
  EXPECT_EQ(p[0], pilot->Dogfighting());
  EXPECT_EQ(p[1], pilot->Bombing());
  // Right after activation the current ratings equal the base ratings, so bytes 6 and 7 repeat
  // bytes 0 and 1.
  EXPECT_EQ(p[6], pilot->Dogfighting());  // the base ratings
  EXPECT_EQ(p[7], pilot->Bombing());
  EXPECT_EQ(p[9], pilot->BaseLevel());
  EXPECT_EQ(p[10], 0);                     // the mark

  auto* marine = Make<OpenMarine<MarineTroop2>>();
  marine->Activate(100);
  // Five different values in a row, so that two stocks written in the wrong order would show.
  marine->SetEquipment(11, 12, 13, 14, 15);
  // A countdown of -1 is stored in one signed byte and appears as 0xff at the start of the record.
  marine->countdown = -1;
  const auto m = record_of(*marine);
  EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 6),
            (std::vector<uint8_t>{0xff, 11, 12, 13, 14, 15}));

  // A stored name without its end is cut at 19 characters.
  auto* guest = Make<Open<Guest>>();
  guest->Activate(117, "X");
  auto g = record_of(*guest);
  // Overwrites the whole name field, its ending zero included. Load has to set an end itself, or
  // reading the name would run on into whatever follows it.
  std::memset(g.data(), 'N', kGuestNameSize);
  ByteReader r(g);
  ASSERT_TRUE(guest->Load(r));
  EXPECT_EQ(std::string(guest->Name()), std::string(19, 'N'));
}

}  // namespace
