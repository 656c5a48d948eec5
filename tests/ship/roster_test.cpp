// The roster of a new ship: per-slot operations and their neutral values, titles and post
// texts, counts, visitors, evacuation, manning the craft, hijacking and the career helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "crew_fixture.h"
#include "ship/reports.h"
#include "ship/shipdraw.h"

namespace {

class Roster : public CrewWorld {
 public:
  // Puts a test person of class P into a roster slot in place of the ship's own, active in
  // a compartment on a post. The ship's person goes to the fixture to be freed.
  template <class P>
  P* Replace(int16_t slot, int16_t room, int16_t post) {
    CrewMember* old = ship->roster[slot];
    if (old->Location()) old->Location()->RemovePerson(old);
    persons.emplace_back(old);
    auto* p = new P;
    ship->roster[slot] = p;
    p->CrewMember::Activate(slot);
    p->PlaceIn(Room(room));
    p->SetPost(post);
    return p;
  }

  int CountOnPost(int16_t post) const {
    int n = 0;
    for (const CrewMember* p : ship->roster) n += p->Post() == post ? 1 : 0;
    return n;
  }
};

TEST_F(Roster, NoPersonGivesTheNeutralValues) {
  const int vacant_colour = ship->PersonColour(kFirstGuest);
  const int on_bridge = Room(kCompartmentBridge)->Occupants().Count();
  for (int16_t slot : {int16_t{255}, int16_t{237}, int16_t{-1}}) {
    EXPECT_EQ(ship->Person(slot), nullptr);
    EXPECT_EQ(ship->PersonFlags(slot), kCrewVacant) << slot;
    EXPECT_EQ(ship->PersonPost(slot), kPostOffDuty) << slot;
    EXPECT_EQ(ship->PersonColour(slot), vacant_colour) << slot;
    EXPECT_STREQ(ship->PostText(slot), "- - - - -") << slot;
    EXPECT_STREQ(ship->PersonTitle(slot), "UNKNOWN") << slot;
    EXPECT_EQ(ship->IsAboard(slot), 0) << slot;
    ship->SendOffDuty(slot);
    ship->SetPersonPost(slot, kPostOnStation);
    ship->SetPersonFlags(slot, kCrewInfected);
    ship->InjurePerson(slot, 50);
    ship->KillPerson(slot);
    ship->HealPerson(slot);
    ship->CurePerson(slot);
    ship->PlacePerson(slot, kCompartmentBridge);
  }
  EXPECT_EQ(ship->status, kCareerActive);
  EXPECT_EQ(Room(kCompartmentBridge)->Occupants().Count(), on_bridge);
}

TEST_F(Roster, PerSlotOperations) {
  ship->SendOffDuty(17);
  EXPECT_EQ(ship->PersonPost(17), kPostOffDuty);
  ship->SetPersonPost(17, kPostOnStation);
  EXPECT_EQ(ship->PersonPost(17), kPostOnStation);
  ship->SetPersonFlags(17, kCrewInfected);
  EXPECT_EQ(ship->PersonFlags(17), kCrewActive | kCrewInfected);
  ship->CurePerson(17);
  EXPECT_EQ(ship->PersonFlags(17), kCrewActive);
  ship->Person(17)->SetLife(50);
  ship->HealPerson(17);
  EXPECT_EQ(ship->Person(17)->Life(), 75);
  ship->HealPerson(17);
  EXPECT_EQ(ship->Person(17)->Life(), 100);
  ship->InjurePerson(17, 300);  // more than any life: dead, not a small wrapped hurt
  EXPECT_TRUE(ship->Person(17)->IsDead());

  // Placing moves the person, and the station stays.
  const int16_t station = ship->Person(18)->StationId();
  ship->PlacePerson(18, kCargoBay);
  EXPECT_EQ(ship->Person(18)->CompartmentId(), kCargoBay);
  EXPECT_EQ(Room(kCompartmentPersonnelQuarters2)->FindNodeOfPerson(18, 11), Room(kCargoBay));
  EXPECT_EQ(ship->Person(18)->StationId(), station);
  int places = 0;
  for (ShipNode* room : *ship->node_list)
    for (CrewMember* p : room->Occupants()) places += p == ship->Person(18) ? 1 : 0;
  EXPECT_EQ(places, 1);
  ship->PlacePerson(18, kCompartments);  // no such compartment
  EXPECT_EQ(ship->Person(18)->CompartmentId(), kCargoBay);

  ship->KillPerson(1);
  EXPECT_EQ(ship->status, kCareerActive);
  ship->KillPerson(0);
  EXPECT_TRUE(ship->Person(0)->IsDead());
  EXPECT_EQ(ship->status, kCareerKilledInAction);
}

TEST_F(Roster, Titles) {
  ASSERT_EQ(ship->AddGuest("DR. HELVA QUOSS", kCompartmentLibrary), kFirstGuest);
  struct Case {
    int16_t slot;
    const char* title;
  } cases[] = {
      {0, "<AVAILABLE>"},    {1, "TAVEK MORRAN"},       {8, "MIRA DOSSEN"},
      {9, "SCORPION"},       {16, "STARFIRE"},          {17, "SYSTEM ENG. #1"},
      {36, "SYSTEM ENG. #20"}, {37, "FLIGHT ENG. #1"},  {56, "FLIGHT ENG. #20"},
      {57, "MEDIC #1"},      {76, "MEDIC #20"},         {77, "MARINE #1"},
      {116, "MARINE #40"},   {117, "DR. HELVA QUOSS"},  {118, "- - -"},
      {157, "PRISONER #1"},  {196, "PRISONER #40"},     {197, "INTRUDER #1"},
      {236, "INTRUDER #40"},
  };
  for (const Case& c : cases) EXPECT_STREQ(ship->PersonTitle(c.slot), c.title) << c.slot;
}

// Texts that follow from the post alone.
TEST_F(Roster, PostTextsByPost) {
  auto* p = Replace<Open<SystemEngineer>>(17, kCompartmentEngineering, kPostOnStation);
  struct Case {
    int16_t post;
    const char* text;
  } cases[] = {
      {301, "ON-STATION"},      {302, "IC1 PILOT"},         {305, "IC4 PILOT"},
      {306, "IC1 COPILOT"},     {309, "IC4 COPILOT"},       {310, "IC1 EVAC POD"},
      {313, "IC4 EVAC POD"},    {314, "READYING IC1"},      {317, "READYING IC4"},
      {326, "TRANSPORTER"},     {327, "SHUTTLE 1"},         {330, "SHUTTLE 4"},
      {331, "SEARCHING"},       {334, "DETENTION HOLD"},    {335, "ESCAPED"},
      {336, "HIJACKED SC1"},    {339, "HIJACKED SC4"},      {341, "READY TO DEPLOY"},
      {343, "EXTRACT"},         {344, "ATV 1"},             {347, "ATV 4"},
      {0, "REPAIRS ON DECK1"},  {11, "REPAIRS ON DECK1"},   {296, "REPAIRS ON DECK1"},
      {12, "REPAIRS ON DECK2"}, {23, "REPAIRS ON DECK2"},   {297, "REPAIRS ON DECK2"},
      {24, "REPAIRS ON DECK3"}, {43, "REPAIRS ON DECK3"},   {298, "REPAIRS ON DECK3"},
      {44, "REPAIRS ON SDECK"}, {52, "REPAIRS ON SDECK"},   {299, "REPAIRS ON SDECK"},
      {53, "REPAIRS ON IC1"},   {60, "REPAIRS ON IC1"},     {68, "REPAIRS ON IC1"},
      {69, "REPAIRS ON IC2"},   {116, "REPAIRS ON IC4"},    {117, "REPAIRS ON SH1"},
      {128, "REPAIRS ON SH1"},  {129, "REPAIRS ON SH2"},    {164, "REPAIRS ON SH4"},
      {165, "REPAIRS ON ATV1"}, {179, "REPAIRS ON ATV2"},   {220, "REPAIRS ON ATV4"},
      {221, "UNKNOWN"},         {295, "UNKNOWN"},           {300, "UNKNOWN"},
      {318, "UNKNOWN"},         {325, "UNKNOWN"},           {342, "UNKNOWN"},
      {348, "UNKNOWN"},         {-1, "UNKNOWN"},            {340, "PREP FOR COMBAT"},
      {kPostOffDuty, "ENGINEERING"},  // where the person is
  };
  for (const Case& c : cases) {
    p->post = c.post;
    EXPECT_STREQ(ship->PostText(17), c.text) << c.post;
  }
}

TEST_F(Roster, PostTextsByState) {
  // Off duty: where the person is.
  auto* p = Replace<Open<SystemEngineer>>(17, kCompartmentPersonnelQuarters2, kPostOffDuty);
  EXPECT_STREQ(ship->PostText(17), "PERSONNEL QTRS 2");
  Room(kCompartmentPersonnelQuarters2)->RemovePerson(p);
  EXPECT_STREQ(ship->PostText(17), "UNKNOWN");

  // Away: the location's name.
  p->post = kPostAway;
  p->SetAwayLocation(20);
  EXPECT_STREQ(ship->PostText(17), "MARS");
  p->SetAwayLocation(9999);
  EXPECT_STREQ(ship->PostText(17), "UNKNOWN");

  p->post = kPostPatient;
  EXPECT_STREQ(ship->PostText(17), "MEDIBAY");
  p->flags = kCrewDead;
  EXPECT_STREQ(ship->PostText(17), "- - - - -");
  p->flags = kCrewVacant;
  EXPECT_STREQ(ship->PostText(17), "- - - - -");

  // A dead officer being cloned shows the clone's growth.
  ship->KillPerson(6);
  EXPECT_STREQ(ship->PostText(6), "- - - - -");
  ship->Person(6)->HandleEvent(kCrewEventCloneStart);
  ship->Person(6)->SetLife(40);
  EXPECT_STREQ(ship->PostText(6), "40% COMPLETE");
  ship->Person(6)->HandleEvent(kCrewEventCloneSuspend);
  EXPECT_STREQ(ship->PostText(6), "SUSPENDED");
}

TEST_F(Roster, MarinePreparationCountdown) {
  auto* marine =
      Replace<OpenMarine<MarineTroop1>>(77, kCompartmentTroopDeploymentBay, kPostPreparing);
  struct Case {
    int countdown;
    bool combat_officer;  // on station
    const char* text;
  } cases[] = {
      {12, false, "READY IN 12 MINS"}, {12, true, "READY IN 3 MINS"},
      {1, false, "READY IN 1 MIN"},    {2, false, "READY IN 2 MINS"},
      {5, true, "READY IN 1 MIN"},     {6, true, "READY IN 2 MINS"},
      {1, true, "READY IN 1 MIN"},     {0, false, "PREP FOR COMBAT"},
      {-1, true, "PREP FOR COMBAT"},   // not started
  };
  for (const Case& c : cases) {
    marine->countdown = static_cast<int8_t>(c.countdown);
    ship->SetPersonPost(5, c.combat_officer ? kPostOnStation : kPostOffDuty);
    EXPECT_STREQ(ship->PostText(77), c.text) << c.countdown << " " << c.combat_officer;
  }
}

TEST_F(Roster, Counts) {
  EXPECT_EQ(ship->CountActiveOfficers(), 9);
  EXPECT_EQ(ship->CountActivePilots(), 8);
  EXPECT_EQ(ship->CountActiveSystemEngineers(), 20);
  EXPECT_EQ(ship->CountActiveFlightEngineers(), 20);
  EXPECT_EQ(ship->CountActiveMedics(), 20);
  EXPECT_EQ(ship->CountActiveMarines(), 40);
  EXPECT_EQ(ship->CountActiveGuests(), 0);
  EXPECT_EQ(ship->CountActivePrisoners(), 0);
  ship->KillPerson(3);
  ship->KillPerson(16);
  ship->KillPerson(36);
  ship->KillPerson(37);
  ship->KillPerson(76);
  ship->KillPerson(116);
  ship->AddGuest("A", kCompartmentLibrary);
  ship->AddPrisoner(kCompartmentDetentionHold);
  ship->AddPrisoner(kCompartmentDetentionHold);
  EXPECT_EQ(ship->CountActiveOfficers(), 8);
  EXPECT_EQ(ship->CountActivePilots(), 7);
  EXPECT_EQ(ship->CountActiveSystemEngineers(), 19);
  EXPECT_EQ(ship->CountActiveFlightEngineers(), 19);
  EXPECT_EQ(ship->CountActiveMedics(), 19);
  EXPECT_EQ(ship->CountActiveMarines(), 39);
  EXPECT_EQ(ship->CountActiveGuests(), 1);
  EXPECT_EQ(ship->CountActivePrisoners(), 2);

  // Transfers pending, in slot order.
  EXPECT_EQ(ship->CountTransferPending(), 0);
  ship->Person(40)->AssignPost(kPostOnStation, kCompartmentFlightDeck);
  ship->Person(20)->AssignPost(kPostTransporter, kCompartmentTransporterRoom);
  EXPECT_EQ(ship->CountTransferPending(), 2);
  EXPECT_EQ(ship->NthTransferPending(0), 20);
  EXPECT_EQ(ship->NthTransferPending(1), 40);
  EXPECT_EQ(ship->NthTransferPending(2), kNoPerson);
  ship->StartEvacuation();
  ship->EndEvacuation();
  EXPECT_EQ(ship->CountTransferPending(), 0);
}

TEST_F(Roster, GuestsTakeVacantThenDeadPlaces) {
  for (int i = 0; i < kVisitorGroupSize; ++i)
    ASSERT_EQ(ship->AddGuest("GUEST", kCompartmentLibrary), kFirstGuest + i);
  EXPECT_EQ(ship->AddGuest("ONE TOO MANY", kCompartmentLibrary), kNoPerson);
  EXPECT_EQ(ship->CountActiveGuests(), kVisitorGroupSize);

  ship->KillPerson(130);
  EXPECT_EQ(ship->AddGuest("AFTER", kCompartmentLibrary), 130);
  EXPECT_STREQ(ship->PersonTitle(130), "AFTER");
  EXPECT_EQ(ship->Person(130)->CompartmentId(), kCompartmentLibrary);

  // A vacant place goes before a dead one, wherever they are.
  ship->KillPerson(120);
  ship->ReleaseGuest(140);
  EXPECT_STREQ(ship->PersonTitle(140), "- - -");
  EXPECT_EQ(ship->Person(140)->Location(), nullptr);
  EXPECT_EQ(ship->AddGuest("VACANT PLACE", kCompartmentLibrary), 140);
  EXPECT_EQ(ship->AddGuest("DEAD PLACE", kCompartmentLibrary), 120);
  EXPECT_EQ(Room(kCompartmentLibrary)->Occupants().Count(), kVisitorGroupSize);
}

TEST_F(Roster, VisitorsComeAboard) {
  // In a compartment: a guest off duty with its station in the personnel quarters. Its
  // activation draws as a guest's does, once.
  crt_srand(5);
  ship_draw(15);
  const int level = 35 + ship_draw(46);
  const uint32_t after = crt_rand_state();
  crt_srand(5);
  const int16_t guest = ship->AddGuest("ABCDEFGHIJKLMNOPQRSTUVWXYZ", kCompartmentLibrary);
  EXPECT_EQ(ship->Person(guest)->Level(), level);
  EXPECT_EQ(crt_rand_state(), after);
  EXPECT_STREQ(ship->PersonTitle(guest), "ABCDEFGHIJKLMNOPQRS");  // 19 characters
  EXPECT_EQ(ship->PersonPost(guest), kPostOffDuty);
  EXPECT_EQ(ship->Person(guest)->StationId(), kCompartmentPersonnelQuarters1);
  EXPECT_EQ(ship->IsAboard(guest), 1);

  // An intruder starts escaped, and counts as aboard.
  const int16_t intruder = ship->AddIntruder(kCargoBay);
  EXPECT_EQ(intruder, kFirstIntruder);
  EXPECT_EQ(ship->PersonPost(intruder), kPostEscaped);
  EXPECT_EQ(ship->Person(intruder)->CompartmentId(), kCargoBay);
  EXPECT_EQ(ship->CountIntrudersAboard(), 1);
  EXPECT_EQ(ship->CountEscapedAboard(), 0);  // guests and prisoners only
  EXPECT_NE(Room(kCargoBay)->Status() & kNodeHostilePresent, 0);

  // Away: on the planet with the location, and not aboard.
  const int16_t prisoner = ship->AddPrisoner(1005);
  EXPECT_EQ(prisoner, kFirstPrisoner);
  EXPECT_EQ(ship->Person(prisoner)->CompartmentId(), kCompartmentPlanet);
  EXPECT_EQ(ship->PersonPost(prisoner), kPostAway);
  EXPECT_EQ(ship->Person(prisoner)->AwayLocation(), 1005);
  EXPECT_EQ(ship->IsAboard(prisoner), 0);

  const int16_t held = ship->AddPrisoner(kCompartmentDetentionHold);
  EXPECT_EQ(ship->PersonPost(held), kPostOffDuty);
  EXPECT_EQ(ship->CountEscapedAboard(), 0);
  ship->SetPersonPost(held, kPostEscaped);
  ship->SetPersonPost(prisoner, kPostEscaped);  // escaped on the planet: not aboard
  EXPECT_EQ(ship->CountEscapedAboard(), 1);

  // A compartment the ship does not have takes nobody and changes nothing.
  for (int16_t nowhere : {int16_t{60}, int16_t{1000}, int16_t{-5}}) {
    EXPECT_EQ(ship->AddGuest("LOST", nowhere), kNoPerson) << nowhere;
    EXPECT_EQ(ship->AddPrisoner(nowhere), kNoPerson) << nowhere;
    EXPECT_EQ(ship->AddIntruder(nowhere), kNoPerson) << nowhere;
  }
  EXPECT_EQ(ship->CountActiveGuests(), 1);
  EXPECT_EQ(ship->CountActivePrisoners(), 2);
  EXPECT_EQ(ship->PersonFlags(kFirstGuest + 1), kCrewVacant);

  // Releases touch only their own group.
  ship->ReleasePrisoner(1);
  ship->ReleaseIntruder(guest);
  ship->ReleaseGuest(intruder);
  EXPECT_TRUE(ship->Person(1)->IsActive());
  EXPECT_TRUE(ship->Person(guest)->IsActive());
  EXPECT_TRUE(ship->Person(intruder)->IsActive());
  ship->ReleaseIntruder(intruder);
  ship->ReleasePrisoner(held);
  EXPECT_EQ(ship->PersonFlags(intruder) & kCrewVacant, kCrewVacant);
  EXPECT_EQ(Room(kCargoBay)->Occupants().Count(), 0);
  EXPECT_EQ(ship->CountIntrudersAboard(), 0);
  EXPECT_EQ(ship->CountActivePrisoners(), 1);
}

TEST_F(Roster, AboardMeansReachableFromTheBridge) {
  EXPECT_EQ(ship->IsAboard(9), 1);  // in a docked interceptor
  EXPECT_EQ(ship->IsAboard(17), 1);
  ASSERT_EQ(ship->LaunchInterceptor(0), nullptr);
  EXPECT_EQ(ship->IsAboard(9), 0);
  EXPECT_EQ(ship->IsAboard(10), 0);
  EXPECT_EQ(ship->IsAboard(11), 1);
  ship->KillPerson(17);
  EXPECT_EQ(ship->IsAboard(17), 0);
  EXPECT_EQ(ship->IsAboard(kFirstGuest), 0);  // vacant
}

TEST_F(Roster, EvacuationKeepsThePreviousAlertState) {
  ship->alert_state = kAlertYellow;
  ship->StartEvacuation();
  EXPECT_EQ(ship->alert_state, kAlertEvacuate);
  ship->StartEvacuation();  // a second order keeps the state saved first
  EXPECT_EQ(ship->saved_alert_state, kAlertYellow);
  ship->EndEvacuation();
  EXPECT_EQ(ship->alert_state, kAlertYellow);
}

TEST_F(Roster, ManCraftFillsEmptyShuttlesFirstThenVehicles) {
  ship->ManCraft();
  // The pilots keep their seats; everyone else aboard who is free gets a seat in slot
  // order, an empty shuttle first, then any with room, then the vehicles.
  for (int16_t slot = kFirstPilot; slot < kFirstPilot + kPilots; ++slot)
    EXPECT_EQ(ship->PersonFlags(slot) & kCrewTransferPending, 0) << slot;
  const int16_t first_posts[] = {327, 328, 329, 330, 327, 327};
  for (int16_t slot = 0; slot < 6; ++slot)
    EXPECT_EQ(ship->PersonPost(slot), first_posts[slot]) << slot;
  for (int16_t i = 0; i < kCarriedCraft; ++i) {
    EXPECT_EQ(CountOnPost(static_cast<int16_t>(kPostShuttle + i)), 20) << i;
    EXPECT_EQ(CountOnPost(static_cast<int16_t>(kPostAtv + i)), 4) << i;
  }
  EXPECT_EQ(ship->Person(0)->StationId(), kCompartmentShuttleFirst);
  EXPECT_EQ(ship->Person(1)->StationId(), kCompartmentShuttleFirst + 1);
  EXPECT_EQ(ship->CountTransferPending(), 4 * 20 + 4 * 4);
  // Those left over keep their posts.
  EXPECT_EQ(ship->PersonPost(116), kPostOffDuty);
  EXPECT_EQ(ship->PersonFlags(116) & kCrewTransferPending, 0);

  // A second order changes nothing: the seated are waiting or seated.
  ship->ManCraft();
  EXPECT_EQ(ship->CountTransferPending(), 4 * 20 + 4 * 4);
}

TEST_F(Roster, ManCraftSeatsAPilot) {
  // With every seat of the ready interceptors taken, a pilot off the seat goes to a shuttle.
  ship->SendOffDuty(9);
  ship->interceptors[0].state = kCraftOffline;
  ship->ManCraft();
  EXPECT_EQ(ship->PersonPost(9), kPostShuttle);
  EXPECT_EQ(ship->Person(9)->StationId(), kCompartmentShuttleFirst);
  EXPECT_EQ(ship->PersonFlags(9) & kCrewTransferPending, kCrewTransferPending);
  EXPECT_EQ(ship->PersonPost(10), kPostCopilot);  // already seated

  // With its interceptor ready, the pilot goes back to the free seat.
  ship->Person(9)->CancelTransfer();
  ship->interceptors[0].state = kCraftReady;
  ship->ManCraft();
  EXPECT_EQ(ship->PersonPost(9), kPostPilot);
  EXPECT_EQ(ship->Person(9)->StationId(), kCompartmentInterceptorFirst);
  EXPECT_EQ(ship->PersonFlags(9) & kCrewTransferPending, kCrewTransferPending);
}

TEST_F(Roster, ManCraftSkipsTheUnready) {
  for (ShuttleRecord& s : ship->shuttles) s.state = kCraftOffline;
  ship->atvs[2].state = kCraftReady;
  ship->ManCraft();
  EXPECT_EQ(CountOnPost(kPostShuttle), 0);
  EXPECT_EQ(ship->CountTransferPending(), 0);  // vehicles go only with a ready shuttle

  ship->shuttles[1].state = kCraftReady;
  ship->shuttles[1].atv = 2;
  ship->atvs[2].state = kCraftOffline;
  ship->ManCraft();
  EXPECT_EQ(CountOnPost(kPostShuttle + 1), 20);
  EXPECT_EQ(CountOnPost(kPostAtv + 2), 0);
  EXPECT_EQ(ship->CountTransferPending(), 20);
}

TEST_F(Roster, HijackersStealAnInterceptor) {
  const int16_t intruder = ship->AddIntruder(kCompartmentInterceptorFirst + 2);
  EXPECT_EQ(ship->CheckHijacking(), 6 + 2);
  EXPECT_EQ(ship->interceptors[2].state, kCraftStolen);
  EXPECT_EQ(ship->bay_interceptor[2], kFreeBay);
  EXPECT_EQ(ship->IsAboard(intruder), 0);
  // The pilots were aboard, so the tactical officer reports a launch before the theft.
  ASSERT_EQ(ship->command_list->Count(), 2);
  EXPECT_EQ(ship->command_list->ItemAt(0)->id, 211 + 2);
  EXPECT_EQ(ship->command_list->ItemAt(0)->source, 8);
  EXPECT_EQ(ship->command_list->ItemAt(1)->id, 401);
  EXPECT_EQ(ship->command_list->ItemAt(1)->source, 5);

  // Gone with the craft: the next check finds nobody to steal with. With the combat officer
  // off station a theft is not reported, and a lone hijacker's launch never is.
  EXPECT_EQ(ship->CheckHijacking(), 0);
  for (int16_t pilot : {kFirstPilot + 6, kFirstPilot + 7})
    ship->PlacePerson(pilot, kCompartmentFlightDeck);
  ship->AddIntruder(kCompartmentInterceptorFirst + 3);
  ship->SendOffDuty(5);
  EXPECT_EQ(ship->CheckHijacking(), 6 + 3);
  EXPECT_EQ(ship->command_list->Count(), 2);
}

TEST_F(Roster, HijackersLoadAShuttleWithLoot) {
  ship->AddIntruder(kCompartmentShuttleFirst + 1);
  int stores = 0;
  for (int code = 0; code < kCargoCodes; ++code) stores += ship->item_counts[code];
  const uint16_t space[] = {ship->storage_space[0], ship->storage_space[1]};
  crt_srand(77);
  EXPECT_EQ(ship->CheckHijacking(), 1 + 1);
  EXPECT_EQ(ship->shuttles[1].state, kCraftStolen);
  int loot = 0, stores_after = 0;
  for (int code = 0; code < kCargoCodes; ++code) {
    loot += ship->shuttles[1].cargo[code];
    stores_after += ship->item_counts[code];
  }
  EXPECT_GT(loot, 0);
  EXPECT_LE(loot, 50);
  EXPECT_EQ(stores - stores_after, loot);
  EXPECT_GE(ship->ShuttleFreeCargo(1), 0);
  EXPECT_GE(ship->storage_space[0] + ship->storage_space[1], space[0] + space[1]);
  EXPECT_EQ(Room(kCompartmentShuttleLaunchBay)->FindById(kCompartmentShuttleFirst + 1, 41),
            nullptr);
}

TEST_F(Roster, EscapedPeopleHeadForACraft) {
  const int16_t intruder = ship->AddIntruder(kCargoBay);
  struct Case {
    int16_t choice;  // the first draw of ten
    int16_t first;   // compartments of the craft it heads for
  } cases[] = {{0, kCompartmentShuttleFirst}, {1, kCompartmentInterceptorFirst}, {2, -1}};
  for (const Case& c : cases) {
    // The first seed whose first draw is the case's, and where its second draw sends it.
    uint32_t seed = 0;
    for (;; ++seed) {
      crt_srand(seed);
      if (ship_draw(10) == c.choice) break;
    }
    const int16_t expected =
        c.first < 0 ? ship->Person(intruder)->StationId() : int16_t(c.first + ship_draw(4));
    crt_srand(seed);
    EXPECT_EQ(ship->CheckHijacking(), 0);
    EXPECT_EQ(ship->Person(intruder)->StationId(), expected) << c.choice;
    ship->Person(intruder)->SetStationNode(kCargoBay);
  }

  // A hijacker in an interceptor that cannot launch heads elsewhere instead.
  ship->ReleaseIntruder(intruder);
  ship->interceptors[1].state = kCraftOffline;
  ship->AddIntruder(kCompartmentInterceptorFirst + 1);
  EXPECT_EQ(ship->CheckHijacking(), 0);
  EXPECT_EQ(ship->interceptors[1].state, kCraftOffline);
}

TEST_F(Roster, RankAndSalary) {
  struct Case {
    int32_t points;
    uint16_t assignment;
    uint16_t rank;
    int32_t salary;
    const char* title;
  } cases[] = {
      {-100, 0, 0, 75000, "COMMANDER"},
      {24999, 0, 0, 75000, "COMMANDER"},
      {24999, 1, 0, 90000, "COMMANDER"},
      {25000, 0, 1, 125000, "FLEET COMMANDER"},
      {49999, 1, 1, 150000, "FLEET COMMANDER"},
      {50000, 0, 2, 200000, "STRATEGIC COMMANDER"},
      {50000, 1, 2, 250000, "STRATEGIC COMMANDER"},
      {100000, 0, 3, 300000, "TACOPS COMMANDER"},
      {199999, 1, 3, 375000, "TACOPS COMMANDER"},
      {200000, 0, 4, 500000, "SUPREME COMMANDER"},
      {9000000, 1, 4, 600000, "SUPREME COMMANDER"},
      {200000, 21, 4, 500000, "SUPREME COMMANDER"},  // the arena pays as free flight
  };
  for (const Case& c : cases) {
    ship->career_points = c.points;
    ship->assignment = c.assignment;
    ship->command_craft = 0;
    ship->UpdateRank();
    EXPECT_EQ(ship->rank, c.rank) << c.points;
    EXPECT_EQ(ship->salary, c.salary) << c.points << " " << c.assignment;
    EXPECT_STREQ(ship->RankTitle(), c.title) << c.points;
    EXPECT_EQ(ship->command_craft, kCommandCraftCapitalShip);
  }

  // Court marshalled: nothing moves.
  ship->status = kCareerCourtMarshalled;
  ship->career_points = 0;
  ship->command_craft = 0;
  ship->UpdateRank();
  EXPECT_EQ(ship->rank, 4);
  EXPECT_EQ(ship->salary, 500000);
  EXPECT_EQ(ship->command_craft, 0);

  ship->rank = 5;
  EXPECT_STREQ(ship->RankTitle(), "UNKNOWN");
}

TEST_F(Roster, SalaryIsPaidOnceADay) {
  struct Case {
    uint16_t status;
    int32_t points;
    bool paid;
  } cases[] = {{kCareerActive, 0, true}, {kCareerActive, -1, false},
               {kCareerCourtMarshalled, 10, false}, {3, 10, true}};
  for (const Case& c : cases) {
    ship->status = c.status;
    ship->career_points = c.points;
    ship->salary = 90000;
    ship->money = 1000;
    ship->salary_minutes = 1438;
    ship->PaySalary();
    EXPECT_EQ(ship->salary_minutes, 1439);
    EXPECT_EQ(ship->money, 1000u);
    ship->PaySalary();
    EXPECT_EQ(ship->salary_minutes, 0);
    EXPECT_EQ(ship->money, c.paid ? 91000u : 1000u) << c.status << " " << c.points;
  }
}

TEST_F(Roster, CareerOpenAndAge) {
  const int open[] = {1, 1, 0, 0, 0, 0};
  for (uint16_t status = 0; status < 6; ++status) {
    ship->status = status;
    EXPECT_EQ(ship->IsCareerOpen(), open[status]) << status;
  }

  struct Case {
    int32_t clock;
    int age;
  } cases[] = {
      {10080 + 527040, 35}, {10080 + 527040 + 1, 36}, {0, 35},
      {10080, 35},          {10081, 35},              {10080 + 2 * 527040 + 1, 37},
      {kNewCareerClock, 35}, {INT32_MIN, 35},
  };
  for (const Case& c : cases) {
    ship->clock = c.clock;
    EXPECT_EQ(ship->CommanderAge(), c.age) << c.clock;
  }
}

TEST_F(Roster, ScenarioMarksStayInsideTheTable) {
  auto image = [this] {
    ByteWriter w;
    write_player_ship(w, *ship);
    return w.data();
  };
  // A new career (scenario 999) and the arena (99) have no marks.
  for (uint16_t scenario : {uint16_t{999}, uint16_t{99}, uint16_t{25}}) {
    ship->scenario = scenario;
    const std::vector<uint8_t> before = image();
    ship->SetScenarioMark(7);
    EXPECT_EQ(ship->ScenarioMark(), 0) << scenario;
    EXPECT_EQ(image(), before) << scenario;
  }
  ship->scenario = 3;
  ship->mission = 50;
  ship->SetScenarioMark(7);
  EXPECT_EQ(ship->ScenarioMark(), 0);
  ship->scenario = 24;
  ship->mission = 49;
  ship->SetScenarioMark(9);
  EXPECT_EQ(ship->ScenarioMark(), 9);
  EXPECT_EQ(ship->mission_results[24][49], 9);
  ship->mission = 48;
  EXPECT_EQ(ship->ScenarioMark(), 0);
}

// Another scenario may be taken up when the one under way is complete, the commander active and
// his capital ship docked at headquarters with nothing of it away (only a save knows where what
// is away would be: a fresh world could not hold it). The arena's interceptor 0 is out from the
// start and is not away.
TEST_F(Roster, TheNextScenarioIsOpenOnlyCompleteAndDockedAtHeadquartersWithNothingAway) {
  struct Case {
    const char* what;
    void (*set)(PlayerShip&);
    bool open;
  };
  const Case cases[] = {
      {"complete, docked at headquarters", [](PlayerShip&) {}, true},
      {"under way", [](PlayerShip& p) { p.SetScenarioMark(0); }, false},
      {"docked at a station", [](PlayerShip& p) { std::snprintf(p.docked_station, 10, "CENTAURI"); }, false},
      {"in space", [](PlayerShip& p) { p.docked_station[0] = '\0'; }, false},
      {"court-martialled", [](PlayerShip& p) { p.status = kCareerCourtMarshalled; }, false},
      {"an interceptor out", [](PlayerShip& p) { p.interceptors[0].state = kCraftDeployed; }, false},
      {"the arena's interceptor 0 out",
       [](PlayerShip& p) {
         p.assignment = kAssignmentArena;
         p.interceptors[0].state = kCraftDeployed;
       },
       true},
      {"a shuttle out", [](PlayerShip& p) { p.shuttles[3].state = kCraftDeployed; }, false},
      {"a drone out", [](PlayerShip& p) { p.drones[1].state = kCraftDeployed; }, false},
      {"a marine on the ground", [](PlayerShip& p) { p.SetPersonPost(kFirstMarine + 3, kPostAway); }, false},
  };
  for (const Case& c : cases) {
    auto p = std::make_unique<PlayerShip>();
    p->NewCareer(0);
    p->TakeUpScenario(2);
    p->SetScenarioMark(kScenarioComplete);
    c.set(*p);
    EXPECT_EQ(p->NextScenarioOpen(), c.open) << c.what;
  }
}

}  // namespace
