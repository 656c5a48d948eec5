// The capital ship's engineering minute and its decks: the chief engineer's reports on the
// systems, the loss of the reactor, the reactor and cargo leaks that irradiate the decks,
// and the irradiation and decontamination of whole decks.
#include "engineering.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crew.h"
#include "databases.h"
#include "datetext.h"
#include "errorlog.h"
#include "linkedlist.h"
#include "playership.h"
#include "shipdraw.h"
#include "shipnode.h"

namespace {


// Decks 0-3: the root corridor under the turbo shaft and the compartments of the deck.
struct Deck {
  int16_t root;
  int16_t first, last;
};
constexpr Deck kDeckPlan[kDecks] = {{7, 1, 12}, {16, 13, 21}, {31, 22, 37}, {40, 38, 46}};

// The reactor leak takes the decks in this order, one every 30 minutes.
constexpr int kReactorLeakDecks[kDecks] = {2, 1, 0, 3};
constexpr int kReactorLeakInterval = 30;
constexpr int kReactorLeakCounterMax = 100;

// The cargo leak: the radioactive cargo of cargo bay 1 and the research engineer's reports.
struct LeakingCargo {
  uint16_t item;
  int16_t message;
};
constexpr LeakingCargo kLeakingCargo[] = {{85, 542}, {94, 543}, {92, 544}};
constexpr int16_t kCargoLeakWarning = 545;
constexpr int kCargoLeakWarningMinute = 13;
constexpr int kCargoLeakMinutes = 16;
constexpr int16_t kShipClean = 414;

}  // namespace

int16_t PlayerShip::EngineeringCheck() {
  for (int16_t id = 0; id < kShipSystems; ++id) {
    ShipSystem& s = systems[id];
    if (s.Status() == kSystemUnderRepair && CountEngineersAt(id) == 0) s.SetStatus(kSystemSuspended);
    if (s.Condition() > 100) {
      char message[160];
      std::snprintf(message, sizeof message, "%s is above 100%% at %s", idx_system_name(s.TypeIndex()),
                    date_time_text(static_cast<uint32_t>(clock)));
      log_internal_error(message);
    }
  }

  if (OnStation(kChiefEngineer)) {
    auto report = [this](int16_t m, int16_t x) {
      if (IsCheckedFor(m, x)) return;
      PostCommandFormatted(kChiefEngineer, m, x);
      AddCheckFor(m, x);
    };
    for (int id = 0; id < kShipSystems; ++id) {
      const ShipSystem& s = systems[id];
      const int16_t m = kSystemReportMessage[id];
      if (s.IsDestroyed()) {
        report(m, kReportDestroyed);
      } else {
        RemoveCheckFor(m, kReportDestroyed);
        if (s.IsDamaged())
          report(m, kReportDamaged);
        else
          RemoveCheckFor(m, kReportDamaged);
      }
      if (s.Status() == kSystemUnderRepair) {
        report(m, kReportUnderRepair);
      } else if (IsCheckedFor(m, kReportUnderRepair)) {
        RemoveCheckFor(m, kReportUnderRepair);
        if (s.Status() != kSystemSuspended) PostCommandFormatted(kChiefEngineer, m, kReportRepaired);
      }
    }
  }

  const ShipSystem& reactor = systems[kSystemNuclearReactor];
  if (reactor.IsDestroyed() && ReactorOutput() != 0) return kReactorLost;

  // The reactor leak.
  if (reactor.Condition() < 50) {
    const int c = engineering_counter_b;
    if (c % kReactorLeakInterval == 0 && c / kReactorLeakInterval < kDecks) {
      IrradiateDeck(kReactorLeakDecks[c / kReactorLeakInterval]);
      ++engineering_counter_b;
    } else if (c < kReactorLeakCounterMax) {
      ++engineering_counter_b;
    }
  } else if (reactor.Condition() >= kDamagedBelow) {
    engineering_counter_b = 0;
  }

  // The cargo leak.
  if (systems[kSystemCargoBay1].Condition() >= 50) {
    for (const LeakingCargo& cargo : kLeakingCargo) RemoveCheck(cargo.message);
    engineering_counter_a = 0;
  } else {
    bool all_held = true;
    for (const LeakingCargo& cargo : kLeakingCargo) {
      if (item_counts[cargo.item] != 0) {
        if (!IsChecked(cargo.message)) {
          PostCommand(kResearchEngineer, cargo.message);
          AddCheck(cargo.message);
        }
      } else {
        RemoveCheck(cargo.message);
        all_held = false;
      }
    }
    if (all_held) {
      if (engineering_counter_a < kCargoLeakMinutes) {
        if (engineering_counter_a == kCargoLeakWarningMinute) PostCommand(kResearchEngineer, kCargoLeakWarning);
        if (engineering_counter_a == 0) IrradiateDeck(1);
        ++engineering_counter_a;
      } else if (engineering_counter_a == kCargoLeakMinutes) {
        for (const LeakingCargo& cargo : kLeakingCargo) LoseItems(cargo.item);
        RecalcStorageSpace();
        DamageSystem(kSystemCargoBay1, 25 + ship_draw(25));
      }
    }
  }

  UpdateAlertState();
  return 0;
}

// ---- Decks ----

// The deck search covers the root corridor and everything below it, and never enters or
// tests the turbo shaft: an irradiated turbo shaft belongs to deck 0 alone, as the deck's
// irradiation does. Links form a tree; the walk still ends on a damaged layout with a loop.
ShipNode* PlayerShip::IrradiatedOnDeck(int deck) {
  if (deck < 0 || deck >= kDecks) return nullptr;
  ShipNode* root = Compartment(kDeckPlan[deck].root);
  if (!root) return nullptr;
  std::vector<ShipNode*> seen{Compartment(kCompartmentTurboShaft), root};
  for (size_t next = 1; next < seen.size(); ++next) {
    ShipNode* node = seen[next];
    if (node->IsIrradiated()) return node;
    NodeList& around = node->Neighbours();
    for (int i = 0; i < around.Count(); ++i) {
      ShipNode* n = around.ItemAt(i);
      if (std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
    }
  }
  return nullptr;
}

int PlayerShip::IsDeckIrradiated(int deck) {
  if (deck == 0)
    if (ShipNode* shaft = Compartment(kCompartmentTurboShaft); shaft && shaft->IsIrradiated()) return 1;
  return IrradiatedOnDeck(deck) ? 1 : 0;
}

int PlayerShip::IsAnyDeckIrradiated() {
  for (int deck = 0; deck < kDecks; ++deck)
    if (IsDeckIrradiated(deck)) return 1;
  return 0;
}

void PlayerShip::IrradiateDeck(int deck) {
  if (deck < 0 || deck >= kDecks) return;
  for (int16_t id = kDeckPlan[deck].first; id <= kDeckPlan[deck].last; ++id)
    if (ShipNode* room = Compartment(id)) room->SetFlags(kNodeIrradiated);
  UpdateAlertState();
}

void PlayerShip::DecontaminateDeck(int deck) {
  if (deck == 0)
    if (ShipNode* shaft = Compartment(kCompartmentTurboShaft)) shaft->ClearFlags(kNodeIrradiated);
  while (ShipNode* room = IrradiatedOnDeck(deck)) room->ClearFlags(kNodeIrradiated);
  if (OnStation(kMedicalOfficer) && !IsAnyDeckIrradiated()) PostCommand(kMedicalOfficer, kShipClean);
  UpdateAlertState();
}
