// Interim roster services that the engineering and the alert state use: the hostile people
// aboard, and the start and end of an evacuation. Replaced when the roster is built.
#include "crew.h"
#include "playership.h"
#include "shipnode_interim.h"

namespace {

// Alive and in a compartment reachable from the bridge: people in launched craft or on the
// planet are not aboard.
bool aboard(const PlayerShip& ship, const CrewMember* p) {
  if (!p || p->IsVacant() || p->IsDead() || !p->Location()) return false;
  ShipNode* bridge = ship.Compartment(kCompartmentBridge);
  return bridge && bridge->FindById(p->CompartmentId(), kCompartmentBridge) != nullptr;
}

}  // namespace

int PlayerShip::CountEscapedAboard() {
  int n = 0;
  for (int slot = kFirstGuest; slot < kFirstIntruder; ++slot)
    if (roster[slot] && roster[slot]->Post() == kPostEscaped && aboard(*this, roster[slot])) ++n;
  return n;
}

int PlayerShip::CountIntrudersAboard() {
  int n = 0;
  for (int slot = kFirstIntruder; slot < kRosterSlots; ++slot)
    if (aboard(*this, roster[slot])) ++n;
  return n;
}

void PlayerShip::StartEvacuation() {
  if (alert_state == kAlertEvacuate) return;
  saved_alert_state = alert_state;
  alert_state = kAlertEvacuate;
  BalancePower();
}

void PlayerShip::EndEvacuation() {
  // A record that never saved a state (or a damaged one) goes back to GREEN.
  alert_state = saved_alert_state >= kAlertGreen && saved_alert_state <= kAlertRed ? saved_alert_state
                                                                                    : kAlertGreen;
  for (CrewMember* p : roster)
    if (p && (p->Flags() & kCrewTransferPending)) p->CancelTransfer();
}
