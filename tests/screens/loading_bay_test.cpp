// The loading bay's rules on a new ship: slots filled from the stores and emptied back into
// them, record codes that are no ordnance, and the offers to replace a lost craft.
#include "screens/loading_bay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/startup.h"
#include "ship/craftrecords.h"
#include "ship/engineering.h"
#include "tests/ship/crew_fixture.h"

namespace {

// The same item codes index the stores and fill the slots. 257 lies inside both weapon lists,
// which end at 277 and 282, while the mine's 284 lies past them.
constexpr int16_t kLaser = 257;
constexpr int16_t kProbe = 196;
constexpr int16_t kMine = 284;

// Fixture with limited stores and emptied slots, so a test can predict which slot a load takes. A
// load returns the slot index it filled or -1, which makes 0 a success.
class LoadingBay : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    // The global borrows the fixture's ship; TearDown clears it before the base class tears down,
    // so it can't be left pointing at a ship that is gone.
    g_player_ship = ship.get();
    ship->unlimited_stores = 0;
    for (int i = 0; i < 20; ++i) ship->SetLauncherSlot(static_cast<int16_t>(i), kNoItem);
    for (int i = 0; i < 10; ++i) {
      ship->SetProbeSlot(static_cast<int16_t>(i), kNoItem);
      ship->SetMineSlot(static_cast<int16_t>(i), kNoItem);
      ship->probe_states[i] = 0;
      // Just craft 0 has its hardpoints cleared, so tests that count on empty hardpoints must load
      // interceptor 0.
      ship->interceptors[0].hardpoints[i] = kNoItem;
    }
  }
  void TearDown() override {
    g_player_ship = nullptr;
    CrewWorld::TearDown();
  }
  // Sets an absolute count: the present stock is taken out first, then n is added. The closing
  // check fails the test if the stores end with another number.
  void Stock(int16_t item, int n) {
    ship->AddItems(item, static_cast<int16_t>(-ship->ItemCount(item)));
    ship->AddItems(item, static_cast<int16_t>(n));
    ASSERT_EQ(ship->ItemCount(item), n);
  }
};

TEST_F(LoadingBay, ListsEndWhereTheCarrierTakesNoMore) {
  EXPECT_EQ(ordnance_range(kLoadInterceptor, kGroupWeapons).last, 277);
  EXPECT_EQ(ordnance_range(kLoadShip, kGroupWeapons).last, 282);
  // 278 lies past the interceptor's 277 but within the ship's 282, so one stocked item is refused
  // by the first and taken by the second. 3 - 1 = 2 also shows that the refusal cost nothing.
  Stock(278, 3);
  EXPECT_EQ(load_ordnance(*ship, kLoadInterceptor, 0, kGroupWeapons, 278), -1);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 278), 0);
  EXPECT_EQ(ship->ItemCount(278), 2);
}

TEST_F(LoadingBay, LoadingFillsTheFirstEmptySlotWhileStockLasts) {
  Stock(kLaser, 2);
  // Set directly, so it takes nothing from the stores. The two stocked lasers then go to slots 1
  // and 2, and the third call finds a count of 0.
  ship->SetLauncherSlot(0, kLaser);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), 1);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), 2);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), -1);  // out of stock
  EXPECT_EQ(ship->ItemCount(kLaser), 0);
  EXPECT_EQ(ship->LauncherSlotItem(3), kNoItem);
  // Hardpoints of an interceptor, mines and probes each fill their own slots.
  Stock(kLaser, 1);
  EXPECT_EQ(load_ordnance(*ship, kLoadInterceptor, 0, kGroupWeapons, kLaser), 0);
  EXPECT_EQ(ship->interceptors[0].hardpoints[0], kLaser);
  Stock(kMine, 1);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupMines, kMine), 0);
  EXPECT_EQ(ship->MineSlotItem(0), kMine);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupMines, kLaser), -1);  // not of the list
}

TEST_F(LoadingBay, FullSlotsLoadNothingAndRepeatsStopAtTheLastSlot) {
  Stock(kLaser, 25);
  int loaded = 0;
  // The comparison turns each returned slot into 1 and each -1 into 0; adding the raw results
  // would sum slot numbers. Of 25 tries 20 succeed, which leaves 25 - 20 = 5 in stock.
  for (int i = 0; i < 25; ++i) loaded += load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser) >= 0;
  EXPECT_EQ(loaded, 20);
  EXPECT_EQ(ship->ItemCount(kLaser), 5);
}

TEST_F(LoadingBay, UnlimitedStoresChangeNoStockButStillNeedSome) {
  ship->unlimited_stores = 1;
  Stock(kLaser, 0);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), -1);
  // One laser in stock is enough to fill slots 0 and 1, and the count stays at 1.
  Stock(kLaser, 1);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), 0);
  EXPECT_EQ(load_ordnance(*ship, kLoadShip, 0, kGroupWeapons, kLaser), 1);
  EXPECT_EQ(ship->ItemCount(kLaser), 1);
  // Since loading took nothing from the stores, unloading must add nothing, or each load and
  // unload would create a laser.
  EXPECT_TRUE(unload_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 0));
  EXPECT_EQ(ship->ItemCount(kLaser), 1);
}

TEST_F(LoadingBay, UnloadingGoesBackIntoTheStoresWhenItFits) {
  Stock(kLaser, 0);
  ship->SetLauncherSlot(4, kLaser);
  EXPECT_FALSE(unload_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 3));  // empty
  // storage_space holds the room left, not the room used, so zero means full. The saved value is
  // put back so that the same unload can then succeed.
  const uint16_t free_space = ship->storage_space[2];
  ship->storage_space[2] = 0;  // weapon bay 1 full
  EXPECT_FALSE(unload_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 4));
  // A refused unload must leave the laser in its slot; otherwise it would be in neither place.
  EXPECT_EQ(ship->LauncherSlotItem(4), kLaser);
  ship->storage_space[2] = free_space;
  EXPECT_TRUE(unload_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 4));
  EXPECT_EQ(ship->LauncherSlotItem(4), kNoItem);
  EXPECT_EQ(ship->ItemCount(kLaser), 1);
}

TEST_F(LoadingBay, ADeployedProbeStays) {
  Stock(kProbe, 0);
  ship->SetProbeSlot(2, kProbe);
  // Probe states run parallel to the probe slots, so entry 2 speaks for the probe in slot 2. The
  // item code stays the same in both halves of the test; the state alone decides.
  ship->probe_states[2] = kCraftDeployed;
  EXPECT_FALSE(unload_ordnance(*ship, kLoadShip, 0, kGroupProbes, 2));
  ship->probe_states[2] = 0;
  EXPECT_TRUE(unload_ordnance(*ship, kLoadShip, 0, kGroupProbes, 2));
  EXPECT_EQ(ship->ItemCount(kProbe), 1);
}

TEST_F(LoadingBay, ACodeThatIsNoOrdnanceShowsEmptyAndUnloadsNothing) {
  Stock(25, 0);
  ship->SetLauncherSlot(0, 25);  // medical supplies: no weapon
  // 60000 is beyond the 32767 an int16_t can hold, so this covers a record value that doesn't fit
  // the signed type used for item codes.
  ship->interceptors[0].hardpoints[1] = 60000;
  EXPECT_EQ(ordnance_slot_item(*ship, kLoadShip, 0, kGroupWeapons, 0), kNoItem);
  EXPECT_EQ(ordnance_slot_item(*ship, kLoadInterceptor, 0, kGroupWeapons, 1), kNoItem);
  EXPECT_FALSE(unload_ordnance(*ship, kLoadShip, 0, kGroupWeapons, 0));
  EXPECT_FALSE(unload_ordnance(*ship, kLoadInterceptor, 0, kGroupWeapons, 1));
  // The refused unload must not carry the code into the stores either, although 25 is an item they
  // can hold.
  EXPECT_EQ(ship->ItemCount(25), 0);
  // Indexes out of range read as empty: there are four interceptors, and the launcher slots end at
  // 19.
  EXPECT_EQ(ordnance_slot_item(*ship, kLoadInterceptor, 7, kGroupWeapons, 0), kNoItem);
  EXPECT_EQ(ordnance_slot_item(*ship, kLoadShip, 0, kGroupWeapons, 20), kNoItem);
}

// ---- Replacement ---------------------------------------------------------------------------

std::string Second(const ReplacementOffer& o) { return o.second ? o.second : ""; }

// The road to a new interceptor after its crew ejected: nothing to replace while the pod is out,
// then, once it has docked and its crew are back aboard, a replacement from the stores.
TEST_F(LoadingBay, AnEjectedInterceptorIsReplacedOnceItsPodIsBack) {
  // The pilot is noted before the launch and ejection, because the number is needed afterwards to
  // find the same person, counted from kFirstPilot.
  const int16_t pilot = ship->InterceptorPilot(1);
  ASSERT_NE(pilot, kNoPerson);
  // A null result means the launch went through.
  ASSERT_EQ(ship->LaunchInterceptor(1), nullptr) << "out of its bay";
  ship->EjectInterceptorCrew(1);
  // With a replacement in stock, the missing pod is the one thing that can hold the offer back.
  Stock(168, 1);
  ReplacementOffer o;
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 1, &o));
  EXPECT_EQ(Second(o), "RECOVER POD BEFORE REPLACING INTERCEPTOR");
  EXPECT_FALSE(replace_craft(*ship, kLoadInterceptor, 1));
  ship->RecoverEvacPod(1);
  EXPECT_EQ(ship->PersonPost(static_cast<int16_t>(kFirstPilot + pilot)), kPostOffDuty) << "back aboard";
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 1, &o));
  EXPECT_NE(std::strstr(o.first, "- DESTROYED"), nullptr);
  EXPECT_EQ(Second(o), "REPLACE INTERCEPTOR");
  EXPECT_TRUE(replace_craft(*ship, kLoadInterceptor, 1));
  EXPECT_EQ(ship->ItemCount(168), 0);
  EXPECT_FALSE(replacement_offer(*ship, kLoadInterceptor, 1, &o)) << "a ready craft: its page opens";
}

TEST_F(LoadingBay, ReplacementOffersByCraftState) {
  ReplacementOffer o;
  // Neither the ship itself nor the transporter has a replacement offer, so the call returns false
  // for them.
  EXPECT_FALSE(replacement_offer(*ship, kLoadShip, 0, &o));
  EXPECT_FALSE(replacement_offer(*ship, kLoadTransporter, 0, &o));

  ship->DestroyInterceptor(1);
  Stock(168, 0);
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 1, &o));
  EXPECT_NE(std::strstr(o.first, "- DESTROYED"), nullptr);
  EXPECT_EQ(Second(o), "NO REPLACEMENT AVAILABLE");
  EXPECT_FALSE(replace_craft(*ship, kLoadInterceptor, 1));
  Stock(168, 1);
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 1, &o));
  EXPECT_EQ(Second(o), "REPLACE INTERCEPTOR");
  EXPECT_TRUE(o.button);

  // Every bay taken or broken.
  for (int b = 0; b < 4; ++b) {
    // 255 marks a bay without an interceptor. Breaking just those leaves no bay that is both empty
    // and working, while the item is still in stock.
    if (ship->bay_interceptor[b] == 255) ship->systems[kSystemInterceptorBayFirst + b].condition = 0;
  }
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 1, &o));
  EXPECT_EQ(Second(o), "NO BAY AVAILABLE FOR REPLACEMENT");
  EXPECT_FALSE(o.button);

  // The stock is still 1 and the bays are still unusable, so this also shows that the pod message
  // comes before the one about bays.
  ship->interceptors[2].state = kCraftEjected;
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 2, &o));
  EXPECT_NE(std::strstr(o.first, "CREW HAS EJECTED"), nullptr);
  EXPECT_EQ(Second(o), "RECOVER POD BEFORE REPLACING INTERCEPTOR");
  EXPECT_FALSE(o.button);
  Stock(168, 0);
  ASSERT_TRUE(replacement_offer(*ship, kLoadInterceptor, 2, &o));
  // Checked on the pointer itself, because Second() turns null into an empty string and would hide
  // the difference.
  EXPECT_EQ(o.second, nullptr);

  ship->shuttles[0].state = kCraftDestroyed;
  Stock(225, 1);
  // One broken launch bay blocks both shuttles and ATVs, each with its own wording. Both items are
  // stocked so that a lack of them can't be the reason given.
  ship->systems[kSystemShuttleLaunchBay].condition = 0;
  ASSERT_TRUE(replacement_offer(*ship, kLoadShuttle, 0, &o));
  EXPECT_EQ(Second(o), "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT");
  ship->atvs[0].state = kCraftDestroyed;
  Stock(98, 1);
  ASSERT_TRUE(replacement_offer(*ship, kLoadAtv, 0, &o));
  EXPECT_EQ(Second(o), "Shuttle Launch Bay Destroyed");
}

TEST_F(LoadingBay, AReplacedInterceptorIsReadyInTheBestBay) {
  ship->DestroyInterceptor(0);
  Stock(168, 1);
  // Asked before the replacement, which occupies the bay. Afterwards that bay must hold 0, the
  // craft's index, and not the 255 of an empty one.
  const int bay = ship->FreeInterceptorBay();
  ASSERT_GE(bay, 0);
  EXPECT_TRUE(replace_craft(*ship, kLoadInterceptor, 0));
  EXPECT_EQ(ship->ItemCount(168), 0);
  EXPECT_NE(ship->interceptors[0].state, kCraftDestroyed);
  EXPECT_EQ(ship->bay_interceptor[bay], 0);
  ReplacementOffer o;
  EXPECT_FALSE(replacement_offer(*ship, kLoadInterceptor, 0, &o));
}

}  // namespace

// ---- The screen on the starter pictures ------------------------------------------------------

#include "screens/frontend.h"
#include "screens/hotspots.h"
#include "screens/tactical.h"
#include "ship/screennumbers.h"
#include "starter_fixture.h"

namespace {

// The screen call runs its own loop, so a test hands it a script that is called with the pass
// number and clicks, samples the state and finally ends the screen.
class LoadingBayScreen : public StarterScreensTest {
 protected:
  void SetUp() override {
    StarterScreensTest::SetUp();
    load_font("cognac10.fgf", g_frontend_library, &g_tactical_font);
  }
  void TearDown() override {
    free_font(&g_tactical_font);
    StarterScreensTest::TearDown();
  }
  // Here pass is when the press is due and now is the current pass. The release follows four
  // passes later, so clicks set ten passes apart don't overlap.
  static void click_at(int pass, int now, int y, int x) {
    if (now == pass) mouse_at(y, x, 1);
    if (now == pass + 4) mouse_at(y, x, 0);
  }
};

// DREADHULL is the root bar's second fifth (x 148-217); its strip centres back, WEAPONS,
// MINES and PROBES: WEAPONS at x 168-237. Launcher slot 0 lies at (76, 63).
TEST_F(LoadingBayScreen, TheStripOpensTheLaunchersWhichUnloadAndLoadByClicks) {
  PlayerShip& ship = *g_player_ship;
  for (int i = 0; i < 20; ++i) ship.SetLauncherSlot(static_cast<int16_t>(i), kNoItem);
  ship.SetLauncherSlot(0, kLaser);
  const int stock = ship.ItemCount(kLaser);
  int slots_shown = -1, after_unload = -1, after_load = -1;
  int available_before = -1;
  script_ = [&](int pass) {
    click_at(2, pass, 35, 180);
    // The strip is 40 + 3 * 70 = 250 wide, so centred in 350 it starts at 78 + 50 = 128 and
    // WEAPONS at 168. Before the first click this same spot belonged to DREADHULL.
    click_at(12, pass, 35, 200);
    if (pass == 22) {
      slots_shown = 0;
      for (Hotspot* h = g_hotspot_layers[4]; h; h = h->next) ++slots_shown;
      available_before = count(252, 63, 76, 108, 187);
    }
    click_at(23, pass, 80, 130);  // unload slot 0
    if (pass == 33) after_unload = ship.LauncherSlotItem(0);
    click_at(34, pass, 97, 450);  // the list's first row: LASER MK I
    if (pass == 44) after_load = ship.LauncherSlotItem(0);
    // Adds a corner hotspot that yields kScreenFlight; the click at (5, 5) on the next pass lands
    // in it and ends the screen.
    if (pass == 45) rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
    click_at(46, pass, 5, 5);
  };
  EXPECT_EQ(loading_bay_screen(), kScreenFlight);
  EXPECT_EQ(slots_shown, 20);
  EXPECT_EQ(available_before, 0) << "slot 0 shows its laser";
  EXPECT_EQ(after_unload, kNoItem);
  EXPECT_EQ(after_load, kLaser);
  // Unloading added one and loading took one, so the stock is back where it began.
  EXPECT_EQ(ship.ItemCount(kLaser), stock);
}

// The strip's buttons take every click, however quickly it follows the one before: DREADHULL,
// then WEAPONS pressed in the pass that DREADHULL's press is let go, or both in one pass.
TEST_F(LoadingBayScreen, TheStripTakesAClickThatFollowsAtOnce) {
  static constexpr ClickPoint kDreadhull{35, 180}, kWeapons{35, 200};
  // P presses DREADHULL, Q presses WEAPONS and R lets go. Each string is played within one pass.
  static const std::vector<std::vector<std::string>> kTimings = {{"P", "RQ", "R"}, {"PRQR"}};
  for (const auto& timing : kTimings) {
    SCOPED_TRACE(timing.size());
    static const std::vector<std::string>* events;
    static int slots_shown;
    events = &timing;
    // Static locals are initialised once, so the count and the timing must be set anew in each
    // round.
    slots_shown = -1;
    // The script goes by pass numbers, so the second timing needs the count to start over.
    passes_ = 0;
    script_ = [](int pass) {
      const size_t i = size_t(pass) / 4;
      // Strings are played at passes 2, 6 and 10: pass 6, for example, gives 6 / 4 = 1, the second
      // string. Later passes find no string left.
      if (pass % 4 == 2 && i < events->size()) play_clicks((*events)[i], kDreadhull, kWeapons);
      if (pass == 30) {
        slots_shown = 0;
        for (Hotspot* h = g_hotspot_layers[4]; h; h = h->next) ++slots_shown;
        rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
      }
      if (pass == 31) press_at({5, 5});
    };
    EXPECT_EQ(loading_bay_screen(), kScreenFlight);
    EXPECT_EQ(slots_shown, 20) << "WEAPONS opened the launchers";
    // The closing press at pass 31 has no release in the script; without this the next round would
    // start with the button held.
    release_left();
  }
}

// A chosen interceptor's strip is back and WEAPONS only (110 wide), centred in the root bar's
// 350: back at x 198-237, whose press returns to the picker of four craft.
TEST_F(LoadingBayScreen, AChosenInterceptorsStripIsCentredAndBackReturnsToThePicker) {
  int back_left = -1, picker_parts = -1;
  script_ = [&](int pass) {
    click_at(2, pass, 35, 250);   // INTERCEPTORS
    click_at(12, pass, 35, 175);  // the picker's first craft
    if (pass == 22) {
      // Id 80 is the back button. The strip is 40 + 70 = 110 wide, so it starts at 78 + (350 -
      // 110) / 2 = 198.
      for (Hotspot* h = g_hotspot_layers[2]; h; h = h->next)
        if (h->id == 80) back_left = h->left;
    }
    click_at(23, pass, 35, 215);  // back
    if (pass == 33) {
      picker_parts = 0;
      // Integer division picks ids 56 to 63, the picker's craft, and passes over the back button,
      // as 80 / 8 is 10.
      for (Hotspot* h = g_hotspot_layers[2]; h; h = h->next) picker_parts += h->id / 8 == 7;
    }
    if (pass == 34) rect_hotspot(0, 0, 9, 9, 7, kScreenFlight, nullptr);
    click_at(35, pass, 5, 5);
  };
  EXPECT_EQ(loading_bay_screen(), kScreenFlight);
  EXPECT_EQ(back_left, 198);
  EXPECT_EQ(picker_parts, 4);
}

}  // namespace
