// The capital ship's power budget (the 19 consumers against the reactor and the auxiliary
// reactor), the alert state that follows the key systems, and the cloning facility, which
// runs only while it has power.
#include <algorithm>

#include "crew.h"
#include "databases.h"
#include "engineering.h"
#include "playership.h"
#include "shipnode.h"

namespace {

constexpr int16_t kCloneCompleted = 428;
constexpr int16_t kCloningSuspended = 429;
// Below this allocation the cloning facility stops.
constexpr int kCloningPower = 10;

// Before the power database is loaded both limits read as 0, so AdjustPower clamps any raise back
// to 0.
int minimum(int consumer) { return g_power_idx ? g_power_idx[consumer].Minimum() : 0; }
int maximum(int consumer) { return g_power_idx ? g_power_idx[consumer].Maximum() : 0; }

}  // namespace

// ---- Budget ----

int PlayerShip::TotalMinimumPower() const {
  int sum = 0;
  for (int i = 0; i < kPowerSlots; ++i) sum += minimum(i);
  return sum;
}

int PlayerShip::TotalMaximumPower() const {
  int sum = 0;
  for (int i = 0; i < kPowerSlots; ++i) sum += maximum(i);
  return sum;
}

// The weakest of the three systems sets the output: with a rating of 500 and conditions 90, 60 and
// 80, the result is 500 * 60 / 100 = 300.
int PlayerShip::ReactorOutput() const {
  const int weakest = std::min({systems[kSystemReactorCoolant].Condition(),
                                systems[kSystemReactorCore].Condition(),
                                systems[kSystemNuclearReactor].Condition()});
  return reactor_rating * weakest / 100;
}

int PlayerShip::AuxiliaryOutput() const {
  // Multiplying before dividing matters in integer arithmetic, since condition / 100 alone would
  // be 0 for anything under 100.
  return aux_rating * systems[kSystemSolarReactor].Condition() / 100;
}

int PlayerShip::TotalPowerAllocated() const {
  int sum = 0;
  for (uint16_t level : power) sum += level;
  return sum;
}

// A consumer is either off or at least at its minimum. With a minimum of 10 and a maximum of 40,
// lowering 12 by 5 gives 7 and so switches it off, while raising 0 by 1 jumps to 10.
void PlayerShip::AdjustPower(int16_t i, int n) {
  if (i < 0 || i >= kPowerSlots) return;
  int level = power[i] + n;
  if (n < 0) {
    if (level < minimum(i)) level = 0;
  } else {
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    level = std::clamp(level, minimum(i), std::max(minimum(i), maximum(i)));
  }
  power[i] = static_cast<uint16_t>(level);
  // A raise that overdraws the budget is paid for at once, by cuts that may reach other consumers
  // or this one.
  BalancePower();
}

void PlayerShip::BalancePower() {
  // Each cut only lowers: a consumer already below its minimum keeps what it has.
  auto cut = [this](int consumer, int to) {
    if (power[consumer] > to) power[consumer] = static_cast<uint16_t>(to);
  };
  const int launch_minimum = minimum(kConsumerLaunchControl);
  if (alert_state == kAlertEvacuate && power[kConsumerLaunchControl] < launch_minimum) {
    // Evacuating: launch control must get its minimum, whatever else goes.
    for (int c = kPowerSlots - 1; c >= 0 && PowerBalance() < launch_minimum; --c)
      if (c != kConsumerLaunchControl) cut(c, minimum(c));
    // Consumers 0 to 5 are left out of this second round, so making room for launch control never
    // takes them below their minimum.
    for (int c = kPowerSlots - 1; c >= 6 && PowerBalance() < launch_minimum; --c)
      if (c != kConsumerLaunchControl) cut(c, 0);
    // Launch control gets its whole minimum or no change; a partial grant is not made.
    if (PowerBalance() >= launch_minimum)
      power[kConsumerLaunchControl] = static_cast<uint16_t>(launch_minimum);
  }
  // Both rounds start at the highest index and test the balance before each cut, so low-numbered
  // consumers keep power longest. Nothing is switched off until all have been cut to their
  // minimum.
  for (int c = kPowerSlots - 1; c >= 0 && PowerBalance() < 0; --c) cut(c, minimum(c));
  for (int c = kPowerSlots - 1; c >= 0 && PowerBalance() < 0; --c) cut(c, 0);
}

// ---- Alert state ----

void PlayerShip::UpdateAlertState() {
  // Evacuation is sticky: repairs do not end it here, whereas the other states are worked out
  // afresh on each call.
  if (alert_state == kAlertEvacuate) return;
  auto c = [this](int id) { return systems[id].Condition(); };
  const int c42 = c(kSystemNuclearReactor), c39 = c(kSystemReactorCore), c14 = c(kSystemLifeSupport),
            c5 = c(kSystemAuxLifeSupport), c51 = c(kSystemHull), c52 = c(kSystemShieldGenerator);
  // The worst state is tested first, and one bad system is enough. A hull at 30 with all else
  // sound passes the limits of 11 and 26 but fails 36, giving yellow.
  if (c42 < 26 || c39 < 16 || c14 == 0 || c5 == 0 || c51 < 11 || c52 < 11) {
    // Kept for the end of the evacuation, as a commanded one keeps it.
    saved_alert_state = alert_state;
    alert_state = kAlertEvacuate;
  } else if (c42 < 51 || c39 < 51 || c14 < 26 || c5 < 26 || c51 < 26 || c52 < 26 ||
             IsAnyDeckIrradiated()) {
    alert_state = kAlertRed;
  } else if (c42 < 76 || c39 < 76 || c14 < 51 || c5 < 51 || c51 < 36 || c52 < 36 ||
             CountEscapedAboard() > 0 || CountIntrudersAboard() > 0) {
    alert_state = kAlertYellow;
  } else {
    alert_state = kAlertGreen;
  }
}

// ---- Cloning ----

void PlayerShip::StartCloning(int16_t slot) {
  CrewMember* p = Person(slot);
  if (!p) return;
  const int cloning_minimum = minimum(kConsumerCloning);
  if (power[kConsumerCloning] == 0 && PowerBalance() < cloning_minimum) {
    // The clone is started and then suspended, so that UpdateCloning can resume it once there is
    // power.
    p->HandleEvent(kCrewEventCloneStart);
    p->HandleEvent(kCrewEventCloneSuspend);
    return;
  }
  if (power[kConsumerCloning] == 0) AdjustPower(kConsumerCloning, cloning_minimum);
  p->HandleEvent(kCrewEventCloneStart);
}

void PlayerShip::UpdateCloning() {
  auto* medical = dynamic_cast<Officer*>(Person(kMedicalOfficer));
  const bool computer_up = !systems[kSystemMainComputer].IsDestroyed();
  // The IsCloning test keeps later updates from starting the same clone again.
  if (medical && medical->IsDead() && !medical->IsCloning() && computer_up &&
      !systems[kSystemCloning].IsDestroyed())
    StartCloning(kMedicalOfficer);

  int16_t message = 0;
  // Cloning needs someone to run it: the main computer, or failing that the medical officer on
  // station.
  if (power[kConsumerCloning] < kCloningPower || (!computer_up && !OnStation(kMedicalOfficer))) {
    for (CrewMember* p : roster)
      if (p && (p->Flags() & kCrewCloning)) {
        p->HandleEvent(kCrewEventCloneSuspend);
        message = kCloningSuspended;
      }
  } else {
    ShipNode* medibay = Compartment(kCompartmentMedibay);
    for (CrewMember* p : roster) {
      if (!p) continue;
      // Resuming comes before the flags are read again below, so a resumed clone can advance in
      // the same update.
      if (p->Flags() & kCrewCloningSuspended) p->HandleEvent(kCrewEventCloneResume);
      if ((p->Flags() & kCrewCloning) && p->HandleEvent(kCrewEventCloneStep) == 1) {
        if (medibay) p->PlaceIn(medibay);
        message = kCloneCompleted;
      }
    }
  }
  // At most one message goes out per update, however many clones changed.
  if (message && OnStation(kMedicalOfficer)) PostCommand(kMedicalOfficer, message);
}
